#include "comp/fit2_rpt/fit2_report_manager.h"

#include "platform/base/internal_error.h"
#include "platform/base/tracked_alloc.h"
#include "platform/frame/tool_names.h"
#include "platform/frame/zcu_reports.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

std::unique_ptr<FIT2_REPORT_MANAGER> s_fit2_rpt_env;

void remove_objects(RDB_FOLDER_OBJECT& main_folder, bool (*is_unwanted)(const RDB_OBJECT&))
{
    fit2_rpt_debug_print("Looking for objects in main folder called %s", main_folder.get_name().c_str());
    main_folder.remove_objects_if([&](const RDB_OBJECT& object) {
        fit2_rpt_debug_print("Found RDB_OBJECT named %s", object.get_name().c_str());
        if (!is_unwanted(object))
            return false;
        fit2_rpt_debug_print("Deleting RDB_OBJECT named %s", object.get_name().c_str());
        return true;
    });
}

void fit2_add_summary_and_legal_notice(RDB_FOLDER_OBJECT& main_folder)
{
    fit2_rpt_debug_print("Initializing the FITW report");
    main_folder.add_object_to_list(rdb_create_summary_object(FIT2_INTERACTIVE_SUMMARY));
    main_folder.add_object_to_list_top(std::make_unique<RDB_LEGAL_OBJECT>(RDB_LEGAL_STR))->set_html(true);
}

bool fit2_add_object_to_report_folder(RDB_FOLDER_OBJECT* rdb_folder, std::unique_ptr<RDB_OBJECT> object,
                                      const std::string& folder_path, bool replace)
{
    if (!folder_path.empty())
        rdb_folder = rdb_get_folder_by_name(rdb_folder, folder_path, true);
    INTERNAL_ASSERT(rdb_folder != NULL);

    const std::string name = object->get_name();
    if (rdb_folder->find_object(name)) {
        if (!replace) {
            fit2_rpt_debug_print(
                "RDB_OBJECT named %s||%s already exists in the fitter report but it will not be deleted..",
                folder_path.c_str(), name.c_str());
            return false;
        }
        fit2_rpt_debug_print("RDB_OBJECT named %s||%s already exists in the fitter report. Deleting it.",
                             folder_path.c_str(), name.c_str());
        rdb_folder->remove_object_from_list(name);
    }
    fit2_rpt_debug_print("Adding RDB_OBJECT named %s||%s to fitter report", folder_path.c_str(), name.c_str());
    rdb_folder->add_object_to_list(std::move(object));
    return true;
}

class FIT2_REPORT_MANAGER_IMPL final : public FIT2_REPORT_MANAGER {
public:
    void set_rev_name(const std::string& rev_name) override { m_rev_name = rev_name; }

    void create_fit_report() override
    {
        fit2_clean_compiler_report();
        fit2_create_report_of_type(RDB_REPORT_TYPE_FIT);

        RDB_REPORT& cmp_report = require_report(RDB_REPORT_TYPE_CMP, "Compiler report not created");
        require_report(RDB_REPORT_TYPE_FIT, "Fit report not created");
        fit2_rpt_debug_print("Linking reports to the CMP report");
        cmp_report.set_current_folder(fit2_link_report(cmp_report, m_fit_folder_name, RDB_REPORT_TYPE_FIT));
    }

    RDB_OBJECT* create_interactive_report() override
    {
        fit2_create_report_of_type(RDB_REPORT_TYPE_FITW);
        reset_interactive_report();

        RDB_REPORT& fitw_report = require_report(RDB_REPORT_TYPE_FITW, "Interactive Fitter report not created");
        require_report(RDB_REPORT_TYPE_FIT, "Fit report not created");
        require_report(RDB_REPORT_TYPE_STA, "STA report not created");
        fit2_rpt_debug_print("Linking reports to the FITW report");
        fit2_link_report(fitw_report, m_fit_folder_name, RDB_REPORT_TYPE_FIT);
        return fit2_link_report(fitw_report, m_sta_folder_name, RDB_REPORT_TYPE_STA);
    }

    void create_sta_report() override { fit2_create_report_of_type(RDB_REPORT_TYPE_STA); }

    bool reset_interactive_report() override
    {
        RDB_FOLDER_OBJECT& main_folder = *require_report(RDB_REPORT_TYPE_FITW, "fitw_report != NULL").get_main_folder();
        remove_objects(main_folder, [](const RDB_OBJECT&) { return true; });
        fit2_add_summary_and_legal_notice(main_folder);
        return write_report(RDB_REPORT_TYPE_FITW);
    }

    bool add_to_fit_report(std::unique_ptr<RDB_OBJECT> object, const std::string& folder_path, bool replace) override
    {
        RDB_FOLDER_OBJECT* folder = require_report(RDB_REPORT_TYPE_FIT, "Fit report not created").get_main_folder();
        return fit2_add_object_to_report_folder(folder, std::move(object), folder_path, replace);
    }

    bool add_to_interactive_report(std::unique_ptr<RDB_OBJECT> object, const std::string& folder_path,
                                   bool replace) override
    {
        RDB_FOLDER_OBJECT* main_folder =
            require_report(RDB_REPORT_TYPE_FITW, "Fitw report not created").get_main_folder();
        RDB_FOLDER_OBJECT* folder = rdb_get_folder_by_name(main_folder, FIT2_INTERACTIVE_FOLDER, true);
        return fit2_add_object_to_report_folder(folder, std::move(object), folder_path, replace);
    }

    RDB_REPORT* get_interactive_report() override { return find_report(RDB_REPORT_TYPE_FITW); }

private:
    const std::string& get_rev_name() const
    {
        INTERNAL_ASSERT_TEXT(!m_rev_name.empty(), "::gen_strlen(m_rev_name.c_str()) != 0");
        return m_rev_name;
    }

    RDB_REPORT* find_report(RDB_REPORT_TYPE_ENUM type) const
    {
        return RDB_REPORT::get_report(get_rev_name(), rdb_report_type_to_string(type));
    }

    RDB_REPORT& require_report(RDB_REPORT_TYPE_ENUM type, const char* error_text) const
    {
        RDB_REPORT* report = find_report(type);
        INTERNAL_ASSERT_TEXT(report, error_text);
        return *report;
    }

    bool write_report(RDB_REPORT_TYPE_ENUM type) const
    {
        return RDB_REPORT::write_report(get_rev_name(), rdb_report_type_to_string(type));
    }

    void fit2_clean_compiler_report() const
    {
        RDB_REPORT& cmp_report = require_report(RDB_REPORT_TYPE_CMP, "cmp_report != NULL");
        fit2_rpt_debug_print("Report of type %s already exists. Cleaning up.",
                             rdb_report_type_to_string(RDB_REPORT_TYPE_CMP));
        remove_objects(*cmp_report.get_main_folder(), zcu_is_folder_after_synthesis);
        cmp_report.set_current_folder(nullptr);
        write_report(RDB_REPORT_TYPE_CMP);
    }

    void fit2_create_report_of_type(RDB_REPORT_TYPE_ENUM type) const
    {
        const std::string type_name = rdb_report_type_to_string(type);
        fit2_rpt_debug_print("Creating RDB report for %s of type %s", get_rev_name().c_str(), type_name.c_str());
        // Probing the file, where reading would do too, keeps a damaged report from stopping its own replacement.
        if (RDB_REPORT::report_file_exists(get_rev_name(), type_name))
            fit2_rpt_debug_print("Report of type %s already exists. Cleaning up.", type_name.c_str());
        RDB_REPORT::delete_report(get_rev_name(), type_name);
        RDB_REPORT::add_report(std::make_unique<RDB_REPORT>(type_name + "_report"), get_rev_name(), type_name);
        write_report(type);
    }

    RDB_FOLDER_OBJECT* fit2_link_report(RDB_REPORT& main_report, const std::string& folder_name,
                                        RDB_REPORT_TYPE_ENUM type) const
    {
        const char* type_name = rdb_report_type_to_string(type);
        if (!find_report(type))
            INTERNAL_ERROR_FMT("A report of type {} does not exist in RDB", type_name);
        if (main_report.get_main_folder()->find_object_by_path(folder_name))
            INTERNAL_ERROR_FMT("A folder named {} already exists in the report", folder_name);

        RDB_LINK_RPT_OBJECT* link = rdb_get_link_rpt_obj_by_name(main_report.get_main_folder(), folder_name, true);
        link->set_rev_name_and_rpt_type(get_rev_name(), type_name);
        link->set_creator_module("FIT2");
        return link;
    }

    std::string m_rev_name;
    std::string m_fit_folder_name = fstr_get_app_name(FSTR_EXE_FITTER);
    std::string m_sta_folder_name = fstr_get_app_name(FSTR_EXE_TIMING_ANALYZER);
};

} // namespace

FIT2_REPORT_MANAGER* FIT2_REPORT_MANAGER::get_or_create()
{
    if (!s_fit2_rpt_env)
        s_fit2_rpt_env = std::make_unique<FIT2_REPORT_MANAGER_IMPL>();
    return s_fit2_rpt_env.get();
}

bool FIT2_REPORT_MANAGER::exists()
{
    return s_fit2_rpt_env != nullptr;
}

void FIT2_REPORT_MANAGER::destroy()
{
    s_fit2_rpt_env.reset();
}
