#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/netlist/test_netlist.h"

TEST(RapidRecompileFibs, InputsMatchWhenTheySeeTheSameSignal)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.input_pin("a").signal;
    CDB_ATOM_NODE* first = design.lut("first", {a, nullptr, nullptr});
    CDB_ATOM_NODE* second = design.lut("second", {a, nullptr, nullptr});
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
    EXPECT_FALSE(fibs.are_iterms_equivalent(input(first, DB_DATA_A), input(second, DB_DATA_B)));
}

TEST(RapidRecompileFibs, PermutedDataInputsMatchButClocksMustStayOnTheirPort)
{
    TEST_NETLIST previous;
    CDB_ATOM_OTERM* a = previous.input_pin("a").signal;
    CDB_ATOM_OTERM* b = previous.input_pin("b").signal;
    CDB_ATOM_NODE* mapped = previous.lut("x", {a, b});
    CDB_ATOM_NODE* fitted = previous.lut("y", {b, a});
    CDB_ATOM_NODE* same_twice = previous.lut("z", {a, a});
    const ZTK_RR_FIB_MANAGER fibs(nullptr);
    ZTK_RR_FIB_MANAGER::ITERM_MAP map;
    EXPECT_TRUE(fibs.compare_fib_iterms(mapped, fitted, true, &map, nullptr));
    EXPECT_EQ(map.size(), 2u);
    std::string port = "N/A";
    EXPECT_FALSE(fibs.compare_fib_iterms(same_twice, fitted, true, nullptr, &port));
    EXPECT_NE(port, "N/A");

    // A clock is matched by its port alone: the partner must have one.
    CDB_ATOM_OTERM* clock = previous.input_pin("clk").signal;
    CDB_ATOM_NODE* reg = previous.ff("r", a, clock);
    EXPECT_TRUE(fibs.compare_fib_iterms(reg, previous.ff("t", a, clock), true, nullptr, nullptr));
    EXPECT_FALSE(fibs.compare_fib_iterms(reg, previous.ff("u", a), true, nullptr, nullptr));
}
