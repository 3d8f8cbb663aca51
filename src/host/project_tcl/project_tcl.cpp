// The package ::palvor::project: what a script needs to open and close a project and choose its revision.

#include "platform/base/file_system.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/project/pjc_project.h"
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

#include <filesystem>

// Gives Tcl three commands, each a row of one table that pairs a name and its options with a
// function. A single callback, run_command, serves all the rows: the client data tells it which
// row was called, and it runs that row's function unless the framework has a facade. The function
// answers an error text, and an empty one becomes TCL_OK. Opening stores the working directory in
// a static that closing reads, so the two share state across calls.
extern "C" int Project_Init(Tcl_Interp* interp);

namespace {

enum ARGUMENT : int { ARG_PROJECT = KTCL_OPTION_FIRST_OWN, ARG_REVISION };

constexpr const char* k_no_project = "Open project does not exist. Open an existing project or create a new project.";

// Where the script was before it opened the project.
std::string s_previous_directory;

// A command answers its error, or nothing.
struct COMMAND {
    const char* name;
    std::vector<KTCL_OPTION_ENTRY> options;
    std::string (*work)(const KTCL_ARGS&);
};

// Whatever is not ARG_PROJECT is called "revision", so a further argument needs a case of its own
// here.
const char* argument_name(int argument)
{
    return argument == ARG_PROJECT ? "project" : "revision";
}

std::string project_open(const KTCL_ARGS& args)
{
    if (PJC_PROJECT::get_current_project())
        return "A project is already open. Close it with \"project_close\" first.";
    s_previous_directory = FIO_FILE_SYSTEM::get_current_directory();
    std::string error;
    zcu_open_project(args.get_one_arg_pos_option(), args.get_one_arg_option(ARG_REVISION), &error);
    return error;
}

std::string project_close(const KTCL_ARGS&)
{
    if (!PJC_PROJECT::get_current_project())
        return k_no_project;
    PJC_PROJECT::close();
    ZCU_FRAMEWORK::get_zcu_instance()->set_project({});
    ZCU_FRAMEWORK::get_zcu_instance()->set_cap({});
    std::error_code failure;
    // With an error code this reports a failure instead of throwing. The project is closed by now,
    // so an error from here does not mean that it is still open.
    std::filesystem::current_path(s_previous_directory, failure);
    return failure ? "Can't return to " + s_previous_directory + ": " + failure.message() : "";
}

std::string set_current_revision(const KTCL_ARGS& args)
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project)
        return k_no_project;
    std::string error;
    const std::filesystem::path directory = project->get_directory();
    // Opens the same project again: one named `top` in `/work` gives `/work/top.zsf`. As this goes
    // around project_open, the directory to return to stays the one from before the first open.
    zcu_open_project(directory / (project->get_name() + ".zsf"), args.get_one_arg_pos_option(), &error);
    return error;
}

const COMMAND k_commands[] = {
    {"project_open",
     {{ARG_REVISION, KTCL_TEXT, KTCL_OPTIONAL}, {ARG_PROJECT, KTCL_TEXT, KTCL_POSITIONAL}},
     project_open},
    {"project_close", {}, project_close},
    {"set_current_revision", {{ARG_REVISION, KTCL_TEXT, KTCL_POSITIONAL}}, set_current_revision},
};

int run_command(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const COMMAND& command = *static_cast<const COMMAND*>(row);
    const KTCL_CMD definition({"project", command.name, argument_name, nullptr, command.options});
    return ktcl_run_command(interp, definition, objc, objv, [&](const KTCL_ARGS& args) {
        const ZCU_FRAMEWORK& framework = *ZCU_FRAMEWORK::get_zcu_instance();
        const std::string error =
            framework.get_facade() ? "The project is in use. Run \"delete_fitter_netlist\" first." : command.work(args);
        // Set after the command has run, and also when it failed or was refused, so that the
        // script's variables follow the framework's state either way.
        ktcl_set_global_palvor_variable_value("project", framework.get_project());
        ktcl_set_global_palvor_variable_value("settings", framework.get_cap());
        if (error.empty())
            return TCL_OK;
        // The text goes through "%s" because it can hold paths, in which a percent sign would be
        // read as a format.
        ktcl_error_msg(interp, "ERROR: %s", error.c_str());
        return TCL_ERROR;
    });
}

const KTCL_CALLBACK* get_callbacks()
{
    // Static, so that the pointer answered below stays valid after the return.
    static const std::vector<KTCL_CALLBACK> callbacks = ktcl_make_callbacks(k_commands, run_command);
    return callbacks.data();
}

constexpr KTCL_PACKAGE k_package = {"::palvor::project", "1.0", "Project", Project_Init, get_callbacks};

} // namespace

int Project_Init(Tcl_Interp*)
{
    ZCU_FRAMEWORK::get_zcu_instance()->set_tcl_mode(true);
    return k_package.register_tcl();
}
