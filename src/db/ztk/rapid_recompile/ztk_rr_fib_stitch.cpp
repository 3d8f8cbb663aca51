// Stitching at the boundary: for every connection across a boundary node one netlist wins, and the other is rewired
// to it, so that the changed logic of the current netlist and the kept logic of the fit become one netlist.
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/project/hdb_instance_name.h"

#include <map>

namespace {

// Lets debug lines print an output that may be absent, as the text "null" stands in for a null
// pointer.
std::string name_or_null(const CDB_ATOM_OTERM* oterm)
{
    return oterm ? oterm->get_string_hpath() : "null";
}

// One boundary input as seen from both netlists, with the node that owns each terminal. Values
// come from checked(), so code that holds one can use all four pointers without testing them.
struct FIB_INPUT_PAIR {
    CDB_ATOM_ITERM* curr_iterm;
    CDB_ATOM_ITERM* prev_iterm;
    CDB_ATOM_NODE* curr_fib;
    CDB_ATOM_NODE* prev_fib;
};

// Unpacks a recorded pair, where first belongs to the current netlist and second to the fit, and
// stops on a null terminal or owner. The stitching loops over boundary inputs go through it, so a
// broken pair fails here and not halfway through a rewiring.
FIB_INPUT_PAIR checked(const std::pair<CDB_ATOM_ITERM*, CDB_ATOM_ITERM*>& pair)
{
    INTERNAL_ASSERT_TEXT(pair.first != nullptr, "curr_iterm");
    INTERNAL_ASSERT_TEXT(pair.second != nullptr, "prev_iterm");
    FIB_INPUT_PAIR result{pair.first, pair.second, pair.first->get_my_node(), pair.second->get_my_node()};
    INTERNAL_ASSERT_TEXT(result.curr_fib != nullptr, "curr_fib");
    INTERNAL_ASSERT_TEXT(result.prev_fib != nullptr, "prev_fib");
    return result;
}

} // namespace

// Looks one step upstream of each boundary input and tests the changed mark on the driving node.
// The type of db picks which netlist's driver is examined, yet the result covers both terminals of
// the pair. The set is added to and not cleared, so results for the two netlists can be gathered
// in one set.
void ZTK_RR_UTILITY_IMPL::determine_changed_fibs_based_on_changed_nodes(const ZTK_RR_DATABASE* db,
                                                                        ZTK_RR_ITERM_SET* changed_fibs) const
{
    GEN_PROFILER profile("determine_changed_fibs_based_on_changed_nodes");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_fibs != nullptr, "changed_fibs");
    const int db_type = db->get_db_type();
    INTERNAL_ASSERT(db_type == ZTK_RR_FIB_MANAGER::CMAP_NETLIST || db_type == ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    for (const auto& pair : *m_fib_manager->get_fib_inputs()) {
        const FIB_INPUT_PAIR fib = checked(pair);
        const CDB_ATOM_ITERM* iterm = db_type == ZTK_RR_FIB_MANAGER::CMAP_NETLIST ? fib.curr_iterm : fib.prev_iterm;
        bool is_changed = false;
        // An input without a source, such as a constant or open one, has no driver to carry the
        // mark and counts as unchanged.
        if (iterm->get_source()) {
            const CDB_ATOM_NODE* source = iterm->get_source_node();
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
            is_changed = source->test_flags(ZTK_RR_CHANGED_MARK);
        }
        if (is_changed) {
            // Both terminals go in whichever side was examined, so a later lookup may use either
            // one; stitch_fib_inputs asks for the fit's terminal.
            changed_fibs->insert(fib.curr_iterm);
            changed_fibs->insert(fib.prev_iterm);
        }
        if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
            ztk_debug_print("changed_fib_inputs[%d]: changed=%d, fib=%d %s iport=%d, lindex=%d", db_type,
                            is_changed ? 1 : 0, fib.curr_fib->get_id(), fib.curr_fib->get_string_hpath().c_str(),
                            fib.curr_iterm->get_port_type(), fib.curr_iterm->get_literal_index());
    }
}

// A dummy on a duplicated output changes with its whole group.
void ZTK_RR_UTILITY_IMPL::add_dummy_fib_group_inputs(ZTK_RR_ITERM_SET* changed_fibs, int db_type) const
{
    // New inputs are gathered apart and inserted after the loop, because the set must not grow
    // while it is being walked. Siblings added this way are not expanded again in the same call.
    std::vector<CDB_ATOM_ITERM*> group_inputs;
    for (const CDB_ATOM_ITERM* iterm : *changed_fibs) {
        CDB_ATOM_NODE* node = iterm->get_my_node();
        if (!m_fib_manager->is_dummy_fib(node, db_type, true))
            continue;
        // A dummy without a recorded group gives null here and adds nothing, and a sibling that
        // has no data input is passed over.
        if (const ZTK_RR_FIB_MANAGER::NODE_SET* siblings = m_fib_manager->get_dummy_fib_siblings(node, db_type))
            for (const CDB_ATOM_NODE* sibling : *siblings)
                if (CDB_ATOM_ITERM* input = sibling->get_input_term_by_type(DB_DATA_IN))
                    group_inputs.push_back(input);
    }
    for (CDB_ATOM_ITERM* input : group_inputs)
        changed_fibs->insert(input);
}

// Walks the current netlist for changed nodes that drive nothing and appends each to both lists:
// the preserve list, so that it survives, and the merge list, so that it is carried over. Nothing
// already in the lists is removed.
void ZTK_RR_UTILITY_IMPL::merge_new_fanout_free_nodes(const ZTK_RR_DATABASE* db,
                                                      std::vector<CDB_ATOM_NODE*>* nodes_to_merge,
                                                      std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve) const
{
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT(db->get_db_type() == ZTK_RR_FIB_MANAGER::CMAP_NETLIST);
    const CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "curr_netlist");
    // The sweep keeps only what feeds a kept boundary, so new logic without loads must be kept by name.
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        // All three tests must let the node through: it carries the changed mark, has no fanout
        // and is not a valid boundary. Boundaries are left out because stitch_fib_outputs chooses
        // between their two versions and fills the same lists itself.
        if (!node->test_flags(ZTK_RR_CHANGED_MARK) || ztk_rr_has_fanout(node) ||
            m_fib_manager->is_valid_fib(node, ZTK_RR_FIB_MANAGER::CMAP_NETLIST))
            continue;
        cmap_fibs_to_preserve->push_back(node);
        nodes_to_merge->push_back(node);
        ztk_debug_print("RR: Merging new fanout-free node %d %s", node->get_id(), node->get_string_hpath().c_str());
    }
}

// Makes the terminal "to" connected as "from" is, leaving "from" untouched. The return value is
// true only when "to" was attached to a different driver; a changed inversion is reported apart
// through inversion_applied. An input that already had the right driver but the wrong polarity
// therefore returns false with inversion_applied set.
bool ZTK_RR_UTILITY_IMPL::copy_iterm_connection(const CDB_ATOM_ITERM* from, CDB_ATOM_ITERM* to,
                                                bool* inversion_applied) const
{
    INTERNAL_ASSERT_TEXT(from != nullptr, "curr_iterm");
    INTERNAL_ASSERT_TEXT(to != nullptr, "prev_iterm");
    INTERNAL_ASSERT_TEXT(inversion_applied != nullptr, "iterm_inversion_applied");
    *inversion_applied = false;
    CDB_ATOM_OTERM* source = from->get_source();
    if (!source) {
        // Without a driver the state itself is copied: ground, supply or open. This path returns
        // before the inversion step, so inversion_applied stays false.
        to->disconnect_from_source(from->is_gnd()   ? CDB_ATOM_ITERM::GND
                                   : from->is_vcc() ? CDB_ATOM_ITERM::VCC
                                                    : CDB_ATOM_ITERM::OPEN);
        return false;
    }
    const bool moves = to->get_source() != source;
    if (moves) {
        // The old driver has to let go of the terminal before the new one takes it as a load,
        // since a terminal has one source at a time.
        to->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        source->insert_fanout(to);
    }
    // The flag records a difference and not the final polarity. With "from" inverted and "to"
    // plain, "to" becomes inverted and the flag is true; with both inverted nothing changes and
    // the flag stays false. Callers can thus apply it as a toggle to other loads of the same
    // signal.
    if (from->is_inverted() != to->is_inverted()) {
        to->set_invert(from->is_inverted());
        INTERNAL_ASSERT_TEXT(from->is_inverted() == to->is_inverted(),
                             "curr_iterm->is_inverted() == prev_iterm->is_inverted()");
        *inversion_applied = true;
    }
    return moves;
}

// Climbs through a chain of ports until it meets a node that is not a port, or a port that cannot
// be passed. For a register feeding pass-through port p1, which feeds pass-through port p2, a
// start at p2 ends at the register.
CDB_ATOM_NODE* ZTK_RR_UTILITY_IMPL::follow_port_to_driver(CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    while (node->is_port()) {
        // Only a port that forwards its signal stands for its driver.
        const CDB_ATOM_BOUNDARY_PORT* port = node->cast_to_boundary_port();
        if (!port || !port->is_pass_through())
            return node;
        const CDB_ATOM_ITERM* input = node->get_input_term_by_type(DB_DATA_IN);
        // An undriven port has nothing behind it, so the port itself is the answer and the caller
        // still gets a node to compare.
        if (!input || !input->get_source())
            return node;
        node = input->get_source_node();
    }
    return node;
}

// Settles which of two outputs should replace a signal when boundaries disagree. The rules run
// from strongest to weakest: same driver, clock buffer, name derivation, then path. In the first
// two ties "a" wins, so argument order matters; swap_secondary_signals passes the newcomer as "a"
// and the recorded choice as "b". A null on either side gives null.
CDB_ATOM_OTERM* ZTK_RR_UTILITY_IMPL::choose_secondary_signal_source(CDB_ATOM_OTERM* a, CDB_ATOM_OTERM* b) const
{
    if (!a || !b)
        return nullptr;
    if (a == b)
        return a;
    // Ports are looked through only to judge the drivers. What is returned is still "a" or "b"
    // itself, not the output found behind the port.
    const CDB_ATOM_NODE* a_node = follow_port_to_driver(a->get_my_node());
    const CDB_ATOM_NODE* b_node = follow_port_to_driver(b->get_my_node());
    CDB_ATOM_OTERM* winner = nullptr;
    // Covers, for example, "a" on a pass-through port and "b" on the register that feeds the port:
    // both lead to the register, so either carries the same signal. When exactly one side is a
    // clock buffer, the branches below prefer the other side.
    if (a_node == b_node)
        winner = a;
    else if (a_node->is_clkbuf() && b_node->is_clkbuf())
        winner = a;
    else if (a_node->is_clkbuf())
        winner = b;
    else if (b_node->is_clkbuf())
        winner = a;
    else {
        // These are the names of the outputs themselves, not of the nodes reached through ports.
        // If "a" was synthesized from "b", then "b" wins, and the reverse; a missing name moves on
        // to the path rule.
        const HDB_INSTANCE_NAME* a_name = a->get_instance_name();
        const HDB_INSTANCE_NAME* b_name = b->get_instance_name();
        // The name that another was made from is the original signal.
        if (a_name && b_name && a_name->get_synthesis_source() == b_name)
            winner = b;
        else if (a_name && b_name && b_name->get_synthesis_source() == a_name)
            winner = a;
        else {
            // The last rule needs no knowledge of the design and gives the same answer in each
            // run: the shorter path wins, and at equal length the one that sorts first. Between
            // "top|clk" and "top|clk_2" the first wins by length; between "top|a" and "top|b" it
            // wins by order. Two different outputs that get this far must have different paths, or
            // the assertion at the end fires.
            const std::string a_path = a->get_string_hpath();
            const std::string b_path = b->get_string_hpath();
            if (a_path.size() != b_path.size())
                winner = a_path.size() < b_path.size() ? a : b;
            else if (a_path != b_path)
                winner = a_path < b_path ? a : b;
        }
    }
    if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
        ztk_debug_print("RR_SSD: r=%s, a=%s, b=%s", name_or_null(winner).c_str(), a->get_string_hpath().c_str(),
                        b->get_string_hpath().c_str());
    INTERNAL_ASSERT_TEXT(winner != nullptr, "r");
    return winner;
}

// Moves the loads that still hang on a replaced signal over to its replacement. It visits
// terminals through their nodes and not through the fanout lists, because those lists change as
// terminals move. Each terminal is looked up once per call. Both maps must have the same keys.
void ZTK_RR_UTILITY_IMPL::rewire_secondary_signal_loads(CDB_ATOM_NETLIST* netlist, const SIGNAL_RULES* rules,
                                                        const INVERSION_RULES* inversions) const
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    INTERNAL_ASSERT_TEXT(rules != nullptr, "rules");
    INTERNAL_ASSERT_TEXT(inversions != nullptr, "ss_inversion_map");
    for (const CDB_ATOM_NODE* node : netlist->nodes())
        for (CDB_ATOM_ITERM* iterm : node->iterms()) {
            CDB_ATOM_OTERM* source = iterm->get_source();
            // Terminals without a source get the end iterator, so constants and open inputs are
            // skipped together with signals that have no rule.
            const auto rule = source ? rules->find(source) : rules->end();
            if (rule == rules->end())
                continue;
            CDB_ATOM_OTERM* new_source = rule->second;
            if (has_flag(ZTK_RR_FLAG_CHANGE_DEBUG))
                ztk_debug_print("RR_SWAP: Found non-FIB %d with secondary signal %s -> %s (%s)", node->get_id(),
                                source->get_string_hpath().c_str(), name_or_null(new_source).c_str(),
                                node->get_string_hpath().c_str());
            INTERNAL_ASSERT_TEXT(new_source != nullptr, "new_source");
            INTERNAL_ASSERT_TEXT(source != new_source, "src_oterm != new_source");
            iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
            new_source->insert_fanout(iterm);
            const auto inversion = inversions->find(source);
            INTERNAL_ASSERT_TEXT(inversion != inversions->end(), "ss_inv_iter != ss_inv_iter_end");
            // The stored value says that the polarity differs between the old and the new signal,
            // so the terminal is toggled and not set. An input that was already inverted becomes
            // plain when its rule carries an inversion.
            if (inversion->second)
                iterm->invert();
        }
}

// Works in two phases. The first walks the boundary inputs that take secondary signals, lets one
// netlist's driver win for each pair, and records a rule from the losing driver to the winning
// one. The second applies the finished rules to the remaining loads in both netlists, so that one
// signal does not stay split between its two versions.
void ZTK_RR_UTILITY_IMPL::swap_secondary_signals(CDB_ATOM_NETLIST* pfit, CDB_ATOM_NETLIST* cmap) const
{
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "prev_netlist");
    INTERNAL_ASSERT_TEXT(cmap != nullptr, "curr_netlist");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    const bool debug = has_flag(ZTK_RR_FLAG_CHANGE_DEBUG);
    const ZTK_RR_SETTINGS& settings = ZTK_RR_SETTINGS::get_instance();
    SIGNAL_RULES rules;
    INVERSION_RULES inversions;
    int num_changed = 0;
    int num_swaps = 0;
    const auto print_rule = [&](const CDB_ATOM_OTERM* from, const CDB_ATOM_OTERM* to) {
        if (debug)
            ztk_debug_print("RR_SSMAP: %d -> %d : %s -> %s", ZTK_RR_UTILITY::is_post_fit_atom(from->get_my_node()),
                            to ? ZTK_RR_UTILITY::is_post_fit_atom(to->get_my_node()) : 0,
                            from->get_string_hpath().c_str(), name_or_null(to).c_str());
    };
    for (const auto& pair : *m_fib_manager->get_fib_inputs()) {
        const FIB_INPUT_PAIR fib = checked(pair);
        if (!settings.is_secondary_signal(fib.curr_iterm->get_port_type()))
            continue;
        bool inverted = false;
        // A constant in the current netlist is copied straight to the fit's terminal. No rule is
        // recorded, because no driver takes over and the old driver's other loads are not
        // concerned.
        if (fib.curr_iterm->is_gnd() || fib.curr_iterm->is_vcc()) {
            copy_iterm_connection(fib.curr_iterm, fib.prev_iterm, &inverted);
            continue;
        }
        CDB_ATOM_OTERM* curr_source = fib.curr_iterm->get_source();
        CDB_ATOM_OTERM* prev_source = fib.prev_iterm->get_source();
        // Past the constant case, both sides must be driven; an open secondary input at a boundary
        // stops the run here.
        INTERNAL_ASSERT_TEXT(curr_source != nullptr, "curr_source");
        INTERNAL_ASSERT_TEXT(prev_source != nullptr, "prev_source");
        if (curr_source == prev_source)
            continue;
        const CDB_ATOM_NODE* curr_src_node = curr_source->get_my_node();
        INTERNAL_ASSERT_TEXT(curr_src_node != nullptr, "curr_src_node");
        // The mark on the current driver decides, not the mark on the boundary node: a changed
        // driver replaces the fit's, and an unchanged one gives way to it.
        const bool current_wins = curr_src_node->test_flags(ZTK_RR_CHANGED_MARK);
        CDB_ATOM_OTERM* old_source = current_wins ? prev_source : curr_source;
        CDB_ATOM_OTERM* new_source = current_wins ? curr_source : prev_source;
        num_changed += current_wins ? 1 : 0;
        ++num_swaps;
        if (debug)
            ztk_debug_print("RR_SSWAP[%d] moving fanout from %s to %s for FIB %s (curr=%d,prev=%d)",
                            current_wins ? 1 : 0, old_source->get_string_hpath().c_str(),
                            new_source->get_string_hpath().c_str(), fib.curr_fib->get_string_hpath().c_str(),
                            fib.curr_fib->get_id(), fib.prev_fib->get_id());
        // The copy runs from the winner to the loser, and "inverted" returns whether the loser's
        // terminal had the other polarity. That is the value the rule needs for the other loads of
        // old_source.
        if (current_wins)
            copy_iterm_connection(fib.curr_iterm, fib.prev_iterm, &inverted);
        else
            copy_iterm_connection(fib.prev_iterm, fib.curr_iterm, &inverted);

        // The first boundary to replace old_source fixes the rule and its inversion together,
        // which keeps the keys of the two maps equal.
        const auto rule = rules.find(old_source);
        if (rule == rules.end()) {
            INTERNAL_ASSERT_TEXT(inversions.count(old_source) == 0, "ss_inversion_iter == ss_inversion_map.end()");
            rules.emplace(old_source, new_source);
            inversions.emplace(old_source, inverted);
            print_rule(old_source, new_source);
            continue;
        }
        INTERNAL_ASSERT_TEXT(rule->second != nullptr, "old_winner");
        // A second boundary has replaced the same signal, perhaps by another one. If S already
        // maps to X and this pair offers Y, the choice is made between Y and X: when X wins the
        // rule stays, and when Y wins both the target and the inversion are overwritten. They must
        // change together, as the polarity belongs to that target.
        CDB_ATOM_OTERM* winner = choose_secondary_signal_source(new_source, rule->second);
        if (winner != rule->second) {
            rule->second = winner;
            inversions[old_source] = inverted;
            print_rule(old_source, winner);
        }
    }
    // Rewiring waits until the loop has ended, because a later pair may still change a rule. Both
    // netlists are passed, since a losing driver can come from either one and has its loads there.
    rewire_secondary_signal_loads(pfit, &rules, &inversions);
    rewire_secondary_signal_loads(cmap, &rules, &inversions);
    ztk_debug_print("changed_secondary_signals=%d/%d", num_changed, num_swaps);
}

// Gives each boundary input the driver that fits the node that will survive. Two facts decide:
// whether the input changed, and whether the current node is marked as changed. Only when they
// differ does a terminal have to cross netlists.
void ZTK_RR_UTILITY_IMPL::stitch_fib_inputs(const CDB_ATOM_NETLIST* pfit, const ZTK_RR_ITERM_SET* changed_inputs) const
{
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "prev_netlist");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_inputs != nullptr, "changed_inputs");
    const bool debug = has_flag(ZTK_RR_FLAG_CHANGE_DEBUG);
    std::map<const CDB_ATOM_OTERM*, const CDB_ATOM_OTERM*> moved;
    std::vector<const CDB_ATOM_OTERM*> moved_order;
    const auto print_oterm = [](const char* format, const CDB_ATOM_OTERM* oterm) {
        const CDB_ATOM_NODE* node = oterm->get_my_node();
        ztk_debug_print(format, node->get_id(), ZTK_RR_UTILITY::is_post_fit_atom(node) ? 1 : 0,
                        oterm->get_string_hpath().c_str());
    };
    for (const auto& pair : *m_fib_manager->get_fib_inputs()) {
        const FIB_INPUT_PAIR fib = checked(pair);
        const bool is_changed = changed_inputs->contains(fib.prev_iterm);
        const bool is_marked = fib.curr_fib->test_flags(ZTK_RR_CHANGED_MARK);
        if (debug)
            ztk_debug_print("FIB_INPUT: changed=%d %s %d %d", is_changed ? 1 : 0,
                            fib.curr_fib->get_string_hpath().c_str(), fib.curr_iterm->get_port_type(),
                            fib.curr_iterm->get_literal_index());
        // When both hold, the current node survives with its own new driver; when neither holds,
        // the fit's node survives with its own old one. In both cases the surviving terminal is
        // already connected correctly.
        if (is_changed == is_marked)
            continue;
        // A kept boundary whose input changed takes the new driver; a replaced one keeps the fit's driver.
        const CDB_ATOM_ITERM* from = is_changed ? fib.curr_iterm : fib.prev_iterm;
        CDB_ATOM_ITERM* to = is_changed ? fib.prev_iterm : fib.curr_iterm;
        // Must be read before the copy, which detaches the terminal from this driver.
        const CDB_ATOM_OTERM* old_source = to->get_source();
        bool inverted = false;
        // The copy is the first operand, so it runs for each mismatched pair, with or without
        // debug. The tests after it merely skip the bookkeeping below, which serves the trace.
        if (!copy_iterm_connection(from, to, &inverted) || !debug || !old_source)
            continue;
        const CDB_ATOM_OTERM* new_source = to->get_source();
        INTERNAL_ASSERT_TEXT(new_source != nullptr, "new_source");
        print_oterm("FIB_INPUT: moved fanout from:\t  %d %d %s", old_source);
        print_oterm("FIB_INPUT: moved fanout to: \t  %d %d %s", new_source);
        const auto recorded = moved.find(old_source);
        // One old driver can lose loads to several new ones. The first target stays on record, and
        // a later, different target is reported as a split that names the first.
        if (recorded != moved.end() && recorded->second != new_source)
            print_oterm("FIB_INPUT: split fanout to: \t  %d %d %s", recorded->second);
        else if (recorded == moved.end()) {
            moved.emplace(old_source, new_source);
            moved_order.push_back(old_source);
        }
    }
    // Checked after all pairs, as a driver may lose further loads until then. The vector keeps the
    // order in which drivers were met, where the map would order them by pointer.
    for (const CDB_ATOM_OTERM* old_source : moved_order) {
        INTERNAL_ASSERT_TEXT(old_source != nullptr, "old_source");
        if (old_source->get_first_fanout())
            print_oterm("FIB_INPUT: oterm still has fanout:   %d %d %s", old_source);
    }
}

// For each paired output, all loads go to the winner, and the winner goes on the preserve list of
// its netlist. It also collects what must be merged into the fit. Input rewiring has to be done
// before, because the last loop reads the drivers of the kept nodes as they are at that moment.
// The counters are increased and not reset.
void ZTK_RR_UTILITY_IMPL::stitch_fib_outputs(const CDB_ATOM_NETLIST* pfit, std::vector<CDB_ATOM_NODE*>* nodes_to_merge,
                                             std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve,
                                             std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve,
                                             std::uint64_t* cmap_wins, std::uint64_t* pfit_wins) const
{
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "prev_netlist");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    // The final loop walks this whole list, so entries from an earlier use would add their drivers
    // to the merge.
    INTERNAL_ASSERT_TEXT(pfit_fibs_to_preserve->empty(), "pfit_fibs_to_preserve.empty()");
    for (const auto& [curr_oterm, prev_oterm] : *m_fib_manager->get_fib_outputs()) {
        INTERNAL_ASSERT_TEXT(curr_oterm != nullptr, "curr_oterm");
        INTERNAL_ASSERT_TEXT(prev_oterm != nullptr, "prev_oterm");
        CDB_ATOM_NODE* curr_fib = curr_oterm->get_my_node();
        CDB_ATOM_NODE* prev_fib = prev_oterm->get_my_node();
        INTERNAL_ASSERT_TEXT(curr_fib != nullptr, "curr_fib");
        INTERNAL_ASSERT_TEXT(prev_fib != nullptr, "prev_fib");
        // The mark on the current node decides, the same mark that stitch_fib_inputs tests, so
        // inputs and outputs of one boundary agree on which node survives.
        const bool current_wins = curr_fib->test_flags(ZTK_RR_CHANGED_MARK);
        if (has_flag(ZTK_RR_FLAG_DEBUG))
            ztk_debug_print("FIB_MAP: prev=%d, curr=%d, win=%s, %s", prev_fib->get_id(), curr_fib->get_id(),
                            current_wins ? "curr" : "prev", curr_fib->get_string_hpath().c_str());
        if (current_wins) {
            // The winning current node is new to the fit and is queued for merging. Entries are
            // made per output, so a node with two paired outputs is queued twice and counted
            // twice.
            curr_oterm->adopt_fanouts(prev_oterm);
            cmap_fibs_to_preserve->push_back(curr_fib);
            nodes_to_merge->push_back(curr_fib);
            ++*cmap_wins;
        } else {
            // The kept node is in the fit already and is not queued itself; its drivers are
            // handled after the loop.
            prev_oterm->adopt_fanouts(curr_oterm);
            pfit_fibs_to_preserve->push_back(prev_fib);
            ++*pfit_wins;
        }
    }
    // The merge skips sources that are in the fit already, and takes the new ones that a kept input now reaches.
    for (const CDB_ATOM_NODE* prev_fib : *pfit_fibs_to_preserve) {
        INTERNAL_ASSERT_TEXT(prev_fib != nullptr, "prev_fib");
        // Example: a kept register whose data input was moved to a new current cell queues that
        // cell here. Inputs without a source are skipped.
        for (const CDB_ATOM_ITERM* iterm : prev_fib->iterms())
            if (iterm->get_source())
                nodes_to_merge->push_back(iterm->get_source_node());
    }
}
