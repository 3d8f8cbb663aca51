/*
 * Formats a printf-style line into the dump file and ends it with a newline, optionally sending it
 * out as a debug message too; both entry points share one writer.
 */
#include "db/ztk/rapid_recompile/ztk_rr_debug.h"

#include "platform/base/debug_print.h"

#include <cstdarg>

namespace {

void write_line(std::FILE* file, const char* format, va_list args)
{
    if (!file || !msg_is_debug_enabled(PALVOR_MODULE_TAG))
        return;
    std::vfprintf(file, format, args);
    std::fputc('\n', file);
}

} // namespace

void ztk_rr_file_print(std::FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(file, format, args);
    va_end(args);
}

void ztk_rr_debug_and_file_print(std::FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatting uses up a va_list, so the second output needs its own copy, taken before the
    // first.
    va_list copy;
    va_copy(copy, args);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    write_line(file, format, copy);
    va_end(copy);
    va_end(args);
}
