/*
 * Checks the fitter's timing utility, and at the end its power utility, on a small circuit of
 * tables and registers. The fixture builds the circuit first; a test then sets its assignments,
 * traits or cell identifiers, starts the fitter and works with the utility that the environment
 * holds. Delays reach the timing netlist in two ways: written to one connection at a time, or set
 * on the atoms' inputs and copied over in one call. The usual order is to annotate, analyse and
 * then ask for slacks. A utility reflects the atoms it was built from, so tests that rewire the
 * circuit ask the environment for a utility again before they analyse.
 */
#include "fitter/fitcc/timing/fitcc_pdc_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/timing/tapi_db_manager.h"
#include "platform/timing/tdb_netlist.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>
#include <vector>

namespace {

using SCALING = FITCC_TDC_UTILITY::SCALING_TEMPLATE;

// Register "a" reaches register "z" through two tables, and register "b" through one.
class Timing : public testing::Test {
protected:
    // Assignments, traits and cell identifiers that a test needs must be set before this call,
    // because the utility is created here. The reference points at an object that the environment
    // holds, so it must not be used after delete_tdc_utility_completely().
    FITCC_TDC_UTILITY& start()
    {
        fit.start();
        return *fit.env()->get_tdc_utility_or_create_if_necessary();
    }

    // Of every input, in the order of the atoms and their inputs, after an analysis.
    std::vector<int> analysed_slacks(FITCC_TDC_UTILITY& timing)
    {
        timing.perform_timing_analysis(false);
        std::vector<int> found;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                found.push_back(
                    timing.get_slack_of_connection(atom, input->get_port_type(), input->get_literal_index()));
        return found;
    }

    // The delay of every input, in the order of the atoms and their inputs.
    std::vector<int> carried_delays() const
    {
        std::vector<int> delays;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                delays.push_back(input->get_delay());
        return delays;
    }
    // A delay of its own on every connected input, as the router gives them, and 5 on the others.
    std::vector<int> route() const
    {
        // The addition comes before the value is used, so the first connected input gets 170, the
        // next 240 and so on. No two are equal, which makes a swapped pair visible, and 5 stays
        // below them all, so it still marks the unconnected inputs in the returned list.
        int delay = 100;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            for (CDB_ATOM_ITERM* input : atom->iterms())
                input->set_delay(input->get_source() ? delay += 70 : 5);
        return carried_delays();
    }
    // What the current model keeps of the inputs, put on them.
    std::vector<int> estimated_delays() const
    {
        // This overwrites the delays on the inputs although the method is const. A test that still
        // needs the routed values must read them first or call route() again.
        tapi_get_db_manager()->get_current_timing_manager()->update_iterms(fit.compile.netlist());
        return carried_delays();
    }

    // Members are initialised in the order of their declaration, and each one here uses those
    // above it: the netlist helper needs the fitter, the registers need the clock, and the later
    // atoms need the earlier ones. Reordering them would read members that are not yet built.
    TEST_FITTER fit;
    TEST_NETLIST design{fit.compile.cap()};
    CDB_ATOM_OTERM* clock = design.out(design.lut("clk"));
    CDB_ATOM_NODE* first = design.lut("first", {design.out(design.ff("a", nullptr, clock))});
    CDB_ATOM_NODE* last = design.lut("last", {design.out(first), design.out(design.ff("b", nullptr, clock))});
    CDB_ATOM_NODE* z = design.ff("z", design.out(last), clock);
};

} // namespace

TEST_F(Timing, DelayOnAConnectionComesOffItsSlack)
{
    FITCC_TDC_UTILITY& timing = start();
    timing.perform_timing_analysis(false);
    // Taken before the annotation as the base for the expectations below. The ratio is above 0 at
    // this point because the path from "a", with its extra table, is the worse one.
    const int slack = timing.get_slack_of_connection(last, DB_DATA_B, 0);
    EXPECT_GT(timing.get_slack_ratio_of_connection(last, DB_DATA_B, 0), 0);
    EXPECT_EQ(timing.get_reg_to_reg_tie_breaking_delay(), 300 + 300 + 80);

    // The added 500 outweighs the extra table on the path from "a", so the path through this input
    // becomes the worst. The figure of merit then equals the slack of this input, its ratio falls
    // to 0, and the critical connections are the two on the way from "b" to "z".
    timing.annotate_delay_of_connection(last, DB_DATA_B, 0, 500);
    timing.perform_timing_analysis(false);
    EXPECT_EQ(timing.get_slack_of_connection(last, DB_DATA_B, 0), slack - 500);
    EXPECT_EQ(timing.get_figure_of_merit_from_tan(), slack - 500);
    EXPECT_EQ(timing.get_slack_ratio_of_connection(last, DB_DATA_B, 0), 0);
    EXPECT_THAT(
        timing.get_fmain_tdc()->get_critical_connections(),
        testing::ElementsAre(FMAIN_CONNECTION{last->get_id(), DB_DATA_B}, FMAIN_CONNECTION{z->get_id(), DB_DATA_IN}));

    // Narrowed to one type of output, the answer need not be that of the worst path: the
    // combinational output gives slack - 300 where the worst is slack - 500. The carry output gets
    // 1.0, the ratio that a connection without timing also gets.
    EXPECT_EQ(timing.get_slack_of_connection_from_oterm_type(z, DB_DATA_IN, 0, DB_COMB_OUT), slack - 300);
    EXPECT_EQ(timing.get_slack_ratio_of_connection_from_oterm_type(z, DB_DATA_IN, 0, DB_CARRY_OUT), 1.0);
    // The largest int stands for a connection without a slack, as here for a clock input.
    EXPECT_EQ(timing.get_slack_of_connection(z, DB_CLOCK, 0), 2147483647);
    // One below the lowest delay that is accepted; another test annotates -1000 without an error.
    EXPECT_INTERNAL_ERROR(timing.annotate_delay_of_connection(last, DB_DATA_B, 0, -1001), "FITCC", "MIN_DELAY");
}

// The delays that the inputs carry reach the timing netlist as they would one connection at a time.
TEST_F(Timing, TheInputsDelaysAreAnnotatedAsEachConnectionsOwn)
{
    FITCC_TDC_UTILITY& timing = start();
    // The values are kept in a list beside their inputs, so that the same numbers can be given
    // twice, first by connection and then through the inputs.
    int delay = 100;
    std::vector<std::pair<CDB_ATOM_ITERM*, int>> delays;
    for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
        for (CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                delays.emplace_back(input, delay += 70);
    for (const auto& [input, routed] : delays)
        timing.annotate_delay_of_connection(input->get_my_node(), input->get_port_type(), input->get_literal_index(),
                                            routed);
    // Must be read before the second round of annotation, which writes to the same timing netlist.
    const std::vector<int> one_at_a_time = analysed_slacks(timing);

    for (const auto& [input, routed] : delays)
        input->set_delay(routed);
    // A delay written since is replaced by the one that the input carries.
    timing.annotate_delay_of_connection(last, DB_DATA_B, 0, 0);
    timing.annotate_delays_carried_by_inputs();
    EXPECT_EQ(analysed_slacks(timing), one_at_a_time);

    // The lower limit holds on this way in as well: -1001 raises the same internal error as it
    // does for a single connection.
    last->get_input_term_by_type(DB_DATA_B)->set_delay(-1001);
    EXPECT_INTERNAL_ERROR(timing.annotate_delays_carried_by_inputs(), "FITCC", "MIN_DELAY");
}

// A utility that indexes its edges beside the analysis answers each connection as one that indexed them at once.
TEST_F(Timing, AUtilityIndexedBesideItsAnalysisAnswersAsOneIndexedAtOnce)
{
    // Both utilities go through this same sequence with the same delays, starting again at 170, so
    // a difference in the slacks can come only from how the utility was made.
    const auto slacks_after_analysis = [this](FITCC_TDC_UTILITY& timing) {
        int delay = 100;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            for (CDB_ATOM_ITERM* input : atom->iterms())
                input->set_delay(delay += 70);
        timing.annotate_delays_carried_by_inputs();
        return analysed_slacks(timing);
    };
    fit.start();
    const std::vector<int> beside = slacks_after_analysis(*fit.env()->get_tdc_utility_indexed_beside());
    // Without the deletion the next call could return the existing utility, and the test would
    // compare it with itself.
    fit.env()->delete_tdc_utility_completely();
    const std::vector<int> at_once = slacks_after_analysis(*fit.env()->get_tdc_utility_or_create_if_necessary());

    EXPECT_EQ(beside, at_once);
    // One for each of the registers "a", "b" and "z". An exact count also shows that the data
    // inputs did receive real slacks, so the comparison above is not one of neutral values.
    EXPECT_EQ(std::ranges::count(beside, FITCC_TDC_UTILITY::NEUTRAL_SLACK), 3); // the clock inputs
}

// A utility built for the delays that the inputs carry leaves the connected ones theirs and gives the others the
// default, and its annotation keeps the estimates that a utility built otherwise gives every connected input before
// the default replaces them all.
TEST_F(Timing, TheConnectedInputsKeepTheirDelaysThroughABuildForThem)
{
    // The tied input has no source, so route() gives it 5. That makes it the one input here on
    // which the default of 800 must appear.
    const CDB_ATOM_ITERM* tied = design.tie(true, last, DB_DATA_C);
    fit.start();
    std::vector<int> routed = route();
    fit.env()->get_tdc_utility_indexed_beside();
    // Turns the routed list into the expected one. Connected inputs start at 170, so the value 5
    // can belong only to inputs without a source.
    std::ranges::replace(routed, 5, 800);
    EXPECT_EQ(tied->get_delay(), 800);
    EXPECT_EQ(carried_delays(), routed);
    // Comes after the check of the carried delays because it replaces them with the model's
    // estimates. These must differ from the routed values, or the last expectation would prove
    // little.
    const std::vector<int> kept = estimated_delays();
    EXPECT_NE(kept, routed);

    fit.env()->delete_tdc_utility_completely();
    // Puts the routed delays back, so that the second build starts from the same inputs as the
    // first. This build is expected to overwrite them all with 800, yet to leave the same
    // estimates in the model.
    route();
    fit.env()->get_tdc_utility_or_create_if_necessary();
    EXPECT_THAT(carried_delays(), testing::Each(800));
    EXPECT_EQ(estimated_delays(), kept);
}

// The timing netlist and the annotation made ahead, while other work leaves the atoms be, serve the utility made later
// as its own would; none are made for a few atoms, and those made of other atoms, with other settings or for another
// model are not taken.
TEST_F(Timing, TheTimingMadeAheadServesTheUtilityOfItsOwnAtomsSettingsAndModels)
{
    fit.start();
    route();
    // The reference result, from a utility that makes its own timing netlist and annotation.
    const std::vector<int> at_once = analysed_slacks(*fit.env()->get_tdc_utility_indexed_beside());
    const std::vector<int> estimated = estimated_delays();
    fit.env()->delete_tdc_utility_completely();
    EXPECT_EQ(fit.env()->start_timing_ahead(), nullptr);

    // The estimates are still on the inputs from the call above, so the routed delays have to be
    // set again. They are the same numbers as in the first round, which keeps the slacks
    // comparable.
    const std::vector<int> routed = route();
    const TDC_BUILD_SETTINGS settings = FITCC_TDC_UTILITY::choose_build_settings(*fit.env());
    const CDB_ATOM_NETLIST& atoms = *fit.compile.netlist();
    // Constructed directly because the environment has just declined to prepare anything for so
    // few atoms.
    FITCC_TIMING_AHEAD ahead(atoms, settings, {DAT_DEFAULT_MODEL});
    EXPECT_EQ(analysed_slacks(*fit.env()->get_tdc_utility_indexed_beside(&ahead)), at_once);
    EXPECT_EQ(carried_delays(), routed);
    EXPECT_EQ(estimated_delays(), estimated);

    // A second object is needed for the refusals, since the first has already served a utility.
    FITCC_TIMING_AHEAD other(atoms, settings, {DAT_DEFAULT_MODEL});
    const CDB_ATOM_NETLIST no_atoms;
    // A refused request must not use up the netlist: the matching request further down still has
    // to receive a valid future. The annotation is tried in the same order, with mismatches before
    // the match.
    EXPECT_FALSE(other.take_netlist_if_made_of(no_atoms, settings).valid());
    EXPECT_FALSE(
        other.take_netlist_if_made_of(atoms, {.default_clock_period = 2 * settings.default_clock_period}).valid());
    std::future<std::unique_ptr<TDB_NETLIST>> made = other.take_netlist_if_made_of(atoms, settings);
    ASSERT_TRUE(made.valid());
    // get() waits for the netlist to be finished. Its number of edges is compared with that of the
    // netlist in use, which was built from the same atoms.
    EXPECT_EQ(made.get()->edges().size(), tdc_get_accessories()->get_timing_netlist()->edges().size());
    EXPECT_FALSE(other.get_annotation().take_if_made_of(no_atoms, DAT_DEFAULT_MODEL));
    EXPECT_FALSE(other.get_annotation().take_if_made_of(atoms, DAT_FAST_MODEL));
    EXPECT_TRUE(other.get_annotation().take_if_made_of(atoms, DAT_DEFAULT_MODEL));
}

// The timing netlist knows only the atoms of the moment that it was built: one added since has no connections in it.
TEST_F(Timing, AnAtomAddedAfterTheIndexHasNoTimedConnections)
{
    FITCC_TDC_UTILITY& timing = start();
    timing.perform_timing_analysis(false);
    // The clone is made after the analysis, when the timing netlist already exists, and is then
    // given a real source. Its missing timing is therefore due to its late arrival and not to an
    // open input.
    CDB_ATOM_NODE* copy = last->clone(design.name("last_copy")).release();
    fit.design()->insert_atom(copy, false);
    design.connect(design.out(first), copy, DB_DATA_A);

    // Must pass without an error and without effect. The analysis is not run again, because a
    // utility whose atoms have changed raises an internal error there.
    timing.annotate_delay_of_connection(copy, DB_DATA_A, 0, 500);
    EXPECT_EQ(timing.get_slack_of_connection(copy, DB_DATA_A, 0), 2147483647);
    EXPECT_EQ(timing.get_slack_ratio_of_connection(copy, DB_DATA_A, 0), 1.0);
}

// A pass that asks about connection after connection finds the edges of each as its pin does, in any order of asking.
TEST_F(Timing, ConnectionsAskedInTurnHaveTheEdgesOfTheirPins)
{
    FITCC_TDC_UTILITY& timing = start();
    std::vector<const CDB_ATOM_ITERM*> inputs;
    for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                inputs.push_back(input);
    // The edges are copied into a vector so that two answers can be compared by value. This lookup
    // by pin serves as the reference for the lookup in turn.
    const auto edges_of_pin = [&](const CDB_ATOM_ITERM* input) {
        const auto edges =
            timing.get_edges_of_connection(input->get_my_node(), input->get_any_usage_as(), input->get_literal_index());
        return std::vector<TDB_EDGE*>(edges.begin(), edges.end());
    };
    // Ensures that the comparisons below are not all between empty lists.
    ASSERT_FALSE(edges_of_pin(last->get_input_term_by_type(DB_DATA_B)).empty());
    for (const bool reversed : {false, true}) {
        std::vector<const CDB_ATOM_ITERM*> asked = inputs;
        if (reversed)
            std::ranges::reverse(asked);
        // The position is carried from call to call within one pass and starts again at 0 for the
        // next. In the reversed pass the connections come against the order of the netlist, so a
        // lookup that relied on that order would return the wrong edges.
        std::size_t next = 0;
        for (const CDB_ATOM_ITERM* input : asked) {
            const auto edges = timing.get_edges_of_connection_after(input, next);
            EXPECT_EQ(std::vector<TDB_EDGE*>(edges.begin(), edges.end()), edges_of_pin(input));
        }
    }
}

TEST_F(Timing, SwitchedOffItBuildsNothingAndAnswersNeutrally)
{
    // Has to precede start(). The utility still exists when timing is off: it accepts annotation
    // and analysis, has no timing netlist behind it, and answers with the largest int or a ratio
    // of 1.0.
    fit.compile.assign(ACF_TIMING_DRIVEN_COMPILATION, "OFF");
    FITCC_TDC_UTILITY& timing = start();
    timing.annotate_delay_of_connection(last, DB_DATA_B, 0, 500);
    timing.perform_timing_analysis(false);

    EXPECT_EQ(tdc_get_accessories()->get_timing_netlist(), nullptr);
    EXPECT_EQ(timing.get_slack_of_connection(last, DB_DATA_B, 0), 2147483647);
    EXPECT_EQ(timing.get_slack_ratio_of_connection(last, DB_DATA_B, 0), 1.0);
    EXPECT_EQ(timing.get_longest_path_delay(), 2147483647);
}

TEST_F(Timing, ANegativeDelayIntoADeadEndAddsNothingToTheTieBreaker)
{
    FITCC_TDC_UTILITY& before = start();
    // Cuts the one way into "z", which leaves "last" without a reader. The first utility was built
    // with that connection, so its analysis must report the mismatch.
    fit.design()->disconnect_iterm(z->get_input_term_by_type(DB_DATA_IN));
    EXPECT_INTERNAL_ERROR(before.perform_timing_analysis(false), "FITCC", "tdc_utility_reflects_atom_netlist_exactly");

    // Asks the environment again instead of going on with the first reference, which belongs to
    // the circuit before the cut.
    FITCC_TDC_UTILITY& timing = *fit.env()->get_tdc_utility_or_create_if_necessary();
    // The lowest delay accepted, on both inputs of the dead end. No register is reached from
    // there, so the tie breaker must stay at 0 and not turn negative.
    timing.annotate_delay_of_connection(last, DB_DATA_A, 0, -1000);
    timing.annotate_delay_of_connection(last, DB_DATA_B, 0, -1000);
    timing.perform_timing_analysis(false);
    EXPECT_EQ(timing.get_reg_to_reg_tie_breaking_delay(), 0);
}

TEST_F(Timing, BothCornersAreAnnotatedWithTheSlowOneLast)
{
    fit.compile.assign(ACF_MULTICORNER_OPTIMIZATION, "ON");
    FITCC_TDC_UTILITY& timing = start();
    // The slow model has to be the one left active, so the inputs carry its 800 until the model is
    // switched. The fast model then puts 126 on the same input.
    EXPECT_EQ(tapi_get_db_manager()->get_current_timing_manager()->get_model(), DAT_DEFAULT_MODEL);
    EXPECT_EQ(last->get_input_term_by_type(DB_DATA_A)->get_delay(), 800);

    SCALING scaling;
    ASSERT_TRUE(timing.calculate_cell_delay_scaling_factors(last, DB_DATA_A, DB_COMB_OUT, 0, &scaling));
    EXPECT_EQ(scaling.transitions[SCALING::RISE_TO_RISE], (SCALING::SCALES{1, 0.6f, 1, 0.6f}));
    // A pair of ports without a cell delay returns false and leaves a uniform scaling of 1, not
    // the factors of the call before.
    EXPECT_FALSE(timing.calculate_cell_delay_scaling_factors(last, DB_IN_CLOCK, DB_COMB_OUT, 0, &scaling));
    EXPECT_EQ(scaling, SCALING::uniform(1));

    FITCC_TDC_UTILITY::switch_annotated_timing_model(fit.env(), DAT_FAST_MODEL);
    EXPECT_TRUE(fit.compile.chip()->get_min_delays_annotated());
    EXPECT_EQ(last->get_input_term_by_type(DB_DATA_A)->get_delay(), 126);
}

TEST_F(Timing, ScalingFactorsWidenTheEnvelopeThatARegisterShares)
{
    FITCC_TDC_UTILITY& timing = start();
    SCALING scaling = SCALING::uniform(1);
    // Empty delays are accepted but add nothing to the envelope, so the uncertain factors are
    // still unavailable on the next line. The order matters, as the utility gathers the factors of
    // later calls.
    EXPECT_TRUE(timing.calculate_scaling_factors_based_on_delays({}, {}, last, &scaling));
    EXPECT_FALSE(timing.calculate_uncertain_cell_delay_scaling_factors(nullptr, &scaling));

    // The expected factors for rise to fall match 300 / 250 = 1.2 and 100 / 250 = 0.4.
    timing.calculate_scaling_factors_based_on_delays({100, 100, 100, 100}, {.rr = 200, .rf = 300, .fr = 250, .ff = 100},
                                                     last, &scaling);
    EXPECT_EQ(scaling.transitions[SCALING::RISE_TO_FALL], (SCALING::SCALES{1.2f, 0.4f, 1.2f, 0.4f}));
    timing.calculate_scaling_factors_based_on_delays({10, 10, 10, 10}, {100, 100, 100, 100}, design.ram("ram", 1, 1),
                                                     &scaling);

    // The register gets the envelope of the logic cell alone; the much smaller factor of the
    // memory, 10 / 100 = 0.1, must not reach it. Without an atom the envelope spans both, so 0.1
    // appears there.
    ASSERT_TRUE(timing.calculate_uncertain_cell_delay_scaling_factors(z, &scaling));
    const SCALING::SCALES of_logic{0.4f, 0.4f, 1.2f, 0.4f};
    EXPECT_EQ(scaling, (SCALING{{of_logic, of_logic, {}, {}}, false}));
    timing.calculate_uncertain_cell_delay_scaling_factors(nullptr, &scaling);
    EXPECT_EQ(scaling.transitions[SCALING::FALL_TO_FALL].min_delay_low, 0.1f);
}

TEST_F(Timing, StructuredAsicCellsFallBackToTheirOwnModel)
{
    fit.compile.assign(ACF_MULTICORNER_OPTIMIZATION, "ON");
    // The identifiers are set before start(), so that they are in place when the utility is built.
    // One table and one register are marked, to cover both kinds of cell.
    last->set(CGA_INT_CELL_ID, 1);
    z->set(CGA_INT_CELL_ID, 2);
    FITCC_TDC_UTILITY& timing = start();

    for (const auto& [atom, port] : {std::pair(last, DB_DATA_A), {z, DB_DATA_IN}}) {
        SCALING scaling;
        ASSERT_TRUE(timing.calculate_merrow_cell_delay_scaling_factors(atom, atom->get_input_term_by_type(port),
                                                                       design.out(atom), &scaling));
        EXPECT_EQ(scaling.transitions[SCALING::FALL_TO_RISE], (SCALING::SCALES{1, 0.5f, 1, 0.5f}));
    }
    // Both start at 0, so a call that wrote nothing would fail the check. The two expected values
    // differ, which also catches rise and fall being exchanged.
    int rise = 0, fall = 0;
    timing.get_merrow_clock_delays(z->get_input_term_by_type(DB_CLOCK), &rise, &fall);
    EXPECT_EQ(std::pair(rise, fall), std::pair(380, 400));
}

TEST_F(Timing, OnlyChangedAtomsAreAnnotatedAgainWhereThePeripheryIsPlacedFirst)
{
    fit.device.set_traits(
        {DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION, DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT});
    start();
    fit.design()->swap_iterms_connected_to_ports(last, DB_DATA_A, DB_DATA_D);
    // Capturing begins after the first build and the swap, so the line that is looked for must
    // come from the second request for the utility.
    const CAPTURED_DEBUG debug;
    fit.env()->get_tdc_utility_or_create_if_necessary()->perform_timing_analysis(false);

    EXPECT_TRUE(debug.has("Initializing DAT (idat=1, mode=1, model=0)..."));
    // The signal from "first" now enters at port D. A ratio of 0 there shows that the worst path
    // followed the swap.
    EXPECT_EQ(fit.env()->get_tdc_utility_ptr()->get_slack_ratio_of_connection(last, DB_DATA_D, 0), 0);
}

TEST_F(Timing, EachPowerEffortLoadsItsOwnDataAndReloadsAfterAChange)
{
    fit.compile.assign(ACF_POWER_OPTIMIZATION, "EXTRA_EFFORT");
    start();
    FITCC_PDC_UTILITY power;
    // Clock domains alone do not count as signal activity, so the data is not yet reported as
    // matching the netlist.
    power.load_clock_domain_data();
    EXPECT_FALSE(power.sa_data_reflects_atom_netlist_exactly());

    power.load_signal_activity_data();
    EXPECT_EQ(power.get_toggle_rate(design.out(last)), 0.25f);
    EXPECT_EQ(power.get_clock_domain_id(design.out(last)), 0);
    fit.design()->disconnect_iterm(last->get_input_term_by_type(DB_DATA_B));
    // The utility is told of the change before it loads again. With one of its two inputs gone,
    // the table's toggle rate drops from 0.25 to 0.125.
    power.indicate_atom_netlist_is_modified();
    power.load_signal_activity_data();
    EXPECT_EQ(power.get_toggle_rate(design.out(last)), 0.125f);
}
