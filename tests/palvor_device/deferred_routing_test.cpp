#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace {

const DDKN_DIE_INFO& derive(const char* part)
{
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    return *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
}

const DEV_BASIC_INFO& description_of(const DDKN_DIE_INFO&)
{
    return *DMGR_UTILITY::get_current_device()->get_basic_info();
}

std::string describe_kind(const DEV_BASIC_INFO& basic_info, DEV_ELEMENT_ENUM element)
{
    const DEV_ELEMENT_DESC* kind = basic_info.get_element_by_enum(element);
    if (!kind)
        return "none";
    std::string text = fmt::format("{} {} {} of", kind->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX),
                                   kind->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_ROUTABLE),
                                   kind->get_int_data_or(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, -1));
    for (const DEV_LOCATION_DESC* coordinate : kind->get_location_descs())
        text += fmt::format(" {}:{}", +coordinate->get_location_enum(),
                            coordinate->get_int_data_or(DEV_LOCATION_DESC_INT_SIZE, -1));
    return text;
}

std::string describe_kinds(const DDKN_DIE_INFO& die)
{
    std::string text;
    for (const DEV_ELEMENT_ENUM element : description_of(die).get_element_enums())
        text += fmt::format("{}: {}\n", +element, describe_kind(description_of(die), element));
    return text;
}

// What the die answers for one element without its graph and without a plan of its routing: its kind, place and size.
std::string describe_place(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    const DEV_LOCATION place = die.get_location(gid);
    return fmt::format("{} at {} {} {} {} {}x{}, {}", +die.get_element_enum(gid), place[DEV_LOCATION_X],
                       place[DEV_LOCATION_Y], place[DEV_LOCATION_Z], place[DEV_LOCATION_INDEX], die.get_width(gid),
                       die.get_height(gid), die.is_router_id(gid));
}

// And its index and name as well.
std::string describe_element(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    return fmt::format("{}, {} {}", describe_place(die, gid), die.get_internal_index(gid), die.get_element_name(gid));
}

// A derived die plans its routing elements when a question first needs them, and adds them all only for a question
// about their kinds or the graph. Whichever question comes first, about the die, its routing graph or the description
// of its kinds, the answer is that of a die that had them all along.
TEST(DerivedDie, AnswersItsFirstQuestionAsIfItHadItsRoutingAllAlong)
{
    // HV4KTB256C2 has 58,911 elements, and its blocks come first. The hard block has a named wire as a port.
    constexpr DEV_GLOBAL_ID k_wire = 50000;
    constexpr DEV_GLOBAL_ID k_hard_block = 5772;
    constexpr DEV_GLOBAL_ID k_port = 35168;
    const char* const k_port_name = "X_MUXSEL_3_RE[5]_X13_Y5";
    using QUESTION = std::function<std::string(const DDKN_DIE_INFO&)>;
    // What the question leaves of the routing elements.
    enum LEAVES { k_added, k_planned, k_unplanned };
    const struct {
        const char* question;
        QUESTION ask;
        LEAVES leaves = k_added;
    } questions[] = {
        {"the kinds", describe_kinds, k_unplanned},
        {"a kind of wire",
         [](const DDKN_DIE_INFO& die) { return describe_kind(description_of(die), DEV_ELEMENT_BLOCK_INPUT_LINE); },
         k_unplanned},
        {"the index coordinate",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", description_of(die)
                                          .get_location_by_enum(DEV_LOCATION_INDEX)
                                          ->get_int_data_or(DEV_LOCATION_DESC_INT_SIZE, -1));
         },
         k_unplanned},
        {"a copy of the description",
         [](const DDKN_DIE_INFO& die) {
             const DEV_BASIC_INFO copy = description_of(die);
             return describe_kind(copy, DEV_ELEMENT_BLOCK_INPUT_LINE);
         },
         k_unplanned},
        {"the global ids", [](const DDKN_DIE_INFO& die) { return fmt::format("{}", die.get_num_global_ids()); },
         k_unplanned},
        {"a kind's instances",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", die.get_num_elements(DEV_ELEMENT_BLOCK_INPUT_LINE));
         }},
        {"a wire's kind and place", [](const DDKN_DIE_INFO& die) { return describe_place(die, k_wire); }, k_unplanned},
        {"a wire's name", [](const DDKN_DIE_INFO& die) { return die.get_element_name(k_wire); }, k_planned},
        {"a wire's validity",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{} {} {}", die.is_valid_global_id(k_wire), die.is_router_id(k_wire),
                                die.is_valid_global_id(static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids())));
         },
         k_unplanned},
        {"a wire's index and name", [](const DDKN_DIE_INFO& die) { return describe_element(die, k_wire); }, k_planned},
        {"a wire by its location name",
         [](const DDKN_DIE_INFO& die) { return fmt::format("{}", die.find_element(die.get_location_name(k_wire))); }},
        {"a block by its location name",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", die.find_element(die.get_location_name(k_hard_block)));
         },
         k_planned},
        {"a named wire", [&](const DDKN_DIE_INFO& die) { return fmt::format("{}", die.find_element(k_port_name)); },
         k_planned},
        {"a block's fan-outs",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", die.get_fanouts(die.get_global_ids(DEV_ELEMENT_LCELL_COMB).front()));
         }},
        {"a port's block",
         [](const DDKN_DIE_INFO& die) {
             const DDKN_BLC_IDENTIFIER& port = die.get_route_info()->get_blc_identifiers(k_port).at(0);
             return fmt::format("{} {}", port.block, port.port);
         },
         k_planned},
        {"a block's port",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", die.get_route_info()->get_block_icd_port_gid(k_hard_block, BLC_PORT_TYPE_INPUT,
                                                                                   "X_MUXSEL_3_RE[5]"));
         },
         k_planned},
        {"the fixed connections",
         [](const DDKN_DIE_INFO& die) {
             const DDKN_ROUTE_INFO& graph = *die.get_route_info();
             std::string text;
             for (int node = 0;; ++node) {
                 const DEV_GLOBAL_ID gid = graph.get_global_id_of_node(DDKN_GRAPH_TYPE::FCD, node);
                 if (gid == DEV_ILLEGAL_GLOBAL_ID)
                     break;
                 text += fmt::format("{}:", gid);
                 for (const DEV_GLOBAL_ID next : graph.get_fanouts(gid))
                     text += fmt::format(" {}", static_cast<int>(graph.get_edge_graph_type(gid, next)));
                 text += "\n";
             }
             return text;
         }},
        {"a clock buffer's line",
         [](const DDKN_DIE_INFO& die) {
             return fmt::format("{}", die.get_int_data(die.get_global_ids(DEV_ELEMENT_CLKBUF).back(),
                                                       DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER));
         },
         k_unplanned},
    };

    for (const auto& [question, ask, leaves] : questions) {
        const DDKN_DIE_INFO& whole = derive("HV4KTB256C2");
        whole.get_route_info()->add_deferred_elements();
        ASSERT_FALSE(whole.get_route_info()->has_deferred_elements());
        const std::string expected = ask(whole);

        const DDKN_DIE_INFO& fresh = derive("HV4KTB256C2");
        EXPECT_TRUE(fresh.get_route_info()->has_deferred_elements());
        EXPECT_EQ(ask(fresh), expected) << question;
        EXPECT_EQ(fresh.get_route_info()->has_deferred_elements(), leaves != k_added) << question;
        EXPECT_EQ(fresh.get_route_info()->has_unplanned_elements(), leaves == k_unplanned) << question;
    }
}

// The sub-location alone, which the assembler asks of every atom, is that of the whole location: a block's place in
// its cell, a routing element's z, and -1 beyond the die.
TEST(DerivedDie, GivesTheSubLocationOfTheWholeLocation)
{
    const DDKN_DIE_INFO& die = derive("SR1K5Q64C6");
    const auto gids = static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids());
    std::size_t blocks = 0;
    for (DEV_GLOBAL_ID gid = 0; gid <= gids; ++gid) {
        ASSERT_EQ(die.get_sub_location(gid), die.get_location(gid)[DEV_LOCATION_SUB_LOC]) << gid;
        blocks += !die.is_router_id(gid) && die.get_sub_location(gid) > 0;
    }
    EXPECT_GT(blocks, 0U) << "blocks at sub-locations other than the first";
    EXPECT_EQ(die.get_sub_location(gids), -1);
}

// Each element that is asked about is described from its cell alone, or from the clock network, before the die plans
// its routing; asked for its index or name, the die plans every run and adds each element with its run, in whatever
// order they are asked, and it adds them all only when a question concerns their kinds. The elements that it handed
// out before stay as they were. SR6KQ144I7 has wires of two lengths, whose numbers count on over the cells that share
// an origin; HV4KTB256C2 has hard blocks with chains of wires.
TEST(DerivedDie, AddsItsPlannedElementsRunByRunAsTheyAreAskedAbout)
{
    for (const char* part : {"HV4KTB256C2", "SR6KQ144I7"}) {
        std::vector<std::string> expected, places;
        std::string kinds;
        {
            const DDKN_DIE_INFO& whole = derive(part);
            whole.get_route_info()->add_deferred_elements();
            kinds = describe_kinds(whole);
            for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(whole.get_num_global_ids()); ++gid) {
                expected.push_back(describe_element(whole, gid));
                places.push_back(describe_place(whole, gid));
            }
        }
        const DDKN_DIE_INFO& fresh = derive(part);
        ASSERT_EQ(fresh.get_num_global_ids(), std::ssize(expected));
        std::vector<DEV_GLOBAL_ID> order(expected.size());
        std::iota(order.begin(), order.end(), DEV_GLOBAL_ID{0});
        std::ranges::shuffle(order, std::mt19937(49));
        std::vector<std::pair<DEV_GLOBAL_ID, const DDKN_ROUTE_ELEMENT*>> handed_out;
        for (const DEV_GLOBAL_ID gid : order) {
            ASSERT_EQ(describe_place(fresh, gid), places[gid]) << part << " " << gid;
            if (gid % 97 == 0)
                handed_out.emplace_back(gid, fresh.get_route_info()->get_route_element(gid));
        }
        EXPECT_EQ(describe_kinds(fresh), kinds) << part;
        EXPECT_TRUE(fresh.get_route_info()->has_unplanned_elements()) << part;
        EXPECT_FALSE(fresh.is_valid_global_id(static_cast<DEV_GLOBAL_ID>(expected.size())));
        EXPECT_EQ(fresh.get_route_info()->get_route_element(static_cast<DEV_GLOBAL_ID>(expected.size())), nullptr);

        std::ranges::shuffle(order, std::mt19937(72));
        for (const DEV_GLOBAL_ID gid : order)
            ASSERT_EQ(describe_element(fresh, gid), expected[gid]) << part << " " << gid;
        EXPECT_TRUE(fresh.get_route_info()->has_deferred_elements()) << part;
        EXPECT_FALSE(fresh.get_route_info()->has_unplanned_elements()) << part;

        const DEV_GLOBAL_ID wire = fresh.get_global_ids(DEV_ELEMENT_BLOCK_INPUT_LINE).back();
        EXPECT_FALSE(fresh.get_route_info()->has_deferred_elements());
        EXPECT_EQ(fresh.get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, fresh.get_internal_index(wire)), wire);
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
            ASSERT_EQ(describe_element(fresh, gid), expected[gid]) << part << " " << gid;
        for (const auto& [gid, element] : handed_out) {
            const DDKN_ROUTE_ELEMENT& added = *fresh.get_route_info()->get_route_element(gid);
            EXPECT_EQ(std::tuple(element->get_element_enum(), element->get_x(), element->get_y(), element->get_index()),
                      std::tuple(added.get_element_enum(), added.get_x(), added.get_y(), added.get_index()))
                << part << " " << gid;
        }
    }
}

// The fan-ins of a block, which only the whole graph tells, make a die add every edge.
void add_whole_graph(const DDKN_DIE_INFO& die)
{
    die.get_fanins(0);
    ASSERT_FALSE(die.get_route_info()->has_deferred_edges());
}

// The fan-outs of every element of a die of the part with its whole graph, copied, as the die goes with its device when
// the next is derived.
std::vector<std::vector<DEV_GLOBAL_ID>> whole_graph_fanouts(const char* part)
{
    const DDKN_DIE_INFO& whole = derive(part);
    add_whole_graph(whole);
    std::vector<std::vector<DEV_GLOBAL_ID>> fanouts(whole.get_num_global_ids());
    for (DEV_GLOBAL_ID gid = 0; gid < fanouts.size(); ++gid)
        fanouts[gid].assign(whole.get_fanouts(gid).begin(), whole.get_fanouts(gid).end());
    return fanouts;
}

// The fan-outs of a routing element are added with those of its cell when they are first asked for, and those of the
// sites and clock lines all at once, each in the order of the whole graph, whichever cells were asked for before. The
// elements are asked in a scattered order, so that a cell comes after some of those around it and before others; once
// many cells have been asked for, the rest come at once, and the fan-outs added before stay as they are.
TEST(DerivedDie, AddsTheFanoutsOfACellWhenTheyAreFirstAskedFor)
{
    for (const char* part : {"SR1K5Q64C6", "HV4KTB256C2"}) {
        const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts(part);

        std::vector<DEV_GLOBAL_ID> order(expected.size());
        std::iota(order.begin(), order.end(), DEV_GLOBAL_ID{0});
        std::ranges::shuffle(order, std::mt19937(49));
        const DDKN_DIE_INFO& fresh = derive(part);
        std::size_t asked_while_deferred = 0;
        for (const DEV_GLOBAL_ID gid : order) {
            ASSERT_TRUE(std::ranges::equal(fresh.get_fanouts(gid), expected[gid])) << part << " " << gid;
            asked_while_deferred += fresh.get_route_info()->has_deferred_edges();
        }
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
            ASSERT_TRUE(std::ranges::equal(fresh.get_fanouts(gid), expected[gid])) << part << " " << gid;
        EXPECT_GT(asked_while_deferred, 100U) << part;
        EXPECT_FALSE(fresh.get_route_info()->has_deferred_edges()) << part;
    }
}

// Whether an element drives another is told without adding the fan-outs of its cell, and is what the whole graph says:
// for each element, of the elements that it drives and of those that the elements beside it drive, which the same
// dealers give out at other turns; the die still has edges to add afterwards. Asked again, as a check of a routing asks
// of the steps that its router asked about, each answer is the same.
TEST(DerivedDie, TellsWhetherAnElementDrivesAnotherWithoutAddingItsFanouts)
{
    constexpr int k_times_asked = 2;
    for (const char* part : {"SR1K5Q64C6", "HV4KTB256C2"}) {
        const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts(part);

        const DDKN_DIE_INFO& fresh = derive(part);
        const DDKN_ROUTE_INFO& graph = *fresh.get_route_info();
        // One cell's fan-outs are added first, that of the last wire, so that both the cells with and those without
        // their edges answer.
        DEV_GLOBAL_ID asked = static_cast<DEV_GLOBAL_ID>(expected.size()) - 1;
        while (expected[asked].empty())
            --asked;
        fresh.get_fanouts(asked);
        std::size_t edges = 0, others = 0;
        for (int time = 0; time < k_times_asked; ++time) {
            for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid) {
                for (const DEV_GLOBAL_ID neighbour : {gid - 1, gid, gid + 1}) {
                    if (neighbour >= expected.size())
                        continue;
                    for (const DEV_GLOBAL_ID to : expected[neighbour]) {
                        const bool is_edge = std::ranges::find(expected[gid], to) != expected[gid].end();
                        ASSERT_EQ(graph.has_edge(gid, to), is_edge)
                            << part << " asked " << time + 1 << " times, " << fresh.get_element_name(gid) << " to "
                            << fresh.get_element_name(to);
                        ++(is_edge ? edges : others);
                    }
                }
            }
        }
        EXPECT_GT(others, edges / 2) << part;
        EXPECT_TRUE(graph.has_deferred_edges()) << part;
    }
}

// What the die holds tells an edge without adding or deriving one: nothing for an element whose fan-outs are still to
// add, until has_edge has found its destination's driver from the derivation, and the whole graph's answer once its
// fan-outs are added.
TEST(DerivedDie, TellsAnEdgeFromWhatItHoldsAlone)
{
    const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts("SR1K5Q64C6");
    const DDKN_DIE_INFO& fresh = derive("SR1K5Q64C6");
    const DDKN_ROUTE_INFO& graph = *fresh.get_route_info();
    // An element whose edges the derivation tells, as it does a wire's, leaves its fan-outs to add; one whose edges it
    // cannot tell has its cell's added.
    std::optional<DEV_GLOBAL_ID> dealt;
    for (DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(expected.size()); gid-- > 0 && !dealt;) {
        if (expected[gid].size() < 2 || graph.find_held_edge(gid, expected[gid].front()))
            continue;
        ASSERT_TRUE(graph.has_edge(gid, expected[gid].front())) << gid;
        if (!graph.find_held_edge(gid, expected[gid].back()))
            dealt = gid;
    }
    ASSERT_TRUE(dealt.has_value());
    EXPECT_EQ(graph.find_held_edge(*dealt, expected[*dealt].front()), true);

    fresh.get_fanouts(*dealt);
    EXPECT_EQ(graph.find_held_edge(*dealt, expected[*dealt].back()), true);
    EXPECT_EQ(graph.find_held_edge(*dealt, *dealt), false);
    EXPECT_TRUE(graph.has_deferred_edges());
}

// A caller that will walk most of the graph has every edge added at once, after the fan-outs of a few cells, which
// stay as they are.
TEST(DerivedDie, AddsEveryEdgeAtOnceWhenAsked)
{
    const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts("SR1K5Q64C6");

    const DDKN_DIE_INFO& fresh = derive("SR1K5Q64C6");
    const std::vector<DEV_GLOBAL_ID> lines = fresh.get_global_ids(DEV_ELEMENT_BLOCK_INPUT_LINE);
    fresh.get_fanouts(lines.front());
    fresh.get_fanouts(lines.back());
    ASSERT_TRUE(fresh.get_route_info()->has_deferred_edges());
    fresh.get_route_info()->add_every_edge();
    EXPECT_FALSE(fresh.get_route_info()->has_deferred_edges());
    ASSERT_EQ(fresh.get_num_global_ids(), expected.size());
    for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
        ASSERT_TRUE(std::ranges::equal(fresh.get_fanouts(gid), expected[gid])) << gid;
}

// A caller that reads every edge once is handed them without their being added: each element's fan-outs in the order
// of the whole graph, those of the cells asked for before from the graph and the rest as they are dealt. Handing them
// over twice gives the same, and the die then adds the fan-outs of any cell as it would have before.
TEST(DerivedDie, HandsEveryEdgeOverWithoutAddingThem)
{
    for (const char* part : {"SR1K5Q64C6", "HV4KTB256C2"}) {
        const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts(part);

        const DDKN_DIE_INFO& fresh = derive(part);
        const DDKN_ROUTE_INFO& graph = *fresh.get_route_info();
        // The wires come last: the fan-outs of two cells, the last one's and another's, are added first.
        for (const std::size_t quarters : {4, 3}) {
            auto wire = static_cast<DEV_GLOBAL_ID>(expected.size() * quarters / 4 - 1);
            while (expected[wire].empty())
                --wire;
            fresh.get_fanouts(wire);
        }
        for (int round = 0; round < 2; ++round) {
            std::vector<std::vector<DEV_GLOBAL_ID>> visited(expected.size());
            graph.visit_every_edge([&](DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> fanouts) {
                visited.at(from).insert(visited[from].end(), fanouts.begin(), fanouts.end());
            });
            for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
                ASSERT_EQ(visited[gid], expected[gid]) << part << " " << fresh.get_element_name(gid) << " " << round;
            EXPECT_TRUE(graph.has_deferred_edges()) << part;
        }
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
            ASSERT_TRUE(std::ranges::equal(fresh.get_fanouts(gid), expected[gid])) << part << " " << gid;
    }
}

// The place of an edge's source among the fan-ins of its destination is what the whole graph's fan-ins say, for edges
// that the die has and for others, for two sources of one destination and for a destination beyond the die, and it
// is found without adding the edges: on a die of one kind of wire, on one of two kinds, some of which only go straight
// on where they end, and on one whose fan-outs of two cells were added before, which the graph then holds. An edge
// added afterwards is counted when the places are asked for again.
TEST(DerivedDie, FindsWhereASourceLiesAmongTheFaninsOfAnElement)
{
    const struct {
        const char* part;
        bool cells_added_before;
    } cases[] = {{"SR1K5Q64C6", false}, {"GT3KQ144C6", false}, {"HV4KTB256C2", true}};
    for (const auto& [part, cells_added_before] : cases) {
        const std::vector<std::vector<DEV_GLOBAL_ID>> fanouts = whole_graph_fanouts(part);
        std::vector<std::vector<DEV_GLOBAL_ID>> fanins(fanouts.size());
        for (DEV_GLOBAL_ID from = 0; from < fanouts.size(); ++from)
            for (const DEV_GLOBAL_ID to : fanouts[from])
                fanins[to].push_back(from);
        const auto expected_place = [&](const DDKN_ROUTE_INFO::EDGE& edge) {
            if (edge.to >= fanins.size())
                return std::pair(0U, false);
            const std::vector<DEV_GLOBAL_ID>& sources = fanins[edge.to];
            const auto below = std::ranges::lower_bound(sources, edge.from);
            return std::pair(static_cast<unsigned>(below - sources.begin()),
                             below != sources.end() && *below == edge.from);
        };

        const DDKN_DIE_INFO& fresh = derive(part);
        DDKN_ROUTE_INFO& graph =
            *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info()->get_route_info();
        if (cells_added_before) {
            for (const std::size_t quarters : {2, 3}) { // wires, whose cells lie in the middle of the die
                auto wire = static_cast<DEV_GLOBAL_ID>(fanouts.size() * quarters / 4);
                while (fanouts[wire].empty())
                    --wire;
                fresh.get_fanouts(wire);
            }
        }
        std::vector<DDKN_ROUTE_INFO::EDGE> edges;
        for (DEV_GLOBAL_ID to = 0; to < fanins.size(); to += 5) {
            const std::vector<DEV_GLOBAL_ID>& sources = fanins[to];
            if (sources.empty())
                continue;
            edges.push_back({.from = sources[sources.size() / 2], .to = to});
            if (to % 3 == 0) // and a source that is not one, in the same destination's entries
                edges.push_back({.from = sources.back() + 1, .to = to});
        }
        edges.push_back({.from = 0, .to = static_cast<DEV_GLOBAL_ID>(fanins.size() + 10)});
        const auto check = [&](const char* when) {
            const std::vector<DDKN_ROUTE_INFO::FANIN_PLACE> places = graph.find_fanin_places(edges);
            ASSERT_EQ(places.size(), edges.size());
            for (std::size_t edge = 0; edge < edges.size(); ++edge)
                ASSERT_EQ(std::pair(places[edge].edges_below, places[edge].is_edge), expected_place(edges[edge]))
                    << part << " " << when << " " << edges[edge].from << " to " << edges[edge].to;
        };
        check("first");
        EXPECT_TRUE(graph.has_deferred_edges()) << part;
        check("again");

        // An edge from the lowest element into the first destination asked about moves every source of it on by one.
        const DDKN_ROUTE_INFO::EDGE& first = edges.front();
        graph.add_edge(0, first.to);
        fanins[first.to].insert(fanins[first.to].begin(), 0);
        check("after an edge was added");
    }
}

// A few cells' fan-ins are found without the graph, the fan-ins of a block or of one element in every cell are not,
// and once the graph has its edges, its own index answers.
TEST(DerivedDie, SaysBeforehandWhetherItFindsFaninsWithoutItsGraph)
{
    const DDKN_DIE_INFO& die = derive("SR1K5Q64C6");
    const std::vector<DEV_GLOBAL_ID> lines = die.get_global_ids(DEV_ELEMENT_BLOCK_INPUT_LINE);
    std::vector<DEV_GLOBAL_ID> one_in_each_cell;
    for (const DEV_GLOBAL_ID line : lines)
        if (die.get_route_info()->get_route_element(line)->get_index() == 0)
            one_in_each_cell.push_back(line);
    const DEV_GLOBAL_ID lab = die.get_global_ids(DEV_ELEMENT_LAB).front();
    const struct {
        const char* elements;
        std::vector<DEV_GLOBAL_ID> gids;
        bool found;
    } cases[] = {
        {"none", {}, true},
        {"the lines of two cells", {lines.front(), lines[1], lines.back()}, true},
        {"a block", {lines.front(), lab}, false},
        {"one line in each cell", one_in_each_cell, false},
    };
    const DDKN_ROUTE_INFO& graph = *die.get_route_info();
    for (const auto& [elements, gids, found] : cases)
        EXPECT_EQ(graph.finds_fanins(gids), found) << elements;
    EXPECT_TRUE(graph.has_deferred_edges());
    add_whole_graph(die);
    EXPECT_FALSE(graph.finds_fanins(std::span(lines).first(1)));
}

// The fan-ins of a routing element are found from the cells that can reach it before the edges are added, and before
// the routing elements are planned, and are those of the whole graph: on a die of the core alone, on one of two kinds
// of wire, some of which only go straight on where they end, and on one with hard blocks, named wires and edges
// between placed blocks. A die that is asked about more than a few of its cells adds the
// whole graph instead, so the elements are asked in turn on fresh dies, each until it has added its graph. The last
// die, whose cells were asked about alone, then plans its routing and adds its graph from the plan, with the same
// edges.
TEST(DerivedDie, FindsTheFaninsOfARoutingElementWithoutItsGraph)
{
    for (const char* part : {"SR1K5Q64C6", "GT3KQ144C6", "HV4KTB256C2"}) {
        const DDKN_DIE_INFO& whole = derive(part);
        add_whole_graph(whole);
        std::vector<std::vector<DEV_GLOBAL_ID>> expected(whole.get_num_global_ids());
        std::size_t edges = 0;
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid) {
            const std::span<const DEV_GLOBAL_ID> fanins = whole.get_fanins(gid);
            expected[gid].assign(fanins.begin(), fanins.end());
            edges += fanins.size();
        }
        ASSERT_GT(edges, expected.size()) << part;

        std::size_t routing_elements = 0, found_without_graph = 0;
        const DDKN_DIE_INFO* fresh = &derive(part);
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid) {
            if (!fresh->is_router_id(gid))
                continue;
            ++routing_elements;
            ASSERT_TRUE(std::ranges::equal(fresh->get_fanins(gid), expected[gid]))
                << part << " " << fresh->get_element_name(gid);
            if (fresh->get_route_info()->has_deferred_edges()) {
                ++found_without_graph;
                ASSERT_TRUE(fresh->get_route_info()->has_unplanned_elements()) << part << " " << gid;
            } else {
                fresh = &derive(part);
            }
        }
        EXPECT_GT(found_without_graph, routing_elements * 9 / 10) << part;

        ASSERT_TRUE(fresh->get_route_info()->has_unplanned_elements()) << part;
        fresh->get_element_name(static_cast<DEV_GLOBAL_ID>(expected.size() - 1));
        ASSERT_FALSE(fresh->get_route_info()->has_unplanned_elements()) << part;
        add_whole_graph(*fresh);
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
            ASSERT_TRUE(std::ranges::equal(fresh->get_fanins(gid), expected[gid])) << part << " " << gid;
    }
}

} // namespace

// A caller that says beforehand which elements it will ask about has only their edges found, and an element that it
// did not name is still answered in full, without changing the views that it was given before.
TEST(DerivedDie, FindsTheFaninsOfTheElementsNamedBeforehand)
{
    for (const char* part : {"SR1K5Q64C6", "HV4KTB256C2"}) {
        const DDKN_DIE_INFO& whole = derive(part);
        add_whole_graph(whole);
        std::vector<std::vector<DEV_GLOBAL_ID>> expected(whole.get_num_global_ids());
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid)
            expected[gid].assign(whole.get_fanins(gid).begin(), whole.get_fanins(gid).end());
        const int x = whole.get_place_info()->get_nx() / 2, y = whole.get_place_info()->get_ny() / 2;

        // The routing elements of two cells, the second where the first's wires and output buffers reach.
        const DDKN_DIE_INFO& fresh = derive(part);
        std::vector<DEV_GLOBAL_ID> elements;
        for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid) {
            const DEV_LOCATION location = fresh.get_location(gid);
            if (fresh.is_router_id(gid) && location[DEV_LOCATION_Y] == y &&
                (location[DEV_LOCATION_X] == x || location[DEV_LOCATION_X] == x + 1))
                elements.push_back(gid);
        }
        ASSERT_GT(elements.size(), 20U) << part;
        std::vector<DEV_GLOBAL_ID> named;
        for (std::size_t n = 0; n < elements.size(); n += 2)
            named.push_back(elements[n]);
        ASSERT_TRUE(fresh.get_route_info()->finds_fanins(named)) << part;

        const std::span<const DEV_GLOBAL_ID> first_view = fresh.get_fanins(named.front());
        std::size_t edges = 0;
        for (const DEV_GLOBAL_ID gid : elements) {
            const std::span<const DEV_GLOBAL_ID> fanins = fresh.get_fanins(gid);
            ASSERT_TRUE(std::ranges::equal(fanins, expected[gid])) << part << " " << fresh.get_element_name(gid);
            edges += fanins.size();
        }
        EXPECT_GT(edges, elements.size()) << part;
        EXPECT_TRUE(std::ranges::equal(first_view, expected[named.front()])) << part;
        EXPECT_TRUE(fresh.get_route_info()->has_deferred_edges()) << part;
    }
}

namespace {

// What a die tells of a routing element without its graph.
using ROUTING_ELEMENT = std::tuple<DEV_ELEMENT_ENUM, int, int, int, int, int, int>;

ROUTING_ELEMENT routing_element(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    const DDKN_ROUTE_ELEMENT* element = die.get_route_info()->get_route_element(gid);
    if (!element)
        return {};
    return {element->get_element_enum(), element->get_x(),         element->get_y(),     element->get_z(),
            element->get_index(),        element->get_direction(), element->get_length()};
}

// A die of more elements than this has so many checked, spread over its global ids at varying places in their runs.
constexpr std::size_t k_most_checked = 250'000;

// The die of the part, derived afresh, answers for its routing elements before it plans any what the die that added
// them all answers, asked in a scattered order, and describes their kinds as that die does; it has counted as many
// global ids, and the die that planned them has planned that many (it checks). Planned afterwards, it answers the same.
void expect_routing_described_as_planned(const char* part)
{
    std::vector<DEV_GLOBAL_ID> checked;
    std::vector<ROUTING_ELEMENT> expected;
    std::string kinds;
    std::size_t count = 0;
    {
        const DDKN_DIE_INFO& whole = derive(part);
        whole.get_route_info()->add_deferred_elements();
        count = static_cast<std::size_t>(whole.get_num_global_ids());
        kinds = describe_kinds(whole);
        const std::size_t stride = std::max<std::size_t>(1, count / k_most_checked);
        for (std::size_t n = 0; n * stride < count; ++n) {
            const auto gid = static_cast<DEV_GLOBAL_ID>(n * stride + n * n % stride);
            if (gid < count && whole.is_router_id(gid)) {
                checked.push_back(gid);
                expected.push_back(routing_element(whole, gid));
            }
        }
    }
    ASSERT_GT(checked.size(), std::min(count, k_most_checked) / 2) << part;

    const DDKN_DIE_INFO& fresh = derive(part);
    EXPECT_EQ(static_cast<std::size_t>(fresh.get_num_global_ids()), count) << part;
    EXPECT_EQ(describe_kinds(fresh), kinds) << part;
    std::vector<std::size_t> order(checked.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::shuffle(order, std::mt19937(46));
    for (const std::size_t n : order)
        ASSERT_EQ(routing_element(fresh, checked[n]), expected[n]) << part << " " << checked[n];
    EXPECT_TRUE(fresh.get_route_info()->has_unplanned_elements()) << part;

    fresh.get_element_name(checked.back());
    ASSERT_FALSE(fresh.get_route_info()->has_unplanned_elements()) << part;
    EXPECT_EQ(static_cast<std::size_t>(fresh.get_num_global_ids()), count) << part;
    for (const std::size_t n : order)
        ASSERT_EQ(routing_element(fresh, checked[n]), expected[n]) << part << " planned " << checked[n];
}

// Every die that the descriptions hold, of every family: dies with hard blocks of several kinds in one column, with
// columns of hard blocks where none is placed, with one kind of wire or two, and with clock regions of 2 by 2 to 4
// by 4.
TEST(DerivedDie, DescribesTheRoutingOfEveryDieBeforeItsPlanAsThePlanDoes)
{
    std::map<DEV_DEVICE_ENUM, std::string> dies; // the first part of each
    for (const auto& [_, part] : DEV_CATALOG::get().get_parts())
        dies.try_emplace(part.device, part.name);
    for (const auto& [_, part] : dies) {
        SCOPED_TRACE(part);
        expect_routing_described_as_planned(part.c_str());
    }
    EXPECT_GE(dies.size(), 11U);
}

// The first die of the first family, changed: down to one cell; with a column of hard blocks of two kinds, one with
// chains of wires and one that drives global lines, and a column of hard blocks where none is placed; with a kind of
// wire longer than the die and clock regions of one row.
TEST(DerivedDie, DescribesTheRoutingOfDiesOfOtherShapesBeforeItsPlanAsThePlanDoes)
{
    using EDITS = std::vector<std::pair<std::string_view, std::string_view>>;
    const EDITS hard_blocks = {
        {R"("clock_block": {)", R"("hard_blocks": {
      "fpll": {
        "element": "pll_block", "height": 2, "input_lines": 4,
        "sites": [
          {"element": "fractional_pll", "name": "pll_l", "outputs": 1,
           "sites": [{"element": "pll_output_counter", "repeat": 2}]},
          {"element": "fractional_pll", "name": "pll_r", "row": 1, "sites": [{"element": "pll_output_counter"}]},
          {"element": "clkbuf", "outputs": 1}
        ],
        "named_wires": [{"element": "block_owned_wire", "name": "X_MUXSEL_3_RE", "count": 3, "drives": "clkbuf"},
                        {"element": "block_owned_wire", "name": "X_MUXSEL_4_RE", "count": 2, "drives": "clkbuf"}]
      },
      "cluster": {
        "element": "clkbuf_cluster", "input_lines": 4, "global_line": "global_clock_wire",
        "sites": [{"element": "clkbuf", "mode": "global_clkbuf", "repeat": 2, "outputs": 1}]
      }
    },
    "clock_block": {)"},
        {R"("elements": {)", R"("elements": {
    "block_owned_wire": {"user_name": "Select", "loc_prefix": "SEL", "routing_type": "clkbuf_cluster_re"},
    "global_clock_wire": {"user_name": "Global clock wire", "routing_type": "global_clock_wire"},)"},
        {R"("columns": "LLLRLLLLDLLL")", R"("columns": "LLL.LL.LDLLL")"},
        {R"("clock_regions": {"columns": 2, "rows": 2},)", R"("clock_regions": {"columns": 3, "rows": 1},
      "placed_blocks": [{"block": "fpll", "x": 4, "y": 1}, {"block": "cluster", "x": 4, "y": 3},
                        {"block": "fpll", "x": 4, "y": 6}],)"},
        {R"("length": 4, "count": 18}])", R"("length": 4, "count": 18},
                {"row_element": "row_wire_long", "column_element": "column_wire_long", "length": 20, "count": 3}])"},
    };
    const EDITS one_cell = {
        {R"("columns": "LLLRLLLLDLLL")", R"("columns": "L")"},
        {R"("rows": 8)", R"("rows": 1)"},
        {R"("clock_regions": {"columns": 2, "rows": 2},)", R"("clock_regions": {"columns": 1, "rows": 1},)"},
        {R"("pins": 64)", R"("pins": 8)"},
        {R"("pins": 100, "speed": 8)", R"("pins": 8, "speed": 8)"},
    };
    const std::string sample = read_text_file(source_path("data/devices/sorrel.json"));
    TEMP_FOLDER folder;
    const struct {
        const char* die;
        const EDITS& edits;
        std::vector<std::pair<DEV_ELEMENT_ENUM, int>> blocks; // of the kinds that show the change
    } dies[] = {
        {"hard blocks", hard_blocks, {{DEV_ELEMENT_PLL_BLOCK, 2}, {DEV_ELEMENT_CLKBUF_CLUSTER, 1}}},
        {"one cell", one_cell, {{DEV_ELEMENT_LAB, 1}}},
    };
    for (const auto& [die, edits, blocks] : dies) {
        std::string text = sample;
        for (const auto& [from, to] : edits) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        write_text_file("changed.json", text);
        CAPTURED_MESSAGES messages;
        ASSERT_TRUE(DEV_CATALOG::reset().load_file("changed.json")) << die << messages.text();
        expect_routing_described_as_planned("SR1K5Q64C6");
        const DDKN_DIE_INFO& derived = derive("SR1K5Q64C6");
        for (const auto& [element, count] : blocks)
            EXPECT_EQ(derived.get_num_elements(element), count) << die << " " << +element;
    }
    DEV_CATALOG::forget();
}

// A core block whose named wires an edge of its own names: the copies of its first block, which lie many to a column,
// have edges from their own wires, however their cells' fan-ins were asked about before the whole graph was added.
TEST(DerivedDie, ACopiedBlockHasTheEdgesOfItsOwnNamedWires)
{
    std::string text = read_text_file(source_path("data/devices/sorrel.json"));
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {R"({"element": "mac_out", "outputs": 18})", R"({"element": "mac_out", "outputs": 18, "name": "acc"})"},
             {R"("links": [{"from": "mac_mult", "to": "mac_out"}],)",
              R"("links": [{"from": "mac_mult", "to": "mac_out"}],
      "named_wires": [{"element": "block_owned_wire", "name": "X_ACC_SEL", "count": 2}],
      "edges": [{"from": "X_ACC_SEL[1]", "to": "acc"}],)"},
             {R"("elements": {)", R"("elements": {
    "block_owned_wire": {"user_name": "Select", "loc_prefix": "SEL", "routing_type": "clkbuf_cluster_re"},)"}}) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    TEMP_FOLDER folder;
    write_text_file("changed.json", text);
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("changed.json")) << messages.text();
    const std::vector<std::vector<DEV_GLOBAL_ID>> expected = whole_graph_fanouts("SR1K5Q64C6");

    // The input lines of the first block of the kind, whose window holds the cells of the others.
    const DDKN_DIE_INFO& fresh = derive("SR1K5Q64C6");
    const DEV_GLOBAL_ID first_mac = fresh.get_global_ids(DEV_ELEMENT_MAC).front();
    const DEV_LOCATION first = fresh.get_location(first_mac);
    DEV_GLOBAL_ID line = 0;
    while (!(fresh.get_element_enum(line) == DEV_ELEMENT_BLOCK_INPUT_LINE &&
             fresh.get_location(line)[DEV_LOCATION_X] == first[DEV_LOCATION_X] &&
             fresh.get_location(line)[DEV_LOCATION_Y] == first[DEV_LOCATION_Y]))
        ++line;
    fresh.get_fanins(line);
    ASSERT_TRUE(fresh.get_route_info()->has_unplanned_elements());
    add_whole_graph(fresh);
    std::size_t wires = 0;
    for (DEV_GLOBAL_ID gid = 0; gid < expected.size(); ++gid) {
        ASSERT_TRUE(std::ranges::equal(fresh.get_fanouts(gid), expected[gid])) << fresh.get_element_name(gid);
        wires += fresh.get_element_enum(gid) == DEV_ELEMENT_BLOCK_OWNED_WIRE;
    }
    EXPECT_EQ(wires, 2U * fresh.get_num_elements(DEV_ELEMENT_MAC));
    DEV_CATALOG::forget();
}

// What a die of the part answers for each of its elements, asked first about the fan-ins of an I/O cell's input lines
// in the middle of its left side, whose window reaches the cells of other pads, and then with its whole graph: each
// element's place, index, enclosing block and fan-outs, and each pad's element, which its block's sites find.
std::vector<std::string> describe_io_ring(const char* part)
{
    const DDKN_DIE_INFO& die = derive(part);
    const int ny = die.get_place_info()->get_ny();
    DEV_GLOBAL_ID line = 0;
    while (!(die.get_element_enum(line) == DEV_ELEMENT_BLOCK_INPUT_LINE &&
             die.get_location(line)[DEV_LOCATION_X] == 0 && die.get_location(line)[DEV_LOCATION_Y] == ny / 2))
        ++line;
    die.get_fanins(line);
    EXPECT_TRUE(die.get_route_info()->has_unplanned_elements());
    std::vector<std::string> answers;
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO& hierarchy = *die.get_place_info()->get_hierarchy_info();
    for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids()); ++gid)
        answers.push_back(fmt::format("{}: {}, in {}, {}", gid, describe_element(die, gid), hierarchy.get_parent(gid),
                                      fmt::join(die.get_fanins(gid), " ")));
    // Each pad is the first site of its block, and the block and each of its sites find it.
    const DEV_PAD_INFO& pads = *DMGR_UTILITY::get_current_device()->get_pad_info();
    for (int pad = 0; pad < pads.get_number_of_pads(); ++pad) {
        const DEV_GLOBAL_ID block = hierarchy.get_parent(pads.get_pad(pad)->get_global_id());
        EXPECT_EQ(hierarchy.get_first_child(block), pads.get_pad(pad)->get_global_id());
        EXPECT_EQ(pads.get_pad_id_by_global_id(block), pad);
        for (DEV_GLOBAL_ID site = hierarchy.get_first_child(block); site != DEV_ILLEGAL_GLOBAL_ID;
             site = hierarchy.get_next_sibling(site))
            EXPECT_EQ(pads.get_pad_id_by_global_id(site), pad) << die.get_element_name(site);
        answers.push_back(fmt::format("pad {}: {}", pad, pads.get_pad(pad)->get_global_id()));
    }
    return answers;
}

// The cells of the I/O ring copy the first one's blocks, along a column in one run and along a row a cell at a time,
// and their lists are made when the cell is first read: the die answers as one whose I/O blocks were added one by one,
// as they are where a site of the I/O block carries data.
TEST(DerivedDie, TheCopiesOfTheIoRingAnswerAsItsBlocksAddedOneByOne)
{
    const std::string sample = read_text_file(source_path("data/devices/sorrel.json"));
    TEMP_FOLDER folder;
    std::map<bool, std::vector<std::string>> answers; // by whether the ring is copied
    for (const bool copied : {true, false}) {
        std::string text = sample;
        if (!copied) {
            const std::string_view from = R"({"element": "mp_ddio_oe"})";
            ASSERT_NE(text.find(from), std::string::npos);
            text.replace(text.find(from), from.size(), R"({"element": "mp_ddio_oe", "data": {"phys_impl_enum": 0}})");
        }
        write_text_file("changed.json", text);
        CAPTURED_MESSAGES messages;
        ASSERT_TRUE(DEV_CATALOG::reset().load_file("changed.json")) << messages.text();
        answers[copied] = describe_io_ring("SR1K5Q64C6");
    }
    ASSERT_EQ(answers[true].size(), answers[false].size());
    for (std::size_t answer = 0; answer < answers[true].size(); ++answer)
        ASSERT_EQ(answers[true][answer], answers[false][answer]);
    DEV_CATALOG::forget();
}

} // namespace
