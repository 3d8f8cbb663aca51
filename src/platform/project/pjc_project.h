// The open project and its revision.
#pragma once

#include "platform/project/acf_settings.h"

#include <memory>
#include <string>

class HDB_CMP_ACTION_PT_INSTANCE;

/// One set of settings of a project, kept in "<name>.zsf".
class PJC_REVISION {
public:
    PJC_REVISION(std::string name, std::string settings_path, ACF_SETTINGS settings);

    const std::string& get_name() const { return m_name; }
    const std::string& get_settings_path() const { return m_settings_path; }
    ACF_SETTINGS& get_settings() { return m_settings; }
    const ACF_SETTINGS& get_settings() const { return m_settings; }
    /// Writes the settings file if the settings were changed.
    bool write_settings(std::string* error);

    /// The project's top-level entity; the revision's name unless the settings say otherwise.
    std::string get_top_entity() const;
    /// A new action point with the revision's settings and no names but the root.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> create_cap_inst() const;

private:
    std::string m_name;
    std::string m_settings_path;
    ACF_SETTINGS m_settings;
};

/// A directory with a settings file for each revision. One project is open at a time.
class PJC_PROJECT {
public:
    /// Reads "<directory>/<revision>.zsf" and makes the project current. An empty revision is the one named like the
    /// project. On failure answers null, sets the error, and leaves the current project open.
    static std::shared_ptr<PJC_PROJECT> open(const std::string& directory, const std::string& name,
                                             const std::string& revision, std::string* error);
    /// Makes a project with these settings current, without reading or writing anything.
    static std::shared_ptr<PJC_PROJECT> create(const std::string& directory, const std::string& name,
                                               const std::string& revision, ACF_SETTINGS settings);
    /// Leaves no project current. Changed settings are not written.
    /// Opening and closing are announced by PJC_NOTIFY_PROJECT_OPEN and PJC_NOTIFY_PROJECT_CLOSE, and then queued as
    /// NTFQ_MSG_POST_NOTIFY_PROJECT_OPEN, or NTFQ_MSG_NOTIFY_PROJECT_CLOSE and NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE;
    /// the queue is delivered before either returns.
    static void close();
    /// Null when none is open.
    static std::shared_ptr<PJC_PROJECT> get_current_project();

    PJC_PROJECT(std::string directory, std::string name, PJC_REVISION revision);

    const std::string& get_name() const { return m_name; }
    const std::string& get_directory() const { return m_directory; }
    PJC_REVISION* get_active_revision() { return &m_revision; }
    /// Reads another revision's settings and makes it the active one.
    bool set_active_revision(const std::string& revision, std::string* error);

private:
    std::string m_directory;
    std::string m_name;
    PJC_REVISION m_revision;
};
