// Facts about the fitted netlist for the regression tests. Each dump is switched on by its key in the store, and
// records its lines under that key. Outside regression-test mode nothing happens.
#pragma once

class CMP_FACADE;

#pragma GCC visibility push(hidden)

void dump_regtest_option_listing(const CMP_FACADE* facade);
void dump_regtest_atom_reports(const CMP_FACADE* facade);

#pragma GCC visibility pop
