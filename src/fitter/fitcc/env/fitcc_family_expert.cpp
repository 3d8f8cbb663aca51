/*
 * Supplies the default answers for the hooks that a device family need not override. They change
 * nothing: each returns a fixed result, writes a debug message, or does both, so a family without
 * special needs passes through these steps successfully.
 */
#include "fitter/fitcc/env/fitcc_family_expert.h"

#include "platform/base/debug_print.h"

bool FITCC_FAMILY_EXPERT::family_supports_fast_fit() const
{
    return true;
}

void FITCC_FAMILY_EXPERT::check_and_fix_netlist() const
{
    DEBUG_PRINTF("FITCC_FAMILY_EXPERT::check_and_fix_netlist: no family-specific behaviour");
}

bool FITCC_FAMILY_EXPERT::reentrant_fitter_preparation() const
{
    DEBUG_PRINTF("FITCC_FAMILY_EXPERT::reentrant_fitter_preparation: no family-specific behaviour");
    return true;
}

// The count is not written here, so a caller should initialise it before the call.
bool FITCC_FAMILY_EXPERT::update_carry_chain_connections(int*) const
{
    DEBUG_PRINTF("FITCC_FAMILY_EXPERT::update_carry_chain_connections: no family-specific behaviour");
    return true;
}

bool FITCC_FAMILY_EXPERT::always_run_fitter_for_brackwen_compile() const
{
    return false;
}

void FITCC_FAMILY_EXPERT::report_io_rules() const
{
    DEBUG_PRINTF("FITCC_FAMILY_EXPERT::report_io_rules(): not supported for this family.");
}

bool FITCC_FAMILY_EXPERT::postfit_ram_processing() const
{
    return true;
}
