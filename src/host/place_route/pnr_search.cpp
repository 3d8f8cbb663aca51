#include "host/place_route/pnr_search.h"

#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int k_max_rounds = 60;
// The search gives up when this many rounds have not cut the number of contested elements by a fifth.
constexpr int k_patience = 8;
constexpr int k_few_contested = 20; // so few that their number says nothing about progress

constexpr float k_first_sharing_penalty = 0.6f;
constexpr float k_sharing_penalty_growth = 1.5f;
constexpr float k_max_sharing_penalty = 30;
constexpr float k_history_step = 0.5f;

// Costs are in short wires. The estimate is a little high, which trades a few wires for a much narrower search.
constexpr float k_cost_per_cell_of_length = 0.1f;
constexpr float k_cost_per_element = 0.6f;
constexpr float k_estimate_per_cell = 0.33f;
// In cells: how far a path may stray, and how much further than the nearest part of its net it may branch off.
constexpr int k_usual_detour = 6;
constexpr int k_any_detour = 1 << 16;
// The rounds in which a net keeps to its usual detour while it has a path within it, if only a contested one. After
// them it may stray as far as it must: kept routes can leave a block's outputs one free way nearby, which two nets of
// the block then contest for ever while free wires further off would serve one of them.
constexpr int k_rounds_within_detour = 8;

// A node is set up when the search first reaches its element, in room that comes zeroed: a recompile routes few nets
// over a die of more than a million elements. Every cost is above 0, so a cost of 0 tells a node that is not set up.
struct NODE {
    std::int16_t xmin, ymin, xmax, ymax;
    bool is_input_line;
    bool is_listed = false; // among the shared elements
    std::int16_t users = 0;
    float cost = 0; // its own, plus what past congestion added

    // Of the search that last reached it.
    unsigned search = 0;
    float path_cost = 0;
    DEV_GLOBAL_ID reached_from = DEV_ILLEGAL_GLOBAL_ID;
    int hop = PNR_NONE; // where the path leaves the net's route, for the nodes that it starts from
};

// A search of so few nets, as a rapid recompile's of a changed look-up table, reaches a few dozen elements scattered
// over the die: its nodes lie on small pages, of which it writes a few dozen, where on huge pages it wrote a few, each
// 2 MB for the kernel to clear. A search of more nets reaches most of the huge pages, which then take fewer faults.
constexpr std::size_t k_most_nets_on_small_pages = 64;

DDKN_ROOM_PAGES pages_of_nodes(std::size_t nets)
{
    return nets <= k_most_nets_on_small_pages ? DDKN_ROOM_PAGES::SMALL : DDKN_ROOM_PAGES::HEAP;
}

constexpr std::size_t k_first_candidates_room = 1'024;

struct CANDIDATE {
    float estimate;
    float path_cost;
    DEV_GLOBAL_ID gid;

    // Reversed, so that the heap yields the cheapest; the id breaks ties the same way everywhere.
    bool operator<(const CANDIDATE& other) const
    {
        return estimate != other.estimate ? estimate > other.estimate : gid > other.gid;
    }
};

int distance(const NODE& node, const PNR_NET::TARGET& target)
{
    const int dx = node.xmin > target.x ? node.xmin - target.x : target.x > node.xmax ? target.x - node.xmax : 0;
    const int dy = node.ymin > target.y ? node.ymin - target.y : target.y > node.ymax ? target.y - node.ymax : 0;
    return dx + dy;
}

class SEARCH {
public:
    SEARCH(const DDKN_DIE_INFO& die, std::vector<PNR_NET>& nets, const PNR_RESERVATIONS& reservations);
    std::optional<PNR_SEARCH_FAILURE> run(const PNR_PROGRESS& report_progress);

private:
    DEV_GLOBAL_ID find_contested(const PNR_NET& net) const;
    void add_user(DEV_GLOBAL_ID gid);
    int raise_history();
    bool reroute(PNR_NET& net);
    bool reach_all(PNR_NET& net);
    bool reach(PNR_NET& net, PNR_NET::TARGET& target, int detour);
    int start_search(const PNR_NET& net, const PNR_NET::TARGET& target, int detour);
    // Asks the memory for what offering each of the elements reads: its node, its reservation, and the die's element,
    // which sets the node up when the search first reaches it.
    void fetch_ahead_for_offers(std::span<const DEV_GLOBAL_ID> gids) const;
    // The node is the element's own, which the caller has at hand.
    [[gnu::always_inline]] inline void offer(DEV_GLOBAL_ID gid, NODE& node, float path_cost, DEV_GLOBAL_ID from,
                                             int cells_to_go, int hop = PNR_NONE);
    float price_of(const NODE& node) const { return node.cost * (1 + m_sharing_penalty * node.users); }
    // The element's node, set up when first asked for.
    NODE& node_of(DEV_GLOBAL_ID gid) const
    {
        NODE& node = m_nodes[gid];
        if (node.cost == 0) [[unlikely]]
            set_up(node, m_graph[gid]);
        return node;
    }
    static void set_up(NODE& node, const DDKN_ROUTE_ELEMENT& element);
    // Whether the net at hand may take the element, whose node this is. Every element lies within the bounds of a net
    // that may go anywhere, which most nets may.
    bool may_take(DEV_GLOBAL_ID gid, const NODE& node) const
    {
        const int reserved = m_owner_of ? m_net_of_owner[m_owner_of[gid]] : PNR_NONE;
        return (reserved == PNR_NONE || reserved == m_net) &&
               (!m_is_bounded || (node.xmin >= m_bounds.x && node.ymin >= m_bounds.y && node.xmax <= m_bounds.xmax() &&
                                  node.ymax <= m_bounds.ymax()));
    }
    [[gnu::always_inline]] inline void push_candidate(const CANDIDATE& candidate);
    void keep_path(PNR_NET& net, DEV_GLOBAL_ID end);

    const DDKN_ROUTE_INFO& m_routing;
    std::span<const DDKN_ROUTE_ELEMENT> m_graph;
    std::vector<PNR_NET>& m_nets;
    // The reservations' tables, which every offer reads: null where no routing is kept.
    const std::uint32_t* m_owner_of;
    const int* m_net_of_owner;
    mutable std::vector<NODE, DDKN_ZEROED_ROOM<NODE>> m_nodes; // by global id; see node_of()
    // The elements that more than one net has taken since the history was last raised, among them every element that
    // more than one net holds now: a round's history is raised on these, rather than on a pass over the whole die.
    std::vector<DEV_GLOBAL_ID> m_shared;
    // The candidates are the first m_candidates, as a heap; the room grows and is never given back, so that a push
    // takes no call.
    std::vector<CANDIDATE> m_heap;
    std::size_t m_candidates = 0;
    std::vector<DEV_GLOBAL_ID> m_path;
    unsigned m_search = 0;
    int m_net = PNR_NONE;             // the one being routed
    GEN_RECT m_bounds = PNR_ANYWHERE; // its
    bool m_is_bounded = false;        // whether they leave out some element
    float m_sharing_penalty = k_first_sharing_penalty;
    int m_detour = k_usual_detour; // of the round
};

SEARCH::SEARCH(const DDKN_DIE_INFO& die, std::vector<PNR_NET>& nets, const PNR_RESERVATIONS& reservations)
    : m_routing(*die.get_route_info()), m_graph(m_routing.get_route_graph()), m_nets(nets),
      m_owner_of(reservations.owner_of.empty() ? nullptr : reservations.owner_of.data()),
      m_net_of_owner(reservations.net_of_owner.data()),
      m_nodes(m_graph.size(), DDKN_ZEROED_ROOM<NODE>(pages_of_nodes(nets.size())))
{
    for (const PNR_NET& net : m_nets)
        for (int hop = 0; hop < net.fixed_hops; ++hop)
            add_user(net.route[hop].gid);
}

void SEARCH::set_up(NODE& node, const DDKN_ROUTE_ELEMENT& element)
{
    const GEN_RECT extent = pnr_extent_of(element);
    node = {.xmin = static_cast<std::int16_t>(extent.x),
            .ymin = static_cast<std::int16_t>(extent.y),
            .xmax = static_cast<std::int16_t>(extent.xmax()),
            .ymax = static_cast<std::int16_t>(extent.ymax()),
            .is_input_line = element.get_element_enum() == DEV_ELEMENT_BLOCK_INPUT_LINE,
            .cost = k_cost_per_element + k_cost_per_cell_of_length * static_cast<float>(element.get_length())};
    INTERNAL_ASSERT(node.cost > 0);
}

std::optional<PNR_SEARCH_FAILURE> SEARCH::run(const PNR_PROGRESS& report_progress)
{
    std::vector<int> contested_by_round;
    for (int round = 0; round < k_max_rounds; ++round) {
        m_detour = round < k_rounds_within_detour ? k_usual_detour : k_any_detour;
        for (int net = 0; net < std::ssize(m_nets); ++net)
            if ((round == 0 || find_contested(m_nets[net]) != DEV_ILLEGAL_GLOBAL_ID) && !reroute(m_nets[net]))
                return PNR_SEARCH_FAILURE{net, DEV_ILLEGAL_GLOBAL_ID, 0};

        const int contested = contested_by_round.emplace_back(raise_history());
        if (report_progress)
            report_progress(contested == 0 ? 100 : 100 - 100 / (round + 2));
        if (contested == 0)
            return std::nullopt;
        if (round >= k_patience && contested > k_few_contested &&
            5 * contested > 4 * contested_by_round[round - k_patience])
            break;
        m_sharing_penalty = std::min(m_sharing_penalty * k_sharing_penalty_growth, k_max_sharing_penalty);
    }
    const auto loser = std::ranges::find_if(
        m_nets, [this](const PNR_NET& net) { return find_contested(net) != DEV_ILLEGAL_GLOBAL_ID; });
    return PNR_SEARCH_FAILURE{static_cast<int>(loser - m_nets.begin()), find_contested(*loser),
                              contested_by_round.back()};
}

DEV_GLOBAL_ID SEARCH::find_contested(const PNR_NET& net) const
{
    for (const PNR_NET::HOP& hop : net.route)
        if (node_of(hop.gid).users > 1)
            return hop.gid;
    return DEV_ILLEGAL_GLOBAL_ID;
}

void SEARCH::add_user(DEV_GLOBAL_ID gid)
{
    NODE& node = node_of(gid);
    if (++node.users > 1 && !node.is_listed) {
        node.is_listed = true;
        m_shared.push_back(gid);
    }
}

// Answers the number of contested elements. Those that have one user again, or none, leave the list until another net
// takes them.
int SEARCH::raise_history()
{
    int contested = 0;
    std::erase_if(m_shared, [&](DEV_GLOBAL_ID gid) {
        NODE& node = node_of(gid);
        if (node.users <= 1) {
            node.is_listed = false;
            return true;
        }
        node.cost += k_history_step * static_cast<float>(node.users - 1);
        ++contested;
        return false;
    });
    return contested;
}

bool SEARCH::reroute(PNR_NET& net)
{
    m_net = static_cast<int>(&net - m_nets.data());
    m_bounds = net.bounds;
    m_is_bounded = m_bounds != PNR_ANYWHERE;
    if (reach_all(net))
        return true;
    // The cheapest way to the first targets may leave the block on an output from which no wire leads to the others,
    // as in a region that keeps its nets inside: then each output on its own.
    if (net.fixed_hops > 0 || net.buffers.size() < 2)
        return false;
    const std::vector<DEV_GLOBAL_ID> buffers = std::move(net.buffers);
    bool is_reached = false;
    for (std::size_t buffer = 0; buffer < buffers.size() && !is_reached; ++buffer) {
        net.buffers = {buffers[buffer]};
        is_reached = reach_all(net);
    }
    net.buffers = buffers;
    return is_reached;
}

// Rips up what the search found for the net before, and finds a path to each target.
bool SEARCH::reach_all(PNR_NET& net)
{
    for (int hop = net.fixed_hops; hop < std::ssize(net.route); ++hop)
        --node_of(net.route[hop].gid).users;
    net.route.resize(net.fixed_hops);
    return std::ranges::all_of(net.targets, [&](PNR_NET::TARGET& target) {
        return reach(net, target, m_detour) || reach(net, target, k_any_detour);
    });
}

// An A* search from the net's route so far to any input line of the target cell.
bool SEARCH::reach(PNR_NET& net, PNR_NET::TARGET& target, int detour)
{
    const int limit = start_search(net, target, detour);
    while (m_candidates > 0) {
        std::pop_heap(m_heap.begin(), m_heap.begin() + static_cast<std::ptrdiff_t>(m_candidates));
        const CANDIDATE here = m_heap[--m_candidates];
        const NODE& reached = node_of(here.gid);
        if (here.path_cost > reached.path_cost)
            continue;
        if (reached.is_input_line) {
            keep_path(net, here.gid);
            target.line = static_cast<int>(net.route.size()) - 1;
            return true;
        }
        const std::span<const DEV_GLOBAL_ID> fanouts = m_routing.get_fanouts(here.gid);
        fetch_ahead_for_offers(fanouts);
        for (const DEV_GLOBAL_ID next : fanouts) {
            NODE& node = node_of(next);
            const int cells = distance(node, target);
            // A wire still has an input line to pay for, which the estimate counts as two cells.
            if (node.is_input_line ? cells == 0 : cells <= limit)
                offer(next, node, here.path_cost + price_of(node), here.gid, node.is_input_line ? 0 : cells + 2);
        }
    }
    return false;
}

// Answers how far from the target the search may go.
int SEARCH::start_search(const PNR_NET& net, const PNR_NET::TARGET& target, int detour)
{
    ++m_search;
    m_candidates = 0;
    int nearest = distance(node_of(net.buffers.front()), target);
    for (const PNR_NET::HOP& hop : net.route)
        if (const NODE& node = node_of(hop.gid); !node.is_input_line)
            nearest = std::min(nearest, distance(node, target));
    const int limit = nearest + detour;

    // All of the route within the limit is reached for free, so no path runs into it a second time.
    for (int hop = 0; hop < std::ssize(net.route); ++hop) {
        NODE& node = node_of(net.route[hop].gid);
        const int cells = distance(node, target);
        if (!node.is_input_line && cells <= limit)
            offer(net.route[hop].gid, node, 0, DEV_ILLEGAL_GLOBAL_ID, cells + 2, hop);
    }
    // A net leaves its block through one output buffer. Kept routes that stay within the block, on local lines,
    // have none yet.
    const bool has_buffer = std::ranges::any_of(net.route, [&](const PNR_NET::HOP& hop) {
        return std::ranges::find(net.buffers, hop.gid) != net.buffers.end();
    });
    if (!has_buffer)
        for (const DEV_GLOBAL_ID buffer : net.buffers) {
            NODE& node = node_of(buffer);
            offer(buffer, node, price_of(node), DEV_ILLEGAL_GLOBAL_ID, nearest + 2);
        }
    return limit;
}

// The elements that one drives lie far apart in the search's nodes, the reservations and the die's elements, which are
// as large as the die: each would wait for the memory in turn, where asked for together they come at once.
void SEARCH::fetch_ahead_for_offers(std::span<const DEV_GLOBAL_ID> gids) const
{
    const NODE* const nodes = m_nodes.data();
    const DDKN_ROUTE_ELEMENT* const elements = m_graph.data();
    const std::uint32_t* const owner_of = m_owner_of;
    if (!owner_of) {
        for (const DEV_GLOBAL_ID gid : gids) {
            fetch_ahead(&nodes[gid]);
            fetch_ahead(&elements[gid]);
        }
        return;
    }
    for (const DEV_GLOBAL_ID gid : gids) {
        fetch_ahead(&nodes[gid]);
        fetch_ahead(&elements[gid]);
        fetch_ahead(&owner_of[gid]);
    }
}

// A path no cheaper than the one that reached the node in this search is refused first, from the node alone.
void SEARCH::offer(DEV_GLOBAL_ID gid, NODE& node, float path_cost, DEV_GLOBAL_ID from, int cells_to_go, int hop)
{
    if (node.search == m_search && node.path_cost <= path_cost)
        return;
    if (!may_take(gid, node))
        return;
    node.search = m_search;
    node.path_cost = path_cost;
    node.reached_from = from;
    node.hop = hop;
    push_candidate({path_cost + k_estimate_per_cell * static_cast<float>(cells_to_go), path_cost, gid});
}

// As std::push_heap would, by index: the candidate rises past the parents that it beats.
void SEARCH::push_candidate(const CANDIDATE& candidate)
{
    if (m_candidates == m_heap.size()) [[unlikely]]
        m_heap.resize(std::max(k_first_candidates_room, 2 * m_heap.size()));
    CANDIDATE* const heap = m_heap.data();
    std::size_t hole = m_candidates++;
    while (hole > 0) {
        const std::size_t parent = (hole - 1) / 2;
        if (!(heap[parent] < candidate))
            break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = candidate;
}

void SEARCH::keep_path(PNR_NET& net, DEV_GLOBAL_ID end)
{
    m_path.clear();
    DEV_GLOBAL_ID gid = end;
    for (; gid != DEV_ILLEGAL_GLOBAL_ID && node_of(gid).hop == PNR_NONE; gid = node_of(gid).reached_from)
        m_path.push_back(gid);
    int driver = gid == DEV_ILLEGAL_GLOBAL_ID ? PNR_NONE : node_of(gid).hop;
    for (auto step = m_path.rbegin(); step != m_path.rend(); ++step) {
        add_user(*step);
        net.route.push_back({*step, std::exchange(driver, static_cast<int>(net.route.size()))});
    }
}

} // namespace

GEN_RECT pnr_extent_of(const DDKN_ROUTE_ELEMENT& element)
{
    const DEV_DIRECTION_ENUM direction = element.get_direction();
    const bool is_vertical = direction == DEV_DIRECTION_UP || direction == DEV_DIRECTION_DOWN;
    return {element.get_x(), element.get_y(), is_vertical ? 1 : element.get_length(),
            is_vertical ? element.get_length() : 1};
}

std::optional<PNR_SEARCH_FAILURE> pnr_search_routes(const DDKN_DIE_INFO& die, std::vector<PNR_NET>& nets,
                                                    const PNR_RESERVATIONS& reservations,
                                                    const PNR_PROGRESS& report_progress)
{
    return SEARCH(die, nets, reservations).run(report_progress);
}
