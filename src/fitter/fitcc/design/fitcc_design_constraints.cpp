// The atoms' location constraints.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <algorithm>

namespace {

constexpr auto SOFT_SET = FMAIN_LOCATION_CONSTRAINT::SOFT_SET;

// Turns a global id into one exact site. The column and row must not be negative; which coordinate
// serves as the third is up to the device.
FMAIN_LOCKED_CONSTRAINT get_site_of_gid(const FITCC_DEVICE* device, DEV_GLOBAL_ID gid)
{
    const DEV_LOCATION location = device->get_dev_device()->get_die_info()->get_location(gid);
    const int x = location[DEV_LOCATION_X];
    const int y = location[DEV_LOCATION_Y];
    INTERNAL_ASSERT_TEXT(x >= 0 && y >= 0, "x >= 0 && y>= 0");
    return {x, y, location[device->get_third_coordinate_enum()]};
}

// All of a composite block, or else the site.
FMAIN_LOCKED_CONSTRAINT get_area_of_gid(const FITCC_DEVICE* device, DEV_GLOBAL_ID gid)
{
    const FMAIN_LOCKED_CONSTRAINT site = get_site_of_gid(device, gid);
    const DEV_DIE_INFO* die_info = device->get_dev_device()->get_die_info();
    const DEV_ELEMENT_DESC* element_desc = die_info->get_element_desc(gid);
    INTERNAL_ASSERT(element_desc != 0);
    if (!element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE))
        return site;
    // The corners are inclusive, hence the minus one. A block at column 10, row 5 that is 4 wide
    // and 2 high covers columns 10 to 13 and rows 5 to 6.
    return {site.get_x(), site.get_y(), site.get_x() + die_info->get_width(gid) - 1,
            site.get_y() + die_info->get_height(gid) - 1};
}

// Columns first, then rows, then sub-locations; a site yields just itself. The walk ends when `visit` answers false.
template <class VISIT>
void visit_sites(const FITCC_DEVICE* device, const FMAIN_LOCKED_CONSTRAINT& region, VISIT visit)
{
    // Clamping keeps the walk on the grid, so a region that reaches past the edge is cut down to
    // the sites that exist.
    const auto [xmin, ymin, xmax, ymax] = device->clamp_to_grid(region);
    // An exact site is visited once with its own sub-location, without asking how many the place
    // has, and the visitor's answer does not matter.
    if (region.is_specified_exactly()) {
        INTERNAL_ASSERT(xmin == xmax);
        INTERNAL_ASSERT(ymin == ymax);
        visit(xmin, ymin, region.get_sub_location());
        return;
    }
    for (int x = xmin; x <= xmax; ++x)
        for (int y = ymin; y <= ymax; ++y)
            for (int z = 0, count = device->get_num_sub_locations(x, y); z < count; ++z)
                if (!visit(x, y, z))
                    return;
}

// A type without an entry in the type table counts as no half, so callers may pass any type, the
// maximum enumerator included.
bool is_half_of_a_logic_element(CDB_WYSIWYG_TYPE type)
{
    const CDB_ATOM_TYPE_INFO* info = cdb_find_atom_type_info(type);
    return info && (info->kinds[CDB_KIND_LCELL_COMB] || info->kinds[CDB_KIND_LCELL_FF] || info->kinds[CDB_KIND_FF]);
}

// A device that does not describe the element at all gives false, the same as one whose
// description lacks the building block.
bool dsp_blocks_have_own_sites(const FITCC_DEVICE* device)
{
    const DEV_ELEMENT_DESC* desc = device->get_dev_device()->get_basic_info()->get_element_by_enum(DEV_ELEMENT_MAC);
    return desc && desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT);
}

bool has_soft_region(const FMAIN_XACTO_REGION_LIST& regions)
{
    for (int id = 0; id < regions.get_num_xacto_regions(); ++id)
        if (regions.is_soft(id))
            return true;
    return false;
}

} // namespace

int FITCC_DESIGN::get_atom_region_id(int atom_id) const
{
    return get_atom_location_constraint(atom_id).get_floating_constraint().get_tessel_id();
}

// As loading, the record is looked up only for a checker: most fits replace the constraints of every atom before the
// checker exists, and each caller looks the record up next.
void FITCC_DESIGN::clear_clock_usage_of_inputs(int atom_id)
{
    if (FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker())
        checker->clear_usage_for_all_iterms_on_atom(information_of(atom_id).atom);
}

void FITCC_DESIGN::load_clock_usage_of_inputs(int atom_id)
{
    if (FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker())
        checker->load_usage_for_all_iterms_on_atom(information_of(atom_id).atom);
}

// Gives the stored constraint for an atom without a location, and for every atom in a smart I/O
// recompile. Otherwise it builds a constraint from the atom's present site and its region, marked
// as coming from the placement after the fit.
void FITCC_DESIGN::get_pre_or_post_fit_location_constraint(int atom_id, FMAIN_LOCATION_CONSTRAINT* constraint) const
{
    const ATOM_INFORMATION& information = information_of(atom_id);
    if (information.atom->get_location_element() == DEV_ELEMENT_INVALID || m_env->is_io_smart_recompile()) {
        *constraint = information.location_constraint;
        return;
    }

    const DEV_GLOBAL_ID dev_id = information.atom->get_location_index();
    INTERNAL_ASSERT(dev_id != DEV_ILLEGAL_GLOBAL_ID);
    int region_id = FMAIN_XACTO_OPEN;
    // With old style regions the region stays open. Otherwise it comes from the partition result,
    // or from the atom's own constraint if that result is empty.
    if (!m_tessel_old_style) {
        const CDB_DFP_RESULT* dfp_result = m_env->get_chip_db_entry()->get_dfp_result();
        INTERNAL_ASSERT(dfp_result);
        region_id =
            dfp_result->get_results().empty() ? get_atom_region_id(atom_id) : dfp_result->get_atom_tlr_id(atom_id);
    }
    *constraint = {get_site_of_gid(m_env->get_device(), dev_id), FMAIN_FLOATING_CONSTRAINT(region_id),
                   CONSTRAINT_SOURCE_POST_FIT_PLACEMENT};
}

// Asks without changing the atom. The tests run in order and the first failure decides the reason,
// so an overflow is reported just for a constraint that fits the present one and whose region
// admits the atom. The reason may be null if the caller wants the answer alone.
bool FITCC_DESIGN::may_add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                    FMAIN_CONSTRAINT_SOURCE source,
                                                    FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason) const
{
    const ATOM_INFORMATION& information = information_of(atom_id);
    const FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker();
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON verdict = FITCC_LOCATION_CONSTRAINT_OK;
    if (!information.location_constraint.check_constraint(*constraint, source, nullptr, information.atom) ||
        !may_join_region_of(information.atom, *constraint))
        verdict = FITCC_LOCATION_CONSTRAINT_CONFLICT;
    else if (checker && !checker->may_add_atom_location_constraint(information.atom, constraint, &source, nullptr))
        verdict = FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW;

    if (reason)
        *reason = verdict;
    return verdict == FITCC_LOCATION_CONSTRAINT_OK;
}

// A constraint without a floating part names no region, so there is nothing to refuse.
bool FITCC_DESIGN::may_join_region_of(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint) const
{
    return !constraint.has_floating_constraint() || m_env->get_xacto_region_list()->atom_allowed_in_tlr(
                                                        atom, constraint.get_floating_constraint().get_tessel_id());
}

// The merge is tried on a copy. If it fails, the record still holds the old constraint, which
// take_merged_location_constraint needs for its message and may have to keep.
void FITCC_DESIGN::add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                FMAIN_CONSTRAINT_SOURCE source)
{
    FMAIN_LOCATION_CONSTRAINT merged = get_atom_location_constraint(atom_id);
    const bool merges = merged.add_constraint(*constraint, source);
    take_merged_location_constraint(atom_id, constraint, source, merged, merges);
}

// For a caller that has merged already, for example while checking. It must pass the result of a
// successful merge with this atom's present constraint, since nothing here repeats the merge.
void FITCC_DESIGN::add_merged_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                       FMAIN_CONSTRAINT_SOURCE source,
                                                       const FMAIN_LOCATION_CONSTRAINT& merged)
{
    take_merged_location_constraint(atom_id, constraint, source, merged, /*merges=*/true);
}

void FITCC_DESIGN::take_merged_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                   FMAIN_CONSTRAINT_SOURCE source,
                                                   const FMAIN_LOCATION_CONSTRAINT& merged, bool merges)
{
    // A recompile adds a constraint to nearly every atom, and the engine another where it keeps a route: the record is
    // found once for the atom, its constraint and its region.
    ATOM_INFORMATION& information = information_of(atom_id);
    const CDB_ATOM_NODE* atom = information.atom;
    // The modification is announced before the constraint is judged, so a constraint that is then
    // rejected has been announced too.
    m_env->indicate_that_atom_netlist_is_modified(atom_id, /*from_periphery=*/true);
    FMAIN_LOCATION_CONSTRAINT* atom_loc = &information.location_constraint;
    // Read before the record is overwritten, since the loss of a region can be told just by
    // comparing the old with the new.
    const int old_region_id = atom_loc->get_floating_constraint().get_tessel_id();
    if (m_atom_assign_debug) {
        DEBUG_PRINTF("%s: %s", "m_atom_assign_debug",
                     printf_string_to_cstr("doing (atom_id: %d).add_constraint(%s, due to %s)", atom_id,
                                           constraint->get_descriptive_location_string().c_str(),
                                           source.get_descriptive_source_string().c_str()));
        DEBUG_PRINTF("%s: %s", "m_atom_assign_debug",
                     printf_string_to_cstr("source on the constraint itself is due to %s",
                                           constraint->get_descriptive_source_string().c_str()));
    }

    // Two things can stop the constraint: the merge failed, or its result does not keep out of
    // reserved regions. Either posts a message that names the new constraint, the atom and the
    // constraint it has now.
    if (!merges || !atom_loc->keeps_out_of_reserved_regions(merged, nullptr, atom)) {
        FITCC_MSGR msgr(m_env);
        msgr.add_msg(EFITCC_FITCC_LOCATION_ASSIGNMENT_CANNOT_BE_ADDED_TO_ATOM(
                         constraint->get_descriptive_location_string(), get_atom_name(atom_id),
                         atom_loc->get_descriptive_location_string()),
                     atom);
        msgr.post();
        // By default a rejected constraint leaves the record as it was. With the flag set, the
        // message is still posted but the merged value is stored all the same.
        if (!m_always_enforce_compatible_location_constraints)
            return;
    }

    // What the merge gave is what adding would give.
    *atom_loc = merged;
    // An atom that had a region and now has no floating part has lost it to the new constraint.
    // That is reported unless the source is register packing or the previous fit.
    const bool lost_region = old_region_id != FMAIN_XACTO_OPEN && !atom_loc->has_floating_constraint();
    if (lost_region && source != CONSTRAINT_SOURCE_REGISTER_PACKING && source != CONSTRAINT_SOURCE_PREVIOUS_FIT)
        post_atom_tlr_removed_for_new_constraint_msg(atom, old_region_id, constraint, source);
    // Widening comes after the merged value is stored, as it works on the record itself, and
    // before the clock usage is loaded, so that the checker sees the final area.
    expand_location_assignment(atom, atom_loc, /*is_user_assignment=*/false);
    load_clock_usage_of_inputs(atom_id);
}

// Adds a locked area to one of the constraint's sets. The caller must know that it fits: a
// conflict trips the assertion, where add_atom_location_constraint would post a message.
void FITCC_DESIGN::add_atom_locked_constraint_for_set(int atom_id, const FMAIN_LOCKED_CONSTRAINT& locked_constraint,
                                                      FMAIN_LOCATION_CONSTRAINT::SET_ENUM which_set,
                                                      FMAIN_CONSTRAINT_SOURCE source)
{
    FMAIN_LOCATION_CONSTRAINT* atom_loc = get_atom_loc_ptr(atom_id);
    if (m_atom_assign_debug)
        DEBUG_PRINTF("FITCC_DESIGN: doing (atom_id: %d).add_soft_constraint(%s, due to %s)", atom_id,
                     locked_constraint.get_descriptive_location_string().c_str(),
                     source.get_descriptive_source_string().c_str());
    INTERNAL_ASSERT(atom_loc->check_locked_for_set(which_set, locked_constraint) == true);
    atom_loc->add_locked_for_set(which_set, locked_constraint);
    atom_loc->add_sources(source);
    expand_location_assignment(get_cdb_atom_node(atom_id), atom_loc, /*is_user_assignment=*/false);
    // The soft set does not touch the clock usage; any other set has it loaded again for the
    // atom's inputs.
    if (which_set != SOFT_SET)
        load_clock_usage_of_inputs(atom_id);
}

// Gives a first constraint to an atom that has none, and the assertion holds callers to that. The
// widening is done on a copy, so the caller's constraint stays as it was passed.
void FITCC_DESIGN::apply_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint)
{
    const bool old_constraint_exists = get_atom_location_constraint(atom_id).has_constraint();
    INTERNAL_ASSERT(!old_constraint_exists);
    FMAIN_LOCATION_CONSTRAINT expanded = *constraint;
    expand_location_assignment(get_cdb_atom_node(atom_id), &expanded, /*is_user_assignment=*/false);
    replace_this_atoms_constraints_in_a_dangerous_manner(atom_id, expanded);
}

void FITCC_DESIGN::expand_atom_location_constraint(int atom_id, const FITCC_EXPAND_TO_BLOCK_UTIL* expander_util)
{
    FMAIN_LOCATION_CONSTRAINT* atom_loc = get_atom_loc_ptr(atom_id);
    INTERNAL_ASSERT(expander_util != 0);
    atom_loc->block_expand(expander_util);
}

// Widens a constraint to whole blocks where the atom's kind calls for it; other atoms leave at
// once with the constraint unchanged. Nothing is stored in the design, which lets
// apply_atom_location_constraint use it on a copy.
void FITCC_DESIGN::expand_location_assignment(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* constraint,
                                              bool is_user_assignment) const
{
    // Only DSP atoms and pins have blocks to widen to. A recompile asks this of nearly every atom, twice, so the common
    // part of the constraint's two sets is worked out for those alone.
    const bool is_dsp = atom->is_mac_out() || atom->is_mac_mult() || (!is_user_assignment && atom->is_mac());
    if (!is_dsp && !atom->is_pin())
        return;
    const FITCC_DEVICE* device = m_env->get_device();
    const FMAIN_LOCKED_CONSTRAINT locked = constraint->get_locked_constraint();
    if (is_dsp) {
        // A locked part that is no region is left alone. So is a user's region on a device whose
        // DSP blocks have sites of their own, where the user's area is taken as given.
        if (locked.is_region() && !(is_user_assignment && dsp_blocks_have_own_sites(device)))
            constraint->block_expand(device->get_mac_expander_util());
    } else if (!locked.specifies_block()) {
        constraint->block_expand(device->get_io_expander_util());
    }
}

// Overwrites the constraint with no merge, no compatibility check and no message, so the caller
// answers for the result. The usage is cleared under the old constraint and loaded under the new
// one; swapping the order would clear by the wrong area. The return value is true in every case.
bool FITCC_DESIGN::replace_this_atoms_constraints_in_a_dangerous_manner(int atom_id,
                                                                        FMAIN_LOCATION_CONSTRAINT constraint)
{
    clear_clock_usage_of_inputs(atom_id);
    *get_atom_loc_ptr(atom_id) = constraint;
    load_clock_usage_of_inputs(atom_id);
    return true;
}

// The usage is cleared first, while the constraint it belongs to is still there. Nothing is loaded
// afterwards, as no constraint is left.
void FITCC_DESIGN::remove_this_atoms_constraint_in_a_dangerous_manner(int atom_id)
{
    clear_clock_usage_of_inputs(atom_id);
    get_atom_loc_ptr(atom_id)->clear();
}

// Empties the constraint and nothing else, where the removing method above also clears the clock
// usage of the inputs.
void FITCC_DESIGN::clear_atom_constraints(const CDB_ATOM_NODE* atom)
{
    get_atom_loc_ptr(get_atom_id(atom))->clear();
}

// Passes the constraint of one atom on to another, or with region_only just its region. In the
// full copy, true means that the two constraints agree and not that something was added.
bool FITCC_DESIGN::copy_atom_location_constraints(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to, bool region_only,
                                                  bool allow_exact)
{
    const FMAIN_LOCATION_CONSTRAINT source_loc = get_atom_location_constraint(get_atom_id(from));
    const FMAIN_LOCATION_CONSTRAINT& dest_loc = get_atom_location_constraint(get_atom_id(to));
    // The copy is marked as coming from a region. If the original stems from the previous fit that
    // mark is carried along, so that it is not lost on the way.
    FMAIN_CONSTRAINT_SOURCE source = CONSTRAINT_SOURCE_TESSEL_REGION;
    if (source_loc.get_source().is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT))
        source.add_source(CONSTRAINT_SOURCE_PREVIOUS_FIT);
    if (region_only)
        return copy_atom_region(from, to, source);

    // The slices of a memory go wherever their block goes, whatever their own type.
    const FMAIN_LOCKED_CONSTRAINT locked = source_loc.get_locked_constraint();
    // The target's type has to be placeable in the area, or the copy would tie the atom to sites
    // that cannot hold it. Two RAM atoms are exempt.
    if (!m_env->get_device()->is_atom_type_valid_for_packing_in_region(to->get_wysiwyg_type(), &locked) &&
        !(from->is_ram() && to->is_ram()))
        return false;
    // An exact site is refused unless the caller allows it, since it would send both atoms to the
    // same place.
    if ((locked.is_specified_exactly() && !allow_exact) || !dest_loc.check_constraint(source_loc, source))
        return false;
    // A target whose locked part is no region any more has nothing left to narrow, so it is left
    // as it is.
    if (dest_loc.get_locked_constraint().is_region() && may_join_region_of(to, source_loc))
        add_atom_location_constraint(to->get_id(), &source_loc, source);
    return true;
}

// Makes the target a member of the source's region without passing on any locked area. False
// covers three cases: the source has no region, both share it already, or the region does not
// admit the target.
bool FITCC_DESIGN::copy_atom_region(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to, FMAIN_CONSTRAINT_SOURCE source)
{
    const int region_id = get_atom_region_id(from->get_id());
    if (region_id == FMAIN_XACTO_OPEN || region_id == get_atom_region_id(to->get_id()))
        return false;
    const FMAIN_LOCATION_CONSTRAINT& dest_loc = get_atom_location_constraint(to->get_id());
    // A constraint here holds one locked and one floating part, whatever their source, so asking for them is asking
    // for those of the copy's source.
    INTERNAL_ASSERT_TEXT(!dest_loc.has_locked_constraint(), "!dest_loc.has_locked_constraint(cs)");
    INTERNAL_ASSERT_TEXT(!dest_loc.has_floating_constraint(), "!dest_loc.has_floating_constraint(cs)");

    // The membership holds a floating part alone, so merging it cannot pin the target to a site.
    const FMAIN_LOCATION_CONSTRAINT membership(FMAIN_FLOATING_CONSTRAINT(region_id), source);
    if (!may_join_region_of(to, membership))
        return false;
    add_atom_location_constraint(to->get_id(), &membership, source);
    return true;
}

// Turns the placement of every atom into a constraint. All atoms must be placed and none may have
// a constraint yet, so it has to run once, before other constraints are added.
bool FITCC_DESIGN::load_constraints_from_placed_atoms()
{
    const double start = gen_get_sec_wallclock();
    for (const CDB_ATOM_NODE* atom : get_atoms_in_id_order()) {
        INTERNAL_ASSERT_TEXT(!get_atom_location_constraint(atom->get_id()).has_constraint(),
                             "Location info already loaded for this atom!");
        INTERNAL_ASSERT_TEXT(atom->is_placed(), "atom does not have dev location!");
        // An atom on a composite block gets the block's whole area and any other its exact site.
        // apply_atom_location_constraint may then widen that for DSP atoms and pins.
        const FMAIN_LOCATION_CONSTRAINT placement(get_area_of_gid(m_env->get_device(), atom->get_location_index()),
                                                  CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT);
        apply_atom_location_constraint(atom->get_id(), &placement);
    }
    DEBUG_PRINTF("Spent %ld seconds reading placed atom location constraints",
                 static_cast<long>(gen_get_sec_wallclock() - start));
    return true;
}

// With the flag set every atom loses its soft lock. Otherwise just the atoms whose region is soft
// lose it, and those in hard regions keep theirs.
void FITCC_DESIGN::destroy_all_softlocked_constraints(bool all)
{
    DEBUG_PRINTF("Removing all softlocked constraints . . .");
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    // Without a soft region only the members of none would be cleared, so the atoms need not be visited.
    if (!all && !has_soft_region(*regions))
        return;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        FMAIN_LOCATION_CONSTRAINT* constraint = get_atom_loc_ptr(atom->get_id());
        if (all || regions->is_soft(constraint->get_floating_constraint().get_tessel_id()))
            constraint->clear_softlocked_constraint();
    }
}

// Works out for each atom the area that its floating region allows and adds it to the soft set, so
// the locked set stays as it was. Both ways out return true.
bool FITCC_DESIGN::propagate_floating_constraints()
{
    DEBUG_PRINTF("Propagating floating constraints to fixed...");
    // A project without regions of its own, most projects, gives every atom the unbounded soft lock, and a recompile
    // propagates twice: the atoms need not be visited.
    if (!m_flr_propagate_util->may_give_soft_locks()) {
        DEBUG_PRINTF("Done propagating floating constraints");
        return true;
    }
    // Only the ids are needed, which the records' own list gives without reading the atoms.
    for (const int atom_id : get_atom_ids()) {
        FMAIN_LOCATION_CONSTRAINT* atom_loc = get_atom_loc_ptr(atom_id);
        FMAIN_LOCKED_CONSTRAINT soft_lock;
        m_flr_propagate_util->get_soft_locked_constraint(atom_id, atom_loc, &soft_lock);
        if (m_flr_propagate_debug && soft_lock.has_constraint())
            DEBUG_PRINTF("Giving atom %s soft locked constraint %s", get_atom_name(atom_id).c_str(),
                         soft_lock.get_descriptive_location_string().c_str());
        // An atom in no locked region gets the unbounded soft lock, which meets every area of the grid and narrows
        // none: most atoms of a design come this way, and there is nothing to check or add for them.
        if (!soft_lock.has_constraint())
            continue;

        // The soft lock may contradict what the atom has. On a structured ASIC family it is then
        // left out; on any other family the contradiction trips the assertion.
        if (atom_loc->check_locked_for_set(SOFT_SET, soft_lock))
            atom_loc->add_locked_for_set(SOFT_SET, soft_lock);
        else
            INTERNAL_ASSERT(m_env->get_device()->is_structured_asic_family());
    }
    DEBUG_PRINTF("Done propagating floating constraints");
    return true;
}

// Finds the one type that all sites of the region share. The maximum enumerator stands for no
// common type, which is also the answer when no site was visited.
CDB_WYSIWYG_TYPE FITCC_DESIGN::get_region_block_type(const FMAIN_LOCKED_CONSTRAINT* region) const
{
    const FITCC_DEVICE* device = m_env->get_device();
    CDB_WYSIWYG_TYPE common = CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
    visit_sites(device, *region, [&](int x, int y, int z) {
        const CDB_WYSIWYG_TYPE type = device->get_legal_atom_type(x, y, z);
        // The first type found becomes the one that later sites are compared with.
        if (common == CDB_MAXIMUM_WYSIWYG_TYPE_ENUM)
            common = type;
        // The two halves of a logic element count as the same. If a combinational site is followed
        // by a register site, the walk goes on and the combinational type remains the answer.
        if (type == common || (is_half_of_a_logic_element(type) && is_half_of_a_logic_element(common)))
            return true;
        common = CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
        // One mismatch settles the answer, so the rest of the region is not walked.
        return false;
    });
    return common;
}

// Lists each type and mode once, in the order in which the walk first meets them. The caller's
// list is emptied first, so earlier contents do not mix in.
bool FITCC_DESIGN::get_all_region_block_types(const FMAIN_LOCKED_CONSTRAINT* region,
                                              std::vector<FITCC_DEVICE::ATOM_TYPE_AND_MODE>* region_block_types) const
{
    INTERNAL_ASSERT(region_block_types != 0);
    region_block_types->clear();
    const FITCC_DEVICE* device = m_env->get_device();
    // Kept outside the walk so that its storage can serve every site.
    std::vector<FITCC_DEVICE::ATOM_TYPE_AND_MODE> site_types;
    visit_sites(device, *region, [&](int x, int y, int z) {
        device->get_legal_atom_types_and_phys_impl(x, y, z, &site_types);
        for (const auto& type : site_types)
            if (std::ranges::find(*region_block_types, type) == region_block_types->end())
                region_block_types->push_back(type);
        // The walk must not stop early here, since any later site may add a type.
        return true;
    });
    // An exact site counts as answered even if no type is legal there, while a wider region
    // without any legal type gives false.
    return region->is_specified_exactly() || !region_block_types->empty();
}
