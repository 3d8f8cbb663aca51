#include "platform/base/ztl_object_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_uses_pool = false;
#else
constexpr bool k_uses_pool = true;
#endif

constexpr std::size_t k_granule = ZTL_OBJECT_POOL::ALIGNMENT;
constexpr std::size_t k_largest_block = 512;
constexpr std::size_t k_chunk_bytes = std::size_t{256} << 10;

// A class sweeps its free list for chunks without a live block once the list has grown by half of what the last sweep
// left, and by at least this many chunks' worth of blocks.
constexpr std::size_t k_fewest_chunks_swept = 4;

// The blocks of one size. A free block holds the link to the next free one, and a chunk begins with the link to the
// chunk before it, so that the class needs no destructor: the pool is a constant-initialized static, which no other
// static can outlive or reach before it is made, and the common path reads it without a guard.
//
// Every chunk but the one being cut has been cut whole, so a chunk whose blocks are all on the free list has no live
// block: a sweep finds such chunks, takes their blocks off the list, keeping the order of the others, and gives the
// chunks back to the general allocator, whose room then serves anything, not only blocks of this size. A sweep costs a
// search among the chunks for each free block, and comes only after the list has grown by half, so that its cost is
// shared by the blocks that were given back since the sweep before; at most a third of the free list lies in chunks
// that wait for the next sweep.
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

    static std::size_t blocks_per_chunk(std::size_t block_size) { return (k_chunk_bytes - sizeof(CHUNK)) / block_size; }

    void* cut(std::size_t block_size)
    {
        void* block = m_next;
        m_next += block_size;
        m_left -= block_size;
        return block;
    }

    // Once in a few thousand blocks, and out of line, so that the common path keeps no registers for it.
    [[gnu::noinline]] void* allocate_from_new_chunk(std::size_t block_size)
    {
        auto* chunk = ::new (::operator new(k_chunk_bytes)) CHUNK{m_last_chunk};
        m_last_chunk = chunk;
        m_next = reinterpret_cast<std::byte*>(chunk + 1);
        m_left = k_chunk_bytes - sizeof(CHUNK);
        if (m_next_sweep == 0)
            m_next_sweep = k_fewest_chunks_swept * blocks_per_chunk(block_size);
        return cut(block_size);
    }

    [[gnu::noinline]] void sweep(std::size_t block_size);

    FREE_BLOCK* m_free = nullptr;
    std::size_t m_free_blocks = 0;
    std::size_t m_next_sweep = 0; // the length of the free list that sweeps it, set with the first chunk
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    CHUNK* m_last_chunk = nullptr; // the chunk being cut, which links to those before it
};

// The chunks of a class in address order, with the count of each chunk's blocks on the free list.
class CHUNK_COUNTS {
public:
    template <class CHUNK>
    explicit CHUNK_COUNTS(CHUNK* last)
    {
        for (CHUNK* chunk = last; chunk; chunk = chunk->previous)
            m_starts.push_back(reinterpret_cast<const std::byte*>(chunk));
        std::ranges::sort(m_starts);
        m_free_blocks.assign(m_starts.size(), 0);
    }

    // The place of the chunk that holds the block. The free list holds runs of blocks of one chunk, as they were
    // given back together, so the chunk of the block before is tried first.
    std::size_t place_of(const void* block)
    {
        const auto* byte = static_cast<const std::byte*>(block);
        if (m_last < m_starts.size() && m_starts[m_last] <= byte && byte < m_starts[m_last] + k_chunk_bytes)
            return m_last;
        const auto after = std::ranges::upper_bound(m_starts, byte);
        m_last = static_cast<std::size_t>(after - m_starts.begin()) - 1;
        return m_last;
    }

    std::size_t& free_blocks(std::size_t place) { return m_free_blocks[place]; }
    const std::byte* start(std::size_t place) const { return m_starts[place]; }
    std::size_t size() const { return m_starts.size(); }

private:
    std::vector<const std::byte*> m_starts;
    std::vector<std::size_t> m_free_blocks;
    std::size_t m_last = SIZE_MAX; // the place last found
};

void SIZE_CLASS::sweep(std::size_t block_size)
{
    const std::size_t whole = blocks_per_chunk(block_size);
    CHUNK_COUNTS chunks(m_last_chunk);
    for (const FREE_BLOCK* block = m_free; block; block = block->next)
        ++chunks.free_blocks(chunks.place_of(block));
    // The chunk being cut is never given back.
    const auto is_given_back = [&](std::size_t place) {
        return chunks.free_blocks(place) == whole && chunks.start(place) != reinterpret_cast<std::byte*>(m_last_chunk);
    };

    FREE_BLOCK** link = &m_free;
    while (FREE_BLOCK* block = *link) {
        if (is_given_back(chunks.place_of(block))) {
            *link = block->next;
            --m_free_blocks;
        } else {
            link = &block->next;
        }
    }
    // The chain of chunks is made again from those kept, the one being cut last.
    CHUNK* kept = nullptr;
    for (std::size_t place = 0; place < chunks.size(); ++place) {
        auto* chunk = reinterpret_cast<CHUNK*>(const_cast<std::byte*>(chunks.start(place)));
        if (chunk == m_last_chunk)
            continue;
        if (is_given_back(place)) {
            ::operator delete(chunk, k_chunk_bytes);
            continue;
        }
        chunk->previous = kept;
        kept = chunk;
    }
    m_last_chunk->previous = kept;
    m_next_sweep = m_free_blocks + std::max(m_free_blocks / 2, k_fewest_chunks_swept * whole);
}

std::size_t block_size_of(std::size_t size)
{
    return (size + k_granule - 1) / k_granule * k_granule;
}

constinit std::array<SIZE_CLASS, k_largest_block / k_granule> s_size_classes{};

bool is_pooled(std::size_t size)
{
    return k_uses_pool && size > 0 && size <= k_largest_block;
}

} // namespace

// The compiler runs its netlists on one thread, so the pool takes no lock.
void* ZTL_OBJECT_POOL::allocate(std::size_t size)
{
    if (!is_pooled(size))
        return ::operator new(size);
    const std::size_t block_size = block_size_of(size);
    return s_size_classes[block_size / k_granule - 1].allocate(block_size);
}

void ZTL_OBJECT_POOL::release(void* block, std::size_t size)
{
    if (!block)
        return;
    if (!is_pooled(size))
        return ::operator delete(block, size);
    const std::size_t block_size = block_size_of(size);
    s_size_classes[block_size / k_granule - 1].release(block, block_size);
}
