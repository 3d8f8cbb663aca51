#include "platform/toolbox/cut_util.h"

#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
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
    INTERNAL_ERROR("Unknown programming mode");
}

BPM_BOUNDARY_PORT_MANAGER* CUT_UTIL::get_boundary_port_manager()
{
    static const auto s_get_active = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager);
    return s_get_active();
}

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
    return atom->is_dqs_delay_chain() || atom->get_or(CGA_BOOL_IS_DQS, false);
}
