#pragma once

// The Tcl command framework: the process's one interpreter, its console, and evaluation on behalf of a command.

#include <tcl.h>

#include <string>
#include <string_view>
#include <vector>

/// The interpreter that packages register with, or null.
Tcl_Interp* ktcl_get_interpreter();

/// An interpreter for a host program. While it lives it is the framework's, and finds the system's packages.
class KTCL_INTERPRETER {
public:
    KTCL_INTERPRETER();
    ~KTCL_INTERPRETER();
    KTCL_INTERPRETER(const KTCL_INTERPRETER&) = delete;
    KTCL_INTERPRETER& operator=(const KTCL_INTERPRETER&) = delete;

    Tcl_Interp* get() const { return m_interp; }
    std::string get_result() const { return Tcl_GetStringResult(m_interp); }

private:
    Tcl_Interp* m_interp;
};

/// Makes an interpreter that somebody else created the framework's. Also the entry point of ::palvor::tcl_glue,
/// which is how a stock tclsh hands its interpreter over.
extern "C" int Ktcl_Init(Tcl_Interp* interp);

/// True while a library is being loaded because a script required one of its packages.
bool ktcl_is_dynamically_loading();

/// Whether a graphical front end reads this shell's standard output.
bool ktcl_is_ipc_sh_mode();
void ktcl_set_ipc_sh_mode(bool on);

/// Makes the text the interpreter's result; the command then returns TCL_ERROR.
[[gnu::format(printf, 2, 3)]] void ktcl_error_msg(Tcl_Interp* interp, const char* format, ...);
/// Shows one line on the console.
[[gnu::format(printf, 1, 2)]] void ktcl_print_msg(const char* format, ...);
/// Writes to the interpreter's standard output channel, in order with what scripts write there.
void ktcl_tcl_output(Tcl_Interp* interp, std::string_view text, bool end_line);

/// Texts as the words of a command.
class KTCL_WORDS {
public:
    explicit KTCL_WORDS(const std::vector<std::string>& texts);
    ~KTCL_WORDS();
    KTCL_WORDS(const KTCL_WORDS&) = delete;
    KTCL_WORDS& operator=(const KTCL_WORDS&) = delete;

    int size() const { return static_cast<int>(m_objects.size()); }
    Tcl_Obj* const* data() const { return m_objects.data(); }

private:
    std::vector<Tcl_Obj*> m_objects;
};

/// Evaluates a script in the caller's scope and gives Tcl's result code.
int ktcl_tcl_eval(Tcl_Interp* interp, const std::string& script);
/// Calls one command. No word is substituted or split, so this is the way to pass on a user's text.
int ktcl_tcl_eval_words(Tcl_Interp* interp, const std::vector<std::string>& words);
/// Evaluates a script of the system's own at global level. Its error stays in the interpreter if `keep_error` is set.
bool ktcl_run_internal_tcl_cmd(Tcl_Interp* interp, const std::string& script, bool keep_error);
bool ktcl_require_tcl_package(Tcl_Interp* interp, const std::string& package);
/// Escapes a text so that it reads back unchanged between double quotes in a script.
void ktcl_transform_string(std::string& text);

/// An element of the global array `palvor`, such as "project" or "settings" (the revision); empty when it is unset.
std::string ktcl_get_global_palvor_variable_value(const std::string& name);
void ktcl_set_global_palvor_variable_value(const std::string& name, const std::string& value);
