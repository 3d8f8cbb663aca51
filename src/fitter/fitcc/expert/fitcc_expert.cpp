// The roads of a fitter run and its attempts. The steps around placement and routing are in fitcc_expert_steps.cpp.
#include "fitter/fitcc/expert/fitcc_expert.h"

#include "db/ztk/ztk_postfit_compare.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "fitter/fitcc/expert/fitcc_regtest_values.h"
#include "fitter/fitcc/incremental/fitcc_brackwen.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/reports/fitcc_ignored_assignments_report.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/toolbox/cut_netlist_checks.h"

#include <cinttypes>
#include <optional>

namespace {

// The factory, the run function and the delete function are bound from this one library, so an
// engine is deleted by the library that made it.
constexpr const char* k_engine_library = "fitter_router_api";

using enum FITCC_DUMP_FORMAT;
// For the two netlist formats the third value is a suffix to the output base name: with the base
// name "top" this dump goes to "top.pre_fit_netlist". The constraint and placement dumps below
// give a full file name instead.
constexpr FITCC_DUMP k_pre_fit_dump{"fitcc_dump_pre_fit_netlist", NETLIST, ".pre_fit_netlist"};
constexpr FITCC_DUMP k_fit_entry_atm_dump{"fitcc_dump_fit_entry_atm_netlist", ATM_NETLIST, ".fit_entry.atm",
                                          "Dumping pre-fit entry atom netlist..."};
constexpr FITCC_DUMP k_post_fit_dump{"fitcc_dump_post_fit_netlist", NETLIST, ".post_fit_netlist"};
constexpr FITCC_DUMP k_post_fit_atm_dump{"fitcc_dump_post_fit_atm_netlist", ATM_NETLIST, ".post_fit_netlist.atm",
                                         "Dumping post-fit atom netlist..."};
constexpr FITCC_DUMP k_placement_dump{
    "fitcc_dump_final_placement", PLACEMENT, "fitcc_final_placement.echo",
    "Dumping final placement annotated on atoms to file fitcc_final_placement.echo..."};
constexpr FITCC_DUMP k_final_placement_dump{"fitcc_dump_final_placement_netlist", NETLIST, ".post_place"};
constexpr FITCC_DUMP k_final_placement_atm_dump{"fitcc_dump_final_placement_atm_netlist", ATM_NETLIST,
                                                ".post_place.atm", "Dumping final placement atom netlist..."};
constexpr FITCC_DUMP k_post_fit_prep_dump{"fitcc_dump_post_fit_prep_netlist", NETLIST, ".post_fit_prep"};
constexpr FITCC_DUMP k_post_fit_prep_atm_dump{"fitcc_dump_post_fit_prep_atm_netlist", ATM_NETLIST, ".post_fit_prep.atm",
                                              "Dumping post-fit preparation atom netlist..."};
constexpr FITCC_DUMP k_pre_fit_constraints_dump{"fitcc_dump_pre_fit_user_location_constraints", USER_CONSTRAINTS,
                                                "fitcc_pre_fit_user_location_constraints.echo",
                                                "Dumping pre-fit user location constraints..."};
constexpr FITCC_DUMP k_post_check_constraints_dump{"fitcc_dump_post_check_location_constraints", USER_CONSTRAINTS,
                                                   "fitcc_post_check_location_constraints.echo",
                                                   "Dumping pre-fit user location constraints..."};

// Counts what is in the whole default report, so an error posted by an earlier step counts as much
// as one from the step just finished.
bool errors_were_posted()
{
    return MSG_REPORT::get_default_report().get_error_count() > 0;
}

// Whole seconds, cut and not rounded: 12.9 seconds are given as 12.
long seconds_since(double start)
{
    return static_cast<long>(gen_get_sec_wallclock() - start);
}

// Passes the result on, and traces a failure.
bool traced(bool result, const char* step)
{
    if (!result) {
        DEBUG_PRINTF("Failed in FITCC_EXPERT::invoke_fitter() because");
        DEBUG_PRINTF("%s", step);
    }
    return result;
}

} // namespace

// Times the fitter's own work before and after the engine's.
class FITCC_EXPERT::PHASE_CLOCK {
public:
    // The prefit time starts with the construction, so the clock must be built before the work it
    // is to measure.
    PHASE_CLOCK() { open("Prefit"); }

    // Ends the time before the engine. In a retry m_start is the moment the previous engine run
    // was left, so the traced figure covers only the new preparation, and the profiler books that
    // preparation under "Postfit".
    void enter_engine()
    {
        m_bin.reset();
        m_reached_engine = true;
        DEBUG_PRINTF("Spent %ld seconds in FITCC before VPR", seconds_since(m_start));
    }
    void leave_engine() { open("Postfit"); }
    // Closes the bin that is still open. The second figure is traced only if enter_engine was
    // called; a run that took another road or skipped fitting has no such moment to count from.
    void finish()
    {
        m_bin.reset();
        if (m_reached_engine)
            DEBUG_PRINTF("Spent %ld seconds in FITCC after VPR", seconds_since(m_start));
    }

private:
    void open(const char* name)
    {
        // emplace destroys a profiler that is still held before it makes the new one, so two
        // phases are not open at once.
        m_bin.emplace(PALVOR_MODULE_TAG, name);
        m_start = gen_get_sec_wallclock();
    }

    std::optional<GEN_PROFILER> m_bin;
    double m_start = 0;
    bool m_reached_engine = false;
};

FITCC_EXPERT::FITCC_EXPERT(CMP_FACADE* cmp, int chip_index) : m_env(std::make_unique<FITCC_ENV>(cmp, chip_index)) {}

FITCC_EXPERT::~FITCC_EXPERT() = default;

// Wraps the fit in what must happen in every run: the entry checks before it, and the report and
// cleanup after it. A failed fit does not return early, so the cleanup is reached either way.
bool FITCC_EXPERT::invoke_fitter()
{
    DEBUG_PRINTF("Starting FITCC flow...");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC Invoke Fitter");
    // Later steps call the family expert without testing it, so its absence is caught here, before
    // any work is done.
    INTERNAL_ASSERT(FITCC_ENV::get_family_expert() != nullptr);
    PHASE_CLOCK clock;

    DEBUG_PRINTF("Initial fitcc netlist cookie: %" PRIu64, m_env->get_design()->get_cookie());
    fitcc_dump_if_requested(get_env(), k_pre_fit_dump);
    fitcc_dump_if_requested(get_env(), k_fit_entry_atm_dump);
    check_boundary_ports();
    // Posted before the error count is read below, so that an error raised here can keep the fit
    // from starting.
    if (cfg_is_on("reduce_stochastic_noise") || cfg_is_on("reduce_stochastic_noise_for_kelsor"))
        EFITCC_FITCC_REDUCE_STOCHASTIC_NOISE_IS_ONLY_FOR_LINUX.post();

    // Errors already in the report skip the fit altogether. The run then counts as failed and
    // still goes through the report and the cleanup.
    const bool fits = !errors_were_posted() && fit(&clock);

    report_success_or_failure(fits);
    fitter_post_cleanup();
    clock.finish();
    DEBUG_PRINTF("Finished FITCC flow.");
    return fits;
}

// Repairs and checks the netlist, takes one of three roads, and then does the closing work that
// does not depend on the road. Apart from the port check, the closing steps run after a failure
// too.
bool FITCC_EXPERT::fit(PHASE_CLOCK* clock) const
{
    check_and_fix_netlist_for_fitter();
    INTERNAL_ASSERT_TEXT(cut_sanity_check_latch_info(m_env->get_atom_netlist()),
                         "Circuit has insane latches at the beginning of the fitter");
    check_boundary_ports();

    // The order decides when more than one applies: an engineering change wins over an I/O smart
    // recompile, and the normal road is what remains. Only the normal road uses the clock.
    const bool fits = m_env->get_eco()->is_eco_compile() ? take_eco_road()
                      : m_env->is_io_smart_recompile()   ? take_io_smart_recompile_road()
                                                         : take_normal_road(clock);

    fitcc_dump_if_requested(get_env(), k_post_fit_dump);
    fitcc_dump_if_requested(get_env(), k_post_fit_atm_dump);
    // A road that failed may have stopped between two steps, so the ports are held to the check
    // only after a fit.
    if (fits)
        check_boundary_ports();
    if (cfg_is_on("zic_post_fit_preservation_checks") && m_env->get_boundary_port_manager()) {
        // The result is the report's: each preserved atom that changed is a row of its table.
        ZTK_POSTFIT_COMPARE_UTIL comparison(m_env->get_cmp(), m_env->get_boundary_port_manager(),
                                            m_env->get_atom_netlist());
        comparison.compare_postfit_netlist_to_disk();
    }

    m_env->get_design()->get_ignored_assignments_report()->flush(fits);
    independent_fitter_post_operations();
    return fits;
}

// ---- The normal road

bool FITCC_EXPERT::take_normal_road(PHASE_CLOCK* clock) const
{
    // Ends on a fit or on a failure that asks for no retry; there is no count of attempts here.
    for (;;) {
        // Must start as false in each pass: an attempt whose preparation fails returns before
        // place_and_route has set it.
        bool retry = false;
        if (run_attempt(clock, &retry))
            return true;
        if (!retry)
            return false;
        DEBUG_PRINTF("Retrying fitting");
    }
}

// One pass through preparation, engine and post operations. The facade's modes cut parts out of
// it, and each cut is made where the part would begin. A false result ends the run unless *retry
// is set with it.
bool FITCC_EXPERT::run_attempt(PHASE_CLOCK* clock, bool* retry) const
{
    const CMP_FACADE* cmp = m_env->get_cmp();
    // When fitting is skipped there is nothing to prepare, and the attempt counts as prepared.
    const bool is_prepared = cmp->skips_fitting() || prepare_attempt();
    // Without placement and routing the locations can only come from the constraints. They are
    // written to the atoms even if the preparation failed, but the result is still the
    // preparation's. The dumps, the post operations and the saving below are left out.
    if (cmp->is_no_place_and_route()) {
        write_back_fmain_locations_to_atoms();
        return is_prepared;
    }
    // A run that skips fitting passes this test without an engine call and goes on to the post
    // operations with the netlist it was given.
    if (!cmp->skips_fitting() && !place_and_route_attempt(is_prepared, clock, retry))
        return false;

    // An early timing estimate leaves out the dumps, the port check and the post operations, but
    // still saves the results below.
    if (!cmp->is_early_timing_estimate()) {
        fitcc_dump_if_requested(get_env(), k_placement_dump);
        fitcc_dump_if_requested(get_env(), k_final_placement_dump);
        fitcc_dump_if_requested(get_env(), k_final_placement_atm_dump);
        check_boundary_ports();
        if (!cmp->skips_post_operations())
            post_operations_and_check();
    }
    save_brackwen_results();
    return true;
}

bool FITCC_EXPERT::prepare_attempt() const
{
    const bool is_prepared = traced(fitter_preparation(), "FITCC_EXPERT::fitter_preparation() failed");

    // The constraints are saved after a failure too: that is when the user wants to look at them.
    const FITCC_DESIGN* design = m_env->get_design();
    design->write_user_location_constraints_to_db();
    m_env->get_atom_mod_drc()->write_cached_atom_mod_info(nullptr);
    DEBUG_PRINTF("Final fitcc prefit netlist cookie: %" PRIu64, design->get_cookie());
    fitcc_dump_if_requested(get_env(), k_post_fit_prep_dump);
    fitcc_dump_if_requested(get_env(), k_post_fit_prep_atm_dump);
    fitcc_dump_if_requested(get_env(), k_pre_fit_constraints_dump);
    // The ports are checked only after success, while the dumps above are made in either case.
    if (is_prepared)
        check_boundary_ports();
    return is_prepared;
}

// Surrounds the engine with the handling of the locked nodes and of the routing constraints. The
// steps after the engine also run when it was never called, because the steps before it may have
// hidden nodes or saved constraints that have to be settled.
bool FITCC_EXPERT::place_and_route_attempt(bool is_prepared, PHASE_CLOCK* clock, bool* retry) const
{
    FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
    if (is_prepared) {
        // Undone by show_locked_nodes at the end, which is called whatever happens in between.
        if (incremental->is_empty_flow_enabled())
            incremental->hide_locked_nodes(nullptr);
        // Routing constraints that the settings name and that cannot be read end the attempt; they have been named,
        // and so has the copy of an earlier attempt's constraints that its router let go. The engine completes the
        // constraints once it has placed, where their filter pass may go on beside the placement.
        constexpr bool k_engine_completes_constraints = true;
        is_prepared = incremental->create_postfit_rcf(k_engine_completes_constraints) &&
                      incremental->restore_rcf_released_by_router();
        // Also reached when one of the two calls above failed; finish_rcf_for_retry below is its
        // counterpart.
        incremental->save_rcf_for_retry_and_trim_for_engine();
    }

    // Called even if the attempt is not prepared, so that it pairs with leave_engine and the
    // traced times stay meaningful.
    clock->enter_engine();
    // If the attempt is not prepared, the engine is not called and *retry keeps the false that the
    // caller gave it.
    const bool fits = is_prepared && traced(place_and_route(retry), "FITCC_EXPERT::place_and_route() failed");
    // The engine completed the constraints once it had placed, and the router waited for the copy for a retry where it
    // read the set, whose nets it then let go to be freed beside the routing; an engine that never placed or routed did
    // none of that.
    incremental->complete_rcf_for_engine();
    incremental->finish_rcf_for_retry();
    incremental->finish_rcf_release();
    // The next fitter_preparation takes a count above 0 as a retry. With the count left at 0 it
    // would load the atoms' information and duplicate logic a second time.
    if (*retry)
        m_env->increment_num_fitting_attempts();
    // It is told both results, since a failed attempt that will be repeated is not the same as a
    // final failure.
    incremental->show_locked_nodes(fits, *retry);
    clock->leave_engine();
    return fits;
}

// Shared by the normal road and the engineering change road. The check has its own setting, so the
// operations can run without it.
void FITCC_EXPERT::post_operations_and_check() const
{
    fitter_post_operations();
    if (!m_env->get_cmp()->skips_post_check())
        fitter_post_check();
}

void FITCC_EXPERT::save_brackwen_results() const
{
    FITCC_BRACKWEN* brackwen = m_env->get_brackwen();
    // Done whether or not the results are to be saved, and before saving, so that the saved
    // information is written after the flags have been updated.
    brackwen->update_oterm_hdb_instance_tappable_flags();
    if (brackwen->is_save_to_database())
        brackwen->save_brackwen_required_info();
}

// ---- The engine

bool FITCC_EXPERT::place_and_route(bool* retry) const
{
    // Runs the engine once and turns its status into two answers: the return value says whether
    // the design fits, and *retry whether another attempt is worthwhile. The two are never true
    // together.
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_EXPERT::place_and_route");
    *retry = false;
    DEBUG_PRINTF("Starting placement and routing...");
    if (cfg_is_on("fitcc_destroy_softlocks_before_vpr", true))
        m_env->get_design()->destroy_all_softlocked_constraints(false);

    const FITCC_ECO* eco = m_env->get_eco();
    // Both conditions are needed: outside an engineering change the skip setting is not even asked
    // for.
    const bool skips_engine = eco->is_eco_compile() && eco->eco_skip_vpr();
    if (skips_engine)
        IFITCC_FITCC_ECO_SKIP_VPR_ON.post();

    bool fits = false;
    // A skipped engine counts as a success, so the post operations follow as after a real run.
    switch (const VPR_RESULT result = skips_engine ? VPR_SUCCESS : run_vpr()) {
    case VPR_SUCCESS:
    case VPR_SUCCESS_WITH_WARNINGS: fits = true; break;
    // The attempt still counts as failed; only *retry tells the caller to go round again. This
    // request is granted without further conditions.
    case VPR_RETRY_PACKED_TIGHTER:
        *retry = true;
        DEBUG_PRINTF("FITCC_EXPERT::place_and_route() failed");
        DEBUG_PRINTF("Retrying with tighter LUT/Reg packings");
        break;
    // Granting or refusing decides only about the next attempt; this one has failed either way.
    case VPR_RETRY_WITHOUT_EARLY_FSYN: *retry = may_retry_without_early_fsyn(); break;
    case VPR_FAILURE:
        DEBUG_PRINTF("Failed in FITCC_EXPERT::place_and_route() because");
        DEBUG_PRINTF("run_vpr() failed");
        break;
    // The engine returns a plain int that run_vpr casts, so a value outside the enumeration, such
    // as 7, can arrive here.
    default:
        DEBUG_PRINTF("Unknown status code %d returned from VPR.", result);
        INTERNAL_ERROR("Unknown status code in FITCC_EXPERT::place_and_route.");
    }

    DEBUG_PRINTF("Finished placement and routing.");
    // Recorded once for each engine attempt, so a retried run records a status more than once.
    fitcc_tst_record_status("ZFIT_VPR_STATUS", fits);
    return fits;
}

// Decides whether a failed attempt may be repeated without the early physical synthesis. It
// refuses in two cases, a migration family with replay on and errors already posted, and traces
// the reason for each.
bool FITCC_EXPERT::may_retry_without_early_fsyn() const
{
    // Both devices of a migration pair must get the same physical synthesis, so neither can go without it.
    const DEV_FAMILY_ENUM family = m_env->get_base_family_code();
    // The option may be absent, so the pointer is tested before its value is read.
    const auto* replay_check = HDB_STRING_OPTION::get_string_option(m_env->get_cap(), ACF_MIGRATION_REPLAY_CHECK);
    // Only an explicit "OFF" turns the replay off. If the option is missing, replay_check is null,
    // replay_is_off is false, and a design of either family below is refused the retry.
    const bool replay_is_off = replay_check && replay_check->get_value() == "OFF";
    if (!replay_is_off && (family == DEV_FAMILY_LOWBECK || family == DEV_FAMILY_MERROW)) {
        const char* fitted = "Halvern II";
        const char* recorded = "Castline II";
        // The names start out right for DEV_FAMILY_LOWBECK. For DEV_FAMILY_MERROW they change
        // places, so the message names "Castline II" as fitted and "Halvern II" as recorded.
        if (family == DEV_FAMILY_MERROW)
            std::swap(fitted, recorded);
        EFITCC_NO_FIT_CAUSED_BY_STORED_FSYN_LOG_OPERATIONS.post(fitted, recorded);
        DEBUG_PRINTF("VPR has failed after reproducing log operations on a migration flow");
        return false;
    }
    // A retry would be wasted: fitter_preparation demands an error count of 0, and the errors
    // posted so far would still be counted.
    if (errors_were_posted()) {
        DEBUG_PRINTF("FITCC_EXPERT::place_an_route() failed");
        DEBUG_PRINTF("Can't retry without Early FSYN because error message was issued");
        return false;
    }
    DEBUG_PRINTF("FITCC_EXPERT::place_and_route() failed");
    DEBUG_PRINTF("Retrying without Early FSYN");
    return true;
}

// Virtual, so a derived driver can put something else in place of the engine while place_and_route
// keeps handling the status.
VPR_RESULT FITCC_EXPERT::run_vpr() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "run_vpr");
    DEBUG_PRINTF("***** FITCC_EXPERT is dynamically loading FITAPI *****");
    const auto create_engine = DRL_BIND(k_engine_library, fitapi_fitcc_factory);
    // The engine is owned here together with the library's own delete function, so it is released
    // when this function is left, by whatever way. The plain delete operator would not do, since
    // FITAPI is only declared in the engine's interface.
    const std::unique_ptr<FITAPI, decltype(&fitapi_delete_fitapi)> fit_api(
        create_engine(m_env.get()), DRL_BIND(k_engine_library, fitapi_delete_fitapi));
    INTERNAL_ASSERT(fit_api != 0);
    // The run function takes no engine, so it depends on the one created above being alive. The
    // status is read before fit_api is destroyed at the end of the function.
    return static_cast<VPR_RESULT>(DRL_BIND(k_engine_library, fitapi_run_vpr)());
}

// ---- I/O smart recompile

bool FITCC_EXPERT::take_io_smart_recompile_road() const
{
    const bool fits = traced(io_smart_recompile(), "FITCC_EXPERT::io_smart_recompile() failed");
    if (!fits) {
        DEBUG_PRINTF("********************************************");
        DEBUG_PRINTF("* I/O Smart Recompile Failed\t\t\t   *");
        DEBUG_PRINTF("********************************************");
    }
    // Made after a failure too, when the constraints are of the most interest.
    fitcc_dump_if_requested(get_env(), k_post_check_constraints_dump);
    return fits;
}

// Lets the family place the changed I/O on top of an existing result, without calling this
// driver's engine step. Success needs the information loaded, preparation mode entered, the family
// hook passed and the mode left again.
bool FITCC_EXPERT::io_smart_recompile() const
{
    DEBUG_PRINTF("Beginning io smart recompile...");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "I/O smart recompile");
    FITCC_DESIGN* design = m_env->get_design();

    // This form also waits for the earlier routing, so its reading is over before the family hook
    // starts.
    bool succeeded = get_information_needed_by_fitter();
    if (succeeded) {
        succeeded = design->enter_fitter_preparation_mode();
        if (succeeded && !FITCC_ENV::get_family_expert()->io_smart_recompile()) {
            DEBUG_PRINTF(
                "Failed in FITCC_EXPERT::io_smart_recompile because family-specific io_smart_recompile failed");
            succeeded = false;
        }
        // The mode is left even when entering it or the family hook failed. &= makes the call in
        // every case and keeps an earlier false, whereas && would skip the call after a failure.
        succeeded &= design->exit_fitter_preparation_mode();
    } else {
        DEBUG_PRINTF("Failed in FITCC_EXPERT::io_smart_recompile");
        DEBUG_PRINTF("because this->get_information_needed_by_fitter() failed");
    }

    // A full fit may follow, which must not find the constraints of the old placement.
    if (!succeeded)
        design->load_basic_atom_information();
    DEBUG_PRINTF("Finished io_smart_recompile.");
    return succeeded;
}

// ---- Engineering change

bool FITCC_EXPERT::take_eco_road() const
{
    const bool fits =
        traced(invoke_fitter_for_fitter_eco_compile(), "FITCC_EXPERT::invoke_fitter_for_fitter_eco_compile() failed");
    // Without placement and routing there are no new results to save, and the same holds after a
    // failure.
    if (fits && !m_env->get_cmp()->is_no_place_and_route())
        save_brackwen_results();
    return fits;
}

// Prepares the change and then makes a single engine attempt. If there are no changes to process,
// or placement and routing are turned off, the result is that of the preparation alone.
bool FITCC_EXPERT::invoke_fitter_for_fitter_eco_compile() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC Invoke Fitter for Eco Compile");
    double start = gen_get_sec_wallclock();
    DEBUG_PRINTF("--------------------------------------------");
    DEBUG_PRINTF("Fitter ECO flow - re-using previous netlists");
    DEBUG_PRINTF("--------------------------------------------");
    bool fits = traced(eco_fitter_preparation(), "FITCC_EXPERT::eco_fitter_preparation() failed");

    // Asked only after the preparation, which is where the changes are worked through, and asked
    // even if the preparation failed.
    const bool has_changes = m_env->get_eco()->continue_processing_ecos();
    if (has_changes) {
        fitcc_dump_if_requested(get_env(), k_post_fit_prep_dump);
        fitcc_dump_if_requested(get_env(), k_pre_fit_constraints_dump);
    } else {
        DEBUG_PRINTF("Fitter ECO: but no ECO changes to process.");
    }

    if (has_changes && !m_env->get_cmp()->is_no_place_and_route()) {
        DEBUG_PRINTF("Spent %ld seconds in FITCC before VPR", seconds_since(start));
        if (fits) {
            // This road has no loop, so an engine that asks for a retry ends it as a failure.
            bool ignored_retry = false;
            fits = place_and_route(&ignored_retry);
            // Restarts the count, so that the last trace covers only the work after the engine. If
            // the engine was not called, that trace counts from the beginning of the road.
            start = gen_get_sec_wallclock();
            if (fits) {
                fitcc_dump_if_requested(get_env(), k_placement_dump);
                post_operations_and_check();
            } else {
                DEBUG_PRINTF("Failed in FITCC_EXPERT::invoke_fitter_for_fitter_eco_compile()");
                DEBUG_PRINTF("because FITCC_EXPERT::place_and_route() failed");
            }
        }
    }
    DEBUG_PRINTF("Spent %ld seconds in FITCC after VPR", seconds_since(start));
    return fits;
}

// ---- The end of every run

void FITCC_EXPERT::report_success_or_failure(bool fits) const
{
    // Tells the user the outcome. A fit gives only a debug message, while a failure is also marked
    // on the facade, where code outside the driver can see it.
    FITCC_MSGR msgr(m_env.get());
    if (!fits)
        m_env->get_cmp()->set_fit_failed(true);
    msgr.add_msg(fits ? fitcc_msg_debug("It Fits!!") : EFITCC_FITCC_FAIL());
    msgr.post();
    // A second message for a failed run that reused earlier constraints, since that reuse may bear
    // on the failure.
    if (!fits && m_env->get_constraint_reuse_manager()->is_incremental_reuse_enabled())
        EFITCC_FITCC_IWAP_FIT_FAILED.post();
}

void FITCC_EXPERT::fitter_post_cleanup() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Fitter post cleanup");
    DEBUG_PRINTF("Deleting all memory required to exist until the end of the fitter...");
    FITCC_ENV::get_family_expert()->fitter_post_cleanup();
}

// Called at several points of the run to narrow down which step damaged the partition ports.
// Without the debug switch, or without partitions, it does nothing. A damaged port ends in an
// assertion and not in a result, so the callers have nothing to test.
void FITCC_EXPERT::check_boundary_ports() const
{
    const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    if (cfg_is_on("zid_debug_ini") && partitions)
        INTERNAL_ASSERT_TEXT(partitions->check_bp_info(), "bp_manager->check_bp_info()");
}
