// The frame of a tool that works on a project.
#pragma once

#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/frame/zexe_framework.h"
#include "platform/persist/dbm_transaction.h"
#include "platform/project/acf_settings.h"

#include <memory>
#include <optional>

// The task that a tool's report is titled with.
enum ZCU_FLOW_ENUM : int {
    ZCU_FLOW_COMPILE = 0,
    ZCU_FLOW_CHECK_IOS = 11,
    ZCU_FLOW_IO_SMART_RECOMPILE = 72,
};

class ZCU_FRAMEWORK : public ZEXE_FRAMEWORK {
public:
    // The youngest framework that lives. A process that has made none, such as a Tcl shell, gets the fitter's.
    static ZCU_FRAMEWORK* get_zcu_instance();

    explicit ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM tool);
    ~ZCU_FRAMEWORK() override;

    // The project and its revision; empty until they are set.
    const std::string& get_project() const { return m_project; }
    void set_project(std::string project) { m_project = std::move(project); }
    const std::string& get_cap() const { return m_revision; }
    void set_cap(std::string revision) { m_revision = std::move(revision); }

    // The project that the command line names, as open_project takes it. A second one is refused.
    bool process_file_argument(const std::string& argument) override;

    // As zcu_open_project, but tells the user what has gone wrong.
    bool open_project(const std::string& path, const std::string& revision);

    // Starts a run on the open project, or else on the one of that name in the current directory. Errors and
    // warnings are counted from here. The start is announced by PJC_NOTIFY_START_COMPILE, with 1, and the queued
    // NTFQ_MSG_POST_NOTIFY_FLOW_START.
    bool create_facade() override;
    // Null outside a run.
    CMP_FACADE* get_facade() const { return m_facade.get(); }
    // Ends the run, however far it has come: frees the facade, its databases, the reports and the device. The
    // databases on disk go back to what they were at the start, or at the last keep_written_databases. The end is
    // announced by the queued NTFQ_MSG_POST_NOTIFY_FLOW_FINISH.
    bool release_databases() override;
    // The record of the run's usage, as tv2_call_init_data and tv2_call_send_data keep it under the tool's short
    // name.
    bool initialize_talvane() override;
    void cleanup_talvane() override;
    // Keeps what the run has written to its databases, once it has succeeded.
    bool keep_written_databases() override;
    // The same, and the run's changes end there, so that release_databases has none to undo.
    bool keep_written_databases_at_end() override;
    // Tells the framework that the process ends once the run is released, as an executable's one run does. The
    // facade with its netlists, and the device, are then dropped without being freed: the process gives all its memory
    // back at once.
    void set_process_ends_after_run() { m_process_ends_after_run = true; }
    // Ends a run's object with its last owner, or, where the process ends once the run is released, with the process,
    // as the facade: a large table freed one object at a time only gives back what the process gives back anyway.
    void discard(std::shared_ptr<const void> object) const;

    void setup_exe_info(ZCU_FLOW_ENUM flow) { m_flow = flow; }
    std::string get_task_name() const;
    // The name of the tool's folder in the compilation report.
    std::string get_rpt_name() const { return get_app_name(); }
    // What the user has been told during the run.
    const std::vector<MSG_PTR>& get_messages() const { return m_messages; }

    // Queues an assignment from the command line, for this and every later run. It is checked when it is made.
    void add_assignment(ACF_VARIABLE_TYPE_ENUM variable, std::string value);
    // Makes the queued assignments in the facade's action point.
    bool set_assignments();
    // Notes an assignment that was made for the user during this run.
    void remember_assignment(const ACF_ASSIGNMENT& assignment) { m_made_assignments.push_back(assignment); }
    // Enters those assignments in the revision's settings file.
    bool write_assignments();

    // A file to read in place of the revision's own settings.
    bool is_read_zsf() const { return !m_read_zsf.empty(); }
    const std::string& get_read_zsf() const { return m_read_zsf; }
    void set_read_zsf(std::string path) { m_read_zsf = std::move(path); }
    // The settings of the run, from that file or the revision's. Nothing, after an error, when they cannot be read.
    std::optional<ACF_SETTINGS> read_settings() const;
    // A file that receives the settings of the run.
    bool is_write_zsf() const { return !m_write_zsf.empty(); }
    void set_write_zsf(std::string path) { m_write_zsf = std::move(path); }
    bool write_zsf() const;

    // Saves the facade's action point with its database entries, and the reports.
    bool write_named_databases(CMP_STAGE_ENUM stage);

protected:
    // Whether a run may change the project's databases, which a transaction then keeps undoable until the run
    // succeeds. A tool that only reads them has nothing to undo: its run finishes what a killed run left there, and
    // keeps nothing of its own.
    virtual bool changes_databases() const { return true; }

private:
    void stop_listening();
    void discard_facade_and_device();
    // How the run's changes to its databases are concluded.
    enum class CONCLUSION { KEEP, KEEP_AND_END, ROLL_BACK };
    bool conclude_database_changes(CONCLUSION conclusion);
    bool check_output_files() const;

    ZCU_FRAMEWORK* m_previous_instance;
    bool m_process_ends_after_run = false;
    std::string m_project;
    std::string m_revision;
    std::string m_read_zsf;
    std::string m_write_zsf;
    std::vector<ACF_ASSIGNMENT> m_queued_assignments;

    // Of one run.
    std::unique_ptr<CMP_FACADE> m_facade;
    std::optional<DBM_TRANSACTION> m_database_changes;
    ZCU_FLOW_ENUM m_flow = ZCU_FLOW_COMPILE;
    std::vector<ACF_ASSIGNMENT> m_made_assignments;
    std::vector<MSG_PTR> m_messages;
    std::optional<int> m_message_listener;
};
