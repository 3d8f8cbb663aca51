#include "fitcore/test_run.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/dyn_loader.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/placement/csyn_expert_interface.h"
#include "support/netlist/test_netlist.h"

namespace {

// Register "hot" feeds four tables, each into a register of its own; the path through "t0" is late. Register "cold"
// feeds two tables with time to spare.
class PhysicalSynthesis : public testing::Test {
protected:
    PhysicalSynthesis()
    {
        for (const char* name : {"t0", "t1", "t2", "t3"})
            loads.push_back(design.lut(name, {design.out(hot)}));
        for (CDB_ATOM_NODE* load : loads)
            design.ff(load->get_string_hpath() + "_q", design.out(load), clock);
        for (const char* name : {"c0", "c1"})
            design.ff(std::string(name) + "_q", design.out(design.lut(name, {design.out(cold)})), clock);
    }

    // The fitter's own way to the expert: the library bound by name.
    static CSYN_EXPERT_INTERFACE* expert() { return FITCC_ENV::get_env()->get_fsyn_expert(); }

    // What the netlist is, as "driver>load" for every table of "hot".
    std::vector<std::string> drivers_of_loads() const
    {
        std::vector<std::string> drivers;
        for (const CDB_ATOM_NODE* load : loads)
            drivers.push_back(load->get_source_node(DB_DATA_A)->get_string_hpath() + ">" + load->get_string_hpath());
        return drivers;
    }

    // Makes the path through "t0" miss its clock, so that "hot" is the worst register.
    static void make_t0_late(const CDB_ATOM_NODE* t0)
    {
        FITCC_TDC_UTILITY* timing = FITCC_ENV::get_env()->get_tdc_utility_or_create_if_necessary();
        timing->annotate_delay_of_connection(t0, DB_DATA_A, 0, k_late_delay);
        timing->perform_timing_analysis(false);
    }

    static constexpr int k_late_delay = 100000;

    TEST_RUN fit;
    TEST_NETLIST design{fit.compile.cap()};
    CDB_ATOM_OTERM* clock = design.out(design.lut("clk"));
    CDB_ATOM_NODE* hot = design.ff("hot", design.out(design.lut("d_hot")), clock);
    CDB_ATOM_NODE* cold = design.ff("cold", design.out(design.lut("d_cold")), clock);
    std::vector<CDB_ATOM_NODE*> loads;
};

} // namespace

TEST_F(PhysicalSynthesis, AfterAFitTheWorstRegisterGetsACopyThatThenIsPlacedAndRouted)
{
    const std::size_t atoms_before = fit.compile.netlist()->size();
    bool did_duplicate = false;
    fit.family.on_preparation = [&] {
        make_t0_late(loads[0]);
        did_duplicate = expert()->run_step(CSYN_STEP_AFTER_FIT);
        return true;
    };
    ASSERT_TRUE(fit.run());

    ASSERT_TRUE(did_duplicate);
    EXPECT_EQ(fit.compile.netlist()->size(), atoms_before + 1);
    // Unplaced loads keep their order: the original keeps the first half.
    EXPECT_THAT(drivers_of_loads(), testing::ElementsAre("hot>t0", "hot>t1", "hot~fsyn_dup>t2", "hot~fsyn_dup>t3"));
    const CDB_ATOM_NODE* copy = loads[3]->get_source_node(DB_DATA_A);
    EXPECT_EQ(copy->get_source_node(DB_DATA_IN), hot->get_source_node(DB_DATA_IN));
    EXPECT_EQ(copy->get_source_node(DB_CLOCK), hot->get_source_node(DB_CLOCK));
    EXPECT_EQ(fit.live_env()->get_design()->get_cdb_atom_node(copy->get_id()), copy);
    EXPECT_NE(fit.site_of(copy), "");
    EXPECT_EQ(fit.site_of(cold).empty(), false);
    EXPECT_EQ(cold->get_preferred_oterm()->get_number_of_fanout(), 2);
}

TEST_F(PhysicalSynthesis, WithoutAFailingLoadOrTimingNothingIsCopied)
{
    const std::size_t atoms_before = fit.compile.netlist()->size();
    for (const bool timing_driven : {true, false}) {
        fit.compile.assign(ACF_TIMING_DRIVEN_COMPILATION, timing_driven ? "NORMAL_COMPILATION" : "OFF");
        bool did_duplicate = true;
        fit.family.on_preparation = [&] {
            if (!timing_driven)
                make_t0_late(loads[0]);
            did_duplicate = expert()->run_step(CSYN_STEP_AFTER_FIT);
            return true;
        };
        ASSERT_TRUE(fit.run());
        EXPECT_FALSE(did_duplicate) << timing_driven;
        EXPECT_EQ(fit.compile.netlist()->size(), atoms_before);
    }
}

// The late steps come after routing, where a copy would have no wires: the routed netlist stays as it is.
TEST_F(PhysicalSynthesis, TheLateStepsThatTheSwitchesAskForLeaveTheRoutedNetlist)
{
    const std::size_t atoms_before = fit.compile.netlist()->size();
    fit.after_routing = [&] { make_t0_late(loads[0]); };
    SCOPED_SWITCH very_late("very_late_fsyn");
    SCOPED_SWITCH annotate("fsyn_annotate_delays");
    ASSERT_TRUE(fit.run());

    EXPECT_FALSE(fit.messages.has(171190));
    EXPECT_EQ(fit.compile.netlist()->size(), atoms_before);
    EXPECT_THAT(drivers_of_loads(), testing::Each(testing::StartsWith("hot>")));
}
