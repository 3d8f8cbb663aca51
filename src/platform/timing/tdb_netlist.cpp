#include "platform/timing/tdb_netlist.h"

#include "platform/base/fetch_ahead.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Paths start and end at the device's pins; none leads from an output pin back in.
bool is_boundary(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin() || atom->is_io_pad();
}

// A walk of the graph reads each node, its list of edges on one side, those edges and the delays at their other ends,
// all far apart. It asks for each of these a few nodes ahead, once what leads to it has come: the node furthest
// ahead, then its list, then its edges, then the delays.
template <class NODE_ITERATOR, class EDGES_OF, class FAR_DELAY_OF>
class WALK_AHEAD {
public:
    WALK_AHEAD(NODE_ITERATOR end, EDGES_OF edges_of, FAR_DELAY_OF far_delay_of)
        : m_end(end), m_edges_of(edges_of), m_far_delay_of(far_delay_of)
    {}

    // Called for each node of the walk before the node is taken.
    void fetch_ahead_of(NODE_ITERATOR node) const
    {
        if (const auto ahead = lookahead(node, k_node_stage))
            fetch_ahead(*ahead);
        if (const auto ahead = lookahead(node, k_list_stage))
            fetch_ahead(m_edges_of(*ahead).data());
        if (const auto ahead = lookahead(node, k_edges_stage))
            for (const TDB_EDGE* edge : m_edges_of(*ahead))
                fetch_ahead(edge);
        if (const auto ahead = lookahead(node, k_delays_stage))
            for (const TDB_EDGE* edge : m_edges_of(*ahead))
                fetch_ahead(m_far_delay_of(edge));
    }

private:
    static constexpr std::ptrdiff_t k_nodes_between_stages = 4;
    static constexpr std::ptrdiff_t k_node_stage = 4;
    static constexpr std::ptrdiff_t k_list_stage = 3;
    static constexpr std::ptrdiff_t k_edges_stage = 2;
    static constexpr std::ptrdiff_t k_delays_stage = 1;

    // The node that many stages ahead; null past the walk's end.
    const TDB_NODE* const* lookahead(NODE_ITERATOR node, std::ptrdiff_t stages) const
    {
        const std::ptrdiff_t steps = stages * k_nodes_between_stages;
        return m_end - node > steps ? &*(node + steps) : nullptr;
    }

    NODE_ITERATOR m_end;
    EDGES_OF m_edges_of;
    FAR_DELAY_OF m_far_delay_of;
};

int to_slack(std::int64_t picoseconds)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(picoseconds, CDB_ILLEGAL_TSM_DELAY + 1, std::numeric_limits<int>::max()));
}

} // namespace

TDB_EDGE::TDB_EDGE(TDB_NODE* source, TDB_NODE* destination, CDB_ATOM_ITERM* iterm, TDB_DELAY ic_delay)
    : m_source(source), m_destination(destination), m_iterm(iterm), m_ic_delay(ic_delay),
      m_source_index(source->get_index()), m_destination_index(destination->get_index())
{}

TDB_NETLIST::TDB_NETLIST(const CDB_ATOM_NETLIST& atoms, int clock_period, EDGE_DELAYS edge_delays)
    : m_clock_period(clock_period), m_worst_slack(clock_period)
{
    // The nodes of an atom's outputs follow each other, so each output's node is found by its atom's id and its place
    // among the atom's outputs, with no table of pointers to hash. An atom without outputs has no first node: the
    // next node's number would lie past the list when the atom is the last, and an output of another netlist's atom
    // of the same id would be looked for there.
    constexpr int k_no_node = -1;
    CDB_ATOM_MAP<int> first_node(k_no_node); // by atom id
    first_node.reserve(static_cast<std::size_t>(atoms.size()));
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (atom->oterms().empty())
            continue;
        first_node[atom->get_id()] = static_cast<int>(m_nodes.size());
        for (CDB_ATOM_OTERM* oterm : atom->oterms())
            add_node(atom, oterm);
    }
    // Null for an output of no atom of the netlist.
    const auto node_of = [&](const CDB_ATOM_OTERM* output) -> TDB_NODE* {
        const CDB_ATOM_NODE* atom = output ? output->get_my_node() : nullptr;
        const int first = atom ? first_node.at(atom->get_id()) : k_no_node;
        if (first == k_no_node || m_nodes[first].m_atom != atom)
            return nullptr;
        int place = 0;
        for (const CDB_ATOM_OTERM* other : atom->oterms()) {
            if (other == output)
                return &m_nodes[first + place];
            ++place;
        }
        return nullptr;
    };

    for (const CDB_ATOM_NODE* atom : atoms) {
        // The node of the atom's first output, which the nodes of the others follow; none where no output depends on
        // an input, as at the boundary. Every input of the atom asks for it.
        const int first_output = is_boundary(atom) ? k_no_node : first_node.at(atom->get_id());
        TDB_NODE* end_point = nullptr;
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            TDB_NODE* const driver = node_of(iterm->get_source());
            if (!driver || dtm_is_clock_input(iterm))
                continue;
            const std::size_t edges_before = m_edges.size();
            if (first_output != k_no_node) {
                int place = 0;
                for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
                    if (atom->oterm_depends_on_iterm(oterm, iterm))
                        add_edge(*driver, m_nodes[first_output + place], iterm, edge_delays);
                    ++place;
                }
            }
            if (m_edges.size() != edges_before)
                continue;
            if (!end_point)
                end_point = &add_node(atom, nullptr);
            add_edge(*driver, *end_point, iterm, edge_delays);
        }
    }

    fill_fan_lists();
    for (TDB_NODE& node : m_nodes)
        if (node.m_fanin_count == 0)
            node.m_flags |= TDB_NODE::START_POINT;
    sort_topologically();
}

TDB_NODE& TDB_NETLIST::add_node(const CDB_ATOM_NODE* atom, CDB_ATOM_OTERM* oterm)
{
    TDB_NODE& node = m_nodes.emplace_back();
    node.m_index = static_cast<int>(m_nodes.size()) - 1;
    node.m_atom = atom;
    node.m_oterm = oterm;
    node.m_flags = oterm ? 0u : TDB_NODE::END_POINT;
    set_cell_delays(node);
    return node;
}

// The fast corner's delays are the slow corner's scaled, so the atom's model is asked once.
void TDB_NETLIST::set_cell_delays(TDB_NODE& node)
{
    const DTM_ATOM_NODE slow(node.m_atom, DAT_DEFAULT_MODEL);
    const CDB_ATOM_OTERM* oterm = node.m_oterm;
    node.m_cell_delay = oterm ? slow.get_output_delay(oterm->get_port_type()) : slow.get_setup_time();
    node.m_min_cell_delay = oterm ? dtm_scale_to_corner(node.m_cell_delay, DAT_FAST_MODEL)
                                  : -dtm_scale_to_corner(slow.get_hold_time(), DAT_FAST_MODEL);
}

void TDB_NETLIST::update_cell_delays()
{
    for (TDB_NODE& node : m_nodes) {
        const std::array before{node.m_cell_delay, node.m_min_cell_delay};
        set_cell_delays(node);
        if (before != std::array{node.m_cell_delay, node.m_min_cell_delay})
            m_setup_is_kept = false;
    }
}

void TDB_NETLIST::set_analysis_filter(const std::vector<const TDB_NODE*>& nodes, bool include)
{
    m_setup_is_kept = false;
    m_analysed.assign(m_nodes.size(), !include);
    for (const TDB_NODE* node : nodes)
        m_analysed[node->m_index] = include;
}

void TDB_NETLIST::add_edge(TDB_NODE& source, TDB_NODE& destination, CDB_ATOM_ITERM* iterm, EDGE_DELAYS edge_delays)
{
    const TDB_DELAY delay =
        edge_delays == EDGE_DELAYS::CARRIED_BY_INPUTS ? TDB_DELAY{iterm->get_delay(), iterm->get_delay()} : TDB_DELAY{};
    m_edges.emplace_back(&source, &destination, iterm, delay);
    ++source.m_fanout_count;
    ++destination.m_fanin_count;
}

// Each node's range starts where the one before ends; the edges then fill the ranges in the order in which they were
// made, counted again from nothing.
void TDB_NETLIST::fill_fan_lists()
{
    m_fanin_list.resize(m_edges.size());
    m_fanout_list.resize(m_edges.size());
    TDB_EDGE** next_fanin = m_fanin_list.data();
    TDB_EDGE** next_fanout = m_fanout_list.data();
    for (TDB_NODE& node : m_nodes) {
        node.m_fanins = next_fanin;
        node.m_fanouts = next_fanout;
        next_fanin += std::exchange(node.m_fanin_count, 0);
        next_fanout += std::exchange(node.m_fanout_count, 0);
    }
    for (TDB_EDGE& edge : m_edges) {
        edge.m_source->m_fanouts[edge.m_source->m_fanout_count++] = &edge;
        edge.m_destination->m_fanins[edge.m_destination->m_fanin_count++] = &edge;
    }
}

// A depth-first search along the fan-ins finishes every driver before its loads, but for those that close a loop. A
// node is marked when it is first reached, and only then goes on the stack. The edges that close a loop are those
// whose source comes no earlier than their destination: the analysis follows only the others.
void TDB_NETLIST::sort_topologically()
{
    std::vector<int> position(m_nodes.size()); // in m_order, by node index
    m_order.reserve(m_nodes.size());
    std::vector<std::uint8_t> seen(m_nodes.size());
    std::vector<std::pair<const TDB_NODE*, std::size_t>> stack; // a node and its next fan-in
    for (const TDB_NODE& root : m_nodes) {
        if (seen[root.m_index])
            continue;
        seen[root.m_index] = 1;
        for (stack.emplace_back(&root, 0); !stack.empty();) {
            const auto [node, next] = stack.back();
            if (next < node->m_fanin_count) {
                ++stack.back().second;
                const TDB_NODE* source = node->m_fanins[next]->m_source;
                if (!seen[source->m_index]) {
                    seen[source->m_index] = 1;
                    stack.emplace_back(source, 0);
                }
            } else {
                position[node->m_index] = static_cast<int>(m_order.size());
                m_order.push_back(node);
                stack.pop_back();
            }
        }
    }
    for (TDB_EDGE& edge : m_edges)
        edge.m_is_forward = position[edge.m_source_index] < position[edge.m_destination_index];
}

// One walk of the graph for all the senses, which share its reads, far apart in memory, while each keeps its own
// delays.
template <bool... LONGEST>
TDB_NETLIST::PATH_DELAYS<sizeof...(LONGEST)> TDB_NETLIST::propagate() const
{
    constexpr std::size_t k_senses = sizeof...(LONGEST);
    constexpr std::array<bool, k_senses> k_longest{LONGEST...};
    using DELAYS = std::array<std::int64_t, k_senses>;
    const auto cell_delays = [&](const TDB_NODE* node) {
        DELAYS delays;
        for (std::size_t sense = 0; sense < k_senses; ++sense)
            delays[sense] = k_longest[sense] ? node->m_cell_delay : node->m_min_cell_delay;
        return delays;
    };
    // Each sense's extreme, over the forward edges, of the delay beyond an edge and the edge's own; 0 without one.
    const auto extreme = [&](std::span<TDB_EDGE* const> edges, auto delays_beyond) {
        DELAYS best{};
        bool found = false;
        for (const TDB_EDGE* edge : edges) {
            if (!edge->m_is_forward)
                continue;
            const TDB_DELAY& wire = edge->m_ic_delay;
            const DELAYS beyond = delays_beyond(edge);
            for (std::size_t sense = 0; sense < k_senses; ++sense) {
                const std::int64_t delay = beyond[sense] + (k_longest[sense] ? wire.get_delay() : wire.get_min_delay());
                if (!found || (k_longest[sense] ? delay > best[sense] : delay < best[sense]))
                    best[sense] = delay;
            }
            found = true;
        }
        return best;
    };

    PATH_DELAYS<k_senses> paths{std::vector<DELAYS>(m_nodes.size()), std::vector<DELAYS>(m_nodes.size())};
    // Through the node, and the extreme path on either side of it.
    const auto add_node = [&](std::vector<DELAYS>& delays, const TDB_NODE* node, const DELAYS& beside) {
        const DELAYS own = cell_delays(node);
        for (std::size_t sense = 0; sense < k_senses; ++sense)
            delays[node->m_index][sense] = own[sense] + beside[sense];
    };
    const auto arrival_at_source = [&](const TDB_EDGE* edge) { return &paths.arrival[edge->m_source_index]; };
    const auto onward_from_destination = [&](const TDB_EDGE* edge) { return &paths.onward[edge->m_destination_index]; };
    const auto fanins_of = [](const TDB_NODE* node) { return node->get_fanins(); };
    const auto fanouts_of = [](const TDB_NODE* node) { return node->get_fanouts(); };

    const WALK_AHEAD forward(m_order.end(), fanins_of, arrival_at_source);
    for (auto node = m_order.begin(); node != m_order.end(); ++node) {
        forward.fetch_ahead_of(node);
        add_node(paths.arrival, *node,
                 extreme(fanins_of(*node), [&](const TDB_EDGE* edge) { return *arrival_at_source(edge); }));
    }
    const WALK_AHEAD backward(m_order.rend(), fanouts_of, onward_from_destination);
    for (auto node = m_order.rbegin(); node != m_order.rend(); ++node) {
        backward.fetch_ahead_of(node);
        add_node(paths.onward, *node,
                 extreme(fanouts_of(*node), [&](const TDB_EDGE* edge) { return *onward_from_destination(edge); }));
    }
    return paths;
}

void TDB_NETLIST::analyse_setup()
{
    const PATH_DELAYS<1> longest = propagate<true>();
    std::optional<int> worst_slack;
    for (TDB_EDGE& edge : m_edges)
        write_setup_slack(edge, longest.arrival[edge.m_source_index][0], longest.onward[edge.m_destination_index][0],
                          worst_slack);
    finish_setup_analysis(worst_slack);
}

void TDB_NETLIST::analyse_hold()
{
    const PATH_DELAYS<1> shortest = propagate<false>();
    for (TDB_EDGE& edge : m_edges)
        write_hold_slack(edge, shortest.arrival[edge.m_source_index][0], shortest.onward[edge.m_destination_index][0]);
}

void TDB_NETLIST::analyse_setup_and_hold()
{
    if (is_setup_current()) {
        analyse_hold();
        return;
    }
    constexpr std::size_t k_longest_sense = 0;
    constexpr std::size_t k_shortest_sense = 1;
    const PATH_DELAYS<2> paths = propagate<true, false>();
    std::optional<int> worst_slack;
    for (TDB_EDGE& edge : m_edges) {
        const auto& arrival = paths.arrival[edge.m_source_index];
        const auto& onward = paths.onward[edge.m_destination_index];
        write_setup_slack(edge, arrival[k_longest_sense], onward[k_longest_sense], worst_slack);
        write_hold_slack(edge, arrival[k_shortest_sense], onward[k_shortest_sense]);
    }
    finish_setup_analysis(worst_slack);
}

// A forward edge's slack counts for the worst slack.
void TDB_NETLIST::write_setup_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t onward,
                                    std::optional<int>& worst_slack) const
{
    if (!is_analysed(edge.m_destination_index)) {
        edge.m_setup_slack = CDB_ILLEGAL_TSM_DELAY;
        return;
    }
    edge.m_setup_slack = to_slack(m_clock_period - arrival - edge.m_ic_delay.get_delay() - onward);
    if (edge.m_is_forward)
        worst_slack = std::min(worst_slack.value_or(edge.m_setup_slack), edge.m_setup_slack);
}

void TDB_NETLIST::write_hold_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t onward) const
{
    edge.m_hold_slack = is_analysed(edge.m_destination_index)
                            ? to_slack(arrival + edge.m_ic_delay.get_min_delay() + onward)
                            : CDB_ILLEGAL_TSM_DELAY;
}

// The worst slack of the edges' setup slacks, and each edge's ratio from it.
void TDB_NETLIST::finish_setup_analysis(std::optional<int> worst_slack)
{
    m_worst_slack = worst_slack.value_or(m_clock_period);
    const double longest_path = std::max(1.0, static_cast<double>(m_clock_period) - m_worst_slack);
    for (TDB_EDGE& edge : m_edges) {
        const double margin = static_cast<double>(edge.m_setup_slack) - m_worst_slack;
        edge.m_slack_ratio =
            is_analysed(edge.m_destination_index) ? static_cast<float>(std::max(0.0, margin) / longest_path) : 1.0F;
    }
    m_setup_wire_delays.clear();
    m_setup_wire_delays.reserve(m_edges.size());
    for (const TDB_EDGE& edge : m_edges)
        m_setup_wire_delays.push_back(edge.m_ic_delay.get_delay());
    m_setup_is_kept = true;
}

bool TDB_NETLIST::is_setup_current() const
{
    if (!m_setup_is_kept || m_setup_wire_delays.size() != m_edges.size())
        return false;
    auto taken = m_setup_wire_delays.begin();
    return std::ranges::all_of(m_edges, [&](const TDB_EDGE& edge) { return edge.m_ic_delay.get_delay() == *taken++; });
}

void TDB_NETLIST::forget_analysis()
{
    m_setup_is_kept = false;
    m_worst_slack = m_clock_period;
    for (TDB_EDGE& edge : m_edges) {
        edge.m_setup_slack = edge.m_hold_slack = CDB_ILLEGAL_TSM_DELAY;
        edge.m_slack_ratio = 1;
    }
}

std::vector<std::string> TDB_NETLIST::get_critical_path() const
{
    const auto next_critical_edge = [&](const TDB_NODE* node) -> const TDB_EDGE* {
        for (const TDB_EDGE* edge : node->get_fanouts())
            if (edge->m_is_forward && edge->m_setup_slack == m_worst_slack)
                return edge;
        return nullptr;
    };
    std::vector<std::string> names;
    const auto start = std::ranges::find_if(m_order, next_critical_edge);
    for (const TDB_NODE* node = start != m_order.end() ? *start : nullptr; node;) {
        names.push_back(node->m_atom->get_string_hpath());
        const TDB_EDGE* edge = next_critical_edge(node);
        node = edge ? edge->m_destination : nullptr;
    }
    return names;
}
