#include "platform/base/parts_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int k_parts = 40;
constexpr int k_ahead = 3;

} // namespace

// However many threads make them, the parts come in their order, each once, and none is begun more than the allowance
// ahead of the part taken; without threads, each is made as it is taken, on the taker's thread.
TEST(PartsAhead, PartsComeInTheirOrderAndNoneIsMadeTooFarAhead)
{
    const std::thread::id taker = std::this_thread::get_id();
    for (const int threads : {0, 1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<int> taken = 0;
        std::atomic<int> made_on_taker = 0;
        std::atomic<bool> too_far_ahead = false;
        GEN_PARTS_AHEAD<std::vector<int>> parts(k_parts, threads, k_ahead, [&](int part) {
            // The part being taken may be counted as taken before the taker counts it.
            if (part >= taken + 1 + k_ahead)
                too_far_ahead = true;
            if (std::this_thread::get_id() == taker)
                ++made_on_taker;
            return std::vector<int>(static_cast<std::size_t>(part % 5), part);
        });
        for (int part = 0; part < k_parts; ++part) {
            EXPECT_EQ(parts.take(part), std::vector<int>(static_cast<std::size_t>(part % 5), part));
            ++taken;
        }
        EXPECT_FALSE(too_far_ahead);
        EXPECT_EQ(made_on_taker, threads == 0 ? k_parts : 0);
    }
}

// A part whose making failed throws as it is taken, and the parts after it still come; parts left untaken end with
// the object.
TEST(PartsAhead, AFailedPartThrowsWhenTakenAndUntakenPartsEndWithTheObject)
{
    for (const int threads : {0, 2}) {
        SCOPED_TRACE(threads);
        GEN_PARTS_AHEAD<int> parts(k_parts, threads, k_ahead, [](int part) {
            if (part == 1)
                throw std::runtime_error("no room");
            return part * 2;
        });
        EXPECT_EQ(parts.take(0), 0);
        EXPECT_THROW(parts.take(1), std::runtime_error);
        EXPECT_EQ(parts.take(2), 4);
    }
}
