// The frame of a command-line tool.
#pragma once

#include "platform/frame/tool_names.h"

#include <string>

// A tool is the steps below. Each answers false after it has told the user why.
class ZEXE_FRAMEWORK {
public:
    explicit ZEXE_FRAMEWORK(FSTR_EXECUTABLE_ENUM tool) : m_tool(tool) {}
    virtual ~ZEXE_FRAMEWORK() = default;
    ZEXE_FRAMEWORK(const ZEXE_FRAMEWORK&) = delete;
    ZEXE_FRAMEWORK& operator=(const ZEXE_FRAMEWORK&) = delete;

    const char* get_exe_name() const { return fstr_get_exe_name(m_tool); }
    const char* get_app_name() const { return fstr_get_app_name(m_tool); }
    const char* get_short_app_name() const { return fstr_get_short_app_name(m_tool); }
    // The tag that debug output gives the tool, such as "FIT".
    virtual const char* get_dbg_name() const { return fstr_get_dbg_name(m_tool); }
    // How the tool is called, for its help: "Usage: palvor_fit <project> [-c <revision>]".
    virtual std::string get_usages() const;

    // Whether a script drives the tool, and opens the project itself. Only a tool that allows it runs so.
    virtual bool allows_tcl() const { return fstr_allows_tcl(m_tool); }
    bool is_tcl_mode() const { return m_tcl_mode; }
    void set_tcl_mode(bool on);
    bool check_if_customer_release() const;

    // Takes an argument of the command line that is no option. A tool that works on no file refuses it, after an
    // error that names it.
    virtual bool process_file_argument(const std::string& argument);

    // A run that another run's process started for a share of its work.
    bool is_grunt_mode() const { return m_grunt_mode; }
    void set_grunt_mode(bool on) { m_grunt_mode = on; }

    // Takes the steps in their order up to the first that fails, and releases the databases in any case.
    bool run();
    // Tells the user how the run ended, and gives the exit status for it.
    int report_outcome(bool succeeded) const;

    virtual bool post_check_arguments() { return true; }
    virtual bool create_facade() = 0;
    virtual bool initialize_databases() { return true; }
    // Starts and ends the record of a run's usage. It is ended whenever it was started, after the databases are
    // released, so that it is kept whether or not the run's databases are.
    virtual bool initialize_talvane() { return true; }
    virtual void cleanup_talvane() {}
    // Whether users are offered the tool's use of several processors.
    virtual bool parallel_publicly_supported() const { return fstr_parallel_publicly_supported(m_tool); }
    // Brackets the work, for a tool that keeps several processors busy. The frame itself starts no workers.
    virtual bool parallel_begin() { return true; }
    virtual bool execute() { return true; }
    virtual bool write_reports() { return true; }
    virtual bool write_databases() { return true; }
    virtual void parallel_end() {}
    // What a run writes to its databases counts only from here; a run that fails leaves them as they were.
    virtual bool keep_written_databases() { return true; }
    // The same at the run's end, when the databases are released next and nothing more is written to them.
    virtual bool keep_written_databases_at_end() { return keep_written_databases(); }
    virtual bool release_databases() = 0;

private:
    FSTR_EXECUTABLE_ENUM m_tool;
    bool m_tcl_mode = false;
    bool m_grunt_mode = false;
};

// Whether an error has been posted since the run's facade was created.
bool zexe_found_errors();

void zexe_set_command_line(int argc, const char* const* argv);
const std::string& zexe_get_command_line();

// Whether a graphical front end reads the tool's standard output.
bool zexe_is_ipc_mode();
void zexe_set_ipc_mode(bool on);

// For testing how a front end copes with a crash: an internal error when the switch `zexe_trigger_ie` names the tool.
void zexe_trigger_ie(const ZEXE_FRAMEWORK& framework);
