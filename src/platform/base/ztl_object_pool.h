// Storage for the small objects that a design makes by the hundred thousand: atoms, terminals, routing nodes and
// names, and the short lists and parameter stores of each atom.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

/// Blocks of one size class are cut from large chunks and kept on a free list when they are given back, so that
/// making and destroying a netlist costs a pointer swap per object instead of a trip through the general allocator, and
/// the terminals of an atom end up side by side. Under the address sanitizer every block comes from the general
/// allocator, so that a stale pointer is still caught.
///
/// The tool's thread uses the process's pool, which takes no lock. Another thread that makes or destroys pooled objects
/// while the tool's thread may too opens a THREAD_SCOPE first: it then has a pool of its own for as long as the scope
/// stands. A block may be given back on any thread, to that thread's pool, whichever pool it came from; when a scope
/// ends, its pool's chunks and free blocks wait for the next pool of their size class that needs a new chunk.
class ZTL_OBJECT_POOL {
public:
    class THREAD_SCOPE;

    /// Blocks are sized in steps of a pointer, which is all the alignment that a pooled class may need: a step of the
    /// general allocator's alignment would waste a tenth of the memory of terminals and routing nodes.
    static constexpr std::size_t ALIGNMENT = alignof(void*);

    // The common path is inline, as a design makes millions of blocks: where the size is known as the caller is
    // compiled, as a pooled class's is, its class is found then, and a block is handed out without a call.
    static void* allocate(std::size_t size)
    {
        if (!is_pooled(size))
            return ::operator new(size);
        return class_of(size, size_classes()).allocate(block_size_of(size));
    }
    static void release(void* block, std::size_t size)
    {
        if (!block)
            return;
        if (!is_pooled(size))
            return ::operator delete(block, size);
        class_of(size, size_classes()).release(block, block_size_of(size));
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
    // Every chunk of a class's chain but the one being cut, and those that a thread's pool left part cut, has been cut
    // whole, so a chunk of the chain whose blocks are all on the free list has no live block: a sweep finds such
    // chunks, takes their blocks off the list, keeping the order of the others, and gives the chunks back to the
    // general allocator, whose room then serves anything, not only blocks of this size. Blocks of chunks that another
    // pool holds stay on the list. A sweep costs a search among the chunks for each free block, and comes only after
    // the list has grown by half, so that its cost is shared by the blocks that were given back since the sweep
    // before; at most a third of the free list lies in chunks that wait for the next sweep.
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

    public:
        /// Hands the chunks and free blocks over to the next pool of the class that needs a chunk, and forgets them.
        void leave(std::size_t block_size);

    private:
        // What the pools of ended scopes left, each a chain of chunks and a free list, by class.
        struct LEFT;
        class LEFT_BY_CLASS;
        static LEFT_BY_CLASS& left_by_class();
        /// Takes whatever ended pools left of the class; false where they left nothing.
        bool adopt_left(std::size_t block_size);
        void set_next_sweep(std::size_t block_size);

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
    static constexpr std::size_t class_index_of(std::size_t block_size)
    {
        return block_size / k_granule - 1;
    }

    using SIZE_CLASSES = std::array<SIZE_CLASS, k_largest_block / k_granule>;

    static SIZE_CLASS& class_of(std::size_t size, SIZE_CLASSES& classes)
    {
        return classes[class_index_of(block_size_of(size))];
    }
    // The process's pool while no thread's scope stands. A thread that opened one counted it before it took a block,
    // so it sees the count; any other thread is served by the process's pool, whichever count it reads.
    static SIZE_CLASSES& size_classes()
    {
        if (s_process.thread_scopes.load(std::memory_order_relaxed) == 0) [[likely]]
            return s_process.classes;
        return this_threads_size_classes();
    }
    [[gnu::noinline]] static SIZE_CLASSES& this_threads_size_classes();

    // The count beside the classes, so that the common path finds both at one address.
    struct PROCESS_POOL {
        std::atomic<int> thread_scopes{0};
        SIZE_CLASSES classes{};
    };
    static PROCESS_POOL s_process;
    static thread_local SIZE_CLASSES* t_size_classes; // the pool of the thread's scope; null outside one
};

/// While it stands, the thread that opened it takes blocks from a pool of its own and gives them back to it, beside
/// the tool's thread and the other threads that opened one; what it made may then be destroyed on any thread. A scope
/// opened on a thread that has one already changes nothing. Once the scope has ended, the thread uses the process's
/// pool again, and so makes or destroys pooled objects only where no other thread may at the same time.
class ZTL_OBJECT_POOL::THREAD_SCOPE {
public:
    THREAD_SCOPE();
    ~THREAD_SCOPE();
    THREAD_SCOPE(const THREAD_SCOPE&) = delete;
    THREAD_SCOPE& operator=(const THREAD_SCOPE&) = delete;

private:
    SIZE_CLASSES* m_classes = nullptr; // null where an outer scope of the thread stands
};

/// Gives a class and those derived from it the pool's storage: `class CDB_RE_NODE : public ZTL_POOLED`. A pooled class
/// needs at most the alignment of a pointer. Sized deletion passes the size that was allocated, so a class with a
/// virtual destructor may be pooled as well.
class ZTL_POOLED {
public:
    static void* operator new(std::size_t size) { return ZTL_OBJECT_POOL::allocate(size); }
    static void operator delete(void* block, std::size_t size) { ZTL_OBJECT_POOL::release(block, size); }
};
