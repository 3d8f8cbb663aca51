// The Tcl procedures that the script-backed commands call.
#pragma once

#include <tcl.h>

/// Defines each procedure that the interpreter does not have yet.
void ztk_tcl_define_internal_procedures(Tcl_Interp* interp);
