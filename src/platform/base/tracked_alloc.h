// The process has one allocator, so any library may free what another made and plain standard containers serve.
// What is tracked is which libraries use it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

template <class T>
using MEM_STL_ALLOCATOR = std::allocator<T>;

// Each library has one static object of this class: `const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);`
class MEM_INITIALIZER {
public:
    explicit MEM_INITIALIZER(std::string_view tag);

    static bool is_registered(std::string_view tag);
};

// Reports that memory has run out and ends the process with status 1. Every failed allocation ends here.
[[noreturn]] void mem_out_of_memory();

// A large design's run touches hundreds of megabytes in small pieces. With the heap on the kernel's huge pages it takes
// a fiftieth of the page faults, and each tool a sixth to a third less time. The C library asks for huge pages only
// when told so as the process starts, so an executable calls this first thing in `main`: it starts the program again
// with that setting added to its environment. A tool's launcher has made that start already, before loading the tool's
// libraries (huge_page_start.h), so that the tool finds the setting there. Nothing happens when the setting is there
// already (a user who chose either way keeps the choice), when the program runs under a sanitizer's own allocator, with
// a preloaded library (valgrind's, a heap profiler's or another allocator) or an allocator other than the C library's,
// under a debugger, or when it cannot be started again. But for those same cases, the program then has the pages that
// its heap gains faulted in ahead of their use by a thread of its own, and every thread allocates from that heap.
void mem_restart_with_huge_pages(char** argv);
