// Global lines beside the clock block's: the buffers of a hard block that names a kind of global line each drive one
// of their own into every clock region.
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/ids/cdb_re_type.h"
#include "support/base/test_support.h"

#include <fmt/format.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

const DDKN_DIE_INFO& derive(const char* part)
{
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    return *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
}

std::vector<DEV_GLOBAL_ID> buffers_in(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID block)
{
    std::vector<DEV_GLOBAL_ID> buffers;
    for (const DEV_GLOBAL_ID buffer : die.get_global_ids(DEV_ELEMENT_CLKBUF))
        if (die.get_enclosing_block(buffer) == block)
            buffers.push_back(buffer);
    return buffers;
}

// The Sorrel sample with a cluster of two clock buffers, which drive global wires, in a column of hard blocks.
std::string sample_with_cluster()
{
    std::string text = read_text_file(source_path("data/devices/sorrel.json"));
    const auto replace = [&](std::string_view from, std::string_view to) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    };
    replace(R"("clock_block": {)", R"("hard_blocks": {
      "cluster": {
        "element": "clkbuf_cluster", "input_lines": 4, "global_line": "global_clock_wire",
        "sites": [{"element": "clkbuf", "mode": "global_clkbuf", "repeat": 2, "outputs": 1}]
      }
    },
    "clock_block": {)");
    replace(R"("elements": {)", R"("elements": {
    "global_clock_wire": {"user_name": "Global clock wire", "routing_type": "global_clock_wire"},)");
    replace(R"("columns": "LLLRLLLLDLLL")", R"("columns": "LLL.LLLLDLLL")");
    replace(R"("clock_regions": {"columns": 2, "rows": 2},)",
            R"("clock_regions": {"columns": 2, "rows": 2}, "placed_blocks": [{"block": "cluster", "x": 4, "y": 3}],)");
    return text;
}

// Each buffer of the cluster drives a global wire of its own, numbered after the global clock lines of the corner's
// buffers, which keep theirs; every global line reaches the lines of all the clock regions.
TEST(GlobalWires, TheBuffersOfAHardBlockDriveAWireEachIntoEveryClockRegion)
{
    TEMP_FOLDER folder;
    write_text_file("cluster.json", sample_with_cluster());
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("cluster.json")) << messages.text();
    const DDKN_DIE_INFO& die = derive("SR1K5Q64C6");
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();

    const std::vector<DEV_GLOBAL_ID>& global_lines = die.get_global_ids(DEV_ELEMENT_GLOBAL_CLOCK);
    const std::vector<DEV_GLOBAL_ID>& wires = die.get_global_ids(DEV_ELEMENT_GLOBAL_CLOCK_WIRE);
    const std::vector<DEV_GLOBAL_ID> buffers = buffers_in(die, die.get_global_ids(DEV_ELEMENT_CLKBUF_CLUSTER).at(0));
    ASSERT_EQ(global_lines.size(), 10U);
    ASSERT_EQ(wires.size(), 2U);
    ASSERT_EQ(buffers.size(), 2U);
    EXPECT_EQ(die.get_element_desc(wires[0])->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE),
              CDB_RE_GLOBAL_CLOCK_WIRE_ENUM);
    const std::vector<DEV_GLOBAL_ID>& region_lines = die.get_global_ids(DEV_ELEMENT_ROW_CLOCK);
    for (std::size_t k = 0; k < wires.size(); ++k) {
        const DEV_LOCATION location = die.get_location(wires[k]);
        EXPECT_EQ(location[DEV_LOCATION_X], 4);
        EXPECT_EQ(location[DEV_LOCATION_Y], 3);
        EXPECT_EQ(location[DEV_LOCATION_INDEX], 10 + static_cast<int>(k));
        EXPECT_EQ(die.get_int_data(buffers[k], DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER), 10 + static_cast<int>(k));
        EXPECT_THAT(graph.get_fanins(wires[k]), ElementsAre(buffers[k]));
        EXPECT_THAT(die.get_fanouts(wires[k]), ElementsAreArray(region_lines));
    }
    EXPECT_EQ(graph.get_fanins(region_lines.back()).size(), global_lines.size() + wires.size());
    for (std::size_t line = 0; line < global_lines.size(); ++line) {
        const std::span<const DEV_GLOBAL_ID> drivers = graph.get_fanins(global_lines[line]);
        ASSERT_EQ(drivers.size(), 1U);
        EXPECT_EQ(die.get_int_data(drivers.front(), DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER), static_cast<int>(line));
        EXPECT_EQ(die.get_enclosing_block(drivers.front()), DEV_ILLEGAL_GLOBAL_ID);
    }
    DEV_CATALOG::forget();
}

// Halvern V's data: the four buffers of the cluster drive a global wire each, numbered after the ten global clock lines
// of the corner, and each wire reaches the lines of all four clock regions.
TEST(GlobalWires, TheBuffersOfTheHalvernVClusterDriveTheirOwn)
{
    const DDKN_DIE_INFO& die = derive("HV4KTB256C2");
    const std::vector<DEV_GLOBAL_ID>& wires = die.get_global_ids(DEV_ELEMENT_GLOBAL_CLOCK_WIRE);
    const std::vector<DEV_GLOBAL_ID> buffers = buffers_in(die, die.find_element("clkbuf_cluster0"));
    ASSERT_EQ(die.get_num_elements(DEV_ELEMENT_GLOBAL_CLOCK), 10);
    ASSERT_EQ(wires.size(), 4U);
    ASSERT_EQ(buffers.size(), wires.size());
    const std::vector<DEV_GLOBAL_ID>& region_lines = die.get_global_ids(DEV_ELEMENT_ROW_CLOCK);
    ASSERT_EQ(region_lines.size(), 4U * 6U);
    for (std::size_t k = 0; k < wires.size(); ++k) {
        EXPECT_EQ(die.get_location_name(wires[k]), fmt::format("GCLKWIRE_X13_Y5_I{}", 10 + k));
        EXPECT_EQ(die.get_int_data(buffers[k], DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER), 10 + static_cast<int>(k));
        EXPECT_THAT(die.get_route_info()->get_fanins(wires[k]), ElementsAre(buffers[k])) << k;
        EXPECT_THAT(die.get_fanouts(wires[k]), ElementsAreArray(region_lines)) << k;
    }
}

// Only the clock block and hard blocks may drive global lines, and the kind of line is routing like any other.
TEST(GlobalWires, ADescriptionGivesThemOnlyToClockAndHardBlocksOfARoutingKind)
{
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("input_lines": 64,)", R"("input_lines": 64, "global_line": "global_clock_wire",)",
         "only the clock block and hard blocks drive global lines"},
        {R"("clock_block": {)", R"("clock_block": {"global_line": "global_clock_wire",)",
         "the routing element global_clock_wire has no \"routing_type\""},
    };
    const std::string sorrel = read_text_file(source_path("data/devices/sorrel.json"));
    for (const auto& [from, to, error] : cases) {
        TEMP_FOLDER folder;
        std::string text = sorrel;
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), std::string_view(from).size(), to);
        write_text_file("bad.json", text);
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
        EXPECT_THAT(messages.text(), HasSubstr(error)) << to;
    }
    DEV_CATALOG::forget();
}

} // namespace
