// The debug channel. Lines are hidden unless the switch `debug_messages` lists their module ("FITCC,RPT" or "all") and
// their level does not exceed the switch `debug_message_level` (default 2). Both switches are read once.
#pragma once

#include <cstdarg>
#include <functional>
#include <string_view>

inline constexpr int MSG_DEFAULT_DEBUG_LEVEL = 2;

bool msg_is_debug_enabled(const char* module, int level = MSG_DEFAULT_DEBUG_LEVEL);
/// Whether the lines of any module may be shown: for work that may move its lines, or others', to another place in
/// the run where none is.
bool msg_is_any_debug_enabled();

[[gnu::format(printf, 3, 0)]] void msg_local_vdebug(const char* module, int level, const char* format, va_list args);
[[gnu::format(printf, 3, 4)]] void msg_local_debug(const char* module, int level, const char* format, ...);

// While a sink is set, every line of every module goes to it instead of the console. An empty function removes it.
using MSG_DEBUG_SINK = std::function<void(std::string_view module, std::string_view line)>;
void msg_set_debug_sink(MSG_DEBUG_SINK sink);

// The printf-style debug print of the library being compiled. The arguments are evaluated only if the line is shown.
#define DEBUG_PRINTF(...)                                                                                              \
    (msg_is_debug_enabled(PALVOR_MODULE_TAG)                                                                           \
         ? msg_local_debug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, __VA_ARGS__)                                    \
         : void())
