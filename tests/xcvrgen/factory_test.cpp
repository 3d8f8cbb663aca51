/*
 * Checks how an arch group type number leads to a writer, first in the factory's table and then in
 * the objects built from it. The table tests read entries through asmjw_find_factory_entry, where
 * null means that the factory does not serve the type. The construction tests pass a group from
 * group_of_type to make_writer and look at the object that comes back. Construction also depends
 * on the family registered with ASM_MODEL, so the last test registers one before each attempt.
 */
#include "comp/asmjw/asmjw_factory.h"
#include "comp/h/asmjw_export.h"
#include "platform/ids/cga_bool_data.h"
#include "platform/ids/cga_uint_data.h"
#include "support/base/test_support.h"

#include <memory>
#include <set>

namespace {

// Takes ownership of the raw pointer that the search returns; a null answer becomes an empty
// pointer. The group goes in by address, so tests that go on using the writer keep the group in a
// variable.
std::unique_ptr<ASM_ARCH_GROUP> make_writer(const ASMDB_ARCH_GROUP_BASE& group)
{
    return std::unique_ptr<ASM_ARCH_GROUP>(asmjw_search_for_arch_groups(&group, nullptr, nullptr));
}

// The block is BLOCK_JW_TX whatever the type, so differences between results come from the type
// number alone.
ASMDB_ARCH_GROUP_BASE group_of_type(int type)
{
    return ASMDB_ARCH_GROUP_BASE({static_cast<ASMDB_ARCH_GROUP_TYPE>(type), BLOCK_JW_TX}, {});
}

// Gives a type without an entry the name "none", so that one table of cases can hold gaps and
// classes alike.
std::string_view class_of(int type)
{
    const ASMJW_FACTORY_ENTRY* entry = asmjw_find_factory_entry(static_cast<ASMDB_ARCH_GROUP_TYPE>(type));
    return entry ? entry->class_name : "none";
}

TEST(Factory, CoversItsTypesWithOneClassEach)
{
    constexpr int k_beyond_all_types = 5000;
    int types = 0;
    std::set<std::string_view> classes;
    // Starts below zero and runs past the last served type, so that an entry outside 1068 to 4580
    // is met and fails the bounds inside the loop.
    for (int type = -1; type < k_beyond_all_types; ++type) {
        if (const ASMJW_FACTORY_ENTRY* entry = asmjw_find_factory_entry(static_cast<ASMDB_ARCH_GROUP_TYPE>(type))) {
            ++types;
            classes.insert(entry->class_name);
            EXPECT_GE(type, 1068);
            EXPECT_LE(type, 4580);
        }
    }
    // The span from 1068 to 4580 holds 3513 numbers, so 2022 of them are gaps.
    EXPECT_EQ(types, 1491);
    EXPECT_EQ(classes.size(), 167u);
}

TEST(Factory, NeighbouringTypesNeedNotShareAClass)
{
    const std::vector<std::pair<int, std::string_view>> cases = {
        {1067, "none"},
        {1068, "ASMJW_FAST_MUX"},
        {1938, "none"},
        {2411, "none"},
        {2412, "ASMJW_PCS_CGA_ENUM"},
        {2439, "ASMJW_PCS_BONDED_MASTER_UP"},
        {3909, "ASM_ARCH_GROUP"},
        {4455, "ASMJW_PMA_AUX_CGA_BOOL"},
        {4457, "ASMJW_PMA_AUX_CGA_UINT"},
        {4458, "ASMJW_PMA_AUX_CGA_BOOL"},
        {4460, "ASMJW_PMA_AUX_CGA_ENUM"},
        {4463, "ASMJW_PMA_AUX_CGA_BOOL"},
        {4472, "none"},
        {4580, "ASMJW_PM_PMA3_FPLL_SEL_RX_IQCLK"},
        {4581, "none"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(class_of(type), name) << type;
}

TEST(Factory, GivesEachTypeItsArgument)
{
    const std::vector<std::pair<int, uint32_t>> cases = {
        {1463, 1},   {1464, 345}, {1466, 283}, {1467, 369},  {1470, 179}, {1477, 181}, {1478, 183}, {1558, 95},
        {2782, 142}, {2785, 138}, {2790, 332}, {2802, 3900}, {3168, 1},   {3169, 0},   {1080, 0},
    };
    // The entry is dereferenced directly, so a type added to the list must be one that the factory
    // serves.
    for (const auto& [type, argument] : cases)
        EXPECT_EQ(asmjw_find_factory_entry(static_cast<ASMDB_ARCH_GROUP_TYPE>(type))->argument, argument) << type;
}

TEST(Factory, HardIpParametersAreDistinctWithinTheirKind)
{
    std::map<std::string_view, std::set<uint32_t>> ids;
    int writers = 0;
    for (int type = 1463; type <= 1604; ++type) {
        const ASMJW_FACTORY_ENTRY* entry = asmjw_find_factory_entry(static_cast<ASMDB_ARCH_GROUP_TYPE>(type));
        if (entry && entry->class_name.starts_with("ASMJW_HIP_CGA_")) {
            ids[entry->class_name].insert(entry->argument);
            ++writers;
        }
    }
    // The counter takes each entry while the sets keep distinct ids: a new entry that reuses an id
    // raises this figure but not the set sizes below.
    EXPECT_EQ(writers, 134);
    EXPECT_EQ(ids["ASMJW_HIP_CGA_BOOL"].size(), 45u);
    EXPECT_EQ(ids["ASMJW_HIP_CGA_UINT"].size(), 79u);
    // Apart from the few that the database gives, the ids are this system's own, and every one has a name in the
    // platform's lists, so that an atom file can carry it.
    constexpr uint32_t k_first_own_id = 20000;
    const std::set<uint32_t> database_bools = {283, 345, 369};
    const std::set<uint32_t> database_uints = {167, 179, 181, 183, 200, 255};
    for (const uint32_t id : ids["ASMJW_HIP_CGA_BOOL"]) {
        EXPECT_TRUE(id >= k_first_own_id || database_bools.contains(id)) << id;
        EXPECT_NE(id_name(static_cast<CGA_BOOL_DATA_ENUM>(id)), nullptr) << id;
    }
    for (const uint32_t id : ids["ASMJW_HIP_CGA_UINT"]) {
        EXPECT_TRUE(id >= k_first_own_id || database_uints.contains(id)) << id;
        EXPECT_NE(id_name(static_cast<CGA_UINT_DATA_ENUM>(id)), nullptr) << id;
    }
    // The parameters of the base address registers and the RAM error correction are other writers' own.
    constexpr uint32_t k_bar_flags[] = {305, 306, 307, 320, 321, 322};
    constexpr uint32_t k_bar_sizes[] = {232, 237};
    for (const uint32_t id : k_bar_flags)
        EXPECT_FALSE(ids["ASMJW_HIP_CGA_BOOL"].contains(id)) << id;
    for (const uint32_t id : k_bar_sizes)
        EXPECT_FALSE(ids["ASMJW_HIP_CGA_UINT"].contains(id)) << id;
}

TEST(Factory, AnswersNullForTypesOfOthers)
{
    // 1938, 2000, 3500 and 4500 lie inside the served span, so a range check alone would not give
    // null for them.
    for (const int type : {0, 1067, 1938, 2000, 3500, 4500, 4581})
        EXPECT_EQ(make_writer(group_of_type(type)), nullptr) << type;
}

TEST(Factory, ClaimsThePlainTypesWithAGroupThatIsNeverVisited)
{
    const ASMDB_ARCH_GROUP_BASE group = group_of_type(3909);
    const std::unique_ptr<ASM_ARCH_GROUP> first = make_writer(group), second = make_writer(group);
    ASSERT_NE(first, nullptr);
    // Both writers are alive here, so different addresses prove two separate objects.
    EXPECT_NE(first, second);
    EXPECT_EQ(dynamic_cast<ASMJW_ARCH_GROUP*>(first.get()), nullptr);
    EXPECT_EQ(first->query_beginning_of_phase() + first->query_atom() + first->query_routing_element() +
                  first->query_end_of_phase(),
              0);
}

TEST(Factory, TheLoopBackGroupsSeeEveryAtomAndWriteNothing)
{
    const ASMDB_ARCH_GROUP_BASE group = group_of_type(1370);
    const std::unique_ptr<ASM_ARCH_GROUP> writer = make_writer(group);
    ASSERT_NE(dynamic_cast<ASMJW_ARCH_GROUP*>(writer.get()), nullptr);
    EXPECT_EQ(writer->query_atom(), 1);
    ASMDB_SETTING_STREAMS streams;
    // The null atom shows that this writer does its work without reading the atom.
    writer->process_atom(nullptr, streams);
}

TEST(Factory, AWriterStopsTheRunInAFamilyThatItDoesNotServe)
{
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_QUILLON, DEV_FAMILY_LOWBECK}) {
        ASM_MODEL::register_base_family(family);
        // The error comes from building the writer, so the family has to be registered before
        // make_writer is called.
        EXPECT_INTERNAL_ERROR(make_writer(group_of_type(2439)), "ASMJW",
                              "unknown family for ASMJW_PCS_BONDED_MASTER_UP");
    }
    ASM_MODEL::register_base_family(DEV_FAMILY_SORREL);
    EXPECT_INTERNAL_ERROR(make_writer(group_of_type(1080)), "ASMJW", "unknown family for ASMJW_PCS_CGA_BOOL");
}

} // namespace
