#include "platform/base/ztl_object_pool.h"

#include <array>
#include <memory>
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

// The blocks of one size. A free block holds the link to the next free one.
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
        m_next = m_chunks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(k_chunk_bytes)).get();
        m_left = k_chunk_bytes;
        return cut(block_size);
    }

    FREE_BLOCK* m_free = nullptr;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
};

std::size_t block_size_of(std::size_t size)
{
    return (size + k_granule - 1) / k_granule * k_granule;
}

// Objects may be destroyed by the destructors of other statics, so the pool itself is never destroyed; its chunks
// stay reachable, and the process gives them back when it ends.
std::array<SIZE_CLASS, k_largest_block / k_granule>& size_classes()
{
    static auto* s_classes = new std::array<SIZE_CLASS, k_largest_block / k_granule>();
    return *s_classes;
}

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
    return size_classes()[block_size / k_granule - 1].allocate(block_size);
}

void ZTL_OBJECT_POOL::release(void* block, std::size_t size)
{
    if (!block)
        return;
    if (!is_pooled(size))
        return ::operator delete(block, size);
    size_classes()[block_size_of(size) / k_granule - 1].release(block);
}
