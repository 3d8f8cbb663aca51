// The middle of the run: design partitions, part selection, and the outcome of the fitter stage.

#include "comp/fit_common/fit_partitions.h"
#include "comp/pks/pks_main.h"
#include "comp/pks/pks_migration.h"
#include "comp/rpt/rpt_manager.h"
#include "comp/zfit/zfit_msgs.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/report/rdb_report.h"
#include "platform/tcl/tcl_glue.h"

namespace {

// Where part selection ends and the fitter begins, in per cent of the run.
constexpr int k_fitter_progress_start = 10;

// Posts one error at most. A family that supports ECO is turned away first, so the trait tests see
// only the others. Among those, a family without renamed routing ports passes even if it lacks the
// Brackwen-support trait.
bool check_brackwen_family(DEV_FAMILY_ENUM family)
{
    const DEV_FAMILY_MANAGER families;
    if (zfit_family_supports_eco(family))
        EZFIT_LEGACY_FLOW_BRACKWEN_ON_ECO_FAMILY.post();
    else if (families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_RENAMED_ROUTING_PORTS) &&
             !families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT))
        EZFIT_LEGACY_FLOW_NO_BRACKWEN_NO_ECO_FAMILY.post();
    else
        return true;
    return false;
}

// The type of the database that the run's netlist was loaded from.
const char* get_loaded_database_type(const ZFIT_FRAMEWORK& framework)
{
    // Tested first, so a run that starts from the last compile counts as DBM_TYPE_CMP even when
    // m_post_operations_only is set as well.
    if (zfit_reuses_fitted_netlist(framework) || framework.m_io_smart_recompile)
        return DBM_TYPE_CMP;
    return framework.m_post_operations_only ? DBM_TYPE_FITTER_POST_OPERATIONS : DBM_TYPE_MAP;
}

// Fails in two cases only, both for a netlist from DBM_TYPE_MAP: its partitions could not be
// preserved, or it has no boundary data and the run is not a check of the I/Os.
bool set_up_partitions(ZFIT_FRAMEWORK& framework, CMP_FACADE& facade)
{
    const char* type = get_loaded_database_type(framework);
    if (fit_load_partition_boundaries(framework.m_bp_manager, facade, type)) {
        const auto& levels = framework.m_partition_preserves;
        // Levels are applied only to a netlist from DBM_TYPE_MAP; for the other types, loading the
        // boundaries is enough. A null map tells the callee that no option has overridden a level.
        return type != DBM_TYPE_MAP ||
               fit_preserve_partitions(*framework.m_bp_manager, facade, framework.m_read_settings_files,
                                       levels ? &*levels : nullptr);
    }

    // The boundaries could not be loaded, so the manager is given up. What follows decides only
    // whether the run may go on without it: the other database types get a warning, a check of the
    // I/Os passes silently.
    fit_delete_boundary_port_manager(framework.m_bp_manager);
    if (type != DBM_TYPE_MAP) {
        WZFIT_LEGACY_FLOW_NO_CMP_BPM_DATA.post();
    } else if (!framework.m_check_ios) {
        EZFIT_LEGACY_FLOW_PARTITION_MERGE_NOT_RUN.post(facade.get_output_base_name());
        return false;
    }
    return true;
}

// The order of the tests is the precedence. The ini setting beats everything, and reuse of the
// fitted netlist beats m_post_operations_only: with both of the latter set, the mode is
// AMM_MODE_REUSE_FIT, not AMM_MODE_PLACEMENT_ONLY.
e_AMM_MODE choose_atom_mod_mode(const ZFIT_FRAMEWORK& framework)
{
    if (cfg_is_on("zfit_force_placement_only"))
        return AMM_MODE_PLACEMENT_ONLY;
    if (zfit_reuses_fitted_netlist(framework))
        return AMM_MODE_REUSE_FIT;
    if (framework.m_post_operations_only)
        return AMM_MODE_PLACEMENT_ONLY;
    return framework.m_io_smart_recompile ? AMM_MODE_IO_SMART_RECOMPILE : AMM_MODE_NORMAL;
}

bool process_partitions(ZFIT_FRAMEWORK& framework, CMP_FACADE& facade)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Process Partitions");
    // The framework outlives the run, so a manager left from an earlier run would be overwritten
    // and lost below.
    INTERNAL_ASSERT_TEXT(!framework.m_bp_manager, "m_bp_manager == NULL");
    framework.m_bp_manager = fit_create_boundary_port_manager(facade);
    // No manager means no design partitions, which counts as success.
    const bool succeeded = !framework.m_bp_manager || set_up_partitions(framework, facade);
    // The levels hold for one run, but the framework lives on. They are dropped once
    // set_up_partitions has read them, whether or not it succeeded.
    framework.m_partition_preserves.reset();
    // Created even when the partitions failed. It has to come after the setup, which may have
    // deleted the boundary port manager.
    fit_create_atom_mod_manager(choose_atom_mod_mode(framework), facade, framework.m_bp_manager);
    return succeeded;
}

// The checks go from the whole netlist to the special flows, and the first failure ends them
// before a boundary port manager or an atom mod manager is created.
bool check_run_and_process_partitions(ZFIT_FRAMEWORK& framework, ZCU_FRAMEWORK& zcu, CMP_FACADE& facade)
{
    if (framework.m_check_ios)
        zcu.setup_exe_info(ZCU_FLOW_CHECK_IOS);
    if (framework.m_io_smart_recompile)
        zcu.setup_exe_info(ZCU_FLOW_IO_SMART_RECOMPILE);
    if (!zcu_check_blackbox_resolved(&facade))
        return false;

    // A check of the I/Os and an I/O smart recompile skip the ECO and Brackwen checks, and leave
    // the facade's two post-operations settings untouched.
    if (!framework.m_check_ios && !framework.m_io_smart_recompile) {
        if (!get_eco_state(framework).check_eco_run(framework) || !get_brackwen_state(framework).check_brackwen_run())
            return false;
        facade.set_write_post_operations_database(framework.m_write_post_operations_database);
        facade.set_post_operations_only(framework.m_post_operations_only);
    }
    return process_partitions(framework, facade);
}

bool run_pks_stage(CMP_FACADE& facade)
{
    const bool selected = PKS_ROOT().start(&facade, false);
    // A failed selection is reported in every flow, a successful one only outside a check of the
    // I/Os.
    if (!selected || !facade.is_check_ios()) {
        RPT_MANAGER(&facade).collect_report_panel(RPT_PANEL_DEVICE_OPTIONS, true);
        facade.write_reports();
    }
    // Errors can be posted without a failed return value, so the count is consulted too.
    return selected && !zexe_found_errors();
}

bool run_device_migration_stage(CMP_FACADE& facade)
{
    CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != 0);
    const HDB_CMP_ACTION_PT_INSTANCE* cap = facade.get_cap_instance();
    INTERNAL_ASSERT(cap != 0);
    HDB_CHIP* hdb_chip = cap->get_chip();
    INTERNAL_ASSERT(hdb_chip != 0);
    // The order matters: the device database is required before the migration uses it, and the
    // error count is read last so that it covers both steps.
    return zcu_require_ddb(&facade) && pks_process_device_migration(chip_entry, hdb_chip) && !zexe_found_errors();
}

// Runs only after the partitions were processed, but announces its stage in any case.
bool select_part(const ZFIT_FRAMEWORK& framework, CMP_FACADE& facade, bool partitions_ok)
{
    // Goes straight to device migration, with no PKS substate, profile or progress range.
    if (framework.m_io_smart_recompile)
        return partitions_ok && run_device_migration_stage(facade);

    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "PKS");
    zcu_trigger_substate_ie("PKS");
    facade.set_progress_range(0, k_fitter_progress_start);
    gen_meminfo_report_dll_usage("PKS", "start");
    if (!partitions_ok)
        return false;
    // From here the first match wins: ECO, then Brackwen or tapwell on a fitted netlist, then
    // post-operations only. Just the runs that match none of these select a part through PKS. A
    // device that cannot be set up ends the stage before migration.
    if (const ZFIT_ECO_STATE& eco = get_eco_state(framework); eco.m_fitter_eco)
        return eco.set_up_eco_device() && run_device_migration_stage(facade);
    // A Brackwen or tapwell run that does not reuse the fitted netlist falls through to the last
    // line.
    if (facade.is_brackwen() || facade.is_incremental_tapwell())
        if (const ZFIT_BRACKWEN_STATE& brackwen = get_brackwen_state(framework); brackwen.reuses_fitted_netlist())
            return brackwen.set_up_brackwen_device() && run_device_migration_stage(facade);
    return framework.m_post_operations_only ? run_device_migration_stage(facade) : run_pks_stage(facade);
}

void record_outcome(const ZFIT_FRAMEWORK& framework, const CMP_FACADE& facade, bool fitted)
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade.get_cap_instance();
    // An action below HDB_SMART_ACTION_FIT is left as it is.
    if (cap_inst->get_smart_action() >= HDB_SMART_ACTION_FIT) {
        // A fit that succeeded but left this netlist empty is not counted as routed, so the action
        // goes back to HDB_SMART_ACTION_FIT even if it stood further on.
        const bool is_routed = fitted && !facade.get_chip_entry()->is_re_netlist_empty();
        cap_inst->set_smart_action(is_routed ? HDB_SMART_ACTION_ASSEMBLE : HDB_SMART_ACTION_FIT);
    }
    if (facade.fitter_ran_dat() && zexe_is_ipc_mode())
        ktcl_tcl_output(ktcl_get_interpreter(), "fitter_ran_dat", true);

    // The split check below needs both a finished fit and design partitions.
    if (!fitted || !framework.m_bp_manager)
        return;
    const bool partitions_ok = framework.m_bp_manager->safe_to_split();
    // With this setting on, bad partitions trip the assertion. Otherwise they cost a warning, and
    // the result that fit() returns stays the same.
    if (cfg_is_on("zid_debug_ini"))
        INTERNAL_ASSERT(partitions_ok);
    if (!partitions_ok) {
        WZFIT_LEGACY_FLOW_PARTITIONS_BAD.post();
        DEBUG_PRINTF("ERROR: partitions not safe to split!");
    }
}

// Without a selected part the fitter stage is not started, but the substate, the memory reports
// and the outcome are still recorded, with fitted false.
bool fit(ZFIT_FRAMEWORK& framework, ZCU_FRAMEWORK& zcu, CMP_FACADE& facade, bool part_is_selected)
{
    zcu_trigger_substate_ie("FITTER");
    facade.set_progress_range(k_fitter_progress_start, 100);
    gen_meminfo_report_dll_usage("FITTER", "start");
    const bool fitted = part_is_selected && run_fitter_stage(zcu, framework);
    gen_meminfo_report_dll_usage("FITTER", "end");
    zcu_print_conflict_wildcards(facade.get_cap_instance());
    record_outcome(framework, facade, fitted);
    return fitted;
}

} // namespace

bool execute_zfit_framework(ZFIT_FRAMEWORK& framework)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Execute ZFIT Framework");
    ZCU_FRAMEWORK& zcu = *ZCU_FRAMEWORK::get_zcu_instance();
    CMP_FACADE& facade = zfit_get_facade();
    // Turned away here, a run has announced no stage and recorded no outcome.
    if (framework.m_brackwen && !check_brackwen_family(facade.get_chip_entry()->get_user_family_enum()))
        return false;

    // A failure is handed on as a flag instead of ending the run, so that the later stages can
    // still announce themselves and record it.
    const bool partitions_ok = check_run_and_process_partitions(framework, zcu, facade);
    const bool selected = select_part(framework, facade, partitions_ok);
    // With m_auto the result is that of part selection, and record_outcome is not called.
    const bool succeeded = framework.m_auto ? selected : fit(framework, zcu, facade, selected);

    // An existing routing report under this output name is deleted whether the run succeeded or
    // not.
    const char* routing_report = rdb_report_type_to_string(RDB_REPORT_TYPE_ROUTING);
    if (RDB_REPORT::report_file_exists(facade.get_output_base_name(), routing_report))
        RDB_REPORT::delete_report(facade.get_output_base_name(), routing_report);
    return succeeded;
}
