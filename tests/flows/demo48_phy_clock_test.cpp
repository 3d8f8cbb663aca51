// The Halvern V sample with a PHY clock buffer, two of whose PHY clocks come from output counters of the PLL: the
// fixed route of each from its counter, and the clock line that each PHY clock takes in the programming file.

#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

namespace {

// A counter of the PLL's first path that drives the net. Like the sample's counter it has no location.
std::string counter_atom(std::string_view name, std::string_view net)
{
    return fmt::format(R"(
    {{"name": "{}", "type": "halvernv_pll_output_counter", "inputs": {{"vco0_phases_in": "pll_vco"}},
     "outputs": {{"counter_clock_out": "{}"}},
     "parameters": {{"pll_counter_setting_426": 1, "pll_counter_divider_427": 1, "pll_counter_divider_428": 1,
       "pll_counter_divider_429": 1, "pll_counter_divider_430": 1, "pll_counter_divider_431": 1,
       "pll_counter_flag_627": false, "pll_counter_flag_628": false, "pll_counter_flag_629": false,
       "pll_counter_flag_630": false, "dprio0_cnt_odd_div_even_duty_en": false, "c_cnt_ph_mux_prst": 1,
       "c_cnt_prst": 1, "pll_counter_source": 0, "pll_counter_fpll_source": 0}}}},)",
                       name, net);
}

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
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo48.sof");
    const auto atoms = chip.get_atom_netlist()->build_atom_name_map();
    const CDB_ATOM_NODE& buffer = *atoms.at("phy_clock");
    EXPECT_EQ(die.get_element_enum(buffer.get_location_index()), DEV_ELEMENT_PHYCLK_SINK);

    const std::vector<DEV_GLOBAL_ID>& counters = die.get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    const struct {
        const char* counter;
        uint16_t input;
        const char* phy_clock;
    } cases[] = {{"hr_counter", 1, "HR_PHY_CLK"}, {"dqs_counter", 3, "DQS_CLK"}};
    for (const auto& [counter_name, input, phy_clock] : cases) {
        const CDB_ATOM_NODE& counter = *atoms.at(counter_name);
        const auto counter_number = std::ranges::find(counters, counter.get_location_index()) - counters.begin();
        ASSERT_LT(counter_number, std::ssize(counters)) << counter_name;

        std::vector<std::string> route; // from the buffer up
        for (const CDB_RE_NODE* node : route_to(*buffer.get_input_term_by_type(DB_IN_CLOCK, input)))
            route.push_back(die.get_element_name(node->get_global_id()));
        EXPECT_EQ(route, (std::vector<std::string>{fmt::format("PHYCLK_IN[{}]_X13_Y5", input),
                                                   fmt::format("{}[0]_X13_Y5", phy_clock),
                                                   fmt::format("FFPLL_CLK[{}]_X13_Y1", counter_number)}))
            << counter_name;
        EXPECT_EQ(
            database->find_arch_group(ASMDB_AT_PLL_PHYCLK_MUX_SELECT, BLOCK_IMSYSCLK, input)->read_setting(*image, 0),
            static_cast<uint32_t>(counter_number))
            << counter_name;
    }
    // The other two PHY clocks are unused.
    for (const int32_t unused : {0, 2})
        EXPECT_EQ(
            database->find_arch_group(ASMDB_AT_PLL_PHYCLK_MUX_SELECT, BLOCK_IMSYSCLK, unused)->read_setting(*image, 0),
            0U);
}

} // namespace
