// The CLX and BORELL blocks.
#include "dspgen/mac_bench.h"

namespace {

using VALUES = MAC_BENCH::VALUES;
using ATOM = MAC_BENCH::ATOM;

// An 18-bit product of a row, always rounded or saturated to the width.
void add_trimmed_product(MAC_BENCH& bench, int row, DB_INPUT_PORT_TYPE port, int width)
{
    // Outputs are numbered two to a row here, so row 1 uses output 2 and row 2 uses output 4.
    const ATOM out = bench.add_out(2 * row, CUT_MAC_MODE_OUTPUT_ONLY);
    bench.join({bench.add_mult(row)}, out);
    bench.design.tie(true, out, port);
    // The middle entry is 1 for rounding and 0 for saturation. The port tied high above and the
    // port named here must agree.
    out->set(CGA_INT_VEC_MAC_ROUND_SATURATE, {port, port == DB_ROUND, width});
}

// Row 1 lies in half 0 and row 2 in half 1. The position groups therefore carry the index of the
// half (round position at 0, saturation position at 1), while the bias and asymmetric groups carry
// the index of the row (1 and 2).
TEST(Borell, RoundsAndSaturatesByWidth)
{
    MAC_BENCH bench(DEV_FAMILY_GALTOR);
    add_trimmed_product(bench, 1, DB_ROUND, 20);
    add_trimmed_product(bench, 2, DB_SATURATE, 3);
    bench.add_groups({ASMDB_AT_MAC_ROUND_POS, ASMDB_AT_MAC_SAT_POS, ASMDB_AT_MAC_ENCODED_USAGE_MODE}, 2);
    bench.add_groups({ASMDB_AT_MAC_BIAS_ROUND, ASMDB_AT_MAC_ASYMMETRIC_SAT}, 4);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROUND_POS), (VALUES{{0, 10}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_BIAS_ROUND), (VALUES{{1, 1}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_SAT_POS), (VALUES{{1, 5}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ASYMMETRIC_SAT), (VALUES{{2, 1}}));
    // Half 0 has an output atom too, but its usage mode group gets no value in this setup. The
    // exact map comparison checks that as well.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ENCODED_USAGE_MODE), (VALUES{{1, 9}}));
}

// Rows 0 and 1 share a half, so widths 4 and 5 ask for two different positions in one place.
// Swapping first_row swaps both the order in which the atoms are added and the row that gets width
// 4, and the refusal must not depend on either.
TEST(Borell, TheRowsOfAHalfMustAgreeOnPositionsInEitherOrder)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_ROUND, DB_SATURATE})
        for (const int first_row : {0, 1}) {
            MAC_BENCH bench(DEV_FAMILY_GALTOR);
            add_trimmed_product(bench, first_row, port, 4);
            add_trimmed_product(bench, 1 - first_row, port, 5);
            EXPECT_MAC_ERROR(bench.assemble(),
                             port == DB_ROUND ? "Illegal round position" : "Illegal saturation position");
        }
}

// Rows 2 and 3 hold two multipliers each and form the second half, so the half settings are
// expected at index 1 and nothing at index 0.
TEST(Borell, AChainedAccumulatorOfTheSecondHalf)
{
    MAC_BENCH bench(DEV_FAMILY_GALTOR);
    const std::vector mults = {bench.add_mult(2, 0), bench.add_mult(2, 1), bench.add_mult(3, 0), bench.add_mult(3, 1)};
    const ATOM out = bench.add_out(4, CUT_MAC_MODE_ACCUM_CHAINOUT);
    bench.join(mults, out);
    // Three links join the four multipliers in the order of the vector, across the row boundary
    // between the second and the third.
    for (int link = 0; link < 3; ++link)
        bench.chain(mults[link], mults[link + 1]);
    mults[3]->set(CGA_INT_VEC_MAC_OUTPUT_PORT_REGISTERS, {DB_SCAN_OUT_A, 0, 0});
    // The two first-level adders get different modes so that an exchange of rows would show: row 2
    // must read 0 and row 3 must read 1.
    out->set(CGA_ENUM_MAC_FIRST_ADDER0_MODE, 0);
    out->set(CGA_ENUM_MAC_FIRST_ADDER1_MODE, 1);
    out->set(CGA_ENUM_MAC_SECOND_ADDER_MODE, 1);
    bench.drive(out, DB_ZERO_ACC, 0, 1, 6);
    bench.add_groups({ASMDB_AT_MAC_FIRST_LEVEL_SUB}, 4);
    // The value expected at index 1 of each group. A 0 here is a written zero, which differs from
    // a group that was left without a value.
    const std::map<ASMDB_ARCH_GROUP_TYPE, uint32_t> second_half = {
        {ASMDB_AT_MAC_CASCADE, 1},          {ASMDB_AT_MAC_CASCADE_1ST, 0},     {ASMDB_AT_MAC_CASCADE_OUT, 0},
        {ASMDB_AT_MAC_CASCADE_DELAY, 1},    {ASMDB_AT_MAC_CHAINOUT, 1},        {ASMDB_AT_MAC_CHAININZERO, 1},
        {ASMDB_AT_MAC_SECOND_LEVEL_SUB, 1}, {ASMDB_AT_MAC_PIA_TO_ZERO_ACC, 6}, {ASMDB_AT_MAC_ENCODED_USAGE_MODE, 13}};
    for (const auto& [type, value] : second_half)
        bench.add_groups({type}, 2);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_FIRST_LEVEL_SUB), (VALUES{{2, 0}, {3, 1}}));
    for (const auto& [type, value] : second_half)
        EXPECT_EQ(bench.values(type), (VALUES{{1, value}})) << id_name(type);
}

TEST(Clx, TheSelectsFollowADisplacedConstantAndAShiftingCellExchangesRows)
{
    MAC_BENCH bench(DEV_FAMILY_CLX);
    const ATOM out = bench.add_out(0, CUT_MAC_MODE_OUTPUT_ONLY);
    const ATOM mult = bench.add_mult(0);
    bench.join({mult}, out);
    // This replaces the cell 0 that add_out sets. Cell 1 is the one the bench describes in its
    // cell library, and with it the register setting of the result appears at index 1 although the
    // multiplier was added in row 0.
    out->set(CGA_INT_CELL_ID, 1);
    bench.register_result(out);
    bench.register_result(mult);
    bench.drive(mult, DB_CLOCK, 0, 0)->get_location_data().port_offset = 0;
    bench.add_groups({ASMDB_AT_MAC_ROW_OSELECT_CLK, ASMDB_AT_MAC_ROW_OREG_LOWER_DATA_CL}, 2);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OSELECT_CLK), (VALUES{{1, 1}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OREG_LOWER_DATA_CL), (VALUES{{0, 0}, {1, 1}}));
    EXPECT_EQ(bench.block().get_map(out, DB_CLOCK, 0)[0], 1);
}

// Atoms 0 to 3 are the multipliers and 4 is the output atom.
std::vector<VALUES> assemble_36x36(DEV_FAMILY_ENUM family, const std::vector<int>& order)
{
    // Only the order in which the atoms are created varies. Each atom is stored in its fixed slot,
    // so the joins, ties and registers below are the same for each order.
    MAC_BENCH bench(family);
    std::vector<ATOM> atoms(5);
    // Clx takes one multiplier per row. Otherwise two share a row: atom 3 goes to row 1, position
    // 1.
    for (const int i : order)
        atoms[i] = i == 4                     ? bench.add_out(0, CUT_MAC_MODE_36X36)
                   : family == DEV_FAMILY_CLX ? bench.add_mult(i)
                                              : bench.add_mult(i / 2, i % 2);
    bench.join({atoms.begin(), atoms.begin() + 4}, atoms[4]);
    for (int i = 0; i < 4; ++i) {
        bench.register_result(atoms[i]);
        atoms[i]->set(CGA_INT_MAC_DATA_A_CLOCK, 0);
        // Atom 1 grounds its B sign and the others their A sign, which makes one multiplier
        // distinguishable from the rest.
        atoms[i]->set(CGA_INT_VEC_MAC_GROUNDED_PORTS, {i == 1 ? DB_SIGN_B : DB_SIGN_A});
    }
    // The one data input tied high. Low constants are made by an inverter, so this is the input
    // that shows up below as not inverted.
    bench.design.tie(true, atoms[1], DB_DATA_B);
    const std::vector types = {ASMDB_AT_MAC_SWITCH_INPUTS, ASMDB_AT_MAC_ROW_ISELECT_CLK,
                               ASMDB_AT_MAC_ROW_IREG_LOWER_DATA_CL};
    bench.add_groups(types, 4);
    bench.assemble();

    // Element 0 holds the data rows whose first column is not inverted. The values of the three
    // group types follow in the order of the types vector, which the expected tables must keep.
    std::vector<VALUES> settings(1);
    for (int row = 0; row < 8; ++row)
        if (!bench.block().look_up_row_data_stats(row, 0).is_inverted)
            settings[0][row] = 1;
    for (const ASMDB_ARCH_GROUP_TYPE type : types)
        settings.push_back(bench.values(type));
    return settings;
}

// Five atoms give 120 orders for each family, and the assertion stops at the first order that
// differs.
TEST(WideProduct, GivesTheSameSettingsInEveryAtomOrder)
{
    const VALUES operand_a_registered = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    const std::map<DEV_FAMILY_ENUM, std::vector<VALUES>> expected = {
        {DEV_FAMILY_CLX, {{{7, 1}}, {{1, 1}, {2, 1}}, {{0, 0}, {1, 0}}, operand_a_registered}},
        {DEV_FAMILY_GALTOR, {{{3, 1}}, {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}, operand_a_registered}}};
    for (const auto& [family, settings] : expected) {
        // The start must be sorted: next_permutation reports found as false when it wraps round to
        // the sorted order, so any other start would skip orders. The loop tests its condition
        // last so that the sorted order is assembled too.
        std::vector order = {0, 1, 2, 3, 4};
        do {
            ASSERT_EQ(assemble_36x36(family, order), settings) << family << testing::PrintToString(order);
        } while (std::ranges::next_permutation(order).found);
    }
}

TEST(Power, AnUnusedBlockInALowPowerTileIsLeftAloneAndAUsedOneRefused)
{
    // Tile 1 covers the second block of the bench, which stays unused, and tile 0 covers the one
    // with the product.
    for (const int slow_tile : {1, 0}) {
        MAC_BENCH bench(DEV_FAMILY_GALTOR);
        add_trimmed_product(bench, 0, DB_ROUND, 20);
        // The tiles are numbered in the order they are added, four rows apart like the two blocks.
        for (const int y : {MAC_BENCH::Y, MAC_BENCH::Y + 4})
            bench.device.place().get_back_bias_region_info()->add_tile({0, y, 12, 4});
        CDB_PWR_TILE_SETTING_INFO& tiles = *bench.compile.chip()->get_pwr_tile_setting_info();
        tiles.init_tiles(2);
        tiles.set_pwr_setting_of_tile(slow_tile, CDB_PWR_TILE_SETTING_LOW_POWER);
        bench.add_groups({ASMDB_AT_MAC_HIGH_SPEED_LOW_POWER});
        if (slow_tile == 0) {
            EXPECT_MAC_ERROR(bench.assemble(), "Used MAC blocks must be high speed");
            continue;
        }
        bench.assemble();
        // Block 0 gets an explicit 0 and block 1 is missing from the map, so the unused block was
        // not written.
        EXPECT_EQ(bench.settings(ASMDB_AT_MAC_HIGH_SPEED_LOW_POWER), (std::map<uint32_t, uint32_t>{{0, 0}}));
    }
}

} // namespace
