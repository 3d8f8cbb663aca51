#include "platform/netlist/cdb_atom_node.h"
#include "platform/power_analyser/pan_utility.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

TEST(Activity, IsCarriedThroughLogicWithinItsClockDomain)
{
    TEST_COMPILE compile;
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* clock = design.input_pin("clk").signal;
    CDB_ATOM_OTERM* other_clock = design.input_pin("other").signal;
    CDB_ATOM_OTERM* a = design.out(design.ff("a", nullptr, clock));
    CDB_ATOM_OTERM* b = design.out(design.ff("b", nullptr, other_clock));
    CDB_ATOM_OTERM* both = design.out(design.lut("and", {b, a}, 0x8888));
    CDB_ATOM_OTERM* differ = design.out(design.lut("xor", {a, b}, 0x6666));
    CDB_ATOM_OTERM* data = design.input_pin("d").signal;

    PAN_UTILITY* analyser = PAN_UTILITY::get_instance();
    analyser->initialize_clock_domain_calculator_for_pdc(compile.facade());
    const std::unique_ptr<PUTIL_SA_DATA> activity = analyser->get_sa_data();

    EXPECT_FLOAT_EQ(activity->get_output_signal_data(both)->static_probability, 0.25f);
    EXPECT_FLOAT_EQ(activity->get_output_signal_data(both)->toggle_rate, 0.125f);
    EXPECT_FLOAT_EQ(activity->get_output_signal_data(differ)->toggle_rate, 0.25f);
    EXPECT_FLOAT_EQ(activity->get_output_signal_data(clock)->toggle_rate, 2);
    EXPECT_EQ(analyser->get_clock_domain_id_for_oterm(differ), 0);
    EXPECT_EQ(analyser->get_clock_domain_id_for_oterm(both), 1);
    EXPECT_EQ(analyser->get_clock_fmax_requirement(differ), 1000);
    EXPECT_EQ(analyser->get_clock_fmax_requirement(data), 0);
}
