#include "platform/tcl/tcl_glue.h"

#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* k_palvor_array = "::palvor";

Tcl_Interp* s_interp = nullptr;
bool s_dynamically_loading = false;
bool s_ipc_sh_mode = false;

void forget_interpreter(ClientData, Tcl_Interp* interp)
{
    if (s_interp == interp)
        s_interp = nullptr;
}

/// ::palvor::load_package file prefix: what the package index calls in place of Tcl's own `load`.
int load_package(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "file prefix");
        return TCL_ERROR;
    }
    // Tcl loads a file for one prefix only, so a library with two packages offers the second one statically.
    const char* prefix = Tcl_GetString(objv[2]);
    if (ktcl_tcl_eval_words(interp, {"::load", "", prefix}) == TCL_OK)
        return TCL_OK;

    Tcl_ResetResult(interp);
    const bool was_loading = std::exchange(s_dynamically_loading, true);
    const int status = ktcl_tcl_eval_words(interp, {"::load", Tcl_GetString(objv[1]), prefix});
    s_dynamically_loading = was_loading;
    return status;
}

} // namespace

Tcl_Interp* ktcl_get_interpreter()
{
    return s_interp;
}

int Ktcl_Init(Tcl_Interp* interp)
{
    if (s_interp && s_interp != interp) {
        ktcl_error_msg(interp, "ERROR: The Palvor packages are already in use in another interpreter.");
        return TCL_ERROR;
    }
    s_interp = interp;
    Tcl_CallWhenDeleted(interp, forget_interpreter, nullptr);
    Tcl_CreateObjCommand(interp, "::palvor::load_package", load_package, nullptr, nullptr);
    Tcl_SetVar2(interp, "::auto_path", nullptr, gen_get_library_directory().c_str(),
                TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    return Tcl_PkgProvide(interp, "::palvor::tcl_glue", "1.0");
}

KTCL_INTERPRETER::KTCL_INTERPRETER()
{
    Tcl_FindExecutable(nullptr);
    m_interp = Tcl_CreateInterp();
    if (Tcl_Init(m_interp) != TCL_OK || Ktcl_Init(m_interp) != TCL_OK)
        INTERNAL_ERROR(get_result());
}

KTCL_INTERPRETER::~KTCL_INTERPRETER()
{
    Tcl_DeleteInterp(m_interp);
}

bool ktcl_is_dynamically_loading()
{
    return s_dynamically_loading;
}

bool ktcl_is_ipc_sh_mode()
{
    return s_ipc_sh_mode;
}

void ktcl_set_ipc_sh_mode(bool on)
{
    s_ipc_sh_mode = on;
}

void ktcl_error_msg(Tcl_Interp* interp, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = stl_vsprintf(format, arguments);
    va_end(arguments);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

void ktcl_print_msg(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = stl_vsprintf(format, arguments);
    va_end(arguments);
    ktcl_tcl_output(s_interp, text, !text.ends_with('\n'));
}

void ktcl_tcl_output(Tcl_Interp* interp, std::string_view text, bool end_line)
{
    Tcl_Channel channel = interp ? Tcl_GetStdChannel(TCL_STDOUT) : nullptr;
    const std::string output = std::string(text) + (end_line ? "\n" : "");
    if (!channel) {
        std::fputs(output.c_str(), stdout);
        return;
    }
    // Messages go through the C library's buffer and scripts through Tcl's; both are emptied to keep the order.
    std::fflush(stdout);
    Tcl_WriteChars(channel, output.data(), static_cast<int>(output.size()));
    Tcl_Flush(channel);
}

KTCL_WORDS::KTCL_WORDS(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        m_objects.push_back(Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        Tcl_IncrRefCount(m_objects.back());
    }
}

KTCL_WORDS::~KTCL_WORDS()
{
    for (Tcl_Obj* object : m_objects)
        Tcl_DecrRefCount(object);
}

int ktcl_tcl_eval(Tcl_Interp* interp, const std::string& script)
{
    return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), 0);
}

int ktcl_tcl_eval_words(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const KTCL_WORDS objects(words);
    return Tcl_EvalObjv(interp, objects.size(), objects.data(), TCL_EVAL_GLOBAL);
}

bool ktcl_run_internal_tcl_cmd(Tcl_Interp* interp, const std::string& script, bool keep_error)
{
    const bool ok = Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL) == TCL_OK;
    if (ok || !keep_error)
        Tcl_ResetResult(interp);
    return ok;
}

bool ktcl_require_tcl_package(Tcl_Interp* interp, const std::string& package)
{
    return Tcl_PkgRequire(interp, package.c_str(), nullptr, 0) != nullptr;
}

void ktcl_transform_string(std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::string_view("\\\"$[]{}").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    text = std::move(escaped);
}

std::string ktcl_get_global_palvor_variable_value(const std::string& name)
{
    const char* value = s_interp ? Tcl_GetVar2(s_interp, k_palvor_array, name.c_str(), TCL_GLOBAL_ONLY) : nullptr;
    return value ? value : "";
}

void ktcl_set_global_palvor_variable_value(const std::string& name, const std::string& value)
{
    if (s_interp)
        Tcl_SetVar2(s_interp, k_palvor_array, name.c_str(), value.c_str(), TCL_GLOBAL_ONLY);
}
