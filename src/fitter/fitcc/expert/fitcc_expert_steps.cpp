// The steps before and after placement and routing. Each puts the family-independent work around a family hook.
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "fitter/fitcc/expert/fitcc_expert.h"
#include "fitter/fitcc/expert/fitcc_regtest_values.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/legality/fitcc_post_fit_legality_op.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/netlist_edits/fitcc_user_atom_dup.h"
#include "fitter/fitcc/regions/fitcc_asd_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/placement/csyn_expert_interface.h"
#include "platform/placement/ftab_usage_records.h"
#include "platform/toolbox/cut_util.h"

namespace {

// One switch for two places: the preparation records the atoms and the post operations verify
// them. Both must test the same switch, or the verification would have no sets to compare with.
constexpr const char* k_dont_touch_check_switch = "amm_run_post_fit_check";
constexpr const char* k_physical_synthesis_library = "fitter_physsyn";

std::string elapsed_time_since(double start)
{
    return gen_format_elapsed_sec(std::max(0.0, gen_get_sec_wallclock() - start));
}

// Returns false in every case, so that a step can trace the cause and give up in one return
// statement.
bool failed(const char* step, const char* cause)
{
    DEBUG_PRINTF("Failed in FITCC_EXPERT::%s", step);
    DEBUG_PRINTF("because %s", cause);
    return false;
}

// Names the atoms that a periphery-only run leaves alone.
bool is_core_atom(const CDB_ATOM_NODE* atom)
{
    return CUT_UTIL::is_logic_or_register(atom) || atom->is_ram() || atom->is_mac_mult() || atom->is_mac_out();
}

// The interface is asserted and not tested, so a caller must first make sure with
// has_physical_synthesis that the library can be loaded.
void run_physical_synthesis(FITCC_ENV* env, const char* bin, CSYN_STEP step)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, bin);
    CSYN_EXPERT_INTERFACE* fsyn_interface = env->get_fsyn_expert();
    INTERNAL_ASSERT(fsyn_interface);
    fsyn_interface->run_step(step);
}

// A developer's switch may ask for a library that the suite does not have; that is the user's error, and the fit fails.
bool has_physical_synthesis(const char* switch_name)
{
    if (thr_drl_load(k_physical_synthesis_library))
        return true;
    EFITCC_FITCC_SWITCH_NEEDS_PHYSICAL_SYNTHESIS.post(switch_name);
    return false;
}

} // namespace

void FITCC_EXPERT::check_and_fix_netlist_for_fitter() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Check and fix netlist");
    FITCC_ENV::get_family_expert()->check_and_fix_netlist();
}

// For the roads that do nothing beside the reading. The wait comes after a failed load too, so no
// reading is left under way when the caller gives up.
bool FITCC_EXPERT::get_information_needed_by_fitter() const
{
    const bool has_information = load_information_needed_by_fitter();
    m_env->get_netlist_reuse_utility()->finish_loading_earlier_routing();
    return has_information;
}

bool FITCC_EXPERT::load_information_needed_by_fitter() const
{
    DEBUG_PRINTF("Loading information needed by the fitter...");
    if (!m_env->get_design()->load_atom_information_which_requires_basic_information_load())
        return failed("get_information_needed_by_fitter()",
                      "m_env->get_design()->load_atom_information_which_requires_basic_information_load()failed");
    DEBUG_PRINTF("Finished loading of information needed by the fitter.");
    return true;
}

// ---- Preparation

bool FITCC_EXPERT::fitter_preparation() const
{
    // Prepares the design for one engine attempt, with less to do in a retry. The outcome is
    // gathered in one chain below, and the closing status, message and record follow whether it
    // succeeded or not.
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_EXPERT::fitter_preparation");
    const double start = gen_get_sec_wallclock();
    // The count goes up in place_and_route_attempt after an engine run that asked for a retry, so
    // it is 0 throughout the first attempt.
    const bool is_retry = m_env->get_num_fitting_attempts() > 0;
    DEBUG_PRINTF("Beginning fitter preparation...");
    m_env->report_fitter_status(0, FITTER_STAGE_PREPARATION);

    const bool has_entered = m_env->get_design()->enter_fitter_preparation_mode();
    if (!is_retry)
        CUT_UTIL::report_migration_io_info();
    // The terms are evaluated in order, and the first false one skips the rest. Steps that all
    // returned true still fail here if an error was posted along the way, and the design then
    // stays in preparation mode.
    const bool is_prepared = has_entered && run_preparation_steps(is_retry) &&
                             MSG_REPORT::get_default_report().get_error_count() == 0 &&
                             finish_preparation("fitter_preparation()");

    // Set to 100 after a failure too, so the progress display does not remain at the start of the
    // stage.
    m_env->report_fitter_status(100, FITTER_STAGE_PREPARATION);
    DEBUG_PRINTF("Finished fitter preparation.");
    IFITCC_FITTER_PREPARATION_END.post(elapsed_time_since(start));
    if (FTAB_UTIL::tv2_enabled())
        FTAB_RAM_USAGE::get_instance()->collect_tv2_data(m_env->get_atom_netlist());
    fitcc_tst_record_status("ZFIT_PREP_STATUS", is_prepared);
    return is_prepared;
}

// A recompile's earlier routing is read beside the steps after the atoms' information, which need none of it, and is
// taken, with what its load tells the user, before the preparation's errors are counted.
bool FITCC_EXPERT::run_preparation_steps(bool is_retry) const
{
    const bool is_prepared = run_preparation_steps_beside_reading(is_retry);
    m_env->get_netlist_reuse_utility()->finish_loading_earlier_routing();
    return is_prepared;
}

// The order is fixed: the atoms' information comes first, then the reusable constraints are
// identified, then the user's duplicates are made, and the family's preparation sees the outcome
// of all that.
bool FITCC_EXPERT::run_preparation_steps_beside_reading(bool is_retry) const
{
    // A retry works with the information that the first attempt loaded, so it does not load it
    // again.
    if (!is_retry && !load_information_needed_by_fitter())
        return failed("fitter_preparation", "this->get_information_needed_by_fitter() failed");
    if (cfg_is_on(k_dont_touch_check_switch))
        record_dont_touch_atoms();
    m_env->get_constraint_reuse_manager()->identify_pre_fitter_constraints_for_potential_reuse();

    // Only the first attempt duplicates logic, because the copies it made are still in the netlist
    // for a retry. A periphery-only run does not duplicate at all.
    if (!is_retry && !m_env->get_cmp()->is_periphery_only() && !FITCC_USER_ATOM_DUP(m_env.get()).work()) {
        DEBUG_PRINTF("Manual Logic Duplication FAILED");
        return false;
    }
    return run_family_preparation(is_retry);
}

// Takes down, before the fit, what verify_dont_touch compares with after it. Without timing
// analysis this is skipped with a trace and is not a failure; the verification tests for the same
// condition.
void FITCC_EXPERT::record_dont_touch_atoms() const
{
    if (!m_env->tdc_is_on()) {
        DEBUG_PRINTF("The AMM post-fit checker will not run because TDC is off.");
        return;
    }
    const FITCC_TDC_UTILITY* tdc_utility = m_env->get_tdc_utility_or_create_if_necessary();
    INTERNAL_ASSERT(tdc_utility);
    // The sets are built from the refreshed data, so the refresh must come first.
    m_env->get_atom_mod_drc()->refresh_if_necessary(tdc_utility);
    m_env->get_atom_mod_drc()->build_dont_touch_verification_sets();
}

// A retry uses a hook of its own, because the first attempt has already been through the full
// preparation. The trace names the hook that failed.
bool FITCC_EXPERT::run_family_preparation(bool is_retry) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_FAMILY_EXPERT::fitter_preparation");
    const FITCC_FAMILY_EXPERT* family = FITCC_ENV::get_family_expert();
    if (is_retry ? family->fitter_retry_preparation() : family->fitter_preparation())
        return true;
    DEBUG_PRINTF("Failed in FITCC_EXPERT::fitter_preparation because family-specific %s failed",
                 is_retry ? "fitter_retry_preparation" : "fitter_preparation");
    return false;
}

// The design leaves preparation mode only here, that is, only on success.
bool FITCC_EXPERT::finish_preparation(const char* step) const
{
    // Invalid locations must stop the preparation before the next step considers placement
    // constraints for reuse.
    if (!CUT_UTIL::validate_location_assignments(m_env->get_chip_db_entry()))
        return failed(step, "CUT_UTIL::validate_location_assignments(m_env->get_chip_db_entry())failed");
    m_env->get_constraint_reuse_manager()->identify_placement_constraints_for_potential_reuse();
    return m_env->get_design()->exit_fitter_preparation_mode();
}

// The counterpart of fitter_preparation for an engineering change. It has no retry case, since its
// road calls the engine at most once.
bool FITCC_EXPERT::eco_fitter_preparation() const
{
    DEBUG_PRINTF("Beginning ECO fitter preparation...");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "ECO fitter preparation");
    const FITCC_ECO* eco = m_env->get_eco();
    INTERNAL_ASSERT(eco->running_eco_is_valid());

    m_env->report_fitter_status(0, FITTER_STAGE_PREPARATION);
    // finish_preparation leaves the preparation mode that run_eco_preparation_steps entered, and
    // is reached only if those steps succeeded.
    const bool is_prepared = run_eco_preparation_steps() && finish_preparation("eco_fitter_preparation()");
    m_env->report_fitter_status(100, FITTER_STAGE_PREPARATION);
    DEBUG_PRINTF("Finished ECO fitter preparation.");
    return is_prepared;
}

// The change is prepared before the atoms' information is loaded, and the family hook runs last,
// in preparation mode. A failed step returns at once and leaves the later ones undone.
bool FITCC_EXPERT::run_eco_preparation_steps() const
{
    constexpr const char* k_step = "eco_fitter_preparation";
    if (!m_env->get_eco()->eco_preparation())
        return failed(k_step, "FITCC_ECO::eco_preparation() failed");
    // The waiting form is used here, so the earlier routing has been read before the preparation
    // goes on.
    if (!get_information_needed_by_fitter())
        return failed(k_step, "get_information_needed_by_fitter() failed");
    if (!m_env->get_design()->enter_fitter_preparation_mode())
        return false;
    m_env->get_constraint_reuse_manager()->identify_pre_fitter_constraints_for_potential_reuse();
    return FITCC_ENV::get_family_expert()->reentrant_fitter_preparation() ||
           failed(k_step, "family-specific preparation failed");
}

// ---- After placement and routing

void FITCC_EXPERT::write_back_fmain_locations_to_atoms() const
{
    // Turns exact location constraints into placements on the device model. It stands in for the
    // engine in runs without placement and routing.
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Write FMain locations back to atoms");
    const FITCC_DESIGN* design = m_env->get_design();
    const bool is_periphery_only = m_env->get_cmp()->is_periphery_only();
    for (const CDB_ATOM_NODE* atom : design->get_atoms_in_id_order()) {
        // A periphery-only run settles just the periphery, so logic, registers, RAM and multiplier
        // atoms keep whatever location they have.
        if (is_periphery_only && is_core_atom(atom))
            continue;
        const int id = atom->get_id();
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(id);
        const FMAIN_LOCKED_CONSTRAINT site = constraint.get_locked_constraint();
        // Only a constraint that names one exact site can be written back. An atom locked to x 3,
        // y 7 and sub-location 2 is placed there; an atom held to a wider area, or not
        // constrained, is passed over.
        if (constraint.has_constraint() && site.is_specified_exactly())
            m_env->get_device()->place_atom_at_sub_location(site.get_x(), site.get_y(), site.get_sub_location(), id);
    }
}

// Finishes a placed and routed design. The family's hook comes first, the steps that may still
// alter or annotate the netlist follow, and the verification of the untouchable atoms comes near
// the end so that it covers their changes.
void FITCC_EXPERT::fitter_post_operations() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_EXPERT::fitter_post_operations");
    const double start = gen_get_sec_wallclock();
    DEBUG_PRINTF("Performing all post place and route operations...");
    fitcc_dump_if_requested(get_env(), {"fitcc_dump_netlist_before_fitter_post_operations", FITCC_DUMP_FORMAT::NETLIST,
                                        ".before_fitter_post_operations"});
    m_env->report_fitter_status(0, FITTER_STAGE_POST_OPERATIONS);
    {
        // The block ends this profile with the hook, so that the steps below are not charged to
        // the family.
        GEN_PROFILER family_profile(PALVOR_MODULE_TAG, "FITCC_FAMILY_EXPERT::fitter_post_operations");
        FITCC_ENV::get_family_expert()->fitter_post_operations();
    }
    m_env->get_design()->set_post_fit_atom_bit_info();
    run_late_physical_synthesis();
    compute_used_power_tiles();
    m_env->get_constraint_reuse_manager()->save_comparison_information();

    // Each of these two utilities is a shared instance that is destroyed once its bitmasks are
    // made. The order within each pair matters, and later steps cannot count on the state it held.
    FITCC_PR_UTILITY::get_instance()->create_pr_bitmasks();
    FITCC_PR_UTILITY::destroy();
    FITCC_ASD_UTILITY::get_instance(false)->commit_asd_bitmasks();
    FITCC_ASD_UTILITY::destroy();

    // Repeats the two conditions under which the sets were recorded during preparation.
    if (cfg_is_on(k_dont_touch_check_switch) && m_env->tdc_is_on()) {
        GEN_PROFILER check_profile(PALVOR_MODULE_TAG, "AMM Post-fit check");
        m_env->get_atom_mod_drc()->verify_dont_touch();
    }
    m_env->report_fitter_status(100, FITTER_STAGE_POST_OPERATIONS);
    IFITCC_FITTER_POST_OPERATION_END.post(elapsed_time_since(start));
}

// Runs the physical synthesis steps that developer switches ask for. In each condition the library
// is tried last, so a run without these switches neither loads it nor posts an error about it.
void FITCC_EXPERT::run_late_physical_synthesis() const
{
    if (cfg_is_on("fsyn_annotate_delays") && has_physical_synthesis("fsyn_annotate_delays"))
        run_physical_synthesis(m_env.get(), "Fsyn annotate delays", CSYN_STEP_ANNOTATE_DELAYS);
    // The two branches ask for the same step, so it runs at most once. The second needs two
    // switches and is looked at only if the first did not run.
    if (cfg_is_on("very_late_fsyn") && has_physical_synthesis("very_late_fsyn"))
        run_physical_synthesis(m_env.get(), "FSyn (Very Late)", CSYN_STEP_VERY_LATE);
    else if (cfg_is_on("fsyn_cobalt_heron_dump_post_route_netlist") && cfg_is_on("fsyn_enable_cobalt_heron") &&
             has_physical_synthesis("fsyn_cobalt_heron_dump_post_route_netlist"))
        run_physical_synthesis(m_env.get(), "FSyn (Very Late)", CSYN_STEP_VERY_LATE);
}

void FITCC_EXPERT::compute_used_power_tiles() const
{
    const CDB_CHIP_DB_ENTRY* chip = m_env->get_chip_db_entry();
    CDB_PWR_TILE_SETTING_INFO* tiles = chip->get_pwr_tile_setting_info();
    // The computation needs both tile data and a routing netlist with nodes; if either is missing,
    // the settings stay as they are.
    if (!tiles->does_tile_data_exist() || !chip->get_re_netlist()->has_nodes())
        return;
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "HSLP compute used power tiles");
    // The chip's tiles are computed first, then the share of each partition, and only then are the
    // settings handed on for reuse.
    tiles->compute_used_tiles(chip);
    m_env->get_netlist_reuse_utility()->compute_per_partition_used_tiles();
    m_env->get_constraint_reuse_manager()->set_pwr_tile_setting_info();
}

// Runs the common legality check and then the family's own, while extra information for a later
// compile is prepared beside them.
void FITCC_EXPERT::fitter_post_check() const
{
    GEN_PROFILER scope(PALVOR_MODULE_TAG, "FITCC_EXPERT::fitter_post_check");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Fitter post check");
    fitcc_dump_if_requested(get_env(), {"fitcc_dump_netlist_before_fitter_post_check", FITCC_DUMP_FORMAT::NETLIST,
                                        ".before_fitter_post_check"});
    DEBUG_PRINTF("Checking the final fit...");
    // This work goes on during the checks, and save_extra_fitter_info picks it up below, so the
    // two calls belong together.
    m_env->get_netlist_reuse_utility()->start_extra_fitter_info_beside();
    fitcc_check_final_fit(m_env.get());
    {
        GEN_PROFILER family_profile(PALVOR_MODULE_TAG, "FITCC_FAMILY_EXPERT::fitter_post_check");
        FITCC_ENV::get_family_expert()->fitter_post_check();
    }
    m_env->get_netlist_reuse_utility()->save_extra_fitter_info();
    DEBUG_PRINTF("Final-fit check passed.");
}

// Called at the end of fit for a failed design too, so these reports must not depend on a complete
// placement.
void FITCC_EXPERT::independent_fitter_post_operations() const
{
    GEN_PROFILER scope(PALVOR_MODULE_TAG, "FITCC_EXPERT::independent_fitter_post_operations");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Independent fitter post operations");
    DEBUG_PRINTF("Performing all independent post place and route operations...");
    // Both reports are made by default; here a switch turns a report off, unlike the dump
    // switches, which turn something on.
    if (!cfg_is_on("disable_io_rule_reporting"))
        FITCC_ENV::get_family_expert()->report_io_rules();
    if (!cfg_is_on("fitcc_disable_tlr_report"))
        m_env->get_design()->report_tlr_constraints();
    // The incremental-compilation section that the fit recorded into goes to the report last.
    ZTK_ZIC_RPT::flush_zic_report();
}
