// The program of a tool, whose code lies in a library of its own (PALVOR_TOOL_LIBRARY, beside the others). The program
// starts itself again with its heap on huge pages before it loads any of the tool's libraries, then loads the tool and
// runs it: started again once they were loaded, every tool loaded and linked its libraries twice, a few milliseconds
// that a small design's run felt. Only the C library is used here.

#include "platform/base/huge_page_start.h"

#include <dlfcn.h>

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The tool's `main`, which host/tool_main.h declares.
constexpr const char* TOOL_ENTRY = "palvor_tool_main";
using TOOL_MAIN = int (*)(int argc, char** argv);
// Where the libraries lie from the program's folder, as its own search path for them has it.
constexpr const char* LIBRARIES_FROM_PROGRAM = "/../lib/";

// The tool's library beside the program's libraries, found from the program's own file, as the loader finds those:
// a library preloaded to watch the program may take the call that loads it, and a search would then start from there.
// Only the bare name where the program's file is not known, for the program's search path to find it.
const char* find_tool_library(char (&path)[PATH_MAX])
{
    const ssize_t length = readlink(mem_huge_page_start::OWN_EXECUTABLE, path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return PALVOR_TOOL_LIBRARY;
    path[length] = '\0';
    char* folder_end = std::strrchr(path, '/');
    if (!folder_end)
        return PALVOR_TOOL_LIBRARY;
    const std::size_t room = sizeof path - static_cast<std::size_t>(folder_end - path);
    const int written = std::snprintf(folder_end, room, "%s%s", LIBRARIES_FROM_PROGRAM, PALVOR_TOOL_LIBRARY);
    return written > 0 && static_cast<std::size_t>(written) < room ? path : PALVOR_TOOL_LIBRARY;
}

} // namespace

int main(int argc, char** argv)
{
    namespace start = mem_huge_page_start;
    if (start::may_restart() && !start::has_huge_page_setting())
        start::restart_with_setting(argv);
    // The tool's symbols are the process's, as those of a program's own code are, and its functions are bound as they
    // are first called, as the loader binds those of the libraries that a program needs.
    char path[PATH_MAX];
    void* tool = dlopen(find_tool_library(path), RTLD_LAZY | RTLD_GLOBAL);
    void* entry = tool ? dlsym(tool, TOOL_ENTRY) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Error: %s\n", dlerror());
        return EXIT_FAILURE;
    }
    return reinterpret_cast<TOOL_MAIN>(entry)(argc, argv);
}
