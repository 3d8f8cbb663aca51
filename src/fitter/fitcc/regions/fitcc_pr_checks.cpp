// The checks of a reconfigurable design's assignments: no forbidden overlap of regions, one design partition in
// each reconfigurable region, no big block cut by one, and no locked atom outside its region.
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "fitter/fitcc/regions/fitcc_region_overlaps.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/placement/fmain_constraint_source.h"
#include "platform/placement/fmain_location_constraint.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_chip.h"
#include "platform/project/tsu_region.h"

#include <algorithm>

namespace {

// The settings that forbid an overlap, as the overlap error names them.
constexpr const char* k_overlap_setting_word = "partial reconfiguration";

} // namespace

// Runs the checks one after another and joins their results only at the end, so a failure in one
// does not hide the errors that the others post. A design that has CVP partitions but no
// reconfigurable ones gets the general legality check alone.
bool FITCC_PR_UTILITY_IMPL::check_pr_assignments()
{
    if (!has_pr_or_cvp_partitions())
        return true;
    const bool ok =
        ZTK_PR_UTILITY::get_instance(false)->check_pr_legality(m_env->get_chip_db_entry()->get_atom_netlist());
    if (!has_pr_partitions())
        return ok;
    const bool no_overlaps = check_pr_region_overlaps();
    const bool members_ok = check_pr_region_members();
    const bool locations_ok = check_pr_locked_locations();
    return ok && no_overlaps && members_ok && locations_ok;
}

// The shared walk keeps each reported pair once as (lower id, higher id), so the check that every pair recorded under
// a lower id bears that id, which a multimap of pairs needed, has nothing left to test.
bool FITCC_PR_UTILITY_IMPL::check_pr_region_overlaps() const
{
    bool result = true;
    // The walk is given three callbacks: which regions to look at, which overlaps to permit and
    // what to do with a forbidden one. The last writes to the local result by reference, so the
    // result is valid only after the walk has returned.
    fitcc_walk_forbidden_overlaps(
        *m_region_manager, [this](const TSU_REGION& region) { return is_pr_region(region.get_id()); },
        // A region may overlap the reconfigurable region that it is nested in.
        [](const TSU_REGION& region, const TSU_REGION& other) {
            // Either region of the pair may be the outer one, so both directions are tested. A
            // region 5 with root 2 may overlap region 2, but regions 5 and 6 that both have root 2
            // may not overlap each other.
            return other.get_id() == region.get_root_pr_region_id() || other.get_root_pr_region_id() == region.get_id();
        },
        [&result](const TSU_REGION& region, const TSU_REGION& other) {
            EFITCC_FITCC_FSDA_BAD_OVERLAP.post(region.get_name(), other.get_name(), k_overlap_setting_word);
            result = false;
        });
    return result;
}

// Looks at each reconfigurable region except the root region and posts at most one error about its
// members, plus one if it cuts a big block. A region without members passes.
bool FITCC_PR_UTILITY_IMPL::check_pr_region_members() const
{
    const IDU_PARTITION_MANAGER* partition_man = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(partition_man);
    bool result = true;
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (region->get_id() == TSU_ROOT_ID || !region->get_is_pr_region())
            continue;
        int num_partitions = 0;
        int num_others = 0;
        // A member counts as a partition if its path leads to one in the compiled assignments, and
        // as something else otherwise.
        for (const auto& [path, member] : region->get_node_member_map())
            ++(partition_man->get_partition_by_short_hpath(path) ? num_partitions : num_others);
        // Foreign members take precedence: two partitions and one other member give only the first
        // error, while two partitions alone give the second, with the count 2.
        if (num_others > 0) {
            EFITCC_FITCC_PR_BAD_MEMEBERS.post(region->get_name());
            result = false;
        } else if (num_partitions > 1) {
            EFITCC_FITCC_PR_TOO_MANY_MEMEBERS.post(region->get_name(), num_partitions);
            result = false;
        }
        if (has_unenclosed_big_block(*region)) {
            EFITCC_FITCC_PR_PARTIAL_BLOCK_OVERLAP.post(region->get_name());
            result = false;
        }
    }
    return result;
}

// Goes through the region's locations and looks up the block at each, so a block is found even if
// only one of its locations lies inside the region.
bool FITCC_PR_UTILITY_IMPL::has_unenclosed_big_block(const TSU_REGION& region) const
{
    TSU_CHIP* chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(chip != NULL);
    const TSU_CHIP_MAP* chip_map = chip->get_chip_map();
    INTERNAL_ASSERT(chip_map != NULL);
    const TSU_POLYGON* poly = region.get_polygon(TSU_POLYGON_REGION);
    INTERNAL_ASSERT(poly != NULL);
    bool found = false;
    for (const TSU_RECT& rect : poly->get_rects()) {
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                const TSU_CHIP_RESOURCE* block = chip_map->get_resource(x, y);
                if (!block || !block->is_multi_location())
                    continue;
                // The corners are inclusive: a block at x 10 with width 4 reaches from 10 to 13.
                const int x1 = block->box.x;
                const int y1 = block->box.y;
                const int x2 = block->box.x + block->box.width - 1;
                const int y2 = block->box.y + block->box.height - 1;
                INTERNAL_ASSERT(x2 >= x1 && y2 >= y1);
                // The block is compared with the whole polygon and not with the current rectangle,
                // so one that spans two rectangles of the same region is not reported.
                if (!poly->is_bounded(x1, y1, x2, y2)) {
                    DEBUG_PRINTF("Big block @(%d,%d)->(%d,%d) is not fully enclosed by region %s", x1, y1, x2, y2,
                                 region.get_name().c_str());
                    found = true;
                }
            }
        // The current rectangle is scanned to its end, so the debug output covers its other cut
        // blocks too; further rectangles cannot change the answer.
        if (found)
            break;
    }
    return found;
}

// Checks only the atoms of reconfigurable partitions that a location assignment locks to a place.
// Each one outside its region gets its own error, and the loop goes on to the next.
bool FITCC_PR_UTILITY_IMPL::check_pr_locked_locations() const
{
    bool result = true;
    for (const CDB_ATOM_NODE* atom : CDB_ATOM_NODE::get_netlist()->nodes()) {
        INTERNAL_ASSERT(atom);
        if (!is_pr_atom(atom))
            continue;
        const FMAIN_LOCATION_CONSTRAINT& constraint = m_env->get_design()->get_atom_location_constraint(atom->get_id());
        if (!constraint.get_source().is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT) ||
            !constraint.has_locked_constraint())
            continue;
        const FMAIN_LOCKED_CONSTRAINT locked = constraint.get_locked_constraint();
        // A lock to a region gives no single location to compare with the polygon.
        if (locked.is_region())
            continue;
        const TSU_REGION* region = m_region_manager->get_region_by_id(get_pr_tsu_id_for_node(atom));
        INTERNAL_ASSERT(region);
        const TSU_POLYGON* polygon = region->get_polygon(TSU_POLYGON_REGION);
        // A region without a polygon contains no location, so a locked atom in it is reported.
        if (polygon && polygon->is_bounded(locked.get_x(), locked.get_y()))
            continue;
        EFITCC_FITCC_ILLEGAL_LOCATION_ASSIGNMENT_TLR.post(atom->get_instance_name()->get_short_hpath(),
                                                          locked.get_descriptive_location_string(), region->get_name());
        result = false;
    }
    return result;
}
