// The PCS parameter writers: one table of rows per class, and the rules of the rows that are more than a copy.
#include "comp/asmjw/asmjw_pcs.h"
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

using enum ASMJW_SIDE;
using enum ASMJW_CGA_KIND;

// The Boolean, unsigned, enumeration and pattern writers assert this in their constructors; the
// signed writer does not.
bool is_pcs_family(DEV_FAMILY_ENUM family)
{
    return family == DEV_FAMILY_LOWBECK || family == DEV_FAMILY_CLXIV || family == DEV_FAMILY_GALTOR ||
           family == DEV_FAMILY_QUILLON || family == DEV_FAMILY_WJW;
}

uint32_t flag(bool value)
{
    return value ? 1 : 0;
}

// The constructors store this answer, so the base family must be set before a writer is built, and
// a later change does not reach existing writers.
bool is_family_6()
{
    return ASM_MODEL::s_base_family == DEV_FAMILY_LOWBECK;
}

// The receiver and transmitter blocks: a channel in family 6, a PCS block of its own in the others.
constexpr ASMJW_CGA_BLOCK_SIDE k_pcs_blocks[] = {
    {BLOCK_JW_RX, RECEIVER},
    {BLOCK_JW_RX_PCS, RECEIVER},
    {BLOCK_JW_TX, TRANSMITTER},
    {BLOCK_JW_TX_PCS, TRANSMITTER},
};
// The signed rows all belong to the receiver and are looked for on a PCS block alone, so
// BLOCK_JW_RX is not listed.
constexpr ASMJW_CGA_BLOCK_SIDE k_receiver_pcs_block[] = {{BLOCK_JW_RX_PCS, RECEIVER}};

// Shared by the five tables and by the zero check in decremented.
constexpr const char* k_illegal_state = "Illegal HSSI atom state";

// Parameter ids of the rows.
enum : int32_t {
    // An id has a meaning only together with the type it is read as: 98 is an enumeration
    // parameter below, while row 1241 reads 98 as an unsigned one.
    k_bool_run_length_enable = CGA_BOOL_RUN_LENGTH_ENABLE,
    k_bool_double_data_mode = CGA_BOOL_USE_DOUBLE_DATA_MODE,
    k_bool_polarity_inversion = CGA_BOOL_ALLOW_POLARITY_INVERSION,
    k_bool_bit_reversal = CGA_BOOL_ENABLE_BIT_REVERSAL,
    k_bool_double_width_symbols = CGA_BOOL_DOUBLE_WIDTH_SYMBOLS,
    k_bool_rate_match_by_pattern = CGA_BOOL_RATE_MATCH_BY_PATTERN,
    k_bool_self_test_enable = CGA_BOOL_SELF_TEST_ENABLE,
    k_bool_symbol_swap = CGA_BOOL_ENABLE_SYMBOL_SWAP,
    k_bool_low_latency = CGA_BOOL_DATAPATH_LOW_LATENCY_MODE,
    k_bool_rate_match_fifo_mode = CGA_BOOL_RATE_MATCH_FIFO_MODE,
    k_bool_hip_enable = CGA_BOOL_HIP_ENABLE,
    k_bool_channel_setting_1084 = CGA_BOOL_PCS_CHANNEL_SETTING,
    k_bool_channel_setting_1084_family_6 = CGA_BOOL_PCS_CHANNEL_SETTING_FAMILY_6,
    k_uint_data_width = CGA_UINT_DATA_WIDTH,
    k_uint_self_test_data = CGA_UINT_CHANNEL_NUM,
    k_uint_run_length = CGA_UINT_RUN_LENGTH,
    k_uint_align_pattern_length = 41,
    k_uint_decrement_guard = 77,
    k_uint_rate_match_pattern_length = 82,
    k_uint_pcie_lanes = 165,
    k_enum_bonded_quad_mode = 47,
    k_enum_dec_8b10b_mode = CGA_ENUM_DEC_8B10B_MODE,
    k_enum_rate_match_fifo_mode = 54,
    k_enum_byte_ordering_mode = 55,
    k_enum_self_test_mode = 56,
    k_enum_channel_bonding = 63,
    k_enum_byte_order_mode = 98,
    k_string_align_pattern = CGA_STRING_ALIGN_PATTERN,
};

// Each writer numbers its rules from 1, so a rule value makes sense only with the table of the
// same writer.
enum BOOL_RULE : int32_t { FAMILY_PARAMETER = 1 };

// By side, then by type.
constexpr ASMJW_CGA_ROW k_bool_rows[] = {
    {1080, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1080},
    {1084, RECEIVER, BOOL, k_bool_channel_setting_1084, FAMILY_PARAMETER},
    {1201, RECEIVER, BOOL, k_bool_rate_match_fifo_mode},
    {1204, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1204},
    {1205, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1205},
    {1212, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1212},
    {1215, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1215},
    {1218, RECEIVER, BOOL, CGA_BOOL_PCS_PARAMETER_56},
    {1231, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1231},
    {1236, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1236},
    {1237, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1237},
    {1238, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1238},
    {1239, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1239},
    {1862, RECEIVER, BOOL, k_bool_double_data_mode},
    {1864, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1864},
    {1865, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1865},
    {1866, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1866},
    {1867, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1867},
    {1868, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1868},
    {1869, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1869},
    {1870, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1870},
    {1871, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1871},
    {1872, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1872},
    {1873, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1873},
    {1874, RECEIVER, BOOL, k_bool_bit_reversal},
    {1875, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1875},
    {1876, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1876},
    {1877, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1877},
    {1881, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1881},
    {1883, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1883},
    {1884, RECEIVER, BOOL, k_bool_run_length_enable},
    {1886, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1886},
    {1887, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1887},
    {1898, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1898},
    {1899, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1899},
    {1915, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_1915},
    {2414, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2414},
    {2415, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2415},
    {2416, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2416},
    {2418, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2418},
    {2421, RECEIVER, BOOL, k_bool_hip_enable},
    {2423, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2423},
    {2424, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2424},
    {2427, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2427},
    {2429, RECEIVER, BOOL, k_bool_low_latency},
    {2430, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2430},
    {2433, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2433},
    {2436, RECEIVER, BOOL, CGA_BOOL_PCS_PARAMETER_375},
    {2441, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2441},
    {2445, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2445},
    {2448, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2448},
    {2452, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2452},
    {2453, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2453},
    {2454, RECEIVER, BOOL, CGA_BOOL_PCS_RX_SETTING_2454},
    {1199, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1199},
    {1207, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1207},
    {1214, TRANSMITTER, BOOL, CGA_BOOL_PCS_PARAMETER_56},
    {1224, TRANSMITTER, BOOL, k_bool_symbol_swap},
    {1228, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1228},
    {1230, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1230},
    {1905, TRANSMITTER, BOOL, k_bool_double_data_mode},
    {1907, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1907},
    {1908, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1908},
    {1909, TRANSMITTER, BOOL, k_bool_polarity_inversion},
    {1910, TRANSMITTER, BOOL, k_bool_bit_reversal},
    {1911, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_1911},
    {2426, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_2426},
    {2431, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_2431},
    {2432, TRANSMITTER, BOOL, k_bool_low_latency},
    {2436, TRANSMITTER, BOOL, CGA_BOOL_PCS_PARAMETER_375},
    {2442, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_2442},
    {2446, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_2446},
    {2447, TRANSMITTER, BOOL, CGA_BOOL_PCS_TX_SETTING_2447},
};

// Plain copies without rules, which is why the signed writer has no apply_rule.
constexpr ASMJW_CGA_ROW k_int_rows[] = {
    {2413, RECEIVER, INT, 305},
    {2428, RECEIVER, INT, 306},
    {2435, RECEIVER, INT, 304},
    {2438, RECEIVER, INT, 308},
};

enum UINT_RULE : int32_t {
    DECREMENT = 1,        // the parameter minus one
    DECREMENT_UNGUARDED,  // minus one only when parameter 77 is 0
    DECREMENT_BY_FAMILY,  // parameter 76 in family 6, else 254, minus one
    RUN_LENGTH,           // in units of the symbol width's resolution
    ALIGN_PATTERN_LENGTH, // 16 is 8 unless the symbols are of double width
    BYTE_ORDER_WIDTH,     // the width of a byte-order pattern; the parameter is the byte-order mode
    SELF_TEST_DATA,       // the data of two of the self-test modes
};

// The parameter column is not always what the rule reads. RUN_LENGTH, ALIGN_PATTERN_LENGTH and
// SELF_TEST_DATA name their parameters in code, and DECREMENT_BY_FAMILY replaces 254 in family 6.
// The two BYTE_ORDER_WIDTH rows hold the id of an enumeration parameter although the setting is
// unsigned.
constexpr ASMJW_CGA_ROW k_uint_rows[] = {
    {1202, RECEIVER, UINT, CGA_UINT_PPMSELECT},
    {1240, RECEIVER, UINT, k_uint_run_length, RUN_LENGTH},
    {1241, RECEIVER, UINT, 98},
    {1242, RECEIVER, UINT, 79, DECREMENT_UNGUARDED},
    {1243, RECEIVER, UINT, 77},
    {1244, RECEIVER, UINT, k_uint_align_pattern_length, ALIGN_PATTERN_LENGTH},
    {1245, RECEIVER, UINT, 254, DECREMENT_BY_FAMILY},
    {1246, RECEIVER, UINT, 78, DECREMENT},
    {1247, RECEIVER, UINT, 42},
    {1253, RECEIVER, UINT, 246},
    {1254, RECEIVER, UINT, 253},
    {1255, RECEIVER, UINT, 252},
    {1256, RECEIVER, UINT, 248},
    {1257, RECEIVER, UINT, 247},
    {1258, RECEIVER, UINT, 80},
    {1259, RECEIVER, UINT, 81},
    {1260, RECEIVER, UINT, k_enum_byte_ordering_mode, BYTE_ORDER_WIDTH},
    {1261, ANY, UINT, k_uint_self_test_data, SELF_TEST_DATA},
    {1882, RECEIVER, UINT, k_enum_byte_order_mode, BYTE_ORDER_WIDTH},
    {2417, RECEIVER, UINT, 251},
    {2420, RECEIVER, UINT, 277},
    {2422, RECEIVER, UINT, 250},
    {2425, RECEIVER, UINT, 276},
    {2434, RECEIVER, UINT, 275},
    {2437, RECEIVER, UINT, 249},
    {2443, RECEIVER, UINT, 274},
    {1913, TRANSMITTER, UINT, 133},
    {2444, TRANSMITTER, UINT, 274},
    {2449, TRANSMITTER, UINT, 133},
};

enum ENUM_RULE : int32_t { QUAD_BONDING = 1 };

// A type alone does not identify a row: 1082 reads parameter 52 for the receiver and 24 for the
// transmitter. Side and type together must stay unique.
constexpr ASMJW_CGA_ROW k_enum_rows[] = {
    {1081, ANY, ENUM, k_enum_bonded_quad_mode, QUAD_BONDING},
    {1082, RECEIVER, ENUM, 52},
    {1083, RECEIVER, ENUM, k_enum_channel_bonding},
    {1200, RECEIVER, ENUM, k_enum_rate_match_fifo_mode},
    {1219, RECEIVER, ENUM, 60},
    {1220, RECEIVER, ENUM, 58},
    {1221, RECEIVER, ENUM, 59},
    {1222, RECEIVER, ENUM, 57},
    {1912, RECEIVER, ENUM, k_enum_dec_8b10b_mode},
    {1918, RECEIVER, ENUM, k_enum_byte_ordering_mode},
    {2412, RECEIVER, ENUM, CGA_ENUM_PROTOCOL_HINT},
    {2419, RECEIVER, ENUM, 99},
    {2440, RECEIVER, ENUM, k_enum_byte_order_mode},
    {1082, TRANSMITTER, ENUM, 24},
    {1083, TRANSMITTER, ENUM, k_enum_channel_bonding},
    {1216, TRANSMITTER, ENUM, 50},
    {1217, TRANSMITTER, ENUM, 49},
    {1223, TRANSMITTER, ENUM, 62},
    {1912, TRANSMITTER, ENUM, CGA_ENUM_8B10B_MODE},
    {2412, TRANSMITTER, ENUM, CGA_ENUM_PROTOCOL_HINT},
};

enum STRING_RULE : int32_t {
    RATE_MATCH = 1,        // checked against the rate-match pattern's length
    RATE_MATCH_BY_PATTERN, // checked so only when the family and the atom choose the pattern that way
    BYTE_ORDER_PATTERN,    // laid out for the byte-order mode
    ALIGN_PATTERN,         // one half of the 40-bit alignment pattern
};

// Row 1248 serves both halves of the receiver's alignment pattern, and the index of the arch group
// picks the half. Type 1905 also occurs among the Boolean rows; the two are kept apart by table.
constexpr ASMJW_CGA_ROW k_string_rows[] = {
    {1086, RECEIVER, STRING, 11},
    {1248, RECEIVER, STRING, k_string_align_pattern, ALIGN_PATTERN},
    {1249, RECEIVER, STRING, 12, RATE_MATCH},
    {1250, RECEIVER, STRING, 13, RATE_MATCH_BY_PATTERN},
    {1251, RECEIVER, STRING, 15},
    {1252, RECEIVER, STRING, 14, BYTE_ORDER_PATTERN},
    {1905, TRANSMITTER, STRING, k_string_align_pattern},
};

const ASMJW_CGA_TABLE k_bool_table{k_bool_rows, k_pcs_blocks, "unknown arch_type for JW_PCS_CGA_BOOL archgroup",
                                   k_illegal_state};
const ASMJW_CGA_TABLE k_int_table{k_int_rows, k_receiver_pcs_block, "unknown arch_type for JW_PCS_CGA_INT archgroup",
                                  k_illegal_state};
const ASMJW_CGA_TABLE k_uint_table{k_uint_rows, k_pcs_blocks, "unknown arch_type for JW_PCS_CGA_UINT archgroup",
                                   k_illegal_state};
const ASMJW_CGA_TABLE k_enum_table{k_enum_rows, k_pcs_blocks, "unknown arch_type for JW_PCS_CGA_ENUM archgroup",
                                   k_illegal_state};
const ASMJW_CGA_TABLE k_string_table{k_string_rows, k_pcs_blocks, "unknown arch_type for JW_PCS_CGA_STRING archgroup",
                                     k_illegal_state};

// This test and the next one share no width, and a width such as 64 passes neither. Callers treat
// that as an error.
bool is_eight_bit_width(uint32_t width)
{
    return width == 8 || width == 16 || width == 32;
}

bool is_ten_bit_width(uint32_t width)
{
    return width == 10 || width == 20 || width == 40;
}

} // namespace

// The Boolean writer.

ASMJW_PCS_CGA_BOOL::ASMJW_PCS_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_bool_table), m_family_6(flag(is_family_6()))
{
    INTERNAL_ASSERT_TEXT(is_pcs_family(s_base_family), "unknown family for ASMJW_PCS_CGA_BOOL");
}

// The row is not looked at, because FAMILY_PARAMETER is the only Boolean rule. This is right only
// for rows that carry a rule, and a second rule would need a test of row.rule here.
std::optional<uint32_t> ASMJW_PCS_CGA_BOOL::apply_rule(const ASMJW_CGA_ROW&, const ATOM_AT& at) const
{
    // Setting 1084 comes from a different parameter in family 6; the id in the row is the one for
    // the other families.
    const int32_t parameter = m_family_6 ? k_bool_channel_setting_1084_family_6 : k_bool_channel_setting_1084;
    return flag(read_bool(at.atom, parameter));
}

// The signed writer.

ASMJW_PCS_CGA_INT::ASMJW_PCS_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_int_table)
{}

// The unsigned writer.

ASMJW_PCS_CGA_UINT::ASMJW_PCS_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_uint_table), m_family_6(flag(is_family_6())),
      m_read_bool_181(flag(s_base_family != DEV_FAMILY_QUILLON))
{
    INTERNAL_ASSERT_TEXT(is_pcs_family(s_base_family), "unknown family for ASMJW_PCS_CGA_UINT");
}

// Picks the calculation for the row. An empty result means that there is no value for the setting,
// which differs from a value of 0: run_length and self_test_data use it when their feature is off.
std::optional<uint32_t> ASMJW_PCS_CGA_UINT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    const CDB_ATOM_NODE* atom = at.atom;
    switch (row.rule) {
    case DECREMENT: return decremented(atom, row.parameter);
    case DECREMENT_UNGUARDED:
        // With parameter 77 at 0, a parameter of 5 gives 4; with parameter 77 at 3, it stays 5.
        // The zero check of decremented therefore applies only in the first case.
        return read_uint(atom, k_uint_decrement_guard) == 0 ? decremented(atom, row.parameter)
                                                            : read_uint(atom, row.parameter);
    case DECREMENT_BY_FAMILY: return decremented(atom, m_family_6 ? CGA_UINT_ALIGN_LOSS_SYNC_ERROR_NUM : row.parameter);
    case RUN_LENGTH: return run_length(atom);
    case ALIGN_PATTERN_LENGTH: return align_pattern_length(atom);
    case BYTE_ORDER_WIDTH: return byte_order_pattern_width(atom, row.parameter);
    case SELF_TEST_DATA: return self_test_data(atom);
    }
    // A rule without a case above is left to the base class.
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Serves three rules: 1 gives 0 and 16 gives 15.
uint32_t ASMJW_PCS_CGA_UINT::decremented(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    // The settings count from 0 where the parameters count from 1: a 0 would wrap to 4294967295 and program every
    // bit of the field.
    const uint32_t value = read_uint(atom, parameter);
    INTERNAL_ASSERT_TEXT(value != 0, k_illegal_state);
    return value - 1;
}

bool ASMJW_PCS_CGA_UINT::double_width_symbols(const CDB_ATOM_NODE* atom) const
{
    // The flag is tested first, so in the QUILLON family the parameter is not read at all and
    // symbols count as single width.
    return m_read_bool_181 && read_bool(atom, k_bool_double_width_symbols);
}

// Turns a run length in bits into a count of resolution steps. The step is 4 or 5 bits, doubled
// for double-width symbols, and the limit is 32 or 64 steps. With a width of 16, no decoder and
// single-width symbols, the step is 4 and the limit 128: a length of 40 gives 10, and 128 gives 0.
std::optional<uint32_t> ASMJW_PCS_CGA_UINT::run_length(const CDB_ATOM_NODE* atom) const
{
    constexpr uint32_t k_single_limit = 32, k_double_limit = 64;
    constexpr uint32_t k_ten_bit_resolution = 5, k_eight_bit_resolution = 4;
    const uint32_t length = read_uint(atom, k_uint_run_length);
    const uint32_t width = read_uint(atom, k_uint_data_width);
    const bool is_enabled = read_bool(atom, k_bool_run_length_enable);
    const bool is_double = double_width_symbols(atom);
    const int decoder_mode = read_enum(atom, k_enum_dec_8b10b_mode);
    bool ten_bit = false;
    // An 8-bit width counts as ten-bit when the 8b/10b decoder is on, because the symbols are ten
    // bits long before decoding. The width is judged before the enable flag, so an illegal width
    // is an error even with the check turned off.
    if (is_ten_bit_width(width))
        ten_bit = true;
    else if (is_eight_bit_width(width))
        ten_bit = decoder_mode != 0;
    else
        INTERNAL_ERROR("illegal data width for RX channel");
    // Leaves before the length checks: the length parameter may hold anything while the feature is
    // disabled.
    if (!is_enabled)
        return std::nullopt;
    const uint32_t single_resolution = ten_bit ? k_ten_bit_resolution : k_eight_bit_resolution;
    const uint32_t resolution = is_double ? 2 * single_resolution : single_resolution;
    // For ten-bit symbols of double width this is 64 * 10 = 640.
    const uint32_t maximum = (is_double ? k_double_limit : k_single_limit) * resolution;
    INTERNAL_ASSERT_TEXT(length % resolution == 0, "HSSI RX run length setting is not a multiple of modal resolution");
    // A length of 0 passes the multiple test above and is caught here. Without this line it would
    // give 0, which is the code for the maximum.
    INTERNAL_ASSERT_TEXT(length >= resolution, "HSSI RX run length setting is less than minimum requirement");
    INTERNAL_ASSERT_TEXT(length <= maximum, "HSSI RX run length setting is greater than maximum threshold");
    // The maximum would divide to 32 or 64 and is written as 0 instead, so the other results run
    // from 1 to 31 or 63.
    return length == maximum ? 0 : length / resolution;
}

// Only the setting is shortened. The parameter keeps its 16, and align_pattern_half compares the
// pattern's length with that raw value, not with this result.
uint32_t ASMJW_PCS_CGA_UINT::align_pattern_length(const CDB_ATOM_NODE* atom) const
{
    constexpr uint32_t k_single_width_pattern = 16, k_single_width_setting = 8;
    const uint32_t length = read_uint(atom, k_uint_align_pattern_length);
    const bool is_double = double_width_symbols(atom);
    // 16 becomes 8 for single-width symbols and stays 16 for double-width ones; other lengths,
    // such as 10, pass through.
    return length == k_single_width_pattern && !is_double ? k_single_width_setting : length;
}

// The caller's row chooses the mode parameter: 55 for setting 1260 and 98 for setting 1882. The
// order of the tests matters, since the data width counts only when byte ordering is on and the
// decoder is off.
uint32_t ASMJW_PCS_CGA_UINT::byte_order_pattern_width(const CDB_ATOM_NODE* atom, int32_t byte_order_parameter) const
{
    constexpr uint32_t k_encoded_width = 9, k_eight_bit = 8, k_ten_bit = 10;
    if (read_enum(atom, byte_order_parameter) == 0)
        return 0;
    // A decoded symbol is eight data bits and one control bit, so the answer is 9 whatever the
    // data width.
    if (read_enum(atom, k_enum_dec_8b10b_mode) != 0)
        return k_encoded_width;
    const uint32_t width = read_uint(atom, k_uint_data_width);
    if (is_eight_bit_width(width))
        return k_eight_bit;
    // What is neither an eight-bit nor a ten-bit width stops here instead of being taken for ten
    // bits.
    INTERNAL_ASSERT_TEXT(is_ten_bit_width(width), "invalid HSSI RX channel width found");
    return k_ten_bit;
}

// The row is valid for either side, so receiver and transmitter atoms share this method.
std::optional<uint32_t> ASMJW_PCS_CGA_UINT::self_test_data(const CDB_ATOM_NODE* atom) const
{
    constexpr int k_first_mode_with_data = 8, k_second_mode_with_data = 9;
    const bool is_enabled = read_bool(atom, k_bool_self_test_enable);
    const int mode = read_enum(atom, k_enum_self_test_mode);
    // In the other modes the data parameter is not read and no value is given, rather than a 0.
    if (!is_enabled || (mode != k_first_mode_with_data && mode != k_second_mode_with_data))
        return std::nullopt;
    return read_uint(atom, k_uint_self_test_data);
}

// The enumeration writer.

ASMJW_PCS_CGA_ENUM::ASMJW_PCS_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_enum_table),
      m_unbonded_writes_zero(flag(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                                  s_base_family == DEV_FAMILY_WJW)),
      m_check_pcie_x8(flag(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_WJW))
{
    // The two flags differ in GALTOR alone, which writes 0 for unbonded channels but has no x8
    // check. For LOWBECK and QUILLON both are 0.
    INTERNAL_ASSERT_TEXT(is_pcs_family(s_base_family), "unknown family for ASMJW_PCS_CGA_ENUM");
}

std::optional<uint32_t> ASMJW_PCS_CGA_ENUM::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule == QUAD_BONDING)
        return quad_bonding(at);
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Tries three answers in order: 1 for a channel that needs the x8 workaround, 0 for a channel that
// is not bonded, and otherwise the bonded mode of the quad, read from the channel's CMU atom.
uint32_t ASMJW_PCS_CGA_ENUM::quad_bonding(const ATOM_AT& at) const
{
    // The x8 test requires channel bonding 1 and quad mode 0, for which the code further down
    // would return 0. The workaround replaces exactly that 0 with a 1.
    constexpr uint32_t k_workaround = 1;
    // The family flag comes first, so the netlist is not searched in families without the check.
    if (m_check_pcie_x8 && is_pcie_x8_channel(at.atom, at.block_type)) {
        // The counter limits the message, not the workaround: once it has left 0, later channels
        // still get the 1 but post nothing.
        if (s_pcie_x8_warnings == 0) {
            WASMJW_ASMJW_PCIE_GEN2_X8_SIM.post();
            ++s_pcie_x8_warnings;
        }
        return k_workaround;
    }
    INTERNAL_ASSERT(s_jw_model != nullptr);
    const CDB_ATOM_NODE* cmu_atom = s_jw_model->get_corresponding_cmu_atom(at.atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    const int mode = read_enum(cmu_atom, k_enum_bonded_quad_mode);
    const int bonding = read_enum(at.atom, k_enum_channel_bonding);
    constexpr int k_unbonded = 0, k_first_unbonding = 3, k_second_unbonding = 4;
    // Bonding 3 and 4 give 0 in every family. Bonding 0 does so only where m_unbonded_writes_zero
    // is set: a CLXIV channel gets 0, a QUILLON channel the mode of its quad.
    if ((bonding == k_unbonded && m_unbonded_writes_zero) || bonding == k_first_unbonding ||
        bonding == k_second_unbonding)
        return 0;
    return static_cast<uint32_t>(mode);
}

// True only if every condition holds: channel bonding 1, an unbonded quad, a connected hard IP
// with 8 lanes, and a quad that the die information pairs with another. Any failing condition ends
// the search early with false.
bool ASMJW_PCS_CGA_ENUM::is_pcie_x8_channel(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    constexpr int k_x1_bonding = 1, k_unbonded_quad = 0;
    constexpr uint32_t k_x8_lanes = 8;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    // The model's query takes a non-const atom, hence the cast; this method only reads from the
    // atom.
    const CDB_ATOM_NODE* cmu_atom = s_jw_model->get_corresponding_cmu_atom(const_cast<CDB_ATOM_NODE*>(atom));
    INTERNAL_ASSERT(cmu_atom != NULL);
    if (read_enum(atom, k_enum_channel_bonding) != k_x1_bonding)
        return false;
    if (read_enum(cmu_atom, k_enum_bonded_quad_mode) != k_unbonded_quad)
        return false;
    const CDB_ATOM_NODE* hip_atom = hard_ip_of(atom, block_type);
    if (hip_atom == nullptr)
        return false;
    // The neighbour was found by following a connection, so its kind is checked before its lane
    // count is read.
    INTERNAL_ASSERT(hip_atom->is_hssi_pcie_hip());
    if (read_uint(hip_atom, k_uint_pcie_lanes) != k_x8_lanes)
        return false;
    // The quad is found from the atom's location, so the atom must already be placed.
    const uint32_t quad_gid = s_jw_model->get_base_shared_model()->get_container_device_gid(atom->get_location_index(),
                                                                                            DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    int paired_quad = -1;
    // Both tests are needed: the lookup may fail, or it may succeed and report -1, which stands
    // for no partner.
    return s_ddb_proxy->get_die_info()->get_int_data(quad_gid, DEV_DIE_INFO_INT_PAIRED_QUAD, &paired_quad) &&
           paired_quad != -1;
}

// Null when the channel is not connected to a hard IP; an error when it is connected to no atom.
const CDB_ATOM_NODE* ASMJW_PCS_CGA_ENUM::hard_ip_of(const CDB_ATOM_NODE* atom,
                                                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    constexpr auto k_receiver_to_hip = DB_HIP_DATA_OUT;
    constexpr auto k_hip_to_transmitter = DB_HIP_DATA_IN;
    const CDB_ATOM_NODE* hip_atom = nullptr;
    // The search direction depends on the side: the receiver drives the hard IP and is followed
    // forward to its fanout, while the transmitter is driven by it and is followed back to its
    // source.
    if (block_type == BLOCK_JW_RX_PCS) {
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(k_receiver_to_hip);
        if (!cdb_is_connected(oterm))
            return nullptr;
        // Only the first fanout is looked at, so it must be the hard IP; the caller asserts that.
        hip_atom = oterm->get_first_fanout()->get_my_node();
    } else if (block_type == BLOCK_JW_TX_PCS) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(k_hip_to_transmitter);
        // An input tied to a constant level counts as not connected, since no hard IP drives it.
        if (!cdb_is_connected(iterm) || iterm->is_vcc_or_gnd())
            return nullptr;
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        hip_atom = oterm->get_my_node();
    }
    // Also fires for a block type that neither branch handles. Family 6, with its channel blocks,
    // does not get here because m_check_pcie_x8 is 0 there.
    INTERNAL_ASSERT(hip_atom != NULL);
    return hip_atom;
}

// The pattern writer.

ASMJW_PCS_CGA_STRING::ASMJW_PCS_CGA_STRING(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_string_table), m_rate_match_by_bool(flag(!is_family_6())),
      m_relayout_byte_order(flag(!is_family_6()))
{
    // Both flags are the same test, any family but 6, yet they steer separate rules: one the
    // rate-match check, the other the byte-order layout.
    INTERNAL_ASSERT_TEXT(is_pcs_family(s_base_family), "unknown family for ASMJW_PCS_CGA_STRING");
}

std::optional<uint32_t> ASMJW_PCS_CGA_STRING::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    // Handled before the common path because this pattern may have 40 bits, more than the 32-bit
    // value below can hold.
    if (row.rule == ALIGN_PATTERN)
        return align_pattern_half(at.atom);
    const std::string pattern = read_string(at.atom, row.parameter);
    uint32_t value = pattern_value(pattern);
    switch (row.rule) {
    case BYTE_ORDER_PATTERN: return relaid_byte_order(at.atom, value);
    // The check can only raise an error; it never alters the value.
    case RATE_MATCH: check_rate_match(at, pattern); return value;
    case RATE_MATCH_BY_PATTERN:
        // The length of this pattern is checked only in family 6, and there only while the
        // rate-match-by-pattern parameter is false.
        if (!m_rate_match_by_bool && !read_bool(at.atom, k_bool_rate_match_by_pattern))
            check_rate_match(at, pattern);
        return value;
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Bits 0 to 9 stay; the byte-order mode moves the bits above them up, and clears the rest.
uint32_t ASMJW_PCS_CGA_STRING::relaid_byte_order(const CDB_ATOM_NODE* atom, uint32_t value) const
{
    // Family 6 takes the pattern as written, whatever its byte-order mode.
    if (!m_relayout_byte_order)
        return value;
    struct LAYOUT {
        int mode;
        uint32_t first_bit, last_bit; // of the bits that move two up to end at
        uint32_t shift;
    };
    // First bit plus shift is 10 in each layout (8 + 2, 9 + 1, 10 + 0), so the upper symbol always
    // lands directly above the ten kept bits. A new layout has to keep that sum, or the two parts
    // would overlap.
    static constexpr LAYOUT k_layouts[] = {{4, 8, 15, 2}, {5, 9, 17, 1}, {6, 10, 19, 0}};
    constexpr uint32_t k_kept_bits = 0x3FF;
    const int mode = read_enum(atom, k_enum_byte_order_mode);
    // A mode that is not in the table leaves the value unchanged, with the bits above the pattern
    // still in it.
    for (const LAYOUT& layout : k_layouts)
        if (layout.mode == mode) {
            // Both ends are included: bits 8 to 15 are 8 bits, masked with 0xFF.
            const uint32_t width = layout.last_bit - layout.first_bit + 1;
            const uint32_t moved = (value >> layout.first_bit) & ((1u << width) - 1);
            // In mode 4, 0xABCD keeps 0x3CD, moves 0xAB up to bit 10 as 0x2AC00 and gives 0x2AFCD.
            // Bits 8 and 9 belong to both parts, so they appear twice.
            return (value & k_kept_bits) | moved << (layout.first_bit + layout.shift);
        }
    return value;
}

void ASMJW_PCS_CGA_STRING::check_rate_match(const ATOM_AT& at, const std::string& pattern) const
{
    // Whether rate matching is in use is a Boolean parameter outside family 6 and an enumeration
    // in family 6, where any mode but 0 counts.
    const bool applies = m_rate_match_by_bool ? read_bool(at.atom, k_bool_rate_match_fifo_mode)
                                              : read_enum(at.atom, k_enum_rate_match_fifo_mode) != 0;
    // With rate matching off, the pattern may have any length.
    if (!applies)
        return;
    const int32_t index = at.index;
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = at.block_type;
    INTERNAL_ASSERT((index != -1) && ((block_type == BLOCK_JW_RX) || (block_type == BLOCK_JW_RX_PCS)));
    // One character of the pattern is one bit, so a length parameter of 20 needs exactly 20
    // characters.
    INTERNAL_ASSERT_TEXT(read_uint(at.atom, k_uint_rate_match_pattern_length) == pattern.size(),
                         "invalid HSSI RX rate match pattern size found");
}

// The alignment pattern spans two groups of 20 bits: group 0 takes its rightmost 20 characters, group 1 the next.
uint32_t ASMJW_PCS_CGA_STRING::align_pattern_half(const CDB_ATOM_NODE* atom) const
{
    constexpr size_t MAX_ALIGN_LENGTH = 40;
    constexpr uint32_t NUM_AG_ALIGNS = 2;
    constexpr size_t k_half_bits = 20;
    using DWORD = uint32_t;
    const std::string pattern = read_string(atom, k_string_align_pattern);
    const size_t str_size = pattern.size();
    INTERNAL_ASSERT(str_size <= MAX_ALIGN_LENGTH);
    // The group's own index picks the half, so one table row and one writer class serve both
    // groups.
    const int arch_index = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT((arch_index >= 0) && (static_cast<DWORD>(arch_index) < NUM_AG_ALIGNS));
    // Checked for either group, even when its own half turns out to be empty.
    INTERNAL_ASSERT_TEXT(read_uint(atom, k_uint_align_pattern_length) == str_size,
                         "HSSI RX align pattern string size does not match parameter align_pattern_length");
    const size_t first = k_half_bits * static_cast<size_t>(arch_index);
    // The comparison keeps the unsigned subtraction from wrapping when the pattern ends before
    // this group. With 32 characters group 0 takes 20 and group 1 takes 12; with 10 characters
    // group 1 takes none.
    const size_t count = str_size > first ? std::min(k_half_bits, str_size - first) : 0;
    // Characters are counted from the right-hand end. For 32 characters, group 0 starts at 32 - 0
    // - 20 = 12 and group 1 at 32 - 20 - 12 = 0. An empty half is written as 0 without converting
    // an empty string.
    return count == 0 ? 0 : pattern_value(pattern.substr(str_size - first - count, count));
}
