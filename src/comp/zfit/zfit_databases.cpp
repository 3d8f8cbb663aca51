// Loading the databases that the kind of run starts from.

#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_databases.h"
#include "comp/zfit/zfit_msgs.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "platform/base/debug_print.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"

#include <algorithm>

namespace {

bool is_castline_prototype_project(const std::string& revision)
{
    INTERNAL_ASSERT_TEXT(!revision.empty(), "revision && (*revision)");
    const std::string entries[] = {"castline_fpga_prototype", "castline_export_db/" + revision + ".map.atm",
                                   revision + ".macr", revision + ".gclk"};
    return std::ranges::all_of(entries, FIO_FILE_SYSTEM::exists);
}

CMP_STAGE_ENUM choose_loading_stage(const ZFIT_FRAMEWORK& framework)
{
    if (framework.m_post_operations_only)
        return CMP_STAGE_POST_OPERATIONS;
    const bool reuses_fit = framework.m_io_smart_recompile || framework.is_brackwen_or_tapwell() || framework.m_eco;
    return reuses_fit ? CMP_STAGE_FITTED : CMP_STAGE_SYNTHESIZED;
}

// The last fit; but the oldest families start again from synthesis, for which the answer is null and the stage changes.
HDB_CMP_ACTION_PT_INSTANCE* load_brackwen_database(const ZFIT_FRAMEWORK& framework, CMP_FACADE& facade,
                                                   CMP_STAGE_ENUM* stage)
{
    INTERNAL_ASSERT_TEXT(framework.is_brackwen_or_tapwell(),
                         "framework->m_brackwen || framework->m_incremental_tapwell");
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade.load_cap_instance(facade.get_revision_name(), CMP_STAGE_FITTED);
    if (!cap_inst)
        return nullptr;
    // A synthesis copied over the fit would be taken for the last fit, and its family for the fitted one.
    if (const std::string no_fit = cmp_no_fit_error(*cap_inst, facade.get_revision_name()); !no_fit.empty()) {
        facade.close_cap_instance(cap_inst);
        msg_post_error(no_fit);
        return nullptr;
    }
    const HDB_STRING_OPTION* family_opt = HDB_STRING_OPTION::get_string_option(cap_inst, ACF_FAMILY);
    INTERNAL_ASSERT(family_opt != 0);
    DEBUG_PRINTF("** Initialize database Family = %s **", family_opt->get_value().c_str());
    if (!zfit_family_has_brackwen_reuse(dstr_get_dev_family_enum_by_string(family_opt->get_value())))
        return cap_inst;
    facade.close_cap_instance(cap_inst);
    *stage = CMP_STAGE_SYNTHESIZED;
    return nullptr;
}

// The run makes a new fit, so nothing of the last one may survive it.
void discard_last_fit(const ZFIT_FRAMEWORK& framework, const CMP_FACADE& facade, CMP_STAGE_ENUM stage)
{
    // A copy that cannot be written, or a file that cannot be deleted, posts an error, which fails the run.
    if (stage == CMP_STAGE_SYNTHESIZED)
        fit_start_from_synthesis_files(facade.get_output_base_name());
    fit_delete_fitted_files(facade.get_output_base_name());
    if (CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry(); chip_entry && !framework.is_brackwen_or_tapwell())
        chip_entry->pdb_delete_brackwen_info();
}

void post_missing_step(const ZFIT_FRAMEWORK& framework, const std::string& revision)
{
    if (is_castline_prototype_project(revision))
        EZFIT_LEGACY_FLOW_CASTLINE_ATM_PROJECT_NOT_IMPORTED.post();
    else if (framework.m_eco)
        EZFIT_LEGACY_FLOW_RUN_ZFIT_FOR_NETLIST_CHECK.post();
    else if (!framework.m_check_ios && fit_black_box_data_exist(revision))
        EZFIT_LEGACY_FLOW_PARTITION_MERGE_NOT_RUN.post(revision);
    else
        EZFIT_LEGACY_FLOW_ZSYN_NOT_RUN.post(revision);
}

// Makes the stored action point current, if there is one that the run can use.
void load_compile(const ZFIT_FRAMEWORK& framework, CMP_FACADE& facade)
{
    CMP_STAGE_ENUM stage = choose_loading_stage(framework);
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = nullptr;
    if (framework.is_brackwen_or_tapwell())
        cap_inst = load_brackwen_database(framework, facade, &stage);
    if (!cap_inst && !zexe_found_errors())
        cap_inst = facade.load_cap_instance(facade.get_revision_name(), stage);
    LOGDB_DATABASE::initialize(facade.get_output_base_name(), LOGDB_TYPE_FITTER);
    if (!cap_inst)
        return;

    HDB_NAME_MGR::init(cap_inst);
    zcu_process_ini_vars(cap_inst);
    if (framework.m_eco && !cap_inst->test_compile_status(HDB_STATUS_FITTED)) {
        // A synthesis copied over the fit is named beside the refusal, which alone would only say to fit first.
        if (const std::string no_fit = cmp_no_fit_error(*cap_inst, facade.get_revision_name()); !no_fit.empty()) {
            msg_post_error(no_fit);
            post_missing_step(framework, facade.get_revision_name());
        }
        return;
    }
    facade.set_cap_instance(cap_inst);
    if (stage != CMP_STAGE_FITTED)
        discard_last_fit(framework, facade, stage);
}

bool provide_check_ios_database(ZFIT_FRAMEWORK& framework, CMP_FACADE& facade)
{
    framework.m_check_ios_without_database = framework.m_check_ios && !facade.get_chip_entry();
    return !framework.m_check_ios_without_database ||
           (create_check_ios_project(&facade, framework.m_part) && write_databases(framework, true));
}

} // namespace

CMP_FACADE& zfit_get_facade()
{
    CMP_FACADE* facade = ZCU_FRAMEWORK::get_zcu_instance()->get_facade();
    INTERNAL_ASSERT(facade != NULL);
    return *facade;
}

bool initialize_databases(ZFIT_FRAMEWORK& framework)
{
    CMP_FACADE& facade = zfit_get_facade();
    if (!facade.open_databases())
        return false;
    // The synthesis that is stored was made from other input than the one whose synthesis failed last.
    if (dbm_last_run_failed(facade.get_revision_name(), DBM_TYPE_MAP)) {
        EZFIT_LEGACY_FLOW_ZSYN_NOT_RUN.post(facade.get_revision_name());
        return false;
    }
    load_compile(framework, facade);
    // A damaged database has been named to the user, and is not to be taken for a missing one.
    if (zexe_found_errors() || !provide_check_ios_database(framework, facade))
        return false;

    CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    if (!fit_chip_has_families(chip_entry) || (!chip_entry->get_atom_netlist() && !framework.m_check_ios)) {
        post_missing_step(framework, facade.get_revision_name());
        return false;
    }
    if (!chip_entry->get_atom_netlist()) {
        CDB_ATOM_NODE::set_netlist(chip_entry->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>()));
        WZFIT_LEGACY_FLOW_ZSYN_NOT_RUN_CHECK_IOS_WARNING.post(facade.get_revision_name(), RDB_IO_ASSIGNMENT_ANALYSIS);
    }
    fit_announce_family(*chip_entry);
    return true;
}
