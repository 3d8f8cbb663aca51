// Reading and checking the settings of the run.

#include "comp/fit_common/fit_databases.h"
#include "comp/zfit/zfit_msgs.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/frame/zcu_reports.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_report.h"

namespace {

// Posts the error and answers false.
bool refuse(const MSG_PTR& error)
{
    error->post();
    return false;
}

// Prepares one run, once its databases are loaded.
class PREPARATION {
public:
    explicit PREPARATION(const ZFIT_FRAMEWORK& framework) : m_framework(framework) {}

    // The order matters. The synthesis family is noted first, settings are read next, and the part
    // and family checks come last because they look at what the settings have left in the chip
    // entry. Any step that answers false ends the preparation at once.
    bool prepare_normal_run()
    {
        INTERNAL_ASSERT_TEXT(!m_framework.m_io_smart_recompile, "!framework->m_io_smart_recompile");
        // A run that is to compute slack keeps the timing and comparison databases as they are;
        // other runs start from reset ones.
        if (!m_framework.m_compute_slack) {
            static const CFG_READ_ONCE<bool> remove_in_eco("ZFIT_REMOVE_TAPI_MANAGER_IN_ECO_FLOW");
            // The second argument is true only for an ECO run with the setting off. With the
            // setting on, an ECO run resets just as a normal run does.
            fit_reset_timing_and_comparison_databases(m_facade.get_output_base_name(),
                                                      m_framework.m_eco && !remove_in_eco);
        }
        const std::string& part = m_framework.m_part;
        // An empty part means none was given. A name that is no known part still passes if it asks
        // for automatic selection.
        if (!part.empty() && !dstr_exists_dev_part_enum_by_string(part) && !fit_is_auto_part_name(part))
            return refuse(EZFIT_LEGACY_FLOW_PART_NOT_VALID(part));

        // Noted before the settings are read and the part is applied, since check_synthesis_family
        // later compares it with the family that the chip entry has by then.
        const DEV_FAMILY_ENUM synthesis_family = m_chip_entry.get_user_family_enum();
        // An unsupported family only goes without register packing here; the settings' own check decides the run.
        if (zcu_check_family_support(dstr_get_user_string(synthesis_family)))
            assign_register_packing(synthesis_family);
        // The empty name assigns no device of its own, so the device already assigned is set up
        // before the settings are read over it. An ECO or post-operations run puts the fitted part
        // in its place. Without settings to read, both calls are skipped.
        if (reads_settings() && !(apply_part_assignment({}) && read_settings(part)))
            return false;
        // The given part is applied after the assignments, so that it wins over the one they name.
        // check_castline has to come before check_synthesis_family, which reads the state it
        // fills.
        if (!m_zcu.set_assignments() || !apply_part_assignment(part) || !check_castline() ||
            !check_synthesis_family(synthesis_family))
            return false;
        // Reached only when the checks above have passed, so a run refused by them keeps its
        // earlier report folders.
        start_report_folder();
        return true;
    }

    bool prepare_io_smart_recompile()
    {
        INTERNAL_ASSERT_TEXT(m_framework.m_io_smart_recompile, "framework->m_io_smart_recompile");
        // Called ahead of the settings check and its answer kept, so a run that fails on both
        // counts gets both errors.
        const bool can_recompile = take_over_last_fit();
        if (!reads_settings())
            return refuse(EZFIT_LEGACY_FLOW_ZFIT_READ_ASSIGNMENT_NOT_ON_FOR_IO_SMART_RECOMPILE());
        // The device is the one in the chip entry, assigned for this run only, so the recompile
        // stays on the part of the last fit without changing the project's own choice.
        if (!can_recompile || !read_settings({}) || !m_zcu.set_assignments() ||
            !apply_part_assignment(m_chip_entry.get_device_name(), ZCU_ASSIGNMENT_SCOPE::THIS_RUN))
            return false;
        start_report_folder();
        return true;
    }

    // Needs the family that either kind of preparation has settled, because the checks at its end
    // test that family's traits. The flags are handed to the facade before those checks, so they
    // stay set there after a refusal.
    bool apply_run_settings()
    {
        m_facade.set_check_ios(m_framework.m_check_ios);
        // These settings are only ever switched on here. A run without the flags leaves them at
        // the value they had.
        if (m_framework.m_resource_allocation)
            cfg_set_value("fit_preplace_only", "on");
        if (m_framework.m_pre_placement) {
            cfg_set_value("fit_stop_after_packing", "on");
            cfg_set_value("fit_report_lab_usage_stats", "on");
        }
        m_facade.set_early_timing_estimate(m_framework.m_early_timing_estimate);
        m_facade.set_io_smart_recompile(m_framework.m_io_smart_recompile);
        zcu_process_ini_vars(&m_cap_inst);

        if (m_framework.m_check_ios && !family_has(DEV_FAMILY_TRAIT_HAS_IO_ASSIGNMENT_ANALYSIS))
            return refuse(EZFIT_LEGACY_FLOW_CHECK_IOS_NOT_SUPPORTED_FOR_FAMILY(get_family_name()));
        return !m_framework.m_early_timing_estimate || check_early_timing_estimate();
    }

    bool check_incremental_compilation_databases() const
    {
        const std::string& revision = m_facade.get_revision_name();
        // Each missing step has its own error, so the user learns which step to run for the
        // revision. NONE leaves the switch and passes.
        switch (fit_find_missing_incremental_step(revision)) {
            using enum FIT_MISSING_STEP;
        case SYNTHESIS_WITHOUT_PARTITIONS: return refuse(EZFIT_LEGACY_FLOW_ZSYN_RUN_FOR_ZIC(revision));
        case SYNTHESIS_WITH_PARTITIONS: return refuse(EZFIT_LEGACY_FLOW_ZSYN_NOT_RUN_FOR_ZIC(revision));
        case MERGE_FOR_INCREMENTAL_SYNTHESIS: return refuse(EZFIT_LEGACY_FLOW_MERGE_RUN_FOR_ZIC(revision));
        case MERGE_FOR_FULL_INCREMENTAL: return refuse(EZFIT_LEGACY_FLOW_MERGE_RUN_FOR_ZIS(revision));
        case NONE: break;
        }
        return true;
    }

private:
    // Either the run's own option or the frame's is enough to have the settings files read.
    bool reads_settings() const { return m_framework.m_read_settings_files || m_zcu.is_read_zsf(); }
    bool family_has(DEV_FAMILY_TRAIT_ENUM trait) const
    {
        return m_families.test_trait_of(m_facade.get_family(), trait);
    }
    std::string get_family_name() const { return dstr_get_user_string(m_facade.get_family()); }

    void assign_register_packing(DEV_FAMILY_ENUM family)
    {
        // No value means that the option was not given, so the settings alone decide on register
        // packing.
        if (m_framework.m_pack_register.empty())
            return;
        // A zero variable stands for a family without register packing. That earns a warning only,
        // and the run goes on without the assignment.
        if (const ACF_VARIABLE_TYPE_ENUM variable = acf_get_register_packing_variable(family))
            m_zcu.add_assignment(variable, m_framework.m_pack_register);
        else
            WZFIT_LEGACY_FLOW_REGISTER_PACKING_NOT_SUPPORTED_FOR_FAMILY.post(dstr_get_user_string(family));
    }

    bool read_settings(const std::string& part_name)
    {
        // The database that a check-I/O run has made for itself holds the current settings already.
        return zcu_read_acf_assignment(&m_facade, !m_framework.m_check_ios_without_database, part_name) &&
               zcu_check_assigned_family(&m_cap_inst);
    }

    bool apply_part_assignment(std::string part_name, ZCU_ASSIGNMENT_SCOPE scope = ZCU_ASSIGNMENT_SCOPE::PROJECT)
    {
        // The name is taken by value because it may be replaced here: these runs ignore the part
        // that the caller passes.
        if (m_framework.m_eco || m_framework.m_post_operations_only) {
            // The fit that goes on is bound to its part, which the user's settings may leave to automatic selection.
            part_name = m_chip_entry.get_device_name();
            scope = ZCU_ASSIGNMENT_SCOPE::THIS_RUN;
        }
        // An empty name skips the assignment but not the device set-up below, which then works on
        // whatever device is assigned already.
        if (!part_name.empty() && !zcu_set_assignment(&m_facade, ACF_DEVICE, part_name, scope))
            return false;
        // The error names the device now assigned rather than part_name, which may be empty.
        return fit_set_up_assigned_device(m_facade) ||
               refuse(EZFIT_LEGACY_FLOW_PART_NOT_VALID(fit_get_assigned_device(m_chip_entry)));
    }

    bool check_synthesis_family(DEV_FAMILY_ENUM synthesis_family) const
    {
        const DEV_FAMILY_ENUM family = m_chip_entry.get_user_family_enum();
        // Only two real families that differ are a conflict. A netlist synthesised for Merrow
        // passes with a Merrow part, and is refused with a Daskin one.
        if (!fit_is_real_family(family) || !fit_is_real_family(synthesis_family) || family == synthesis_family)
            return true;
        const ZFIT_CASTLINE_STATE& castline = get_castline_state();
        if (family == DEV_FAMILY_CASTLINE && castline.m_compiling_for_castline && castline.m_castline_atm) {
            DEBUG_PRINTF("Netlist imported, but not prepared for Castline");
            return refuse(EZFIT_LEGACY_FLOW_FITTER_CL_IMPORTED_BUT_NOT_PREPARED_FOR_CL());
        }
        const std::string& device_name = fit_get_assigned_device(m_chip_entry);
        // The user is told to synthesise again for the new family, with the device named too if it
        // is a known part and not, say, an automatic choice.
        return refuse(dstr_exists_dev_part_enum_by_string(device_name)
                          ? EZFIT_LEGACY_FLOW_RUN_ZSYN_WITH_FAMILY_PART(dstr_get_user_string(family), device_name)
                          : EZFIT_LEGACY_FLOW_RUN_ZSYN_WITH_FAMILY(dstr_get_user_string(family)));
    }

    // For an I/O smart recompile, which keeps the family and the part of a successful fit.
    bool take_over_last_fit()
    {
        if (!m_cap_inst.test_compile_status(HDB_STATUS_FITTED)) {
            DEBUG_PRINTF("Error: palvor_fit should have been run succesfully before doing check or IO smart recompile");
            // A synthesis copied over the fit is named beside the refusal, which alone would only say to fit first.
            if (const std::string no_fit = cmp_no_fit_error(m_cap_inst, m_facade.get_revision_name()); !no_fit.empty())
                msg_post_error(no_fit);
            return refuse(EZFIT_LEGACY_FLOW_RUN_ZFIT_FOR_IO_SMART_RECOMPILE());
        }
        // A check-I/O run and an early timing estimate count as fitted too, but leave no routing to build on.
        if (!m_chip_entry.get_re_netlist()->has_nodes())
            return refuse(EZFIT_LEGACY_FLOW_RUN_ZFIT_FOR_IO_SMART_RECOMPILE());

        // Has to precede the trait test, which asks for the facade's base family. With no family
        // assigned, the facade keeps the one it has.
        const std::string family_name = zcu_get_assigned_family(&m_cap_inst);
        if (!family_name.empty())
            m_facade.set_up_family(dstr_get_dev_family_enum_by_string(family_name), m_chip_entry);
        if (!m_families.test_trait_of(m_facade.get_base_family(), DEV_FAMILY_TRAIT_HAS_IO_SMART_RECOMPILE))
            return refuse(EZFIT_LEGACY_FLOW_IO_SMART_RECOMPILE_FOR_DASKIN_ONLY());

        const bool has_part = fit_is_real_part(m_chip_entry.get_part_enum());
        if (has_part)
            DEBUG_PRINTF("Reseting Facade's part_enum to %s", m_chip_entry.get_device_name().c_str());
        else
            m_chip_entry.set_part_enum(DEV_PART_GENERIC);
        m_facade.set_part(m_chip_entry.get_part_enum());
        return zcu_check_family_support(get_family_name());
    }

    bool check_early_timing_estimate() const
    {
        if (!family_has(DEV_FAMILY_TRAIT_HAS_EARLY_TIMING_ESTIMATE))
            return refuse(EZFIT_LEGACY_FLOW_EARLY_TIMING_ESTIMATE_NOT_SUPPORTED_FOR_FAMILY(get_family_name()));
        // The estimate excludes the other two modes, even in a family that supports them all.
        if (m_framework.m_check_ios || m_framework.m_io_smart_recompile)
            return refuse(EZFIT_LEGACY_FLOW_USE_EARLY_TIMING_ESTIMATE_ALONE());
        // A project without this option counts as a normal compilation and so passes. Any value
        // other than normal or extra effort is refused.
        const ACF_ENUM_VALUE_ENUM tdc =
            HDB_ENUM_OPTION::get_value_or(&m_cap_inst, ACF_TIMING_DRIVEN_COMPILATION, ACF_VALUE_NORMAL_COMPILATION);
        return tdc == ACF_VALUE_NORMAL_COMPILATION || tdc == ACF_VALUE_EXTRA_EFFORT ||
               refuse(EZFIT_LEGACY_FLOW_EARLY_TIMING_ESTIMATE_REQUIRES_TDC());
    }

    void remove_stale_report_folders() const
    {
        if (RDB_REPORT* report = m_facade.get_report())
            report->get_main_folder()->remove_objects_if(zcu_is_folder_after_synthesis);
    }

    void start_report_folder() const
    {
        // Old folders go first, since removing them after the new one is prepared could take that
        // one too.
        remove_stale_report_folders();
        zcu_prep_report_folder(m_zcu, true);
    }

    const ZFIT_FRAMEWORK& m_framework;
    const DEV_FAMILY_MANAGER m_families = {};
    ZCU_FRAMEWORK& m_zcu = *ZCU_FRAMEWORK::get_zcu_instance();
    // The two members below are initialised from this one, so it must stay declared before them.
    CMP_FACADE& m_facade = zfit_get_facade();
    HDB_CMP_ACTION_PT_INSTANCE& m_cap_inst = *m_facade.get_cap_instance();
    CDB_CHIP_DB_ENTRY& m_chip_entry = *m_facade.get_chip_entry();
};

} // namespace

bool run_preparation(ZFIT_FRAMEWORK& framework)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "run_preparation");
    if (!initialize_databases(framework))
        return false;
    // Built only after initialize_databases has succeeded, because its members dereference the
    // action point and the chip entry of the facade.
    PREPARATION preparation(framework);
    const bool is_prepared =
        framework.m_io_smart_recompile ? preparation.prepare_io_smart_recompile() : preparation.prepare_normal_run();
    // A check-I/O run skips the last check, so it can go ahead on a project whose synthesis or
    // merge is incomplete for incremental compilation.
    return is_prepared && preparation.apply_run_settings() &&
           (framework.m_check_ios || preparation.check_incremental_compilation_databases());
}
