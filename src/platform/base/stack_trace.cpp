/*
 * Lists the names of the calling frames through the C library's backtrace functions.
 */
#include "platform/base/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <vector>

std::string err_get_stack_trace(int max_frames)
{
    // The first frame is this function's.
    std::vector<void*> frames(max_frames + 1);
    const int count = backtrace(frames.data(), max_frames + 1);
    // The names lie in one allocated block, so one `free` releases them all; null leaves the text
    // empty.
    const std::unique_ptr<char*[], void (*)(void*)> names(backtrace_symbols(frames.data(), count), std::free);
    std::string text;
    for (int frame = 1; names && frame < count; ++frame)
        text.append("\n\t").append(names[frame]);
    return text;
}
