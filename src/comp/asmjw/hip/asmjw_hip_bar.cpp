#include "comp/asmjw/hip/asmjw_hip_bar.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr int k_bar_count = 6;

// Per BAR, the parameters of its size and its three flags.
struct BAR_PARAMETERS {
    CGA_UINT_DATA_ENUM size_exponent;
    CGA_BOOL_DATA_ENUM is_64bit;
    CGA_BOOL_DATA_ENUM prefetchable;
    CGA_BOOL_DATA_ENUM io_space;
};

constexpr BAR_PARAMETERS k_bar_parameters[k_bar_count] = {
    {CGA_UINT_HIP_BAR0_SIZE_EXPONENT, CGA_BOOL_HIP_BAR0_64BIT, CGA_BOOL_HIP_BAR0_PREFETCHABLE,
     CGA_BOOL_HIP_BAR0_IO_SPACE},
    {CGA_UINT_HIP_BAR1_SIZE_EXPONENT, CGA_BOOL_HIP_BAR1_64BIT, CGA_BOOL_HIP_BAR1_PREFETCHABLE,
     CGA_BOOL_HIP_BAR1_IO_SPACE},
    {CGA_UINT_HIP_BAR2_SIZE_EXPONENT, CGA_BOOL_HIP_BAR2_64BIT, CGA_BOOL_HIP_BAR2_PREFETCHABLE,
     CGA_BOOL_HIP_BAR2_IO_SPACE},
    {CGA_UINT_HIP_BAR3_SIZE_EXPONENT, CGA_BOOL_HIP_BAR3_64BIT, CGA_BOOL_HIP_BAR3_PREFETCHABLE,
     CGA_BOOL_HIP_BAR3_IO_SPACE},
    {CGA_UINT_HIP_BAR4_SIZE_EXPONENT, CGA_BOOL_HIP_BAR4_64BIT, CGA_BOOL_HIP_BAR4_PREFETCHABLE,
     CGA_BOOL_HIP_BAR4_IO_SPACE},
    {CGA_UINT_HIP_BAR5_SIZE_EXPONENT, CGA_BOOL_HIP_BAR5_64BIT, CGA_BOOL_HIP_BAR5_PREFETCHABLE,
     CGA_BOOL_HIP_BAR5_IO_SPACE},
};

// The register's address field holds bits 31 to 4, of which bit k is set when k is at least the size exponent.
constexpr uint32_t k_address_field = 0xFFFFFFF;
constexpr uint32_t k_address_field_first_bit = 4;
constexpr uint32_t k_register_bits = 32;
// In the upper register of a 64-bit pair the fields hold address bits 32 and up.
constexpr uint32_t k_upper_io_bit = 32, k_upper_type_bit = 33, k_upper_prefetch_bit = 35, k_upper_address_bit = 36;
constexpr uint32_t k_type_field = 3;
constexpr uint32_t k_type_64bit = 2;

// Shift counts past the width are taken modulo 32, as the registers' images have always been computed.
uint32_t shifted(uint32_t mask, uint32_t count)
{
    return mask << (count % k_register_bits);
}

uint32_t own_size_mask(uint32_t s)
{
    if (s < k_address_field_first_bit || s >= k_register_bits)
        return 0;
    return shifted(k_address_field, s - k_address_field_first_bit) & k_address_field;
}

uint32_t upper_size_mask(uint32_t s)
{
    return s <= k_upper_address_bit ? k_address_field
                                    : shifted(k_address_field, s - k_upper_address_bit) & k_address_field;
}

uint32_t own_type(uint32_t is_64bit)
{
    return is_64bit ? k_type_64bit : 0;
}

uint32_t upper_type(uint32_t s)
{
    return s <= k_upper_type_bit ? k_type_field : shifted(k_type_field, s - k_upper_type_bit) & k_type_field;
}

uint32_t own_flag(uint32_t flag)
{
    return flag;
}

uint32_t upper_prefetchable(uint32_t s)
{
    return s <= k_upper_prefetch_bit ? 1 : 0;
}

uint32_t upper_io_space(uint32_t s)
{
    return s <= k_upper_io_bit ? 1 : 0;
}

} // namespace

const ASMJW_HIP_BAR::FIELD ASMJW_HIP_BAR::SIZE_MASK{"ASMJW_HIP_BAR_SIZE_MASK", BAR_SIZE_EXPONENT, own_size_mask,
                                                    upper_size_mask};
const ASMJW_HIP_BAR::FIELD ASMJW_HIP_BAR::BIT64_MEM_SPACE{"ASMJW_HIP_BAR_64BIT_MEM_SPACE", BAR_64BIT, own_type,
                                                          upper_type};
const ASMJW_HIP_BAR::FIELD ASMJW_HIP_BAR::PREFETCHABLE{"ASMJW_HIP_BAR_PREFETCHABLE", BAR_PREFETCHABLE, own_flag,
                                                       upper_prefetchable};
const ASMJW_HIP_BAR::FIELD ASMJW_HIP_BAR::IO_SPACE{"ASMJW_HIP_BAR_IO_SPACE", BAR_IO_SPACE, own_flag, upper_io_space};

void ASMJW_HIP_BAR::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_hssi_pcie_hip())
        return;
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    // An atom of another block is not this group's, as for every other writer; the index would otherwise be taken as
    // block 4294967295.
    if (index == -1)
        return;
    // A negative index would read outside the table of BARs as surely as one above 5.
    const int bar = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT_TEXT(bar >= 0 && bar < k_bar_count, "Unexpected HIP BAR");
    const bool is_odd = bar % 2 == 1;
    if (is_odd) {
        const bool partner_is_64bit = read(atom, bar - 1, BAR_64BIT) != 0;
        const uint32_t partner_size_exponent = read(atom, bar - 1, BAR_SIZE_EXPONENT);
        if (partner_is_64bit) {
            mux_select(index, m_field.upper_half_value(partner_size_exponent), streams);
            return;
        }
    }
    mux_select(index, m_field.own_value(read(atom, bar, m_field.own_parameter)), streams);
}

uint32_t ASMJW_HIP_BAR::read(const CDB_ATOM_NODE* atom, int bar, BAR_PARAMETER parameter) const
{
    const BAR_PARAMETERS& ids = k_bar_parameters[bar];
    const CGA_INTERFACE* cga = s_cga_interface;
    INTERNAL_ASSERT(cga != nullptr);
    bool flag = false;
    uint32_t value = 0;
    bool is_read = false;
    switch (parameter) {
    case BAR_SIZE_EXPONENT: is_read = cga->get_uint_data(atom, ids.size_exponent, &value); break;
    case BAR_64BIT: is_read = cga->get_bool_data(atom, ids.is_64bit, &flag); break;
    case BAR_PREFETCHABLE: is_read = cga->get_bool_data(atom, ids.prefetchable, &flag); break;
    case BAR_IO_SPACE: is_read = cga->get_bool_data(atom, ids.io_space, &flag); break;
    }
    INTERNAL_ASSERT_TEXT(is_read, "Illegal HIP atom state");
    return parameter == BAR_SIZE_EXPONENT ? value : static_cast<uint32_t>(flag);
}
