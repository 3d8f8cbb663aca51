/*
 * Builds small hand-placed designs on a MAC_BENCH, assembles them and compares what comes out with
 * tables of expected settings. add_operation makes the usual design, one multiplier feeding one
 * output atom with a registered result, and hands back the output so that a test can drive more
 * signals into it or change its settings before assembling. The tests then read either the block's
 * model or the values of arch groups, which they add to the bench beforehand. Where a switch lifts
 * a check, the same bench is assembled twice: first for the refusal, then with the switch on.
 */
#include "dspgen/mac_bench.h"

namespace {

using ATOM = MAC_BENCH::ATOM;

// One character for each of the first data rows: the halves whose output register is used (both, lower, upper, none).
std::string describe_output_registers(const ASM_SINGLE_MAC_MODEL& block)
{
    // The two flags form an index into ".lub": neither gives 0, the lower half alone 1, the upper
    // alone 2 and both 3. A block that registers both halves of rows 2 and 3 only reads
    // "..bb....".
    std::string text;
    for (uint32_t row = 0; row < 8; ++row) {
        const auto is_used = [&](auto type) { return block.look_up_row_reg_stats(row).get_register(type).is_used; };
        text += ".lub"[is_used(ASM_MAC_ROW_DATA_REG_STATS::OREG_LOWER) +
                       2 * is_used(ASM_MAC_ROW_DATA_REG_STATS::OREG_UPPER)];
    }
    return text;
}

ATOM add_operation(MAC_BENCH& bench, CUT_MAC_MODE_ENUM mode, int width, int mult_row, int out_index)
{
    const ATOM mult = bench.add_mult(mult_row, 0, width), out = bench.add_out(out_index, mode);
    bench.join({mult}, out);
    bench.register_result(out);
    // These inputs are tied whatever the mode is, so that one helper serves all the operations in
    // the table below.
    for (const auto port : {DB_ADDNSUB0, DB_ADDNSUB1, DB_ZERO_ACC, DB_ZERO_ACC1, DB_SMODE0, DB_SMODE1})
        bench.design.tie(true, out, port);
    for (const auto adder :
         {CGA_ENUM_MAC_FIRST_ADDER0_MODE, CGA_ENUM_MAC_FIRST_ADDER1_MODE, CGA_ENUM_MAC_SECOND_ADDER_MODE})
        out->set(adder, 0);
    return out;
}

TEST(Modes, EachRegistersItsResultInItsOwnRows)
{
    // The output index moves the letters and the width changes their number: on DASKIN a one-adder
    // result 18 bits wide at index 4 fills rows 3 to 5, one 9 bits wide at index 5 only row 5.
    const struct {
        DEV_FAMILY_ENUM family;
        CUT_MAC_MODE_ENUM atom_mode;
        int width, mult_row, out_index;
        uint32_t mode;
        const char* registers;
    } cases[] = {
        {DEV_FAMILY_DASKIN, CUT_MAC_MODE_ACCUM, 18, 2, 2, 1, "bbbl...."},
        {DEV_FAMILY_DASKIN, CUT_MAC_MODE_1ADDER, 18, 4, 4, 2, "...bbb.."},
        {DEV_FAMILY_DASKIN, CUT_MAC_MODE_1ADDER, 9, 4, 5, 2, ".....b.."},
        {DEV_FAMILY_DASKIN, CUT_MAC_MODE_2ADDER, 9, 0, 1, 3, "..ub...."},
        {DEV_FAMILY_DASKIN, CUT_MAC_MODE_36X36, 18, 0, 0, 4, "bbbbb..."},
        {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_OUTPUT_ONLY, 18, 1, 2, 0, "..bb...."},
        {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_ACCUM, 18, 3, 4, 1, "....bbb."},
        {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_1ADDER, 9, 0, 1, 2, ".bl....."},
        {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_36X36, 18, 0, 0, 4, "bbbb...."},
        {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_DYNAMIC, 18, 0, 0, 5, "bbbbbbbb"},
        {DEV_FAMILY_MERROW, CUT_MAC_MODE_1ADDER, 9, 0, 0, 2, "b.u....."},
        {DEV_FAMILY_MERROW, CUT_MAC_MODE_2ADDER, 18, 3, 0, 3, ".bb..b.."},
        {DEV_FAMILY_MERROW, CUT_MAC_MODE_36X36, 18, 2, 0, 4, "bbbb...."},
        {DEV_FAMILY_CLX, CUT_MAC_MODE_ACCUM, 18, 0, 0, 12, "ll......"},
        {DEV_FAMILY_CLX, CUT_MAC_MODE_2ADDER_CHAINOUT, 18, 0, 0, 15, "l......."},
        {DEV_FAMILY_CLX, CUT_MAC_MODE_SHIFT, 18, 0, 0, 17, "ll......"},
        {DEV_FAMILY_GALTOR, CUT_MAC_MODE_OUTPUT_ONLY, 12, 0, 1, 8, "l...l..."},
        {DEV_FAMILY_GALTOR, CUT_MAC_MODE_LOOPBACK, 18, 1, 2, 11, "....l..."},
        {DEV_FAMILY_GALTOR, CUT_MAC_MODE_2ADDER, 18, 0, 0, 14, "l...l..."},
        {DEV_FAMILY_GALTOR, CUT_MAC_MODE_DOUBLE, 18, 0, 0, 18, "l...l..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}, mode {}", id_name(c.family), c.mode));
        MAC_BENCH bench(c.family);
        add_operation(bench, c.atom_mode, c.width, c.mult_row, c.out_index);
        bench.assemble();
        // The mode is asked for at the multiplier's row, which can differ from the output index,
        // as 3 and 4 do in the LOWBECK accumulator case.
        EXPECT_EQ(bench.block().get_mode(c.mult_row), c.mode);
        EXPECT_EQ(describe_output_registers(bench.block()), c.registers);
    }
}

TEST(Modes, SymmetricSaturationEndsAtTheRoundPositionOrAtBit0)
{
    for (const auto& [round_width, position, is_at_bit_0] : {std::tuple(20, 10u, 0u), std::tuple(36, 0u, 1u)}) {
        MAC_BENCH bench(DEV_FAMILY_GALTOR);
        const ATOM out = add_operation(bench, CUT_MAC_MODE_1ADDER, 18, 0, 0);
        bench.drive(out, DB_SATURATE, 0, 3);
        out->set(CGA_INT_VEC_MAC_ROUND_SATURATE,
                 {DB_SATURATE, CUT_MAC_SATURATE_SYMMETRIC, 2, DB_ROUND, 0, round_width});
        bench.add_groups({ASMDB_AT_MAC_ROUND_POS, ASMDB_AT_MAC_SYMSAT_POS_SEL}, 1);
        bench.assemble();
        EXPECT_EQ(bench.setting(ASMDB_AT_MAC_ROUND_POS, 0, 0), position);
        EXPECT_EQ(bench.setting(ASMDB_AT_MAC_SYMSAT_POS_SEL, 0, 0), is_at_bit_0);
    }
}

TEST(Modes, AWideProductTakesControlSignalsInTheTestModeOnly)
{
    MAC_BENCH bench(DEV_FAMILY_GALTOR);
    bench.drive(add_operation(bench, CUT_MAC_MODE_36X36, 18, 0, 0), DB_ROUND, 0, 2, 8);
    bench.add_groups({ASMDB_AT_MAC_PIA_TO_ROUNDAC}, 4);
    EXPECT_MAC_ERROR(bench.assemble(), "atom_iterm->is_vcc_or_gnd()");
    // Declared after the first assembly, which has to run without it to be refused.
    const SCOPED_SWITCH test_mode("dsp_enable_internal_test_mode");
    bench.assemble();
    // Of the four groups only index 1 has a value, 8, the line on which the round signal was
    // driven.
    EXPECT_EQ(bench.values(ASMDB_AT_MAC_PIA_TO_ROUNDAC), (MAC_BENCH::VALUES{{1, 8}}));
}

TEST(Modes, AChainNeedsOneClockUnlessTheCheckIsSkipped)
{
    MAC_BENCH bench(DEV_FAMILY_LOWBECK);
    const ATOM first = bench.add_mult(0), second = bench.add_mult(1);
    // Each multiplier gets a clock signal of its own, which is what makes the chain illegal. The
    // tie that register_result puts on clock bit 0 comes first, and the driven signal then takes
    // its place.
    for (const auto& [mult, row] : {std::pair(first, 0), std::pair(second, 1)}) {
        bench.join({mult}, bench.add_out(2 * row, CUT_MAC_MODE_OUTPUT_ONLY));
        bench.register_result(mult);
        bench.drive(mult, DB_CLOCK, 0, row);
        mult->set(CGA_INT_MAC_DATA_A_CLOCK, 0);
    }
    bench.chain(first, second);
    EXPECT_MAC_ERROR(bench.assemble(), "Illegal scan chain");
    const SCOPED_SWITCH skip("mac_skip_scan_chain_clock_check");
    bench.assemble();
    // The second multiplier's output has index 2, so data row 2 is where its chained operand
    // shows.
    EXPECT_TRUE(bench.block().look_up_row_reg_stats(2).get_scan_in_feeds_lower());
}

} // namespace
