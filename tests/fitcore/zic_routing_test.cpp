/*
 * Small netlists are built and a fit is started on them, and the tests then check which routing of
 * an earlier compile the partition and rapid-recompile utilities keep, drop or make hard. One
 * class of static forwarders lets the tests run single steps of the partition utility; other tests
 * go through the incremental utility, which must prepare the post-fit nodes before it creates the
 * constraints. Results are read from a name and connection filter, from captured debug lines, or
 * from the constraint wrapper that the process shares through rcf_drl_get_rcf_wrapper_ptr. Earlier
 * results are written to disk first, as a routing database or as slack records, so that the code
 * under test reads them as a later compile would. Shared state such as the wrapper, the
 * modification manager and the ground-cell manager has to be released or reset within the test
 * that set it.
 */
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitcore/pr_test_project.h"
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_rr_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/persist/dbm_info.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_gnd_lcell_manager.h"
#include "platform/placement/fmain_location_constraint.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_tv2_zic_info.h"

#include <fmt/format.h>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

// What the tests reach of the partition utility's routing side.
class FITCC_ZIC_ROUTING_TEST {
public:
    // Fills the utility's own table from the constraints and answers a reference to it, so the
    // result is valid only while the utility lives and shows whatever a later load puts there.
    static const std::unordered_map<std::string, std::uint32_t>& load_rcf_cr_info(FITCC_ZIC_UTILITY* utility,
                                                                                  RCF_INTERFACE_WRAPPER* rcf)
    {
        utility->load_rcf_cr_info(rcf);
        return utility->m_rcf_cr_info;
    }
    static void sweep_unused_postfit_clkbufs(FITCC_ZIC_UTILITY* utility) { utility->sweep_unused_postfit_clkbufs(); }
    static bool has_vpr_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
    {
        return FITCC_ZIC_UTILITY::has_vpr_type(atom, port);
    }
    static bool has_vpr_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port)
    {
        return FITCC_ZIC_UTILITY::has_vpr_type(atom, port);
    }
    static void clear_non_vpr_port_routing(FITCC_ZIC_UTILITY* utility, FITCC_ZIC_RCF_FILTER* filter)
    {
        utility->clear_non_vpr_port_routing(filter);
    }
    // Fixes the last argument at false, so the tests cover that setting of the step alone.
    static void add_all_locked_nodes_for_routing(FITCC_ZIC_UTILITY* utility, RCF_INTERFACE_WRAPPER* rcf,
                                                 FITCC_ZIC_RCF_FILTER* filter)
    {
        utility->add_all_locked_nodes_for_routing(rcf, filter, false);
    }
    static void remove_imported_partition_names(FITCC_ZIC_UTILITY* utility, FITCC_ZIC_RCF_FILTER* filter)
    {
        utility->remove_imported_partition_names(filter);
    }
    static void make_steps_hard_for_partial_reconfiguration(const FITCC_ZIC_UTILITY* utility)
    {
        utility->make_steps_hard_for_partial_reconfiguration();
    }
};

namespace {

// A net of steps through row clocks, given as (x, y, index).
void add_row_clock_net(RCF_INTERFACE_WRAPPER* rcf, const std::string& name,
                       const std::vector<std::tuple<int, int, int>>& clocks)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    RCF_INTERFACE_SIGNAL_CONSTRAINT net(name);
    // The first step has no source step, which -1 stands for; each later one starts from the step
    // before it, so the clocks form a single chain in the order given.
    int step = -1;
    for (const auto& [x, y, index] : clocks)
        step = net.add_step({CHOICE::element(DEV_ELEMENT_ROW_CLOCK, x, y, 0, index)}, step);
    rcf->add_signal_constraint(std::move(net));
}

// Tile (2, 1) is used by net "three" with three row clocks and by net "more" with four, and its
// reduction is 2. That is not the number of clocks beyond the first of each net, which would be 2
// + 3 = 5. Tiles (1, 1) and (3, 1) see one clock of one net, so they answer 0.
TEST(ZicRouting, RowClocksThatANetUsesInOneTileReduceItsCapacity)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_ZIC_UTILITY utility(fit.env());
    const auto rcf = std::make_unique<RCF_INTERFACE_WRAPPER>();
    add_row_clock_net(rcf.get(), "one", {{1, 1, 0}});
    add_row_clock_net(rcf.get(), "three", {{2, 1, 0}, {2, 1, 1}, {2, 1, 2}, {3, 1, 0}});
    add_row_clock_net(rcf.get(), "more", {{2, 1, 0}, {2, 1, 1}, {2, 1, 2}, {2, 1, 3}});
    const auto& reductions = FITCC_ZIC_ROUTING_TEST::load_rcf_cr_info(&utility, rcf.get());
    // Tiles without a reduction get no entry in the table: the nets touch three tiles and one
    // entry is left. A question about one of the other two is answered with 0.
    EXPECT_EQ(reductions.size(), 1U);
    EXPECT_EQ(utility.get_rcf_row_clock_capacity_reduction(2, 1), 2);
    EXPECT_EQ(utility.get_rcf_row_clock_capacity_reduction(1, 1), 0);
    EXPECT_EQ(utility.get_rcf_row_clock_capacity_reduction(3, 1), 0);
}

// A flow that cannot use post-fit constraints is no error: in each case the call answers true,
// says why in a debug line and leaves the shared wrapper null. The first three cases switch on one
// property of the compile through a pointer to its setter.
TEST(ZicRouting, TheConstraintsOfPreservedPartitionsAreMadeOncePerFit)
{
    const struct {
        void (CMP_FACADE::*set)(bool);
        const char* debug_line;
    } flows[] = {
        {&CMP_FACADE::set_early_timing_estimate, "create_postfit_rcf: Post-fit RCF not supported for current flow"},
        {&CMP_FACADE::set_brackwen, "create_postfit_rcf: Flow doesn't support post-fit RCF"},
        {&CMP_FACADE::set_castline_atm, "create_postfit_rcf: Flow doesn't support post-fit RCF"},
        {nullptr, "create_postfit_rcf: No partition is POST_FIT"},
    };
    for (const auto& flow : flows) {
        TEST_FITTER fit;
        fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
        // The last case has no setter, so the compile stays an ordinary one and the utility gets
        // as far as looking for a partition that is post-fit.
        if (flow.set)
            (fit.compile.facade()->*flow.set)(true);
        fit.start();
        FITCC_ZIC_UTILITY utility(fit.env());
        CAPTURED_DEBUG debug;
        EXPECT_TRUE(utility.create_postfit_rcf());
        EXPECT_TRUE(debug.has(flow.debug_line)) << flow.debug_line;
        // The wrapper is shared by the process, so this also needs the tests before it to have
        // left none behind.
        EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
        // A second call does nothing.
        const std::size_t lines = debug.lines().size();
        // The number of debug lines is the evidence here, since the answer is true both times: a
        // call that went through its checks again would log its reason again.
        EXPECT_TRUE(utility.create_postfit_rcf());
        EXPECT_EQ(debug.lines().size(), lines);
    }
}

// A buffer goes when it has the post-fit bit and drives nothing. "busy" has the bit but clocks a
// register, and "fresh" drives nothing but lacks the bit, so both stay.
TEST(ZicRouting, PostFitClockBuffersThatDriveNothingGo)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* idle = fit.add_atom("clkctrl", "idle");
    CDB_ATOM_NODE* busy = fit.add_atom("clkctrl", "busy");
    CDB_ATOM_NODE* fresh = fit.add_atom("clkctrl", "fresh");
    TEST_FITTER::connect(busy, fit.add_register("reg"), DB_CLOCK);
    for (CDB_ATOM_NODE* buffer : {idle, busy})
        buffer->set_bit(CDB_ATOM_BITS_POST_FIT);
    // Taken before the sweep, because the node's pointer cannot be used once the node is deleted;
    // the netlist is asked for the id instead.
    const int idle_id = idle->get_id();
    fit.start();
    {
        // The switch holds to the end of this block. The sweep below it runs on the same netlist
        // without the switch, so the idle buffer has to survive this one for the second to show
        // anything.
        SCOPED_SWITCH keep("zic_keep_unused_postfit_clkbufs");
        FITCC_ZIC_UTILITY utility(fit.env());
        FITCC_ZIC_ROUTING_TEST::sweep_unused_postfit_clkbufs(&utility);
        EXPECT_NE(fit.design()->get_cdb_atom_node(idle_id), nullptr);
    }
    FITCC_ZIC_UTILITY utility(fit.env());
    FITCC_ZIC_ROUTING_TEST::sweep_unused_postfit_clkbufs(&utility);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(idle_id), nullptr);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(busy->get_id()), busy);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(fresh->get_id()), fresh);
}

// The earlier fit's routing, which the compile finds beside its databases.
void save_map_rcf(const CMP_FACADE* facade, const std::string& text)
{
    RCF_INTERFACE_WRAPPER rcf;
    // A failed ASSERT leaves this helper only, not the test that called it; such a test goes on
    // without the earlier routing and fails at a later check.
    ASSERT_TRUE(rcf.read_text(text, "earlier.rcf", false, false)) << rcf.get_error();
    // The compile finds the file by this path, the database folder followed by the output base
    // name and the map type. The tests therefore save it before they start the fit.
    ASSERT_TRUE(
        RCF_DB_MANAGER::save_pdb(gen_get_db_dir_path() + facade->get_output_base_name() + "." + DBM_TYPE_MAP, &rcf));
}

// Follows one preserved partition through the whole sequence: save the earlier routing, start,
// prepare the nodes, create the constraints, then save and reload them for a retry. Atoms a and b
// of "core" come from the earlier fit, while "fresh" is a new atom of the top partition that sits
// both after a and before b.
TEST(ZicRouting, APreservedPartitionKeepsTheRoutingBetweenItsAtomsThroughARetry)
{
    ZIC_FIXTURE zic;
    zic.fit.device.set_traits(
        {DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS, DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
    CDB_ATOM_NODE* a = zic.place(zic.fit.add_lut("core|a"), 2, 2);
    CDB_ATOM_NODE* b = zic.place(zic.fit.add_lut("core|b"), 2, 2);
    CDB_ATOM_NODE* fresh = zic.fit.add_lut("fresh");
    for (CDB_ATOM_NODE* atom : {a, b})
        atom->set_bit(CDB_ATOM_BITS_POST_FIT);
    TEST_FITTER::connect(a, b, DB_DATA_A);
    TEST_FITTER::connect(a, fresh, DB_DATA_A);
    TEST_FITTER::connect(fresh, b, DB_DATA_B);
    // Of these three connections only the one from core|a to core|b joins two preserved atoms. The
    // branch to "fresh" and the whole net of "fresh" must be gone from the constraints that the
    // fit is handed.
    save_map_rcf(zic.fit.compile.facade(),
                 "net \"core|a\"\n  dest \"core|b\" DATAA\n  branch source\n  dest \"fresh\" DATAA\nend\n"
                 "net \"fresh\"\n  dest \"core|b\" DATAB\nend\n");
    FITCC_INCREMENTAL_UTILITY* incremental =
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING)->get_netlist_reuse_utility();

    // Has to come before create_postfit_rcf. The preparation locks the earlier atoms where they
    // were, which the next check sees as a constraint whose source is the previous fit.
    ASSERT_TRUE(incremental->prepare_postfit_nodes_for_refit()) << zic.fit.messages.text();
    EXPECT_TRUE(zic.fit.design()
                    ->get_atom_location_constraint(a->get_id())
                    .get_source()
                    .is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT));
    EXPECT_TRUE(zic.fit.messages.has(171122));
    EXPECT_TRUE(incremental->partition_preserves_routing(zic.core()));
    // The outputs that feed the earlier fit's atoms try to keep their routing, whichever partition drives them.
    EXPECT_TRUE(incremental->has_postfit_fanout(a->get_preferred_oterm()));
    EXPECT_TRUE(incremental->has_postfit_fanout(fresh->get_preferred_oterm()));
    // Atom b drives nothing, so it has no fan-out into the earlier fit's atoms although it is such
    // an atom itself.
    EXPECT_FALSE(incremental->has_postfit_fanout(b->get_preferred_oterm()));

    // The atom-modification manager preserves the placement of one atom of "core".
    AMM_ATOM_MOD_MANAGER* modifications =
        DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, zic.fit.compile.netlist(), nullptr);
    // Only a gets a level. The usage data checked at the end therefore counts two nodes in "core"
    // but one with placement, even though both atoms were placed.
    modifications->set_preserve_level(a->get_id(), AMM_PRESERVE_PLACEMENT);
    ASSERT_TRUE(incremental->create_postfit_rcf());
    DRL_BIND("atom_mod_mgr", amm_destroy)();
    const RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    ASSERT_NE(rcf, nullptr);
    const std::string kept = "net \"core|a\"";
    EXPECT_THAT(rcf->to_text(false, nullptr, nullptr), testing::HasSubstr(kept));
    // One net with one destination is left: "fresh" has lost its net, and core|a has lost its
    // branch to "fresh".
    EXPECT_EQ(rcf->get_num_constraints(), 1U);
    ASSERT_NE(rcf->get_signal_constraint("core|a"), nullptr);
    EXPECT_EQ(rcf->get_signal_constraint("core|a")->get_destination_step_ids().size(), 1U);
    // Kept as text because the wrapper is deleted below, after which the pointer rcf must not be
    // used any more.
    const std::string handed = rcf->to_text(false, nullptr, nullptr);

    // A retry finds what the attempt was handed.
    EXPECT_TRUE(incremental->save_rcf_for_retry());
    // Without this the next check could find the old wrapper still in place, and a load that did
    // nothing would pass.
    rcf_drl_rcf_wrapper_delete(rcf_drl_get_rcf_wrapper_ptr());
    EXPECT_TRUE(incremental->load_rcf_for_retry());
    ASSERT_NE(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr()->to_text(false, nullptr, nullptr), handed);

    // The usage data counts what the selection saw of each partition.
    const CUT_TV2_ZIC_INFO* usage = CUT_TV2_ZIC_INFO::get_instance();
    // The two are the top partition and "core". The top one holds a single node, "fresh".
    ASSERT_EQ(usage->get_num_partitions(), 2);
    EXPECT_EQ(usage->get_partition_int(zic.core(), CUT_TV2_ZIC_INFO::NODES), 2);
    EXPECT_EQ(usage->get_partition_int(zic.core(), CUT_TV2_ZIC_INFO::LOGIC_ELEMENTS), 2);
    EXPECT_EQ(usage->get_partition_int(zic.core(), CUT_TV2_ZIC_INFO::NODES_WITH_PLACEMENT), 1);
    EXPECT_EQ(usage->get_partition_int(BPM_TOP_PARTITION, CUT_TV2_ZIC_INFO::NODES), 1);
    EXPECT_EQ(usage->get_int(CUT_TV2_ZIC_INFO::TOTAL_PLLS), 0);
    EXPECT_FALSE(usage->get_bool(CUT_TV2_ZIC_INFO::HAS_HARD_BLOCK_PARTITION));
}

// The partition preserves placement but not routing, so both of its atoms lose their routing in
// each case. What changes with the switch is whether the debug output names them.
TEST(ZicRouting, AnAtomThatLosesItsRoutingIsNamedInTheDebugPartitionOnly)
{
    // (debug partition, whether the atom of "core" is named)
    const struct {
        const char* partition;
        bool named;
    } cases[] = {{"", false}, {"core", true}, {"top", false}, {"nowhere", false}};
    for (const auto& c : cases) {
        // Set before the fixture is made and in force until after it is gone, so the partitions
        // start with the name already given.
        SCOPED_SWITCH debug_partition("bpm_debug_partition", c.partition);
        ZIC_FIXTURE zic;
        zic.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
        CDB_ATOM_NODE* a = zic.place(zic.fit.add_lut("core|a"), 2, 2);
        CDB_ATOM_NODE* b = zic.place(zic.fit.add_lut("core|b"), 2, 2);
        for (CDB_ATOM_NODE* atom : {a, b})
            atom->set_bit(CDB_ATOM_BITS_POST_FIT);
        TEST_FITTER::connect(a, b, DB_DATA_A);
        // An atom of the top partition, which keeps no routing either.
        TEST_FITTER::connect(b, zic.fit.add_lut("t"), DB_DATA_A);
        save_map_rcf(zic.fit.compile.facade(), "net \"core|a\"\n  dest \"core|b\" DATAA\nend\n");
        // A partition that keeps only its placement loses the routing of its atoms.
        FITCC_INCREMENTAL_UTILITY* incremental =
            zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT)->get_netlist_reuse_utility();
        // An empty name, "top" and a name that no partition has all give 0 here, and none of them
        // brings out the lines about lost routing.
        EXPECT_EQ(zic.partitions->get_debug_partition(), c.named ? zic.core() : 0) << c.partition;
        ASSERT_TRUE(incremental->prepare_postfit_nodes_for_refit()) << zic.fit.messages.text();
        // Capturing begins after the preparation, so the lines counted below come from
        // create_postfit_rcf alone.
        CAPTURED_DEBUG debug;
        ASSERT_TRUE(incremental->create_postfit_rcf());
        const std::string line =
            fmt::format("ZIC_BAD: node {} (core|a) in partition {} should preserve routing!", a->get_id(), zic.core());
        EXPECT_EQ(debug.has(line), c.named) << c.partition;
        // Two lines are expected for "core", one for a and one for b. Atom t keeps no routing
        // either, but it belongs to the top partition, so a count of 3 would mean that the
        // restriction to the debug partition is lost.
        EXPECT_EQ(
            std::ranges::count_if(
                debug.lines(), [](const std::string& text) { return text.find("ZIC_BAD: node") != std::string::npos; }),
            c.named ? 2 : 0)
            << c.partition;
        EXPECT_TRUE(debug.has("Removed routing constraints for 0 non-VPR iterms"));
    }
}

// A LUT answers by its type's port list: data A and the combinational output are in it, a clock
// input and a clock output are not. The PLL stands for the hard blocks and accepts the very ports
// that the LUT does. The fit need not be started, as the question depends on the atom and the
// port.
TEST(ZicRouting, ThePortModelOfThePlacerIsTheTypesPortListOrAnyPortOfAHardBlock)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* lut = fit.add_lut("lut");
    const CDB_ATOM_NODE* pll = fit.add_atom("pll", "pll");
    using TEST = FITCC_ZIC_ROUTING_TEST;
    EXPECT_TRUE(TEST::has_vpr_type(lut, DB_DATA_A));
    EXPECT_TRUE(TEST::has_vpr_type(lut, DB_COMB_OUT));
    EXPECT_FALSE(TEST::has_vpr_type(lut, DB_CLOCK));
    EXPECT_FALSE(TEST::has_vpr_type(lut, DB_OPORT_CLOCK_OUT));
    EXPECT_TRUE(TEST::has_vpr_type(pll, DB_DATA_A));
    EXPECT_TRUE(TEST::has_vpr_type(pll, DB_COMB_OUT));
}

// The same filter goes through the step twice, first with the switch and then without it. Data A
// of a LUT is a port that the placer models, so the second run removes 0 connections and the
// filter still lets src to kept through.
TEST(ZicRouting, ConnectionsThatThePlacerModelsKeepTheirRoutingUnlessTheSwitchSkipsTheCheck)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* source = fit.add_lut("src");
    CDB_ATOM_NODE* kept = fit.add_lut("kept");
    CDB_ATOM_ITERM* into_kept = TEST_FITTER::connect(source, kept, DB_DATA_A);
    fit.start();
    FITCC_ZIC_UTILITY utility(fit.env());
    FITCC_ZIC_RCF_FILTER filter;
    filter.add_node_names(source, false);
    filter.add_node_names(kept, false);
    filter.build_connections(fit.compile.netlist());
    {
        SCOPED_SWITCH skip("zic_rcf_dont_filter_vpr_ports");
        CAPTURED_DEBUG debug;
        FITCC_ZIC_ROUTING_TEST::clear_non_vpr_port_routing(&utility, &filter);
        EXPECT_TRUE(debug.has("Skip filtering RCF for non-VPR ports due to INI"));
        EXPECT_FALSE(debug.has("Removed routing constraints"));
    }
    // A second capture, made after the first has gone with its block, so that the lines of the
    // skipped run cannot satisfy the check for the full one.
    CAPTURED_DEBUG debug;
    FITCC_ZIC_ROUTING_TEST::clear_non_vpr_port_routing(&utility, &filter);
    EXPECT_TRUE(debug.has("Removed routing constraints for 0 non-VPR iterms"));
    // The run leaves the sink atom marked, so code that follows it must not count on the marks it
    // set before.
    EXPECT_TRUE(into_kept->get_my_node()->test_flags(CDB_NODE_FLAG_MARKED));
    RCF_FILTER_NAME net("src");
    RCF_FILTER_NAME destination("kept");
    ASSERT_TRUE(filter.accept_src(net));
    EXPECT_TRUE(filter.accept_dst(destination, nullptr));
}

// Clock and clock enable of a register must both keep their routing or both lose it. If only the
// enable's source is kept, the enable's connection is removed and counted as 1 CLKE; if only the
// clock's source is kept, the clock's is removed as 1 CLK. Each removal has its own switch, and
// with it off the lone connection stays and both counts are 0.
TEST(ZicRouting, ARegisterWhoseClockAndClockEnableDifferInKeptRoutingLosesTheKeptOne)
{
    // (sources that keep routing, clock switch, clock-enable switch) -> removals and whether each connection stays
    const struct {
        bool clock_kept;
        bool enable_kept;
        bool for_clock;
        bool for_enable;
        const char* removed;
        // What the filter lets through afterwards. A connection whose source was not kept is
        // missing from the start, so it is false here without being counted as a removal, as in
        // the case where neither source is kept.
        bool clock_stays;
        bool enable_stays;
    } cases[] = {
        {true, true, true, true, "0 CLK and 0 CLKE", true, true},
        {false, false, true, true, "0 CLK and 0 CLKE", false, false},
        {false, true, true, true, "0 CLK and 1 CLKE", false, false},
        {false, true, true, false, "0 CLK and 0 CLKE", false, true},
        {true, false, true, true, "1 CLK and 0 CLKE", false, false},
        {true, false, false, true, "0 CLK and 0 CLKE", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_SWITCH clock_switch("fitcc_zic_remove_unpaired_clk_rcf", c.for_clock ? "on" : "off");
        SCOPED_SWITCH enable_switch("fitcc_zic_remove_unpaired_clke_rcf", c.for_enable ? "on" : "off");
        TEST_FITTER fit;
        CDB_ATOM_NODE* clock = fit.add_lut("clk");
        CDB_ATOM_NODE* enable = fit.add_lut("en");
        CDB_ATOM_NODE* reg = fit.add_register("reg");
        TEST_FITTER::connect(clock, reg, DB_CLOCK);
        TEST_FITTER::connect(enable, reg, DB_CLOCK_ENABLE);
        fit.start();
        FITCC_ZIC_RCF_FILTER filter;
        // The register is kept in each case, so whether a connection enters the filter depends on
        // its source alone.
        filter.add_node_names(reg, false);
        if (c.clock_kept)
            filter.add_node_names(clock, false);
        if (c.enable_kept)
            filter.add_node_names(enable, false);
        // Comes after the names, since a connection is taken up when both of its atoms are kept.
        filter.build_connections(fit.compile.netlist());
        CAPTURED_DEBUG debug;
        FITCC_ZIC_UTILITY::clear_dependent_routing(&filter, false);
        EXPECT_TRUE(debug.has(std::string("Removed routing constraints for ") + c.removed + " signals")) << c.removed;
        // Whether the filter still lets the constraint from the source into the register through.
        const auto stays = [&filter](std::string_view source_name) {
            // The source has to be asked first: accept_dst answers for the net that accept_src
            // took up last. The && below keeps that order and skips the destination when the
            // source is refused.
            RCF_FILTER_NAME source(source_name);
            RCF_FILTER_NAME destination("reg");
            return filter.accept_src(source) && filter.accept_dst(destination, nullptr);
        };
        EXPECT_EQ(stays("clk"), c.clock_stays) << c.removed;
        EXPECT_EQ(stays("en"), c.enable_stays) << c.removed;
    }
}

// With the switch, a preferred region decides before the lock of the previous fit does. One cell
// keeps the routing with or without that lock, two cells drop it even with the lock, and without a
// region (width 0) the lock alone decides.
TEST(ZicRouting, APreferredRegionOfOneCellKeepsTheRoutingAndALargerOneDropsIt)
{
    SCOPED_SWITCH preferred("zic_keep_routing_based_on_preferred_locations");
    // (locked by the previous fit, preferred region in cells) -> whether the atom keeps its routing
    const struct {
        bool previous_fit;
        int preferred_width;
        bool kept;
    } cases[] = {
        {false, 0, false}, {false, 1, true}, {false, 2, false}, {true, 0, true}, {true, 1, true}, {true, 2, false},
    };
    for (const auto& c : cases) {
        TEST_FITTER fit;
        CDB_ATOM_NODE* atom = fit.add_lut("a");
        fit.start();
        FITCC_DESIGN* design = fit.env()->get_design();
        if (c.previous_fit) {
            // The lock covers the single cell (2, 2), as both corners are the same.
            const FMAIN_LOCATION_CONSTRAINT lock(FMAIN_LOCKED_CONSTRAINT(2, 2, 2, 2), CONSTRAINT_SOURCE_PREVIOUS_FIT);
            design->add_atom_location_constraint(atom->get_id(), &lock, CONSTRAINT_SOURCE_PREVIOUS_FIT);
        }
        if (c.preferred_width > 0) {
            // The corners are inclusive: width 1 gives (2, 2) to (2, 2), one cell, and width 2
            // gives (2, 2) to (3, 2), two cells.
            const FMAIN_LOCATION_CONSTRAINT region(FMAIN_LOCKED_CONSTRAINT(2, 2, 1 + c.preferred_width, 2),
                                                   CONSTRAINT_SOURCE_PREFERRED_LOCATION);
            design->add_atom_location_constraint(atom->get_id(), &region, CONSTRAINT_SOURCE_PREFERRED_LOCATION);
        }
        FITCC_ZIC_UTILITY utility(fit.env());
        RCF_INTERFACE_WRAPPER rcf;
        FITCC_ZIC_RCF_FILTER filter;
        FITCC_ZIC_ROUTING_TEST::add_all_locked_nodes_for_routing(&utility, &rcf, &filter);
        RCF_FILTER_NAME name("a");
        // The filter starts empty, so the name is found only if the step above added it.
        EXPECT_EQ(filter.accept_src(name), c.kept) << c.previous_fit << ' ' << c.preferred_width;
    }
}

// An imported partition has its own constraints, so the names of its atoms must leave the filter.
// With the import, a and b go and the debug line counts 2; without it, the count is 0. Atom t of
// the top partition stays both times.
TEST(ZicRouting, TheAtomsOfAPartitionWhoseInstanceIsImportedLeaveTheKeptNames)
{
    for (const bool imported : {false, true}) {
        ZIC_FIXTURE zic;
        // Assigned in the section of "core" before the fit starts, so the partition is set up with
        // the import in place.
        if (imported)
            zic.fit.compile.assign({.variable = ACF_PARTITION_IMPORT_FILE, .value = "core.zxp", .section = "core"});
        CDB_ATOM_NODE* a = zic.fit.add_lut("core|a");
        CDB_ATOM_NODE* b = zic.fit.add_lut("core|b");
        CDB_ATOM_NODE* t = zic.fit.add_lut("t");
        TEST_FITTER::connect(a, b, DB_DATA_A);
        TEST_FITTER::connect(t, b, DB_DATA_B);
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING);
        ASSERT_NE(zic.partitions->get_partition_name_id(zic.core()), 0U);
        FITCC_ZIC_UTILITY utility(zic.fit.env());
        FITCC_ZIC_RCF_FILTER filter;
        // Filled by hand with all three atoms, which leaves the removal as the one step that can
        // take a name out.
        for (CDB_ATOM_NODE* atom : {a, b, t})
            filter.add_node_names(atom, false);
        CAPTURED_DEBUG debug;
        FITCC_ZIC_ROUTING_TEST::remove_imported_partition_names(&utility, &filter);
        EXPECT_EQ(debug.has(fmt::format("Partition {} (core) is using an imported RCF", zic.core())), imported);
        EXPECT_TRUE(debug.has(
            fmt::format("ZIC_EMPTY: removed names for {} imported nodes from RCF name set", imported ? 2 : 0)));
        RCF_FILTER_NAME core_net("core|a");
        RCF_FILTER_NAME top_net("t");
        EXPECT_EQ(filter.accept_src(core_net), !imported);
        EXPECT_TRUE(filter.accept_src(top_net));
    }
}

// With the setting at 0 the threshold is the worst slack plus the buffer, but at most 0: -100 + 20
// gives -80, and -10 + 20 = 10 becomes 0. Another setting is used without the buffer and is also
// held to at most 0, so 5 gives 0 and -30 stays -30.
TEST(RapidRecompileHoldFixup, ReleasesTheConnectionsBelowTheThreshold)
{
    // (setting, buffer, worst earlier hold slack) → threshold
    const struct {
        const char* threshold;
        const char* buffer;
        int worst;
        int expected;
    } cases[] = {
        {"0", "20", -100, -80},
        {"0", "20", -10, 0},
        {"5", "20", -100, 0},
        {"-30", "20", -100, -30},
    };
    for (const auto& c : cases) {
        TEST_FITTER fit;
        CDB_ATOM_NODE* source = fit.add_lut("src");
        CDB_ATOM_NODE* sink = fit.add_lut("sink");
        CDB_ATOM_ITERM* input = TEST_FITTER::connect(source, sink, DB_DATA_A);
        fit.start();
        // The earlier compile's records, as the next compile reads them.
        AMM_ATOM_MOD_MANAGER* earlier = DRL_BIND("atom_mod_mgr", amm_create_from_disk)(nullptr);
        earlier->create_iterm_info(input)->hold_slack = c.worst;
        ASSERT_TRUE(earlier->write_iterm_info(DBM_TYPE_CMP));
        DRL_BIND("atom_mod_mgr", amm_free)(earlier);
        ASSERT_TRUE(fit.env()->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit());
        // Both switches must be set before the filter is made, because its constructor works out
        // the threshold.
        SCOPED_SWITCH threshold("rr_hold_fixup_threshold", c.threshold);
        SCOPED_SWITCH buffer("rr_hold_fixup_buffer", c.buffer);
        const FITCC_RR_HOLD_FIXUP_RCF_FILTER filter(fit.env());
        EXPECT_EQ(filter.get_hold_slack_threshold(), c.expected) << c.threshold << " " << c.worst;
        // The netlist has one connection, and its slack is below the threshold in all four cases,
        // even at -10 against 0, so 1 is expected each time.
        EXPECT_EQ(filter.get_num_hold_failing_connections(), c.worst < c.expected ? 1U : 0U);
    }
}

// The preparation leaves the earlier records unread, and making the filter is what loads them.
// Code that asks for an earlier slack has to come after something that loaded the records.
TEST(RapidRecompileHoldFixup, TheEarlierRecordsAreReadOnlyWhenTheFilterIsMade)
{
    TEST_FITTER fit;
    CDB_ATOM_ITERM* input = TEST_FITTER::connect(fit.add_lut("src"), fit.add_lut("sink"), DB_DATA_A);
    fit.start();
    AMM_ATOM_MOD_MANAGER* earlier = DRL_BIND("atom_mod_mgr", amm_create_from_disk)(nullptr);
    earlier->create_iterm_info(input)->hold_slack = -100;
    ASSERT_TRUE(earlier->write_iterm_info(DBM_TYPE_CMP));
    DRL_BIND("atom_mod_mgr", amm_free)(earlier);
    FITCC_INCREMENTAL_UTILITY* incremental = fit.env()->get_netlist_reuse_utility();
    ASSERT_TRUE(incremental->prepare_postfit_nodes_for_refit());
    EXPECT_FALSE(incremental->have_previous_compilation_connection_info());

    const FITCC_RR_HOLD_FIXUP_RCF_FILTER filter(fit.env());
    EXPECT_TRUE(incremental->have_previous_compilation_connection_info());
    // With true the answer is the hold slack, the -100 stored above.
    EXPECT_EQ(incremental->get_previous_compilation_slack(input, true), -100);
}

// The comparison is strict: with the threshold at -80, a slack of -81 loses its routing and one of
// exactly -80 keeps it. No switch is set, so the threshold comes from the default setting and
// buffer.
TEST(RapidRecompileHoldFixup, AConnectionJustBelowTheThresholdLosesItsRoutingAndOneAtItKeepsIt)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* source = fit.add_lut("src");
    // Each sink's input and its earlier hold slack; the worst, -100, puts the threshold at -80.
    const struct {
        const char* sink;
        int hold_slack;
        bool keeps_routing;
    } cases[] = {{"worst", -100, false}, {"below", -81, false}, {"at", -80, true}};
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (const auto& c : cases)
        inputs.push_back(TEST_FITTER::connect(source, fit.add_lut(c.sink), DB_DATA_A));
    fit.start();
    AMM_ATOM_MOD_MANAGER* earlier = DRL_BIND("atom_mod_mgr", amm_create_from_disk)(nullptr);
    // Works by position: inputs were collected in the order of cases, so the two must stay in
    // step.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        earlier->create_iterm_info(inputs[i])->hold_slack = cases[i].hold_slack;
    ASSERT_TRUE(earlier->write_iterm_info(DBM_TYPE_CMP));
    DRL_BIND("atom_mod_mgr", amm_free)(earlier);
    ASSERT_TRUE(fit.env()->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit());

    FITCC_RR_HOLD_FIXUP_RCF_FILTER filter(fit.env());
    ASSERT_EQ(filter.get_hold_slack_threshold(), -80);
    RCF_FILTER_NAME source_name("src");
    // Makes src the net that the destinations below are asked for; without it accept_dst would
    // have no net to look in.
    ASSERT_TRUE(filter.accept_src(source_name));
    for (const auto& c : cases) {
        RCF_FILTER_NAME sink(c.sink);
        EXPECT_EQ(filter.accept_dst(sink, nullptr), c.keeps_routing) << c.sink;
    }
    // The connections to "worst" and "below". The count is read after each sink has been asked
    // about.
    EXPECT_EQ(filter.get_num_removed_connections(), 2U);
}

// A compile with rapid recompile on, on a device that times the fit, so that the fit keeps its final slacks.
void time_for_rapid_recompile(TEST_FITTER& fit)
{
    // Call it before the fit starts; both callers do so through start_keeping_final_slacks. The
    // device traits, the family record and the recompile setting are given together here.
    fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
    fit.device.family_record().has_new_ddb_support = true;
    for (const ACF_ASSIGNMENT& assignment : parse_test_settings("RAPID_RECOMPILE = ON\n").get_assignments())
        fit.compile.assign(assignment);
}

// Starts the fit and prepares it as a rapid recompile does; answers the manager that is to keep the final slacks.
AMM_ATOM_MOD_MANAGER* start_keeping_final_slacks(ZIC_FIXTURE& zic)
{
    zic.start_without_partitions();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. The caller has to release the manager with amm_destroy.
    EXPECT_TRUE(zic.fit.env()->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit());
    return DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, zic.fit.compile.netlist(), nullptr);
}

// The slacks are saved from the timing netlist that the fit already has. If an earlier analysis
// narrowed it to no node, the input gets a record without slacks, unless the switch has the filter
// reset before the final analysis.
TEST(RapidRecompileFinalSlacks, TheFinalAnalysisReflectsTheNetlistAndWithTheSwitchUndoesANarrowedOne)
{
    for (const bool resets_filter : {false, true}) {
        TEMP_FOLDER folder;
        ZIC_FIXTURE zic;
        TEST_FITTER& fit = zic.fit;
        time_for_rapid_recompile(fit);
        CDB_ATOM_NODE* source = fit.add_lut("src");
        CDB_ATOM_ITERM* input = TEST_FITTER::connect(source, fit.add_register("sink"), DB_DATA_IN);
        AMM_ATOM_MOD_MANAGER* manager = start_keeping_final_slacks(zic);
        FITCC_INCREMENTAL_UTILITY* incremental = fit.env()->get_netlist_reuse_utility();

        // An earlier analysis of the fit left the timing netlist narrowed to no node at all.
        ASSERT_NE(fit.env()->get_tdc_utility_or_create_if_necessary(), nullptr);
        const TDB_NETLIST* timing = tdc_get_accessories()->get_timing_netlist();
        ASSERT_NE(timing, nullptr);
        tdc_get_accessories()->set_analysis_filter({}, true);

        SCOPED_SWITCH debug("amm_slack_debug");
        SCOPED_SWITCH reset("fitcc_reset_filter_for_final_slacks", resets_filter ? "on" : "off");
        incremental->save_extra_fitter_info();
        const AMM_ITERM_INFO* record = manager->get_iterm_info(input);
        // A record exists in both cases; what differs is whether it holds slacks or the value for
        // none.
        ASSERT_NE(record, nullptr);
        // The timing netlist stayed the one that was narrowed, so only the reset gives the connection its slacks.
        EXPECT_EQ(tdc_get_accessories()->get_timing_netlist(), timing);
        // The edge that ends at this input, found by its input terminal. It is the reference for
        // the values that the record should hold.
        const auto edge = std::ranges::find(timing->edges(), input, &TDB_EDGE::get_iterm);
        ASSERT_NE(edge, timing->edges().end());
        if (resets_filter) {
            EXPECT_EQ(record->slack, edge->get_wc_slack());
            EXPECT_EQ(record->hold_slack, edge->get_hold_slack());
            // Setup and hold slack must differ here, or the two checks above would also pass with
            // one value stored in both fields.
            EXPECT_NE(record->slack, record->hold_slack);
        } else {
            EXPECT_EQ(record->slack, AMM_ITERM_INFO::k_no_slack);
            EXPECT_EQ(record->hold_slack, AMM_ITERM_INFO::k_no_slack);
        }
        // Both dumps are written whether or not the filter is reset. An input is listed by its
        // node id, port type and a closing 0.
        for (const char* dump : {"final_slacks.dump", "final_hold_slacks.dump"})
            EXPECT_THAT(read_text_file(dump),
                        testing::HasSubstr(
                            fmt::format("input {}_{}_0", input->get_my_node()->get_id(), static_cast<int>(DB_DATA_IN))))
                << dump;
        DRL_BIND("atom_mod_mgr", amm_destroy)();
    }
}

// The pass over the connections names each atom once for all of its inputs: every input's record is kept under its
// own atom's name, where a search of the manager finds it, with the setup slack and its ratio of the analysis before
// the minimum-delay one, the hold slack and the budgets of the input, whether the slacks start beside the fit's checks
// or after them.
TEST(RapidRecompileFinalSlacks, EachInputIsRecordedUnderItsOwnAtom)
{
    for (const bool starts_beside : {false, true}) {
        TEMP_FOLDER folder;
        ZIC_FIXTURE zic;
        TEST_FITTER& fit = zic.fit;
        time_for_rapid_recompile(fit);
        CDB_ATOM_NODE* first = fit.add_register("first");
        CDB_ATOM_NODE* second = fit.add_register("second");
        std::vector<CDB_ATOM_ITERM*> inputs;
        // Fills inputs in the order sum A, sum B, carry A, carry B, so each sink has two inputs
        // from different registers and inputs[1] is data B of "sum".
        for (CDB_ATOM_NODE* sink : {fit.add_lut("sum"), fit.add_lut("carry")})
            for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B})
                inputs.push_back(TEST_FITTER::connect(port == DB_DATA_A ? first : second, sink, port));
        AMM_ATOM_MOD_MANAGER* manager = start_keeping_final_slacks(zic);
        FITCC_INCREMENTAL_UTILITY* incremental = fit.env()->get_netlist_reuse_utility();
        ASSERT_NE(fit.env()->get_tdc_utility_or_create_if_necessary(), nullptr);
        // Given before the slacks are saved, and to one input only, so that a budget written to
        // the wrong input shows. Both numbers are exact in a float, which allows the plain
        // comparisons below.
        incremental->save_connection_delay_budgets(inputs[1], 0.5F, 2.0F);

        // Started beside the checks of the fit, the slacks are kept as they are after them.
        if (starts_beside) {
            EXPECT_TRUE(incremental->start_extra_fitter_info_beside());
        }
        // Called in both cases: after a start beside the checks, this call is still needed before
        // the records are read.
        incremental->save_extra_fitter_info();
        const TDB_NETLIST* timing = tdc_get_accessories()->get_timing_netlist();
        ASSERT_NE(timing, nullptr);
        std::set<const AMM_ITERM_INFO*> records;
        for (const CDB_ATOM_ITERM* input : inputs) {
            const AMM_ITERM_INFO* record = manager->get_iterm_info(input);
            ASSERT_NE(record, nullptr) << input->get_my_node()->get_string_hpath();
            const auto edge = std::ranges::find(timing->edges(), input, &TDB_EDGE::get_iterm);
            ASSERT_NE(edge, timing->edges().end());
            EXPECT_EQ(record->slack, edge->get_wc_slack());
            EXPECT_EQ(record->hold_slack, edge->get_hold_slack());
            EXPECT_EQ(record->slack_ratio, edge->get_slack_ratio());
            records.insert(record);
        }
        // A set of record pointers: four inputs must give four different records. Two inputs of
        // one atom that shared a record would make it smaller.
        EXPECT_EQ(records.size(), inputs.size());
        const AMM_ITERM_INFO* budgeted = manager->get_iterm_info(inputs[1]);
        EXPECT_EQ(budgeted->min_delay_budget, 0.5F);
        EXPECT_EQ(budgeted->max_delay_budget, 2.0F);
        // An input that was given no budget holds -1, which tells it apart from a budget of 0.
        EXPECT_EQ(manager->get_iterm_info(inputs[0])->min_delay_budget, -1.0F);
        // The inputs keep the delays of the annotation from the routing, on whichever thread it ran.
        EXPECT_EQ(fit.env()->get_tdc_utility_ptr()->get_tapi_mode(), TAPI_INVOKE_POST_ROUTING);
        DRL_BIND("atom_mod_mgr", amm_destroy)();
    }
}

} // namespace

// A wire that the router of an earlier fit put at the edge of partition "core".
struct ROUTER_WIRE_FIXTURE : ZIC_FIXTURE {
    // Builds the chain core|s, core|s~wire, r, in which only r is outside "core", so the
    // connection from the wire to r crosses the partition's edge. The fit starts last, with the
    // connections already made, as the tests look up the boundary ports on both terminals.
    ROUTER_WIRE_FIXTURE()
    {
        source = fit.add_lut("core|s");
        wire = fit.add_lut("core|s~wire");
        wire->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
        reader = fit.add_lut("r");
        TEST_FITTER::connect(source, wire, DB_DATA_A);
        TEST_FITTER::connect(wire, reader, DB_DATA_A);
        start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT);
    }
    CDB_ATOM_ITERM* read_input() const { return reader->get_input_term_by_type(DB_DATA_A); }
    const CDB_ATOM_OTERM* wire_output() const { return *wire->oterms().begin(); }

    CDB_ATOM_NODE* source;
    CDB_ATOM_NODE* wire;
    CDB_ATOM_NODE* reader;
};

// Removing the wire joins r directly to core|s. The port of r's input then gives way to the
// earlier port it is mapped to, and the port on the wire's output is marked as excluded, since the
// output it stood for is gone.
TEST(ZicRouterAtoms, AWireThatDrivesAPartitionPortIsBypassedAndItsPortGoesToTheMappedOne)
{
    ROUTER_WIRE_FIXTURE fixture;
    BPM_BOUNDARY_PORT_MANAGER* partitions = fixture.partitions;
    const int wire_port = partitions->get_oterm_boundary_port(fixture.wire_output());
    ASSERT_NE(wire_port, BPM_OPEN);
    const int reader_port = partitions->get_iterm_boundary_port(fixture.read_input());
    ASSERT_NE(reader_port, BPM_OPEN);
    // The reader's port stands for one of an earlier compile.
    const int earlier = partitions->create_virtual_port(BPM_TOP_PARTITION, BPM_BOUNDARY_PORT_TYPE_INPUT,
                                                        partitions->get_port_name_id(reader_port));
    partitions->set_boundary_port_mapping(reader_port, earlier);

    EXPECT_TRUE(FITCC_ZIC_UTILITY::remove_router_created_atom(fixture.wire));
    EXPECT_EQ(fixture.read_input()->get_source_node(), fixture.source);
    EXPECT_EQ(partitions->get_iterm_boundary_port(fixture.read_input()), earlier);
    EXPECT_TRUE(partitions->is_boundary_port_excluded(wire_port));
}

TEST(ZicRouterAtoms, AWireWithTwoOutputsStaysConnected)
{
    ROUTER_WIRE_FIXTURE fixture;
    // With a second output the wire is no longer a plain pass-through of one signal. The removal
    // answers false and leaves the reader connected to it.
    fixture.wire->create_output_term(DB_CARRY_OUT);
    EXPECT_FALSE(FITCC_ZIC_UTILITY::remove_router_created_atom(fixture.wire));
    EXPECT_EQ(fixture.read_input()->get_source_node(), fixture.wire);
}

TEST(ZicRouting, WithTheDebugSwitchTheRefitChecksTheBoundaryPortRecords)
{
    ZIC_FIXTURE zic;
    CDB_ATOM_NODE* kept = zic.place(zic.fit.add_lut("core|a"), 2, 2);
    kept->set_bit(CDB_ATOM_BITS_POST_FIT);
    TEST_FITTER::connect(kept, zic.fit.add_lut("fresh"), DB_DATA_A);
    const SCOPED_SWITCH debug("zid_debug_ini");
    FITCC_INCREMENTAL_UTILITY* incremental =
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT)->get_netlist_reuse_utility();
    // The records have to be consistent before the refit, so that a failure of the next check
    // points at the preparation itself.
    ASSERT_TRUE(zic.partitions->check_bp_info());
    EXPECT_TRUE(incremental->prepare_postfit_nodes_for_refit()) << zic.fit.messages.text();
}

// The family fitter's ground cell of partition "core".
class ONE_GROUND_CELL : public FMAIN_GND_LCELL_MANAGER {
public:
    // Makes itself the process-wide manager for as long as it lives. The destructor sets null
    // rather than what was there before, so two of these must not overlap. The cell is not owned
    // and has to outlive the object.
    ONE_GROUND_CELL(int partition, CDB_ATOM_NODE* cell) : m_partition(partition), m_cell(cell)
    {
        FMAIN_ENV::set_fmain_gnd_lcell_manager(this);
    }
    ~ONE_GROUND_CELL() override { FMAIN_ENV::set_fmain_gnd_lcell_manager(nullptr); }
    // Other partitions get null, which callers have to expect as "no ground cell".
    CDB_ATOM_NODE* get_gnd_lcell(int partition) const override { return partition == m_partition ? m_cell : nullptr; }
    bool is_gnd_lcell(const CDB_ATOM_NODE* atom) const override { return atom == m_cell; }

private:
    int m_partition;
    CDB_ATOM_NODE* m_cell;
};

TEST(ZicRouting, TheReportFindsTheGroundCellOfEachPartitionMarked)
{
    ZIC_FIXTURE zic;
    zic.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    CDB_ATOM_NODE* kept = zic.place(zic.fit.add_lut("core|a"), 2, 2);
    kept->set_bit(CDB_ATOM_BITS_POST_FIT);
    CDB_ATOM_NODE* ground = zic.fit.add_lut("core|gnd");
    TEST_FITTER::connect(kept, zic.fit.add_lut("fresh"), DB_DATA_A);
    save_map_rcf(zic.fit.compile.facade(), "net \"core|a\"\n  dest \"fresh\" DATAA\nend\n");
    FITCC_INCREMENTAL_UTILITY* incremental =
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING)->get_netlist_reuse_utility();
    // Made after the fit has started, when the id of "core" is known, and destroyed before the
    // fixture that owns the cell.
    const ONE_GROUND_CELL cells(zic.core(), ground);
    ASSERT_TRUE(incremental->prepare_postfit_nodes_for_refit()) << zic.fit.messages.text();
    // The report has to exist before the constraints are created, because the marking that is
    // checked below is done for it.
    ASSERT_NE(ZTK_ZIC_RPT::get_zic_report(), nullptr);
    ASSERT_TRUE(incremental->create_postfit_rcf());
    // The ground cell is marked although it is neither placed nor from the earlier fit, while the
    // ordinary kept atom is not marked.
    EXPECT_TRUE(ground->test_flags(CDB_NODE_FLAG_MARKED));
    EXPECT_FALSE(kept->test_flags(CDB_NODE_FLAG_MARKED));
}

// In both projects each step that is left must be hard. The one with personas for its partitions
// is the aggregate revision, where no step may still stand for all destinations; the one without
// personas keeps that step.
TEST(ZicRouting, AReconfigurableCompileKeepsItsStepsHardAndAnAggregateRevisionRoutesNoDestinationFreely)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    const struct {
        const char* personas;
        bool keeps_all_destinations;
    } cases[] = {
        {"", true},
        {"[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n[partition flex]\nPARTITION_INPUT_PERSONA = "
         "flex.persona\n[partition slot]\nPARTITION_INPUT_PERSONA = slot.persona\n",
         false},
    };
    for (const auto& c : cases) {
        PR_TEST_PROJECT project(true, c.personas);
        project.start();
        RCF_INTERFACE_WRAPPER rcf;
        RCF_INTERFACE_SIGNAL_CONSTRAINT net("plain|c");
        const int wire = net.add_step({CHOICE::element(DEV_ELEMENT_LOCAL_LINE, 1, 1, 0, 0)}, -1);
        net.add_destination(CHOICE::destination("slot|a", "DATAA", -1), wire);
        // A step with no choices and no source, flagged as a destination and as standing for all
        // destinations. It leaves the router free to reach whatever the net's other steps do not
        // name.
        const int any = net.add_step({}, STEP::NO_SOURCE_STEP);
        net.steps()[any].set_bool_data(STEP::ALL_DESTINATIONS, true);
        net.steps()[any].set_bool_data(STEP::IS_DESTINATION, true);
        rcf.add_signal_constraint(std::move(net));
        // The utility is not passed the constraints but finds them through this shared pointer. It
        // points at a local object here, so it has to be set back to null before rcf goes out of
        // scope.
        rcf_drl_set_rcf_wrapper_ptr(&rcf);

        const FITCC_ZIC_UTILITY utility(project.fit.env());
        FITCC_ZIC_ROUTING_TEST::make_steps_hard_for_partial_reconfiguration(&utility);
        rcf_drl_set_rcf_wrapper_ptr(nullptr);
        const RCF_INTERFACE_SIGNAL_CONSTRAINT* kept = rcf.get_signal_constraint("plain|c");
        ASSERT_NE(kept, nullptr) << c.personas;
        EXPECT_TRUE(std::ranges::all_of(kept->steps(), &STEP::is_hard)) << c.personas;
        // Looks at the flag alone, so it holds whether such a step was removed or merely lost the
        // flag.
        EXPECT_EQ(std::ranges::any_of(kept->steps(),
                                      [](const STEP& step) { return step.get_bool_data(STEP::ALL_DESTINATIONS); }),
                  c.keeps_all_destinations)
            << c.personas;
    }
}
