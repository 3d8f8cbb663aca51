// The reports of the Tcl-driven fitter.
#pragma once

#include <memory>
#include <string>

class RDB_FOLDER_OBJECT;
class RDB_OBJECT;
class RDB_REPORT;

inline constexpr const char* FIT2_INTERACTIVE_FOLDER = "Interactive Fitter";
inline constexpr const char* FIT2_INTERACTIVE_SUMMARY = "Interactive Fitter Summary";

// Every operation but set_rev_name needs a revision.
class FIT2_REPORT_MANAGER {
public:
    static FIT2_REPORT_MANAGER* get_or_create();
    static bool exists();
    static void destroy();

    virtual ~FIT2_REPORT_MANAGER() = default;

    virtual void set_rev_name(const std::string& rev_name) = 0;
    // Starts the fit report afresh, as the current folder of the compilation report, which loses every stage's
    // folder after synthesis.
    virtual void create_fit_report() = 0;
    // Needs the fit and the timing report, and answers the link to the latter.
    virtual RDB_OBJECT* create_interactive_report() = 0;
    virtual void create_sta_report() = 0;
    // Leaves only the legal notice and an empty summary. Answers whether the report was written.
    virtual bool reset_interactive_report() = 0;
    // False, and the object is dropped, when the folder has one of that name and `replace` is not set.
    virtual bool add_to_fit_report(std::unique_ptr<RDB_OBJECT> object, const std::string& folder_path,
                                   bool replace) = 0;
    virtual bool add_to_interactive_report(std::unique_ptr<RDB_OBJECT> object, const std::string& folder_path,
                                           bool replace) = 0;
    virtual RDB_REPORT* get_interactive_report() = 0;
};

// Each files the object as the manager does, and reloads its section.
bool fit2_fitter_report_add_rdb_object(std::unique_ptr<RDB_OBJECT> rdb_obj_to_add, const std::string& folder_path,
                                       bool replace);
bool fit2_int_fitter_report_add_rdb_object(std::unique_ptr<RDB_OBJECT> rdb_obj_to_add, const std::string& folder_path,
                                           bool replace);

// Null when there is no manager, no interactive report, or nothing has been filed in it yet.
RDB_FOLDER_OBJECT* fit2_get_interactive_fitter_rdb_folder();

// Saves the reports and, in inter-process mode, has the front end show the section.
void fit2_reload_report(const std::string& section_name);
void fit2_reload_interactive_fitter_report();

// The library's debug line, on its own channel at the default level.
[[gnu::format(printf, 1, 2)]] void fit2_rpt_debug_print(const char* format, ...);
