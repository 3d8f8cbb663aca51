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

    // Whether a script drives the tool, and opens the project itself.
    bool is_tcl_mode() const { return m_tcl_mode; }
    void set_tcl_mode(bool on) { m_tcl_mode = on; }
    bool check_if_customer_release() const;

    // Takes the steps in their order up to the first that fails, and releases the databases in any case.
    bool run();
    // Tells the user how the run ended, and gives the exit status for it.
    int report_outcome(bool succeeded) const;

    virtual bool post_check_arguments() { return true; }
    virtual bool create_facade() = 0;
    virtual bool initialize_databases() { return true; }
    // Brackets the work, for a tool that keeps several processors busy. The frame itself starts no workers.
    virtual bool parallel_begin() { return true; }
    virtual bool execute() { return true; }
    virtual bool write_reports() { return true; }
    virtual bool write_databases() { return true; }
    virtual void parallel_end() {}
    // What a run writes to its databases counts only from here; a run that fails leaves them as they were.
    virtual bool keep_written_databases() { return true; }
    virtual bool release_databases() = 0;

private:
    FSTR_EXECUTABLE_ENUM m_tool;
    bool m_tcl_mode = false;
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
