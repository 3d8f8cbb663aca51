// How the pre-fit difference withdraws reusable locations: one atom at a time, all atoms of an invalid LAB, the LABs
// around a changed clock buffer or a large design change, or all at once; and the checks and totals around them.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The input ports through which an unchanged cell does not count as touching a change: clocks, clears, enables and
// the like.
constexpr int k_listed_input_port_types[] = {7,  8,  33, 34, 37, 38, 39, 40, 41, 42, 82,
                                             83, 84, 85, 86, 87, 94, 95, 96, 97, 98, 99};

// The LABs that one design-change cluster needs: one for every twenty LUTs or registers, and one more.
constexpr int k_cells_per_lab = 20;
// A LUT with its extended bit set weighs this much in the LAB estimate: 10 plain and 5 extended
// LUTs count as 20.
constexpr int k_extended_lut_count = 2;
// Slack-grid cells.
constexpr float k_no_slack_data = -100.0f;
// Any value below zero works here, because the candidate filter takes only slacks of zero or more.
constexpr float k_already_invalid = -1.0f;
// How many atoms without a constraint the verification names when it is not verbose.
constexpr int k_num_reported_unconstrained = 20;

// Decides both who may join a design-change cluster and who may mark its boundary; atoms that pass
// none of the four tests do neither.
bool is_logic_cell(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell_comb() || atom->is_lcell() || atom->is_ff() || atom->is_lcell_ff();
}

// Gives the string of get_string_hpath unchanged. find_invalid_locations also tests this string
// for suffixes, so its form matters beyond the debug output.
std::string short_name(const CDB_ATOM_NODE* atom)
{
    return atom->get_string_hpath();
}

// A cell of the slack grid and its LAB.
struct FITCC_PREFIT_DIFF_TIMING_INFO {
    int x;
    int y;
    float slack;
};

// The previous compile's worst-case slack per LAB; empty when the file is missing or its head line is bad.
class SLACK_GRID {
public:
    // Reads a head line with the two sizes, then one "x y slack" line per cell. On false the grid
    // must not be used; the caller then gives up its extra invalidation.
    bool load(const std::string& path)
    {
        std::ifstream in(path);
        std::string line;
        if (!in || !std::getline(in, line))
            return false;
        // A head line that does not give the grid's two sizes reads as no file.
        if (std::sscanf(line.c_str(), "%d %d", &m_nx, &m_ny) != 2 || m_nx <= 0 || m_ny <= 0)
            return false;
        // Every cell starts as "no data", so a LAB that the file does not mention is never picked
        // as a candidate.
        m_cells.assign(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny), k_no_slack_data);
        while (std::getline(in, line)) {
            int x = 0;
            int y = 0;
            float slack = 0.0f;
            // Lines that do not parse or that lie outside the grid are skipped without an error.
            // When a cell is given twice, the last line wins.
            if (std::sscanf(line.c_str(), "%d %d %g", &x, &y, &slack) == 3 && contains(x, y))
                at(x, y) = slack;
        }
        return true;
    }
    bool contains(int x, int y) const { return x >= 0 && x < m_nx && y >= 0 && y < m_ny; }
    // The cells lie column by column: with m_ny = 4, cell (2, 1) has index 2 * 4 + 1 = 9. There is
    // no range check here, so callers must test contains() first.
    float& at(int x, int y) { return m_cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_ny) + y]; }
    // The checked read: a position outside the grid gives the "no data" value. A cluster's box can
    // therefore be scanned without clipping it to the grid first.
    float get(int x, int y) const
    {
        return contains(x, y) ? m_cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_ny) + y]
                              : k_no_slack_data;
    }
    int nx() const { return m_nx; }
    int ny() const { return m_ny; }

private:
    int m_nx = 0;
    int m_ny = 0;
    std::vector<float> m_cells;
};

} // namespace

// Tells whether this input port is one of the listed types. grow_cluster uses it to keep cells
// that meet a change only through such a port out of the boundary, which would otherwise stretch
// the cluster's box.
bool fitcc_is_listed_input_port_type(const CDB_ATOM_ITERM* iterm)
{
    const int port = iterm->get_any_usage_as();
    return std::ranges::find(k_listed_input_port_types, port) != std::end(k_listed_input_port_types);
}

// Hands out an atom's location once. The entry stays in the map but loses its location, so a
// second call for the same atom returns false.
bool FITCC_PREFIT_DIFF::take_reusable_location(const CDB_ATOM_NODE* node, std::uint32_t* gid)
{
    INTERNAL_ASSERT(node);
    if (!m_valid)
        return false;
    const auto found = m_reused_constraints.find(static_cast<std::uint32_t>(node->get_id()));
    if (found == m_reused_constraints.end())
        return false;
    // Written before the validity check: for an entry without a location the caller gets
    // k_no_location along with false. When there is no entry, or m_valid is off, *gid is left
    // untouched.
    if (gid)
        *gid = found->second;
    if (found->second == k_no_location)
        return false;
    found->second = k_no_location;
    return true;
}

// Withdraws the locations of atoms whose LAB is a key of m_invalid_locations, or of every atom
// when all is set. Entries are overwritten in place and not erased, so the map keeps its size and
// the loop its iterators.
void FITCC_PREFIT_DIFF::invalidate_constraints_in_invalid_locations(bool all)
{
    int count = 0;
    for (auto& [id, gid] : m_reused_constraints) {
        // Entries that have no location any more are passed over, so repeated calls do not count
        // the same atom twice in m_num_invalidated.
        if (gid == k_no_location)
            continue;
        // The keys of m_invalid_locations are results of get_location_of_gid, so an atom's own gid
        // has to go through the same mapping before the lookup.
        if (!all && !m_invalid_locations.contains(get_location_of_gid(gid)))
            continue;
        gid = k_no_location;
        ++count;
    }
    DEBUG_PRINTF("Invalidating %d node constraints because of constraint propagation", count);
    m_num_invalidated += static_cast<std::uint32_t>(count);
}

void FITCC_PREFIT_DIFF::invalidate_all_constraints()
{
    invalidate_constraints_in_invalid_locations(true);
    // Turning this off also stops later work: take_reusable_location returns false,
    // increase_invalidation_for_design_change returns at once and the verification has nothing to
    // check.
    m_valid = false;
    DEBUG_PRINTF("prefit_diff has invalidated all constraints");
}

// Only marks the LABs of the clock's sinks; no constraint is withdrawn here. That happens when
// invalidate_constraints_in_invalid_locations next runs, as it does at the end of
// find_invalid_locations, and it then takes all atoms of a marked LAB, not just the clocked ones.
void FITCC_PREFIT_DIFF::invalidate_fanout_locations_of_changed_clock(const CDB_ATOM_NODE* clock)
{
    for (const CDB_ATOM_OTERM* oterm : clock->oterms()) {
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* sink = fanout->get_my_node();
            // The validity test has to come before the at() below, which needs an entry for the
            // sink.
            if (!sink || !has_valid_constraint(sink))
                continue;
            const std::uint32_t lab = get_location_of_gid(m_reused_constraints.at(sink->get_id()));
            DEBUG_PRINTF("will invalidate all nodes in lab location with node %s because its input clk was changed",
                         short_name(sink).c_str());
            // The key is what marks the LAB; the functions here that read the map use the value
            // for nothing.
            if (lab != k_no_location)
                m_invalid_locations[lab] = 1;
        }
    }
}

// The walks of a design-change cluster. A changed logic cell joins the cluster through any port; a cell that keeps its
// location, or one that is no logic cell, only marks the boundary, and only through an unlisted port. Every member
// that joins is then walked through its fan-outs and its fan-ins. A work list stands in for the recursion, which gives
// the same two sets for a cluster of any size.
void FITCC_PREFIT_DIFF::grow_cluster(const CDB_ATOM_NODE* start, bool through_fanouts,
                                     FITCC_DESIGN_CHANGE_CLUSTER* cluster, NODE_SET* visited) const
{
    // Holds members whose connections are still to be walked. Each atom enters it at most once,
    // because visited admits it once, so loops in the netlist end.
    std::vector<const CDB_ATOM_NODE*> pending;
    // In both directions iterm is the input at the receiving end of the connection: the sink's
    // port when walking fan-outs, the member's own port when walking fan-ins.
    const auto visit = [&](const CDB_ATOM_NODE* neighbour, const CDB_ATOM_ITERM* iterm) {
        if (has_valid_constraint(neighbour) || !is_logic_cell(neighbour)) {
            // Together with the branch above, this leaves as boundary only logic cells that keep
            // their location. A neighbour that is no logic cell is dropped, whatever the port.
            // Boundary cells do not enter visited, so several clusters can share one.
            if (!fitcc_is_listed_input_port_type(iterm) && is_logic_cell(neighbour))
                cluster->m_boundary_nodes.insert(neighbour);
        } else if (visited->insert(neighbour).second) {
            cluster->m_nodes.insert(neighbour);
            pending.push_back(neighbour);
        }
    };
    const auto walk_fanouts = [&](const CDB_ATOM_NODE* node) {
        for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                if (const CDB_ATOM_NODE* sink = fanout->get_my_node())
                    visit(sink, fanout);
            }
        }
    };
    const auto walk_fanins = [&](const CDB_ATOM_NODE* node) {
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (const CDB_ATOM_OTERM* source = iterm->get_source(); source && source->get_my_node())
                visit(source->get_my_node(), iterm);
        }
    };
    // The start is walked in one direction only, while members found from it are walked in both.
    // The caller therefore needs one call for each direction, and must have put the start into
    // visited and the cluster itself.
    if (through_fanouts)
        walk_fanouts(start);
    else
        walk_fanins(start);
    while (!pending.empty()) {
        const CDB_ATOM_NODE* member = pending.back();
        pending.pop_back();
        walk_fanouts(member);
        walk_fanins(member);
    }
}

void FITCC_PREFIT_DIFF::grow_cluster_through_fanouts(const CDB_ATOM_NODE* node, FITCC_DESIGN_CHANGE_CLUSTER* cluster,
                                                     NODE_SET* visited) const
{
    INTERNAL_ASSERT(node);
    grow_cluster(node, true, cluster, visited);
}

void FITCC_PREFIT_DIFF::grow_cluster_through_fanins(const CDB_ATOM_NODE* node, FITCC_DESIGN_CHANGE_CLUSTER* cluster,
                                                    NODE_SET* visited) const
{
    INTERNAL_ASSERT(node);
    grow_cluster(node, false, cluster, visited);
}

// Groups the logic cells without a valid location into connected clusters, then works out for each
// how many LABs it needs and the box around its boundary. increase_invalidation_for_design_change
// reads both. Membership depends on which constraints are valid at the time of the call, so
// withdrawals made later do not change the clusters.
void FITCC_PREFIT_DIFF::make_design_change_clusters()
{
    m_design_change_clusters.clear();
    // Shared by all clusters, so that a cell belongs to exactly one of them.
    NODE_SET visited;
    for (const CDB_ATOM_NODE* atom : get_current_netlist()->nodes()) {
        if (visited.contains(atom) || !is_logic_cell(atom) || has_valid_constraint(atom))
            continue;
        // Marked before the walks, so that a path leading back to this atom does not queue it
        // again.
        visited.insert(atom);
        FITCC_DESIGN_CHANGE_CLUSTER cluster;
        cluster.m_nodes.insert(atom);
        grow_cluster_through_fanouts(atom, &cluster, &visited);
        grow_cluster_through_fanins(atom, &cluster, &visited);
        m_design_change_clusters.push_back(std::move(cluster));
    }
    if (m_debug_msg)
        DEBUG_PRINTF("Made %d design change clusters", static_cast<int>(m_design_change_clusters.size()));

    for (std::size_t index = 0; index < m_design_change_clusters.size(); ++index) {
        FITCC_DESIGN_CHANGE_CLUSTER& cluster = m_design_change_clusters[index];
        // The nodes in id order, so that the lines come out the same in every run.
        std::vector<const CDB_ATOM_NODE*> nodes(cluster.m_nodes.begin(), cluster.m_nodes.end());
        std::ranges::sort(nodes, {}, &CDB_ATOM_NODE::get_id);
        int num_luts = 0;
        int num_registers = 0;
        for (const CDB_ATOM_NODE* node : nodes) {
            if (node->is_lcell_comb()) {
                // Legality is asked first, so the bit is tested only on atoms that have it.
                const bool extended =
                    node->bit_is_legal(CDB_ATOM_BITS_EXTENDED_LUT) && node->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
                num_luts += extended ? k_extended_lut_count : 1;
            }
            if (node->is_ff() || node->is_lcell_ff())
                ++num_registers;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("cluster %d changed_node = %s, type %d", static_cast<int>(index), short_name(node).c_str(),
                             node->get_basic_type());
        }
        // LUTs and registers can share a LAB, so the larger of the two needs counts, not their
        // sum. Both divisions round down: 45 LUTs and 30 registers give max(2, 1) = 2. One more
        // makes 3, and a multiplier of 2 makes 6; a fractional product is cut to a whole number
        // below.
        const int base_labs = std::max(num_luts / k_cells_per_lab, num_registers / k_cells_per_lab);
        cluster.m_num_labs_needed =
            static_cast<int>((base_labs + 1.0) * static_cast<double>(m_design_change_multiplier));

        std::vector<const CDB_ATOM_NODE*> boundary(cluster.m_boundary_nodes.begin(), cluster.m_boundary_nodes.end());
        std::ranges::sort(boundary, {}, &CDB_ATOM_NODE::get_id);
        for (const CDB_ATOM_NODE* node : boundary) {
            if (!has_valid_constraint(node))
                continue;
            int x = 0;
            int y = 0;
            get_gid_location(m_reused_constraints.at(node->get_id()), &x, &y, nullptr);
            // The box grows to cover each boundary cell: cells at (3, 8) and (5, 2) give x from 3
            // to 5 and y from 2 to 8. A cluster without boundary cells keeps the bounds it was
            // created with.
            cluster.m_x_from = std::min(cluster.m_x_from, x);
            cluster.m_y_from = std::min(cluster.m_y_from, y);
            cluster.m_x_to = std::max(cluster.m_x_to, x);
            cluster.m_y_to = std::max(cluster.m_y_to, y);
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("cluster %d boundary points = %s, type %d, at (%d, %d)", static_cast<int>(index),
                             short_name(node).c_str(), node->get_basic_type(), x, y);
        }
        if (m_debug_msg)
            DEBUG_PRINTF("Cluster %d has %d nodes, %d boundaries, need %d labs from (%d,%d) to (%d,%d)",
                         static_cast<int>(index), static_cast<int>(cluster.m_nodes.size()),
                         static_cast<int>(cluster.m_boundary_nodes.size()), cluster.m_num_labs_needed, cluster.m_x_from,
                         cluster.m_y_from, cluster.m_x_to, cluster.m_y_to);
    }
}

void FITCC_PREFIT_DIFF::print_constraint_statistics() const
{
    // Withdrawn entries stay in the map, so its size still counts them, and the compatible total
    // is found by subtraction.
    const int total = static_cast<int>(m_reused_constraints.size());
    DEBUG_PRINTF("%s", "");
    DEBUG_PRINTF("   Total constraints:                %8d", total);
    DEBUG_PRINTF("   Total invalidated (required):     %8d", static_cast<int>(m_num_invalidated));
    DEBUG_PRINTF("                                     =========================");
    DEBUG_PRINTF("   Total compatible constraints:                       %8d",
                 total - static_cast<int>(m_num_invalidated));
    DEBUG_PRINTF("%s", "");
}

// Compares the number of atoms each LAB held with the atoms that still have a reusable location
// there. A LAB with some left over is invalid, and all its remaining constraints are withdrawn.
// The counts must be filled before the call and are used up by it.
void FITCC_PREFIT_DIFF::find_invalid_locations()
{
    for (const CDB_ATOM_NODE* node : get_current_netlist()->nodes()) {
        if (!has_valid_constraint(node))
            continue;
        const auto counted = m_old_postfit_lab_node_counts.find(
            get_location_of_gid(m_reused_constraints.at(static_cast<std::uint32_t>(node->get_id()))));
        // A LAB without a count cannot be found incomplete here, so its atoms are passed over.
        if (counted == m_old_postfit_lab_node_counts.end())
            continue;
        const std::string name = short_name(node);
        // Atoms whose name splits at one of these suffixes are not deducted. With a count of 10
        // and 8 atoms still there, one of them a "feeder", 7 are deducted and 3 are left, which
        // makes the LAB invalid.
        if (!split_name_at_suffix(name, "feeder") && !split_name_at_suffix(name, "DUPLICATE"))
            --counted->second;
    }
    for (const auto& [lab, count] : m_old_postfit_lab_node_counts) {
        // Read as an int, a count that was taken below zero is skipped like one that came out
        // even.
        if (lab == k_no_location || static_cast<int>(count) <= 0)
            continue;
        m_invalid_locations[lab] = count;
        int x = 0;
        int y = 0;
        int sub_location = 0;
        get_gid_location(lab, &x, &y, &sub_location);
        if (m_debug_msg)
            DEBUG_PRINTF("location at (%d, %d, %d) is about to be invalidated because it has %d unused constraints", x,
                         y, sub_location, static_cast<int>(count));
    }
    DEBUG_PRINTF("Found %d invalid locations", static_cast<int>(m_invalid_locations.size()));
    m_old_postfit_lab_node_counts.clear();
    // Runs after all LABs are marked, and also covers LABs that were in m_invalid_locations before
    // this call, such as those of a changed clock.
    invalidate_constraints_in_invalid_locations(false);
}

// Frees further LABs near large changes, so that new logic has room. It relies on clusters and
// invalid locations gathered by earlier calls. Without a readable slack file it withdraws nothing.
void FITCC_PREFIT_DIFF::increase_invalidation_for_design_change()
{
    const GEN_PROFILER profiler("FITCC", "increase_invalidation_for_design_change");
    if (!m_valid)
        return;
    SLACK_GRID grid;
    if (!grid.load(gen_generate_pdb_filename(get_output_base_name(), "optim")))
        return;

    for (const auto& [gid, count] : m_invalid_locations) {
        int x = 0;
        int y = 0;
        get_gid_location(gid, &x, &y, nullptr);
        INTERNAL_ASSERT_TEXT(grid.contains(x, y), "inv_x >= 0 && inv_x < nx && inv_y >= 0 && inv_y < ny");
        // LABs already withdrawn must not use up a cluster's quota, so they are made to fail the
        // slack test below.
        grid.at(x, y) = k_already_invalid;
    }

    // A set, because the boxes of two clusters can overlap; a LAB chosen by both is listed once.
    std::set<std::pair<int, int>> labs_to_invalidate;
    for (const FITCC_DESIGN_CHANGE_CLUSTER& cluster : m_design_change_clusters) {
        // Small clusters free no LABs of their own.
        if (cluster.m_nodes.size() < m_min_design_change_cluster_size)
            continue;
        std::vector<FITCC_PREFIT_DIFF_TIMING_INFO> candidates;
        for (int x = cluster.m_x_from; x <= cluster.m_x_to; ++x) {
            for (int y = cluster.m_y_from; y <= cluster.m_y_to; ++y) {
                // Leaves out LABs with negative slack, without data, or already invalid: good
                // timing is not given up where it is tight.
                if (const float slack = grid.get(x, y); slack >= 0.0f)
                    candidates.push_back({x, y, slack});
            }
        }
        if (m_debug_msg)
            DEBUG_PRINTF("size of possible locations to invalidate = %d", static_cast<int>(candidates.size()));
        // The least critical LABs first; the box's order settles equal slacks.
        std::ranges::stable_sort(candidates, std::ranges::greater(), &FITCC_PREFIT_DIFF_TIMING_INFO::slack);
        // Takes no more LABs than the box offers. With slacks 0.5, 1.2 and 0.0 and two LABs
        // needed, those with 1.2 and 0.5 are taken.
        const std::size_t taken =
            std::min(candidates.size(), static_cast<std::size_t>(std::max(cluster.m_num_labs_needed, 0)));
        for (std::size_t i = 0; i < taken; ++i) {
            labs_to_invalidate.insert({candidates[i].x, candidates[i].y});
            if (m_debug_msg)
                DEBUG_PRINTF("timing opts will invalidate lab (%d, %d), the wc_slack was %g", candidates[i].x,
                             candidates[i].y, static_cast<double>(candidates[i].slack));
        }
    }
    if (m_debug_msg)
        DEBUG_PRINTF("processed all clusters.  Will invalidate %d more labs",
                     static_cast<int>(labs_to_invalidate.size()));

    int count = 0;
    for (auto& [id, gid] : m_reused_constraints) {
        if (gid == k_no_location)
            continue;
        int x = 0;
        int y = 0;
        get_gid_location(gid, &x, &y, nullptr);
        // Matched by x and y alone, so every reused location at these coordinates is withdrawn,
        // whatever its sub-location.
        if (labs_to_invalidate.contains({x, y})) {
            gid = k_no_location;
            ++count;
        }
    }
    DEBUG_PRINTF("invalidated %d additional constraints from analyzing design cluster changes", count);
}

// Compares where each atom of the chip's netlist now is with the location still recorded for it,
// and only reports: a mismatch is printed but does not stop the run.
void FITCC_PREFIT_DIFF::fitcc_prefit_verify_placement() const
{
    const GEN_PROFILER profiler("FITCC", "fitcc_prefit_verify_placement");
    INTERNAL_ASSERT(m_facade);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(m_facade->get_cap_instance());
    INTERNAL_ASSERT(db_entries);
    const CDB_CHIP_DB_ENTRY* chip_db_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip_db_entry);
    if (!m_valid) {
        DEBUG_PRINTF("no constraints to verify");
        return;
    }
    // Each atom with a recorded location falls into exactly one of unapplied, unobeyed or correct,
    // so these three add up to num_constraints.
    int num_constraints = 0;
    int num_unapplied = 0;
    int num_unobeyed = 0;
    int num_correct = 0;
    int num_without = 0;
    for (const CDB_ATOM_NODE* node : chip_db_entry->get_atom_netlist()->nodes()) {
        const auto found = m_reused_constraints.find(static_cast<std::uint32_t>(node->get_id()));
        if (found == m_reused_constraints.end()) {
            // num_without counts past the limit, so without verbose output only the first twenty
            // such atoms are named.
            if (m_verbose_debug_msg || num_without < k_num_reported_unconstrained)
                DEBUG_PRINTF("Node %s type %d does not have a reusable constraint", short_name(node).c_str(),
                             node->get_basic_type());
            ++num_without;
            continue;
        }
        const std::uint32_t gid = found->second;
        // Withdrawn entries stay out of the totals, as there is no location left to compare with.
        if (gid == k_no_location) {
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("node %s type %d does not have a valid location :( ", short_name(node).c_str(),
                             node->get_basic_type());
            continue;
        }
        ++num_constraints;
        const std::uint32_t location = node->get_location_index();
        // An atom that has no location yet is unapplied; only one placed somewhere else counts as
        // unobeyed.
        if (location == k_no_location) {
            ++num_unapplied;
        } else if (location == gid) {
            ++num_correct;
        } else {
            ++num_unobeyed;
            DEBUG_PRINTF("the node is not where it should be!! %s %d %d", short_name(node).c_str(),
                         static_cast<int>(location), static_cast<int>(gid));
        }
    }
    DEBUG_PRINTF("VERIFY_PLACE: Out of %d constraints, %d are unapplied, %d are unobeyed and %d are correctly applied",
                 num_constraints, num_unapplied, num_unobeyed, num_correct);
    DEBUG_PRINTF("name_translation_hash.size = %d", static_cast<int>(m_old_to_new_name_translation.size()));
}
