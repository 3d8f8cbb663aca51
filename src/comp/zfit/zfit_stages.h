// The stages of run_legacy_fitter_flow. One that answers false has told the user why.
#pragma once

#include "comp/zfit/zfit_framework.h"
#include "platform/frame/zcu_framework.h"

#pragma GCC visibility push(hidden)

// Loads the databases and the settings that the kind of run needs, and checks them.
bool run_preparation(ZFIT_FRAMEWORK& framework);
// Design partitions, part selection and the fitter.
bool execute_zfit_framework(ZFIT_FRAMEWORK& framework);
// Answers the fit result, unless the report cannot be written.
bool write_reports(ZFIT_FRAMEWORK& framework, bool fit_result, const std::string& command_line);
// Answers whether all that was to be written was, even for a run that has failed.
bool write_databases(ZFIT_FRAMEWORK& framework, bool run_result);
bool release_databases(ZFIT_FRAMEWORK& framework);

// Their parts.

// Leaves the facade with a current action point whose chip entry has families and an atom netlist.
bool initialize_databases(ZFIT_FRAMEWORK& framework);
// Gives the facade a minimal compile, for checking the I/O assignments of a project that was never synthesised.
bool create_check_ios_project(CMP_FACADE* facade, const std::string& part_name);
bool run_fitter_stage(ZCU_FRAMEWORK& zcu, ZFIT_FRAMEWORK& framework);
// A PLL that the fit has left free to be of either kind becomes a fast one, in the families that need that.
void convert_auto_plls_to_fast(const CMP_FACADE& facade);

// The facade of the run.
CMP_FACADE& zfit_get_facade();

#pragma GCC visibility pop
