// Derives the blocks and the routing graph of a die. The blocks come at once; the routing elements only when a question
// first concerns them, and the edges that leave an element only when its fan-outs are first asked for, since several
// tools never walk the graph and others walk only where a design lies. The fan-ins of a routing element can be found
// before that from the few cells whose edges can reach it.
//
// A signal leaves a site through an output buffer, travels on one-way row and column wires, and enters a cell on one of
// its input lines, each of which reaches every site there. A global signal runs from a clock buffer over its global
// line to one of the lines of a clock region, and from there to the clock line of the same number in every cell. The
// buffers of the clock block drive global lines, and so do those of a hard block that says of which kind. Hard blocks
// also have lines of fixed connections, which no input line enters, such as the clock lines that run from the output
// counters of a PLL block to a PHY clock buffer.
#include "platform/device/description/dev_description.h"

#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

struct HEADING {
    DEV_DIRECTION_ENUM direction;
    int dx;
    int dy;
};

// Counter-clockwise, so that a turn leads to the next or the previous one.
constexpr HEADING k_headings[] = {
    {DEV_DIRECTION_RIGHT, 1, 0}, {DEV_DIRECTION_UP, 0, 1}, {DEV_DIRECTION_LEFT, -1, 0}, {DEV_DIRECTION_DOWN, 0, -1}};
constexpr int k_num_headings = std::size(k_headings);

// How many switches each kind of connection has.
constexpr int k_lines_per_tap = 2;
constexpr int k_wires_per_turn = 1;
constexpr int k_wires_straight_on = 2;
constexpr int k_wires_per_output = 2; // in each direction
constexpr int k_direct_links = 1;     // to each neighbour in the row

// The fan-ins of a cell's routing cost about what dealing the edges of a few cells does: a design that uses more than
// one cell in so many gets the whole graph instead.
constexpr std::size_t k_cells_for_each_window = 8;
constexpr std::size_t k_clock_network = std::numeric_limits<std::size_t>::max(); // the window of its elements

// A cell's dealers: its wires of each heading, then its input lines.
constexpr int k_input_lines = k_num_headings;
constexpr int k_num_dealers = k_num_headings + 1;

int turned_left(int heading)
{
    return (heading + 1) % k_num_headings;
}

int turned_right(int heading)
{
    return (heading + k_num_headings - 1) % k_num_headings;
}

// Wires of the first kind can be left in every cell that they cover, the longer kinds only at their end.
int first_tap(bool is_first_kind, int length)
{
    return is_first_kind ? 1 : length;
}

// Deals out its elements in turn, so that all get the same number of drivers. Each round starts one further on:
// otherwise the same few tracks would only ever meet each other. The elements of a dealer are added one after the
// other, so they are a range of global ids, and dealing one reads no array.
class DEALER {
public:
    void add(DEV_GLOBAL_ID gid) { add(gid, 1); }
    // So many, from `first` on.
    void add(DEV_GLOBAL_ID first, int count)
    {
        if (m_size == 0)
            m_first = first;
        INTERNAL_ASSERT(first == m_first + m_size);
        m_size += count;
    }
    std::size_t size() const { return m_size; }
    DEV_GLOBAL_ID operator[](std::size_t position) const { return m_first + static_cast<DEV_GLOBAL_ID>(position); }
    // How many `deal` would append.
    std::size_t count_dealt(int count) const { return std::min<std::size_t>(count, m_size); }

    // Deals again from the start, as the first time.
    void restart() { m_round = m_in_round = 0; }
    // Moves on as if it had dealt so many elements more.
    void pass(std::uint64_t elements)
    {
        if (m_size == 0)
            return;
        const std::uint64_t dealt = std::uint64_t{m_round} * m_size + m_in_round + elements;
        m_in_round = static_cast<std::uint32_t>(dealt % m_size);
        m_round = static_cast<std::uint32_t>(dealt / m_size % m_size);
    }

    // Appends the next `count` elements, or all when there are fewer. The dealer's state is kept in locals meanwhile:
    // what is appended has the type of its members, which the compiler would otherwise read again after each.
    void deal(int count, GIDS& into)
    {
        const DEV_GLOBAL_ID first = m_first;
        const std::uint32_t size = m_size;
        std::uint32_t round = m_round, in_round = m_in_round;
        for (std::size_t i = count_dealt(count); i > 0; --i) {
            const std::uint32_t next = round + in_round;
            into.push_back(first + (next < size ? next : next - size));
            if (++in_round == size) {
                in_round = 0;
                round = round + 1 == size ? 0 : round + 1;
            }
        }
        m_round = round;
        m_in_round = in_round;
    }

private:
    DEV_GLOBAL_ID m_first = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_round = 0;    // how many rounds have been dealt, modulo their length
    std::uint32_t m_in_round = 0; // how many of this round
};

struct CELL {
    const DEV_BLOCK_DESCRIPTION* block = nullptr; // of the blocks whose origin is here
    std::vector<GIDS> sites;                      // of each block
    std::size_t planned_blocks = 0;               // how many blocks have their origin here
    GIDS blocks;      // each block itself: its own element, its lone site, or none (DEV_ILLEGAL_GLOBAL_ID)
    GIDS outputs;     // the output buffers of the sites, in turn
    GIDS local_lines; // one for each output buffer, where the block has them
    DEALER input_lines;
    std::array<DEALER, k_num_headings> wires;   // that are driven from here
    std::vector<GIDS> named_wires;              // the chains of the block, each in its order
    std::map<std::string, DEV_GLOBAL_ID> named; // the named sites and wires of a hard block

    DEALER& dealer(int number) { return number == k_input_lines ? input_lines : wires[number]; }
    void restart_dealers()
    {
        input_lines.restart();
        for (DEALER& heading : wires)
            heading.restart();
    }
};

// How many elements are dealt from each dealer of a cell.
using DEALT = std::array<std::uint64_t, k_num_dealers>;

// How many tracks of a cell's wires of one heading tap the cell so many steps ahead, and how many of those end there.
struct TAPPING {
    std::uint64_t tracks = 0;
    std::uint64_t ending = 0;
};

// How many sites of each kind a block has numbered so far. A block has few kinds, so a short list serves.
class SITE_NUMBERS {
public:
    void clear() { m_counts.clear(); }
    // The next number among the sites of that kind.
    int next(DEV_ELEMENT_ENUM element)
    {
        for (auto& [kind, count] : m_counts)
            if (kind == element)
                return count++;
        m_counts.emplace_back(element, 1);
        return 0;
    }

private:
    std::vector<std::pair<DEV_ELEMENT_ENUM, int>> m_counts;
};

// The sites of a block that each drive a global line of that kind.
struct GLOBAL_LINE_DRIVERS {
    DEV_ELEMENT_ENUM element;
    int x;
    int y;
    GIDS sites;
};

// A line of a clock region and the clock lines of the cells that it reaches.
struct REGION_LINE {
    DEV_GLOBAL_ID line;
    GIDS cell_lines;
};

// The edges into some elements, found together: by destination, and the sources of each by ascending global id.
class FANINS {
public:
    // An edge as one number, which orders the edges by destination and then by source.
    using EDGE = std::uint64_t;
    static EDGE edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) { return static_cast<EDGE>(to) << 32 | from; }

    // Sorts the edges.
    explicit FANINS(std::vector<EDGE>& edges)
    {
        std::ranges::sort(edges);
        m_destinations.reserve(edges.size());
        m_sources.reserve(edges.size());
        for (const EDGE edge : edges) {
            m_destinations.push_back(static_cast<DEV_GLOBAL_ID>(edge >> 32));
            m_sources.push_back(static_cast<DEV_GLOBAL_ID>(edge));
        }
    }

    std::span<const DEV_GLOBAL_ID> of(DEV_GLOBAL_ID gid) const
    {
        const auto [first, last] = std::ranges::equal_range(m_destinations, gid);
        return std::span(m_sources).subspan(first - m_destinations.begin(), last - first);
    }

private:
    std::vector<DEV_GLOBAL_ID> m_destinations; // ascending, one for each edge
    std::vector<DEV_GLOBAL_ID> m_sources;
};

// How many wires of each kind have their origin in each cell.
class WIRE_COUNTS {
public:
    WIRE_COUNTS(const std::vector<DEV_WIRE_DESCRIPTION>& kinds, std::size_t cells)
    {
        for (const DEV_WIRE_DESCRIPTION& kind : kinds)
            for (const DEV_ELEMENT_ENUM element : {kind.row_element, kind.column_element})
                if (std::ranges::find(m_elements, element) == m_elements.end())
                    m_elements.push_back(element);
        m_counts.resize(m_elements.size() * cells);
    }

    int& at(DEV_ELEMENT_ENUM element, std::size_t cell)
    {
        const auto kind = static_cast<std::size_t>(std::ranges::find(m_elements, element) - m_elements.begin());
        return m_counts[cell * m_elements.size() + kind];
    }

private:
    std::vector<DEV_ELEMENT_ENUM> m_elements;
    std::vector<int> m_counts;
};

class DIE_BUILDER : public DDKN_DEFERRED_ROUTING {
public:
    DIE_BUILDER(std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family, const DEV_DIE_DESCRIPTION& description,
                DDKN_DIE_INFO& die)
        : m_family_owner(std::move(family)), m_family(*m_family_owner), m_description(description), m_die(die),
          m_graph(*die.get_route_info()), m_nx(description.get_nx()), m_ny(description.get_ny()),
          m_cells(static_cast<std::size_t>(m_nx) * m_ny), m_wires_with_origin(description.wires, m_cells.size()),
          m_routing_kinds(find_routing_kinds()),
          m_reach(std::ranges::max(description.wires, {}, &DEV_WIRE_DESCRIPTION::length).length),
          m_tapping(count_tapping()), m_cell_has_fanouts(m_cells.size())
    {}

    // With the regions of the die, which do not depend on the routing elements. The die makes room for those now, so
    // that adding them later moves none of its elements.
    DEV_IO_RING add_blocks()
    {
        m_die.begin_bulk();
        const std::size_t blocks = plan_cells(), routing = count_route_elements();
        m_elements_to_come = m_die.get_num_global_ids() + blocks + routing;
        m_die.reserve_elements(m_elements_to_come - m_die.get_num_global_ids());
        add_core();
        const DEV_IO_RING ring = add_io_ring();
        add_block(m_family.clock_block, 0, 0);
        add_global_line_drivers(m_family.clock_block, 0, 0);
        add_placed_blocks();
        INTERNAL_ASSERT(static_cast<std::size_t>(m_die.get_num_global_ids()) + routing == m_elements_to_come);
        number_global_lines();
        add_clock_regions();
        add_power_tiles();
        m_die.end_bulk();
        return ring;
    }

    bool may_add(DEV_ELEMENT_ENUM element) const override
    {
        return element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX && m_routing_kinds[element];
    }

    void add_elements(DDKN_DIE_INFO&) override
    {
        m_die.begin_bulk();
        m_first_block_routing = next_gid();
        for_each_cell(&DIE_BUILDER::add_block_routing);
        m_first_clock_line = next_gid();
        add_clock_network();
        m_first_wire = next_gid();
        for_each_cell(&DIE_BUILDER::add_wires);
        m_end_of_routing = next_gid();
        m_die.end_bulk();
        // Callers may hold the elements that were there before.
        INTERNAL_ASSERT(static_cast<std::size_t>(m_die.get_num_global_ids()) <= m_elements_to_come);
    }

    // In the order in which the elements were added, so that each keeps its fan-outs in the same order. The wires and
    // the output buffers of the cells deal in one pass, unless some cells were asked for alone: one cell alone takes
    // much what it takes in that pass.
    void add_edges(DDKN_DIE_INFO&) override
    {
        add_fixed_edges();
        if (m_cells_dealt_alone > 0) {
            for (std::size_t index = 0; index < m_cells.size(); ++index)
                if (!m_cell_has_fanouts[index])
                    add_cell_fanouts(static_cast<int>(index / m_ny), static_cast<int>(index % m_ny));
            return;
        }
        // They have most of the edges: counting them first saves growing the graph.
        for (const bool counting : {true, false}) {
            m_counting = counting;
            for_each_cell(&DIE_BUILDER::connect_wires);
            for_each_cell(&DIE_BUILDER::connect_outputs);
            if (counting)
                m_graph.reserve_edges(m_edges_to_come);
        }
    }

    // Only the edges that leave the sites, the blocks' own lines and the clock network are of other graphs.
    void add_graph_edges(DDKN_DIE_INFO&) override
    {
        if (m_fixed_edges_added)
            return;
        add_fixed_edges();
        mark_fixed_sources();
    }

    // The edges of a wire or an output buffer come with those of its cell, the others' all together.
    bool add_fanouts(DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid) override
    {
        if (gid >= m_end_of_routing) { // added to the die later; its own edges would have added every edge first
            m_graph.mark_fanouts_added(gid, 1);
            return false;
        }
        if (const std::optional<std::size_t> cell = cell_dealing_from(gid)) {
            add_cell_fanouts(static_cast<int>(*cell / m_ny), static_cast<int>(*cell % m_ny));
        } else {
            add_graph_edges(die);
        }
        return m_fixed_edges_added && m_cells_dealt_alone == m_cells.size();
    }

    std::optional<std::span<const DEV_GLOBAL_ID>> find_fanins(DEV_GLOBAL_ID gid) override;
    bool finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const override;

private:
    // Cells are numbered in the order of for_each_cell.
    std::size_t cell_index(int x, int y) const { return static_cast<std::size_t>(x) * m_ny + y; }
    CELL& cell(int x, int y) { return m_cells[cell_index(x, y)]; }
    bool is_on_grid(int x, int y) const { return x >= 0 && x < m_nx && y >= 0 && y < m_ny; }
    // How many cells lie beyond (x, y) in that heading.
    int room_ahead(int x, int y, int heading) const
    {
        const HEADING& ahead = k_headings[heading];
        return ahead.dx > 0 ? m_nx - 1 - x : ahead.dx < 0 ? x : ahead.dy > 0 ? m_ny - 1 - y : y;
    }

    DEV_GLOBAL_ID next_gid() const { return static_cast<DEV_GLOBAL_ID>(m_die.get_num_global_ids()); }

    void for_each_cell(void (DIE_BUILDER::*step)(int, int))
    {
        for (int x = 0; x < m_nx; ++x)
            for (int y = 0; y < m_ny; ++y)
                (this->*step)(x, y);
    }

    std::vector<bool> find_routing_kinds() const;
    std::size_t plan_cells();
    void plan_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y);
    std::pair<int, int> io_cell(int side, int pad) const;
    void add_core();
    DEV_IO_RING add_io_ring();
    void add_placed_blocks();
    DEV_GLOBAL_ID add_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y, int number_in_cell = -1,
                            const std::string& role = {});
    void add_reaches(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites);
    void add_nested_sites(const DEV_SITE_DESCRIPTION& site, int x, int y, DEV_GLOBAL_ID parent, int& sub_location);
    // The block of that spec, or the next of the copies that the die has made.
    DEV_GLOBAL_ID new_block(const DDKN_BLOCK_SPEC& spec);
    void add_data(DEV_GLOBAL_ID gid, const DEV_DESCRIBED_DATA& data);
    void add_global_line_drivers(const DEV_BLOCK_DESCRIPTION& block, int x, int y);
    void add_named_wires(int x, int y);
    std::size_t count_route_elements();
    void add_block_routing(int x, int y);
    void add_outputs(int x, int y, const GIDS& sites, int z);
    void number_global_lines();
    std::vector<GEN_RECT> split_grid(int columns, int rows) const;
    void add_clock_regions();
    void add_power_tiles();
    void add_clock_network();
    void add_clock_region(int region);
    void add_wires(int x, int y);

    void add_fixed_edges();
    void mark_fixed_sources();
    void connect_block_routing(int x, int y);
    void connect_links(int x, int y, const GIDS& sites);
    void connect_named_wires(int x, int y);
    void connect_fixed_lines(const DEV_NAMED_WIRES& wires, const GIDS& chain, const GIDS& sites);
    GIDS edge_end(const CELL& block, const std::string& name) const;
    // From the element or elements `from` of one block, which the edge may name with its block before a slash.
    void connect_ends(const CELL& from_block, const CELL& to_block, const DEV_EXPLICIT_EDGE& edge,
                      const std::string& from);
    void connect_placed_blocks();
    GIDS sites_of_kind(const GIDS& sites, DEV_ELEMENT_ENUM element) const;
    void connect_clock_network();
    void connect_wires(int x, int y);
    void connect_outputs(int x, int y);
    // In the class, so that the counting pass, which calls it millions of times, need not call it.
    void deal(DEALER& dealer, int count)
    {
        if (m_counting)
            m_edges_to_come += dealer.count_dealt(count);
        else if (!m_window || is_in_window(dealer))
            dealer.deal(count, m_fanouts);
    }
    void add_fanouts_dealt(DEV_GLOBAL_ID from);
    void connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph = DDKN_GRAPH_TYPE::ALL);

    std::vector<TAPPING> count_tapping() const;
    const TAPPING& tapping(int room, int step) const
    {
        return m_tapping[std::min(room, m_reach) * (m_reach + 1) + step];
    }
    std::optional<std::size_t> cell_dealing_from(DEV_GLOBAL_ID gid) const;
    void add_cell_fanouts(int x, int y);
    std::uint64_t count_cell_fanouts();
    std::vector<std::pair<int, int>> cells_tapped_by(int x, int y) const;
    DEALT count_dealt_by_wires(int x, int y, std::size_t bound);
    DEALT count_dealt_to_outputs(int x, int y, std::size_t bound);
    void move_dealers_on(int x, int y, const DEALT& dealt);

    std::optional<std::size_t> window_of(DEV_GLOBAL_ID gid) const;
    std::size_t window_limit() const { return m_cells.size() / k_cells_for_each_window; }
    template <typename STEPS>
    FANINS collect_edges(STEPS steps);
    void connect_window(int x, int y);
    bool is_in_window(const DEALER& dealer) const;
    std::pair<int, int> taps_in_window(int x, int y, int heading) const;
    std::pair<int, int> cell_of_wire(const DDKN_ROUTE_ELEMENT& wire) const;

    std::shared_ptr<const DEV_FAMILY_DESCRIPTION> m_family_owner; // the cells point into its blocks
    const DEV_FAMILY_DESCRIPTION& m_family;
    const DEV_DIE_DESCRIPTION& m_description;
    DDKN_DIE_INFO& m_die;
    DDKN_ROUTE_INFO& m_graph;
    int m_nx;
    int m_ny;
    std::vector<CELL> m_cells;
    SITE_NUMBERS m_site_numbers; // of the block being added
    // While the block being added is a copy: the global id of its next element.
    DEV_GLOBAL_ID m_copied_gid = DEV_ILLEGAL_GLOBAL_ID;
    WIRE_COUNTS m_wires_with_origin;
    std::vector<bool> m_routing_kinds;                      // by element: the kinds that the routing elements may be of
    std::vector<GLOBAL_LINE_DRIVERS> m_global_line_drivers; // the clock block's first, then the hard blocks'
    GIDS m_line_drivers;                                    // the site that drives each global line
    GIDS m_global_lines;
    std::vector<GEN_RECT> m_clock_regions;
    std::vector<REGION_LINE> m_region_lines;
    GIDS m_fanouts; // of the element being connected
    bool m_counting = false;
    std::size_t m_elements_to_come = 0;     // that the die has made room for
    std::size_t m_planned_line_drivers = 0; // the sites of the blocks that drive global lines, one line each
    std::size_t m_edges_to_come = 0;        // what the edge store will need, as far as counted

    // The elements of add_elements come in three ranges: those of the blocks, cell by cell; the clock network; the
    // wires, cell by cell.
    DEV_GLOBAL_ID m_first_block_routing = 0;
    DEV_GLOBAL_ID m_first_clock_line = 0;
    DEV_GLOBAL_ID m_first_wire = 0;
    DEV_GLOBAL_ID m_end_of_routing = 0;

    // The edges that come before those of the wires and output buffers, and the cells whose wires and output buffers
    // have theirs.
    int m_reach;                    // the most cells that a wire covers
    std::vector<TAPPING> m_tapping; // by the room ahead, up to m_reach, and the step
    bool m_fixed_edges_added = false;
    std::vector<bool> m_cell_has_fanouts;
    std::size_t m_cells_dealt_alone = 0;
    // While edges are collected rather than added, and then the cell whose dealers alone deal.
    bool m_collecting = false;
    const CELL* m_window = nullptr;
    std::vector<FANINS::EDGE> m_collected;
    std::unordered_map<std::size_t, FANINS> m_fanins_of_cell; // of the routing of the blocks and the wires in each cell
    std::optional<FANINS> m_clock_fanins;
};

// Every kind that the steps of add_elements may add, in a block of the family or on the die.
std::vector<bool> DIE_BUILDER::find_routing_kinds() const
{
    std::vector<bool> kinds(DEV_ELEMENT_MAX);
    for (const DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_BLOCK_INPUT_LINE, DEV_ELEMENT_BLOCK_CONTROL_LINE, DEV_ELEMENT_LOCAL_LINE, DEV_ELEMENT_ROW_CLOCK})
        kinds[element] = true;
    const auto add_kinds_of = [&](const DEV_BLOCK_DESCRIPTION& block) {
        for (const DEV_ELEMENT_ENUM element : {block.output_element, block.clock_element, block.global_line})
            if (element != DEV_ELEMENT_INVALID)
                kinds[element] = true;
        for (const DEV_NAMED_WIRES& wires : block.named_wires)
            kinds[wires.element] = true;
    };
    for (const auto& [_, block] : m_family.core_blocks)
        add_kinds_of(block);
    for (const auto& [_, block] : m_family.hard_blocks)
        add_kinds_of(block);
    add_kinds_of(m_family.io_block);
    add_kinds_of(m_family.clock_block);
    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires)
        kinds[kind.row_element] = kinds[kind.column_element] = true;
    return kinds;
}

// The elements of a block: its own, its sites and theirs.
std::size_t count_elements(const DEV_BLOCK_DESCRIPTION& block)
{
    const auto count_sites = [](const auto& count_sites,
                                const std::vector<DEV_SITE_DESCRIPTION>& sites) -> std::size_t {
        std::size_t count = sites.size();
        for (const DEV_SITE_DESCRIPTION& site : sites)
            count += count_sites(count_sites, site.sites);
        return count;
    };
    return (block.element != DEV_ELEMENT_INVALID ? 1 : 0) + count_sites(count_sites, block.sites);
}

// The block of each cell and how many there are, before they are added, so that the die can make room at once for
// all its elements, the routing's too: the blocks are added as add_blocks does, the routing as count_route_elements
// counts it. The elements of the blocks.
std::size_t DIE_BUILDER::plan_cells()
{
    std::size_t elements = 0;
    const auto plan = [&](const DEV_BLOCK_DESCRIPTION& block, int x, int y) {
        plan_block(block, x, y);
        elements += count_elements(block);
    };
    for (int x = 1; x < m_nx - 1; ++x)
        if (const auto core = m_family.core_blocks.find(m_description.columns[x - 1]);
            core != m_family.core_blocks.end())
            for (int y = 1; y + core->second.height < m_ny; y += core->second.height)
                plan(core->second, x, y);
    for (int side = 0; side < DEV_NUM_SIDES; ++side) {
        for (int pad = 0; pad < m_description.get_pad_count(side); ++pad) {
            const auto [x, y] = io_cell(side, pad);
            plan(m_family.io_block, x, y);
        }
    }
    plan(m_family.clock_block, 0, 0);
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks)
        plan(*placed.block, placed.x, placed.y);
    return elements;
}

void DIE_BUILDER::plan_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y)
{
    cell(x, y).block = &block;
    ++cell(x, y).planned_blocks;
    if (block.global_line != DEV_ELEMENT_INVALID)
        m_planned_line_drivers += block.sites.size();
}

// Each core block but the first of its kind is a copy of the first, which is quicker than adding it anew: the core is
// most of a die's blocks.
void DIE_BUILDER::add_core()
{
    struct FIRST_BLOCK {
        DEV_GLOBAL_ID gid; // of its first element
        int count;         // of its elements
        int x;
        int y;
    };
    std::map<const DEV_BLOCK_DESCRIPTION*, FIRST_BLOCK> first_of_kind;
    for (int x = 1; x < m_nx - 1; ++x) {
        const auto core = m_family.core_blocks.find(m_description.columns[x - 1]);
        if (core == m_family.core_blocks.end())
            continue; // a column of hard blocks
        const DEV_BLOCK_DESCRIPTION& block = core->second;
        for (int y = 1; y + block.height < m_ny; y += block.height) {
            const auto first = first_of_kind.find(&block);
            if (first == first_of_kind.end()) {
                const DEV_GLOBAL_ID gid = next_gid();
                add_block(block, x, y);
                first_of_kind.emplace(&block, FIRST_BLOCK{gid, static_cast<int>(next_gid() - gid), x, y});
                continue;
            }
            const FIRST_BLOCK& model = first->second;
            m_copied_gid = m_die.repeat_blocks(model.gid, model.count, x - model.x, y - model.y);
            add_block(block, x, y);
            INTERNAL_ASSERT(m_copied_gid == next_gid());
            m_copied_gid = DEV_ILLEGAL_GLOBAL_ID;
        }
    }
}

DEV_GLOBAL_ID DIE_BUILDER::new_block(const DDKN_BLOCK_SPEC& spec)
{
    return m_copied_gid != DEV_ILLEGAL_GLOBAL_ID ? m_copied_gid++ : m_die.add_block(spec);
}

void DIE_BUILDER::add_placed_blocks()
{
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks) {
        DEV_GLOBAL_ID gid = add_block(*placed.block, placed.x, placed.y, -1, placed.role);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) // a block of a single site, which stands alone
            gid = cell(placed.x, placed.y).sites.back().front();
        add_data(gid, placed.block->data);
        add_data(gid, placed.data);
        if (!placed.name.empty())
            m_die.set_element_name(gid, placed.name);
        add_global_line_drivers(*placed.block, placed.x, placed.y);
    }
    for (const auto& [name, block] : m_family.hard_blocks)
        if (block.quad_size > 0)
            m_die.add_quads(block.element, block.quad_size);
}

// The sites of the block that was last added at (x, y).
void DIE_BUILDER::add_global_line_drivers(const DEV_BLOCK_DESCRIPTION& block, int x, int y)
{
    if (block.global_line != DEV_ELEMENT_INVALID)
        m_global_line_drivers.push_back({block.global_line, x, y, cell(x, y).sites.back()});
}

void DIE_BUILDER::add_data(DEV_GLOBAL_ID gid, const DEV_DESCRIBED_DATA& data)
{
    if (data.empty()) // as for most sites
        return;
    for (const DEV_DESCRIBED_DATUM& datum : data) {
        DEV_GID_DATA& record = m_die.edit_data(gid);
        switch (datum.kind) {
        case DEV_DESCRIBED_DATUM::BOOL:
            record.set_bool_data(static_cast<DEV_DIE_INFO_BOOL_DATA_ENUM>(datum.id), datum.number != 0);
            break;
        case DEV_DESCRIBED_DATUM::INT:
            record.set_int_data(static_cast<DEV_DIE_INFO_INT_DATA_ENUM>(datum.id), datum.number);
            break;
        case DEV_DESCRIBED_DATUM::STRING:
            record.set_string_data(static_cast<DEV_DIE_INFO_STRING_DATA_ENUM>(datum.id), datum.text);
            break;
        }
    }
}

DEV_IO_RING DIE_BUILDER::add_io_ring()
{
    DEV_IO_RING ring;
    for (int side = 0; side < DEV_NUM_SIDES; ++side) {
        for (int pad = 0; pad < m_description.get_pad_count(side); ++pad) {
            const auto [x, y] = io_cell(side, pad);
            ring[side].push_back(add_block(m_family.io_block, x, y, pad % DEV_IOS_PER_CELL));
        }
    }
    return ring;
}

// Each side's pads are numbered from one corner to the next, counter-clockwise, so many to a cell.
std::pair<int, int> DIE_BUILDER::io_cell(int side, int pad) const
{
    const struct {
        int x, y, dx, dy;
    } walks[DEV_NUM_SIDES] = {{0, m_ny - 2, 0, -1}, {1, 0, 1, 0}, {m_nx - 1, 1, 0, 1}, {m_nx - 2, m_ny - 1, -1, 0}};
    const auto [x, y, dx, dy] = walks[side];
    const int step = pad / DEV_IOS_PER_CELL;
    return {x + step * dx, y + step * dy};
}

// In a cell with several blocks, z is the block's number; elsewhere it is the site's number among its like. The role
// is the block's sub-block name, or that of its site when it has no element of its own.
DEV_GLOBAL_ID DIE_BUILDER::add_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y, int number_in_cell,
                                     const std::string& role)
{
    const bool shares_cell = number_in_cell >= 0;
    int sub_location = shares_cell ? number_in_cell * static_cast<int>(block.sites.size()) : 0;
    DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
    if (block.element != DEV_ELEMENT_INVALID)
        parent = new_block({.element = block.element,
                            .x = x,
                            .y = y,
                            .sub_location = shares_cell ? sub_location : -1,
                            .height = block.height,
                            .z = std::max(number_in_cell, 0),
                            .name = role});

    cell(x, y).block = &block;
    GIDS& sites = cell(x, y).sites.emplace_back();
    sites.reserve(block.sites.size());
    m_site_numbers.clear();
    for (const DEV_SITE_DESCRIPTION& site : block.sites) {
        const int number_among_like = m_site_numbers.next(site.element);
        sites.push_back(new_block({.element = site.element,
                                   .x = x,
                                   .y = y + site.row,
                                   .sub_location = sub_location++,
                                   .parent = parent,
                                   .mode = site.mode,
                                   .height = parent == DEV_ILLEGAL_GLOBAL_ID ? block.height : 1,
                                   .z = shares_cell ? number_in_cell : number_among_like,
                                   .name = parent == DEV_ILLEGAL_GLOBAL_ID && site.name.empty() ? role : site.name}));
        add_data(sites.back(), site.data);
        for (const DB_INPUT_PORT_TYPE input : site.fixed_inputs)
            m_die.get_place_info()->add_fixed_input(sites.back(), input);
        for (const DB_INPUT_PORT_TYPE input : site.fixed_or_routed_inputs)
            m_die.get_place_info()->add_fixed_input(sites.back(), input, /*alone=*/false);
        if (!site.name.empty())
            cell(x, y).named.try_emplace(site.name, sites.back());
        add_nested_sites(site, x, y, sites.back(), sub_location);
    }
    add_reaches(block, sites);
    cell(x, y).blocks.push_back(parent != DEV_ILLEGAL_GLOBAL_ID ? parent
                                : sites.size() == 1             ? sites.front()
                                                                : DEV_ILLEGAL_GLOBAL_ID);
    return parent;
}

void DIE_BUILDER::add_reaches(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites)
{
    for (std::size_t from = 0; from < block.sites.size(); ++from) {
        const std::optional<DEV_SITE_REACH>& reach = block.sites[from].reaches;
        if (!reach)
            continue;
        int number_among_like = 0;
        for (std::size_t to = 0; to < block.sites.size(); ++to) {
            if (block.sites[to].element != reach->element)
                continue;
            if (number_among_like >= reach->first && number_among_like <= reach->last)
                m_die.get_place_info()->add_reach(sites[from], {.to = sites[to], .input = reach->input});
            ++number_among_like;
        }
    }
}

// Nested sites are numbered among their like in the whole block, so that each kind keeps one z for each place.
void DIE_BUILDER::add_nested_sites(const DEV_SITE_DESCRIPTION& site, int x, int y, DEV_GLOBAL_ID parent,
                                   int& sub_location)
{
    for (const DEV_SITE_DESCRIPTION& inner : site.sites) {
        const DEV_GLOBAL_ID gid = new_block({.element = inner.element,
                                             .x = x,
                                             .y = y + inner.row,
                                             .sub_location = sub_location++,
                                             .parent = parent,
                                             .mode = inner.mode,
                                             .z = m_site_numbers.next(inner.element),
                                             .name = inner.name});
        add_data(gid, inner.data);
        if (!inner.name.empty())
            cell(x, y).named.try_emplace(inner.name, gid);
        add_nested_sites(inner, x, y, gid, sub_location);
    }
}

// What the steps below will add, so that the die can make room for them at once; of the cells as plan_cells found them.
std::size_t DIE_BUILDER::count_route_elements()
{
    std::size_t lines = 0, clocked_cells = 0, wires = 0;
    for (int x = 0; x < m_nx; ++x) {
        for (int y = 0; y < m_ny; ++y) {
            if (const DEV_BLOCK_DESCRIPTION* block = cell(x, y).block) {
                int outputs = 0;
                for (const DEV_SITE_DESCRIPTION& site : block->sites)
                    outputs += site.outputs * (block->has_local_lines ? 2 : 1);
                lines += block->input_lines + block->control_lines + cell(x, y).planned_blocks * outputs;
                for (const DEV_NAMED_WIRES& wires : block->named_wires)
                    lines += wires.count;
                clocked_cells += block->clock_element != DEV_ELEMENT_INVALID;
            }
            for (int heading = 0; heading < k_num_headings; ++heading)
                if (room_ahead(x, y, heading) > 0)
                    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires)
                        wires += kind.count;
        }
    }
    const std::size_t regions = m_description.clock_region_columns * m_description.clock_region_rows;
    std::size_t clock_lines = m_family.clock_capacity * (regions + clocked_cells);
    clock_lines += m_planned_line_drivers;
    return lines + clock_lines + wires;
}

void DIE_BUILDER::add_block_routing(int x, int y)
{
    CELL& here = cell(x, y);
    if (!here.block)
        return;
    if (const int lines = here.block->input_lines; lines > 0)
        here.input_lines.add(m_die.add_route_elements({DEV_ELEMENT_BLOCK_INPUT_LINE, x, y, -1, 0}, lines), lines);
    if (const int lines = here.block->control_lines; lines > 0)
        m_die.add_route_elements({DEV_ELEMENT_BLOCK_CONTROL_LINE, x, y, -1, 0}, lines);
    // Most cells have so many outputs that their lists would grow several times.
    std::size_t outputs = 0;
    for (const GIDS& sites : here.sites)
        for (std::size_t site = 0; site < sites.size(); ++site)
            outputs += here.block->sites[site].outputs;
    here.outputs.reserve(outputs);
    if (here.block->has_local_lines)
        here.local_lines.reserve(outputs);
    for (int block = 0; block < std::ssize(here.sites); ++block)
        add_outputs(x, y, here.sites[block], here.sites.size() > 1 ? block : -1);
    add_named_wires(x, y);
}

// The wires of one kind are numbered on over the chains of the cell.
void DIE_BUILDER::add_named_wires(int x, int y)
{
    CELL& here = cell(x, y);
    std::map<DEV_ELEMENT_ENUM, int> numbers;
    for (const DEV_NAMED_WIRES& wires : here.block->named_wires) {
        GIDS& chain = here.named_wires.emplace_back();
        int& number = numbers[wires.element];
        for (int index = 0; index < wires.count; ++index) {
            const DEV_GLOBAL_ID gid = m_die.add_route_element({wires.element, x, y, -1, number++});
            const std::string port = fmt::format("{}[{}]", wires.name, index);
            m_die.set_element_name(gid, fmt::format("{}_X{}_Y{}", port, x, y));
            // The wires are ports of the block, which can then be asked for them by name.
            m_graph.add_blc_identifier(gid, {.block_element = here.block->element,
                                             .block_name = wires.name,
                                             .port = port,
                                             .block = here.blocks.back()});
            here.named.try_emplace(port, gid);
            chain.push_back(gid);
            if (wires.is_select)
                m_graph.add_clock_input_select(sites_of_kind(here.sites.front(), wires.drives).front(), gid);
        }
    }
}

void DIE_BUILDER::add_outputs(int x, int y, const GIDS& sites, int z)
{
    CELL& here = cell(x, y);
    int index = 0;
    for (std::size_t site = 0; site < sites.size(); ++site) {
        for (int output = 0; output < here.block->sites[site].outputs; ++output, ++index) {
            here.outputs.push_back(m_die.add_route_element({here.block->output_element, x, y, z, index}));
            if (here.block->has_local_lines)
                here.local_lines.push_back(m_die.add_route_element({DEV_ELEMENT_LOCAL_LINE, x, y, z, index}));
        }
    }
}

// The global lines are numbered over the die, and each lies where the block of its buffer does.
void DIE_BUILDER::number_global_lines()
{
    for (const GLOBAL_LINE_DRIVERS& drivers : m_global_line_drivers) {
        for (const DEV_GLOBAL_ID buffer : drivers.sites) {
            const int number = static_cast<int>(m_line_drivers.size());
            m_die.edit_data(buffer).set_int_data(DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER, number);
            m_line_drivers.push_back(buffer);
        }
    }
}

// Equal rectangles that cover the whole grid, column by column from the bottom of each.
std::vector<GEN_RECT> DIE_BUILDER::split_grid(int columns, int rows) const
{
    std::vector<GEN_RECT> parts;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            parts.push_back(GEN_RECT::from_corners(column * m_nx / columns, row * m_ny / rows,
                                                   (column + 1) * m_nx / columns - 1, (row + 1) * m_ny / rows - 1));
    return parts;
}

void DIE_BUILDER::add_clock_regions()
{
    m_clock_regions = split_grid(m_description.clock_region_columns, m_description.clock_region_rows);
    for (const GEN_RECT& bounds : m_clock_regions)
        m_die.get_place_info()->get_clock_region_info()->add_clock_region(DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS,
                                                                          bounds, m_family.clock_capacity);
}

// The tiles are numbered in the order of split_grid.
void DIE_BUILDER::add_power_tiles()
{
    DDKN_BACK_BIAS_REGION_INFO* tiles = m_die.get_place_info()->get_back_bias_region_info();
    for (const GEN_RECT& bounds : split_grid(m_description.power_tile_columns, m_description.power_tile_rows))
        tiles->add_tile(bounds);
}

void DIE_BUILDER::add_clock_network()
{
    for (const auto& [element, x, y, sites] : m_global_line_drivers)
        for ([[maybe_unused]] const DEV_GLOBAL_ID buffer : sites)
            m_global_lines.push_back(
                m_die.add_route_element({element, x, y, -1, static_cast<int>(m_global_lines.size())}));
    for (std::size_t region = 0; region < m_clock_regions.size(); ++region)
        add_clock_region(static_cast<int>(region));
}

void DIE_BUILDER::add_clock_region(int region)
{
    const GEN_RECT bounds = m_clock_regions[region];
    for (int number = 0; number < m_family.clock_capacity; ++number) {
        REGION_LINE& region_line = m_region_lines.emplace_back(m_die.add_route_element(
            {DEV_ELEMENT_ROW_CLOCK, bounds.x, bounds.y, -1, number, DEV_DIRECTION_RIGHT, bounds.width}));
        for (int x = bounds.x; x <= bounds.xmax(); ++x) {
            for (int y = bounds.y; y <= bounds.ymax(); ++y) {
                const DEV_BLOCK_DESCRIPTION* block = cell(x, y).block;
                if (block && block->clock_element != DEV_ELEMENT_INVALID)
                    region_line.cell_lines.push_back(m_die.add_route_element({block->clock_element, x, y, -1, number}));
            }
        }
    }
}

// A wire covers the cells after the one that drives it, and its origin is the lowest of them.
void DIE_BUILDER::add_wires(int x, int y)
{
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const auto [direction, dx, dy] = k_headings[heading];
        const int room = room_ahead(x, y, heading);
        if (room == 0)
            continue;
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            const int length = std::min(kind.length, room);
            const DEV_ELEMENT_ENUM element = dx != 0 ? kind.row_element : kind.column_element;
            const int origin_x = std::min(x + dx, x + dx * length), origin_y = std::min(y + dy, y + dy * length);
            int& index = m_wires_with_origin.at(element, origin_x * m_ny + origin_y);
            if (kind.count == 0)
                continue;
            cell(x, y).wires[heading].add(
                m_die.add_route_elements({element, origin_x, origin_y, -1, index, direction, length}, kind.count),
                kind.count);
            index += kind.count;
        }
    }
}

// A site drives its output buffers and local lines; the negative pad of a pair serves the buffers of the positive one
// as well.
void DIE_BUILDER::connect_block_routing(int x, int y)
{
    CELL& here = cell(x, y);
    if (!here.block)
        return;
    std::size_t output = 0;
    for (const GIDS& sites : here.sites) {
        for (std::size_t site = 0; site < sites.size(); ++site) {
            for (int n = 0; n < here.block->sites[site].outputs; ++n, ++output) {
                connect(sites[site], here.outputs[output]);
                if (here.block->has_local_lines)
                    connect(sites[site], here.local_lines[output]);
            }
        }
        connect_links(x, y, sites);
    }
    connect_named_wires(x, y);
    if (here.block == &m_family.io_block) {
        const DEV_GLOBAL_ID negative_pad = here.sites[1].front();
        for (const DEV_GLOBAL_ID buffer : sites_of_kind(here.sites[0], DEV_ELEMENT_IO_INPUT_BUFFER))
            connect(negative_pad, buffer);
        for (const DEV_GLOBAL_ID buffer : sites_of_kind(here.sites[0], DEV_ELEMENT_IO_OUTPUT_BUFFER))
            connect(buffer, negative_pad);
    }
}

void DIE_BUILDER::connect_links(int x, int y, const GIDS& sites)
{
    const DEV_BLOCK_DESCRIPTION& block = *cell(x, y).block;
    for (const auto& [from, to] : block.links) {
        const GIDS sources = sites_of_kind(sites, from), destinations = sites_of_kind(sites, to);
        for (std::size_t i = 0; i < std::min(sources.size(), destinations.size()); ++i)
            connect(sources[i], destinations[i]);
    }

    const auto chained = std::ranges::find(block.sites, true, &DEV_SITE_DESCRIPTION::is_chained);
    if (chained == block.sites.end())
        return;
    GIDS chain = sites_of_kind(sites, chained->element);
    if (y > 0 && cell(x, y - 1).block == &block)
        chain.push_back(sites_of_kind(cell(x, y - 1).sites.front(), chained->element).front());
    for (std::size_t i = 1; i < chain.size(); ++i)
        connect(chain[i - 1], chain[i]);
}

// The input lines of the cell enter each chain, whose last element drives its site. The lines are dealt among the
// inputs of a select instead, each of which drives the site.
void DIE_BUILDER::connect_named_wires(int x, int y)
{
    CELL& here = cell(x, y);
    for (std::size_t kind = 0; kind < here.named_wires.size(); ++kind) {
        const DEV_NAMED_WIRES& wires = here.block->named_wires[kind];
        const GIDS& chain = here.named_wires[kind];
        if (wires.drives == DEV_ELEMENT_INVALID) {
            connect_fixed_lines(wires, chain, here.sites.front());
            continue;
        }
        const DEV_GLOBAL_ID site = sites_of_kind(here.sites.front(), wires.drives).front();
        const DEALER& lines = cell(x, y).input_lines;
        if (wires.is_select) {
            for (std::size_t line = 0; line < lines.size(); ++line)
                connect(lines[line], chain[line % chain.size()]);
            for (const DEV_GLOBAL_ID input : chain)
                connect(input, site);
            continue;
        }
        for (std::size_t line = 0; line < lines.size(); ++line)
            connect(lines[line], chain.front());
        for (std::size_t i = 1; i < chain.size(); ++i)
            connect(chain[i - 1], chain[i]);
        connect(chain.back(), site);
    }
    for (const DEV_EXPLICIT_EDGE& edge : here.block->edges)
        connect_ends(here, here, edge, edge.from);
}

// The n-th site of the kind drives the n-th wire.
void DIE_BUILDER::connect_fixed_lines(const DEV_NAMED_WIRES& wires, const GIDS& chain, const GIDS& sites)
{
    if (wires.driven_by == DEV_ELEMENT_INVALID)
        return;
    const GIDS drivers = sites_of_kind(sites, wires.driven_by);
    for (std::size_t n = 0; n < chain.size(); ++n)
        connect(drivers[n], chain[n], DDKN_GRAPH_TYPE::FCD);
}

// The elements of a cell's block that an edge names: a site's role or a wire's port, or each wire of a named chain.
GIDS DIE_BUILDER::edge_end(const CELL& block, const std::string& name) const
{
    if (const auto named = block.named.find(name); named != block.named.end())
        return {named->second};
    const auto wires = std::ranges::find(block.block->named_wires, name, &DEV_NAMED_WIRES::name);
    INTERNAL_ASSERT(wires != block.block->named_wires.end());
    return block.named_wires[wires - block.block->named_wires.begin()];
}

void DIE_BUILDER::connect_ends(const CELL& from_block, const CELL& to_block, const DEV_EXPLICIT_EDGE& edge,
                               const std::string& from)
{
    const GIDS sources = edge_end(from_block, from), destinations = edge_end(to_block, edge.to);
    if (edge.is_pairwise) {
        for (std::size_t n = 0; n < sources.size(); ++n)
            connect(sources[n], destinations[n], edge.graph);
        return;
    }
    for (const DEV_GLOBAL_ID source : sources)
        for (const DEV_GLOBAL_ID destination : destinations)
            connect(source, destination, edge.graph);
}

// The edges of placed blocks, some of which come from another placed block, which they name before a slash.
void DIE_BUILDER::connect_placed_blocks()
{
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks) {
        for (const DEV_EXPLICIT_EDGE& edge : placed.edges) {
            const std::size_t slash = edge.from.find('/');
            const DEV_PLACED_BLOCK* source = &placed;
            if (slash != std::string::npos)
                source = &*std::ranges::find(m_description.placed_blocks, std::string_view(edge.from).substr(0, slash),
                                             &DEV_PLACED_BLOCK::name);
            const std::string from = slash == std::string::npos ? edge.from : edge.from.substr(slash + 1);
            connect_ends(cell(source->x, source->y), cell(placed.x, placed.y), edge, from);
        }
    }
}

GIDS DIE_BUILDER::sites_of_kind(const GIDS& sites, DEV_ELEMENT_ENUM element) const
{
    GIDS found;
    for (const DEV_GLOBAL_ID site : sites)
        if (m_die.get_element_enum(site) == element)
            found.push_back(site);
    return found;
}

// A clock buffer drives its global line, which reaches every region; a region's line reaches its cells.
void DIE_BUILDER::connect_clock_network()
{
    for (std::size_t number = 0; number < m_global_lines.size(); ++number)
        connect(m_line_drivers[number], m_global_lines[number]);
    for (const REGION_LINE& region_line : m_region_lines) {
        for (const DEV_GLOBAL_ID global_line : m_global_lines)
            connect(global_line, region_line.line);
        for (const DEV_GLOBAL_ID cell_line : region_line.cell_lines)
            connect(region_line.line, cell_line);
    }
}
void DIE_BUILDER::connect_wires(int x, int y)
{
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const auto [first_tap, last_tap] = taps_in_window(x, y, heading);
        if (first_tap > last_tap)
            continue;
        const DEALER& wires = cell(x, y).wires[heading];
        for (int track = 0; track < std::ssize(wires); ++track) {
            const DEV_GLOBAL_ID wire = wires[track];
            const int length = m_graph.get_route_element(wire)->get_length();
            const int first_step = std::max(::first_tap(track < m_description.wires.front().count, length), first_tap);
            for (int step = first_step; step <= std::min(length, last_tap); ++step) {
                CELL& tap = cell(x + step * k_headings[heading].dx, y + step * k_headings[heading].dy);
                deal(tap.input_lines, k_lines_per_tap);
                deal(tap.wires[turned_left(heading)], k_wires_per_turn);
                deal(tap.wires[turned_right(heading)], k_wires_per_turn);
                if (step == length)
                    deal(tap.wires[heading], k_wires_straight_on);
            }
            add_fanouts_dealt(wire);
        }
    }
}

void DIE_BUILDER::connect_outputs(int x, int y)
{
    for (const DEV_GLOBAL_ID output : cell(x, y).outputs) {
        for (DEALER& wires : cell(x, y).wires)
            deal(wires, k_wires_per_output);
        for (const int neighbour : {x - 1, x + 1})
            if (is_on_grid(neighbour, y))
                deal(cell(neighbour, y).input_lines, k_direct_links);
        add_fanouts_dealt(output);
    }
}

// Fan-outs that `from` has already move along with the new ones.
void DIE_BUILDER::add_fanouts_dealt(DEV_GLOBAL_ID from)
{
    if (m_counting) {
        m_edges_to_come += m_graph.get_fanouts(from).size();
        return;
    }
    if (m_collecting) {
        for (const DEV_GLOBAL_ID to : m_fanouts)
            m_collected.push_back(FANINS::edge(from, to));
    } else {
        m_graph.add_edges(from, m_fanouts);
    }
    m_fanouts.clear();
}

void DIE_BUILDER::connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph)
{
    if (m_collecting)
        m_collected.push_back(FANINS::edge(from, to));
    else
        m_graph.add_edge(from, to, graph);
}

// The edges that leave the sites, the blocks' own lines and the clock network.
void DIE_BUILDER::add_fixed_edges()
{
    if (m_fixed_edges_added)
        return;
    m_fixed_edges_added = true;
    for_each_cell(&DIE_BUILDER::connect_block_routing);
    connect_placed_blocks();
    connect_clock_network();
}

// Every element before the wires has its fan-outs once the fixed edges are there, but the output buffers, whose edges
// come with their cell's wires. The output buffers were added cell by cell, in the order of for_each_cell.
void DIE_BUILDER::mark_fixed_sources()
{
    DEV_GLOBAL_ID next = 0;
    for (const CELL& each : m_cells) {
        for (const DEV_GLOBAL_ID output : each.outputs) {
            m_graph.mark_fanouts_added(next, output - next);
            next = output + 1;
        }
    }
    m_graph.mark_fanouts_added(next, m_first_wire - next);
}

// The cell whose wires or output buffers include the element; nothing for any other element.
std::optional<std::size_t> DIE_BUILDER::cell_dealing_from(DEV_GLOBAL_ID gid) const
{
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    if (gid >= m_first_wire) {
        const auto [x, y] = cell_of_wire(element);
        return cell_index(x, y);
    }
    if (gid < m_first_block_routing || gid >= m_first_clock_line)
        return std::nullopt;
    const std::size_t index = cell_index(element.get_x(), element.get_y());
    return std::ranges::binary_search(m_cells[index].outputs, gid) ? std::optional(index) : std::nullopt;
}

// By the room that a heading leaves, where any room beyond the longest wire is as much as that, and by the step ahead.
std::vector<TAPPING> DIE_BUILDER::count_tapping() const
{
    std::vector<TAPPING> counts(static_cast<std::size_t>(m_reach + 1) * (m_reach + 1));
    for (int room = 1; room <= m_reach; ++room) {
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            const int length = std::min(kind.length, room);
            for (int step = ::first_tap(&kind == &m_description.wires.front(), length); step <= length; ++step)
                counts[room * (m_reach + 1) + step].tracks += kind.count;
            counts[room * (m_reach + 1) + length].ending += kind.count;
        }
    }
    return counts;
}

// The fan-outs of a cell's wires and output buffers, as add_edges deals them: each dealer that they deal from first
// moves on past what the cells before them deal from it. All wires deal before the first output buffer does.
void DIE_BUILDER::add_cell_fanouts(int x, int y)
{
    const std::size_t here = cell_index(x, y);
    INTERNAL_ASSERT(!m_cell_has_fanouts[here]);
    if (m_cells_dealt_alone == 0)
        m_graph.reserve_edges(count_cell_fanouts());
    const std::vector<std::pair<int, int>> tapped = cells_tapped_by(x, y);
    for (const auto& [tap_x, tap_y] : tapped)
        move_dealers_on(tap_x, tap_y, count_dealt_by_wires(tap_x, tap_y, here));
    connect_wires(x, y);
    for (const auto& [tap_x, tap_y] : tapped)
        cell(tap_x, tap_y).restart_dealers();

    std::vector<std::pair<int, int>> reached = {{x, y}};
    for (const int neighbour : {x - 1, x + 1})
        if (is_on_grid(neighbour, y))
            reached.emplace_back(neighbour, y);
    for (const auto& [reached_x, reached_y] : reached)
        move_dealers_on(reached_x, reached_y, count_dealt_to_outputs(reached_x, reached_y, here));
    connect_outputs(x, y);
    for (const auto& [reached_x, reached_y] : reached)
        cell(reached_x, reached_y).restart_dealers();

    CELL& done = m_cells[here];
    for (const DEALER& wires : done.wires)
        if (wires.size() > 0)
            m_graph.mark_fanouts_added(wires[0], wires.size());
    for (const DEV_GLOBAL_ID output : done.outputs)
        m_graph.mark_fanouts_added(output, 1);
    m_cell_has_fanouts[here] = true;
    ++m_cells_dealt_alone;
}

// What the wires and the output buffers of every cell deal. The edge store makes room for all of them before the first
// cell deals alone: growing it cell by cell would hold it twice over each time that it moved.
std::uint64_t DIE_BUILDER::count_cell_fanouts()
{
    std::uint64_t edges = 0;
    for (int x = 0; x < m_nx; ++x) {
        for (int y = 0; y < m_ny; ++y) {
            const DEALT dealt = count_dealt_to_outputs(x, y, m_cells.size());
            edges += std::accumulate(dealt.begin(), dealt.end(), std::uint64_t{0});
            const CELL& here = cell(x, y);
            for (const DEALER& wires : here.wires)
                edges += here.outputs.size() * wires.count_dealt(k_wires_per_output);
        }
    }
    return edges;
}

std::vector<std::pair<int, int>> DIE_BUILDER::cells_tapped_by(int x, int y) const
{
    std::vector<std::pair<int, int>> tapped;
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const int room = room_ahead(x, y, heading);
        for (int step = 1; step <= std::min(room, m_reach); ++step)
            if (tapping(room, step).tracks > 0)
                tapped.emplace_back(x + step * k_headings[heading].dx, y + step * k_headings[heading].dy);
    }
    return tapped;
}

// How many elements the wires of the cells before `bound`, in the order of for_each_cell, deal from each dealer of the
// cell at (x, y). They lie in its row and its column, at most m_reach cells away.
DEALT DIE_BUILDER::count_dealt_by_wires(int x, int y, std::size_t bound)
{
    TAPPING from_behind[k_num_headings];
    for (int heading = 0; heading < k_num_headings; ++heading) {
        // A wire that comes from so many steps behind has that many more cells of room ahead than this one.
        const int room = room_ahead(x, y, heading);
        const int behind = room_ahead(x, y, (heading + k_num_headings / 2) % k_num_headings);
        const HEADING& ahead = k_headings[heading];
        for (int step = 1; step <= std::min(behind, m_reach); ++step) {
            if (cell_index(x - step * ahead.dx, y - step * ahead.dy) >= bound)
                continue;
            const TAPPING& from = tapping(room + step, step);
            from_behind[heading].tracks += from.tracks;
            from_behind[heading].ending += from.ending;
        }
    }
    // What each of those tracks deals here in connect_wires.
    CELL& tap = cell(x, y);
    DEALT dealt{};
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const TAPPING& from = from_behind[heading];
        dealt[k_input_lines] += from.tracks * tap.input_lines.count_dealt(k_lines_per_tap);
        for (const int across : {turned_left(heading), turned_right(heading)})
            dealt[across] += from.tracks * tap.wires[across].count_dealt(k_wires_per_turn);
        dealt[heading] += from.ending * tap.wires[heading].count_dealt(k_wires_straight_on);
    }
    return dealt;
}

// How many elements are dealt from each dealer of the cell at (x, y) before the output buffers of the cell `bound`
// deal: all that the wires deal, and what the output buffers of the cells before deal from its input lines.
DEALT DIE_BUILDER::count_dealt_to_outputs(int x, int y, std::size_t bound)
{
    DEALT dealt = count_dealt_by_wires(x, y, m_cells.size());
    for (const int neighbour : {x - 1, x + 1})
        if (is_on_grid(neighbour, y) && cell_index(neighbour, y) < bound)
            dealt[k_input_lines] +=
                cell(neighbour, y).outputs.size() * cell(x, y).input_lines.count_dealt(k_direct_links);
    return dealt;
}

void DIE_BUILDER::move_dealers_on(int x, int y, const DEALT& dealt)
{
    CELL& moved = cell(x, y);
    moved.restart_dealers();
    for (int number = 0; number < k_num_dealers; ++number)
        moved.dealer(number).pass(dealt[number]);
}

// A block's edges come from its own cell, the one above it and the edges of placed blocks: those of all blocks are
// found by adding the graph. A routing element's come from the clock network, or from the steps of its cell, of the
// cells whose wires reach it and of the placed blocks.
std::optional<std::span<const DEV_GLOBAL_ID>> DIE_BUILDER::find_fanins(DEV_GLOBAL_ID gid)
{
    const std::optional<std::size_t> window = window_of(gid);
    if (!window)
        return std::nullopt;
    if (*window == k_clock_network) {
        if (!m_clock_fanins)
            m_clock_fanins.emplace(collect_edges([this] { connect_clock_network(); }));
        return m_clock_fanins->of(gid);
    }
    auto found = m_fanins_of_cell.find(*window);
    if (found == m_fanins_of_cell.end()) {
        if (m_fanins_of_cell.size() >= window_limit())
            return std::nullopt;
        const int x = static_cast<int>(*window / m_ny), y = static_cast<int>(*window % m_ny);
        found = m_fanins_of_cell.emplace(*window, collect_edges([&] { connect_window(x, y); })).first;
    }
    return found->second.of(gid);
}

bool DIE_BUILDER::finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const
{
    std::vector<bool> asked(m_cells.size());
    std::size_t windows = m_fanins_of_cell.size();
    for (const DEV_GLOBAL_ID gid : gids) {
        const std::optional<std::size_t> window = window_of(gid);
        if (!window)
            return false;
        if (*window == k_clock_network || asked[*window] || m_fanins_of_cell.contains(*window))
            continue;
        asked[*window] = true;
        if (++windows > window_limit())
            return false;
    }
    return true;
}

// The cell whose window finds the element's fan-ins: k_clock_network for the clock network, whose fan-ins are found
// together, and nothing for a block or an element added later, whose fan-ins only the whole graph tells.
std::optional<std::size_t> DIE_BUILDER::window_of(DEV_GLOBAL_ID gid) const
{
    if (gid < m_first_block_routing || gid >= m_end_of_routing)
        return std::nullopt;
    if (gid >= m_first_clock_line && gid < m_first_wire)
        return k_clock_network;
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    const auto [x, y] = gid < m_first_clock_line ? std::pair(element.get_x(), element.get_y()) : cell_of_wire(element);
    return cell_index(x, y);
}

template <typename STEPS>
FANINS DIE_BUILDER::collect_edges(STEPS steps)
{
    m_collecting = true;
    steps();
    m_collecting = false;
    FANINS fanins(m_collected);
    m_collected.clear();
    return fanins;
}

// The steps of add_edges that lead to the routing of the blocks and to the wires of one cell, for each cell that can
// reach it and in their order, with only the dealers of that cell dealing: each of them deals as it would there.
void DIE_BUILDER::connect_window(int x, int y)
{
    CELL& target = cell(x, y);
    target.restart_dealers();
    m_window = &target;
    connect_block_routing(x, y);
    connect_placed_blocks(); // the few edges that may come from another placed block
    for (int column = std::max(x - m_reach, 0); column <= std::min(x + m_reach, m_nx - 1); ++column) {
        if (column != x)
            connect_wires(column, y);
        else
            for (int row = std::max(y - m_reach, 0); row <= std::min(y + m_reach, m_ny - 1); ++row)
                connect_wires(x, row);
    }
    for (const int column : {x - 1, x, x + 1})
        if (is_on_grid(column, y))
            connect_outputs(column, y);
    m_window = nullptr;
    target.restart_dealers();
}

bool DIE_BUILDER::is_in_window(const DEALER& dealer) const
{
    return &dealer == &m_window->input_lines ||
           (&dealer >= m_window->wires.data() && &dealer < m_window->wires.data() + k_num_headings);
}

// The steps from (x, y) in that heading at which its wires may tap cells: all, or only the one to the window.
std::pair<int, int> DIE_BUILDER::taps_in_window(int x, int y, int heading) const
{
    constexpr std::pair<int, int> k_all(1, std::numeric_limits<int>::max()), k_none(1, 0);
    if (!m_window)
        return k_all;
    const auto window = static_cast<std::size_t>(m_window - m_cells.data());
    const int window_x = static_cast<int>(window) / m_ny, window_y = static_cast<int>(window) % m_ny;
    const HEADING& ahead = k_headings[heading];
    const int step = ahead.dx != 0 ? (window_x - x) * ahead.dx : (window_y - y) * ahead.dy;
    const bool in_line = ahead.dx != 0 ? window_y == y : window_x == x;
    return in_line && step > 0 ? std::pair(step, step) : k_none;
}

// The cell that drives a wire, from its origin, which is the lowest cell that it covers.
std::pair<int, int> DIE_BUILDER::cell_of_wire(const DDKN_ROUTE_ELEMENT& wire) const
{
    const HEADING& heading = *std::ranges::find(k_headings, wire.get_direction(), &HEADING::direction);
    const auto back = [&](int origin, int delta) {
        return delta > 0 ? origin - 1 : delta < 0 ? origin + wire.get_length() : origin;
    };
    return {back(wire.get_x(), heading.dx), back(wire.get_y(), heading.dy)};
}

} // namespace

DEV_IO_RING dev_derive_die(std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family, const DEV_DIE_DESCRIPTION& description,
                           DDKN_DIE_INFO& die)
{
    auto builder = std::make_unique<DIE_BUILDER>(std::move(family), description, die);
    const DEV_IO_RING ring = builder->add_blocks();
    die.get_route_info()->defer_routing(std::move(builder));
    return ring;
}
