// The builder that derives a die from its description, shared by the files that derive its blocks, its routing
// elements, its fixed edges and the fan-outs of its cells when first asked for.
#pragma once

#include "platform/device/description/dev_description.h"

#include "platform/base/internal_error.h"
#include "platform/base/zeroed_allocator.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>
#include <unordered_map>

namespace dev_die_builder {

using GIDS = std::vector<DEV_GLOBAL_ID>;

struct HEADING {
    DEV_DIRECTION_ENUM direction;
    int dx;
    int dy;
};

// Counter-clockwise, so that a turn leads to the next or the previous one.
inline constexpr HEADING k_headings[] = {
    {DEV_DIRECTION_RIGHT, 1, 0}, {DEV_DIRECTION_UP, 0, 1}, {DEV_DIRECTION_LEFT, -1, 0}, {DEV_DIRECTION_DOWN, 0, -1}};
inline constexpr int k_num_headings = std::size(k_headings);

// How many switches each kind of connection has.
inline constexpr int k_lines_per_tap = 2;
inline constexpr int k_wires_per_turn = 1;
inline constexpr int k_wires_straight_on = 2;
inline constexpr int k_wires_per_output = 2; // in each direction
inline constexpr int k_direct_links = 1;     // to each neighbour in the row

// A design that uses more than one cell in so many reaches most of the die, whose edges it then walks once rather than
// finding the fan-ins of each cell's routing.
inline constexpr std::size_t k_cells_for_each_window = 8;
// The graph adds the fan-outs of the wires and output buffers in batches of at least so many, about those of a cell.
inline constexpr std::size_t k_fanouts_held = 4096;
inline constexpr std::size_t k_clock_network = std::numeric_limits<std::size_t>::max(); // the window of its elements

// A cell's dealers: its wires of each heading, then its input lines.
inline constexpr int k_input_lines = k_num_headings;
inline constexpr int k_num_dealers = k_num_headings + 1;

// By the value of each direction up to the highest of the headings', its heading, or k_num_headings where it has none:
// a wire's heading is read rather than searched for, as has_edge asks it of two elements at every question.
inline constexpr auto k_heading_by_direction = [] {
    constexpr DEV_DIRECTION_ENUM highest = std::ranges::max(k_headings, {}, &HEADING::direction).direction;
    std::array<int, highest + 1> headings{};
    headings.fill(k_num_headings);
    for (int heading = 0; heading < k_num_headings; ++heading)
        headings[k_headings[heading].direction] = heading;
    return headings;
}();

inline constexpr int heading_of(DEV_DIRECTION_ENUM direction)
{
    const auto value = static_cast<std::size_t>(direction);
    return value < k_heading_by_direction.size() ? k_heading_by_direction[value] : k_num_headings;
}

inline int turned_left(int heading)
{
    return (heading + 1) % k_num_headings;
}

inline int turned_right(int heading)
{
    return (heading + k_num_headings - 1) % k_num_headings;
}

// Wires of the first kind can be left in every cell that they cover, the longer kinds only at their end.
inline int first_tap(bool is_first_kind, int length)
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
    bool contains(DEV_GLOBAL_ID gid) const { return gid >= m_first && gid - m_first < m_size; }
    // How many deal_to_each writes to each place.
    std::size_t count_dealt(int count) const { return std::min<std::size_t>(count, m_size); }

    // Whether dealing `count` elements, after so many were dealt from the start, deals the element; as pass() and
    // deal_to_each() would, without moving on. The dealt element numbered n is (n / size + n) % size: the first is
    // found by one division, and each after it is the next of its round, or, where a round ends, one further on, as
    // each round starts one further on. A kept route asks this of nearly every step, where two divisions for each
    // element dealt took most of the question's time.
    bool deals(std::uint64_t dealt_before, int count, DEV_GLOBAL_ID gid) const
    {
        if (!contains(gid))
            return false;
        const std::uint64_t wanted = gid - m_first;
        std::uint64_t in_round = dealt_before % m_size;
        std::uint64_t element = (dealt_before / m_size + in_round) % m_size;
        for (std::size_t left = count_dealt(count); left > 0; --left) {
            if (element == wanted)
                return true;
            if (++element == m_size)
                element = 0;
            if (++in_round == m_size) {
                in_round = 0;
                if (++element == m_size)
                    element = 0;
            }
        }
        return false;
    }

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

    // Deals COUNT elements, or all when there are fewer, to each of so many places in turn, as if to one after the
    // other: the first place at `into`, each next `stride` after it. Answers the end of what it wrote to the first.
    template <int COUNT>
    DEV_GLOBAL_ID* deal_to_each(std::size_t places, DEV_GLOBAL_ID* into, std::size_t stride)
    {
        if (m_size >= COUNT)
            return deal_in_stretches(std::integral_constant<std::size_t, COUNT>{}, places, into, stride);
        return deal_in_stretches(count_dealt(COUNT), places, into, stride);
    }

private:
    // Within a round the elements follow one another from the round's place on, the first after the last: so they are
    // written a stretch at a time, up to the end of the round or of the elements, with nothing to check between two
    // of a stretch. The dealer's state is kept in locals meanwhile: what is written has the type of its members, which
    // the compiler would otherwise read again after each.
    template <typename COUNT>
    DEV_GLOBAL_ID* deal_in_stretches(COUNT count, std::size_t places, DEV_GLOBAL_ID* into, std::size_t stride)
    {
        if (count == 0)
            return into;
        const DEV_GLOBAL_ID first = m_first;
        const std::uint32_t size = m_size;
        std::uint32_t round = m_round, in_round = m_in_round;
        std::uint32_t next = round + in_round < size ? round + in_round : round + in_round - size;
        std::uint32_t stretch = std::min(size - in_round, size - next), left = stretch;
        for (DEV_GLOBAL_ID* place = into; places > 0; --places, place += stride) {
            for (std::size_t element = 0; element < count; ++element) {
                place[element] = first + next++;
                if (--left > 0)
                    continue;
                in_round += stretch;
                if (in_round == size) {
                    in_round = 0;
                    round = round + 1 == size ? 0 : round + 1;
                    next = round;
                } else if (next == size) {
                    next = 0;
                }
                stretch = left = std::min(size - in_round, size - next);
            }
        }
        m_round = round;
        m_in_round = in_round + (stretch - left);
        return into + count;
    }

    DEV_GLOBAL_ID m_first = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_round = 0;    // how many rounds have been dealt, modulo their length
    std::uint32_t m_in_round = 0; // how many of this round
};

// The blocks whose origin is in a cell, as plan_cells finds them before any is added: their kind and how many.
struct PLANNED_CELL {
    const DEV_BLOCK_DESCRIPTION* block = nullptr;
    std::size_t blocks = 0;
};

// The lists and dealers of a cell, made when they are first written.
struct CELL {
    std::vector<GIDS> sites; // of each block
    GIDS blocks;             // each block itself: its own element, its lone site, or none (DEV_ILLEGAL_GLOBAL_ID)
    GIDS outputs;            // the output buffers of the sites, in turn
    GIDS local_lines;        // one for each output buffer, where the block has them
    DEALER input_lines;
    std::array<DEALER, k_num_headings> wires;   // that are driven from here
    std::vector<GIDS> named_wires;              // the chains of the block, each in its order
    std::map<std::string, DEV_GLOBAL_ID> named; // the named sites and wires of a hard block

    DEALER& dealer(int number) { return number == k_input_lines ? input_lines : wires[number]; }
    const DEALER& dealer(int number) const { return number == k_input_lines ? input_lines : wires[number]; }
    void restart_dealers()
    {
        input_lines.restart();
        for (DEALER& heading : wires)
            heading.restart();
    }
};

// The cells of a die, made a group at a time when one of the group is first written: a tool that asks about a few
// cells of a large die makes only theirs, where the largest has 54,000 cells of a quarter of a kilobyte each. A cell
// that was never written reads as an empty one. A cell keeps its place as others are made.
class CELL_STORE {
public:
    explicit CELL_STORE(std::size_t cells)
        : m_groups((cells + k_group_size - 1) / k_group_size, &s_unwritten), m_size(cells)
    {}

    std::size_t size() const { return m_size; }
    const CELL& operator[](std::size_t index) const { return (*m_groups[index / k_group_size])[index % k_group_size]; }
    CELL& edit(std::size_t index)
    {
        GROUP*& group = m_groups[index / k_group_size];
        if (group == &s_unwritten) [[unlikely]]
            group = make();
        return (*group)[index % k_group_size];
    }
    // Calls visit(cell) for each cell that was written, and for the others of its group.
    template <typename VISIT>
    void for_each_written(VISIT visit)
    {
        for (const std::unique_ptr<GROUP>& group : m_made)
            std::ranges::for_each(*group, visit);
    }

private:
    // A few cells of a column, as the cells of a window's row are far apart and those of its column side by side.
    static constexpr std::size_t k_group_size = 4;
    using GROUP = std::array<CELL, k_group_size>;
    // Where every group that was never written points, so that reading a cell takes no branch; never written itself.
    static inline GROUP s_unwritten{};

    [[gnu::noinline]] GROUP* make() { return m_made.emplace_back(std::make_unique<GROUP>()).get(); }

    std::vector<GROUP*> m_groups;
    std::vector<std::unique_ptr<GROUP>> m_made;
    std::size_t m_size;
};

// The dealers of a cell that a wire taps: its input lines, the wires that turn left and right, and those that go on
// ahead, which only a wire that ends there deals from.
struct TAP {
    DEALER* lines;
    DEALER* left;
    DEALER* right;
    DEALER* ahead;
};

// How many elements are dealt from each dealer of a cell.
using DEALT = std::array<std::uint64_t, k_num_dealers>;

// Sources that deal from one dealer one after the other in the pass over every cell (add_edges), each so many of its
// elements: the tracks of one kind of the wires of a cell, or the output buffers of a cell.
struct DEALING_RUN {
    std::uint64_t first_dealt; // how many elements the dealer had dealt before the run
    std::uint64_t end_dealt;   // and after it
    std::uint64_t each;
    DEV_GLOBAL_ID first_wire; // the tracks follow one another,
    const GIDS* outputs;      // but output buffers need not
    bool handed;              // false where the graph has their fan-outs already

    // The source that deals the element that the dealer deals after so many.
    DEV_GLOBAL_ID source(std::uint64_t dealt) const
    {
        const std::uint64_t number = (dealt - first_dealt) / each;
        return outputs ? (*outputs)[number] : first_wire + static_cast<DEV_GLOBAL_ID>(number);
    }
};

// The dealing runs of each dealer of a cell, in the order in which they deal.
using DEALING_RUNS = std::array<std::vector<DEALING_RUN>, k_num_dealers>;

// The tracks of a kind of wire that deal at the cell so many steps ahead: the first and how many, among the wires of
// their heading, and whether they tap the cell or only go straight on there, where they end.
struct KIND_TAP {
    std::uint32_t first_track;
    std::uint32_t tracks;
    bool taps;
    bool ends;
};

// The edges into an element, handed to a visitor together: a walk finds those into one element after another.
class FANIN_BATCH {
public:
    explicit FANIN_BATCH(DDKN_EDGE_VISITOR& visitor) : m_visitor(visitor) { m_sources.reserve(k_fanouts_held); }
    bool needs_edges_into(DEV_GLOBAL_ID first, std::size_t count) const
    {
        return m_visitor.needs_edges_into(first, count);
    }
    std::uint64_t which_need_edges_into(DEV_GLOBAL_ID first, std::size_t count) const
    {
        return m_visitor.which_need_edges_into(first, count);
    }
    // The edges added next lead into `to`: those into the element before are handed over. A walk reaches each
    // element once.
    void start(DEV_GLOBAL_ID to)
    {
        hand_over();
        m_to = to;
    }
    void add(DEV_GLOBAL_ID from) { m_sources.push_back(from); }
    // Where the visitor counts the edges into `to` against one source, that source.
    std::optional<DEV_GLOBAL_ID> only_source_asked(DEV_GLOBAL_ID to) const { return m_visitor.only_source_asked(to); }
    // The edges into `to`, counted against that source, after those into the element before.
    void take_count(DEV_GLOBAL_ID to, const DDKN_EDGE_VISITOR::FANIN_COUNT& count)
    {
        hand_over();
        m_visitor.take_fanin_count(to, count);
    }
    void hand_over()
    {
        if (!m_sources.empty())
            m_visitor.visit_fanins(m_to, m_sources);
        m_sources.clear();
    }

private:
    DDKN_EDGE_VISITOR& m_visitor;
    DEV_GLOBAL_ID m_to = DEV_ILLEGAL_GLOBAL_ID;
    GIDS m_sources; // of the edges into m_to so far
};

// What a walk over the cells, of several side by side, works in. Its room is all taken on the thread that starts the
// walks: a thread's first allocation would give it a heap of its own, whose first huge page the kernel clears.
struct CELL_WALK {
    CELL_WALK(DDKN_EDGE_VISITOR& visitor, std::size_t most_runs);

    DEALING_RUNS runs;
    FANIN_BATCH batch;
};

// How many tracks of a cell's wires of one heading tap the cell so many steps ahead, and how many of those end there.
struct TAPPING {
    std::uint64_t tracks = 0;
    std::uint64_t ending = 0;

    TAPPING& operator+=(const TAPPING& other)
    {
        tracks += other.tracks;
        ending += other.ending;
        return *this;
    }
    TAPPING operator-(const TAPPING& other) const { return {tracks - other.tracks, ending - other.ending}; }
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

    // Sorts the edges, which are all those into the elements of their window, or with `only` (ascending) all those
    // into these elements of it.
    explicit FANINS(std::vector<EDGE>& edges, std::optional<GIDS> only = std::nullopt) : m_only(std::move(only))
    {
        std::ranges::sort(edges);
        m_destinations.reserve(edges.size());
        m_sources.reserve(edges.size());
        for (const EDGE edge : edges) {
            m_destinations.push_back(static_cast<DEV_GLOBAL_ID>(edge >> 32));
            m_sources.push_back(static_cast<DEV_GLOBAL_ID>(edge));
        }
    }

    // Whether it holds every edge into the element.
    bool answers(DEV_GLOBAL_ID gid) const { return !m_only || std::ranges::binary_search(*m_only, gid); }
    std::span<const DEV_GLOBAL_ID> of(DEV_GLOBAL_ID gid) const
    {
        const auto [first, last] = std::ranges::equal_range(m_destinations, gid);
        return std::span(m_sources).subspan(first - m_destinations.begin(), last - first);
    }

private:
    std::vector<DEV_GLOBAL_ID> m_destinations; // ascending, one for each edge
    std::vector<DEV_GLOBAL_ID> m_sources;
    std::optional<GIDS> m_only;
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
          m_cells(static_cast<std::size_t>(m_nx) * m_ny), m_planned_cells(m_cells.size()),
          m_wires_with_origin(description.wires, m_cells.size()), m_routing_kinds(find_routing_kinds()),
          m_reach(std::ranges::max(description.wires, {}, &DEV_WIRE_DESCRIPTION::length).length),
          m_tapping(count_tapping()), m_tapping_from_behind(count_tapping_from_behind()),
          m_most_dealt(count_most_dealt()), m_fanouts(k_fanouts_held + m_most_dealt), m_taps(m_reach + 1),
          m_cell_has_fanouts(m_cells.size())
    {}

    // With the regions of the die, which do not depend on the routing elements. The die makes room for those now, so
    // that adding them later moves none of its elements.
    DEV_IO_RING add_blocks()
    {
        m_die.begin_bulk();
        const std::size_t blocks = plan_cells();
        m_routing_to_come = count_route_elements();
        const std::size_t routing = m_routing_to_come;
        m_elements_to_come = m_die.get_num_global_ids() + blocks + routing;
        m_die.reserve_elements(m_elements_to_come - m_die.get_num_global_ids());
        m_die.get_place_info()->reserve_blocks(blocks);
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

    std::size_t count_elements_to_come() const override { return m_routing_to_come; }
    DDKN_ROUTE_RUN describe_run(DEV_GLOBAL_ID gid) const override;
    std::vector<DDKN_KIND_TO_COME> count_kinds_to_come() const override;

    // The die adds the elements from the plan, which gives the cells their dealers, output buffers and wires.
    void plan_elements(DDKN_DIE_INFO&) override
    {
        make_copied_cells();
        m_die.begin_bulk();
        m_first_block_routing = next_gid();
        for_each_cell(&DIE_BUILDER::add_block_routing);
        m_first_clock_line = next_gid();
        add_clock_network();
        m_first_wire = next_gid();
        for_each_cell(&DIE_BUILDER::add_wires);
        m_end_of_routing = next_gid();
        m_die.end_bulk();
        // Callers may hold the elements that were there before, and the die has answered with the count.
        INTERNAL_ASSERT(m_end_of_routing - m_first_block_routing == m_routing_to_come);
    }

    // In the order in which the elements were added, so that each keeps its fan-outs in the same order. The wires and
    // the output buffers of the cells deal in one pass, unless some cells were asked for alone: one cell alone takes
    // much what it takes in that pass.
    void add_edges(DDKN_DIE_INFO&) override
    {
        make_copied_cells();
        add_fixed_edges();
        if (m_cells_dealt_alone > 0) {
            for (std::size_t index = 0; index < m_cells.size(); ++index)
                if (!m_cell_has_fanouts[index])
                    add_cell_fanouts(static_cast<int>(index / m_ny), static_cast<int>(index % m_ny));
            return;
        }
        // They have most of the edges: making room for them first saves growing the graph. No fixed edge leaves a wire
        // or an output buffer, so none has fan-outs that would move along with those dealt.
        m_graph.reserve_edges(count_cell_fanouts());
        for_each_cell(&DIE_BUILDER::connect_wires);
        for_each_cell(&DIE_BUILDER::connect_outputs);
        add_fanouts_held();
    }

    // Only the edges that leave the sites, the blocks' own lines and the clock network are of other graphs.
    void add_graph_edges(DDKN_DIE_INFO&) override
    {
        if (m_fixed_edges_added)
            return;
        make_copied_cells();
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

    void visit_edges(DDKN_EDGE_VISITOR& visitor) override;
    void visit_edges_into(DDKN_EDGE_VISITOR& visitor) override;
    std::optional<std::span<const DEV_GLOBAL_ID>> find_fanins(DEV_GLOBAL_ID gid) override;
    bool finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const override;
    std::optional<bool> has_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const override;

private:
    // Cells are numbered in the order of for_each_cell.
    std::size_t cell_index(int x, int y) const { return static_cast<std::size_t>(x) * m_ny + y; }
    CELL& cell(int x, int y) { return m_cells.edit(cell_index(x, y)); }
    const DEV_BLOCK_DESCRIPTION* block_at(std::size_t index) const { return m_planned_cells[index].block; }
    const DEV_BLOCK_DESCRIPTION* block_at(int x, int y) const { return block_at(cell_index(x, y)); }
    bool is_on_grid(int x, int y) const { return x >= 0 && x < m_nx && y >= 0 && y < m_ny; }
    // How many cells lie beyond (x, y) in that heading.
    int room_ahead(int x, int y, int heading) const
    {
        const HEADING& ahead = k_headings[heading];
        return ahead.dx > 0 ? m_nx - 1 - x : ahead.dx < 0 ? x : ahead.dy > 0 ? m_ny - 1 - y : y;
    }
    // In each heading, in the order of k_headings.
    std::array<int, k_num_headings> rooms_ahead(int x, int y) const
    {
        std::array<int, k_num_headings> rooms{};
        for (int heading = 0; heading < k_num_headings; ++heading)
            rooms[heading] = room_ahead(x, y, heading);
        return rooms;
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
    // The blocks of a cell that others copy: the global id of its first element, how many it has, and its place.
    struct COPY_MODEL {
        DEV_GLOBAL_ID gid;
        int count;
        int x;
        int y;
    };
    void add_core();
    // That the blocks of so many cells, from `first_copy` on and `cells_apart`, are the model's elements moved, the
    // first's from `first_gid` on and each next's after them: their lists are made later.
    void note_copied_cells(const COPY_MODEL& model, std::size_t first_copy, std::ptrdiff_t cells_apart, int copies,
                           DEV_GLOBAL_ID first_gid);
    void make_copied_cells();
    DEV_IO_RING add_io_ring();
    // The side's whole cells of pads from `first_pad` on, each a copy of the model, whose blocks are `model_blocks`.
    void copy_io_cells(const COPY_MODEL& model, const GIDS& model_blocks, int side, int first_pad, int cells,
                       GIDS& blocks);
    void add_placed_blocks();
    DEV_GLOBAL_ID add_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y, int number_in_cell = -1,
                            const std::string& role = {});
    void add_reaches(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites);
    void add_nested_sites(const DEV_SITE_DESCRIPTION& site, int x, int y, DEV_GLOBAL_ID parent, int& sub_location);
    // The block of that spec, or the next of the copies that the die has made.
    DEV_GLOBAL_ID new_block(const DDKN_BLOCK_SPEC& spec);
    void add_data(DEV_GLOBAL_ID gid, const DEV_DESCRIBED_DATA& data);
    void add_global_line_drivers(const DEV_BLOCK_DESCRIPTION& block, int x, int y);
    std::size_t count_route_elements();
    // A run of the routing of a cell's blocks, as add_block_routing plans them: its input lines, its control lines,
    // the output buffers of each block with their local lines, and each wire of its chains.
    struct BLOCK_RUN {
        enum ROLE { INPUT_LINES, CONTROL_LINES, OUTPUTS, CHAIN_WIRE } role;
        DDKN_ROUTE_RUN run;    // but its first global id
        std::size_t chain = 0; // of a chain's wire: the chain's number among the block's, and the wire's in the chain
        int port = 0;
    };
    // Calls visit(run) for each run of the cell's block routing in their order, until one answers true; whether one
    // did. The cell's sites may still be copies to make, whose blocks and sites the description tells.
    template <typename VISIT>
    bool for_each_block_run(int x, int y, VISIT visit) const;
    template <typename PLAN>
    void fill_block_routing(int x, int y, PLAN plan, bool is_die_plan);
    void add_block_routing(int x, int y);
    DEV_GLOBAL_ID plan_in_die(const DDKN_ROUTE_RUN& run);
    void add_chain_wire(int x, int y, const BLOCK_RUN& block_run, DEV_GLOBAL_ID gid, bool is_die_plan);
    // The wires of a kind that leave (x, y) in that heading, with the first index 0.
    DDKN_ROUTE_SPEC wire_spec(int x, int y, int heading, const DEV_WIRE_DESCRIPTION& kind) const;
    // How many wires of the element and origin of `wire` the cells before (x, y), and the kinds and headings before
    // (heading, kind) there, add: the index of the first of those of (x, y), found without adding the others.
    int count_wires_before(const DDKN_ROUTE_SPEC& wire, int x, int y, int heading, std::size_t kind) const;
    // Where the routing of each cell and of the clock network begins, counted from the description before any
    // routing element is planned, and how many cells of each clock region have clock lines.
    struct ROUTING_LAYOUT {
        GIDS first_block_routing; // by cell, and one past the last
        DEV_GLOBAL_ID first_clock_line = 0;
        GIDS first_wire;                // by cell, and one past the last
        std::vector<int> clocked_cells; // by clock region
        int wires_of_cell = 0;          // in each heading that has room ahead
    };
    const ROUTING_LAYOUT& routing_layout() const;
    // The global id of the first routing element, which follows every block that the derivation adds.
    DEV_GLOBAL_ID first_routing() const { return static_cast<DEV_GLOBAL_ID>(m_elements_to_come - m_routing_to_come); }
    DDKN_ROUTE_RUN describe_clock_run(DEV_GLOBAL_ID gid) const;
    DDKN_ROUTE_RUN describe_wire_run(DEV_GLOBAL_ID gid) const;
    // The starts of the ranges of plan_elements: the plan's, or before it the layout's.
    struct ROUTING_RANGES {
        DEV_GLOBAL_ID first_block_routing;
        DEV_GLOBAL_ID first_clock_line;
        DEV_GLOBAL_ID first_wire;
        DEV_GLOBAL_ID end;
    };
    ROUTING_RANGES routing_ranges() const;
    // Before the die plans its routing, the fan-ins of a window are found from the cells that it reads, each given
    // alone what it reads of them: its lists and dealers (plan_cell_alone), or only its wires (plan_wires_alone). Those
    // of the clock network come from its lines alone.
    void plan_cell_alone(std::size_t index);
    void plan_wires_alone(std::size_t index);
    void plan_window_alone(int x, int y);
    void plan_clock_network_alone();
    enum class PLANNED_ALONE : std::uint8_t { NOTHING, WIRES, WHOLE };
    std::vector<PLANNED_ALONE> m_cell_planned_alone; // by cell
    bool m_clock_network_planned_alone = false;
    bool m_placed_blocks_planned_alone = false;
    void number_global_lines();
    std::vector<GEN_RECT> split_grid(int columns, int rows) const;
    void add_clock_regions();
    void add_power_tiles();
    void add_clock_network();
    template <typename PLAN>
    void fill_clock_network(PLAN plan, GIDS& global_lines, std::vector<REGION_LINE>& region_lines);
    void add_wires(int x, int y);

    void add_fixed_edges();
    void mark_fixed_sources();
    void connect_block_routing(int x, int y);
    void list_links(int x, int y, const GIDS& sites);
    void connect_sites(const GIDS& sites);
    void connect_named_wires(int x, int y);
    void connect_fixed_lines(const DEV_NAMED_WIRES& wires, const GIDS& chain, const DEV_BLOCK_DESCRIPTION& block,
                             const GIDS& sites);
    GIDS edge_end(std::size_t index, const std::string& name) const;
    // From the element or elements `from` of one block, which the edge may name with its block before a slash.
    void connect_ends(std::size_t from_block, std::size_t to_block, const DEV_EXPLICIT_EDGE& edge,
                      const std::string& from);
    void connect_placed_blocks();
    // Of `sites`, those of one block of that description.
    GIDS sites_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites, DEV_ELEMENT_ENUM element) const;
    // The first of those, which the block has.
    DEV_GLOBAL_ID first_site_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites,
                                     DEV_ELEMENT_ENUM element) const;
    // The places of those sites in `sites`.
    void find_sites_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites, DEV_ELEMENT_ENUM element,
                            std::vector<std::size_t>& found) const;
    void connect_clock_network();
    void connect_wires(int x, int y);
    void list_taps(int x, int y, int heading, int first_step, int last_step);
    void deal_tracks(DEV_GLOBAL_ID first, std::size_t tracks, int first_step, int length);
    void connect_outputs(int x, int y);
    void visit_wires(int x, int y);
    void visit_outputs(int x, int y);
    void list_kind_taps();
    // Those of the tracks with so much room ahead that deal so many steps ahead.
    std::span<const KIND_TAP> kind_taps(int room, int step) const
    {
        const std::size_t key = static_cast<std::size_t>(std::min(room, m_reach)) * (m_reach + 1) + step;
        return std::span(m_kind_taps).subspan(m_first_kind_tap[key], m_first_kind_tap[key + 1] - m_first_kind_tap[key]);
    }
    // The cells a chunk at a time, from the one that `next` gives, until it passes the last: each walk of several
    // side by side takes the next chunk that none has taken.
    void hand_edges_into_chunks(std::atomic<std::size_t>& next, CELL_WALK& walk) const;
    // The most dealing runs that list_dealing_runs gives a dealer.
    std::size_t most_dealing_runs() const;
    void hand_edges_into(std::size_t cell, DEALING_RUNS& runs, FANIN_BATCH& batch) const;
    // Into `runs`, of each dealer of the cell that is needed.
    void list_dealing_runs(std::size_t cell, const std::array<bool, k_num_dealers>& needed, DEALING_RUNS& runs) const;
    void add_dealing_run(DEALING_RUNS& runs, int dealer, std::uint64_t sources, std::uint64_t each,
                         DEV_GLOBAL_ID first_wire, const GIDS* outputs, std::size_t from_cell) const;
    void hand_edges_into(const DEALER& dealer, std::span<const DEALING_RUN> runs, FANIN_BATCH& batch) const;
    // Each edge that the runs deal into an element of the dealer that `needs`, to `take` with its run, as (from, to).
    template <typename NEEDS, typename TAKE>
    void for_each_edge_into(const DEALER& dealer, std::span<const DEALING_RUN> runs, NEEDS needs, TAKE take) const;
    // Each edge that the runs deal into the element at that position of a dealer of that size, to `take` with its
    // run, as (run, from).
    template <typename TAKE>
    static void for_each_edge_into(std::uint64_t size, std::span<const DEALING_RUN> runs, std::uint64_t position,
                                   TAKE take);
    std::size_t count_most_dealt() const;
    // Of so many sources, `each` fan-outs dealt to each in turn; source_of(number) gives the source of that number.
    template <typename SOURCE>
    void add_fanouts_dealt(std::size_t sources, std::size_t each, SOURCE source_of);
    void add_fanouts_held();
    void connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph = DDKN_GRAPH_TYPE::ALL);
    void connect(DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> to);

    std::vector<TAPPING> count_tapping() const;
    const TAPPING& tapping(int room, int step) const
    {
        return m_tapping[std::min(room, m_reach) * (m_reach + 1) + step];
    }
    std::vector<TAPPING> count_tapping_from_behind() const;
    // What the tracks of the cells from 1 to `steps` behind a cell tap there, where the cell has that much room ahead.
    const TAPPING& tapping_from_behind(int room, int steps) const
    {
        return m_tapping_from_behind[std::min(room, m_reach) * (m_reach + 1) + steps];
    }
    std::array<TAPPING, k_num_headings> tapping_from_cells_before(int x, int y, std::size_t bound) const;
    std::optional<std::size_t> cell_dealing_from(DEV_GLOBAL_ID gid) const;
    // The cell of a dealer, where it lies, the dealer's number there, and the dealer.
    struct DEALER_PLACE {
        std::size_t cell;
        int x;
        int y;
        int number;
        const DEALER* dealer;
    };
    // Nothing for an element that no dealer deals.
    std::optional<DEALER_PLACE> dealer_of(DEV_GLOBAL_ID gid) const;
    // The cell that drives a wire, before its first cell, and the wire's heading.
    struct WIRE_ORIGIN {
        int x;
        int y;
        int heading;
    };
    // From its origin, which is the lowest cell that it covers. Inline, as has_edge asks it of two elements at every
    // question.
    WIRE_ORIGIN origin_of_wire(const DDKN_ROUTE_ELEMENT& wire) const
    {
        const int heading = heading_of(wire.get_direction());
        const HEADING& ahead = k_headings[heading];
        const auto back = [&](int origin, int delta) {
            return delta > 0 ? origin - 1 : delta < 0 ? origin + wire.get_length() : origin;
        };
        return {back(wire.get_x(), ahead.dx), back(wire.get_y(), ahead.dy), heading};
    }
    // Of a wire whose origin is in `from_cell`.
    bool wire_deals(const WIRE_ORIGIN& origin, std::size_t from_cell, DEV_GLOBAL_ID wire, DEV_GLOBAL_ID to) const;
    bool output_deals(std::size_t from_cell, DEV_GLOBAL_ID output, DEV_GLOBAL_ID to) const;
    // What was dealt from the dealers of a cell that the wires or the output buffers of `from_cell` deal from, before
    // they deal: of the cell so many steps ahead in that heading, of the cell itself, or of the cell beside it. Of the
    // dealer of that number.
    // Inline, as every question reads them; they are found apart the first time.
    std::uint64_t dealt_before(std::size_t from_cell, int key, int number) const
    {
        const std::size_t slot = slot_of_key(key);
        if (slot < count_keys_of_cell() && !m_dealt_before_of.empty())
            if (const std::uint32_t kept = m_dealt_before_of[from_cell * count_keys_of_cell() + slot]; kept != 0)
                return m_dealt_before_counts[kept - 1][number];
        return find_dealt_before(from_cell, key, number);
    }
    // As dealt_before, where the counts of the cell and key are not kept yet.
    std::uint64_t find_dealt_before(std::size_t from_cell, int key, int number) const;
    // A cell's keys run from those of the cells beside it to those of the last heading's steps; a key below the first
    // has a slot past the last.
    std::size_t count_keys_of_cell() const
    {
        return static_cast<std::size_t>(tap_key(k_num_headings, 0) - beside_key(1));
    }
    static std::size_t slot_of_key(int key) { return static_cast<std::size_t>(key - beside_key(1)); }
    std::optional<DEALT> count_dealt_before(std::size_t from_cell, int key) const;
    int tap_key(int heading, int step) const { return heading * (m_reach + 1) + step; }
    static constexpr int k_own_cell = -1;
    static int beside_key(int side) { return -2 - side; }
    void add_cell_fanouts(int x, int y);
    std::uint64_t count_cell_fanouts();
    // Into m_cells_tapped, which the cell's wires deal from.
    const std::vector<std::pair<int, int>>& list_cells_tapped_by(int x, int y);
    DEALT count_dealt_by_wires(int x, int y, std::size_t bound) const;
    DEALT count_dealt_to_outputs(int x, int y, std::size_t bound) const;
    void move_dealers_on(int x, int y, const DEALT& dealt);

    std::optional<std::size_t> window_of(DEV_GLOBAL_ID gid) const;
    std::size_t window_limit() const { return m_cells.size() / k_cells_for_each_window; }
    template <typename STEPS>
    FANINS collect_edges(STEPS steps, std::optional<GIDS> only = std::nullopt);
    FANINS find_window_fanins(std::size_t window, std::optional<GIDS> only);
    const FANINS& window_fanins(std::size_t window, DEV_GLOBAL_ID gid);
    std::span<const DEV_GLOBAL_ID> clock_fanins(DEV_GLOBAL_ID gid) const;
    // Apart from the steps that call it, which add the whole graph's edges where they do not collect.
    void collect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to);
    bool collects_into(DEV_GLOBAL_ID to) const
    {
        return (m_only_into[to / k_bits_per_word] >> to % k_bits_per_word) & 1U;
    }
    void connect_window(std::size_t window, const GIDS* only = nullptr);
    std::pair<int, int> cell_of_wire(const DDKN_ROUTE_ELEMENT& wire) const;

    std::shared_ptr<const DEV_FAMILY_DESCRIPTION> m_family_owner; // the cells point into its blocks
    const DEV_FAMILY_DESCRIPTION& m_family;
    const DEV_DIE_DESCRIPTION& m_description;
    DDKN_DIE_INFO& m_die;
    DDKN_ROUTE_INFO& m_graph;
    int m_nx;
    int m_ny;
    CELL_STORE m_cells;
    std::vector<PLANNED_CELL> m_planned_cells; // by cell
    SITE_NUMBERS m_site_numbers;               // of the block being added
    // While the block being added is a copy: the global id of its next element.
    DEV_GLOBAL_ID m_copied_gid = DEV_ILLEGAL_GLOBAL_ID;
    // The cells of the core that copy another's elements moved, which are made when the routing is planned or a block
    // is added to one of them or to its model: a tool that asks only about blocks never reads them.
    struct COPIED_CELL {
        std::size_t model;
        std::size_t copy;
        DEV_GLOBAL_ID shift;
        bool is_made = false; // alone, for the fan-ins of a window
    };
    std::vector<COPIED_CELL> m_copied_cells; // by ascending copy
    void make_copied_cell(std::size_t index);
    std::vector<bool> m_is_copy_or_model; // by cell, while some copies are still to make
    WIRE_COUNTS m_wires_with_origin;
    std::vector<bool> m_routing_kinds;                      // by element: the kinds that the routing elements may be of
    std::vector<GLOBAL_LINE_DRIVERS> m_global_line_drivers; // the clock block's first, then the hard blocks'
    GIDS m_line_drivers;                                    // the site that drives each global line
    GIDS m_global_lines;
    std::vector<GEN_RECT> m_clock_regions;
    std::vector<REGION_LINE> m_region_lines;
    std::size_t m_elements_to_come = 0;                       // that the die has made room for
    std::size_t m_routing_to_come = 0;                        // the routing elements among them
    mutable std::unique_ptr<ROUTING_LAYOUT> m_routing_layout; // made when an element is first described
    std::size_t m_planned_line_drivers = 0; // the sites of the blocks that drive global lines, one line each

    // The elements of plan_elements come in three ranges: those of the blocks, cell by cell; the clock network; the
    // wires, cell by cell.
    DEV_GLOBAL_ID m_first_block_routing = 0;
    DEV_GLOBAL_ID m_first_clock_line = 0;
    DEV_GLOBAL_ID m_first_wire = 0;
    DEV_GLOBAL_ID m_end_of_routing = 0;

    int m_reach;                                // the most cells that a wire covers
    std::vector<TAPPING> m_tapping;             // by the room ahead, up to m_reach, and the step
    std::vector<TAPPING> m_tapping_from_behind; // by the room ahead, up to m_reach, and the steps behind
    // For the cells and keys asked about by has_edge, found once for each: the counts of dealt_before(), and by cell
    // and key one more than the place of its counts, or 0. The table comes zeroed from the kernel, as the keys of a
    // few cells touch few of its pages.
    mutable std::vector<DEALT> m_dealt_before_counts;
    mutable std::vector<std::uint32_t, GEN_ZEROED_ALLOCATOR<std::uint32_t>> m_dealt_before_of;
    // The fan-outs dealt, the first m_dealt of them: those of the elements being connected, after those of the
    // elements before them that the graph is still to add, which are held so that it adds many at once. There is
    // always room for the most that one element, or the tracks of one kind, deal, so that dealing checks no room.
    std::size_t m_most_dealt; // by one element or one kind's tracks
    GIDS m_fanouts;
    std::size_t m_dealt = 0;
    GIDS m_held_sources;
    std::vector<std::uint32_t> m_held_counts; // of the fan-outs of each source
    std::size_t m_held = 0;                   // the fan-outs held
    std::vector<TAP> m_taps;                  // by step, of the wires being connected
    DEALER m_no_dealer;                       // with no elements
    // While the routing of a block is connected: the fan-outs of each of its sites, by place, and the places of the
    // sites of a link's kinds.
    std::vector<GIDS> m_site_fanouts;
    std::vector<std::size_t> m_link_sources;
    std::vector<std::size_t> m_link_destinations;
    // How many fan-outs each site has, and those fan-outs one after the other, as the graph takes them.
    std::vector<std::uint32_t> m_site_counts;
    GIDS m_site_edges;
    // The edges that come before those of the wires and output buffers, and the cells whose wires and output buffers
    // have theirs, a byte for each cell, which has_edge reads at every question without the shifts of a bit.
    bool m_fixed_edges_added = false;
    std::vector<std::uint8_t> m_cell_has_fanouts;
    std::size_t m_cells_dealt_alone = 0;
    std::vector<std::pair<int, int>> m_cells_tapped; // by the cell being dealt alone
    // While the edges are handed to a visitor rather than added, and whether the cell that deals has its edges already.
    DDKN_EDGE_VISITOR* m_visitor = nullptr;
    bool m_passing_cell = false;
    // The kinds of tracks that deal at each step (kind_taps), listed at the first visit_edges_into, and the dealing
    // runs of each dealer of the window whose edges are collected.
    std::vector<KIND_TAP> m_kind_taps;
    std::vector<std::uint32_t> m_first_kind_tap; // by the room ahead and the step, as m_tapping, and one past the last
    DEALING_RUNS m_dealing_runs;
    // While edges are collected rather than added.
    bool m_collecting = false;
    std::vector<FANINS::EDGE> m_collected;
    std::unordered_map<std::size_t, FANINS> m_fanins_of_cell; // of the routing of the blocks and the wires in each cell
    // A caller that says beforehand which elements it will ask about (finds_fanins) has only the edges into these
    // collected and sorted, by the window that finds them, until the window is asked. The edges of a window found so
    // for some elements alone are found whole when another is asked, and kept apart, so that earlier views last.
    mutable std::unordered_map<std::size_t, GIDS> m_wanted_in_window;
    std::unordered_map<std::size_t, FANINS> m_whole_fanins_of_cell;
    bool m_collecting_only = false;
    // By global id, a bit for each: the elements whose edges are collected then. Its room comes zeroed from the kernel,
    // as it is as large as the die and the few elements of the windows asked about touch few of its pages.
    static constexpr std::size_t k_bits_per_word = 64;
    std::vector<std::uint64_t, GEN_ZEROED_ALLOCATOR<std::uint64_t>> m_only_into;
};

} // namespace dev_die_builder
