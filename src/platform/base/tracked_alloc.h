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
