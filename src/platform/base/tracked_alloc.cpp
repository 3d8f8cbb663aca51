#include "platform/base/tracked_alloc.h"

#include "platform/base/huge_page_start.h"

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
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace {

std::set<std::string, std::less<>>& registered_tags()
{
    static std::set<std::string, std::less<>> tags;
    return tags;
}

// How far the heap runs ahead of what it holds, for its pages to be faulted in before they are used: what the tools
// allocate in a few tenths of a second at most, and what the kernel clears in a few hundredths. The lead at the tool's
// highest use is held and cleared for nothing: a small tool never uses most of it, and a recompile's fit at 100,000
// atoms, whose heap grows by some 450 MB, ended with the whole lead of 32 MiB beyond anything that it took. So the lead
// starts at a huge page and grows with the heap, a sixty-fourth of what the heap has grown since the tool started, up
// to the largest, which a tool reaches once its heap has grown by 2 GiB, as at a million atoms.
constexpr int k_smallest_heap_lead = 2 << 20;
constexpr int k_largest_heap_lead = 32 << 20;
constexpr std::uintptr_t k_heap_per_lead = 64;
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

// Every thread allocates from the heap of the tool's thread. The C library gives each thread that allocates while
// another does a heap of its own, whose pages are not faulted in ahead and whose room, once freed, no other thread
// takes again: the earlier routing that a recompile reads on a thread of its own left 36 MB there that the rest of the
// fit grew beside, and the thread waited for the kernel to clear each page that it took. The tools' other threads
// allocate little but for that read, which the one lock that they then share does not slow.
constexpr int k_heaps_for_all_threads = 1;

void share_one_heap()
{
    mallopt(M_ARENA_MAX, k_heaps_for_all_threads);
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
    namespace start = mem_huge_page_start;
    if (!start::may_restart())
        return;
    if (!start::has_huge_page_setting())
        start::restart_with_setting(argv);
    share_one_heap();
    fault_in_heap_ahead();
}
