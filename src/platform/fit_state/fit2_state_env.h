// How far the Tcl-driven fitter has come, for its commands and for the family back ends.
#pragma once

struct Tcl_Interp;

struct FIT2_STATE_ENV {
    static FIT2_STATE_ENV* get_or_create();

    bool fitter_netlist_created_successfully = false;
    // Loading was tried, so there is something to shut down.
    bool back_end_loaded = false;
    bool fit_place_periphery_running = false;
    bool fit_place_periphery_in_interactive_mode = false;
    bool fit_place_periphery_completed_successfully = false;
    bool fit_core_place_and_route_attempted = false;
    bool fit_core_place_and_route_completed_successfully = false;

    // These two outlive the fitter netlist: a back end serves one periphery placement in a process.
    bool back_end_initialized = false;
    bool fit_place_periphery_attempted = false;
};

// With `report`, a check that answers false leaves the reason as the interpreter's result.
bool fit2_check_fitter_netlist_created_successfully(Tcl_Interp* interp, bool report);
bool fit2_check_fit_place_periphery_completed_successfully(Tcl_Interp* interp, bool report);
bool fit2_check_fit_place_periphery_in_interactive_mode(Tcl_Interp* interp, bool report);
// Whether every pin, pad and I/O buffer of the fitter netlist has a location.
bool fit2_check_all_periph_cells_placed(Tcl_Interp* interp, bool report);
