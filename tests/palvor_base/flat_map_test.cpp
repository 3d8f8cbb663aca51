#include "platform/base/flat_map.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Keys whose hashes share their low bits, erased and added again while the table grows past its first room.
TEST(FlatMap, FindsEachKeyThroughGrowthAndErasures)
{
    GEN_FLAT_MAP<std::uint64_t, int> map;
    EXPECT_EQ(map.find(7), nullptr);
    EXPECT_FALSE(map.erase(7));
    constexpr std::uint64_t count = 5000;
    const auto key = [](std::uint64_t n) { return n << 32 | (n % 3); };
    for (std::uint64_t n = 0; n < count; ++n)
        ASSERT_TRUE(map.try_emplace(key(n), 1)) << n;
    EXPECT_FALSE(map.try_emplace(key(1), 2));
    for (std::uint64_t n = 0; n < count; n += 2)
        EXPECT_TRUE(map.erase(key(n)));
    for (std::uint64_t n = 0; n < count; n += 4)
        EXPECT_TRUE(map.try_emplace(key(n), 2)) << n;
    // Additions and erasures over and over leave many slots erased, which the searches go past.
    for (int round = 0; round < 3; ++round)
        for (std::uint64_t n = count; n < 3 * count; ++n) {
            ASSERT_TRUE(map.try_emplace(key(n), 3));
            ASSERT_TRUE(map.erase(key(n)));
        }
    EXPECT_EQ(map.size(), count / 2 + count / 4);
    for (std::uint64_t n = 0; n < 3 * count; ++n) {
        const int* value = map.find(key(n));
        if (n >= count || n % 4 == 2) {
            EXPECT_EQ(value, nullptr) << n;
        } else {
            ASSERT_NE(value, nullptr) << n;
            EXPECT_EQ(*value, n % 2 == 1 ? 1 : 2) << n;
        }
    }
}

// Objects of one size side by side, whose addresses rise by that size, are found by their mixed addresses.
TEST(FlatMap, FindsObjectsSideBySideByTheirAddresses)
{
    struct OBJECT {
        char bytes[144];
    };
    std::vector<OBJECT> objects(3000);
    GEN_FLAT_MAP<const OBJECT*, std::size_t, GEN_POINTER_HASH<const OBJECT*>> map;
    for (std::size_t n = 0; n < objects.size(); ++n)
        ASSERT_TRUE(map.try_emplace(&objects[n], n));
    EXPECT_FALSE(map.try_emplace(&objects[5], 0));
    for (std::size_t n = 0; n < objects.size(); n += 2)
        ASSERT_TRUE(map.erase(&objects[n]));
    for (std::size_t n = 0; n < objects.size(); ++n) {
        const std::size_t* found = map.find(&objects[n]);
        if (n % 2 == 0) {
            EXPECT_EQ(found, nullptr) << n;
        } else {
            ASSERT_NE(found, nullptr) << n;
            EXPECT_EQ(*found, n);
        }
    }
    EXPECT_EQ(map.find(nullptr), nullptr);
}

// Names of one pattern that differ in a character or in their length, as the names of a design's atoms do, hash apart
// and most are found where their searches begin; equal texts hash alike wherever they lie.
TEST(FlatMap, HashesTextsOfOnePatternApart)
{
    std::vector<std::string> names;
    for (int n = 0; n < 5000; ++n)
        names.push_back("block:b" + std::to_string(n % 10) + "|unit:u" + std::to_string(n / 10) + "|lut" +
                        std::to_string(n));
    for (const std::string_view name : {"", "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghabcdefgh"})
        names.emplace_back(name);
    names.push_back(std::string("abcdefgh\0", 9));
    std::set<std::size_t> hashes;
    GEN_FLAT_MAP<std::string_view, std::size_t> map;
    for (std::size_t n = 0; n < names.size(); ++n) {
        hashes.insert(GEN_TEXT_HASH()(names[n]));
        ASSERT_TRUE(map.try_emplace(names[n], n)) << names[n];
    }
    EXPECT_EQ(hashes.size(), names.size());
    std::size_t at_home = 0;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string copy = names[n];
        EXPECT_EQ(GEN_TEXT_HASH()(copy), GEN_TEXT_HASH()(names[n]));
        ASSERT_NE(map.find(copy), nullptr) << copy;
        EXPECT_EQ(*map.find(copy), n);
        const auto home = map.entry_in(*map.fetch_home(copy));
        at_home += home.key && *home.key == copy;
    }
    EXPECT_GT(at_home, names.size() / 2);
    EXPECT_EQ(map.find("block:b0|unit:u0|lut10"), nullptr);
}

TEST(FlatMap, AssignsReservesAndClearsByViewsOfTexts)
{
    const std::string texts[] = {"a", "core|b", "core|b~out", ""};
    GEN_FLAT_MAP<std::string_view, const std::string*> map;
    map.reserve(1000);
    for (const std::string& text : texts)
        EXPECT_TRUE(map.try_emplace(text, &text));
    map.insert_or_assign("a", &texts[1]);
    map.insert_or_assign("new", &texts[0]);
    ASSERT_NE(map.find(std::string("a")), nullptr);
    EXPECT_EQ(*map.find("a"), &texts[1]);
    EXPECT_EQ(*map.find(""), &texts[3]);
    EXPECT_EQ(map.size(), 5U);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find("core|b"), nullptr);
    EXPECT_TRUE(map.try_emplace("core|b", &texts[2]));
    EXPECT_EQ(*map.find("core|b"), &texts[2]);
}

// A table made by assignments alone, from no room at all, grows as it fills; a key met again past an erased slot takes
// its new value there rather than being added twice.
TEST(FlatMap, AssignsThroughGrowthAndPastErasedSlots)
{
    GEN_FLAT_MAP<std::uint64_t, int> map;
    constexpr std::uint64_t count = 5000;
    const auto key = [](std::uint64_t n) { return n << 32 | (n % 3); };
    for (std::uint64_t n = 0; n < count; ++n)
        map.insert_or_assign(key(n), 1);
    ASSERT_EQ(map.size(), count);
    for (std::uint64_t n = 0; n < count; n += 3)
        ASSERT_TRUE(map.erase(key(n)));
    for (std::uint64_t n = 0; n < count; ++n)
        map.insert_or_assign(key(n), n % 3 == 0 ? 2 : 3);
    EXPECT_EQ(map.size(), count);
    for (std::uint64_t n = 0; n < count; ++n) {
        const int* value = map.find(key(n));
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(*value, n % 3 == 0 ? 2 : 3) << n;
        ASSERT_TRUE(map.erase(key(n))) << n;
        EXPECT_FALSE(map.erase(key(n))) << n;
    }
    EXPECT_TRUE(map.empty());
}

// A value found or made in one search is the key's own through the table's growth: what is written through it stays.
TEST(FlatMap, FindsOrMakesAValueToChangeInPlace)
{
    GEN_FLAT_MAP<std::uint64_t, int> map;
    constexpr std::uint64_t count = 5000;
    for (std::uint64_t n = 0; n < count; ++n)
        map.find_or_emplace(n % (count / 2)) += 1;
    ASSERT_EQ(map.size(), count / 2);
    ASSERT_TRUE(map.erase(7));
    EXPECT_EQ(map.find_or_emplace(7), 0);
    for (std::uint64_t n = 0; n < count / 2; ++n)
        EXPECT_EQ(*map.find(n), n == 7 ? 0 : 2) << n;
}

// A key made for its entry is made only when the key is missing, and is the one that the entry keeps.
TEST(FlatMap, MakesTheKeyOfANewEntryOnly)
{
    GEN_FLAT_MAP<std::string_view, int> map;
    std::vector<std::string> made;
    made.reserve(100); // the views of the strings hold while none is added past the room
    const auto add = [&](const std::string& key, int value) {
        return map.try_emplace_made(
            key, [&] { return std::string_view(made.emplace_back(key)); }, value);
    };
    for (int n = 0; n < 40; ++n)
        EXPECT_TRUE(add("name " + std::to_string(n), n));
    EXPECT_FALSE(add("name 7", 99));
    EXPECT_EQ(made.size(), 40U);
    ASSERT_NE(map.find("name 7"), nullptr);
    EXPECT_EQ(*map.find("name 7"), 7);
}

// A key added by the hash taken of it before the table grew, and fetched then, lands where a search finds it.
TEST(FlatMap, AddsAKeyByItsHashThroughGrowth)
{
    GEN_FLAT_MAP<std::string_view, int> map;
    std::vector<std::string> keys;
    keys.reserve(100);
    std::vector<std::size_t> hashes;
    for (int n = 0; n < 100; ++n) {
        hashes.push_back(map.hash_of(keys.emplace_back("name " + std::to_string(n))));
        map.fetch_hashed(hashes.back());
    }
    for (int n = 0; n < 100; ++n)
        EXPECT_TRUE(map.try_emplace_made_hashed(
            keys[n], hashes[n], [&] { return std::string_view(keys[n]); }, n));
    EXPECT_FALSE(map.try_emplace_made_hashed(
        keys[7], hashes[7], [] { return std::string_view(); }, 99));
    for (int n = 0; n < 100; ++n) {
        ASSERT_NE(map.find(std::string("name ") + std::to_string(n)), nullptr) << n;
        EXPECT_EQ(*map.find(keys[n]), n);
    }
}

// The slot that fetching ahead names for a key is where its search begins: a key that no other shares it with lies
// there, a missing one finds nothing there, and a table without room names none. A search from that slot finds what a
// search of the key finds, past the keys that came before it there and those erased.
TEST(FlatMap, NamesTheSlotWhereASearchBegins)
{
    GEN_FLAT_MAP<std::uint64_t, int> map;
    EXPECT_FALSE(map.fetch_home(1).has_value());
    EXPECT_EQ(std::as_const(map).find_from(1, 0), nullptr);
    constexpr std::uint64_t count = 1000;
    for (std::uint64_t key = 0; key < count; ++key)
        ASSERT_TRUE(map.try_emplace(key * 7, static_cast<int>(key)));
    int at_home = 0;
    for (std::uint64_t key = 0; key < count; ++key) {
        const std::optional<std::size_t> slot = map.fetch_home(key * 7);
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(map.find_from(key * 7, *slot), std::as_const(map).find(key * 7)) << key;
        const auto entry = map.entry_in(*slot);
        ASSERT_NE(entry.key, nullptr) << key; // its own or one that came before it there
        if (*entry.key == key * 7) {
            EXPECT_EQ(*entry.value, static_cast<int>(key));
            ++at_home;
        }
    }
    EXPECT_GT(at_home, static_cast<int>(count) / 2);
    const std::optional<std::size_t> missing = map.fetch_home(3);
    ASSERT_TRUE(missing.has_value());
    const auto entry = map.entry_in(*missing);
    EXPECT_TRUE(entry.key == nullptr || *entry.key != 3);
    EXPECT_EQ(map.find_from(3, *missing), nullptr);
    ASSERT_TRUE(map.erase(0));
    const auto erased = map.entry_in(*map.fetch_home(0));
    EXPECT_TRUE(erased.key == nullptr || *erased.key != 0);
    EXPECT_EQ(map.find_from(0, *map.fetch_home(0)), nullptr);
    for (std::uint64_t key = 1; key < count; ++key)
        ASSERT_NE(map.find_from(key * 7, *map.fetch_home(key * 7)), nullptr) << key;
}
