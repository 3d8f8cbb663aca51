/*
 * The tests drive the incremental-compile utility that a started test fitter keeps in its
 * environment. Many of them work on the one set of routing constraints that the process holds: a
 * helper parses text into such a set and installs it, the utility changes, saves or drops it, and
 * the checks then look at the process's pointer again. Along that path the order counts, since a
 * set is emptied after its copy for a retry is saved and is read back from that copy before the
 * next attempt. The others check the answers given before preparation, the choice of netlist, the
 * clearing of placement and routing, and delay budgets.
 */
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_rr_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/environment.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/fitter/test_fitter.h"

#include <filesystem>

using testing::ElementsAre;

namespace {

// The utility belongs to the environment, so callers do not delete it. The tests ask for it after
// start().
FITCC_INCREMENTAL_UTILITY* incremental(const TEST_FITTER& fit)
{
    return fit.env()->get_netlist_reuse_utility();
}

// Parses the text into a new wrapper and makes that the process's set, which the utility then
// finds without being handed it. The returned pointer is a second view of the same object: it
// dangles once the set is deleted, so tests that go on after that fetch the process's pointer
// again.
RCF_INTERFACE_WRAPPER* make_process_rcf(const std::string& text)
{
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_rcf_wrapper_factory();
    // An ASSERT would not compile here, since it returns without a value. After a parse error the
    // function therefore goes on and still installs the wrapper, with the parser's message in the
    // test's output.
    EXPECT_TRUE(rcf->read_text(text, "test.rcf", false, false)) << rcf->get_error();
    rcf_drl_set_rcf_wrapper_ptr(rcf);
    return rcf;
}

// No preparation runs here, so the helpers behind these questions do not exist. Steps with nothing
// to do report success, as a false would mean failure, while questions about preserved routing or
// fan-out get the answer for a compile without history.
TEST(IncrementalUtility, AnswersForTheUtilitiesThatThePreparationHasNotMadeYet)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* lut = fit.add_lut("lut");
    CDB_ATOM_ITERM* input = TEST_FITTER::connect(fit.add_lut("source"), lut, DB_DATA_A);
    fit.start();
    FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    EXPECT_FALSE(utility->is_empty_flow_enabled());
    EXPECT_TRUE(utility->has_locked_nodes());
    EXPECT_TRUE(utility->determine_hide_set(nullptr));
    EXPECT_TRUE(utility->hide_locked_nodes(nullptr));
    EXPECT_TRUE(utility->show_locked_nodes(true, false));
    EXPECT_TRUE(utility->filter_re_rcf(nullptr));
    EXPECT_TRUE(utility->cache_postfit_gids());
    // Both overloads, by output terminal and by name, have to agree that nothing speaks against a
    // match.
    EXPECT_TRUE(utility->does_clock_routing_match_previous_compile(lut->get_preferred_oterm(), 7));
    EXPECT_TRUE(utility->does_clock_routing_match_previous_compile(std::string("lut"), 7));
    EXPECT_EQ(utility->get_rcf_row_clock_capacity_reduction(1, 1), 0);
    EXPECT_FALSE(utility->partition_preserves_routing(0));
    EXPECT_FALSE(utility->has_postfit_fanout(lut->get_preferred_oterm()));
    EXPECT_EQ(utility->get_raw_rcf(), nullptr);
    EXPECT_FALSE(utility->has_routing_constraints(input));
    // The sentinel stands for an unknown slack and is expected for either value of the flag, so
    // callers must compare against it before they calculate with the result.
    EXPECT_EQ(utility->get_previous_compilation_slack(input, false), AMM_ITERM_INFO::k_no_value_slack);
    EXPECT_EQ(utility->get_previous_compilation_slack(input, true), AMM_ITERM_INFO::k_no_value_slack);
}

// 91 constrained nets of 100 are too few and 100 of 100 are enough, so the limit lies between
// them. No nets at all gives false, although zero of zero could also be read as all of them.
TEST(IncrementalUtility, RunsIncrementalDelayAnnotationAboveTheShareOfConstrainedNets)
{
    const struct {
        int nets;
        int constrained;
        bool should_run;
    } cases[] = {{100, 91, false}, {100, 100, true}, {0, 0, false}};
    TEST_FITTER fit;
    fit.start();
    for (const auto& c : cases) {
        // One fitter serves all the cases because each call replaces the counts of the case
        // before.
        incremental(fit)->set_constrained_route_stats(c.nets, c.constrained);
        EXPECT_EQ(incremental(fit)->should_run_incremental_dat(), c.should_run) << c.constrained << "/" << c.nets;
    }
    // The setter takes a negative count without complaint; the check sits in the question that
    // uses it, so the internal error is expected there.
    incremental(fit)->set_constrained_route_stats(-1, 0);
    EXPECT_INTERNAL_ERROR(incremental(fit)->should_run_incremental_dat(), "FITCC", "m_num_nets >= 0");
}

// With the switch on, brackwen alone changes from the post-fit netlist to the other one. The ECO
// flag outweighs the switch: brackwen and ECO together still give true with "on". With neither
// flag the answer is false even when the switch is off.
TEST(IncrementalUtility, SpareRoutingWorksOnThePostFitNetlistUnlessTheSwitchSaysOtherwise)
{
    const struct {
        bool brackwen;
        bool eco;
        const char* post_synthesis_switch;
        bool uses_post_fit;
    } cases[] = {
        {true, false, "off", true}, {true, false, "on", false},   {true, true, "on", true},
        {false, true, "off", true}, {false, false, "off", false},
    };
    for (const auto& c : cases) {
        TEST_FITTER fit;
        // The switch is declared ahead of the utility, so it is in force while the utility is made
        // and asked, and it goes out of scope at the end of each round.
        SCOPED_SWITCH post_synthesis("brackwen_use_post_syn_netlist", c.post_synthesis_switch);
        fit.compile.facade()->set_brackwen(c.brackwen);
        fit.compile.facade()->set_fitter_eco(c.eco);
        // This utility is the test's own, built on what start() returns, and not the one in the
        // environment. Both flags are set before that point.
        const FITCC_INCREMENTAL_UTILITY utility(fit.start());
        EXPECT_EQ(utility.using_post_fit_netlists(), c.uses_post_fit) << c.brackwen << c.eco;
    }
}

// The question is asked from both sides: the register is fed by the PLL, while the PLL's own
// output ends at a register and so feeds no PLL. The unconnected register shows that a PLL
// somewhere in the design is not enough.
TEST(IncrementalUtility, APllFeedsTheAtomThroughItsClockOutputOnly)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* pll = fit.add_atom("pll", "pll");
    CDB_ATOM_NODE* reg = fit.add_register("reg");
    CDB_ATOM_NODE* other = fit.add_register("other");
    fit.start();
    // The connection is made after start(), so the answer has to come from the terminals as they
    // are now.
    CDB_ATOM_OTERM* clock = pll->create_output_term(DB_EXT_CLOCK_OUT);
    clock->insert_fanout(reg->create_input_term(DB_CLOCK));
    EXPECT_TRUE(incremental(fit)->is_atom_fed_by_pll(reg));
    EXPECT_FALSE(incremental(fit)->is_atom_fed_by_pll(other));
    EXPECT_FALSE(incremental(fit)->does_oterm_feed_pll(clock));
    EXPECT_INTERNAL_ERROR(incremental(fit)->is_atom_fed_by_pll(nullptr), "FITCC", "atom_node != 0");
}

// An empty text still installs a wrapper, so the process's pointer is set before the first call.
// That call returns false and takes the wrapper away, which is why the pointer from the helper is
// not kept here.
TEST(IncrementalUtility, AnEmptySetOfConstraintsNeverStaysBehind)
{
    TEST_FITTER fit;
    fit.start();
    make_process_rcf("");
    EXPECT_FALSE(incremental(fit)->re_to_rcf());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
    EXPECT_FALSE(incremental(fit)->has_routing_constraints());

    // Without a routing netlist nothing is made, whatever the compile.
    EXPECT_FALSE(incremental(fit)->re_to_rcf());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
}

// This is the counterpart of the empty set: one net is enough for a true result, and the
// comparison of pointers shows that the same object stays installed and is not rebuilt.
TEST(IncrementalUtility, KeepsTheProcessConstraintsAndHasThemCountedWhileTheyHoldANet)
{
    TEST_FITTER fit;
    fit.start();
    RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("net \"a\"\n  dest *\nend\n");
    EXPECT_TRUE(incremental(fit)->re_to_rcf());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), rcf);
    EXPECT_TRUE(incremental(fit)->has_routing_constraints());
    // The environment's end takes them along.
    fit.stop();
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
}

// The call that keeps locations comes first, because after the other one the table would have no
// location left to lose. Both runs use the same placed atom.
TEST(IncrementalUtility, ForgettingTheRoutingKeepsTheLocationsWhenAsked)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* lut = fit.add_lut("lut");
    fit.start();
    const DEV_ELEMENT_ENUM element = lut->get_default_dev_element();
    // Any block at this coordinate that suits the atom will do, so the first is taken; front()
    // needs the test device to have one there.
    lut->set_location(element, fit.device.place().get_blocks_at_coordinate(element, 1, 1).front());
    ASSERT_TRUE(lut->is_placed());
    incremental(fit)->clear_re_network(true);
    EXPECT_TRUE(lut->is_placed());
    EXPECT_FALSE(fit.compile.chip()->get_re_netlist()->has_nodes());
    incremental(fit)->clear_re_network(false);
    EXPECT_FALSE(lut->is_placed());
}

// The copy follows the process's set through three states: saved while a set is there, read back
// after the set is deleted, and removed by a save without a set.
TEST(IncrementalUtility, TheRetryCopyHoldsWhatTheLatestAttemptWasHanded)
{
    TEST_FITTER fit;
    fit.start();
    // The copy's name is the database folder's full path with ".retry" added, so it lies beside
    // the folder and not in it. The manager adds its own file ending.
    const std::string retry = FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".retry";
    RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("net \"a\"\n  dest *\nend\n");
    EXPECT_TRUE(incremental(fit)->save_rcf_for_retry());
    EXPECT_TRUE(RCF_DB_MANAGER::exists_pdb(retry));

    // A set that is there already stays.
    EXPECT_TRUE(incremental(fit)->load_rcf_for_retry());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), rcf);

    // From here on rcf dangles, so the checks below go through the process's pointer. The load now
    // has to read the file, since no set is installed.
    rcf_drl_rcf_wrapper_delete(rcf);
    EXPECT_TRUE(incremental(fit)->load_rcf_for_retry());
    ASSERT_NE(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
    EXPECT_NE(rcf_drl_get_rcf_wrapper_ptr()->get_signal_constraint("a"), nullptr);

    // Without a set the old copy goes, so that a later retry finds nothing.
    rcf_drl_rcf_wrapper_delete(rcf_drl_get_rcf_wrapper_ptr());
    // Saving nothing and loading nothing both return true. The result only says that no step
    // failed, so a caller has to look at the pointer to learn whether there is a set.
    EXPECT_TRUE(incremental(fit)->save_rcf_for_retry());
    EXPECT_FALSE(RCF_DB_MANAGER::exists_pdb(retry));
    EXPECT_TRUE(incremental(fit)->load_rcf_for_retry());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
}

// The router's reading empties the set that the copy for a retry was written from, which stays the process's own; a
// later attempt reads the copy back in its place. A set without such a copy keeps its nets.
TEST(IncrementalUtility, TheSetThatTheRouterReadIsEmptiedAndAnotherAttemptReadsItsCopyBack)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("net \"a\"\n  dest *\nend\n");
    // Nothing has been saved yet, so this first release must leave the count at 1.
    utility->release_rcf_once_read_by_router();
    EXPECT_EQ(rcf->get_num_constraints(), 1U);

    ASSERT_TRUE(utility->save_rcf_for_retry());
    // With the copy on disk the same call takes the count from 1 to 0, but the object stays
    // installed. Holders of the pointer can go on using it, though they find no nets.
    utility->release_rcf_once_read_by_router();
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), rcf);
    EXPECT_EQ(rcf->get_num_constraints(), 0U);

    // After this call the test no longer uses rcf and asks for the process's pointer, since the
    // set read back need not be the same object.
    ASSERT_TRUE(utility->restore_rcf_released_by_router());
    const RCF_INTERFACE_WRAPPER* restored = rcf_drl_get_rcf_wrapper_ptr();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->get_signal_constraint("a"), nullptr);
    // Restored once: the next attempt takes the set as it stands.
    EXPECT_TRUE(utility->restore_rcf_released_by_router());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), restored);
    rcf_drl_rcf_wrapper_delete(rcf_drl_get_rcf_wrapper_ptr());
}

// Before the engine the set keeps its nets alone, in their order, while its copy for a retry, the database of the
// whole set, is written beside the engine; another attempt reads the whole copy back.
TEST(IncrementalUtility, TheEngineGetsTheNetsOfTheSetAloneAndAnotherAttemptTheWholeCopy)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    // The set starts empty because the text below also holds place records and is read with the
    // third argument true, where the helper passes false.
    RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("");
    const std::string text = "place \"a\" 7\nplace \"b\" 9\n"
                             "net \"a\"\n  dest \"b\" DATAA\nend\nnet \"b\"\n  dest *\nend\n";
    ASSERT_TRUE(rcf->read_text(text, "test.rcf", true, false));
    // The copy has to be taken before the trimming, which changes the installed object itself. It
    // later serves as the measure for the file that was written.
    const RCF_INTERFACE_WRAPPER whole(*rcf);
    utility->save_rcf_for_retry_and_trim_for_engine();
    // Of two place records and two nets the two nets remain, with "a" still in front.
    ASSERT_EQ(rcf->get_num_constraints(), 2U);
    EXPECT_EQ(rcf->get_signal_constraints().front()->get_name(), "a");
    EXPECT_TRUE(rcf->get_placement_records().empty());

    // The copy is written while the engine would be running, so the file may be incomplete until
    // this call returns. Reading it earlier would compare a partial file.
    utility->finish_rcf_for_retry();
    const std::string retry = FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".retry";
    const std::string written_whole = FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".whole";
    // The same manager writes the untouched copy under a second name, so equal file contents show
    // that the trimming did not reach the copy for the retry.
    ASSERT_TRUE(RCF_DB_MANAGER::save_scratch_pdb(written_whole, &whole));
    EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(retry)),
              read_text_file(RCF_DB_MANAGER::get_file_name(written_whole)));

    ASSERT_TRUE(utility->restore_rcf_released_by_router());
    const RCF_INTERFACE_WRAPPER* restored = rcf_drl_get_rcf_wrapper_ptr();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->get_signal_constraint("a"), nullptr);
    // The location 7 had been trimmed from the installed set, so it can only have come back from
    // the file.
    EXPECT_EQ(restored->get_recorded_location("a"), 7U);
    rcf_drl_rcf_wrapper_delete(rcf_drl_get_rcf_wrapper_ptr());
}

// A copy that cannot be written says so, and the set stays whole for another attempt, as the router leaves it then.
TEST(IncrementalUtility, ACopyForARetryThatCannotBeWrittenLeavesTheSetWhole)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("");
    ASSERT_TRUE(rcf->read_text("place \"a\" 7\nnet \"a\"\n  dest *\nend\n", "test.rcf", true, false));
    // A folder that is not empty where the copy would go can be neither removed nor replaced.
    const std::string retry = RCF_DB_MANAGER::get_file_name(FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".retry");
    std::filesystem::create_directories(retry + "/in_the_way");
    // The call returns nothing, so a failed write shows only in the posted message and in what the
    // set still holds.
    utility->save_rcf_for_retry_and_trim_for_engine();
    // A release normally empties the set. Here it must not, because without a written copy the
    // location and the net would be lost for good.
    utility->release_rcf_once_read_by_router();
    EXPECT_EQ(rcf->get_recorded_location("a"), 7U);
    EXPECT_NE(rcf->get_signal_constraint("a"), nullptr);
    ASSERT_FALSE(fit.messages.all().empty());
    EXPECT_THAT(fit.messages.all().back()->get_text(), testing::HasSubstr(".retry.rcfdb"));

    // Another attempt takes the set as it stands.
    ASSERT_TRUE(utility->restore_rcf_released_by_router());
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), rcf);
    // The folder would otherwise stay in the way of any later copy under the same name.
    std::filesystem::remove_all(retry);
}

// A copy that cannot be read back ends the attempt, which would route without the constraints otherwise.
TEST(IncrementalUtility, AnAttemptWhoseEmptiedSetCannotBeReadBackFails)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    make_process_rcf("net \"a\"\n  dest *\nend\n");
    ASSERT_TRUE(utility->save_rcf_for_retry());
    utility->release_rcf_once_read_by_router();
    // The set is already emptied, so removing the file takes the last place where the net was
    // still recorded.
    ASSERT_TRUE(RCF_DB_MANAGER::remove_pdb(FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".retry"));
    // A plain load without a copy counts as success, but here a set was released and is owed back,
    // so the missing file is a failure.
    EXPECT_FALSE(utility->restore_rcf_released_by_router());
    // The emptied set does not stay installed either, so nobody can mistake it for a design
    // without constraints.
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
    ASSERT_FALSE(fit.messages.all().empty());
    EXPECT_THAT(fit.messages.all().back()->get_text(), testing::HasSubstr(".retry.rcfdb is missing"));
}

// The first call has no set to work on and must still succeed. The second has a destination with a
// named port, and comparing the whole text before and after catches a change to any part of it.
TEST(IncrementalUtility, PortNamesAreAdjustedOnlyInFamiliesThatRenameRoutingPorts)
{
    TEST_FITTER fit;
    fit.start();
    EXPECT_TRUE(incremental(fit)->adjust_rcf_port_names());
    const RCF_INTERFACE_WRAPPER* rcf = make_process_rcf("net \"a\"\n  dest \"b\" DATAA\nend\n");
    const std::string before = rcf->to_text(false, nullptr, nullptr);
    EXPECT_TRUE(incremental(fit)->adjust_rcf_port_names());
    EXPECT_EQ(rcf->to_text(false, nullptr, nullptr), before);
}

// Preparation makes the helpers once. A second call meets the first helper already in place and
// raises an internal error, so a caller must not repeat it on the same utility.
TEST(IncrementalUtility, APreparedUtilityOwnsItsPartitionAndRapidRecompileUtilities)
{
    TEST_FITTER fit;
    CDB_ATOM_ITERM* input = TEST_FITTER::connect(fit.add_lut("source"), fit.add_lut("lut"), DB_DATA_A);
    fit.start();
    const FITCC_INCREMENTAL_UTILITY* utility = incremental(fit);
    EXPECT_TRUE(incremental(fit)->prepare_postfit_nodes_for_refit());
    ASSERT_NE(utility->get_zic_util(), nullptr);
    ASSERT_NE(utility->get_rr_util(), nullptr);
    // The toolkit's switch of the empty-partition flow is on, but a compile without partitions cannot run it.
    ASSERT_NE(utility->get_empty_util(), nullptr);
    EXPECT_FALSE(incremental(fit)->is_empty_flow_enabled());
    EXPECT_INTERNAL_ERROR(incremental(fit)->prepare_postfit_nodes_for_refit(), "FITCC", "m_zic_util == NULL");

    incremental(fit)->save_connection_delay_budgets(input, 0.5F, 2.0F);
    // The second pair is larger in both values and replaces neither: the minimum stays 0.5 and the
    // maximum 2.0.
    incremental(fit)->save_connection_delay_budgets(input, 1.0F, 3.0F);
    EXPECT_EQ(utility->get_rr_util()->get_min_delay_budgets().at(input), 0.5F);
    EXPECT_EQ(utility->get_rr_util()->get_max_delay_budgets().at(input), 2.0F);
    // After clearing, the same pair of 1.0 and 3.0 is accepted, which shows that the earlier entry
    // and not the values had kept it out.
    incremental(fit)->clear_saved_connection_delay_budgets();
    incremental(fit)->save_connection_delay_budgets(input, 1.0F, 3.0F);
    EXPECT_EQ(utility->get_rr_util()->get_min_delay_budgets().at(input), 1.0F);
}

} // namespace
