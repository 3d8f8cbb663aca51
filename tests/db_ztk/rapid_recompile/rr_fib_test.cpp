/*
 * Checks when two atom inputs, or the whole input sets of two atoms, count as the same for a rapid
 * recompile. Single inputs are compared by the signal that they finally see, which takes in
 * constants, inversions and cells that pass a signal on; whole atoms are compared by finding a
 * partner for the inputs, with some freedom for permuted data inputs and an extra tied one. The
 * last test covers the map that holds the candidates by id.
 */
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/netlist/test_netlist.h"

TEST(RapidRecompileFibs, InputsMatchWhenTheySeeTheSameSignal)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.input_pin("a").signal;
    CDB_ATOM_NODE* first = design.lut("first", {a, nullptr, nullptr});
    CDB_ATOM_NODE* second = design.lut("second", {a, nullptr, nullptr});
    // Inputs B and C start open and get constants instead: B is high on both cells, C is high on
    // first and low on second.
    design.tie(true, first, DB_DATA_B);
    design.tie(true, second, DB_DATA_B);
    design.tie(false, second, DB_DATA_C);
    design.tie(true, first, DB_DATA_C);
    const auto input = [](const CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port) {
        return node->get_input_term_by_type(port);
    };
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    EXPECT_TRUE(fibs.are_iterms_equivalent(input(first, DB_DATA_A), input(second, DB_DATA_A)));
    EXPECT_TRUE(fibs.are_iterms_equivalent(input(first, DB_DATA_B), input(second, DB_DATA_B)));
    // Neither has a source, but one carries supply and the other ground.
    EXPECT_FALSE(fibs.are_iterms_equivalent(input(first, DB_DATA_C), input(second, DB_DATA_C)));
    // A driven input and a tied one differ, though both belong to otherwise similar cells.
    EXPECT_FALSE(fibs.are_iterms_equivalent(input(first, DB_DATA_A), input(second, DB_DATA_B)));
}

TEST(RapidRecompileFibs, PermutedDataInputsMatchButClocksMustStayOnTheirPort)
{
    TEST_NETLIST previous;
    CDB_ATOM_OTERM* a = previous.input_pin("a").signal;
    CDB_ATOM_OTERM* b = previous.input_pin("b").signal;
    CDB_ATOM_NODE* mapped = previous.lut("x", {a, b});
    CDB_ATOM_NODE* fitted = previous.lut("y", {b, a});
    // Reading a twice leaves one of the two inputs without a partner, since y reads a just once.
    CDB_ATOM_NODE* same_twice = previous.lut("z", {a, a});
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    ZTK_RR_FIB_MANAGER::ITERM_MAP map;
    EXPECT_TRUE(fibs.compare_fib_iterms(mapped, fitted, true, &map, nullptr));
    EXPECT_EQ(map.size(), 2u);
    // The placeholder shows whether the port of the failed match was written back.
    std::string port = "N/A";
    EXPECT_FALSE(fibs.compare_fib_iterms(same_twice, fitted, true, nullptr, &port));
    EXPECT_NE(port, "N/A");

    // A clock is matched by its port alone: the partner must have one.
    CDB_ATOM_OTERM* clock = previous.input_pin("clk").signal;
    CDB_ATOM_NODE* reg = previous.ff("r", a, clock);
    EXPECT_TRUE(fibs.compare_fib_iterms(reg, previous.ff("t", a, clock), true, nullptr, nullptr));
    EXPECT_FALSE(fibs.compare_fib_iterms(reg, previous.ff("u", a), true, nullptr, nullptr));
}

TEST(RapidRecompileFibs, AWireLutIsSeenThroughWhenTheInversionsAgree)
{
    // Two registers of one name stand for the same register in the previous and in the current netlist.
    TEST_NETLIST design;
    // Mask 0xAAAA has its odd bits set, which are those where input A is 1, so the cell passes A
    // on unchanged.
    CDB_ATOM_NODE* wire = design.lut("wire", {design.out(design.ff("source"))}, 0xAAAA);
    CDB_ATOM_NODE* through_wire = design.lut("x", {design.out(wire)});
    CDB_ATOM_NODE* direct = design.lut("y", {design.out(design.ff("source"))});
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    CDB_ATOM_ITERM* via = through_wire->get_input_term_by_type(DB_DATA_A);
    EXPECT_TRUE(fibs.are_iterms_equivalent(via, direct->get_input_term_by_type(DB_DATA_A)));
    // The wire inverts nothing, so one inversion at its load is enough to make the two polarities
    // differ.
    via->set_invert();
    EXPECT_FALSE(fibs.are_iterms_equivalent(via, direct->get_input_term_by_type(DB_DATA_A)));
}

TEST(RapidRecompileFibs, ARegisterMayHaveOneMoreInputTiedToSupply)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* d = design.input_pin("d").signal;
    CDB_ATOM_OTERM* clock = design.input_pin("clk").signal;
    CDB_ATOM_NODE* mapped = design.ff("mapped", d, clock);
    // The mapped register has no DB_SLOAD input at all. The extra one is accepted when it is tied
    // high and refused when it is tied low.
    CDB_ATOM_NODE* tied_high = design.ff("high", d, clock);
    design.tie(true, tied_high, DB_SLOAD);
    CDB_ATOM_NODE* tied_low = design.ff("low", d, clock);
    design.tie(false, tied_low, DB_SLOAD);
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    EXPECT_TRUE(fibs.compare_fib_iterms(mapped, tied_high, true, nullptr, nullptr));
    EXPECT_FALSE(fibs.compare_fib_iterms(mapped, tied_low, true, nullptr, nullptr));
}

TEST(RapidRecompileFibs, TheWalkThroughTransparentCellsEndsAtItsLimit)
{
    // A chain of wire LUTs; the walk takes one step per cell and one more to find the driver, which is no wire.
    const auto chain_end = [](TEST_NETLIST& design, int length) {
        CDB_ATOM_OTERM* signal = design.out(design.ff("source"));
        for (int i = 0; i < length; ++i)
            signal = design.out(design.lut(fmt::format("wire{}", i), {signal}, 0xAAAA));
        return design.lut("load", {signal})->get_input_term_by_type(DB_DATA_A);
    };
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    TEST_NETLIST followed;
    // 998 cells need 999 steps and pass. The returned input belongs to the wire next to the
    // source, the last one that was seen through.
    const CDB_ATOM_ITERM* core = fibs.get_core_iterm(chain_end(followed, 998));
    EXPECT_EQ(core->get_my_node()->get_string_hpath(), "wire0");
    TEST_NETLIST endless;
    // The chain is built outside the death check, so that just the walk of 1000 steps can end the
    // process there.
    const CDB_ATOM_ITERM* too_long = chain_end(endless, 999);
    EXPECT_DEATH(fibs.get_core_iterm(too_long), "iteration_count < max_iteration_count");
}

// The candidates are walked by rising id, whatever the order in which they came and went.
TEST(RapidRecompileFibs, TheCandidatesAreWalkedByRisingId)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.lut("first", {});
    CDB_ATOM_NODE* second = design.lut("second", {});
    ZTK_RR_FIB_MAP fibs;
    EXPECT_TRUE(fibs.emplace(7, first));
    EXPECT_TRUE(fibs.emplace(3, second));
    EXPECT_TRUE(fibs.emplace(5, first));
    // Id 3 is taken, so this entry is refused and does not replace the node that is stored.
    EXPECT_FALSE(fibs.emplace(3, first));
    fibs.erase(7);
    fibs.erase(3);
    // Once erased, id 3 is free again, and it comes out in front of 5 though it was added last.
    EXPECT_TRUE(fibs.emplace(3, first));
    const std::vector<ZTK_RR_FIB_MAP::ENTRY> expected = {{3, first}, {5, first}};
    EXPECT_EQ(fibs.in_order(), expected);
    EXPECT_EQ(fibs.size(), 2u);
    EXPECT_EQ(fibs.find(7), nullptr);
    ASSERT_NE(fibs.find(3), nullptr);
    EXPECT_EQ(*fibs.find(3), first);
}
