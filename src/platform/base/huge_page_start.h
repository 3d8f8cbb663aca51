// Starting a program again with its heap on huge pages. Only the C library's own functions are used here: a tool's
// launcher starts again before it loads any of the tool's libraries, which loading twice would cost a small design's
// run as much as much of its work. `mem_restart_with_huge_pages` (tracked_alloc.h) makes the same checks.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mem_huge_page_start {

// The C library's settings, read once as a process starts: "name=value" pairs joined by colons.
inline constexpr const char* LIBC_TUNABLES_VARIABLE = "GLIBC_TUNABLES";
inline constexpr const char* HUGE_PAGES_TUNABLE = "glibc.malloc.hugetlb";
// 1: the heap is advised to the kernel as wanting transparent huge pages.
inline constexpr const char* HUGE_PAGES_BY_ADVICE = "glibc.malloc.hugetlb=1";
inline constexpr char TUNABLES_SEPARATOR = ':';
// The kernel's link to this program's file. A program started again through the link would take the link's own name,
// "exe", as its process name, which is what lists of processes and profilers show; the file that it names keeps the
// tool's name.
inline constexpr const char* OWN_EXECUTABLE = "/proc/self/exe";

// A library that is preloaded into the program belongs to whoever watches it: valgrind, whose process refuses to be
// started directly, or a heap profiler, which keeps what it has seen in the process that it started in and would lose
// the run in the image that replaces it. A preloaded allocator has no use for the C library's setting either.
inline constexpr const char* PRELOAD_VARIABLE = "LD_PRELOAD";
// A heap profiler may take itself out of the environment as soon as it is loaded, so that the programs that this one
// starts run without it. Its allocator then still lies in another library than the C library's own functions.
inline constexpr const char* ALLOCATOR_FUNCTION = "malloc";
inline constexpr const char* LIBC_ONLY_FUNCTION = "gnu_get_libc_version";
// A debugger or tracer holds the process by its id and would see it turn into another image; the kernel names the
// process that traces this one, or 0, on this line of its status.
inline constexpr const char* OWN_STATUS = "/proc/self/status";
inline constexpr const char* TRACER_FIELD = "TracerPid:";
inline constexpr int k_status_line_bytes = 256;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool HAS_OWN_ALLOCATOR = true;
#else
inline constexpr bool HAS_OWN_ALLOCATOR = false;
#endif

inline bool has_preloaded_library()
{
    const char* preload = std::getenv(PRELOAD_VARIABLE);
    return preload && preload[std::strspn(preload, " :")] != '\0';
}

inline bool has_interposed_allocator()
{
    Dl_info allocator{}, libc{};
    return dladdr(dlsym(RTLD_DEFAULT, ALLOCATOR_FUNCTION), &allocator) != 0 &&
           dladdr(dlsym(RTLD_DEFAULT, LIBC_ONLY_FUNCTION), &libc) != 0 && allocator.dli_fbase != libc.dli_fbase;
}

inline bool is_traced()
{
    std::FILE* status = std::fopen(OWN_STATUS, "r");
    if (!status)
        return false;
    bool traced = false;
    char line[k_status_line_bytes];
    const std::size_t field_length = std::strlen(TRACER_FIELD);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, TRACER_FIELD, field_length) == 0) {
            traced = std::strtol(line + field_length, nullptr, 10) != 0;
            break;
        }
    std::fclose(status);
    return traced;
}

// Whether the program may start again, or be left to its heap as it is: not under a sanitizer's own allocator, a
// preloaded library, another allocator or a debugger.
inline bool may_restart()
{
    return !HAS_OWN_ALLOCATOR && !has_preloaded_library() && !has_interposed_allocator() && !is_traced();
}

inline bool has_huge_page_setting()
{
    const char* tunables = std::getenv(LIBC_TUNABLES_VARIABLE);
    return tunables && std::strstr(tunables, HUGE_PAGES_TUNABLE) != nullptr;
}

// Adds the setting to the environment and starts the program again; returns only where it cannot. The setting stays
// in the environment even then, so that it is never tried twice.
inline void restart_with_setting(char** argv)
{
    const char* current = std::getenv(LIBC_TUNABLES_VARIABLE);
    const std::size_t current_length = current ? std::strlen(current) : 0;
    const std::size_t length = current_length + 1 + std::strlen(HUGE_PAGES_BY_ADVICE) + 1;
    char* tunables = static_cast<char*>(std::malloc(length));
    if (!tunables)
        return;
    if (current_length > 0)
        std::snprintf(tunables, length, "%s%c%s", current, TUNABLES_SEPARATOR, HUGE_PAGES_BY_ADVICE);
    else
        std::snprintf(tunables, length, "%s", HUGE_PAGES_BY_ADVICE);
    const bool is_set = setenv(LIBC_TUNABLES_VARIABLE, tunables, 1) == 0;
    std::free(tunables);
    if (!is_set)
        return;
    std::fflush(nullptr);
    // A file replaced or removed since the start is no longer under its name: the link still reaches the image.
    char path[PATH_MAX];
    const ssize_t path_length = readlink(OWN_EXECUTABLE, path, sizeof path);
    if (path_length > 0 && static_cast<std::size_t>(path_length) < sizeof path) {
        path[path_length] = '\0';
        execv(path, argv);
    }
    execv(OWN_EXECUTABLE, argv);
}

} // namespace mem_huge_page_start
