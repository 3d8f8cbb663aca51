// The family back ends: Tcl packages whose commands place and route.
#pragma once

#include <string>
#include <vector>

struct Tcl_Interp;

struct FIT2_STEP {
    enum KIND { RUN_COMMAND, REQUIRE_PACKAGE, CHECK_PERIPHERY_PLACED };
    KIND kind;
    const char* text = nullptr;
};

using FIT2_STEPS = std::vector<FIT2_STEP>;

struct FIT2_BACK_END {
    FIT2_STEPS load;
    FIT2_STEPS place_periphery;
    FIT2_STEPS start_interactive;
    FIT2_STEPS commit_interactive;
    const char* place_core;
    const char* create_timing_netlist;
    const char* delete_timing_netlist;
    const char* shut_down;
    bool unloads_periphery_placer;
};

// The one for the part of the fitter netlist.
const FIT2_BACK_END& fit2_get_back_end();
// Up to the first that fails, which leaves its message in the interpreter.
bool fit2_run_steps(Tcl_Interp* interp, const FIT2_STEPS& steps);
