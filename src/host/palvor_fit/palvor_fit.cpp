// The fitter's command line: each option becomes the Tcl command of the legacy flow that applies it.

#include "comp/zfit/zfit_options.h"
#include "comp/zfit/zfit_tcl.h"
#include "host/tool_main.h"
#include "platform/base/tracked_alloc.h"
#include "platform/frame/zcu_framework.h"
#include "platform/tcl/tcl_glue.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace {

using COMMAND = std::vector<std::string>;

// What the parser gives for an option that stands without a value.
constexpr const char* k_no_value = "true";

// An optional value must follow a '=', or the project's name could be taken for it.
CLI::Option* declare(CLI::App& app, const ZFIT_OPTION& option)
{
    // Builds the parser's comma-separated list of names: a name "x" with the alias "y" gives
    // "--x,--y".
    std::string names = fmt::format("--{}", option.name);
    for (const char* alias : option.aliases)
        names += fmt::format(",--{}", alias);

    // A NONE option refuses a value, a REQUIRED one takes the next word, and the remaining kinds
    // are flags that take a value only after '='.
    switch (option.kind) {
    case ZFIT_VALUE_KIND::NONE: return app.add_flag(names)->description(option.help)->disable_flag_override();
    case ZFIT_VALUE_KIND::REQUIRED:
        return app.add_option(names)->description(option.help)->type_name(option.value_text);
    default: return app.add_flag(names)->description(fmt::format("[={}] {}", zfit_option_values(option), option.help));
    }
}

// Turns one occurrence of an option into the words of one Tcl command. An ON_OFF option that
// stands bare arrives as "true" and becomes {command, "on"}, while "=off" passes through as
// {command, "off"}. The other kinds with an optional value pass an empty word when they stand
// bare.
COMMAND to_command(const ZFIT_OPTION& option, const std::string& value)
{
    if (option.kind == ZFIT_VALUE_KIND::NONE)
        return {option.command};
    if (option.kind == ZFIT_VALUE_KIND::REQUIRED || value != k_no_value)
        return {option.command, value};
    return {option.command, option.kind == ZFIT_VALUE_KIND::ON_OFF ? "on" : ""};
}

// All commands share one interpreter, so the flow at the end of the list runs where the options
// were applied. The first failing command ends the run.
bool run_commands(const std::vector<COMMAND>& commands)
{
    const KTCL_INTERPRETER tcl;
    Legacy_fitter_Init(tcl.get());
    for (const COMMAND& command : commands)
        if (ktcl_tcl_eval_words(tcl.get(), command) != TCL_OK) {
            // The message is posted without its "ERROR: " prefix, so "ERROR: no part" becomes "no
            // part". An empty result posts nothing, yet the run still counts as failed.
            if (const std::string error = tcl.get_result(); !error.empty())
                msg_post_error(error.substr(error.starts_with("ERROR: ") ? std::strlen("ERROR: ") : 0));
            return false;
        }
    return true;
}

} // namespace

int palvor_tool_main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    std::string project;
    std::string revision;
    std::string read_zsf;
    std::string write_zsf;
    bool ipc_mode = false;
    CLI::App app("Places and routes a project that palvor_map has read.", "palvor_fit");
    app.add_option("project", project, "The project, or its directory")->required();
    app.add_option("-c,--revision", revision, "The revision; by default the one named like the project");
    app.add_option("--read_zsf", read_zsf, "Read this file, in the project's directory, in place of its settings");
    app.add_option("--write_zsf", write_zsf, "Also write the settings of the run to this file");
    app.add_flag("--ipc", ipc_mode, "Tell a graphical front end, on standard output, what has run");

    std::vector<std::pair<const ZFIT_OPTION*, const CLI::Option*>> options;
    // The list keeps pointers into the option table, which must therefore outlive the loop. With
    // take_all a repeated option keeps every value instead of being refused or reduced to one.
    for (const ZFIT_OPTION& option : zfit_options())
        options.emplace_back(&option, declare(app, option)->take_all()->group("Fitter options"));
    // This macro returns from the function by itself when parsing fails or help was asked for, so
    // nothing below runs then.
    CLI11_PARSE(app, argc, argv);

    std::vector<COMMAND> commands;
    // Commands follow the order of the table, not that of the command line; only repeats of one
    // option keep the order in which they were typed. An option that was not given has no results
    // and adds no command.
    for (const auto& [option, parsed] : options)
        for (const std::string& value : parsed->results())
            commands.push_back(to_command(*option, value));
    commands.push_back({"run_legacy_fitter_flow"});

    zexe_set_command_line(argc, argv);
    zexe_set_ipc_mode(ipc_mode);
    ZCU_FRAMEWORK framework(FSTR_EXE_FITTER);
    framework.set_process_ends_after_run();
    framework.set_read_zsf(read_zsf);
    framework.set_write_zsf(write_zsf);
    // The commands run only if the project opened; either failure reaches report_outcome as false.
    return framework.report_outcome(framework.open_project(project, revision) && run_commands(commands));
}
