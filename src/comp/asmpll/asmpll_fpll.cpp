/*
 * Produces the fractional-PLL settings: parameters copied from atoms, input inversions, and an
 * enable for each PLL of an FFPLL. The copying and inversion classes resolve the atom to an index,
 * find the row for the group's type in a table and write at once, doing nothing when the index is
 * -1. The enable class works in two stages, because several atoms can show that a PLL is needed:
 * process_atom only gathers flags in m_status_map, keyed by FFPLL index, and process_end_of_phase
 * writes them. The atoms must therefore be processed before the phase ends.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

constexpr DEV_FAMILY_ENUM k_base_obrelv = DEV_FAMILY_OBRELV;
constexpr DEV_FAMILY_ENUM k_base_halvernv = DEV_FAMILY_HALVERNV;
constexpr DEV_FAMILY_ENUM k_user_obrelv = DEV_FAMILY_OBRELV;
constexpr DEV_FAMILY_ENUM k_user_pendrowv = DEV_FAMILY_PENDROWV;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_ffpll_block = BLOCK_FFPLL;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pendrowv_ffpll_block = block_type(368);

// A counter setting holds 256 as 0, so a read 0 cannot be one.
constexpr int k_counter_wrap = 256;

// The typed parameter of a fractional-PLL atom that each arch-group type copies.
struct PARAMETER_ROW {
    int type;
    ASMPLL_PARAMETER_KIND kind;
    int parameter;
    // Set for values that copy_parameter checks against 0 and wraps at 256; the others are written
    // as read.
    bool is_counter;
};

// A row is found by type and kind together, so a type listed as INT is unknown to the BOOL and
// UINT classes.
constexpr PARAMETER_ROW k_parameters[] = {
    {3338, ASMPLL_PARAMETER_KIND::INT, 432, false},  {3349, ASMPLL_PARAMETER_KIND::INT, 350, true},
    {3350, ASMPLL_PARAMETER_KIND::INT, 351, true},   {3358, ASMPLL_PARAMETER_KIND::INT, 348, true},
    {3359, ASMPLL_PARAMETER_KIND::INT, 349, true},   {3360, ASMPLL_PARAMETER_KIND::INT, 346, true},
    {3361, ASMPLL_PARAMETER_KIND::INT, 347, false},  {3374, ASMPLL_PARAMETER_KIND::INT, 345, false},
    {3375, ASMPLL_PARAMETER_KIND::INT, 344, false},  {3420, ASMPLL_PARAMETER_KIND::INT, 428, true},
    {3421, ASMPLL_PARAMETER_KIND::INT, 429, true},   {3424, ASMPLL_PARAMETER_KIND::INT, 430, true},
    {3425, ASMPLL_PARAMETER_KIND::INT, 431, true},   {3427, ASMPLL_PARAMETER_KIND::INT, 427, true},
    {3428, ASMPLL_PARAMETER_KIND::INT, 426, false},  {3418, ASMPLL_PARAMETER_KIND::BOOL, 627, false},
    {3419, ASMPLL_PARAMETER_KIND::BOOL, 628, false}, {3422, ASMPLL_PARAMETER_KIND::BOOL, 629, false},
    {3423, ASMPLL_PARAMETER_KIND::BOOL, 630, false}, {3378, ASMPLL_PARAMETER_KIND::UINT, 433, false},
};

// The parameter as a setting; nothing when the atom lacks it.
std::optional<uint32_t> read_parameter(const CDB_ATOM_NODE* atom, const PARAMETER_ROW& row)
{
    // The kind picks the getter, and with it the enumeration that the row's number belongs to. A
    // getter that reports failure falls out of the switch to the empty result, so a stored 0 stays
    // distinct from no value.
    const CGA_INTERFACE& cga = *ASM_MODEL::s_cga_interface;
    switch (row.kind) {
    case ASMPLL_PARAMETER_KIND::INT:
        if (int value = 0; cga.get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(row.parameter), &value))
            return static_cast<uint32_t>(value);
        break;
    case ASMPLL_PARAMETER_KIND::BOOL:
        if (bool value = false; cga.get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(row.parameter), &value))
            return value ? 1 : 0;
        break;
    case ASMPLL_PARAMETER_KIND::UINT:
        if (uint32_t value = 0; cga.get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(row.parameter), &value))
            return value;
        break;
    }
    return std::nullopt;
}

// Names the block type under which the chip model indexes FFPLLs. With the halvernv base the user
// family is not consulted; with the obrelv base it decides, and pendrowv gets 368 instead of
// BLOCK_FFPLL. Other combinations are internal errors.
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

// These names are lookup keys for the die's index conversion, not message text. Both tables turn a
// block's index into its position within a group: 0 to 17 for counters, 0 or 1 for PLLs.
const std::string k_ccnt_group_table = "pl_ccnt_to_pl_ccnt_group_index";
const std::string k_fpll_group_table = "pl_fpll_to_pl_fpll_group_index";

long ASMPLL_PL_FFPLL_ARCH_GROUP::convert_die_index(long index, const char* table) const
{
    return s_die->convert_index(static_cast<int32_t>(index), table);
}

// Maps the index of a block of the given type to its FFPLL. Counters, PLLs and the other blocks of
// one FFPLL thus arrive at one key in the status map. A block with no FFPLL is an internal error,
// so callers never see -1.
long ASMPLL_PL_FFPLL_ARCH_GROUP::get_ffpll_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
{
    const long ffpll_index = s_chip_model->convert_index(static_cast<int32_t>(index), type, ffpll_block_type());
    INTERNAL_ASSERT_TEXT(ffpll_index != -1, "-1 != ffpll_index");
    return ffpll_index;
}

// Pairs the index with the shared block type, so it suits only the current atom's index;
// process_end_of_phase has no atom and passes the type itself.
long ASMPLL_PL_FFPLL_ARCH_GROUP::get_atom_ffpll_index(long index) const
{
    return get_ffpll_index(index, s_atom_block_type);
}

// Index starts at -1, so an atom that resolve_index leaves unresolved is reported as not belonging
// to this group.
int32_t ASMPLL_PL_FFPLL_ARCH_GROUP::resolved_index(const CDB_ATOM_NODE* atom) const
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &type);
    return index;
}

// The common body of the three parameter classes. They differ in the kind they ask for and in
// unknown_type, the text reported when the group's type has no row of that kind.
void ASMPLL_PL_FFPLL_ARCH_GROUP::copy_parameter(const CDB_ATOM_NODE* atom, ASMPLL_PARAMETER_KIND kind,
                                                const char* unknown_type, ASMDB_SETTING_STREAMS& streams) const
{
    const int32_t index = resolved_index(atom);
    // Tested before the table lookup, so an unknown type is reported only once an atom really
    // belongs to the group.
    if (index == -1)
        return;
    const int type = m_asmdb_arch_group->get_type();
    const auto* row = std::ranges::find_if(
        k_parameters, [&](const PARAMETER_ROW& candidate) { return candidate.type == type && candidate.kind == kind; });
    INTERNAL_ASSERT_TEXT(row != std::end(k_parameters), unknown_type);
    std::optional<uint32_t> value = read_parameter(atom, *row);
    // An atom that belongs to the group must have the parameter; a failed read is an error and not
    // a reason to skip.
    INTERNAL_ASSERT_TEXT(value.has_value(), "Illegal FPLL atom state");
    // A counter read as 256 is written as 0 and one read as 255 stays 255. A 0 is refused before
    // the wrap, since afterwards it could not be told from 256.
    if (row->is_counter) {
        INTERNAL_ASSERT_TEXT(*value != 0, "Illegal FPLL atom value retrieved");
        if (*value == k_counter_wrap)
            value = 0;
    }
    mux_select(index, *value, streams);
}

void ASMPLL_FPLL_CGA_INT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    copy_parameter(atom, ASMPLL_PARAMETER_KIND::INT, "unknown arch_type for FPLL_CGA_INT archgroup", streams);
}

void ASMPLL_FPLL_CGA_BOOL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    copy_parameter(atom, ASMPLL_PARAMETER_KIND::BOOL, "unknown arch_type for FPLL_CGA_BOOL archgroup", streams);
}

void ASMPLL_FPLL_CGA_UINT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    copy_parameter(atom, ASMPLL_PARAMETER_KIND::UINT, "unknown arch_type for FPLL_CGA_UINT archgroup", streams);
}

namespace {

// Pairs an arch group type with the input port whose inversion it writes: type 3202, for instance,
// reads port 80.
constexpr std::pair<int, int> k_fpll_inversion_ports[] = {
    {3198, 5883}, {3199, 3386}, {3200, 3387}, {3201, 6960}, {3202, 80},   {3203, 6965}, {3204, 3355},
    {3205, 6962}, {3206, 6961}, {3207, 5451}, {3208, 6964}, {3209, 6973}, {3210, 6971}, {3211, 6969},
    {3212, 3049}, {3213, 3308}, {3214, 5885}, {3215, 3237}, {3216, 5887}, {3217, 3328}, {3218, 3240},
};

constexpr ASMDB_ARCH_GROUP_TYPE k_fpll_enable = ASMDB_AT_FPLL_ENABLE;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_refclk_select_block = BLOCK_PLL_REFCLK_SELECT;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_fpll_block = BLOCK_FRACTIONAL_PLL;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_counter_block = BLOCK_PLL_OUTPUT_COUNTER;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_reconfig_block = block_type(376);
constexpr DEV_ELEMENT_ENUM k_fpll_element = DEV_ELEMENT_FRACTIONAL_PLL;
constexpr DB_INPUT_PORT_TYPE k_reconfig_port = DB_PLL_RECONFIG_SECOND_PLL;
// The counters' group indexes run from 0 to 17, so this is the exclusive upper bound.
constexpr int k_counters_per_block = 18;
// Counters 4 to 13 lie between the two PLLs and need neither.
constexpr long k_last_fpll0_counter = 3, k_first_fpll1_counter = 14;

constexpr CGA_ENUM_DATA_ENUM k_refclk_switch_source = CGA_ENUM_FPLL_REFCLK_SWITCH_SOURCE;
constexpr CGA_ENUM_DATA_ENUM k_clkin0_source = CGA_ENUM_FPLL_CLKIN0_SOURCE;
constexpr CGA_ENUM_DATA_ENUM k_clkin1_source = CGA_ENUM_FPLL_CLKIN1_SOURCE;
constexpr int k_clkin_from_fpll0 = 6, k_clkin_from_fpll1 = 7;

// True for 0 to 3 and 14 to 17. Thus 3 and 14 pass, while 4 and 13 fail, as does an index outside
// the block such as 18.
bool is_outer_counter(long group_index)
{
    return (group_index >= 0 && group_index <= k_last_fpll0_counter) ||
           (group_index >= k_first_fpll1_counter && group_index < k_counters_per_block);
}

} // namespace

void ASMPLL_FPLL_PROG_INV::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &type);
    if (index == -1)
        return;
    const auto* row = std::ranges::find(k_fpll_inversion_ports, static_cast<int>(m_asmdb_arch_group->get_type()),
                                        &std::pair<int, int>::first);
    // This class has always reported the clock-buffer class's text.
    INTERNAL_ASSERT_TEXT(row != std::end(k_fpll_inversion_ports),
                         "Unknown arch_type for ASMPLL_CLKBUF_PROG_INV archgroup");
    // Terminal 0 is read for each port in the table. An unconnected input has no value, so its
    // setting is left alone.
    if (const std::optional<uint32_t> value = asmpll_inversion(atom, input_port(row->second), 0))
        mux_select(index, *value, streams);
}

// Accepts more than the group's own block type, since reference clock selects, reconfiguration
// blocks and outer counters also tell whether a PLL is needed. Index and type are handed out
// together or refused together, as -1 and BLOCK_NO_TYPE.
void ASMPLL_FPLL_ENABLE::resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom != NULL");
    INTERNAL_ASSERT_TEXT(index != nullptr, "index != NULL");
    INTERNAL_ASSERT_TEXT(block_type != nullptr, "block_type != NULL");
    // Looks the atom up on first need and keeps the answer in the shared statics. Both must be
    // reset together before the next atom: a stale index would be taken for the new atom's, and a
    // stale type beside -1 trips the assertion.
    if (s_atom_asm_index == -1) {
        INTERNAL_ASSERT_TEXT(s_atom_block_type == BLOCK_NO_TYPE, "s_atom_block_type == BLOCK_NO_TYPE");
        INTERNAL_ASSERT_TEXT(s_chip_model != nullptr, "s_chip_model != NULL");
        s_chip_model->get_index_and_type(atom, &s_atom_asm_index, &s_atom_block_type);
    }
    bool accepted = s_atom_block_type == get_block_type() || s_atom_block_type == k_refclk_select_block ||
                    s_atom_block_type == k_reconfig_block;
    // A counter counts only by its position: group index 2 is accepted, while 8 is refused and so
    // never creates a status entry.
    if (!accepted && s_atom_block_type == k_counter_block && s_atom_asm_index != -1) {
        INTERNAL_ASSERT_TEXT(atom->is_pll_output_counter(), "atom->is_pll_output_counter()");
        const long group_index = convert_die_index(s_atom_asm_index, k_ccnt_group_table.c_str());
        INTERNAL_ASSERT_TEXT(group_index >= 0 && group_index < k_counters_per_block,
                             "(group_index >= 0) && (group_index < 18)");
        accepted = is_outer_counter(group_index);
    }
    *index = accepted ? s_atom_asm_index : -1;
    *block_type = accepted ? s_atom_block_type : BLOCK_NO_TYPE;
}

// Writes no setting, hence the unnamed streams. Flags are only ever raised here, so the order in
// which atoms arrive does not change the result.
void ASMPLL_FPLL_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // Has to come first: it may fill the shared index and block type that the rest of the method
    // reads.
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    INTERNAL_ASSERT_TEXT(m_asmdb_arch_group->get_type() == k_fpll_enable,
                         "unknown arch_type for ASMPLL_FPLL_ENABLE archgroup");
    INTERNAL_ASSERT_TEXT(atom != nullptr, "NULL != atom");
    // Creates the FFPLL's entry if there is none, even when no branch below raises a flag. The
    // entry alone makes process_end_of_phase write settings for that FFPLL's PLLs.
    ASMPLL_FFPLL_FPLL_ENABLE_STATUS& status = m_status_map[get_atom_ffpll_index(s_atom_asm_index)];
    if (s_atom_block_type == k_counter_block) {
        const long group_index = convert_die_index(s_atom_asm_index, k_ccnt_group_table.c_str());
        // The middle counters were already refused by resolve_index, so one here means that the
        // two methods disagree. Group index 2 marks fpll0 and 15 marks fpll1.
        INTERNAL_ASSERT_TEXT(is_outer_counter(group_index), "((group_index >= 0) && (group_index < 4)) || "
                                                            "((group_index >= 14) && (group_index < 18))");
        (group_index <= k_last_fpll0_counter ? status.fpll0_used : status.fpll1_used) = true;
    } else if (s_atom_block_type == k_fpll_block) {
        // A PLL atom marks the PLL it occupies, found by its position of 0 or 1 in the FFPLL.
        const long group_index = convert_die_index(s_atom_asm_index, k_fpll_group_table.c_str());
        INTERNAL_ASSERT_TEXT(group_index == 0 || group_index == 1, "(group_index == 0) || (group_index == 1)");
        (group_index == 0 ? status.fpll0_used : status.fpll1_used) = true;
    } else if (s_atom_block_type == k_reconfig_block) {
        INTERNAL_ASSERT_TEXT(atom->is_pll_reconfig(), "(NULL != atom) && (atom->is_pll_reconfig())");
        // A driven second-PLL port needs both PLLs; an undriven one marks neither.
        if (is_driven(atom->get_input_term_by_type(k_reconfig_port, 0)))
            status.fpll0_used = status.fpll1_used = true;
    } else if (s_atom_block_type == k_refclk_select_block) {
        mark_reference_clock_select(atom, status);
    } else {
        INTERNAL_ERROR("Unexpected atom found");
    }
}

// Follows the clock that is selected: switch source 0 reads the clkin0 parameter and another value
// the clkin1 one. With switch source 1 and a clkin1 source of 7, fpll1 is marked; a source other
// than 6 or 7 marks neither PLL.
void ASMPLL_FPLL_ENABLE::mark_reference_clock_select(const CDB_ATOM_NODE* atom,
                                                     ASMPLL_FFPLL_FPLL_ENABLE_STATUS& status) const
{
    int switch_source = -1;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, k_refclk_switch_source, &switch_source),
                         "Illegal pll refclk source state");
    int clkin_source = -1;
    INTERNAL_ASSERT_TEXT(
        s_cga_interface->get_enum_data(atom, switch_source == 0 ? k_clkin0_source : k_clkin1_source, &clkin_source),
        "Illegal pll refclk source state");
    if (clkin_source == k_clkin_from_fpll0)
        status.fpll0_used = true;
    else if (clkin_source == k_clkin_from_fpll1)
        status.fpll1_used = true;
}

// Walks the die's PLLs and not the map, because the setting is written at the PLL's index while
// the map is keyed by FFPLL.
void ASMPLL_FPLL_ENABLE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    for (const uint32_t gid : asmpll_die_elements(k_fpll_element, "element_desc != NULL")) {
        const long index = s_chip_model->get_index(gid, k_fpll_block);
        // Uses find so that the lookup adds no entry. A PLL whose FFPLL no accepted atom touched
        // is skipped, which is not the same as writing 0.
        const auto status = m_status_map.find(get_ffpll_index(index, k_fpll_block));
        if (status == m_status_map.end())
            continue;
        const long group_index = convert_die_index(index, k_fpll_group_table.c_str());
        INTERNAL_ASSERT_TEXT(group_index >= 0 && group_index < 2, "(group_index >= 0) && (group_index < 2)");
        // Both PLLs of an FFPLL share one entry, and the group index picks the flag. If only fpll1
        // was marked, the PLL at position 1 gets 1.
        const bool used = group_index == 1 ? status->second.fpll1_used : status->second.fpll0_used;
        mux_select(index, used ? 1 : 0, streams);
    }
}
