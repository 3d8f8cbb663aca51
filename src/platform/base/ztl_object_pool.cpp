#include "platform/base/ztl_object_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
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

    static constexpr std::size_t k_elsewhere = SIZE_MAX; // the place of a block of a chunk that another pool holds

    // The place of the chunk that holds the block. The free list holds runs of blocks of one chunk, as they were
    // given back together, so the chunk of the block before is tried first.
    std::size_t place_of(const void* block)
    {
        const auto* byte = static_cast<const std::byte*>(block);
        if (m_last < m_starts.size() && holds(m_last, byte))
            return m_last;
        const auto after = std::ranges::upper_bound(m_starts, byte);
        if (after == m_starts.begin())
            return k_elsewhere;
        const auto place = static_cast<std::size_t>(after - m_starts.begin()) - 1;
        if (!holds(place, byte))
            return k_elsewhere;
        m_last = place;
        return m_last;
    }

    std::size_t& free_blocks(std::size_t place) { return m_free_blocks[place]; }
    const std::byte* start(std::size_t place) const { return m_starts[place]; }
    std::size_t size() const { return m_starts.size(); }

private:
    bool holds(std::size_t place, const std::byte* byte) const
    {
        return m_starts[place] <= byte && byte < m_starts[place] + k_chunk_bytes;
    }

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

// The tool's thread alone uses the process's pool, so it takes no lock.
constinit ZTL_OBJECT_POOL::PROCESS_POOL ZTL_OBJECT_POOL::s_process{};

constinit thread_local ZTL_OBJECT_POOL::SIZE_CLASSES* ZTL_OBJECT_POOL::t_size_classes = nullptr;

ZTL_OBJECT_POOL::SIZE_CLASSES& ZTL_OBJECT_POOL::this_threads_size_classes()
{
    return t_size_classes ? *t_size_classes : s_process.classes;
}

ZTL_OBJECT_POOL::THREAD_SCOPE::THREAD_SCOPE()
{
    if (!k_uses_pool || t_size_classes)
        return;
    m_classes = new SIZE_CLASSES{};
    t_size_classes = m_classes;
    s_process.thread_scopes.fetch_add(1, std::memory_order_relaxed);
}

ZTL_OBJECT_POOL::THREAD_SCOPE::~THREAD_SCOPE()
{
    if (!m_classes)
        return;
    for (std::size_t index = 0; index < m_classes->size(); ++index)
        (*m_classes)[index].leave((index + 1) * k_granule);
    t_size_classes = nullptr;
    s_process.thread_scopes.fetch_sub(1, std::memory_order_relaxed);
    delete m_classes;
}

struct ZTL_OBJECT_POOL::SIZE_CLASS::LEFT {
    CHUNK* last_chunk;
    FREE_BLOCK* free;
    FREE_BLOCK* last_free; // found by the pool that leaves, so that the one that takes the list need not walk it
    std::size_t free_blocks;
};

class ZTL_OBJECT_POOL::SIZE_CLASS::LEFT_BY_CLASS {
public:
    void add(std::size_t block_size, const LEFT& left)
    {
        const std::lock_guard lock(m_mutex);
        m_left[class_index_of(block_size)].push_back(left);
        m_count.fetch_add(1, std::memory_order_relaxed);
    }

    // What one ended pool left of the class, if any did; a pool that needs a chunk asks, which is seldom.
    std::optional<LEFT> take(std::size_t block_size)
    {
        if (m_count.load(std::memory_order_relaxed) == 0)
            return std::nullopt;
        const std::lock_guard lock(m_mutex);
        std::vector<LEFT>& left = m_left[class_index_of(block_size)];
        if (left.empty())
            return std::nullopt;
        const LEFT taken = left.back();
        left.pop_back();
        m_count.fetch_sub(1, std::memory_order_relaxed);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::array<std::vector<LEFT>, k_largest_block / k_granule> m_left;
    std::atomic<std::size_t> m_count{0};
};

// Made once and never destroyed, as a thread may end its scope while the process exits.
ZTL_OBJECT_POOL::SIZE_CLASS::LEFT_BY_CLASS& ZTL_OBJECT_POOL::SIZE_CLASS::left_by_class()
{
    static LEFT_BY_CLASS* const s_left = new LEFT_BY_CLASS;
    return *s_left;
}

void ZTL_OBJECT_POOL::SIZE_CLASS::leave(std::size_t block_size)
{
    // The rest of the chunk being cut is never handed out: the chunk waits, as any left part cut, for its blocks.
    if (m_last_chunk || m_free) {
        FREE_BLOCK* last_free = m_free;
        while (last_free && last_free->next)
            last_free = last_free->next;
        left_by_class().add(block_size, {m_last_chunk, m_free, last_free, m_free_blocks});
    }
    *this = SIZE_CLASS();
}

bool ZTL_OBJECT_POOL::SIZE_CLASS::adopt_left(std::size_t block_size)
{
    bool has_adopted = false;
    while (const std::optional<LEFT> left = left_by_class().take(block_size)) {
        has_adopted = true;
        // The chunks left join the chain behind the one being cut, or stand for it where there is none.
        if (CHUNK* first = left->last_chunk) {
            while (first->previous)
                first = first->previous;
            if (m_last_chunk) {
                first->previous = m_last_chunk->previous;
                m_last_chunk->previous = left->last_chunk;
            } else {
                m_last_chunk = left->last_chunk;
                m_left = 0;
            }
        }
        if (left->free) {
            left->last_free->next = m_free;
            m_free = left->free;
            m_free_blocks += left->free_blocks;
        }
    }
    if (has_adopted)
        set_next_sweep(block_size);
    return has_adopted;
}

void ZTL_OBJECT_POOL::SIZE_CLASS::set_next_sweep(std::size_t block_size)
{
    m_next_sweep =
        m_free_blocks + std::max(m_free_blocks / 2, k_fewest_chunks_swept * blocks_per_chunk<CHUNK>(block_size));
}

void* ZTL_OBJECT_POOL::SIZE_CLASS::allocate_from_new_chunk(std::size_t block_size)
{
    if (adopt_left(block_size) && m_free)
        return allocate(block_size);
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
    // The blocks that ended pools left are swept with the others, so that the chunks that they empty go back too.
    adopt_left(block_size);
    // A thread's pool that has only been given blocks of other pools' chunks has none to give back.
    if (!m_last_chunk) {
        set_next_sweep(block_size);
        return;
    }
    const std::size_t whole = blocks_per_chunk<CHUNK>(block_size);
    CHUNK_COUNTS chunks(m_last_chunk);
    for (const FREE_BLOCK* block = m_free; block; block = block->next)
        if (const std::size_t place = chunks.place_of(block); place != CHUNK_COUNTS::k_elsewhere)
            ++chunks.free_blocks(place);
    // The chunk being cut is never given back.
    const auto is_given_back = [&](std::size_t place) {
        return chunks.free_blocks(place) == whole && chunks.start(place) != reinterpret_cast<std::byte*>(m_last_chunk);
    };

    FREE_BLOCK** link = &m_free;
    while (FREE_BLOCK* block = *link) {
        if (const std::size_t place = chunks.place_of(block);
            place != CHUNK_COUNTS::k_elsewhere && is_given_back(place)) {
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
    set_next_sweep(block_size);
}
