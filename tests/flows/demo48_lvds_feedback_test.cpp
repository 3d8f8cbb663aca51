// The Halvern V sample whose PLL takes an LVDS feedback clock from an output counter of its block: the route of the
// feedback over the counter's clock line and the PLL's feedback line, and the side of the die that the PLL block's
// setting of that line gives.

#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"

#include <fmt/format.h>

namespace {

struct Demo48LvdsFeedback : testing::Test, DEMO48 {
    Demo48LvdsFeedback()
    {
        edit("demo48.atoms.json", R"("inputs": {"ref_clock_in": "pll_refclk"})",
             R"("inputs": {"ref_clock_in": "pll_refclk", "lvds_feedback_in": "pll_feedback"})");
        edit("demo48.atoms.json", R"({"name": "hip",)", counter_atom("feedback_counter", "pll_feedback") + R"(
    {"name": "hip",)");
    }
};

// The feedback line of each PLL is FBCLKIN[k], k its place in the block, which every counter's clock line reaches. The
// block of the sample's part is named pll_r0, so its PLL takes the line of the right side of the die.
TEST_F(Demo48LvdsFeedback, ThePllTakesItsFeedbackLineFromTheRightSide)
{
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    const DEV_DIE_INFO& die = fit.die;

    const auto place_among = [&](const CDB_ATOM_NODE& atom, DEV_ELEMENT_ENUM element) {
        const std::vector<DEV_GLOBAL_ID>& gids = die.get_global_ids(element);
        return std::ranges::find(gids, atom.get_location_index()) - gids.begin();
    };
    const CDB_ATOM_NODE& pll = *fit.atoms.at("pll");
    const int32_t line = static_cast<int32_t>(place_among(pll, DEV_ELEMENT_FRACTIONAL_PLL));
    ASSERT_LT(line, 2);
    const long counter = place_among(*fit.atoms.at("feedback_counter"), DEV_ELEMENT_PLL_OUTPUT_COUNTER);

    std::vector<std::string> route; // from the PLL up
    for (const CDB_RE_NODE* node : route_to(*pll.get_input_term_by_type(DB_LVDS_FEEDBACK_IN)))
        route.push_back(die.get_element_name(node->get_global_id()));
    EXPECT_EQ(route, (std::vector<std::string>{fmt::format("FBCLKIN[{}]_X13_Y1", line),
                                               fmt::format("FFPLL_CLK[{}]_X13_Y1", counter)}));
    EXPECT_EQ(fit.setting(ASMDB_AT_PLL_LVDS_FEEDBACK_SELECT, BLOCK_IMSYSCLK, line, 0), 1U);
    EXPECT_EQ(fit.setting(ASMDB_AT_PLL_LVDS_FEEDBACK_SELECT, BLOCK_IMSYSCLK, 1 - line, 0), 0U);
}

} // namespace
