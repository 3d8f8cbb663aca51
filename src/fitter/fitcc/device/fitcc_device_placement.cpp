// Where an atom may go, and putting it there.
#include "fitter/fitcc/device/fitcc_device.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"

namespace {

// Decides whether is_atom_type_and_mode_valid_for_packing_in_region may try its shortcut through
// the border's I/O mask before it looks for a site.
bool is_io_element(DEV_ELEMENT_ENUM element)
{
    return element == DEV_ELEMENT_IO || element == DEV_ELEMENT_IO_INPUT_BUFFER ||
           element == DEV_ELEMENT_IO_OUTPUT_BUFFER;
}

// Under either of these switches an atom may be moved without being cleared first.
bool atoms_are_demoted_to_labs()
{
    // The switch is a function-local static, so it is constructed on the first call and shared by
    // every later one.
    static const CFG_READ_ONCE<bool> s_on("zid_demote_to_lab");
    return s_on;
}

// Its effect goes beyond printing: while it is on, check_second_placement and
// place_atom_at_parent_location let an atom move from one block to another without raising an
// error.
bool physical_synthesis_is_traced()
{
    static const CFG_READ_ONCE<bool> s_on("fsyn_full_debug");
    return s_on;
}

} // namespace

// The other can_atom_type queries all end here. The global id is resolved to a block, then the
// block's element kind is matched against the atom type, and last its physical implementation
// against the mode.
bool FITCC_DEVICE::can_atom_type_and_mode_be_placed_at_gid(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode,
                                                           unsigned gid) const
{
    INTERNAL_ASSERT(atom_type >= 0 && atom_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    const DDKN_PLACE_BLOCK* block = m_ddkn_place_info->get_place_block(gid);
    // A global id without a block means that nothing can be placed there. The null test has to
    // come first, because the compatibility test reads the block.
    if (!block || !is_atom_type_compatible_with_element_enum(atom_type, block->get_element_enum()))
        return false;
    // DEV_PHYS_IMPL_INVALID works as a wildcard: the element kind has already matched, and no
    // particular implementation is asked for.
    if (mode == DEV_PHYS_IMPL_INVALID)
        return true;
    // An unpacked flip-flop is looked up as the default implementation. A request for
    // DEV_PHYS_IMPL_UNPACKED_FF thus matches a block that reports DEV_PHYS_IMPL_DEFAULT, while
    // other modes must be equal to the block's own.
    return block->get_phys_impl_enum() == (mode == DEV_PHYS_IMPL_UNPACKED_FF ? DEV_PHYS_IMPL_DEFAULT : mode);
}

bool FITCC_DEVICE::can_atom_type_and_mode_be_placed_at_location(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode,
                                                                int x, int y, int z) const
{
    // Coordinates are translated at SITE_LEVEL, so the answer concerns a single site and not a
    // block that encloses it.
    return can_atom_type_and_mode_be_placed_at_gid(atom_type, mode,
                                                   m_ddkn_place_info->get_global_id(SITE_LEVEL, x, y, z));
}

bool FITCC_DEVICE::can_atom_type_be_placed_at_location(CDB_WYSIWYG_TYPE atom_type, int x, int y, int z) const
{
    return can_atom_type_and_mode_be_placed_at_location(atom_type, DEV_PHYS_IMPL_INVALID, x, y, z);
}

bool FITCC_DEVICE::can_atom_type_be_placed_at_gid(CDB_WYSIWYG_TYPE atom_type, unsigned gid) const
{
    return can_atom_type_and_mode_be_placed_at_gid(atom_type, DEV_PHYS_IMPL_INVALID, gid);
}

// Only the cells of the rectangle that lie on the device's border count.
bool FITCC_DEVICE::check_for_valid_io_location(const GRID_RECT& rect) const
{
    // The rectangle must already be clamped to the grid. The edge tests compare with exactly 0,
    // m_nx - 1 and m_ny - 1, so an xmax beyond the last column would miss the border, and the mask
    // is indexed without a range check.
    if (rect.is_empty())
        return false;
    // The mask is stored column by column. On a grid with m_ny = 8, cell (2, 3) is entry 2 * 8 + 3
    // = 19.
    const auto has_io = [&](int x, int y) { return m_io_location_mask[x * m_ny + y]; };
    // The left and right borders are tried first, then the bottom and top ones. On a 10 by 8 grid
    // the rectangle (0,2)-(3,5) touches only the left border, so only the cells (0,2) to (0,5) are
    // looked up; a rectangle that touches no border gives false.
    for (int y = rect.ymin; y <= rect.ymax; ++y)
        if ((rect.xmin == 0 && has_io(0, y)) || (rect.xmax == m_nx - 1 && has_io(m_nx - 1, y)))
            return true;
    for (int x = rect.xmin; x <= rect.xmax; ++x)
        if ((rect.ymin == 0 && has_io(x, 0)) || (rect.ymax == m_ny - 1 && has_io(x, m_ny - 1)))
            return true;
    return false;
}

// The fitter asks the same question for every atom of a region, so the answers are kept.
bool FITCC_DEVICE::rectangle_has_site(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode, const GRID_RECT& rect) const
{
    // Stops at the first site that fits. A negative answer is the expensive one, since it has
    // visited every sub-location of every cell in the rectangle.
    const auto scan = [&] {
        for (int x = rect.xmin; x <= rect.xmax; ++x)
            for (int y = rect.ymin; y <= rect.ymax; ++y)
                for (int z = 0, count = get_num_sub_locations(x, y); z < count; ++z)
                    if (can_atom_type_and_mode_be_placed_at_location(atom_type, mode, x, y, z))
                        return true;
        return false;
    };
    // try_emplace does the lookup and the insertion in one step. The key joins type, mode and
    // rectangle, which are all the arguments that the scan depends on; leaving one out would mix
    // up the answers to different questions.
    const auto [entry, is_new] = m_atom_bbox_query_cache.try_emplace({{atom_type, mode}, rect});
    // A new entry starts out as a placeholder and gets its real value here. The scan does not
    // touch the cache, so the iterator is still valid when the result is stored.
    if (is_new)
        entry->second = scan();
    return entry->second;
}

// Tells whether at least one place in the region can take the type and mode. A region is searched
// as a rectangle through the cache, while a single location is asked about directly with its own
// sub-location. The messenger may be null, in which case a negative answer is given silently.
bool FITCC_DEVICE::is_atom_type_and_mode_valid_for_packing_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type,
                                                                     DEV_PHYS_IMPL_ENUM mode,
                                                                     const FMAIN_LOCKED_CONSTRAINT* region,
                                                                     FITCC_MSGR* msgr) const
{
    INTERNAL_ASSERT(cdb_wysiwyg_type >= 0 && cdb_wysiwyg_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    INTERNAL_ASSERT(region != 0);
    // Both the border check and the cached scan index by cell, so they get the clamped rectangle
    // and not the raw constraint. The region message prints these clamped bounds too.
    const GRID_RECT rect = clamp_to_grid(*region);
    const DEV_ELEMENT_ENUM element = get_element_enum(cdb_wysiwyg_type);
    // One I/O cell on the border settles the question without regard to the mode. If there is
    // none, the answer is not yet no: the ordinary site search below still runs.
    if (is_io_element(element) && check_for_valid_io_location(rect))
        return true;

    // A type that the device lacks has been reported to the user, and simply fits nowhere.
    const bool has_site =
        element != DEV_ELEMENT_INVALID &&
        (region->is_region()
             ? rectangle_has_site(cdb_wysiwyg_type, mode, rect)
             : can_atom_type_and_mode_be_placed_at_location(cdb_wysiwyg_type, mode, region->get_x(), region->get_y(),
                                                            region->get_sub_location()));
    if (has_site || !msgr)
        return has_site;

    // Reached only when nothing fits and a messenger was given. The wording follows the kind of
    // constraint: bounds for a region, a descriptive string for a single location.
    const char* type_name = WYS_INFO::get_wysiwyg_string_name(cdb_wysiwyg_type);
    if (region->is_region())
        msgr->add_msg(IFITCC_NO_ATOMS_OF_GIVEN_TYPE_MAY_BE_PLACED_IN_REGION(type_name, rect.xmin, rect.ymin, rect.xmax,
                                                                            rect.ymax));
    else
        msgr->add_msg(IFITCC_NO_ATOMS_OF_GIVEN_TYPE_MAY_BE_PLACED_AT_LOCATION(
            type_name, region->get_descriptive_location_string()));
    return false;
}

bool FITCC_DEVICE::is_atom_type_valid_for_packing_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type,
                                                            const FMAIN_LOCKED_CONSTRAINT* region, FITCC_MSGR*) const
{
    // The invalid mode lifts the restriction on the physical implementation, so only the element
    // kind of a site counts.
    return is_atom_type_and_mode_valid_for_packing_in_region(cdb_wysiwyg_type, DEV_PHYS_IMPL_INVALID, region, nullptr);
}

// Turns an exact site into the place of the top-level block that contains it, and returns that
// block's element kind. The constraint must be specified exactly, or there would be no single
// block to start from.
DEV_ELEMENT_ENUM FITCC_DEVICE::demote_subloc_to_composite(const FMAIN_LOCKED_CONSTRAINT* subloc_constraint,
                                                          FMAIN_LOCKED_CONSTRAINT* composite_constraint) const
{
    INTERNAL_ASSERT(subloc_constraint->is_specified_exactly());
    // Works on a copy, so the result stays right when both pointers refer to the same constraint.
    const FMAIN_LOCKED_CONSTRAINT site = *subloc_constraint;
    const DDKN_PLACE_BLOCK* block = m_ddkn_place_info->get_place_block(
        m_ddkn_place_info->get_global_id(site.get_element(), site.get_x(), site.get_y(), site.get_sub_location()));
    // Without a block there is nothing to climb from: the input is handed back as it came, and the
    // invalid element tells the caller so.
    if (!block) {
        *composite_constraint = site;
        return DEV_ELEMENT_INVALID;
    }

    // A top-level block with a negative sub-location is described by the cells it covers, with
    // inclusive bounds: at (4,2), one cell wide and three high, it gives (4,2)-(4,4). One with a
    // sub-location of its own gives an exact constraint of its element kind.
    const DDKN_PLACE_BLOCK* top = block->get_top_level_block();
    const int x = top->get_x();
    const int y = top->get_y();
    *composite_constraint = top->get_sub_location() < 0
                                ? FMAIN_LOCKED_CONSTRAINT(x, y, x + top->get_width() - 1, y + top->get_height() - 1)
                                : FMAIN_LOCKED_CONSTRAINT(top->get_element_enum(), x, y, top->get_sub_location());
    return top->get_element_enum();
}

void FITCC_DEVICE::check_coordinate(int x, int y, int sub_loc) const
{
    INTERNAL_ASSERT(x >= 0 && x < m_nx);
    INTERNAL_ASSERT(y >= 0 && y < m_ny);
    // The count of sub-locations depends on the cell, so x and y have to be checked before it is
    // asked for.
    INTERNAL_ASSERT(sub_loc >= 0 && sub_loc < this->get_num_sub_locations(x, y));
}

// Callers dereference the result without a test of their own, relying on the two assertions here.
CDB_ATOM_NODE* FITCC_DEVICE::node_of(int atom_id) const
{
    INTERNAL_ASSERT(atom_id >= 0);
    CDB_ATOM_NODE* atom_node = m_env->get_design()->get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(atom_node != 0);
    return atom_node;
}

// Stores the tessel id of the atom's floating constraint in the chip database's placement result.
// Every method here that gives an atom a block calls it before setting the location, so a new way
// of placing atoms has to do the same to keep the two in step.
void FITCC_DEVICE::record_placement_region(int atom_id) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = m_env->get_design()->get_atom_location_constraint(atom_id);
    m_env->get_chip_db_entry()->get_dfp_result()->add_atom_tlr_id(atom_id,
                                                                  constraint.get_floating_constraint().get_tessel_id());
}

// The strict way in by coordinates: range check, type check, region record, then take_site, which
// also looks at an earlier placement.
void FITCC_DEVICE::place_atom_at_sub_location(int x, int y, int sub_loc, int atom_id) const
{
    check_coordinate(x, y, sub_loc);
    CDB_ATOM_NODE* atom_node = node_of(atom_id);
    const FMAIN_LOCKED_CONSTRAINT specified_location(x, y, sub_loc);
    INTERNAL_ASSERT(specified_location.is_specified_exactly());
    // Only the atom type is tested, not its mode. The test also fails where the site has no block.
    INTERNAL_ASSERT_TEXT(can_atom_type_be_placed_at_location(atom_node->get_wysiwyg_type(), x, y, sub_loc),
                         "Trying to place atom at illegal location");
    record_placement_region(atom_id);
    take_site(atom_id, *atom_node, *block_at(x, y, sub_loc));
}

// The site is the die's own block of its global id, so its kind is asked of it and not found again.
void FITCC_DEVICE::check_site_of(const CDB_ATOM_NODE& atom_node, const DDKN_PLACE_BLOCK& site) const
{
    // A block without a sub-location is not a single site, so it is refused here;
    // place_atom_at_parent_location is the way to place an atom on one.
    INTERNAL_ASSERT(site.get_sub_location() != FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION);
    INTERNAL_ASSERT_TEXT(
        is_atom_type_compatible_with_element_enum(atom_node.get_wysiwyg_type(), site.get_element_enum()),
        "Trying to place atom at illegal location");
}

void FITCC_DEVICE::place_atom_at_site(const DDKN_PLACE_BLOCK& site, int atom_id) const
{
    CDB_ATOM_NODE* atom_node = node_of(atom_id);
    check_site_of(*atom_node, site);
    record_placement_region(atom_id);
    take_site(atom_id, *atom_node, site);
}

// Differs from place_atom_at_site in that it sets the location directly and not through take_site.
// An atom that sits elsewhere is therefore moved without an error, although the new site must
// still suit its type.
void FITCC_DEVICE::replace_atom_at_site(const DDKN_PLACE_BLOCK& site, int atom_id) const
{
    CDB_ATOM_NODE* atom_node = node_of(atom_id);
    check_site_of(*atom_node, site);
    record_placement_region(atom_id);
    atom_node->set_location(site.get_element_enum(), site.get_global_id());
}

void FITCC_DEVICE::take_site(int atom_id, CDB_ATOM_NODE& atom_node, const DDKN_PLACE_BLOCK& block) const
{
    // An atom whose location index leads to no block counts as not yet placed and skips the check.
    // With demotion to LABs switched on, the old placement is not examined at all.
    const DDKN_PLACE_BLOCK* old_block = m_ddkn_place_info->get_place_block(atom_node.get_location_index());
    if (old_block && !atoms_are_demoted_to_labs())
        check_second_placement(atom_id, *old_block, block);
    atom_node.set_location(block.get_element_enum(), block.get_global_id());
}

// Judges an atom that already has a block. With tracing on, any move is printed and accepted;
// otherwise a different block is an internal error, and placing the atom again on the same block
// is accepted, with a print only if the verbose switch is set.
void FITCC_DEVICE::check_second_placement(int atom_id, const DDKN_PLACE_BLOCK& old_block,
                                          const DDKN_PLACE_BLOCK& new_block) const
{
    static const CFG_READ_ONCE<bool> s_verbose("fitcc_place_atom_at_sub_location_verbose");
    const FITCC_DESIGN* design = m_env->get_design();
    // Tracing is tested first, so it takes precedence over the error below.
    if (physical_synthesis_is_traced()) {
        DEBUG_PRINTF("FSYN: Atom %s", design->get_atom_debug_name(atom_id).c_str());
        DEBUG_PRINTF("\t\tAtom's old placement is x: %d y: %d, sub_block %d", old_block.get_x(), old_block.get_y(),
                     old_block.get_sub_location());
        DEBUG_PRINTF("\t\tAtom's new placement at x: %d y: %d, sub_block %d", new_block.get_x(), new_block.get_y(),
                     new_block.get_sub_location());
    } else if (&old_block != &new_block) {
        DEBUG_PRINTF("Atom %s already placed at (gid = %d).  Trying to place at (gid = %d).",
                     design->get_atom_debug_name(atom_id).c_str(), old_block.get_global_id(),
                     new_block.get_global_id());
        INTERNAL_ERROR("FITCC_DEVICE::place_atom_at_sub_location: Atom already placed at different location.");
    } else if (s_verbose) {
        DEBUG_PRINTF("FITCC_DEVICE::place_atom_at_sub_location: Atom ID_%d re-placed at (gid = %d).", atom_id,
                     new_block.get_global_id());
    }
}

// Places an atom on a block above the site level, or on a whole cell, without testing whether its
// type suits that block.
void FITCC_DEVICE::place_atom_at_parent_location(int x, int y, int z, int level, int atom_id) const
{
    INTERNAL_ASSERT(x >= 0 && x < m_nx);
    INTERNAL_ASSERT(y >= 0 && y < m_ny);
    CDB_ATOM_NODE* atom_node = node_of(atom_id);
    record_placement_region(atom_id);

    DEV_GLOBAL_ID gid;
    // With a Z coordinate, level and z choose the block within the cell, and level 0 is refused.
    // On other devices both arguments are ignored and the block without a sub-location is taken.
    if (m_third_coordinate_enum == DEV_LOCATION_Z) {
        INTERNAL_ASSERT(level > 0);
        INTERNAL_ASSERT(z >= 0);
        gid = m_ddkn_place_info->get_global_id(level, x, y, z);
    } else {
        gid = m_ddkn_place_info->get_global_id(x, y, FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION);
    }
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);

    const DEV_GLOBAL_ID old_gid = atom_node->get_location_index();
    // The comparison is by global id, so setting the same location again passes silently, as does
    // an atom that clear_atom_location has reset. Either of the two switches also permits a real
    // move.
    if (old_gid != DEV_ILLEGAL_GLOBAL_ID && old_gid != gid && !atoms_are_demoted_to_labs() &&
        !physical_synthesis_is_traced()) {
        DEBUG_PRINTF("Atom %s already placed at (gid = %u).", m_env->get_design()->get_atom_debug_name(atom_id).c_str(),
                     old_gid);
        INTERNAL_ERROR("FITCC_DEVICE::place_atom_at_sub_location: Atom already placed.");
    }
    atom_node->set_location(m_ddkn_place_info->get_place_block(gid)->get_element_enum(), gid);
}

// Resets both the element and the index. Afterwards place_atom_at_parent_location takes the atom
// as unplaced and lets it go anywhere.
void FITCC_DEVICE::clear_atom_location(int atom_id) const
{
    node_of(atom_id)->set_location(DEV_ELEMENT_INVALID, DEV_ILLEGAL_GLOBAL_ID);
}

// The atom must have been placed already, as a location without a block fails the assertion.
void FITCC_DEVICE::get_placed_atom_position(int atom_id, int* x_ptr, int* y_ptr, int* sub_location_ptr) const
{
    INTERNAL_ASSERT(x_ptr != 0 && y_ptr != 0 && sub_location_ptr != 0);
    const DDKN_PLACE_BLOCK* block = m_ddkn_place_info->get_place_block(node_of(atom_id)->get_location_index());
    INTERNAL_ASSERT(block != 0);
    *x_ptr = block->get_x();
    *y_ptr = block->get_y();
    *sub_location_ptr = block->get_sub_location();
    // The outputs are checked after they are written. An atom on a block with a negative
    // sub-location does not pass, so this query suits site placements only.
    check_coordinate(*x_ptr, *y_ptr, *sub_location_ptr);
}
