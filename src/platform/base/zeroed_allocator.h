// An allocator for vectors of numbers that start as zero: its room comes zeroed from the C library or, when it is
// large, straight from the kernel, so a vector of tens of megabytes costs no page until one of its numbers is written,
// where a vector's own zeroing touched every page at once. It is for vectors sized when they are made: one that shrinks
// and then grows within its room finds the numbers that it held there, not zeros.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// Room straight from the kernel, zeroed and on small pages, which costs a page only where it is written: with the heap
// on huge pages, as the tools run, the kernel would clear 2 MB for the first byte written in each. Throws
// std::bad_alloc when the kernel has none.
inline void* gen_map_zeroed_small_pages(std::size_t bytes)
{
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    // Only a hint: the room is as valid on huge pages.
    madvise(room, bytes, MADV_NOHUGEPAGE);
    return room;
}
// Gives back room of gen_map_zeroed_small_pages, of the size that it was asked for.
inline void gen_unmap_zeroed_pages(void* room, std::size_t bytes) noexcept
{
    munmap(room, bytes);
}

template <class T>
class GEN_ZEROED_ALLOCATOR {
    static_assert(std::is_arithmetic_v<T>, "zeroed room is a valid value only for numbers");

public:
    using value_type = T;

    GEN_ZEROED_ALLOCATOR() = default;
    template <class U>
    explicit(false) GEN_ZEROED_ALLOCATOR(const GEN_ZEROED_ALLOCATOR<U>& /*other*/) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (!is_mapped(count)) {
            if (void* room = std::calloc(count, sizeof(T)))
                return static_cast<T*>(room);
            throw std::bad_alloc();
        }
        return static_cast<T*>(gen_map_zeroed_small_pages(count * sizeof(T)));
    }
    void deallocate(T* room, std::size_t count) noexcept
    {
        if (is_mapped(count))
            gen_unmap_zeroed_pages(room, count * sizeof(T));
        else
            std::free(room);
    }

    // A number made without a value is the zero that its room already holds.
    template <class U>
    void construct(U*) noexcept
    {}
    template <class U, class... ARGS>
    void construct(U* place, ARGS&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<ARGS>(args)...);
    }

    friend bool operator==(const GEN_ZEROED_ALLOCATOR&, const GEN_ZEROED_ALLOCATOR&) { return true; }

private:
    // A room of a megabyte and more is mapped on its own, on small pages. The C library would take it from the kernel
    // as well, but with the heap on huge pages, as the tools run, the kernel then clears 2 MB for the first number
    // written in each: a small design on a large part writes a few numbers scattered over tens of megabytes.
    static constexpr std::size_t k_mapped_bytes = std::size_t{1} << 20;
    static bool is_mapped(std::size_t count) { return count * sizeof(T) >= k_mapped_bytes; }
};
