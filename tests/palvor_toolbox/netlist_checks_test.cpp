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

    EXPECT_THAT(cut_write_equation_files(compile.facade(), true), testing::EndsWith("/top.fit.eqn"));
    EXPECT_THAT(read_text_file("top.fit.eqn"), HasSubstr("gate = lcell_comb(dataa = !a, datab = VCC, mask = 0x5555"));
}
