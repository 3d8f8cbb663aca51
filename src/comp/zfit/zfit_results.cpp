// What of a run reaches the disk, and the release of its databases.

#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_databases.h"
#include "comp/fit_common/fit_partitions.h"
#include "comp/zfit/zfit_msgs.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/file_replacement.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/frame/zcu_reports.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/report/rdb_report.h"
#include "platform/toolbox/cut_rpt_summary.h"

namespace {

// Saves the partition boundaries for failed runs as well, but splits the netlist only after a good
// one. A split that is left out is no failure and answers true.
bool save_and_split_partitions(const ZFIT_FRAMEWORK& framework, CMP_FACADE& facade, bool run_result)
{
    const bool for_post_operations = framework.m_write_post_operations_database;
    DEBUG_PRINTF(for_post_operations ? "   using DBM_TYPE_FITTER_POST_OPERATIONS" : "   using DBM_TYPE_CMP");
    if (!fit_save_partition_boundaries(framework.m_bp_manager, facade,
                                       for_post_operations ? DBM_TYPE_FITTER_POST_OPERATIONS : DBM_TYPE_CMP))
        return false;
    // The boundaries are saved by now. An ECO run, or a manager that finds splitting unsafe, stops
    // here without a message.
    if (!run_result || get_eco_state(framework).m_fitter_eco || !framework.m_bp_manager->safe_to_split())
        return true;
    if (framework.m_early_timing_estimate) {
        IZFIT_LEGACY_FLOW_ZID_AND_ETE_COMPILE.post();
    } else if (framework.m_check_ios) {
        IZFIT_LEGACY_FLOW_ZID_AND_CHECK_IO_COMPILE.post();
    } else {
        const GEN_PROFILER profile(PALVOR_MODULE_TAG, "asplit");
        return fit_split_netlist(facade);
    }
    return true;
}

bool write_compile(const ZFIT_FRAMEWORK& framework, ZCU_FRAMEWORK& zcu, bool run_result)
{
    CMP_FACADE& facade = zfit_get_facade();
    CDB_CHIP_DB_ENTRY& chip_entry = *facade.get_chip_entry();
    // The &= steps below run even after an earlier one has failed, so one failure spoils the
    // answer without holding back the other writes.
    bool written = true;
    // Only a successful run may change the user's settings files.
    if (run_result) {
        fit_synchronize_block_configurations(chip_entry);
        written = fit_write_settings(zcu, framework.m_write_settings_files);
    }

    // These marks are set ahead of the database writes below, for a failed run too, whose netlist
    // is thereby marked as not good.
    chip_entry.set_netlist_good(run_result);
    chip_entry.set_fit_ran_early_timing_estimate(facade.is_early_timing_estimate());
    chip_entry.set_fit_ran_check_ios(facade.is_check_ios());
    fit_finish_timing_databases(framework.m_bp_manager != nullptr,
                                facade.fitter_ran_dat() || facade.is_early_timing_estimate());
    {
        // The messages, the fitted stage with its record and report, and the id fields are files that nothing reads
        // again before the save ends, so the disk takes their flushes together. A failure fails the fit, whose
        // databases then all go back to what they were.
        FIO_FLUSH_GROUP writes;
        written &= fit_commit_log_database();
        written &= zcu.write_named_databases(framework.m_write_post_operations_database ? CMP_STAGE_POST_OPERATIONS
                                                                                        : CMP_STAGE_FITTED);
        // The && makes this the exception: old assembler files are deleted only if all the writes
        // so far have succeeded.
        written = written && fit_delete_stale_assembler_files(facade.get_revision_name());
        written &= fit_write_id_field_database(facade.get_output_base_name());
        // Finishing the writes inside the group's scope lets a failed flush still count in the
        // answer.
        written &= pdb_try([&] { pdb_finish_writes(writes); });
    }

    // A failed run that builds on an earlier fit leaves that fit's partition boundaries alone.
    // Other failed runs do save theirs.
    const bool reuses_fit = facade.is_brackwen() || facade.is_incremental_tapwell() || facade.is_fitter_eco();
    if (framework.m_bp_manager && (run_result || !reuses_fit))
        written &= save_and_split_partitions(framework, facade, run_result);
    return written;
}

} // namespace

bool write_reports(ZFIT_FRAMEWORK& framework, bool fit_result, const std::string& command_line)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "write_reports");
    // With reports switched off for an ECO run, the fit result passes through unchanged.
    if (get_eco_state(framework).skips_reports())
        return fit_result;
    if (!fit_result && zfit_reuses_fitted_netlist(framework)) {
        DEBUG_PRINTF("Re-using Post-fit Netlists: Skip writing reports if the fitter failed.");
        return false;
    }

    const ZCU_FRAMEWORK& zcu = *ZCU_FRAMEWORK::get_zcu_instance();
    CMP_FACADE& facade = zfit_get_facade();
    fit_add_common_panels(zcu);
    // A failed fit gets its summary and report file too, marked as failed.
    cut_rpt_update_summary(&facade, framework.m_check_ios ? CUT_SUMMARY_CHECK_IOS : CUT_SUMMARY_FITTER,
                           fit_result ? CUT_STATUS_SUCCESSFUL : CUT_STATUS_FAILED);
    const bool written = zcu_output_report_to_file(
        zcu, command_line, fit_result ? ZCU_REPORTED_RUN::SUCCEEDING : ZCU_REPORTED_RUN::FAILED);
    fit_check_switch_access_counts(zcu);

    RDB_REPORT* report = facade.get_report();
    // Steps out of the current folder, so that later additions to the report go to its parent.
    report->set_current_folder(report->get_current_folder()->get_parent());
    // A failed fit answers false even if its report was written.
    return fit_result && written;
}

// There are three outcomes. A failed run on a reused netlist writes nothing and answers false; a
// failed I/O smart recompile writes nothing either but answers true, as nothing was due; the rest
// go through write_compile.
bool write_databases(ZFIT_FRAMEWORK& framework, bool run_result)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "write_databases");
    bool written = true;
    if (!run_result && zfit_reuses_fitted_netlist(framework)) {
        DEBUG_PRINTF("Failed while re-using post-fit netlists: Results were not added to database.");
        written = false;
    } else if (run_result || !framework.m_io_smart_recompile) {
        written = write_compile(framework, *ZCU_FRAMEWORK::get_zcu_instance(), run_result);
    }
    // What the split of the synthesis did not take of the records that the load kept, as when the fit failed.
    CMP_STAGE_DATABASE::release_kept_records();
    // Reached on each of these paths, so the clean-up does not depend on the result.
    ZTK_PR_UTILITY::destroy();
    return written;
}

bool release_databases(ZFIT_FRAMEWORK& framework)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "release_databases");
    fit_release_timing_and_log_databases();
    fit_destroy_atom_mod_manager();
    fit_release_boundary_port_manager(framework.m_bp_manager);
    // The framework goes last, after the databases and managers released above, and its answer
    // alone is returned.
    return ZCU_FRAMEWORK::get_zcu_instance()->release_databases();
}
