// The structural difference of the old and the current pre-fit netlist. Starting at each old FIB (a boundary node:
// pin, PLL, node without fan-out or comparison boundary) and the current node of the same name, the cones that feed
// the two are compared backwards, input by input, until other FIBs are reached.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <unordered_map>

namespace {

// The identity state of a compared pair, combined with a bitwise AND.
constexpr int k_identical = 3;
constexpr int k_identical_pending_loop = 1; // identical, but resting on a loop that is still open
constexpr int k_different = 0;

// Visit marks: 0 not visited, a depth while the node is on the current path, or one of these when it is done.
constexpr int k_not_visited = 0;
constexpr int k_visited = -1;
constexpr int k_visited_and_part_of_loop = -2;

// The phases of a frame.
enum CONE_PHASE { ENTER, FINISH, REPORT };

// The atom bits that two combinational cells are compared on.
constexpr int k_num_compared_atom_bits = 55;

// A pair of nodes that feeds a FIB: the old node stands for the previous compile.
using MARKS = std::unordered_map<const CDB_ATOM_NODE*, int>;

// The comparison boundary of the comparison netlists.
constexpr CDB_ATOM_BASIC_TYPE k_comparison_boundary = CDB_KIND_COMPARISON_BOUNDARY;

const std::string& name_of(const FITCC_PREFIT_DIFF::NODE_TO_NAME& names, const CDB_ATOM_NODE* node)
{
    static const std::string k_no_name;
    const auto found = names.find(node);
    return found == names.end() ? k_no_name : found->second;
}

int mark_of(const MARKS& marks, const CDB_ATOM_NODE* node, const char* what)
{
    const auto found = marks.find(node);
    INTERNAL_ASSERT_TEXT(found != marks.end(), what);
    return found->second;
}

} // namespace

// One frame of the walk. `parent` is the index of the frame that pushed it, -1 for the run's own result.
struct FITCC_PREFIT_DIFF::CONE_FRAME {
    const CDB_ATOM_NODE* old_node;
    const CDB_ATOM_NODE* new_node;
    int level;
    CONE_PHASE phase;
    int state;
    long parent;
};

bool FITCC_PREFIT_DIFF::is_fib(const CDB_ATOM_NODE* node)
{
    if (!node)
        return false;
    if (node->get_basic_type() == k_comparison_boundary || node->is_pin() || node->is_pll())
        return true;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            if (fanout->get_my_node())
                return false;
        }
    }
    return true;
}

int FITCC_PREFIT_DIFF::collect_fib_nodes(const CDB_ATOM_NETLIST* netlist, const NODE_TO_NAME* names,
                                         NODE_SET* fibs) const
{
    int count = 0;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (!is_fib(node))
            continue;
        if (names && !names->contains(node))
            continue;
        if (fibs)
            fibs->insert(node);
        ++count;
    }
    DEBUG_PRINTF("found %d FIBs in netlist", count);
    return count;
}

void FITCC_PREFIT_DIFF::get_connected_iterms(const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_ITERM*>* iterms)
{
    for (CDB_ATOM_ITERM* iterm : node->iterms()) {
        if (iterm->is_connected())
            iterms->push_back(iterm);
    }
}

void FITCC_PREFIT_DIFF::enter_cone_frame(std::vector<CONE_FRAME>* stack, std::size_t index, MARKS* marks,
                                         const NODE_SET& old_fibs, const NODE_SET& new_fibs,
                                         const NODE_TO_NAME& old_names, const NODE_TO_NAME& new_names)
{
    CONE_FRAME frame = (*stack)[index];
    const CDB_ATOM_NODE* old_node = frame.old_node;
    const CDB_ATOM_NODE* new_node = frame.new_node;
    const int old_mark = mark_of(*marks, old_node, "visited_nodes->exists(old_atom)");
    const int new_mark = mark_of(*marks, new_node, "visited_nodes->exists(new_atom)");
    frame.phase = FINISH;
    INTERNAL_ASSERT_TEXT(frame.state != k_different, "identical");

    if (frame.level > 1 && (old_fibs.contains(old_node) || new_fibs.contains(new_node))) {
        // A boundary pair is judged by itself.
        frame.phase = REPORT;
        frame.state = old_node->get_basic_type() == new_node->get_basic_type() ? k_identical : k_different;
        if (frame.state == k_identical && (old_node->is_pin() || old_node->is_io_pad()))
            frame.state = name_of(old_names, old_node) == name_of(new_names, new_node) ? k_identical : k_different;
        if (frame.state == k_identical && (old_node->is_ff() || old_node->is_pin() || old_node->is_io_pad()))
            m_new_to_old_mapping.try_emplace(new_node, old_node);
        if (frame.state == k_different)
            DEBUG_PRINTF("not identical nodes: %s TYPE %d, and %s TYPE %d", name_of(old_names, old_node).c_str(),
                         old_node->get_basic_type(), new_node->get_string_hpath().c_str(), new_node->get_basic_type());
    } else if (new_mark > 0) {
        // The new node is on the current path: a loop, identical when the old node closed it at the same depth.
        frame.phase = REPORT;
        frame.state = old_mark == new_mark ? k_identical_pending_loop : k_different;
    } else if (new_mark < 0) {
        // Compared from another FIB before: its verdict stands.
        const auto mapped = m_new_to_old_mapping.find(new_node);
        INTERNAL_ASSERT_TEXT(mapped != m_new_to_old_mapping.end(), "new_to_old_mapping->exists(new_atom)");
        INTERNAL_ASSERT_TEXT(new_mark == k_visited || new_mark == k_visited_and_part_of_loop,
                             "(*visited_nodes)[new_atom] == VISITED || (*visited_nodes)[new_atom] == "
                             "VISITED_AND_PART_OF_LOOP");
        frame.phase = REPORT;
        if (mapped->second == old_node)
            frame.state = new_mark == k_visited ? k_identical : k_identical_pending_loop;
        else
            frame.state = k_different;
    } else {
        (*marks)[old_node] = frame.level;
        (*marks)[new_node] = frame.level;
        if (old_node->is_lcell_comb()) {
            // Reported only: the inputs decide whether two cells are the same.
            for (int index = 0; index < k_num_compared_atom_bits; ++index) {
                const auto bit = static_cast<CDB_ATOM_BITS_ENUM>(index);
                const bool legal = old_node->bit_is_legal(bit);
                const int old_value = legal ? old_node->test_bit(bit) : -1;
                const int new_value = new_node->bit_is_legal(bit) ? new_node->test_bit(bit) : -1;
                if (legal == new_node->bit_is_legal(bit) && old_value == new_value)
                    continue;
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("luts %s %s has bit index %d not the same! old = %d, new = %d",
                                 old_node->get_string_hpath().c_str(), new_node->get_string_hpath().c_str(), index,
                                 old_value, new_value);
                break;
            }
        }
        frame.state = k_identical;

        std::vector<CDB_ATOM_ITERM*> old_iterms;
        std::vector<CDB_ATOM_ITERM*> new_iterms;
        get_connected_iterms(old_node, &old_iterms);
        get_connected_iterms(new_node, &new_iterms);
        std::vector<CONE_FRAME> children;
        if (old_iterms.size() != new_iterms.size())
            frame.state = k_different;
        for (std::size_t i = 0; frame.state != k_different && i < old_iterms.size(); ++i) {
            const CDB_ATOM_ITERM* o = old_iterms[i];
            const CDB_ATOM_ITERM* n = new_iterms[i];
            const bool facts_agree = o->is_gnd() == n->is_gnd() && o->is_vcc() == n->is_vcc() &&
                                     (o->get_source() != nullptr) == (n->get_source() != nullptr);
            frame.state = facts_agree ? k_identical : k_different;
            if (frame.state != k_different)
                frame.state = o->get_port_index() == n->get_port_index() ? k_identical_pending_loop : k_different;
            if (frame.state != k_different)
                frame.state = o->get_port_type() == n->get_port_type() ? k_identical_pending_loop : k_different;
            if (frame.state != k_different)
                frame.state = o->get_any_usage_as() == n->get_any_usage_as() ? k_identical_pending_loop : k_different;
            // The sources are compared only while the terminals themselves agree, so that a mismatch found above
            // stands.
            if (frame.state != k_different && o->get_source()) {
                const CDB_ATOM_OTERM* old_source = o->get_source();
                const CDB_ATOM_OTERM* new_source = n->get_source();
                INTERNAL_ASSERT_TEXT(old_source && new_source, "old_src_oterm && new_src_oterm");
                const bool sources_agree = old_source->get_port_index() == new_source->get_port_index() &&
                                           old_source->get_port_type() == new_source->get_port_type() &&
                                           old_source->is_inverted() == new_source->is_inverted();
                frame.state = sources_agree ? k_identical : k_different;
                if (frame.state == k_identical)
                    children.push_back({old_source->get_my_node(), new_source->get_my_node(), frame.level + 1, ENTER,
                                        k_identical_pending_loop, static_cast<long>(index)});
            }
        }
        (*stack)[index] = frame;
        // Each child goes on top, so the last input's source is entered first.
        stack->insert(stack->end(), children.begin(), children.end());
        return;
    }
    (*stack)[index] = frame;
}

bool FITCC_PREFIT_DIFF::compare_fib_cone(const CDB_ATOM_NODE* old_node, const CDB_ATOM_NODE* new_node, int start_depth,
                                         MARKS* marks, const NODE_SET& old_fibs, const NODE_SET& new_fibs,
                                         const NODE_TO_NAME& old_names, const NODE_TO_NAME& new_names)
{
    int result = k_identical;
    bool stop = false;
    std::vector<const CDB_ATOM_NODE*> loop_nodes;
    std::vector<CONE_FRAME> stack = {{old_node, new_node, start_depth, ENTER, k_identical, -1}};

    while (!stack.empty()) {
        const std::size_t top = stack.size() - 1;
        CONE_FRAME& frame = stack[top];
        mark_of(*marks, frame.old_node, "visited_nodes->exists(old_atom)");
        mark_of(*marks, frame.new_node, "visited_nodes->exists(new_atom)");
        if (frame.phase == ENTER) {
            if (stop) {
                stack.pop_back(); // a sibling that is no longer needed
                continue;
            }
            enter_cone_frame(&stack, top, marks, old_fibs, new_fibs, old_names, new_names);
            continue;
        }
        if (frame.phase == FINISH) {
            const int done_mark = frame.state == k_identical_pending_loop ? k_visited_and_part_of_loop : k_visited;
            (*marks)[frame.old_node] = done_mark;
            (*marks)[frame.new_node] = done_mark;
            if (frame.state != k_different) {
                m_new_to_old_mapping[frame.new_node] = frame.old_node;
                if (frame.state == k_identical_pending_loop)
                    loop_nodes.push_back(frame.new_node);
            } else {
                m_new_to_old_mapping[frame.new_node] = nullptr;
                // Nodes whose fan-outs differ may yet match from another FIB.
                if (frame.old_node->get_number_of_fanout_nodes() != frame.new_node->get_number_of_fanout_nodes()) {
                    (*marks)[frame.old_node] = k_not_visited;
                    (*marks)[frame.new_node] = k_not_visited;
                }
            }
        }
        int& parent_state = frame.parent < 0 ? result : stack[static_cast<std::size_t>(frame.parent)].state;
        parent_state &= frame.state;
        stop = frame.state == k_different;
        stack.pop_back();
    }

    if (result == k_different) {
        // The tentative loop matches are withdrawn.
        for (const CDB_ATOM_NODE* node : loop_nodes) {
            (*marks)[node] = k_not_visited;
            m_new_to_old_mapping[node] = nullptr;
        }
    }
    return result != k_different;
}

void FITCC_PREFIT_DIFF::remove_ambiguous_matches()
{
    std::unordered_map<const CDB_ATOM_NODE*, int> times_seen;
    for (const auto& [new_node, old_node] : m_new_to_old_mapping) {
        if (old_node)
            ++times_seen[old_node];
    }
    for (auto& [new_node, old_node] : m_new_to_old_mapping) {
        if (old_node && times_seen[old_node] > 1)
            old_node = nullptr;
    }
}

bool FITCC_PREFIT_DIFF::fitcc_prefit_structural_diff(const CDB_ATOM_NETLIST* old_netlist,
                                                     const CDB_ATOM_NETLIST* new_netlist, const NODE_SET& old_fibs,
                                                     const NODE_TO_NAME& old_names, const NODE_TO_NAME& new_names,
                                                     const NAME_TO_NODE& name_to_new_node, const NODE_SET& new_fibs)
{
    const GEN_PROFILER profiler("FITCC", "fitcc_prefit_structural_diff");
    MARKS marks;
    m_different_node_set.clear();
    for (const CDB_ATOM_NODE* node : new_netlist->nodes())
        marks[node] = k_not_visited;
    for (const CDB_ATOM_NODE* node : old_netlist->nodes())
        marks[node] = k_not_visited;
    m_same_node_set.clear();

    int num_old_fibs = 0;
    int num_identical = 0;
    for (const CDB_ATOM_NODE* old_fib : old_netlist->nodes()) {
        if (!old_fibs.contains(old_fib))
            continue;
        ++num_old_fibs;
        const std::string& name = name_of(old_names, old_fib);
        const auto found = name_to_new_node.find(name);
        if (found == name_to_new_node.end()) {
            DEBUG_PRINTF("old_name %s does not exist in new_nodes!!", name.c_str());
            continue;
        }
        const CDB_ATOM_NODE* new_node = found->second;
        if (!new_node) {
            // Several current atoms bear the name, so none of them is its counterpart: like a missing name.
            DEBUG_PRINTF("old_name: %s had a hash conflict in the new netlist", name.c_str());
            continue;
        }
        if (compare_fib_cone(old_fib, new_node, 1, &marks, old_fibs, new_fibs, old_names, new_names)) {
            ++num_identical;
            m_same_node_set.insert(new_node);
        } else {
            m_different_node_set.insert(new_node);
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("NEW_DFFER: %s is different between the 2 compiles p%d p%d t%d t%d", name.c_str(),
                             old_fib->get_id(), new_node->get_id(), old_fib->get_basic_type(),
                             new_node->get_basic_type());
        }
    }
    remove_ambiguous_matches();

    DEBUG_PRINTF("NEW DIFFER: %d old_fibs, %d identical", num_old_fibs, num_identical);
    DEBUG_PRINTF("m_different_node_set size = %d", static_cast<int>(m_different_node_set.size()));
    DEBUG_PRINTF("m_same_node_set size = %d", static_cast<int>(m_same_node_set.size()));
    DEBUG_PRINTF("m_new_to_old_mapping size = %d", static_cast<int>(m_new_to_old_mapping.size()));

    const float fib_share =
        num_old_fibs > 0 ? 1.0f - static_cast<float>(num_identical) / static_cast<float>(num_old_fibs) : 0.0f;
    DEBUG_PRINTF("ATOM_DIFF: found %f FIBs different, threshold is %f", static_cast<double>(fib_share),
                 static_cast<double>(m_prefit_diff_threshold));
    // Without current atoms there is no share to take, and nothing to reuse.
    if (new_netlist->size() == 0)
        return false;
    const float node_share = static_cast<float>(m_different_node_set.size()) / static_cast<float>(new_netlist->size());
    DEBUG_PRINTF("ATOM_DIFF: found %f out of %d nodes different, threshold is %f", static_cast<double>(node_share),
                 new_netlist->size(), static_cast<double>(m_prefit_diff_threshold));
    return !(m_prefit_diff_threshold <= fib_share || m_prefit_diff_threshold <= node_share);
}
