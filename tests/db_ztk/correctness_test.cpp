/*
 * Runs the region and tile correctness tests on small fitted designs and checks their verdicts.
 * The region cases start from a floorplan that agrees with its assignments, change one thing, and
 * look for the matching debug line. Cases in a loop share one design, so each change must be
 * undone or overwritten before the next verdict.
 */
#include "db/ztk/ztk_rpt_utility.h"
#include "db/ztk/ztk_tlr_correctness_test.h"
#include "db/ztk/ztk_zic_correctness_test.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/report/rdb_table.h"

namespace {

// The outer region covers columns 1 to 2 and rows 1 to 3; the inner one is the single reserved LAB
// (2,2) inside it. The pinned atom has a location of its own outside both.
constexpr const char* k_regions =
    "LOCATION core|pinned = LAB_X4_Y3\n"
    "[region outer]\nXR_RECTANGLE = X1_Y1_X2_Y3\nXR_MEMBER core\n"
    "[region inner]\nXR_PARENT = outer\nXR_RECTANGLE = X2_Y2\nXR_RESERVED\nXR_MEMBER core|fast";
constexpr int k_outer = 1;
constexpr int k_inner = 2;

struct FLOORPLANNED_DESIGN : FITTED_DESIGN {
    FLOORPLANNED_DESIGN() : FITTED_DESIGN(k_regions)
    {
        // Origin, then width and height: X1_Y1_X2_Y3 becomes 1, 1, 2, 3. These must agree with the
        // assignments, or every case starts with a finding.
        add_region(k_outer, "outer", 1, 1, 2, 3);
        add_region(k_inner, "inner", 2, 2, 1, 1);
        place(atoms.lut("core|fast"), 2, 2, k_inner);
        finish_fit();
    }
};

// A null finding means that the test passes.
void expect_finding(const char* finding)
{
    CAPTURED_DEBUG debug;
    // Verdict and text are both checked, so a case cannot pass by failing for a different reason.
    EXPECT_EQ(ZTK_TLR_CORRECTNESS_TEST().work(), finding == nullptr) << testing::PrintToString(debug.lines());
    EXPECT_TRUE(debug.has(finding ? finding : "PASSED CORRECTNESS TEST")) << testing::PrintToString(debug.lines());
}

} // namespace

TEST(RegionCorrectness, JudgesWhereEachAtomLies)
{
    // Column 3 lies outside the outer region, while (2,2) lies inside it but on the inner region's
    // reserved LAB. Both core|d and core|pinned match "core" without having a region (-1); only
    // the pinned one passes.
    const struct {
        const char* name;
        int x, y, region;
        const char* finding;
    } cases[] = {
        {"core|a", 1, 3, k_outer, nullptr},
        {"core|pinned", 4, 3, -1, nullptr},
        {"in_a_region_of_the_fitter", 4, 1, 7, nullptr},
        {"core|b", 3, 1, k_outer, "Atom core|b at (3,1) is not contained in assigned (string matched) TLR - outer"},
        {"core|c", 2, 2, k_outer, "Atom core|c at (2,2) is in un-related reserved TLR - inner"},
        {"core|d", 4, 2, -1, "core|d DFP assignment not consistent with string matching. DFP: -1, MR: 1"},
    };
    FLOORPLANNED_DESIGN design;
    for (const auto& c : cases) {
        CDB_ATOM_NODE* atom = design.place(design.atoms.lut(c.name), c.x, c.y, c.region);
        expect_finding(c.finding);
        // A misplaced atom left in the netlist would still be reported in the following cases.
        CDB_ATOM_NODE::delete_node(atom);
    }
}

TEST(RegionCorrectness, JudgesWhereEachRegionLies)
{
    // The last case stays inside the parent but has moved: relative to the parent's origin (1,1),
    // (1,2) gives (0,1) where (2,2) gives (1,1).
    const struct {
        int id;
        GEN_RECT rect;
        const char* finding;
    } cases[] = {
        {k_outer, {1, 1, 3, 3}, "Region outer failed size consistency. Got (3,3) expected (2,3)"},
        {k_outer, {2, 1, 2, 3}, "Region outer failed origin consistency. Got (2,1) expected (1,1)"},
        {k_inner, {3, 2, 1, 1}, "It is not within its parent: outer"},
        {k_inner, {1, 2, 1, 1}, "Got (0,1), Expected (1,1)"},
    };
    FLOORPLANNED_DESIGN design;
    // A copy, not a reference, since the loop restores the live floorplan from it before each
    // change.
    const CDB_DFP_RESULT right = design.floorplan();
    for (const auto& [id, rect, finding] : cases) {
        design.floorplan() = right;
        design.add_region(id, right.get_dfp_result_xr(id)->name, rect.x, rect.y, rect.width, rect.height);
        expect_finding(finding);
    }
}

TEST(RegionCorrectness, AFailureEndsTheSummaryOnlyWhenAskedTo)
{
    FLOORPLANNED_DESIGN design;
    // Column 4 is outside the outer region, so the correctness test is bound to fail.
    design.place(design.atoms.lut("core|stray"), 4, 1, k_outer);
    const ZTK_RPT_UTILITY utility(design.compile.facade());
    const SCOPED_SWITCH tests_run("zid_debug_ini");
    // The tests run and fail here, yet the summary still succeeds. Only the second switch turns
    // the failure into an internal error.
    EXPECT_TRUE(utility.collect_tessel_region_summary_table(false));
    const SCOPED_SWITCH die("tlr_correctness_die_on_failure");
    EXPECT_INTERNAL_ERROR(utility.collect_tessel_region_summary_table(false), "ZTK",
                          "Tessel Region Correctness Test FAILED!");
}

TEST(TileCorrectness, ALowPowerTileMustBeLockedByThePartitionThatCoversIt)
{
    FITTED_DESIGN design("[partition core]\nPARTITION_INSTANCE core\nPARTITION_PRESERVE_TILES");
    design.place(design.atoms.lut("core|a"), 1, 1);
    design.finish_fit();
    design.activate_partitions();
    CDB_PWR_TILE_SETTING_INFO& tiles = *design.compile.chip()->get_pwr_tile_setting_info();
    tiles.init_tiles(3);
    tiles.set_pwr_setting_of_tile(2, CDB_PWR_TILE_SETTING_LOW_POWER);
    BPM_PARTITION& core = design.partitions->edit_partition(1);
    // Source and level stay the same for all the cases, so only the tile data decides the verdict.
    core.source = BPM_PARTITION_SOURCE_POST_FIT;
    core.level = BPM_PRESERVE_ROUTING;

    // Tile 2 is the low-power one. It passes with its flag true and fails with it false; tile 1
    // may be false. The last case passes despite the false flag, because its count of 4 differs
    // from the chip's 3 tiles.
    const std::pair<BPM_TILE_DATA, bool> cases[] = {
        {{3, {{1, false}, {2, true}}}, true}, {{3, {{2, false}}}, false}, {{4, {{2, false}}}, true}};
    for (const auto& [data, passes] : cases) {
        core.tiles = data;
        EXPECT_EQ(ZTK_ZIC_CORRECTNESS_TEST().work(), passes);
    }
}
