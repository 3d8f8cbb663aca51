#include "platform/base/ztl_object_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr std::size_t k_chunk_bytes = std::size_t{256} << 10;

// A class sweeps its free list for chunks without a live block once the list has grown by half of what the last sweep
// left, and by at least this many chunks' worth of blocks.
constexpr std::size_t k_fewest_chunks_swept = 4;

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

// Room for the link to the chunk before, and as many blocks as follow it.
template <class CHUNK>
std::size_t blocks_per_chunk(std::size_t block_size)
{
    return (k_chunk_bytes - sizeof(CHUNK)) / block_size;
}

} // namespace

// The compiler runs its netlists on one thread, so the pool takes no lock.
constinit std::array<ZTL_OBJECT_POOL::SIZE_CLASS, ZTL_OBJECT_POOL::k_largest_block / ZTL_OBJECT_POOL::k_granule>
    ZTL_OBJECT_POOL::s_size_classes{};

void* ZTL_OBJECT_POOL::SIZE_CLASS::allocate_from_new_chunk(std::size_t block_size)
{
    auto* chunk = ::new (::operator new(k_chunk_bytes)) CHUNK{m_last_chunk};
    m_last_chunk = chunk;
    m_next = reinterpret_cast<std::byte*>(chunk + 1);
    m_left = k_chunk_bytes - sizeof(CHUNK);
    if (m_next_sweep == 0)
        m_next_sweep = k_fewest_chunks_swept * blocks_per_chunk<CHUNK>(block_size);
    return cut(block_size);
}

void ZTL_OBJECT_POOL::SIZE_CLASS::sweep(std::size_t block_size)
{
    const std::size_t whole = blocks_per_chunk<CHUNK>(block_size);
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
