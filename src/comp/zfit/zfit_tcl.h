// The package ::palvor::legacy_fitter.
#pragma once

// Declares the C-linkage entry points that load, register and unload the fitter's Tcl commands.
struct Tcl_Interp;

extern "C" {
int Legacy_fitter_Init(Tcl_Interp* interp);
int Legacy_fitter_Unload(Tcl_Interp* interp, int flags);
int zfit_legacy_flow_legacy_fitter_register_tcl();
void zfit_legacy_flow_legacy_fitter_unregister_tcl();
}
