// From the text of a location assignment to a constraint that the device and the atom allow.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/design/fitcc_user_constraint.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_ram_info.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_option.h"

namespace {

// Stands for an area instead of one site; load_atom_location_string compares against it before it
// treats a location as exact.
constexpr int k_no_sub_location = FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION;

// Both corners are inclusive, so one cell has x1 == x2 and y1 == y2. A custom region keeps the
// defaults of the last two fields, and later code recognises it by DEV_ELEMENT_INVALID. The checks
// unpack this struct by position, so a new order of the integer fields would still compile and
// would swap coordinates.
struct FITCC_LOCATION {
    int x1, y1, x2, y2;
    int sub_location = k_no_sub_location;
    DEV_ELEMENT_ENUM type_of_dev_element = DEV_ELEMENT_INVALID; // none for a custom region
};

// One text that is assigned to one atom, and where its faults are told.
struct LOCATION_REQUEST {
    const FITCC_ENV* env;
    const CDB_ATOM_NODE* atom;
    // Held by reference: the caller's string must outlive the request.
    const std::string& text;
    // FMAIN_XACTO_OPEN when the assignment does not come through a region; region_name() may be
    // asked only when is_in_region() holds.
    int region_id;
    FITCC_MSGR* msgr;

    bool is_in_region() const { return region_id != FMAIN_XACTO_OPEN; }
    std::string atom_name() const { return env->get_design()->get_atom_name(atom->get_id()); }
    std::string type_name() const { return env->get_design()->get_atom_type_name_for_atom(atom->get_id(), false); }
    const std::string& region_name() const { return env->get_xacto_region_list()->get_name(region_id); }
    // Returns false in every case, so that a check can add its error and fail in a single return
    // statement.
    bool refuse(MSG_PTR error) const
    {
        msgr->add_msg(std::move(error), atom);
        return false;
    }
};

// Yields one of three shapes: a bare rectangle for a custom region or named area, a single cell
// with a sub-location for an element that uses three coordinates, or the full extent of the place
// block that sits at the point.
FITCC_LOCATION fitcc_convert_dloc_location(const DLOC_LOCATION& loc_location, const FITCC_DEVICE* device)
{
    const int x = loc_location.first[DEV_LOCATION_X];
    const int y = loc_location.first[DEV_LOCATION_Y];
    // The element and sub-location are left out here and so take their defaults, which is what
    // marks the result as a custom region.
    const FITCC_LOCATION custom_region{x, y, loc_location.second[DEV_LOCATION_X], loc_location.second[DEV_LOCATION_Y]};
    if (loc_location.type == DLOC_LOCATION_RECTANGLE)
        return custom_region;
    INTERNAL_ASSERT(loc_location.type == DLOC_LOCATION_POINT);

    const DEV_ELEMENT_ENUM element = loc_location.element;
    const DDKN_PLACE_INFO* place_info = device->get_place_info();
    // An element without a block type cannot be looked up as a place block. The one such kind
    // accepted is a named area with bounds, whose two corners are already in custom_region.
    if (!place_info->get_block_type(element)) {
        const DEV_ELEMENT_DESC* element_desc = device->get_dev_device()->get_basic_info()->get_element_by_enum(element);
        INTERNAL_ASSERT(element_desc != 0);
        INTERNAL_ASSERT_TEXT(element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_NAMED_AREA) &&
                                 element_desc->is_valid_2d_int_enum(DEV_ELEMENT_DESC_2D_INT_AREA_BOUNDS),
                             "Unknown LOC location");
        return custom_region;
    }

    // Which slot holds the third coordinate depends on the device, so it is asked for and not
    // fixed. A value of -1 passes here, but not for the elements that use three coordinates.
    const int sub_location = loc_location.first[device->get_third_coordinate_enum()];
    INTERNAL_ASSERT_TEXT(sub_location >= -1, "fitcc_location->sub_location >= -1");
    if (FITCC_DESIGN::uses_three_coordinates(element)) {
        INTERNAL_ASSERT_TEXT(sub_location >= 0, "fitcc_location->sub_location >= 0");
        return {x, y, x, y, sub_location, element};
    }
    const DEV_GLOBAL_ID place_block_gid = place_info->get_global_id(element, x, y, sub_location);
    INTERNAL_ASSERT(place_block_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DDKN_PLACE_BLOCK* blk = place_info->get_place_block(place_block_gid);
    // The far corner is inclusive, hence the -1: a block at (10,4) that is 2 wide and 3 high gives
    // (10,4)-(11,6).
    return {x, y, x + blk->get_width() - 1, y + blk->get_height() - 1, sub_location, element};
}

// A clocked register may be assigned to a block that it will be packed into.
bool is_packable_register(const CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM element)
{
    constexpr DEV_ELEMENT_ENUM k_blocks_with_registers[] = {
        DEV_ELEMENT_IO,  DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB,
        DEV_ELEMENT_MAC, DEV_ELEMENT_MAC_MULT,  DEV_ELEMENT_MAC_OUT};
    // The clock matters because fitcc_is_core_register accepts a logic cell by its kind alone,
    // without a look at whether its register is used.
    return fitcc_is_core_register(atom) && !atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO) &&
           std::ranges::count(k_blocks_with_registers, element) > 0 &&
           cdb_is_connected(atom->get_input_term_by_type(DB_CLOCK));
}

// Looks at the atom and the device family only, not at the assigned element, since a memory of
// automatic block type has not been tied to one kind of block.
bool may_become_lut_ram(const CDB_ATOM_NODE* atom)
{
    return atom->is_ram() && FITCC_DESIGN::has_lut_ram_element() &&
           atom->get(CGA_ENUM_RAM_BLOCK_TYPE) == CDB_RAM_BLOCK_TYPE_AUTO;
}

// Coordinates count from 0, so a device with get_nx() of 50 takes 0 to 49. A breach is an internal
// error and not a message to the user.
void check_is_on_grid(const FITCC_LOCATION& location_constraint, const FITCC_DEVICE* device)
{
    INTERNAL_ASSERT(location_constraint.x1 >= 0 && location_constraint.x1 < device->get_nx());
    INTERNAL_ASSERT(location_constraint.y1 >= 0 && location_constraint.y1 < device->get_ny());
    INTERNAL_ASSERT(location_constraint.x2 >= 0 && location_constraint.x2 < device->get_nx());
    INTERNAL_ASSERT(location_constraint.y2 >= 0 && location_constraint.y2 < device->get_ny());
}

// Judges an assignment to a block by type alone: the element has to be a parent block type of the
// atom, or one of the two exceptions has to apply. On a mismatch the error goes to the request's
// messenger and the result is false.
bool fitcc_check_composite_location(const FITCC_LOCATION& location, const LOCATION_REQUEST& request)
{
    const FITCC_DEVICE* device = request.env->get_device();
    const DEV_ELEMENT_ENUM element = location.type_of_dev_element;
    check_is_on_grid(location, device);
    INTERNAL_ASSERT_TEXT(!FITCC_DESIGN::is_atom_level(element),
                         "!s_is_atom_level[ location_constraint.type_of_dev_element ]");

    const CDB_ATOM_NODE* atom = request.atom;
    if (std::ranges::count(device->get_parent_block_types(atom->get_wysiwyg_type()), element) > 0 ||
        is_packable_register(atom, element) || may_become_lut_ram(atom))
        return true;
    return request.refuse(EFITCC_FITCC_TYPE_OF_ATOM_TYPE_OF_CONSTRAINT_MISMATCH(
        request.atom_name(), request.text, request.type_name(), device->get_dev_element_string(element, false)));
}

// Judges one site. An element above atom level is handed to the block check, even if its
// sub-location is known; for the rest, the site must exist on the device and then accept the atom.
bool fitcc_check_exact_location(const FITCC_LOCATION& location, const LOCATION_REQUEST& request)
{
    if (!FITCC_DESIGN::is_atom_level(location.type_of_dev_element))
        return fitcc_check_composite_location(location, request);

    const FITCC_DEVICE* device = request.env->get_device();
    const auto [x, y, x2, y2, z, element] = location;
    INTERNAL_ASSERT_TEXT(
        x == x2 && y == y2,
        "location_constraint.x1 == location_constraint.x2 && location_constraint.y1 == location_constraint.y2");
    check_is_on_grid(location, device);
    INTERNAL_ASSERT_TEXT(z >= 0, "location_constraint.sub_location >= 0");

    const std::string name = request.atom_name();
    // The count has to be tested first, so that get_element_enum is asked only about a
    // sub-location within the cell. With 20 sub-locations, 19 is the last that gets that far and
    // 20 is refused.
    if (z >= device->get_num_sub_locations(x, y) || device->get_element_enum(x, y, z) == DEV_ELEMENT_INVALID)
        return request.refuse(request.is_in_region() ? EFITCC_FITCC_TLR_ASSIGNMENT_TO_DISABLED_LOC(
                                                           name, request.region_name(), request.text)
                                                     : EFITCC_FITCC_ASSIGNMENT_TO_DISABLED_LOC(name, request.text));

    const CDB_ATOM_NODE* atom = request.atom;
    const CDB_WYSIWYG_TYPE wysiwyg_type_of_atom = atom->get_wysiwyg_type();
    INTERNAL_ASSERT(wysiwyg_type_of_atom != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    // The device's own rule comes first and the other tests only widen it. An atom whose type may
    // not be changed is accepted here as well, whatever the site holds.
    if (device->can_atom_type_and_mode_be_placed_at_location(wysiwyg_type_of_atom, DEV_PHYS_IMPL_INVALID, x, y, z) ||
        is_packable_register(atom, element) || may_become_lut_ram(atom) ||
        request.env->get_atom_mod_drc()->is_atom_dont_touch(atom->get_id(), AMM_OP_CHANGE_ATOM_TYPE))
        return true;
    return request.refuse(request.is_in_region() ? EFITCC_FITCC_TYPE_OF_ATOM_LOCATION_ASSIGNED_MISMATCH_TLR(
                                                       name, request.region_name(), request.type_name(), request.text)
                                                 : EFITCC_FITCC_TYPE_OF_ATOM_LOCATION_ASSIGNED_MISMATCH(
                                                       name, request.text, request.type_name()));
}

// Refuses a site only if its pad is known to be unbonded. No pad, or a pad without bonding data,
// counts as a pass, so core sites go through unharmed.
bool fitcc_check_location_pad_bonded(const FITCC_LOCATION& location, const LOCATION_REQUEST& request)
{
    if (location.sub_location < 0 || !FITCC_DESIGN::is_atom_level(location.type_of_dev_element))
        return true;
    const FITCC_DEVICE* device = request.env->get_device();
    const DEV_PAD* pad = device->get_pad_from_location(location.x1, location.y1, location.sub_location);
    if (!pad || !pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_BONDED) || pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED))
        return true;

    // Only the wording depends on this: with migration parts selected, the user is told that the
    // pad is unbonded in that setting.
    const bool migrates = device->get_dev_device()->get_migration_info()->get_number_of_migratable_parts() > 0;
    const auto& error = migrates ? EFITCC_FITCC_CSF_ASSIGNMENT_TO_UNBONDED_OUT_IO_DURING_MIGRATION
                                 : EFITCC_FITCC_CSF_ASSIGNMENT_TO_UNBONDED_OUT_IO;
    return request.refuse(error(request.atom_name(), location.x1, location.y1, location.sub_location));
}

// A text that means nothing is reported at once, whether or not its kind of assignment would have won.
std::optional<FITCC_LOCATION> resolve_location(const LOCATION_REQUEST& request, FMAIN_CONSTRAINT_SOURCE source)
{
    const FITCC_DEVICE* device = request.env->get_device();
    const DLOC_TRANSLATOR* dloc_translator = device->get_loc_device();
    INTERNAL_ASSERT(dloc_translator != 0);

    MSG_PTR error;
    if (DLOC_LOCATION resolved; dloc_translator->resolve(request.text, &resolved) == DLOC_SUCCESS) {
        const FITCC_LOCATION location = fitcc_convert_dloc_location(resolved, device);
        // A preferred location has to name an element. A custom region resolves well but is
        // refused for that source, while other sources may use it.
        if (location.type_of_dev_element != DEV_ELEMENT_INVALID ||
            !source.is_source(CONSTRAINT_SOURCE_PREFERRED_LOCATION))
            return location;
        error = EFITCC_FITCC_ILLEGAL_LOCATION_ASSIGNMENT_PREFLOC_NO_CR(request.atom_name(), request.text);
    } else if (request.is_in_region()) {
        error = EFITCC_FITCC_ILLEGAL_LOCATION_ASSIGNMENT_TLR(request.atom_name(), request.text, request.region_name());
    } else {
        error = EFITCC_FITCC_ILLEGAL_LOCATION_ASSIGNMENT(request.atom_name(), request.text);
    }
    // A messenger of its own, posted here, keeps this error apart from those in request.msgr,
    // which this file collects but does not post.
    FITCC_MSGR msgr(request.env);
    msgr.add_msg(std::move(error), request.atom);
    msgr.post();
    return std::nullopt;
}

} // namespace

// A flip-flop atom counts only in its LAB mode; the logic cell kinds count in any mode.
bool fitcc_is_core_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_lcell_ff() || (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB_FF);
}

// Loads a plain assignment, outside any region, and stores it on the side if it passes.
bool FITCC_DESIGN::load_atom_location_option(const CDB_ATOM_NODE* atom, const HDB_LOCATION_OPTION* location_opt,
                                             FITCC_USER_CONSTRAINT* side) const
{
    INTERNAL_ASSERT(location_opt != 0);
    return load_atom_location_string(atom, location_opt->get_value_str(), FMAIN_XACTO_OPEN,
                                     CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT, true, side);
}

// The result tells only whether the text had a meaning. A location that is illegal for the atom,
// or conflicts with an earlier one, still returns true, so callers must read side->is_valid too.
// With add false, all checks run but the constraint is not stored.
bool FITCC_DESIGN::load_atom_location_string(const CDB_ATOM_NODE* atom, const std::string& text, int region_id,
                                             FMAIN_CONSTRAINT_SOURCE source, bool add,
                                             FITCC_USER_CONSTRAINT* side) const
{
    const LOCATION_REQUEST request{m_env, atom, text, region_id, &side->msgr};
    const std::optional<FITCC_LOCATION> location = resolve_location(request, source);
    if (!location) {
        side->is_valid = false;
        return false;
    }

    const auto [x1, y1, x2, y2, sub_location, element] = *location;
    const bool is_custom_region = element == DEV_ELEMENT_INVALID;
    // A sub-location alone does not make a constraint exact. The block (10,4)-(11,6) with
    // sub-location 0 is kept as that rectangle and loses the 0, unless m_always_use_third is set,
    // in which case it becomes the site (10,4,0).
    const bool is_exact = sub_location != k_no_sub_location && (m_always_use_third || uses_three_coordinates(element));
    // A custom region has no element to compare with the atom, so its type check is skipped. The
    // &= keeps an earlier failure: a good text cannot make the side valid again.
    if (!is_custom_region)
        side->is_valid &= (is_exact ? fitcc_check_exact_location : fitcc_check_composite_location)(*location, request);

    const FMAIN_LOCATION_CONSTRAINT constraint(is_exact ? FMAIN_LOCKED_CONSTRAINT(element, x1, y1, sub_location)
                                                        : FMAIN_LOCKED_CONSTRAINT(x1, y1, x2, y2),
                                               source);
    if (m_atom_assign_debug && is_custom_region)
        DEBUG_PRINTF("  ... new custom region constraint is %s", constraint.get_descriptive_location_string().c_str());
    else if (m_atom_assign_debug)
        DEBUG_PRINTF("  ... new %s constraint constraint is %s",
                     sub_location != k_no_sub_location ? "subloc" : "region",
                     constraint.get_descriptive_location_string().c_str());

    // Compares with what the side already holds, so it must come before add_constraint. A conflict
    // is a user error for plain assignments, but an internal one for those that come through a
    // region.
    if (!side->constraint.check_constraint(constraint, source)) {
        INTERNAL_ASSERT_TEXT(!request.is_in_region(), "Bug in fitcc_design");
        side->is_valid = false;
        report_multiple_user_locations_give_nofit(atom, &side->msgr);
    }
    // Runs even after a failed check, so that one pass can collect several errors for the atom.
    side->is_valid &= fitcc_check_location_pad_bonded(*location, request);
    // An invalid side takes no further constraints, even if the fault came from an earlier text.
    if (side->is_valid && add)
        side->constraint.add_constraint(constraint, source);
    return true;
}

// The fitter chooses a memory's site inside its block, and on a structured ASIC that of all logic.
bool FITCC_DESIGN::demote_user_location_assignment(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* atom_loc,
                                                   const std::string& name, FITCC_MSGR* msgr) const
{
    // For these atoms the demotion gives no warning and m_no_demote_ec_assignments has no say.
    const bool is_silent = m_env->get_internal_family_code() == DEV_FAMILY_CASTLINE &&
                           (atom->is_ram() || atom->is_lcell() || atom->is_mac_mult());
    const FMAIN_LOCKED_CONSTRAINT site = atom_loc->get_locked_constraint();
    // False means that atom_loc is unchanged: it names no exact site, or the atom is of a kind
    // that keeps its site.
    if (!site.is_specified_exactly() || !(is_silent || (atom->is_ram() && !m_no_demote_ec_assignments)))
        return false;

    FMAIN_LOCKED_CONSTRAINT block;
    m_env->get_device()->demote_subloc_to_composite(&site, &block);
    // The warning is left out if the block equals the site, as the user then loses nothing; the
    // constraint is still rebuilt and the result is still true.
    if (!is_silent && block != site)
        msgr->add_msg(WFITCC_FITCC_DEMOTED_EC(atom_loc->get_descriptive_location_string(), name,
                                              block.get_descriptive_location_string()),
                      atom);
    // The assignment below replaces the whole constraint with the locked block alone, so a
    // floating part would be lost without notice.
    INTERNAL_ASSERT_TEXT(!atom_loc->has_floating_constraint(),
                         "atom_loc->has_floating_constraint( CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING) == false");
    *atom_loc = FMAIN_LOCATION_CONSTRAINT(block, CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT);
    return true;
}
