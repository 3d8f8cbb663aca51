// The work of each command, after its arguments have been parsed. One that answers false has set the Tcl error.
#pragma once

#include "platform/tcl/ktcl_command.h"

class PJC_PROJECT;

enum FIT2_AUTO_ARGUMENT_ENUM : int {
    FIT2_ARG_FAMILY = KTCL_OPTION_FIRST_OWN,
    FIT2_ARG_FORCE_POST_MAP_ROUTING,
    FIT2_ARG_FORCE_TDB_NETLIST_BUILDS_FROM_SCRATCH,
    FIT2_ARG_FORCE_TIMING_NETLIST_CREATION,
    FIT2_ARG_INVOKE_MODE,
    FIT2_ARG_MODE,
    FIT2_ARG_PART,
    FIT2_ARG_READ_SETTINGS_FILES,
    FIT2_ARG_REQUEST_TYPE,
    FIT2_ARG_SKIP_DELAY_ANNOTATION,
    FIT2_ARG_WRITE_SETTINGS_FILES,
    FIT2_ARG_EMPTY, // no option at all: a null or empty name
};

enum FIT2_AUTO_VALUE_ENUM : int {
    FIT2_VALUE_NONE = 0,
    FIT2_VALUE_ALL,
    FIT2_VALUE_AUTO,
    FIT2_VALUE_CAN_IGNORE_CHANGES,
    FIT2_VALUE_COMMIT_PLACEMENT,
    FIT2_VALUE_CURRENT,
    FIT2_VALUE_DEFAULT,
    FIT2_VALUE_FAST,
    FIT2_VALUE_INTERACTIVE,
    FIT2_VALUE_MUST_REFLECT_CHANGES,
    FIT2_VALUE_POST_FITTING,
    FIT2_VALUE_POST_FITTING_NO_UNLOAD,
    FIT2_VALUE_POST_SYNTHESIS,
    FIT2_VALUE_SIGNOFF,
    FIT2_VALUE_SLOW,
    FIT2_VALUE_EMPTY, // no value at all: a null or empty name
};

const char* fit2_auto_argument_enum_to_name(int argument);
const char* fit2_auto_value_enum_to_name(int value);
// The number of the option or value of exactly that name; FIT2_ARG_EMPTY or FIT2_VALUE_EMPTY for a null or empty name,
// and 0 for any other.
int fit2_auto_argument_name_to_enum(const char* name);
int fit2_auto_value_name_to_enum(const char* name);
// The option that a word given to the command of that name stands for: an option that the command takes, spelt in
// full or shortened so far that no other of its options begins the same way; FIT2_ARG_EMPTY for a null or empty word,
// and 0 for a word that stands for none or for several.
int fit2_command_option_resolver(const char* command, const char* word);

bool fit2_cmd_create_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_commit_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_delete_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_fit_process_regtest_mode(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_fit_place_periphery(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_fit_core_place_and_route(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_fit_create_timing_netlist(Tcl_Interp* interp, const KTCL_ARGS& args);
bool fit2_cmd_fit_delete_timing_netlist(Tcl_Interp* interp, const KTCL_ARGS& args);

// The answer of fit_supports_tcl_fitter_flow.
bool fit2_supports_tcl_fitter_flow(const KTCL_ARGS& args);

// Sets the text, after "ERROR: ", as the Tcl error, and answers false.
bool fit2_refuse(Tcl_Interp* interp, const char* text);
// Whether the option is given with the value "off".
bool fit2_is_off(const KTCL_ARGS& args, FIT2_AUTO_ARGUMENT_ENUM option);
void fit2_reload_fitter_report();
