// The packages ::palvor::fitter and ::palvor::fitter_internal.
#pragma once

struct Tcl_Interp;

extern "C" {
// C linkage keeps the names unmangled, because Tcl's load command looks up the Init and Unload
// functions by their plain names.
int Fitter_Init(Tcl_Interp* interp);
int Fitter_Unload(Tcl_Interp* interp, int flags);
int fit2_fitter_register_tcl();
void fit2_fitter_unregister_tcl();

int Fitter_internal_Init(Tcl_Interp* interp);
int Fitter_internal_Unload(Tcl_Interp* interp, int flags);
int fit2_fitter_internal_register_tcl();
void fit2_fitter_internal_unregister_tcl();
}
