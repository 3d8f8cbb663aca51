/*
 * Creates and deletes the Tcl commands of packages and remembers which package owns which command.
 * Registration and removal each run between ktcl_begin_package_setup and ktcl_end_package_setup,
 * which set and clear the shared s_setup. The ownership table outlives these set-ups, so that
 * removing one package spares the commands it shares with another. KTCL_PACKAGE runs the steps in
 * order, and KTCL_STATIC_PACKAGE ties them to the lifetime of a static object.
 */
#include "platform/tcl/ktcl_package.h"

#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <set>

namespace {

struct PACKAGE_SETUP {
    std::string package;
    bool unregistering;
};

// Holds a value only while a set-up is open. There is room for one, so set-ups can't be nested.
std::optional<PACKAGE_SETUP> s_setup;
std::map<std::string, std::set<std::string>> s_commands_by_package;

void create_command(Tcl_Interp* interp, const KTCL_CALLBACK& callback)
{
    const std::string name = std::string("::") + callback.name;
    // Tcl takes client data as a plain pointer and hands it back on each call, so the data must
    // live as long as the command. No delete procedure is given, and Tcl frees nothing.
    void* data = const_cast<void*>(callback.client_data);
    if (callback.object_proc)
        Tcl_CreateObjCommand(interp, name.c_str(), callback.object_proc, data, nullptr);
    else
        Tcl_CreateCommand(interp, name.c_str(), callback.string_proc, data, nullptr);
}

bool belongs_to_a_package(const std::string& command)
{
    return std::ranges::any_of(s_commands_by_package,
                               [&](const auto& entry) { return entry.second.contains(command); });
}

Tcl_Interp* require_interpreter(const KTCL_PACKAGE& package, const char* action)
{
    Tcl_Interp* interp = ktcl_get_interpreter();
    if (!interp)
        MSG_INTERNAL_ERROR::report(fmt::format("A Tcl interpreter must exist before {} {}!", action, package.name),
                                   package.module_tag, __FILE__, __LINE__);
    return interp;
}

} // namespace

void ktcl_begin_package_setup(const char* package, bool unregistering)
{
    INTERNAL_ASSERT(!s_setup);
    s_setup = PACKAGE_SETUP{package, unregistering};
}

void ktcl_register_callbacks(const KTCL_CALLBACK* callbacks)
{
    INTERNAL_ASSERT(s_setup && !s_setup->unregistering);
    Tcl_Interp* interp = ktcl_get_interpreter();
    INTERNAL_ASSERT(interp != nullptr);
    for (const KTCL_CALLBACK* callback = callbacks; callback->name; ++callback) {
        // Each negation turns a pointer into a truth value, and the two differ only when exactly
        // one procedure is set.
        INTERNAL_ASSERT(!callback->string_proc != !callback->object_proc);
        create_command(interp, *callback);
        // Names are stored without the leading "::", which is put back when the command is
        // deleted.
        s_commands_by_package[s_setup->package].insert(callback->name);
    }
}

void ktcl_unregister_package(Tcl_Interp* interp)
{
    INTERNAL_ASSERT(s_setup && s_setup->unregistering);
    // The entry must leave the table before the loop, or each command would still be found under
    // its own package and none deleted. If one package has "open" and "close" and another has
    // "close", removing the first deletes only "open".
    const auto removed = s_commands_by_package.extract(s_setup->package);
    if (!removed)
        return;
    for (const std::string& command : removed.mapped())
        if (!belongs_to_a_package(command))
            Tcl_DeleteCommand(interp, ("::" + command).c_str());
    // After this Tcl no longer counts the package as provided, so a later "package require" has to
    // load it again.
    ktcl_tcl_eval_words(interp, {"::package", "forget", s_setup->package});
}

void ktcl_end_package_setup()
{
    INTERNAL_ASSERT(s_setup.has_value());
    s_setup.reset();
}

// The commands are made in the interpreter, so one is asked for before anything is registered.
int KTCL_PACKAGE::register_tcl() const
{
    Tcl_Interp* interp = require_interpreter(*this, "registering");
    ktcl_begin_package_setup(name, false);
    ktcl_register_callbacks(get_callbacks());
    ktcl_end_package_setup();
    // Tcl refuses this if a different version is already provided; the commands made above stay in
    // place even then.
    return Tcl_PkgProvide(interp, name, version);
}

void KTCL_PACKAGE::unregister_tcl() const
{
    Tcl_Interp* interp = require_interpreter(*this, "unregistering");
    ktcl_begin_package_setup(name, true);
    ktcl_unregister_package(interp);
    ktcl_end_package_setup();
}

void KTCL_PACKAGE::offer_statically() const
{
    // The null interpreter means that the package is known to the process but not yet loaded into
    // any interpreter.
    Tcl_StaticPackage(nullptr, static_name, init, nullptr);
}

KTCL_STATIC_PACKAGE::KTCL_STATIC_PACKAGE(const KTCL_PACKAGE& package) : m_package(package)
{
    if (!ktcl_is_dynamically_loading())
        m_package.offer_statically();
}

KTCL_STATIC_PACKAGE::~KTCL_STATIC_PACKAGE()
{
    // unregister_tcl reports an internal error when there is no interpreter, so in the graphical
    // host one must still exist when this object is destroyed.
    if (gen_get_is_qt())
        m_package.unregister_tcl();
}
