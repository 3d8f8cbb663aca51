/*
 * Draws a progress bar over itself on one terminal line, and remembers whether it stands there so
 * that it is erased once.
 */
#include "platform/base/progress_line.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace {

constexpr const char* k_erase_line = "\r\x1b[K";
constexpr int k_bar_width = 40;

bool s_is_shown = false;

bool terminal_can_erase()
{
    const char* terminal = std::getenv("TERM");
    return isatty(STDOUT_FILENO) && terminal && std::string_view(terminal) != "dumb";
}

} // namespace

void msg_show_progress(std::string_view label, int percent)
{
    static const bool is_wanted = terminal_can_erase();
    if (!is_wanted)
        return;
    // 50 percent gives 50 * 40 / 100 = 20 marks, which the format pads with dots to 40. A negative
    // percent would become a huge length.
    const std::string done(static_cast<std::size_t>(percent * k_bar_width / 100), '#');
    fmt::print("{}{} [{:.<{}}] {}%", k_erase_line, label, done, k_bar_width, percent);
    std::fflush(stdout);
    s_is_shown = true;
}

void msg_clear_progress()
{
    if (std::exchange(s_is_shown, false))
        std::fputs(k_erase_line, stdout);
}
