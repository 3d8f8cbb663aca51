#include "platform/base/ztl_object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct BLOCK {
    void* address;
    std::size_t size;
    unsigned char mark;
};

void fill(const BLOCK& block)
{
    std::memset(block.address, block.mark, block.size);
}

bool is_intact(const BLOCK& block)
{
    const auto* bytes = static_cast<const unsigned char*>(block.address);
    for (std::size_t i = 0; i < block.size; ++i)
        if (bytes[i] != block.mark)
            return false;
    return true;
}

} // namespace

// Blocks of every size, given back in between and handed out again, are aligned and never share a byte.
TEST(ObjectPool, LiveBlocksNeverOverlap)
{
    const std::size_t sizes[] = {1, 8, 16, 17, 56, 64, 120, 512, 513, 4000};
    std::vector<BLOCK> blocks;
    for (int round = 0; round < 3; ++round) {
        for (int copy = 0; copy < 2000; ++copy) {
            const std::size_t size = sizes[copy % std::size(sizes)];
            blocks.push_back({ZTL_OBJECT_POOL::allocate(size), size, static_cast<unsigned char>(blocks.size())});
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().address) % ZTL_OBJECT_POOL::ALIGNMENT, 0U);
            fill(blocks.back());
        }
        // Every other block goes back, so that the next round reuses them among new ones.
        std::vector<BLOCK> kept;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2 == 0)
                kept.push_back(blocks[i]);
            else
                ZTL_OBJECT_POOL::release(blocks[i].address, blocks[i].size);
        }
        blocks = std::move(kept);
    }
    for (const BLOCK& block : blocks) {
        EXPECT_TRUE(is_intact(block));
        ZTL_OBJECT_POOL::release(block.address, block.size);
    }
}
