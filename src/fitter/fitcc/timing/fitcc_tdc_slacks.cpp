/*
 * Reduces the results of timing analysis to one figure per connection: the smallest slack or slack
 * ratio among its timing edges. Slack queries either name setup or hold or follow
 * m_answers_hold_slacks, and they read the netlist held by the timing accessories, so an analysis
 * must have run before. Edges whose destination was not analysed count as neutral. A separate
 * depth-first search over critical edges finds the longest delay between start or end points,
 * which serves as a tie-breaker.
 */
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"

#include <algorithm>

namespace {

// The internal error for an edge of a connection that the analysis left without a slack.
constexpr char k_missing_connection_slack[] = "edge->get_wc_slack() != CDB_ILLEGAL_TSM_DELAY";

// Ratios must not be negative, and zero marks the most critical edges, the ones that
// CRITICAL_PATH_SEARCH follows.
double slack_ratio_of(const TDB_EDGE* edge)
{
    const double edge_slack_ratio = edge->get_slack_ratio();
    INTERNAL_ASSERT(edge_slack_ratio >= 0.0);
    return edge_slack_ratio;
}

// A source node without an output terminal matches no type.
bool starts_at_output_of_type(const TDB_EDGE* edge, DB_OUTPUT_PORT_TYPE output_port_type)
{
    const CDB_ATOM_OTERM* oterm = edge->get_source()->get_oterm();
    return oterm && oterm->is_used_as(output_port_type);
}

bool is_start_or_end_point(const TDB_NODE& node)
{
    return node.test_flags(TDB_NODE::START_POINT | TDB_NODE::END_POINT);
}

// The longest delay from a node to a start or end point along critical edges. A node keeps the answer of its first
// visit, and a path that comes back to a node counts for nothing.
class CRITICAL_PATH_SEARCH {
public:
    explicit CRITICAL_PATH_SEARCH(const TDB_NETLIST& netlist) : m_states(netlist.nodes().size()) {}

    // Walks depth first with its own stack, so a long path cannot exhaust the call stack. Suppose
    // the start leads to B with interconnect 20 and cell delay 30, and B to an end point with 10
    // and 40. B then gets 50, and the start gets 20 + 30 + 50 = 100. The result is empty if no
    // critical path reaches a start or end point.
    std::optional<std::int64_t> find_delays_to_critical_dst(const TDB_NODE& start)
    {
        enter(start);
        while (!m_path.empty()) {
            // Both names refer into m_path. enter() may reallocate it and pop_back() removes the
            // entry, so each of those branches continues without using them again.
            auto& [node, next_edge] = m_path.back();
            if (next_edge == node->get_fanouts().size()) {
                state_of(*node).is_on_path = false;
                m_path.pop_back();
                continue;
            }
            const TDB_EDGE& edge = *node->get_fanouts()[next_edge];
            const TDB_NODE& destination = *edge.get_destination();
            const bool is_critical = edge.get_slack_ratio() == 0;
            // Start and end points finish a path and are never entered from here. A node entered
            // before is not entered again, which bounds the work and ends loops.
            if (is_critical && !is_start_or_end_point(destination) && !state_of(destination).was_entered) {
                enter(destination); // the edge is taken up again once the destination has its answer
                continue;
            }
            if (is_critical)
                extend_over(edge);
            ++next_edge;
        }
        return state_of(start).longest;
    }

private:
    struct STATE {
        // Empty while no critical path from the node to a start or end point is known.
        std::optional<std::int64_t> longest;
        // Stays set after the node leaves the path, so searches from later starts reuse its
        // answer.
        bool was_entered = false;
        // Set only while the node is in m_path. Meeting such a node again means that the path has
        // closed a loop.
        bool is_on_path = false;
    };

    // Node indices must lie below the netlist's node count, for which m_states was sized.
    STATE& state_of(const TDB_NODE& node) { return m_states[node.get_index()]; }

    void enter(const TDB_NODE& node)
    {
        state_of(node) = {std::nullopt, true, true};
        m_path.emplace_back(&node, 0);
    }

    void extend_over(const TDB_EDGE& edge)
    {
        const TDB_NODE& destination = *edge.get_destination();
        // Adds the interconnect and the destination's cell delay; the source's own cell delay is
        // left to the edge that leads into it. The sum is 64 bits wide so that long paths do not
        // overflow.
        std::int64_t delay = std::int64_t{edge.get_ic_delay().get_delay()} + destination.get_cell_delay();
        if (!is_start_or_end_point(destination)) {
            const STATE& rest = state_of(destination);
            // Skips an edge that closes a loop or leads to a node from which no start or end point
            // was reached.
            if (rest.is_on_path || !rest.longest)
                return;
            delay += *rest.longest;
        }
        std::optional<std::int64_t>& longest = state_of(*edge.get_source()).longest;
        longest = std::max(longest.value_or(delay), delay);
    }

    std::vector<STATE> m_states;
    std::vector<std::pair<const TDB_NODE*, std::size_t>> m_path; // each node with its next fan-out
};

} // namespace

int FITCC_TDC_UTILITY::get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                               int bus_index) const
{
    return get_slack_of_connection(get_edges_of_connection(atom_node, input_port_type, bus_index));
}

int FITCC_TDC_UTILITY::get_slack_of_connection(CONNECTION_EDGES edges) const
{
    return slack_of_connection(edges, m_answers_hold_slacks);
}

int FITCC_TDC_UTILITY::get_setup_slack_of_connection(CONNECTION_EDGES edges) const
{
    return slack_of_connection(edges, false);
}

int FITCC_TDC_UTILITY::get_hold_slack_of_connection(CONNECTION_EDGES edges) const
{
    return slack_of_connection(edges, true);
}

// The worst edge decides. A connection without edges gets NEUTRAL_SLACK, which is also the upper
// limit of any result.
int FITCC_TDC_UTILITY::slack_of_connection(CONNECTION_EDGES edges, bool hold) const
{
    int slack = NEUTRAL_SLACK;
    for (const TDB_EDGE* edge : edges)
        slack = std::min(slack, slack_of_edge(edge, hold, k_missing_connection_slack));
    return slack;
}

// As slack_of_edge() finds each of the two, with the edge's destination asked once whether it was analysed.
FITCC_TDC_UTILITY::SETUP_AND_HOLD_SLACKS
FITCC_TDC_UTILITY::get_setup_and_hold_slacks_of_connection(CONNECTION_EDGES edges) const
{
    SETUP_AND_HOLD_SLACKS slacks{NEUTRAL_SLACK, NEUTRAL_SLACK};
    if (edges.empty())
        return slacks;
    const TDB_NETLIST* timing_netlist = tdc_get_accessories()->get_timing_netlist();
    for (const TDB_EDGE* edge : edges) {
        if (!timing_netlist->is_analysed(*edge->get_destination()))
            continue;
        const int hold = edge->get_hold_slack();
        const int setup = edge->get_wc_slack();
        // Both slacks must be present on an analysed edge, even if the caller goes on to use only
        // one.
        INTERNAL_ASSERT_TEXT(hold != CDB_ILLEGAL_TSM_DELAY && setup != CDB_ILLEGAL_TSM_DELAY,
                             k_missing_connection_slack);
        slacks = {std::min(slacks.setup, setup), std::min(slacks.hold, hold)};
    }
    return slacks;
}

// The hold slack after a minimum-delay analysis, else the setup slack.
int FITCC_TDC_UTILITY::slack_of_edge(const TDB_EDGE* edge, const char* missing) const
{
    return slack_of_edge(edge, m_answers_hold_slacks, missing);
}

// An edge that the analysis was narrowed away from has none. `missing` is the internal error for an edge that the
// analysis left without one.
int FITCC_TDC_UTILITY::slack_of_edge(const TDB_EDGE* edge, bool hold, const char* missing) const
{
    // Tested before the slack is read, because an edge outside the analysis may hold no slack and
    // would fail the assertion below.
    if (!tdc_get_accessories()->get_timing_netlist()->is_analysed(*edge->get_destination()))
        return NEUTRAL_SLACK;
    const int slack = hold ? edge->get_hold_slack() : edge->get_wc_slack();
    INTERNAL_ASSERT_TEXT(slack != CDB_ILLEGAL_TSM_DELAY, missing);
    return slack;
}

double FITCC_TDC_UTILITY::get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node,
                                                        DB_INPUT_PORT_TYPE input_port_type, int bus_index) const
{
    return get_slack_ratio_of_connection(get_edges_of_connection(atom_node, input_port_type, bus_index));
}

double FITCC_TDC_UTILITY::get_slack_ratio_of_connection(CONNECTION_EDGES edges) const
{
    double ratio = NEUTRAL_SLACK_RATIO;
    for (const TDB_EDGE* edge : edges)
        ratio = std::min(ratio, slack_ratio_of(edge));
    return ratio;
}

// Looks one step further back than the connection: from each of its edges to the source node, and
// from there to the edges that feed that node. Only feeding edges that start at the given output
// type count, and NEUTRAL_SLACK means that none did.
int FITCC_TDC_UTILITY::get_slack_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node,
                                                               DB_INPUT_PORT_TYPE input_port_type, int bus_index,
                                                               DB_OUTPUT_PORT_TYPE output_port_type) const
{
    int slack = NEUTRAL_SLACK;
    for (const TDB_EDGE* edge : get_edges_of_connection(atom_node, input_port_type, bus_index)) {
        for (const TDB_EDGE* fanin_edge : edge->get_source()->get_fanins())
            if (starts_at_output_of_type(fanin_edge, output_port_type))
                slack =
                    std::min(slack, slack_of_edge(fanin_edge, "fanin_edge->get_wc_slack() != CDB_ILLEGAL_TSM_DELAY"));
    }
    return slack;
}

double FITCC_TDC_UTILITY::get_slack_ratio_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node,
                                                                        DB_INPUT_PORT_TYPE input_port_type,
                                                                        int bus_index,
                                                                        DB_OUTPUT_PORT_TYPE output_port_type) const
{
    double ratio = NEUTRAL_SLACK_RATIO;
    for (const TDB_EDGE* edge : get_edges_of_connection(atom_node, input_port_type, bus_index))
        for (const TDB_EDGE* fanin_edge : edge->get_source()->get_fanins())
            if (starts_at_output_of_type(fanin_edge, output_port_type))
                ratio = std::min(ratio, slack_ratio_of(edge));
    return ratio;
}

int FITCC_TDC_UTILITY::get_reg_to_reg_tie_breaking_delay() const
{
    // Starting from zero makes this the result when there is no timing netlist or no critical
    // path.
    std::int64_t longest = 0;
    if (const TDB_NETLIST* netlist = tdc_get_accessories()->get_timing_netlist()) {
        // One search object serves all starts, so nodes shared by several paths are expanded only
        // once.
        CRITICAL_PATH_SEARCH search(*netlist);
        for (const TDB_NODE& node : netlist->nodes())
            if (is_start_or_end_point(node))
                longest = std::max(longest, search.find_delays_to_critical_dst(node).value_or(0));
    }
    // Limits the 64-bit sum to the largest int before the cast, which could otherwise change its
    // value.
    const int delay = static_cast<int>(std::min<std::int64_t>(longest, std::numeric_limits<int>::max()));
    DEBUG_PRINTF("reg2reg_tiebreaker = %d", delay);
    return delay;
}
