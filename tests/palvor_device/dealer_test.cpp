#include "platform/device/description/dev_die_builder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using dev_die_builder::DEALER;

// The element that dealing numbers `dealt` from the start, as a dealer deals them: each round one further on.
std::uint64_t dealt_element(std::uint64_t dealt, std::uint64_t size)
{
    return (dealt / size + dealt) % size;
}

bool deals_by_numbers(std::uint64_t dealt_before, int count, std::uint64_t size, std::uint64_t wanted)
{
    for (std::uint64_t dealt = dealt_before; dealt < dealt_before + std::min<std::uint64_t>(count, size); ++dealt)
        if (dealt_element(dealt, size) == wanted)
            return true;
    return false;
}

// Every element of dealers of a few sizes, asked after every count dealt over several rounds, where the rounds end
// inside the elements asked about and where they wrap past the last element more than once.
TEST(Dealer, DealsAnElementWhereItsNumberSaysSoOverTheEndsOfRounds)
{
    constexpr DEV_GLOBAL_ID k_first = 1'000;
    for (const int size : {1, 2, 3, 5, 8, 13}) {
        DEALER dealer;
        dealer.add(k_first, size);
        for (std::uint64_t before = 0; before < 4 * static_cast<std::uint64_t>(size * size) + 7; ++before)
            for (const int count : {0, 1, 2, 3, 4, 7, 16, 40})
                for (int element = 0; element < size; ++element)
                    ASSERT_EQ(dealer.deals(before, count, k_first + element),
                              deals_by_numbers(before, count, size, element))
                        << "size " << size << ", " << before << " dealt before, " << count << " dealt, element "
                        << element;
    }
}

TEST(Dealer, DealsNoElementOutsideItsOwn)
{
    DEALER dealer;
    dealer.add(10, 4);
    for (const DEV_GLOBAL_ID gid : {0U, 9U, 14U, 100U})
        EXPECT_FALSE(dealer.deals(3, 4, gid)) << gid;
    EXPECT_FALSE(DEALER().deals(0, 4, 0));
}

} // namespace
