/*
 * Checks the settings and refusals of the DSP block models family by family. A test builds a small
 * netlist on a MAC_BENCH, adds the groups it wants to observe, assembles, and then compares the
 * written settings or the line maps of the model. Groups have to be added before assembling,
 * because values are collected from the added ones. Distinct line numbers are used for routed
 * signals so that an exchange of two inputs or rows shows up in the result.
 */
#include "dspgen/mac_bench.h"

namespace {

using VALUES = MAC_BENCH::VALUES;
using ATOM = MAC_BENCH::ATOM;

// The smallest complete product: one multiplier feeding an output atom that just passes it on. The
// multiplier must already exist.
ATOM add_product(MAC_BENCH& bench, ATOM mult, int out_index)
{
    const ATOM out = bench.add_out(out_index, CUT_MAC_MODE_OUTPUT_ONLY);
    bench.join({mult}, out);
    return out;
}

// The types sit on both sides of each edge of the accepted ranges: 76 and 77, 2747 and 2748, 2029
// and 2030, 2200 and 2201. A type outside must give a null writer and not an error.
TEST(Factory, AnswersTheDspTypesOnly)
{
    MAC_BENCH bench(DEV_FAMILY_GALTOR);
    std::vector<int> types = {76, 77, 2747, 2748};
    for (int type = 2029; type <= 2201; ++type)
        types.push_back(type);
    for (const int type : types)
        bench.add_groups({ASMDB_ARCH_GROUP_TYPE(type)});
    // The model is added without running the assembly, since the factory is called directly here.
    const ASM_MAC_MODEL* model = bench.start().add_model(std::make_unique<ASM_MAC_MODEL>());
    for (const int type : types) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer(
            asmmac_search_for_arch_groups(&bench.group(ASMDB_ARCH_GROUP_TYPE(type)), nullptr, nullptr, model));
        EXPECT_EQ(writer != nullptr, type == 77 || type == 2748 || (type >= 2030 && type <= 2200)) << type;
    }
    // The pulled-out null check: a block setting without a model is an error, unlike an unknown
    // type, which gives null.
    EXPECT_MAC_ERROR(asmmac_search_for_arch_groups(&bench.group(ASMDB_AT_MAC_PWROFF), nullptr, nullptr, nullptr),
                     "m_mac_model != NULL");
}

TEST(Rwk, TwoNarrowMultipliersShareARow)
{
    MAC_BENCH bench(DEV_FAMILY_PENDROWII);
    VALUES lines;
    for (const int position : {0, 1}) {
        const ATOM mult = bench.add_mult(0, position, 9);
        for (int bit = 0; bit < 9; ++bit) {
            bench.drive(mult, DB_DATA_A, bit, 0, 40 - 9 * position - bit);
            lines[9 * position + bit] = 40 - 9 * position - bit;
        }
        const ATOM out = add_product(bench, mult, position);
        // Just the second result is registered, so its half must read 1 and the first half 0.
        if (position == 1) {
            bench.register_result(out);
            bench.drive(out, DB_CLOCK, 0, 0, 3, CDB_RE_BLK_CLK_BUF_ENUM);
        }
    }
    bench.add_groups({ASMDB_AT_MAC_ROW_DATA_INPUT}, 36);
    bench.add_groups({ASMDB_AT_MAC_CLK_FAST_MUX, ASMDB_AT_MAC_PIA_TO_CLK}, 1);
    bench.add_groups({ASMDB_AT_MAC_ROW_OREG_LOWER_DATA}, 2);
    bench.add_groups({ASMDB_AT_MAC_PWROFF});
    bench.assemble();
    // Operand B is tied to constants, so inputs 18 to 35 have groups but no written line.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_DATA_INPUT), lines);
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_CLK_FAST_MUX), (VALUES{{0, 4}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_PIA_TO_CLK), VALUES{});
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OREG_LOWER_DATA), (VALUES{{0, 0}, {1, 1}}));
    EXPECT_EQ(bench.settings(ASMDB_AT_MAC_PWROFF), (std::map<uint32_t, uint32_t>{{0, 1}}));
}

// Each case starts from a valid product, breaks one thing, and names the text of the error it must
// cause. The last three leave the netlist intact and ask for a group the block does not have: a
// third half, a second row, or a setting of another family.
TEST(Rwk, RefusesWhatTheBlockCannotDo)
{
    const std::pair<const char*, std::function<void(MAC_BENCH&, ATOM, ATOM)>> cases[] = {
        {"Unexpected MAC Mode", [](auto&, ATOM, ATOM out) { out->set(CGA_ENUM_MAC_MODE, CUT_MAC_MODE_ACCUM); }},
        {"Missing connection", [](auto&, ATOM mult, ATOM) { mult->get_input_term_by_type(DB_SIGN_B)->remove_fanin(); }},
        {"Illegal routing", [](auto& bench, ATOM mult, ATOM) { bench.drive(mult, DB_DATA_B, 3, 1); }},
        {"Illegal RE type",
         [](auto& bench, ATOM mult, ATOM) { bench.drive(mult, DB_SIGN_A, 0, 0, 0, CDB_RE_WIRE_ENUM); }},
        {"Illegal mac routing",
         [](auto& bench, ATOM, ATOM out) {
             // The clock number is set after register_result, which resets it to 0.
             bench.register_result(out);
             out->set(CGA_INT_MAC_OUTPUT_CLOCK, 2);
         }},
        {"half < 2", [](auto& bench, ATOM, ATOM) { bench.add_groups({ASMDB_AT_MAC_PIPELINE_SET_LOW}, 3); }},
        {"row < m_modes.size()", [](auto& bench, ATOM, ATOM) { bench.add_groups({ASMDB_AT_MAC_USAGE_MODE}, 2); }},
        {"Illegal family", [](auto& bench, ATOM, ATOM) { bench.add_groups({ASMDB_AT_MAC_LOOPBACK}, 1); }},
    };
    for (const auto& [text, spoil] : cases) {
        // A new bench for each case keeps one broken netlist from affecting the next.
        MAC_BENCH bench(DEV_FAMILY_SORREL);
        const ATOM mult = bench.add_mult(0);
        spoil(bench, mult, add_product(bench, mult, 0));
        EXPECT_MAC_ERROR(bench.assemble(), text);
    }
}

// The multiplier and the output atom both want clock 0, one with a constant and one with a routed
// signal. The routed clock wins it, and the constant moves to clock 1.
TEST(Dkn, ARoutedClockDisplacesAConstantOneWhoseRegistersFollow)
{
    MAC_BENCH bench(DEV_FAMILY_DASKIN);
    const ATOM mult = bench.add_mult(0);
    bench.register_result(mult);
    // The A sign is registered on clock 0 as well, so its select has to move to 1 together with
    // the pipeline register of the multiplier.
    mult->set(CGA_INT_VEC_MAC_INPUT_REGISTERS, {DB_SIGN_A, 0, 0});
    const ATOM out = add_product(bench, mult, 0);
    bench.register_result(out);
    bench.drive(out, DB_CLOCK, 0, 5, 7);
    bench.drive(out, DB_CLEAR, 0, 1);
    bench.add_groups({ASMDB_AT_MAC_ROW_PSELECT_CLK_DATA, ASMDB_AT_MAC_ROW_PSELECT_CLR_DATA,
                      ASMDB_AT_MAC_ROW_OSELECT_CLK_LOWER_DATA, ASMDB_AT_MAC_ROW_OSELECT_CLR_LOWER_DATA,
                      ASMDB_AT_MAC_ISELECT_CLK_SIGN},
                     1);
    bench.add_groups({ASMDB_AT_MAC_PIA_TO_CLK, ASMDB_AT_MAC_CE_INVERT}, 4);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_PIA_TO_CLK), (VALUES{{0, 7}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_CE_INVERT), (VALUES{{0, 0}, {1, 0}})); // both clocks keep an enable
    EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROW_OSELECT_CLK_LOWER_DATA, 0, 0), 0);
    EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROW_OSELECT_CLR_LOWER_DATA, 0, 0), 3);
    EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROW_PSELECT_CLK_DATA, 1, 0), 1);
    EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROW_PSELECT_CLR_DATA, 1, 0), 0);
    EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ISELECT_CLK_SIGN, 0, 0), 1);
}

TEST(Dkn, TheLowerAccumulatorSkipsPosition88)
{
    MAC_BENCH bench(DEV_FAMILY_DASKIN);
    const ATOM out = bench.add_out(6, CUT_MAC_MODE_ACCUM);
    bench.join({bench.add_mult(6)}, out);
    bench.register_result(out);
    bench.drive(out, DB_ZERO_ACC, 0, 1, 5);
    bench.design.tie(true, out, DB_ADDNSUB0);
    bench.drive_output_buffer(out, DB_DATA_OUT, 17, 4, 15);
    bench.drive_output_buffer(out, DB_DATA_OUT, 18, 4, 17);
    bench.design.out(out, DB_DATA_OUT, 18)->invert();
    bench.add_groups({ASMDB_AT_MAC_ROW_SWAP_UPPER_DATA_OUTPUT}, 9);
    bench.add_groups({ASMDB_AT_MAC_ROW_DATAOUT_INVERT}, 18);
    bench.add_groups({ASMDB_AT_MAC_PIA_TO_ZERO_ACC}, 2);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_SWAP_UPPER_DATA_OUTPUT, 4), (VALUES{{6, 6}, {8, 8}}));
    // The inverter groups count through the whole row, hence 15 and 17, and the inverted bit 18
    // sets the second one.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_DATAOUT_INVERT, 4), (VALUES{{15, 0}, {17, 1}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_PIA_TO_ZERO_ACC), (VALUES{{1, 5}}));
}

// A chain must cover the full width of the operand: 18 linked bits are accepted and 9 of 18 are
// refused.
TEST(Dkn, AScanChainFeedsTheNextMultiplierAndThenTheOutputs)
{
    for (const int chained_bits : {18, 9}) {
        MAC_BENCH bench(DEV_FAMILY_DASKIN);
        const ATOM first = bench.add_mult(2), second = bench.add_mult(4);
        add_product(bench, first, 2);
        add_product(bench, second, 4);
        bench.chain(first, second, chained_bits);
        bench.drive_output_buffer(second, DB_SCAN_OUT_A, 11, 7, 4);
        bench.add_groups({ASMDB_AT_MAC_ROW_SCAN_IN_UPPER_DATA, ASMDB_AT_MAC_CONNECT_GROW_UPPER_IREG_TO_HROW_LOWER_OUT,
                          ASMDB_AT_MAC_CONNECT_HROW_UPPER_IREG_TO_HROW_UPPER_OUT});
        bench.add_groups({ASMDB_AT_MAC_ROW_SWAP_LOWER_DATA_OUTPUT}, 9);
        if (chained_bits != 18) {
            EXPECT_MAC_ERROR(bench.assemble(), "Illegal multiplier scan chain");
            continue;
        }
        bench.assemble();
        for (uint32_t row = 0; row < 8; ++row)
            EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROW_SCAN_IN_UPPER_DATA, row), row == 4 || row == 6) << row;
        EXPECT_EQ(bench.setting(ASMDB_AT_MAC_CONNECT_GROW_UPPER_IREG_TO_HROW_LOWER_OUT, 0), 1);
        EXPECT_EQ(bench.setting(ASMDB_AT_MAC_CONNECT_HROW_UPPER_IREG_TO_HROW_UPPER_OUT, 0), 0);
        EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_SWAP_LOWER_DATA_OUTPUT, 7), (VALUES{{4, 2}}));
    }
}

// add_mult counts rows downwards from the top of the block. Sorrel has a block of one row, so row
// 1 ends up below it at Y - 1. For Daskin, row -1 gives Y + 7, which is inside the eight rows but
// one above the place of row 0.
TEST(Rows, AMultiplierOutsideItsBlockIsRefused)
{
    const std::tuple<DEV_FAMILY_ENUM, int, const char*> cases[] = {
        {DEV_FAMILY_DASKIN, -1, "Illegal location"},
        {DEV_FAMILY_MERROW, 1, "Illegal location"},
        {DEV_FAMILY_CLX, 4, "Illegal MAC Row"},
        {DEV_FAMILY_SORREL, 1, "Illegal multiplier location"}};
    for (const auto& [family, row, text] : cases) {
        MAC_BENCH bench(family);
        add_product(bench, bench.add_mult(row), 0);
        EXPECT_MAC_ERROR(bench.assemble(), text);
    }
}

// Four 18-bit multipliers, one per row, are summed by two adders with separate add or subtract
// controls, one constant and one routed.
TEST(Lwb, TwoAddersSumFourMultipliers)
{
    MAC_BENCH bench(DEV_FAMILY_LOWBECK);
    const std::vector mults = {bench.add_mult(0), bench.add_mult(1), bench.add_mult(2), bench.add_mult(3)};
    const ATOM out = bench.add_out(0, CUT_MAC_MODE_2ADDER);
    bench.join(mults, out);
    bench.register_result(out);
    // The link from row 1 to row 2 is what sets the scan inverter of row 2 in the last check.
    bench.chain(mults[1], mults[2]);
    bench.drive(mults[3], DB_DATA_B, 2, 0, 11);
    bench.design.tie(false, out, DB_ADDNSUB0);
    bench.drive(out, DB_ADDNSUB1, 0, 1, 9);
    bench.add_groups({ASMDB_AT_MAC_USAGE_MODE, ASMDB_AT_MAC_PIA_TO_ADD_NSUB, ASMDB_AT_MAC_ROW_OREG_LOWER_DATA,
                      ASMDB_AT_MAC_SCAN_LOWER_INVERT},
                     2);
    bench.add_groups({ASMDB_AT_MAC_ADD_NSUB_INVERT}, 2, BLOCK_MAC_2ADDER_18);
    bench.add_groups({ASMDB_AT_MAC_SIGN_INVERT}, 2, BLOCK_MAC_2ADDER_9);
    bench.add_groups({ASMDB_AT_MAC_ROW_DATA_INPUT}, 36);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_USAGE_MODE), (VALUES{{0, 3}, {1, 3}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_PIA_TO_ADD_NSUB), (VALUES{{1, 9}}));
    // The control tied low gets its inverter set, and the routed one passes unchanged.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ADD_NSUB_INVERT), (VALUES{{0, 1}, {1, 0}}));
    // The 9-bit variant of the group must stay unwritten because these multipliers are 18 bits
    // wide.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_SIGN_INVERT), VALUES{});
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_DATA_INPUT, 3), (VALUES{{20, 11}}));
    for (uint32_t row = 0; row < 4; ++row) {
        // Index 0 is set in row 1, index 1 in rows 0 and 2, and neither in row 3.
        EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OREG_LOWER_DATA, row), (VALUES{{0, row == 1}, {1, row % 2 == 0}}));
        EXPECT_EQ(bench.values(ASMDB_AT_MAC_SCAN_LOWER_INVERT, row), (VALUES{{0, row == 2}, {1, 0}}));
    }
}

TEST(Merrow, AControlTakesTheLineOfItsRoutingPort)
{
    MAC_BENCH bench(DEV_FAMILY_MERROW);
    const ATOM mult = bench.add_mult(0);
    const ATOM out = add_product(bench, mult, 0);
    bench.register_result(out);
    // The reference leads into the routing node itself, so the two assignments change what the
    // model sees. They must come before assembling.
    CDB_RE_LOCATION_DATA& port = bench.drive(out, DB_CLOCK, 0, 0)->get_location_data();
    port.port_type = 401;
    port.port_offset = 0;
    bench.add_groups({ASMDB_AT_MAC_ROW_OSELECT_CLK_LOWER_DATA_CL, ASMDB_AT_MAC_ROW_OSELECT_CLR_LOWER_DATA_CL}, 3);
    bench.assemble();
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OSELECT_CLK_LOWER_DATA_CL), (VALUES{{0, 3}, {1, 3}}));
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_ROW_OSELECT_CLR_LOWER_DATA_CL), (VALUES{{0, 0}, {1, 0}}));
    // The constant clock enable is placed on the same line as the clock it belongs to.
    EXPECT_EQ(bench.block().get_map(out, DB_CLOCK_ENABLE, 0), (MAC_LINE_MAP{3, -1, -1, -1}));
    static_assert(!std::is_copy_constructible_v<ASM_SINGLE_MAC_MODEL>);
}

// The load value is shifted down by two lines. Bit 2 becomes 2 - 2 = 0, column 0 of data row 0,
// and bit 1 wraps round to column 17 of data row 1.
TEST(Merrow, ABypassedMultiplierLoadsTheAccumulatorRotatedByTwoLines)
{
    MAC_BENCH bench(DEV_FAMILY_MERROW);
    const ATOM load = bench.add_mult(0), out = bench.add_out(0, CUT_MAC_MODE_ACCUM);
    load->set(CGA_BOOL_MAC_BYPASS_MULTIPLIER, true);
    bench.join({load, bench.add_mult(1)}, out);
    // Both controls are tied high to make the accumulator take the bypassed operand.
    for (const DB_INPUT_PORT_TYPE port : {DB_ZERO_ACC, DB_ADDNSUB0})
        bench.design.tie(true, out, port);
    const CDB_RE_NODE* low = bench.drive(load, DB_DATA_A, 1, 0);
    const CDB_RE_NODE* high = bench.drive(load, DB_DATA_A, 2, 0);
    // No groups are added, because the test looks at the sources in the row data of the model
    // instead of written settings.
    bench.assemble();
    EXPECT_EQ(bench.block().look_up_row_data_stats(1, 17).get_source(), low);
    EXPECT_EQ(bench.block().look_up_row_data_stats(0, 0).get_source(), high);
}

} // namespace
