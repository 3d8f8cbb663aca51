#pragma once

class CMP_FACADE;

#pragma GCC visibility push(hidden)

// Whose names are marked. The two flows differ in one point: only the legacy flow marks the logical memories that
// the LUT-RAM cells of the structured ASICs are slices of.
enum class FIT_NAMING_FLOW { LEGACY, TCL_DRIVEN };

// Marks every name of the fitted netlist as a post-fitting name, and with the kind of node that bears it.
void flag_post_fitting_names(const CMP_FACADE& facade, FIT_NAMING_FLOW flow);

#pragma GCC visibility pop
