// What the command fit_process_regtest_mode records for the regression tests. Each dump is switched on by its key in
// the store of test values; outside regression-test mode nothing is recorded. The dumps are those of the other
// fitter flow, by the names of this one.
#pragma once

#include "comp/fit_common/fit_regtest_dumps.h"

class CMP_FACADE;

void fit2_regtest_set_value(const char* key, const std::string& value);
void fit2_regtest_list_options(const CMP_FACADE* facade);
void fit2_regtest_dump_atoms(const CMP_FACADE* facade);
void fit2_regtest_periph_reg(const FIT_REGTEST_ATOMS& atoms);
void fit2_regtest_tdc_io(const FIT_REGTEST_ATOMS& atoms);
void fit2_regtest_fast_vio(const FIT_REGTEST_ATOMS& atoms);
void fit2_regtest_notpush_fitter(const FIT_REGTEST_ATOMS& atoms);
void fit2_regtest_notpush_row(const CDB_ATOM_NODE& atom);
void fit2_regtest_control_source(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port, std::string& row);
bool fit2_atom_name_less(const CDB_ATOM_NODE* lhs, const CDB_ATOM_NODE* rhs);
