// Marking the names of the fitted netlist as post-fitting names, with the kind of node that bears each: the steps of
// the other fitter flow, by the names of this one. Only the other flow marks the logical memories of the LUT-RAM cells
// of the structured ASICs.
#pragma once

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CMP_FACADE;
enum DEV_FAMILY_ENUM : int;

void fit2_flag_post_fitting_names(const CMP_FACADE& facade);
void fit2_flag_ram_logical_name(DEV_FAMILY_ENUM family, const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& output,
                                bool use_ram_util);
void fit2_flag_sublocation_names(const CDB_ATOM_NODE& atom, bool use_ram_util);
void fit2_flag_boundary_port_names();
