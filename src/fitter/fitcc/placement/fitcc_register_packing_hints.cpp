/*
 * Keeps, for each atom, a list of the partners it is to be packed with, and works out whether a
 * register packed with an input buffer lies in the I/O of the buffer's partner pad. Hints go in
 * through add_hint, and every lookup reads them through get_hints, so an atom without hints
 * behaves as one with an empty list. The pad question combines three sources: the hints, the locks
 * that the live environment's design holds, and the block hierarchy cached from the device.
 */
#include "fitter/fitcc/placement/fitcc_register_packing_hints.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"

namespace {

// True only when the option on the register's output term is LOW; a register without that term, or
// with the option unset, answers false.
bool asks_for_sneak_path(const CDB_ATOM_NODE* reg_atom)
{
    const CDB_ATOM_OTERM* output = reg_atom->get_output_term_by_type(DB_REG_OUT);
    return output && HDB_ENUM_OPTION::get_value_or(output->get_instance_name(), ACF_RAM_REGISTER_PACKING_EFFORT,
                                                   ACF_VALUE_INVALID) == ACF_VALUE_LOW;
}

// Illegal unless the atom is locked to a site that takes the element.
DEV_GLOBAL_ID get_locked_block(const DEV_DIE_INFO* die, int atom_id, DEV_ELEMENT_ENUM element)
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    const FMAIN_LOCKED_CONSTRAINT site =
        env->get_design()->get_atom_location_constraint(atom_id).get_locked_constraint();
    if (!site.is_specified_exactly())
        return DEV_ILLEGAL_GLOBAL_ID;
    // The device decides which coordinate of the location holds the sub-location, so it is set by
    // index after x and y.
    DEV_LOCATION location(site.get_x(), site.get_y());
    location[env->get_device()->get_third_coordinate_enum()] = site.get_sub_location();
    const DEV_GLOBAL_ID gid = die->get_global_id(element, location);
    if (gid != DEV_ILLEGAL_GLOBAL_ID)
        return gid;

    // The registers of an I/O are multi-purpose blocks, which stand in for the element.
    const DDKN_PLACE_INFO* place_info = env->get_device()->get_place_info();
    const DEV_GLOBAL_ID block = place_info->get_global_id(site.get_x(), site.get_y(), site.get_sub_location());
    const CDB_WYSIWYG_TYPE type = env->get_design()->get_cdb_atom_node(atom_id)->get_wysiwyg_type();
    // The lookup by coordinates ignores the element wanted, so the block counts only if it can
    // take this atom's type.
    return block != DEV_ILLEGAL_GLOBAL_ID && env->get_device()->can_atom_type_be_placed_at_gid(type, block)
               ? block
               : DEV_ILLEGAL_GLOBAL_ID;
}

} // namespace

FITCC_REGISTER_PACKING_HINTS_FOR_VPR::FITCC_REGISTER_PACKING_HINTS_FOR_VPR()
    : m_dev_device(DMGR_UTILITY::get_current_device())
{
    INTERNAL_ASSERT(m_dev_device != NULL);
    refresh_ptr_to_ddkn_placement_info();
}

// Reads the hierarchy again from the device taken at construction; it does not switch to another
// device, and the hints stay as they are.
void FITCC_REGISTER_PACKING_HINTS_FOR_VPR::refresh_ptr_to_ddkn_placement_info()
{
    const DEV_DIE_INFO* die = m_dev_device->get_die_info();
    INTERNAL_ASSERT_TEXT(die, "m_dev_die_info != NULL");
    INTERNAL_ASSERT_TEXT(die->get_ddkn_die_info(), "m_ddkn_place_info != NULL");
    m_block_hierarchy_info = die->get_ddkn_die_info()->get_place_info()->get_hierarchy_info();
}

// Duplicates are kept and count towards the limit of three. The limit is not tested here: a fourth
// hint is stored, and the assertion fails when the atom's hints are next counted.
void FITCC_REGISTER_PACKING_HINTS_FOR_VPR::add_hint(int atom_id, int partner_id, bool is_hard)
{
    INTERNAL_ASSERT(atom_id >= 0);
    m_hints[atom_id].push_back({partner_id, is_hard});
    static const CFG_READ_ONCE<bool> s_debug("fitcc_rp_hints_debug");
    if (s_debug)
        DEBUG_PRINTF(" rp_hints: add_hint (%8d %8d) %s", atom_id, partner_id, is_hard ? "hard" : "soft");
}

auto FITCC_REGISTER_PACKING_HINTS_FOR_VPR::get_hints(int atom_id) const -> const std::vector<HINT>&
{
    INTERNAL_ASSERT(atom_id >= 0);
    // Shared by all atoms without hints, so that a lookup can return a reference and leave the map
    // unchanged.
    static const std::vector<HINT> s_none;
    const auto found = m_hints.find(atom_id);
    return found == m_hints.end() ? s_none : found->second;
}

int FITCC_REGISTER_PACKING_HINTS_FOR_VPR::get_num_register_packing_hints_for_atom(int atom_id) const
{
    const int num_rp_partners = static_cast<int>(get_hints(atom_id).size());
    INTERNAL_ASSERT(num_rp_partners <= this->get_max_num_register_packing_partners_per_atom());
    return num_rp_partners;
}

void FITCC_REGISTER_PACKING_HINTS_FOR_VPR::get_register_packing_partners_for_atom(int atom_id, int* count,
                                                                                  int* partners) const
{
    *count = get_num_register_packing_hints_for_atom(atom_id);
    // The count above must come first, as its assertion keeps this copy within the caller's array.
    // With two hints, two entries are written and the rest of the array is left untouched.
    std::ranges::transform(get_hints(atom_id), partners, &HINT::partner_id);
}

// Searches the first atom's list only, so a hint added as (5, 9) is found for (5, 9) but not for
// (9, 5). The pointer goes stale when another hint is added to the first atom.
auto FITCC_REGISTER_PACKING_HINTS_FOR_VPR::find_hint(int atom_id1, int atom_id2) const -> const HINT*
{
    INTERNAL_ASSERT((atom_id1 >= 0) && (atom_id2 >= 0));
    const std::vector<HINT>& hints = get_hints(atom_id1);
    const auto found = std::ranges::find(hints, atom_id2, &HINT::partner_id);
    return found == hints.end() ? nullptr : &*found;
}

bool FITCC_REGISTER_PACKING_HINTS_FOR_VPR::hint_for_atom_pair_is_hard(int atom_id1, int atom_id2) const
{
    const HINT* hint = find_hint(atom_id1, atom_id2);
    INTERNAL_ASSERT_TEXT(hint, "No valid register Packing hint found for atom pair");
    return hint->is_hard;
}

// The hint must be stored under the register with the buffer as partner. The assertions run before
// the option is read, so callers must meet them even where the answer is false.
bool FITCC_REGISTER_PACKING_HINTS_FOR_VPR::packing_uses_differential_sneak_path(int reg_atom_id,
                                                                                int io_buf_atom_id) const
{
    INTERNAL_ASSERT((reg_atom_id >= 0) && (io_buf_atom_id >= 0));
    const FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
    const CDB_ATOM_NODE* reg_atom = design->get_cdb_atom_node(reg_atom_id);
    const CDB_ATOM_NODE* io_buf_atom = design->get_cdb_atom_node(io_buf_atom_id);
    INTERNAL_ASSERT(reg_atom && reg_atom->is_ff());
    INTERNAL_ASSERT(io_buf_atom && io_buf_atom->is_io_ibuf());
    INTERNAL_ASSERT(this->atoms_are_register_packed(reg_atom_id, io_buf_atom_id));
    if (!asks_for_sneak_path(reg_atom))
        return false;

    const DEV_DIE_INFO* die = m_dev_device->get_die_info();
    const DEV_GLOBAL_ID reg_block = get_locked_block(die, reg_atom_id, DEV_ELEMENT_FF);
    const DEV_GLOBAL_ID buffer_block = get_locked_block(die, io_buf_atom_id, DEV_ELEMENT_IO_INPUT_BUFFER);
    // Without an exact lock on both atoms their I/Os cannot be compared, so the answer is false.
    if (reg_block == DEV_ILLEGAL_GLOBAL_ID || buffer_block == DEV_ILLEGAL_GLOBAL_ID)
        return false;
    const DEV_GLOBAL_ID reg_io = m_block_hierarchy_info->get_parent(reg_block);
    const DEV_GLOBAL_ID buffer_io = m_block_hierarchy_info->get_parent(buffer_block);
    // Here the register sits in the buffer's own I/O, and no partner pad is involved.
    if (reg_io == buffer_io)
        return false;

    const DEV_PAD_INFO* pads = m_dev_device->get_pad_info();
    const DEV_PAD* reg_pad = pads->get_pad_by_global_id(reg_io);
    const DEV_PAD* buffer_pad = pads->get_pad_by_global_id(buffer_io);
    if (!reg_pad || !buffer_pad)
        return false;
    // Only the buffer's pad is asked for its partner. If the buffer is in pad 10, whose partner is
    // pad 11, a register in the I/O of pad 11 answers true and one in that of pad 12 false.
    const DEV_PAD* partner = pads->get_pad(buffer_pad->get_int_data_or(DEV_PAD_INT_PARTNER_PAD_ID, DEV_ILLEGAL_PAD_ID));
    return partner && partner->get_global_id() == reg_pad->get_global_id();
}
