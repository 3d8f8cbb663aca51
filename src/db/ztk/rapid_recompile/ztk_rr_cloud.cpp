// Stages 4 and 5: every changed node grows into a cloud bounded by valid boundary nodes, and the boundary inputs
// that the clouds drive carry the change over into the previous fit and back.
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_hssi_cloud_expander.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/idu_partition.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The most critical changed nodes that the debug lines name.
constexpr std::size_t k_critical_node_capacity = 5;
// A cloud this large is worth a debug line even without the debug switches.
constexpr int k_large_cloud_size = 500;
// A node that adds this many fan-outs is worth a debug line with "rr_debug".
constexpr int k_large_fanout_count = 100;

// The heap keeps the largest slack ratio on top, so that the least critical of the kept nodes leaves first.
bool has_smaller_ratio(const ZTK_RR_NODE_AND_TIMING_INFO& a, const ZTK_RR_NODE_AND_TIMING_INFO& b)
{
    return a.slack_ratio < b.slack_ratio;
}

} // namespace

// The counts of one cloud, for its debug lines.
struct ZTK_RR_UTILITY_IMPL::CLOUD {
    // Nodes expanded plus the members that the transceiver expander reports. The three counts
    // below are kept up only while the cloud file is open.
    int size = 0;
    int invalid_fibs = 0;
    int registers = 0;
    int memories = 0;
};

// Adds to the set without emptying it first, and leaves the marks on the nodes.
void ZTK_RR_UTILITY_IMPL::collect_changed_nodes(const CDB_ATOM_NETLIST* netlist, ZTK_RR_NODE_SET* changed_nodes)
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    INTERNAL_ASSERT_TEXT(changed_nodes != nullptr, "changed_nodes");
    for (CDB_ATOM_NODE* node : netlist->nodes())
        if (node->test_flags(ZTK_RR_CHANGED_MARK))
            changed_nodes->insert(node);
}

// Offers the node to a heap that keeps the few nodes with the smallest slack ratios. The timing is
// looked up under the node itself, then under the node that shares its instance name.
void ZTK_RR_UTILITY_IMPL::offer_critical_node(CRITICAL_NODES* queue, CDB_ATOM_NODE* node, int netlist_kind) const
{
    INTERNAL_ASSERT_TEXT(queue != nullptr, "timing_info_queue");
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    if (m_node_to_timing_info_map.empty())
        return;
    const CDB_ATOM_NODE* counterpart = node;
    if (!m_node_to_timing_info_map.find(node)) {
        CDB_ATOM_NODE* const* namesake = m_name_id_to_node_map.find(node->get_instance_name_id());
        if (!namesake)
            return;
        counterpart = *namesake;
    }
    const ZTK_RR_NODE_AND_TIMING_INFO* info = m_node_to_timing_info_map.find(counterpart);
    // A namesake's timing may stand in for a node of another netlist, but a node of the previous
    // fit must have an entry of its own.
    if (!info || (counterpart != node && netlist_kind == ZTK_RR_FIB_MANAGER::PFIT_NETLIST))
        return;
    // The entry carries the node that was offered, not its namesake, so the printed id belongs to
    // the netlist being walked.
    queue->push_back({node, info->slack, info->slack_ratio});
    std::push_heap(queue->begin(), queue->end(), has_smaller_ratio);
    // With ratios 0.1, 0.2, 0.3, 0.4 and 0.9 kept, offering 0.5 makes six entries; 0.9 is on top,
    // moves to the back and is dropped.
    if (queue->size() > k_critical_node_capacity) {
        std::pop_heap(queue->begin(), queue->end(), has_smaller_ratio);
        queue->pop_back();
    }
}

// Empties the queue while printing. Entries leave by falling slack ratio, so the most critical
// node comes last.
void ZTK_RR_UTILITY_IMPL::print_critical_nodes(CRITICAL_NODES* queue, int netlist_kind, const char* change) const
{
    while (!queue->empty()) {
        std::pop_heap(queue->begin(), queue->end(), has_smaller_ratio);
        // Copied, because pop_back destroys the element before its values are printed.
        const ZTK_RR_NODE_AND_TIMING_INFO entry = queue->back();
        queue->pop_back();
        const char* format = "most_critical_changed_nodes: id = %d; slack = %d; slack_ratio = %.2f (partition = %s, db "
                             "= %d, change = %s)";
        ztk_rr_file_print(m_cloud_file, format, entry.node->get_id(), entry.slack, entry.slack_ratio,
                          m_partition->get_name().c_str(), netlist_kind, change);
        if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
            ztk_debug_print(format, entry.node->get_id(), entry.slack, entry.slack_ratio,
                            m_partition->get_name().c_str(), netlist_kind, change);
    }
}

// Names every marked node; with seeds, also takes their marks off and pushes them. Answers the nodes counted.
unsigned ZTK_RR_UTILITY_IMPL::traverse_changes(const ZTK_RR_DATABASE* db, const char* label,
                                               std::vector<CDB_ATOM_NODE*>* seeds)
{
    const int kind = db->get_db_type();
    CRITICAL_NODES queue;
    unsigned count = 0;
    for (CDB_ATOM_NODE* node : db->get_netlist()->nodes()) {
        if (!node->test_flags(ZTK_RR_CHANGED_MARK))
            continue;
        // Dummy boundaries are left out of the count and the critical nodes, yet they still become
        // seeds below. The reported count can therefore be smaller than the number of seeds.
        if (!m_fib_manager->is_any_dummy_fib(node, false)) {
            ++count;
            if (wants_timing_info())
                offer_critical_node(&queue, node, kind);
        }
        if (seeds)
            seeds->push_back(node);
        const char* format = "%s: id = %d; type = %d; fib_type = %d; fib = %d;  name = %s";
        const int is_candidate = ztk_rr_is_fib_candidate(node) ? 1 : 0;
        const int is_valid = m_fib_manager->is_valid_fib(node, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST) ? 1 : 0;
        // Building a hierarchical path for each changed node costs time, so it is done only when
        // one of the two outputs will show it.
        if (m_cloud_file || has_flag(ZTK_RR_FLAG_CHANGE_DEBUG)) {
            const std::string name = node->get_string_hpath();
            ztk_rr_file_print(m_cloud_file, format, label, node->get_id(), node->get_atom_type(), is_candidate,
                              is_valid, name.c_str());
            if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
                ztk_debug_print(format, label, node->get_id(), node->get_atom_type(), is_candidate, is_valid,
                                name.c_str());
        }
        // grow_clouds reads the mark as "already in a cloud". A seed that kept its mark would be
        // skipped there and never grow.
        if (seeds)
            node->clear_flags(ZTK_RR_CHANGED_MARK);
    }
    // The call that collects seeds runs before the growth and is labelled original; the one
    // without seeds runs after it.
    if (wants_timing_info())
        print_critical_nodes(&queue, kind, seeds ? "original" : "final");
    return count;
}

// The sources of clock-like signals that feed a valid boundary of the netlist, one of its kind, through such an input:
// such a signal does not carry the change across. A source is asked about through its own loads, once, when a cloud
// first reaches it: a change of a few atoms reaches few of the sources of the boundaries' inputs, which would all be
// walked to list them. The boundaries stay as they are while the clouds grow.
class ZTK_RR_UTILITY_IMPL::SECONDARY_SOURCES {
public:
    SECONDARY_SOURCES(const ZTK_RR_FIB_MANAGER& fibs, int netlist_kind)
        : m_fibs(fibs), m_settings(ZTK_RR_SETTINGS::get_instance()), m_kind(netlist_kind)
    {}

    // Answers from the stored result when the source was asked about before, otherwise walks its
    // loads once and stores the result, be it true or false.
    bool contains(const CDB_ATOM_OTERM* source)
    {
        if (const bool* known = m_answers.find(source))
            return *known;
        // One matching load is enough, and both conditions must hold on that same load: a
        // secondary port type, and an atom that is a valid boundary of this kind. A source without
        // loads answers false.
        const bool feeds_boundary = std::ranges::any_of(source->fanouts(), [&](const CDB_ATOM_ITERM* load) {
            return m_settings.is_secondary_signal(load->get_port_type()) &&
                   m_fibs.is_valid_fib(load->get_my_node(), m_kind);
        });
        m_answers.try_emplace(source, feeds_boundary);
        return feeds_boundary;
    }

private:
    const ZTK_RR_FIB_MANAGER& m_fibs;
    const ZTK_RR_SETTINGS& m_settings;
    int m_kind;
    // Lives as long as one grow_clouds call, so no answer outlasts a later change of the
    // boundaries.
    GEN_FLAT_MAP<const CDB_ATOM_OTERM*, bool, GEN_POINTER_HASH<const CDB_ATOM_OTERM*>> m_answers;
};

// Grows each seed that no earlier cloud absorbed into a cloud of its own; answers the clouds' total size.
std::uint64_t ZTK_RR_UTILITY_IMPL::grow_clouds(const ZTK_RR_DATABASE* db, std::vector<CDB_ATOM_NODE*>* seeds)
{
    const int kind = db->get_db_type();
    const std::string& partition = m_partition->get_name();
    SECONDARY_SOURCES secondary_sources(*m_fib_manager, kind);
    // Counts afresh for each call; the number also labels the trace lines that grow_cloud writes.
    m_cloud_count = 0;
    std::uint64_t total_size = 0;
    // Seeds are taken from the back and the vector is empty on return.
    while (!seeds->empty()) {
        CDB_ATOM_NODE* seed = seeds->back();
        seeds->pop_back();
        INTERNAL_ASSERT_TEXT(seed != nullptr, "changed_node");
        // A stack of nodes still to visit. Nodes are marked when they are taken off, not when they
        // are pushed, so the same node can be on it several times.
        std::vector<CDB_ATOM_NODE*> working_set{seed};
        ++m_cloud_count;
        CLOUD cloud;
        while (!working_set.empty()) {
            CDB_ATOM_NODE* node = working_set.back();
            working_set.pop_back();
            INTERNAL_ASSERT_TEXT(node != nullptr, "node");
            // Drops repeats and nodes of earlier clouds. If A drives two inputs of B, B is pushed
            // twice; the first visit marks it and the second ends here, so it counts once.
            if (node->test_flags(ZTK_RR_CHANGED_MARK))
                continue;
            // The size is still 0 only at the first node that really expands, so an absorbed seed
            // prints no beginning.
            if (cloud.size == 0)
                ztk_rr_file_print(m_cloud_file, "EX: Beginning expansion of cloud = %u; partition = %s; db = %d",
                                  static_cast<unsigned>(m_cloud_count), partition.c_str(), kind);
            // Marks the node and pushes its unmarked neighbours; the loop around it carries the
            // growth on until the stack is empty.
            grow_cloud(node, &working_set, &secondary_sources);
            if (m_cloud_file) {
                // A candidate that is not a valid boundary does not stop the growth, so its count
                // helps to explain a large cloud.
                if (ztk_rr_is_fib_candidate(node) &&
                    !m_fib_manager->is_valid_fib(node, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST))
                    ++cloud.invalid_fibs;
                const char* kind_text = nullptr;
                if (node->is_ff()) {
                    ++cloud.registers;
                    kind_text = "FF";
                } else if (node->is_ram()) {
                    ++cloud.memories;
                    kind_text = "RAM";
                }
                if (kind_text)
                    ztk_rr_file_print(m_cloud_file, "EX: cloud = %u: %s detected; name = %s; id = %d; type = %d",
                                      static_cast<unsigned>(m_cloud_count), kind_text, node->get_string_hpath().c_str(),
                                      node->get_id(), node->get_atom_type());
            }
            // The node and the members of its transceiver groups make up the cloud.
            cloud.size += 1 + m_hssi_cloud_expander->expand(kind, node, &working_set);
        }
        // Take seeds A and B in one connected region: B is popped first as cloud 1 and absorbs A.
        // A then raises the count to 2, finds nothing to expand, and the count returns to 1.
        if (cloud.size == 0) {
            // A seed that an earlier cloud absorbed gives its number to the next cloud.
            --m_cloud_count;
            continue;
        }
        total_size += static_cast<std::uint64_t>(cloud.size);
        const auto number = static_cast<unsigned>(m_cloud_count);
        const std::string seed_name = seed->get_string_hpath();
        // With the cloud file open the summary goes there alone. Otherwise it goes to the debug
        // output, for a cloud of 501 nodes but not for one of 500, unless change debugging is on.
        if (m_cloud_file)
            ztk_rr_file_print(m_cloud_file,
                              "EX: cloud = %u: size = %d; seed id = %u; seed name = %s; type = %d; invalid FIBS = %d; "
                              "FFs = %d; RAM nodes = %d",
                              number, cloud.size, static_cast<unsigned>(seed->get_id()), seed_name.c_str(),
                              seed->get_atom_type(), cloud.invalid_fibs, cloud.registers, cloud.memories);
        else if (cloud.size > k_large_cloud_size || has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
            ztk_debug_print("EX: cloud = %u: size = %d; seed id = %u; seed name = %s; type = %d", number, cloud.size,
                            static_cast<unsigned>(seed->get_id()), seed_name.c_str(), seed->get_atom_type());
    }

    return total_size;
}

// Expects the changed nodes to carry ZTK_RR_CHANGED_MARK on entry. On return the marks cover the
// clouds grown from them, or are left to the group marking alone when expansion is switched off.
void ZTK_RR_UTILITY_IMPL::expand_changed_nodes_to_fib_boundaries(ZTK_RR_DATABASE* db)
{
    GEN_PROFILER profile("expand_changed_nodes_to_fib_boundaries");
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(m_hssi_cloud_expander != nullptr, "m_hssi_cloud_expander");
    const int kind = db->get_db_type();
    // Runs before the switch is tested, so the groups are handled even when no clouds are grown,
    // and before the seeds are collected, so that nodes it marks can become seeds.
    m_hssi_cloud_expander->mark_lonely_groups(kind);
    if (!has_flag(ZTK_RR_FLAG_EXPAND_CHANGES_TO_CLOUD))
        return;
    const CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    const std::string& partition = m_partition->get_name();
    ztk_rr_file_print(m_cloud_file, "EX: Beginning ORIGINAL_CHANGE traversal: partition = %s; db = %d",
                      partition.c_str(), kind);
    std::vector<CDB_ATOM_NODE*> seeds;
    // Moves the marks into the seed list: afterwards no node of the netlist is marked, which is
    // the state grow_clouds starts from.
    const unsigned original = traverse_changes(db, "ORIGINAL_CHANGE", &seeds);

    const std::uint64_t total_size = grow_clouds(db, &seeds);

    ztk_rr_file_print(m_cloud_file, "EX: Beginning FINAL_CHANGE traversal: partition = %s; db = %d", partition.c_str(),
                      kind);
    // Without a seed list the marks stay on, since the callers read the result from them.
    const unsigned final_count = traverse_changes(db, "FINAL_CHANGE", nullptr);
    // No seeds means no clouds, and the guard avoids dividing by zero. Two clouds of 3 and 4 nodes
    // give 7 / 2 = 3.50.
    const double average = m_cloud_count == 0 ? 0.0 : static_cast<double>(total_size) / m_cloud_count;
    ztk_rr_debug_and_file_print(m_cloud_file,
                                "expand_changed_nodes_to_fib_boundaries: partition = %s; db = %d; original = %u; final "
                                "= %u; clouds = %u; average size = %.2f",
                                partition.c_str(), kind, original, final_count, static_cast<unsigned>(m_cloud_count),
                                average);
}

// One step of the growth: marks the node and pushes the neighbours that the change can reach
// through its outputs and inputs. It does not recurse; grow_clouds takes the pushed nodes off
// again.
void ZTK_RR_UTILITY_IMPL::grow_cloud(CDB_ATOM_NODE* node, std::vector<CDB_ATOM_NODE*>* working_set,
                                     SECONDARY_SOURCES* secondary_sources)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    INTERNAL_ASSERT_TEXT(working_set != nullptr, "working_set");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    const ZTK_RR_SETTINGS& settings = ZTK_RR_SETTINGS::get_instance();
    // Set before the neighbours are examined, so a node that feeds itself is not pushed again.
    node->set_flags(ZTK_RR_CHANGED_MARK);
    // Boundaries bound the cloud: they are marked, but the cloud does not grow through them.
    if (m_fib_manager->is_valid_fib(node, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST))
        return;
    const bool traces = m_cloud_file || has_flag(ZTK_RR_FLAG_CHANGE_DEBUG);
    const auto number = static_cast<unsigned>(m_cloud_count);
    // Sends one line to both outputs. The arguments are evaluated before the call, so the callers
    // test traces first to avoid building the paths for nothing.
    const auto trace = [&](const char* format, auto... values) {
        ztk_rr_file_print(m_cloud_file, format, values...);
        if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
            ztk_debug_print(format, values...);
    };
    const bool is_logic_cell = node->is_lcell_comb() || node->is_lcell();
    // With the plain debug flag a logic cell must add more than 100 neighbours, so 100 is silent
    // and 101 is reported. Any other atom is reported from the first one added.
    const auto is_notable = [&](int added) {
        return has_flag(ZTK_RR_FLAG_CHANGE_DEBUG) ||
               (has_flag(ZTK_RR_FLAG_DEBUG) && (added > k_large_fanout_count || !is_logic_cell));
    };
    const std::string node_name = traces ? node->get_string_hpath() : std::string();

    int fanouts_added = 0;
    int max_per_oterm = 0;
    std::string max_oterm_name;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        int added = 0;
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            CDB_ATOM_NODE* destination = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(destination != nullptr, "dest_node");
            // Both parts are needed: a clock-like input is passed over only when its source also
            // feeds such an input of a valid boundary. Ordinary inputs driven by the same output
            // are still followed.
            if (settings.is_secondary_signal(fanout->get_port_type()) && secondary_sources->contains(oterm))
                continue;
            // A boundary met from inside the cloud is not pushed and so gets no mark here. Those
            // marked above came as seeds or from the transceiver expander.
            if (m_fib_manager->is_valid_fib(destination, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST) ||
                destination->test_flags(ZTK_RR_CHANGED_MARK))
                continue;
            // Counted per connection, not per node: two inputs of one destination add 2 here,
            // while the cloud's size grows by one for that destination.
            working_set->push_back(destination);
            ++added;
            if (traces)
                trace("EX: cloud = %u: add fanout %d from %d (%s from %s, oterm %s)", number, destination->get_id(),
                      node->get_id(), destination->get_string_hpath().c_str(), node_name.c_str(),
                      oterm->get_string_hpath().c_str());
        }
        fanouts_added += added;
        // On a tie the first output keeps the place, because only a larger count replaces it.
        if (traces && added > max_per_oterm) {
            max_per_oterm = added;
            max_oterm_name = oterm->get_string_hpath();
        }
    }
    if (fanouts_added > 0) {
        const char* added_format = "EX: cloud = %u: node %d added %d fanouts name=%s type=%d";
        const char* max_format = "EX: cloud = %u: node %d max per oterm fanout was %d along oterm %s";
        ztk_rr_file_print(m_cloud_file, added_format, number, node->get_id(), fanouts_added, node_name.c_str(),
                          node->get_atom_type());
        ztk_rr_file_print(m_cloud_file, max_format, number, node->get_id(), max_per_oterm, max_oterm_name.c_str());
        if (is_notable(fanouts_added)) {
            // The path is asked for anew because node_name is empty when only the plain debug flag
            // is on.
            ztk_debug_print(added_format, number, node->get_id(), fanouts_added, node->get_string_hpath().c_str(),
                            node->get_atom_type());
            ztk_debug_print(max_format, number, node->get_id(), max_per_oterm, max_oterm_name.c_str());
        }
    }

    int fanins_added = 0;
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        // An unconnected input has no source and leads nowhere.
        const CDB_ATOM_OTERM* source = iterm->get_source();
        if (!source)
            continue;
        CDB_ATOM_NODE* source_node = source->get_my_node();
        INTERNAL_ASSERT_TEXT(source_node != nullptr, "src_node");
        // The same three barriers as on the output side. The port type is that of this node's
        // input, since it is the load through which the source would be reached.
        if (m_fib_manager->is_valid_fib(source_node, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST) ||
            (settings.is_secondary_signal(iterm->get_port_type()) && secondary_sources->contains(source)) ||
            source_node->test_flags(ZTK_RR_CHANGED_MARK))
            continue;
        working_set->push_back(source_node);
        ++fanins_added;
        if (traces)
            trace("EX: cloud = %u: add fanin %d from %d (%s from %s, oterm %s)", number, source_node->get_id(),
                  node->get_id(), source_node->get_string_hpath().c_str(), node_name.c_str(),
                  source->get_string_hpath().c_str());
    }
    if (fanins_added > 0) {
        const char* format = "EX: cloud = %u: node %d added %d fanins name=%s type=%d";
        ztk_rr_file_print(m_cloud_file, format, number, node->get_id(), fanins_added, node_name.c_str(),
                          node->get_atom_type());
        if (is_notable(fanins_added))
            ztk_debug_print(format, number, node->get_id(), fanins_added, node->get_string_hpath().c_str(),
                            node->get_atom_type());
    }
}

// Carries a set of changed boundary inputs into one netlist: their sources become seeds, the seeds
// grow into clouds, and the inputs the clouds reach are determined into the same set. With
// clear_after false the marks stay for the caller to read.
void ZTK_RR_UTILITY_IMPL::propagate_changed_fibs(ZTK_RR_DATABASE* db, ZTK_RR_ITERM_SET* changed_fib_inputs,
                                                 bool clear_after)
{
    GEN_PROFILER profile("propagate_changed_fibs");
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_fib_inputs != nullptr, "changed_fib_inputs");
    CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    // Marks left by an earlier expansion would be collected as seeds and mix foreign changes into
    // these clouds.
    netlist->clear_all_flags(ZTK_RR_CHANGED_MARK);
    const int kind = db->get_db_type();
    // Comes before the loop, so that the inputs it adds mark their sources too.
    add_dummy_fib_group_inputs(changed_fib_inputs, kind);
    // The changed inputs of the valid boundaries of the netlist mark their sources, in any order. Each changed input
    // asks whether its own atom is such a boundary: the changed inputs are few beside the inputs of every boundary.
    for (const CDB_ATOM_ITERM* iterm : *changed_fib_inputs) {
        // The set can hold inputs whose atom is not a valid boundary of this netlist; they and
        // unconnected inputs mark nothing.
        if (!iterm->get_source() || !m_fib_manager->is_valid_fib(iterm->get_my_node(), kind))
            continue;
        CDB_ATOM_NODE* source = iterm->get_source_node();
        // A source that is itself a valid boundary stays unmarked, so the change does not pass
        // backwards through it.
        if (source && !m_fib_manager->is_valid_fib(source, kind))
            source->set_flags(ZTK_RR_CHANGED_MARK);
    }
    expand_changed_nodes_to_fib_boundaries(db);
    // Reads the marks, so it has to follow the expansion and precede the clearing.
    determine_changed_fibs_based_on_changed_nodes(db, changed_fib_inputs);
    if (clear_after)
        netlist->clear_all_flags(ZTK_RR_CHANGED_MARK);
}

// A later pass of the propagation into the previous fit. The clouds of the earlier passes stay marked, and only the
// sources of the boundary inputs found since grow: growth from a union of seeds is the union of the growths, so the
// clouds and the inputs that they reach are those of clearing every mark and growing from all inputs again.
void ZTK_RR_UTILITY_IMPL::propagate_new_changed_fibs(ZTK_RR_DATABASE* db, ZTK_RR_ITERM_SET* changed_fib_inputs,
                                                     std::size_t* num_seeded)
{
    GEN_PROFILER profile("propagate_changed_fibs");
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_fib_inputs != nullptr, "changed_fib_inputs");
    INTERNAL_ASSERT_TEXT(db->get_netlist() != nullptr, "netlist");
    const int kind = db->get_db_type();
    add_dummy_fib_group_inputs(changed_fib_inputs, kind);
    std::unordered_set<const CDB_ATOM_ITERM*> fresh;
    std::size_t position = 0;
    // Relies on the set being walked in the order of insertion, with the inputs of earlier passes
    // in front. With *num_seeded at 3 and five inputs, positions 3 and 4 are fresh, and
    // *num_seeded becomes 5.
    for (const CDB_ATOM_ITERM* iterm : *changed_fib_inputs)
        if (position++ >= *num_seeded)
            fresh.insert(iterm);
    *num_seeded = changed_fib_inputs->size();

    std::vector<CDB_ATOM_NODE*> seeds;
    for (const CDB_ATOM_NODE* fib : m_fib_manager->get_valid_fibs(kind))
        for (const CDB_ATOM_ITERM* iterm : fib->iterms()) {
            if (!iterm->get_source() || !fresh.count(iterm))
                continue;
            CDB_ATOM_NODE* source = iterm->get_source_node();
            // A marked source already belongs to a cloud of an earlier pass. A source that drives
            // two fresh inputs is pushed twice; grow_clouds skips the second.
            if (source && !m_fib_manager->is_valid_fib(source, kind) && !source->test_flags(ZTK_RR_CHANGED_MARK))
                seeds.push_back(source);
        }
    // Calls grow_clouds directly, since expand_changed_nodes_to_fib_boundaries would turn every
    // marked node back into a seed and grow the earlier clouds again.
    if (has_flag(ZTK_RR_FLAG_EXPAND_CHANGES_TO_CLOUD))
        grow_clouds(db, &seeds);
    else
        for (CDB_ATOM_NODE* seed : seeds)
            seed->set_flags(ZTK_RR_CHANGED_MARK);
    // Inputs that this adds lie beyond *num_seeded, which was stored before, so the next pass
    // treats them as fresh.
    determine_changed_fibs_based_on_changed_nodes(db, changed_fib_inputs);
}

// Marks the sources of the changed boundary inputs on top of the marks already present, then
// expands. The input set is only read here.
void ZTK_RR_UTILITY_IMPL::expand_from_changed_fib_inputs(ZTK_RR_DATABASE* cmap,
                                                         const ZTK_RR_ITERM_SET* changed_fib_inputs)
{
    INTERNAL_ASSERT_TEXT(cmap != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_fib_inputs != nullptr, "changed_fib_inputs");
    const int kind = cmap->get_db_type();
    bool has_new_mark = false;
    for (const CDB_ATOM_NODE* fib : m_fib_manager->get_valid_fibs(kind))
        for (CDB_ATOM_ITERM* iterm : fib->iterms()) {
            if (!iterm->get_source() || !changed_fib_inputs->contains(iterm))
                continue;
            CDB_ATOM_NODE* source = iterm->get_source_node();
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
            // Unlike in the propagation above, a source that is a port is marked even when it is a
            // valid boundary.
            if ((!m_fib_manager->is_valid_fib(source, kind) || source->is_port()) &&
                !source->test_flags(ZTK_RR_CHANGED_MARK)) {
                source->set_flags(ZTK_RR_CHANGED_MARK);
                has_new_mark = true;
            }
        }
    // With no new mark the expansion is skipped. Otherwise it starts from all marked nodes, the
    // earlier ones included, because the traversal gathers every mark.
    if (has_new_mark)
        expand_changed_nodes_to_fib_boundaries(cmap);
}

// The cloud found from the changes must be the one found from the changed boundary inputs alone.
void ZTK_RR_UTILITY_IMPL::sanity_check_changed_fibs(ZTK_RR_DATABASE* cmap, ZTK_RR_ITERM_SET* changed_fibs)
{
    GEN_PROFILER profile("sanity_check_changed_fibs");
    INTERNAL_ASSERT_TEXT(cmap != nullptr, "cmap");
    INTERNAL_ASSERT_TEXT(changed_fibs != nullptr, "changed_fibs");
    CDB_ATOM_NETLIST* netlist = cmap->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "cmap_netlist");
    ZTK_RR_NODE_SET working_set;
    // The marks of the first expansion are copied out now, because the propagation below clears
    // them and writes its own.
    collect_changed_nodes(netlist, &working_set);
    netlist->clear_all_flags(ZTK_RR_CHANGED_MARK);
    // Passing false keeps the new marks on the nodes for the comparison that follows.
    propagate_changed_fibs(cmap, changed_fibs, false);

    // Nodes found both ways are struck from the set, so what remains was found by the first
    // expansion alone. If that had A, B and C and this one marks A and B, C is left. A node found
    // only here is an internal error.
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        if (!node->test_flags(ZTK_RR_CHANGED_MARK))
            continue;
        if (!working_set.contains(node)) {
            ztk_debug_print(
                "ERROR: Node %d not captured in original CMAP expansion, yet captured by FIB-input only expansion.",
                node->get_id());
            INTERNAL_ERROR("working_set.exists( node )");
        }
        working_set.erase(node);
    }
    // Added nodes that drive no changed boundary input are tolerated: they get their mark back and
    // leave the set, so they do not count against the partition.
    for (CDB_ATOM_NODE* added : m_added_nodes) {
        if (!working_set.contains(added))
            continue;
        ztk_debug_print("WARNING: Added node %d captured in original CMAP expansion not seen by FIB-input only "
                        "expansion. Adding back directly. (type = %d, name = %s)",
                        added->get_id(), added->get_atom_type(), added->get_string_hpath().c_str());
        added->set_flags(ZTK_RR_CHANGED_MARK);
        working_set.erase(added);
    }
    // Nothing unexplained is left, so the partition stays engaged.
    if (working_set.empty())
        return;
    ztk_debug_print("WARNING: The following nodes are marked changed but do not influence a FIB input:");
    for (const CDB_ATOM_NODE* node : working_set) {
        INTERNAL_ASSERT_TEXT(node != nullptr, "node != NULL");
        // C stands for a node that is in m_changed_nodes, E for one that is not.
        ztk_debug_print("\tID = %d\tType = %d\tStatus = (%c)\tName = %s", node->get_id(), node->get_atom_type(),
                        m_changed_nodes.contains(const_cast<CDB_ATOM_NODE*>(node)) ? 'C' : 'E',
                        node->get_string_hpath().c_str());
    }
    ztk_debug_print("WARNING: Rapid Recompile disengaging for partition %s", m_partition->get_name().c_str());
    // A change that cannot be expressed through boundary inputs would be lost in the propagation,
    // so the partition gives up rapid recompile instead of going on.
    ZTK_RR_SETTINGS::get_instance().disengage(m_partition, RR_UNABLE_TO_ISOLATE_CHANGE);
}
