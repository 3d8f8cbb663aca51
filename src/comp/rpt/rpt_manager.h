// The outside interface of the report generator.
#pragma once

#include "comp/rpt/rpt_panel.h"
#include "platform/ids/dev_family.h"

#include <memory>
#include <string>

class CMP_FACADE;
class RDB_FOLDER_OBJECT;
class RDB_OBJECT;
class RDB_REPORT;
class RPT_COLLECTOR;
class RPT_DEVICE_INFO;
struct RPT_PANEL;

// Builds panels and files them below the folder that is current in the facade's report. It sees the netlist and the
// device as they are when it is constructed, so a flow makes a new one after the fit.
class RPT_MANAGER {
public:
    explicit RPT_MANAGER(CMP_FACADE* facade);
    ~RPT_MANAGER();

    // Whether this report generator serves the family.
    static bool use_new_manager(DEV_FAMILY_ENUM family);

    // Every panel of the run: only those about the periphery for an I/O check.
    void do_fitter_reports(bool fit_succeeded);
    // The filed panel. Null when it does not apply, has no data, or is filed as several objects.
    RDB_OBJECT* collect_report_panel(RPT_COLLECTOR_PANEL_ENUM id, bool fit_succeeded);

private:
    void update_logic_util_report_style();
    void create_standard_reports(bool fit_succeeded);
    void create_preplace_only_reports(bool fit_succeeded);
    void fix_up_virtual_device_logic();

    RDB_OBJECT* add_panel_to_report(std::unique_ptr<RDB_OBJECT> object, const RPT_PANEL& panel);
    // Folders are created when their first panel is filed.
    RDB_FOLDER_OBJECT* get_folder_for_panel(const RPT_PANEL& panel);
    RDB_FOLDER_OBJECT* get_folder_in_results_section(const std::string& name, const std::string& creator);
    RDB_FOLDER_OBJECT* get_folder_in_fitter_section(const std::string& name);
    RDB_FOLDER_OBJECT* get_folder_in_synthesis_section(const std::string& name);

    CMP_FACADE* m_facade;
    double m_start_time;
    std::unique_ptr<RPT_DEVICE_INFO> m_device_info;
    std::unique_ptr<RPT_COLLECTOR> m_collector;
    RDB_REPORT* m_report = nullptr;
    RDB_FOLDER_OBJECT* m_results_folder = nullptr;
    int m_logic_util_style = 0;
    bool m_fractional_logic_family = false;
};
