// Storage for the small objects that a design makes by the hundred thousand: atoms, terminals, routing nodes and
// names, and the short lists and parameter stores of each atom.
#pragma once

#include <cstddef>

/// Blocks of one size class are cut from large chunks and kept on a free list when they are given back, so that
/// making and destroying a netlist costs a pointer swap per object instead of a trip through the general allocator, and
/// the terminals of an atom end up side by side. Under the address sanitizer every block comes from the general
/// allocator, so that a stale pointer is still caught.
class ZTL_OBJECT_POOL {
public:
    /// Blocks are sized in steps of a pointer, which is all the alignment that a pooled class may need: a step of the
    /// general allocator's alignment would waste a tenth of the memory of terminals and routing nodes.
    static constexpr std::size_t ALIGNMENT = alignof(void*);

    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size);
};

/// Gives a class and those derived from it the pool's storage: `class CDB_RE_NODE : public ZTL_POOLED`. A pooled class
/// needs at most the alignment of a pointer. Sized deletion passes the size that was allocated, so a class with a
/// virtual destructor may be pooled as well.
class ZTL_POOLED {
public:
    static void* operator new(std::size_t size) { return ZTL_OBJECT_POOL::allocate(size); }
    static void operator delete(void* block, std::size_t size) { ZTL_OBJECT_POOL::release(block, size); }
};
