#pragma once

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CMP_FACADE;
enum DEV_FAMILY_ENUM : int;

#pragma GCC visibility push(hidden)

// Whose names are marked. The two flows differ in one point: only the legacy flow marks the logical memories that
// the LUT-RAM cells of the structured ASICs are slices of.
enum class FIT_NAMING_FLOW { LEGACY, TCL_DRIVEN };

// Marks every name of the fitted netlist as a post-fitting name, and with the kind of node that bears it.
void flag_post_fitting_names(const CMP_FACADE& facade, FIT_NAMING_FLOW flow);

// Its steps.

// Marks the logical memory that the output of a memory or LUT-RAM atom is a slice of.
void zfit_set_compile_flags(DEV_FAMILY_ENUM family, const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& output,
                            bool use_ram_util, FIT_NAMING_FLOW flow);
// The names of the nodes that were packed into a memory block are free again, unless the netlist still bears them.
void flag_ec_sublocation_names(const CDB_ATOM_NODE& atom, bool use_ram_util);
void flag_boundary_port_names();

#pragma GCC visibility pop
