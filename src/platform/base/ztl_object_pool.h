// Storage for the small objects that a design makes by the hundred thousand: atoms, terminals, routing nodes and
// names, and the short lists and parameter stores of each atom.
#pragma once

#include <array>
#include <cstddef>
#include <new>

/// Blocks of one size class are cut from large chunks and kept on a free list when they are given back, so that
/// making and destroying a netlist costs a pointer swap per object instead of a trip through the general allocator, and
/// the terminals of an atom end up side by side. Under the address sanitizer every block comes from the general
/// allocator, so that a stale pointer is still caught.
class ZTL_OBJECT_POOL {
public:
    /// Blocks are sized in steps of a pointer, which is all the alignment that a pooled class may need: a step of the
    /// general allocator's alignment would waste a tenth of the memory of terminals and routing nodes.
    static constexpr std::size_t ALIGNMENT = alignof(void*);

    // The common path is inline, as a design makes millions of blocks: where the size is known as the caller is
    // compiled, as a pooled class's is, its class is found then, and a block is handed out without a call.
    static void* allocate(std::size_t size)
    {
        if (!is_pooled(size))
            return ::operator new(size);
        return class_of(size).allocate(block_size_of(size));
    }
    static void release(void* block, std::size_t size)
    {
        if (!block)
            return;
        if (!is_pooled(size))
            return ::operator delete(block, size);
        class_of(size).release(block, block_size_of(size));
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool k_uses_pool = false;
#else
    static constexpr bool k_uses_pool = true;
#endif
    static constexpr std::size_t k_granule = ALIGNMENT;
    static constexpr std::size_t k_largest_block = 512;

    // The blocks of one size. A free block holds the link to the next free one, and a chunk begins with the link to
    // the chunk before it, so that the class needs no destructor: the pool is a constant-initialized static, which no
    // other static can outlive or reach before it is made, and the common path reads it without a guard.
    //
    // Every chunk but the one being cut has been cut whole, so a chunk whose blocks are all on the free list has no
    // live block: a sweep finds such chunks, takes their blocks off the list, keeping the order of the others, and
    // gives the chunks back to the general allocator, whose room then serves anything, not only blocks of this size.
    // A sweep costs a search among the chunks for each free block, and comes only after the list has grown by half,
    // so that its cost is shared by the blocks that were given back since the sweep before; at most a third of the
    // free list lies in chunks that wait for the next sweep.
    class SIZE_CLASS {
    public:
        void* allocate(std::size_t block_size)
        {
            if (m_free) {
                FREE_BLOCK* block = m_free;
                m_free = block->next;
                --m_free_blocks;
                return block;
            }
            if (m_left < block_size) [[unlikely]]
                return allocate_from_new_chunk(block_size);
            return cut(block_size);
        }

        void release(void* block, std::size_t block_size)
        {
            m_free = ::new (block) FREE_BLOCK{m_free};
            if (++m_free_blocks >= m_next_sweep) [[unlikely]]
                sweep(block_size);
        }

    private:
        struct FREE_BLOCK {
            FREE_BLOCK* next;
        };
        struct CHUNK {
            CHUNK* previous;
        };
        static_assert(sizeof(CHUNK) % k_granule == 0, "the blocks of a chunk follow its link, aligned");

        void* cut(std::size_t block_size)
        {
            void* block = m_next;
            m_next += block_size;
            m_left -= block_size;
            return block;
        }

        // Once in a few thousand blocks, and out of line, so that the common path keeps no registers for it.
        [[gnu::noinline]] void* allocate_from_new_chunk(std::size_t block_size);
        [[gnu::noinline]] void sweep(std::size_t block_size);

        FREE_BLOCK* m_free = nullptr;
        std::size_t m_free_blocks = 0;
        std::size_t m_next_sweep = 0; // the length of the free list that sweeps it, set with the first chunk
        std::byte* m_next = nullptr;
        std::size_t m_left = 0;
        CHUNK* m_last_chunk = nullptr; // the chunk being cut, which links to those before it
    };

    static constexpr bool is_pooled(std::size_t size)
    {
        return k_uses_pool && size > 0 && size <= k_largest_block;
    }
    static constexpr std::size_t block_size_of(std::size_t size)
    {
        return (size + k_granule - 1) / k_granule * k_granule;
    }
    static SIZE_CLASS& class_of(std::size_t size)
    {
        return s_size_classes[block_size_of(size) / k_granule - 1];
    }

    static std::array<SIZE_CLASS, k_largest_block / k_granule> s_size_classes;
};

/// Gives a class and those derived from it the pool's storage: `class CDB_RE_NODE : public ZTL_POOLED`. A pooled class
/// needs at most the alignment of a pointer. Sized deletion passes the size that was allocated, so a class with a
/// virtual destructor may be pooled as well.
class ZTL_POOLED {
public:
    static void* operator new(std::size_t size) { return ZTL_OBJECT_POOL::allocate(size); }
    static void operator delete(void* block, std::size_t size) { ZTL_OBJECT_POOL::release(block, size); }
};
