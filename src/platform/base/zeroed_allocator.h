// An allocator for vectors of numbers that start as zero: its room comes zeroed from the C library, which takes a
// large block straight from the kernel, so a vector of tens of megabytes costs no page until one of its numbers is
// written, where a vector's own zeroing touched every page at once. It is for vectors sized when they are made: one
// that shrinks and then grows within its room finds the numbers that it held there, not zeros.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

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
        if (void* room = std::calloc(count, sizeof(T)))
            return static_cast<T*>(room);
        throw std::bad_alloc();
    }
    void deallocate(T* room, std::size_t) noexcept { std::free(room); }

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
};
