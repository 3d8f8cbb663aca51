#pragma once

#include "platform/report/rdb_folder.h"

enum RDB_REPORT_TYPE_ENUM {
    RDB_REPORT_TYPE_MAP = 0,
    RDB_REPORT_TYPE_CMP = 1, ///< The compilation report, which holds a folder for each stage.
    RDB_REPORT_TYPE_STA = 3,
    RDB_REPORT_TYPE_FIT = 8,      ///< The panels of the Tcl-driven fitter; other reports link to it.
    RDB_REPORT_TYPE_FITW = 9,     ///< The interactive fitter report.
    RDB_REPORT_TYPE_ROUTING = 12, ///< Describes one fit, and is deleted when the next begins.
};

/// The name by which a report of the type is addressed; also a part of its file name.
const char* rdb_report_type_to_string(RDB_REPORT_TYPE_ENUM type);

/// A tree of folders and panels, with a current folder into which the running stage files its panels.
class RDB_REPORT {
public:
    explicit RDB_REPORT(std::string main_folder_name);

    RDB_FOLDER_OBJECT* get_main_folder() const { return m_main_folder.get(); }
    /// The main folder when none was set or the one that was set has been removed; never null.
    RDB_FOLDER_OBJECT* get_current_folder() const;
    /// The folder must be reachable from the main folder, through links or not; null means the main folder.
    void set_current_folder(RDB_FOLDER_OBJECT* folder);

    // The reports of the process, by revision and type name. Each has one file among the project's databases.

    /// Reads the report from its file when it is not in memory. Null when there is no such report, or when the
    /// file is damaged, which is posted as an error.
    static RDB_REPORT* get_report(const std::string& revision, const std::string& type);
    /// Replaces a report of that revision and type in memory.
    static RDB_REPORT* add_report(std::unique_ptr<RDB_REPORT> report, const std::string& revision,
                                  const std::string& type);
    /// Deletes the report from memory and from disk.
    static void delete_report(const std::string& revision, const std::string& type);
    static bool report_file_exists(const std::string& revision, const std::string& type);
    /// Both post an error and return false when a file cannot be written. An empty revision means every revision.
    static bool write_report(const std::string& revision, const std::string& type);
    static bool write_all_reports(const std::string& revision = {});
    /// Forgets every report without writing it.
    static void free_all_reports();

private:
    /// Both throw PDB_DATABASE_EXCEPTION.
    void save(const std::string& path) const;
    static std::unique_ptr<RDB_REPORT> load(const std::string& path);

    std::unique_ptr<RDB_FOLDER_OBJECT> m_main_folder;
    /// A path rather than a pointer, because any folder on it can be removed.
    std::vector<std::string> m_current_path;
};
