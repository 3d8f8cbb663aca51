#include "platform/frame/zcu_reports.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/frame/zcu_framework.h"
#include "platform/persist/dbm_transaction.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_text_report.h"
#include "platform/report/rdb_texts.h"

#include <algorithm>

namespace {

RDB_REPORT& get_report(const ZCU_FRAMEWORK& framework)
{
    INTERNAL_ASSERT(framework.get_facade() != nullptr);
    return *framework.get_facade()->get_report(true);
}

void replace_panel(const ZCU_FRAMEWORK& framework, std::unique_ptr<RDB_OBJECT> panel)
{
    RDB_FOLDER_OBJECT* folder = get_report(framework).get_current_folder();
    folder->remove_object_from_list(panel->get_name());
    folder->add_object_to_list(std::move(panel));
}

std::unique_ptr<RDB_TABLE_OBJECT> collect_assignments(const ZCU_FRAMEWORK& framework,
                                                      std::span<const ACF_FILE_CATEGORY_ENUM> categories)
{
    auto table = rdb_create_table(framework.get_rpt_name() + " " + RDB_SETTINGS);
    table->add_row({RDB_SETTING_NAME_COL, RDB_SETTING_VALUE_COL, RDB_SETTING_TARGET_COL});
    for (const HDB_ASSIGNMENT* assignment : framework.get_facade()->get_cap_instance()->get_all_assignments()) {
        const ACF_ASSIGNMENT& setting = assignment->get_setting();
        const bool is_users =
            !assignment->test_flag(HDB_ASSIGNMENT::DEFAULT) && !assignment->test_flag(HDB_ASSIGNMENT::FROM_FITTER);
        if (!is_users || std::ranges::count(categories, acf_get_file_category(setting.variable)) == 0)
            continue;
        std::string target = setting.source.empty() ? setting.target : setting.source + " -> " + setting.target;
        if (!setting.section.empty())
            target = target.empty() ? setting.section : target + " in " + setting.section;
        table->add_row({acf_get_variable_ui_name_string(setting.variable), setting.value, target});
    }
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT> collect_messages(const ZCU_FRAMEWORK& framework)
{
    auto table = rdb_create_table(framework.get_rpt_name() + " " + RDB_MESSAGES_STR);
    table->add_row({RDB_MESSAGES_STR});
    for (const MSG_PTR& message : framework.get_messages())
        for (std::string& line : gen_split(message->to_display_text(), "\n"))
            table->add_row({std::move(line)});
    return table;
}

} // namespace

bool zcu_is_folder_after_synthesis(const RDB_OBJECT& object)
{
    return object.get_type() == RDB_OBJECT_TYPE_FOLDER && gen_stricmp(object.get_name(), RDB_TECHNOLOGY_MAPPER) != 0 &&
           gen_stricmp(object.get_name(), RDB_PARTITION_MERGE) != 0;
}

void zcu_prep_report_folder(const ZCU_FRAMEWORK& framework, bool start_empty)
{
    RDB_REPORT& report = get_report(framework);
    if (start_empty)
        report.get_main_folder()->remove_object_from_list(framework.get_rpt_name());
    report.set_current_folder(rdb_get_folder_by_name(report.get_main_folder(), framework.get_rpt_name(), true));
}

void zcu_add_common_panels(const ZCU_FRAMEWORK& framework, std::span<const ACF_FILE_CATEGORY_ENUM> categories)
{
    replace_panel(framework, collect_assignments(framework, categories));
    replace_panel(framework, collect_messages(framework));
}

void zcu_add_equations_panel(const ZCU_FRAMEWORK& framework, const std::string& tool_tag, const std::string& path)
{
    auto link = std::make_unique<RDB_EMBEDDED_OBJECT>(RDB_EQUATIONS, RDB_EMBEDDED_EQUATIONS_FILE);
    link->set_info_str(path);
    link->set_creator_module(tool_tag);
    replace_panel(framework, std::move(link));
}

bool zcu_output_report_to_file(const ZCU_FRAMEWORK& framework, const std::string& command_line, ZCU_REPORTED_RUN run)
{
    const CMP_FACADE& facade = *framework.get_facade();
    std::string title = fmt::format("{} report for {}\n{} {}", framework.get_task_name(), facade.get_revision_name(),
                                    ver_get_corvani_product_name(), ver_get_full_version());
    if (!command_line.empty())
        title += "\nCommand: " + command_line;

    const RDB_FOLDER_OBJECT* folder =
        rdb_get_folder_by_name(get_report(framework).get_main_folder(), framework.get_rpt_name(), true);
    const std::string path = facade.get_output_directory()
                                 .base(facade.get_output_base_name())
                                 .extension(std::string(framework.get_short_app_name()) + ".rpt")
                                 .fullpath();
    const std::string text = rdb_format_report(title, *folder);
    std::string error;
    const bool written =
        run == ZCU_REPORTED_RUN::SUCCEEDING ? dbm_write_output(path, text, &error) : fio_write_file(path, text, &error);
    if (!written) {
        msg_post_error(error);
        return false;
    }
    return facade.write_reports();
}
