/*
 * Offers the fitter to Tcl as a package of commands that work on one run kept between them. Each
 * command is a row of a table, which gives its function and the options it takes; a common entry
 * point finds the row, checks that there is a facade and turns a returned text into a Tcl error.
 * Preparation may place the periphery first, then place and route fits the design and ends the
 * run. Whether that succeeded is remembered apart from the run, so a timing netlist can still be
 * asked for afterwards, on a new run.
 */
#include "fitter/fitcc/env/fitcc_env.h"
#include "host/family_fitter/ffit_run.h"
#include "platform/frame/zcu_framework.h"
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

// Declared ahead because the package record below holds its address, while its definition needs
// that record.
extern "C" int Fhv_Init(Tcl_Interp* interp);

namespace {

// In the order of the names in option_name(), which are found by distance from MODE: a new option
// goes at the same place in both lists.
enum OPTION : int {
    MODE = KTCL_OPTION_FIRST_OWN,
    SKIP_ANNOTATION,
    POST_MAP_ROUTING,
    FORCE_CREATION,
    FROM_SCRATCH,
    REQUEST_TYPE,
    INVOKE_MODE,
};

const char* option_name(int option)
{
    // "most" is how the flow spells it.
    static constexpr const char* k_names[] = {"mode",
                                              "skip_delay_annotation",
                                              "force_most_map_routing",
                                              "force_timing_netlist_creation",
                                              "force_tdb_netlist_builds_from_scratch",
                                              "request_type",
                                              "invoke_mode"};
    return k_names[option - MODE];
}

// Values of all options share this one numbering, in the order of the names in value_name(): AUTO
// is 5, and 5 - 1 finds "auto" at index 4.
enum VALUE : int {
    INTERACTIVE = 1,
    COMMIT_PLACEMENT,
    CAN_IGNORE,
    MUST_REFLECT,
    AUTO,
    POST_FITTING,
    POST_FITTING_NO_UNLOAD,
    POST_SYNTHESIS,
    SIGNOFF,
    ALL,
    CURRENT,
    DEFAULT,
    FAST,
    SLOW,
};

const char* value_name(int value)
{
    static constexpr const char* k_names[] = {"interactive",
                                              "commit_placement",
                                              "can_ignore_changes",
                                              "must_reflect_changes",
                                              "auto",
                                              "post_fitting",
                                              "post_fitting_no_unload",
                                              "post_synthesis",
                                              "signoff",
                                              "all",
                                              "current",
                                              "default",
                                              "fast",
                                              "slow"};
    return k_names[value - INTERACTIVE];
}

// Not a static object: a script may exit in the middle of a run, and its facade would then be gone first.
FFIT_RUN* s_run = nullptr;
// Kept outside the run, which is gone by the time that a timing netlist of the routed design is
// asked for.
bool s_is_routed = false;

// Starts a run where none is live, so a command need not follow the initialization. The facade
// must exist, which run_command() checks beforehand.
FFIT_RUN& current_run()
{
    if (!s_run)
        s_run = new FFIT_RUN(ZCU_FRAMEWORK::get_zcu_instance()->get_facade());
    return *s_run;
}

void end_run()
{
    // The pointer is cleared before the destructor runs, and without a run this does nothing.
    delete std::exchange(s_run, nullptr);
}

// A command answers its error, or null.
const char* initialize(const KTCL_ARGS&)
{
    // Partitions are merged while the run is built, but a failure of that shows only when fit()
    // returns false.
    current_run();
    return nullptr;
}

const char* run_preparation(const KTCL_ARGS& args)
{
    // Committing a placement succeeds at once, without starting a run.
    if (args.get_enum_arg_option(MODE) == COMMIT_PLACEMENT || current_run().place_periphery())
        return nullptr;
    // The failed run is dropped, so the next command that needs one starts afresh.
    end_run();
    return "The periphery could not be placed.";
}

// The run ends here, because it completes its reports only then, and the flow writes them before it shuts down.
const char* place_core_and_route(const KTCL_ARGS&)
{
    s_is_routed = current_run().fit();
    end_run();
    return s_is_routed ? nullptr : "The design could not be placed and routed.";
}

// DEFAULT and SLOW ask for the same model; ALL, like any value not listed here, gives all models.
dat_timing_models timing_model(int value)
{
    switch (value) {
    case CURRENT: return DAT_CURRENT_MODEL;
    case FAST: return DAT_FAST_MODEL;
    case DEFAULT:
    case SLOW: return DAT_DEFAULT_MODEL;
    default: return DAT_ALL_MODELS;
    }
}

const char* create_timing_netlist(const KTCL_ARGS& args)
{
    const int mode = args.get_enum_arg_option(INVOKE_MODE);
    const bool needs_routing = mode == POST_FITTING || mode == POST_FITTING_NO_UNLOAD || mode == SIGNOFF;
    // Only the modes that name a fitted result insist on routing. AUTO takes what there is:
    // post-routing after a successful fit, post-synthesis otherwise. POST_SYNTHESIS stays with
    // synthesis even when the design is routed.
    if (needs_routing && !s_is_routed)
        return "The design has not been routed.";
    current_run().get_env()->get_tdc_utility_or_create_if_necessary(
        args.get_enum_arg_option(REQUEST_TYPE) == CAN_IGNORE ? CAN_IGNORE_CHANGES : MUST_REFLECT_NETLIST,
        s_is_routed && mode != POST_SYNTHESIS ? TAPI_INVOKE_POST_ROUTING : TAPI_INVOKE_POST_SYNTHESIS,
        timing_model(args.get_enum_arg_option(MODE)), args.get_no_arg_option(SKIP_ANNOTATION),
        args.get_no_arg_option(POST_MAP_ROUTING), args.get_no_arg_option(FORCE_CREATION),
        args.get_no_arg_option(FROM_SCRATCH));
    return nullptr;
}

const char* delete_timing_netlist(const KTCL_ARGS&)
{
    // Asks for the pointer rather than current_run(), which would build a whole run merely to
    // delete nothing from it.
    if (s_run)
        s_run->get_env()->delete_tdc_utility_completely();
    return nullptr;
}

const char* shut_down(const KTCL_ARGS&)
{
    end_run();
    // Otherwise a later request for a post-fitting netlist would pass on the strength of a fit
    // that has been shut down.
    s_is_routed = false;
    return nullptr;
}

struct COMMAND {
    const char* name;
    const char* (*work)(const KTCL_ARGS&);
    std::vector<KTCL_OPTION_ENTRY> options = {};
};

// MODE serves two commands with different meanings, and each row lists the values that its command
// accepts.
const COMMAND k_commands[] = {
    {"fhv_initialize_fitter", initialize},
    {"fhv_run_fitter_preparation",
     run_preparation,
     {{MODE, KTCL_TEXT, KTCL_OPTIONAL, {INTERACTIVE, COMMIT_PLACEMENT}}}},
    {"fhv_place_core_and_route", place_core_and_route},
    {"fhv_create_timing_netlist",
     create_timing_netlist,
     {{SKIP_ANNOTATION, KTCL_FLAG, KTCL_OPTIONAL},
      {POST_MAP_ROUTING, KTCL_FLAG, KTCL_OPTIONAL},
      {FORCE_CREATION, KTCL_FLAG, KTCL_OPTIONAL},
      {FROM_SCRATCH, KTCL_FLAG, KTCL_OPTIONAL},
      {REQUEST_TYPE, KTCL_TEXT, KTCL_OPTIONAL, {CAN_IGNORE, MUST_REFLECT}},
      {INVOKE_MODE, KTCL_TEXT, KTCL_OPTIONAL, {AUTO, POST_FITTING, POST_FITTING_NO_UNLOAD, POST_SYNTHESIS, SIGNOFF}},
      {MODE, KTCL_TEXT, KTCL_OPTIONAL, {ALL, CURRENT, DEFAULT, FAST, SLOW}}}},
    {"fhv_delete_tdb_netlist", delete_timing_netlist},
    {"fhv_shutdown_fitter", shut_down},
};

int run_command(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    // The client data is taken to be a row of k_commands, so the callbacks must be made from that
    // table.
    const COMMAND& command = *static_cast<const COMMAND*>(row);
    const KTCL_CMD definition({"fitter_fhv", command.name, option_name, value_name, command.options});
    return ktcl_run_command(interp, definition, objc, objv, [&](const KTCL_ARGS& args) {
        const char* error = ZCU_FRAMEWORK::get_zcu_instance()->get_facade()
                                ? command.work(args)
                                : "There is no fitter netlist. Run \"create_fitter_netlist\" first.";
        if (error)
            ktcl_error_msg(interp, "ERROR: %s", error);
        return error ? TCL_ERROR : TCL_OK;
    });
}

const KTCL_CALLBACK* get_callbacks()
{
    // Static, because the pointer handed out must outlive the call; the list is built on the first
    // one.
    static const std::vector<KTCL_CALLBACK> callbacks = ktcl_make_callbacks(k_commands, run_command);
    return callbacks.data();
}

constexpr KTCL_PACKAGE k_package = {"fitter_fhv", "1.0", "Fhv", Fhv_Init, get_callbacks};

} // namespace

int Fhv_Init(Tcl_Interp*)
{
    return k_package.register_tcl();
}
