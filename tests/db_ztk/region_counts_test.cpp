/*
 * Checks how ZTK_UTIL counts the device elements that a placement region can offer, and how it
 * finds the region that a node name belongs to. REGIONS loads k_regions as the settings of a
 * fitted design, and its helpers turn region names into the ids that ZTK_UTIL takes. Both the
 * lookups and the counts go through shared managers, so a design has to exist before a query is
 * made. The tests work through reserved children, floating regions, the root region and a device
 * that is not chosen yet.
 */
#include "db/ztk/regions/ztk_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/project/tsu_region.h"

namespace {

// On the small device: "outer" covers the LABs of x = 1..4 and the memory at x = 5; its reserved child "corner"
// holds two LABs and the upper two rows of the memory; "drifting" floats inside "outer".
constexpr const char* k_regions = "[region outer]\nXR_RECTANGLE = X1_Y1_X5_Y3\nXR_MEMBER core\n"
                                  "[region corner]\nXR_PARENT = outer\nXR_RECTANGLE = X4_Y2_X5_Y3\nXR_RESERVED\n"
                                  "[region drifting]\nXR_PARENT = outer\nXR_ORIGIN = X1_Y1\nXR_WIDTH = 1\n"
                                  "XR_HEIGHT = 1\nXR_STATE = FLOATING\nXR_MEMBER core|inner\n"
                                  "[region crowded]\nXR_RECTANGLE = X1_Y1_X2_Y1\n"
                                  "[region left]\nXR_PARENT = crowded\nXR_RECTANGLE = X1_Y1_X2_Y1\nXR_RESERVED\n"
                                  "[region right]\nXR_PARENT = crowded\nXR_RECTANGLE = X1_Y1_X2_Y1\nXR_RESERVED\n"
                                  "[region Root_Region]\nXR_MEMBER top_level\n";

struct REGIONS : FITTED_DESIGN {
    REGIONS() : FITTED_DESIGN(k_regions) {}

    int region(const char* name) const
    {
        return TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)->get_region_by_name(name)->get_id();
    }
    int count(const char* name, DEV_ELEMENT_ENUM element) const
    {
        // The seeds differ from each other and from the answers 0 and -1 that the tests expect, so
        // a call that writes neither output fails the comparison below.
        int max_count = -2, min_count = -3;
        ZTK_UTIL().get_max_and_min_resources_in_tessel_region_of_type(region(name), element, max_count, min_count);
        EXPECT_EQ(max_count, min_count) << name;
        return max_count;
    }
};

} // namespace

TEST(RegionCounts, ANodeAnswersTheRegionOfItsMembership)
{
    REGIONS design;
    for (const char* path : {"core|lut", "core|inner|lut", "top_level", "elsewhere"})
        design.compile.name(path);
    const ZTK_UTIL util(design.compile.cap());
    EXPECT_EQ(util.get_tessel_region_for_node("core|lut", DEV_ELEMENT_LE), design.region("outer"));
    // Both "core" and "core|inner" cover this path; the deeper member decides.
    EXPECT_EQ(util.get_tessel_region_for_node("core|inner|lut", DEV_ELEMENT_LE), design.region("drifting"));
    // Id 0 is the root region, a real answer, and must not be confused with the -1 of a name
    // without a region.
    EXPECT_EQ(util.get_tessel_region_for_node("top_level", DEV_ELEMENT_LE), 0);
    EXPECT_EQ(util.get_tessel_region_for_node("elsewhere", DEV_ELEMENT_LE), -1);
    EXPECT_EQ(ZTK_UTIL().get_tessel_region_for_node("no|such|name", DEV_ELEMENT_LE), -1);
}

TEST(RegionCounts, AReservedChildKeepsOnlyTheBlocksThatLieWhollyInsideIt)
{
    REGIONS design;
    // Columns 1 to 4 by rows 1 to 3 give 12 LABs; "corner" reserves the two at x = 4 in rows 2 and
    // 3, so 12 - 2 = 10.
    EXPECT_EQ(design.count("outer", DEV_ELEMENT_LAB), 10);
    // The memory straddles the edge of "corner", so it stays with "outer".
    EXPECT_EQ(design.count("outer", DEV_ELEMENT_MEDIUM_EAB), 1);
    EXPECT_EQ(design.count("corner", DEV_ELEMENT_MEDIUM_EAB), 1) << "a region counts the part of a block it has";
    EXPECT_EQ(design.count("drifting", DEV_ELEMENT_LAB), 10) << "a floating region answers for its parent";
    // The region has 2 LABs and each child reserves both: 2 - 2 - 2 = -2, which is answered as 0.
    EXPECT_EQ(design.count("crowded", DEV_ELEMENT_LAB), 0) << "children holding more than all leave nothing";
    // The LABs that "corner" reserves are not taken off here, since it is a child of "outer", and
    // "outer" itself is not reserved.
    EXPECT_EQ(design.count("Root_Region", DEV_ELEMENT_LAB), 13) << "the whole device, with its memory LAB";
    EXPECT_EQ(ZTK_UTIL().get_max_resources_in_tessel_region_of_type(design.region("outer"), DEV_ELEMENT_LAB), 10);
    EXPECT_EQ(ZTK_UTIL().get_min_resources_in_tessel_region_of_type(design.region("outer"), DEV_ELEMENT_LAB), 10);
}

TEST(RegionCounts, AFloatingRegionPassesFloatingAncestorsUpToALockedOne)
{
    FITTED_DESIGN design("[region adrift]\nXR_ORIGIN = X1_Y1\nXR_WIDTH = 2\nXR_HEIGHT = 2\nXR_STATE = FLOATING\n"
                         "[region inside]\nXR_PARENT = adrift\nXR_ORIGIN = X1_Y1\nXR_WIDTH = 1\nXR_HEIGHT = 1\n"
                         "XR_STATE = FLOATING\n");
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    // "adrift" floats too, so the search ends at the root region and its 13 LABs, not at the 1 or
    // 4 that the two sizes would give.
    EXPECT_EQ(ZTK_UTIL().get_max_resources_in_tessel_region_of_type(regions->get_region_by_name("inside")->get_id(),
                                                                    DEV_ELEMENT_LAB),
              13);
}

TEST(RegionCounts, APartThatIsNotChosenYetIsUnknown)
{
    FITTED_DESIGN design("DEVICE = AUTO\n[region r]\nXR_RECTANGLE = X1_Y1_X2_Y2\n");
    const std::shared_ptr<DEV_DEVICE> device = DMGR_UTILITY::release_device();
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    // The -1 below means unknown only while the part is generic; on the small device this
    // rectangle would cover 4 LABs.
    ASSERT_EQ(regions->get_project_info()->get_part_enum(), DEV_PART_GENERIC);
    EXPECT_EQ(ZTK_UTIL().get_max_resources_in_tessel_region_of_type(regions->get_region_by_name("r")->get_id(),
                                                                    DEV_ELEMENT_LAB),
              -1);
}
