/*
 * Works out the fixed area of the device that an atom's floating region constraint implies, and
 * returns it as a locked constraint that is empty if nothing follows. The area starts as the
 * bounds of the nearest locked region, is widened for DSP atoms, and is replaced by a
 * back-annotated site or block area where the atom has a relative location in a locked region. A
 * separate query tells callers up front whether any such area is possible, and its answer has to
 * stay in step with these rules. All of it depends on switches that are read once.
 */
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <algorithm>

namespace {

struct SWITCHES {
    // The master switch: when off, every soft lock comes back empty and may_give_soft_locks says
    // no.
    bool propagate = cfg_is_on("fitcc_tlr_propagate", true);
    bool propagate_back_annotation = cfg_is_on("fitcc_tlr_propagate_back_annotation", true);
    bool debug = cfg_is_on("fitcc_tlr_propagate_debug");
    // Gives atoms in a region with no locked ancestor the device grid without its outer ring,
    // where they would otherwise get no area.
    bool floating_on_core_only = cfg_is_on("tlr_floating_on_core_only");
};

const SWITCHES& switches()
{
    // Filled at the first call and then kept, so a setting changed later in the run has no effect
    // here.
    static const SWITCHES s_switches;
    return s_switches;
}

} // namespace

// Uses the constraint that the design holds; the other overload lets a caller pass one of its own.
void FITCC_FLR_PROPAGATE_UTIL::get_soft_locked_constraint(int atom_id, FMAIN_LOCKED_CONSTRAINT* soft_lock) const
{
    get_soft_locked_constraint(atom_id, &m_env->get_design()->get_atom_location_constraint(atom_id), soft_lock);
}

// Clears the output before anything else, so an old value cannot survive an early return.
void FITCC_FLR_PROPAGATE_UTIL::get_soft_locked_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                          FMAIN_LOCKED_CONSTRAINT* soft_lock) const
{
    const SWITCHES& on = switches();
    soft_lock->clear();
    if (!on.propagate)
        return;

    const FITCC_DESIGN* design = m_env->get_design();
    const FMAIN_FLOATING_CONSTRAINT& floating = constraint->get_floating_constraint();
    *soft_lock = get_region_bounds(floating.get_tessel_id());
    const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(atom);
    // Comes before back annotation on purpose: a back-annotated area replaces the widened one and
    // is not itself widened.
    if (atom->is_mac_out() || atom->is_mac_mult() || atom->is_mac())
        expand_to_dsp_blocks(soft_lock);

    // The region itself must be locked, not just an ancestor, because the offsets are added to its
    // own origin.
    if (on.propagate_back_annotation && floating.has_relloc() &&
        m_env->get_xacto_region_list()->is_xr_absolutely_locked(floating.get_tessel_id())) {
        const FMAIN_LOCKED_CONSTRAINT area = get_back_annotated_area(floating);
        if (on.debug)
            DEBUG_PRINTF("TLR_PROPAGATE_UTIL: atom id %d: back annotated constraint %s from %s (%s)", atom_id,
                         area.get_descriptive_location_string().c_str(),
                         soft_lock->get_descriptive_location_string().c_str(),
                         design->get_atom_debug_name(atom_id).c_str());
        *soft_lock = area;
    } else if (on.debug && soft_lock->has_constraint()) {
        DEBUG_PRINTF("TLR_PROPAGATE_UTIL: atom id %d: constraint %s (%s)", atom_id,
                     soft_lock->get_descriptive_location_string().c_str(),
                     design->get_atom_debug_name(atom_id).c_str());
    }
}

// A quick test for the whole design. True means only that some atom might get an area; false lets
// a caller skip the work.
bool FITCC_FLR_PROPAGATE_UTIL::may_give_soft_locks() const
{
    const SWITCHES& on = switches();
    if (!on.propagate)
        return false;
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    // Without a region list nothing can be ruled out, so the answer is the cautious one.
    if (on.floating_on_core_only || !regions)
        return true;
    // Both the region's bounds and a back-annotated site come from an absolutely locked region, and an unbounded area
    // widened to DSP blocks stays unbounded.
    for (int id = 0; id < regions->get_num_xacto_regions(); ++id)
        if (regions->is_xr_absolutely_locked(id))
            return true;
    return false;
}

FMAIN_LOCKED_CONSTRAINT FITCC_FLR_PROPAGATE_UTIL::get_region_bounds(int region_id) const
{
    if (region_id == FMAIN_XACTO_OPEN)
        return {};
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    // Starts with the region itself and climbs: if region 7 floats inside locked region 3, the
    // bounds of 3 are returned.
    for (int id = region_id; id != FMAIN_XACTO_OPEN; id = regions->get_parent_id(id))
        if (regions->is_xr_absolutely_locked(id))
            return regions->get_bounds(id);
    if (!switches().floating_on_core_only)
        return {};
    const FITCC_DEVICE* dev = m_env->get_device();
    INTERNAL_ASSERT(dev);
    // Leaves out one cell on each edge: a 50 by 40 grid gives (1,1)-(48,38).
    return {1, 1, dev->get_nx() - 2, dev->get_ny() - 2};
}

void FITCC_FLR_PROPAGATE_UTIL::expand_to_dsp_blocks(FMAIN_LOCKED_CONSTRAINT* area) const
{
    // Copied for the debug line, since expand reads and writes the same object.
    const FMAIN_LOCKED_CONSTRAINT before = *area;
    m_env->get_device()->get_mac_expander_util()->expand(area, area);
    if (switches().debug)
        DEBUG_PRINTF("get_soft_locked_constraint(): pre(%d,%d)(%d,%d) post(%d,%d)(%d,%d)", before.get_xmin(),
                     before.get_ymin(), before.get_xmax(), before.get_ymax(), area->get_xmin(), area->get_ymin(),
                     area->get_xmax(), area->get_ymax());
}

// The site at the offset, or without a sub-location all of the blocks that cover that cell.
FMAIN_LOCKED_CONSTRAINT
FITCC_FLR_PROPAGATE_UTIL::get_back_annotated_area(const FMAIN_FLOATING_CONSTRAINT& floating) const
{
    const FMAIN_XACTO_REGION* region = m_env->get_xacto_region_list()->get_xr(floating.get_tessel_id());
    INTERNAL_ASSERT_TEXT(region->height > 0, "back annotation in TLR without height");
    INTERNAL_ASSERT_TEXT(region->width > 0, "back annotation in TLR without width");
    // Offsets count from the region's origin: origin 20 and offset 3 give column 23.
    const int x = region->origin_x + floating.get_x_offset();
    const int y = region->origin_y + floating.get_y_offset();
    if (floating.get_sub_location() != FMAIN_FLOATING_CONSTRAINT::NO_SUB_LOCATION)
        return {x, y, floating.get_sub_location()};

    const DDKN_PLACE_INFO* place_info = m_env->get_device()->get_place_info();
    // Starts as the cell itself and only grows, so a cell with no block still gives a valid area.
    // For (23,9) under a block at (22,8), 2 wide and 4 high, the result is (22,8)-(23,11).
    FITCC_DEVICE::GRID_RECT area{x, y, x, y};
    for (const DEV_GLOBAL_ID gid : place_info->get_top_level_blocks_at_coordinate(x, y)) {
        const DDKN_PLACE_BLOCK* block = place_info->get_place_block(gid);
        area = {std::min(area.xmin, block->get_x()), std::min(area.ymin, block->get_y()),
                std::max(area.xmax, block->get_x() + block->get_width() - 1),
                std::max(area.ymax, block->get_y() + block->get_height() - 1)};
        if (switches().debug)
            DEBUG_PRINTF("gid(%d) at (%d,%d): (%d,%d)-(%d,%d)", gid, x, y, area.xmin, area.ymin, area.xmax, area.ymax);
    }
    INTERNAL_ASSERT_TEXT(area.xmin <= area.xmax, "block_xmin <= block_xmax");
    INTERNAL_ASSERT_TEXT(area.ymin <= area.ymax, "block_ymin <= block_ymax");
    return {area.xmin, area.ymin, area.xmax, area.ymax};
}
