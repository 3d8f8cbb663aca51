#include "comp/asm2/asm2_type_device.h"

#include "comp/asm2/asm2_device.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <memory>

namespace {

void set_from(ASM2_TYPE_DEVICE_DIMENSIONS& record, const ASMM_DIMENSIONS& dimensions)
{
    record.set(dimensions.cram_data_width, dimensions.cram_add_width, dimensions.cff_width);
}

} // namespace

void ASM2_TYPE_DEVICE_DIMENSIONS::set(uint32_t cram_data_width, uint32_t cram_add_width, uint32_t cff_width)
{
    m_cram_data_width = cram_data_width;
    m_cram_add_width = cram_add_width;
    m_cff_width = cff_width;
    m_aux_width = 0;
}

ASM2_IDEVICE* ASM2_TYPE_DEVICE::create_device() const
{
    return new ASM2_DEVICE(*this);
}

void ASM2_TYPE_DEVICE::init(const char* part_name, const char* device_name)
{
    m_part_name = part_name;
    m_device_name = device_name;
    const ASMM_ITYPE_FACTORY& factory = asm_type_registry_get_type_factory_registry().get_type_factory(m_device_name);
    const ASMM_SYMBOL symbol = factory.get_symbol_table().lookup(m_device_name);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("Unknown device_name = {}", m_device_name));
    const ASMM_DEVICE_DESC* description = factory.get_devices().find(symbol.id);
    INTERNAL_ASSERT_TEXT(description != nullptr, fmt::format("Unknown device_name = {}", m_device_name));
    set_from(m_dimensions, description->dimensions);
    set_from(m_secondary_dimensions, description->secondary_dimensions);
}

ASM2_ITYPE_DEVICE* asm2_create_type_device(const char* part_name, const char* device_name)
{
    // Owned until it is made, so that a database that describes no such device leaks nothing.
    std::unique_ptr<ASM2_TYPE_DEVICE> type(new ASM2_TYPE_DEVICE);
    type->init(part_name, device_name);
    return type.release();
}

uint32_t ASM2_ROUTE_INFO::get_global_id(DDKN_GRAPH_TYPE graph, uint32_t uid) const
{
    return m_route_info.get_global_id_of_node(graph, static_cast<int>(uid));
}

int ASM2_ROUTE_INFO::get_destination_bit_group(uint32_t node, uint32_t source) const
{
    return m_route_asm_info.get_destination_bit_group(node, source);
}

int ASM2_ROUTE_INFO::get_num_exclusion_groups(uint32_t node) const
{
    return m_route_asm_info.get_num_exclusion_groups(node);
}

int ASM2_ROUTE_INFO::get_exclusion_bit_group(uint32_t node, int index) const
{
    return m_route_asm_info.get_exclusion_bit_group(node, index);
}

int ASM2_ROUTE_INFO::get_num_bits_in_group(uint32_t node, uint32_t group) const
{
    return m_route_asm_info.get_asm_node(node).get_num_bits_in_group(static_cast<int>(group));
}

int ASM2_ROUTE_INFO::get_flat_address(uint32_t node, uint32_t group, int index) const
{
    return m_route_asm_info.get_asm_node(node).get_single_bit(static_cast<int>(group), index).get_flat_address();
}

bool ASM2_ROUTE_INFO::is_encoded_bit_high(uint32_t node, uint32_t group, int index) const
{
    return m_route_asm_info.get_asm_node(node).get_single_bit(static_cast<int>(group), index).is_encoded_bit_high();
}

bool ASM2_ROUTE_INFO::is_data_loaded() const
{
    return m_route_info.is_data_loaded() && m_route_asm_info.is_data_loaded();
}

bool ASM2_ROUTE_INFO::load_data()
{
    return m_route_info.load_data() && m_route_asm_info.load_data();
}

ASM2_IROUTE_INFO* bcmasm_create_iroute_info(DDKN_DIE_INFO& die)
{
    return new ASM2_ROUTE_INFO(*die.get_route_info(), *die.get_route_asm_info());
}
