#include "comp/fit_common/fit_databases.h"

#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_post_fitting_names.h"
#include "db/ztk/ztk_db_util.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/regtest_values.h"
#include "platform/base/text.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_reports.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idb_database.h"
#include "platform/project/idu_partition.h"
#include "platform/project/logdb_database.h"
#include "platform/timing/tapi_db_manager.h"
#include "platform/timing/tdb_manager.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_equations.h"

bool fit_is_real_family(DEV_FAMILY_ENUM family)
{
    return family != DEV_FAMILY_INVALID && family != DEV_FAMILY_GENERIC;
}

bool fit_is_real_part(DEV_PART_ENUM part)
{
    return part > DEV_PART_INVALID && part < DEV_PART_GENERIC;
}

bool fit_is_auto_part_name(const std::string& name)
{
    return gen_stricmp(name, "AUTO") == 0;
}

bool fit_is_usable_part(DEV_PART_ENUM part)
{
    const DEV_PART_MANAGER parts;
    return parts.device_is_installed(parts.get_device_of(part), part) &&
           !parts.test_part_trait_of(part, DEV_PART_TRAIT_NOT_USABLE);
}

const std::string& fit_get_assigned_device(const CDB_CHIP_DB_ENTRY& chip_entry)
{
    return chip_entry.get_chip()->get_device()->get_name();
}

bool fit_chip_has_families(const CDB_CHIP_DB_ENTRY* chip_entry)
{
    return chip_entry && fit_is_real_family(chip_entry->get_base_family_enum()) &&
           fit_is_real_family(chip_entry->get_user_family_enum());
}

void fit_announce_family(const CDB_CHIP_DB_ENTRY& chip_entry)
{
    const DEV_FAMILY_ENUM family = chip_entry.get_user_family_enum();
    cga_init_for(family);
    if (ZCU_TV2_UTIL::tv2_enabled())
        ZCU_TV2_DETAILS::get_instance()->get_compilation_entry().family = dstr_get_user_string(family);
}

bool fit_set_up_assigned_device(CMP_FACADE& facade)
{
    CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    const std::string& name = fit_get_assigned_device(*chip_entry);
    return (fit_is_auto_part_name(name) || fit_is_usable_part(dstr_get_dev_part_enum_by_string(name))) &&
           facade.set_up_device(*facade.get_cap_instance(), *chip_entry);
}

void fit_reset_timing_and_comparison_databases(const std::string& revision, bool keep_annotations)
{
    IDU_PROJECT_INFO project_info;
    if (project_info.load_data(IDU_STORAGE_TYPE_COMPILED) &&
        project_info.get_effective_incremental_compilation_mode() == IDU_COMPILATION_MODE_FULL) {
        DEBUG_PRINTF("Preserving but invalidating TAPI for ZIC iDAT...");
        keep_annotations = true;
    }
    TAPI_DB_MANAGER* annotations = tapi_get_db_manager();
    if (keep_annotations) {
        annotations->invalidate();
    } else {
        annotations->discard(DAT_DEFAULT_MODEL);
        annotations->discard(DAT_FAST_MODEL);
    }

    tdb_get_manager()->reset();
    if (project_info.get_effective_incremental_reuse_mode() == IDU_REUSE_MODE_OFF)
        DRL_BIND("db_ztk", ztk_db_util_delete_comparison_db)(revision.c_str());
    tdb_get_manager()->set_netlist_reuse(true);
}

FIT_MISSING_STEP fit_find_missing_incremental_step(const std::string& revision)
{
    using enum FIT_MISSING_STEP;
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu_mgr);
    IDU_PROJECT_INFO project_info;
    if (!project_info.load_data(IDU_STORAGE_TYPE_COMPILED))
        return NONE;
    const e_IDU_COMPILATION_MODE mode = project_info.get_effective_incremental_compilation_mode();
    DEBUG_PRINTF("IDU operating mode: %d", mode);

    if (!FIT_SEGMENT_FILE(revision, DBM_TYPE_MAP_BB, DBM_SEGMENT::NETLIST).exists())
        return mode == IDU_COMPILATION_MODE_OFF ? NONE : SYNTHESIS_WITH_PARTITIONS;

    const FIT_SEGMENT_FILE boundaries(revision, DBM_TYPE_MAP, DBM_SEGMENT::BOUNDARY_PORTS);
    if (!boundaries.exists())
        return mode == IDU_COMPILATION_MODE_FULL ? MERGE_FOR_FULL_INCREMENTAL : NONE;
    if (mode == IDU_COMPILATION_MODE_SYNTHESIS_ONLY)
        return MERGE_FOR_INCREMENTAL_SYNTHESIS;
    // Boundaries that are older than the netlist are left over from an earlier, partitioned synthesis.
    const FIT_SEGMENT_FILE netlist(revision, DBM_TYPE_MAP, DBM_SEGMENT::NETLIST);
    const bool netlist_has_boundaries = boundaries.get_time() >= netlist.get_time();
    return mode == IDU_COMPILATION_MODE_OFF && netlist_has_boundaries ? SYNTHESIS_WITHOUT_PARTITIONS : NONE;
}

void fit_annotate_atoms_with_chip(CDB_CHIP_DB_ENTRY& chip_entry)
{
    chip_entry.set_atom_netlist(chip_entry.get_atom_netlist());
}

void fit_annotate_chip_with_short_names(CMP_FACADE& facade, FIT_NAMING_FLOW flow)
{
    flag_post_fitting_names(facade, flow);
    fit_refer_chip_to_short_names(facade);
}

void fit_refer_chip_to_short_names(CMP_FACADE& facade)
{
    HDB_NAME_MGR::keep_obsv_name(facade.get_cap_instance(), HDB_INSTANCE_NAME_FLAG::POST_FITTING);
    DEBUG_PRINTF("Begin annotating the hdb_chip with reference to the short_name_db");
    facade.get_chip_entry()->get_chip()->set_has_short_name_db(true);
    DEBUG_PRINTF("End annotating the hdb_chip with reference to the short_name_db");
}

void fit_dump_final_atoms_on_request(const CMP_FACADE& facade)
{
    if (cfg_is_on("zfit_final_atom_dump") || cfg_is_on("cmp_final_atom_dump"))
        CUT_ATOM_DUMPER(facade.get_chip_entry()).dump_current_atom_netlist(facade.get_output_base_name() + ".fad");
}

void fit_record_compile_status(const CMP_FACADE& facade, bool fitted)
{
    if (facade.get_base_family() == DEV_FAMILY_INVALID)
        return;
    HDB_CMP_ACTION_PT_INSTANCE* cap = facade.get_cap_instance();
    INTERNAL_ASSERT(cap != NULL);
    CDB_CHIP_DB_ENTRY* cur_chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(cur_chip_entry != 0);

    cur_chip_entry->set_fit_successful(fitted);
    cur_chip_entry->set_fit_finished(false);
    cap->clear_compile_status(fitted ? HDB_STATUS_FIT_FAILED : HDB_STATUS_FITTED);
    cap->set_compile_status(fitted ? HDB_STATUS_FITTED : HDB_STATUS_FIT_FAILED);
}

void fit_add_equations(const ZCU_FRAMEWORK& framework)
{
    const std::string path = cut_write_equation_files(framework.get_facade(), true);
    if (!path.empty())
        zcu_add_equations_panel(framework, "FIT", path);
}

void fit_add_common_panels(const ZCU_FRAMEWORK& framework)
{
    constexpr ACF_FILE_CATEGORY_ENUM categories[] = {
        ACF_CATEGORY_PROJECT,   ACF_CATEGORY_LOCATIONS, ACF_CATEGORY_SYNTHESIS, ACF_CATEGORY_FITTER,
        ACF_CATEGORY_ASSEMBLER, ACF_CATEGORY_REGIONS,   ACF_CATEGORY_PARTITIONS};
    zcu_add_common_panels(framework, categories);
}

void fit_check_switch_access_counts(const ZCU_FRAMEWORK& framework)
{
    constexpr std::uint64_t max_accesses = 2000000;
    static const bool is_checked = !cfg_is_on("zfit_disable_access_too_many_times_ini_ie");
    if (!is_checked || tst_is_regtest_mode() || framework.check_if_customer_release())
        return;
    const CFG_ACCESS_COUNT most_read = cfg_get_single_most_accessed_ini();
    if (most_read.count > max_accesses)
        INTERNAL_ERROR_FMT("INI variable {} was accessed {} times in the fitter.  Please fix this.", most_read.name,
                           most_read.count);
}

bool fit_write_settings(ZCU_FRAMEWORK& framework, bool write_assignments)
{
    return (!write_assignments || framework.write_assignments()) &&
           (!framework.is_write_zsf() || framework.write_zsf());
}

void fit_synchronize_block_configurations(const CDB_CHIP_DB_ENTRY& chip_entry)
{
    U2B_CONFIG_DB* configs = chip_entry.get_u2b_config_db();
    if (configs && chip_entry.get_atom_netlist())
        configs->synch_database_to_atom_netlist(*chip_entry.get_atom_netlist());
}

void fit_finish_timing_databases(bool has_partitions, bool delays_are_annotated)
{
    TAPI_DB_MANAGER* annotations = tapi_get_db_manager();
    if (has_partitions)
        annotations->discard(DAT_ALL_MODELS);
    if (delays_are_annotated)
        annotations->commit(DAT_ALL_MODELS);
    tdb_get_manager()->reset();
}

bool fit_commit_log_database()
{
    return !LOGDB_DATABASE::get_database() || LOGDB_DATABASE::commit_database();
}

bool fit_write_id_field_database(const std::string& revision)
{
    const IDB_DATABASE* database = IDB_DATABASE::get_instance();
    const bool written = !database || pdb_try([&] { database->write_to_disk(revision); });
    IDB_DATABASE::set_default(nullptr);
    return written;
}

void fit_release_timing_and_log_databases()
{
    tapi_get_db_manager()->discard(DAT_ALL_MODELS);
    LOGDB_DATABASE::unload_database();
    tdb_get_manager()->reset();
    tdb_get_manager()->set_netlist_reuse(false);
}
