// The composed bit-vector settings of the 8G and 10G PCS. Each type reads an enumerated mode and user values, and a
// recipe composes the setting as a text of bits, the most significant first.
#include "comp/asmdd/manu/asmdd_manu_mappers.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/base/ztl_enum.h"
#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The constructor raises an internal error on a base family outside this list, so the recipes need
// no family check of their own.
constexpr DEV_FAMILY_ENUM k_families[] = {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, DEV_FAMILY_HALVERNV};

// What the recipe of a type is given.
struct USER_VALUES {
    int mode = -1; // the enumeration value; -1 for a type without one
    // One entry for each bit-vector read, in the order of the type's reads, so a recipe picks its
    // values by position: for type 3613, vectors[0] is the wait count and vectors[1] the mask
    // count. An unsigned read adds no entry.
    std::vector<ZTL_BOOL_VECTOR> vectors;
    uint32_t number = 0; // of the types that read an unsigned value
    // Tells user_or_fixed that `number` was read. The value cannot tell this itself, since 0 is
    // also what `number` holds when nothing was read.
    bool has_number = false;
};

using RECIPE = std::string (*)(const USER_VALUES& values, std::string_view unknown_enum);

// ---- Bit texts

std::string zeros(size_t count)
{
    return std::string(count, '0');
}

// Bits `high` down to `low` of the vector; a bit beyond its size is 0.
std::string bits_of(const ZTL_BOOL_VECTOR& vector, size_t high, size_t low)
{
    std::string text;
    // The comparison uses the value before the decrement, so the body sees `high` first and `low`
    // last: 3, 2, 1, 0 for high 3 and low 0. An unsigned `bit >= low` would hold forever at low 0.
    for (size_t bit = high + 1; bit-- > low;)
        text += bit < vector.size() && vector.test(bit) ? '1' : '0';
    return text;
}

// The text has exactly `count` characters: a longer vector loses its upper bits, a shorter one
// gets zeros at the top. The vector 1011 gives 001011 for a count of 6 and 011 for a count of 3. A
// count of 0 has its own case because `count - 1` would wrap around.
std::string low_bits(const ZTL_BOOL_VECTOR& vector, size_t count)
{
    return count == 0 ? std::string() : bits_of(vector, count - 1, 0);
}

// Goes through a vector of `count` bits, so numbers and vectors share one bit order: the number 5
// in four bits is 0101.
std::string low_bits(uint64_t number, size_t count)
{
    return low_bits(ZTL_BOOL_VECTOR::from_uint(number, count), count);
}

// Being noreturn, it lets a recipe end after its switch without a return value. The recipes hand
// it the enumeration name of their table row for the message.
[[noreturn]] void unknown_mode(std::string_view unknown_enum)
{
    INTERNAL_ERROR_FMT("unknown ENUM on {}", unknown_enum);
}

// A mode that selects one of fixed texts.
std::string fixed_text(std::span<const std::string_view> texts, int mode, std::string_view unknown_enum)
{
    // The mode is the index into the texts. An empty text in a table keeps the place of a mode
    // that the caller has handled before the call, so that the later modes keep their index.
    if (mode < 0 || static_cast<size_t>(mode) >= texts.size())
        unknown_mode(unknown_enum);
    return std::string(texts[static_cast<size_t>(mode)]);
}

// ---- Recipes

// Five six-bit values side by side, the first the highest.
std::string six_bit_fields(const USER_VALUES& values, std::string_view)
{
    constexpr size_t k_field_width = 6;
    std::string text;
    // The order of the reads in k_settings is the order in the setting. For type 3536, parameter
    // 2132 lands in bits 29 to 24 and parameter 2130 in bits 5 to 0.
    for (const ZTL_BOOL_VECTOR& field : values.vectors)
        text += low_bits(field, k_field_width);
    return text;
}

// A flag and an eight-bit pattern.
std::string cid_pattern(const USER_VALUES& values, std::string_view unknown_enum)
{
    // Checked first, since the expression below would turn any mode other than 1 into a cleared
    // flag. The pattern is written in both modes: 00000101 gives 000000101 in mode 0 and 100000101
    // in mode 1.
    if (values.mode != 0 && values.mode != 1)
        unknown_mode(unknown_enum);
    return (values.mode == 1 ? "1" : "0") + low_bits(values.vectors[0], 8);
}

// Five bits in both modes. Mode 1 puts a set flag above the low four bits of the user's number, so
// 1010 gives 11010; mode 0 ignores the number.
std::string fixed_pattern_detection(const USER_VALUES& values, std::string_view unknown_enum)
{
    switch (values.mode) {
    case 0: return zeros(5);
    case 1: return "1" + low_bits(values.vectors[0], 4);
    }
    unknown_mode(unknown_enum);
}

// Mode 0 is the ten-bit value 16. Mode 1 hands on the user's vector without padding or cutting it,
// so the length of the text is then up to the atom's data.
std::string clock_slip_spacing(const USER_VALUES& values, std::string_view unknown_enum)
{
    switch (values.mode) {
    case 0: return "0000010000";
    case 1: return values.vectors[0].to_string();
    }
    unknown_mode(unknown_enum);
}

// Seven bits in each mode, but mode 1 keeps five bits of the user's value and mode 2 keeps six.
// The value 40, 101000, becomes 1001000 in mode 1 and 1101000 in mode 2; values below 32 give the
// same text in both.
std::string run_length_check(const USER_VALUES& values, std::string_view unknown_enum)
{
    switch (values.mode) {
    case 0: return zeros(7);
    case 1: return "10" + low_bits(values.vectors[0], 5);
    case 2: return "1" + low_bits(values.vectors[0], 6);
    }
    unknown_mode(unknown_enum);
}

// Two enable bits, the wait and mask counts, and ten bits of zeros.
std::string cdr_control(const USER_VALUES& values, std::string_view unknown_enum)
{
    constexpr std::string_view k_enables[] = {"", "10", "11"};
    // Mode 0 clears the whole setting, the two counts included, and returns before its empty entry
    // in k_enables could be used.
    if (values.mode == 0)
        return zeros(30);
    const std::string enables = fixed_text(k_enables, values.mode, unknown_enum);
    // The parts add up to 2 + 8 + 10 + 10 = 30 bits, the width of the zeros for mode 0. A change
    // to one part has to keep that sum.
    return enables + low_bits(values.vectors[0], 8) + low_bits(values.vectors[1], 10) + zeros(10);
}

// Three mode bits, then the pattern and the pad, each of n bits in a field of ten.
std::string byte_order(const USER_VALUES& values, std::string_view unknown_enum)
{
    struct ORDER {
        std::string_view mode_bits;
        size_t length;
    };
    // Mode 0 has no row, so mode m is found in row m - 1. Modes 4 to 6 repeat the lengths of modes
    // 1 to 3 and differ from them in the last mode bit.
    constexpr ORDER k_orders[] = {{"010", 8}, {"100", 9}, {"110", 10}, {"011", 8}, {"101", 9}, {"111", 10}};
    constexpr size_t k_field_width = 10;
    if (values.mode == 0)
        return zeros(23);
    // The upper bound is inclusive because the rows start at mode 1: with six rows, mode 6 is the
    // last valid one and reads row 5.
    if (values.mode < 0 || values.mode > static_cast<int>(std::size(k_orders)))
        unknown_mode(unknown_enum);
    const ORDER& order = k_orders[values.mode - 1];
    const ZTL_BOOL_VECTOR& pattern = values.vectors[0];
    const ZTL_BOOL_VECTOR& pad = values.vectors[1];
    // The zeros in front of each value fill its field up to ten bits, so the width stays 3 + 10 +
    // 10 = 23 for each length. In mode 1, with a length of 8, this is 010, two zeros, eight
    // pattern bits, two zeros and eight pad bits.
    return std::string(order.mode_bits) + zeros(k_field_width - order.length) + low_bits(pattern, order.length) +
           zeros(k_field_width - order.length) + low_bits(pad, order.length);
}

// The double-width byte ordering takes the upper half of the pattern.
std::string double_width_byte_order(const USER_VALUES& values, std::string_view unknown_enum)
{
    // Type 3604 reads the same parameter, 2107, as type 3603. byte_order uses at most bits 9 to 0
    // of it, and this recipe starts at bit 10, so the two settings carry separate parts of one
    // pattern.
    const ZTL_BOOL_VECTOR& pattern = values.vectors[0];
    switch (values.mode) {
    case 0: return zeros(12);
    case 1: return "1" + zeros(10) + "1";
    // From here to mode 4 the slice grows by one bit per mode while the prefix shrinks by one,
    // which keeps 12 bits: 3 + 8 + 1, then 2 + 9 + 1, then 1 + 10 + 1.
    case 2: return "011" + bits_of(pattern, 17, 10) + "1";
    case 3: return "01" + bits_of(pattern, 18, 10) + "1";
    case 4: return "0" + bits_of(pattern, 19, 10) + "1";
    }
    unknown_mode(unknown_enum);
}

std::string auto_speed_negotiation(const USER_VALUES& values, std::string_view unknown_enum)
{
    constexpr size_t k_width = 40;
    constexpr size_t k_negotiating_width = 37;
    switch (values.mode) {
    case 0: return zeros(k_width);
    case 2: return "1" + zeros(k_width - 1);
    case 1: {
        // The count takes the top 18 bits and the fixed parts follow: 18 + 5 + 7 + 6 + 1 = 37. The
        // assertion below catches a fixed part whose length has changed.
        const std::string text = low_bits(values.vectors[0], 18) + "10100" + "0110100" + "100100" + "0";
        INTERNAL_ASSERT_TEXT(text.size() == k_negotiating_width, "index error in compute digi_8g_rx auto_speed_nego");
        return text;
    }
    }
    unknown_mode(unknown_enum);
}

// Fields A to D, the flag F and G, from the top; modes 5 to 7 take the user's numbers.
std::string word_alignment_state_machine(const USER_VALUES& values, std::string_view unknown_enum)
{
    struct FIELDS {
        std::string_view a, b, c, d;
    };
    // The row is the mode, 0 to 4. The last two rows are equal; modes 3 and 4 differ in the G
    // field that is appended further down.
    constexpr FIELDS k_fixed[] = {{"00000011", "000011", "00000011", "01"},
                                  {"00000011", "010000", "00001111", "00"},
                                  {"00000011", "000011", "00000011", "00"},
                                  {"01111111", "000011", "11111111", "00"},
                                  {"01111111", "000011", "11111111", "00"}};
    constexpr int k_first_user_mode = 5;
    constexpr int k_last_mode = 7;
    constexpr size_t k_width_above_flag = 24;
    constexpr size_t k_g_width = 13;
    const int mode = values.mode;
    if (mode < 0 || mode > k_last_mode)
        unknown_mode(unknown_enum);
    // In the order of the reads of type 3581: entries 0 to 3 supply A to D in modes 5 to 7, and
    // entry 4 supplies G in mode 6.
    const std::vector<ZTL_BOOL_VECTOR>& user = values.vectors;
    std::string text;
    if (mode < k_first_user_mode) {
        const FIELDS& fields = k_fixed[mode];
        text = std::string(fields.a) + std::string(fields.b) + std::string(fields.c) + std::string(fields.d);
    } else {
        // The widths 8, 6, 8 and 2 are those of the columns A to D in k_fixed, so both branches
        // reach the 24 bits that the assertion demands.
        text = low_bits(user[0], 8) + low_bits(user[1], 6) + low_bits(user[2], 8) + low_bits(user[3], 2);
    }
    INTERNAL_ASSERT_TEXT(text.size() == k_width_above_flag,
                         "index error in compute digi_8g_rx wa_sm_ctrl bit positions");
    // Mode 7 differs from mode 5 in this flag alone; both take A to D from the user and leave G at
    // zero.
    text += mode == 7 ? "1" : "0";
    if (mode == 4)
        return text + "0111111111111";
    if (mode == 6)
        return text + low_bits(user[4], k_g_width);
    // The remaining modes clear G. With 24 bits above the flag, the flag and 13 bits of G, the
    // setting has 38 bits on each of the three ways out.
    return text + zeros(k_g_width);
}

// A mode of three bits and a pattern of 40, fixed or the low bits of the user's.
std::string word_alignment_pattern(const USER_VALUES& values, std::string_view unknown_enum)
{
    struct PATTERN {
        std::string_view mode_bits;
        size_t user_bits; // 0 for a fixed pattern
        std::string_view fixed = {};
    };
    constexpr size_t k_pattern_width = 40;
    // The mode is the row number, so a row may not be moved or dropped without a change to the
    // enumeration. Modes 2 to 10 take the user's pattern. The mode bits do not identify a row:
    // modes 7 and 8 both use 001, with 8 and 16 user bits.
    constexpr PATTERN k_patterns[] = {
        {"000", 0, "0000000000000000000000000000000000000000"},
        {"001", 0, "0000000000000000000000000000000000000000"},
        {"000", 7},
        {"010", 10},
        {"100", 20},
        {"110", 40},
        {"011", 8},
        {"001", 8},
        {"001", 16},
        {"011", 16},
        {"101", 32},
        {"000", 0, "0000000000000000000000000000000001111100"},
        {"010", 0, "0000000000000000000000000000000101111100"},
        {"001", 0, "0000000000000000000000000001010001101111"},
        {"011", 0, "0000000000000000000000000001010001101111"},
        {"101", 0, "0000000000010100000101000110111101101111"},
        {"001", 0, "0000000000000000000000000111111111111111"},
        {"011", 0, "0000000000000000000000000111111111111111"},
        {"100", 0, "0000000000000000000000000111111111111111"},
        {"001", 0, "0000000000000000000000001111111111111111"},
        {"011", 0, "0000000000000000000000001111111111111111"},
        {"010", 0, "0000000000000000000000000000001111111111"},
        {"110", 0, "0000000001111111111111111111111111111111"},
        {"001", 0, "0000000000000000000000001111111101011010"},
        {"010", 0, "0000000000000000000000000000001111111111"},
        {"001", 0, "0000000000000000000000000011000001000000"},
        {"010", 0, "0000000000000000000000000011000001000000"},
        {"100", 0, "0000000000000000000000000011000001000000"},
        {"001", 0, "0000000000000000000001000011000001000000"},
        {"101", 0, "0000000000000000011111111111111111111111"},
        {"110", 0, "0000000000000000011111111111111111111111"},
    };
    if (values.mode < 0 || static_cast<size_t>(values.mode) >= std::size(k_patterns))
        unknown_mode(unknown_enum);
    const PATTERN& pattern = k_patterns[values.mode];
    // A length of 0 marks a fixed pattern, including those that are all zeros; the user's pattern
    // has been read by then but is not used.
    if (pattern.user_bits == 0)
        return std::string(pattern.mode_bits) + std::string(pattern.fixed);
    // Zeros fill the place above the user's bits, for 3 + 40 = 43 bits in total. Mode 2 gives 000,
    // 33 zeros and the low seven bits of the pattern.
    return std::string(pattern.mode_bits) + zeros(k_pattern_width - pattern.user_bits) +
           low_bits(values.vectors[0], pattern.user_bits);
}

// Fixed patterns, or the user's patterns P and N in the two basic modes.
std::string rate_match(const USER_VALUES& values, std::string_view unknown_enum)
{
    constexpr size_t k_width = 68;
    constexpr int k_single_width_basic = 5;
    constexpr int k_double_width_basic = 8;
    // Indexed by the mode. The empty entries stand at modes 0 and 5, which return before the
    // lookup, as does mode 8, which lies past the end of the table. Another mode above 7 ends in
    // unknown_mode.
    constexpr std::string_view k_patterns[] = {
        {},
        "10000000000011010000110000000000001011110000111101011011011010010100",
        "11101000100101011111001010101101101000001100111101011011011010010100",
        "10110100001110100000110010111100010111110011011101011011011010010100",
        "10110100001110100000110010111100010111110011000000000001101010000000",
        {},
        "10110100001110100000110010111100010111110000011101011011011010010110",
        "10110100001110100000110010111100010111110000000000000001101010000010",
    };
    if (values.mode == 0)
        return zeros(k_width);
    if (values.mode == k_single_width_basic || values.mode == k_double_width_basic) {
        // The fixed parts take 2 + 26 bits, which leaves 40 for P and N together. Both are used at
        // their own length, so the assertion below is what catches a pair of another total length;
        // it does not check how the 40 bits are divided.
        const std::string text =
            "10" + values.vectors[0].to_string() + values.vectors[1].to_string() + "01111101011011011010010100";
        INTERNAL_ASSERT_TEXT(text.size() == k_width, values.mode == k_single_width_basic
                                                         ? "Incorrect PCS8G_DIGI_RX_RATE_MATCH size in SW_BASIC mode"
                                                         : "Incorrect PCS8G_DIGI_RX_RATE_MATCH size in DW_BASIC mode");
        return text;
    }
    return fixed_text(k_patterns, values.mode, unknown_enum);
}

// The user's value in modes 0 and 3, fixed values in 1 and 2: the unsigned number when the type read one, else the
// bit vector as it is.
std::string user_or_fixed(const USER_VALUES& values, std::string_view unknown_enum, size_t width,
                          std::string_view mode_1, std::string_view mode_2)
{
    // `width` applies to a number alone, because a vector brings its own length. When a number was
    // read, `vectors` is empty, so has_number must be tested before vectors[0] is touched.
    switch (values.mode) {
    case 0:
    case 3: return values.has_number ? low_bits(values.number, width) : values.vectors[0].to_string();
    case 1: return std::string(mode_1);
    case 2: return std::string(mode_2);
    }
    unknown_mode(unknown_enum);
}

// On the devices for which read_of swaps in the unsigned read, the user's value comes as a number
// and is written in three bits, so 5 becomes 101. On others it is a vector.
std::string bitslip_wait_count(const USER_VALUES& values, std::string_view unknown_enum)
{
    return user_or_fixed(values, unknown_enum, 3, "000", "111");
}

// Type 3751 reads a bit vector, so the width of 8 has no effect on the user's value there. The
// fixed levels are 1 and 255.
std::string disparity_check_level(const USER_VALUES& values, std::string_view unknown_enum)
{
    return user_or_fixed(values, unknown_enum, 8, "00000001", "11111111");
}

// Shared by the receive type 3757 and the transmit type 3839, which both read an unsigned number.
// The fixed lengths are 5 and 8191, the largest value of 13 bits.
std::string metaframe_length(const USER_VALUES& values, std::string_view unknown_enum)
{
    return user_or_fixed(values, unknown_enum, 13, "0000000000101", "1111111111111");
}

// Here mode 0 is the default and mode 1 the user's value. The default 19530 becomes
// 000000100110001001010 in 21 bits; the user's vector is taken at its own length.
std::string ber_timer_window(const USER_VALUES& values, std::string_view unknown_enum)
{
    constexpr uint64_t k_default_window = 19530;
    switch (values.mode) {
    case 0: return low_bits(k_default_window, 21);
    case 1: return values.vectors[0].to_string();
    }
    unknown_mode(unknown_enum);
}

// The two fixed seeds of the 10G transmit scrambler.
constexpr uint64_t k_scrambler_seed_1 = 0x03FFFFFFFFFFFFFFULL;
// In 58 bits this is 01 repeated 29 times, while the first seed is 58 ones.
constexpr uint64_t k_scrambler_seed_2 = 0x0155555555555555ULL;
constexpr size_t k_scrambler_seed_width = 58;

// Mode 0 is the user's seed, taken at its own length, and the fixed seeds follow in modes 1 and 2.
std::string scrambler_seed(const USER_VALUES& values, std::string_view unknown_enum)
{
    switch (values.mode) {
    case 0: return values.vectors[0].to_string();
    case 1: return low_bits(k_scrambler_seed_1, k_scrambler_seed_width);
    case 2: return low_bits(k_scrambler_seed_2, k_scrambler_seed_width);
    }
    unknown_mode(unknown_enum);
}

// ---- The types

enum class READ_KIND { BITVEC, UINT };

// The kind selects both the getter and the enumeration that the parameter number is cast to in
// read_values. A number has a meaning only together with its kind: 3591 is a bit-vector parameter
// here and also the type of another row.
struct READ {
    READ_KIND kind;
    int32_t parameter;
    std::string_view failure;
};

// One row for each arch group type, found by `type`, so the order of the rows does not matter. The
// order of `reads` does, since the recipe indexes the values by position. `read_count` must match
// the filled entries; the others of the five are never read.
struct COMPOSED_SETTING {
    int32_t type;
    int32_t mode_parameter; // -1 for none
    std::string_view mode_failure;
    std::string_view unknown_enum;
    RECIPE recipe;
    std::array<READ, 5> reads;
    size_t read_count;
};

constexpr READ bitvec(int32_t parameter, std::string_view failure)
{
    return {READ_KIND::BITVEC, parameter, failure};
}
constexpr READ number(int32_t parameter, std::string_view failure)
{
    return {READ_KIND::UINT, parameter, failure};
}

constexpr std::string_view k_pipe_field_failure = "Failed to get RVOD pr RPRE_EMPH bitvec data from 8G PIPE atom.";
constexpr std::string_view k_cid_pattern_failure = "Failed to get pcs_digi_rx CID_PATTERN_LEN bitvec data from atom.";
constexpr std::string_view k_bo_pattern_failure = "Failed to get pcs_digi_rx BO_PATTERN bitvec data from atom.";

// A row is worked through from top to bottom: for type 3613, the mode comes from parameter 4790,
// the two vectors from 2110 and 2111, and cdr_control makes the text. Types 3536 and 3537 have no
// mode, so their mode texts stay empty and six_bit_fields ignores the name it is given.
constexpr COMPOSED_SETTING k_settings[] = {
    {3536,
     -1,
     {},
     {},
     six_bit_fields,
     {bitvec(2132, k_pipe_field_failure), bitvec(2122, k_pipe_field_failure), bitvec(2124, k_pipe_field_failure),
      bitvec(2127, k_pipe_field_failure), bitvec(2130, k_pipe_field_failure)},
     5},
    {3537,
     -1,
     {},
     {},
     six_bit_fields,
     {bitvec(2126, k_pipe_field_failure), bitvec(2129, k_pipe_field_failure), bitvec(2123, k_pipe_field_failure),
      bitvec(2121, k_pipe_field_failure), bitvec(2131, k_pipe_field_failure)},
     5},
    {3549,
     4856,
     "Failed to get digi_tx_8g: CID_PATTERN enum data from atom",
     "CDB_HD_PCS8G_DIGI_TX_CID_PATTERN",
     cid_pattern,
     {bitvec(2118, k_cid_pattern_failure)},
     1},
    {3580,
     4765,
     "Failed to get wa_pd enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_WA_PD",
     word_alignment_pattern,
     {bitvec(2100, "Failed to get wa_pd_data bitvec data from atom.")},
     1},
    {3581,
     4768,
     "Failed to get sync_sm_ctrl enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_WA_SYNC_SM_CTRL",
     word_alignment_state_machine,
     {bitvec(2101, "Failed to get knumber bitvec data from atom."),
      bitvec(2102, "Failed to get enumber bitvec data from atom."),
      bitvec(2103, "Failed to get gnumber bitvec data from atom."),
      bitvec(2104, "Failed to get osnumber bitvec data from atom."),
      bitvec(2112, "Failed to get vnumber bitvec data from atom.")},
     5},
    {3583,
     4824,
     "Failed to get FIXED_PAT_DET enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_FIXED_PAT_DET",
     fixed_pattern_detection,
     {bitvec(2117, "Failed to get FIXED_PAT_NUM bitvec data from atom.")},
     1},
    {3587,
     4771,
     "Failed to get WA_CLK_SLIP_SPACING enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_WA_CLK_SLIP_SPACING",
     clock_slip_spacing,
     {bitvec(2105, "Failed to get WA_CLK_SLIP_SPACING_DATA bitvec data from atom.")},
     1},
    {3591,
     4812,
     "Failed to get RUNLENGTH_CHECK enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_RUNLENGTH_CHECK",
     run_length_check,
     {bitvec(2114, "Failed to get RUNLENGTH_VAL bitvec data from atom.")},
     1},
    {3594,
     4775,
     "Failed to get RATE_MATCH enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_RATE_MATCH",
     rate_match,
     {bitvec(2115, "Failed to get CLKCMP_PATTERN_P bitvec data from atom."),
      bitvec(2116, "Failed to get CLKCMP_PATTERN_N bitvec data from atom.")},
     2},
    {3603,
     4784,
     "Failed to get digi_rx_8g: BYTE_ORDER enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_BYTE_ORDER",
     byte_order,
     {bitvec(2107, k_bo_pattern_failure), bitvec(2108, "Failed to get pcs_digi_rx BO_PAD bitvec data from atom.")},
     2},
    {3604,
     4799,
     "Failed to get digi_rx_8g: DW_ONE_OR_TWO_SYMBOL_BO enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_DW_ONE_OR_TWO_SYMBOL_BO",
     double_width_byte_order,
     {bitvec(2107, k_bo_pattern_failure)},
     1},
    {3610,
     4788,
     "Failed to get digi_rx_8g: CID_PATTERN enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_CID_PATTERN",
     cid_pattern,
     {bitvec(2109, k_cid_pattern_failure)},
     1},
    {3613,
     4790,
     "Failed to get digi_rx_8g: CDR_CTRL enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_CDR_CTRL",
     cdr_control,
     {bitvec(2110, "Failed to get pcs_digi_rx WAIT_CNT bitvec data from atom."),
      bitvec(2111, "Failed to get pcs_digi_rx MASK_CNT bitvec data from atom.")},
     2},
    {3615,
     4839,
     "Failed to get digi_rx_8g: AUTO_SPEED_NEGO enum data from atom",
     "CDB_HD_PCS8G_DIGI_RX_AUTO_SPEED_NEGO",
     auto_speed_negotiation,
     {bitvec(2113, "Failed to get pcs_digi_rx pma_done_count bitvec data from atom.")},
     1},
    // On devices 401, 413 and 415 the wait count is an unsigned number (see below).
    {3747,
     11525,
     "Failed to get pcs10g_rx: BLKSYNC_BITSLIP_WAIT_CNT enum data from atom",
     "CDB_HD_PCS10G_RX_CHNL_BLKSYNC_BITSLIP_WAIT_CNT",
     bitslip_wait_count,
     {bitvec(3591, "Failed to get pcs10g_rx BCLKSYNC_BITSLIP_WAIT_CNT_USER uint data from atom.")},
     1},
    {3751,
     11526,
     "Failed to get pcs10g_tx: DISPCHK_RD_LEVEL enum data from atom",
     "CDB_HD_PCS10G_RX_CHNL_DISPCHK_RD_LEVEL",
     disparity_check_level,
     {bitvec(3588, "Failed to get pcs10g_rx DISPCHK_RD_LEVEL_USER bitvec data from atom.")},
     1},
    {3757,
     11528,
     "Failed to get pcs10g_rx: FRMGEN_MFRM_LENGTH enum data from atom",
     "CDB_HD_PCS10G_RX_CHNL_FRMSYNC_MFRM_LENGTH",
     metaframe_length,
     {number(519, "Failed to get pcs10g_rx FRMGEN_MFRM_LENGTH_USER uint data from atom.")},
     1},
    {3766,
     11529,
     "Failed to get pcs10g_rx: BER_XUS_TIMER_WINDOW enum data from atom",
     "CDB_HD_PCS10G_RX_CHNL_BER_XUS_TIMER_WINDOW",
     ber_timer_window,
     {bitvec(3590, "Failed to get pcs_digi10g_rx BER_XUS_TIMER_WINDOW_USER bitvec data from atom.")},
     1},
    {3839,
     11541,
     "Failed to get pcs10g_tx: FRMGEN_MFRM_LENGTH enum data from atom",
     "CDB_HD_PCS10G_TX_CHNL_FRMGEN_MFRM_LENGTH",
     metaframe_length,
     {number(528, "Failed to get pcs10g_tx FRMGEN_MFRM_LENGTH_USER uint data from atom.")},
     1},
    {3857,
     11546,
     "Failed to get pcs10g_tx: SCRM_SEED enum data from atom",
     "CDB_HD_PCS10G_TX_CHNL_SCRM_SEED",
     scrambler_seed,
     {bitvec(3595, "Failed to get pcs10g_tx SCRM_SEED_USER bitvec data from atom.")},
     1},
};

// The devices whose bit-slip wait count is an unsigned number.
constexpr int32_t k_devices_with_numbered_wait_count[] = {401, 413, 415};
constexpr int32_t k_bitslip_wait_count_type = 3747;
constexpr READ k_numbered_wait_count =
    number(518, "Failed to get pcs10g_rx BITSLIP_WAIT_CNT_USER uint data from atom.");

// Gives the table's read, except for the bit-slip wait count, whose kind depends on the device.
// The replacement disregards the position, which fits because that type has a single read.
READ read_of(const COMPOSED_SETTING& setting, size_t position)
{
    if (setting.type != k_bitslip_wait_count_type)
        return setting.reads[position];
    const auto device = static_cast<int32_t>(ASM_MODEL::s_ddb_proxy->get_basic_info()->get_device_enum());
    return std::ranges::find(k_devices_with_numbered_wait_count, device) != std::end(k_devices_with_numbered_wait_count)
               ? k_numbered_wait_count
               : setting.reads[position];
}

USER_VALUES read_values(const CDB_ATOM_NODE* atom, const COMPOSED_SETTING& setting)
{
    const CGA_INTERFACE& cga = *ASM_MODEL::s_cga_interface;
    USER_VALUES values;
    // Without a mode parameter the mode stays -1, which the recipe of such a type must not look
    // at.
    if (setting.mode_parameter != -1) {
        ZTL_ENUM_BASE mode;
        INTERNAL_ASSERT_TEXT(cga.get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(setting.mode_parameter), &mode),
                             std::string(setting.mode_failure));
        values.mode = mode.get_int_value();
    }
    // The reads do not depend on the mode. An atom must therefore supply each listed parameter,
    // even in a mode whose recipe then ignores the user's values.
    for (size_t position = 0; position < setting.read_count; ++position) {
        const READ read = read_of(setting, position);
        if (read.kind == READ_KIND::UINT) {
            INTERNAL_ASSERT_TEXT(
                cga.get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(read.parameter), &values.number),
                std::string(read.failure));
            values.has_number = true;
            continue;
        }
        // The entry is added first and filled in place. The reference is used only within this
        // pass, as the next emplace_back may move the vector's storage.
        ZTL_BOOL_VECTOR& bits = values.vectors.emplace_back();
        INTERNAL_ASSERT_TEXT(cga.get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(read.parameter), &bits),
                             std::string(read.failure));
    }
    return values;
}

} // namespace

ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC::ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMDD_ARCH_GROUP(arch_group)
{
    if (std::ranges::find(k_families, s_base_family) == std::end(k_families))
        INTERNAL_ERROR("unknown family for HSSI MANU_TO_BITVEC");
}

// The arch group's type, not the atom, selects the row; the atom supplies the index and the
// values. The steps build on each other: index, row, values, text, and last the write to the
// streams.
void ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    // Without an index there is no place to write to. Leaving here also keeps read_values from
    // demanding parameters of an atom that this arch group does not serve, and keeps -1 from the
    // unsigned cast below.
    if (index == -1)
        return;
    const auto setting = std::ranges::find(k_settings, m_asmdb_arch_group->get_type(), &COMPOSED_SETTING::type);
    if (setting == std::end(k_settings))
        INTERNAL_ERROR("unknown arch_type for ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC archgroup");
    const USER_VALUES values = read_values(atom, *setting);
    const std::string text = setting->recipe(values, setting->unknown_enum);
    vector_mux_select(static_cast<uint32_t>(index), *ZTL_BOOL_VECTOR::from_string(text), streams);
}
