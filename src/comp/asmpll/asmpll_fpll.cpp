#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

constexpr DEV_FAMILY_ENUM k_base_obrelv = static_cast<DEV_FAMILY_ENUM>(8);
constexpr DEV_FAMILY_ENUM k_base_halvernv = static_cast<DEV_FAMILY_ENUM>(48);
constexpr DEV_FAMILY_ENUM k_user_obrelv = static_cast<DEV_FAMILY_ENUM>(8);
constexpr DEV_FAMILY_ENUM k_user_pendrowv = static_cast<DEV_FAMILY_ENUM>(17);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_ffpll_block = block_type(369);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pendrowv_ffpll_block = block_type(368);

// Counter settings hold 256 as 0, so a read 0 cannot be one.
constexpr int k_counter_wrap = 256;

struct INT_PARAMETER {
    int type;
    int parameter;
    bool is_counter;
};

constexpr INT_PARAMETER k_int_parameters[] = {
    {3338, 432, false}, {3349, 350, true},  {3350, 351, true},  {3358, 348, true},  {3359, 349, true},
    {3360, 346, true},  {3361, 347, false}, {3374, 345, false}, {3375, 344, false}, {3420, 428, true},
    {3421, 429, true},  {3424, 430, true},  {3425, 431, true},  {3427, 427, true},  {3428, 426, false},
};

constexpr std::pair<int, int> k_bool_parameters[] = {{3418, 627}, {3419, 628}, {3422, 629}, {3423, 630}};
constexpr int k_uint_type = 3378, k_uint_parameter = 433;

ASMDB_ARCH_GROUP_BLOCK_TYPE ffpll_block_type()
{
    if (ASM_MODEL::s_base_family == k_base_halvernv)
        return k_ffpll_block;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == k_base_obrelv, "Unsupported base family");
    if (ASM_MODEL::s_user_family == k_user_obrelv)
        return k_ffpll_block;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_user_family == k_user_pendrowv, "Unsupported user family");
    return k_pendrowv_ffpll_block;
}

} // namespace

const std::string k_ccnt_group_table = "pl_ccnt_to_pl_ccnt_group_index";
const std::string k_fpll_group_table = "pl_fpll_to_pl_fpll_group_index";

long ASMPLL_PL_FFPLL_ARCH_GROUP::convert_die_index(long index, const char* table) const
{
    return s_die->convert_index(static_cast<int32_t>(index), table);
}

long ASMPLL_PL_FFPLL_ARCH_GROUP::get_ffpll_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
{
    const long ffpll_index = s_chip_model->convert_index(static_cast<int32_t>(index), type, ffpll_block_type());
    INTERNAL_ASSERT_TEXT(ffpll_index != -1, "-1 != ffpll_index");
    return ffpll_index;
}

long ASMPLL_PL_FFPLL_ARCH_GROUP::get_atom_ffpll_index(long index) const
{
    return get_ffpll_index(index, s_atom_block_type);
}

int32_t ASMPLL_PL_FFPLL_ARCH_GROUP::resolved_index(const CDB_ATOM_NODE* atom) const
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &type);
    return index;
}

void ASMPLL_FPLL_CGA_INT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    const auto* row =
        std::ranges::find(k_int_parameters, static_cast<int>(m_asmdb_arch_group->get_type()), &INT_PARAMETER::type);
    INTERNAL_ASSERT_TEXT(row != std::end(k_int_parameters), "unknown arch_type for FPLL_CGA_INT archgroup");
    int value = 0;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(row->parameter), &value),
                         "Illegal FPLL atom state");
    if (row->is_counter) {
        INTERNAL_ASSERT_TEXT(value != 0, "Illegal FPLL atom value retrieved");
        value %= k_counter_wrap;
    }
    mux_select(index, static_cast<uint32_t>(value), streams);
}

void ASMPLL_FPLL_CGA_BOOL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    const auto* row = std::ranges::find(k_bool_parameters, static_cast<int>(m_asmdb_arch_group->get_type()),
                                        &std::pair<int, int>::first);
    INTERNAL_ASSERT_TEXT(row != std::end(k_bool_parameters), "unknown arch_type for FPLL_CGA_BOOL archgroup");
    bool value = false;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(row->second), &value),
                         "Illegal FPLL atom state");
    mux_select(index, value ? 1 : 0, streams);
}

void ASMPLL_FPLL_CGA_UINT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    INTERNAL_ASSERT_TEXT(m_asmdb_arch_group->get_type() == k_uint_type,
                         "unknown arch_type for FPLL_CGA_UINT archgroup");
    uint32_t value = 0;
    INTERNAL_ASSERT_TEXT(
        s_cga_interface->get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(k_uint_parameter), &value),
        "Illegal FPLL atom state");
    mux_select(index, value, streams);
}
