/*
 * Sets up a compile from the project's assignments alone, for an I/O check that has no stored
 * database to load. A new action point is made current and given an empty chip entry, which the
 * assignments and then the device or family fill in. The flow report comes last, because it is
 * filed under the name of that action point.
 */
#include "comp/zfit/zfit_stages.h"
#include "platform/base/internal_error.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

#include <fmt/chrono.h>

namespace {

void add_flow_settings_table(const CMP_FACADE& facade, RDB_FOLDER_OBJECT& folder)
{
    RDB_TABLE_OBJECT* table = folder.add_object_to_list(rdb_create_table(std::string("Flow ") + RDB_SETTINGS));
    table->add_row({RDB_SETTING_NAME_COL, RDB_SETTING_VALUE_COL});
    table->add_row({RDB_TIMESTAMP_VAL, fmt::format("{:%m/%d/%Y %H:%M:%S}", fmt::localtime(std::time(nullptr)))});
    table->add_row({RDB_MAIN_TASK_VAL, RDB_COMPILER_VAL});
    table->add_row({RDB_REVISION_NAME, facade.get_output_base_name()});
}

// The legal notice is put at the top, and the summary and settings follow in the order they are
// added.
std::unique_ptr<RDB_REPORT> create_flow_report(const CMP_FACADE& facade)
{
    auto report = std::make_unique<RDB_REPORT>(RDB_MAIN_COMPILER_STR);
    RDB_FOLDER_OBJECT& main_folder = *report->get_main_folder();
    main_folder.add_object_to_list_top(std::make_unique<RDB_LEGAL_OBJECT>(RDB_LEGAL_STR));
    main_folder.add_object_to_list(rdb_create_summary_object(RDB_FLOW_SUMMARY));
    add_flow_settings_table(facade, main_folder);
    return report;
}

} // namespace

bool create_check_ios_project(CMP_FACADE* facade, const std::string& part_name)
{
    INTERNAL_ASSERT(facade != NULL);
    const PJC_REVISION* revision = PJC_PROJECT::get_current_project()->get_active_revision();
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->adopt_cap_instance(revision->create_cap_inst());
    facade->set_cap_instance(cap_inst);
    HDB_NAME_MGR::init(cap_inst);

    auto db_entries = std::make_unique<CDB_DB_ENTRIES>();
    db_entries->set_chip_db_entry(std::make_unique<CDB_CHIP_DB_ENTRY>());
    CDB_CMP_ENTRY::set_db_entries(cap_inst, std::move(db_entries));
    // The family is checked only once the assignments have been read. A false return undoes
    // nothing: the new action point stays current on the facade.
    if (!zcu_read_acf_assignment(facade, ZCU_FRAMEWORK::get_zcu_instance()->is_read_zsf(), part_name) ||
        !zcu_check_assigned_family(cap_inst))
        return false;

    // A part that does not exist is refused later, with the settings of the run; until then the family will do.
    CDB_CHIP_DB_ENTRY* chip_entry = facade->get_chip_entry();
    if (!facade->set_up_device(*cap_inst, *chip_entry))
        facade->set_up_family(dstr_get_dev_family_enum_by_string(zcu_get_assigned_family(cap_inst)), *chip_entry);
    // This runs on both paths, so the entry also gets the facade's part when only the family could
    // be set up.
    chip_entry->set_part_enum(facade->get_part());

    RDB_REPORT::add_report(create_flow_report(*facade), cap_inst->get_name(),
                           rdb_report_type_to_string(RDB_REPORT_TYPE_CMP));
    return true;
}
