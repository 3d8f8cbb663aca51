/*
 * Checks what a region's members use against what the region offers, as ZTK_TLR_RESOURCE_USAGE
 * reports it, and how long such an answer is kept. The answers are cached in one shared instance,
 * so several tests follow the same path: query to fill the cache, add atoms that the cache does
 * not notice, cause an edit or a message, then query again and see whether the old number
 * survived. ESTIMATED supplies a small netlist and reads the regions of the project settings. The
 * grouper tests map atoms and statistics to regions and elements.
 */
#include "db/ztk/regions/ztk_tlr_resource_estimates.h"
#include "db/ztk/statistics/ztk_gstats_by_asgn_tlr.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/notify.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/tsu_region.h"

namespace {

// "outer" covers the twelve LABs and the memory of the small device; "side" only the DSP block.
constexpr const char* k_regions = "[region outer]\nXR_RECTANGLE = X1_Y1_X5_Y3\nXR_MEMBER core\n"
                                  "[region side]\nXR_RECTANGLE = X7_Y1_X7_Y2\nXR_MEMBER dsp\n";

using UTILIZATION = std::map<DEV_ELEMENT_ENUM, ZTK_TLR_UTIL_INFO>;

struct ESTIMATED : FITTED_DESIGN {
    // The three atoms give each kind of element one user: the LUT and the memory fall under
    // "core", hence in "outer", and the multiplier under "dsp", hence in "side". Tests that pass
    // their own settings keep the same atoms.
    explicit ESTIMATED(const std::string& settings = k_regions) : FITTED_DESIGN(settings)
    {
        atoms.lut("core|a");
        atoms.ram("core|mem", 8, 8);
        atoms.multiplier("dsp|m");
    }

    static TSU_REGION_MANAGER& regions() { return *TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT); }
    static int region(const char* name) { return regions().get_region_by_name(name)->get_id(); }
    static UTILIZATION utilization(const char* name)
    {
        UTILIZATION data;
        ZTK_TLR_RESOURCE_USAGE::get_region_utilization_data(&data, region(name));
        return data;
    }
    // Returns the pair (-1, -1) when the region has no entry for the element, which keeps a
    // missing entry apart from an entry that counts 0.
    static std::pair<int, int> used_and_available(const char* name, DEV_ELEMENT_ENUM element)
    {
        const UTILIZATION data = utilization(name);
        const auto found = data.find(element);
        return found == data.end() ? std::pair(-1, -1) : std::pair(found->second.used, found->second.available);
    }
    // Region changes have to stand between begin_modify() and end_modify(); the tests below see
    // the cached answers dropped once this returns. A failed ASSERT_TRUE leaves only this
    // function, so the change is skipped but the calling test goes on.
    static void edit(const std::function<void(TSU_REGION_MANAGER&)>& change)
    {
        ASSERT_TRUE(regions().begin_modify("edit"));
        change(regions());
        ASSERT_TRUE(regions().end_modify());
    }
};

} // namespace

TEST(RegionEstimates, ARegionOffersWhatLiesInsideItAndCountsWhatItsMembersUse)
{
    ESTIMATED design;
    EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_LAB), std::pair(1, 12));
    EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB), std::pair(1, 1));
    const UTILIZATION outer = ESTIMATED::utilization("outer");
    EXPECT_EQ(outer.at(DEV_ELEMENT_LAB).name, "LAB");
    EXPECT_EQ(outer.at(DEV_ELEMENT_LAB).fits, TLR_DEFAULT_FIT_REGION);
    EXPECT_EQ(ESTIMATED::used_and_available("side", DEV_ELEMENT_MAC_MULT).first, 1);
    EXPECT_FALSE(outer.contains(DEV_ELEMENT_MAC_MULT)) << "the multiplier is no member of the region";
}

TEST(RegionEstimates, AMemberFitsUntilItUsesMoreThanSeventyPerCent)
{
    // The limit itself still fits: 7 of 10 is exactly 70 per cent, 8 of 10 is above it, and 11 of
    // 10 is more than there is. With nothing available no share can be formed, so 0 used fits and
    // 1 used does not.
    const struct {
        int available, used;
        ZTK_TLR_UTIL_FITS fits;
    } cases[] = {{10, 7, TLR_DEFAULT_FIT_REGION},
                 {10, 8, TLR_MAY_FIT_REGION},
                 {10, 11, TLR_DOES_NOT_FIT_REGION},
                 {0, 0, TLR_DEFAULT_FIT_REGION},
                 {0, 1, TLR_DOES_NOT_FIT_REGION}};
    for (const auto& c : cases)
        EXPECT_EQ(ZTK_TLR_RESOURCE_USAGE::calculate_member_fits_region(c.available, c.used), c.fits)
            << c.used << " of " << c.available;
}

TEST(RegionEstimates, AnEditDropsOnlyTheAnswersThatItChanges)
{
    ESTIMATED design;
    // These two queries fill the cache. Without them the later ones would count for the first time
    // and show nothing about what an edit drops.
    EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB), std::pair(1, 1));
    EXPECT_EQ(ESTIMATED::used_and_available("side", DEV_ELEMENT_MAC_MULT).first, 1);
    // Counted anew, these would change both regions.
    design.atoms.ram("core|mem2", 8, 8);
    design.atoms.multiplier("dsp|m2");

    // A new member of "outer": only its answers are counted again.
    ESTIMATED::edit([](TSU_REGION_MANAGER& m) { m.add_node_member({ESTIMATED::region("outer"), "more"}, false); });
    // Use is not capped by what is offered: two memories are counted against the single block.
    EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB), std::pair(2, 1));
    EXPECT_EQ(ESTIMATED::used_and_available("side", DEV_ELEMENT_MAC_MULT).first, 1);

    // A new region drops everything.
    ESTIMATED::edit([](TSU_REGION_MANAGER& m) { m.create_region("third"); });
    // The second multiplier has been in the netlist since before the first edit, but is seen only
    // now that the answer for "side" is gone.
    EXPECT_EQ(ESTIMATED::used_and_available("side", DEV_ELEMENT_MAC_MULT).first, 2);
}

TEST(RegionEstimates, AChangedSizeDropsWhatIsOfferedButKeepsTheUsage)
{
    ESTIMATED design;
    ZTK_ELEMENT_COUNT_MAP usage, availability;
    ZTK_TLR_RESOURCE_USAGE* estimates = ZTK_TLR_RESOURCE_USAGE::get_instance();
    estimates->get_tsu_stats(ESTIMATED::region("outer"), &usage, &availability);
    EXPECT_EQ(availability.at(DEV_ELEMENT_LAB), 12);
    // Added after the first count, so a usage that is counted again would come out as 2 instead of
    // 1.
    design.atoms.ram("core|mem2", 8, 8);
    ESTIMATED::edit([](TSU_REGION_MANAGER& m) {
        TSU_BULK_EDIT_COMMAND shrink;
        shrink.has_width = true;
        shrink.width = 1;
        m.bulk_edit({{ESTIMATED::region("outer"), shrink}});
    });
    // The size changed: what the region offers is counted again, what its members use is not. It stays where it was.
    estimates->get_tsu_stats(ESTIMATED::region("outer"), &usage, &availability);
    EXPECT_EQ(usage.at(DEV_ELEMENT_MEDIUM_EAB), 1);
    // Only the width changes, so column 1 with its rows 1 to 3 remains: 3 LABs.
    EXPECT_EQ(availability.at(DEV_ELEMENT_LAB), 3);
    // The memory at x = 5 is now outside. The same map was passed in before, so an old entry must
    // not survive the second call.
    EXPECT_FALSE(availability.contains(DEV_ELEMENT_MEDIUM_EAB));
}

TEST(RegionEstimates, ASecondProjectSeesNoneOfTheFirstOnesAnswers)
{
    {
        ESTIMATED first;
        EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_LAB), std::pair(1, 12));
    }
    // Built only after the first design is destroyed at the end of the block. The region name is
    // the same on purpose: an answer left over would show 12 LABs, while this rectangle has 2.
    ESTIMATED second("[region outer]\nXR_RECTANGLE = X1_Y1_X2_Y1\nXR_MEMBER core\n");
    EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_LAB), std::pair(1, 2));
}

TEST(RegionEstimates, WithoutACompileTheRegionOnlyOffers)
{
    ESTIMATED design;
    // Takes the compile's names away while the region settings stay, so usage falls to 0 but the
    // 12 LABs are still offered.
    HDB_NAME_MGR::uninit();
    const UTILIZATION outer = ESTIMATED::utilization("outer");
    EXPECT_EQ(outer.at(DEV_ELEMENT_LAB).used, 0);
    EXPECT_EQ(outer.at(DEV_ELEMENT_LAB).available, 12);
    EXPECT_FALSE(ZTK_TLR_RESOURCE_USAGE::is_supported());
    EXPECT_TRUE(ZTK_TLR_RESOURCE_USAGE::is_netlist_merged());
}

TEST(RegionEstimates, TheMergedAnswerIsKeptUntilAReset)
{
    ESTIMATED design;
    EXPECT_TRUE(ZTK_TLR_RESOURCE_USAGE::is_supported());
    EXPECT_TRUE(ZTK_TLR_RESOURCE_USAGE::is_netlist_merged());
    design.atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, "core|port");
    // The query before the port was added fixed the answer. The port alone does not change it; the
    // reset below forces a new look at the netlist, which then finds the port.
    EXPECT_TRUE(ZTK_TLR_RESOURCE_USAGE::is_netlist_merged());
    ZTK_TLR_RESOURCE_USAGE::get_instance()->reset_need_to_calculate_is_netlist_merged();
    EXPECT_FALSE(ZTK_TLR_RESOURCE_USAGE::is_netlist_merged());
}

TEST(RegionGrouper, PutsEachAtomInTheRegionOfItsMembership)
{
    ESTIMATED design;
    const ZTK_GSTATS_BY_ASGN_TLR grouper;
    // Group 0 takes what belongs to neither region, and "outer" and "side" follow as 1 and 2.
    EXPECT_EQ(grouper.get_num_groups(), 3);
    EXPECT_EQ(grouper.get_group_name(2), "side");
    EXPECT_EQ(grouper.get_group_id(design.atoms.find("core|a")), 1);
    EXPECT_EQ(grouper.get_group_id(design.atoms.lut("free")), 0);
    EXPECT_EQ(grouper.get_group_id(-1), 0);
    // An integer argument is a region id, not a group number; -1 above, being no region, falls
    // into group 0.
    EXPECT_EQ(grouper.get_group_id(ESTIMATED::region("side")), 2);
}

TEST(RegionGrouper, TranslatesAStatisticIntoTheElementThatItCounts)
{
    ESTIMATED design;
    const struct {
        e_ZTK_GSTATS_INT_DATA_ENUM statistic;
        DEV_ELEMENT_ENUM element;
        int multiplier;
    } cases[] = {
        {ZTK_STAT_MEMORY_BLOCK_BITS, DEV_ELEMENT_INVALID, 1},
        {ZTK_STAT_DEV_ELEMENTS, DEV_ELEMENT_INVALID, 1},
        {ztk_stat_of_element(DEV_ELEMENT_LE), DEV_ELEMENT_LAB, 10},
        {ztk_stat_of_element(DEV_ELEMENT_MEDIUM_EAB), DEV_ELEMENT_MEDIUM_EAB, 1},
        {ZTK_STAT_LAST_DEV_ELEMENT, DEV_ELEMENT_ENUM(1802), 1},
        {ZTK_STAT_INPUT_CONNECTIONS, DEV_ELEMENT_INVALID, 1},
        {ZTK_STAT_LABS, DEV_ELEMENT_LAB, 1},
        {ZTK_STAT_CLES, DEV_ELEMENT_CLE, 1},
        {ZTK_STAT_DSP_ELEMENTS, DEV_ELEMENT_MAC_MULT, 1},
        {ZTK_STAT_MEMORY_BITS, DEV_ELEMENT_ESB, 1},
        // The test device has four logic modules of two places in a LAB.
        {ZTK_STAT_LAB_REGISTERS, DEV_ELEMENT_LAB, 4},
        {ZTK_STAT_ALMS, DEV_ELEMENT_LAB, 4},
    };
    for (const auto& c : cases) {
        // No case expects 0, so a multiplier that is never written shows up as a failure. Even an
        // invalid element comes with a multiplier of 1.
        int multiplier = 0;
        EXPECT_EQ(ZTK_GSTATS_BY_ASGN_TLR::translate_gstat_to_dev_enum(c.statistic, &multiplier), c.element)
            << c.statistic;
        EXPECT_EQ(multiplier, c.multiplier) << c.statistic;
    }
}

TEST(RegionEstimates, AFlowOrAFullRefreshDropsEveryAnswer)
{
    const struct {
        const char* message;
        bool is_queued;
    } cases[] = {{"NTFQ_MSG_POST_NOTIFY_FLOW_START", true},
                 {"NTFQ_MSG_POST_NOTIFY_FLOW_FINISH", true},
                 {"NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE", true},
                 {TSU_NOTIFY_REQUIRE_FULL_REFRESH, false}};
    ESTIMATED design;
    // Tracks how many memories the netlist holds. Each round adds one, so the first goes from 1 to
    // 2 and the fourth ends at 5, and the last query of a round fills the cache for the next.
    int mems = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB).first, mems);
        design.atoms.ram("core|mem" + std::to_string(++mems), 8, 8);
        EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB).first, mems - 1) << "cached";
        if (c.is_queued) {
            ntfq_broadcast_notify(ntf_get_registered_message(c.message));
            // A queued message waits until the queue is drained; without this call the query below
            // would still find the cached number. The full refresh goes out directly and needs no
            // draining.
            ntfq_drain_queue();
        } else {
            ntf_broadcast_notify(ntf_get_registered_message(c.message));
        }
        EXPECT_EQ(ESTIMATED::used_and_available("outer", DEV_ELEMENT_MEDIUM_EAB).first, mems) << c.message;
    }
}
