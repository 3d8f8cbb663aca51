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

// The PHY clock buffer beside the fractional-PLL block: each counter n of the block drives the clock line
// FFPLL_CLK[n], each of which reaches the four PHY clock lines of the buffer, and each of those one input of the
// buffer. All are fixed connections, which no input line enters.
TEST(PhyClocks, EveryCounterOfThePllBlockReachesEachPhyClockOverFixedConnections)
{
    const DDKN_DIE_INFO& die = derive("HV2KQ100C2");
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();
    const std::vector<DEV_GLOBAL_ID>& counters = die.get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    const std::vector<DEV_GLOBAL_ID>& buffers = die.get_global_ids(DEV_ELEMENT_PHYCLK_SINK);
    ASSERT_EQ(buffers.size(), 1U);
    const auto fixed = [&](DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
        return graph.get_edge_graph_type(from, to) == DDKN_GRAPH_TYPE::FCD;
    };

    std::vector<DEV_GLOBAL_ID> lines;
    for (std::size_t n = 0; n < counters.size(); ++n) {
        lines.push_back(die.find_element(fmt::format("FFPLL_CLK[{}]_X13_Y1", n)));
        EXPECT_THAT(graph.get_fanins(lines.back()), ElementsAre(counters[n])) << n;
        EXPECT_TRUE(fixed(counters[n], lines.back())) << n;
    }
    const char* const phy_clocks[] = {"RSC_2X_DQS_CLK", "HR_PHY_CLK", "DQS_1X_2X_CLK", "DQS_CLK"};
    std::vector<DEV_GLOBAL_ID> inputs;
    for (int input = 0; input < std::ssize(phy_clocks); ++input) {
        const DEV_GLOBAL_ID phy_clock = die.find_element(fmt::format("{}[0]_X13_Y5", phy_clocks[input]));
        EXPECT_EQ(std::vector(graph.get_fanins(phy_clock).begin(), graph.get_fanins(phy_clock).end()), lines);
        inputs.push_back(die.find_element(fmt::format("PHYCLK_IN[{}]_X13_Y5", input)));
        EXPECT_THAT(graph.get_fanins(inputs.back()), ElementsAre(phy_clock)) << input;
        EXPECT_TRUE(fixed(phy_clock, inputs.back()) && fixed(inputs.back(), buffers[0])) << input;
        EXPECT_EQ(graph.get_route_element(phy_clock)->get_element_enum(), DEV_ELEMENT_BLOCK_INTERNAL_WIRE);
    }
    // The buffer's inputs by ascending global id are its inputs 0 to 3.
    EXPECT_TRUE(std::ranges::is_sorted(inputs));
    std::vector<DEV_GLOBAL_ID> buffer_inputs;
    std::ranges::copy_if(graph.get_fanins(buffers[0]), std::back_inserter(buffer_inputs),
                         [&](DEV_GLOBAL_ID fanin) { return fixed(fanin, buffers[0]); });
    EXPECT_EQ(buffer_inputs, inputs);
}
