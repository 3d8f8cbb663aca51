// The Tcl shell of the suite: a stock Tcl main loop over the command framework.
//
// The status is 1 when the script raises an uncaught error, and also when a command posted an error message, as the
// other tools count the errors posted during their run.

#include "host/tcl_exit_status.h"
#include "host/tool_main.h"
#include "platform/base/tracked_alloc.h"
#include "platform/frame/zexe_framework.h"
#include "platform/tcl/tcl_glue.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace {

int initialize_interpreter(Tcl_Interp* interp)
{
    const bool is_ready = Tcl_Init(interp) == TCL_OK && Ktcl_Init(interp) == TCL_OK &&
                          ktcl_require_tcl_package(interp, "::palvor::project");
    return is_ready ? TCL_OK : TCL_ERROR;
}

/// The number of words, with the program's name, that are the shell's own. Whatever follows the script's name is
/// the script's, even where it looks like an option of the shell.
int count_own_words(int argc, char** argv)
{
    const auto names_script = [](std::string_view word) { return word == "-t" || word == "--script"; };
    const int script_option = static_cast<int>(std::find_if(argv + 1, argv + argc, names_script) - argv);
    return std::min(script_option + 2, argc);
}

} // namespace

int palvor_tool_main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    std::string script;
    bool ipc_mode = false;
    CLI::App app("The Palvor Tcl shell. Without a script it reads commands from standard input.", "palvor_sh");
    app.add_option("-t,--script", script, "Run this script; the words after it are its arguments")
        ->check(CLI::ExistingFile);
    app.add_flag("--ipc", ipc_mode, "Tell a graphical front end, on standard output, what to refresh");
    const int own_words = count_own_words(argc, argv);
    CLI11_PARSE(app, own_words, argv);

    ktcl_set_ipc_sh_mode(ipc_mode);
    zexe_set_ipc_mode(ipc_mode);
    zexe_set_command_line(argc, argv);
    Tcl_FindExecutable(argv[0]);
    if (!script.empty())
        Tcl_SetStartupScript(Tcl_NewStringObj(script.c_str(), -1), nullptr);
    std::vector<char*> tcl_words = {argv[0]};
    tcl_words.insert(tcl_words.end(), argv + own_words, argv + argc);
    tcl_fail_exit_on_posted_errors();
    Tcl_Main(static_cast<int>(tcl_words.size()), tcl_words.data(), initialize_interpreter);
    // Tcl_Main ends the process with the script's status; the status here is the one that a program's `main`
    // gave when it ended without a return.
    return 0;
}
