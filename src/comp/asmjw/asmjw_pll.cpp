// The parameter writers of the transceiver PLLs: one table of rows per class, and the encodings that depend on the
// silicon revision.
#include "comp/asmjw/asmjw_pll.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

using enum ASMJW_SIDE;
using enum ASMJW_CGA_KIND;

constexpr auto block = asmjw_block;
constexpr auto flag = asmjw_flag;

constexpr const char* k_illegal_state = "Illegal HSSI atom state";
constexpr const char* k_illegal_pll_state = "Illegal HSSI PLL atom state";

// The CDR and control PLLs of a quad, and the LC PLL.
constexpr auto k_cdr_pll = block(230);
// Named apart from the tables because apply_rule and the used-PLL list compare block types with it
// as well.
constexpr auto k_control_pll = block(234);
constexpr ASMJW_CGA_BLOCK_SIDE k_pll_blocks[] = {{k_cdr_pll, ANY}, {BLOCK_HSSI_LC_PLL, ANY}, {k_control_pll, ANY}};
constexpr ASMJW_CGA_BLOCK_SIDE k_lc_pll_block[] = {{BLOCK_HSSI_LC_PLL, ANY}};

// One enumeration serves all four tables, but each class's apply_rule handles only the rules of
// its own table and hands the rest to ASMJW_CGA_WRITER. A rule placed in another class's table
// would therefore not be applied here.
enum PLL_RULE : int32_t {
    CHARGE_PUMP_OLD = 1, // table A, for the charge pump
    PD_CHARGE_PUMP,      // table A, for the phase detector's charge pump
    CHARGE_PUMP_NEW,     // table B
    VOLTAGE_REGULATOR,   // table C
    NOT_PROGRAMMED,      // accepted, and nothing is written
    OWN_PLL_TYPE,        // 1 for a control PLL that does not take its reference clock directly
    UNLESS_PLL_TYPE_9,   // not on a control PLL of type 9, which must leave it clear
    CONSTANT_ONE,        // 1, and nothing is read
};

// Two types often share one parameter, as 1121 and 1618 share 313. The encoding goes with the type
// and not with the parameter: 1128 and 1617 both read 317, but the first looks it up in table A
// and the second in table B.
constexpr ASMJW_CGA_ROW k_int_rows[] = {
    {1121, ANY, INT, 313},
    {1618, ANY, INT, 313},
    {1122, ANY, INT, 323},
    {1612, ANY, INT, 323},
    {1123, ANY, INT, 315},
    {1613, ANY, INT, 315},
    {1124, ANY, INT, 318},
    {1125, ANY, INT, 316},
    {1626, ANY, INT, 316},
    {1126, ANY, INT, 321},
    {1625, ANY, INT, 321},
    {1127, ANY, INT, 314},
    {1624, ANY, INT, 314},
    {1128, ANY, INT, 317, CHARGE_PUMP_OLD},
    {1129, ANY, INT, 322, PD_CHARGE_PUMP},
    {1617, ANY, INT, 317, CHARGE_PUMP_NEW},
    {1130, ANY, INT, 320, VOLTAGE_REGULATOR},
    {1621, ANY, INT, 320, VOLTAGE_REGULATOR},
};

// The 0 in the parameter column is a filler: the rule is answered before the atom is read.
constexpr ASMJW_CGA_ROW k_uint_rows[] = {
    {1132, ANY, UINT, 0, NOT_PROGRAMMED},
    {1133, ANY, UINT, 0, NOT_PROGRAMMED},
    {1134, ANY, UINT, 0, NOT_PROGRAMMED},
    {1623, ANY, UINT, 0, NOT_PROGRAMMED},
};

// Shared by the row of type 1113 and by apply_rule, which reads the same state for its two special
// rules.
constexpr int32_t k_enum_pll_type = 35;

constexpr ASMJW_CGA_ROW k_bool_rows[] = {
    {1108, ANY, BOOL, 210},
    {1614, ANY, BOOL, 210},
    {1109, ANY, BOOL, 280},
    {1615, ANY, BOOL, 280},
    {1110, ANY, BOOL, 281},
    {1616, ANY, BOOL, 281},
    {1113, ANY, BOOL, k_enum_pll_type, OWN_PLL_TYPE},
    {2476, ANY, BOOL, 453, UNLESS_PLL_TYPE_9},
};

// The rule supplies the value, so the parameter 0 is not read.
constexpr ASMJW_CGA_ROW k_time_rows[] = {{1627, ANY, BOOL, 0, CONSTANT_ONE}};

const ASMJW_CGA_TABLE k_int_table{k_int_rows, k_pll_blocks, "unknown arch_type for JW_PLL_CGA_INT archgroup",
                                  k_illegal_state};
const ASMJW_CGA_TABLE k_uint_table{k_uint_rows, k_pll_blocks, "unknown arch_type for JW_PLL_CGA_UINT archgroup",
                                   k_illegal_state};
const ASMJW_CGA_TABLE k_bool_table{k_bool_rows, k_pll_blocks, "unknown arch_type for JW_PLL_CGA_BOOL archgroup",
                                   k_illegal_state};
// The one table limited to the LC PLL; the other three list the CDR and control PLLs too.
const ASMJW_CGA_TABLE k_time_table{k_time_rows, k_lc_pll_block, "unknown arch_type for ASMJW_PLL_CGA_TIME archgroup",
                                   k_illegal_state};

} // namespace

// The encoding of one value: the older revision's setting, and the revision B settings, where they differ, of the
// devices in general and of the base device.
struct ASMJW_PLL_CGA_INT::ENCODING {
    // The key of the lookup, compared for equality with what the atom holds.
    int value;
    // Also the fallback on revision B when neither optional setting applies.
    uint32_t plain;
    std::optional<uint32_t> rev_b = std::nullopt;
    // Goes before rev_b when both the revision and the device match.
    std::optional<uint32_t> rev_b_base_device = std::nullopt;
    const char* rev_b_refusal = nullptr; // the value has no setting on revision B
};

namespace {

using ENCODING = ASMJW_PLL_CGA_INT::ENCODING;

// A value of 20 is written as 2 on the older revision and as 13 on revision B. A value of 40 is
// written as 5, except on a base device of revision B, where it is 19; the empty third member
// keeps the other revision B devices at 5.
constexpr ENCODING k_charge_pump_old[] = {
    {5, 0}, {10, 1}, {20, 2, 13}, {30, 4, 14}, {40, 5, std::nullopt, 19},
};

// Here 80 becomes 7, or 15 on every revision B device, while 160 becomes 11 and turns into 20 only
// on the base device of revision B. Rows with two members, such as 24, encode alike on both
// revisions.
constexpr ENCODING k_charge_pump_new[] = {
    {20, 2},
    {24, 3},
    {40, 5},
    {48, 6},
    {80, 7, 15},
    {96, 8, 16},
    {120, 9, 17},
    {144, 10, 18},
    {160, 11, std::nullopt, 20},
    {200, 12, std::nullopt, 21},
};

// A value of 15 becomes 2, or 3 on revision B. A value of 20 becomes 4 on the older revision, but
// on revision B it stops with the text in its row.
constexpr ENCODING k_voltage_regulator[] = {
    {0, 0},     {10, 1}, {15, 2, 3}, {20, 4, std::nullopt, std::nullopt, "Invalid setting for PLL volt regular"},
    {30, 5, 6},
};

} // namespace

// Both flags are settled once here from the shared family, model and proxy pointers, which must be
// set before an object is built. Only for DEV_FAMILY_WJW do both the revision and the device
// matter: DEV_FAMILY_CLXIV fixes both flags at true, and DEV_FAMILY_GALTOR is not revision B, so
// that its device flag has no effect on the encoding.
ASMJW_PLL_CGA_INT::ASMJW_PLL_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_int_table), is_rev_b(false), is_base_device(true)
{
    constexpr auto k_base_device = static_cast<DEV_DEVICE_ENUM>(456);
    switch (s_base_family) {
    case DEV_FAMILY_CLXIV: is_rev_b = true; break;
    case DEV_FAMILY_GALTOR: is_rev_b = false; break;
    case DEV_FAMILY_WJW:
        INTERNAL_ASSERT(s_jw_model != nullptr);
        is_rev_b = s_jw_model->get_wjw_model()->is_wjw_rev_b();
        break;
    default: INTERNAL_ERROR("unknown family for ASMJW_PLL_CGA_INT");
    }
    // DEV_FAMILY_CLXIV keeps the initial true without asking for the device, so that there 40
    // encodes as 19, 160 as 20 and 200 as 21.
    if (s_base_family != DEV_FAMILY_CLXIV) {
        INTERNAL_ASSERT(s_ddb_proxy != nullptr);
        const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
        INTERNAL_ASSERT(basic_info != NULL);
        is_base_device = asmcc_get_base_device(basic_info->get_device_enum()) == k_base_device;
    }
}

// Turns the parameter into a setting through the table that the row's rule names; rows without
// such a rule are left to the base class.
std::optional<uint32_t> ASMJW_PLL_CGA_INT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    const int value = read_int(at.atom, row.parameter);
    switch (row.rule) {
    case CHARGE_PUMP_OLD: return encoded(k_charge_pump_old, value, "unknown charge pump current setting");
    // The same table as for the charge pump; only the text of the failure differs.
    case PD_CHARGE_PUMP: return encoded(k_charge_pump_old, value, "unknown pd charge pump current setting");
    case CHARGE_PUMP_NEW: return encoded(k_charge_pump_new, value, "unknown charge pump current setting");
    case VOLTAGE_REGULATOR: return encoded(k_voltage_regulator, value, "unknown LC voltage regulator setting");
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Looks for an exact match, without rounding: 25 is in none of the tables and ends in the error.
// Within a matching entry the order of the tests decides, from the older revision through the
// refusal and the base device to the general revision B setting.
uint32_t ASMJW_PLL_CGA_INT::encoded(std::span<const ENCODING> table, int value, const char* unknown_text) const
{
    for (const ENCODING& encoding : table) {
        if (encoding.value != value)
            continue;
        // Comes before the refusal test, so that a value refused on revision B still encodes on
        // the older one.
        if (!is_rev_b)
            return encoding.plain;
        INTERNAL_ASSERT_TEXT(encoding.rev_b_refusal == nullptr, encoding.rev_b_refusal);
        if (encoding.rev_b_base_device && is_base_device)
            return *encoding.rev_b_base_device;
        // With 30 in table A this gives 14; with 10, which has no revision B setting, it gives the
        // plain 1.
        return encoding.rev_b.value_or(encoding.plain);
    }
    INTERNAL_ERROR(unknown_text);
}

ASMJW_PLL_CGA_UINT::ASMJW_PLL_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_uint_table)
{}

// An empty result means that nothing is written, which differs from writing 0. All rows of this
// table carry NOT_PROGRAMMED, so the base class is reached only if a row with another rule is
// added.
std::optional<uint32_t> ASMJW_PLL_CGA_UINT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule == NOT_PROGRAMMED)
        return std::nullopt;
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

ASMJW_PLL_CGA_BOOL::ASMJW_PLL_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_bool_table)
{}

std::optional<uint32_t> ASMJW_PLL_CGA_BOOL::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    constexpr int k_pll_type_with_direct_refclk = 14;
    constexpr int k_pll_type_without_setting = 9;
    switch (row.rule) {
    case OWN_PLL_TYPE:
        // The block type is tested first, so the type is read from control PLLs only. CDR and LC
        // PLLs give 0, as does a control PLL of type 14; a control PLL of type 9 gives 1.
        return flag(at.block_type == k_control_pll &&
                    read_enum(at.atom, k_enum_pll_type) != k_pll_type_with_direct_refclk);
    case UNLESS_PLL_TYPE_9: {
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = at.block_type;
        // The table accepts the LC PLL for its other rows, so this row has to exclude it by
        // itself.
        INTERNAL_ASSERT(block_type != BLOCK_HSSI_LC_PLL);
        if (block_type == k_control_pll && read_enum(at.atom, k_enum_pll_type) == k_pll_type_without_setting) {
            // The parameter is still read, to make sure that it is clear: a set value would
            // otherwise be dropped silently when nothing is written.
            const bool result = read_bool(at.atom, row.parameter);
            INTERNAL_ASSERT(!result);
            return std::nullopt;
        }
        return flag(read_bool(at.atom, row.parameter));
    }
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

ASMJW_PLL_CGA_TIME::ASMJW_PLL_CGA_TIME(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_time_table)
{}

std::optional<uint32_t> ASMJW_PLL_CGA_TIME::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule == CONSTANT_ONE)
        return 1;
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

namespace {

// The LC PLL is left out, unlike in the list of blocks for the parameter tables.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_used_plls[] = {k_cdr_pll, k_control_pll};

} // namespace

ASMJW_PLL_USE_PLL::ASMJW_PLL_USE_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_USE_FLAG(arch_group, k_used_plls)
{}

// The atom names a logical PLL and one of its choices, and the CMU atom's map turns the pair into
// the physical select. Blocks other than the three PLLs yield nothing, and this is tested before
// the CMU atom is sought.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PLL_REMAP_LOGICAL_TO_PHYSICAL::value_of(const ATOM_AT& at) const
{
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_blocks[] = {k_cdr_pll, BLOCK_HSSI_LC_PLL, k_control_pll};
    constexpr int32_t k_enum_vec_input_map = 5;
    constexpr int k_choices_per_pll = 10;
    constexpr int32_t k_uint_logical_input = 109, k_uint_logical_pll = 39;
    if (std::find(std::begin(k_blocks), std::end(k_blocks), at.block_type) == std::end(k_blocks))
        return std::nullopt;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    const CDB_ATOM_NODE* cmu_atom = s_jw_model->get_corresponding_cmu_atom(at.atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    const uint32_t own_type = static_cast<uint32_t>(type());
    INTERNAL_ASSERT_TEXT(own_type == 1120 || own_type == 1622,
                         "unknown arch_type for JW_PLL_REMAP_LOGICAL_TO_PHYSICAL archgroup");
    // The map is a row of groups of ten, one per logical PLL; with any other size the position
    // computed below would not fall on a group's start plus the choice.
    INTERNAL_ASSERT_TEXT(asmjw_enum_vec_size(cmu_atom, k_enum_vec_input_map) % k_choices_per_pll == 0,
                         "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
    const uint32_t choice = asmjw_read_uint(at.atom, k_uint_logical_input, k_illegal_pll_state);
    const uint32_t pll = asmjw_read_uint(at.atom, k_uint_logical_pll, k_illegal_pll_state);
    // Logical PLL 2 with choice 3 reads entry 10 * 2 + 3 = 23.
    const int position = static_cast<int>(k_choices_per_pll * pll + choice);
    return at.at_own_index(
        static_cast<uint32_t>(asmjw_read_enum_vec(cmu_atom, k_enum_vec_input_map, position, k_illegal_pll_state)));
}
