#include "host/place_route/pnr_annealer.h"

#include "host/place_route/pnr_connections.h"
#include "platform/base/random.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_fanout_batch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <ranges>
#include <span>

namespace {

// A larger net covers most of the design wherever its clusters lie.
constexpr std::size_t k_max_net_size = 40;
constexpr int k_temperature_steps = 60;
// Temperatures, as shares of the average length of a net.
constexpr double k_first_temperature = 4;
constexpr double k_last_temperature = 0.02;
// The range of moves is steered towards this share of accepted moves.
constexpr double k_ideal_acceptance = 0.44;

// The clusters, or the blocks, that each output joins, sorted and each once, for the outputs that join between two and
// the most that a net may; one list after the other.
struct CANDIDATE_NETS {
    std::vector<int> members;
    std::vector<int> starts = {0}; // by candidate, and one past the last

    std::span<const int> of(int candidate) const
    {
        return std::span(members).subspan(starts[candidate], starts[candidate + 1] - starts[candidate]);
    }
    int count() const { return static_cast<int>(starts.size()) - 1; }
    // Sorts the members from `first` on, each once, and keeps them as a candidate if they are not too few or too many.
    // Nearly every output joins two or three, which are sorted in place; every output of the design comes here.
    void keep_from(std::size_t first)
    {
        const auto net = members.begin() + static_cast<std::ptrdiff_t>(first);
        if (members.end() - net <= k_few_members)
            sort_few(net, members.end());
        else
            std::sort(net, members.end());
        members.erase(std::unique(net, members.end()), members.end());
        const std::size_t size = members.size() - first;
        if (size > 1 && size <= k_max_net_size)
            starts.push_back(static_cast<int>(members.size()));
        else
            members.erase(net, members.end());
    }

private:
    static constexpr std::ptrdiff_t k_few_members = 8;

    // By insertion, which leaves them as std::sort would.
    static void sort_few(std::vector<int>::iterator first, std::vector<int>::iterator end)
    {
        for (auto next = first; next != end; ++next)
            for (auto place = next; place != first && *place < *(place - 1); --place)
                std::iter_swap(place, place - 1);
    }
};

// A cluster's place as x, y, k_far - x and k_far - y in shorts: the greatest of each over the clusters of a net gives
// both corners of its box, and the compiler takes all four at once.
struct PLACE {
    // Beyond the coordinates of every grid, and small enough that the four add up within a short.
    static constexpr int k_far = (1 << 14) - 1;

    std::array<std::int16_t, 4> lanes;

    static PLACE of(const PNR_BLOCK& block)
    {
        const auto x = static_cast<std::int16_t>(block.area.x), y = static_cast<std::int16_t>(block.area.y);
        return {{x, y, static_cast<std::int16_t>(k_far - x), static_cast<std::int16_t>(k_far - y)}};
    }
    // A place is kept in shorts, as above.
    static void check_grid(const PNR_FABRIC& fabric)
    {
        INTERNAL_ASSERT(fabric.grid().width <= k_far && fabric.grid().height <= k_far);
    }
    int x() const { return lanes[0]; }
    int y() const { return lanes[1]; }
    void take_farther(const PLACE& other)
    {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane)
            lanes[lane] = std::max(lanes[lane], other.lanes[lane]);
    }
    // Of a box as take_farther() leaves it. A product with ones in each short adds the four into the highest one, as
    // every partial sum stays below 2^16.
    int half_perimeter() const
    {
        constexpr std::uint64_t k_one_in_each = 0x0001'0001'0001'0001;
        const auto sum = static_cast<int>(std::bit_cast<std::uint64_t>(lanes) * k_one_in_each >> 48);
        return sum - 2 * k_far;
    }
};

// For each value from the least of a sorted list to its greatest, the place in the list of the first that is not
// below it: what a binary search would find, which each move asks four times.
class FIRST_NOT_BELOW {
public:
    explicit FIRST_NOT_BELOW(const std::vector<int>& sorted)
        : m_least(sorted.front()), m_count(static_cast<int>(sorted.size())),
          m_places(static_cast<std::size_t>(sorted.back() - sorted.front() + 1))
    {
        int place = 0;
        for (int offset = 0; offset < std::ssize(m_places); ++offset) {
            while (sorted[place] < m_least + offset)
                ++place;
            m_places[offset] = place;
        }
    }

    int operator()(int value) const
    {
        const int offset = value - m_least;
        return offset <= 0 ? 0 : offset < std::ssize(m_places) ? m_places[offset] : m_count;
    }

private:
    int m_least;
    int m_count;
    std::vector<int> m_places; // by value less the least
};

struct COLUMN {
    std::vector<int> blocks; // in ascending y
    FIRST_NOT_BELOW first_from_y;
};

// The blocks of one kind, arranged for finding one near a point.
struct COLUMNS {
    std::vector<COLUMN> columns; // in ascending x
    FIRST_NOT_BELOW first_from_x;
    int spacing; // a range that surely reaches a neighbour
};

// The candidates in the order of their lists, compared element by element: by their lowest member first, counted out,
// and then within each lowest member's few. The members are below `member_count`.
std::vector<int> order_candidates(const CANDIDATE_NETS& candidates, std::size_t member_count)
{
    std::vector<int> first_of_lowest(member_count + 1, 0);
    for (int candidate = 0; candidate < candidates.count(); ++candidate)
        ++first_of_lowest[candidates.of(candidate).front() + 1];
    std::partial_sum(first_of_lowest.begin(), first_of_lowest.end(), first_of_lowest.begin());
    std::vector<int> ordered(candidates.count());
    std::vector<int> next(first_of_lowest.begin(), first_of_lowest.end() - 1);
    for (int candidate = 0; candidate < candidates.count(); ++candidate)
        ordered[next[candidates.of(candidate).front()]++] = candidate;
    for (std::size_t lowest = 0; lowest < member_count; ++lowest)
        std::sort(ordered.begin() + first_of_lowest[lowest], ordered.begin() + first_of_lowest[lowest + 1],
                  [&](int one, int other) {
                      return std::ranges::lexicographical_compare(candidates.of(one), candidates.of(other));
                  });
    return ordered;
}

class ANNEALER {
public:
    ANNEALER(const PNR_DESIGN& design, PNR_BOARD& board)
        : m_design(design), m_blocks(design.fabric.blocks()), m_board(board), m_random(design.problem.seed),
          m_macro_of(design.clusters.size()), m_stays(design.macros.size())
    {
        for (int macro = 0; macro < std::ssize(design.macros); ++macro) {
            const PNR_MACRO& clusters = design.macros[macro];
            for (const int cluster : clusters)
                m_macro_of[cluster] = macro;
            // A clock pin stays on the clock pad that it was given.
            if (std::ranges::all_of(clusters, [&](int cluster) {
                    return design.clusters[cluster].fixed_block == PNR_NONE &&
                           !board.is_clock_pin_on_clock_pad(cluster);
                }))
                m_movable.push_back(macro);
            else
                m_stays[macro] = true;
        }
        PLACE::check_grid(design.fabric);
        for (int cluster = 0; cluster < std::ssize(design.clusters); ++cluster)
            m_places.push_back(PLACE::of(m_blocks[board.block_of(cluster)]));
    }

    void run(const PNR_OUTPUT_NETS* found);

private:
    struct STEP {
        int cluster;
        int from;
        int to;
    };

    int below(std::size_t bound) { return static_cast<int>(m_random.get_rand() % bound); }
    CANDIDATE_NETS find_candidate_nets(const PNR_OUTPUT_NETS& found) const;
    bool is_sited_net(std::span<const int> clusters, const PNR_OUTPUT_NETS& found);
    void collect_nets(const PNR_OUTPUT_NETS& found);
    void arrange_columns();
    COLUMNS arrange(const PNR_BLOCK_KIND& kind) const;
    // Of the clusters from `cluster` to `end`, at the places given.
    [[gnu::always_inline]] static inline int box_length(const PLACE* places, const int* cluster, const int* end);
    int box_length(std::span<const int> clusters) const
    {
        return box_length(m_places.data(), clusters.data(), clusters.data() + clusters.size());
    }
    int length_of(int net) const;
    [[gnu::noinline]] int measure_move();
    void keep_new_lengths();
    int pick_block(int cluster, int range);
    bool plan_move(int macro, int first_block);
    void move_places(bool forwards);
    void move_on_board(bool forwards);
    bool try_move(int range, double temperature);

    const PNR_DESIGN& m_design;
    const std::vector<PNR_BLOCK>& m_blocks;
    PNR_BOARD& m_board;
    GEN_RAND m_random;
    std::vector<int> m_macro_of;
    std::vector<int> m_movable;
    std::vector<bool> m_stays;   // by macro: it is neither moved nor displaced
    std::vector<PLACE> m_places; // by cluster
    std::vector<COLUMNS> m_columns;

    std::span<const int> clusters_of(int net) const
    {
        return std::span(m_net_clusters).subspan(m_nets[net].first, m_nets[net].end - m_nets[net].first);
    }
    std::span<const int> nets_of(int cluster) const
    {
        return std::span(m_cluster_nets)
            .subspan(m_cluster_net_starts[cluster], m_cluster_net_starts[cluster + 1] - m_cluster_net_starts[cluster]);
    }

    // A net that a move can lengthen. A move reads all that it keeps of each net that it touches, which lies together.
    struct NET {
        int first; // of its clusters in m_net_clusters
        int end;
        int weight; // how many outputs join just these clusters
        int length;
        int new_length = 0;       // in the move that touched it last, which
        long long touched_in = 0; // has this number
    };

    // The clusters of every net that a move can lengthen, net after net, and the nets of every cluster alike, each
    // list in one array rather than in one of its own: a move reads the lists of the nets it touches, which then lie
    // close together.
    std::vector<NET> m_nets;
    std::vector<int> m_net_clusters;
    std::vector<int> m_cluster_nets;
    std::vector<int> m_cluster_net_starts; // by cluster, and one past the last
    int m_net_count = 0;                   // those kept, and those that no move lengthens
    long long m_total_length = 0;          // of them all
    std::vector<int> m_blocks_at_hand;     // of a net that is_sited_net() looks for

    // Of the move that is being tried.
    std::vector<STEP> m_steps;
    std::vector<int> m_targets;
    long long m_move_number = 0;
};

// The clusters that each output that is not sited joins.
CANDIDATE_NETS ANNEALER::find_candidate_nets(const PNR_OUTPUT_NETS& found) const
{
    std::vector<int> cluster_of(m_design.atoms.size(), PNR_NONE);
    for (int cluster = 0; cluster < std::ssize(m_design.clusters); ++cluster)
        for (const int atom : m_design.clusters[cluster].atoms)
            if (atom != PNR_NONE)
                cluster_of[atom] = cluster;
    CANDIDATE_NETS candidates;
    candidates.members.reserve(found.atoms.size());
    candidates.starts.reserve(found.starts.size());
    for (std::size_t output = 0; output + 1 < found.starts.size(); ++output) {
        const std::size_t first = candidates.members.size();
        const auto atoms =
            std::span(found.atoms).subspan(found.starts[output], found.starts[output + 1] - found.starts[output]);
        candidates.members.push_back(cluster_of[atoms.front()]);
        for (const int sink : atoms.subspan(1))
            if (cluster_of[sink] != PNR_NONE)
                candidates.members.push_back(cluster_of[sink]);
        candidates.keep_from(first);
    }
    return candidates;
}

// Whether the clusters lie in just the blocks of a net of sited outputs, which has been counted with those.
bool ANNEALER::is_sited_net(std::span<const int> clusters, const PNR_OUTPUT_NETS& found)
{
    m_blocks_at_hand.clear();
    for (const int cluster : clusters)
        m_blocks_at_hand.push_back(m_board.block_of(cluster));
    std::ranges::sort(m_blocks_at_hand);
    const auto blocks_of = [&](int net) {
        return std::span(found.sited_blocks)
            .subspan(found.sited_starts[net], found.sited_starts[net + 1] - found.sited_starts[net]);
    };
    const auto nets = std::views::iota(0, static_cast<int>(found.sited_starts.size()) - 1);
    const auto place = std::ranges::partition_point(
        nets, [&](int net) { return std::ranges::lexicographical_compare(blocks_of(net), m_blocks_at_hand); });
    return place != nets.end() && std::ranges::equal(blocks_of(*place), m_blocks_at_hand);
}

// Outputs that join the same clusters are one net, weighed by their count. A net of clusters that never move keeps its
// length, so it is only counted, and its length added to the total; the nets that a move can lengthen are kept, each
// with its clusters and each cluster with its nets. The nets of sited outputs never move, and come counted.
void ANNEALER::collect_nets(const PNR_OUTPUT_NETS& found)
{
    const CANDIDATE_NETS candidates = find_candidate_nets(found);
    std::vector<bool> moves(m_design.clusters.size(), false);
    for (const int macro : m_movable)
        for (const int cluster : m_design.macros[macro])
            moves[cluster] = true;

    m_net_count = static_cast<int>(found.sited_starts.size()) - 1;
    m_total_length = found.sited_length;
    m_cluster_net_starts.assign(m_design.clusters.size() + 1, 0);
    const std::vector<int> ordered = order_candidates(candidates, m_design.clusters.size());
    for (std::size_t first = 0; first < ordered.size();) {
        const std::span<const int> clusters = candidates.of(ordered[first]);
        std::size_t last = first + 1;
        while (last < ordered.size() && std::ranges::equal(candidates.of(ordered[last]), clusters))
            ++last;
        const int weight = static_cast<int>(last - first);
        first = last;
        if (std::ranges::none_of(clusters, [&](int cluster) { return moves[cluster]; })) {
            m_net_count += !is_sited_net(clusters, found);
            m_total_length += static_cast<long long>(weight) * box_length(clusters);
            continue;
        }
        ++m_net_count;
        const int net = static_cast<int>(m_nets.size());
        NET& kept = m_nets.emplace_back(static_cast<int>(m_net_clusters.size()), 0, weight, 0);
        m_net_clusters.insert(m_net_clusters.end(), clusters.begin(), clusters.end());
        kept.end = static_cast<int>(m_net_clusters.size());
        for (const int cluster : clusters)
            ++m_cluster_net_starts[cluster + 1];
        kept.length = length_of(net);
        m_total_length += kept.length;
    }
    std::partial_sum(m_cluster_net_starts.begin(), m_cluster_net_starts.end(), m_cluster_net_starts.begin());
    // Each cluster's nets in the order of the nets.
    m_cluster_nets.resize(m_net_clusters.size());
    std::vector<int> filled(m_cluster_net_starts.begin(), m_cluster_net_starts.end() - 1);
    for (int net = 0; net < std::ssize(m_nets); ++net)
        for (const int cluster : clusters_of(net))
            m_cluster_nets[filled[cluster]++] = net;
}

void ANNEALER::arrange_columns()
{
    for (const PNR_BLOCK_KIND& kind : m_design.fabric.kinds())
        m_columns.push_back(arrange(kind));
}

COLUMNS ANNEALER::arrange(const PNR_BLOCK_KIND& kind) const
{
    std::vector<int> blocks = kind.blocks;
    std::ranges::stable_sort(blocks, {},
                             [this](int block) { return std::pair(m_blocks[block].area.x, m_blocks[block].area.y); });
    std::vector<int> xs;
    std::vector<std::vector<int>> blocks_by_column;
    for (const int block : blocks) {
        if (xs.empty() || xs.back() != m_blocks[block].area.x) {
            xs.push_back(m_blocks[block].area.x);
            blocks_by_column.emplace_back();
        }
        blocks_by_column.back().push_back(block);
    }
    std::vector<COLUMN> columns;
    std::vector<int> ys;
    for (std::vector<int>& column : blocks_by_column) {
        ys.clear();
        for (const int block : column)
            ys.push_back(m_blocks[block].area.y);
        columns.push_back({std::move(column), FIRST_NOT_BELOW(ys)});
    }
    const GEN_RECT grid = m_design.fabric.grid();
    return {std::move(columns), FIRST_NOT_BELOW(xs),
            std::max(1, grid.width * grid.height / static_cast<int>(blocks.size()) / 2)};
}

// Half the perimeter of the box around the clusters.
int ANNEALER::box_length(const PLACE* const places, const int* cluster, const int* const end)
{
    PLACE box = places[*cluster];
    while (++cluster != end)
        box.take_farther(places[*cluster]);
    return box.half_perimeter();
}

int ANNEALER::length_of(int net) const
{
    return m_nets[net].weight * box_length(clusters_of(net));
}

int ANNEALER::pick_block(int cluster, int range)
{
    const COLUMNS& columns = m_columns[m_design.clusters[cluster].kind];
    range = std::max(range, columns.spacing);
    const PLACE here = m_places[cluster];
    const GEN_RECT window = pnr_intersect({here.x() - range, here.y() - range, 2 * range + 1, 2 * range + 1},
                                          m_design.clusters[cluster].area);

    const int left = columns.first_from_x(window.x), right = columns.first_from_x(window.xmax() + 1);
    if (left >= right)
        return PNR_NONE;
    const COLUMN& column = columns.columns[left + below(right - left)];
    const int bottom = column.first_from_y(window.y), top = column.first_from_y(window.ymax() + 1);
    return bottom < top ? column.blocks[bottom + below(top - bottom)] : PNR_NONE;
}

// Single clusters that are in the way take the blocks that the macro leaves.
bool ANNEALER::plan_move(int index, int first_block)
{
    const PNR_MACRO& macro = m_design.macros[index];
    if (first_block == m_board.block_of(macro.front()) || !m_board.list_blocks(macro, first_block, &m_targets))
        return false;
    m_steps.clear();
    for (std::size_t i = 0; i < macro.size(); ++i)
        m_steps.push_back({macro[i], m_board.block_of(macro[i]), m_targets[i]});

    std::size_t vacated = 0;
    for (const int target : m_targets) {
        const int other = m_board.cluster_in(target);
        if (other == PNR_NONE || m_macro_of[other] == index)
            continue;
        if (m_design.macros[m_macro_of[other]].size() > 1 || m_stays[m_macro_of[other]])
            return false;
        while (std::ranges::count(m_targets, m_steps[vacated].from))
            ++vacated;
        m_steps.push_back({other, target, m_steps[vacated++].from});
    }
    return std::ranges::all_of(m_steps, [this](const STEP& step) { return m_board.suits(step.cluster, step.to); });
}

// The places that the lengths are measured from.
void ANNEALER::move_places(bool forwards)
{
    for (const STEP& step : m_steps) {
        const int block = forwards ? step.to : step.from;
        m_places[step.cluster] = PLACE::of(m_blocks[block]);
    }
}

void ANNEALER::move_on_board(bool forwards)
{
    for (const STEP& step : m_steps)
        m_board.lift(step.cluster);
    for (const STEP& step : m_steps)
        m_board.put(step.cluster, forwards ? step.to : step.from);
}

// How much longer the nets that the move touches grow, with their new lengths, each net once. A move touches some tens
// of nets, nearly each of two or three clusters, and most moves are tried only to be refused: this is the innermost
// loop of the placement.
int ANNEALER::measure_move()
{
    const long long move = ++m_move_number;
    NET* const nets = m_nets.data();
    const int* const clusters = m_net_clusters.data();
    const PLACE* const places = m_places.data();
    int growth = 0;
    for (const STEP& step : m_steps) {
        for (const int net : nets_of(step.cluster)) {
            NET& touched = nets[net];
            if (touched.touched_in == move)
                continue;
            touched.touched_in = move;
            const int length = touched.weight * box_length(places, clusters + touched.first, clusters + touched.end);
            touched.new_length = length;
            growth += length - touched.length;
        }
    }
    return growth;
}

// The nets that the move touched take the lengths that measure_move() gave them; one that two steps touch takes it
// twice.
void ANNEALER::keep_new_lengths()
{
    for (const STEP& step : m_steps)
        for (const int net : nets_of(step.cluster))
            m_nets[net].length = m_nets[net].new_length;
}

// The lengths decide first, from the moved places alone: the board, whose counts are only sums, takes a move only once
// the lengths allow it, to say whether the clocks and voltages still fit.
bool ANNEALER::try_move(int range, double temperature)
{
    const int macro = m_movable[below(m_movable.size())];
    if (!plan_move(macro, pick_block(m_design.macros[macro].front(), range)))
        return false;
    move_places(true);
    const int growth = measure_move();

    const double chance = m_random.get_rand() / (std::numeric_limits<int>::max() + 1.0);
    if (growth > 0 && chance >= std::exp(-growth / temperature)) {
        move_places(false);
        return false;
    }
    move_on_board(true);
    if (!m_board.is_within_capacity()) {
        move_on_board(false);
        move_places(false);
        return false;
    }
    keep_new_lengths();
    m_total_length += growth;
    return true;
}

// The nets and the blocks are arranged only once something can move: a recompile that keeps every cluster where it
// was has nothing to anneal.
void ANNEALER::run(const PNR_OUTPUT_NETS* found)
{
    if (m_movable.empty())
        return;
    if (found)
        collect_nets(*found);
    else
        collect_nets(pnr_find_output_nets(m_design));
    if (m_net_count == 0)
        return;
    arrange_columns();
    const GEN_RECT grid = m_design.fabric.grid();
    const double widest = std::max(grid.width, grid.height);
    const int moves = 1 + static_cast<int>(m_design.problem.effort * std::pow(m_movable.size(), 4.0 / 3));
    double range = widest;
    for (int step = 0; step <= k_temperature_steps; ++step) {
        const double share =
            k_first_temperature * std::pow(k_last_temperature / k_first_temperature, 1.0 * step / k_temperature_steps);
        const double temperature = share * static_cast<double>(m_total_length + 1) / static_cast<double>(m_net_count);
        int accepted = 0;
        for (int move = 0; move < moves; ++move)
            accepted += try_move(static_cast<int>(range), temperature);
        range = std::clamp(range * (1 - k_ideal_acceptance + 1.0 * accepted / moves), 1.0, widest);
        if (m_design.problem.report_progress)
            m_design.problem.report_progress(100 * step / k_temperature_steps);
    }
}

} // namespace

PNR_OUTPUT_NETS pnr_find_output_nets(const PNR_DESIGN& design)
{
    PLACE::check_grid(design.fabric);
    // The lists take their room once, from the outputs' fan-outs, rather than growing through copies of their pages.
    std::size_t outputs = 0, ends = 0;
    for (const PNR_ATOM& atom : design.atoms) {
        if (!atom.node)
            continue;
        for (const CDB_ATOM_OTERM* output : atom.node->oterms()) {
            ++outputs;
            ends += 1 + output->get_number_of_fanout();
        }
    }
    PNR_OUTPUT_NETS found;
    found.atoms.reserve(ends);
    found.starts.reserve(outputs + 1);
    CANDIDATE_NETS sited; // by block
    sited.members.reserve(ends);
    sited.starts.reserve(outputs + 1);
    const auto add_output = [&](int source, std::span<CDB_ATOM_ITERM* const> inputs) {
        const std::size_t first = found.atoms.size();
        found.atoms.push_back(source);
        bool is_sited = design.atoms[source].site.has_value();
        for (const CDB_ATOM_ITERM* input : inputs)
            if (const int sink = design.number_of(input->get_my_node());
                sink != PNR_NONE && design.atoms[sink].node && !pnr_is_global(input)) {
                found.atoms.push_back(sink);
                is_sited = is_sited && design.atoms[sink].site.has_value();
            }
        if (!is_sited) {
            found.starts.push_back(static_cast<int>(found.atoms.size()));
            return;
        }
        const std::size_t first_block = sited.members.size();
        for (std::size_t atom = first; atom < found.atoms.size(); ++atom)
            sited.members.push_back(design.atoms[found.atoms[atom]].site->block);
        found.atoms.erase(found.atoms.begin() + static_cast<std::ptrdiff_t>(first), found.atoms.end());
        sited.keep_from(first_block);
    };

    // Each output's inputs are a chain through atoms all over the netlist: the outputs are taken in batches, whose
    // chains the memory fetches side by side, each output with its atom.
    CDB_FANOUT_BATCH batch;
    std::vector<int> sources;
    const auto add_batch = [&] {
        const std::span<CDB_ATOM_ITERM* const> inputs = batch.gather();
        std::size_t first = 0;
        for (std::size_t output = 0; output < sources.size(); ++output) {
            const std::size_t end = batch.ends()[output];
            add_output(sources[output], inputs.subspan(first, end - first));
            first = end;
        }
        batch.clear();
        sources.clear();
    };
    for (int atom = 0; atom < std::ssize(design.atoms); ++atom) {
        if (!design.atoms[atom].node)
            continue;
        for (const CDB_ATOM_OTERM* output : design.atoms[atom].node->oterms()) {
            sources.push_back(atom);
            if (batch.add(*output))
                add_batch();
        }
    }
    add_batch();

    // Sited outputs that join the same blocks are one net, counted once, each output's length counted.
    const std::vector<PNR_BLOCK>& blocks = design.fabric.blocks();
    const std::vector<int> ordered = order_candidates(sited, blocks.size());
    for (std::size_t first = 0; first < ordered.size();) {
        const std::span<const int> net = sited.of(ordered[first]);
        std::size_t last = first + 1;
        while (last < ordered.size() && std::ranges::equal(sited.of(ordered[last]), net))
            ++last;
        PLACE box = PLACE::of(blocks[net.front()]);
        for (const int block : net.subspan(1))
            box.take_farther(PLACE::of(blocks[block]));
        found.sited_length += static_cast<long long>(last - first) * box.half_perimeter();
        found.sited_blocks.insert(found.sited_blocks.end(), net.begin(), net.end());
        found.sited_starts.push_back(static_cast<int>(found.sited_blocks.size()));
        first = last;
    }
    return found;
}

void pnr_anneal(const PNR_DESIGN& design, PNR_BOARD& board, const PNR_OUTPUT_NETS* found)
{
    ANNEALER(design, board).run(found);
}
