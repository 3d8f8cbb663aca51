/*
 * Runs whole fits with a scripted engine and checks the steps taken, the errors posted and the
 * faults that the post-fit check finds. A test sets the engine's status codes in answers and may
 * hook into the run through on_preparation, after_placement and after_routing, mostly to spoil a
 * result just before it is checked. The run adds the name of each step to family.steps, which a
 * test empties itself when it wants to look at one run alone. The later tests repeat the check on
 * a design large enough for its parts to run in parallel and expect the same fault to be told.
 */
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitcore/test_run.h"
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_brackwen.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "platform/base/message.h"
#include "platform/base/regtest_values.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <cstdio>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A pin that is assigned, a look-up table in a region, and the register that it feeds.
struct SMALL_DESIGN : TEST_RUN {
    // The atoms below are member initializers, so they exist before this body runs and can be
    // connected and assigned here.
    explicit SMALL_DESIGN(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL, const TEST_DEVICE_OPTIONS& options = {})
        : TEST_RUN(WITH_FABRIC, family, options)
    {
        connect(lut, reg, DB_DATA_IN);
        compile.assign(ACF_LOCATION, "PIN_P3", "clk");
        // The region spans columns 4 to 5 and rows 2 to 4. Later tests rely on this: X4_Y2 is
        // inside, and X4_Y5 is one row too high.
        add_region("core", "X4_Y2_X5_Y4");
        // The member is the hierarchy path "core", which takes in core|sum but neither the
        // register nor the pad.
        add_member("core", "core");
    }

    CDB_ATOM_NODE* pad = add_pad("clk");
    CDB_ATOM_NODE* lut = add_lut("core|sum");
    CDB_ATOM_NODE* reg = add_register("state");
};

TEST(FitterRun, FitsWithinTheAssignmentsAndTakesItsStepsInOrder)
{
    SCOPED_SWITCH regtest("regtest_mode");
    // Has to be requested before the run that records it. The preparation status read at the end
    // is not requested and comes back empty.
    tst_request_value(TST_GENERAL_SECTION, "ZFIT_VPR_STATUS");
    SMALL_DESIGN fit;
    fit.move_to(fit.reg, "FF_X9_Y5_N1"); // left by an earlier fit

    ASSERT_TRUE(fit.run());
    EXPECT_EQ(fit.family.steps, "fix prepare engine post check rules cleanup");
    EXPECT_THAT(fit.messages.numbers(), testing::IsSupersetOf({171004, 171121, 11218}));
    EXPECT_THAT(fit.errors(), IsEmpty());
    EXPECT_FALSE(fit.messages.has(171167));
    // The list counts from zero, so PIN_P3 is entry 2.
    EXPECT_EQ(fit.pad->get_location_index(), fit.device.ios()[2].pad);
    EXPECT_EQ(fit.site_of(fit.lut), "LUT_X4_Y2_N0");
    // The stale site must not be taken over as if it were an assignment.
    EXPECT_NE(fit.site_of(fit.reg), "FF_X9_Y5_N1");
    EXPECT_EQ(fit.compile.facade()->get_overall_progress(), 100);
    EXPECT_EQ(tst_get_recorded_value(TST_GENERAL_SECTION, "ZFIT_VPR_STATUS"), "SUCCESS");
    EXPECT_EQ(tst_get_recorded_value(TST_GENERAL_SECTION, "ZFIT_PREP_STATUS"), "");
}

TEST(FitterRun, RetriesAsOftenAsTheEngineAsks)
{
    SMALL_DESIGN fit;
    fit.answers = {VPR_RETRY_PACKED_TIGHTER};
    EXPECT_TRUE(fit.run());
    EXPECT_EQ(fit.family.steps, "fix prepare engine retry engine post check rules cleanup");
    // Only retries are counted: one retry means the engine ran twice, yet the count is 1.
    EXPECT_EQ(fit.live_env()->get_num_fitting_attempts(), 1);

    fit.answers = {VPR_RETRY_WITHOUT_EARLY_FSYN, VPR_RETRY_PACKED_TIGHTER};
    EXPECT_TRUE(fit.run());
    // The count is 2 and not 3, so it begins again with each run.
    EXPECT_EQ(fit.live_env()->get_num_fitting_attempts(), 2);
}

TEST(FitterRun, AFailedEngineFailsTheFitAndTellsTheFacade)
{
    SMALL_DESIGN fit;
    // A code outside the known set is an internal error, unlike VPR_FAILURE below, which is an
    // ordinary outcome that returns false.
    fit.answers = {5};
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "Unknown status code in FITCC_EXPERT::place_and_route.");

    fit.answers = {VPR_FAILURE};
    EXPECT_FALSE(fit.run());
    // After a failure the post operations and the check are skipped, but rules and cleanup still
    // run.
    EXPECT_EQ(fit.family.steps, "fix prepare engine rules cleanup");
    EXPECT_THAT(fit.errors(), ElementsAre(171000));
    EXPECT_TRUE(fit.compile.facade()->fit_failed());
}

TEST(FitterRun, AMigrationPairCannotRetryWithoutPhysicalSynthesis)
{
    SMALL_DESIGN fit(DEV_FAMILY_LOWBECK);
    // With the replay check off the same engine answer leads to a successful fit, which shows that
    // the refusal below comes from the setting and not from the family alone.
    fit.compile.assign(ACF_MIGRATION_REPLAY_CHECK, "OFF");
    fit.answers = {VPR_RETRY_WITHOUT_EARLY_FSYN};
    EXPECT_TRUE(fit.run());

    fit.compile.assign(ACF_MIGRATION_REPLAY_CHECK, "ON");
    fit.answers = {VPR_RETRY_WITHOUT_EARLY_FSYN};
    EXPECT_FALSE(fit.run());
    // The specific reason comes first, followed by 171000, the error that any failed engine ends
    // in.
    EXPECT_THAT(fit.errors(), ElementsAre(171114, 171000));
    EXPECT_THAT(fit.messages.text_of(171114), testing::HasSubstr("on the Halvern II device that were recorded"));
}

TEST(FitterRun, APostedErrorStopsTheRunWhateverItsAuthorAnswers)
{
    SMALL_DESIGN fit;
    // The comma expression posts an error and still returns true, so the run has to look at the
    // posted errors and not only at the answer.
    fit.family.on_preparation = [] { return msg_post_error("no bank for this pin"), true; };
    EXPECT_FALSE(fit.run());
    // Taking the string out empties it, so the next run's steps are seen alone.
    EXPECT_EQ(std::exchange(fit.family.steps, ""), "fix prepare rules cleanup");
    EXPECT_TRUE(fit.live_env()->get_design()->do_messages_exist());

    EXPECT_FALSE(fit.run()); // the errors still stand
    EXPECT_EQ(fit.family.steps, "cleanup");
}

// A refit whose periphery cannot be placed ends before the post operations that flush its report. The report held the
// fit's facade: the next fit of the process, on a facade of its own, must find none.
TEST(FitterRun, ARefitThatEndsBeforeItsPostOperationsLeavesNoReportToTheNextFit)
{
    {
        ZIC_FIXTURE refit;
        // The placed atom with its post-fit bit stands for the result of an earlier fit, which the
        // refit is to reuse.
        refit.place(refit.fit.add_lut("core|a"), 2, 2)->set_bit(CDB_ATOM_BITS_POST_FIT);
        FITCC_INCREMENTAL_UTILITY* incremental =
            refit.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT)->get_netlist_reuse_utility();
        ASSERT_TRUE(incremental->prepare_postfit_nodes_for_refit()) << refit.fit.messages.text();
        // Without a report at this point, finding none after the stop would prove nothing.
        ASSERT_NE(ZTK_ZIC_RPT::get_zic_report(), nullptr);
        refit.fit.stop();
        EXPECT_EQ(ZTK_ZIC_RPT::get_zic_report(), nullptr);
    }
    // The refit's fixture is destroyed by now, so this fit shares only process-wide state with it.
    SMALL_DESIGN fit;
    EXPECT_TRUE(fit.run());
    EXPECT_EQ(fit.family.steps, "fix prepare engine post check rules cleanup");
}

TEST(FitterRun, TheKindOfRunDecidesWhichStepsAreTaken)
{
    const struct {
        // A pointer to the facade's setter lets the loop turn the flag on for one run and off
        // again after it.
        void (CMP_FACADE::*set)(bool);
        const char* steps;
    } cases[] = {
        {&CMP_FACADE::set_no_place_and_route, "fix prepare rules cleanup"},
        {&CMP_FACADE::set_early_timing_estimate, "fix prepare engine rules cleanup"},
        {&CMP_FACADE::set_skip_post_check, "fix prepare engine post rules cleanup"},
        {&CMP_FACADE::set_write_post_operations_database, "fix prepare engine rules cleanup"},
        // These two work on the placement that the run before has left.
        {&CMP_FACADE::set_post_operations_only, "fix post check rules cleanup"},
        {&CMP_FACADE::set_io_smart_recompile, "fix io rules cleanup"},
    };
    // One design serves all rows, so their order matters: the last two need the placement that an
    // earlier engine run left behind.
    SMALL_DESIGN fit;
    for (const auto& c : cases) {
        (fit.compile.facade()->*c.set)(true);
        EXPECT_TRUE(fit.run()) << c.steps;
        EXPECT_EQ(std::exchange(fit.family.steps, ""), c.steps);
        (fit.compile.facade()->*c.set)(false);
    }
}

TEST(FitterRun, WithoutAnEngineOnlyExactLocationsReachTheAtoms)
{
    SMALL_DESIGN fit;
    fit.compile.assign(ACF_LOCATION, "FF_X2_Y1_N3", "state");
    fit.compile.facade()->set_no_place_and_route(true);
    ASSERT_TRUE(fit.run());
    EXPECT_TRUE(fit.pad->is_placed());
    EXPECT_EQ(fit.site_of(fit.reg), "FF_X2_Y1_N3");
    // Its region narrows the choice but names no single site, so without an engine the look-up
    // table stays unplaced.
    EXPECT_FALSE(fit.lut->is_placed());
}

TEST(FitterRun, AFullFitLeavesSparePinsAndTappableOutputsForBrackwen)
{
    SMALL_DESIGN fit;
    fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT});
    // Pin_P1 counts as used although no atom sits on it: the device gives its pad this function,
    // and the chip is told below to use it.
    fit.device.pad(fit.device.ios()[0]).set_bool_data(DEV_PAD_BOOL_IS_INIT_DONE);
    fit.compile.chip()->set_init_done();
    // Marked beforehand to show that the fit also takes the flag away where it does not apply.
    fit.reg->get_instance_name()->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
    ASSERT_TRUE(fit.run());
    fit.end_run();

    EXPECT_TRUE(fit.lut->get_instance_name()->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE));
    EXPECT_FALSE(fit.reg->get_instance_name()->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE)); // it has no route
    const std::vector<std::string> pins = fit.compile.chip()->get_brackwen_info()->unused_pins.value();
    // Two pins are taken: P1 by its function and P3 by the clock.
    EXPECT_EQ(pins.size(), fit.device.ios().size() - 2);
    EXPECT_THAT(pins, testing::Contains("Pin_P2"));
    EXPECT_THAT(pins, testing::Not(testing::Contains(testing::AnyOf("Pin_P1", "Pin_P3"))));
}

TEST(PostFitCheck, CatchesWhatAnEngineMustNeverDo)
{
    SMALL_DESIGN fit;
    CDB_ATOM_NODE* other = fit.add_lut("other");
    // Each row spoils one thing after placement and names the check that must notice. The pad's
    // row moves it from entry 2 to entry 3, which breaks its pin assignment, and that is reported
    // as a region fault as well.
    const struct {
        std::function<void()> sabotage;
        const char* error;
    } cases[] = {
        {[&] { other->clear_location(); }, "All atoms not placed."},
        {[&] { fit.move_to(other, fit.site_of(fit.lut)); }, "Multiple atoms found at the same location."},
        {[&] { fit.move_to(other, "FF_X9_Y5_N1"); }, "Attempt to place atom at incompatible location"},
        {[&] { fit.move_to(fit.lut, "LUT_X4_Y5_N0"); }, "Problem in ::check_atom_is_within_region_bounds"},
        {[&] { fit.pad->set_location(DEV_ELEMENT_IO_PAD, fit.device.ios()[3].pad); },
         "Problem in ::check_atom_is_within_region_bounds"},
    };
    for (const auto& c : cases) {
        fit.after_placement = c.sabotage;
        EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", c.error);
    }
    // The hook stays set between runs, so the last sabotage would otherwise spoil the routing
    // cases too.
    fit.after_placement = [] {};

    // The device has no edge to the register's new site.
    fit.after_routing = [&] { fit.move_to(fit.reg, "FF_X9_Y5_N1"); };
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "CDB_RE_NETLIST is not legal");
    // A latch is expected to feed itself back, and this look-up table has no such connection.
    fit.after_routing = [&] { other->set(CGA_BOOL_LATCH, true); };
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "Circuit has insane latches at the end of the fitter");
    // The routing is checked beside the sites, and its fault is still the one told where both are broken.
    const std::function<void()> also_broken[] = {
        [&] { other->clear_location(); },
        [&] { fit.move_to(other, "FF_X9_Y5_N1"); },
        [&] { other->set(CGA_BOOL_LATCH, true); },
    };
    for (const auto& sabotage : also_broken) {
        // Capturing by reference works because the run happens within the same turn of the loop.
        fit.after_routing = [&] {
            fit.move_to(fit.reg, "FF_X9_Y5_N1");
            sabotage();
        };
        EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "CDB_RE_NETLIST is not legal");
    }
    fit.after_routing = [] {};

    // A look-up table may drive one signal, and this one drives two inputs.
    fit.connect(fit.lut, other, DB_DATA_A);
    // Passing with the extra connection first shows that the failure below comes from the limit of
    // one signal.
    ASSERT_TRUE(fit.run());
    fit.device.element(DEV_ELEMENT_LCELL_COMB).set_int_data(DEV_ELEMENT_DESC_INT_MAX_SIGNALS, 1);
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "CDB_RE_NETLIST is not legal");
}

// The small design among enough look-up tables and registers that the post-fit checks run beside one another.
struct LARGE_DESIGN : SMALL_DESIGN {
    // Two kinds of 4,100 and three more make 8,203 atoms, only 11 past the threshold, so lowering
    // this soon puts the checks back in one thread.
    static constexpr int k_fillers_of_each_kind = 4'100; // with the small design's three, past 8,192 atoms
    // 48 blocks of 96 give 4,608 logic elements for 4,101 look-up tables and as many registers.
    static constexpr int k_les_per_lab = 96;             // room for them all in the fabric's 48 blocks

    LARGE_DESIGN() : SMALL_DESIGN(DEV_FAMILY_SORREL, {.les_per_lab = k_les_per_lab})
    {
        for (int i = 0; i < k_fillers_of_each_kind; ++i) {
            // The fill path keeps these atoms out of the region "core", so the engine may place
            // them anywhere.
            luts.push_back(add_lut("fill|l" + std::to_string(i)));
            registers.push_back(add_register("fill|r" + std::to_string(i)));
        }
    }

    // Held in order of creation, so front() is fill|l0 and back() is fill|l4099.
    std::vector<CDB_ATOM_NODE*> luts;
    std::vector<CDB_ATOM_NODE*> registers;
};

// A run that ends in an internal error tells its posted errors on the standard error, where a death test reads them.
void echo_errors()
{
    MSG_REPORT::get_default_report().add_listener([](const MSG_POST& message) {
        if (message.get_type() == MSG_POST_ERROR)
            std::fprintf(stderr, "posted: %s\n", message.get_text().c_str());
    });
}

// The texts, each found after the one before it.
testing::Matcher<const std::string&> tells_in_order(std::vector<std::string> texts)
{
    // The texts are captured by value because the matcher is used after this function has
    // returned.
    return testing::Truly([texts](const std::string& output) {
        std::size_t from = 0;
        for (const std::string& text : texts) {
            from = output.find(text, from);
            if (from == std::string::npos)
                return false;
            // Moving past the match keeps one occurrence from counting twice: "a" listed twice
            // needs two of them in the output.
            from += text.size();
        }
        return true;
    });
}

// Matches the prefix that echo_errors() writes, so finding it means that a latch error was posted.
const std::string k_latch_error = "posted: Latch";

// A large design's checks run beside one another and still tell the fault that a small design's tell, in one thread,
// where several are broken: the routing's before the latches', whose errors are posted only once the rest has passed,
// and an atom without a location before the sites' and the user constraints' faults.
TEST(PostFitCheck, ALargeDesignTellsItsFaultsInTheOrderOfASmallOne)
{
    LARGE_DESIGN fit;
    // The untouched design has to pass first, so that each failure below can be put down to its
    // sabotage.
    ASSERT_TRUE(fit.run()) << fit.messages.text();

    const auto make_latches = [&] {
        // The first and the last filler look-up table are far apart in the netlist, so parallel
        // checks may reach them in either order, yet their errors must come out in netlist order.
        fit.luts.front()->set(CGA_BOOL_LATCH, true);
        fit.luts.back()->set(CGA_BOOL_LATCH, true);
    };
    fit.after_routing = make_latches;
    // The statement runs in a child process, so the listener and the spoiled design are gone
    // afterwards and the next case starts from the design as it was.
    EXPECT_EXIT((echo_errors(), fit.run()), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS),
                tells_in_order({"posted: Latch \"fill|l0\" does not feed itself back",
                                "posted: Latch \"fill|l4099\" does not feed itself back",
                                "Circuit has insane latches at the end of the fitter"}));
    // The device has no edge to the register's new site.
    fit.after_routing = [&] {
        make_latches();
        // Now both the routing and the latches are broken. Only the routing fault may be told, and
        // no latch error may have been posted before it.
        fit.move_to(fit.reg, "FF_X9_Y5_N1");
    };
    EXPECT_EXIT((echo_errors(), fit.run()), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS),
                AllOf(is_internal_error("FITCC", "CDB_RE_NETLIST is not legal"),
                      testing::Not(testing::HasSubstr(k_latch_error))));
    fit.after_routing = [] {};

    const struct {
        const char* fault;
        std::function<void()> sabotage;
    } site_faults[] = {
        {"an incompatible site", [&] { fit.move_to(fit.luts[7], "FF_X9_Y5_N1"); }},
        {"two atoms at one site", [&] { fit.move_to(fit.luts.back(), fit.site_of(fit.luts.front())); }},
        {"an atom outside its region", [&] { fit.move_to(fit.lut, "LUT_X4_Y5_N0"); }},
    };
    for (const auto& c : site_faults) {
        fit.after_placement = [&] {
            c.sabotage();
            // The last atom created loses its site, so a scan in netlist order would come upon the
            // other fault first. The unplaced atom must be told all the same.
            fit.registers.back()->clear_location();
            make_latches();
        };
        EXPECT_EXIT(
            (echo_errors(), fit.run()), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS),
            AllOf(is_internal_error("FITCC", "All atoms not placed."), testing::Not(testing::HasSubstr(k_latch_error))))
            << c.fault;
    }
}

TEST(PostFitCheck, HoldsOffsetsAndChildRegionsToWhereTheRegionsWent)
{
    TEST_RUN fit;
    CDB_ATOM_NODE* lut = fit.add_lut("sum");
    const int outer = fit.add_region("outer");
    const int inner = fit.add_region("inner", "", "outer");
    // The constraint is added during preparation because it goes into the design of the live
    // environment, which belongs to the run.
    fit.family.on_preparation = [&] {
        // The offset is counted from where the inner region lands: one column right, no rows up,
        // position 2. With the region at X7_Y2 the only right site is LUT_X8_Y2_N2.
        const FMAIN_LOCATION_CONSTRAINT offset(FMAIN_FLOATING_CONSTRAINT(inner, 1, 0, 2),
                                               CONSTRAINT_SOURCE_TESSEL_REGION);
        fit.live_env()->get_design()->add_atom_location_constraint(lut->get_id(), &offset,
                                                                   CONSTRAINT_SOURCE_TESSEL_REGION);
        return true;
    };
    const auto engine_puts = [&](const char* site, int outer_x) {
        // The site and the column are captured by value, since this hook is called during the run,
        // after engine_puts has returned.
        fit.after_placement = [&, site, outer_x] {
            // The outer region is 4 by 4 and the inner 2 by 2. With outer_x 7 the outer covers
            // columns 7 to 10 and holds the inner's 7 and 8; with 4 it ends at column 7 and the
            // inner sticks out.
            fit.live_env()->get_xacto_region_list()->set_postplace_results(outer, outer_x, 1, 4, 4);
            fit.live_env()->get_xacto_region_list()->set_postplace_results(inner, 7, 2, 2, 2);
            fit.move_to(lut, site);
        };
    };
    // The regions nest properly here and only the position is wrong, 4 where the offset asks for
    // 2.
    engine_puts("LUT_X8_Y2_N4", 7);
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "Problem in ::check_atom_has_correct_offset");
    // The offset is right this time, so the child region check is the one that has to object.
    engine_puts("LUT_X8_Y2_N2", 4);
    EXPECT_INTERNAL_ERROR(fit.run(), "FITCC", "Problem in ::check_child_region_placements_are_acceptable");
    engine_puts("LUT_X8_Y2_N2", 7);
    EXPECT_TRUE(fit.run());
}

} // namespace
