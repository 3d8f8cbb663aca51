/*
 * Turns the stored synthesis of a revision into an opened, checked design that the fitter can work
 * on. create_facade comes first, since load_databases asserts a facade. do_all_initialization then
 * loads the databases, checks family and part, applies settings and part assignment, resets the
 * reports and looks for missing incremental steps. The steps share m_facade, m_cap_inst and
 * m_chip_entry, the last two filled by load_databases. The free fit2_ functions hold checks that
 * need no expert object, and the methods pass them the expert's state.
 */
#include "comp/fit2/fit2_database_expert_impl.h"
#include "comp/fit2/fit2_msgs.h"
#include "comp/fit2_rpt/fit2_report_manager.h"
#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_databases.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_report.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_summary.h"

namespace {

// Posts the error and answers false.
bool refuse(MSG_PTR error)
{
    // What posting answers is ignored: the result is false either way, so a check can post and
    // fail in one return statement.
    fit2_post_message(std::move(error));
    return false;
}

// Either trait is enough. The ini setting admits families that have neither, and is looked up only
// for those.
bool family_has_tcl_fitter(DEV_FAMILY_ENUM family)
{
    const DEV_FAMILY_MANAGER families;
    return families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_TCL_FITTER) ||
           families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_OPTIONAL_TCL_FITTER) ||
           cfg_is_on("fit2_all_family_tcl_fitter_support");
}

} // namespace

// Tests the family before the part, and stops at the first refusal, so the user gets one error for
// the first thing that is wrong. The debug lines come before the tests and so show the values even
// when they are refused.
bool fit2_check_family_and_part(DEV_FAMILY_ENUM family, const std::string& part_name)
{
    const std::string family_name = dstr_get_user_string(family);
    fit2_debug_print("Family and Part Checks");
    fit2_debug_print("   Family = %s (%s)", dstr_get_debug_string(family).c_str(), family_name.c_str());
    fit2_debug_print("   Part = %s", part_name.c_str());
    if (!fit_is_real_family(family))
        return refuse(EFIT2_FAMILY_NOT_VALID(family_name));
    if (!family_has_tcl_fitter(family))
        return refuse(EFIT2_INTERACTIVE_TCL_FITTER_NOT_SUPPORTED(family_name));
    // Returns false without an error from this library, unlike the refusals around it.
    if (!zcu_check_family_support(dstr_get_debug_string(family)))
        return false;

    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(part_name);
    // Tested before DEV_PART_INVALID, so an automatic part name gets the message about automatic
    // parts even if the lookup knows no part of that name.
    if (fit_is_auto_part_name(part_name) || part == DEV_PART_GENERIC)
        return refuse(EFIT2_AUTO_PART_NOT_VALID(family_name));
    if (part == DEV_PART_INVALID)
        return refuse(EFIT2_PART_NOT_VALID(part_name));
    // The device is looked up only for a part that is not usable, to name it in the error.
    return fit_is_usable_part(part) ||
           refuse(EFIT2_DEVICE_NOT_INSTALLED(dstr_get_user_string(DEV_PART_MANAGER().get_device_of(part))));
}

// An empty part name leaves the assignment as it is and only sets up the device already assigned.
// With a name, the ACF_DEVICE assignment must be changed first, because the set-up takes no part
// name and works from the facade.
bool fit2_apply_part_assignment(CMP_FACADE& facade, const std::string& part_name)
{
    const CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    if (!part_name.empty() && !zcu_set_assignment(&facade, ACF_DEVICE, part_name))
        return false;
    return fit_set_up_assigned_device(facade) || refuse(EFIT2_PART_NOT_VALID(fit_get_assigned_device(*chip_entry)));
}

// Compares the family the chip entry has now with the one it had at synthesis, so it belongs after
// the settings and the part assignment have been applied. recorded_part_name only serves the error
// for an invalid part, while part_name decides which advice is given.
bool fit2_check_synthesis_family(const CMP_FACADE& facade, DEV_FAMILY_ENUM synthesis_family,
                                 const std::string& recorded_part_name, const std::string& part_name)
{
    const CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    const DEV_FAMILY_ENUM family = chip_entry->get_user_family_enum();
    const DEV_PART_ENUM part = chip_entry->get_part_enum();
    const std::string family_name = dstr_get_user_string(family);
    if (part == DEV_PART_GENERIC)
        return refuse(EFIT2_AUTO_PART_NOT_VALID(family_name));
    if (part == DEV_PART_INVALID)
        return refuse(EFIT2_PART_NOT_VALID(recorded_part_name));
    // A mismatch counts only between two real families. If either one is not real there is nothing
    // to compare, and the check passes.
    if (!fit_is_real_family(family) || !fit_is_real_family(synthesis_family) || family == synthesis_family)
        return true;
    // With an empty part_name the user is told to rerun synthesis for the family alone; with a
    // named part the message gives the part as well.
    return refuse(part_name.empty() ? EFIT2_RUN_ZSYN_WITH_FAMILY(family_name)
                                    : EFIT2_RUN_ZSYN_WITH_FAMILY_PART(family_name, dstr_get_user_string(part)));
}

// Translates the one missing step that was found into its error. Both merge cases share a message,
// as the remedy is the same merge; NONE leaves the switch and passes.
bool fit2_check_incremental_databases(const CMP_FACADE& facade)
{
    const std::string& revision = facade.get_output_base_name();
    switch (fit_find_missing_incremental_step(revision)) {
        using enum FIT_MISSING_STEP;
    case SYNTHESIS_WITHOUT_PARTITIONS: return refuse(EFIT2_ZSYN_RUN_FOR_ZIC(revision));
    case SYNTHESIS_WITH_PARTITIONS: return refuse(EFIT2_ZSYN_NOT_RUN_FOR_ZIC(revision));
    case MERGE_FOR_INCREMENTAL_SYNTHESIS:
    case MERGE_FOR_FULL_INCREMENTAL: return refuse(EFIT2_MERGE_RUN_FOR_ZIC(revision));
    case NONE: break;
    }
    return true;
}

// Dereferences the facade, so it may be called only while m_facade is set, that is after
// create_facade has succeeded.
const std::string& FIT2_DATABASE_EXPERT_IMPL::get_revision() const
{
    return m_facade->get_output_base_name();
}

// The framework must already hold a project and a cap name, which the caller sets. The project
// name is reduced to the design name before the facade is made. On refusal m_facade is null, and
// the caller must not go on to do_all_initialization.
bool FIT2_DATABASE_EXPERT_IMPL::create_facade()
{
    ZCU_FRAMEWORK* framework = ZCU_FRAMEWORK::get_zcu_instance();
    INTERNAL_ASSERT_TEXT(!framework->get_project().empty(),
                         "STL_STRING(ZCU_FRAMEWORK::get_zcu_instance()->get_project()).empty() == false");
    INTERNAL_ASSERT_TEXT(!framework->get_cap().empty(),
                         "STL_STRING(ZCU_FRAMEWORK::get_zcu_instance()->get_cap()).empty() == false");
    framework->set_project(zcu_get_design_name(framework->get_project()));
    // A framework that refuses the facade, because another compile holds one, still answers that compile's facade,
    // which this netlist must not take over.
    m_facade = framework->create_facade() ? framework->get_facade() : nullptr;
    m_facade_created = m_facade != nullptr;
    return m_facade_created;
}

// The order matters: load_databases supplies the chip entry that the later checks read, and
// check_family_and_part records the synthesis family before read_settings can change it.
// check_synthesis_family comes last of the checks, when settings and part assignment are both in
// place. The first failure ends the run, so the reports are reset only for a design that passed
// these checks.
bool FIT2_DATABASE_EXPERT_IMPL::do_all_initialization(const std::string& part_name, bool read_settings_files)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "do_all_initialization");
    if (!load_databases())
        return false;
    initialize_databases();
    // The fitter reads the family from the settings, which may have lost it since synthesis.
    if (!check_family_and_part(part_name) || !read_settings(read_settings_files, part_name) ||
        !zcu_check_assigned_family(m_cap_inst) || !apply_part_assignment(part_name) ||
        !check_synthesis_family(part_name))
        return false;
    reset_reports();
    // Second pass over the same instance: the one in load_databases ran before the settings and
    // the part assignment were applied.
    zcu_process_ini_vars(m_cap_inst);
    return check_incremental_compilation();
}

// Runs once per expert, as the assertions on m_cap_inst and m_chip_entry demand. A missing
// instance is not an error at once: it falls through to the test near the end, which chooses the
// message.
bool FIT2_DATABASE_EXPERT_IMPL::load_databases()
{
    INTERNAL_ASSERT(m_facade != NULL);
    INTERNAL_ASSERT(m_cap_inst == NULL);
    INTERNAL_ASSERT(m_chip_entry == NULL);
    fit2_debug_print("Preparing to load databases");
    // Atom numbering and the factory pool are process-wide, so they are reset before the databases
    // are opened and new atoms can appear.
    CDB_ATOM_NODE::reset_next_id(0);
    CDB_ATOM_FACTORY_SINGLETON_POOL::release_singleton_pool();
    if (!m_facade->open_databases())
        return false;
    // The synthesis that is stored was made from other input than the one whose synthesis failed last.
    if (dbm_last_run_failed(get_revision(), DBM_TYPE_MAP))
        return refuse(EFIT2_ZSYN_NOT_RUN(get_revision()));
    // Does not fail the load by itself. It only selects the error further down: a missing netlist
    // is blamed on the merge when black box data exist, and on synthesis when they do not.
    const bool needs_merge = fit_black_box_data_exist(get_revision());
    if (needs_merge)
        fit2_debug_print("Partition merge required based on map_bb");

    m_cap_inst = m_facade->load_cap_instance(get_revision(), CMP_STAGE_SYNTHESIZED);
    // A damaged database has been named to the user, and is not to be taken for a missing one.
    if (zexe_found_errors())
        return false;
    if (m_cap_inst) {
        LOGDB_DATABASE::initialize(get_revision(), LOGDB_TYPE_FITTER);
        reinitialize_name_manager();
        zcu_process_ini_vars(m_cap_inst);
        if (!fit_start_from_synthesis_files(get_revision()) || !fit_delete_fitted_files(get_revision()))
            return false;
        // The facade must have the instance before it is asked for the chip entry, which the rest
        // of the initialization uses.
        m_facade->set_cap_instance(m_cap_inst);
        m_chip_entry = m_facade->get_chip_entry();
    }
    // m_chip_entry is still null here when no instance was loaded. The netlist is asked for only
    // once the families have been found.
    if (!fit_chip_has_families(m_chip_entry) || !m_chip_entry->get_atom_netlist())
        return refuse(needs_merge ? EFIT2_PARTITION_MERGE_NOT_RUN(get_revision()) : EFIT2_ZSYN_NOT_RUN(get_revision()));
    m_chip_entry->pdb_delete_brackwen_info();
    fit_announce_family(*m_chip_entry);
    return true;
}

void FIT2_DATABASE_EXPERT_IMPL::initialize_databases()
{
    fit2_debug_print("Preparing to initialize databases");
    fit_reset_timing_and_comparison_databases(get_revision(), false);
}

bool FIT2_DATABASE_EXPERT_IMPL::check_family_and_part(const std::string& part_name)
{
    // Kept for check_synthesis_family, which needs the family from before the settings were read.
    m_user_family = m_chip_entry->get_user_family_enum();
    return fit2_check_family_and_part(m_user_family,
                                      part_name.empty() ? fit_get_assigned_device(*m_chip_entry) : part_name);
}

// Settings are read when the caller or the framework asks for it; otherwise only set_assignments
// runs. The empty part name first sets up the device already assigned, while the requested part
// follows later in do_all_initialization. Reading can change family and part, so both are checked
// again afterwards.
bool FIT2_DATABASE_EXPERT_IMPL::read_settings(bool read_settings_files, const std::string& part_name)
{
    ZCU_FRAMEWORK* framework = ZCU_FRAMEWORK::get_zcu_instance();
    if (read_settings_files || framework->is_read_zsf()) {
        if (!apply_part_assignment({}) || !zcu_read_acf_assignment(m_facade, true, part_name) ||
            !fit2_check_family_and_part(m_chip_entry->get_user_family_enum(), fit_get_assigned_device(*m_chip_entry)))
            return false;
    }
    return framework->set_assignments();
}

bool FIT2_DATABASE_EXPERT_IMPL::apply_part_assignment(const std::string& part_name)
{
    return fit2_apply_part_assignment(*m_facade, part_name);
}

bool FIT2_DATABASE_EXPERT_IMPL::check_synthesis_family(const std::string& part_name) const
{
    return fit2_check_synthesis_family(*m_facade, m_user_family, fit_get_assigned_device(*m_chip_entry), part_name);
}

void FIT2_DATABASE_EXPERT_IMPL::reset_reports()
{
    // Comes before the manager creates its reports, which would otherwise be freed with the old
    // ones.
    RDB_REPORT::free_all_reports();
    // The manager builds on the compilation report, whose file the user may have removed.
    m_facade->get_report(true);
    FIT2_REPORT_MANAGER* manager = FIT2_REPORT_MANAGER::get_or_create();
    manager->create_fit_report();
    manager->create_sta_report();
    manager->create_interactive_report();
    RDB_REPORT::write_all_reports();
    cut_rpt_update_summary(m_facade, CUT_SUMMARY_FLOW, CUT_STATUS_IN_PROGRESS);
    cut_rpt_whitespace_tracker.invalidate_stored_logic_utilization_statistics();
}

bool FIT2_DATABASE_EXPERT_IMPL::check_incremental_compilation() const
{
    return fit2_check_incremental_databases(*m_facade);
}

// Also called when a back end is shut down, so m_cap_inst must still be held at that point.
void FIT2_DATABASE_EXPERT_IMPL::reinitialize_name_manager()
{
    INTERNAL_ASSERT(m_cap_inst != NULL);
    HDB_NAME_MGR::init(m_cap_inst);
}
