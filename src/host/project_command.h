// The command line of a program that makes one run on one project: `<program> <project> [-c <revision>]`.
// Header-only, for the programs' `main`s, which are what link the command-line library.
#pragma once

#include "host/tool_main.h"
#include "platform/base/tracked_alloc.h"
#include "platform/frame/zexe_framework.h"

#include <CLI/CLI.hpp>

#include <string>

// Reads the command line, then opens the project and makes the framework's run; answers the process's exit status.
template <class FRAMEWORK>
int run_project_command(int argc, char** argv, const char* name, const char* description)
{
    mem_restart_with_huge_pages(argv);
    std::string project;
    std::string revision;
    CLI::App app(description, name);
    app.add_option("project", project, "The project, or its directory")->required();
    app.add_option("-c,--revision", revision, "The revision; by default the one named like the project");
    CLI11_PARSE(app, argc, argv);
    zexe_set_command_line(argc, argv);

    FRAMEWORK framework;
    framework.set_process_ends_after_run();
    return framework.report_outcome(framework.open_project(project, revision) && framework.run());
}
