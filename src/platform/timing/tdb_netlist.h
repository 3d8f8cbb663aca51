// The timing graph and its analysis, for one ideal clock.
//
// A node is an atom's output, or the end point at which an atom's registered inputs stop. An edge leads from a driver,
// through one input, to an output that depends on that input or to the end point. Clock inputs have no edges.
#pragma once

#include "platform/timing/dtm_atom_node.h"
#include "platform/timing/tdb_block_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_OTERM;
class TDB_NODE;

struct TDB_DELAY {
    int rise = 0;
    int fall = 0;

    int get_delay() const { return rise > fall ? rise : fall; }
    int get_min_delay() const { return rise < fall ? rise : fall; }
};

class TDB_EDGE {
public:
    TDB_EDGE(TDB_NODE* source, TDB_NODE* destination, CDB_ATOM_ITERM* iterm, TDB_DELAY ic_delay);

    TDB_NODE* get_source() const { return m_source; }
    TDB_NODE* get_destination() const { return m_destination; }
    CDB_ATOM_ITERM* get_iterm() const { return m_iterm; }
    // The fitter decides this edge's delay.
    bool is_for_tdc() const { return m_iterm != nullptr; }

    const TDB_DELAY& get_ic_delay() const { return m_ic_delay; }
    void set_ic_delay(TDB_DELAY delay) { m_ic_delay = delay; }

    // CDB_ILLEGAL_TSM_DELAY before the analysis.
    int get_wc_slack() const { return m_setup_slack; }
    int get_hold_slack() const { return m_hold_slack; }
    // By how much the slack exceeds the worst one, as a share of the longest path: exactly 0 on a critical edge.
    float get_slack_ratio() const { return m_slack_ratio; }

private:
    friend class TDB_NETLIST;

    TDB_NODE* m_source;
    TDB_NODE* m_destination;
    CDB_ATOM_ITERM* m_iterm;
    TDB_DELAY m_ic_delay;
    int m_setup_slack = CDB_ILLEGAL_TSM_DELAY;
    int m_hold_slack = CDB_ILLEGAL_TSM_DELAY;
    float m_slack_ratio = 1;
    // The analysis walks the edges in the order of the graph, far from their nodes: what it asks of the nodes is kept
    // beside their addresses.
    int m_source_index;
    int m_destination_index;
    bool m_is_forward = false; // its source comes before its destination in the order of the graph
};

class TDB_NODE {
public:
    enum FLAG : std::uint32_t { START_POINT = 0x8000, END_POINT = 0x10000 };

    // From 0, in the order of the netlist's nodes.
    int get_index() const { return m_index; }
    bool test_flags(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    CDB_ATOM_OTERM* get_oterm() const { return m_oterm; } // null for an end point
    // Through the cell; from the clock for a start point, and the setup time for an end point.
    int get_cell_delay() const { return m_cell_delay; }
    // In the order in which the netlist made the edges.
    std::span<TDB_EDGE* const> get_fanins() const { return {m_fanins, m_fanin_count}; }
    std::span<TDB_EDGE* const> get_fanouts() const { return {m_fanouts, m_fanout_count}; }

private:
    friend class TDB_NETLIST;

    int m_index = 0;
    std::uint32_t m_flags = 0;
    const CDB_ATOM_NODE* m_atom = nullptr;
    CDB_ATOM_OTERM* m_oterm = nullptr;
    int m_cell_delay = 0;
    int m_min_cell_delay = 0; // at the fast corner; for an end point, minus the hold time
    // Ranges of the netlist's lists of fan-ins and fan-outs, which hold every node's edges one after the other.
    TDB_EDGE** m_fanins = nullptr;
    TDB_EDGE** m_fanouts = nullptr;
    std::uint32_t m_fanin_count = 0;
    std::uint32_t m_fanout_count = 0;
};

class TDB_NETLIST {
public:
    // What the edges' delays start as.
    enum class EDGE_DELAYS {
        CARRIED_BY_INPUTS,
        // For a builder that gives every edge its delay afterwards. The graph then reads nothing of the atoms that an
        // annotation changes, so that the atoms may be annotated on another thread while it is made.
        NONE,
    };

    TDB_NETLIST(const CDB_ATOM_NETLIST& atoms, int clock_period,
                EDGE_DELAYS edge_delays = EDGE_DELAYS::CARRIED_BY_INPUTS);
    TDB_NETLIST(const TDB_NETLIST&) = delete;
    TDB_NETLIST& operator=(const TDB_NETLIST&) = delete;

    const TDB_BLOCK_LIST<TDB_NODE>& nodes() const { return m_nodes; }
    const std::vector<const TDB_NODE*>& nodes_in_order() const { return m_order; } // drivers first
    // In the order of the atoms and of their inputs: the edges of one input follow each other.
    TDB_BLOCK_LIST<TDB_EDGE>& edges() { return m_edges; }
    const TDB_BLOCK_LIST<TDB_EDGE>& edges() const { return m_edges; }
    int get_clock_period() const { return m_clock_period; }

    // A combinational loop is cut where the search first closes it.
    void analyse_setup();
    void analyse_hold();
    // What analyse_setup() and then analyse_hold() leave, from one walk of the graph for both; from the walk for the
    // hold slacks alone where the setup slacks are those of an analysis of the delays and the filter as they are.
    void analyse_setup_and_hold();
    void forget_analysis();
    // The nodes whose input edges the analysis gives slacks: those listed when `include`, else all others. Until a
    // filter is set, all of them. The edges into the other nodes keep no slack, and count for no worst slack.
    void set_analysis_filter(const std::vector<const TDB_NODE*>& nodes, bool include);
    bool is_analysed(const TDB_NODE& node) const { return is_analysed(node.m_index); }
    // Takes the cell delays from the atoms again, as they are now.
    void update_cell_delays();

    // Of the last setup analysis; the clock period when the design has no path.
    int get_worst_slack() const { return m_worst_slack; }
    // The names along one path with the worst slack, from its start.
    std::vector<std::string> get_critical_path() const;

private:
    // For each node and each sense of extreme, longest or shortest, the delay of the extreme path that leads up to
    // and through it, and of the one that goes on from it through it: an edge's slacks need no more of the node that
    // it leads to. The senses of a node lie side by side, so that a walk for several finds them in one read.
    template <std::size_t SENSES>
    struct PATH_DELAYS {
        std::vector<std::array<std::int64_t, SENSES>> arrival;
        std::vector<std::array<std::int64_t, SENSES>> onward;
    };

    TDB_NODE& add_node(const CDB_ATOM_NODE* atom, CDB_ATOM_OTERM* oterm);
    static void set_cell_delays(TDB_NODE& node);
    void add_edge(TDB_NODE& source, TDB_NODE& destination, CDB_ATOM_ITERM* iterm, EDGE_DELAYS edge_delays);
    void fill_fan_lists();
    void sort_topologically();
    bool is_analysed(int node_index) const { return m_analysed.empty() || m_analysed[node_index]; }
    // The path delays of each sense, in the order given, from one walk of the graph for all of them.
    template <bool... LONGEST>
    PATH_DELAYS<sizeof...(LONGEST)> propagate() const;
    // From the longest path up to the edge's source and the longest from its destination on, through it.
    void write_setup_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t onward,
                           std::optional<int>& worst_slack) const;
    // From the shortest paths.
    void write_hold_slack(TDB_EDGE& edge, std::int64_t arrival, std::int64_t onward) const;
    void finish_setup_analysis(std::optional<int> worst_slack);
    // Whether the setup slacks, their ratios and the worst slack are what a setup analysis would write now.
    bool is_setup_current() const;

    // The edges hold the addresses of their nodes while more are added, and the fan lists those of the edges.
    TDB_BLOCK_LIST<TDB_NODE> m_nodes;
    TDB_BLOCK_LIST<TDB_EDGE> m_edges;
    // A node's edges lie together, so that a node needs no list of its own.
    std::vector<TDB_EDGE*> m_fanin_list;
    std::vector<TDB_EDGE*> m_fanout_list;
    std::vector<const TDB_NODE*> m_order;
    std::vector<bool> m_analysed; // by node index; empty while no filter is set
    int m_clock_period;
    int m_worst_slack;
    // Since the last setup analysis no cell delay or filter has changed and nothing has been forgotten. The edges'
    // delays are set from outside, so the analysis keeps those that it took, by edge, as the longest of each edge's
    // two delays: all that the setup slacks read of them.
    bool m_setup_is_kept = false;
    std::vector<int> m_setup_wire_delays;
};
