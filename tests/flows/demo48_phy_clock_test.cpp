// The Halvern V sample with a PHY clock buffer, two of whose PHY clocks come from output counters of the PLL: the
// fixed route of each from its counter, and the clock line that each PHY clock takes in the programming file.

#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"

#include <fmt/format.h>

namespace {

// Two more counters, which the buffer takes as its PHY clocks HR_PHY_CLK (input 1) and DQS_CLK (input 3).
struct Demo48PhyClock : testing::Test, DEMO48 {
    Demo48PhyClock()
    {
        edit("demo48.atoms.json", R"({"name": "hip",)",
             counter_atom("hr_counter", "pll_hr") + counter_atom("dqs_counter", "pll_dqs") +
                 R"(
    {"name": "phy_clock", "type": "phy_clkbuf", "inputs": {"in_clock": [null, "pll_hr", null, "pll_dqs"]},
     "outputs": {"oport_clock_out": "phy_clock_out"}},
    {"name": "hip",)");
    }
};

// Each PHY clock comes over the clock line of its counter, FFPLL_CLK[n] from counter n of the block, and the PHY
// clock's own line, into the buffer's input of that PHY clock. The PLL block's select of each PHY clock holds that n.
TEST_F(Demo48PhyClock, EachPhyClockTakesTheClockLineOfItsCounter)
{
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    const DEV_DIE_INFO& die = fit.die;
    const CDB_ATOM_NODE& buffer = *fit.atoms.at("phy_clock");
    EXPECT_EQ(die.get_element_enum(buffer.get_location_index()), DEV_ELEMENT_PHYCLK_SINK);

    const std::vector<DEV_GLOBAL_ID>& counters = die.get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    const struct {
        const char* counter;
        uint16_t input;
        const char* phy_clock;
    } cases[] = {{"hr_counter", 1, "HR_PHY_CLK"}, {"dqs_counter", 3, "DQS_CLK"}};
    for (const auto& [counter_name, input, phy_clock] : cases) {
        const CDB_ATOM_NODE& counter = *fit.atoms.at(counter_name);
        const auto counter_number = std::ranges::find(counters, counter.get_location_index()) - counters.begin();
        ASSERT_LT(counter_number, std::ssize(counters)) << counter_name;

        std::vector<std::string> route; // from the buffer up
        for (const CDB_RE_NODE* node : route_to(*buffer.get_input_term_by_type(DB_IN_CLOCK, input)))
            route.push_back(die.get_element_name(node->get_global_id()));
        EXPECT_EQ(route, (std::vector<std::string>{fmt::format("PHYCLK_IN[{}]_X13_Y5", input),
                                                   fmt::format("{}[0]_X13_Y5", phy_clock),
                                                   fmt::format("FFPLL_CLK[{}]_X13_Y1", counter_number)}))
            << counter_name;
        EXPECT_EQ(fit.setting(ASMDB_AT_PLL_PHYCLK_MUX_SELECT, BLOCK_IMSYSCLK, input, 0),
                  static_cast<uint32_t>(counter_number))
            << counter_name;
    }
    // The other two PHY clocks are unused.
    for (const int32_t unused : {0, 2})
        EXPECT_EQ(fit.setting(ASMDB_AT_PLL_PHYCLK_MUX_SELECT, BLOCK_IMSYSCLK, unused, 0), 0U);
}

} // namespace
