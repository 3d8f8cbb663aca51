// The shell of the block-configuration assembler: the suite's Tcl shell with ::palvor::asm2 loaded.
//
//     palvor_asm2 script.tcl arguments...   # the arguments are in $argv
//     palvor_asm2                           # reads commands from standard input
//
// The status is 1 when the script raises an uncaught error, and also when a command posted an error message, as the
// other tools count the errors posted during their run.

#include "comp/asm2/asm2_interfaces.h"
#include "host/palvor_asm2/asm2_project_proxy.h"
#include "host/tcl_exit_status.h"
#include "host/tool_main.h"
#include "platform/base/tracked_alloc.h"
#include "platform/tcl/tcl_glue.h"

namespace {

int initialize_interpreter(Tcl_Interp* interp)
{
    const bool is_ready = Tcl_Init(interp) == TCL_OK && Ktcl_Init(interp) == TCL_OK &&
                          ktcl_require_tcl_package(interp, "::palvor::project") &&
                          ktcl_require_tcl_package(interp, "::palvor::asm2");
    return is_ready ? TCL_OK : TCL_ERROR;
}

} // namespace

int palvor_tool_main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    set_and_get_asm2_zasm_accessor(new ASM2_PROJECT_PROXY, true);
    Tcl_FindExecutable(argv[0]);
    tcl_fail_exit_on_posted_errors();
    Tcl_Main(argc, argv, initialize_interpreter);
    // Tcl_Main ends the process with the script's status; the status here is the one that a program's `main`
    // gave when it ended without a return.
    return 0;
}
