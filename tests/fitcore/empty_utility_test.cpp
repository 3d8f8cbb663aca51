/*
 * Tests the flow that takes preserved, already placed atoms out of the netlist for the placement
 * engine and puts them back afterwards. A FITCC_EMPTY_UTILITY first decides whether the compile
 * qualifies. It then needs the cached post-fit locations and the registered routing constraints,
 * after which determine_hide_set() picks the atoms with a filter, hide_locked_nodes() removes them
 * and show_locked_nodes() restores them. Two thresholds limit how much of the design may stay
 * visible. The tests take these stages one by one, then run them together, and end with the rules
 * of the filter itself.
 */
#include "fitter/fitcc/incremental/fitcc_empty_utility.h"
#include "fitter/fitcc/incremental/fitcc_empty_utility_impl.h"

#include "db/ztk/ztk_empty_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_gnd_lcell_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_tv2_zic_info.h"
#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"
#include "support/netlist/test_routing_constraints.h"
#include "support/project/test_project.h"
#include "zic_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

// A compile whose partition "core" keeps its placement and routing, with static timing: the flow may run.
class EMPTY_UTILITY_TEST : public ::testing::Test {
protected:
    // The static timing mode is held in an accessories object that outlives the test, so the
    // destructor turns it off again. Without the mode the flow is refused.
    EMPTY_UTILITY_TEST() { tdc_get_accessories()->set_is_sta_mode(true); }
    ~EMPTY_UTILITY_TEST() override { tdc_get_accessories()->set_is_sta_mode(false); }

    FITCC_ENV* start() { return zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING); }

    ZIC_FIXTURE zic;
};

TEST_F(EMPTY_UTILITY_TEST, AnEligibleCompileEnablesTheFlow)
{
    FITCC_ENV* env = start();
    FITCC_ZIC_UTILITY zic_util(env);
    // The capture has to begin before the utility is built, so that nothing it prints while
    // deciding is missed.
    CAPTURED_DEBUG debug;
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_TRUE(utility.is_empty_flow_enabled());
    EXPECT_TRUE(debug.has("FITCC_EMPTY_UTIL: Empty VPR flow enabled!"));
}

TEST_F(EMPTY_UTILITY_TEST, EachKindOfCompileThatCannotRunItIsRefusedWithItsReason)
{
    // Each row spoils one condition of a compile that would otherwise qualify, so the printed
    // reason shows which check refused it.
    const struct {
        void (*set_up)(ZIC_FIXTURE&);
        const char* debug_line;
    } refusals[] = {
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_brackwen(true); },
         "FITCC_EMPTY: not supported for CL-ATM or Brackwen compile!"},
        {[](ZIC_FIXTURE&) { tdc_get_accessories()->set_is_sta_mode(false); }, "FITCC_EMPTY: no STA!"},
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_early_timing_estimate(true); },
         "FITCC_EMPTY: not supported with early-timing-estimate!"},
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_live_io_check(true); },
         "FITCC_EMPTY: not supported with live-IO-check!"},
    };
    for (const auto& refusal : refusals) {
        ZIC_FIXTURE fixture;
        // The second row switches this shared mode off. It is set again for each case, or the
        // later rows could be refused for lack of static timing and not for their own reason.
        tdc_get_accessories()->set_is_sta_mode(true);
        refusal.set_up(fixture);
        FITCC_ZIC_UTILITY zic_util(fixture.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING));
        CAPTURED_DEBUG debug;
        const FITCC_EMPTY_UTILITY utility(&zic_util);
        EXPECT_FALSE(utility.is_empty_flow_enabled()) << refusal.debug_line;
        EXPECT_TRUE(debug.has(refusal.debug_line)) << refusal.debug_line;
    }
}

TEST_F(EMPTY_UTILITY_TEST, WithoutPartitionsThereIsNoFlow)
{
    FITCC_ZIC_UTILITY zic_util(zic.start_without_partitions());
    CAPTURED_DEBUG debug;
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_FALSE(utility.is_empty_flow_enabled());
    EXPECT_TRUE(debug.has("FITCC_EMPTY: no ZIC!"));
}

TEST_F(EMPTY_UTILITY_TEST, AUserRoutingFileRefusesTheFlowUnlessTheSwitchAllowsIt)
{
    const std::string file = "user.rcf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // start() looks at the assignments.
    std::ofstream(file) << "";
    zic.fit.compile.assign(ACF_ROUTING_CONSTRAINTS, "NORMAL");
    zic.fit.compile.assign(ACF_ROUTING_CONSTRAINTS_FILE, file);
    FITCC_ZIC_UTILITY zic_util(start());
    {
        CAPTURED_DEBUG debug;
        const FITCC_EMPTY_UTILITY utility(&zic_util);
        EXPECT_FALSE(utility.is_empty_flow_enabled());
        EXPECT_TRUE(debug.has("FITCC_EMPTY: Not supported with user RCF file"));
    }
    // The same compile is judged again by a new utility, and the switch alone turns the refusal
    // into acceptance.
    const SCOPED_SWITCH allowed("zic_empty_allowed_with_user_rcf");
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_TRUE(utility.is_empty_flow_enabled());
}

TEST_F(EMPTY_UTILITY_TEST, NothingIsDecidedOrShownBeforeTheRoutingAndTheCacheExist)
{
    FITCC_ZIC_UTILITY zic_util(start());
    FITCC_EMPTY_UTILITY utility(&zic_util);
    ASSERT_TRUE(utility.is_empty_flow_enabled());
    // Without registered constraints and cached locations there is nothing to decide, so no filter
    // is needed and null is accepted. Deciding, filtering and showing then report success; hiding
    // is the one that answers false.
    EXPECT_TRUE(utility.determine_hide_set(nullptr));
    EXPECT_FALSE(utility.has_locked_nodes());
    EXPECT_TRUE(utility.filter_re_rcf(nullptr));
    // Nothing hidden: no message, even after a failed fit.
    EXPECT_TRUE(utility.show_locked_nodes(false, false));
    EXPECT_FALSE(zic.fit.messages.has(171168));
    CAPTURED_DEBUG debug;
    EXPECT_FALSE(utility.hide_locked_nodes());
    EXPECT_TRUE(debug.has("FITCC_EMPTY: Nothing to hide!"));
}

TEST_F(EMPTY_UTILITY_TEST, TheCacheKeepsThePlacedAtomsOnly)
{
    CDB_ATOM_NODE* placed = zic.place(zic.fit.add_lut("core|placed"), 2, 2);
    CDB_ATOM_NODE* loose = zic.fit.add_lut("core|loose");
    FITCC_ZIC_UTILITY zic_util(start());
    FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_FALSE(utility.has_cached_postfit_gid(placed, nullptr));
    EXPECT_TRUE(utility.cache_postfit_gids());
    // The value 7 serves as a marker: a hit overwrites it with the atom's location index, while a
    // miss must leave it untouched.
    unsigned gid = 7;
    EXPECT_TRUE(utility.has_cached_postfit_gid(placed, &gid));
    EXPECT_EQ(gid, placed->get_location_index());
    gid = 7;
    EXPECT_FALSE(utility.has_cached_postfit_gid(loose, &gid));
    EXPECT_EQ(gid, 7u);
}

TEST(EmptyThresholds, AnEmptyNetlistKeepsNothingAndPassesTheInitialTest)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    struct KEEP_ALL : ZTK_EMPTY_FILTER {
        bool accept(const CDB_ATOM_NODE*) override { return true; }
    } keep_all;
    // The filter accepts everything, yet with no atoms to count the percentage is 0, which lies
    // below the limit.
    EXPECT_TRUE(check_initial_keep_set(&thresholds, &keep_all));
    EXPECT_EQ(thresholds.initial_keep_percentage, 0);
}

TEST(EmptyThresholds, AKeepSetAboveTheThresholdIsRefused)
{
    TEST_FITTER fit;
    fit.add_lut("a");
    fit.add_lut("b");
    fit.start();
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    struct KEEP_ALL : ZTK_EMPTY_FILTER {
        bool accept(const CDB_ATOM_NODE*) override { return true; }
    } keep_all;
    // Both atoms are kept, so the share is 100 percent. It is stored in the object even though the
    // check fails.
    EXPECT_FALSE(check_initial_keep_set(&thresholds, &keep_all));
    EXPECT_EQ(thresholds.initial_keep_percentage, 100);
    // With nothing hidden, all of the design stays: above the final threshold of 75.
    const std::vector<CDB_ATOM_NODE*> hidden;
    EXPECT_FALSE(check_final_keep_set(&thresholds, &hidden));
    const SCOPED_SWITCH off("zic_empty_threshold_final_keep_set", "-1");
    // A limit of -1 switches the final check off. The object is built after the switch is set, and
    // the same empty hidden list that was refused above now passes.
    FITCC_EMPTY_THRESHOLDS without_final(fit.env());
    EXPECT_TRUE(check_final_keep_set(&without_final, &hidden));
}

TEST(EmptyThresholds, TheMeasuresGoToTheUsageData)
{
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const char* name : {"a", "b", "c", "d"})
        atoms.push_back(fit.add_lut(name));
    fit.start();
    // d is hidden, locked to two cells of the grid; two atoms in four were kept at first.
    fit.design()->add_atom_locked_constraint_for_set(atoms[3]->get_id(), FMAIN_LOCKED_CONSTRAINT(1, 1, 2, 1),
                                                     FMAIN_LOCATION_CONSTRAINT::SOFT_SET,
                                                     CONSTRAINT_SOURCE_PREVIOUS_FIT);
    struct KEEP_TWO : ZTK_EMPTY_FILTER {
        explicit KEEP_TWO(std::set<const CDB_ATOM_NODE*> kept) : kept(std::move(kept)) {}
        bool accept(const CDB_ATOM_NODE* atom) override { return kept.contains(atom); }
        std::set<const CDB_ATOM_NODE*> kept;
    } keep_two({atoms[0], atoms[1]});
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    // The answer is ignored on purpose: two atoms of four are 50 percent, well above the usual
    // limit of 25. The call is needed for the percentage it records.
    check_initial_keep_set(&thresholds, &keep_two);
    const std::vector<CDB_ATOM_NODE*> hidden = {atoms[3]};
    // One hidden atom of four leaves 75 percent visible. That equals the final limit and still
    // passes, so only a larger share is refused.
    EXPECT_TRUE(check_final_keep_set(&thresholds, &hidden));

    // The free atoms may go anywhere: the keep box is the whole grid, of which d takes two cells.
    const int num_cells = fit.device.place().get_nx() * fit.device.place().get_ny();
    using INFO = CUT_TV2_ZIC_INFO;
    const INFO* usage = INFO::get_instance();
    EXPECT_EQ(usage->get_int(INFO::EMPTY_INITIAL_KEEP_PERCENTAGE), 50);
    EXPECT_EQ(usage->get_int(INFO::EMPTY_FINAL_KEEP_PERCENTAGE), 75);
    // These are integer divisions, so fractions are dropped. On a grid of 96 cells, for example,
    // the first would give 200 / 96 = 2 and the second 5000 / 4700 = 1.
    EXPECT_EQ(usage->get_int(INFO::EMPTY_UNFLOORPLANNED_PERCENTAGE), 2 * 100 / num_cells);
    EXPECT_EQ(usage->get_int(INFO::EMPTY_FULLNESS), 50 * 100 / ((num_cells - 2) * 50));
}

TEST(EmptyThresholds, AConstantGroundCellWidensNoKeepBox)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* ground = fit.add_lut("ground");
    fit.start();
    // Declares one given atom to be a ground cell. Only is_gnd_lcell() matters here; no cell is
    // ever handed out.
    struct ONE_GROUND_CELL : FMAIN_GND_LCELL_MANAGER {
        explicit ONE_GROUND_CELL(const CDB_ATOM_NODE* cell) : cell(cell) {}
        CDB_ATOM_NODE* get_gnd_lcell(int) const override { return nullptr; }
        bool is_gnd_lcell(const CDB_ATOM_NODE* atom) const override { return atom == cell; }
        const CDB_ATOM_NODE* cell;
    } cells(ground);
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    const std::vector<CDB_ATOM_NODE*> hidden;
    const SCOPED_SWITCH debug("zic_empty_debug");
    const std::string widens = fmt::format("Free node {} locked to", ground->get_id());
    {
        const CAPTURED_DEBUG lines;
        check_final_keep_set(&thresholds, &hidden);
        EXPECT_TRUE(lines.has(widens)) << "an unconstrained cell may go anywhere";
    }
    FMAIN_ENV::set_fmain_gnd_lcell_manager(&cells);
    const CAPTURED_DEBUG lines;
    check_final_keep_set(&thresholds, &hidden);
    // The manager is a local object known to the environment by its address, so it is withdrawn
    // before it goes out of scope.
    FMAIN_ENV::set_fmain_gnd_lcell_manager(nullptr);
    EXPECT_FALSE(lines.has(widens));
}

} // namespace

namespace {

// Keeps the atoms of its set visible, and tells when it is deleted.
struct KEEP_FIRST : ZTK_EMPTY_FILTER {
    // The flag belongs to the test and is written by the destructor, so it has to live longer than
    // the filter.
    KEEP_FIRST(std::set<const CDB_ATOM_NODE*> kept, bool* deleted) : kept(std::move(kept)), deleted(deleted) {}
    ~KEEP_FIRST() override { *deleted = true; }
    bool accept(const CDB_ATOM_NODE* atom) override { return kept.contains(atom); }
    std::set<const CDB_ATOM_NODE*> kept;
    bool* deleted;
};

class EMPTY_HIDE_SET_TEST : public EMPTY_UTILITY_TEST {
protected:
    // Ten placed atoms of the partition; the filter keeps `num_kept` of them.
    bool determine_with_kept(int num_kept)
    {
        // Follows the order that the flow requires: the atoms are placed before the start, the
        // locations are cached and the constraints registered, and only then is the set
        // determined. With ten atoms, each one kept counts for 10 percent.
        zic.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
        std::set<const CDB_ATOM_NODE*> kept;
        for (int i = 0; i < 10; ++i) {
            // At most four atoms share a cell: numbers 0 to 3 go to row 2, 4 to 7 to row 3, and
            // the last two to row 4.
            CDB_ATOM_NODE* atom = zic.place(zic.fit.add_lut("core|l" + std::to_string(i)), 2, 2 + i / 4);
            if (i < num_kept)
                kept.insert(atom);
        }
        zic_util = std::make_unique<FITCC_ZIC_UTILITY>(start());
        utility = std::make_unique<FITCC_EMPTY_UTILITY>(zic_util.get());
        EXPECT_TRUE(utility->is_empty_flow_enabled());
        utility->cache_postfit_gids();
        utility->register_rcf(&vpr_rcf, nullptr);
        // The utility takes ownership of the filter and deletes it whether or not the set is
        // accepted, so the caller must not keep or delete it.
        return utility->determine_hide_set(new KEEP_FIRST(kept, &filter_deleted));
    }

    // Members are destroyed in reverse order, so the utility goes before the objects it was given:
    // first zic_util, then the registered constraints. Keep them declared in this order.
    RCF_INTERFACE_WRAPPER vpr_rcf;
    std::unique_ptr<FITCC_ZIC_UTILITY> zic_util;
    std::unique_ptr<FITCC_EMPTY_UTILITY> utility;
    bool filter_deleted = false;
};

TEST_F(EMPTY_HIDE_SET_TEST, AFifthKeptIsAcceptedAndTheFilterIsDeleted)
{
    CAPTURED_DEBUG debug;
    // Two atoms of ten give 20 percent, which is below the limit of 25.
    EXPECT_TRUE(determine_with_kept(2));
    EXPECT_TRUE(debug.has("ZIC_EMPTY_THRESHOLD[INITIAL_KEEP_SET]: 20 < 25 => 1"));
    EXPECT_TRUE(filter_deleted);
    EXPECT_TRUE(utility->has_locked_nodes());
    EXPECT_TRUE(utility->is_empty_flow_enabled());
    // Decided once: a second call does nothing.
    EXPECT_TRUE(utility->determine_hide_set(nullptr));
}

TEST_F(EMPTY_HIDE_SET_TEST, AThirdKeptTurnsTheFlowOff)
{
    CAPTURED_DEBUG debug;
    // Three atoms of ten give 30 percent. The refusal does more than return false: the flow stays
    // off for this utility, and the global instance is gone.
    EXPECT_FALSE(determine_with_kept(3));
    EXPECT_TRUE(debug.has("ZIC_EMPTY_THRESHOLD[INITIAL_KEEP_SET]: 30 < 25 => 0"));
    EXPECT_TRUE(filter_deleted);
    EXPECT_FALSE(utility->is_empty_flow_enabled());
    EXPECT_EQ(ZTK_EMPTY_UTIL::get_instance(), nullptr);
}

} // namespace

namespace {

// Counts what the flow asks of the family fitter's clock-buffer fix-up.
struct COUNTING_CLKBUF_FIXUP : FMAIN_CLKBUF_FIX_ATOM_NETLIST {
    // No output asks for a buffer and none is inserted or removed, so the fix-up leaves the
    // netlist as it is and only the calls are counted.
    bool needs_clock_buffer(const CDB_ATOM_OTERM*) const override { return false; }
    CDB_ATOM_NODE* insert_clock_buffer(CDB_ATOM_OTERM*, const std::vector<CDB_ATOM_ITERM*>&,
                                       const FMAIN_LOCKED_CONSTRAINT&) override
    {
        return nullptr;
    }
    bool remove_clock_buffer(CDB_ATOM_NODE*) override { return false; }
    void take(int, int, int) override { ++num_taken; }
    // The comma operator counts the call and then returns true, so each run is reported as a
    // success.
    bool run(std::string*) override { return ++num_runs, true; }
    void finish() override { ++num_finished; }
    void reset(bool) override { ++num_resets; }
    int num_taken = 0;
    int num_runs = 0;
    int num_finished = 0;
    int num_resets = 0;
};

// The preserved partition "core" holds a LUT and a register fed from the visible "src" and feeding the visible
// "sink", all routed and locked where the previous fit put them.
TEST_F(EMPTY_UTILITY_TEST, HiddenAtomsLeaveTheNetlistAndComeBackWithTheirConstraintsAfterAFailedFit)
{
    zic.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
    const TEST_NETLIST design(zic.fit.compile.cap());
    CDB_ATOM_NODE* src = zic.place(design.lut("src"), 1, 1);
    CDB_ATOM_NODE* a = zic.place(design.lut("core|a", {design.out(src)}), 2, 1);
    CDB_ATOM_NODE* reg = zic.place(design.ff("core|reg", design.out(a)), 2, 1);
    zic.place(design.lut("sink", {design.out(reg)}), 1, 2);
    // Marks the two atoms of the partition as coming from the previous fit. The visible atoms at
    // either end stay unmarked.
    for (CDB_ATOM_NODE* atom : {a, reg})
        atom->set_bit(CDB_ATOM_BITS_POST_FIT);
    RCF_INTERFACE_WRAPPER vpr_rcf;
    RCF_INTERFACE_WRAPPER* re_rcf = rcf_drl_rcf_wrapper_factory();
    test_constrain_every_net(*zic.fit.compile.netlist(), re_rcf);
    // Both wrappers start with constraints for all nets, one for the placement engine and one for
    // the router.
    vpr_rcf.merge(re_rcf, nullptr);
    tdc_get_accessories()->build_timing_netlist(zic.fit.compile.netlist(), {});

    FITCC_ENV* env = start();
    FITCC_DESIGN* fitcc_design = env->get_design();
    // Keeps a copy of each constraint as it was before hiding, for comparison once the atoms have
    // come back.
    std::map<int, FMAIN_LOCATION_CONSTRAINT> locked;
    for (const CDB_ATOM_NODE* atom : {a, reg}) {
        int x = 0, y = 0, sub = 0;
        env->get_device()->get_placed_atom_position(atom->get_id(), &x, &y, &sub);
        fitcc_design->add_atom_locked_constraint_for_set(atom->get_id(), FMAIN_LOCKED_CONSTRAINT(x, y, sub),
                                                         FMAIN_LOCATION_CONSTRAINT::SOFT_SET,
                                                         CONSTRAINT_SOURCE_PREVIOUS_FIT);
        locked[atom->get_id()] = fitcc_design->get_atom_location_constraint(atom->get_id());
    }

    FITCC_ZIC_UTILITY zic_util(env);
    FITCC_EMPTY_UTILITY utility(&zic_util);
    ASSERT_TRUE(utility.is_empty_flow_enabled());
    utility.cache_postfit_gids();
    utility.register_rcf(&vpr_rcf, re_rcf);
    // Two of the four atoms stay visible, and 50 percent would fail the usual limit of 25 and turn
    // the flow off. The final limit needs no change, as 50 is below 75.
    const SCOPED_SWITCH initial("zic_empty_threshold_initial_keep_set", "100");
    COUNTING_CLKBUF_FIXUP fixup;
    FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(&fixup);
    ASSERT_TRUE(utility.determine_hide_set(new ZTK_EMPTY_ZIC_FILTER()));
    EXPECT_TRUE(utility.has_locked_nodes());
    // An atom counts as empty as soon as the set is determined, while it is still in the netlist.
    EXPECT_TRUE(utility.is_empty_node(a));
    EXPECT_FALSE(utility.is_empty_node(src));

    EXPECT_TRUE(utility.hide_locked_nodes());
    // Hiding takes the atoms out of the netlist but does not destroy them. The pointers stay
    // valid, and the same objects are expected back below.
    EXPECT_FALSE(zic.fit.compile.netlist()->contains(a));
    EXPECT_FALSE(zic.fit.compile.netlist()->contains(reg));

    EXPECT_TRUE(utility.show_locked_nodes(false, false));
    EXPECT_TRUE(zic.fit.messages.has(171168));
    for (const CDB_ATOM_NODE* atom : {a, reg}) {
        EXPECT_TRUE(zic.fit.compile.netlist()->contains(atom));
        EXPECT_EQ(fitcc_design->get_atom_location_constraint(atom->get_id()), locked.at(atom->get_id()));
    }
    // Shown once: nothing is hidden any more.
    EXPECT_FALSE(utility.is_empty_node(a));
    EXPECT_FALSE(utility.hide_locked_nodes());
    // The fix-up followed both temporary placements, and was reset after each and after the failed fit.
    FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(nullptr);
    // Two runs and two finishes belong to the two temporary placements. The third reset comes from
    // showing the atoms after the failed fit.
    EXPECT_EQ(fixup.num_runs, 2);
    EXPECT_EQ(fixup.num_finished, 2);
    EXPECT_GT(fixup.num_taken, 0);
    EXPECT_EQ(fixup.num_resets, 3);
    // The timing netlist was built by this test in the shared accessories, so it is deleted here
    // before the atoms it describes go away with the fixture.
    tdc_get_accessories()->delete_nodes_and_assignments();
}

} // namespace

namespace {

// A preserved atom of the partition "core" on GT3K, locked where the previous fit placed it: the filter keeps it
// visible for its partition's state, or as reuse of the previous placement decides.
class EMPTY_FILTER_TEST : public ::testing::Test {
protected:
    EMPTY_FILTER_TEST() : fit("GT3KQ144C6")
    {
        for (const ACF_ASSIGNMENT& assignment :
             parse_test_settings("INCREMENTAL_REUSE = ON\n[partition core]\nPARTITION_INSTANCE core\n")
                 .get_assignments())
            fit.compile.assign(assignment);
        atom = fit.add_lut("core|a");
    }
    ~EMPTY_FILTER_TEST() override
    {
        // The fit is stopped before the partition manager is deleted, because the manager must not
        // disappear under a running fit.
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }

    // Starts the fit anew for each question, because the partition's reuse is set on a new manager
    // before the start. On the first call there is no manager yet, and the pointer passed for
    // deletion is null.
    bool accepts(bool reused, const FITCC_ZIC_PARTITION_INFO& core_info)
    {
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        const int core = partitions->get_partition_id("core");
        partitions->edit_partition(core).is_reused = reused;
        fit.start();
        fit.design()->add_atom_locked_constraint_for_set(atom->get_id(), FMAIN_LOCKED_CONSTRAINT(2, 2, 0),
                                                         FMAIN_LOCATION_CONSTRAINT::SOFT_SET,
                                                         CONSTRAINT_SOURCE_PREVIOUS_FIT);
        // The cache of the post-fit locations, taken while the atom stands where the previous fit left it.
        atom->set_location(atom->get_default_dev_element(), 1);
        const FITCC_EMPTY_UTIL_IMPL::GID_MAP cached(*fit.env()->get_atom_netlist());
        atom->clear_location();
        // The array is indexed by partition id, so it needs an entry for each partition even
        // though only the one for "core" is filled in. The filter gets a bare pointer to it, so
        // the vector must outlive the filter.
        std::vector<FITCC_ZIC_PARTITION_INFO> infos(static_cast<std::size_t>(partitions->get_num_partitions()));
        infos[static_cast<std::size_t>(core)] = core_info;
        FITCC_EMPTY_FILTER filter(&cached, infos.data());
        return filter.accept(atom);
    }

    TEST_PART_FITTER fit;
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
    CDB_ATOM_NODE* atom = nullptr;
};

TEST_F(EMPTY_FILTER_TEST, APreservedAtomStaysVisibleOnlyWhereItsPartitionCannotBeTrustedOrReusesTheRouting)
{
    // Starts from a partition whose routing is preserved and applies one change, so each row below
    // differs from that state in a single point.
    const auto with = [](void (*change)(FITCC_ZIC_PARTITION_INFO*)) {
        FITCC_ZIC_PARTITION_INFO info;
        info.preserve_routing = true;
        change(&info);
        return info;
    };
    const auto as_preserved = [](FITCC_ZIC_PARTITION_INFO*) {};
    // The first three rows vary the reuse: only an atom whose routing is reused along with its
    // placement stays visible. In the others there is no reuse, and the partition's own state
    // decides: imported, with an invalid placement, or with one that is not preserved, it keeps
    // its atoms visible.
    const struct {
        const char* name;
        bool reused;
        const char* switch_on; // or null
        FITCC_ZIC_PARTITION_INFO info;
        bool kept;
    } cases[] = {
        {"reuse of placement and routing", true, nullptr, with(as_preserved), true},
        {"reuse of the placement alone", true, "iwap_compatible_placement_only", with(as_preserved), false},
        {"no reuse", false, nullptr, with(as_preserved), false},
        {"an imported partition", false, nullptr, with([](FITCC_ZIC_PARTITION_INFO* i) { i->imported = true; }), true},
        {"an invalid placement", false, nullptr, with([](FITCC_ZIC_PARTITION_INFO* i) { i->invalid_placement = true; }),
         true},
        {"a placement that is not preserved", false, nullptr,
         with([](FITCC_ZIC_PARTITION_INFO* i) { i->preserve_placement = false; }), true},
    };
    for (const auto& test : cases) {
        // The optional holds the switch for the whole iteration. A switch declared inside the if
        // statement would end before accepts() is called.
        std::optional<SCOPED_SWITCH> switched;
        if (test.switch_on)
            switched.emplace(test.switch_on);
        EXPECT_EQ(accepts(test.reused, test.info), test.kept) << test.name;
    }
}

} // namespace
