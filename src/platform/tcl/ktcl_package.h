#pragma once

// Packages of commands and their registration with the framework's interpreter.

#include <tcl.h>

#include <vector>

/// One command. Exactly one procedure is set, and a record without a name ends a table.
struct KTCL_CALLBACK {
    Tcl_CmdProc* string_proc;
    const char* name;
    Tcl_ObjCmdProc* object_proc;
    const void* client_data = nullptr; ///< Lets the rows of a table share one procedure.
};

/// The callbacks of a table of commands that each have a `name`. The procedure gets the row as its client data.
template <typename COMMANDS>
std::vector<KTCL_CALLBACK> ktcl_make_callbacks(const COMMANDS& commands, Tcl_ObjCmdProc* procedure)
{
    std::vector<KTCL_CALLBACK> callbacks;
    for (const auto& command : commands)
        callbacks.push_back({nullptr, command.name, procedure, &command});
    callbacks.push_back({});
    return callbacks;
}

/// Opens the set-up of a package; the calls up to ktcl_end_package_setup concern it.
void ktcl_begin_package_setup(const char* package, bool unregistering);
/// Makes each name a command of the global namespace. A command may belong to several packages.
void ktcl_register_callbacks(const KTCL_CALLBACK* callbacks);
/// Forgets the package and deletes the commands that belong to no other.
void ktcl_unregister_package(Tcl_Interp* interp);
void ktcl_end_package_setup();

/// All that the framework needs to know of a package, and the steps that every package takes with it.
/// The folder's CMakeLists.txt enters it in the package index with palvor_tcl_package().
struct KTCL_PACKAGE {
    const char* name; ///< "::palvor::fitter"
    const char* version;
    const char* static_name; ///< "Fitter", for the entry point Fitter_Init
    Tcl_PackageInitProc* init;
    const KTCL_CALLBACK* (*get_callbacks)();
    const char* module_tag = PALVOR_MODULE_TAG;

    /// Registers the commands and gives the result of providing the package.
    int register_tcl() const;
    void unregister_tcl() const;
    /// Lets `load {} <static name>` find the package in a process that has mapped its library.
    void offer_statically() const;
};

/// A static object of a package's library: offers the package when a host maps the library itself, and takes the
/// package out of the graphical host's interpreter, which outlives the library.
class KTCL_STATIC_PACKAGE {
public:
    explicit KTCL_STATIC_PACKAGE(const KTCL_PACKAGE& package);
    ~KTCL_STATIC_PACKAGE();
    KTCL_STATIC_PACKAGE(const KTCL_STATIC_PACKAGE&) = delete;
    KTCL_STATIC_PACKAGE& operator=(const KTCL_STATIC_PACKAGE&) = delete;

private:
    const KTCL_PACKAGE& m_package;
};
