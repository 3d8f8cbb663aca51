#include "platform/base/environment.h"
#include "platform/device/dev_asm_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"

#include <fmt/format.h>

#include <limits>
#include <string>

using testing::ElementsAre;

namespace {

// A record's flags and numbers are kept by id whatever the order in which they are set: an absent one differs from
// false or 0, setting one again changes it alone, clearing one leaves the rest, and a copy is a record of its own.
TEST(NumberedData, KeepsEachIdApartInAnyOrder)
{
    DEV_GID_DATA data;
    for (const auto id : {DEV_DIE_INFO_INT_SUBTYPE, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM})
        data.set_int_data(id, 0);
    data.set_bool_data(DEV_DIE_INFO_BOOL_IS_DISABLED, false);
    data.set_int_data(DEV_DIE_INFO_INT_SUBTYPE, 7);
    DEV_GID_DATA copy = data;
    data.clear_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM);
    copy.set_bool_data(DEV_DIE_INFO_BOOL_IS_DISABLED);

    EXPECT_EQ(data.get_int_data(DEV_DIE_INFO_INT_SUBTYPE), 7);
    EXPECT_FALSE(data.is_valid_int_enum(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM));
    EXPECT_EQ(data.get_int_data_or(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, -1), -1);
    EXPECT_TRUE(data.is_valid_bool_enum(DEV_DIE_INFO_BOOL_IS_DISABLED));
    EXPECT_FALSE(data.get_bool_data(DEV_DIE_INFO_BOOL_IS_DISABLED));
    EXPECT_EQ(copy.get_int_data_or(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, -1), 0);
    EXPECT_EQ(copy.get_int_data(DEV_DIE_INFO_INT_SUBTYPE), 7);
    EXPECT_TRUE(copy.get_bool_data(DEV_DIE_INFO_BOOL_IS_DISABLED));
}

TEST(Die, FindsBlocksByLevelKindAndCell)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID lab = device.add_lab(2, 3);
    const DEV_GLOBAL_ID dsp = device.add_dsp(6, 1, 2);
    const DDKN_PLACE_INFO& grid = device.place();

    const DEV_GLOBAL_ID ff = grid.get_global_id(0, 2, 3, 5);
    EXPECT_EQ(device.die().get_element_enum(ff), DEV_ELEMENT_FF);
    EXPECT_EQ(device.die().get_int_data(ff, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM), DEV_PHYS_IMPL_LAB_FF);
    EXPECT_EQ(grid.get_hierarchy_info()->get_top_level_parent(ff), lab);
    EXPECT_EQ(grid.get_hierarchy_info()->get_top_level_parent(lab), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(grid.get_global_id(2, 3, -1), lab);
    EXPECT_EQ(grid.get_max_third_coordinate(0, 2, 3), 7);
    EXPECT_THAT(grid.get_top_level_blocks_at_coordinate(6, 2), ElementsAre(dsp));
    EXPECT_TRUE(device.element(DEV_ELEMENT_LAB).get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE));
    EXPECT_EQ(device.element(DEV_ELEMENT_FF).get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT), 4);

    EXPECT_EQ(grid.get_global_id(0, 12, 3, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(grid.get_max_third_coordinate(0, -1, 0), -1);
    EXPECT_EQ(device.die().get_location(DEV_ILLEGAL_GLOBAL_ID)[DEV_LOCATION_X], -1);
}

// The die indexes its cells when first asked about one, and again after more has been added.
TEST(Die, FindsWhatWasAddedAfterTheLastQuestionAboutItsCell)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID lab = device.add_lab(2, 3);
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_LAB, DEV_LOCATION(2, 3)), lab);
    EXPECT_THAT(device.place().get_top_level_blocks_at_coordinate(2, 3), ElementsAre(lab));

    const DEV_GLOBAL_ID pll =
        device.add_block({.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 1, .y = 3, .sub_location = 0, .width = 2});
    EXPECT_THAT(device.place().get_top_level_blocks_at_coordinate(2, 3), ElementsAre(lab, pll));
    EXPECT_THAT(device.place().get_top_level_blocks_at_coordinate(1, 3), ElementsAre(pll));
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, DEV_LOCATION(1, 3)), pll);
    EXPECT_EQ(device.die().find_element(device.die().get_location_name(pll)), pll);

    // A kind that was asked about before is indexed again too.
    const DEV_GLOBAL_ID second_lab = device.add_lab(4, 3);
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_LAB, DEV_LOCATION(4, 3)), second_lab);
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_LAB, DEV_LOCATION(2, 3)), lab);
}

TEST(Die, ALookUpByLocationIgnoresTheStaleSubLocationOfAnotherKind)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_dsp(6, 1);
    const DEV_LOCATION second_multiplier = device.die().get_location(device.place().get_global_id(6, 1, 1));
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_MAC_OUT, second_multiplier),
              device.place().get_global_id(6, 1, 3));
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_MAC, second_multiplier), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(device.die().get_global_id(DEV_ELEMENT_MAC, DEV_LOCATION(6, 1)), device.place().get_global_id(6, 1, -1));
}

// The copies of a run of blocks are filed by cell at once and made when a question first concerns one of them, in any
// order: every answer is that of the same blocks added one by one, a larger block's cells and a later block's place
// among those of a cell too.
TEST(Die, RepeatedBlocksAnswerAsTheSameBlocksAddedOneByOne)
{
    constexpr int k_blocks = 14; // a LAB with four logic elements, and a DSP block two cells high
    const std::pair<int, int> k_moves[] = {{2, 2}, {4, 0}};
    TEST_DEVICE added(DEV_FAMILY_SORREL), repeated(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID first = added.add_lab(2, 3);
    added.add_dsp(6, 1, 2);
    for (const auto& [dx, dy] : k_moves) {
        added.add_lab(2 + dx, 3 + dy);
        added.add_dsp(6 + dx, 1 + dy, 2);
    }
    ASSERT_EQ(repeated.add_lab(2, 3), first);
    repeated.add_dsp(6, 1, 2);
    repeated.die().begin_bulk();
    for (const auto& [dx, dy] : k_moves)
        repeated.die().repeat_blocks(first, k_blocks, dx, dy);
    repeated.die().end_bulk();

    // The second copy's blocks first, through a block inside it.
    const DEV_GLOBAL_ID last_ff = first + 3 * k_blocks - 6;
    EXPECT_EQ(repeated.place().get_hierarchy_info()->get_top_level_parent(last_ff), first + 2 * k_blocks);
    const auto cells_of = [](const TEST_DEVICE& device) {
        const DDKN_PLACE_INFO& place = device.place();
        std::vector<std::vector<DEV_GLOBAL_ID>> cells;
        for (int x = 0; x < place.get_nx(); ++x)
            for (int y = 0; y < place.get_ny(); ++y) {
                cells.push_back(place.get_top_level_blocks_at_coordinate(x, y));
                cells.push_back(place.get_blocks_at_coordinate(0, x, y));
                cells.push_back({static_cast<DEV_GLOBAL_ID>(place.get_max_third_coordinate(0, x, y))});
            }
        return cells;
    };
    EXPECT_EQ(cells_of(repeated), cells_of(added));
    const auto blocks_of = [first](const TEST_DEVICE& device) {
        const DDKN_PLACE_INFO& place = device.place();
        const DDKN_PLACE_BLOCK_HIERARCHY_INFO& hierarchy = *place.get_hierarchy_info();
        std::vector<std::vector<int>> blocks;
        for (DEV_GLOBAL_ID gid = first; gid < first + 3 * k_blocks; ++gid) {
            const DDKN_PLACE_BLOCK& block = *place.get_place_block(gid);
            blocks.push_back(
                {block.get_element_enum(), block.get_x(), block.get_y(), block.get_z(), block.get_sub_location(),
                 block.get_level(), block.get_width(), block.get_height(), static_cast<int>(hierarchy.get_parent(gid)),
                 static_cast<int>(hierarchy.get_first_child(gid)), static_cast<int>(hierarchy.get_next_sibling(gid))});
        }
        for (const DDKN_PLACE_BLOCK& block : place.get_block_list())
            blocks.push_back({static_cast<int>(block.get_global_id())});
        return blocks;
    };
    EXPECT_EQ(blocks_of(repeated), blocks_of(added));

    // A block added later that covers a copy's cell comes after the copy's blocks there.
    for (const TEST_DEVICE* device : {&added, &repeated})
        device->add_block({.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 5, .y = 3, .sub_location = 0, .width = 2});
    EXPECT_THAT(repeated.place().get_top_level_blocks_at_coordinate(6, 3),
                ElementsAre(first + 2 * k_blocks, first + 3 * k_blocks));
    EXPECT_EQ(cells_of(repeated), cells_of(added));
}

// Whether an element is a block is told of the copies of repeated blocks before any is made, and of a routing element
// after them, as of the same die built block by block.
TEST(Die, TellsTheCopiesOfRepeatedBlocksFromRoutingElementsBeforeTheyAreMade)
{
    constexpr int k_blocks = 14; // a LAB with four logic elements, and a DSP block two cells high
    constexpr int k_copies = 2;
    constexpr int k_step = 2; // cells up from the copy before
    TEST_DEVICE added(DEV_FAMILY_SORREL), repeated(DEV_FAMILY_SORREL);
    DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
    for (const TEST_DEVICE* device : {&added, &repeated}) {
        first = device->add_lab(2, 1);
        device->add_dsp(6, 1, 2);
    }
    for (int copy = 1; copy <= k_copies; ++copy) {
        added.add_lab(2, 1 + copy * k_step);
        added.add_dsp(6, 1 + copy * k_step, 2);
    }
    repeated.die().begin_bulk();
    repeated.die().repeat_blocks(first, k_blocks, 0, k_step, k_copies, k_step);
    repeated.die().end_bulk();
    for (const TEST_DEVICE* device : {&added, &repeated})
        device->add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, 0});

    const auto kinds_of = [](const TEST_DEVICE& device) {
        std::vector<bool> routing;
        for (DEV_GLOBAL_ID gid = 0; gid <= static_cast<DEV_GLOBAL_ID>(device.die().get_num_global_ids()); ++gid)
            routing.push_back(device.die().is_router_id(gid));
        return routing;
    };
    const std::vector<bool> routing = kinds_of(repeated);
    EXPECT_EQ(routing, kinds_of(added));
    EXPECT_EQ(std::ranges::count(routing, true), 1);
    EXPECT_TRUE(routing[first + (k_copies + 1) * k_blocks]);
    EXPECT_FALSE(routing.back()); // one past the last element
    EXPECT_FALSE(repeated.die().is_router_id(DEV_ILLEGAL_GLOBAL_ID));
}

// The copies' nodes, and their places in the lists of their kinds, come when a question first concerns them as well:
// an internal index or a location before any list, a kind's count without its list, and a LAB added after the copies,
// which follows them in its kind's list. Every answer is that of the same blocks added one by one.
TEST(Die, RepeatedBlocksAreListedByKindAsBlocksAddedOneByOne)
{
    constexpr int k_blocks = 14; // a LAB with four logic elements, and a DSP block two cells high
    TEST_DEVICE added(DEV_FAMILY_SORREL), repeated(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID first = added.add_lab(2, 3);
    added.add_dsp(6, 1, 2);
    for (const int dx : {2, 4}) {
        added.add_lab(2 + dx, 3);
        added.add_dsp(6 + dx, 1, 2);
    }
    ASSERT_EQ(repeated.add_lab(2, 3), first);
    repeated.add_dsp(6, 1, 2);
    repeated.die().begin_bulk();
    for (const int dx : {2, 4})
        repeated.die().repeat_blocks(first, k_blocks, dx, 0);
    repeated.die().end_bulk();

    const DEV_GLOBAL_ID copied_ff = first + 2 * k_blocks + 4;
    EXPECT_EQ(repeated.die().get_internal_index(copied_ff), added.die().get_internal_index(copied_ff));
    EXPECT_EQ(repeated.die().get_location_name(first + k_blocks + 2),
              added.die().get_location_name(first + k_blocks + 2));
    static constexpr DEV_ELEMENT_ENUM k_kinds[] = {DEV_ELEMENT_LAB, DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_FF,
                                                   DEV_ELEMENT_MAC, DEV_ELEMENT_MAC_MULT,   DEV_ELEMENT_MAC_OUT};
    for (const DEV_ELEMENT_ENUM kind : k_kinds)
        EXPECT_EQ(repeated.die().get_num_elements(kind), added.die().get_num_elements(kind)) << kind;
    for (const TEST_DEVICE* device : {&added, &repeated})
        device->add_lab(3, 4);

    const auto answers_of = [](const TEST_DEVICE& device) {
        std::vector<std::vector<int>> answers;
        for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(device.die().get_num_global_ids()); ++gid)
            answers.push_back({device.die().get_element_enum(gid), device.die().get_internal_index(gid),
                               device.die().get_location(gid)[DEV_LOCATION_X],
                               device.die().get_location(gid)[DEV_LOCATION_Y]});
        for (const DEV_ELEMENT_ENUM kind : k_kinds) {
            const std::vector<DEV_GLOBAL_ID>& gids = device.die().get_global_ids(kind);
            answers.emplace_back(gids.begin(), gids.end());
        }
        for (const DDKN_ROUTE_ELEMENT& node : device.die().get_route_info()->get_route_graph())
            answers.push_back({node.get_element_enum(), node.get_x(), node.get_y(), node.get_z(), node.get_index()});
        return answers;
    };
    EXPECT_EQ(answers_of(repeated), answers_of(added));
}

// A LAB copied into every other cell: its kinds' lists are long enough that the first questions about a copy's internal
// index are answered from its place in the list, and the later ones once every copy's index has been written. Asked
// from the last of each list, with a copy's index asked once before any list, every answer is the element's place.
TEST(Die, ACopysInternalIndexIsItsPlaceInItsKindsList)
{
    const TEST_DEVICE_OPTIONS options;
    TEST_DEVICE device(DEV_FAMILY_SORREL, options);
    const DEV_GLOBAL_ID first = device.add_lab(0, 0);
    const auto count = static_cast<int>(device.die().get_num_global_ids() - first);
    device.die().begin_bulk();
    for (int x = 0; x < options.nx; ++x)
        for (int y = x == 0 ? 1 : 0; y < options.ny; ++y)
            device.die().repeat_blocks(first, count, x, y);
    device.die().end_bulk();

    const auto cells = static_cast<std::size_t>(options.nx) * options.ny;
    EXPECT_EQ(device.die().get_internal_index(first + count), 1);
    for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_LAB, DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_FF}) {
        const std::vector<DEV_GLOBAL_ID> gids = device.die().get_global_ids(kind);
        EXPECT_EQ(gids.size() % cells, 0U) << kind;
        for (std::size_t place = gids.size(); place-- > 0;)
            EXPECT_EQ(device.die().get_internal_index(gids[place]), static_cast<int>(place)) << kind << " " << place;
    }
}

// A run of elements added at once numbers them as elements added one by one would be: after those of their kind, with
// indexes counting on, and the kind's count and the widest index up to date.
TEST(RoutingGraph, ARunOfElementsIsNumberedAsElementsOneByOne)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID single = device.add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, 0});
    device.add_wire({DEV_ELEMENT_COLUMN_WIRE, 1, 1, -1, 0});
    const DEV_GLOBAL_ID run =
        device.die().add_route_elements({DEV_ELEMENT_ROW_WIRE, 2, 1, -1, 4, DEV_DIRECTION_LEFT, 3}, 3);

    EXPECT_EQ(run, single + 2);
    EXPECT_THAT(device.die().get_global_ids(DEV_ELEMENT_ROW_WIRE), ElementsAre(single, run, run + 1, run + 2));
    const struct {
        DEV_GLOBAL_ID gid;
        int internal_index;
        int index;
    } cases[] = {{run, 1, 4}, {run + 1, 2, 5}, {run + 2, 3, 6}};
    for (const auto& [gid, internal_index, index] : cases) {
        const DDKN_ROUTE_ELEMENT& element = *device.route().get_route_element(gid);
        EXPECT_EQ(device.die().get_internal_index(gid), internal_index);
        EXPECT_EQ(element.get_index(), index);
        EXPECT_EQ(std::tuple(element.get_x(), element.get_y(), element.get_direction(), element.get_length()),
                  std::tuple(2, 1, DEV_DIRECTION_LEFT, 3));
    }
    EXPECT_EQ(device.element(DEV_ELEMENT_ROW_WIRE).get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT), 4);
    EXPECT_EQ(device.basic().describe_location(DEV_LOCATION_INDEX).get_int_data(DEV_LOCATION_DESC_INT_SIZE), 7);
}

// Rounds of two kinds alternate, as a cell's output buffers and their local lines do, each kind numbered on its own.
TEST(RoutingGraph, RoundsOfElementsAlternateTheirKinds)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    const DEV_GLOBAL_ID earlier = device.add_wire({DEV_ELEMENT_LOCAL_LINE, 1, 1, 0, 0});
    const DDKN_ROUTE_SPEC round[] = {{DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, 2, 1, 1, 0},
                                     {DEV_ELEMENT_LOCAL_LINE, 2, 1, 1, 0}};
    const DEV_GLOBAL_ID first = device.die().add_route_elements(round, 3);

    EXPECT_EQ(first, earlier + 1);
    EXPECT_THAT(device.die().get_global_ids(DEV_ELEMENT_BLOCK_OUTPUT_BUFFER), ElementsAre(first, first + 2, first + 4));
    EXPECT_THAT(device.die().get_global_ids(DEV_ELEMENT_LOCAL_LINE),
                ElementsAre(earlier, first + 1, first + 3, first + 5));
    const struct {
        DEV_GLOBAL_ID gid;
        DEV_ELEMENT_ENUM element;
        int internal_index;
        int index;
    } cases[] = {{first, DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, 0, 0},
                 {first + 1, DEV_ELEMENT_LOCAL_LINE, 1, 0},
                 {first + 4, DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, 2, 2},
                 {first + 5, DEV_ELEMENT_LOCAL_LINE, 3, 2}};
    for (const auto& [gid, element, internal_index, index] : cases) {
        const DDKN_ROUTE_ELEMENT& added = *device.route().get_route_element(gid);
        EXPECT_EQ(std::tuple(added.get_element_enum(), device.die().get_internal_index(gid), added.get_index()),
                  std::tuple(element, internal_index, index));
        EXPECT_EQ(std::tuple(added.get_x(), added.get_y(), added.get_z()), std::tuple(2, 1, 1));
    }
    EXPECT_EQ(device.element(DEV_ELEMENT_BLOCK_OUTPUT_BUFFER).get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT), 3);
    EXPECT_EQ(device.element(DEV_ELEMENT_LOCAL_LINE).get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT), 4);
}

// Runs and rounds long enough to be written many at a time, and a round whose kinds are of one element, list their
// elements and give them internal indexes and indexes as elements added one by one would.
TEST(RoutingGraph, RunsAndRoundsAnswerAsElementsAddedOneByOne)
{
    const DDKN_ROUTE_SPEC output{DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, 2, 1, 1, 0};
    const DDKN_ROUTE_SPEC line{DEV_ELEMENT_LOCAL_LINE, 2, 1, 1, 0};
    const DDKN_ROUTE_SPEC other_line{DEV_ELEMENT_LOCAL_LINE, 2, 1, 2, 30};
    const struct {
        std::vector<DDKN_ROUTE_SPEC> round;
        int rounds;
    } cases[] = {{{line}, 19}, {{output, line}, 11}, {{line, output, other_line}, 5}};
    for (const auto& [round, rounds] : cases) {
        TEST_DEVICE bulk(DEV_FAMILY_SORREL), one_by_one(DEV_FAMILY_SORREL);
        for (TEST_DEVICE* device : {&bulk, &one_by_one})
            device->add_wire({DEV_ELEMENT_LOCAL_LINE, 1, 1, 0, 0});
        const DEV_GLOBAL_ID first = bulk.die().add_route_elements(round, rounds);
        for (int number = 0; number < rounds; ++number)
            for (DDKN_ROUTE_SPEC spec : round) {
                spec.index += number;
                one_by_one.die().add_route_element(spec);
            }

        for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, DEV_ELEMENT_LOCAL_LINE})
            EXPECT_EQ(bulk.die().get_global_ids(kind), one_by_one.die().get_global_ids(kind)) << kind;
        for (DEV_GLOBAL_ID gid = first; gid < first + round.size() * rounds; ++gid) {
            const DDKN_ROUTE_ELEMENT& added = *bulk.route().get_route_element(gid);
            const DDKN_ROUTE_ELEMENT& expected = *one_by_one.route().get_route_element(gid);
            EXPECT_EQ(std::tuple(added.get_element_enum(), added.get_z(), added.get_index(),
                                 bulk.die().get_internal_index(gid)),
                      std::tuple(expected.get_element_enum(), expected.get_z(), expected.get_index(),
                                 one_by_one.die().get_internal_index(gid)))
                << round.size() << " kinds, " << gid;
        }
    }
}

TEST(RoutingGraph, KeepsRedundantEdgesLast)
{
    TEST_DEVICE device(DEV_FAMILY_HALVERNV);
    const auto wire = [&](int index) { return device.add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, index}); };
    const DEV_GLOBAL_ID source = wire(0), spare = wire(1), used = wire(2);
    device.route().add_purely_redundant_edge(source, spare);
    device.connect({source, used});
    EXPECT_THAT(device.die().get_fanouts(source), ElementsAre(used, spare));
    EXPECT_EQ(device.route().get_first_purely_redundant_edge(source), 1);
    EXPECT_EQ(device.route().get_global_id("row_wire_X1_Y1_I2"), used);
}

// So many wires of one cell, numbered from 0.
std::vector<DEV_GLOBAL_ID> add_row_wires(TEST_DEVICE& device, int count)
{
    std::vector<DEV_GLOBAL_ID> wires;
    for (int index = 0; index < count; ++index)
        wires.push_back(device.add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, index}));
    return wires;
}

TEST(RoutingGraph, KeepsEachFanOutListInOrderWhenEdgesInterleave)
{
    TEST_DEVICE device(DEV_FAMILY_HALVERNV);
    const std::vector<DEV_GLOBAL_ID> wires = add_row_wires(device, 5);
    DDKN_ROUTE_INFO& graph = device.route();
    graph.add_edge(wires[0], wires[1]);
    graph.add_edge(wires[1], wires[2]);
    graph.add_purely_redundant_edge(wires[0], wires[4]);
    graph.add_edge(wires[0], wires[2]);
    graph.add_edge(wires[1], wires[3]);
    graph.add_edge(wires[0], wires[3]);
    EXPECT_THAT(device.die().get_fanouts(wires[0]), ElementsAre(wires[1], wires[2], wires[3], wires[4]));
    EXPECT_THAT(device.die().get_fanouts(wires[1]), ElementsAre(wires[2], wires[3]));
    EXPECT_EQ(graph.get_first_purely_redundant_edge(wires[0]), 3);
    EXPECT_EQ(graph.find_fanout_edge(wires[0], wires[3]), 2);
    EXPECT_TRUE(device.die().get_fanouts(wires[4]).empty());
}

// The fan-outs of several elements at once land as if each had been added in turn: after the edges that an element
// has and before its redundant ones, and twice for an element that comes twice.
TEST(RoutingGraph, AddsTheFanOutsOfManyElementsAsEachInTurn)
{
    TEST_DEVICE device(DEV_FAMILY_HALVERNV);
    const std::vector<DEV_GLOBAL_ID> wires = add_row_wires(device, 6);
    DDKN_ROUTE_INFO& graph = device.route();
    graph.add_edge(wires[1], wires[3]);
    graph.add_purely_redundant_edge(wires[1], wires[5]);

    const DEV_GLOBAL_ID sources[] = {wires[0], wires[1], wires[2], wires[3], wires[0]};
    const std::uint32_t counts[] = {2, 1, 0, 2, 1};
    const DEV_GLOBAL_ID fanouts[] = {wires[4], wires[5], wires[2], wires[0], wires[1], wires[3]};
    graph.add_edges(sources, counts, fanouts);

    EXPECT_THAT(device.die().get_fanouts(wires[0]), ElementsAre(wires[4], wires[5], wires[3]));
    EXPECT_THAT(device.die().get_fanouts(wires[1]), ElementsAre(wires[3], wires[2], wires[5]));
    EXPECT_EQ(graph.get_first_purely_redundant_edge(wires[1]), 2);
    EXPECT_TRUE(device.die().get_fanouts(wires[2]).empty());
    EXPECT_THAT(device.die().get_fanouts(wires[3]), ElementsAre(wires[0], wires[1]));
    EXPECT_THAT(device.die().get_fanins(wires[3]), ElementsAre(wires[0], wires[1]));
}

// A derived die adds its edges on the first walk; an edge added before that still comes after them.
TEST(RoutingGraph, AnEdgeAddedToADerivedDieFollowsItsOwn)
{
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    DDKN_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
    const DEV_GLOBAL_ID lut = die.find_element("LUT_X3_Y4_N0");
    const DEV_GLOBAL_ID spare = die.get_global_id(DEV_ELEMENT_LOCAL_LINE, 0);
    die.get_route_info()->add_purely_redundant_edge(lut, spare);
    const std::span<const DEV_GLOBAL_ID> fanouts = die.get_fanouts(lut);
    ASSERT_GE(fanouts.size(), 2U);
    EXPECT_EQ(fanouts.back(), spare);
    EXPECT_EQ(die.get_route_info()->get_first_purely_redundant_edge(lut), static_cast<int>(fanouts.size()) - 1);
    EXPECT_EQ(die.get_element_enum(fanouts.front()), DEV_ELEMENT_BLOCK_OUTPUT_BUFFER);
    DMGR_UTILITY::destroy_device();
}

TEST(CurrentDevice, AReleasedDeviceOutlivesItsTurnAsTheCurrentOne)
{
    EXPECT_EQ(DMGR_UTILITY::release_device(), nullptr);
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    const std::shared_ptr<DEV_DEVICE> released = DMGR_UTILITY::release_device();
    EXPECT_EQ(released.get(), current);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
    EXPECT_EQ(released->get_basic_info()->get_part_enum(), dstr_get_dev_part_enum_by_string("SR1K5Q64C6"));
}

// A chosen device answers which part and family it is without deriving its die, and is derived when first asked for.
TEST(CurrentDevice, AChosenDeviceIsDerivedWhenFirstAskedFor)
{
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string("SR1K5Q64C6");
    ASSERT_TRUE(DMGR_UTILITY::choose_device(part));
    EXPECT_EQ(DMGR_UTILITY::get_derived_device(), nullptr);
    EXPECT_EQ(DMGR_UTILITY::get_current_part(), part);
    EXPECT_EQ(DMGR_UTILITY::get_current_family(), DEV_FAMILY_SORREL);

    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->get_basic_info()->get_part_enum(), part);
    EXPECT_EQ(DMGR_UTILITY::get_derived_device(), device);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), device);
    EXPECT_EQ(DMGR_UTILITY::get_current_part(), part);

    // A part without device data leaves none, chosen or derived.
    EXPECT_FALSE(DMGR_UTILITY::choose_device(DEV_PART_GENERIC));
    EXPECT_EQ(DMGR_UTILITY::get_current_part(), DEV_PART_INVALID);
    EXPECT_EQ(DMGR_UTILITY::get_current_family(), DEV_FAMILY_INVALID);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);

    // Destroyed before it was derived, it is never derived.
    ASSERT_TRUE(DMGR_UTILITY::choose_typical_device(DEV_FAMILY_SORREL));
    EXPECT_EQ(DMGR_UTILITY::get_current_part(), part);
    DMGR_UTILITY::destroy_device();
    EXPECT_EQ(DMGR_UTILITY::get_current_part(), DEV_PART_INVALID);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
}

TEST(LocationNames, ResolveOnlyWhatTheDeviceHas)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_fabric();
    const DLOC_TRANSLATOR& translator = *dloc_get_translator(device.part());

    for (const char* name : {"LAB_X2_Y3", "LUT_X2_Y3_N2", "RAM_X3_Y1_N0", "PIN_P1"}) {
        DLOC_LOCATION location;
        ASSERT_EQ(translator.resolve(name, &location), DLOC_SUCCESS) << name;
        EXPECT_EQ(translator.get_location_name(location.gid), name);
        // A caller that has the location and the kind of element at hand gets the same name, a pin's too.
        const auto& die = device.die();
        EXPECT_EQ(translator.get_location_name(location.gid, die.get_location(location.gid),
                                               die.get_element_enum(location.gid)),
                  name);
    }
    EXPECT_EQ(translator.get_location_name(DEV_ILLEGAL_GLOBAL_ID, DEV_LOCATION(2, 3), DEV_ELEMENT_LAB), "");
    DLOC_LOCATION region;
    ASSERT_EQ(translator.resolve(" region_x1_y2_x4_y5", &region), DLOC_SUCCESS);
    EXPECT_EQ(region.type, DLOC_LOCATION_RECTANGLE);
    EXPECT_EQ(region.second, DEV_LOCATION(4, 5));

    for (const char* name : {"", "LAB_X3_Y1", "LUT_X2_Y3_N1", "LUT_X2_Y3", "LAB_X2_Y3_N0", "LAB_X99_Y1", "PIN_P99",
                             "X12_Y0", "REGION_X4_Y1_X3_Y2", "REGION_X1_Y1", "LAB_X99999999999_Y1"})
        EXPECT_NE(translator.resolve(name, &region), DLOC_SUCCESS) << name;
}

// Each coordinate of a place's name is written in decimal after its label, whatever its count of digits or its sign.
TEST(LocationNames, WriteEachCoordinateInDecimal)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_fabric();
    DLOC_LOCATION lut;
    ASSERT_EQ(dloc_get_translator(device.part())->resolve("LUT_X2_Y3_N2", &lut), DLOC_SUCCESS);
    const DEV_ELEMENT_ENUM element = device.die().get_element_enum(lut.gid);

    constexpr int k_most = std::numeric_limits<int>::max();
    constexpr int k_least = std::numeric_limits<int>::min();
    const struct {
        int x, y, sub_location;
        std::string name;
    } cases[] = {
        {0, 9, 10, "LUT_X0_Y9_N10"},
        {99, 100, 101, "LUT_X99_Y100_N101"},
        {-5, -10, 1234, "LUT_X-5_Y-10_N1234"},
        {k_most, k_least, 0, fmt::format("LUT_X{}_Y{}_N0", k_most, k_least)},
        {7, 8, DEV_LOCATION::BAD_LOCATION_VALUE, "LUT_X7_Y8"},
    };
    for (const auto& place : cases) {
        DEV_LOCATION location(place.x, place.y);
        location[DEV_LOCATION_SUB_LOC] = place.sub_location;
        EXPECT_EQ(device.die().get_location_name(location, element), place.name);
        // Appended to a text that has room, and to one that has to make it.
        std::string text = "at ";
        text.reserve(64);
        device.die().append_location_name(text, location, element);
        EXPECT_EQ(text, "at " + place.name);
    }
}

// The pads are kept by global id from the lowest attached, which a later one may lower.
TEST(Pads, AnElementAttachedBeforeTheFirstFindsItsPadAsTheOthersDo)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    DEV_PAD_INFO& pads = device.pads();
    const int first = pads.add_pad(DEV_ILLEGAL_GLOBAL_ID).get_id(),
              second = pads.add_pad(DEV_ILLEGAL_GLOBAL_ID).get_id();
    pads.attach_to_pad(1'000'010, first);
    pads.attach_to_pad(1'000'004, second);
    for (const auto& [gid, pad] : std::initializer_list<std::pair<DEV_GLOBAL_ID, int>>{{1'000'010, first},
                                                                                       {1'000'004, second},
                                                                                       {1'000'007, DEV_ILLEGAL_PAD_ID},
                                                                                       {1'000'003, DEV_ILLEGAL_PAD_ID},
                                                                                       {1'000'011, DEV_ILLEGAL_PAD_ID},
                                                                                       {0, DEV_ILLEGAL_PAD_ID}})
        EXPECT_EQ(pads.get_pad_id_by_global_id(gid), pad) << gid;
}

TEST(Migration, LeavesOnlyThePinsThatAllPartsHave)
{
    TEST_DEVICE small(DEV_FAMILY_SORREL);
    small.add_io(0, 1);
    TEST_DEVICE large(DEV_FAMILY_SORREL);
    const TEST_IO shared = large.add_io(0, 1), extra = large.add_io(0, 2);

    ASSERT_TRUE(DMGR_UTILITY::migrate_device_to({small.part(), large.part()}));
    EXPECT_TRUE(large.pad(shared).get_bool_data(DEV_PAD_BOOL_IS_IO_PAD));
    EXPECT_FALSE(large.pad(extra).get_bool_data(DEV_PAD_BOOL_IS_BONDED));
    EXPECT_TRUE(large.pad(extra).get_bool_data(DEV_PAD_BOOL_IS_NON_MIGRATABLE));
    const DEV_MIGRATION_INFO& chain = *large.device().get_migration_info();
    EXPECT_EQ(chain.get_pin_mapping(0, extra.pin_id), DEV_ILLEGAL_PIN_ID);
    EXPECT_TRUE(chain.get_pkg_info_of(1)->get_pin_bool_data(extra.pin_id, DEV_PIN_BOOL_IS_BONDED_TO_IO));

    DEV_PART_LIST illegal, conflicting;
    EXPECT_TRUE(DEV_PART_MANAGER().migration_is_valid(large.part(), {small.part()}, &illegal, &conflicting));
    small.part_record().package = "BGA";
    EXPECT_FALSE(DEV_PART_MANAGER().migration_is_valid(large.part(), {small.part()}, &illegal, &conflicting));
    EXPECT_THAT(illegal, ElementsAre(small.part()));
}

TEST(EnumTexts, UserStringsRoundTrip)
{
    const auto check = [](auto look_up, auto bound) {
        using ENUM = decltype(bound);
        for (const ID_ENTRY& entry : id_list(ENUM{})) {
            if (entry.value == 0 || entry.value == bound)
                continue;
            EXPECT_EQ(look_up(dstr_get_user_string(static_cast<ENUM>(entry.value))), entry.value) << entry.name;
        }
    };
    check(dstr_get_dev_family_enum_by_string, DEV_FAMILY_GENERIC);
    check(dstr_get_dev_voltage_enum_by_string, DEV_VOLTAGE_MAX);
    check(dstr_get_dev_io_standard_enum_by_string, DEV_IO_STANDARD_INVALID);
    check(dstr_get_dev_current_strength_enum_by_string, DEV_CURRENT_STRENGTH_INVALID);
    EXPECT_FALSE(dstr_exists_dev_io_standard_enum_by_string("4.2 V"));
}

} // namespace

TEST(RoutingGraph, FindsTheBlockPortsThatRoutingElementsStandFor)
{
    const TEST_DEVICE device(DEV_FAMILY_BRINDLE);
    const DEV_GLOBAL_ID tile = device.add_block({.element = DEV_ELEMENT_IO, .x = 0, .y = 1});
    const DEV_GLOBAL_ID inner = device.add_block({.element = DEV_ELEMENT_IO, .x = 0, .y = 1, .parent = tile});
    const DEV_GLOBAL_ID pad = device.add_wire({.element = DEV_ELEMENT_IO, .x = 0, .y = 1, .index = 0});
    const DEV_GLOBAL_ID data = device.add_wire({.element = DEV_ELEMENT_IO, .x = 0, .y = 1, .index = 1});
    DDKN_ROUTE_INFO& route = device.route();
    route.add_blc_identifier(pad, {DEV_ELEMENT_IO, "tile", "pad", false, tile});
    route.add_blc_identifier(data, {DEV_ELEMENT_IO, "inner", "datain[0]", true, inner});

    EXPECT_TRUE(route.is_top_level_blc_port(pad));
    EXPECT_FALSE(route.is_top_level_blc_port(data)) << "a port of a contained block";
    EXPECT_FALSE(route.is_top_level_blc_port(DEV_ILLEGAL_GLOBAL_ID));
    EXPECT_EQ(route.get_blc_port_block_gid(data), inner);
    EXPECT_EQ(route.get_block_icd_port_gid(tile, BLC_PORT_TYPE_OUTPUT, "pad"), pad);
    EXPECT_EQ(route.get_block_icd_port_gid(tile, BLC_PORT_TYPE_INPUT, "pad"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(route.get_block_icd_port_gid(inner, BLC_PORT_TYPE_INPUT, "datain[0]"), data);

    DEV_ELEMENT_ENUM block_element = DEV_ELEMENT_INVALID;
    BLC_PORT_TYPE type = BLC_PORT_TYPE_INPUT;
    std::string port;
    EXPECT_TRUE(
        route.get_blc_identifiers(DEV_ELEMENT_IO, device.die().get_internal_index(pad), block_element, type, port));
    EXPECT_EQ(port, "pad");
    EXPECT_EQ(type, BLC_PORT_TYPE_OUTPUT);
}

TEST(AssemblerInformation, FindsTheBlockTypesOfTheDeviceByItsNameBelowTheDeviceData)
{
    const TEST_DEVICE device(DEV_FAMILY_SORREL);
    DEV_ASM_INFO& info = *device.device().get_asm_info();
    EXPECT_FALSE(info.load_data_from_pdb(device.basic())) << "a device without block types";
    EXPECT_EQ(info.get_filename_asmm_pdb(device.basic()), "");

    DEV_CATALOG::get().edit_device(device.basic().get_device_enum()).name = "Brindle5";
    ASSERT_TRUE(info.load_data_from_pdb(device.basic()));
    EXPECT_TRUE(info.is_data_loaded());
    EXPECT_EQ(info.get_filename_asmm_pdb(device.basic()),
              gen_get_device_db_fullpath() + "assembler/brindle/ddb_brindle5_asmm");
}
