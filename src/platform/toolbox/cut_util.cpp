/*
 * Collects small helpers that classify atoms, look up their inputs, take them off their place and
 * check placement against the current device. They are static and independent of each other, so no
 * order of calls is needed. Only unplace_postfit_node() changes an atom; the two functions that
 * report to the user do so through messages and leave the netlist alone.
 */
#include "platform/toolbox/cut_util.h"

#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/tsu_region.h"

std::string CUT_UTIL::get_user_string(CDB_MGR_PROGRAMMING_MODE_ENUM mode)
{
    switch (mode) {
    case CDB_PROGRAMMING_PASSIVE_SERIAL: return "Passive Serial";
    case CDB_PROGRAMMING_PASSIVE_PARALLEL_SYNCHRONOUS: return "Passive Parallel Synchronous";
    case CDB_PROGRAMMING_PASSIVE_PARALLEL_ASYNCHRONOUS: return "Passive Parallel Asynchronous";
    case CDB_PROGRAMMING_ACTIVE_PARALLEL: return "Active Parallel";
    case CDB_PROGRAMMING_JTAG: return "JTAG";
    case CDB_PROGRAMMING_PASSIVE_PARALLEL_X8: return "Passive Parallel x8";
    case CDB_PROGRAMMING_PASSIVE_PARALLEL_X16: return "Passive Parallel x16";
    case CDB_PROGRAMMING_PASSIVE_PARALLEL_X32: return "Passive Parallel x32";
    case CDB_PROGRAMMING_ACTIVE_SERIAL: return "Active Serial";
    case CDB_PROGRAMMING_INTERNAL: return "Internal Configuration";
    case CDB_PROGRAMMING_FAST_PASSIVE_PARALLEL: return "Fast Passive Parallel";
    case CDB_PROGRAMMING_ACTIVE_SERIAL_X4: return "Active Serial x4";
    case CDB_PROGRAMMING_ACTIVE_SERIAL_X1: return "Active Serial x1";
    }
    // The switch has no default, so a mode without a case of its own ends up here.
    INTERNAL_ERROR("Unknown programming mode");
}

BPM_BOUNDARY_PORT_MANAGER* CUT_UTIL::get_boundary_port_manager()
{
    // The library function is bound once, at the first call, but called each time, so a change of
    // the active manager is seen.
    static const auto s_get_active = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager);
    return s_get_active();
}

void CUT_UTIL::unplace_postfit_node(CDB_ATOM_NODE* atom, bool clear_post_fit)
{
    INTERNAL_ASSERT(atom != nullptr);
    atom->clear_location();
    // When the bit is kept, the atom is unplaced but still marked as post-fit.
    if (clear_post_fit)
        atom->clear_bit(CDB_ATOM_BITS_POST_FIT);
}

// The first match wins, so memory and DSP atoms are settled before the test for peripheral ones.
// Among the rest, a logic cell that holds both a table and a register counts as a register.
e_TSU_RESOURCE_TYPE CUT_UTIL::get_resource_type(const CDB_ATOM_NODE* atom)
{
    if (atom->is_ram() || atom->is_lutram())
        return TSU_RESOURCE_MEMORY;
    if (atom->is_mac() || atom->is_mac_mult() || atom->is_mac_out())
        return TSU_RESOURCE_DSP;
    if (atom->is_peripheral())
        return atom->is_pin() || atom->is_io_ibuf() || atom->is_io_obuf() ? TSU_RESOURCE_PIN : TSU_RESOURCE_OTHER;
    return atom->has_registered_oterm() ? TSU_RESOURCE_REGISTER : TSU_RESOURCE_COMBINATIONAL;
}

bool CUT_UTIL::is_dqs(const CDB_ATOM_NODE* atom)
{
    // An atom without the parameter counts as false.
    return atom->is_dqs_delay_chain() || atom->get_or(CGA_BOOL_IS_DQS, false);
}

bool CUT_UTIL::is_logic_or_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_ff() || atom->is_ff();
}

CDB_ATOM_ITERM* CUT_UTIL::get_input_at_place(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::uint16_t index,
                                             std::size_t place)
{
    // The place is only a hint: one beyond the end of the list, or one that holds another input,
    // leads to the full search below. Generic atoms go straight to that search.
    if (!atom->is_generic() && place < atom->iterms().size()) {
        CDB_ATOM_ITERM* input = atom->iterms()[place];
        // A scalar port is asked for with CDB_SCALAR_INDEX but has the literal index 0, so the two
        // are matched here. Without this, scalar inputs would miss the quick path.
        if (input->get_port_type() == port && input->get_literal_index() == (index == CDB_SCALAR_INDEX ? 0 : index))
            return input;
    }
    return atom->get_input_term_by_type(port, index);
}

bool CUT_UTIL::is_observable(const CDB_ATOM_OTERM* output)
{
    return output->get_my_node()->is_ram() && !output->is_used_as(DB_PORT_A_DATA_OUT) &&
           !output->is_used_as(DB_PORT_B_DATA_OUT);
}

// The message is posted even when no pad is lost, and then reports 0.
void CUT_UTIL::report_migration_io_info()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device || !device->get_pad_info() || device->get_migration_info()->get_number_of_migratable_parts() == 0)
        return;
    const DEV_PAD_INFO* pads = device->get_pad_info();
    int num_lost = 0;
    for (int id = 0; id < pads->get_number_of_pads(); ++id)
        num_lost += pads->get_pad(id)->get_bool_data(DEV_PAD_BOOL_IS_NON_MIGRATABLE);
    msg_post_info(fmt::format("Device migration leaves {} I/O pin(s) of the selected device unusable", num_lost));
}

// Goes on after the first misplaced atom, so that one run reports them all. Unplaced atoms pass.
// Without die information no location can be confirmed, so each placed atom is an error.
bool CUT_UTIL::validate_location_assignments(const CDB_CHIP_DB_ENTRY* chip)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO* die = device ? device->get_die_info() : nullptr;
    bool all_are_valid = true;
    for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes()) {
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        // The ID must be valid before it is asked whether it is a router's; routing resources are
        // no place for an atom.
        if (!atom->is_placed() || (die && die->is_valid_global_id(gid) && !die->is_router_id(gid)))
            continue;
        msg_post_error(
            fmt::format("Node \"{}\" is placed at a location that the device lacks", atom->get_string_hpath()));
        all_are_valid = false;
    }
    return all_are_valid;
}
