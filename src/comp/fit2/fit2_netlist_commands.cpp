// Creating, committing and deleting the fitter netlist.

#include "comp/fit2/fit2_back_ends.h"
#include "comp/fit2/fit2_commands.h"
#include "comp/fit2/fit2_env.h"
#include "comp/fit2/fit2_msgs.h"
#include "comp/fit2/fit2_regtest_mode.h"
#include "comp/fit2_rpt/fit2_report_manager.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/regtest_values.h"
#include "platform/device/dev_family_manager.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/project/pjc_project.h"
#include "platform/tcl/tcl_glue.h"

namespace {

// The open project, which has an active revision; else null, after setting the Tcl error.
std::shared_ptr<PJC_PROJECT> require_project(Tcl_Interp* interp)
{
    // The project is tested before its revision, so exactly one error is set. The shared pointer
    // keeps the project alive while the caller works with it.
    std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project)
        fit2_refuse(interp, "Open project does not exist. Open an existing project or create a new project.");
    else if (!project->get_active_revision())
        fit2_refuse(interp, "Unable to find active revision. Specify an active revision name using "
                            "\"set_current_revision <revision name>\".");
    else
        return project;
    return nullptr;
}

// Needs the environment and both experts. The timing expert is asked first, and the back end's
// command runs only if it agrees; the name manager is set up again in either case.
void shut_back_end_down(Tcl_Interp* interp)
{
    const bool may_change = fit2_env_get_timing_expert().timing_request_before_change();
    fit2_env_get_database_expert().reinitialize_name_manager();
    const FIT2_BACK_END& back_end = fit2_get_back_end();
    if (may_change)
        ktcl_run_internal_tcl_cmd(interp, back_end.shut_down, true);
}

// Takes a session down in the order its parts depend on each other: back end, databases, state
// flags, experts, environment. It also cleans up after a failed creation, so it must cope with a
// design that was only partly loaded. A false result leaves the environment and its experts in
// place.
bool fit2_delete_fitter_netlist(Tcl_Interp* interp)
{
    FIT2_STATE_ENV& state = *FIT2_STATE_ENV::get_or_create();
    if (state.back_end_loaded)
        shut_back_end_down(interp);
    // Cleared before the databases are released, so a repeated deletion does not shut the back end
    // down a second time.
    state.back_end_loaded = false;

    FIT2_DATABASE_EXPERT& expert = fit2_env_get_database_expert();
    const bool released = expert.delete_fitter_netlist();
    // The record of a session is kept whether or not its databases are.
    expert.send_usage_data();
    // Even after a failure the facade is gone; the environment then stays, so that the deletion can be repeated.
    const bool was_created = std::exchange(state.fitter_netlist_created_successfully, false);
    if (!released)
        return false;
    // A netlist whose creation failed is taken down without this message, as the user never had
    // it.
    if (was_created)
        fit2_post_message(IFIT2_SUCCESSFULLY_DELETED_FITTER_NETLIST());

    // These flags live in FIT2_STATE_ENV, which outlives the environment. Left set, they would
    // make the next netlist look already placed, and commit reads one of them.
    state.fit_place_periphery_in_interactive_mode = false;
    state.fit_place_periphery_completed_successfully = false;
    state.fit_core_place_and_route_completed_successfully = false;
    state.fit_core_place_and_route_attempted = false;
    FIT2_REPORT_MANAGER::get_or_create()->set_rev_name({});
    // Must come before FIT2_ENV::destroy, which asserts that the database expert is gone.
    fit2_env_destroy_database_expert();
    fit2_env_destroy_timing_expert();
    FIT2_ENV::destroy();
    return true;
}

bool load_design(FIT2_ENV& env, const std::string& part_name, bool read_settings_files)
{
    ZCU_FRAMEWORK* framework = ZCU_FRAMEWORK::get_zcu_instance();
    // Both names must be set before create_facade, which asserts that neither is empty.
    framework->set_project(env.get_project_name());
    framework->set_cap(env.get_rev_name());

    FIT2_DATABASE_EXPERT& expert = fit2_env_get_database_expert();
    fit2_debug_print("Preparing to create facade");
    if (!expert.create_facade())
        return false;
    fit2_debug_print("Facade created successfully");
    // Handed over as soon as the facade exists, before the databases are loaded.
    fit2_env_get_timing_expert().set_facade(expert.get_facade());
    fit2_debug_print("Preparing to initialize databases");
    if (!expert.do_all_initialization(part_name, read_settings_files))
        return false;
    const CDB_CHIP_DB_ENTRY* chip_entry = fit2_env_get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    return true;
}

bool prepare_netlist(FIT2_DATABASE_EXPERT& expert)
{
    // The chain stops at the first failure, so no device is selected for a design with unresolved
    // black boxes or unusable partitions. The two steps after it return nothing and cannot fail
    // the creation through a result.
    if (!ZCU_FRAMEWORK::get_zcu_instance()->parallel_begin() || !zcu_check_blackbox_resolved(expert.get_facade()) ||
        !expert.process_partitions() || !expert.select_part() || !zcu_require_ddb(expert.get_facade()))
        return false;
    expert.annotate_atoms_with_chip();
    expert.check_fitter_netlist();
    return true;
}

// Builds the environment, names it, makes the experts, then loads and prepares the design. The
// caller must have checked that no environment exists. On failure it deletes what was built, so
// that creation can be tried again.
bool fit2_create_fitter_netlist(Tcl_Interp* interp, PJC_PROJECT& project, const std::string& part_name,
                                bool read_settings_files)
{
    const double start_time = gen_get_sec_wallclock();
    INTERNAL_ASSERT(FIT2_ENV::exists() == false);
    FIT2_ENV& env = *FIT2_ENV::create();
    // Named before the experts are made, because the timing expert is created for the
    // environment's revision.
    env.set_rev_name(project.get_active_revision()->get_name());
    env.set_project_name(project.get_name());
    FIT2_REPORT_MANAGER::get_or_create()->set_rev_name(env.get_rev_name());
    fit2_env_create_database_expert();
    fit2_env_create_timing_expert();

    // A failed load skips only prepare_netlist; the initial data call and the summary reload below
    // run either way.
    const bool loaded = load_design(env, part_name, read_settings_files);
    tv2_fitter_call_init_data();
    const bool created = loaded && prepare_netlist(fit2_env_get_database_expert());
    fit2_reload_report(FIT2_INTERACTIVE_SUMMARY);

    // Set before the cleanup below, which reads it to decide whether to announce a deletion.
    FIT2_STATE_ENV::get_or_create()->fitter_netlist_created_successfully = created;
    if (created) {
        fit2_post_message(
            IFIT2_SUCCESSFULLY_CREATED_FITTER_NETLIST(gen_format_elapsed_sec(gen_get_sec_wallclock() - start_time)));
        return true;
    }
    // The general error is posted only if nothing more specific has been, so one failure does not
    // show up twice.
    if (!zexe_found_errors())
        fit2_post_message(EFIT2_COULD_NOT_CREATE_FITTER_NETLIST());
    // The result is not used. If this deletion fails the environment stays, and the delete command
    // can be run again.
    fit2_delete_fitter_netlist(interp);
    return false;
}

// Writes reports and databases, then decides whether the written databases are kept. The timing
// expert must agree before anything is touched.
bool commit(bool write_settings_files)
{
    if (!fit2_env_get_timing_expert().timing_request_before_change())
        return false;
    const MSG_REPORT& messages = MSG_REPORT::get_default_report();
    // Errors may already stand from before the commit, so the count is compared and not tested for
    // zero. With 2 errors before and 2 after, the writing passed; with 3 it failed, even if the
    // calls themselves answered true.
    const int earlier_errors = messages.get_error_count();
    FIT2_DATABASE_EXPERT& expert = fit2_env_get_database_expert();
    // Only families with this trait have such databases. The call's result is not tested here, so
    // a failure shows only through the error count.
    if (DEV_FAMILY_MANAGER().test_trait_of(expert.get_facade()->get_family(),
                                           DEV_FAMILY_TRAIT_HAS_BLOCK_CONFIG_DATABASES))
        expert.write_block_config_databases();
    expert.annotate_chip_with_short_names();
    expert.create_fitter_reports();
    // A file that could not be written has been named in an error.
    const bool written = expert.split_fitter_netlist() && expert.write_fitter_databases(write_settings_files) &&
                         expert.write_fitter_reports() && messages.get_error_count() == earlier_errors;
    // A failed fit is committed for its report, but its databases would replace those of the last good one.
    const bool fitted = FIT2_STATE_ENV::get_or_create()->fit_core_place_and_route_completed_successfully;
    // The databases are kept only when all was written, the fit completed and no error was found,
    // and that call then decides the result. After an incomplete fit the commit still succeeds if
    // the writing did, but nothing is kept.
    return written && (!fitted || zexe_found_errors() || ZCU_FRAMEWORK::get_zcu_instance()->keep_written_databases());
}

} // namespace

// Answers through fit2_refuse on failure, so the Tcl caller gets an error beside the posted
// messages. Settings files are read unless the option turns them off.
bool fit2_cmd_create_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (FIT2_ENV::exists())
        return fit2_refuse(interp,
                           "Fitter netlist already exists. Delete the fitter netlist before running this command.");
    const std::shared_ptr<PJC_PROJECT> project = require_project(interp);
    if (!project)
        return false;
    return fit2_create_fitter_netlist(interp, *project, args.get_one_arg_option(FIT2_ARG_PART),
                                      !fit2_is_off(args, FIT2_ARG_READ_SETTINGS_FILES)) ||
           fit2_refuse(interp, "Unable to create the fitter netlist.");
}

bool fit2_cmd_commit_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, true))
        return false;
    // Settings files are written unless the option turns that off.
    const bool committed = commit(!fit2_is_off(args, FIT2_ARG_WRITE_SETTINGS_FILES));
    // Reloaded whatever the outcome, since a failed commit may have written part of the report.
    fit2_reload_fitter_report();
    // The timing expert is told of the change only after a successful commit, and its refusal
    // fails the command too.
    return (committed && fit2_env_get_timing_expert().timing_request_after_change()) ||
           fit2_refuse(interp, "Unable to commit the fitter netlist.");
}

// Asks only for an environment and not for a successfully created netlist, so it can finish a
// deletion that failed earlier.
bool fit2_cmd_delete_fitter_netlist(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (!FIT2_ENV::exists())
        return fit2_refuse(
            interp, "The fitter netlist does not exists. Run \"create_fitter_netlist\" to create the fitter netlist.");
    return fit2_delete_fitter_netlist(interp) || fit2_refuse(interp, "Unable to delete the fitter netlist.");
}

bool fit2_cmd_fit_process_regtest_mode(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, true) || !require_project(interp))
        return false;
    // Outside regression tests the command succeeds without doing anything, but only after the
    // netlist and project checks above have passed.
    if (!tst_is_regtest_mode()) {
        fit2_debug_print("Skipping regtest mode");
        return true;
    }
    fit2_debug_print("Preparing to run regtest mode");
    const CMP_FACADE* facade = fit2_env_get_facade();
    INTERNAL_ASSERT(facade != NULL);
    fit2_regtest_list_options(facade);
    fit2_regtest_dump_atoms(facade);
    return true;
}
