// The area of a placed region, and the resources that lie in an area.
#pragma once

#include "platform/base/geometry.h"

#include <functional>
#include <vector>

class TSU_CHIP_MAP;
struct CDB_DFP_RESULT_XR;
struct TSU_CHIP_RESOURCE;

/// False when a developer switch has regions of any shape taken for their bounding rectangles.
bool ztk_supports_non_rectangular_regions();

/// The region's boxes, or else its bounding rectangle; none for a region that has no place.
std::vector<GEN_RECT> ztk_get_region_area(const CDB_DFP_RESULT_XR& region, bool use_boxes);

/// Visits each location that holds a resource. `counts` is false where a large block is met again.
void ztk_visit_resources(
    const TSU_CHIP_MAP& chip_map, const std::vector<GEN_RECT>& area,
    const std::function<void(const TSU_CHIP_RESOURCE& resource, int x, int y, bool counts)>& visit);
