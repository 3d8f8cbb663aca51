// Storage for the small objects that a netlist makes by the hundred thousand: terminals and routing nodes.
#pragma once

#include <cstddef>

/// Blocks of one size class are cut from large chunks and kept on a free list when they are given back, so that
/// making and destroying a netlist costs a pointer swap per object instead of a trip through the general allocator, and
/// the terminals of an atom end up side by side. The chunks live as long as the process. Under the address sanitizer
/// every block comes from the general allocator, so that a stale pointer is still caught.
class CDB_OBJECT_POOL {
public:
    /// Blocks are sized in steps of a pointer, which is all the alignment that a pooled class may need: a step of the
    /// general allocator's alignment would waste a tenth of the memory of terminals and routing nodes.
    static constexpr std::size_t ALIGNMENT = alignof(void*);

    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size);
};

/// Gives a class and those derived from it the pool's storage: `class CDB_RE_NODE : public CDB_POOLED`; the pool checks
/// the alignment of each class that it serves. Sized deletion
/// passes the size that was allocated, so a class with a virtual destructor may be pooled as well.
class CDB_POOLED {
public:
    static void* operator new(std::size_t size) { return CDB_OBJECT_POOL::allocate(size); }
    static void operator delete(void* block, std::size_t size) { CDB_OBJECT_POOL::release(block, size); }
};
