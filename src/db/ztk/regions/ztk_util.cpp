/*
 * Answers two questions about the compiled regions: which region a named node belongs to, and how
 * many device elements of one kind a region can offer. The second adds up the chip map cells under
 * the region's rectangles and subtracts what reserved child regions take. A floating region has no
 * fixed place, so it borrows the count of an ancestor. The maximum and minimum getters both go
 * through the combined method, which sets both results to the same number.
 */
#include "db/ztk/regions/ztk_util.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_chip.h"

namespace {

// Kept apart from 0, which is a real count of nothing, and from the id of the root region.
constexpr int k_unknown = -1;

TSU_REGION_MANAGER* compiled_regions()
{
    return TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
}

TSU_CHIP* compiled_chip()
{
    return TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
}

/// The ancestor whose place and size a floating region takes: the first that is locked, sized and rectangular.
const TSU_REGION* find_fixed_ancestor(const TSU_REGION_MANAGER& mgr, const TSU_REGION& region)
{
    // Starts at the parent, so the region itself is never the answer, and climbs until the manager
    // has no region for the parent id.
    for (const TSU_REGION* r = mgr.get_region_by_id(region.get_parent_id()); r;
         r = mgr.get_region_by_id(r->get_parent_id())) {
        if (!r->is_floating() && !r->is_auto_size() && r->is_rectangular())
            return r;
    }
    return nullptr;
}

// A child takes resources from its parent only if all four conditions hold; otherwise the parent's
// count is not reduced.
bool is_reserved_for_child(const TSU_REGION& child)
{
    return child.get_enabled() && child.is_reserved() && !child.is_floating() && child.is_rectangular();
}

} // namespace

int ZTK_UTIL::get_tessel_region_for_node(std::string_view node_name, DEV_ELEMENT_ENUM /*element*/) const
{
    // A membership's filter speaks of kinds of atoms, so the element does not narrow it.
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = m_cap_inst ? m_cap_inst : HDB_NAME_MGR::get_main_cap_inst();
    const HDB_INSTANCE_NAME* name = cap_inst ? cap_inst->get_rooted_at()->find_in_descendants(node_name) : nullptr;
    const TSU_REGION_MANAGER* mgr = compiled_regions();
    // Unknown means that the node or the regions could not be found, or that nothing matched. A
    // match without a named owner region is different and gives the root region.
    if (!name || !mgr)
        return k_unknown;
    const std::optional<TSU_MEMBER_RESOLUTION::MATCH> match = TSU_MEMBER_RESOLUTION(*mgr).resolve_to_member_of(name);
    if (!match)
        return k_unknown;
    const TSU_REGION* owner = match->member ? mgr->get_region_by_id(match->member->region_id) : nullptr;
    if (!owner || owner->get_name().empty())
        return TSU_ROOT_ID;
    const TSU_REGION* r = mgr->get_region_by_name(owner->get_name());
    INTERNAL_ASSERT_TEXT(r, "r != 0LL");
    return r->get_id();
}

void ZTK_UTIL::get_max_and_min_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element,
                                                                  int& max_count, int& min_count) const
{
    max_count = min_count = 0;
    const TSU_REGION_MANAGER* mgr = compiled_regions();
    INTERNAL_ASSERT_TEXT(mgr, "mgr != 0LL");
    const TSU_CHIP* chip = compiled_chip();
    INTERNAL_ASSERT_TEXT(chip, "chip != 0LL");
    const TSU_REGION* r = mgr->get_region_by_id(region_id);
    INTERNAL_ASSERT_TEXT(r, "r != 0LL");

    // Without a concrete part there is no device to count. The region id is asserted before this
    // test, so it must be valid even then.
    if (chip->get_part_enum() == DEV_PART_GENERIC || chip->get_part_enum() == DEV_PART_INVALID) {
        max_count = min_count = k_unknown;
        return;
    }
    if (r->is_floating()) {
        const TSU_REGION* ancestor = find_fixed_ancestor(*mgr, *r);
        // Recurses one level at most, because the ancestor found is not floating.
        if (ancestor)
            get_max_and_min_resources_in_tessel_region_of_type(ancestor->get_id(), element, max_count, min_count);
        else
            max_count = min_count = k_unknown;
        return;
    }

    // Shared by all rectangles of the region, so a block that spans several cells and touches two
    // rectangles is counted once.
    SEEN_SET seen;
    int total = 0;
    const TSU_POLYGON* p = r->get_polygon(TSU_POLYGON_REGION);
    INTERNAL_ASSERT_TEXT(p, "p != 0LL");
    std::vector<TSU_RECT> rects = p->get_rects();
    // The root region stands for the whole device and has no rectangles of its own.
    if (r->get_id() == TSU_ROOT_ID && rects.empty()) {
        if (const TSU_CHIP_MAP* map = compiled_chip()->get_chip_map())
            rects.push_back({{0, 0, map->get_width(), map->get_height()}});
    }
    // Blocks that are only partly inside count in full here. A rectangle off the chip map returns
    // -1, which is raised to 0 so that it does not lower the total.
    for (const TSU_RECT& rect : rects)
        total += std::max(get_resource_count_in_bounding_box(&rect, element, true, &seen), 0);

    int children_total = 0;
    for (const int child_id : r->get_child_id_set()) {
        const TSU_REGION* child_r = mgr->get_region_by_id(child_id);
        INTERNAL_ASSERT_TEXT(child_r, "child_r != 0LL");
        // Checked before the child is filtered, so a region with any child at all must be
        // rectangular.
        INTERNAL_ASSERT(r->is_rectangular());
        if (!is_reserved_for_child(*child_r))
            continue;
        // Forgets the blocks counted for the parent. Otherwise they would be skipped here and
        // never subtracted.
        seen.clear();
        const TSU_RECT box = {{child_r->get_x(TSU_ORIGIN_ABSOLUTE), child_r->get_y(TSU_ORIGIN_ABSOLUTE),
                               child_r->get_x_extent(), child_r->get_y_extent()}};
        // Only whole blocks belong to the child, so one that straddles its edge stays with the parent.
        children_total += std::max(get_resource_count_in_bounding_box(&box, element, false, &seen), 0);
    }
    // With 10 in the region and 4 in reserved children, 6 remain. Overlapping children can add up
    // to more than the total, and the result then stops at 0.
    max_count = min_count = std::max(total - children_total, 0);
}

int ZTK_UTIL::get_max_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element) const
{
    int max_count = 0, min_count = 0;
    get_max_and_min_resources_in_tessel_region_of_type(region_id, element, max_count, min_count);
    return max_count;
}

int ZTK_UTIL::get_min_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element) const
{
    int max_count = 0, min_count = 0;
    get_max_and_min_resources_in_tessel_region_of_type(region_id, element, max_count, min_count);
    return min_count;
}

int ZTK_UTIL::get_resource_count_in_bounding_box(const TSU_RECT* bbox, DEV_ELEMENT_ENUM element, bool count_partial,
                                                 SEEN_SET* seen)
{
    INTERNAL_ASSERT_TEXT(bbox, "bbox != 0LL");
    TSU_CHIP* chip = compiled_chip();
    INTERNAL_ASSERT_TEXT(chip, "chip != 0LL");
    const TSU_CHIP_MAP* map = chip->get_chip_map();
    if (!map) {
        ztk_debug_print("ZTK_UTIL::get_resource_count_in_bounding_box couldn't get chip map\n");
        return k_unknown;
    }
    const int x0 = bbox->x, y0 = bbox->y, x1 = bbox->xmax(), y1 = bbox->ymax();
    const auto within = [](int v, int size) { return v >= 0 && v < size; };
    // All four bounds are inclusive cell positions. On a map 10 wide, an x bound of 9 is accepted
    // and 10 makes the whole box unknown; the box is not clipped.
    if (!within(x0, map->get_width()) || !within(x1, map->get_width()) || !within(y0, map->get_height()) ||
        !within(y1, map->get_height()) || x1 < x0 || y1 < y0)
        return k_unknown;

    int count = 0;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            const TSU_CHIP_RESOURCE* resource = map->get_resource(x, y);
            if (!resource || resource->element != element)
                continue;
            // The block is recorded at its first cell, whether or not it ends up counted. That is
            // enough, because the test below looks at the block's whole box and gives the same
            // result from each of its cells.
            if (resource->is_multi_location() && !seen->insert(resource).second)
                continue;
            const bool is_whole = bbox->contains(resource->box);
            // Adds 0 or 1. For a block on rows 2 to 5 and a box that ends at row 3, the count
            // rises by 1 with count_partial and by 0 without it. Single-cell resources always
            // count.
            count += !resource->is_multi_location() || count_partial || is_whole;
        }
    }
    return count;
}
