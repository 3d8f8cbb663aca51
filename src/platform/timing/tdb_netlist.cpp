#include "platform/timing/tdb_netlist.h"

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

int to_slack(std::int64_t picoseconds)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(picoseconds, CDB_ILLEGAL_TSM_DELAY + 1, std::numeric_limits<int>::max()));
}

} // namespace

TDB_EDGE::TDB_EDGE(TDB_NODE* source, TDB_NODE* destination, CDB_ATOM_ITERM* iterm)
    : m_source(source), m_destination(destination), m_iterm(iterm), m_ic_delay{iterm->get_delay(), iterm->get_delay()}
{}

TDB_NETLIST::TDB_NETLIST(const CDB_ATOM_NETLIST& atoms, int clock_period)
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
        TDB_NODE* end_point = nullptr;
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            TDB_NODE* const driver = node_of(iterm->get_source());
            if (!driver || dtm_is_clock_input(iterm))
                continue;
            const std::size_t edges_before = m_edges.size();
            int place = 0;
            for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
                if (!is_boundary(atom) && atom->oterm_depends_on_iterm(oterm, iterm))
                    add_edge(*driver, m_nodes[first_node.at(atom->get_id()) + place], iterm);
                ++place;
            }
            if (m_edges.size() != edges_before)
                continue;
            if (!end_point)
                end_point = &add_node(atom, nullptr);
            add_edge(*driver, *end_point, iterm);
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
    for (TDB_NODE& node : m_nodes)
        set_cell_delays(node);
}

void TDB_NETLIST::set_analysis_filter(const std::vector<const TDB_NODE*>& nodes, bool include)
{
    m_analysed.assign(m_nodes.size(), !include);
    for (const TDB_NODE* node : nodes)
        m_analysed[node->m_index] = include;
}

void TDB_NETLIST::add_edge(TDB_NODE& source, TDB_NODE& destination, CDB_ATOM_ITERM* iterm)
{
    m_edges.emplace_back(&source, &destination, iterm);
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
// node is marked when it is first reached, and only then goes on the stack.
void TDB_NETLIST::sort_topologically()
{
    m_position.assign(m_nodes.size(), 0);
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
                m_position[node->m_index] = static_cast<int>(m_order.size());
                m_order.push_back(node);
                stack.pop_back();
            }
        }
    }
}

bool TDB_NETLIST::is_forward(const TDB_EDGE& edge) const
{
    return m_position[edge.m_source->m_index] < m_position[edge.m_destination->m_index];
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
            if (!is_forward(*edge))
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
    for (const TDB_NODE* node : m_order) {
        const DELAYS before =
            extreme(node->get_fanins(), [&](const TDB_EDGE* edge) { return paths.arrival[edge->m_source->m_index]; });
        const DELAYS own = cell_delays(node);
        for (std::size_t sense = 0; sense < k_senses; ++sense)
            paths.arrival[node->m_index][sense] = own[sense] + before[sense];
    }
    for (auto node = m_order.rbegin(); node != m_order.rend(); ++node)
        paths.remaining[(*node)->m_index] = extreme((*node)->get_fanouts(), [&](const TDB_EDGE* edge) {
            const DELAYS own = cell_delays(edge->m_destination);
            DELAYS remaining = paths.remaining[edge->m_destination->m_index];
            for (std::size_t sense = 0; sense < k_senses; ++sense)
                remaining[sense] += own[sense];
            return remaining;
        });
    return paths;
}

void TDB_NETLIST::analyse_setup()
{
    const PATH_DELAYS<1> longest = propagate<true>();
    std::optional<int> worst_slack;
    for (TDB_EDGE& edge : m_edges)
        write_setup_slack(edge, longest.arrival[edge.m_source->m_index][0],
                          longest.remaining[edge.m_destination->m_index][0], worst_slack);
    finish_setup_analysis(worst_slack);
}

void TDB_NETLIST::analyse_hold()
{
    const PATH_DELAYS<1> shortest = propagate<false>();
    for (TDB_EDGE& edge : m_edges)
        write_hold_slack(edge, shortest.arrival[edge.m_source->m_index][0],
                         shortest.remaining[edge.m_destination->m_index][0]);
}

void TDB_NETLIST::analyse_setup_and_hold()
{
    constexpr std::size_t k_longest_sense = 0;
    constexpr std::size_t k_shortest_sense = 1;
    const PATH_DELAYS<2> paths = propagate<true, false>();
    std::optional<int> worst_slack;
    for (TDB_EDGE& edge : m_edges) {
        const auto& arrival = paths.arrival[edge.m_source->m_index];
        const auto& remaining = paths.remaining[edge.m_destination->m_index];
        write_setup_slack(edge, arrival[k_longest_sense], remaining[k_longest_sense], worst_slack);
        write_hold_slack(edge, arrival[k_shortest_sense], remaining[k_shortest_sense]);
    }
    finish_setup_analysis(worst_slack);
}

// A forward edge's slack counts for the worst slack.
void TDB_NETLIST::write_setup_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t remaining,
                                    std::optional<int>& worst_slack) const
{
    if (!is_analysed(*edge.m_destination)) {
        edge.m_setup_slack = CDB_ILLEGAL_TSM_DELAY;
        return;
    }
    edge.m_setup_slack =
        to_slack(m_clock_period - arrival - edge.m_ic_delay.get_delay() - edge.m_destination->m_cell_delay - remaining);
    if (is_forward(edge))
        worst_slack = std::min(worst_slack.value_or(edge.m_setup_slack), edge.m_setup_slack);
}

void TDB_NETLIST::write_hold_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t remaining) const
{
    edge.m_hold_slack =
        is_analysed(*edge.m_destination)
            ? to_slack(arrival + edge.m_ic_delay.get_min_delay() + edge.m_destination->m_min_cell_delay + remaining)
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
            is_analysed(*edge.m_destination) ? static_cast<float>(std::max(0.0, margin) / longest_path) : 1.0F;
    }
}

void TDB_NETLIST::forget_analysis()
{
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
            if (is_forward(*edge) && edge->m_setup_slack == m_worst_slack)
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
