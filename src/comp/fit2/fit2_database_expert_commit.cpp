#include "comp/fit2/fit2_database_expert_impl.h"
#include "comp/fit2/fit2_database_files.h"
#include "comp/fit2/fit2_msgs.h"
#include "comp/fit2/fit2_post_fitting_names.h"
#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_databases.h"
#include "comp/fit_common/fit_partitions.h"
#include "comp/rpt/rpt_manager.h"
#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_reports.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/report/rdb_report.h"
#include "platform/toolbox/cut_rpt_summary.h"

namespace {

bool fit_succeeded()
{
    return FIT2_STATE_ENV::get_or_create()->fit_core_place_and_route_completed_successfully;
}

ZCU_FRAMEWORK& get_framework()
{
    return *ZCU_FRAMEWORK::get_zcu_instance();
}

// The assembler's files of an earlier fit would pass for files of this one. False, with an error posted, when one
// stays.
bool delete_stale_assembler_files(const std::string& revision)
{
    bool deleted = !fit2_hdb_file_exists(revision, DBM_TYPE_ASM) || fit2_delete_hdb_file(revision, DBM_TYPE_ASM);
    const FIT_SEGMENT_FILE netlist(revision, DBM_TYPE_ASM, DBM_SEGMENT::NETLIST);
    deleted &= !netlist.exists() || netlist.remove();
    deleted &= !FIT_SEGMENT_FILE(revision, k_fit2_asm_labs_type, DBM_SEGMENT::DEVICE).exists() ||
               fit2_delete_asm_labs_file(revision);
    return deleted;
}

} // namespace

void FIT2_DATABASE_EXPERT_IMPL::write_block_config_databases()
{
    // The model of the blocks that the family's back end configured, which the second assembler reads. A file that
    // cannot be written is an error that names it.
    DBCM_DB_MANAGER& manager = DBCM_DB_MANAGER::get_or_create_instance();
    if (manager.has_unwritten_chip())
        pdb_try([&] { manager.write(); });
}

void FIT2_DATABASE_EXPERT_IMPL::annotate_chip_with_short_names()
{
    if (fit_succeeded()) {
        fit2_flag_post_fitting_names(*m_facade);
        fit_refer_chip_to_short_names(*m_facade);
    }
    fit_dump_final_atoms_on_request(*m_facade);
}

void FIT2_DATABASE_EXPERT_IMPL::create_fitter_reports()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "create_fitter_reports");
    INTERNAL_ASSERT(m_facade != NULL);
    const bool fitted = fit_succeeded();
    fit_record_compile_status(*m_facade, fitted);
    {
        const GEN_PROFILER panels_profile(PALVOR_MODULE_TAG, "Create Fitter Reports");
        const RDB_REPORT* cur_report = m_facade->get_report();
        INTERNAL_ASSERT(cur_report != NULL);
        zcu_prep_report_folder(get_framework(), false);
        RPT_MANAGER(m_facade).do_fitter_reports(fitted);
    }
    fit_add_common_panels(get_framework());
    cut_rpt_update_summary(m_facade, CUT_SUMMARY_FITTER, fitted ? CUT_STATUS_SUCCESSFUL : CUT_STATUS_FAILED);
    // A fit that failed leaves the equations of the last good compile, whose databases it puts back.
    if (fitted)
        fit_add_equations(get_framework());
    if (!gen_get_is_palvor_exe())
        RDB_REPORT::write_all_reports();
}

bool FIT2_DATABASE_EXPERT_IMPL::split_fitter_netlist()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "split_fitter_netlist");
    if (!m_bp_manager)
        return true;
    fit2_debug_print("   using DBM_TYPE_CMP");
    if (!fit_save_partition_boundaries(m_bp_manager, *m_facade, DBM_TYPE_CMP))
        return false;
    if (!fit_succeeded()) {
        fit2_debug_print("Skipping netlist split as fit was not successful");
    } else if (m_bp_manager->safe_to_split()) {
        if (!fit_split_netlist(*m_facade))
            return false;
        fit2_post_message(IFIT2_SUCCESSFULLY_SPLIT_FITTER_NETLIST());
    }
    return true;
}

bool FIT2_DATABASE_EXPERT_IMPL::write_fitter_databases(bool write_settings_files)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "write_fitter_databases");
    fit2_debug_print("Preparing to write fitter databases");
    INTERNAL_ASSERT(m_chip_entry != NULL);
    fit_synchronize_block_configurations(*m_chip_entry);

    bool ok = fit_write_settings(get_framework(), write_settings_files);
    m_chip_entry->set_netlist_good(ok);
    fit_finish_timing_databases(m_bp_manager != nullptr, m_facade->fitter_ran_dat());
    ok &= fit_commit_log_database();
    ok = ok && get_framework().write_named_databases(CMP_STAGE_FITTED);
    ok = ok && delete_stale_assembler_files(get_revision());
    ok &= fit_write_id_field_database(get_revision());
    if (!ok)
        fit2_debug_print("Failed to write fitter databases");
    return ok;
}

bool FIT2_DATABASE_EXPERT_IMPL::write_fitter_reports()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "write_fitter_reports");
    const bool written = zcu_output_report_to_file(
        get_framework(), {}, fit_succeeded() ? ZCU_REPORTED_RUN::SUCCEEDING : ZCU_REPORTED_RUN::FAILED);
    fit_check_switch_access_counts(get_framework());
    return written;
}

void FIT2_DATABASE_EXPERT_IMPL::send_usage_data()
{
    if (ZCU_TV2_UTIL::tv2_enabled())
        tv2_fitter_call_send_data();
}

bool FIT2_DATABASE_EXPERT_IMPL::delete_fitter_netlist()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "delete_fitter_netlist");
    fit_release_timing_and_log_databases();
    fit_destroy_atom_mod_manager();
    fit_delete_boundary_port_manager(m_bp_manager);
    ZTK_PR_UTILITY::destroy();
    m_facade = nullptr;
    m_cap_inst = nullptr;
    m_chip_entry = nullptr;
    return get_framework().release_databases();
}
