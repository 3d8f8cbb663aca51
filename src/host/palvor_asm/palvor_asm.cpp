// The assembler's command line.

#include "host/asmdrv/asmdrv_framework.h"
#include "platform/base/tracked_alloc.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    std::string project;
    std::string revision;
    CLI::App app("Turns a fitted project into its programming file, <revision>.sof.", "palvor_asm");
    app.add_option("project", project, "The project, or its directory")->required();
    app.add_option("-c,--revision", revision, "The revision; by default the one named like the project");
    CLI11_PARSE(app, argc, argv);
    zexe_set_command_line(argc, argv);

    ASMDRV_FRAMEWORK framework;
    framework.set_process_ends_after_run();
    return framework.report_outcome(framework.open_project(project, revision) && framework.run());
}
