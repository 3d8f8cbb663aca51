#include "platform/device/ddkn_route_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct RECORD {
    std::int16_t x, y;
    float cost;
    unsigned search;
};

bool is_zero(const RECORD& record)
{
    return record.x == 0 && record.y == 0 && record.cost == 0 && record.search == 0;
}

// Room on the heap and room on small pages both start as zero; a vector that grows keeps what it held, finds zeros in
// the rest, and gives each room back the way it took it.
TEST(ZeroedRoom, VectorsOnEitherPagesStartAsZeroAndKeepTheirValuesAsTheyGrow)
{
    constexpr std::size_t k_size = 100'000;
    constexpr std::size_t k_stride = 997;
    for (const DDKN_ROOM_PAGES pages : {DDKN_ROOM_PAGES::HEAP, DDKN_ROOM_PAGES::SMALL}) {
        std::vector<RECORD, DDKN_ZEROED_ROOM<RECORD>> records(k_size, DDKN_ZEROED_ROOM<RECORD>(pages));
        EXPECT_TRUE(std::ranges::all_of(records, is_zero)) << static_cast<int>(pages);
        for (std::size_t i = 0; i < k_size; i += k_stride)
            records[i] = {1, 2, 3.5F, static_cast<unsigned>(i)};
        records.resize(3 * k_size);
        EXPECT_EQ(records.get_allocator().pages(), pages);
        for (std::size_t i = 0; i < k_size; i += k_stride)
            ASSERT_EQ(records[i].search, i) << static_cast<int>(pages);
        EXPECT_TRUE(std::all_of(records.begin() + k_size, records.end(), is_zero)) << static_cast<int>(pages);
    }
}

} // namespace
