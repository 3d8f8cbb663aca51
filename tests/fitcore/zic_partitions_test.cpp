/*
 * Runs the partition step of a refit on tiny designs and checks the partition records, the
 * placements that survive and the messages posted. A test places atoms as the earlier fit left
 * them, calls start() with the netlist type and level of "core", then builds a FITCC_ZIC_UTILITY
 * on the fitter environment and calls process_partitions(). That call fills an array of records
 * indexed by partition id, which the tests read through core(). Settings, switches and facade
 * flags have to be in place before the step that reads them. The closing test uses a bare
 * TEST_FITTER to prepare a post-fit PLL.
 */
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dstr_text.h"

using testing::ElementsAre;

// The need for partition work follows from the kind of compile, not from whether partitions exist:
// here it is true and the step succeeds, yet the record array stays null. Code that reads
// get_partition_info() after a successful step has to allow for that.
TEST(PartitionUtility, WithoutPartitionsNothingIsRecordedAndPlacementsStay)
{
    ZIC_FIXTURE zic;
    CDB_ATOM_NODE* lut = zic.place(zic.fit.add_lut("core|sum"), 2, 2);
    zic.start_without_partitions();
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    EXPECT_TRUE(utility.need_to_process_partitions());
    EXPECT_TRUE(utility.process_partitions());
    EXPECT_EQ(utility.get_partition_info(), nullptr);
    EXPECT_TRUE(lut->is_placed());
    EXPECT_TRUE(zic.fit.messages.numbers().empty());
}

TEST(PartitionUtility, CompilesThatTakeTheWholeEarlierFitNeedNoPartitionWork)
{
    // Pointers to the facade's setters let one loop cover the four flags. A new fixture in each
    // pass means that one flag alone is set, so a flag without effect cannot hide behind an
    // earlier one.
    const struct {
        void (CMP_FACADE::*set)(bool);
    } kinds[] = {{&CMP_FACADE::set_castline_atm},
                 {&CMP_FACADE::set_incremental_tapwell},
                 {&CMP_FACADE::set_brackwen},
                 {&CMP_FACADE::set_fitter_eco}};
    for (const auto& kind : kinds) {
        ZIC_FIXTURE zic;
        (zic.fit.compile.facade()->*kind.set)(true);
        zic.start_without_partitions();
        EXPECT_FALSE(FITCC_ZIC_UTILITY(zic.fit.env()).need_to_process_partitions());
    }
}

// The flags that each preservation level gives a partition with a previous placement.
TEST(PartitionUtility, PreservationLevelsGiveTheirFlags)
{
    // Asking for routing and keeping it are separate flags: compatible routing sets
    // requests_routing but leaves preserve_routing clear. The partition's own tiles setting counts
    // with BPM_PRESERVE_ROUTING, where it turns tiles from false to true; the two compatible
    // levels ignore it, and BPM_PRESERVE_ROUTING_AND_TILES does not need it.
    const struct {
        BPM_PRESERVATION_LEVEL level;
        bool own_tiles_setting;
        bool placement, routing, requests_routing, tiles;
    } cases[] = {
        {BPM_PRESERVE_NETLIST, false, false, false, false, false},
        {BPM_PRESERVE_PLACEMENT, false, true, false, false, false},
        {BPM_PRESERVE_ROUTING, false, true, true, true, false},
        {BPM_PRESERVE_ROUTING, true, true, true, true, true},
        {BPM_PRESERVE_COMPATIBLE_PLACEMENT, true, true, false, false, false},
        {BPM_PRESERVE_COMPATIBLE_ROUTING, true, true, false, true, false},
        {BPM_PRESERVE_ROUTING_AND_TILES, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        ZIC_FIXTURE zic(c.own_tiles_setting ? "PARTITION_PRESERVE_TILES = ON" : "");
        zic.place(zic.fit.add_register("core|q"), 2, 2);
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, c.level);
        FITCC_ZIC_UTILITY utility(zic.fit.env());
        utility.process_partitions();
        // Reads through the utility after process_partitions(), so the utility is a named object
        // here; tests that look at nothing but atoms, netlist or messages make do with a
        // temporary.
        const FITCC_ZIC_PARTITION_INFO& core = utility.get_partition_info()[zic.core()];
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        EXPECT_EQ(core.preserve_placement, c.placement);
        EXPECT_EQ(core.preserve_routing, c.routing);
        EXPECT_EQ(core.requests_routing, c.requests_routing);
        EXPECT_EQ(core.preserve_tiles, c.tiles);
    }
}

// The level asks for placement, but the register was never placed. It still counts in num_atoms;
// what is absent is the summary 171122, which the next test shows for a design that keeps some
// placement.
TEST(PartitionUtility, APartitionWithoutPreviousPlacementKeepsNothingAndIsNotSummarised)
{
    ZIC_FIXTURE zic;
    zic.fit.add_register("core|q");
    zic.start(BPM_PARTITION_SOURCE_POST_SYNTHESIS, BPM_PRESERVE_PLACEMENT);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    utility.process_partitions();
    const FITCC_ZIC_PARTITION_INFO& core = utility.get_partition_info()[zic.core()];
    EXPECT_EQ(core.num_atoms, 1);
    EXPECT_FALSE(core.preserve_placement);
    EXPECT_FALSE(zic.fit.messages.has(171122));
}

TEST(PartitionUtility, APlacementForAnotherDeviceInvalidatesTheWholePartition)
{
    ZIC_FIXTURE zic;
    CDB_ATOM_NODE* first = zic.place(zic.fit.add_register("core|a"), 2, 2);
    CDB_ATOM_NODE* second = zic.place(zic.fit.add_register("core|b"), 2, 4);
    zic.place(zic.fit.add_register("t"), 4, 4);
    // A device other than the compile's own is what makes the placement of "core" unusable. With
    // the default argument start() would fill in the current device and there would be nothing to
    // invalidate.
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING, /*previous device*/ DEV_DEVICE_GENERIC);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    utility.process_partitions();

    const FITCC_ZIC_PARTITION_INFO& core = utility.get_partition_info()[zic.core()];
    EXPECT_EQ(core.num_atoms, 2);
    EXPECT_EQ(core.num_placed_atoms, 0);
    // Losing the placement takes routing and tiles with it, so the three marks are set together.
    EXPECT_TRUE(core.invalid_placement && core.routing_invalid && core.tiles_invalid);
    EXPECT_FALSE(core.preserve_placement || core.preserve_routing);
    EXPECT_FALSE(first->is_placed());
    EXPECT_FALSE(second->is_placed());
    // The partition is refitted from its netlist, for this compile.
    EXPECT_EQ(zic.partitions->get_partition(zic.core()).level, BPM_PRESERVE_NETLIST);

    ASSERT_EQ(zic.fit.messages.count(171098), 1);
    const MSG_POST* warning = zic.fit.messages.find_all(171098).front();
    ASSERT_EQ(warning->get_sub_messages().size(), 1u);
    EXPECT_EQ(warning->get_sub_messages()[0]->get_text(),
              "Design partition core has atoms with an invalid previous placement");
    // The two registers of "core" have lost their sites, which leaves "t" of the top partition: 1
    // of 3 atoms is 33.33 percent. The total of 2 partitions includes the top one.
    EXPECT_EQ(zic.fit.messages.text_of(171122),
              "Fitter is preserving placement for 33.33 percent of the design from "
              "1 Post-Fit partitions and 0 imported partitions of 2 total partitions");
}

TEST(PartitionUtility, AnInlinePartitionIsRefused)
{
    ZIC_FIXTURE zic;
    zic.fit.add_register("core|q");
    zic.start(BPM_PARTITION_SOURCE_INLINE, BPM_PRESERVE_PLACEMENT);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    // EXPECT_DEATH runs the call in a child process and matches what it prints, here the failed
    // condition itself, so rewording that condition breaks this test. The parent process carries
    // on and tears the fixture down.
    EXPECT_DEATH(utility.process_partitions(), "ps != BPM_PARTITION_SOURCE_INLINE");
}

TEST(PlacementFilters, InputBuffersOfAnotherPartitionLeaveAPlacedPad)
{
    ZIC_FIXTURE zic;
    // The names decide the partitions: "data" and "data~ibuf" fall in the top partition,
    // "core|data~ibuf" in "core". Both partitions ask to keep placement, so the second buffer
    // loses its site because a placed pad of another partition feeds it, not because of its level.
    CDB_ATOM_NODE* pad = zic.place(zic.fit.add_pad("data"), 0, 2);
    CDB_ATOM_NODE* own = zic.place(zic.fit.add_atom("io_ibuf", "data~ibuf"), 0, 2);
    CDB_ATOM_NODE* other = zic.place(zic.fit.add_atom("io_ibuf", "core|data~ibuf"), 0, 4);
    TEST_FITTER::connect(pad, own, own->get_type_info().find_port("i")->get_input_type());
    TEST_FITTER::connect(pad, other, other->get_type_info().find_port("i")->get_input_type());
    zic.top_level = BPM_PRESERVE_PLACEMENT;
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT);
    FITCC_ZIC_UTILITY(zic.fit.env()).process_partitions();
    EXPECT_TRUE(own->is_placed());
    EXPECT_FALSE(other->is_placed());
}

TEST(PlacementFilters, RecommendationsNamePartitionsWithoutFloorplan)
{
    SCOPED_SWITCH verbose("zic_verbose_user_messages");
    ZIC_FIXTURE zic;
    zic.place(zic.fit.add_lut("core|sum"), 2, 2);
    // This LUT has no floorplan either, so a count of one for 171087 shows that the top partition
    // is passed over.
    zic.place(zic.fit.add_lut("top_sum"), 4, 2);
    zic.start(BPM_PARTITION_SOURCE_POST_SYNTHESIS, BPM_PRESERVE_NETLIST);
    FITCC_ZIC_UTILITY(zic.fit.env()).process_partitions();
    // The top partition is never named.
    ASSERT_EQ(zic.fit.messages.count(171084), 1);
    EXPECT_EQ(zic.fit.messages.text_of(171087), "Design partition core has no floorplan location assignments");
    EXPECT_EQ(zic.fit.messages.count(171087), 1);
}

// The region floats and sizes itself.
TEST(PlacementFilters, AnAtomInAFloatingRegionIsNamedUnderTheMessagesOfTheMode)
{
    // The last two fields are the expected parent message and its sub-message. A 0 means no
    // message: none of the numbers tried below is 0, so such a row expects a count of zero for all
    // six.
    const struct {
        bool strict;
        BPM_PRESERVATION_LEVEL level;
        bool floating;
        unsigned top;
        unsigned sub;
    } cases[] = {
        {true, BPM_PRESERVE_PLACEMENT, true, 171090, 171091},
        // Not strict, the automatic size is named first.
        {false, BPM_PRESERVE_NETLIST, false, 171086, 171089},
        // Strict, only a partition that keeps its placement is named.
        {true, BPM_PRESERVE_NETLIST, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_SWITCH verbose("zic_verbose_user_messages");
        SCOPED_SWITCH strict("zid_strict_post_fit_locations", c.strict ? "on" : "off");
        // The strict switch changes between passes, so a value that was read once and kept has to
        // be dropped before the next fitter asks for it.
        cfg_forget_switches_read_once();
        ZIC_FIXTURE zic;
        CDB_ATOM_NODE* lut = zic.place(zic.fit.add_lut("core|sum"), 2, 2);
        const int region = zic.fit.add_region("core_area");
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, c.level);
        zic.fit.put_in_region(lut, region);
        FITCC_ZIC_UTILITY utility(zic.fit.env());
        utility.process_partitions();
        SCOPED_TRACE(testing::Message() << c.strict << " " << c.level);
        EXPECT_EQ(utility.get_partition_info()[zic.core()].uses_floating_region, c.floating);
        // Trying the six numbers together makes a row fail also when the messages of another mode
        // turn up beside its own.
        for (const unsigned number : {171090u, 171091u, 171085u, 171088u, 171086u, 171089u})
            EXPECT_EQ(zic.fit.messages.count(number), number == c.top || number == c.sub ? 1 : 0) << number;
    }
}

TEST(PartitionUtility, TheStatisticsDumpCountsTheTopPartitionOnlyInTheTotal)
{
    SCOPED_SWITCH stats("zid_stats_ini");
    ZIC_FIXTURE zic;
    zic.place(zic.fit.add_register("core|q"), 2, 2);
    zic.place(zic.fit.add_register("q"), 4, 2);
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    utility.process_partitions();
    // Capturing starts after process_partitions(), so the text checked below comes from the dump.
    CAPTURED_DEBUG debug;
    utility.debug_print_partition_info();
    EXPECT_TRUE(debug.has("Partition(0)\tIO_NODE(0)\tMAC_NODE(0)\tPLL_NODE(0)\tRAM_NODE(0)\tLCELL_NODE(0)\t"
                          "WIRE_LUT_NODE(0)\tREGISTER_NODE(1)\tOTHER_NODE(0)\tName(top)"));
    EXPECT_TRUE(debug.has("\tName(core)"));
    // Both registers make the total of 2, but only the one in "core" is counted against it, hence
    // 1 / 2 and 50.000%.
    EXPECT_TRUE(debug.has("\t       REGISTER_NODE\t      1 /       2 ( 50.000% )"));
}

TEST(PlacementFilters, RouterMadeWiresGoWhereTheRoutingIsNotKept)
{
    for (const BPM_PRESERVATION_LEVEL level : {BPM_PRESERVE_PLACEMENT, BPM_PRESERVE_ROUTING}) {
        ZIC_FIXTURE zic;
        CDB_ATOM_NODE* from = zic.place(zic.fit.add_register("core|a"), 2, 2);
        CDB_ATOM_NODE* wire = zic.place(zic.fit.add_lut("core|a~wire"), 2, 2);
        CDB_ATOM_NODE* to = zic.place(zic.fit.add_register("core|b"), 2, 4);
        wire->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
        // The data port is "d" on a register and "dataa" on a LUT, and connect() wants the input
        // type of that port.
        const auto data_input = [](const CDB_ATOM_NODE* atom) {
            return atom->get_type_info().find_port(atom->is_ff() ? "d" : "dataa")->get_input_type();
        };
        TEST_FITTER::connect(from, wire, data_input(wire));
        CDB_ATOM_ITERM* input = TEST_FITTER::connect(wire, to, data_input(to));
        // The id is saved now because the refit may delete the node, after which the pointer must
        // not be used. Looking the id up again gives null for a deleted node.
        const int wire_id = wire->get_id();
        zic.start(BPM_PARTITION_SOURCE_POST_FIT, level);
        FITCC_ZIC_UTILITY(zic.fit.env()).process_partitions();

        const bool keeps_routing = level == BPM_PRESERVE_ROUTING;
        EXPECT_EQ(zic.fit.compile.netlist()->get_node_by_id(wire_id) != nullptr, keeps_routing) << level;
        // When the wire LUT goes, its sink must not be left without a source: the input of
        // "core|b" is joined straight to "core|a". With routing kept, the chain through the LUT
        // stays as it was.
        EXPECT_EQ(input->get_source_node(), keeps_routing ? zic.fit.compile.netlist()->get_node_by_id(wire_id) : from);
    }
}

TEST(PartitionUtility, AFirstFitHasNoEarlierRoutingToLoad)
{
    SCOPED_SWITCH database("zic_use_pdb_rcf");
    ZIC_FIXTURE zic;
    zic.place(zic.fit.add_register("core|q"), 2, 2);
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    RCF_INTERFACE_WRAPPER* map_rcf = nullptr;
    // Having nothing to load counts as success, so a caller has to test the pointer as well as the
    // result.
    EXPECT_TRUE(utility.load_map_rcf(&map_rcf, nullptr));
    EXPECT_EQ(map_rcf, nullptr);
    EXPECT_TRUE(zic.fit.messages.all().empty()) << zic.fit.messages.text();
}

namespace {

TEST(PostFitCleanup, APllOfTheEarlierFitIsComputedAgainWhereTheFamilyHasAPllUtility)
{
    // (family, whether it has a utility that computes its PLLs)
    const struct {
        DEV_FAMILY_ENUM family;
        bool computes;
    } cases[] = {
        {DEV_FAMILY_SORREL, true},
        {DEV_FAMILY_DASKIN, true},
        {DEV_FAMILY_FLASH_LOGIC, false},
    };
    for (const auto& c : cases) {
        TEST_FITTER fit(TEST_FITTER::WITH_FABRIC, c.family);
        CDB_ATOM_NODE* pll = fit.add_atom("pll", "pll");
        pll->set_bit(CDB_ATOM_BITS_POST_FIT);
        // The input clock period is what the computation starts from; 10 ns is a 100 MHz clock.
        // CGA_INT_M is left unset, so a value found later was put there by the preparation.
        pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(10, TIME_UNIT_NS));
        fit.start();
        // The preparation succeeds for the family without a PLL utility too; the PLL is then
        // merely left as it was.
        ASSERT_TRUE(fit.env()->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit());
        EXPECT_EQ(pll->get(CGA_INT_M).has_value(), c.computes) << dstr_get_user_string(c.family);
        // ZIC_FIXTURE stops its fit in its destructor; with a bare TEST_FITTER the test does so
        // itself.
        fit.stop();
    }
}

} // namespace
