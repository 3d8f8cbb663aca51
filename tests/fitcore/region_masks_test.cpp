/*
 * Checks how routed designs are turned into region masks, both for partial reconfiguration and for
 * error detection. Each test builds a small design on a fixture by placing atoms and chaining
 * wires by hand, starts the fitter utilities, and compares the masks left on the chip with
 * hand-worked sets of blocks and wires. Placement, connections and routes must exist before start.
 * For reconfiguration the order is then polygons, attribution and mask creation; for error
 * detection it is creation and then commit. In both, mask region 0 is the static logic and the
 * other regions are numbered from 1 without gaps, whatever their ids in the design. The
 * error-detection utility is reached through a static getter, so the tests that use it destroy it
 * at their end.
 */
#include "fitcore/pr_test_project.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_asd_bits_utility.h"
#include "fitter/fitcc/regions/fitcc_asd_utility.h"
#include "fitter/fitcc/regions/fitcc_bits_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_bits_utility.h"
#include "platform/device/ddkn_route_asm_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/project/tsu_region.h"
#include "support/base/test_support.h"

#include <optional>

namespace {

// A routed design on the fabric of the test device: each route is a chain of routing elements from an atom's output
// to the inputs that it feeds.
struct ROUTED_PROJECT : PR_TEST_PROJECT {
    explicit ROUTED_PROJECT(const std::string& settings = "") : PR_TEST_PROJECT(true, settings, false) {}

    // Gives the atom the next unused block of its default element kind at the coordinate. The
    // counter belongs to the coordinate and not to the element kind: a second atom at (1, 1) takes
    // index 1 of its own kind's list even if the first atom was of another kind. A coordinate with
    // too few blocks makes at() throw.
    CDB_ATOM_NODE* place(CDB_ATOM_NODE* atom, int x, int y)
    {
        const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
        atom->set_location(element, fit.device.place().get_blocks_at_coordinate(element, x, y).at(m_used[{x, y}]++));
        return atom;
    }
    // Length counts the grid cells that the wire covers, its start included, so a rightward wire
    // at x = 10 with length 4 ends at x = 13.
    DEV_GLOBAL_ID wire(DEV_ELEMENT_ENUM element, int x, int y, DEV_DIRECTION_ENUM direction = DEV_DIRECTION_NONE,
                       int length = 1) const
    {
        return fit.device.add_wire({.element = element, .x = x, .y = y, .direction = direction, .length = length});
    }
    DEV_GLOBAL_ID lab(int x, int y) const
    {
        return fit.device.place().get_blocks_at_coordinate(DEV_ELEMENT_LAB, x, y).at(0);
    }

    // The last element of the chain, whose output the sinks are connected to.
    CDB_RE_OBJECT* route(CDB_ATOM_NODE* driver, const std::vector<DEV_GLOBAL_ID>& path,
                         const std::vector<CDB_ATOM_ITERM*>& sinks) const
    {
        CDB_RE_NETLIST* routing = fit.compile.chip()->get_re_netlist();
        // Asking for the driver's term again continues from the same output, so several calls with
        // one driver make branches of one net. With an empty path the sinks hang directly on this
        // term.
        CDB_RE_OBJECT* source = routing->get_or_create_term(driver->get_preferred_oterm());
        // The output of each element is the source of the next, so the order of the path is the
        // order of the signal.
        for (const DEV_GLOBAL_ID gid : path)
            source = routing->add_element(CDB_RE_WIRE_ENUM, gid, source)->get_single_oterm();
        for (CDB_ATOM_ITERM* sink : sinks)
            routing->connect(source, sink);
        return source;
    }
    // Enters each atom of the netlist into the routing netlist, including those that no route
    // mentions. Atoms that a route has already entered are found again, so it is called after the
    // last route.
    void route_rest() const
    {
        for (CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            fit.compile.chip()->get_re_netlist()->get_or_create_atom_node(atom);
    }

private:
    // Number of blocks already handed out at each coordinate; operator[] starts a new coordinate
    // at 0.
    std::map<std::pair<int, int>, int> m_used;
};

// Call it after create_pr_bitmasks, while the project is still alive: the result refers to data
// reached through the chip's masks.
const MSF_MASK_DATA& pr_masks(const PR_TEST_PROJECT& project)
{
    const MSF_PR_MASKS* masks = project.fit.compile.chip()->get_pr_masks();
    EXPECT_NE(masks, nullptr);
    return masks->get_data();
}

} // namespace

// Works on a bits utility built directly from a scribe, with no atom placed, so the answers depend
// on the wires and the grid alone.
TEST(RegionMasks, AttributionPointsAndPredicatesOfRoutingElements)
{
    ROUTED_PROJECT project;
    const DEV_GLOBAL_ID right = project.wire(DEV_ELEMENT_ROW_WIRE, 10, 4, DEV_DIRECTION_RIGHT, 4);
    const DEV_GLOBAL_ID up = project.wire(DEV_ELEMENT_COLUMN_WIRE, 10, 4, DEV_DIRECTION_UP, 4);
    const DEV_GLOBAL_ID left = project.wire(DEV_ELEMENT_ROW_WIRE, 10, 4, DEV_DIRECTION_LEFT, 4);
    const DEV_GLOBAL_ID io_row_clock = project.wire(DEV_ELEMENT_DIRECT_LINK, 2, 2);
    project.start();
    FITCC_ASD_BITS_UTILITY bits(MSF_SCRIBE_MGR::create_msf_scribe());
    // The right and up wires end at start + length - 1: 10 + 4 - 1 = 13 and 4 + 4 - 1 = 7. The
    // left wire's end is its own coordinate, x = 10, with no length subtracted.
    for (const auto& [gid, x, y] : {std::tuple(right, 13, 4), std::tuple(up, 10, 7), std::tuple(left, 10, 4)}) {
        int end_x = 0, end_y = 0;
        bits.get_routing_element_end(gid, end_x, end_y);
        EXPECT_EQ(std::pair(end_x, end_y), std::pair(x, y));
    }
    // The two predicates do not exclude each other: a direct link satisfies both.
    EXPECT_TRUE(bits.is_region_routing_gid(io_row_clock) && bits.is_intra_block_routing_gid(io_row_clock));
    EXPECT_TRUE(bits.is_owned_place_block(project.lab(1, 1)));
    // Reporting is valid before any bit has been set, and it does not change the count.
    bits.report_gids_set("first");
    EXPECT_EQ(bits.get_num_gids_set(), 0);
    FITCC_ASD_UTILITY::destroy();
}

// Follows one design through attribution and mask creation. Reconfigurable regions are mixed with
// ordinary ones so that region ids and mask region ids differ: 2 becomes 1 and 5 becomes 2.
TEST(RegionMasks, ReconfigurableRegionsOwnTheirBlocksAndWiresAndClocksThatSpanTwoStayStatic)
{
    // Regions 2 and 5 are reconfigurable; 1, 3 and 4 are not.
    ROUTED_PROJECT project;
    project.fit.add_region("a");
    const int first = project.add_pr_region("p", "X1_Y1_X2_Y2", "slot");
    project.fit.add_region("b");
    project.fit.add_region("c");
    const int second = project.add_pr_region("q", "X7_Y1_X8_Y2", "flex");
    // The checks below name 0, 1, 3 and 4 as the ids without a mask region, which holds only if
    // the five regions were numbered in the order of their creation.
    ASSERT_EQ(std::pair(first, second), std::pair(2, 5));

    CDB_ATOM_NODE* slot_q = project.fit.add_register("slot|q");
    CDB_ATOM_NODE* flex_q = project.fit.add_register("flex|q");
    CDB_ATOM_NODE* plain_d = project.fit.add_lut("plain|d");
    CDB_ATOM_NODE* clock = project.fit.add_atom("clkctrl", "clk");
    // The atom and its register share a coordinate, so they get indices 0 and 1 there.
    project.place(project.slot_atom, 1, 1);
    project.place(slot_q, 1, 1);
    project.place(project.flex_atom, 7, 1);
    project.place(flex_q, 7, 1);
    project.place(project.plain_atom, 4, 4);
    project.place(plain_d, 4, 4);
    project.place(clock, 1, 0);

    // The slot's own wire, a wire in the slot's region that static logic uses, the flex's wire, one that ends off the
    // grid, and a clock through a global wire and a row clock over both regions.
    const DEV_GLOBAL_ID slot_wire = project.wire(DEV_ELEMENT_ROW_WIRE, 1, 2);
    // Lies at (2, 2), inside X1_Y1_X2_Y2, but is driven by the plain atom and feeds plain logic.
    // Use decides over position here.
    const DEV_GLOBAL_ID static_wire = project.wire(DEV_ELEMENT_ROW_WIRE, 2, 2);
    // Covers (7, 1) and (7, 2), so both ends are inside the second region.
    const DEV_GLOBAL_ID flex_wire = project.wire(DEV_ELEMENT_COLUMN_WIRE, 7, 1, DEV_DIRECTION_UP, 2);
    const DEV_GLOBAL_ID outside = project.wire(DEV_ELEMENT_ROW_WIRE, 11, 5, DEV_DIRECTION_RIGHT, 3);
    const DEV_GLOBAL_ID global = project.wire(static_cast<DEV_ELEMENT_ENUM>(612), 1, 0);
    // Covers x = 1 to 8, so it passes over the first region (x 1 to 2) and the second (x 7 to 8).
    // No single reconfigurable region can own it.
    const DEV_GLOBAL_ID row_clock = project.wire(DEV_ELEMENT_ROW_CLOCK, 1, 1, DEV_DIRECTION_RIGHT, 8);
    // The logical connection is made while the arguments are evaluated, so the input terminal
    // exists by the time route attaches it.
    project.route(project.slot_atom, {slot_wire}, {TEST_FITTER::connect(project.slot_atom, slot_q, DB_DATA_IN)});
    project.route(project.plain_atom, {static_wire}, {TEST_FITTER::connect(project.plain_atom, plain_d, DB_DATA_A)});
    project.route(project.flex_atom, {flex_wire}, {TEST_FITTER::connect(project.flex_atom, flex_q, DB_DATA_IN)});
    // Both registers hang on the row clock, the last element of the path, which makes the global
    // wire its predecessor.
    project.route(clock, {global, row_clock},
                  {TEST_FITTER::connect(clock, slot_q, DB_CLOCK), TEST_FITTER::connect(clock, flex_q, DB_CLOCK)});
    project.route_rest();

    FITCC_PR_UTILITY_IMPL* utility = project.start();
    // The utility gets its polygons by hand, read from the compiled regions, and needs them before
    // attribution.
    for (const int region : {first, second})
        utility->add_polygon_for_tsu_id(*TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)
                                             ->get_region_by_id(region)
                                             ->get_polygon(TSU_POLYGON_REGION),
                                        region);
    ASSERT_TRUE(utility->is_pr_bitmask_creation_enabled());
    utility->attribute_pr_bits();
    // This instance lives only from attribution to mask creation. The pointer must not be used
    // after create_pr_bitmasks, so every check on it comes before that call.
    const FITCC_PR_BITS_UTILITY* bits = FITCC_PR_BITS_UTILITY::get_instance();
    EXPECT_EQ(bits->get_msf_id_for_region(first), 1u);
    EXPECT_EQ(bits->get_msf_id_for_region(second), 2u);
    for (const int other : {0, 1, 3, 4})
        EXPECT_EQ(bits->get_msf_id_for_region(other), MSF_ILLEGAL_REGION_ID) << other;
    EXPECT_EQ(bits->get_map(PR_MAP_OWNER).at(4, 4), TSU_ROOT_ID) << "static logic holds its cell";
    EXPECT_EQ(utility->get_region_for_gid(row_clock).m_from_gid, global);
    utility->create_pr_bitmasks();
    EXPECT_FALSE(FITCC_PR_BITS_UTILITY::has_instance());

    const MSF_MASK_DATA& masks = pr_masks(project);
    // A region without any routing has no entry in the map, so the key is tested first and absence
    // counts as not held.
    const auto holds = [&](MSF_REGION_ID region, DEV_GLOBAL_ID gid) {
        return masks.routing_gids.contains(region) && masks.routing_gids.at(region).contains(gid);
    };
    // Blocks are keyed by region and kind of use together; only the ownership entry counts here.
    const auto owns = [&](MSF_REGION_ID region, DEV_GLOBAL_ID block) {
        const auto it = masks.block_gids.find({region, MSF_BLOCK_REGION_OWNERSHIP});
        return it != masks.block_gids.end() && it->second.contains(block);
    };
    const std::string base = project.fit.compile.facade()->get_output_base_name();
    // Names follow the mask region ids but start at index 0, so mask region 1 has its name at
    // index 0. Static logic has no name in the list.
    EXPECT_EQ(masks.region_names, (std::vector<std::string>{base + ".p", base + ".q"}));
    // No atom is placed at (2, 2): a region owns the blocks under its polygon, used or not.
    EXPECT_TRUE(owns(1, project.lab(1, 1)) && owns(1, project.lab(2, 2)));
    EXPECT_TRUE(owns(2, project.lab(7, 1)) && owns(0, project.lab(4, 4)));
    EXPECT_TRUE(holds(1, slot_wire) && !holds(0, slot_wire));
    EXPECT_TRUE(holds(0, static_wire) && !holds(1, static_wire)) << "static logic takes its wire from the region";
    EXPECT_TRUE(holds(2, flex_wire));
    for (const MSF_REGION_ID region : {0u, 1u, 2u})
        EXPECT_FALSE(holds(region, outside)) << "an element that ends off the grid lies in no region";
    EXPECT_TRUE(holds(0, global) && holds(0, row_clock));
    // A pair is the wire before and the wire itself. The global wire is driven by the clock atom
    // and has no wire before it, so its first member is 0xFFFFFFFF.
    EXPECT_THAT(masks.global_routing_edges,
                testing::ElementsAre(std::pair(global, row_clock), std::pair(0xFFFFFFFFu, global)))
        << "each edge from the wire before on the clock path; row clocks are attributed first";
}

// The region itself lies on the grid; only the polygon handed to the utility does not. This
// separates the utility's own range check from any check of the region's location.
TEST(RegionMasks, APolygonThatReachesOffTheGridIsAnInternalError)
{
    ROUTED_PROJECT project;
    const int region = project.add_pr_region("p", "X1_Y1_X2_Y2", "slot");
    project.place(project.plain_atom, 4, 4);
    project.place(project.flex_atom, 4, 5);
    project.place(project.slot_atom, 1, 1);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    // Adding the polygon succeeds. The range is checked when attribution fills the map, so the
    // error is expected from the next call.
    utility->add_polygon_for_tsu_id(TSU_POLYGON({TSU_RECT{{10, 6, 4, 1}}}), region);
    EXPECT_INTERNAL_ERROR(utility->attribute_pr_bits(), "FITCC", "x >= 0 && x < m_nx && y >= 0 && y < m_ny");
}

// A clock that reaches a reconfigurable region over an I/O row clock, which no region holds, and whose routing clears
// other connections' bits at its input: with the bit checker on, such a wire may not carry a clock.
TEST(RegionMasks, TheBitCheckerRefusesAClockWireWithExclusionBits)
{
    for (const bool checker_on : {false, true}) {
        // Declared before the project, so the switch is set before the project is built and is
        // withdrawn only after the project is gone. On the first pass it stays empty and the
        // checker is off.
        std::optional<SCOPED_SWITCH> checker;
        if (checker_on)
            checker.emplace("vpr_pr_enable_global_bits_checker");
        ROUTED_PROJECT project;
        const int region = project.add_pr_region("p", "X1_Y1_X2_Y2", "slot");
        CDB_ATOM_NODE* slot_q = project.fit.add_register("slot|q");
        CDB_ATOM_NODE* clock = project.fit.add_atom("clkctrl", "clk");
        project.place(project.slot_atom, 1, 1);
        project.place(slot_q, 1, 1);
        project.place(project.plain_atom, 4, 4);
        project.place(project.flex_atom, 4, 5);
        project.place(clock, 1, 0);
        const DEV_GLOBAL_ID io_row_clock = project.wire(DEV_ELEMENT_IO_ROW_CLOCK, 1, 1, DEV_DIRECTION_RIGHT, 2);
        DDKN_ROUTE_ASM_INFO& route_asm = *project.fit.device.die().get_route_asm_info();
        // The inner call makes the wire's own bit group, and the outer one registers the result as
        // an exclusion group of the same wire. That is what makes wire_has_exclusion_bits true for
        // it.
        route_asm.add_exclusion_bit_group(io_row_clock, route_asm.add_bit_group(io_row_clock, {{7, true}}));
        project.route(clock, {io_row_clock}, {TEST_FITTER::connect(clock, slot_q, DB_CLOCK)});
        project.route_rest();

        FITCC_PR_UTILITY_IMPL* utility = project.start();
        utility->add_polygon_for_tsu_id(*TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)
                                             ->get_region_by_id(region)
                                             ->get_polygon(TSU_POLYGON_REGION),
                                        region);
        if (checker_on) {
            // The text is the condition that fails: with the checker on its left half is false,
            // and the exclusion group makes its right half false too. With the checker off the
            // left half already holds, so the same wire passes.
            EXPECT_INTERNAL_ERROR(utility->attribute_pr_bits(), "FITCC",
                                  "!m_run_asm_globals_bits_checker || !wire_has_exclusion_bits(gid)");
        } else {
            utility->attribute_pr_bits();
            EXPECT_FALSE(route_asm.is_data_loaded()) << "only the bit checker needs the route-assembly data";
            utility->create_pr_bitmasks();
        }
    }
}

// Two partitions with error-detection regions 3 and 7 meet in one LAB and on one wire. Unlike
// reconfigurable regions, which each hold their own blocks, these may both claim the same block or
// wire.
TEST(RegionMasks, ErrorDetectionRegionsShareTheBlocksAndWiresOfTheirLogic)
{
    const SCOPED_SWITCH enabled("enable_adv_seu_detection");
    ROUTED_PROJECT project("[partition slot]\nPARTITION_ERROR_DETECTION_REGION = 3\n"
                           "[partition flex]\nPARTITION_ERROR_DETECTION_REGION = 7\n");
    // The utility needs both the switch and this family trait, and the trait must be set before
    // start.
    project.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION});
    CDB_ATOM_NODE* flex_q = project.fit.add_register("flex|q");
    project.place(project.slot_atom, 2, 2);
    // The same coordinate as the slot atom, which puts logic of both partitions into the LAB at
    // (2, 2).
    project.place(flex_q, 2, 2);
    project.place(project.flex_atom, 5, 4);
    project.place(project.plain_atom, 4, 4);
    const DEV_GLOBAL_ID shared = project.wire(DEV_ELEMENT_ROW_WIRE, 2, 3);
    project.route(project.slot_atom, {shared}, {TEST_FITTER::connect(project.slot_atom, flex_q, DB_DATA_IN)});
    project.route_rest();

    // Capturing begins before start so that messages from start and from the creation of the
    // utility are both counted.
    CAPTURED_MESSAGES messages;
    project.start();
    FITCC_ASD_UTILITY* utility = FITCC_ASD_UTILITY::get_instance(true);
    EXPECT_TRUE(utility->is_enabled());
    EXPECT_EQ(utility->get_num_asd_regions(), 2u);
    ASSERT_EQ(messages.count(IFITCC_FITCC_ASD_REGIONS_FOUND.number()), 1);
    EXPECT_THAT(messages.find_all(IFITCC_FITCC_ASD_REGIONS_FOUND.number()).front()->get_text(),
                testing::HasSubstr("Found 2 design"));
    EXPECT_GE(messages.count(WFITCC_FITCC_ASD_SKIP_PARTITION.number()), 1) << "for plain";
    // An unknown partition yields -1, and the query below accepts that -1 as an ordinary
    // non-critical region, so the results can be chained without a test in between.
    EXPECT_EQ(utility->get_asd_region_id_for_partition(1000), -1);
    EXPECT_FALSE(utility->is_critical_asd_region(0) || utility->is_critical_asd_region(-1));
    EXPECT_FALSE(utility->is_valid_partition_id(-2));

    utility->create_asd_bitmasks();
    const FITCC_ASD_BITS_UTILITY* bits = FITCC_ASD_BITS_UTILITY::get_instance();
    // Maps error-detection ids to mask region ids: the sparse 3 and 7 become 1 and 2, and 0 stays
    // 0.
    EXPECT_EQ(bits->get_asd_to_msf(), (std::map<int, int>{{0, 0}, {3, 1}, {7, 2}}));
    utility->commit_asd_bitmasks();

    const MSF_MASKS* masks = project.fit.compile.chip()->get_asd_masks();
    ASSERT_NE(masks, nullptr);
    const DEV_GLOBAL_ID lab = project.lab(2, 2);
    EXPECT_TRUE(masks->has_block_gid(lab, 1, MSF_BLOCK_REGION_OWNERSHIP) &&
                masks->has_block_gid(lab, 2, MSF_BLOCK_REGION_OWNERSHIP));
    EXPECT_TRUE(masks->has_block_gid(project.lab(4, 4), 0, MSF_BLOCK_REGION_OWNERSHIP));
    // The driver is in region 3 and the sink in region 7, so the wire between them belongs to mask
    // regions 1 and 2.
    EXPECT_TRUE(masks->has_routing_gid(shared, 1) && masks->has_routing_gid(shared, 2));
    FITCC_ASD_UTILITY::destroy();
}

// The walk of a net carries one set of regions from the driver on: a wire finished before the walk met a sink of
// another region stays in the driver's region alone, a wire finished after it is in both.
TEST(RegionMasks, AnErrorDetectionWireIsInTheRegionsOfItsDriverAndOfTheSinksThatTheWalkMetByThen)
{
    const SCOPED_SWITCH enabled("enable_adv_seu_detection");
    ROUTED_PROJECT project("[partition slot]\nPARTITION_ERROR_DETECTION_REGION = 3\n"
                           "[partition flex]\nPARTITION_ERROR_DETECTION_REGION = 7\n");
    project.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION});
    CDB_ATOM_NODE* near_q = project.place(project.fit.add_register("slot|near"), 2, 2);
    CDB_ATOM_NODE* flex_q = project.place(project.fit.add_register("flex|q"), 5, 4);
    CDB_ATOM_NODE* late_q = project.place(project.fit.add_register("slot|late"), 2, 3);
    // None of these blocks matters to the wires under test; the slot atom counts only as the
    // driver.
    for (CDB_ATOM_NODE* atom : {project.slot_atom, project.flex_atom, project.plain_atom})
        project.place(atom, 4, 4);
    const DEV_GLOBAL_ID before = project.wire(DEV_ELEMENT_ROW_WIRE, 2, 2);
    const DEV_GLOBAL_ID across = project.wire(DEV_ELEMENT_ROW_WIRE, 3, 4);
    const DEV_GLOBAL_ID after = project.wire(DEV_ELEMENT_ROW_WIRE, 2, 3);
    // The order of these three routes is the point of the test. All branch from the slot atom's
    // output: the first reaches a slot register, the second a flex register, the third a slot
    // register again.
    project.route(project.slot_atom, {before}, {TEST_FITTER::connect(project.slot_atom, near_q, DB_DATA_IN)});
    project.route(project.slot_atom, {across}, {TEST_FITTER::connect(project.slot_atom, flex_q, DB_DATA_IN)});
    project.route(project.slot_atom, {after}, {TEST_FITTER::connect(project.slot_atom, late_q, DB_DATA_IN)});
    project.route_rest();
    project.start();

    FITCC_ASD_UTILITY* utility = FITCC_ASD_UTILITY::get_instance(true);
    ASSERT_TRUE(utility->is_enabled());
    utility->create_asd_bitmasks();
    utility->commit_asd_bitmasks();
    const MSF_MASKS* masks = project.fit.compile.chip()->get_asd_masks();
    ASSERT_NE(masks, nullptr);
    // The set starts as {1}, which the first wire keeps. The flex sink adds 2 before the second
    // wire is finished. The third wire gets {1, 2} although its own sink is in the slot, because
    // the set is not reduced again.
    for (const auto& [gid, in_slot, in_flex] :
         {std::tuple(before, true, false), std::tuple(across, true, true), std::tuple(after, true, true)}) {
        EXPECT_EQ(masks->has_routing_gid(gid, 1), in_slot) << gid;
        EXPECT_EQ(masks->has_routing_gid(gid, 2), in_flex) << gid;
    }
    FITCC_ASD_UTILITY::destroy();
}

// The table of mask regions is made for the partitions that the manager knew then: an atom of a partition that it
// learnt of later has no mask region.
TEST(RegionMasks, AnAtomOfAPartitionBeyondTheTableHasNoErrorDetectionMaskRegion)
{
    const SCOPED_SWITCH enabled("enable_adv_seu_detection");
    ROUTED_PROJECT project("[partition slot]\nPARTITION_ERROR_DETECTION_REGION = 3\n");
    project.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION});
    // At this point no partition covers this atom; its partition is assigned only after the table
    // has been made.
    CDB_ATOM_NODE* late_atom = project.fit.add_lut("late|e");
    project.route_rest();
    project.start();
    FITCC_ASD_UTILITY* utility = FITCC_ASD_UTILITY::get_instance(true);
    ASSERT_TRUE(utility->is_enabled());
    utility->create_asd_bitmasks();
    const FITCC_ASD_BITS_UTILITY* bits = FITCC_ASD_BITS_UTILITY::get_instance();
    EXPECT_EQ(bits->get_msf_id_for_node(project.slot_atom), 1);

    // The partition arrives after create_asd_bitmasks, so the manager must be initialized again to
    // learn of it, while the utility keeps its earlier count.
    for (const ACF_ASSIGNMENT& assignment :
         parse_test_settings("[partition late]\nPARTITION_INSTANCE late\n").get_assignments())
        project.fit.compile.assign(assignment);
    project.partitions->initialize();
    const int late = project.pid("late");
    // Precondition of the check below: the id has to lie past the end of the table, where the
    // lookup must answer -1 and not read an entry.
    ASSERT_GE(late, utility->get_num_partitions());
    project.partitions->set_node_partition(late_atom->get_id(), late);
    EXPECT_EQ(bits->get_msf_id_for_node(late_atom), -1);
    // Committing must still work with an atom whose partition has no entry in the table.
    utility->commit_asd_bitmasks();
    FITCC_ASD_UTILITY::destroy();
}

// Without the family's support the utility is off and has no partition manager to ask, yet every query answers.
TEST(RegionMasks, AnErrorDetectionUtilityThatIsOffAnswersEveryQuery)
{
    // The partition asks for a region, but neither the switch nor the family trait is set.
    ROUTED_PROJECT project("[partition slot]\nPARTITION_ERROR_DETECTION_REGION = 3\n");
    project.start();
    FITCC_ASD_UTILITY* utility = FITCC_ASD_UTILITY::get_instance(true);
    EXPECT_FALSE(utility->is_enabled());
    EXPECT_EQ(utility->get_partition_id_for_node(project.slot_atom), BPM_OPEN);
    EXPECT_EQ(utility->get_num_asd_regions(), 0u);
    EXPECT_EQ(utility->get_asd_region_id_for_partition(0), -1);
    std::set<std::uint32_t> tiles;
    // With the utility off the number of tiles is not positive, so this call stops at its check
    // and does not return an empty set.
    EXPECT_INTERNAL_ERROR(utility->add_partition_power_tiles(&tiles, 0), "FITCC", "int_num_tiles > 0");
    // Both steps may be called while the utility is off; they leave the chip without
    // error-detection masks, hence the null pointer below.
    utility->create_asd_bitmasks();
    utility->commit_asd_bitmasks();
    EXPECT_EQ(project.fit.compile.chip()->get_asd_masks(), nullptr);
    FITCC_ASD_UTILITY::destroy();
}

// The mask revision imports the static logic and every CVP persona and leaves each reconfigurable partition empty:
// only then do the blocks of the boundary atoms become invariant, and the revision flag follows the persona revision.
TEST(RegionMasks, OnlyTheMaskRevisionWritesTheInvariantMask)
{
    const std::string personas = "[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
                                 "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n";
    // The cases differ only in whether the slot's netlist is declared empty. The personas of Top
    // and flex are imported in both.
    const struct {
        const char* slot_settings;
        bool is_mask_revision;
    } cases[] = {
        {"[partition slot]\nPARTITION_NETLIST = EMPTY\n", true},
        {"", false},
    };
    for (const auto& c : cases) {
        ROUTED_PROJECT project(personas + c.slot_settings);
        const int region = project.add_pr_region("p", "X1_Y1_X2_Y2", "slot");
        CDB_ATOM_NODE* port = project.fit.add_lut("slot|port");
        // Marks this LUT as a boundary atom. The slot atom at (1, 1) is in the same region without
        // the mark, so its LAB must stay out of the invariant mask.
        port->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_boundary_atom_bit));
        project.place(project.slot_atom, 1, 1);
        project.place(port, 2, 2);
        project.place(project.plain_atom, 4, 4);
        project.place(project.flex_atom, 4, 5);
        project.route_rest();

        FITCC_PR_UTILITY_IMPL* utility = project.start();
        // Both cases have to be persona revisions; otherwise the second would differ from the
        // first in more than the slot's setting.
        ASSERT_TRUE(ZTK_PR_UTILITY::get_instance(false)->is_persona_revision()) << c.slot_settings;
        utility->add_polygon_for_tsu_id(*TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)
                                             ->get_region_by_id(region)
                                             ->get_polygon(TSU_POLYGON_REGION),
                                        region);
        CAPTURED_DEBUG debug;
        utility->attribute_pr_bits();
        utility->create_pr_bitmasks();

        const MSF_MASK_DATA& masks = pr_masks(project);
        // Invariant blocks are not filed under a region of their own, so the key carries the
        // illegal region id.
        const auto invariant = masks.block_gids.find({MSF_ILLEGAL_REGION_ID, MSF_BLOCK_INVARIANT});
        if (c.is_mask_revision) {
            EXPECT_TRUE(invariant != masks.block_gids.end() &&
                        invariant->second == std::set<std::uint32_t>{project.lab(2, 2)})
                << "the boundary atom's LAB, and only it";
            EXPECT_TRUE(debug.has("this is the mask revision!"));
        } else {
            // A missing entry and an empty one mean the same here, so either is accepted.
            EXPECT_TRUE(invariant == masks.block_gids.end() || invariant->second.empty());
            EXPECT_TRUE(debug.has("this is NOT the mask revision!"));
            EXPECT_FALSE(debug.has("this is the mask revision!"));
        }
        EXPECT_TRUE(masks.revision_flag) << "both revisions import the static logic and the CVP persona";
    }
}
