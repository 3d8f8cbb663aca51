/*
 * Defines the shared slots, which start off or null before any code runs, and starts the fit by
 * binding the family fitter's entry point by name and returning its answer unchanged.
 */
#include "platform/placement/fmain_env.h"

#include "platform/base/dyn_loader.h"

bool FMAIN_ENV::s_tdc_is_on = false;
FMAIN_PDC_UTILITY* FMAIN_ENV::s_fmain_pdc_utility = nullptr;
FMAIN_LUT_RAM_UTILITY* FMAIN_ENV::s_lut_ram_utility = nullptr;
FMAIN_RAM_ENABLE_CONVERSION_UTIL* FMAIN_ENV::s_ram_enable_conversion_util = nullptr;
FMAIN_CLKBUF_FIX_ATOM_NETLIST* FMAIN_ENV::s_fmain_clkbuf_fix_atom_netlist = nullptr;
FMAIN_GND_LCELL_MANAGER* FMAIN_ENV::s_fmain_gnd_lcell_manager = nullptr;
FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE* FMAIN_ENV::s_post_fit_netlist_adjust_interface = nullptr;

bool fmain_start(CMP_FACADE* facade)
{
    return DRL_BIND("family_fitter", family_fitter_run)(facade);
}
