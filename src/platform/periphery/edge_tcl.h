// The Tcl package "edge_tcl", whose command `fpp_get_cells` lists each periphery cell with its location, and the hook
// through which a developer's commands run in the middle of the flow.
#pragma once

#include <string>

// Evaluates the command, if there is one; then, if `interactive`, lines of the standard input up to "continue".
// True when it did either.
bool fmain_tcl_shell(bool interactive, const std::string& command, const std::string& label);
