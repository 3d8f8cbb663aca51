#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_regions.h"
#include "platform/device/dev_capacity.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"

#include <numeric>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

const DEV_DEVICE& create(const char* part)
{
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    return *DMGR_UTILITY::get_current_device();
}

TEST(SampleDevices, AreListedAndFiltered)
{
    CAPTURED_MESSAGES messages;
    const auto names = [](const char* family, const char* package, const char* pins, const char* speed) {
        DEV_PART_LIST parts;
        DEV_PART_MANAGER().filter_part_list(&parts, family, package, pins, speed);
        std::vector<std::string> result;
        for (const DEV_PART_ENUM part : parts)
            result.push_back(dstr_get_user_string(part));
        return result;
    };
    EXPECT_THAT(names("Sorrel", "qfp", "100", "Any"), ElementsAre("SR1K5Q100C8", "SR6KQ100C6"));
    EXPECT_THAT(names("Halvern V", "Any", "Any", "3"), ElementsAre("HV2KQ144I3", "HV8KB256C3"));
    EXPECT_THAT(names("Galtor", "Any", "Any", "Any"), ElementsAre("GT3KQ144C6", "GT1KQ144C6"));
    EXPECT_TRUE(DEV_FAMILY_MANAGER().test_trait_of(DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_TCL_FITTER));
    EXPECT_EQ(messages.text(), "");
}

// What the flows of partitions and regions ask of the families: traits, and power tiles on the Halvern V dies.
TEST(SampleDevices, HaveTheTraitsAndPowerTilesOfThePartitionFlows)
{
    const struct {
        DEV_FAMILY_ENUM family;
        DEV_FAMILY_TRAIT_ENUM trait;
        bool has_it;
    } traits[] = {
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT, true},
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS, true},
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_PR_BITMASKS, true},
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION, true},
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT, true},
        {DEV_FAMILY_HALVERNV, DEV_FAMILY_TRAIT_HAS_POWER_TILES, false},
        {DEV_FAMILY_SORREL, DEV_FAMILY_TRAIT_HAS_POWER_TILES, true},
        {DEV_FAMILY_SORREL, DEV_FAMILY_TRAIT_HAS_PR_BITMASKS, false},
    };
    for (const auto& [family, trait, has_it] : traits)
        EXPECT_EQ(DEV_FAMILY_MANAGER().test_trait_of(family, trait), has_it) << family << " " << trait;

    // HV2K is 16 cells wide and 10 high, in two tiles side by side.
    const DDKN_BACK_BIAS_REGION_INFO& tiles =
        *create("HV2KQ144I3").get_die_info()->get_ddkn_die_info()->get_place_info()->get_back_bias_region_info();
    EXPECT_EQ(tiles.get_num_tiles(), 2);
    EXPECT_EQ(tiles.get_tile_id(0, 0), 0);
    EXPECT_EQ(tiles.get_tile_id(7, 9), 0);
    EXPECT_EQ(tiles.get_tile_id(8, 0), 1);
    EXPECT_EQ(tiles.get_tile_id(15, 9), 1);
    EXPECT_EQ(tiles.get_tile_id(16, 0), -1);
    for (const char* part : {"HV8KB256C3", "HV4KTB256C2"})
        EXPECT_EQ(create(part)
                      .get_die_info()
                      ->get_ddkn_die_info()
                      ->get_place_info()
                      ->get_back_bias_region_info()
                      ->get_num_tiles(),
                  2)
            << part;
    EXPECT_FALSE(create("SR1K5Q64C6")
                     .get_die_info()
                     ->get_ddkn_die_info()
                     ->get_place_info()
                     ->get_back_bias_region_info()
                     ->data_exists());
}

// The region flows have a family of their own, whose traits turn them on: a die of 30 by 20 cells with logic and
// memory LABs and RAM blocks of two cells, and a smaller die in the same package, for placements made for another part.
TEST(SampleDevices, GaltorHasWhatTheRegionFlowsUse)
{
    for (const DEV_FAMILY_TRAIT_ENUM trait :
         {DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS, DEV_FAMILY_TRAIT_HAS_PR_BITMASKS,
          DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION, DEV_FAMILY_TRAIT_HAS_POWER_TILES})
        EXPECT_TRUE(DEV_FAMILY_MANAGER().test_trait_of(DEV_FAMILY_GALTOR, trait)) << trait;

    const DDKN_DIE_INFO& die = *create("GT3KQ144C6").get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO& place = *die.get_place_info();
    EXPECT_EQ(place.get_nx(), 30);
    EXPECT_EQ(place.get_ny(), 20);
    EXPECT_EQ(place.get_num_element(DEV_ELEMENT_MEMLAB), 2 * 18);
    EXPECT_EQ(place.get_num_element(DEV_ELEMENT_LAB), 22 * 18);
    const DDKN_PLACE_BLOCK& ram = *place.get_place_block(place.get_global_id(DEV_ELEMENT_MEDIUM_EAB, 3, 1, -1));
    EXPECT_EQ(ram.get_height(), 2);
    EXPECT_FALSE(ram.is_contained());
    EXPECT_EQ(place.get_top_level_blocks_at_coordinate(3, 2), std::vector{ram.get_global_id()});
    const DEV_GLOBAL_ID lut = place.get_global_id(DEV_ELEMENT_LCELL_COMB, 0);
    EXPECT_EQ(place.get_place_block(lut)->get_top_level_block()->get_element_enum(), DEV_ELEMENT_LAB);
    EXPECT_EQ(place.get_back_bias_region_info()->get_num_tiles(), 4);

    // Logic leaves its LAB by direct links; a region clock spans its clock region along the row.
    const DDKN_ROUTE_INFO& route = *die.get_route_info();
    EXPECT_EQ(route.get_num_element(DEV_ELEMENT_DIRECT_LINK), 22 * 18 * 20 * 3);
    const DDKN_ROUTE_ELEMENT& row_clock = *route.get_route_element(route.get_global_id(DEV_ELEMENT_ROW_CLOCK, 0));
    EXPECT_EQ(row_clock.get_direction(), DEV_DIRECTION_RIGHT);
    EXPECT_EQ(row_clock.get_length(), 15);

    const DEV_PART_ENUM large = dstr_get_dev_part_enum_by_string("GT3KQ144C6");
    const DEV_PART_ENUM small = dstr_get_dev_part_enum_by_string("GT1KQ144C6");
    EXPECT_NE(DEV_PART_MANAGER().get_device_of(large), DEV_PART_MANAGER().get_device_of(small));
    EXPECT_EQ(DEV_PART_MANAGER().get_migration_status(large, {small}), DEV_MIGRATION_STATUS_VERTICAL);
}

TEST(SampleDevices, CatalogueCountsAndPinsAgreeWithTheDerivedDevice)
{
    for (const char* name : {"SR1K5Q64C6", "HV2KQ144I3", "GT3KQ144C6"}) {
        const DEV_DEVICE& device = create(name);
        const DEV_PART_ENUM part = device.get_basic_info()->get_part_enum();
        EXPECT_EQ(device.get_die_info()->get_num_elements(DEV_ELEMENT_LCELL_COMB),
                  DEV_PART_MANAGER().get_lcell_count_of(part));
        const DEV_DEVICE_RECORD& die = DEV_CATALOG::get().get_device(DEV_PART_MANAGER().get_device_of(part));
        EXPECT_EQ(die.memory_bits, dev_count_memory_bits(*device.get_basic_info())) << name;
        EXPECT_EQ(die.dsp_element_count, dev_count_dsp_elements(*device.get_basic_info())) << name;

        int user_ios = 0;
        const DEV_PKG_INFO& package = *device.get_pkg_info();
        for (int pin = 0; pin < package.get_number_of_pins(); ++pin) {
            for (const int pad_id : package.get_list_of_pad_ids(pin)) {
                const DEV_PAD& pad = *device.get_pad_info()->get_pad(pad_id);
                EXPECT_EQ(pad.get_int_data(DEV_PAD_INT_PIN_ID), pin);
                EXPECT_EQ(pad.get_int_data(DEV_PAD_INT_IO_BANK_ID),
                          package.get_pin_int_data(pin, DEV_PIN_INT_IO_BANK_ID));
                user_ios += pad.get_bool_data(DEV_PAD_BOOL_IS_USER_IO);
            }
        }
        EXPECT_EQ(user_ios, DEV_PART_MANAGER().get_io_count_of(part)) << name;
    }
}

TEST(SampleDevices, EveryInputLineCanBeReachedFromACornerBlock)
{
    const DDKN_DIE_INFO& die = *create("SR1K5Q64C6").get_die_info()->get_ddkn_die_info();
    std::vector<bool> reached(die.get_num_global_ids());
    std::vector<DEV_GLOBAL_ID> open = {die.find_element("FF_X12_Y8_N1")};
    while (!open.empty()) {
        const DEV_GLOBAL_ID gid = open.back();
        open.pop_back();
        for (const DEV_GLOBAL_ID next : die.get_fanouts(gid)) {
            if (!reached[next])
                open.push_back(next);
            reached[next] = true;
        }
    }
    for (const DEV_GLOBAL_ID line : die.get_global_ids(DEV_ELEMENT_BLOCK_INPUT_LINE))
        ASSERT_TRUE(reached[line]) << die.get_location_name(line);
}

// Folds numbers into one, so that a test can pin a large derived structure.
class DIGEST {
public:
    void add(long long value)
    {
        for (int byte = 0; byte < 8; ++byte, value >>= 8)
            m_value = (m_value ^ static_cast<std::uint8_t>(value)) * 0x100000001b3ULL;
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
};

// The graph of a large part, as it was first derived: deriving it faster must not change a node, an edge or a count.
// The largest part, SR720KB1152C6, has the same kinds of column, wire and clock region on a grid ten times as large: it
// takes the same steps of the derivation, for ten times as long and with 1.4 GB.
TEST(SampleDevices, TheLargestPartKeepsItsGraph)
{
    const DEV_DEVICE& device = create("SR72KB484C6");
    const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
    DIGEST nodes, edges, kinds;
    std::size_t edge_count = 0;
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();
    for (DEV_GLOBAL_ID gid = 0; gid < graph.get_route_graph().size(); ++gid) {
        const DDKN_ROUTE_ELEMENT& node = graph.get_route_graph()[gid];
        for (const int value : {+node.get_element_enum(), node.get_x(), node.get_y(), node.get_z(), node.get_index(),
                                +node.get_direction(), node.get_length(), graph.get_first_purely_redundant_edge(gid)})
            nodes.add(value);
        edges.add(-1);
        for (const DEV_GLOBAL_ID next : graph.get_fanouts(gid))
            edges.add(next);
        edge_count += graph.get_fanouts(gid).size();
    }
    const DEV_BASIC_INFO& basic_info = *device.get_basic_info();
    for (const DEV_ELEMENT_ENUM element : basic_info.get_element_enums()) {
        const DEV_ELEMENT_DESC& kind = *basic_info.get_element_by_enum(element);
        kinds.add(element);
        kinds.add(kind.get_int_data_or(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, -1));
        for (const DEV_LOCATION_DESC* coordinate : kind.get_location_descs())
            for (const int value :
                 {+coordinate->get_location_enum(), coordinate->get_int_data_or(DEV_LOCATION_DESC_INT_SIZE, -1)})
                kinds.add(value);
        for (const DEV_GLOBAL_ID gid : die.get_global_ids(element))
            kinds.add(gid);
    }

    EXPECT_EQ(die.get_num_global_ids(), 1410426);
    EXPECT_EQ(edge_count, 10542486U);
    EXPECT_EQ(die.get_place_info()->get_block_list().size(), 157142U);
    EXPECT_EQ(die.get_place_info()
                  ->get_clock_region_info()
                  ->get_clock_region_list(DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS)
                  .size(),
              8U);
    EXPECT_EQ(nodes.value(), 107909632329411760U);
    EXPECT_EQ(edges.value(), 15356547323827367976U);
    EXPECT_EQ(kinds.value(), 13692144811132873013U);
}

TEST(DeviceDescription, AFaultIsNamedAndAddsNothing)
{
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"\"Sorrel\",", "\"Sorrel\"", "line 3"},
        {"\"Sorrel\"", "\"Sorel\"", "family: unknown name \"Sorel\""},
        {"\"has_bus_hold\"", "\"has_bus\"", "data.has_bus: unknown name"},
        {"\"clock_capacity\"", "\"clock_capacty\"", "clock_capacty: unknown key"},
        {"\"rows\": 8", "\"rows\": 99999999999", "devices[0].rows: expected a whole number from 1 to 500"},
        {R"("clock_regions": {"columns": 2, "rows": 2},)",
         R"("clock_regions": {"columns": 2, "rows": 2}, "power_tiles": {"columns": 0, "rows": 1},)",
         "devices[0].power_tiles.columns: expected a whole number from 1 to"},
        {"\"LLLRLLLLDLLL\"", "\"LLXL\"", "devices[0].columns: there is no core block \"X\""},
        {"\"repeat\": 16", "\"repeat\": 200", "core_blocks.L: a block has from 1 to 255 sites"},
        {"\"pins\": 64", "\"pins\": 66", "devices[0].parts[0].pins: must be a multiple of 4"},
        {"SR6KQ144I7", "sr1k5q64c6", "part sr1k5q64c6 has the id or the name of another part"},
        {R"("primitive": "mac_out")", R"("primitive": "mac_outt")",
         "elements.mac_out.primitive: no atom type is called \"mac_outt\""},
        {R"("loc_prefix": "IODATA", "routing_type": "io_datain",)", R"("loc_prefix": "IODATA",)",
         "elements.io_data_line: the routing element io_data_line has no \"routing_type\""},
        {R"("routing_class": 4, "has_unlisted_fanouts": true)", R"("routing_class": 4)",
         "elements.block_input_line: a block's lines reach its sites without edges"},
    };
    const std::string sample = read_text_file(source_path("data/devices/sorrel.json"));
    TEMP_FOLDER folder;
    for (const auto& c : cases) {
        write_text_file("bad.json", std::string(sample).replace(sample.find(c.from), strlen(c.from), c.to));
        CAPTURED_MESSAGES messages;
        DEV_CATALOG& catalog = DEV_CATALOG::reset();
        EXPECT_FALSE(catalog.load_file("bad.json"));
        EXPECT_THAT(messages.text(), testing::AllOf(HasSubstr("bad.json"), HasSubstr(c.error)));
        EXPECT_TRUE(catalog.get_devices().empty());
    }
    DEV_CATALOG::forget();
}

// The first Sorrel die with a column of hard blocks in place of its fourth: a block of two rows whose sites are nested
// blocks with names and data, and whose chain of named selects drives its first clock buffer. The feedback of one PLL
// comes over fixed inputs alone, that of the other over fixed inputs or the general routing.
std::string sample_with_hard_blocks(std::string_view placed_blocks)
{
    std::string text = read_text_file(source_path("data/devices/sorrel.json"));
    const auto replace = [&](std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace(R"("clock_block": {)", R"("hard_blocks": {
      "fpll": {
        "element": "pll_block", "height": 2, "input_lines": 4, "data": {"pll_position": 2},
        "sites": [
          {"element": "fractional_pll", "name": "pll_l", "outputs": 1, "data": {"quad_number": 7},
           "sites": [{"element": "pll_output_counter", "repeat": 2}], "fixed_inputs": ["lvds_feedback_in"]},
          {"element": "fractional_pll", "name": "pll_r", "row": 1, "sites": [{"element": "pll_output_counter"}],
           "fixed_or_routed_inputs": ["lvds_feedback_in"]},
          {"element": "clkbuf", "outputs": 1}
        ],
        "named_wires": [{"element": "block_owned_wire", "name": "X_MUXSEL_3_RE", "count": 3, "drives": "clkbuf"}],
        "edges": [{"from": "pll_r", "to": "X_MUXSEL_3_RE[1]", "graph": "crf"}]
      }
    },
    "clock_block": {)");
    replace(R"("elements": {)", R"("elements": {
    "block_owned_wire": {"user_name": "Select", "loc_prefix": "SEL", "routing_type": "clkbuf_cluster_re"},)");
    replace(R"("columns": "LLLRLLLLDLLL")", R"("columns": "LLL.LLLLDLLL")");
    replace(R"("devices": [)", R"("enumerations": {"CDB_PLL_EXTCLK_CNT_SRC_ENUM": {"3": "c_3_cnt"}},
  "devices": [)");
    replace(R"("clock_regions": {"columns": 2, "rows": 2},)",
            fmt::format(R"("clock_regions": {{"columns": 2, "rows": 2}}, "placed_blocks": [{}],)", placed_blocks));
    return text;
}

TEST(DeviceDescription, PlacesHardBlocksWithTheirNamesDataAndNamedWires)
{
    TEMP_FOLDER folder;
    write_text_file("hard.json", sample_with_hard_blocks(
                                     R"({"block": "fpll", "x": 4, "y": 3, "name": "pll_l0", "role": "FPLL_L0"})"));
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("hard.json")) << messages.text();
    const DEV_DEVICE& device = create("SR1K5Q64C6");
    const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO& grid = *die.get_place_info();

    EXPECT_EQ(
        DEV_CATALOG::get().get_family(DEV_FAMILY_SORREL).enumeration_texts.at("CDB_PLL_EXTCLK_CNT_SRC_ENUM").at(3),
        "c_3_cnt");
    const DEV_GLOBAL_ID block = die.find_element("pll_l0");
    EXPECT_EQ(die.get_element_enum(block), DEV_ELEMENT_PLL_BLOCK);
    EXPECT_EQ(grid.get_subblock_info(block)->get_name(), "FPLL_L0");
    EXPECT_EQ(die.get_int_data(block, DEV_DIE_INFO_INT_PLL_POSITION), 2);
    EXPECT_EQ(die.get_height(block), 2);
    EXPECT_EQ(grid.get_num_element(DEV_ELEMENT_LAB), 80); // ten columns of eight

    const std::vector<DEV_GLOBAL_ID>& plls = die.get_global_ids(DEV_ELEMENT_FRACTIONAL_PLL);
    ASSERT_EQ(plls.size(), 2U);
    EXPECT_EQ(grid.get_subblock_info(plls[1])->get_name(), "pll_r");
    EXPECT_EQ(die.get_location(plls[1])[DEV_LOCATION_Y], 4);
    EXPECT_EQ(die.get_int_data(plls[0], DEV_DIE_INFO_INT_QUAD_NUMBER), 7);
    for (const auto& [pll, alone] : {std::pair(plls[0], true), std::pair(plls[1], false)}) {
        EXPECT_TRUE(grid.takes_fixed_input(pll, DB_LVDS_FEEDBACK_IN));
        EXPECT_EQ(grid.is_fixed_input(pll, DB_LVDS_FEEDBACK_IN), alone);
        EXPECT_FALSE(grid.takes_fixed_input(pll, DB_REF_CLOCK_IN));
    }
    const std::vector<DEV_GLOBAL_ID>& counters = die.get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    ASSERT_EQ(counters.size(), 3U);
    EXPECT_EQ(grid.get_place_block(counters[2])->get_parent()->get_global_id(), plls[1]);
    EXPECT_EQ(die.get_location(counters[2])[DEV_LOCATION_Z], 2);
    EXPECT_EQ(die.get_enclosing_block(counters[2]), block);

    const DEV_GLOBAL_ID last_select = die.find_element("X_MUXSEL_3_RE[2]_X4_Y3");
    ASSERT_NE(last_select, DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(die.get_route_info()->get_blc_identifiers(last_select).front().port, "X_MUXSEL_3_RE[2]");
    EXPECT_EQ(die.get_route_info()->get_blc_port_block_gid(last_select), block);
    EXPECT_TRUE(die.get_route_info()->is_top_level_blc_port(last_select));
    EXPECT_EQ(die.get_route_info()->get_block_icd_port_gid(block, BLC_PORT_TYPE_INPUT, "X_MUXSEL_3_RE[2]"),
              last_select);
    EXPECT_THAT(die.get_fanouts(last_select), ElementsAre(die.get_global_ids(DEV_ELEMENT_CLKBUF).back()));
    // The explicit edge belongs to the routing fabric's graph, whose nodes are numbered among themselves.
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();
    const DEV_GLOBAL_ID second_select = die.find_element("X_MUXSEL_3_RE[1]_X4_Y3");
    EXPECT_EQ(graph.get_edge_graph_type(plls[1], second_select), DDKN_GRAPH_TYPE::CRF);
    EXPECT_EQ(graph.get_edge_graph_type(second_select, last_select), DDKN_GRAPH_TYPE::ALL);
    EXPECT_EQ(graph.get_node_id(DDKN_GRAPH_TYPE::CRF, second_select), 1);
    EXPECT_EQ(graph.get_global_id_of_node(DDKN_GRAPH_TYPE::CRF, 0), plls[1]);
    EXPECT_EQ(graph.get_node_id(DDKN_GRAPH_TYPE::BLC, second_select), -1);
    const std::span<const DEV_GLOBAL_ID> fanins = graph.get_fanins(second_select);
    ASSERT_EQ(fanins.size(), 2U);
    EXPECT_EQ(fanins[0], plls[1]);
    EXPECT_EQ(fanins[1], die.find_element("X_MUXSEL_3_RE[0]_X4_Y3"));

    const DEV_GLOBAL_ID first_select = die.find_element("X_MUXSEL_3_RE[0]_X4_Y3");
    const DEV_GLOBAL_ID line = die.get_route_info()->get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, 0);
    EXPECT_EQ(die.get_route_info()->find_fanout_edge(line, first_select) < 0,
              die.get_location(line)[DEV_LOCATION_X] != 4 || die.get_location(line)[DEV_LOCATION_Y] != 3);
    DEV_CATALOG::forget();
}

TEST(DeviceDescription, APortThatFixedInputsAloneServeIsNotRoutedToo)
{
    TEMP_FOLDER folder;
    std::string text = sample_with_hard_blocks(R"({"block": "fpll", "x": 4, "y": 3})");
    const std::string_view routed = R"("fixed_or_routed_inputs": ["lvds_feedback_in"])";
    text.replace(text.find(routed), routed.size(), R"("fixed_or_routed_inputs": ["ref_clock_in", "lvds_feedback_in"],
           "fixed_inputs": ["lvds_feedback_in"])");
    write_text_file("hard.json", text);
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("hard.json"));
    EXPECT_THAT(messages.text(),
                HasSubstr("hard_blocks.fpll.sites[1]: a port that fixed inputs alone serve is routed too"));
    DEV_CATALOG::forget();
}

// The graphs of the edges are known once the edges are: a question about them that comes before the first walk of the
// routing graph adds the edges first.
TEST(DeviceDescription, AnswersForTheGraphsOfItsEdgesBeforeItsGraphIsWalked)
{
    TEMP_FOLDER folder;
    write_text_file("hard.json", sample_with_hard_blocks(R"({"block": "fpll", "x": 4, "y": 3})"));
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("hard.json")) << messages.text();
    const auto fresh_die = [] { return create("SR1K5Q64C6").get_die_info()->get_ddkn_die_info(); };
    const DDKN_DIE_INFO* die = fresh_die();
    const DEV_GLOBAL_ID pll = die->get_global_ids(DEV_ELEMENT_FRACTIONAL_PLL).at(1);
    const DEV_GLOBAL_ID select = die->find_element("X_MUXSEL_3_RE[1]_X4_Y3");
    EXPECT_EQ(die->get_route_info()->get_node_id(DDKN_GRAPH_TYPE::CRF, select), 1);
    EXPECT_EQ(fresh_die()->get_route_info()->get_global_id_of_node(DDKN_GRAPH_TYPE::CRF, 0), pll);
    EXPECT_EQ(fresh_die()->get_route_info()->get_edge_graph_type(pll, select), DDKN_GRAPH_TYPE::CRF);
    DEV_CATALOG::forget();
}

// Each line of a bundle continues as the line of the same number, in its own block and from another placed block. The
// description may have comments.
TEST(DeviceDescription, APairwiseEdgeJoinsTheWiresOfTheSameNumber)
{
    const auto sample = [](std::string_view edge) {
        std::string text = sample_with_hard_blocks(
            R"({"block": "fpll", "x": 4, "y": 1, "name": "a"},
               {"block": "fpll", "x": 4, "y": 3, "edges": [{"from": "a/LINE", "to": "NEXT", "pairwise": true}]})");
        const std::string_view chain = R"("named_wires": [)";
        text.replace(text.find(chain), chain.size(), fmt::format(R"(// Two bundles of two lines.
        "named_wires": [{{"element": "block_owned_wire", "name": "LINE", "count": 2}},
          {{"element": "block_owned_wire", "name": "NEXT", "count": 2}},)"));
        const std::string_view edges = R"("edges": [)";
        text.replace(text.find(edges), edges.size(), fmt::format(R"("edges": [{}, )", edge));
        return text;
    };
    TEMP_FOLDER folder;
    write_text_file("hard.json", sample(R"({"from": "LINE", "to": "NEXT", "graph": "fcd", "pairwise": true})"));
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("hard.json")) << messages.text();
    const DDKN_DIE_INFO& die = *create("SR1K5Q64C6").get_die_info()->get_ddkn_die_info();
    const auto wire = [&](int index, std::string_view name, int y) {
        return die.find_element(fmt::format("{}[{}]_X4_Y{}", name, index, y));
    };
    for (const int index : {0, 1}) {
        EXPECT_THAT(die.get_fanouts(wire(index, "LINE", 3)), ElementsAre(wire(index, "NEXT", 3))) << index;
        EXPECT_THAT(die.get_fanouts(wire(index, "LINE", 1)),
                    UnorderedElementsAre(wire(index, "NEXT", 1), wire(index, "NEXT", 3)))
            << index;
        EXPECT_EQ(die.get_route_info()->get_edge_graph_type(wire(index, "LINE", 3), wire(index, "NEXT", 3)),
                  DDKN_GRAPH_TYPE::FCD);
    }

    write_text_file("bad.json", sample(R"({"from": "LINE", "to": "X_MUXSEL_3_RE", "pairwise": true})"));
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
    EXPECT_THAT(messages.text(), HasSubstr("fpll.edges[0].pairwise: its ends name chains of different lengths"));
    DEV_CATALOG::forget();
}

TEST(DeviceDescription, AHardBlockKeepsToItsColumnAndItsCells)
{
    const struct {
        const char* placed;
        const char* error;
    } cases[] = {
        {R"({"block": "pll", "x": 4, "y": 3})", "block: there is no hard block \"pll\""},
        {R"({"block": "fpll", "x": 3, "y": 3})", "x: is no column of hard blocks"},
        {R"({"block": "fpll", "x": 4, "y": 8})", "y: the block reaches beyond the last row"},
        {R"({"block": "fpll", "x": 4, "y": 1}, {"block": "fpll", "x": 4, "y": 2})", "covers a cell of another"},
        {R"({"block": "fpll", "x": 4, "y": 3, "edges": [{"from": "pll_q/pll_r", "to": "X_MUXSEL_3_RE"}]})",
         "edges[0].from: the die places no block \"pll_q\""},
        {R"({"block": "fpll", "x": 4, "y": 3, "name": "a", "edges": [{"from": "a/pll_q", "to": "X_MUXSEL_3_RE"}]})",
         "edges[0].from: names no site or named wire of the block"},
    };
    TEMP_FOLDER folder;
    for (const auto& c : cases) {
        write_text_file("bad.json", sample_with_hard_blocks(c.placed));
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
        EXPECT_THAT(messages.text(), HasSubstr(c.error)) << c.placed;
    }

    std::string text = sample_with_hard_blocks(R"({"block": "fpll", "x": 4, "y": 3})");
    text.replace(text.find(R"("from": "pll_r")"), 15, R"("from": "pll_x")");
    write_text_file("bad.json", text);
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
    EXPECT_THAT(messages.text(), HasSubstr("fpll.edges[0].from: names no site or named wire of the block"));

    // The block has two PLLs, numbered 0 and 1.
    text = sample_with_hard_blocks(R"({"block": "fpll", "x": 4, "y": 3})");
    text.replace(text.find(R"({"element": "clkbuf", "outputs": 1})"), 36,
                 R"({"element": "clkbuf", "outputs": 1,
                     "reaches": {"element": "fractional_pll", "first": 1, "last": 2, "input": "ref_clock_in"}})");
    write_text_file("bad.json", text);
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
    EXPECT_THAT(messages.text(), HasSubstr("fpll: a site reaches more sites of a kind than the block has"));
    DEV_CATALOG::forget();
}

// The blocks of a kind with a quad size are grouped up their column, from the bottom; the last quad may hold fewer.
TEST(DeviceDescription, HardBlocksOfAKindMakeUpQuadsUpTheirColumn)
{
    const struct {
        int size;
        std::vector<DEV_QUAD_PLACE> places; // of the blocks from the bottom
    } cases[] = {
        {2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {3, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
    };
    TEMP_FOLDER folder;
    for (const auto& c : cases) {
        std::string text =
            sample_with_hard_blocks(R"({"block": "fpll", "x": 4, "y": 7}, {"block": "fpll", "x": 4, "y": 1},
            {"block": "fpll", "x": 4, "y": 3}, {"block": "fpll", "x": 4, "y": 5})");
        const std::string_view element = R"("element": "pll_block",)";
        text.replace(text.find(element), element.size(),
                     fmt::format(R"("element": "pll_block", "quad_size": {},)", c.size));
        write_text_file("quads.json", text);
        CAPTURED_MESSAGES messages;
        ASSERT_TRUE(DEV_CATALOG::reset().load_file("quads.json")) << messages.text();
        const DEV_DIE_INFO& die = *create("SR1K5Q64C6").get_die_info();
        EXPECT_EQ(die.get_quad_size(DEV_ELEMENT_PLL_BLOCK), c.size);
        EXPECT_EQ(die.get_quad_size(DEV_ELEMENT_LAB), 0);
        std::vector<DEV_QUAD_PLACE> places;
        for (const int y : {1, 3, 5, 7})
            places.push_back(die.get_quad_place(die.get_global_id(DEV_ELEMENT_PLL_BLOCK, DEV_LOCATION(4, y))));
        EXPECT_EQ(places, c.places) << c.size;
        EXPECT_EQ(die.get_quad_place(die.get_global_ids(DEV_ELEMENT_FRACTIONAL_PLL).front()), DEV_QUAD_PLACE{});
    }

    std::string text = read_text_file(source_path("data/devices/sorrel.json"));
    const std::string_view local_lines = R"("local_lines": true,)";
    text.replace(text.find(local_lines), local_lines.size(), R"("local_lines": true, "quad_size": 2,)");
    write_text_file("bad.json", text);
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("bad.json"));
    EXPECT_THAT(messages.text(), HasSubstr("only hard blocks make up quads"));
    DEV_CATALOG::forget();
}

struct ELEMENT_COUNT {
    DEV_ELEMENT_ENUM element;
    int count;
};

// The die has so many elements of each of these kinds.
void expect_counts(const DDKN_DIE_INFO& die, std::initializer_list<ELEMENT_COUNT> counts)
{
    for (const auto& [element, count] : counts)
        EXPECT_EQ(die.get_num_elements(element), count) << dstr_get_debug_string(element);
}

// The routing of a Halvern V triplet's IQ clock network: its IQ clock lines, eleven reference and eleven receiver lines
// and the two lines of the fractional PLLs; the divider's output, the four bundles of eleven reference lines that lead
// to the neighbouring triplets and come from them, the LC PLL's two IQ elements; the output of each channel's divider
// and the select that puts it on the receiver lines, and the receiver lines' four bundles. Each channel's output
// RX_IQCLK_OUT is an element of its own kind.
constexpr int k_triplet_iq_clock_wires = (11 + 11 + 2) + (1 + 4 * 11 + 2) + (3 * 2 + 4 * 11);
constexpr int k_channels_per_triplet = 3;

// The fan-outs of the block-owned wires and of the routing in columns 13 and 14, where the Halvern V dies place their
// hard blocks.
std::uint64_t digest_hard_block_routing(const DDKN_DIE_INFO& die)
{
    DIGEST routing;
    for (const DEV_GLOBAL_ID gid : die.get_global_ids(DEV_ELEMENT_BLOCK_OWNED_WIRE))
        for (const DEV_GLOBAL_ID next : die.get_fanouts(gid))
            routing.add(next);
    const std::span<const DDKN_ROUTE_ELEMENT> graph = die.get_route_info()->get_route_graph();
    for (DEV_GLOBAL_ID gid = 0; gid < graph.size(); ++gid)
        if (graph[gid].get_x() >= 13 && graph[gid].get_x() <= 14)
            for (const DEV_GLOBAL_ID next : die.get_fanouts(gid))
                routing.add(next);
    return routing.value();
}

// The hard blocks of the Halvern V die that has them, as they were first derived: the counts and names that the PLL,
// transceiver and hard-IP plug-ins rely on, and a digest of the routing around them.
TEST(SampleDevices, TheHalvernVHardBlocksKeepTheirNamesAndRouting)
{
    const DEV_DEVICE& device = create("HV4KTB256C2");
    const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO& grid = *die.get_place_info();
    expect_counts(die, {{DEV_ELEMENT_PLL_BLOCK, 2},
                        {DEV_ELEMENT_FRACTIONAL_PLL, 4},
                        {DEV_ELEMENT_PLL_OUTPUT_COUNTER, 36},
                        {DEV_ELEMENT_PLL_REFCLK_SELECT, 4},
                        {DEV_ELEMENT_PLL_EXTCLK_OUTPUT, 2},
                        {DEV_ELEMENT_CLKBUF_CLUSTER, 1},
                        {DEV_ELEMENT_PL_AUX, 1},
                        {DEV_ELEMENT_HSSI_PMA_TRIPLET, 4},
                        {DEV_ELEMENT_HSSI_PMA_CHANNEL, 12},
                        {DEV_ELEMENT_HSSI_PMA_RX_BUF, 12},
                        {DEV_ELEMENT_HSSI_PMA_TX_CGB, 12},
                        {DEV_ELEMENT_HSSI_PCS_CHANNEL, 12},
                        {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, 12 + 4},
                        {DEV_ELEMENT_LC_PLL, 4},
                        {DEV_ELEMENT_IQTXRX_CLOCK, 4 * k_triplet_iq_clock_wires},
                        {DEV_ELEMENT_CLOCK_MUX_WIRE, 4 * k_channels_per_triplet},
                        {DEV_ELEMENT_PLL_CLOCK_INPUT_PIN, 4},
                        {DEV_ELEMENT_HSSI_8G_RX_PCS, 12},
                        {DEV_ELEMENT_HSSI_8G_TX_PCS, 12},
                        {DEV_ELEMENT_HSSI_COMMON_PLD_PCS_INTERFACE, 12},
                        {DEV_ELEMENT_HSSI_PCIE_HIP, 1},
                        {DEV_ELEMENT_BLOCK_OWNED_WIRE, 6},
                        {DEV_ELEMENT_PHYCLK_SINK, 1},
                        {DEV_ELEMENT_BLOCK_INTERNAL_WIRE, 2 * (18 + 2 + 2) + 8}});

    const DEV_GLOBAL_ID upper_pll_block = die.find_element("pll_r1");
    EXPECT_EQ(die.get_int_data(upper_pll_block, DEV_DIE_INFO_INT_PLL_POSITION), 2);
    EXPECT_EQ(grid.get_subblock_info(die.get_global_ids(DEV_ELEMENT_FRACTIONAL_PLL)[3])->get_name(), "pll_r");
    const DEV_GLOBAL_ID triplet = die.find_element("pma_r3");
    EXPECT_EQ(grid.get_subblock_info(triplet)->get_name(), "PMA_R3");
    const DEV_GLOBAL_ID last_buffer = die.get_global_ids(DEV_ELEMENT_HSSI_PMA_RX_BUF).back();
    EXPECT_EQ(die.get_enclosing_block(last_buffer), triplet);
    EXPECT_EQ(die.get_location(last_buffer)[DEV_LOCATION_Z], 2);
    // A triplet is three rows high, with one PMA channel in each, named by its number.
    const DEV_GLOBAL_ID last_channel = grid.get_place_block(last_buffer)->get_parent()->get_global_id();
    EXPECT_EQ(grid.get_subblock_info(last_channel)->get_name(), "CHANNEL2");
    EXPECT_EQ(die.get_location(last_channel)[DEV_LOCATION_Y], die.get_location(triplet)[DEV_LOCATION_Y] + 2);
    EXPECT_EQ(die.get_int_data(grid.get_place_block(last_buffer)->get_parent()->get_global_id(),
                               DEV_DIE_INFO_INT_PHYS_IMPL_ENUM),
              DEV_PHYS_IMPL_REGULAR);
    EXPECT_NE(die.find_element("X_MUXSEL_3_RE[5]_X13_Y5"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(die.get_height(die.find_element("pcie_hip0")), 4);
    // The four triplets make up two six-packs.
    EXPECT_EQ(die.get_quad_size(DEV_ELEMENT_HSSI_PMA_TRIPLET), 2);
    EXPECT_EQ(die.get_quad_place(triplet), (DEV_QUAD_PLACE{.quad = 1, .position = 1}));
    EXPECT_EQ(die.get_quad_place(die.find_element("pma_r2")), (DEV_QUAD_PLACE{.quad = 1, .position = 0}));

    // Each PCS channel holds its interface to the core: twelve more blocks, whose global ids come before the routing's.
    // The PHY clock buffer and the clock, feedback and IQ clock input lines of the PLL blocks are 57 elements more, and
    // each triplet's divider, LC PLL and IQ clock lines 127.
    EXPECT_EQ(die.get_num_global_ids(), 59476);
    EXPECT_EQ(digest_hard_block_routing(die), 15555515348702198320U);
}

// The smaller die has one fractional-PLL block, the Gen3 hard IP below it, and a six-pack of triplets beside them.
TEST(SampleDevices, TheHardBlocksOfTheSmallestHalvernVDieKeepTheirNamesAndRouting)
{
    const DEV_DEVICE& device = create("HV2KQ100C2");
    const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO& grid = *die.get_place_info();
    expect_counts(die, {{DEV_ELEMENT_PLL_BLOCK, 1},
                        {DEV_ELEMENT_FRACTIONAL_PLL, 2},
                        {DEV_ELEMENT_PLL_OUTPUT_COUNTER, 18},
                        {DEV_ELEMENT_PLL_REFCLK_SELECT, 2},
                        {DEV_ELEMENT_PLL_EXTCLK_OUTPUT, 1},
                        {DEV_ELEMENT_HSSI_PMA_TRIPLET, 2},
                        {DEV_ELEMENT_HSSI_PMA_CHANNEL, 6},
                        {DEV_ELEMENT_HSSI_PMA_RX_BUF, 6},
                        {DEV_ELEMENT_HSSI_PMA_TX_CGB, 6},
                        {DEV_ELEMENT_HSSI_PCS_CHANNEL, 6},
                        {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, 6 + 2},
                        {DEV_ELEMENT_LC_PLL, 2},
                        {DEV_ELEMENT_IQTXRX_CLOCK, 2 * k_triplet_iq_clock_wires},
                        {DEV_ELEMENT_CLOCK_MUX_WIRE, 2 * k_channels_per_triplet},
                        {DEV_ELEMENT_PLL_CLOCK_INPUT_PIN, 2},
                        {DEV_ELEMENT_HSSI_8G_RX_PCS, 6},
                        {DEV_ELEMENT_HSSI_8G_TX_PCS, 6},
                        {DEV_ELEMENT_HSSI_COMMON_PLD_PCS_INTERFACE, 6},
                        {DEV_ELEMENT_HSSI_HARD_IP, 1},
                        {DEV_ELEMENT_LCELL_COMB, 1600},
                        {DEV_ELEMENT_PHYCLK_SINK, 1},
                        {DEV_ELEMENT_BLOCK_INTERNAL_WIRE, 18 + 2 + 2 + 8}});

    const DEV_GLOBAL_ID pll_block = die.find_element("pll_r0");
    const DEV_GLOBAL_ID triplet = die.find_element("pma_r1");
    EXPECT_EQ(grid.get_subblock_info(triplet)->get_name(), "PMA_R1");
    EXPECT_EQ(die.get_location(triplet)[DEV_LOCATION_X], die.get_location(pll_block)[DEV_LOCATION_X] + 1);
    EXPECT_EQ(die.get_location(die.find_element("pma_r0"))[DEV_LOCATION_Y],
              die.get_location(pll_block)[DEV_LOCATION_Y]);
    const DEV_GLOBAL_ID last_buffer = die.get_global_ids(DEV_ELEMENT_HSSI_PMA_RX_BUF).back();
    EXPECT_EQ(die.get_enclosing_block(last_buffer), triplet);
    EXPECT_EQ(grid.get_subblock_info(grid.get_place_block(last_buffer)->get_parent()->get_global_id())->get_name(),
              "CHANNEL2");

    // The interface of the PCS channel to the core, where the hard IP's channel is enabled.
    const DEV_GLOBAL_ID interface = die.get_global_ids(DEV_ELEMENT_HSSI_COMMON_PLD_PCS_INTERFACE).back();
    EXPECT_EQ(die.get_element_enum(grid.get_place_block(interface)->get_parent()->get_global_id()),
              DEV_ELEMENT_HSSI_PCS_CHANNEL);
    EXPECT_EQ(die.get_enclosing_block(interface), triplet);

    // Six interfaces more, each of whose global ids comes before the routing's; 35 elements of the PHY clock buffer and
    // of the PLL block's clock, feedback and IQ clock input lines; and 127 of each triplet's divider, LC PLL and IQ
    // clock lines.
    EXPECT_EQ(die.get_num_global_ids(), 40747);
    EXPECT_EQ(digest_hard_block_routing(die), 12395134057304531991U);
}

// Each PLL of a fractional-PLL block reaches the output counters of its side and those between the two: the first
// through their input of its path from the fifth counter on, the second through the other input up to the fourteenth.
// And only the four counters at each end of the block reach its external clock output.
TEST(SampleDevices, EachPllOfTheHalvernVBlockReachesTheCountersOfItsPath)
{
    const DEV_DEVICE& device = create("HV4KTB256C2");
    const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO& grid = *die.get_place_info();
    const std::vector<DEV_GLOBAL_ID> plls = die.get_global_ids(DEV_ELEMENT_FRACTIONAL_PLL);
    const std::vector<DEV_GLOBAL_ID> counters = die.get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    constexpr int k_counters_per_block = 18;
    const struct {
        int first, last;
        DB_INPUT_PORT_TYPE input;
    } paths[] = {{4, 17, DB_VCO0_PHASES_IN}, {0, 13, DB_VCO1_PHASES_IN}};
    ASSERT_EQ(plls.size(), 4U);
    for (std::size_t pll = 0; pll < plls.size(); ++pll) {
        const auto& [first, last, input] = paths[pll % 2];
        std::vector<int> reached;
        for (const DDKN_SITE_REACH& reach : grid.get_reaches(plls[pll])) {
            EXPECT_EQ(reach.input, input) << pll;
            EXPECT_EQ(die.get_enclosing_block(reach.to), die.get_enclosing_block(plls[pll])) << pll;
            reached.push_back(grid.get_place_block(reach.to)->get_z());
        }
        std::vector<int> expected(last - first + 1);
        std::iota(expected.begin(), expected.end(), first);
        EXPECT_EQ(reached, expected) << pll;
    }
    const std::vector<DEV_GLOBAL_ID> outputs = die.get_global_ids(DEV_ELEMENT_PLL_EXTCLK_OUTPUT);
    ASSERT_EQ(outputs.size(), 2U);
    for (std::size_t counter = 0; counter < counters.size(); ++counter) {
        const int number = static_cast<int>(counter % k_counters_per_block);
        const std::span<const DDKN_SITE_REACH> reaches = grid.get_reaches(counters[counter]);
        if (number >= 4 && number < 14) {
            EXPECT_THAT(reaches, testing::IsEmpty()) << counter;
            continue;
        }
        ASSERT_EQ(reaches.size(), 1U) << counter;
        EXPECT_EQ(reaches[0].to, outputs[counter / k_counters_per_block]) << counter;
        EXPECT_EQ(reaches[0].input, DB_EXTCLK_COUNTER_IN) << counter;
    }
}

} // namespace
