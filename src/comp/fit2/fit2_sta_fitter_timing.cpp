// Having the back end build and drop a timing netlist.

#include "comp/fit2/fit2_back_ends.h"
#include "comp/fit2/fit2_commands.h"
#include "comp/fit2/fit2_env.h"
#include "comp/fit2/fit2_msgs.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/tcl/tcl_glue.h"

#include <fmt/format.h>

namespace {

// Values are forwarded by their own names, so no text of the user's reaches the script.
std::string forward_options(const KTCL_ARGS& args)
{
    // The words begin with a space because they are appended directly to the back end's command
    // text.
    constexpr std::pair<FIT2_AUTO_ARGUMENT_ENUM, const char*> switches[] = {
        {FIT2_ARG_SKIP_DELAY_ANNOTATION, " -skip_delay_annotation"},
        {FIT2_ARG_FORCE_POST_MAP_ROUTING, " -force_most_map_routing"}, // so the back ends spell it
        {FIT2_ARG_FORCE_TIMING_NETLIST_CREATION, " -force_timing_netlist_creation"},
        {FIT2_ARG_FORCE_TDB_NETLIST_BUILDS_FROM_SCRATCH, " -force_tdb_netlist_builds_from_scratch"}};
    std::string text;
    for (const auto& [option, word] : switches)
        if (args.get_no_arg_option(option))
            text += word;
    // A value of 0 adds nothing to the text. A call with mode slow and no other option yields "
    // -mode slow".
    for (FIT2_AUTO_ARGUMENT_ENUM option : {FIT2_ARG_REQUEST_TYPE, FIT2_ARG_INVOKE_MODE, FIT2_ARG_MODE})
        if (const int value = args.get_enum_arg_option(option))
            text +=
                fmt::format(" -{} {}", fit2_auto_argument_enum_to_name(option), fit2_auto_value_enum_to_name(value));
    return text;
}

// The command is chosen by a pointer to a member of FIT2_BACK_END, so creating and deleting share
// the same checks; deleting passes empty options.
bool run_timing_command(Tcl_Interp* interp, const char* FIT2_BACK_END::*command, const std::string& options)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, true) ||
        !fit2_check_fit_place_periphery_completed_successfully(interp, true))
        return false;
    // A netlist that passed the checks above must have a chip entry, so its absence is an internal
    // error and not a message to the user.
    const CDB_CHIP_DB_ENTRY* chip_entry = fit2_env_get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    // The analyser is asked before the command runs; if it declines, the back end is not called.
    return fit2_env_get_timing_expert().timing_request_after_change() &&
           ktcl_run_internal_tcl_cmd(interp, fit2_get_back_end().*command + options, true);
}

} // namespace

bool fit2_cmd_fit_create_timing_netlist(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    // The clock starts before the checks and the back end's command, so both are in the reported
    // time, which is given to two decimals: 3.14159 seconds is shown as 3.14.
    const double start_time = gen_get_sec_wallclock();
    if (!run_timing_command(interp, &FIT2_BACK_END::create_timing_netlist, forward_options(args)))
        return false;
    fit2_post_message(
        IFIT2_SUCCESSFULLY_CREATED_TIMING_NETLIST(fmt::format("{:.2f}", gen_get_sec_wallclock() - start_time)));
    return true;
}

bool fit2_cmd_fit_delete_timing_netlist(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (!run_timing_command(interp, &FIT2_BACK_END::delete_timing_netlist, {}))
        return false;
    fit2_post_message(IFIT2_SUCCESSFULLY_DELETED_TIMING_NETLIST());
    return true;
}
