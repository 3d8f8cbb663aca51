// The base addresses of the transceiver channels on the memory-mapped bus, and offset cancellation.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

namespace {

constexpr ASMDB_DIRT_TYPE k_channel_number = ASMDB_DIRT_KEY;
constexpr ASMDB_DIRT_TYPE k_base_address = ASMDB_DIRT_SETTING;
// The receive buffers' base addresses are listed under this block type.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_rx_buffer_dirt_block = BLOCK_PM_PMA3_TOP_RX_BUF;
constexpr ASMDB_ARCH_GROUP_TYPE k_rx_buffer_type = ASMDB_AT_PM_PMA3_TRMM_BASE_ADDR;
// The containers that mark a channel as served: one kind for Obrel V and Pendrow V, two for Halvern V.
constexpr DEV_ELEMENT_ENUM k_single_container = static_cast<DEV_ELEMENT_ENUM>(820);
constexpr DEV_ELEMENT_ENUM k_container = static_cast<DEV_ELEMENT_ENUM>(821);
constexpr DEV_ELEMENT_ENUM k_container_of_block_414 = static_cast<DEV_ELEMENT_ENUM>(1138);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_block_414 = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(414);
constexpr uint32_t k_channels_per_triplet = 3;

// The block types whose atoms switch on offset cancellation.
constexpr int k_offset_cancellation_blocks[] = {311, 323, 335, 347};

// The die's elements of a kind, which must be described and present.
std::vector<uint32_t> channels_of(DEV_ELEMENT_ENUM element)
{
    const DEV_ELEMENT_DESC* ch_elem_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT(ch_elem_desc != NULL);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const int count = die.get_num_elements(ch_elem_desc);
    INTERNAL_ASSERT_TEXT(count > 0, "Incorrect number of HSSI channels in the DDB");
    std::vector<uint32_t> gids;
    for (int i = 0; i < count; ++i) {
        const uint32_t gid = die.get_global_id(ch_elem_desc, i);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        gids.push_back(gid);
    }
    return gids;
}

} // namespace

ASMJW_TRMM_BASE_ADDR::ASMJW_TRMM_BASE_ADDR(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_ARCH_GROUP(arch_group)
{
    const DEV_FAMILY_ENUM family = ASM_MODEL::s_base_family;
    INTERNAL_ASSERT_TEXT(family == DEV_FAMILY_OBRELV || family == DEV_FAMILY_PENDROWV || family == DEV_FAMILY_HALVERNV,
                         "unknown family for HSSI TRMM");
    m_single_container_kind = family != DEV_FAMILY_HALVERNV;
}

int ASMJW_TRMM_BASE_ADDR::query_end_of_phase()
{
    return ASM_MODEL::s_netlist_faq == nullptr || ASM_MODEL::s_netlist_faq->generate_netlist_with_prewired_periphery()
               ? 1
               : 0;
}

void ASMJW_TRMM_BASE_ADDR::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    if (m_asmdb_arch_group->get_type() == k_rx_buffer_type)
        write_rx_buffer_base_addresses(streams);
    else
        write_channel_base_addresses(streams);
}

ASMJW_TRMM_BASE_ADDR::BASE_ADDRESSES
ASMJW_TRMM_BASE_ADDR::read_base_addresses(ASMDB_ARCH_GROUP_BLOCK_TYPE dirt_block_type) const
{
    const ASMDB_DIRT* dirt_ag =
        asm_get_dirt_for_arch_group(ASM_MODEL::s_dirt, m_asmdb_arch_group->get_type(), -1, dirt_block_type);
    INTERNAL_ASSERT_TEXT((dirt_ag != NULL) && dirt_ag->is_list_node(), "(dirt_ag != NULL) && dirt_ag->is_inner_node()");
    BASE_ADDRESSES addresses{};
    const std::vector<const ASMDB_DIRT*> children = dirt_ag->get_children();
    for (uint32_t k = 0; k < children.size(); ++k) {
        const ASMDB_DIRT* temp_dirt = children[k];
        INTERNAL_ASSERT_TEXT((temp_dirt != NULL) && temp_dirt->is_list_node(),
                             "(temp_dirt != NULL) && temp_dirt->is_inner_node()");
        const ASMDB_DIRT* name_dirt = temp_dirt->get_element(k_channel_number);
        INTERNAL_ASSERT((name_dirt != NULL) && name_dirt->is_integer_node());
        const int32_t channel = name_dirt->get_integer(0);
        INTERNAL_ASSERT_TEXT(channel >= 0 && channel < static_cast<int32_t>(k_channels_per_triplet),
                             "Incorrect channel number of TRMM_BASE_ADDR in the DDB");
        INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(channel) == k,
                             "Incorrect channel number order of TRMM_BASE_ADDR in the DDB");
        const ASMDB_DIRT* settings_dirt = temp_dirt->get_element(k_base_address);
        INTERNAL_ASSERT((settings_dirt != NULL) && settings_dirt->is_integer_node());
        addresses[k] = static_cast<uint32_t>(settings_dirt->get_integer(0));
    }
    return addresses;
}

void ASMJW_TRMM_BASE_ADDR::write_channel_base_addresses(ASMDB_SETTING_STREAMS& streams) const
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
    const BASE_ADDRESSES addresses = read_base_addresses(block_type);
    const std::vector<uint32_t> channels = channels_of(DEV_ELEMENT_HSSI_CHANNEL);
    const DEV_ELEMENT_ENUM container = m_single_container_kind     ? k_single_container
                                       : block_type == k_block_414 ? k_container_of_block_414
                                                                   : k_container;
    // Only the channels in such a container are numbered.
    uint32_t index = 0;
    for (uint32_t i = 0; i < channels.size(); ++i)
        if (ASM_MODEL::s_chip_model->get_container_device_gid(channels[i], container, -1) != DEV_ILLEGAL_GLOBAL_ID)
            mux_select(index++, addresses[i % k_channels_per_triplet], streams);
}

void ASMJW_TRMM_BASE_ADDR::write_rx_buffer_base_addresses(ASMDB_SETTING_STREAMS& streams) const
{
    const BASE_ADDRESSES addresses = read_base_addresses(k_rx_buffer_dirt_block);
    for (const uint32_t gid : channels_of(DEV_ELEMENT_HSSI_PMA_RX_BUF)) {
        const auto [index, type] =
            asmjw_index_and_type(DEV_ELEMENT_HSSI_PMA_RX_BUF, gid, m_asmdb_arch_group->get_block_type());
        if (type != m_asmdb_arch_group->get_block_type())
            continue;
        const unsigned long channel = ASM_MODEL::s_jw_model->get_28nm_base_model()->get_hssi_channel_index(gid);
        INTERNAL_ASSERT_TEXT(channel < k_channels_per_triplet, "Incorrect channel number of PMA_RX_BUF in PMA triplet");
        mux_select(static_cast<uint32_t>(index), addresses[channel], streams);
    }
}

void ASMJW_OFFSET_CANCELLATION_ENA::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = ASM_MODEL::s_atom_block_type;
    if (ASM_MODEL::s_atom_asm_index != -1 && block_type == m_asmdb_arch_group->get_block_type() &&
        std::ranges::find(k_offset_cancellation_blocks, static_cast<int>(block_type)) !=
            std::end(k_offset_cancellation_blocks))
        mux_select(static_cast<uint32_t>(ASM_MODEL::s_atom_asm_index), 1, streams);
}
