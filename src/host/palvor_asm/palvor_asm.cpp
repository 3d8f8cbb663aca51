// The assembler's command line.

#include "host/asmdrv/asmdrv_framework.h"
#include "host/project_command.h"

// The launcher looks this function up by its name, and its return value becomes the process's exit
// status.
int palvor_tool_main(int argc, char** argv)
{
    return run_project_command<ASMDRV_FRAMEWORK>(argc, argv, "palvor_asm",
                                                 "Turns a fitted project into its programming file, <revision>.sof.");
}
