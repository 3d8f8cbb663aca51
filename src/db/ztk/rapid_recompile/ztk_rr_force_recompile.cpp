/*
 * Turns the text of an assignment into seed nodes and invalidates them, with or without the logic
 * around them. The text is split into tokens, and tokens add seeds by random draw, by id or by
 * name, all before a node is changed. The base class owns the selection, the walk and the
 * counting, while a derived class decides through its overrides what invalidating means, whether
 * it spreads and where it stops. The count grows only when an override reports a real change, so a
 * node met twice need not count twice.
 */
#include "db/ztk/rapid_recompile/ztk_rr_force_recompile.h"

#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/random.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_util.h"

#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace {

constexpr std::string_view k_region_prefix = "REGION:";
constexpr std::string_view k_random_prefix = "RANDOM";
constexpr std::string_view k_regexp_prefix = "REGEXP:";
constexpr std::string_view k_id_prefix = "ID:";
// The split comes before a prefix is looked at, so neither a name nor an expression can hold a
// comma or a space.
constexpr const char* k_delimiters = ", ";
constexpr int k_root_partition_id = 0;
// Doubles as the mark of an unreadable id, so "ID:-1" selects nothing either.
constexpr int k_no_id = -1;

bool starts_with(const std::string& token, std::string_view prefix)
{
    // A token shorter than the prefix compares unequal and does not throw, since position 0 is
    // valid even in an empty string.
    return token.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> split_tokens(const std::string& value)
{
    std::vector<std::string> tokens;
    std::size_t start = value.find_first_not_of(k_delimiters);
    while (start != std::string::npos) {
        const std::size_t end = value.find_first_of(k_delimiters, start);
        // For "ID:7, foo" the first token spans 0 to 4 and the next starts at 6. At the last token
        // end is npos: substr cuts the excess length at the end of the string, and the search from
        // npos finds nothing, which ends the loop.
        tokens.push_back(value.substr(start, end - start));
        start = value.find_first_not_of(k_delimiters, end);
    }
    return tokens;
}

int read_id(const std::string& text)
{
    std::istringstream stream(text);
    int id = k_no_id;
    // Extraction stops at the first character that does not fit, so "12abc" reads as 12. A failed
    // read may store 0 or a limit value in id, hence the explicit return.
    if (!(stream >> id))
        return k_no_id;
    return id;
}

} // namespace

int ZTK_RR_FORCE_RECOMPILE::invalidate_based_on_assignment(const std::string& value)
{
    ztk_debug_print("RR: Processing FORCE_RECOMPILE=%s", value.c_str());
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");
    INTERNAL_ASSERT_TEXT(m_partition != nullptr, "m_partition");
    return invalidate_nodes(select_seeds(value));
}

std::vector<CDB_ATOM_NODE*> ZTK_RR_FORCE_RECOMPILE::select_seeds(const std::string& value) const
{
    const bool debug = cfg_is_on("ztk_rr_cloud_expansion_debug", false);
    // A fresh generator for each value, so that the same value draws the same nodes.
    GEN_RAND random(0);
    // The same node may be listed more than once when several tokens select it; invalidate_nodes
    // copes with that.
    std::vector<CDB_ATOM_NODE*> seeds;
    // Filled by the first token that needs names and reused by later ones, so a value made of ids
    // alone builds no paths.
    std::vector<NODE_NAMES> names;
    for (const std::string& token : split_tokens(value)) {
        if (starts_with(token, k_region_prefix))
            continue;
        // Tested as a prefix, so whatever follows RANDOM in the token is ignored. Each such token
        // takes the next number from the generator.
        if (starts_with(token, k_random_prefix))
            select_random_node(random.get_rand(), debug, &seeds);
        else
            select_by_id_or_name(token, debug, &names, &seeds);
    }
    return seeds;
}

void ZTK_RR_FORCE_RECOMPILE::select_random_node(int random_value, bool debug, std::vector<CDB_ATOM_NODE*>* seeds) const
{
    if (debug)
        ztk_debug_print("invalidate_based_on_assignment: Choosing random non-FIB node");
    std::vector<CDB_ATOM_NODE*> candidates;
    for (CDB_ATOM_NODE* node : m_netlist->nodes())
        if (!ztk_rr_is_fib_candidate(node))
            candidates.push_back(node);
    if (candidates.empty()) {
        if (debug)
            ztk_debug_print("invalidate_based_on_assignment: Found no non-FIB nodes to invalidate!");
        return;
    }
    // The cast makes the operand unsigned, so the index stays in range for a negative number too:
    // 17 with 5 candidates picks index 2. The empty list had to leave earlier, as it would divide
    // by zero here.
    CDB_ATOM_NODE* node = candidates[static_cast<std::size_t>(random_value) % candidates.size()];
    seeds->push_back(node);
    if (debug)
        ztk_debug_print("invalidate_based_on_assignment: Invalidating node: %d based on: random", node->get_id());
}

void ZTK_RR_FORCE_RECOMPILE::select_by_id_or_name(const std::string& token, bool debug, std::vector<NODE_NAMES>* names,
                                                  std::vector<CDB_ATOM_NODE*>* seeds) const
{
    // One of expression, id and name is set below, and the searches tell the kind of token from
    // which one it is.
    std::optional<std::regex> expression;
    int id = k_no_id;
    std::string name;
    if (starts_with(token, k_regexp_prefix)) {
        expression.emplace(token.substr(k_regexp_prefix.size()));
        if (debug)
            ztk_debug_print("invalidate_based_on_assignment: Searching for node with name matching: %s", token.c_str());
    } else if (starts_with(token, k_id_prefix)) {
        id = read_id(token.substr(k_id_prefix.size()));
        if (debug)
            ztk_debug_print("invalidate_based_on_assignment: Searching for node with ID matching : %d", id);
        // An id that cannot be read selects nothing.
        if (id == k_no_id)
            return;
    } else {
        name = token;
    }

    if (id != k_no_id) {
        for (CDB_ATOM_NODE* node : m_netlist->nodes())
            if (node->get_id() == id) {
                if (debug)
                    ztk_debug_print("invalidate_based_on_assignment: Invalidating node: %d based on: ID matches", id);
                seeds->push_back(node);
            }
        return;
    }
    if (names->empty())
        collect_node_names(names);
    for (const NODE_NAMES& node : *names) {
        // An expression may match anywhere in the display name, but a plain token must equal a
        // whole name, with or without entities. For the node "top|cnt_reg", "REGEXP:cnt" matches
        // and "cnt" does not.
        const bool matches =
            expression ? std::regex_search(node.display, *expression) : (name == node.display || name == node.plain);
        if (!matches)
            continue;
        if (debug)
            ztk_debug_print("invalidate_based_on_assignment: Invalidating node: %d based on: name matches \"%s\"",
                            node.node->get_id(), token.c_str());
        seeds->push_back(node.node);
    }
}

// Both full names of every node, made once for all the tokens of a value.
void ZTK_RR_FORCE_RECOMPILE::collect_node_names(std::vector<NODE_NAMES>* names) const
{
    // Node paths are relative to the partition. Below the root its own path goes in front, so
    // partition "a|b" and node "c" give "a|b|c".
    const bool is_root = m_partition->get_id() == k_root_partition_id;
    const std::string display_prefix = is_root ? "" : m_partition->get_short_hpath() + "|";
    const std::string plain_prefix = is_root ? "" : m_partition->get_short_hpath_without_entity() + "|";
    for (CDB_ATOM_NODE* node : m_netlist->nodes()) {
        const HDB_INSTANCE_NAME* iname = node->get_instance_name();
        names->push_back({node, display_prefix + node->get_string_hpath(),
                          plain_prefix + (iname ? iname->get_short_hpath(HDB_HPATH_NO_ENTITIES) : "")});
    }
}

int ZTK_RR_FORCE_RECOMPILE::invalidate_counted(CDB_ATOM_NODE* node)
{
    if (!invalidate(node))
        return 0;
    ztk_debug_print("Invalidate constraints on node %d (%s)", node->get_id(), node->get_string_hpath().c_str());
    return 1;
}

bool ZTK_RR_FORCE_RECOMPILE::stops_at(const CDB_ATOM_NODE* node) const
{
    // By default the walk stays within combinational cells and ends at anything else, such as a
    // register.
    return !node->is_lcell_comb();
}

// Walks from the stack's nodes through the neighbours that the function gives, last seed first.
template <class NEIGHBOURS>
int ZTK_RR_FORCE_RECOMPILE::propagate(std::vector<CDB_ATOM_NODE*> stack, const std::vector<CDB_ATOM_NODE*>& seeds,
                                      NEIGHBOURS neighbours)
{
    // Seeds are exempt from stops_at; a register given as a seed would otherwise end the walk
    // before its neighbours were reached.
    const std::set<const CDB_ATOM_NODE*> seed_set(seeds.begin(), seeds.end());
    std::set<int> visited;
    int count = 0;
    while (!stack.empty()) {
        CDB_ATOM_NODE* node = stack.back();
        stack.pop_back();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        if (!seed_set.count(node) && stops_at(node))
            continue;
        // Ends loops in the logic and drops seeds listed twice.
        if (!visited.insert(node->get_id()).second)
            continue;
        // The neighbours follow even when the node reports no change. The second walk relies on
        // this, because it starts from seeds that the first one has already invalidated.
        count += invalidate_counted(node);
        neighbours(node, &stack);
    }
    return count;
}

int ZTK_RR_FORCE_RECOMPILE::invalidate_nodes(const std::vector<CDB_ATOM_NODE*>& seeds)
{
    // Checked ahead of the work, so a null seed is caught before a node is altered.
    for (const CDB_ATOM_NODE* seed : seeds)
        INTERNAL_ASSERT_TEXT(seed != nullptr, "node");
    if (!propagates()) {
        int count = 0;
        for (CDB_ATOM_NODE* seed : seeds)
            count += invalidate_counted(seed);
        return count;
    }
    const auto fanins = [](const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_NODE*>* stack) {
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            // Clocks do not carry the change backwards.
            if (iterm->get_any_usage_as() == DB_CLOCK || !iterm->get_source())
                continue;
            CDB_ATOM_NODE* source = iterm->get_source_node();
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
            stack->push_back(source);
        }
    };
    const auto fanouts = [](const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_NODE*>* stack) {
        for (const CDB_ATOM_OTERM* oterm : node->oterms())
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                CDB_ATOM_NODE* destination = fanout->get_my_node();
                INTERNAL_ASSERT_TEXT(destination != nullptr, "dst_node");
                stack->push_back(destination);
            }
    };
    // Two walks with separate visited sets keep the directions apart: one takes what feeds the
    // seeds, the other what they feed. A single walk in both directions would also reach side
    // branches, such as other loads of a source.
    int count = propagate(seeds, seeds, fanins);
    count += propagate(seeds, seeds, fanouts);
    return count;
}

bool ZTK_RR_PLACEMENT_INVALIDATOR::invalidate(CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    // An unplaced node has nothing to lose and is not counted.
    if (node->get_location_index() == CDB_NO_LOCATION)
        return false;
    ztk_debug_print("ZTK_RR_PLACEMENT_INVALIDATOR: %d %lu %s", node->get_id(),
                    static_cast<unsigned long>(node->get_location_index()), node->get_string_hpath().c_str());
    CUT_UTIL::unplace_postfit_node(node, true);
    return true;
}

bool ZTK_RR_NODE_INVALIDATOR::invalidate(CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    // The mark also serves as the memory of earlier visits, so a seed listed twice counts once.
    if (node->test_flags(ZTK_RR_CHANGED_MARK))
        return false;
    node->set_flags(ZTK_RR_CHANGED_MARK);
    ztk_debug_print("ZTK_RR_NODE_INVALIDATOR: %d %s", node->get_id(), node->get_string_hpath().c_str());
    return true;
}
