// The walk over the pairs of overlapping placement regions that a flow forbids.
#pragma once

#include "platform/base/internal_error.h"
#include "platform/project/tsu_region.h"

#include <algorithm>
#include <set>
#include <utility>

// Calls `report(region, other)` once for each unordered pair of overlapping regions of which at least one is
// `restricted` and that `allowed(region, other)` does not let overlap, in region-map order of the first region of the
// pair; the root region takes no part.
template <class RESTRICTED, class ALLOWED, class REPORT>
void fitcc_walk_forbidden_overlaps(const TSU_REGION_MANAGER& regions, RESTRICTED restricted, ALLOWED allowed,
                                   REPORT report)
{
    std::set<std::pair<int, int>> reported; // lower id, higher id
    for (const auto& [id, region] : regions.get_region_map()) {
        if (id == TSU_ROOT_ID)
            continue;
        const bool region_is_restricted = restricted(*region);
        for (const int other_id : region->get_overlapping_region_id_list()) {
            if (other_id == id)
                continue;
            const TSU_REGION* other = regions.get_region_by_id(other_id);
            INTERNAL_ASSERT_TEXT(other, "tsu_region");
            if (allowed(*region, *other))
                continue;
            if (!region_is_restricted && !restricted(*other))
                continue;
            if (reported.emplace(std::min(id, other_id), std::max(id, other_id)).second)
                report(*region, *other);
        }
    }
}

// The same walk where no pair is allowed to overlap.
template <class RESTRICTED, class REPORT>
void fitcc_walk_forbidden_overlaps(const TSU_REGION_MANAGER& regions, RESTRICTED restricted, REPORT report)
{
    fitcc_walk_forbidden_overlaps(
        regions, restricted, [](const TSU_REGION&, const TSU_REGION&) { return false; }, report);
}
