#include "platform/netlist/cdb_id_set.h"
#include "platform/netlist/cdb_id_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Dense ids, ids at the end of the table's reach and beyond it, and the largest id that is not the lack of one.
TEST(IdSet, AnIdIsNewOnlyTheFirstTime)
{
    constexpr std::uint32_t k_ids[] = {0, 5, 1U << 20, (1U << 26) - 1, 1U << 26, 0xFFFFFFFE};
    CDB_ID_SET ids;
    for (const std::uint32_t id : k_ids)
        EXPECT_TRUE(ids.insert(id)) << id;
    for (const std::uint32_t id : k_ids)
        EXPECT_FALSE(ids.insert(id)) << id;
    for (const std::uint32_t id : {4U, 6U, (1U << 20) + 1, (1U << 26) + 1})
        EXPECT_TRUE(ids.insert(id)) << id;
}

// A set's table goes on to the next set: the next finds none of the ids of the sets before it, whether these wrote a
// few pages of the table or most of them, nor those of a set that was moved away.
TEST(IdSet, ALaterSetFindsNoIdOfAnEarlierOne)
{
    constexpr std::uint32_t k_ids_per_page = 4096 * 8;
    const struct {
        const char* name;
        std::uint32_t step;
    } k_spreads[] = {{"a page", 1}, {"a few pages", 4'099}, {"every page", k_ids_per_page}};
    for (const auto& spread : k_spreads) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id = 7; id < (1U << 26) && ids.size() < 2'048; id += spread.step)
            ids.push_back(id);
        {
            CDB_ID_SET earlier;
            for (const std::uint32_t id : ids)
                ASSERT_TRUE(earlier.insert(id)) << spread.name;
            CDB_ID_SET moved_to(std::move(earlier));
            EXPECT_FALSE(moved_to.insert(ids.back())) << spread.name;
        }
        CDB_ID_SET later;
        for (const std::uint32_t id : ids)
            EXPECT_TRUE(later.insert(id)) << spread.name << " id " << id;
    }
}

// Two sets share an id only where one is in both, whether it is a bit of both tables or hashed in both; sets that
// wrote the same pages of their tables with other ids share none.
TEST(IdSet, TellsWhetherTwoSetsShareAnId)
{
    constexpr std::uint32_t k_far = 1U << 27;
    const struct {
        const char* name;
        std::vector<std::uint32_t> first;
        std::vector<std::uint32_t> second;
        bool share;
    } cases[] = {
        {"neither has any", {}, {}, false},
        {"one has none", {3, k_far}, {}, false},
        {"ids of the same page", {3, 64, 4'095}, {4, 65, 4'096}, false},
        {"an id of the table", {3, 70'000, 4'096}, {5, 70'000}, true},
        {"ids far apart", {k_far, k_far + 2}, {k_far + 1}, false},
        {"a hashed id", {7, k_far + 2}, {k_far + 2, 9}, true},
    };
    for (const auto& c : cases) {
        CDB_ID_SET first;
        CDB_ID_SET second;
        for (const std::uint32_t id : c.first)
            first.insert(id);
        for (const std::uint32_t id : c.second)
            second.insert(id);
        EXPECT_EQ(first.shares_any_with(second), c.share) << c.name;
        EXPECT_EQ(second.shares_any_with(first), c.share) << c.name;
    }
}

// A recompile numbers its atoms above those of earlier compiles, so the table starts at the lowest id that it holds;
// ids below it that join later, as of another netlist, lower the start. An id far from the others is refused, to be
// hashed, and does not grow the table.
TEST(IdTable, HoldsIdsThatStartFarFromZeroAndRefusesFarOnes)
{
    constexpr int k_first_id = 50'000;
    constexpr int k_count = 10'001;
    CDB_ID_TABLE<int> table(-1);
    for (int added = 0; added < k_count; ++added) {
        int* slot = table.make_room(k_first_id + added, added);
        ASSERT_NE(slot, nullptr) << "id " << k_first_id + added;
        *slot = added;
    }
    EXPECT_EQ(table.make_room(k_first_id + 3 * k_count, k_count), nullptr) << "far beyond";
    EXPECT_EQ(table.make_room(0, k_count), nullptr) << "far below";
    EXPECT_EQ(table.make_room(2'000'000'000, k_count), nullptr);
    EXPECT_EQ(table.make_room(-2'000'000'000, k_count), nullptr);

    for (int below = 1; below <= 100; ++below) {
        int* slot = table.make_room(k_first_id - below, k_count + below);
        ASSERT_NE(slot, nullptr) << "id " << k_first_id - below;
        EXPECT_EQ(*slot, -1);
        *slot = -below;
    }
    for (const int added : {0, 1, k_count / 2, k_count - 1})
        EXPECT_EQ(table.at(k_first_id + added), added);
    EXPECT_EQ(table.at(k_first_id - 100), -100);
    EXPECT_EQ(table.at(k_first_id + k_count), -1);
    EXPECT_EQ(table.find(2'000'000'000), nullptr);
    EXPECT_EQ(table.at(-1), -1);
}
