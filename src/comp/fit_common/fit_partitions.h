// The libraries that a fit binds by name for its design partitions.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"

#include <map>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CMP_FACADE;

#pragma GCC visibility push(hidden)

// The source that each named partition takes for one compile, in place of its setting.
using FIT_PARTITION_SOURCES = std::map<std::string, std::string>;

// Null unless the chip has a netlist and the project compiles fully incrementally.
BPM_BOUNDARY_PORT_MANAGER* fit_create_boundary_port_manager(CMP_FACADE& facade);
// Takes null too, and leaves null.
void fit_delete_boundary_port_manager(BPM_BOUNDARY_PORT_MANAGER*& bp_manager);
// The same at the release of a run: in a process that ends with the run, the manager's tables go with the process
// rather than being freed one entry at a time (ZCU_FRAMEWORK::discard).
void fit_release_boundary_port_manager(BPM_BOUNDARY_PORT_MANAGER*& bp_manager);

// Applies the boundaries that were saved with the database of that type. False when there are none.
bool fit_load_partition_boundaries(BPM_BOUNDARY_PORT_MANAGER* m_bp_manager, const CMP_FACADE& facade, const char* type);
// For a fit of the synthesised netlist: checks the partitions against their assignments and preserves the placement
// of those that ask for it. `sources` may be null.
bool fit_preserve_partitions(BPM_BOUNDARY_PORT_MANAGER& bp_manager, CMP_FACADE& facade, bool settings_were_read,
                             const FIT_PARTITION_SOURCES* sources);
bool fit_save_partition_boundaries(BPM_BOUNDARY_PORT_MANAGER* m_bp_manager, const CMP_FACADE& facade, const char* type);
// False when a partition's databases could not be written, which the splitter has told.
bool fit_split_netlist(CMP_FACADE& facade);

void fit_create_atom_mod_manager(e_AMM_MODE mode, const CMP_FACADE& facade, BPM_BOUNDARY_PORT_MANAGER* bp_manager);
void fit_destroy_atom_mod_manager();

#pragma GCC visibility pop
