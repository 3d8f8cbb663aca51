/*
 * Exposes the legacy fitter to Tcl: one command runs the whole flow, and each row of the option
 * table gets a command that sets its value. A single static table joins the command names to their
 * handlers, and the option commands share one handler that receives its row as client data. A run
 * discards old states, creates the facade, prepares, fits, writes reports and databases, and then
 * releases what it opened. Each stage is told or gated by the success of those before it, while
 * the clean-up steps also run after a failure.
 */
#include "comp/zfit/zfit_tcl.h"

#include "comp/zfit/zfit_options.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "platform/base/debug_print.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

namespace {

constexpr const char* k_run_command = "run_legacy_fitter_flow";

KTCL_CMD define_command(const char* name, ZFIT_LEGACY_FLOW_AUTO_ARGUMENT_ENUM argument)
{
    KTCL_CMD_DEFINITION definition{"legacy_fitter", name, zfit_legacy_flow_auto_argument_enum_to_name};
    // The run command passes ZFIT_ARG_NONE and gets a definition without options; an option's
    // command gets one positional text value.
    if (argument != ZFIT_ARG_NONE)
        definition.options.push_back({argument, KTCL_TEXT, KTCL_POSITIONAL});
    return KTCL_CMD(std::move(definition));
}

bool fit_and_write_results(ZFIT_FRAMEWORK& framework, ZCU_FRAMEWORK& zcu)
{
    zexe_trigger_ie(zcu);
    DEBUG_PRINTF("Executing...");
    const bool fitted = execute_zfit_framework(framework);
    // Reports are written after a failed fit too, with the outcome passed along.
    const bool reported = write_reports(framework, fitted, zexe_get_command_line());
    // write_databases stands first so that the short circuit can't skip it: it is called after a
    // failure as well, and learns from its flag whether both earlier steps succeeded.
    return write_databases(framework, fitted && reported) && fitted && reported;
}

bool run_flow()
{
    ZFIT_FRAMEWORK& framework = *ZFIT_FRAMEWORK::instance();
    ZCU_FRAMEWORK& zcu = *ZCU_FRAMEWORK::get_zcu_instance();
    // Must come before a stage asks for a state, because one kept from an earlier run would point
    // into databases that are gone.
    zfit_discard_states();
    zcu.set_project(zcu_get_design_name(zcu.get_project()));

    const bool has_facade = zcu.create_facade();
    const bool is_prepared = has_facade && run_preparation(framework);
    if (is_prepared)
        tv2_fitter_call_init_data();
    // The order of the operands matters: parallel work begins only for a prepared run, and fitting
    // starts only once it has begun.
    const bool fitted = is_prepared && zcu.parallel_begin() && fit_and_write_results(framework, zcu);
    zcu.parallel_end();
    // The run ends with the release below: the databases need not be kept again only for it to let them go.
    const bool succeeded = fitted && !zexe_found_errors() && zcu.keep_written_databases_at_end();
    // Depends on the facade alone, so a run that failed in preparation or fitting still lets its
    // databases go.
    const bool released = has_facade && release_databases(framework);
    // The record of a run is kept whether or not the run's databases are.
    if (is_prepared)
        tv2_fitter_call_send_data();
    return released && succeeded;
}

int run_legacy_fitter_flow(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return ktcl_run_command(interp, define_command(k_run_command, ZFIT_ARG_NONE), argc, argv, [](const KTCL_ARGS&) {
        const bool succeeded = run_flow();
        DEBUG_PRINTF(succeeded ? "Work finished." : "Work failed!");
        return succeeded ? TCL_OK : TCL_ERROR;
    });
}

int process_option(ClientData row, Tcl_Interp* interp, int argc, const char* argv[])
{
    const ZFIT_OPTION& option = *static_cast<const ZFIT_OPTION*>(row);
    const KTCL_CMD command = define_command(option.command, option.argument);
    return ktcl_run_command(interp, command, argc, argv, [&](const KTCL_ARGS& args) {
        const char* value = args.get_one_arg_pos_option(0);
        // The value is checked as it is applied; a refused one turns into a Tcl error that quotes
        // the accepted form.
        if (zfit_apply_option(option, value))
            return TCL_OK;
        ktcl_error_msg(interp, "ERROR: The value \"%s\" for %s is not of the form %s.", value, option.name,
                       zfit_option_values(option));
        return TCL_ERROR;
    });
}

const KTCL_CALLBACK* get_callbacks()
{
    // Built once, at the first call. Each row stores the address of its option, so the rows of
    // zfit_options() must outlive this table.
    static const std::vector<KTCL_CALLBACK> callbacks = [] {
        std::vector<KTCL_CALLBACK> table = {{run_legacy_fitter_flow, k_run_command, nullptr}};
        for (const ZFIT_OPTION& option : zfit_options())
            table.push_back({process_option, option.command, nullptr, &option});
        // Callers get a bare pointer without a count, so this empty row marks the end.
        table.push_back({});
        return table;
    }();
    return callbacks.data();
}

constexpr KTCL_PACKAGE k_package = {"::palvor::legacy_fitter", "1.0", "Legacy_fitter", Legacy_fitter_Init,
                                    get_callbacks};
const KTCL_STATIC_PACKAGE s_static_package(k_package);

} // namespace

int zfit_legacy_flow_legacy_fitter_register_tcl()
{
    return k_package.register_tcl();
}

void zfit_legacy_flow_legacy_fitter_unregister_tcl()
{
    k_package.unregister_tcl();
}

// Tcl's load command derives this function's name from the package name, so the two must change
// together.
int Legacy_fitter_Init(Tcl_Interp*)
{
    zfit_legacy_flow_legacy_fitter_register_tcl();
    return TCL_OK;
}

int Legacy_fitter_Unload(Tcl_Interp*, int)
{
    zfit_legacy_flow_legacy_fitter_unregister_tcl();
    return TCL_OK;
}
