// The fan-outs of a derived die's wires and output buffers, added cell by cell when first asked for, the fan-ins of a
// routing element found from the few cells whose edges can reach it before they are added, and whether a wire or an
// output buffer drives an element, told from the element's dealer before its cell's edges are added.

#include "platform/device/description/dev_die_builder.h"

#include <bit>
#include <future>
#include <system_error>
#include <thread>

namespace dev_die_builder {

namespace {

// The cells that a walk takes at a time: enough that the walks seldom meet at the counter, few enough that they end
// near one another.
constexpr std::size_t k_cells_per_chunk = 32;
// Walks side by side: a few, as each is short and the machine may be busy; a small die is walked by the calling thread
// alone, sooner than a thread would start.
constexpr std::size_t k_most_walks = 4;
constexpr std::size_t k_cells_per_walk = 128;

std::size_t count_walks(std::size_t cells)
{
    const std::size_t processors = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    return std::clamp<std::size_t>(cells / k_cells_per_walk, 1, std::min(k_most_walks, processors));
}

} // namespace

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

// Found as add_cell_fanouts would deal the fan-outs of `from`, from the dealer of `to` alone. A wire's origin, which
// tells both its cell and how it deals, is found once.
std::optional<bool> DIE_BUILDER::has_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
{
    if (from >= m_end_of_routing)
        return std::nullopt;
    if (from >= m_first_wire) {
        const WIRE_ORIGIN origin = origin_of_wire(*m_graph.get_route_element(from));
        const std::size_t from_cell = cell_index(origin.x, origin.y);
        if (m_cell_has_fanouts[from_cell])
            return std::nullopt;
        return wire_deals(origin, from_cell, from, to);
    }
    const std::optional<std::size_t> cell = cell_dealing_from(from);
    if (!cell || m_cell_has_fanouts[*cell])
        return std::nullopt;
    return output_deals(*cell, from, to);
}

auto DIE_BUILDER::dealer_of(DEV_GLOBAL_ID gid) const -> std::optional<DEALER_PLACE>
{
    if (gid >= m_first_wire && gid < m_end_of_routing) {
        const WIRE_ORIGIN origin = origin_of_wire(*m_graph.get_route_element(gid));
        const std::size_t index = cell_index(origin.x, origin.y);
        const DEALER& wires = m_cells[index].wires[origin.heading];
        if (!wires.contains(gid))
            return std::nullopt;
        return DEALER_PLACE{index, origin.x, origin.y, origin.heading, &wires};
    }
    if (gid < m_first_block_routing || gid >= m_first_clock_line)
        return std::nullopt;
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    const std::size_t index = cell_index(element.get_x(), element.get_y());
    const DEALER& lines = m_cells[index].input_lines;
    if (!lines.contains(gid))
        return std::nullopt;
    return DEALER_PLACE{index, element.get_x(), element.get_y(), k_input_lines, &lines};
}

// A track deals at each cell that it taps from the input lines and from the wires that turn there, and at its end from
// the wires that go on ahead; the tracks of the cell before it have dealt there already.
bool DIE_BUILDER::wire_deals(const WIRE_ORIGIN& origin, std::size_t from_cell, DEV_GLOBAL_ID wire,
                             DEV_GLOBAL_ID to) const
{
    const std::optional<DEALER_PLACE> dealer = dealer_of(to);
    if (!dealer)
        return false;
    const auto [x, y, heading] = origin;
    const HEADING& ahead = k_headings[heading];
    // The tap lies so many steps ahead, in the wire's row or column.
    const int step = ahead.dx != 0 ? (dealer->x - x) * ahead.dx : (dealer->y - y) * ahead.dy;
    if (step < 1 || (ahead.dx != 0 ? dealer->y != y : dealer->x != x))
        return false;

    const int room = room_ahead(x, y, heading);
    const int number = dealer->number;
    const bool is_ahead = number == heading;
    if (!is_ahead && number != k_input_lines && number != turned_left(heading) && number != turned_right(heading))
        return false;
    const int count = number == k_input_lines ? k_lines_per_tap : is_ahead ? k_wires_straight_on : k_wires_per_turn;
    // The tracks before it that deal from the dealer at that step.
    const std::size_t track = wire - m_cells[from_cell].wires[heading][0];
    std::size_t first_track = 0, tracks_before = 0;
    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
        const int length = std::min(kind.length, room);
        const bool taps =
            is_ahead
                ? step == length
                : step >= dev_die_builder::first_tap(&kind == &m_description.wires.front(), length) && step <= length;
        if (track < first_track + kind.count) {
            if (!taps)
                return false;
            tracks_before += track - first_track;
            break;
        }
        if (taps)
            tracks_before += kind.count;
        first_track += kind.count;
    }
    const DEALER& dealt_from = *dealer->dealer;
    const std::uint64_t before =
        dealt_before(from_cell, tap_key(heading, step), number) + tracks_before * dealt_from.count_dealt(count);
    return dealt_from.deals(before, count, to);
}

// An output buffer deals from the wires of its cell, after every wire, and from the input lines of the cells beside it;
// the output buffers before it have dealt there already.
bool DIE_BUILDER::output_deals(std::size_t from_cell, DEV_GLOBAL_ID output, DEV_GLOBAL_ID to) const
{
    const std::optional<DEALER_PLACE> dealer = dealer_of(to);
    if (!dealer)
        return false;
    const CELL& here = m_cells[from_cell];
    const std::size_t outputs_before = std::ranges::lower_bound(here.outputs, output) - here.outputs.begin();
    const int x = static_cast<int>(from_cell / m_ny), y = static_cast<int>(from_cell % m_ny);
    const int tap_x = dealer->x, tap_y = dealer->y;
    const int number = dealer->number;
    const bool is_own_wire = dealer->cell == from_cell && number != k_input_lines;
    const bool is_link = number == k_input_lines && tap_y == y && (tap_x == x - 1 || tap_x == x + 1);
    if (!is_own_wire && !is_link)
        return false;
    const int count = is_own_wire ? k_wires_per_output : k_direct_links;
    const DEALER& dealt_from = *dealer->dealer;
    const int key = is_own_wire ? k_own_cell : beside_key(tap_x > x);
    const std::uint64_t before = dealt_before(from_cell, key, number) + outputs_before * dealt_from.count_dealt(count);
    return dealt_from.deals(before, count, to);
}

// Each key's counts are found when it is first asked about, and kept: a kept route asks of most cells that it crosses
// about one or two of their keys, and the keys' counts do not depend on one another. A table by cell and key tells
// where they are kept, so that finding them again reads two numbers.
std::uint64_t DIE_BUILDER::find_dealt_before(std::size_t from_cell, int key, int number) const
{
    const std::size_t keys = count_keys_of_cell(), slot = slot_of_key(key);
    if (slot >= keys)
        return count_dealt_before(from_cell, key).value_or(DEALT{})[number];
    if (m_dealt_before_of.empty())
        m_dealt_before_of.resize(m_cells.size() * keys);
    const std::optional<DEALT> dealt = count_dealt_before(from_cell, key);
    if (!dealt)
        return 0;
    m_dealt_before_counts.push_back(*dealt);
    m_dealt_before_of[from_cell * keys + slot] = static_cast<std::uint32_t>(m_dealt_before_counts.size());
    return (*dealt)[number];
}

// Nothing for a key that the cell has no counts of: a cell beside it off the grid, or a step that no track taps.
std::optional<DEALT> DIE_BUILDER::count_dealt_before(std::size_t from_cell, int key) const
{
    const int x = static_cast<int>(from_cell / m_ny), y = static_cast<int>(from_cell % m_ny);
    // All wires deal before the first output buffer, which deals from the wires of its own cell.
    if (key == k_own_cell)
        return count_dealt_by_wires(x, y, m_cells.size());
    for (const int side : {1, 0})
        if (key == beside_key(side)) {
            const int beside = side == 0 ? x - 1 : x + 1;
            if (!is_on_grid(beside, y))
                return std::nullopt;
            return count_dealt_to_outputs(beside, y, from_cell);
        }
    const int heading = key / (m_reach + 1), step = key % (m_reach + 1);
    if (key < 0 || heading >= k_num_headings || step < 1)
        return std::nullopt;
    const int room = room_ahead(x, y, heading);
    if (step > std::min(room, m_reach) || tapping(room, step).tracks == 0)
        return std::nullopt;
    const HEADING& ahead = k_headings[heading];
    return count_dealt_by_wires(x + step * ahead.dx, y + step * ahead.dy, from_cell);
}

// By the room that a heading leaves, where any room beyond the longest wire is as much as that, and by the step ahead.
std::vector<TAPPING> DIE_BUILDER::count_tapping() const
{
    std::vector<TAPPING> counts(static_cast<std::size_t>(m_reach + 1) * (m_reach + 1));
    for (int room = 1; room <= m_reach; ++room) {
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            const int length = std::min(kind.length, room);
            for (int step = dev_die_builder::first_tap(&kind == &m_description.wires.front(), length); step <= length;
                 ++step)
                counts[room * (m_reach + 1) + step].tracks += kind.count;
            counts[room * (m_reach + 1) + length].ending += kind.count;
        }
    }
    return counts;
}

// Summed over the steps behind, for the cells before another.
std::vector<TAPPING> DIE_BUILDER::count_tapping_from_behind() const
{
    std::vector<TAPPING> sums(static_cast<std::size_t>(m_reach + 1) * (m_reach + 1));
    for (int room = 0; room <= m_reach; ++room) {
        TAPPING sum;
        for (int steps = 1; steps <= m_reach; ++steps)
            sums[room * (m_reach + 1) + steps] = sum += tapping(room + steps, steps);
    }
    return sums;
}

// What the wires of each heading tap at (x, y) from the cells behind it that come before the cell `bound` in the order
// of for_each_cell, which takes the columns in turn and the cells of each from the bottom up: one past the last cell
// comes after all. The cells behind lie in the row or the column of (x, y), so those before the bound are the nearest
// or the farthest ones, as the heading goes towards later cells or earlier ones.
std::array<TAPPING, k_num_headings> DIE_BUILDER::tapping_from_cells_before(int x, int y, std::size_t bound) const
{
    const int bound_x = static_cast<int>(bound / m_ny), bound_y = static_cast<int>(bound % m_ny);
    constexpr int k_right = heading_of(DEV_DIRECTION_RIGHT), k_up = heading_of(DEV_DIRECTION_UP);
    constexpr int k_left = heading_of(DEV_DIRECTION_LEFT), k_down = heading_of(DEV_DIRECTION_DOWN);
    const std::array<int, k_num_headings> rooms = rooms_ahead(x, y);
    // Of the wires of a heading, those of the cells from `first` to `last` steps behind, as far as there are cells.
    const auto tapping_behind = [&](int heading, int first, int last) {
        const int room = rooms[heading], behind = rooms[(heading + k_num_headings / 2) % k_num_headings];
        last = std::min(std::min(last, behind), m_reach);
        first = std::max(first, 1);
        return first > last ? TAPPING{} : tapping_from_behind(room, last) - tapping_from_behind(room, first - 1);
    };
    std::array<TAPPING, k_num_headings> tapping{};
    // The cells behind in the row, left of (x, y) for the wires heading right and right of it for those heading left:
    // those whose column comes before the bound's, or is the bound's where the row is below the bound's.
    const int last_column = y < bound_y ? bound_x : bound_x - 1;
    tapping[k_right] = tapping_behind(k_right, x - last_column, m_reach);
    tapping[k_left] = tapping_behind(k_left, 1, last_column - x);
    // The cells behind in the column: all where the column comes before the bound's, none where after, and in the
    // bound's column those below the bound.
    if (x < bound_x) {
        tapping[k_up] = tapping_behind(k_up, 1, m_reach);
        tapping[k_down] = tapping_behind(k_down, 1, m_reach);
    } else if (x == bound_x) {
        tapping[k_up] = tapping_behind(k_up, y - bound_y + 1, m_reach);
        tapping[k_down] = tapping_behind(k_down, 1, bound_y - y - 1);
    }
    return tapping;
}

// The fan-outs of a cell's wires and output buffers, as add_edges deals them: each dealer that they deal from first
// moves on past what the cells before them deal from it. All wires deal before the first output buffer does.
void DIE_BUILDER::add_cell_fanouts(int x, int y)
{
    const std::size_t here = cell_index(x, y);
    INTERNAL_ASSERT(!m_cell_has_fanouts[here]);
    if (m_cells_dealt_alone == 0)
        m_graph.reserve_edges(count_cell_fanouts());
    const std::vector<std::pair<int, int>>& tapped = list_cells_tapped_by(x, y);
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
    add_fanouts_held();
    for (const auto& [reached_x, reached_y] : reached)
        cell(reached_x, reached_y).restart_dealers();

    const CELL& done = m_cells[here];
    for (const DEALER& wires : done.wires)
        if (wires.size() > 0)
            m_graph.mark_fanouts_added(wires[0], wires.size());
    m_graph.mark_fanouts_added(done.outputs);
    m_cell_has_fanouts[here] = true;
    ++m_cells_dealt_alone;
}

// As add_edges deals the wires and output buffers of every cell in one pass, but to the visitor rather than to the
// graph; those of the cells dealt alone are the graph's already, and deal only to move the dealers on. Every dealer
// then starts again, as dealing in one pass expects.
void DIE_BUILDER::visit_edges(DDKN_EDGE_VISITOR& visitor)
{
    INTERNAL_ASSERT(m_fixed_edges_added && !m_collecting && m_held_sources.empty());
    m_visitor = &visitor;
    for_each_cell(&DIE_BUILDER::visit_wires);
    for_each_cell(&DIE_BUILDER::visit_outputs);
    m_passing_cell = false;
    add_fanouts_held();
    m_visitor = nullptr;
    m_cells.for_each_written([](CELL& each) { each.restart_dealers(); });
}

// Only a dealer's elements have edges dealt into them. Those into an element are found from the runs of sources that
// deal from its dealer, rather than by dealing: a dealer deals each of its elements once in each round of its size, at
// a place in the round that the round's number tells, and the run that deals then gives the source.
// A cell's dealers are its own, so the walks of several threads, each taking the next chunk of cells, hand the visitor
// the edges into elements of their own: the cells' runs of a large die take tens of milliseconds to list and walk.
void DIE_BUILDER::visit_edges_into(DDKN_EDGE_VISITOR& visitor)
{
    INTERNAL_ASSERT(m_fixed_edges_added && !m_collecting);
    if (m_first_kind_tap.empty())
        list_kind_taps();
    std::vector<std::unique_ptr<CELL_WALK>> walks;
    for (std::size_t walk = 0; walk < count_walks(m_cells.size()); ++walk)
        walks.push_back(std::make_unique<CELL_WALK>(visitor, most_dealing_runs()));
    std::atomic<std::size_t> next_chunk = 0;
    std::vector<std::future<void>> others;
    for (std::size_t walk = 1; walk < walks.size(); ++walk) {
        try {
            others.push_back(std::async(std::launch::async, [this, &next_chunk, &walk = *walks[walk]] {
                hand_edges_into_chunks(next_chunk, walk);
            }));
        } catch (const std::system_error&) { // without a thread to spare, the walks so far take every cell
            break;
        }
    }
    hand_edges_into_chunks(next_chunk, *walks.front());
    for (std::future<void>& walk : others)
        walk.get();
}

// Each of the four headings deals at most once for each kind of wire at each step, and once from the output buffers;
// the input lines take the output buffers of the two cells beside.
std::size_t DIE_BUILDER::most_dealing_runs() const
{
    constexpr std::size_t k_cells_beside = 2;
    return k_num_headings * (static_cast<std::size_t>(m_reach) * m_description.wires.size() + 1) + k_cells_beside;
}

CELL_WALK::CELL_WALK(DDKN_EDGE_VISITOR& visitor, std::size_t most_runs) : batch(visitor)
{
    for (std::vector<DEALING_RUN>& dealer_runs : runs)
        dealer_runs.reserve(most_runs);
}

void DIE_BUILDER::hand_edges_into_chunks(std::atomic<std::size_t>& next, CELL_WALK& walk) const
{
    const std::size_t cells = m_cells.size();
    for (std::size_t first = next.fetch_add(k_cells_per_chunk, std::memory_order_relaxed); first < cells;
         first = next.fetch_add(k_cells_per_chunk, std::memory_order_relaxed))
        for (std::size_t cell = first; cell < std::min(first + k_cells_per_chunk, cells); ++cell)
            hand_edges_into(cell, walk.runs, walk.batch);
    walk.batch.hand_over();
}

// As connect_wires deals: a kind's tracks tap the cells from their first tap to their end, and go straight on at it.
void DIE_BUILDER::list_kind_taps()
{
    for (int room = 0; room <= m_reach; ++room) {
        for (int step = 0; step <= m_reach; ++step) {
            m_first_kind_tap.push_back(static_cast<std::uint32_t>(m_kind_taps.size()));
            std::uint32_t track = 0;
            for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
                const int length = std::min(kind.length, room);
                const bool taps_here =
                    step >= dev_die_builder::first_tap(&kind == &m_description.wires.front(), length) && step <= length;
                if (kind.count > 0 && (taps_here || step == length) && step > 0)
                    m_kind_taps.push_back({.first_track = track,
                                           .tracks = static_cast<std::uint32_t>(kind.count),
                                           .taps = taps_here,
                                           .ends = step == length});
                track += static_cast<std::uint32_t>(kind.count);
            }
        }
    }
    m_first_kind_tap.push_back(static_cast<std::uint32_t>(m_kind_taps.size()));
}

void DIE_BUILDER::hand_edges_into(std::size_t cell, DEALING_RUNS& runs, FANIN_BATCH& batch) const
{
    std::array<bool, k_num_dealers> needed{};
    for (int number = 0; number < k_num_dealers; ++number) {
        const DEALER& dealer = m_cells[cell].dealer(number);
        needed[number] = dealer.size() > 0 && batch.needs_edges_into(dealer[0], dealer.size());
    }
    if (std::ranges::none_of(needed, std::identity()))
        return;
    list_dealing_runs(cell, needed, runs);
    for (int number = 0; number < k_num_dealers; ++number)
        if (needed[number])
            hand_edges_into(m_cells[cell].dealer(number), runs[number], batch);
}

template <typename TAKE>
void DIE_BUILDER::for_each_edge_into(std::uint64_t size, std::span<const DEALING_RUN> runs, std::uint64_t position,
                                     TAKE take)
{
    // Round r deals from the element r on (DEALER::deal), so this one comes (position - r) mod size into it: one place
    // earlier in each round than in the one before.
    const std::uint64_t dealt = runs.back().end_dealt;
    const DEALING_RUN* run = runs.data();
    std::uint64_t place = position;
    for (std::uint64_t at = position; at < dealt;) {
        while (run->end_dealt <= at)
            ++run;
        take(*run, run->source(at));
        at += place == 0 ? 2 * size - 1 : size - 1;
        place = place == 0 ? size - 1 : place - 1;
    }
}

template <typename NEEDS, typename TAKE>
void DIE_BUILDER::for_each_edge_into(const DEALER& dealer, std::span<const DEALING_RUN> runs, NEEDS needs,
                                     TAKE take) const
{
    if (runs.empty())
        return;
    for (std::uint64_t position = 0; position < dealer.size(); ++position) {
        const DEV_GLOBAL_ID to = dealer[position];
        if (needs(to))
            for_each_edge_into(dealer.size(), runs, position,
                               [&](const DEALING_RUN& run, DEV_GLOBAL_ID from) { take(run, from, to); });
    }
}

// The visitor tells which elements it needs a word at a time, and the edges into each are handed together, or counted
// as they are found where the visitor asks how they lie beside one source alone.
void DIE_BUILDER::hand_edges_into(const DEALER& dealer, std::span<const DEALING_RUN> runs, FANIN_BATCH& batch) const
{
    constexpr std::size_t k_at_once = DDKN_EDGE_VISITOR::k_elements_asked_at_once;
    if (runs.empty())
        return;
    const std::uint64_t size = dealer.size();
    for (std::uint64_t first = 0; first < size; first += k_at_once) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(k_at_once, size - first));
        for (std::uint64_t needed = batch.which_need_edges_into(dealer[first], count); needed != 0;
             needed &= needed - 1) {
            const std::uint64_t position = first + static_cast<std::uint64_t>(std::countr_zero(needed));
            const DEV_GLOBAL_ID to = dealer[position];
            if (const std::optional<DEV_GLOBAL_ID> asked = batch.only_source_asked(to)) {
                DDKN_EDGE_VISITOR::FANIN_COUNT fanins{.source = *asked};
                for_each_edge_into(size, runs, position, [&fanins](const DEALING_RUN& run, DEV_GLOBAL_ID from) {
                    if (run.handed)
                        fanins.add(from);
                });
                batch.take_count(to, fanins);
                continue;
            }
            batch.start(to);
            for_each_edge_into(size, runs, position, [&batch](const DEALING_RUN& run, DEV_GLOBAL_ID from) {
                if (run.handed)
                    batch.add(from);
            });
        }
    }
}

// The wires that tap a cell come from the cells in its row and its column, at most m_reach away; in the order of
// for_each_cell, the cells before it in its row, the farthest first, whose wires head right; those before it in its
// column, whose wires head up; those after it in its column, the nearest first, whose wires head down; and those after
// it in its row. The output buffers deal after every wire: those of the cell from its wires, those of the cells beside
// it in the row from its input lines.
void DIE_BUILDER::list_dealing_runs(std::size_t cell, const std::array<bool, k_num_dealers>& needed,
                                    DEALING_RUNS& runs) const
{
    constexpr std::array<int, k_num_headings> k_towards_later_cells = {0, 1, 3, 2};
    for (std::vector<DEALING_RUN>& dealer_runs : runs)
        dealer_runs.clear();
    const int x = static_cast<int>(cell / m_ny), y = static_cast<int>(cell % m_ny);
    const CELL& here = m_cells[cell];
    for (const int heading : k_towards_later_cells) {
        const HEADING& ahead = k_headings[heading];
        const bool farthest_first = std::int64_t{ahead.dx} * m_ny + ahead.dy > 0;
        // What the tracks deal from here: from the input lines and the wires that turn at each tap, from the wires
        // ahead where they end.
        const int lines = k_input_lines, left = turned_left(heading), right = turned_right(heading);
        const bool tapped_needed = needed[lines] || needed[left] || needed[right];
        if (!tapped_needed && !needed[heading])
            continue;
        for (int count = 1; count <= m_reach; ++count) {
            const int step = farthest_first ? m_reach + 1 - count : count;
            const int from_x = x - step * ahead.dx, from_y = y - step * ahead.dy;
            if (!is_on_grid(from_x, from_y))
                continue;
            // Most steps are tapped by no kind, which the cell's room tells without reading the cell.
            const std::span<const KIND_TAP> kinds = kind_taps(room_ahead(from_x, from_y, heading), step);
            const std::size_t from_cell = cell_index(from_x, from_y);
            if (kinds.empty())
                continue;
            const DEALER& wires = m_cells[from_cell].wires[heading];
            if (wires.size() == 0)
                continue;
            for (const KIND_TAP& kind : kinds) {
                const DEV_GLOBAL_ID first = wires[kind.first_track];
                if (kind.taps && needed[lines])
                    add_dealing_run(runs, lines, kind.tracks, here.input_lines.count_dealt(k_lines_per_tap), first,
                                    nullptr, from_cell);
                for (const int turned : {left, right})
                    if (kind.taps && needed[turned])
                        add_dealing_run(runs, turned, kind.tracks, here.wires[turned].count_dealt(k_wires_per_turn),
                                        first, nullptr, from_cell);
                if (kind.ends && needed[heading])
                    add_dealing_run(runs, heading, kind.tracks, here.wires[heading].count_dealt(k_wires_straight_on),
                                    first, nullptr, from_cell);
            }
        }
    }
    for (int heading = 0; heading < k_num_headings; ++heading)
        if (needed[heading])
            add_dealing_run(runs, heading, here.outputs.size(), here.wires[heading].count_dealt(k_wires_per_output),
                            DEV_ILLEGAL_GLOBAL_ID, &here.outputs, cell);
    if (!needed[k_input_lines])
        return;
    for (const int neighbour : {x - 1, x + 1}) {
        if (is_on_grid(neighbour, y)) {
            const std::size_t beside = cell_index(neighbour, y);
            add_dealing_run(runs, k_input_lines, m_cells[beside].outputs.size(),
                            here.input_lines.count_dealt(k_direct_links), DEV_ILLEGAL_GLOBAL_ID,
                            &m_cells[beside].outputs, beside);
        }
    }
}

void DIE_BUILDER::add_dealing_run(DEALING_RUNS& runs, int dealer, std::uint64_t sources, std::uint64_t each,
                                  DEV_GLOBAL_ID first_wire, const GIDS* outputs, std::size_t from_cell) const
{
    if (sources == 0 || each == 0)
        return;
    std::vector<DEALING_RUN>& dealer_runs = runs[dealer];
    const std::uint64_t first = dealer_runs.empty() ? 0 : dealer_runs.back().end_dealt;
    dealer_runs.push_back({.first_dealt = first,
                           .end_dealt = first + sources * each,
                           .each = each,
                           .first_wire = first_wire,
                           .outputs = outputs,
                           .handed = !m_cell_has_fanouts[from_cell]});
}

void DIE_BUILDER::visit_wires(int x, int y)
{
    m_passing_cell = m_cell_has_fanouts[cell_index(x, y)];
    connect_wires(x, y);
}

void DIE_BUILDER::visit_outputs(int x, int y)
{
    m_passing_cell = m_cell_has_fanouts[cell_index(x, y)];
    connect_outputs(x, y);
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
            const CELL& here = m_cells[cell_index(x, y)];
            for (const DEALER& wires : here.wires)
                edges += here.outputs.size() * wires.count_dealt(k_wires_per_output);
        }
    }
    return edges;
}

const std::vector<std::pair<int, int>>& DIE_BUILDER::list_cells_tapped_by(int x, int y)
{
    std::vector<std::pair<int, int>>& tapped = m_cells_tapped;
    tapped.clear();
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
DEALT DIE_BUILDER::count_dealt_by_wires(int x, int y, std::size_t bound) const
{
    // What each of those tracks deals here in connect_wires: from the input lines, from the wires that turn left and
    // right, and where it ends from those that go on ahead. The wires of a heading are dealt by the tracks of the two
    // headings that turn into it.
    const CELL& tap = m_cells[cell_index(x, y)];
    const std::array<TAPPING, k_num_headings> from = tapping_from_cells_before(x, y, bound);
    DEALT dealt{};
    std::uint64_t tracks = 0;
    for (int heading = 0; heading < k_num_headings; ++heading) {
        tracks += from[heading].tracks;
        const DEALER& wires = tap.wires[heading];
        dealt[heading] = (from[turned_left(heading)].tracks + from[turned_right(heading)].tracks) *
                             wires.count_dealt(k_wires_per_turn) +
                         from[heading].ending * wires.count_dealt(k_wires_straight_on);
    }
    dealt[k_input_lines] = tracks * tap.input_lines.count_dealt(k_lines_per_tap);
    return dealt;
}

// How many elements are dealt from each dealer of the cell at (x, y) before the output buffers of the cell `bound`
// deal: all that the wires deal, and what the output buffers of the cells before deal from its input lines.
DEALT DIE_BUILDER::count_dealt_to_outputs(int x, int y, std::size_t bound) const
{
    DEALT dealt = count_dealt_by_wires(x, y, m_cells.size());
    for (const int neighbour : {x - 1, x + 1})
        if (is_on_grid(neighbour, y) && cell_index(neighbour, y) < bound)
            dealt[k_input_lines] += m_cells[cell_index(neighbour, y)].outputs.size() *
                                    m_cells[cell_index(x, y)].input_lines.count_dealt(k_direct_links);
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
        if (m_graph.has_unplanned_elements())
            plan_clock_network_alone();
        return clock_fanins(gid);
    }
    if (!m_fanins_of_cell.contains(*window) && m_fanins_of_cell.size() >= window_limit())
        return std::nullopt;
    return window_fanins(*window, gid).of(gid);
}

// The clock network is a tree: a global line's driver is its clock buffer, a region's line is driven by every global
// line, and a cell's clock line by its region's line, as connect_clock_network leads them. Each line was planned after
// those that drive it, the global lines first and each region's line before its cells' lines, so that the fan-ins are
// read from the lists by ascending global id, without collecting any edge.
std::span<const DEV_GLOBAL_ID> DIE_BUILDER::clock_fanins(DEV_GLOBAL_ID gid) const
{
    if (const auto global = std::ranges::lower_bound(m_global_lines, gid);
        global != m_global_lines.end() && *global == gid)
        return std::span(m_line_drivers).subspan(global - m_global_lines.begin(), 1);
    const auto after = std::ranges::upper_bound(m_region_lines, gid, {}, &REGION_LINE::line);
    if (after == m_region_lines.begin())
        return {};
    const REGION_LINE& region_line = *std::prev(after);
    if (region_line.line == gid)
        return m_global_lines;
    // The lines after a region's line, up to the next, are the clock lines of its cells, which the plan lists and a
    // network planned alone does not.
    if (region_line.cell_lines.empty() || std::ranges::binary_search(region_line.cell_lines, gid))
        return std::span(&region_line.line, 1);
    return {};
}

// The fan-ins of the window that hold those of the element: found the first time for the elements that callers said
// they would ask about, or else for all, and again for all when another is asked.
const FANINS& DIE_BUILDER::window_fanins(std::size_t window, DEV_GLOBAL_ID gid)
{
    auto found = m_fanins_of_cell.find(window);
    if (found == m_fanins_of_cell.end()) {
        std::optional<GIDS> only;
        if (const auto wanted = m_wanted_in_window.find(window); wanted != m_wanted_in_window.end()) {
            only = std::move(wanted->second);
            m_wanted_in_window.erase(wanted);
        }
        found = m_fanins_of_cell.emplace(window, find_window_fanins(window, std::move(only))).first;
    }
    if (found->second.answers(gid))
        return found->second;
    auto whole = m_whole_fanins_of_cell.find(window);
    if (whole == m_whole_fanins_of_cell.end())
        whole = m_whole_fanins_of_cell.emplace(window, find_window_fanins(window, std::nullopt)).first;
    return whole->second;
}

FANINS DIE_BUILDER::find_window_fanins(std::size_t window, std::optional<GIDS> only)
{
    if (m_graph.has_unplanned_elements())
        plan_window_alone(static_cast<int>(window / m_ny), static_cast<int>(window % m_ny));
    if (!only)
        return collect_edges([&] { connect_window(window); });
    std::ranges::sort(*only);
    const auto [repeats, end] = std::ranges::unique(*only);
    only->erase(repeats, end);
    // Every edge leads into an element that the die had when it deferred its edges. The table is cleared bit by bit,
    // as it is as large as the die.
    const std::size_t words = (routing_ranges().end + k_bits_per_word - 1) / k_bits_per_word;
    if (m_only_into.size() < words)
        m_only_into.resize(words);
    const auto mark = [&](bool wanted) {
        for (const DEV_GLOBAL_ID gid : *only) {
            std::uint64_t& word = m_only_into[gid / k_bits_per_word];
            const std::uint64_t bit = std::uint64_t{1} << gid % k_bits_per_word;
            word = wanted ? word | bit : word & ~bit;
        }
    };
    mark(true);
    m_collecting_only = true;
    FANINS fanins = collect_edges([&] { connect_window(window, &*only); }, only);
    m_collecting_only = false;
    mark(false);
    return fanins;
}

bool DIE_BUILDER::finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const
{
    std::vector<bool> asked(m_cells.size());
    // Of each element so far, k_clock_network for one whose window is found; a large routing gives up after a few.
    std::vector<std::size_t> windows_to_find;
    std::size_t windows = m_fanins_of_cell.size();
    for (const DEV_GLOBAL_ID gid : gids) {
        const std::optional<std::size_t> window = window_of(gid);
        if (!window)
            return false;
        if (*window == k_clock_network || m_fanins_of_cell.contains(*window)) {
            windows_to_find.push_back(k_clock_network);
            continue;
        }
        windows_to_find.push_back(*window);
        if (asked[*window])
            continue;
        asked[*window] = true;
        if (++windows > window_limit())
            return false;
    }
    // The caller will ask for these, so the windows that are still to find need no others.
    for (std::size_t element = 0; element < gids.size(); ++element)
        if (windows_to_find[element] != k_clock_network)
            m_wanted_in_window[windows_to_find[element]].push_back(gids[element]);
    return true;
}

// The cell whose window finds the element's fan-ins: k_clock_network for the clock network, whose fan-ins are found
// together, and nothing for a block or an element added later, whose fan-ins only the whole graph tells.
std::optional<std::size_t> DIE_BUILDER::window_of(DEV_GLOBAL_ID gid) const
{
    const ROUTING_RANGES ranges = routing_ranges();
    if (gid < ranges.first_block_routing || gid >= ranges.end)
        return std::nullopt;
    if (gid >= ranges.first_clock_line && gid < ranges.first_wire)
        return k_clock_network;
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    const auto [x, y] =
        gid < ranges.first_clock_line ? std::pair(element.get_x(), element.get_y()) : cell_of_wire(element);
    return cell_index(x, y);
}

DIE_BUILDER::ROUTING_RANGES DIE_BUILDER::routing_ranges() const
{
    if (!m_graph.has_unplanned_elements())
        return {m_first_block_routing, m_first_clock_line, m_first_wire, m_end_of_routing};
    const ROUTING_LAYOUT& layout = routing_layout();
    return {layout.first_block_routing.front(), layout.first_clock_line, layout.first_wire.front(),
            layout.first_wire.back()};
}

// The cells whose lists and dealers connect_window reads: the window's whole, the wires of those that may reach it
// along its row and its column, the output buffers of those beside it, which reach its input lines, the sites of the
// one below it, whose chain may continue in it, and the cells of the placed blocks whole. The other cells of its row
// and its column are most of these, and their block routing and sites would cost many times their wires.
void DIE_BUILDER::plan_window_alone(int x, int y)
{
    plan_cell_alone(cell_index(x, y));
    for (int column = std::max(x - m_reach, 0); column <= std::min(x + m_reach, m_nx - 1); ++column)
        plan_wires_alone(cell_index(column, y));
    for (int row = std::max(y - m_reach, 0); row <= std::min(y + m_reach, m_ny - 1); ++row)
        plan_wires_alone(cell_index(x, row));
    for (const int beside : {x - 1, x + 1})
        if (is_on_grid(beside, y))
            plan_cell_alone(cell_index(beside, y));
    if (y > 0)
        make_copied_cell(cell_index(x, y - 1));
    if (m_placed_blocks_planned_alone)
        return;
    m_placed_blocks_planned_alone = true;
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks)
        plan_cell_alone(cell_index(placed.x, placed.y));
}

void DIE_BUILDER::collect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to)
{
    if (!m_collecting_only || collects_into(to))
        m_collected.push_back(FANINS::edge(from, to));
}

template <typename STEPS>
FANINS DIE_BUILDER::collect_edges(STEPS steps, std::optional<GIDS> only)
{
    m_collecting = true;
    steps();
    m_collecting = false;
    FANINS fanins(m_collected, std::move(only));
    m_collected.clear();
    return fanins;
}

// The edges that lead to the routing of the blocks and to the wires of one cell: the steps of add_edges that lead
// from its sites and from the placed blocks, and what the wires and output buffers that reach the cell deal from its
// dealers, found from the runs of sources that deal from each (list_dealing_runs) rather than by dealing. A dealer is
// needed when it holds one of `only`, the few elements whose edges alone are collected, or when all are.
void DIE_BUILDER::connect_window(std::size_t window, const GIDS* only)
{
    const int x = static_cast<int>(window / m_ny), y = static_cast<int>(window % m_ny);
    const CELL& here = m_cells[window];
    // The edges of the cell's block routing lead only into its output buffers, their local lines, the wires of its
    // chains and its sites, which are no routing element; most elements in use are lines and wires.
    const auto fed_by_block_routing = [&](DEV_GLOBAL_ID gid) {
        return std::ranges::binary_search(here.outputs, gid) || std::ranges::binary_search(here.local_lines, gid) ||
               std::ranges::any_of(here.named_wires,
                                   [&](const GIDS& chain) { return std::ranges::find(chain, gid) != chain.end(); });
    };
    if (!only || std::ranges::any_of(*only, fed_by_block_routing))
        connect_block_routing(x, y);
    connect_placed_blocks(); // the few edges that may come from another placed block
    const auto needs = [this](DEV_GLOBAL_ID to) { return !m_collecting_only || collects_into(to); };
    std::array<bool, k_num_dealers> needed{};
    for (int number = 0; number < k_num_dealers; ++number) {
        const DEALER& dealer = here.dealer(number);
        needed[number] = only ? std::ranges::any_of(*only, [&](DEV_GLOBAL_ID gid) { return dealer.contains(gid); })
                              : dealer.size() > 0;
    }
    if (std::ranges::none_of(needed, std::identity()))
        return;
    if (m_first_kind_tap.empty())
        list_kind_taps();
    list_dealing_runs(window, needed, m_dealing_runs);
    for (int number = 0; number < k_num_dealers; ++number)
        if (needed[number])
            for_each_edge_into(here.dealer(number), m_dealing_runs[number], needs,
                               [this](const DEALING_RUN&, DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
                                   m_collected.push_back(FANINS::edge(from, to));
                               });
}

std::pair<int, int> DIE_BUILDER::cell_of_wire(const DDKN_ROUTE_ELEMENT& wire) const
{
    const WIRE_ORIGIN origin = origin_of_wire(wire);
    return {origin.x, origin.y};
}

} // namespace dev_die_builder
