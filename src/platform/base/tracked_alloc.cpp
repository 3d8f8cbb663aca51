#include "platform/base/tracked_alloc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>

namespace {

// The C library's settings, read once as a process starts: "name=value" pairs joined by colons.
constexpr const char* LIBC_TUNABLES_VARIABLE = "GLIBC_TUNABLES";
constexpr std::string_view HUGE_PAGES_TUNABLE = "glibc.malloc.hugetlb";
// 1: the heap is advised to the kernel as wanting transparent huge pages.
constexpr std::string_view HUGE_PAGES_BY_ADVICE = "glibc.malloc.hugetlb=1";
constexpr const char* OWN_EXECUTABLE = "/proc/self/exe";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HAS_OWN_ALLOCATOR = true;
#else
constexpr bool HAS_OWN_ALLOCATOR = false;
#endif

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
    if (HAS_OWN_ALLOCATOR)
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
    execv(OWN_EXECUTABLE, argv);
}
