// What each input multiplexer of a block carries in each mode. One that a mode does not need for its own kind of input
// may carry another.
#include "comp/asmram/writers/asm_ram_ms.h"
#include "platform/base/internal_error.h"

namespace {

// Sets of modes.
using MODES = uint32_t;

// Each mode is the bit of its enumerator: X1 is 1 and TRUE_DUAL_X1 is 6, so the two together give
// 2 + 64 = 66. ECC, the last, is 22 and fits in the 32 bits.
template <class... MODE>
constexpr MODES modes(MODE... mode)
{
    return ((MODES{1} << mode) | ...);
}

// The sets named by a width hold both its plain and its true dual mode.
constexpr MODES k_by1 = modes(X1, TRUE_DUAL_X1);
constexpr MODES k_by2 = modes(X2, TRUE_DUAL_X2);
constexpr MODES k_by4 = modes(X4, TRUE_DUAL_X4);
constexpr MODES k_by8 = modes(X8, TRUE_DUAL_X8);
constexpr MODES k_by9 = modes(X9, TRUE_DUAL_X9);
constexpr MODES k_by16 = modes(X16, TRUE_DUAL_X16);
constexpr MODES k_by18 = modes(X18, TRUE_DUAL_X18);
constexpr MODES k_under_byte = k_by1 | k_by2 | k_by4;
constexpr MODES k_one_byte = k_by8 | k_by9;
constexpr MODES k_two_bytes = k_by16 | k_by18;
constexpr MODES k_narrow = k_under_byte | k_one_byte | k_two_bytes;
// Unlike the narrower sets, this one has the plain modes only; the true dual ones are in
// k_dual_four_bytes.
constexpr MODES k_four_bytes = modes(X32, X36);
constexpr MODES k_dual_under_byte = modes(TRUE_DUAL_X1, TRUE_DUAL_X2, TRUE_DUAL_X4);
constexpr MODES k_dual_one_byte = modes(TRUE_DUAL_X8, TRUE_DUAL_X9);
constexpr MODES k_dual_two_bytes = modes(TRUE_DUAL_X16, TRUE_DUAL_X18);
constexpr MODES k_dual_four_bytes = modes(TRUE_DUAL_X32, TRUE_DUAL_X36);
constexpr MODES k_dual_bytes = k_dual_one_byte | k_dual_two_bytes | k_dual_four_bytes;

// Multiplexers `first` to `last` carry consecutive lines of an input: by default their namesakes of the bank's own.
struct RUN {
    // Both ends are included, so {0, 8} stands for nine multiplexers.
    uint32_t first;
    uint32_t last;
    std::optional<uint32_t> first_line = {};
    std::optional<RAM_INPUT_PORT_TYPE> input = {};
    // Only the multiplexers are spread; the lines still go up by one.
    uint32_t stride = 1; // multiplexer k * stride takes the place of multiplexer k
};
using RUNS = std::vector<RUN>;

// The runs hold in every mode of the set. A mode may occur in several groups, and its runs then
// add up.
struct GROUP {
    MODES modes;
    RUNS runs;
};
using TABLE = std::vector<GROUP>;

// Consecutive multiplexers carry these lines.
RUNS in_order(std::initializer_list<uint32_t> lines)
{
    RUNS runs;
    for (const uint32_t line : lines)
        runs.push_back({static_cast<uint32_t>(runs.size()), static_cast<uint32_t>(runs.size()), line});
    return runs;
}

// Consecutive multiplexers carry the same line of each byte.
RUNS interleaved(uint32_t bytes)
{
    RUNS runs;
    for (uint32_t mux = 0; mux < bytes * k_byte_lines; ++mux)
        runs.push_back({mux, mux, mux / bytes + k_byte_lines * reverse_lane(mux % bytes, bytes)});
    return runs;
}

// The data of a large block of the older families. When `is_spread`, a narrow word is spread over the whole bank.
TABLE large_data(const RUN& by144, bool is_spread)
{
    const auto word = [&](uint32_t bytes, uint32_t lines_per_byte) {
        RUNS runs;
        for (uint32_t first = 0; first < bytes * k_byte_lines; first += k_byte_lines)
            runs.push_back({.first = first, .last = first + lines_per_byte - 1, .stride = is_spread ? 8 / bytes : 1});
        return runs;
    };
    // Only the widest mode differs between the ports, so the caller supplies its run.
    return {{modes(X144), {by144}},
            {modes(TRUE_DUAL_X72), {{0, 71}}},
            {modes(TRUE_DUAL_X8), word(1, k_byte_bits)},
            {modes(TRUE_DUAL_X9), word(1, k_byte_lines)},
            {modes(TRUE_DUAL_X16), word(2, k_byte_bits)},
            {modes(TRUE_DUAL_X18), word(2, k_byte_lines)},
            {modes(TRUE_DUAL_X32), word(4, k_byte_bits)},
            {modes(TRUE_DUAL_X36), word(4, k_byte_lines)}};
}

// The data of a medium block, where four multiplexers up to `last_mux` carry the address lines up to `last_line` that
// the narrow modes have.
TABLE medium_data(uint32_t last_mux, RAM_INPUT_PORT_TYPE address, uint32_t last_line)
{
    const auto address_lines = [&](uint32_t count) {
        return RUN{last_mux + 1 - count, last_mux, last_line + 1 - count, address};
    };
    // The narrower the word, the more address lines it needs and the more data multiplexers it
    // leaves free for them. Width 16 leaves out 8 and 17, the parity places of its two bytes.
    return {{k_by1, {{0, 0}, address_lines(4)}},
            {k_by2, {{0, 1}, address_lines(3)}},
            {k_by4, {{0, 3}, address_lines(2)}},
            {k_by8, {{0, 7}, address_lines(1)}},
            {k_by9, {{0, 8}, address_lines(1)}},
            {k_by16, {{0, 7}, {9, 16}}},
            {k_by18, {{0, 17}}},
            {modes(X32), {{0, 7}, {9, 25}, {27, 34}}},
            {modes(X36), {{0, 35}}}};
}

// The data of port B of a medium block, whose two parity multiplexers carry address lines in the given modes.
TABLE medium_data_b(RAM_INPUT_PORT_TYPE address, uint32_t first_line, MODES with_first, MODES with_second)
{
    return {{with_first, {{8, 8, first_line, address}}},
            {with_second, {{17, 17, first_line + 1, address}}},
            {modes(TRUE_DUAL_X1), {{0, 0}}},
            {modes(TRUE_DUAL_X2), {{0, 1}}},
            {modes(TRUE_DUAL_X4), {{0, 3}}},
            {modes(TRUE_DUAL_X8), {{0, 7}}},
            {modes(TRUE_DUAL_X9), {{0, 8}}},
            {modes(TRUE_DUAL_X16), {{0, 7}, {9, 16}}},
            {modes(TRUE_DUAL_X18), {{0, 17}}}};
}

// Appends groups, so a mode in both tables has the runs of both. Where they name the same
// multiplexer, the appended one wins, because the map is filled in this order.
TABLE operator+(TABLE table, const TABLE& more)
{
    table.insert(table.end(), more.begin(), more.end());
    return table;
}

// Sets of families, each named after its first.
enum FAMILIES : uint32_t {
    // Each set is one bit, so that a row can name several of them.
    LOWBECK = 1,
    SORREL = 2,
    GALTOR = 4,
    BORELL = 8,
    DASKIN = 16,
    // The sum of the five bits above; a further set has to be added here too, or the rows for ALL
    // will pass it by.
    ALL = 31,
};

// Gives exactly one bit, or 0 for a family without tables, which asm_ram_make_input_map() reports
// as an internal error.
uint32_t get_family_set()
{
    switch (ASM_MODEL::s_base_family) {
    case DEV_FAMILY_LOWBECK:
    case DEV_FAMILY_PENDROWII: return LOWBECK;
    case DEV_FAMILY_SORREL:
    case DEV_FAMILY_QUILLON: return SORREL;
    case DEV_FAMILY_GALTOR: return GALTOR;
    case DEV_FAMILY_BORELL:
    case DEV_FAMILY_WJW: return BORELL;
    case DEV_FAMILY_DASKIN: return DASKIN;
    default: return 0;
    }
}

// An empty table without a refusal is valid: the bank exists, but its multiplexers get no
// settings. With a refusal, the same row is an internal error.
struct TABLE_ROW {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    uint32_t families;
    TABLE table;
    const char* refusal = nullptr; // in place of a table
};
using TABLE_ROWS = std::vector<TABLE_ROW>;

constexpr const char* k_unsupported_type = "Daskin :: Unsupported Ram Type";

// Both ports of a large block have the same addresses.
TABLE_ROWS with_large_addresses(TABLE_ROWS rows)
{
    // Each doubling of the word saves one address line: 16 lines for one byte, 15 for two, 14 for
    // four, 13 for width 72 and 12 for 144.
    rows.push_back({BLOCK_MRAM,
                    LOWBECK | DASKIN,
                    {{modes(X144), {{0, 11}}},
                     {k_dual_one_byte, {{0, 15}}},
                     {k_dual_two_bytes, {{0, 14}}},
                     {k_dual_four_bytes, {{0, 13}}},
                     {modes(TRUE_DUAL_X72), {{0, 12}}}}});
    rows.push_back({BLOCK_MRAM,
                    SORREL | GALTOR | BORELL,
                    {{modes(X72, TRUE_DUAL_X72, ECC), {{0, 10}}},
                     {k_dual_one_byte, {{0, 13}}},
                     {k_dual_two_bytes, {{0, 12}}},
                     {k_dual_four_bytes, {{0, 11}}}}});
    return rows;
}

TABLE small_narrow_addresses()
{
    return {{modes(X1), {{0, 8}}},
            {modes(X2), {{0, 3}, {5, 8}}},
            {modes(X4), {{0, 3}, {6, 8}}},
            {modes(X8, X9), {{0, 3}, {7, 8}}},
            {modes(X16, X18), {{0, 3}, {8, 8}}}};
}

TABLE deep_medium_addresses()
{
    return {{k_under_byte, {{0, 7}, {10, 12}}},
            {k_one_byte, {{0, 7}, {11, 12}}},
            {k_two_bytes, {{0, 7}, {12, 12}}},
            {k_four_bytes, {{0, 7}}}};
}

TABLE_ROWS read_address_rows()
{
    const TABLE small = small_narrow_addresses() + TABLE{{modes(X9, X18), {{4, 4, 8, DATA}}}};
    const TABLE medium = {
        {k_under_byte | k_one_byte, {{0, 6}, {10, 11}}}, {k_two_bytes, {{0, 6}, {11, 11}}}, {k_four_bytes, {{0, 6}}}};
    return with_large_addresses({
        {BLOCK_SEAB, LOWBECK, small},
        {BLOCK_SEAB, DASKIN, small + TABLE{{modes(X18), {{7, 7, 17, DATA}}}}},
        {BLOCK_SEAB, ALL, {}, "Unexpected ram mode"},
        {BLOCK_MEAB, LOWBECK, medium + TABLE{{k_under_byte, {{9, 9}}}}},
        {BLOCK_MEAB, DASKIN, medium + TABLE{{k_by1, {{7, 7}}}}},
        {BLOCK_MEAB, SORREL, deep_medium_addresses()},
        {BLOCK_MEAB, GALTOR | BORELL, deep_medium_addresses() + TABLE{{k_by1 | k_by2, {{9, 9}}}}},
    });
}

TABLE_ROWS write_address_rows()
{
    return with_large_addresses({
        {BLOCK_SEAB, LOWBECK | DASKIN,
         small_narrow_addresses() + TABLE{{modes(X16, X18), {{4, 4, 15, DATA}, {5, 7, 12, DATA}}}}},
        {BLOCK_SEAB, ALL, {}, "Unknown sorrel, borell Ram type"},
        {BLOCK_MEAB, LOWBECK | DASKIN, {{k_narrow, {{0, 6}, {11, 11}}}, {k_four_bytes, {{0, 6}}}}},
        {BLOCK_MEAB, SORREL, {{k_narrow, {{0, 7}, {12, 12}}}, {k_four_bytes, {{0, 7}}}}},
        {BLOCK_MEAB, GALTOR | BORELL, deep_medium_addresses() + TABLE{{k_by1, {{8, 9}}}, {k_by2, {{9, 9}}}}},
    });
}

TABLE_ROWS stall_rows()
{
    // There is one stall line, and it is needed in every listed mode. Daskin is turned away in
    // get_stall_bank() before these rows count.
    return {
        {BLOCK_MEAB, ALL, {{k_narrow | k_four_bytes, {{0, 0}}}}},
        {BLOCK_MRAM, ALL, {{k_dual_bytes | modes(X72, X144, TRUE_DUAL_X72, ECC), {{0, 0}}}}},
    };
}

TABLE_ROWS data_rows()
{
    const TABLE small = {{modes(X1), {{0, 0}}},
                         {modes(X2), {{0, 1}}},
                         {modes(X4), {{0, 3}}},
                         {modes(X8, X9), {{0, 7}}},
                         {modes(X16, X18), {{0, 7}, {9, 11}, {16, 16}}}};
    // For small blocks of the remaining families the table is empty, so this bank gives no
    // settings where the address banks raise an error.
    return {
        {BLOCK_SEAB, LOWBECK, small + TABLE{{modes(X18), {{17, 17}}}}},
        {BLOCK_SEAB, DASKIN, small},
        {BLOCK_SEAB, ALL, {}},
        {BLOCK_MEAB, LOWBECK, medium_data(15, WRITE_ADDRESS, 10)},
        {BLOCK_MEAB, SORREL, medium_data(15, ADDRESS, 11)},
        {BLOCK_MEAB, DASKIN, medium_data(13, WRITE_ADDRESS, 10)},
        {BLOCK_MEAB,
         GALTOR | BORELL,
         {{k_narrow, {{0, 17}}}, {modes(X32), {{0, 25}, {27, 34}}}, {modes(X36), {{0, 35}}}}},
        {BLOCK_MRAM, LOWBECK, large_data({0, 71}, true)},
        {BLOCK_MRAM, DASKIN, large_data({0, 71}, false)},
        {BLOCK_MRAM, SORREL, {}},
        {BLOCK_MRAM,
         GALTOR | BORELL,
         {{modes(ECC), {{0, 71}}},
          {k_dual_bytes | modes(X8, X9, X16, X18, X32, X36, X72, TRUE_DUAL_X72), interleaved(8)}}},
    };
}

TABLE_ROWS data_b_rows()
{
    return {
        {BLOCK_MEAB, LOWBECK, medium_data_b(READ_ADDRESS, 7, k_by1, k_by1 | k_by2)},
        {BLOCK_MEAB, SORREL, medium_data_b(ADDRESS_B, 8, k_by1, k_by1 | k_by2)},
        {BLOCK_MEAB, DASKIN, medium_data_b(READ_ADDRESS, 8, k_by1 | k_by2, k_under_byte)},
        {BLOCK_MEAB,
         GALTOR | BORELL,
         {{k_by1, {{8, 8, 8, ADDRESS_B}}},
          {k_dual_under_byte, {{0, 7}, {9, 17}}},
          {k_dual_one_byte | k_dual_two_bytes, {{0, 17}}}}},
        {BLOCK_MRAM, LOWBECK, large_data({0, 71, 72, DATA}, true)},
        {BLOCK_MRAM, DASKIN, large_data({0, 71, 72, DATA}, false)},
        {BLOCK_MRAM, SORREL, {}},
        {BLOCK_MRAM, GALTOR | BORELL, {{k_dual_bytes, interleaved(4)}}},
    };
}

// Of the older designs of the large block, whose two ports differ only in the widest mode.
TABLE_ROWS with_large_byte_enables(TABLE_ROWS rows, const RUN& by144)
{
    const TABLE widest = {{modes(X144), {by144}}, {modes(TRUE_DUAL_X72), {{0, 7}}}};
    rows.push_back({BLOCK_MRAM, LOWBECK | SORREL,
                    widest + TABLE{{k_dual_one_byte, {{4, 4, 0}}},
                                   {k_dual_two_bytes, {{3, 4, 0}}},
                                   {k_dual_four_bytes, {{.first = 0, .last = 3, .stride = 2}}}}});
    rows.push_back({BLOCK_MRAM, DASKIN, widest + TABLE{{k_dual_two_bytes, {{0, 1}}}, {k_dual_four_bytes, {{0, 3}}}}});
    // Borell is absent because both callers bring a row of their own for it.
    rows.push_back({BLOCK_MRAM, GALTOR, {}, "Unexpected Family"});
    return rows;
}

TABLE_ROWS byte_enable_rows()
{
    // Words of one byte or less are left out here. Lowbeck and Sorrel add a multiplexer for them,
    // while on Daskin they get no setting.
    const TABLE medium = {{k_two_bytes, {{0, 1}}}, {k_four_bytes, {{0, 3}}}};
    const TABLE_ROWS rows = {
        {BLOCK_SEAB, ALL & ~DASKIN, {{modes(X1, X2, X4, X8, X9), {{0, 0}}}, {modes(X16, X18), {{0, 1}}}}},
        {BLOCK_MEAB, LOWBECK | SORREL, medium + TABLE{{k_under_byte | k_one_byte, {{0, 0}}}}},
        {BLOCK_MEAB, DASKIN, medium},
        {BLOCK_MEAB, GALTOR | BORELL, {{k_narrow | k_four_bytes, {{0, 3}}}}},
        {BLOCK_MRAM,
         BORELL,
         {{k_one_byte, {{0, 7}}},
          {k_two_bytes, in_order({0, 2, 4, 6, 1, 3, 5, 7})},
          {modes(X36, X72, TRUE_DUAL_X36, TRUE_DUAL_X72), in_order({0, 4, 2, 6, 1, 5, 3, 7})}}},
    };
    // The large rows go after the ones above, and the run gives port A enables 0 to 7 in the
    // widest mode.
    return with_large_byte_enables(rows, {0, 7});
}

TABLE_ROWS byte_enable_b_rows()
{
    const TABLE_ROWS rows = {
        {BLOCK_MEAB, LOWBECK | SORREL, {{k_dual_under_byte | k_dual_one_byte, {{0, 0}}}, {k_dual_two_bytes, {{0, 1}}}}},
        {BLOCK_MEAB, DASKIN, {{k_dual_two_bytes, {{0, 1}}}}},
        {BLOCK_MEAB, GALTOR | BORELL, {{k_dual_under_byte | k_dual_one_byte | k_dual_two_bytes, {{0, 1}}}}},
        {BLOCK_MRAM,
         BORELL,
         {{k_dual_one_byte, {{0, 3}}}, {k_dual_two_bytes | modes(TRUE_DUAL_X36), in_order({0, 2, 1, 3})}}},
    };
    // In the widest mode, port B's eight multiplexers carry enables 8 to 15 of port A.
    return with_large_byte_enables(rows, {0, 7, 8, BYTE_ENABLE});
}

// The input stands in wherever a run names none, so one table can serve families that name their
// inputs differently.
struct BANK {
    RAM_INPUT_PORT_TYPE own_input;
    TABLE_ROWS rows;                          // the first that fits counts
    const char* refusal = k_unsupported_type; // when none does
};

// Turns away block types and the family without stall inputs before a row is sought. The family
// can be compared directly, as get_family_set() gives a single bit.
BANK get_stall_bank(RAM_INPUT_PORT_TYPE input, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t families)
{
    INTERNAL_ASSERT_TEXT(block_type == BLOCK_MEAB || block_type == BLOCK_MRAM, "No support for this type of RAM");
    INTERNAL_ASSERT_TEXT(families != DASKIN, "Unsupported family");
    return {input, stall_rows()};
}

BANK get_bank(ASMDB_ARCH_GROUP_TYPE bank, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t families)
{
    // These families name an address by its port, the others by reading or writing. Only the name
    // differs; the rows are chosen by family set all the same.
    const bool has_port_addresses = base_family_is(k_port_address_families);
    switch (bank) {
    case ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT:
        return {has_port_addresses ? ADDRESS_B : READ_ADDRESS, read_address_rows()};
    case ASMDB_AT_RAM_MS_WRITE_ADDRESS_INPUT:
        return {has_port_addresses ? ADDRESS : WRITE_ADDRESS, write_address_rows(), "Unknown Ram Block type"};
    case ASMDB_AT_RAM_MS_ADDRESS_STALL_INPUT: return get_stall_bank(ADDRESS_STALL, block_type, families);
    case ASMDB_AT_RAM_MS_ADDRESS_STALL_INPUT_B: return get_stall_bank(ADDRESS_STALL_B, block_type, families);
    case ASMDB_AT_RAM_MS_DATA_INPUT: return {DATA, data_rows()};
    case ASMDB_AT_RAM_MS_DATA_INPUT_B: return {DATA_B, data_b_rows()};
    case ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT:
        return {BYTE_ENABLE, byte_enable_rows(),
                families == DASKIN ? k_unsupported_type : "Lowbeck :: Unsupported Ram Type"};
    case ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT_B: return {BYTE_ENABLE_B, byte_enable_b_rows()};
    default: INTERNAL_ERROR_FMT("{} is no bank of input multiplexers", asmdb_get_debug_string(bank));
    }
}

void add_run(RAM_INPUT_MAP& map, RAM_EXPLICIT_MODE mode, const RUN& run, RAM_INPUT_PORT_TYPE own_input)
{
    for (uint32_t mux = run.first; mux <= run.last; ++mux)
        map[{mode, mux * run.stride}] = {run.input.value_or(own_input),
                                         run.first_line.value_or(run.first) + (mux - run.first)};
}

} // namespace

RAM_INPUT_MAP asm_ram_make_input_map(ASMDB_ARCH_GROUP_TYPE bank_type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const uint32_t families = get_family_set();
    // Comes before the check of the family, so a group that is no bank is reported as such in any
    // family.
    const BANK bank = get_bank(bank_type, block_type, families);
    INTERNAL_ASSERT_TEXT(families != 0, "Unsupported family");
    const auto row = std::ranges::find_if(bank.rows, [&](const TABLE_ROW& candidate) {
        return candidate.block_type == block_type && (candidate.families & families);
    });
    INTERNAL_ASSERT_TEXT(row != bank.rows.end(), bank.refusal);
    // A row can fit and still refuse; its own message then replaces the general one of the bank.
    if (row->refusal)
        INTERNAL_ERROR(row->refusal);

    RAM_INPUT_MAP map;
    // Expands the sets into one entry per mode and multiplexer. No table contains UNUSED, so a
    // block in that mode finds nothing in the map.
    for (const GROUP& group : row->table)
        for (int mode = UNUSED; mode <= ECC; ++mode)
            if (group.modes & modes(mode))
                for (const RUN& run : group.runs)
                    add_run(map, static_cast<RAM_EXPLICIT_MODE>(mode), run, bank.own_input);
    return map;
}
