#include "host/place_route/pnr_board.h"
#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"
#include "host/place_route/pnr_search.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/design/test_design.h"

#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <map>

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// 14 by 10 cells, with 80 LABs of 16 logic cells in columns 1 to 3, 5 to 8 and 10 to 12.
constexpr const char* k_small_part = "SR1K5Q100C8";

class PlaceRoute : public testing::Test {
protected:
    void generate(const TEST_DESIGN_SHAPE& shape, const char* part = k_small_part)
    {
        ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
        test_generate_design(design, shape);
    }

    static const DEV_DEVICE& device() { return *DMGR_UTILITY::get_current_device(); }

    PNR_CONSTRAINT& constraint(const std::string& name) { return problem.constraints[design.find(name)->get_id()]; }

    // Of the logic cells `first` to `last`.
    void add_region(PNR_REGION region, int first, int last)
    {
        for (int cell = first; cell <= last; ++cell)
            constraint(fmt::format("lut{}", cell)).region = static_cast<int>(problem.regions.size());
        problem.regions.push_back(std::move(region));
    }

    // The router keeps the nets between the logic cells 0 to `last` inside the area.
    void confine_routing(const GEN_RECT& area, const char* name, int last)
    {
        rules.confining_areas = {area};
        rules.region_names = {name};
        rules.confining_region.clear();
        for (int cell = 0; cell <= last; ++cell)
            rules.confining_region[design.find(fmt::format("lut{}", cell))->get_id()] = 0;
    }

    // Packs tighter for as long as that may help.
    std::string place()
    {
        for (problem.tightness = 0; (placement = pnr_place(device(), problem)).tighter_packing_may_help;)
            ++problem.tightness;
        if (placement.succeeded())
            for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
                TEST_NETLIST::place(atom, placement.sites.at(atom->get_id()));
        return placement.failure;
    }

    std::string route()
    {
        found_nets.clear();
        rules.on_net_found = [this](int source_atom, std::span<const PNR_FOUND_CONNECTION> found) {
            FOUND_NET& net = found_nets.emplace_back(source_atom, FOUND_NET::second_type{});
            for (const PNR_FOUND_CONNECTION& connection : found)
                net.second.emplace_back(connection.destination_atom, connection.constraint);
        };
        PNR_ROUTING routing = pnr_route(device(), *design.netlist(), *design.routing(), rules);
        warnings = std::move(routing.warnings);
        constrained_inputs.clear();
        kept_inputs.clear();
        routing.constrained.for_each_constrained(
            [&](const CDB_ATOM_ITERM* input) { constrained_inputs.insert(input); });
        routing.constrained.for_each(
            [&](const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID>) { kept_inputs.insert(input); });
        return routing.failure;
    }

    std::string fit()
    {
        std::string failure = place();
        if (failure.empty())
            failure = route();
        return failure.empty() ? test_find_layout_fault(design) : failure;
    }

    // In the order of the netlist.
    std::vector<DEV_GLOBAL_ID> sites_of_atoms(const PNR_PLACEMENT& placed) const
    {
        std::vector<DEV_GLOBAL_ID> sites;
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            sites.push_back(placed.sites.at(atom->get_id()));
        return sites;
    }

    static const DDKN_ROUTE_ELEMENT& element(DEV_GLOBAL_ID gid)
    {
        return *device().get_die_info()->get_ddkn_die_info()->get_route_info()->get_route_element(gid);
    }

    const DDKN_ROUTE_ELEMENT& site(const std::string& name) const
    {
        return element(design.find(name)->get_location_index());
    }
    // The last number counts the sites of the atom's kind in its block.
    std::array<int, 3> position(const std::string& name) const
    {
        return {site(name).get_x(), site(name).get_y(), site(name).get_z()};
    }

    bool lies_in(int cell, const GEN_RECT& area) const
    {
        const auto [x, y, z] = position(fmt::format("lut{}", cell));
        return pnr_overlap(area, {x, y, 1, 1});
    }

    const DEV_PAD& pad(const std::string& name) const
    {
        return *device().get_pad_info()->get_pad_by_global_id(design.find(name)->get_location_index());
    }

    TEST_NETLIST design;
    PNR_PROBLEM problem{.netlist = design.netlist(), .effort = 0.1};
    PNR_PLACEMENT placement;
    PNR_ROUTING_RULES rules;
    std::vector<std::string> warnings;
    std::unordered_set<const CDB_ATOM_ITERM*> constrained_inputs;
    std::unordered_set<const CDB_ATOM_ITERM*> kept_inputs;
    // What the router told of each output with fan-outs, in order: the id of its atom, and for each connection the id
    // of the atom that it reaches and what the constraints ask of it.
    using FOUND_NET = std::pair<int, std::vector<std::pair<int, PNR_CONSTRAINED_INPUTS::STATE>>>;
    std::vector<FOUND_NET> found_nets;
};

struct CASE {
    const char* name;
    const char* part;
    TEST_DESIGN_SHAPE shape;

    friend void PrintTo(const CASE& shape, std::ostream* out) { *out << shape.name; }
};

class Shapes : public PlaceRoute, public testing::WithParamInterface<CASE> {};

TEST_P(Shapes, ArePlacedAndRoutedLegally)
{
    generate(GetParam().shape, GetParam().part);
    problem.seed = GetParam().shape.seed;
    EXPECT_EQ(fit(), "");
}

INSTANTIATE_TEST_SUITE_P(
    PlaceRoute, Shapes,
    testing::Values(
        CASE{"one_cell", k_small_part, {.logic_cells = 1, .inputs = 1, .outputs = 1}},
        CASE{"four_fifths", k_small_part, {.logic_cells = 1024, .seed = 2}},
        CASE{"long_wires", "SR6KQ100C6", {.logic_cells = 2000, .inputs = 30, .outputs = 30}},
        CASE{"combinational", k_small_part, {.logic_cells = 1024, .registered_percent = 0, .seed = 3}},
        CASE{"long_chains", k_small_part, {.logic_cells = 1024, .carry_chains = 10, .chain_length = 70, .seed = 4}},
        CASE{"short_chains", k_small_part, {.logic_cells = 1024, .carry_chains = 90, .chain_length = 9, .seed = 5}},
        CASE{"all_blocks",
             k_small_part,
             {.logic_cells = 1024, .rams = 4, .multipliers = 7, .inputs = 32, .outputs = 32, .seed = 6}},
        CASE{"all_clocks", k_small_part, {.logic_cells = 1024, .registered_percent = 100, .clocks = 10, .seed = 7}},
        CASE{"six_inputs",
             "HV2KQ144I3",
             {.logic_cells = 1280,
              .lut_inputs = 6,
              .carry_chains = 4,
              .chain_length = 30,
              .rams = 2,
              .multipliers = 2,
              .clocks = 3,
              .seed = 8}}),
    testing::PrintToStringParamName());

TEST_F(PlaceRoute, TheSeedDecidesThePlacement)
{
    generate({});
    const auto sites = [this](int seed) { return problem.seed = seed, sites_of_atoms(pnr_place(device(), problem)); };
    EXPECT_EQ(sites(1), sites(1));
    EXPECT_NE(sites(1), sites(2));
}

TEST_F(PlaceRoute, ConnectedAtomsLieNearEachOther)
{
    generate({.logic_cells = 600});
    ASSERT_EQ(place(), "");
    int distance = 0;
    for (int cell = 1; cell < 600; ++cell) {
        const auto a = position(fmt::format("lut{}", cell - 1)), b = position(fmt::format("lut{}", cell));
        distance += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]);
    }
    // Two cells picked at random are about seven apart.
    EXPECT_LT(distance / 600.0, 2);
}

// The placer's tables follow the atoms and not their ids: a design numbered from near the largest int, as after many
// compiles of one folder, is placed as it is when numbered from zero, and one atom numbered far below the others, as a
// damaged database may bring, grows no table.
TEST_F(PlaceRoute, AtomsArePlacedAlikeWhereverTheirIdsStart)
{
    struct KEEP_NEXT_ID {
        int id = CDB_ATOM_NODE::get_next_id();
        ~KEEP_NEXT_ID() { CDB_ATOM_NODE::reset_next_id(id); }
    } keep_next_id;
    const auto renumber = [](CDB_ATOM_NODE* atom, int id) {
        CDB_ATOM_NODE::reset_next_id(id);
        atom->reset_id();
    };
    const auto sites_by_name = [this] {
        std::map<std::string, DEV_GLOBAL_ID> sites;
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            sites[atom->get_string_hpath()] = placement.sites.at(atom->get_id());
        return sites;
    };
    generate({.logic_cells = 300, .carry_chains = 2, .inputs = 10, .outputs = 10, .clocks = 2});
    ASSERT_EQ(place(), "");
    const std::map<std::string, DEV_GLOBAL_ID> from_zero = sites_by_name();

    constexpr int k_near_largest = INT_MAX - 2'000;
    ASSERT_LT(design.netlist()->size(), 2'000);
    for (int id = k_near_largest; CDB_ATOM_NODE * atom : design.netlist()->nodes())
        renumber(atom, id++);
    EXPECT_EQ(fit(), "");
    EXPECT_EQ(sites_by_name(), from_zero);

    renumber(design.find("lut7"), 7);
    EXPECT_EQ(place(), "");
}

// Unrelated logic shares a LAB from the first packing on, so that most of a part fits without packing tighter.
TEST_F(PlaceRoute, TheFirstPackingFillsTheLabs)
{
    constexpr int cells = 896; // 70 % of the part, in 56 LABs
    generate({.logic_cells = cells, .carry_chains = 4, .inputs = 20, .outputs = 20, .clocks = 3});
    placement = pnr_place(device(), problem);
    ASSERT_TRUE(placement.succeeded()) << placement.failure;
    std::set<std::pair<int, int>> labs;
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        if (atom->is_lcell_comb()) {
            const DDKN_ROUTE_ELEMENT& lab = element(placement.sites.at(atom->get_id()));
            labs.emplace(lab.get_x(), lab.get_y());
        }
    EXPECT_LE(labs.size(), 60u);
}

TEST_F(PlaceRoute, LocationsAreKeptAndDragTheirCarryChainAlong)
{
    generate({.carry_chains = 1, .chain_length = 20, .rams = 1});
    constraint("lut2") = {{6, 5, 1, 1}, 30};
    constraint("lut50") = {{12, 8, 1, 1}};
    constraint("reg0") = {{1, 1, 1, 1}, 7};
    constraint("ram0") = {{4, 7, 1, 1}};
    ASSERT_EQ(fit(), "");
    EXPECT_THAT(position("lut0"), ElementsAre(6, 5, 13));
    EXPECT_THAT(position("lut3"), ElementsAre(6, 4, 0));
    EXPECT_THAT(position("lut19"), ElementsAre(6, 3, 0));
    EXPECT_THAT(position("lut50"), ElementsAre(12, 8, testing::_));
    EXPECT_THAT(position("reg0"), ElementsAre(1, 1, 3));
    EXPECT_THAT(position("ram0"), ElementsAre(4, 7, testing::_));
}

// A recompile keeps nearly every atom in its block, and the few others join the blocks that have room for them.
TEST_F(PlaceRoute, TheFreeAtomsOfAKeptPlacementJoinItsBlocks)
{
    generate({.logic_cells = 1100, .registered_percent = 100, .inputs = 4, .outputs = 4});
    ASSERT_EQ(place(), "");
    const auto lab_of = [&](const std::string& name) {
        const auto [x, y, z] = position(name);
        return std::pair(x, y);
    };
    std::map<std::string, std::pair<int, int>> kept; // by name: the cell of the atom's block
    std::set<std::pair<int, int>> labs;
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        const std::string name = atom->get_string_hpath();
        if (name == "lut7" || name == "reg7")
            continue;
        const auto [x, y] = kept[name] = lab_of(name);
        constraint(name).area = {x, y, 1, 1};
        if (atom->is_lcell_comb())
            labs.insert(kept[name]);
    }

    ASSERT_EQ(place(), "");
    for (const auto& [name, block] : kept)
        EXPECT_EQ(lab_of(name), block) << name;
    EXPECT_TRUE(labs.contains(lab_of("lut7")));
    EXPECT_EQ(lab_of("reg7"), lab_of("lut7"));
}

TEST_F(PlaceRoute, RegionsHoldTheirMembersAndReservedOnesNothingElse)
{
    generate({.logic_cells = 400, .registered_percent = 0});
    const GEN_RECT reserved{5, 3, 4, 4};
    add_region({.name = "locked", .bounds = reserved, .is_reserved = true}, 0, 49);
    add_region({.name = "child", .parent = 0, .bounds = {PNR_NONE, PNR_NONE, 1, 2}, .is_floating = true}, 50, 69);
    add_region({.name = "auto", .is_floating = true, .is_auto_size = true}, 70, 169);
    ASSERT_EQ(fit(), "");
    EXPECT_EQ(placement.regions[0], reserved);
    EXPECT_EQ(pnr_intersect(placement.regions[1], reserved), placement.regions[1]);
    EXPECT_LE(placement.regions[2].width * placement.regions[2].height, 20);
    for (int cell = 0; cell < 400; ++cell) {
        EXPECT_EQ(lies_in(cell, reserved), cell < 70) << cell;
        EXPECT_TRUE(cell >= 170 || lies_in(cell, placement.regions[cell < 50 ? 0 : cell < 70 ? 1 : 2])) << cell;
    }
}

TEST_F(PlaceRoute, OnlyASoftRegionMayOverflow)
{
    generate({});
    add_region({.name = "tiny", .bounds = {1, 1, 1, 2}}, 0, 40);
    EXPECT_THAT(place(), HasSubstr("\"tiny\""));
    problem.regions[0]->is_soft = true;
    EXPECT_EQ(fit(), "");
}

TEST_F(PlaceRoute, ABankHasOneVoltageAndADifferentialPinTwoPads)
{
    generate({.inputs = 12});
    const DEV_IO_STANDARD_ENUM standards[] = {DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_1_8, DEV_IO_STANDARD_1_5,
                                              DEV_IO_STANDARD_LVTTL};
    for (int pin = 0; pin < 12; ++pin)
        design.find(fmt::format("in{}", pin))->set_io_standard(standards[pin % 4]);
    ASSERT_EQ(fit(), "");

    std::set<int> banks, pads;
    for (int pin = 0; pin < 12; ++pin) {
        const int bank = pad(fmt::format("in{}", pin)).get_int_data(DEV_PAD_INT_IO_BANK_ID);
        EXPECT_EQ(banks.insert(bank).second, pin < 4);
        EXPECT_EQ(bank, pad(fmt::format("in{}", pin % 4)).get_int_data(DEV_PAD_INT_IO_BANK_ID));
    }
    const DEV_PAD* partner = device().get_pad_info()->get_pad(pad("in0").get_int_data(DEV_PAD_INT_PARTNER_PAD_ID));
    EXPECT_THAT(sites_of_atoms(placement), testing::Not(testing::Contains(partner->get_global_id())));
}

TEST_F(PlaceRoute, ThePeripheryCanBePlacedAlone)
{
    generate({});
    problem.periphery_only = true;
    placement = pnr_place(device(), problem);
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        EXPECT_EQ(placement.sites.at(atom->get_id()) == DEV_ILLEGAL_GLOBAL_ID, atom->is_lcell_comb() || atom->is_ff());
}

TEST_F(PlaceRoute, RamPortsUseTheLinesThatTheAssemblerExpects)
{
    generate({.rams = 1});
    ASSERT_EQ(fit(), "");
    const CDB_ATOM_NODE* ram = design.find("ram0");
    const auto last_element = [ram](DB_INPUT_PORT_TYPE port) {
        return ram->get_input_term_by_type(port)->get_equivalent_re_iterm()->get_source()->get_my_node();
    };
    EXPECT_EQ(last_element(DB_CLOCK0)->get_re_type(), CDB_RE_BLK_CLK_BUF_ENUM);
    EXPECT_EQ(last_element(DB_PORT_A_ADDRESS)->get_re_type(), CDB_RE_DKN_LAB_LINE_ENUM);
    EXPECT_EQ(last_element(DB_PORT_A_WRITE_ENABLE)->get_re_type(), CDB_RE_RAM_SEC_INPUT_ENUM);
    EXPECT_EQ(last_element(DB_PORT_A_WRITE_ENABLE)->get_location_data().index, 9);
    const CDB_RE_NODE* buffer = cdb_re_get_net_elements(ram->get_output_term_by_type(DB_PORT_A_DATA_OUT, 5)).front();
    EXPECT_EQ(buffer->get_re_type(), CDB_RE_MEDIUM_EAB_BUFFER_ENUM);
    EXPECT_EQ(buffer->get_location_data().index, 5);
    EXPECT_GT(ram->get_input_term_by_type(DB_PORT_A_ADDRESS)->get_delay(), 0);
}

TEST_F(PlaceRoute, TooManyAtomsAreCounted)
{
    generate({.rams = 5});
    EXPECT_EQ(place(), "it needs 5 locations of type RAM block, but the device has only 4");
}

TEST_F(PlaceRoute, ACarryChainCanBeTooLong)
{
    generate({.logic_cells = 130, .carry_chains = 1, .chain_length = 129});
    EXPECT_THAT(place(), AllOf(HasSubstr("carry chain of node \"lut0\""), HasSubstr("column of 9")));
}

// The chains are kept between the fitter's questions: a broken link must still show in the next answer.
TEST_F(PlaceRoute, TheChainsFollowAnEditOfTheNetlist)
{
    generate({.logic_cells = 40, .carry_chains = 1, .chain_length = 20});
    const auto lengths = [this] {
        std::vector<std::size_t> found;
        for (const std::vector<const CDB_ATOM_NODE*>& chain : *pnr_find_carry_chains(*design.netlist()))
            found.push_back(chain.size());
        return found;
    };
    const std::shared_ptr<const PNR_CARRY_CHAINS> before = pnr_find_carry_chains(*design.netlist());
    EXPECT_THAT(lengths(), ElementsAre(20));

    design.find("lut12")->get_input_term_by_type(DB_CARRY_IN)->disconnect_from_source();
    EXPECT_THAT(lengths(), ElementsAre(12, 8));
    ASSERT_EQ(before->size(), 1); // what a caller kept stays as it was
    EXPECT_EQ(before->front().size(), 20);
}

// The fabric answers from lists of each cell's blocks what the die's search by cell answers: every site of every block
// at its own cell and sub-location, any sub-location of its kind, and nothing for a sub-location that no site has.
TEST_F(PlaceRoute, EverySiteIsFoundWhereTheDieFindsIt)
{
    generate({.logic_cells = 1});
    const PNR_FABRIC fabric(device());
    const DDKN_PLACE_INFO& places = *fabric.die().get_place_info();
    const auto site_of = [&](DEV_GLOBAL_ID gid) -> std::optional<std::pair<int, int>> {
        for (int index = 0; index < std::ssize(fabric.blocks()); ++index) {
            const PNR_BLOCK& block = fabric.blocks()[index];
            const auto position = std::ranges::find(block.sites, gid) - block.sites.begin();
            if (position == std::ssize(block.sites))
                continue;
            const DEV_ELEMENT_ENUM element = places.get_place_block(gid)->get_element_enum();
            const std::vector<int>& slots = fabric.kinds()[block.kind].slots.at(element);
            return std::pair(index, static_cast<int>(std::ranges::find(slots, position) - slots.begin()));
        }
        return std::nullopt;
    };
    const auto found = [&](DEV_ELEMENT_ENUM element, int x, int y, int sub_location) {
        const std::optional<PNR_SITE> site = fabric.find_site(element, x, y, sub_location);
        return site ? std::optional(std::pair(site->block, site->rank)) : std::nullopt;
    };
    int sites = 0;
    for (const PNR_BLOCK& block : fabric.blocks())
        for (const DEV_GLOBAL_ID gid : block.sites) {
            const DDKN_PLACE_BLOCK& site = *places.get_place_block(gid);
            const DEV_ELEMENT_ENUM element = site.get_element_enum();
            for (const int sub_location : {site.get_sub_location(), -1, 999, INT_MAX}) {
                const DEV_GLOBAL_ID expected = places.get_global_id(element, site.get_x(), site.get_y(), sub_location);
                ASSERT_EQ(found(element, site.get_x(), site.get_y(), sub_location),
                          expected == DEV_ILLEGAL_GLOBAL_ID ? std::nullopt : site_of(expected))
                    << gid << " at sub-location " << sub_location;
            }
            ++sites;
        }
    EXPECT_GT(sites, 80 * 16);
    EXPECT_EQ(found(places.get_place_block(fabric.blocks()[0].sites[0])->get_element_enum(), -1, 0, 0), std::nullopt);
}

// The die's held edges, which the links of the sites and the blocks' next read, are added on a thread of their own
// while the caller works beside: the fabric then links as one for which the die had them already.
TEST_F(PlaceRoute, SitesLinkedBesideOtherWorkLinkAsAfterIt)
{
    generate({.logic_cells = 1});
    PNR_FABRIC beside(device(), PNR_SITE_LINKS::BESIDE);
    beside.die().get_route_info()->get_route_graph(); // as reading the blocks of a large die makes them
    ASSERT_TRUE(beside.die().has_every_element_made());
    int worked = 0;
    beside.link_sites_beside([&] { ++worked; });
    const PNR_FABRIC after(device());
    EXPECT_EQ(worked, 1);

    ASSERT_EQ(beside.blocks().size(), after.blocks().size());
    int nexts = 0;
    for (std::size_t block = 0; block < after.blocks().size(); ++block) {
        EXPECT_EQ(beside.blocks()[block].next, after.blocks()[block].next) << block;
        nexts += after.blocks()[block].next != PNR_NONE;
    }
    int links = 0;
    for (const PNR_BLOCK_KIND& kind : after.kinds())
        for (const auto& [from, from_slots] : kind.slots)
            for (const auto& [to, to_slots] : kind.slots) {
                EXPECT_EQ(beside.are_linked(from, to), after.are_linked(from, to)) << from << " to " << to;
                links += after.are_linked(from, to);
            }
    EXPECT_GT(nexts, 0);
    EXPECT_GT(links, 0);
}

TEST_F(PlaceRoute, TwoAtomsCannotShareASite)
{
    generate({});
    const PNR_CONSTRAINT one_site{{1, 1, 1, 1}, 4};
    constraint("lut1") = one_site;
    constraint("lut2") = one_site;
    EXPECT_THAT(place(), HasSubstr("\"lut2\""));
}

TEST_F(PlaceRoute, AClockRegionTakesSixClocks)
{
    generate({.logic_cells = 70, .registered_percent = 100, .clocks = 7});
    for (int clock = 0; clock < 7; ++clock)
        constraint(fmt::format("reg{}", clock * 10)).area = {1, 1, 3, 3};
    EXPECT_THAT(place(), HasSubstr("clock region"));
}

// The first placement takes a block in a clock region that has the clock already while one is free, wherever its
// search starts, and opens another region only when those are full.
TEST_F(PlaceRoute, OneClockFillsAClockRegionBeforeItOpensAnother)
{
    generate({.logic_cells = 600, .registered_percent = 100});
    const PNR_FABRIC fabric(device());
    PNR_DESIGN packed(fabric, problem);
    for (const auto step : {pnr_load_atoms, pnr_place_regions, pnr_pack})
        ASSERT_EQ(step(packed), "");
    PNR_BOARD board(packed);
    ASSERT_EQ(board.place_all(problem.seed), "");

    std::map<int, int> free_blocks; // by clock region, of the kind of the registers' clusters
    std::set<int> blocks;
    int kind = PNR_NONE;
    for (int cluster = 0; cluster < std::ssize(packed.clusters); ++cluster) {
        if (packed.clusters[cluster].global_signals.empty())
            continue;
        EXPECT_TRUE(blocks.insert(board.block_of(cluster)).second);
        kind = packed.clusters[cluster].kind;
    }
    ASSERT_GT(blocks.size(), 30u); // more than one region's LABs
    for (const int block : fabric.kinds()[kind].blocks)
        free_blocks[fabric.blocks()[block].clock_region] += !blocks.contains(block);
    std::set<int> regions_in_use;
    for (const int block : blocks)
        regions_in_use.insert(fabric.blocks()[block].clock_region);
    EXPECT_LE(std::ranges::count_if(regions_in_use, [&](int region) { return free_blocks[region] > 0; }), 1);
    EXPECT_LT(regions_in_use.size(), free_blocks.size());
}

TEST_F(PlaceRoute, ABlockCanReadTooManySignals)
{
    generate({.logic_cells = 1});
    for (int cell = 0; cell < 16; ++cell) {
        const auto far_source = [&](char input) {
            const std::string name = fmt::format("source{}{}", cell, input);
            CDB_ATOM_OTERM* output = design.out(design.lut(name));
            constraint(name).area = {10, 1, 3, 8};
            return output;
        };
        design.lut(fmt::format("sink{}", cell), {far_source('a'), far_source('b'), far_source('c'), far_source('d')});
        design.ff(fmt::format("store{}", cell), far_source('e'));
        constraint(fmt::format("sink{}", cell)).area = constraint(fmt::format("store{}", cell)).area = {1, 1, 1, 1};
    }
    ASSERT_EQ(place(), "");
    EXPECT_THAT(route(), HasSubstr("X1_Y1 read 80 signals"));
    EXPECT_FALSE(design.routing()->has_nodes());
}

// The lines of a block lie in its first cell and reach the sites of its upper rows as well, such as the second
// reference-clock select of a fractional-PLL block.
TEST_F(PlaceRoute, TheLinesOfABlockReachTheSitesInItsUpperRows)
{
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV2KQ100C2")));
    const DEV_DIE_INFO& die = *device().get_die_info();
    const DEV_GLOBAL_ID upper = die.get_global_ids(DEV_ELEMENT_PLL_REFCLK_SELECT).back();
    const DDKN_PLACE_BLOCK& site = *die.get_ddkn_die_info()->get_place_info()->get_place_block(upper);
    ASSERT_GT(site.get_y(), site.get_top_level_block()->get_y());
    CDB_ATOM_NODE* select = design.add(CDB_ATOM_HALVERNV_PLL_REFCLK_SELECT_ENUM, "select");
    design.connect(design.out(design.lut("source")), select, DB_CORE_CLOCK_IN);
    design.out(select, DB_REF_CLOCK_OUT);
    constraint("select") = {{site.get_x(), site.get_y(), 1, 1}, site.get_sub_location()};
    ASSERT_EQ(place(), "");
    ASSERT_EQ(select->get_location_index(), upper);
    EXPECT_EQ(route(), "");
    EXPECT_EQ(test_find_layout_fault(design), "");
}

TEST_F(PlaceRoute, TheSearchGivesUpOnAnElementThatTwoNetsNeed)
{
    generate({.logic_cells = 1});
    const DDKN_DIE_INFO& die = *device().get_die_info()->get_ddkn_die_info();
    const DEV_GLOBAL_ID buffer = die.get_global_ids(DEV_ELEMENT_BLOCK_OUTPUT_BUFFER).front();
    std::vector<PNR_NET> nets = {{{buffer}, {{2, 2}}}, {{buffer}, {{3, 3}}}};
    const std::optional<PNR_SEARCH_FAILURE> failure = pnr_search_routes(die, nets, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->contested, buffer);
}

// The cells between an element and a cell, as the search counts them.
int cells_between(const DDKN_ROUTE_ELEMENT& element, int x, int y)
{
    const GEN_RECT extent = pnr_extent_of(element);
    return std::max({extent.x - x, x - extent.xmax(), 0}) + std::max({extent.y - y, y - extent.ymax(), 0});
}

// Two outputs of one block; `shared`, the first wire of the first one's own way to `target`, a cell with input lines
// two cells from the block, which the second drives too; and a long wire, `far_wire`, that only the second drives and
// that reaches beyond `reach` cells from the target.
struct FORK {
    DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID second = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID shared = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID far_wire = DEV_ILLEGAL_GLOBAL_ID;
    PNR_NET::TARGET target = {0, 0};
};

FORK find_fork(const DEV_DIE_INFO& die, int reach)
{
    const DDKN_ROUTE_INFO& graph = *die.get_ddkn_die_info()->get_route_info();
    const auto is_long = [&](DEV_GLOBAL_ID gid) {
        const DEV_ELEMENT_ENUM element = die.get_element_enum(gid);
        return element == DEV_ELEMENT_ROW_WIRE_LONG || element == DEV_ELEMENT_COLUMN_WIRE_LONG;
    };
    const auto reaches_beyond = [&](DEV_GLOBAL_ID gid, const PNR_NET::TARGET& target) {
        return std::ranges::any_of(die.get_fanouts(gid), [&](DEV_GLOBAL_ID next) {
            return cells_between(*graph.get_route_element(next), target.x, target.y) > reach;
        });
    };
    std::map<std::pair<int, int>, std::vector<DEV_GLOBAL_ID>> buffers_by_cell;
    for (const DEV_GLOBAL_ID buffer : die.get_global_ids(DEV_ELEMENT_BLOCK_OUTPUT_BUFFER))
        buffers_by_cell[{graph.get_route_element(buffer)->get_x(), graph.get_route_element(buffer)->get_y()}].push_back(
            buffer);
    for (const auto& [cell, buffers] : buffers_by_cell) {
        const PNR_NET::TARGET target{cell.first + 2, cell.second};
        if (die.get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, DEV_LOCATION(target.x, target.y)) == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const DEV_GLOBAL_ID first = buffers.front();
        std::vector<PNR_NET> alone = {{{first}, {target}}};
        if (pnr_search_routes(*die.get_ddkn_die_info(), alone, {}) || alone[0].route.size() < 3)
            continue;
        const DEV_GLOBAL_ID shared = alone[0].route[1].gid;
        for (const DEV_GLOBAL_ID second : buffers) {
            const std::span<const DEV_GLOBAL_ID> fanouts = die.get_fanouts(second);
            const auto far_wire = std::ranges::find_if(fanouts, [&](DEV_GLOBAL_ID gid) {
                return gid != shared && is_long(gid) && reaches_beyond(gid, target);
            });
            if (second != first && std::ranges::count(fanouts, shared) > 0 && far_wire != fanouts.end())
                return {first, second, shared, *far_wire, target};
        }
    }
    return {};
}

// Kept routes can leave the outputs of a block one free wire nearby: the second net that needs it goes round by
// wires further off, however far it must stray.
TEST_F(PlaceRoute, ANetGoesFarRoundTheOneWireNearbyThatAnotherNetNeeds)
{
    constexpr int k_reach = 12; // beyond the search's usual detour from a target two cells away
    generate({.logic_cells = 1}, "SR6KQ144I7");
    const DEV_DIE_INFO& die = *device().get_die_info();
    const DDKN_ROUTE_INFO& graph = *die.get_ddkn_die_info()->get_route_info();
    const FORK fork = find_fork(die, k_reach);
    ASSERT_NE(fork.far_wire, DEV_ILLEGAL_GLOBAL_ID);

    // Everything that the two outputs drive but the shared wire and the far one is taken, and so is everything
    // nearby that the far wire drives: by one owner, whose wires no net may take.
    std::vector<std::uint32_t> owner_of(die.get_num_global_ids(), 0);
    for (const DEV_GLOBAL_ID buffer : {fork.first, fork.second})
        for (const DEV_GLOBAL_ID gid : die.get_fanouts(buffer))
            if (gid != fork.shared && gid != fork.far_wire)
                owner_of[gid] = 1;
    for (const DEV_GLOBAL_ID gid : die.get_fanouts(fork.far_wire))
        if (cells_between(*graph.get_route_element(gid), fork.target.x, fork.target.y) <= k_reach)
            owner_of[gid] = 1;
    const PNR_RESERVATIONS reservations{owner_of, {PNR_NONE, PNR_ANY_NET}};

    std::vector<PNR_NET> nets = {{{fork.first}, {fork.target}}, {{fork.second}, {fork.target}}};
    ASSERT_EQ(pnr_search_routes(*die.get_ddkn_die_info(), nets, reservations), std::nullopt);
    const auto takes = [](const PNR_NET& net, DEV_GLOBAL_ID gid) {
        return std::ranges::count(net.route, gid, &PNR_NET::HOP::gid) > 0;
    };
    EXPECT_TRUE(takes(nets[0], fork.shared));
    EXPECT_TRUE(takes(nets[1], fork.far_wire));
    EXPECT_FALSE(takes(nets[1], fork.shared));
}

// The elements from the input's source up to the input.
std::vector<DEV_GLOBAL_ID> route_of(const CDB_ATOM_ITERM* input)
{
    std::vector<DEV_GLOBAL_ID> path;
    for (const CDB_RE_NODE* node = input->get_equivalent_re_iterm()->get_source_node(); node->is_routing_resource();
         node = node->get_source_node())
        path.insert(path.begin(), node->get_global_id());
    return path;
}

// The first connection of the design that the search routes: one that runs from block to block over row wires.
CDB_ATOM_ITERM* find_general_connection(const TEST_NETLIST& design, const DEV_DIE_INFO& die)
{
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        for (CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source() && route_of(input).size() > 3 &&
                die.get_element_enum(route_of(input)[1]) == DEV_ELEMENT_ROW_WIRE)
                return input;
    return nullptr;
}

// A connection that runs over a row wire, and its route without that wire: from the block's output line straight to
// what the row wire drives, which the line does not drive. Nothing in a design without one.
std::pair<const CDB_ATOM_ITERM*, std::vector<DEV_GLOBAL_ID>> find_route_skipping_a_wire(const TEST_NETLIST& design,
                                                                                        const DEV_DIE_INFO& die)
{
    const CDB_ATOM_ITERM* input = find_general_connection(design, die);
    if (!input)
        return {};
    std::vector<DEV_GLOBAL_ID> skipping = route_of(input);
    skipping.erase(skipping.begin() + 1);
    return {input, skipping};
}

// Another way from the source's block to the input line that the route ends with, avoiding the route's second element.
std::vector<DEV_GLOBAL_ID> find_detour(const DEV_DIE_INFO& die, const CDB_ATOM_ITERM* input)
{
    const std::vector<DEV_GLOBAL_ID> route = route_of(input);
    std::map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> reached_from = {{route[0], DEV_ILLEGAL_GLOBAL_ID}, {route[1], 0}};
    for (std::deque<DEV_GLOBAL_ID> queue = {route[0]}; !queue.empty(); queue.pop_front())
        for (const DEV_GLOBAL_ID next : die.get_fanouts(queue.front()))
            if (die.is_router_id(next) && reached_from.try_emplace(next, queue.front()).second) {
                if (next == route.back()) {
                    std::vector<DEV_GLOBAL_ID> path;
                    for (DEV_GLOBAL_ID at = next; at != DEV_ILLEGAL_GLOBAL_ID; at = reached_from.at(at))
                        path.insert(path.begin(), at);
                    return path;
                }
                queue.push_back(next);
            }
    return {};
}

std::string rcf_line(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE choice = rcf_choice_of_element(die, gid);
    return fmt::format("  route {} X{} Y{} I{}\n", id_text(choice.get_element_type(), "DEV_ELEMENT_"),
                       choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::X),
                       choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::Y),
                       choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::INDEX));
}

TEST_F(PlaceRoute, KeptRoutesComeBackWireForWire)
{
    generate({.logic_cells = 400, .rams = 1, .multipliers = 1, .clocks = 2});
    ASSERT_EQ(fit(), "");
    RCF_INTERFACE_WRAPPER collected;
    ASSERT_TRUE(collected.collect(design.netlist(), RCF_COLLECT_ROUTING));

    RCF_INTERFACE_WRAPPER read;
    ASSERT_TRUE(read.read_text(collected.to_text(false, nullptr, nullptr), "top.rcf", false, false))
        << read.get_error();
    rules.constraints = &read;
    design.routing()->clear_all_data();
    ASSERT_EQ(route(), "") << testing::PrintToString(warnings);
    EXPECT_THAT(warnings, testing::IsEmpty());
    RCF_INTERFACE_WRAPPER again;
    ASSERT_TRUE(again.collect(design.netlist(), RCF_COLLECT_ROUTING));
    EXPECT_TRUE(again == collected);
    EXPECT_EQ(test_find_layout_fault(design), "");
}

TEST_F(PlaceRoute, AHandWrittenRouteIsTakenAndTheRestRoutesAroundIt)
{
    generate({.logic_cells = 200});
    ASSERT_EQ(fit(), "");
    const DEV_DIE_INFO& die = *device().get_die_info();
    CDB_ATOM_ITERM* input = find_general_connection(design, die);
    ASSERT_NE(input, nullptr);
    const std::vector<DEV_GLOBAL_ID> detour = find_detour(die, input);
    ASSERT_FALSE(detour.empty());
    ASSERT_NE(detour, route_of(input));

    std::string text = fmt::format("net \"{}\" hard\n", input->get_source()->get_string_hpath());
    for (const DEV_GLOBAL_ID gid : detour)
        text += rcf_line(die, gid);
    text += fmt::format("  dest \"{}\" {} {}\nend\n", input->get_my_node()->get_string_hpath(),
                        input->get_wysiwyg_port_name(), input->get_literal_index());
    RCF_INTERFACE_WRAPPER hand;
    ASSERT_TRUE(hand.read_text(text, "hand.rcf", false, false)) << hand.get_error();
    rules.constraints = &hand;
    ASSERT_EQ(route(), "");
    EXPECT_EQ(route_of(input), detour);
    EXPECT_EQ(test_find_layout_fault(design), "");
}

std::string rcf_net(const DEV_DIE_INFO& die, const CDB_ATOM_ITERM* input, const std::vector<DEV_GLOBAL_ID>& route,
                    const char* flags)
{
    std::string text = fmt::format("net \"{}\"{}\n", input->get_source()->get_string_hpath(), flags);
    for (const DEV_GLOBAL_ID gid : route)
        text += rcf_line(die, gid);
    return text + fmt::format("  dest \"{}\" {} {}\nend\n", input->get_my_node()->get_string_hpath(),
                              input->get_wysiwyg_port_name(), input->get_literal_index());
}

TEST_F(PlaceRoute, ARouteThatCannotBeKeptFailsWhenHardAndIsNamedWhenNot)
{
    generate({.logic_cells = 200});
    ASSERT_EQ(fit(), "");
    const DEV_DIE_INFO& die = *device().get_die_info();
    // Two nets that come into one block over row wires, where the first could take the other's input line.
    std::vector<const CDB_ATOM_ITERM*> arriving;
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source() && route_of(input).size() > 2 &&
                die.get_element_enum(route_of(input).rbegin()[1]) == DEV_ELEMENT_ROW_WIRE)
                arriving.push_back(input);
    const CDB_ATOM_ITERM *first = nullptr, *second = nullptr;
    for (const CDB_ATOM_ITERM* a : arriving)
        for (const CDB_ATOM_ITERM* b : arriving) {
            const std::span<const DEV_GLOBAL_ID> driven = die.get_fanouts(route_of(a).rbegin()[1]);
            const DDKN_ROUTE_ELEMENT &line_a = element(route_of(a).back()), &line_b = element(route_of(b).back());
            const bool share_the_block = line_a.get_x() == line_b.get_x() && line_a.get_y() == line_b.get_y();
            if (!second && share_the_block && a->get_source() != b->get_source() &&
                std::ranges::count(driven, route_of(b).back()))
                std::tie(first, second) = std::pair(a, b);
        }
    ASSERT_NE(second, nullptr);
    const std::vector<DEV_GLOBAL_ID> second_route = route_of(second); // the hard case leaves nothing routed
    std::vector<DEV_GLOBAL_ID> claiming = route_of(first);
    claiming.back() = second_route.back();
    const std::string net = second->get_source()->get_string_hpath();
    for (const char* flags : {" hard", ""}) {
        RCF_INTERFACE_WRAPPER set;
        ASSERT_TRUE(set.read_text(rcf_net(die, first, claiming, " hard"), "first.rcf", false, false))
            << set.get_error();
        RCF_INTERFACE_WRAPPER other;
        ASSERT_TRUE(other.read_text(rcf_net(die, second, second_route, flags), "second.rcf", false, false));
        set.merge(&other, nullptr);
        rules.constraints = &set;
        const std::string failure = route();
        if (*flags) {
            EXPECT_THAT(failure, AllOf(HasSubstr("net \"" + net + "\" (second.rcf:"),
                                       HasSubstr("taken by net \"" + first->get_source()->get_string_hpath())));
        } else {
            ASSERT_EQ(failure, "");
            EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr("net \"" + net + "\""), HasSubstr("routed afresh"))));
            // Both were given a route, and only the first kept it.
            EXPECT_THAT(constrained_inputs, testing::UnorderedElementsAre(first, second));
            EXPECT_THAT(kept_inputs, testing::UnorderedElementsAre(first));
            // Those told of the connections hear the same of every output with fan-outs, in the netlist's order.
            std::vector<FOUND_NET> expected;
            for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
                for (const CDB_ATOM_OTERM* output : atom->oterms()) {
                    if (!output->has_fanout())
                        continue;
                    FOUND_NET& net = expected.emplace_back(atom->get_id(), FOUND_NET::second_type{});
                    for (const CDB_ATOM_ITERM* input : output->fanouts())
                        net.second.emplace_back(input->get_my_node()->get_id(),
                                                input == first    ? PNR_CONSTRAINED_INPUTS::STATE::KEPT
                                                : input == second ? PNR_CONSTRAINED_INPUTS::STATE::UNKEPT
                                                                  : PNR_CONSTRAINED_INPUTS::STATE::UNCONSTRAINED);
                }
            EXPECT_EQ(found_nets, expected);
            EXPECT_EQ(route_of(first), claiming);
            EXPECT_EQ(test_find_layout_fault(design), "");
        }
    }
}

TEST_F(PlaceRoute, AStepThatTheStepBeforeDoesNotDriveIsNotTaken)
{
    generate({.logic_cells = 200});
    ASSERT_EQ(fit(), "");
    const DEV_DIE_INFO& die = *device().get_die_info();
    const auto [input, skipping] = find_route_skipping_a_wire(design, die);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(std::ranges::count(die.get_fanouts(skipping[0]), skipping[1]), 0);

    RCF_INTERFACE_WRAPPER set;
    ASSERT_TRUE(set.read_text(rcf_net(die, input, skipping, ""), "skip.rcf", false, false)) << set.get_error();
    rules.constraints = &set;
    ASSERT_EQ(route(), "");
    EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr(die.get_location_name(skipping[0]) + " does not drive"),
                                            HasSubstr("routed afresh"))));
    EXPECT_THAT(kept_inputs, testing::IsEmpty());
    EXPECT_EQ(test_find_layout_fault(design), "");
}

TEST_F(PlaceRoute, AConstraintOnAWireThatTheDeviceLacksFailsWithTheFileAndTheLine)
{
    generate({.logic_cells = 10});
    ASSERT_EQ(fit(), "");
    RCF_INTERFACE_WRAPPER set;
    // Read without a device, as a set that comes from elsewhere may have been.
    RCF_INTERFACE_SIGNAL_CONSTRAINT net("lut0");
    net.add_destination(
        RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::destination("lut1", "DATAA", 0),
        net.add_step({RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::element(DEV_ELEMENT_ROW_WIRE, 90, 1, -1, 0)}, -1));
    set.add_signal_constraint(net);
    rules.constraints = &set;
    EXPECT_THAT(route(), HasSubstr("net \"lut0\" names a wire that the device lacks: ROW_WIRE_X90_Y1_I0"));
    EXPECT_FALSE(design.routing()->has_nodes());
}

// The nets after a hard route that cannot be kept are still read for the wires that they name: a set that names one
// that the device lacks fails for that, as it would had the nets come the other way round.
TEST_F(PlaceRoute, AWireThatTheDeviceLacksIsToldAfterAHardRouteThatCannotBeKept)
{
    generate({.logic_cells = 200});
    ASSERT_EQ(fit(), "");
    RCF_INTERFACE_WRAPPER set;
    const auto [input, skipping] = find_route_skipping_a_wire(design, *device().get_die_info());
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(set.read_text(rcf_net(*device().get_die_info(), input, skipping, " hard"), "skip.rcf", false, false))
        << set.get_error();
    RCF_INTERFACE_SIGNAL_CONSTRAINT lacking("lut0");
    lacking.add_destination(
        RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::destination("lut1", "DATAA", 0),
        lacking.add_step({RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::element(DEV_ELEMENT_ROW_WIRE, 90, 1, -1, 0)}, -1));
    rules.constraints = &set;
    EXPECT_THAT(route(), HasSubstr("does not drive")); // the hard route alone
    set.add_signal_constraint(lacking);
    EXPECT_THAT(route(), AllOf(HasSubstr("net \"lut0\" names a wire that the device lacks"),
                               testing::Not(HasSubstr("does not drive"))));
}

TEST_F(PlaceRoute, AConfiningRegionKeepsItsNetsInside)
{
    generate({.logic_cells = 200, .registered_percent = 0});
    // Two LABs side by side, which their direct links join: every wire is longer than the region.
    const GEN_RECT area{5, 3, 2, 1};
    add_region({.name = "secured", .bounds = area}, 0, 29);
    ASSERT_EQ(place(), "");
    confine_routing(area, "secured", 29);
    ASSERT_EQ(route(), "");
    const DDKN_ROUTE_INFO& graph = *device().get_die_info()->get_ddkn_die_info()->get_route_info();
    int confined = 0;
    for (int cell = 1; cell < 30; ++cell)
        for (const CDB_ATOM_ITERM* input : design.find(fmt::format("lut{}", cell))->iterms())
            if (input->get_source() && rules.confining_region.at(input->get_source_node()->get_id()) == 0) {
                ++confined;
                for (const DEV_GLOBAL_ID gid : route_of(input))
                    EXPECT_TRUE(
                        area.contains(graph.get_route_element(gid)->get_x(), graph.get_route_element(gid)->get_y()));
            }
    EXPECT_GT(confined, 10);

    // Members in two corners of the region, which is then taken as one cell only.
    rules.confining_areas = {GEN_RECT{area.x, area.y, 1, 1}};
    EXPECT_THAT(route(), AllOf(HasSubstr("must stay within placement region \"secured\""), HasSubstr("node \"lut"),
                               HasSubstr("a larger region gives its nets more wires")));
}

// In a region of eight by eight cells an output of the larger part may find every wire of the directions that fit
// too long: the placer moves the region's blocks until each net inside reaches its destinations on the wires within.
class ConfiningRegions : public PlaceRoute, public testing::WithParamInterface<GEN_RECT> {};

TEST_P(ConfiningRegions, PlaceTheirBlocksWhereTheirNetsFindWiresInside)
{
    const GEN_RECT area = GetParam();
    generate({.logic_cells = 300, .inputs = 8}, "SR6KQ144I7");
    add_region({.name = "fenced", .bounds = area, .is_reserved = true, .confines_routing = true}, 0, 99);
    ASSERT_EQ(place(), "");
    confine_routing(area, "fenced", 99);
    EXPECT_EQ(route(), "");
}

INSTANTIATE_TEST_SUITE_P(PlaceRoute, ConfiningRegions,
                         testing::Values(GEN_RECT{1, 1, 8, 8}, GEN_RECT{16, 1, 8, 8}, GEN_RECT{10, 12, 8, 8}),
                         [](const testing::TestParamInfo<GEN_RECT>& info) {
                             return fmt::format("X{}_Y{}", info.param.x, info.param.y);
                         });

} // namespace
