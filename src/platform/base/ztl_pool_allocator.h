// The pool of small objects as the allocator of a standard container.
#pragma once

#include "platform/base/ztl_object_pool.h"

#include <cstddef>
#include <new>

/// The pool's storage for the nodes of a standard container, made and freed one at a time, as those of a map of
/// hundreds of thousands of entries that is built and dropped whole:
/// `std::map<KEY, VALUE, std::less<KEY>, ZTL_POOL_ALLOCATOR<std::pair<const KEY, VALUE>>>`. An array of more than one
/// element comes from the general allocator.
template <class T>
class ZTL_POOL_ALLOCATOR {
public:
    using value_type = T;

    ZTL_POOL_ALLOCATOR() = default;
    template <class OTHER>
    ZTL_POOL_ALLOCATOR(const ZTL_POOL_ALLOCATOR<OTHER>& /*other*/)
    {}

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= ZTL_OBJECT_POOL::ALIGNMENT, "a pooled block is aligned as a pointer");
        return static_cast<T*>(count == 1 ? ZTL_OBJECT_POOL::allocate(sizeof(T)) : ::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count == 1)
            ZTL_OBJECT_POOL::release(block, sizeof(T));
        else
            ::operator delete(block, count * sizeof(T));
    }

    friend bool operator==(const ZTL_POOL_ALLOCATOR&, const ZTL_POOL_ALLOCATOR&) { return true; }
};
