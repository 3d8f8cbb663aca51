#include "host/place_route/pnr_confined.h"

#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_search.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using CELL = std::pair<int, int>;

// A bound on the moves, though each leaves fewer nets unreached than there were before it.
constexpr int k_max_moves = 500;

// A net between the members of one confining region: its driver and the atoms that it must reach over general
// routing, which are those outside its driver's block.
struct CONFINED_NET {
    int driver;
    int region;
    std::vector<int> sinks;
};

// Where a cluster goes, and the one that it displaces, which takes its block.
struct MOVE {
    int cluster;
    int from;
    int to;
    int other;
};

class SETTLER {
public:
    SETTLER(const PNR_DESIGN& design, PNR_BOARD& board);
    void run();

private:
    int confining_region_of(int atom) const;
    void collect_nets();
    DEV_GLOBAL_ID site_of(int atom) const;
    CELL cell_of(int atom) const { return pnr_line_cell_of(m_die, site_of(atom)); }
    std::vector<DEV_GLOBAL_ID> buffers_of(DEV_GLOBAL_ID site) const;
    bool reaches(DEV_GLOBAL_ID buffer, int region, const std::vector<CELL>& cells);
    bool is_reached(const CONFINED_NET& net);
    int count_unreached(int cluster, int other);
    bool is_movable(int cluster) const;
    std::optional<MOVE> best_move_for(const CONFINED_NET& net);
    void try_moves_of(int cluster, int region, std::optional<MOVE>* best, int* best_gain);
    void apply(const MOVE& move, bool forwards);

    const PNR_DESIGN& m_design;
    PNR_BOARD& m_board;
    const DDKN_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO& m_graph;
    std::vector<int> m_cluster_of; // by atom
    std::vector<int> m_slot_of;    // by atom
    std::vector<int> m_macro_size; // by cluster
    std::vector<CONFINED_NET> m_nets;
    std::map<int, std::vector<int>> m_nets_of; // by cluster
    // What each buffer reaches in a region, by cell of the region's area, row after row: known once a walk has gone
    // everywhere that it can.
    std::map<std::pair<DEV_GLOBAL_ID, int>, std::vector<bool>> m_reach;
    std::vector<DEV_GLOBAL_ID> m_frontier;
    // Of the walks of reaches(): the last that came to each element.
    std::vector<unsigned> m_walk_of;
    unsigned m_walk = 0;
};

SETTLER::SETTLER(const PNR_DESIGN& design, PNR_BOARD& board)
    : m_design(design), m_board(board), m_die(design.fabric.die()), m_graph(*m_die.get_route_info()),
      m_cluster_of(design.atoms.size(), PNR_NONE), m_slot_of(design.atoms.size(), PNR_NONE),
      m_macro_size(design.clusters.size(), 0), m_walk_of(m_graph.get_route_graph().size(), 0)
{
    for (int cluster = 0; cluster < std::ssize(design.clusters); ++cluster)
        for (int slot = 0; const int atom : design.clusters[cluster].atoms) {
            if (atom != PNR_NONE) {
                m_cluster_of[atom] = cluster;
                m_slot_of[atom] = slot;
            }
            ++slot;
        }
    for (const PNR_MACRO& macro : design.macros)
        for (const int cluster : macro)
            m_macro_size[cluster] = static_cast<int>(macro.size());
    collect_nets();
}

// The outermost confining region that the atom lies in, as for the router.
int SETTLER::confining_region_of(int atom) const
{
    int confining = PNR_NONE;
    for (int region = m_design.atoms[atom].region; region != PNR_NONE;
         region = m_design.problem.regions[region]->parent)
        if (m_design.problem.regions[region]->confines_routing)
            confining = region;
    return confining;
}

void SETTLER::collect_nets()
{
    for (int atom = 0; atom < std::ssize(m_design.atoms); ++atom) {
        const int region = m_design.atoms[atom].node ? confining_region_of(atom) : PNR_NONE;
        if (region == PNR_NONE || m_cluster_of[atom] == PNR_NONE)
            continue;
        for (const CDB_ATOM_OTERM* output : m_design.atoms[atom].node->oterms()) {
            CONFINED_NET net{atom, region, {}};
            bool is_confined = output->has_fanout();
            for (const CDB_ATOM_ITERM* input : output->fanouts()) {
                const int sink = m_design.number_of(input->get_my_node());
                is_confined &=
                    sink != PNR_NONE && m_cluster_of[sink] != PNR_NONE && confining_region_of(sink) == region;
                if (is_confined && !pnr_is_global(input) && !pnr_is_dedicated(input) &&
                    m_cluster_of[sink] != m_cluster_of[atom] && std::ranges::find(net.sinks, sink) == net.sinks.end())
                    net.sinks.push_back(sink);
            }
            if (!is_confined || net.sinks.empty())
                continue;
            const int index = static_cast<int>(m_nets.size());
            m_nets_of[m_cluster_of[atom]].push_back(index);
            for (const int sink : net.sinks)
                if (std::vector<int>& nets = m_nets_of[m_cluster_of[sink]]; nets.empty() || nets.back() != index)
                    nets.push_back(index);
            m_nets.push_back(std::move(net));
        }
    }
}

DEV_GLOBAL_ID SETTLER::site_of(int atom) const
{
    return m_design.fabric.blocks()[m_board.block_of(m_cluster_of[atom])].sites[m_slot_of[atom]];
}

// The outputs through which a site reaches the general routing, as the router takes them.
std::vector<DEV_GLOBAL_ID> SETTLER::buffers_of(DEV_GLOBAL_ID site) const
{
    const bool has_fixed_lines = m_graph.get_node_id(DDKN_GRAPH_TYPE::FCD, site) >= 0;
    std::vector<DEV_GLOBAL_ID> buffers;
    for (const DEV_GLOBAL_ID gid : m_die.get_fanouts(site)) {
        const DEV_ELEMENT_ENUM element = m_die.get_element_enum(gid);
        if (m_die.is_router_id(gid) && element != DEV_ELEMENT_LOCAL_LINE && !pnr_is_global_line(element) &&
            !(has_fixed_lines && m_graph.get_edge_graph_type(site, gid) == DDKN_GRAPH_TYPE::FCD))
            buffers.push_back(gid);
    }
    return buffers;
}

// Whether the buffer reaches the input lines of all the cells on the wires that lie wholly within the region. The walk
// goes nearest first and stops when it has found them all; one that finds fewer has gone everywhere that the buffer
// leads, which is kept for the next question.
bool SETTLER::reaches(DEV_GLOBAL_ID buffer, int region, const std::vector<CELL>& cells)
{
    const GEN_RECT& area = m_design.regions[region];
    const auto cell_index = [&](const CELL& cell) {
        return static_cast<std::size_t>(cell.second - area.y) * area.width + cell.first - area.x;
    };
    if (std::ranges::any_of(cells, [&](const CELL& cell) { return !area.contains(cell.first, cell.second); }))
        return false;
    if (const auto known = m_reach.find({buffer, region}); known != m_reach.end())
        return std::ranges::all_of(cells, [&](const CELL& cell) { return known->second[cell_index(cell)]; });

    std::vector<bool> reached(static_cast<std::size_t>(area.width) * area.height, false);
    std::size_t missing = cells.size();
    std::vector<bool> is_wanted(reached.size(), false);
    for (const CELL& cell : cells)
        is_wanted[cell_index(cell)] = true;
    // As the search has it.
    const auto is_inside = [&](const DDKN_ROUTE_ELEMENT& element) {
        const GEN_RECT extent = pnr_extent_of(element);
        return extent.x >= area.x && extent.y >= area.y && extent.xmax() <= area.xmax() && extent.ymax() <= area.ymax();
    };
    ++m_walk;
    m_walk_of[buffer] = m_walk;
    m_frontier.assign(1, buffer);
    for (std::size_t next_in_line = 0; next_in_line < m_frontier.size(); ++next_in_line) {
        for (const DEV_GLOBAL_ID next : m_graph.get_fanouts(m_frontier[next_in_line])) {
            const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(next);
            if (std::exchange(m_walk_of[next], m_walk) == m_walk || !is_inside(element))
                continue;
            if (element.get_element_enum() != DEV_ELEMENT_BLOCK_INPUT_LINE) {
                m_frontier.push_back(next);
                continue;
            }
            const std::size_t index = cell_index({element.get_x(), element.get_y()});
            if (is_wanted[index] && !reached[index] && --missing == 0)
                return true;
            reached[index] = true;
        }
    }
    m_reach.emplace(std::pair{buffer, region}, std::move(reached));
    return false;
}

// The router leaves a block through one of its driver's buffers, which must then lead to all the net's cells.
bool SETTLER::is_reached(const CONFINED_NET& net)
{
    const CELL home = cell_of(net.driver);
    std::vector<CELL> cells;
    for (const int sink : net.sinks)
        if (const CELL cell = cell_of(sink); cell != home)
            cells.push_back(cell);
    if (cells.empty())
        return true;
    std::ranges::sort(cells);
    cells.erase(std::ranges::unique(cells).begin(), cells.end());
    return std::ranges::any_of(buffers_of(site_of(net.driver)),
                               [&](DEV_GLOBAL_ID buffer) { return reaches(buffer, net.region, cells); });
}

// Of the nets that join either cluster, once each.
int SETTLER::count_unreached(int cluster, int other)
{
    std::set<int> nets;
    for (const int of : {cluster, other})
        if (const auto found = m_nets_of.find(of); of != PNR_NONE && found != m_nets_of.end())
            nets.insert(found->second.begin(), found->second.end());
    return static_cast<int>(std::ranges::count_if(nets, [&](int net) { return !is_reached(m_nets[net]); }));
}

bool SETTLER::is_movable(int cluster) const
{
    const PNR_CLUSTER& record = m_design.clusters[cluster];
    return record.fixed_block == PNR_NONE && m_macro_size[cluster] == 1 &&
           !m_design.fabric.blocks()[m_board.block_of(cluster)].pad;
}

void SETTLER::apply(const MOVE& move, bool forwards)
{
    m_board.lift(move.cluster);
    if (move.other != PNR_NONE)
        m_board.lift(move.other);
    m_board.put(move.cluster, forwards ? move.to : move.from);
    if (move.other != PNR_NONE)
        m_board.put(move.other, forwards ? move.from : move.to);
}

// The moves of the cluster to the blocks of its kind in the region, each tried and taken back.
void SETTLER::try_moves_of(int cluster, int region, std::optional<MOVE>* best, int* best_gain)
{
    const int from = m_board.block_of(cluster);
    const GEN_RECT& area = m_design.regions[region];
    for (const int to : m_design.fabric.kinds()[m_design.clusters[cluster].kind].blocks) {
        const int other = m_board.cluster_in(to);
        if (to == from || !pnr_overlap(area, m_design.fabric.blocks()[to].area) || !m_board.suits(cluster, to) ||
            (other != PNR_NONE && (!is_movable(other) || !m_board.suits(other, from))))
            continue;
        const MOVE move{cluster, from, to, other};
        const int before = count_unreached(cluster, other);
        apply(move, true);
        const int gain = m_board.is_within_capacity() ? before - count_unreached(cluster, other) : 0;
        apply(move, false);
        if (gain > *best_gain) {
            *best = move;
            *best_gain = gain;
        }
    }
}

std::optional<MOVE> SETTLER::best_move_for(const CONFINED_NET& net)
{
    std::set<int> clusters{m_cluster_of[net.driver]};
    for (const int sink : net.sinks)
        clusters.insert(m_cluster_of[sink]);
    std::optional<MOVE> best;
    int best_gain = 0;
    for (const int cluster : clusters)
        if (is_movable(cluster))
            try_moves_of(cluster, net.region, &best, &best_gain);
    return best;
}

void SETTLER::run()
{
    for (int moves = 0; moves < k_max_moves;) {
        bool moved = false;
        for (const CONFINED_NET& net : m_nets) {
            if (is_reached(net))
                continue;
            if (const std::optional<MOVE> move = best_move_for(net)) {
                apply(*move, true);
                moved = true;
                ++moves;
            }
        }
        if (!moved)
            return;
    }
}

} // namespace

void pnr_settle_confined_nets(const PNR_DESIGN& design, PNR_BOARD& board)
{
    if (std::ranges::none_of(design.problem.regions,
                             [](const auto& region) { return region && region->confines_routing; }))
        return;
    SETTLER(design, board).run();
}
