/*
 * Gets a boundary-port manager through functions bound from the partition_ports library, and hides
 * from the caller whether it is borrowed or owned.
 */
#include "db/ztk/ztk_partitions.h"

#include "platform/base/dyn_loader.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"

std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> ztk_load_boundary_port_manager(HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                                          CDB_ATOM_NETLIST* netlist)
{
    if (BPM_BOUNDARY_PORT_MANAGER* active = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)()) {
        active->update_ports();
        // The empty deleter leaves the borrowed manager alive when the last copy goes.
        return {active, [](BPM_BOUNDARY_PORT_MANAGER*) {}};
    }
    std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> manager(
        DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_factory)(nullptr),
        DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete));
    if (manager) {
        // The action point and netlist are in place before initialize() runs.
        manager->set_cap_inst(cap_inst);
        manager->set_netlist(netlist);
        manager->initialize();
    }
    return manager;
}
