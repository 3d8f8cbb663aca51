// The package of the interactive periphery placer. Every Tcl-driven fit requires it, but it has no commands here. It
// cannot share a library with fitter_fhv, because Tcl loads a file for one package only.
#include <tcl.h>

extern "C" int Edge_Init(Tcl_Interp* interp)
{
    return Tcl_PkgProvide(interp, "edge_fitter", "1.0");
}
