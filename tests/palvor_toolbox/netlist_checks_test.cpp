#include "platform/toolbox/cut_equations.h"
#include "platform/toolbox/cut_netlist_checks.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

using testing::HasSubstr;

TEST(NetlistChecks, FindSharedNamesAndConnectionsThatLeaveTheNetlist)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* driver = design.lut("driver");
    CDB_ATOM_NODE* load = design.ff("load", design.out(driver));
    CDB_ATOM_OTERM* output = design.out(load);
    const auto passes = [&] {
        return std::tuple(cut_check_duplicate_atom_names(design.netlist()),
                          cut_check_duplicate_oterm_names(design.netlist()),
                          cut_legality_check_atom_netlist(design.netlist()));
    };
    const CAPTURED_MESSAGES messages;
    EXPECT_EQ(passes(), std::tuple(true, true, true));

    cut_create_duplicate_atom_names(design.netlist());
    EXPECT_EQ(passes(), std::tuple(false, true, true));
    output->set_instance_name(driver->get_instance_name());
    EXPECT_EQ(passes(), std::tuple(false, false, true));
    EXPECT_THAT(messages.text(), HasSubstr("Two outputs are named \"driver\""));

    const auto outsider = design.netlist()->take_node(driver);
    EXPECT_EQ(passes(), std::tuple(true, true, false));
}

TEST(Equations, ShowWhatDrivesEachAtom)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_NODE* gate = design.lut("gate", {design.out(design.ff("a"))}, 0x5555);
    design.out(gate);
    gate->get_input_term_by_type(DB_DATA_A)->set_invert();
    design.tie(true, gate, DB_DATA_B);
    // The bits of a bus are numbered, and a port of one bit is not.
    CDB_ATOM_NODE* memory = design.ram("mem", 2, 1);
    design.tie(false, memory, DB_PORT_A_ADDRESS, 0);
    design.tie(true, memory, DB_PORT_A_ADDRESS, 1);
    design.tie(true, memory, DB_PORT_A_DATA_IN, 0);
    // A mask is in capitals without leading zeros, and an empty one is a digit.
    design.out(design.lut("letters", {design.out(gate)}, 0xF0CA));
    design.out(design.lut("empty", {design.out(gate)}, 0));

    EXPECT_THAT(cut_write_equation_files(compile.facade(), true), testing::EndsWith("/top.fit.eqn"));
    const std::string equations = read_text_file("top.fit.eqn");
    EXPECT_THAT(equations, HasSubstr("gate = lcell_comb(dataa = !a, datab = VCC, mask = 0x5555"));
    EXPECT_THAT(equations, HasSubstr("mem[0] = ram(portadatain = VCC, portaaddr[0] = GND, portaaddr[1] = VCC);"));
    EXPECT_THAT(equations, HasSubstr("letters = lcell_comb(dataa = gate, mask = 0xF0CA);"));
    EXPECT_THAT(equations, HasSubstr("empty = lcell_comb(dataa = gate, mask = 0x0);"));
}

// Most outputs bear their atom's name, which the heading of its equation gives; an output with a name of its own, or
// without one, is written otherwise, in its equation and in its loads'.
TEST(Equations, NameEachOutputByItsOwnName)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* same = design.out(design.lut("same"));
    CDB_ATOM_OTERM* renamed = design.out(design.lut("renamed", {same}));
    renamed->set_instance_name(design.name("other"));
    CDB_ATOM_OTERM* unnamed = design.out(design.lut("unnamed", {renamed}));
    unnamed->set_instance_name(nullptr);
    design.lut("reader", {same, renamed, unnamed});

    ASSERT_FALSE(cut_write_equation_files(compile.facade(), true).empty());
    const std::string equations = read_text_file("top.fit.eqn");
    EXPECT_THAT(equations, HasSubstr("-- same at Unassigned\nsame = lcell_comb("));
    EXPECT_THAT(equations, HasSubstr("-- renamed at Unassigned\nother = lcell_comb(dataa = same,"));
    EXPECT_THAT(equations, HasSubstr("-- unnamed at Unassigned\nunnamed.combout = lcell_comb(dataa = other,"));
    EXPECT_THAT(equations, HasSubstr("reader = lcell_comb(dataa = same, datab = other, datac = unnamed.combout,"));
}

// Each load names its driver, however many other drivers were named in between and wherever their texts were kept.
TEST(Equations, EveryLoadOfAChainNamesItsOwnDriver)
{
    constexpr int k_links = 6000;
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* first = design.out(design.ff("first"));
    CDB_ATOM_OTERM* last = first;
    for (int link = 0; link < k_links; ++link)
        last = design.out(design.lut(fmt::format("link{}", link), {last, first}, 0x8888));

    ASSERT_FALSE(cut_write_equation_files(compile.facade(), true).empty());
    // The atoms come in the netlist's order.
    const std::string equations = read_text_file("top.fit.eqn");
    std::size_t at = equations.find("link0 = lcell_comb(dataa = first, datab = first, mask = 0x8888);");
    for (int link = 1; link < k_links && at != std::string::npos; ++link)
        at = equations.find(
            fmt::format("link{} = lcell_comb(dataa = link{}, datab = first, mask = 0x8888);", link, link - 1), at);
    EXPECT_NE(at, std::string::npos);
}
