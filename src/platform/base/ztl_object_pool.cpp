#include "platform/base/ztl_object_pool.h"

#include <array>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_uses_pool = false;
#else
constexpr bool k_uses_pool = true;
#endif

constexpr std::size_t k_granule = ZTL_OBJECT_POOL::ALIGNMENT;
constexpr std::size_t k_largest_block = 512;
constexpr std::size_t k_chunk_bytes = std::size_t{256} << 10;

// The blocks of one size. A free block holds the link to the next free one, and a chunk begins with the link to the
// chunk before it, so that the class needs no destructor: the pool is a constant-initialized static, which no other
// static can outlive or reach before it is made, and the common path reads it without a guard.
class SIZE_CLASS {
public:
    void* allocate(std::size_t block_size)
    {
        if (m_free) {
            FREE_BLOCK* block = m_free;
            m_free = block->next;
            return block;
        }
        if (m_left < block_size) [[unlikely]]
            return allocate_from_new_chunk(block_size);
        return cut(block_size);
    }

    void release(void* block) { m_free = ::new (block) FREE_BLOCK{m_free}; }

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
    [[gnu::noinline]] void* allocate_from_new_chunk(std::size_t block_size)
    {
        auto* chunk = ::new (::operator new(k_chunk_bytes)) CHUNK{m_last_chunk};
        m_last_chunk = chunk;
        m_next = reinterpret_cast<std::byte*>(chunk + 1);
        m_left = k_chunk_bytes - sizeof(CHUNK);
        return cut(block_size);
    }

    FREE_BLOCK* m_free = nullptr;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    CHUNK* m_last_chunk = nullptr; // the chunks stay reachable, and the process gives them back when it ends
};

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
    s_size_classes[block_size_of(size) / k_granule - 1].release(block);
}
