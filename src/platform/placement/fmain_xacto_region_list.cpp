/*
 * Copies the compiled placement regions into a table indexed by region id, then answers questions
 * about their geometry, nesting and members. The constructor loads the whole table first, then
 * checks the user's regions and gives locked ones their post-placement rectangle. Most queries
 * rest on walks up the parent ids, which end at FMAIN_XACTO_OPEN. The write-back methods change
 * the same records later, so a region that was floating can answer as locked afterwards.
 */
#include "platform/placement/fmain_xacto_region_list.h"

#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/placement/fmain_interface.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_util.h"

#include <ostream>

namespace {

FMAIN_XACTO_REGION describe(const TSU_REGION& source)
{
    // An extent of 0 or less becomes -1, the mark for unknown, which in turn makes the region
    // auto-sized below.
    const auto known_size = [](int extent) { return extent > 0 ? extent : -1; };
    FMAIN_XACTO_REGION region;
    region.name = source.get_name();
    // The root is replaced by FMAIN_XACTO_OPEN, so walks up the parents stop before it and a
    // top-level region counts as having no parent.
    region.parent_id = source.get_parent_id() == TSU_ROOT_ID ? FMAIN_XACTO_OPEN : source.get_parent_id();
    region.origin_x = source.get_x(TSU_ORIGIN_ABSOLUTE);
    region.origin_y = source.get_y(TSU_ORIGIN_ABSOLUTE);
    region.width = known_size(source.get_x_extent());
    region.height = known_size(source.get_y_extent());
    // A negative x means that there is no usable origin, so the region floats even if its source
    // does not say so. The size is treated the same way on the next line.
    region.is_floating = source.is_floating() || region.origin_x < 0;
    region.is_auto_size = source.is_auto_size() || region.width < 0 || region.height < 0;
    region.is_soft = source.is_soft();
    region.is_reserved = source.is_reserved();
    region.confines_routing = source.get_is_pr_region() || source.get_fsda_level() != TSU_FSDA_UNSECURED;
    return region;
}

TSU_REGION_MANAGER* get_region_manager()
{
    return TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
}

} // namespace

FMAIN_XACTO_REGION_LIST::FMAIN_XACTO_REGION_LIST(FMAIN_INTERFACE* fitter) : m_fitter(fitter)
{
    const TSU_REGION_MANAGER* manager = get_region_manager();
    // The root alone counts as one region. Returning here leaves the table empty and m_membership
    // null, which get_location_constraint() takes as "no members".
    if (!manager || manager->get_number_of_regions() <= 1)
        return;
    m_membership = std::make_unique<TSU_MEMBER_RESOLUTION>(*manager);
    // The table must be complete before the loop: checking a region and testing whether it is
    // locked both read its ancestors, which may have higher ids.
    load_regions(*manager);
    for (int id = 0; id < get_num_xacto_regions(); ++id) {
        if (!does_xr_exist(id))
            continue;
        if (is_user_region(id))
            check_region(id, *manager->get_region_by_id(id));
        if (is_xr_absolutely_locked(id))
            set_postplace_results(id, get_origin_x(id), get_origin_y(id), get_height(id), get_width(id));
    }
}

FMAIN_XACTO_REGION_LIST::~FMAIN_XACTO_REGION_LIST() = default;

void FMAIN_XACTO_REGION_LIST::load_regions(const TSU_REGION_MANAGER& manager)
{
    const DDKN_PLACE_INFO* grid = m_fitter->get_dev_device()->get_die_info()->get_ddkn_die_info()->get_place_info();
    // One slot for each id up to the highest: ids 0, 2 and 5 give six slots, of which 1, 3 and 4
    // stay empty. Disabled regions leave their slot empty too.
    m_regions.resize(manager.get_region_map().rbegin()->first + 1);
    for (const auto& [id, source] : manager.get_region_map()) {
        if (id == TSU_ROOT_ID)
            m_regions[id] = {.name = source->get_name(),
                             .origin_x = 0,
                             .origin_y = 0,
                             .width = grid->get_nx(),
                             .height = grid->get_ny(),
                             .is_user = false};
        else if (source->get_enabled())
            m_regions[id] = describe(*source);
        else
            continue;
        // emplace() keeps the first id if a name occurs again.
        m_id_by_name.emplace(source->get_name(), id);
        if (m_regions[id]->is_reserved)
            m_reserved_ids.push_back(id);
    }
}

void FMAIN_XACTO_REGION_LIST::check_region(int id, const TSU_REGION& source)
{
    // Posts the error and sets the flag behind error_in_regions(). Callers return at once, so a
    // region gets at most one error.
    const auto complain = [&](const std::string& fault) {
        msg_post_error(fmt::format("Tessel region \"{}\" {}", get_name(id), fault));
        m_error_in_regions = true;
    };
    if (!source.is_rectangular())
        return complain("is not a rectangle");

    // Members may leave a soft region, so it sets no limit. The bound is the nearest ancestor that
    // is not soft.
    int outer_id = get_parent_id(id);
    while (is_soft(outer_id))
        outer_id = get_parent_id(outer_id);
    // The device comes first, so a region that is too large for both is reported against the
    // device. A pair in which either size is automatic has nothing to compare yet.
    for (const int bound_id : {TSU_ROOT_ID, outer_id}) {
        if (bound_id == FMAIN_XACTO_OPEN || is_auto_size(id) || is_auto_size(bound_id))
            continue;
        // Positions count only when both rectangles are locked; otherwise the sizes alone must
        // fit, without rotation. A floating region 10 wide and 5 high fits a parent of 10 x 8 but
        // not one of 8 x 10, because 10 exceeds 8.
        const bool fits = is_xr_absolutely_locked(id) && is_xr_absolutely_locked(bound_id)
                              ? get_bounds(bound_id).does_contain(get_bounds(id))
                              : get_width(id) <= get_width(bound_id) && get_height(id) <= get_height(bound_id);
        if (!fits)
            return complain(bound_id == TSU_ROOT_ID
                                ? "does not fit on the device"
                                : fmt::format("does not fit inside its parent region \"{}\"", get_name(bound_id)));
    }
}

const FMAIN_XACTO_REGION* FMAIN_XACTO_REGION_LIST::get_xr(int id) const
{
    // Handles negative ids, ids past the end and empty slots alike, so the lookups built on
    // does_xr_exist() can be given FMAIN_XACTO_OPEN or the id of a disabled region.
    return id >= 0 && id < get_num_xacto_regions() && m_regions[id] ? &*m_regions[id] : nullptr;
}

const FMAIN_XACTO_REGION& FMAIN_XACTO_REGION_LIST::region(int id) const
{
    INTERNAL_ASSERT(does_xr_exist(id));
    return *m_regions[id];
}

FMAIN_XACTO_REGION& FMAIN_XACTO_REGION_LIST::region(int id)
{
    INTERNAL_ASSERT(does_xr_exist(id));
    return *m_regions[id];
}

int FMAIN_XACTO_REGION_LIST::get_xacto_region_id(const std::string& name) const
{
    const auto found = m_id_by_name.find(name);
    return found == m_id_by_name.end() ? FMAIN_XACTO_OPEN : found->second;
}

bool FMAIN_XACTO_REGION_LIST::is_xr_absolutely_locked(int id) const
{
    if (!does_xr_exist(id) || is_auto_size(id))
        return false;
    // Starts at the region itself. One floating ancestor is enough to unlock it, since a fixed
    // origin inside a region that can move is not a fixed place on the device.
    for (int enclosing_id = id; enclosing_id != FMAIN_XACTO_OPEN; enclosing_id = get_parent_id(enclosing_id))
        if (is_floating(enclosing_id))
            return false;
    return true;
}

FMAIN_LOCKED_CONSTRAINT FMAIN_XACTO_REGION_LIST::get_bounds(int id) const
{
    // Both corners are inclusive: origin 3 and width 4 give a second corner of 6.
    return {get_origin_x(id), get_origin_y(id), get_origin_second_corner_x(id), get_origin_second_corner_y(id)};
}

// Height comes before width here, the reverse of writeback_dfp_region(). Both are plain integers,
// so the compiler will not notice a swap.
void FMAIN_XACTO_REGION_LIST::set_postplace_results(int id, int x, int y, int height, int width)
{
    FMAIN_XACTO_REGION& placed = region(id);
    placed.postplace_origin_x = x;
    placed.postplace_origin_y = y;
    placed.postplace_width = width;
    placed.postplace_height = height;
}

void FMAIN_XACTO_REGION_LIST::writeback_dfp_region(int id, int x, int y, int width, int height)
{
    FMAIN_XACTO_REGION& fixed = region(id);
    fixed.origin_x = x;
    fixed.origin_y = y;
    fixed.width = width;
    fixed.height = height;
    // Clears both flags so that the region can count as locked, which it still does not while an
    // ancestor floats. The checks made at construction are not repeated.
    fixed.is_floating = fixed.is_auto_size = false;
    set_postplace_results(id, x, y, height, width);
}

void FMAIN_XACTO_REGION_LIST::preserve_dfp_region(int id, int x, int y, const CDB_DFP_RESULT_XR& previous)
{
    writeback_dfp_region(id, x, y, previous.width, previous.height);
}

bool FMAIN_XACTO_REGION_LIST::is_within(int id, int ancestor_id) const
{
    // FMAIN_XACTO_OPEN lies within nothing, not even itself. Because root parents were replaced at
    // loading, an ordinary region does not count as within the root either.
    while (id != FMAIN_XACTO_OPEN && id != ancestor_id)
        id = get_parent_id(id);
    return id != FMAIN_XACTO_OPEN;
}

bool FMAIN_XACTO_REGION_LIST::get_common_child_region(int a, int b, int* common) const
{
    // With region 7 inside region 3, both (7, 3) and (3, 7) yield 7. Two open ids yield
    // FMAIN_XACTO_OPEN and true. On false, *common is left untouched.
    if (b == FMAIN_XACTO_OPEN || is_within(a, b))
        *common = a;
    else if (a == FMAIN_XACTO_OPEN || is_within(b, a))
        *common = b;
    else
        return false;
    return true;
}

bool FMAIN_XACTO_REGION_LIST::get_location_constraint(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* constraint,
                                                      int* metric, std::string* location) const
{
    constraint->clear();
    *metric = -1;
    location->clear();
    if (!m_membership)
        return true;

    const auto consider = [&](const HDB_INSTANCE_NAME* name) {
        const auto match =
            name ? m_membership->resolve_to_member_of(name, CUT_UTIL::get_resource_type(atom)) : std::nullopt;
        // The deepest matched name wins, and a tie keeps the earlier one: matches at depths 2, 4
        // and 4 end with the second. Starting at -1 lets a match at depth 0 count.
        if (!match || !is_user_region(match->member->region_id) ||
            match->matched_name->get_hierarchy_depth() <= *metric)
            return;
        // Pins, clock buffers and the like stay out of the region of the instance that they happen to be in.
        if (!atom_type_supported_in_floating_regions(atom) &&
            (match->matched_name->is_macrofunction() || !atom_allowed_in_tlr(atom, match->member->region_id)))
            return;
        *metric = match->matched_name->get_hierarchy_depth();
        *constraint = {FMAIN_FLOATING_CONSTRAINT(match->member->region_id), CONSTRAINT_SOURCE_TESSEL_REGION};
    };
    // Output names go first, so the atom's own name wins only with a strictly deeper match. That
    // name is used only when it is unique.
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        consider(oterm->get_instance_name());
    if (atom->is_instance_name_unique())
        consider(atom->get_instance_name());
    return true;
}

bool FMAIN_XACTO_REGION_LIST::atom_type_supported_in_floating_regions(const CDB_ATOM_NODE* atom)
{
    return atom->is_wysiwyg() && !atom->is_peripheral();
}

bool FMAIN_XACTO_REGION_LIST::atom_allowed_in_tlr(const CDB_ATOM_NODE* atom, int id) const
{
    // Without a fixed rectangle there are no sites to ask the device about, so the kind of atom
    // alone decides.
    if (!is_xr_absolutely_locked(id))
        return does_xr_exist(id) && atom_type_supported_in_floating_regions(atom);
    const FMAIN_LOCKED_CONSTRAINT bounds = get_bounds(id);
    return m_fitter->fitcc_device_is_atom_type_valid_for_packing_in_region(atom->get_wysiwyg_type(), &bounds);
}

bool FMAIN_XACTO_REGION_LIST::get_if_offsets_are_demoted(const CDB_ATOM_NODE* atom)
{
    return atom->is_ram() || CUT_UTIL::get_resource_type(atom) == TSU_RESOURCE_DSP;
}

int FMAIN_XACTO_REGION_LIST::find_reserving_region(const CDB_ATOM_NODE* atom, int member_of,
                                                   const FMAIN_LOCKED_CONSTRAINT& area) const
{
    if (atom_type_supported_in_floating_regions(atom))
        for (const int id : m_reserved_ids)
            if (is_xr_absolutely_locked(id) && get_bounds(id).does_contain(area) && !is_within(member_of, id))
                return id;
    return FMAIN_XACTO_OPEN;
}

void FMAIN_XACTO_REGION_LIST::dump_xacto_region(std::ostream& out, int id) const
{
    const FMAIN_XACTO_REGION* xr = get_xr(id);
    out << fmt::format("Region #{}: {}\n", id, xr ? xr->name : "(disabled)");
    if (!xr)
        return;
    out << fmt::format("Parent:    {}\n", xr->parent_id == FMAIN_XACTO_OPEN ? "<none>" : get_name(xr->parent_id))
        << fmt::format("Origin:    ({}, {}){}\n", xr->origin_x, xr->origin_y, xr->is_floating ? ", floating" : "")
        << fmt::format("Size:      {} x {}{}\n", xr->width, xr->height, xr->is_auto_size ? ", automatic" : "")
        << fmt::format("Kind:      {}{}\n", xr->is_soft ? "soft" : "firm", xr->is_reserved ? ", reserved" : "");
}
