// The Halvern V sample on the die whose clock buffers lie in a cluster: the clock reaches its registers over the
// global wire of its buffer and the clock network, and the report counts that wire and names the line.
#include "flows/clock_cluster_fixture.h"
#include "flows/signal_walk.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_re_netlist.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct GlobalWireFlow : testing::Test, CLOCK_CLUSTER_SAMPLE {};

// The kinds of the routing elements from the input's source up to the input.
std::vector<DEV_ELEMENT_ENUM> route_kinds(const DEV_DIE_INFO& die, const CDB_ATOM_ITERM& input)
{
    std::vector<DEV_ELEMENT_ENUM> kinds;
    for (const CDB_RE_NODE* node : route_to(input))
        kinds.insert(kinds.begin(), die.get_element_enum(node->get_global_id()));
    return kinds;
}

TEST_F(GlobalWireFlow, TheClockOfTheClusterGoesOverItsGlobalWireAndTheClockNetwork)
{
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const CDB_ATOM_NODE& clock = *chip.get_atom_netlist()->build_atom_name_map().at("clock");
    ASSERT_EQ(die.get_enclosing_block(clock.get_location_index()), die.find_element("clkbuf_cluster0"));

    const CDB_ATOM_OTERM& output = *clock.get_output_term_by_type(DB_OPORT_CLOCK_OUT);
    ASSERT_EQ(std::ranges::distance(output.fanouts()), 4); // the counter's registers
    for (const CDB_ATOM_ITERM* input : output.fanouts())
        EXPECT_THAT(route_kinds(die, *input),
                    ElementsAre(DEV_ELEMENT_GLOBAL_CLOCK_WIRE, DEV_ELEMENT_ROW_CLOCK, DEV_ELEMENT_BLOCK_CLOCK_LINE))
            << input->get_my_node()->get_string_hpath();

    // The buffer's line is numbered after the ten global clock lines of the corner, none of which the clock takes. The
    // counter lies in either of the die's fractional-PLL blocks.
    const std::string report = read_text_file("demo48.fit.rpt");
    const std::string counter = die.get_location_name(clock.get_source_node(DB_IN_CLOCK)->get_location_index());
    EXPECT_THAT(report, HasSubstr("| pll_c0  | " + counter +
                                  " | 4       | Clock        | yes    | Global Clock         "
                                  "| GCLK10 "));
    EXPECT_THAT(report, HasSubstr("| Global clock wires         | 1 / 4 ( 25 % )        |"));
    EXPECT_THAT(report, HasSubstr("| Global clocks              | 0 / 10 ( 0 % )        |"));
}

} // namespace
