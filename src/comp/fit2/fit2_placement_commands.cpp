// Placing the periphery, and then the core.

#include "comp/fit2/fit2_back_ends.h"
#include "comp/fit2/fit2_commands.h"
#include "comp/fit2/fit2_env.h"
#include "comp/fit2/fit2_msgs.h"
#include "platform/base/environment.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/tcl/tcl_glue.h"

namespace {

// PERIPHERY_PLACEMENT gives this text in two places: in run() when an earlier attempt left no
// initialised back end, and in check_mode() when the back end is there but placement was already
// tried.
constexpr const char* k_periphery_was_attempted =
    "The fitter has previously attempted to run the periphery fitter but this version of Palvor does not support "
    "running the operation mode than once in the same TCL shell.";
constexpr const char* k_core_was_attempted =
    "The fitter has previously attempted to run the core place and route but this version of Palvor does not support "
    "running the operation mode than once in the same TCL shell.";

// One call of fit_place_periphery.
class PERIPHERY_PLACEMENT {
public:
    PERIPHERY_PLACEMENT(Tcl_Interp* interp, int mode) : m_interp(interp), m_mode(mode) {}

    bool run()
    {
        const bool may_change = fit2_env_get_timing_expert().timing_request_before_change();
        // A failed load is not tried again: the command marks the attempt afterwards, so the next
        // call finds back_end_initialized false and fit_place_periphery_attempted true and is
        // refused here.
        if (!m_state.back_end_initialized && m_state.fit_place_periphery_attempted)
            return fit2_refuse(m_interp, k_periphery_was_attempted);
        // The short circuit keeps the back end from being loaded once the analyser has declined,
        // and the mode is checked with the back end already loaded.
        if (!may_change || !load_back_end() || !check_mode())
            return false;
        const bool placed = m_mode == FIT2_VALUE_INTERACTIVE        ? start_interactive()
                            : m_mode == FIT2_VALUE_COMMIT_PLACEMENT ? commit_interactive()
                                                                    : place();
        fit2_reload_fitter_report();
        return placed && fit2_env_get_timing_expert().timing_request_after_change();
    }

private:
    bool load_back_end()
    {
        if (!m_state.back_end_initialized) {
            m_state.back_end_initialized = fit2_run_steps(m_interp, m_back_end.load);
            m_state.back_end_loaded = true;
        }
        return m_state.back_end_initialized;
    }

    bool check_mode() const
    {
        // The commit has to be handled before the test of fit_place_periphery_attempted, since the
        // interactive start that it finishes has already set that flag.
        if (m_mode == FIT2_VALUE_COMMIT_PLACEMENT)
            return fit2_check_fit_place_periphery_in_interactive_mode(m_interp, true) &&
                   fit2_check_all_periph_cells_placed(m_interp, true);
        if (m_mode == FIT2_VALUE_INTERACTIVE && m_state.fit_place_periphery_in_interactive_mode)
            return fit2_refuse(m_interp, "The fitter is already in interactive mode of the periphery placer.");
        // A first interactive start also ends up here, so it is refused after an earlier plain
        // placement, failed or not.
        return !m_state.fit_place_periphery_attempted || fit2_refuse(m_interp, k_periphery_was_attempted);
    }

    bool place()
    {
        m_state.fit_place_periphery_running = true;
        const bool placed = fit2_run_steps(m_interp, m_back_end.place_periphery);
        m_state.fit_place_periphery_running = false;
        m_state.fit_place_periphery_completed_successfully = placed;
        return placed;
    }

    bool start_interactive()
    {
        // The flag goes up before the steps run, so code reached from them already sees
        // interactive mode; a failed start takes it back below.
        m_state.fit_place_periphery_in_interactive_mode = true;
        const bool started = fit2_run_steps(m_interp, m_back_end.start_interactive);
        if (started)
            fit2_post_message(IFIT2_SUCCESSFULLY_ENTERED_INTERACTIVE_PERIPHERY_MODE(
                gen_format_elapsed_sec(gen_get_sec_wallclock() - m_start_time)));
        m_state.fit_place_periphery_in_interactive_mode = started;
        // Nothing is committed yet, so the core stage, which checks for a completed periphery
        // placement, stays closed until the commit succeeds.
        m_state.fit_place_periphery_completed_successfully = false;
        return started;
    }

    bool commit_interactive()
    {
        const bool placed = fit2_run_steps(m_interp, m_back_end.commit_interactive);
        if (!m_back_end.unloads_periphery_placer)
            fit2_debug_print("The periphery placer cannot be unloaded at the end of periphery placement");
        m_state.fit_place_periphery_in_interactive_mode = false;
        m_state.fit_place_periphery_completed_successfully = placed;
        return placed;
    }

    Tcl_Interp* m_interp;
    int m_mode;
    // Taken when the object is made, so the reported time includes loading the back end.
    double m_start_time = gen_get_sec_wallclock();
    FIT2_STATE_ENV& m_state = *FIT2_STATE_ENV::get_or_create();
    const FIT2_BACK_END& m_back_end = fit2_get_back_end();
};

} // namespace

bool fit2_cmd_fit_place_periphery(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, true))
        return false;
    const bool succeeded = PERIPHERY_PLACEMENT(interp, args.get_enum_arg_option(FIT2_ARG_MODE)).run();
    // Set after run(), which reads the old value; setting it earlier would make the first call
    // refuse itself. A call stopped by the netlist check above does not count as an attempt.
    FIT2_STATE_ENV::get_or_create()->fit_place_periphery_attempted = true;
    if (!succeeded && !*Tcl_GetStringResult(interp))
        fit2_refuse(interp, "An error occurred during periphery placement");
    return succeeded;
}

bool fit2_cmd_fit_core_place_and_route(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, true) ||
        !fit2_check_fit_place_periphery_completed_successfully(interp, true) ||
        !fit2_check_all_periph_cells_placed(interp, true))
        return false;
    FIT2_STATE_ENV& state = *FIT2_STATE_ENV::get_or_create();
    // One attempt is allowed, whatever its outcome; calls that failed the checks above have not
    // used it up.
    if (state.fit_core_place_and_route_attempted)
        return fit2_refuse(interp, k_core_was_attempted);

    const FIT2_TIMING_EXPERT& timing = fit2_env_get_timing_expert();
    const char* command = fit2_get_back_end().place_core;
    // An analyser that declines leaves fitted false without the command being run, yet the attempt
    // still counts.
    const bool fitted = timing.timing_request_before_change() && ktcl_run_internal_tcl_cmd(interp, command, true);
    fit2_reload_fitter_report();
    state.fit_core_place_and_route_attempted = true;
    state.fit_core_place_and_route_completed_successfully = fitted && timing.timing_request_after_change();
    return state.fit_core_place_and_route_completed_successfully;
}
