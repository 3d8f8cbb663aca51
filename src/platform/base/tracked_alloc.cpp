#include "platform/base/tracked_alloc.h"

#include <dlfcn.h>
#include <limits.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>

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

// How far the heap runs ahead of what it holds, for its pages to be faulted in before they are used: what the tools
// allocate in a few tenths of a second at most, and what the kernel clears in a few hundredths. A small tool never
// uses most of that, yet would hold it and have the kernel clear it, so the lead starts at a huge page and grows with
// the heap, a quarter of what the heap has grown since the tool started, up to the largest.
constexpr int k_smallest_heap_lead = 2 << 20;
constexpr int k_largest_heap_lead = 32 << 20;
constexpr std::uintptr_t k_heap_per_lead = 4;
// The C library adapts its thresholds for mapping a block and for giving the top of the heap back only while none of
// them is set; setting the lead fixes them, so they are fixed where its own adaptation takes them at most: blocks above
// 32 MiB are mapped, and the top of the heap is given back beyond twice that.
constexpr int k_mapped_blocks_above = 32 << 20;
constexpr int k_top_given_back_above = 2 * k_mapped_blocks_above;
// How often the heap's end is looked at while it grows: the lead lasts far longer than this at the rate at which any
// tool allocates. While it stays where it is, as in a shell waiting for its user, the looks come half as often each
// time, down to the longest wait, so that an idle tool does not wake a thousand times a second.
constexpr auto k_heap_look_interval = std::chrono::milliseconds(1);
constexpr auto k_longest_heap_look_interval = std::chrono::milliseconds(16);
constexpr std::uintptr_t k_page_bytes = 4096;
constexpr std::uintptr_t k_faulted_in_at_once = std::uintptr_t{2} << 20;

// The end of the C library's heap, as the kernel holds it. The library moves it from the thread that allocates, and
// asking the kernel is what answers another thread without a race.
std::uintptr_t heap_end()
{
    return static_cast<std::uintptr_t>(syscall(SYS_brk, 0));
}

int lead_for(std::uintptr_t heap_grown)
{
    return static_cast<int>(
        std::clamp<std::uintptr_t>(heap_grown / k_heap_per_lead, k_smallest_heap_lead, k_largest_heap_lead));
}

// Faults in, from a thread of its own, each page that the heap gains as soon as it gains it, a huge page's worth at a
// time: the kernel holds the process's map of memory while it faults pages in, and the allocating thread waits for
// that map to grow or give back the heap. Faulting a page in writes nothing to it, so a page that the program is using
// meanwhile is left as it is. The lead is raised as the heap grows.
void fault_in_heap_as_it_grows()
{
    const std::uintptr_t start = heap_end();
    std::uintptr_t faulted_in = start;
    int lead = k_smallest_heap_lead;
    auto interval = k_heap_look_interval;
    for (;;) {
        const std::uintptr_t faulted_in_before = faulted_in;
        for (std::uintptr_t end = heap_end(); faulted_in < end; end = heap_end()) {
            if (const int wanted = lead_for(end > start ? end - start : 0); wanted > lead && mallopt(M_TOP_PAD, wanted))
                lead = wanted;
            const std::uintptr_t first = faulted_in & ~(k_page_bytes - 1);
            const std::uintptr_t last = std::min(end, first + k_faulted_in_at_once);
            // A kernel too old to fault pages in without writing them leaves the heap to be faulted in as it is used.
            if (madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
                return;
            faulted_in = last;
        }
        interval = faulted_in != faulted_in_before ? k_heap_look_interval
                                                   : std::min(2 * interval, k_longest_heap_look_interval);
        // The top of the heap that is given back is faulted in again if the heap grows over it once more.
        faulted_in = std::min(faulted_in, heap_end());
        std::this_thread::sleep_for(interval);
    }
}

// The kernel clears every page of the heap as it is first touched, which at a million atoms was a third of the
// import's time and most of the fitter's load, on the thread that touched it. The heap is kept a lead ahead of
// what it holds, and a thread of its own faults in each page that it gains, so that the tool's thread mostly finds its
// pages ready and the clearing runs beside it.
void fault_in_heap_ahead()
{
    if (mallopt(M_MMAP_THRESHOLD, k_mapped_blocks_above) == 0 ||
        mallopt(M_TRIM_THRESHOLD, k_top_given_back_above) == 0 || mallopt(M_TOP_PAD, k_smallest_heap_lead) == 0)
        return;
    try {
        std::thread(fault_in_heap_as_it_grows).detach();
    } catch (const std::system_error&) { // the tool runs as it would without the thread
    }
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
        return fault_in_heap_ahead();
    if (!tunables.empty())
        tunables += ':';
    tunables += HUGE_PAGES_BY_ADVICE;
    // The setting stays in the environment even if the program cannot start again, so that it is never tried twice.
    if (setenv(LIBC_TUNABLES_VARIABLE, tunables.c_str(), 1) != 0)
        return fault_in_heap_ahead();
    std::fflush(nullptr);
    // A file replaced or removed since the start is no longer under its name: the link still reaches the image.
    execv(own_executable_file().c_str(), argv);
    execv(OWN_EXECUTABLE, argv);
    fault_in_heap_ahead();
}
