#pragma once

class CMP_FACADE;

#pragma GCC visibility push(hidden)

// Marks every name of the fitted netlist as a post-fitting name, and with the kind of node that bears it.
void flag_post_fitting_names(const CMP_FACADE& facade);

#pragma GCC visibility pop
