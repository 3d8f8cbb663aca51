// The select in front of a clock buffer of a cluster: its inputs are the only way into the buffer's clock input.
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"

#include <fmt/format.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const DDKN_DIE_INFO& derive(const char* part)
{
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    return *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
}

// The input lines of the cluster's cell are dealt among the six inputs of the select, each of which drives the first
// clock buffer; the other buffers of the cluster take their clock from the lines.
TEST(ClockSelect, TheLinesOfTheClusterAreDealtAmongTheInputsOfItsSelect)
{
    const DDKN_DIE_INFO& die = derive("HV4KTB256C2");
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();
    const DEV_GLOBAL_ID cluster = die.find_element("clkbuf_cluster0");
    ASSERT_NE(cluster, DEV_ILLEGAL_GLOBAL_ID);
    std::vector<DEV_GLOBAL_ID> buffers;
    for (const DEV_GLOBAL_ID buffer : die.get_global_ids(DEV_ELEMENT_CLKBUF))
        if (die.get_enclosing_block(buffer) == cluster)
            buffers.push_back(buffer);
    ASSERT_EQ(buffers.size(), 4U);

    constexpr int k_inputs = 6, k_lines = 24;
    const std::span<const DEV_GLOBAL_ID> selects = graph.get_clock_input_selects(buffers[0]);
    ASSERT_EQ(selects.size(), static_cast<std::size_t>(k_inputs));
    for (int k = 0; k < k_inputs; ++k) {
        EXPECT_EQ(selects[k], die.find_element(fmt::format("X_MUXSEL_3_RE[{}]_X13_Y5", k))) << k;
        EXPECT_THAT(die.get_fanouts(selects[k]), ElementsAre(buffers[0])) << k;
        std::vector<int> lines;
        for (const DEV_GLOBAL_ID fanin : graph.get_fanins(selects[k])) {
            EXPECT_EQ(die.get_element_enum(fanin), DEV_ELEMENT_BLOCK_INPUT_LINE);
            EXPECT_EQ(die.get_location(fanin)[DEV_LOCATION_X], 13);
            EXPECT_EQ(die.get_location(fanin)[DEV_LOCATION_Y], 5);
            lines.push_back(die.get_location(fanin)[DEV_LOCATION_INDEX]);
        }
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(k_lines / k_inputs)) << k;
        for (const int line : lines)
            EXPECT_EQ(line % k_inputs, k) << "select " << k;
    }
    for (std::size_t buffer = 1; buffer < buffers.size(); ++buffer)
        EXPECT_THAT(graph.get_clock_input_selects(buffers[buffer]), IsEmpty());

    // A buffer of the cluster has settings of its own; one of the periphery has none.
    EXPECT_EQ(die.get_int_data(buffers[0], DEV_DIE_INFO_INT_PHYS_IMPL_ENUM), DEV_PHYS_IMPL_GLOBAL_CLKBUF);
    const DEV_GLOBAL_ID corner_buffer = die.get_global_ids(DEV_ELEMENT_CLKBUF).front();
    EXPECT_EQ(die.get_enclosing_block(corner_buffer), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(die.get_int_data(corner_buffer, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM), DEV_PHYS_IMPL_PERIPHERY_CLKBUF);
    EXPECT_THAT(graph.get_clock_input_selects(corner_buffer), IsEmpty());
}

} // namespace
