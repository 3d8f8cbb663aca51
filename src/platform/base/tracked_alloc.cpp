#include "platform/base/tracked_alloc.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <string>

namespace {

// The C library's settings, read once as a process starts: "name=value" pairs joined by colons.
constexpr const char* LIBC_TUNABLES_VARIABLE = "GLIBC_TUNABLES";
constexpr std::string_view HUGE_PAGES_TUNABLE = "glibc.malloc.hugetlb";
// 1: the heap is advised to the kernel as wanting transparent huge pages.
constexpr std::string_view HUGE_PAGES_BY_ADVICE = "glibc.malloc.hugetlb=1";
// The kernel's link to this program's file. A program started again through the link would take the link's own name,
// "exe", as its process name, which is what lists of processes and profilers show; the file that it names keeps the
// tool's name.
constexpr const char* OWN_EXECUTABLE = "/proc/self/exe";

// A library that is preloaded into the program belongs to whoever watches it: valgrind, whose process refuses to be
// started directly, or a heap profiler, which keeps what it has seen in the process that it started in and would lose
// the run in the image that replaces it. A preloaded allocator has no use for the C library's setting either.
constexpr const char* PRELOAD_VARIABLE = "LD_PRELOAD";
// A heap profiler may take itself out of the environment as soon as it is loaded, so that the programs that this one
// starts run without it. Its allocator then still lies in another library than the C library's own functions.
constexpr const char* ALLOCATOR_FUNCTION = "malloc";
constexpr const char* LIBC_ONLY_FUNCTION = "gnu_get_libc_version";
// A debugger or tracer holds the process by its id and would see it turn into another image; the kernel names the
// process that traces this one, or 0, on this line of its status.
constexpr const char* OWN_STATUS = "/proc/self/status";
constexpr std::string_view TRACER_FIELD = "TracerPid:";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HAS_OWN_ALLOCATOR = true;
#else
constexpr bool HAS_OWN_ALLOCATOR = false;
#endif

bool has_preloaded_library()
{
    const char* preload = std::getenv(PRELOAD_VARIABLE);
    return preload && std::string_view(preload).find_first_not_of(" :") != std::string_view::npos;
}

bool has_interposed_allocator()
{
    Dl_info allocator{}, libc{};
    return dladdr(dlsym(RTLD_DEFAULT, ALLOCATOR_FUNCTION), &allocator) != 0 &&
           dladdr(dlsym(RTLD_DEFAULT, LIBC_ONLY_FUNCTION), &libc) != 0 && allocator.dli_fbase != libc.dli_fbase;
}

std::string own_executable_file()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(OWN_EXECUTABLE, path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return OWN_EXECUTABLE;
    path.resize(static_cast<size_t>(length));
    return path;
}

bool is_traced()
{
    std::ifstream status(OWN_STATUS);
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(TRACER_FIELD))
            return std::stol(line.substr(TRACER_FIELD.size())) != 0;
    return false;
}

std::set<std::string, std::less<>>& registered_tags()
{
    static std::set<std::string, std::less<>> tags;
    return tags;
}

} // namespace

MEM_INITIALIZER::MEM_INITIALIZER(std::string_view tag)
{
    registered_tags().emplace(tag);
    std::set_new_handler(mem_out_of_memory);
}

bool MEM_INITIALIZER::is_registered(std::string_view tag)
{
    return registered_tags().contains(tag);
}

void mem_out_of_memory()
{
    std::fflush(stdout);
    std::fputs("Error: Out of memory\n", stderr);
    std::_Exit(EXIT_FAILURE);
}

void mem_restart_with_huge_pages(char** argv)
{
    if (HAS_OWN_ALLOCATOR || has_preloaded_library() || has_interposed_allocator() || is_traced())
        return;
    const char* current = std::getenv(LIBC_TUNABLES_VARIABLE);
    std::string tunables = current ? current : "";
    if (tunables.find(HUGE_PAGES_TUNABLE) != std::string::npos)
        return;
    if (!tunables.empty())
        tunables += ':';
    tunables += HUGE_PAGES_BY_ADVICE;
    // The setting stays in the environment even if the program cannot start again, so that it is never tried twice.
    if (setenv(LIBC_TUNABLES_VARIABLE, tunables.c_str(), 1) != 0)
        return;
    std::fflush(nullptr);
    // A file replaced or removed since the start is no longer under its name: the link still reaches the image.
    execv(own_executable_file().c_str(), argv);
    execv(OWN_EXECUTABLE, argv);
}
