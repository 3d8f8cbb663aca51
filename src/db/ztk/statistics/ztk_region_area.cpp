/*
 * Turns a placed region into a list of rectangles and walks the chip's resources inside them,
 * telling the visitor which visits count, so that a total does not include a large block twice.
 */
#include "db/ztk/statistics/ztk_region_area.h"

#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/project/tsu_chip.h"

#include <unordered_set>

bool ztk_supports_non_rectangular_regions()
{
    return !cfg_is_on("disable_new_non_rectangular_region_support");
}

std::vector<GEN_RECT> ztk_get_region_area(const CDB_DFP_RESULT_XR& region, bool use_boxes)
{
    std::vector<GEN_RECT> area;
    if (use_boxes) {
        for (const CDB_DFP_RESULT_XR_BOX& box : region.boxes)
            area.push_back(GEN_RECT::from_corners(box.xmin, box.ymin, box.xmax, box.ymax));
    }
    // Only a region of several rectangles stores its boxes; a rectangular one has its bounding rectangle alone.
    if (area.empty())
        area.push_back({region.origin_x, region.origin_y, region.width, region.height});
    // Runs after the fallback to the bounding rectangle, so a region whose origin is -1 ends with
    // an empty area.
    std::erase_if(area, [](const GEN_RECT& rect) { return rect.x == -1 || rect.y == -1; });
    return area;
}

void ztk_visit_resources(const TSU_CHIP_MAP& chip_map, const std::vector<GEN_RECT>& area,
                         const std::function<void(const TSU_CHIP_RESOURCE&, int, int, bool)>& visit)
{
    // Shared by all rectangles: a large block met at four locations, even across two rectangles,
    // is visited four times but counts only the first time.
    std::unordered_set<const TSU_CHIP_RESOURCE*> large_blocks_met;
    for (const GEN_RECT& rect : area) {
        for (int x = rect.x; x <= rect.xmax(); ++x) {
            for (int y = rect.y; y <= rect.ymax(); ++y) {
                if (const TSU_CHIP_RESOURCE* resource = chip_map.get_resource(x, y))
                    visit(*resource, x, y, !resource->is_multi_location() || large_blocks_met.insert(resource).second);
            }
        }
    }
}
