/*
 * Decides whether a module's debug line is shown, formats it and hands it to the sink or to
 * stdout. The sink and the module list are made at first use and shared by the whole process. The
 * filter runs before the formatting, so a hidden line costs only the check.
 */
#include "platform/base/debug_print.h"

#include "platform/base/ini_settings.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

MSG_DEBUG_SINK& debug_sink()
{
    static auto& sink = *new MSG_DEBUG_SINK; // outlives the exit-time destructors, which may print
    return sink;
}

const std::vector<std::string>& debug_modules()
{
    static const auto& modules = *new std::vector(gen_split(cfg_get_value("debug_messages"), ", "));
    return modules;
}

} // namespace

bool msg_is_debug_enabled(const char* module, int level)
{
    // A sink takes lines of any module and level, so the switches are not consulted.
    if (debug_sink())
        return true;
    const std::vector<std::string>& modules = debug_modules();
    static const int shown_level = cfg_get_int_value("debug_message_level", MSG_DEFAULT_DEBUG_LEVEL);
    // With a shown level of 2, a line of level 2 passes and one of level 3 does not.
    return !modules.empty() && level <= shown_level && std::ranges::any_of(modules, [&](const std::string& name) {
        return gen_stricmp(name, "all") == 0 || gen_stricmp(name, module) == 0;
    });
}

bool msg_is_any_debug_enabled()
{
    return debug_sink() || !debug_modules().empty();
}

void msg_local_vdebug(const char* module, int level, const char* format, va_list args)
{
    if (!msg_is_debug_enabled(module, level))
        return;
    std::string line = stl_vsprintf(format, args);
    // One trailing newline goes, since the console format adds its own: "a\n" and "a" print alike.
    if (line.ends_with('\n'))
        line.pop_back();
    if (debug_sink())
        debug_sink()(module, line);
    else
        std::fputs(fmt::format("Debug ({}): {}\n", module, line).c_str(), stdout);
}

void msg_local_debug(const char* module, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(module, level, format, args);
    va_end(args);
}

void msg_set_debug_sink(MSG_DEBUG_SINK sink)
{
    debug_sink() = std::move(sink);
}
