// The parameter writers of the PMA and of the central blocks of a quad: one table of rows per class, and the rules of
// the rows that are more than a copy.
#include "comp/asmjw/asmjw_pma.h"

#include "comp/asmjw/asmjw_re_path.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/big_time.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

using enum ASMJW_SIDE;
using enum ASMJW_CGA_KIND;

// The same text goes into the tables below and into the assertions on a counter of 0 and on an
// unreadable cut-off frequency, so the message alone does not tell which check failed.
constexpr const char* k_illegal_state = "Illegal HSSI atom state";

// Short names for the shared helpers, so that a table row fits on a line. Block types and output
// ports without an enumerator in use here are given by number through them.
constexpr auto block = asmjw_block;
constexpr auto output_port = asmjw_output_port;
constexpr auto flag = asmjw_flag;

// The constructors pass this result to an assertion, so a family missing from the list stops at
// construction and not at the first atom.
bool is_one_of(DEV_FAMILY_ENUM family, std::initializer_list<DEV_FAMILY_ENUM> families)
{
    return std::find(families.begin(), families.end(), family) != families.end();
}

// The older families whose calibration and CMU writers these are.
constexpr std::initializer_list<DEV_FAMILY_ENUM> k_central_families = {
    DEV_FAMILY_LOWBECK, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON, DEV_FAMILY_WJW};

// Family 50 calibrates its transmitters from the atom unless its engineering samples need the fixed values of their
// errata, which a developer switch can turn off.
bool tx_cal_from_atom(DEV_FAMILY_ENUM family)
{
    // The other families return before the model is touched, so the family 50 model has to exist
    // only when the base family is family 50.
    if (family != DEV_FAMILY_WJW)
        return true;
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    const ASMJW_WJW_MODEL* wjw_model = ASM_MODEL::s_jw_model->get_wjw_model();
    // The atom's values are used when the errata does not apply or when the switch is on. With the
    // errata in force and the switch off the result is false, and the calibration rows 1264 and
    // 1267 then write 1 and 6 whatever the atom holds.
    return !wjw_model->check_to_include_es_related_code_change() || cfg_is_on("hssi_skip_tx_cal_static_override");
}

// The central blocks.

constexpr ASMJW_CGA_BLOCK_SIDE k_central_bool_blocks[] = {
    {BLOCK_JW_CMU, CMU},          {BLOCK_JW_CMU_CLK_DIV, CLOCK_DIVIDER},
    {block(240), CLOCK_DIVIDER},  {block(241), CLOCK_DIVIDER},
    {block(243), CLOCK_DIVIDER},  {BLOCK_JW_CMU_PLL, CMU_PLL},
    {block(234), CMU_PLL},        {BLOCK_JW_REFCLK_DIV, REFCLK_DIVIDER},
    {block(226), REFCLK_DIVIDER}, {BLOCK_JW_CALIBRATION, CALIBRATION},
};

// The numbers start at 1, and rows that need no rule leave the fifth field out. They overlap with
// PMA_RULE: 2 is TX_CALIBRATION here and UNLESS_223 there. A rule therefore has a meaning only in
// a table whose writer handles it in apply_rule; a writer that does not know it passes the row on
// to the base class.
enum CENTRAL_RULE : int32_t {
    BY_FAMILY_6 = 1, // parameter 156 in family 6, the row's in the others
    TX_CALIBRATION,  // the row's parameter, or the errata's fixed value
    DECREMENTED,     // the counter minus one, 9999 counting as 1 where the family says so
    FEEDBACK_SELECT, // checked against the routing of the feedback input
    REFCLK_COUPLING, // the termination of the reference clock's input buffer
};

// Replaces 279 only in the clock divider's row 1079. The CMU's row of the same type has no rule
// and names 279 for family 6 as well.
constexpr int32_t k_bool_divider_1079_family_6 = 156;
// This value and the next belong together: one is written for the Boolean row 1264, the other for
// the signed row 1267, by two writers that both decide through tx_cal_from_atom. A change to that
// decision must reach both.
constexpr uint32_t k_fixed_tx_calibration_enable = 1;
constexpr int32_t k_fixed_tx_calibration_setting = 6;

// A type alone does not identify a row: 1076, 1077 and 1079 stand here once for the CMU and once
// for the clock divider. The pair of type and side is unique and has to stay so when rows are
// added. Two types may share a parameter, as 1093 and 1642 do with 70.
constexpr ASMJW_CGA_ROW k_central_bool_rows[] = {
    {1076, CMU, BOOL, 161},
    {1077, CMU, BOOL, 160},
    {1078, CMU, BOOL, 169},
    {1079, CMU, BOOL, 279},
    {1087, CMU, BOOL, 170},
    {1099, CMU, BOOL, 216},
    {2450, CMU, BOOL, 419},
    {2451, CMU, BOOL, 418},
    {1076, CLOCK_DIVIDER, BOOL, 161},
    {1077, CLOCK_DIVIDER, BOOL, 160},
    {1079, CLOCK_DIVIDER, BOOL, 279, BY_FAMILY_6},
    {1090, CLOCK_DIVIDER, BOOL, 157},
    {1091, CLOCK_DIVIDER, BOOL, 158},
    {1092, CLOCK_DIVIDER, BOOL, 159},
    {1093, CLOCK_DIVIDER, BOOL, 70},
    {1094, CLOCK_DIVIDER, BOOL, 155},
    {1642, CLOCK_DIVIDER, BOOL, 70},
    {1103, CMU_PLL, BOOL, 163},
    {1137, REFCLK_DIVIDER, BOOL, 154},
    {1262, CALIBRATION, BOOL, 178},
    {1263, CALIBRATION, BOOL, 82},
    {1264, CALIBRATION, BOOL, 83, TX_CALIBRATION},
    {1265, CALIBRATION, BOOL, 179},
    {1269, CALIBRATION, BOOL, 349},
};

// Block 243 counts as a CMU PLL here but as a clock divider in the Boolean list. The side of a
// block depends on the kind of parameter, so these lists cannot be merged into one.
constexpr ASMJW_CGA_BLOCK_SIDE k_central_uint_blocks[] = {
    {BLOCK_JW_CMU, CMU},
    {BLOCK_JW_CMU_PLL, CMU_PLL},
    {block(234), CMU_PLL},
    {block(243), CMU_PLL},
};

// Only the two counters 1088 and 1089 are written one lower than they are read; the remaining rows
// have no rule. Types 1106 and 1644 both take parameter 62.
constexpr ASMJW_CGA_ROW k_central_uint_rows[] = {
    {1085, CMU, UINT, 74},     {1088, CMU, UINT, 73, DECREMENTED}, {1089, CMU, UINT, 72, DECREMENTED},
    {1101, CMU_PLL, UINT, 64}, {1102, CMU_PLL, UINT, 65},          {1104, CMU_PLL, UINT, 66},
    {1105, CMU_PLL, UINT, 67}, {1106, CMU_PLL, UINT, 62},          {1644, CMU_PLL, UINT, 62},
    {1107, CMU_PLL, UINT, 61}, {1112, CMU_PLL, UINT, 63},
};

// Block 243 has no entry here, although the Boolean list treats it as a clock divider.
constexpr ASMJW_CGA_BLOCK_SIDE k_central_int_blocks[] = {
    {BLOCK_JW_CMU_CLK_DIV, CLOCK_DIVIDER},
    {block(240), CLOCK_DIVIDER},
    {block(241), CLOCK_DIVIDER},
    {BLOCK_JW_CALIBRATION, CALIBRATION},
};

constexpr ASMJW_CGA_ROW k_central_int_rows[] = {
    {1095, CLOCK_DIVIDER, INT, 193},
    {1266, CALIBRATION, INT, 116},
    {1267, CALIBRATION, INT, 117, TX_CALIBRATION},
};

// Block 230 is a CMU PLL in this list and a receiver in the PMA lists further down, so an atom of
// that type is served by writers of both groups, each with its own view of it.
constexpr ASMJW_CGA_BLOCK_SIDE k_central_enum_blocks[] = {
    {BLOCK_JW_CMU_PLL, CMU_PLL},  {block(230), CMU_PLL},
    {BLOCK_HSSI_LC_PLL, CMU_PLL}, {block(234), CMU_PLL},
    {block(235), CMU_PLL},        {block(236), CMU_PLL},
    {block(237), CMU_PLL},        {BLOCK_JW_REFCLK_DIV, REFCLK_DIVIDER},
    {block(233), CENTRAL},
};

// Named because refclk_coupling reads it directly and does not look at the row's parameter; the
// row uses the same constant to keep the two in step.
constexpr int32_t k_enum_refclk_coupling_oct = 67;

// Parameter numbers are counted separately for each kind. The 64 of row 1111 is an enumeration and
// has nothing to do with the unsigned 64 of row 1101, just as the 117 here is not the signed 117
// of row 1267. Changing a row's kind therefore changes which parameter it reads.
constexpr ASMJW_CGA_ROW k_central_enum_rows[] = {
    {1075, CMU_PLL, ENUM, 123, FEEDBACK_SELECT},
    {1111, CMU_PLL, ENUM, 64},
    {1619, CMU_PLL, ENUM, 64},
    {1138, REFCLK_DIVIDER, ENUM, k_enum_refclk_coupling_oct, REFCLK_COUPLING},
    {1609, CENTRAL, ENUM, 117},
    {1610, CENTRAL, ENUM, 117},
};

// The PMA blocks. Type 224 is a receiver and 225 a transmitter only for the writers of enumerations and numbers.

constexpr ASMJW_CGA_BLOCK_SIDE k_pma_bool_blocks[] = {
    {BLOCK_JW_RX, RECEIVER},    {BLOCK_JW_RX_PMA, RECEIVER},    {block(222), RECEIVER},    {block(230), RECEIVER},
    {BLOCK_JW_TX, TRANSMITTER}, {BLOCK_JW_TX_PMA, TRANSMITTER}, {block(223), TRANSMITTER}, {block(239), TRANSMITTER},
};

// The reference-clock divider is listed for a single row, 1194, whose value comes from a developer
// switch and not from the atom.
constexpr ASMJW_CGA_BLOCK_SIDE k_pma_enum_blocks[] = {
    {BLOCK_JW_RX, RECEIVER},
    {BLOCK_JW_RX_PMA, RECEIVER},
    {block(222), RECEIVER},
    {block(224), RECEIVER},
    {block(230), RECEIVER},
    {BLOCK_JW_TX, TRANSMITTER},
    {BLOCK_JW_TX_PMA, TRANSMITTER},
    {block(223), TRANSMITTER},
    {block(225), TRANSMITTER},
    {block(239), TRANSMITTER},
    {BLOCK_JW_REFCLK_DIV, REFCLK_DIVIDER},
};

// Block 225 has no entry here; among the lists of this group only the one for enumerations maps it
// to a transmitter.
constexpr ASMJW_CGA_BLOCK_SIDE k_pma_uint_blocks[] = {
    {BLOCK_JW_RX, RECEIVER},        {BLOCK_JW_RX_PMA, RECEIVER}, {block(222), RECEIVER},
    {block(224), RECEIVER},         {block(230), RECEIVER},      {BLOCK_JW_TX, TRANSMITTER},
    {BLOCK_JW_TX_PMA, TRANSMITTER}, {block(223), TRANSMITTER},   {block(239), TRANSMITTER},
};

// These numbers also start at 1 and are independent of CENTRAL_RULE. The Boolean, enumeration and
// unsigned writers each handle only some of them, and UNLESS_223 is handled by two, so a rule
// moved to another table needs a case in that table's writer.
enum PMA_RULE : int32_t {
    WHEN_TRUE = 1,         // written only when it is set
    UNLESS_223,            // written only when Boolean 223 of the atom is clear
    UNLESS_223_ON_CHANNEL, // the same on the transmitter channel and clock divider; the others always write
    ALLOWED_BY_TX,         // written only when the transmitter that the receiver feeds allows it
    REVERSE_LOOPBACK,      // when set, the reverse serial loopback input must be driven
    SERIAL_LOOPBACK,       // when set, the serial loopback enable must be connected
    CRU_CLOCK,             // 1 when the family model's clock-recovery input is the transmitter's PLL
    REFCLK_VCM,            // the common-mode voltage of the developer switch; nothing is read
    RECEIVER_PMA_OVERRIDE, // the receiver PMA blocks read parameters of their own
    CHANNEL_WIDTH,         // whether the channel's width is a multiple of ten; the parameter is the 8B/10B mode
    LOSS_THRESHOLD,        // the signal-detect loss threshold, 0 only on the parts that allow it
    NONZERO,               // 1 for any value but 0
    CUTOFF,                // the equaliser's cut-off, from the device's table in family 44
    TX_ARCH_INDEX_1176,    // the parameter by the arch group's own index
    TX_ARCH_INDEX_1178,
    TX_1208,         // by the transmitter block and Boolean 372
    EYE_WIDTH,       // 0 on the engineering samples that have no eye-width monitor
    REACHES_IQ_LINE, // whether the clock output reaches the routing element of the row
};

// Splits the rows in two groups. With 223 set, the WHEN_TRUE rows 1182 and 1187 write 1 and the
// UNLESS_223 rows write nothing; with it clear it is the other way round.
constexpr int32_t k_bool_pcs_only = 223;
// Read in two places: on the transmitter itself for row 1880, and by allowed_by_transmitter on the
// partner of a receiver for row 1878.
constexpr int32_t k_bool_reverse_loopback_allowed = 219;

// The same parameter number may serve both sides, as 209 does for receiver type 1894 and
// transmitter type 1141; each is read from the atom at hand. The rules that carry a loopback
// condition check the netlist as well as the parameter.
constexpr ASMJW_CGA_ROW k_pma_bool_rows[] = {
    {1863, RECEIVER, BOOL, CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE},
    {1885, RECEIVER, BOOL, CGA_BOOL_FORCE_SIGNAL_DETECT},
    {1888, RECEIVER, BOOL, 205, SERIAL_LOOPBACK},
    {1889, RECEIVER, BOOL, 206},
    {1890, RECEIVER, BOOL, 207},
    {1891, RECEIVER, BOOL, 208},
    {1892, RECEIVER, BOOL, 444},
    {1893, RECEIVER, BOOL, 445},
    {1894, RECEIVER, BOOL, 209},
    {1896, RECEIVER, BOOL, 210},
    {1897, RECEIVER, BOOL, 164},
    {2493, RECEIVER, BOOL, 455},
    {2495, RECEIVER, BOOL, 462},
    {2500, RECEIVER, BOOL, 460},
    {2503, RECEIVER, BOOL, 454},
    {2527, RECEIVER, BOOL, 517},
    {2529, RECEIVER, BOOL, 521},
    {1182, RECEIVER, BOOL, k_bool_pcs_only, WHEN_TRUE},
    {1191, RECEIVER, BOOL, 224, UNLESS_223},
    {1878, RECEIVER, BOOL, 197, ALLOWED_BY_TX},
    {1141, TRANSMITTER, BOOL, 209},
    {1146, TRANSMITTER, BOOL, 422},
    {1153, TRANSMITTER, BOOL, 215},
    {1197, TRANSMITTER, BOOL, 225},
    {1198, TRANSMITTER, BOOL, 226},
    {1209, TRANSMITTER, BOOL, 372},
    {1906, TRANSMITTER, BOOL, 171},
    {1187, TRANSMITTER, BOOL, k_bool_pcs_only, WHEN_TRUE},
    {1880, TRANSMITTER, BOOL, k_bool_reverse_loopback_allowed, REVERSE_LOOPBACK},
};

// The parameter 0 of the receiver's row 1143 and of the divider's row 1194 is only a filler, since
// neither rule reads it. On the receiver, 1194 and 1195 both copy 68, but 1195 is left out when
// Boolean 223 is set.
constexpr ASMJW_CGA_ROW k_pma_enum_rows[] = {
    {1152, RECEIVER, ENUM, 64},
    {1159, RECEIVER, ENUM, 61},
    {1194, RECEIVER, ENUM, 68},
    {1195, RECEIVER, ENUM, 68, UNLESS_223},
    {1879, RECEIVER, ENUM, 96},
    {1143, RECEIVER, ENUM, 0, CRU_CLOCK},
    {1143, TRANSMITTER, ENUM, 51},
    {1154, TRANSMITTER, ENUM, 102},
    {1195, TRANSMITTER, ENUM, 69, UNLESS_223_ON_CHANNEL},
    {1196, TRANSMITTER, ENUM, 69},
    {1194, REFCLK_DIVIDER, ENUM, 0, REFCLK_VCM},
};

// The width is not part of the two CHANNEL_WIDTH rows, which name only the 8B/10B mode;
// channel_width reads both.
constexpr uint32_t k_uint_data_width = CGA_UINT_DATA_WIDTH;

// The parameter column is not the whole story. LOSS_THRESHOLD, CUTOFF, TX_1208 and the two
// TX_ARCH_INDEX rules read constants or lists of their own, so editing the number in those rows
// alone changes nothing. The CHANNEL_WIDTH rows have kind UINT, yet their 53 and 48 are read as
// enumerations.
constexpr ASMJW_CGA_ROW k_pma_uint_rows[] = {
    {1151, RECEIVER, UINT, 64},
    {1155, RECEIVER, UINT, 96},
    {1160, RECEIVER, UINT, 86, RECEIVER_PMA_OVERRIDE},
    {1161, RECEIVER, UINT, 87, RECEIVER_PMA_OVERRIDE},
    {1162, RECEIVER, UINT, 88, RECEIVER_PMA_OVERRIDE},
    {1163, RECEIVER, UINT, 89, RECEIVER_PMA_OVERRIDE},
    {1164, RECEIVER, UINT, 90, RECEIVER_PMA_OVERRIDE},
    {1167, RECEIVER, UINT, 93},
    {1168, RECEIVER, UINT, 92},
    {1179, RECEIVER, UINT, 111},
    {1180, RECEIVER, UINT, 84},
    {1181, RECEIVER, UINT, 91, RECEIVER_PMA_OVERRIDE},
    {1183, RECEIVER, UINT, 97},
    {1184, RECEIVER, UINT, 94},
    {1185, RECEIVER, UINT, 95},
    {1186, RECEIVER, UINT, 66},
    {1190, RECEIVER, UINT, 85, RECEIVER_PMA_OVERRIDE},
    {1192, RECEIVER, UINT, 279},
    {1895, RECEIVER, UINT, 284},
    {1916, RECEIVER, UINT, 65},
    {1917, RECEIVER, UINT, 134},
    {1919, RECEIVER, UINT, CGA_UINT_DESERIALIZATION_FACTOR},
    {1931, RECEIVER, UINT, 83},
    {1932, RECEIVER, UINT, 286},
    {1933, RECEIVER, UINT, 293},
    {2478, RECEIVER, UINT, 314},
    {2479, RECEIVER, UINT, 316},
    {2480, RECEIVER, UINT, 315},
    {2488, RECEIVER, UINT, 313},
    {2489, RECEIVER, UINT, 310},
    {2494, RECEIVER, UINT, 308},
    {2524, RECEIVER, UINT, 311, CUTOFF},
    {2525, RECEIVER, UINT, 312},
    {2532, RECEIVER, UINT, 330},
    {2543, RECEIVER, UINT, 309},
    {2544, RECEIVER, UINT, 329},
    {1149, RECEIVER, UINT, 53, CHANNEL_WIDTH},
    {1193, RECEIVER, UINT, 220, LOSS_THRESHOLD},
    {1920, RECEIVER, UINT, 227, NONZERO},
    {1142, TRANSMITTER, UINT, 75},
    {1174, TRANSMITTER, UINT, 111},
    {1175, TRANSMITTER, UINT, 114},
    {1177, TRANSMITTER, UINT, 115},
    {1914, TRANSMITTER, UINT, CGA_UINT_SERIALIZATION_FACTOR},
    {1139, TRANSMITTER, UINT, 48, CHANNEL_WIDTH},
    {1176, TRANSMITTER, UINT, 113, TX_ARCH_INDEX_1176},
    {1178, TRANSMITTER, UINT, 112, TX_ARCH_INDEX_1178},
    {1208, TRANSMITTER, UINT, 110, TX_1208},
};

// On the receiver PMA blocks 220 and 222 these rows read other parameters.
struct OVERRIDE {
    // Matched against the type of the row being written.
    uint32_t type;
    // Read as an unsigned parameter in place of the one in the row.
    int32_t parameter;
};
// The entries correspond one to one to the rows marked RECEIVER_PMA_OVERRIDE. A marked row without
// an entry would quietly read its own parameter on these blocks too, so the two have to be
// extended together.
constexpr OVERRIDE k_receiver_pma_overrides[] = {
    {1160, 221}, {1161, 222}, {1162, 223}, {1163, 224}, {1164, 225}, {1181, 226}, {1190, 219},
};

// The parameters of rows 1176 and 1178 by the arch group's own index, from index 0; -1 counts as 0.
constexpr int32_t k_tx_1176_by_index[] = {113, 291, 292, 290};
// This list has five entries and the one above has four, and by_arch_index takes its upper limit
// from the length. Index 4 thus reads 287 for row 1178 but fails the assertion for row 1176. Index
// 0 gives the numbers written in the rows, 112 and 113.
constexpr int32_t k_tx_1178_by_index[] = {112, 285, 288, 289, 287};

// The plain receiver channel and block 230, receivers for the unsigned writer, are not listed for
// the eye-width setting.
constexpr ASMJW_CGA_BLOCK_SIDE k_pma_es_blocks[] = {
    {BLOCK_JW_RX_PMA, RECEIVER},
    {block(222), RECEIVER},
    {block(224), RECEIVER},
};
constexpr ASMJW_CGA_ROW k_pma_es_rows[] = {{1929, RECEIVER, UINT, 307, EYE_WIDTH}};

// A single block with a single row. The 385 in the row is the number of an output port, not of a
// Boolean parameter, and goes through output_port before use.
constexpr ASMJW_CGA_BLOCK_SIDE k_complex_bool_blocks[] = {{block(240), CLOCK_DIVIDER}};
constexpr ASMJW_CGA_ROW k_complex_bool_rows[] = {{1072, CLOCK_DIVIDER, BOOL, 385, REACHES_IQ_LINE}};

// Each table joins the rows of one writer with the list that gives a block its side, followed by
// the two message texts. The writer's constructor hands its table to the base class, which is how
// one base serves all of them.
const ASMJW_CGA_TABLE k_central_bool_table{k_central_bool_rows, k_central_bool_blocks,
                                           "unknown arch_type for JW_CENTRAL_CGA_BOOL archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_central_uint_table{k_central_uint_rows, k_central_uint_blocks,
                                           "unknown arch_type for JW_CENTRAL_CGA_UINT archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_central_int_table{k_central_int_rows, k_central_int_blocks,
                                          "unknown arch_type for JW_CENTRAL_CGA_INT archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_central_enum_table{k_central_enum_rows, k_central_enum_blocks,
                                           "unknown arch_type for JW_CENTRAL_CGA_ENUM archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_pma_bool_table{k_pma_bool_rows, k_pma_bool_blocks,
                                       "unknown arch_type for JW_PMA_CGA_BOOL archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_pma_enum_table{k_pma_enum_rows, k_pma_enum_blocks,
                                       "unknown arch_type for JW_PMA_CGA_ENUM archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_pma_uint_table{k_pma_uint_rows, k_pma_uint_blocks,
                                       "unknown arch_type for JW_PMA_CGA_UINT archgroup", k_illegal_state};
const ASMJW_CGA_TABLE k_pma_es_table{k_pma_es_rows, k_pma_es_blocks, "unknown arch_type for JW_PMA_CGA_UINT archgroup",
                                     k_illegal_state};
const ASMJW_CGA_TABLE k_complex_bool_table{k_complex_bool_rows, k_complex_bool_blocks,
                                           "unknown arch_type for JW_PMA_FIND_OUTPUT_CONNECTION archgroup",
                                           k_illegal_state};

// The routing elements that a feedback select stands for: the node types that satisfy select 1 and select 2.
constexpr CDB_RE_TYPE re_type(int type)
{
    // A plain cast, for routing element types given only by number; nothing checks that the number
    // is a known type.
    return static_cast<CDB_RE_TYPE>(type);
}
constexpr CDB_RE_TYPE k_feedback_of_select_1[] = {re_type(554)};
constexpr CDB_RE_TYPE k_feedback_of_select_2[] = {CDB_RE_BLK_CLK_BUF_ENUM, CDB_RE_LEIM_ENUM, CDB_RE_CL_TURN_ENUM};

// A select other than 1 and 2 gets an empty list and is satisfied by no element. A driven feedback
// input with a select of 3 would therefore fail the assertion in checked_feedback_select.
bool satisfies(int select, CDB_RE_TYPE type)
{
    const std::span<const CDB_RE_TYPE> types = select == 1   ? std::span<const CDB_RE_TYPE>(k_feedback_of_select_1)
                                               : select == 2 ? std::span<const CDB_RE_TYPE>(k_feedback_of_select_2)
                                                             : std::span<const CDB_RE_TYPE>();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Upstream from a routing input: an input goes to the output that drives it, an output to its node's single input.
const CDB_RE_OBJECT* upstream_of(const CDB_RE_OBJECT* object)
{
    // Two calls cross one routing element: from its input to the output that drives it, then from
    // that output to the input of the driving node.
    if (object->is_input())
        return object->get_source();
    const CDB_RE_NODE* node = object->get_my_node();
    // A null result ends the walk in checked_feedback_select, so a node that yields no single
    // input is where the search stops.
    return node != nullptr ? node->get_single_iterm() : nullptr;
}

} // namespace

// The central Boolean writer.

ASMJW_CENTRAL_CGA_BOOL::ASMJW_CENTRAL_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_central_bool_table), m_is_base_family_6(s_base_family == DEV_FAMILY_LOWBECK),
      m_tx_cal_from_atom(false)
{
    // The family is checked before the calibration source is worked out, because tx_cal_from_atom
    // answers true for a family it does not know.
    INTERNAL_ASSERT_TEXT(is_one_of(s_base_family, k_central_families), "unknown family for ASMJW_CENTRAL_CGA_BOOL");
    // Decided once per writer, so the developer switch is read at construction and not for each
    // atom.
    m_tx_cal_from_atom = tx_cal_from_atom(s_base_family);
}

// Handles the two special rules and leaves the remaining rows to the base class. Both cases write
// a value for any atom; neither returns an empty result.
std::optional<uint32_t> ASMJW_CENTRAL_CGA_BOOL::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    switch (row.rule) {
    case BY_FAMILY_6:
        // For the clock divider's type 1079, family 6 reads 156 and the other families read 279.
        return flag(read_bool(at.atom, m_is_base_family_6 ? k_bool_divider_1079_family_6 : row.parameter));
    case TX_CALIBRATION:
        // With the fixed value in force the atom's Boolean 83 is not read at all.
        return m_tx_cal_from_atom ? flag(read_bool(at.atom, row.parameter)) : k_fixed_tx_calibration_enable;
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// The central unsigned writer.

ASMJW_CENTRAL_CGA_UINT::ASMJW_CENTRAL_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_central_uint_table), m_map_9999_to_1(s_base_family != DEV_FAMILY_LOWBECK)
{
    // The same five families as for the Boolean writer. Of these, only family 6 takes 9999 as an
    // ordinary counter value.
    INTERNAL_ASSERT_TEXT(is_one_of(s_base_family, k_central_families), "unknown family for ASMJW_CENTRAL_CGA_UINT");
}

// A counter of 25 is written as 24. Outside family 6 a 9999 first becomes 1 and is then written as
// 0, while family 6 writes it as 9998.
std::optional<uint32_t> ASMJW_CENTRAL_CGA_UINT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule != DECREMENTED)
        return ASMJW_CGA_WRITER::apply_rule(row, at);
    constexpr uint32_t k_unset_counter = 9999;
    uint32_t value = read_uint(at.atom, row.parameter);
    // The replacement has to come before the subtraction; afterwards the value would be 9998 and
    // no longer match.
    if (m_map_9999_to_1 && value == k_unset_counter)
        value = 1;
    // The settings count from 0 where the parameters count from 1: a 0 would wrap to 4294967295 and program every
    // bit of the field.
    INTERNAL_ASSERT_TEXT(value != 0, k_illegal_state);
    return value - 1;
}

// The central signed writer.

ASMJW_CENTRAL_CGA_INT::ASMJW_CENTRAL_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_central_int_table), m_tx_cal_from_atom(false)
{
    INTERNAL_ASSERT_TEXT(is_one_of(s_base_family, k_central_families), "unknown family for ASMJW_CENTRAL_CGA_INT");
    m_tx_cal_from_atom = tx_cal_from_atom(s_base_family);
}

std::optional<uint32_t> ASMJW_CENTRAL_CGA_INT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule != TX_CALIBRATION)
        return ASMJW_CGA_WRITER::apply_rule(row, at);
    const int value = m_tx_cal_from_atom ? read_int(at.atom, row.parameter) : k_fixed_tx_calibration_setting;
    // The cast keeps the bit pattern, so a negative setting becomes a large unsigned number: -1
    // turns into 4294967295.
    return static_cast<uint32_t>(value);
}

// The central enumeration writer.

ASMJW_CENTRAL_CGA_ENUM::ASMJW_CENTRAL_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_central_enum_table),
      m_read_refclk_coupling_oct(s_base_family == DEV_FAMILY_LOWBECK)
{
    // The list is written out because it is shorter than the one of the other central writers:
    // QUILLON is not accepted here.
    INTERNAL_ASSERT_TEXT(
        is_one_of(s_base_family, {DEV_FAMILY_LOWBECK, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW}),
        "unknown family for ASMJW_CENTRAL_CGA_ENUM");
}

// Both rules go to helpers that return a plain number, so a row with either rule is written for
// every atom that passes their assertions.
std::optional<uint32_t> ASMJW_CENTRAL_CGA_ENUM::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    switch (row.rule) {
    case FEEDBACK_SELECT: return checked_feedback_select(at.atom, row.parameter);
    case REFCLK_COUPLING: return refclk_coupling(at.atom);
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Family 6 keeps the coupling on the divider's atom; the others take the termination of the input buffer that drives
// the reference clock.
uint32_t ASMJW_CENTRAL_CGA_ENUM::refclk_coupling(const CDB_ATOM_NODE* atom) const
{
    // Family 6 returns here, so its reference clock may be unconnected or come from something
    // other than an input buffer without failing the checks below.
    if (m_read_refclk_coupling_oct)
        return static_cast<uint32_t>(read_enum(atom, k_enum_refclk_coupling_oct));
    constexpr auto k_refclk_input = DB_IN_CLOCK;
    constexpr auto k_enum_oct_impedance_matching = CGA_ENUM_OCT_TYPE;
    // Stays 0 when the reference clock is not driven; that case is written as 0 and is not an
    // error.
    int termination = 0;
    const CDB_ATOM_ITERM* refclk_iterm = atom->get_input_term_by_type(k_refclk_input);
    if (asmjw_is_driven(refclk_iterm)) {
        const CDB_ATOM_OTERM* refclk_fanin = refclk_iterm->get_source();
        INTERNAL_ASSERT(refclk_fanin != NULL);
        const CDB_ATOM_NODE* refclk_io = refclk_fanin->get_my_node();
        INTERNAL_ASSERT(refclk_io != NULL);
        // The termination exists only on an input buffer. A reference clock driven by another kind
        // of atom stops here, before a parameter is read from an atom that may not have it.
        INTERNAL_ASSERT(refclk_io->is_io_ibuf());
        INTERNAL_ASSERT(s_cga_interface != nullptr);
        ZTL_ENUM_BASE value;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(refclk_io, k_enum_oct_impedance_matching, &value),
                             "Illegal IO atom state");
        termination = value.get_int_value();
    }
    return static_cast<uint32_t>(termination);
}

// A feedback select other than 0 names the routing element that the feedback input's path must pass.
uint32_t ASMJW_CENTRAL_CGA_ENUM::checked_feedback_select(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    constexpr auto k_feedback_input = DB_PFD_FB_CLOCK;
    // The select is returned unchanged in each case. The walk below only verifies that the routing
    // agrees with it and never corrects it.
    const int select = read_enum(atom, parameter);
    const CDB_ATOM_ITERM* feedback_iterm = atom->get_input_term_by_type(k_feedback_input);
    // Select 0 names no routing element and an undriven input has no path to check, so both skip
    // the walk.
    if (select != 0 && asmjw_is_driven(feedback_iterm)) {
        bool found = false;
        // Starts at the routing input that matches the atom's feedback input and goes upstream
        // until an element fits or the path ends. With select 2, a CDB_RE_LEIM_ENUM element
        // anywhere on the path is enough; with select 1 the same path fails unless it also holds
        // an element of type 554.
        for (const CDB_RE_OBJECT* object = feedback_iterm->get_equivalent_re_iterm(); object != nullptr && !found;
             object = upstream_of(object))
            found = object->get_my_node() != nullptr && satisfies(select, object->get_my_node()->get_re_type());
        INTERNAL_ASSERT_TEXT(found, "PFD_FB_CLOCK is not taking the specified by pfb_fb_select param.");
    }
    return static_cast<uint32_t>(select);
}

// The PMA Boolean writer.

ASMJW_PMA_CGA_BOOL::ASMJW_PMA_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_pma_bool_table)
{}

// An empty result means that nothing is written, which is not the same as writing 0. WHEN_TRUE,
// UNLESS_223 and ALLOWED_BY_TX can end that way; the two loopback rules return 0 or 1 and add a
// check of the netlist when the flag is set.
std::optional<uint32_t> ASMJW_PMA_CGA_BOOL::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    const CDB_ATOM_NODE* atom = at.atom;
    switch (row.rule) {
    case WHEN_TRUE:
        // This rule never writes a 0: a clear flag leaves the setting alone.
        if (!read_bool(atom, row.parameter))
            return std::nullopt;
        return 1;
    case UNLESS_223:
        // Boolean 223 is tested before the row's own parameter, so type 1191 is skipped even when
        // its 224 is set.
        if (read_bool(atom, k_bool_pcs_only))
            return std::nullopt;
        return flag(read_bool(atom, row.parameter));
    case ALLOWED_BY_TX: return allowed_by_transmitter(atom, row.parameter);
    case REVERSE_LOOPBACK: {
        constexpr auto k_reverse_loopback_input = DB_REVERSE_SERIAL_LOOPBACK_IN;
        const bool allowed = read_bool(atom, row.parameter);
        // Only a set flag puts a demand on the netlist. An atom that does not allow the loopback
        // may leave the input open.
        if (allowed) {
            const CDB_ATOM_ITERM* revserlpbk_iterm = atom->get_input_term_by_type(k_reverse_loopback_input);
            INTERNAL_ASSERT_TEXT(asmjw_is_driven(revserlpbk_iterm),
                                 "::cdb_is_connected(revserlpbk_iterm) && !revserlpbk_iterm->is_vcc_or_gnd()");
        }
        return flag(allowed);
    }
    case SERIAL_LOOPBACK: {
        constexpr auto k_serial_loopback_enable = DB_SERIAL_LOOPBACK_ENABLE;
        const bool allowed = read_bool(atom, row.parameter);
        // The test asks only for a connection. The reverse loopback above is stricter, as its
        // message also rules out an input tied to VCC or GND.
        if (allowed)
            INTERNAL_ASSERT_TEXT(cdb_is_connected(atom->get_input_term_by_type(k_serial_loopback_enable)),
                                 "SERIAL LOOPBACK ENABLE signal must be connected if ALLOW SERIAL LOOPBACK flag is on");
        return flag(allowed);
    }
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// Follows the receiver's output to its transmitter and has three outcomes: nothing without a
// fan-out, nothing when the transmitter's Boolean 219 is clear, and otherwise the receiver's own
// parameter, as 0 or 1. A written 0 thus still means that the transmitter allowed the loopback.
std::optional<uint32_t> ASMJW_PMA_CGA_BOOL::allowed_by_transmitter(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    constexpr auto k_to_transmitter = DB_RX_TO_TX_OUT;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(k_to_transmitter);
    // The first fan-out stands for the partner; further ones are not looked at.
    const CDB_ATOM_ITERM* fanout = oterm != nullptr ? oterm->get_first_fanout() : nullptr;
    if (fanout == nullptr)
        return std::nullopt;
    const CDB_ATOM_NODE* tx_atom = fanout->get_my_node();
    // Boolean 219 is read from the partner next, so the partner must be a transmitter channel or a
    // transmitter PMA.
    INTERNAL_ASSERT((tx_atom != NULL) && (tx_atom->is_hssi_tx() || tx_atom->is_hssi_tx_pma()));
    if (!read_bool(tx_atom, k_bool_reverse_loopback_allowed))
        return std::nullopt;
    return flag(read_bool(atom, parameter));
}

// The PMA enumeration writer.

ASMJW_PMA_CGA_ENUM::ASMJW_PMA_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_pma_enum_table),
      m_use_refclk_vcm(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_WJW)
{
    INTERNAL_ASSERT_TEXT(is_one_of(s_base_family, k_central_families), "unknown family for ASMJW_PMA_CGA_ENUM");
    // The other families keep the initial -1 and never read the switch, so an illegal value of it
    // stops only CLXIV and WJW.
    if (!m_use_refclk_vcm)
        return;
    // The switch's values 0, 1 and 2 stand for these settings.
    constexpr int32_t k_vcm_by_switch[] = {4, 5, 0};
    constexpr int k_default_switch = 1;
    // Without the switch the index is 1, which gives setting 5; a switch of 0 gives 4 and one of 2
    // gives 0. The range is checked before the value is used as an index.
    const int chosen = cfg_get_int_value("hssi_set_refclk_vcm", k_default_switch);
    INTERNAL_ASSERT_TEXT(chosen >= 0 && chosen < static_cast<int>(std::size(k_vcm_by_switch)),
                         "illegal value used for \"hssi_set_refclk_vcm\" ini.  Legal values are limited to 0-2.");
    m_refclk_vcm = k_vcm_by_switch[chosen];
}

std::optional<uint32_t> ASMJW_PMA_CGA_ENUM::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    switch (row.rule) {
    case UNLESS_223:
        // A skipped row leaves type 1195 unwritten, while 1194, which copies the same parameter 68
        // without a rule, is still written.
        if (read_bool(at.atom, k_bool_pcs_only))
            return std::nullopt;
        return copy(row, at.atom);
    case UNLESS_223_ON_CHANNEL:
        // The block type is tested first, so Boolean 223 is read only on these two blocks.
        // BLOCK_JW_TX_PMA and blocks 223 and 225 go straight to the copy.
        if ((at.block_type == BLOCK_JW_TX || at.block_type == block(239)) && read_bool(at.atom, k_bool_pcs_only))
            return std::nullopt;
        return copy(row, at.atom);
    case CRU_CLOCK: {
        constexpr int k_transmitter_pll_clock = 9;
        INTERNAL_ASSERT(s_jw_model != nullptr);
        const ASMJW_HALVERNIIJW_MODEL* hiijw_model = s_jw_model->get_halverniijw_model();
        INTERNAL_ASSERT(hiijw_model != NULL);
        // The value comes from the family model and not from a parameter of the atom. Any clock
        // input other than 9 leaves the setting unwritten, and 9 writes 1, not the input's number.
        if (hiijw_model->get_cru_clock_input(at.atom) != k_transmitter_pll_clock)
            return std::nullopt;
        return 1;
    }
    // The atom plays no part, so each reference-clock divider gets the value that the constructor
    // took from the switch.
    case REFCLK_VCM: return static_cast<uint32_t>(m_refclk_vcm);
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// The PMA unsigned writer.

ASMJW_PMA_CGA_UINT::ASMJW_PMA_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_pma_uint_table)
{}

// The block type matters for two rules here, RECEIVER_PMA_OVERRIDE and TX_1208. The other cases
// depend on the atom, the arch group or the device. CUTOFF and TX_1208 may return an empty result,
// which writes nothing.
std::optional<uint32_t> ASMJW_PMA_CGA_UINT::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    const CDB_ATOM_NODE* atom = at.atom;
    switch (row.rule) {
    case RECEIVER_PMA_OVERRIDE:
        // For type 1160, BLOCK_JW_RX_PMA and block 222 read parameter 221, while the receiver
        // channel and blocks 224 and 230 read the row's 86.
        if (at.block_type == BLOCK_JW_RX_PMA || at.block_type == block(222))
            for (const OVERRIDE& override : k_receiver_pma_overrides)
                if (override.type == row.type)
                    return read_uint(atom, override.parameter);
        return read_uint(atom, row.parameter);
    case CHANNEL_WIDTH:
        // The side selects only the text of the assertion; the computation is the same for
        // receiver and transmitter.
        return channel_width(atom, row.parameter,
                             row.side == RECEIVER ? "Invalid RX channel_width when 8B10B is used"
                                                  : "Invalid TX channel_width when 8B10B is used");
    case LOSS_THRESHOLD: return loss_threshold(atom);
    case NONZERO: return flag(read_uint(atom, row.parameter) != 0);
    case CUTOFF: return cutoff(atom);
    case TX_ARCH_INDEX_1176: return by_arch_index(atom, k_tx_1176_by_index);
    case TX_ARCH_INDEX_1178: return by_arch_index(atom, k_tx_1178_by_index);
    case TX_1208: return transmitter_1208(at);
    }
    return ASMJW_CGA_WRITER::apply_rule(row, at);
}

// 1 for a width of ten-bit symbols; an 8B/10B channel is always written so, and must have whole bytes.
uint32_t ASMJW_PMA_CGA_UINT::channel_width(const CDB_ATOM_NODE* atom, int32_t mode_parameter, const char* text) const
{
    const uint32_t data_width = read_uint(atom, k_uint_data_width);
    const int mode = read_enum(atom, mode_parameter);
    // A width of 16 or 20 passes and a width of 12 fails, since it is a multiple of neither 8 nor
    // 10.
    INTERNAL_ASSERT(((data_width % 8) == 0) || ((data_width % 10) == 0));
    if (mode != 0) {
        // A width of 20 passes the first check but fails here, because 20 modulo 8 is 4. A width
        // of 16 passes and gives 1, although without 8B/10B it would give 0.
        INTERNAL_ASSERT_TEXT(data_width % 8 == 0, text);
        return 1;
    }
    // Without 8B/10B, 20 gives 1 and 16 gives 0. A width of 40 is a multiple of both 8 and 10 and
    // counts as ten-bit symbols, since only the division by ten is tested.
    return flag(data_width % 10 == 0);
}

uint32_t ASMJW_PMA_CGA_UINT::loss_threshold(const CDB_ATOM_NODE* atom) const
{
    constexpr int32_t k_uint_loss_threshold = 220;
    constexpr auto k_variant_allowing_zero = DEV_FAMILY_VARIANT_KW;
    const uint32_t threshold = read_uint(atom, k_uint_loss_threshold);
    // Any other threshold is returned without asking for the device, so the part's variant matters
    // only for a 0.
    if (threshold == 0) {
        const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
        INTERNAL_ASSERT(basic_info != NULL);
        INTERNAL_ASSERT_TEXT(DEV_PART_MANAGER().get_family_variant_of(basic_info->get_part_enum()) ==
                                 k_variant_allowing_zero,
                             "SIGNAL_DETECT_LOSS_THESHOLD has an illegal setting of 0.");
    }
    return threshold;
}

// Family 44 compares the atom's cut-off frequency with the threshold of the device's table: below it the setting is
// the lower of two.
std::optional<uint32_t> ASMJW_PMA_CGA_UINT::cutoff(const CDB_ATOM_NODE* atom) const
{
    constexpr int32_t k_uint_cutoff = 311;
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    // The other families write the atom's unsigned parameter as it is; the device's table and the
    // atom's cut-off frequency are used only in family 44.
    if (basic_info->get_family_enum() != DEV_FAMILY_QUILLON)
        return read_uint(atom, k_uint_cutoff);
    constexpr auto k_cutoff_type = static_cast<ASMDB_ARCH_GROUP_TYPE>(2524);
    constexpr auto k_name = ASMDB_DIRT_KEY;
    constexpr auto k_setting = ASMDB_DIRT_SETTING;
    constexpr auto k_time_cutoff = static_cast<CGA_TIME_DATA_ENUM>(0);
    constexpr uint32_t k_below_threshold = 3, k_at_or_above_threshold = 6;
    // The lookup always names BLOCK_JW_RX_PMA and no particular index, even when the atom belongs
    // to another receiver block, so the receivers of a device share one threshold.
    const ASMDB_DIRT* main_dirt = asm_get_dirt_for_arch_group(s_dirt, k_cutoff_type, -1, BLOCK_JW_RX_PMA);
    INTERNAL_ASSERT((main_dirt != NULL) && main_dirt->is_list_node());
    // The first entry keyed CUTOFF_FREQ decides and later ones are not read. Entries before it are
    // skipped, but each must still be a list with a string as its key, or the assertions fail.
    for (const ASMDB_DIRT* child : main_dirt->get_children()) {
        INTERNAL_ASSERT_TEXT((child != NULL) && child->is_list_node(),
                             "(main_dirt != NULL) && main_dirt->is_inner_node()");
        const ASMDB_DIRT* name_dirt = child->get_element(k_name);
        INTERNAL_ASSERT((name_dirt != NULL) && name_dirt->is_string_node());
        if (name_dirt->get_string() != "CUTOFF_FREQ")
            continue;
        const ASMDB_DIRT* settings_dirt = child->get_element(k_setting);
        INTERNAL_ASSERT((settings_dirt != NULL) && settings_dirt->is_integer_node());
        BIG_TIME frequency;
        INTERNAL_ASSERT(s_cga_interface != nullptr);
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_time_data(atom, k_time_cutoff, &frequency), k_illegal_state);
        // The table's threshold has no unit of its own: it counts in the unit of the atom's cut-off.
        const BIG_TIME threshold(settings_dirt->get_integer(), frequency.get_time_unit());
        // The comparison is strict. With a table value of 10, a cut-off of 9 in the same unit
        // writes 3, and one of exactly 10 writes 6.
        return frequency < threshold ? k_below_threshold : k_at_or_above_threshold;
    }
    // Reached when the table has no CUTOFF_FREQ entry: the setting is then left unwritten. A
    // missing table is an error and stops at the assertion above.
    return std::nullopt;
}

uint32_t ASMJW_PMA_CGA_UINT::by_arch_index(const CDB_ATOM_NODE* atom, std::span<const int32_t> parameters) const
{
    // Taking the maximum with 0 turns the index -1 of a group without one into the first entry.
    // Index 1 reads 291 for row 1176 and 285 for row 1178.
    const int32_t arch_index = std::max(m_asmdb_arch_group->get_index(), 0);
    // The length of the list is the limit, so a new arch index needs only a new entry at the end
    // of the list.
    INTERNAL_ASSERT_TEXT(static_cast<size_t>(arch_index) < parameters.size(), "Unknown arch index encountered");
    return read_uint(atom, parameters[static_cast<size_t>(arch_index)]);
}

// The transmitter PMA blocks write parameter 229 only where Boolean 372 enables it; the channel and clock divider
// read the row's parameter.
std::optional<uint32_t> ASMJW_PMA_CGA_UINT::transmitter_1208(const ATOM_AT& at) const
{
    constexpr int32_t k_bool_enable = 372, k_uint_enabled_value = 229;
    if (at.block_type == BLOCK_JW_TX_PMA || at.block_type == block(223)) {
        // A clear Boolean 372 leaves type 1208 unwritten. The flag itself is a setting as well,
        // written through row 1209 of the Boolean table.
        if (!read_bool(at.atom, k_bool_enable))
            return std::nullopt;
        return read_uint(at.atom, k_uint_enabled_value);
    }
    constexpr int32_t k_uint_channel_value = 110;
    // Reached by the transmitter blocks other than the two PMA ones; Boolean 372 has no influence
    // on them.
    return read_uint(at.atom, k_uint_channel_value);
}

// The engineering-sample writer.

ASMJW_PMA_CGA_UINT_ES::ASMJW_PMA_CGA_UINT_ES(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_pma_es_table), m_es_part(false)
{
    // Families 6 and 44, which the other PMA writers with a family check accept, are refused here.
    INTERNAL_ASSERT_TEXT(is_one_of(s_base_family, {DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW}),
                         "unknown family for ASMJW_PMA_CGA_UINT_ES");
    // Outside family 50 the flag stays false and the model is not needed; those families write the
    // parameter as read.
    if (s_base_family == DEV_FAMILY_WJW) {
        INTERNAL_ASSERT(s_jw_model != nullptr);
        m_es_part = s_jw_model->get_wjw_model()->check_to_include_es_related_code_change();
    }
}

std::optional<uint32_t> ASMJW_PMA_CGA_UINT_ES::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule != EYE_WIDTH)
        return ASMJW_CGA_WRITER::apply_rule(row, at);
    const uint32_t value = read_uint(at.atom, row.parameter);
    if (!m_es_part)
        return value;
    // On an engineering sample a non-zero request is an error and is not silently dropped. A 0
    // passes and returns an empty result, so the setting is not written at all.
    INTERNAL_ASSERT_TEXT(value == 0, "The eye width monitor is not supported on the engineering sample devices of this "
                                     "transceiver family");
    return std::nullopt;
}

// The clock divider's reach writer.

ASMJW_PMA_COMPLEX_BOOL::ASMJW_PMA_COMPLEX_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CGA_WRITER(arch_group, k_complex_bool_table)
{}

std::optional<uint32_t> ASMJW_PMA_COMPLEX_BOOL::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const
{
    if (row.rule != REACHES_IQ_LINE)
        return ASMJW_CGA_WRITER::apply_rule(row, at);
    constexpr auto k_reached_type = re_type(476);
    bool reaches = false;
    // The row's parameter 385 becomes the output port, always with index 0. Unlike most rows, this
    // one reads no parameter of the atom, only its routing.
    reaches_re_type(at.atom, output_port(row.parameter), 0, k_reached_type, &reaches);
    return flag(reaches);
}

// Static and without use of a writer's state, so other code can ask the same question for its own
// port and element type. The answer goes through the pointer, which must not be null.
void ASMJW_PMA_COMPLEX_BOOL::reaches_re_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index,
                                             CDB_RE_TYPE re_type, bool* result)
{
    const DB_OUTPUT_PORT_TYPE output_port_type = port;
    const CDB_RE_TYPE dest_re_type = re_type;
    INTERNAL_ASSERT(output_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    INTERNAL_ASSERT(dest_re_type != CDB_RE_ILLEGAL_TYPE);
    // The result is cleared directly after this check, before the early returns, so the caller
    // gets false and not an old value when the output is absent or unused.
    INTERNAL_ASSERT(result != NULL);
    *result = false;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    // This test has to come before the routing output is fetched: an output without fan-out is an
    // ordinary false, but a missing routing output below is an assertion failure.
    if (oterm == nullptr || !oterm->has_fanout())
        return;
    const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
    INTERNAL_ASSERT(re_oterm != NULL);
    // Looks one step ahead only. An element of the wanted type that is reached through another
    // element does not count, in contrast to checked_feedback_select, which follows the whole
    // path. One match among several fan-outs is enough.
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
        if (fanout->get_my_node() != nullptr && fanout->get_my_node()->get_re_type() == re_type) {
            *result = true;
            return;
        }
}
