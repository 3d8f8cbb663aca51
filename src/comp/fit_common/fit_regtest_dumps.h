// Facts about the fitted netlist for the regression tests. Each dump is switched on by its key in the store, and
// records its lines under that key. Outside regression-test mode nothing happens.
#pragma once

#include <string>
#include <vector>

class CDB_ATOM_NODE;
class CMP_FACADE;
enum DB_INPUT_PORT_TYPE : int;

#pragma GCC visibility push(hidden)

// The atoms that the dumps walk, in the order of their names.
using FIT_REGTEST_ATOMS = std::vector<const CDB_ATOM_NODE*>;

void dump_regtest_option_listing(const CMP_FACADE* facade);
void dump_regtest_atom_reports(const CMP_FACADE* facade);

// The steps of the atom reports, for the flows that name them.

void fit_regtest_record(const char* key, const std::string& value);
bool fit_regtest_atom_name_less(const CDB_ATOM_NODE* lhs, const CDB_ATOM_NODE* rhs);
// Under `key`: the pins with a register of their own.
void fit_regtest_dump_peripheral_registers(const char* key, const FIT_REGTEST_ATOMS& atoms);
void fit_regtest_dump_fast_vertical_io(const FIT_REGTEST_ATOMS& atoms);
void fit_regtest_dump_register_inputs(const FIT_REGTEST_ATOMS& atoms);
// A register's output and the sources of its clear, preset, load and enable.
void fit_regtest_record_register_row(const CDB_ATOM_NODE& atom);
// Appends two tabs and the source of the input, or "NONE".
void fit_regtest_append_control_source(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port, std::string& row);

#pragma GCC visibility pop
