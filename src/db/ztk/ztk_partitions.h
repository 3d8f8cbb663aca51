#pragma once

#include <memory>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class HDB_CMP_ACTION_PT_INSTANCE;

/// The active boundary-port manager with its ports brought up to date, which is borrowed; or else a new one for the
/// action point and netlist, which goes with the last copy of the pointer. Null when none can be made.
std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> ztk_load_boundary_port_manager(HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                                          CDB_ATOM_NETLIST* netlist);
