#include "platform/netlist/cdb_id_set.h"

#include <gtest/gtest.h>

#include <cstdint>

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
