#include "platform/base/zeroed_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using ZEROED_WORDS = std::vector<std::uint32_t, GEN_ZEROED_ALLOCATOR<std::uint32_t>>;

// Small rooms come from the C library and large ones are mapped on their own; a vector that grows from one to the
// other keeps what it held, finds zeros in the rest, and gives each room back the way it took it.
TEST(ZeroedAllocator, VectorsOfEverySizeStartAsZeroAndKeepTheirNumbersAsTheyGrow)
{
    constexpr std::size_t k_sizes[] = {1, 1000, (std::size_t{1} << 20) / sizeof(std::uint32_t) - 1,
                                       (std::size_t{1} << 20) / sizeof(std::uint32_t), 3'000'000};
    for (const std::size_t size : k_sizes) {
        ZEROED_WORDS words(size);
        EXPECT_TRUE(std::ranges::all_of(words, [](std::uint32_t word) { return word == 0; })) << size;
        for (std::size_t i = 0; i < size; i += 997)
            words[i] = static_cast<std::uint32_t>(i + 1);
        words.back() = 7;
        words.resize(size * 3);
        for (std::size_t i = 0; i + 1 < size; i += 997)
            ASSERT_EQ(words[i], i + 1) << size;
        EXPECT_EQ(words[size - 1], 7U) << size;
        EXPECT_TRUE(std::all_of(words.begin() + static_cast<std::ptrdiff_t>(size), words.end(), [](std::uint32_t word) {
            return word == 0;
        })) << size;
    }
}

} // namespace
