#include "platform/base/ztl_object_pool.h"
#include "platform/base/ztl_pool_vector.h"
#include "platform/base/ztl_text_store.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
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

// The bytes that the general allocator has handed out and not been given back.
std::size_t allocated_bytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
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

// A pooled array follows a vector through insertions at every place, removals, copies and moves, with elements that
// own memory, so that an element moved wrongly or left behind shows under the sanitizers as well as in the contents.
TEST(ObjectPool, PoolVectorKeepsTheOrderOfAVector)
{
    ZTL_POOL_VECTOR<std::string> pooled;
    std::vector<std::string> model;
    const auto check = [&] { EXPECT_TRUE(std::ranges::equal(pooled, model)); };
    for (int i = 0; i < 40; ++i) {
        const std::string value = std::string(20, static_cast<char>('a' + i % 26)) + std::to_string(i);
        const std::size_t place = static_cast<std::size_t>(i * 7) % (model.size() + 1);
        EXPECT_EQ(*pooled.emplace(pooled.begin() + place, value), value);
        model.insert(model.begin() + static_cast<long>(place), value);
    }
    check();
    // An element inserted from the array itself is copied before the others move.
    pooled.insert(pooled.begin(), pooled.back());
    model.insert(model.begin(), model.back());
    check();
    // So is one appended from the array itself when the array is full and grows.
    while (pooled.size() < pooled.capacity())
        model.push_back(pooled.emplace_back("filler"));
    pooled.emplace_back(pooled.front());
    model.push_back(model.front());
    check();
    for (std::size_t place : {0UL, 5UL, 17UL}) {
        pooled.erase(pooled.begin() + place);
        model.erase(model.begin() + static_cast<long>(place));
    }
    pooled.erase(pooled.end() - 1);
    model.pop_back();
    check();

    ZTL_POOL_VECTOR<std::string> copy = pooled;
    EXPECT_TRUE(std::ranges::equal(copy, model));
    const ZTL_POOL_VECTOR<std::string>& same = copy;
    copy = same;
    EXPECT_TRUE(std::ranges::equal(copy, model));
    ZTL_POOL_VECTOR<std::string> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(std::ranges::equal(moved, model));

    pooled.resize(3);
    model.resize(3);
    pooled.resize(6);
    model.resize(6);
    check();
    pooled.reserve(100);
    EXPECT_GE(pooled.capacity(), 100U);
    check();
    pooled.clear();
    EXPECT_TRUE(pooled.empty());
}

// The chunks of the blocks of a netlist that was let go, given back in any order, go back to the general allocator once
// they hold no live block; the chunks that still hold one keep them, and the pool hands out blocks intact again.
TEST(ObjectPool, ChunksWithoutLiveBlocksGoBackToTheGeneralAllocator)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's build takes every block from the general allocator";
#endif
    constexpr std::size_t size = 48;
    constexpr int count = 120000; // about twenty chunks
    constexpr int kept = 100;
    std::vector<BLOCK> blocks;
    blocks.reserve(2 * count);
    const std::size_t before = allocated_bytes();
    for (int i = 0; i < count; ++i) {
        blocks.push_back({ZTL_OBJECT_POOL::allocate(size), size, static_cast<unsigned char>(i)});
        fill(blocks.back());
    }
    const std::size_t filled = allocated_bytes();
    // Every other block first, then the rest backwards, so that each chunk empties only late.
    for (int i = kept; i < count; i += 2)
        ZTL_OBJECT_POOL::release(blocks[i].address, size);
    for (int i = count - 1 - (count - kept) % 2; i > kept; i -= 2)
        ZTL_OBJECT_POOL::release(blocks[i].address, size);
    blocks.resize(kept);
    // The sweeps come as the free list grows by half, so the last chunks to empty may wait for the next one.
    EXPECT_LT(allocated_bytes() - before, (filled - before) / 3);

    for (int i = 0; i < count; ++i) {
        blocks.push_back({ZTL_OBJECT_POOL::allocate(size), size, static_cast<unsigned char>(i + 7)});
        fill(blocks.back());
    }
    for (const BLOCK& block : blocks) {
        EXPECT_TRUE(is_intact(block));
        ZTL_OBJECT_POOL::release(block.address, block.size);
    }
}

// Threads with scopes of their own take and give back blocks beside the tool's thread; every block stays intact while
// it lives, and the blocks that a thread made live on after its scope and go back on the tool's thread.
TEST(ObjectPool, ThreadsWithScopesTakeBlocksBesideEachOther)
{
    constexpr int k_threads = 4;
    constexpr int k_blocks = 30000; // some chunks of each size, so that each pool cuts and sweeps
    const std::size_t sizes[] = {16, 48, 96, 500};
    const auto churn = [&](int seed, std::vector<BLOCK>* kept) {
        std::vector<BLOCK> blocks;
        for (int i = 0; i < k_blocks; ++i) {
            const std::size_t size = sizes[(i + seed) % std::size(sizes)];
            blocks.push_back({ZTL_OBJECT_POOL::allocate(size), size, static_cast<unsigned char>(seed * 31 + i)});
            fill(blocks.back());
            if (i % 3 == 0) {
                const BLOCK& gone = blocks[blocks.size() / 2];
                EXPECT_TRUE(is_intact(gone));
                ZTL_OBJECT_POOL::release(gone.address, gone.size);
                blocks.erase(blocks.begin() + static_cast<long>(blocks.size() / 2));
            }
        }
        for (const BLOCK& block : blocks)
            EXPECT_TRUE(is_intact(block));
        *kept = std::move(blocks);
    };
    std::vector<std::vector<BLOCK>> kept(k_threads + 1);
    std::vector<std::thread> threads;
    for (int seed = 0; seed < k_threads; ++seed)
        threads.emplace_back([&, seed] {
            const ZTL_OBJECT_POOL::THREAD_SCOPE scope;
            churn(seed, &kept[seed]);
        });
    churn(k_threads, &kept[k_threads]);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<BLOCK>& blocks : kept)
        for (const BLOCK& block : blocks) {
            EXPECT_TRUE(is_intact(block));
            ZTL_OBJECT_POOL::release(block.address, block.size);
        }
}

// A thread's pool takes back blocks of the tool's pool and hands them out again before it cuts a chunk of its own; what
// a pool holds when its scope ends serves the next pool of the size that needs room, here the tool's.
TEST(ObjectPool, WhatAThreadsPoolLeftServesTheNextPool)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's build takes every block from the general allocator";
#endif
    // Sizes that no other test takes, so that the tool's pool has no room for the second; fewer blocks than a sweep
    // waits for, so that every block stays on the free lists.
    constexpr std::size_t k_made_here = 272;
    constexpr std::size_t k_made_there = 264;
    constexpr int k_count = 3000;
    const auto take = [](std::size_t size) {
        std::set<void*> blocks;
        for (int i = 0; i < k_count; ++i)
            blocks.insert(ZTL_OBJECT_POOL::allocate(size));
        return blocks;
    };
    const auto give_back = [](const std::set<void*>& blocks, std::size_t size) {
        for (void* block : blocks)
            ZTL_OBJECT_POOL::release(block, size);
    };
    const std::set<void*> made_here = take(k_made_here);
    std::set<void*> made_there;
    std::thread([&] {
        const ZTL_OBJECT_POOL::THREAD_SCOPE scope;
        const ZTL_OBJECT_POOL::THREAD_SCOPE inner; // changes nothing
        give_back(made_here, k_made_here);
        const std::set<void*> again = take(k_made_here);
        EXPECT_EQ(again, made_here);
        give_back(again, k_made_here);
        made_there = take(k_made_there);
        give_back(made_there, k_made_there);
    }).join();
    const std::set<void*> taken = take(k_made_there);
    EXPECT_EQ(taken, made_there);
    give_back(taken, k_made_there);
}

// Texts of every size, an empty one and one larger than a block among them, read back intact after all the others came.
TEST(TextStore, EveryTextReadsBackAsItCame)
{
    ZTL_TEXT_STORE store;
    std::vector<std::pair<const char*, std::string>> kept;
    for (std::size_t size : {0, 1, 3, 4, 15, 16, 17, 1000, 16383, 16384, 16385, 70000}) {
        for (int copy = 0; copy < 40; ++copy) {
            const std::string text(size, static_cast<char>('a' + copy % 26));
            kept.emplace_back(store.add(text), text);
        }
    }
    for (const auto& [at, text] : kept)
        ASSERT_EQ(ZTL_TEXT_STORE::view(at), text);
}
