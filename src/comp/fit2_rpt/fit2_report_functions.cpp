#include "comp/fit2_rpt/fit2_report_manager.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/frame/tool_names.h"
#include "platform/report/rdb_report.h"
#include "platform/tcl/tcl_glue.h"

#include <cstdarg>

namespace {

using ADD_OPERATION = bool (FIT2_REPORT_MANAGER::*)(std::unique_ptr<RDB_OBJECT>, const std::string&, bool);

bool add_and_reload(ADD_OPERATION add, std::string section, std::unique_ptr<RDB_OBJECT> rdb_obj_to_add,
                    const std::string& folder_path, bool replace)
{
    INTERNAL_ASSERT(rdb_obj_to_add != NULL);
    if (!folder_path.empty())
        section.append(RDB_PATH_SEPARATOR).append(folder_path);
    section.append(RDB_PATH_SEPARATOR).append(rdb_obj_to_add->get_name());

    const bool filed = (FIT2_REPORT_MANAGER::get_or_create()->*add)(std::move(rdb_obj_to_add), folder_path, replace);
    fit2_reload_report(section);
    return filed;
}

} // namespace

bool fit2_fitter_report_add_rdb_object(std::unique_ptr<RDB_OBJECT> rdb_obj_to_add, const std::string& folder_path,
                                       bool replace)
{
    return add_and_reload(&FIT2_REPORT_MANAGER::add_to_fit_report, fstr_get_app_name(FSTR_EXE_FITTER),
                          std::move(rdb_obj_to_add), folder_path, replace);
}

bool fit2_int_fitter_report_add_rdb_object(std::unique_ptr<RDB_OBJECT> rdb_obj_to_add, const std::string& folder_path,
                                           bool replace)
{
    return add_and_reload(&FIT2_REPORT_MANAGER::add_to_interactive_report, FIT2_INTERACTIVE_FOLDER,
                          std::move(rdb_obj_to_add), folder_path, replace);
}

RDB_FOLDER_OBJECT* fit2_get_interactive_fitter_rdb_folder()
{
    if (!FIT2_REPORT_MANAGER::exists())
        return nullptr;
    RDB_REPORT* report = FIT2_REPORT_MANAGER::get_or_create()->get_interactive_report();
    return report ? rdb_get_folder_by_name(report->get_main_folder(), FIT2_INTERACTIVE_FOLDER, false) : nullptr;
}

void fit2_reload_report(const std::string& section_name)
{
    // The main compiler executable shows the reports from memory.
    if (!gen_get_is_palvor_exe())
        RDB_REPORT::write_all_reports();
    if (!ktcl_is_ipc_sh_mode())
        return;
    const std::string request = "itc_open_report_section {" + section_name + "}";
    fit2_rpt_debug_print("SEND_TO_GUI: %s", request.c_str());
    ktcl_tcl_output(ktcl_get_interpreter(), request, true);
}

void fit2_reload_interactive_fitter_report()
{
    fit2_reload_report(FIT2_INTERACTIVE_FOLDER);
}

void fit2_rpt_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}
