#include "platform/timing/tdb_block_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct ITEM {
    int value;
};

// A list of a few blocks keeps each element where it was made as more follow, and hands them back in their order, by
// position and by iteration, across the ends of its blocks.
TEST(TimingBlockList, KeepsEveryElementInPlaceAndInOrderAcrossItsBlocks)
{
    constexpr int k_count = 300;
    TDB_BLOCK_LIST<ITEM> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    std::vector<const ITEM*> places;
    for (int value = 0; value < k_count; ++value)
        places.push_back(&list.emplace_back(value));

    ASSERT_EQ(list.size(), static_cast<std::size_t>(k_count));
    std::vector<int> iterated;
    for (const ITEM& item : list)
        iterated.push_back(item.value);
    std::vector<int> expected(k_count);
    for (int value = 0; value < k_count; ++value) {
        expected[value] = value;
        EXPECT_EQ(&list[value], places[value]);
        EXPECT_EQ(list[value].value, value);
    }
    EXPECT_EQ(iterated, expected);
    EXPECT_EQ(std::ranges::find(list, 129, &ITEM::value)->value, 129);
    EXPECT_EQ(std::ranges::find(list, k_count, &ITEM::value), list.end());
}

} // namespace
