// The verdict of the pre-fit difference for each current atom: changed, reusable at an old location, or undecided;
// the atoms that the fitter creates later, matched by name or by the votes of their neighbours; and the delay chains
// that the previous fit chose.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/placement/fmain_location_constraint.h"

#include <set>

namespace {

// A RAM may take the location of an old atom of this basic type, into which the previous fit converted it.
constexpr int k_lutram_basic_type = CDB_KIND_LUTRAM;

// The full hierarchical path is the key under which this code looks atoms up in the name tables,
// so the spelling has to agree with the names stored there.
std::string name_of(const CDB_ATOM_NODE* atom)
{
    return atom->get_string_hpath();
}

// The text after a name's last '~'; empty when it has none.
std::string get_suffix(const std::string& name)
{
    // The search runs from the right, so only the last part counts: a name ending in "x~a~b"
    // yields "b". A name that ends in '~' also yields an empty suffix, the same answer as a name
    // without one.
    const std::size_t tilde = name.rfind('~');
    return tilde == std::string::npos ? std::string() : name.substr(tilde + 1);
}

// The name before its last '|': the instance that holds the node. False for a name at the top.
bool get_parent_part(const std::string& name, std::string* parent)
{
    // "top|u|cell~1" gives the parent "top|u". When there is no '|', the function returns false
    // and leaves *parent as it was, so a caller must test the result before using it.
    const std::size_t bar = name.rfind('|');
    if (bar == std::string::npos)
        return false;
    *parent = name.substr(0, bar);
    return true;
}

// Pins, pads and I/O buffers are kept out of the late matching in
// update_and_print_unused_constraints, both the pass by name and the pass by votes.
bool is_late_atom_kind(const CDB_ATOM_NODE* atom)
{
    return !atom->is_pin() && !atom->is_io_pad() && !atom->is_io_ibuf() && !atom->is_io_obuf();
}

} // namespace

// ---- The mapping.

void FITCC_PREFIT_DIFF::build_mapping(const CDB_ATOM_NETLIST* old_netlist, CDB_ATOM_NETLIST* current_netlist,
                                      const NODE_TO_NAME& old_node_to_name, const NAME_TO_NODE& old_name_to_node)
{
    // The verdict is encoded in m_reused_constraints: an entry with a location means reuse, an
    // entry with k_no_location means changed, and no entry means undecided. m_new_to_old_mapping
    // and the old post-fit tables must be filled before this runs, because they are all that the
    // loop consults about the previous compile.
    const GEN_PROFILER profiler("FITCC", "fitcc_prefit_build_mapping");
    static_cast<void>(old_netlist);
    static_cast<void>(old_name_to_node);
    int num_total = 0;
    int num_changed = 0;
    int num_found = 0;
    int num_type_mismatches = 0;

    for (CDB_ATOM_NODE* atom : current_netlist->nodes()) {
        ++num_total;
        const auto id = static_cast<std::uint32_t>(atom->get_id());
        const std::string name = name_of(atom);
        const auto mapped = m_new_to_old_mapping.find(atom);
        // An atom that is missing from the mapping and one that is mapped to null are the same
        // case: nothing in the old pre-fit netlist corresponds to it.
        if (mapped == m_new_to_old_mapping.end() || !mapped->second) {
            ++num_changed;
            // The entry is stored although there is no location. Later passes test for the
            // presence of the key, so leaving it out would turn a changed atom into an undecided
            // one.
            m_reused_constraints[id] = k_no_location;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("changed node: %s new_type %d", name.c_str(), atom->get_basic_type());
            continue;
        }
        const CDB_ATOM_NODE* old_prefit_node = mapped->second;
        INTERNAL_ASSERT_TEXT(old_prefit_node, "old_prefit_node");
        const auto old_named = old_node_to_name.find(old_prefit_node);
        INTERNAL_ASSERT_TEXT(old_named != old_node_to_name.end(), "old_prefit_node_to_name->exists(old_prefit_node)");
        const std::string& old_name = old_named->second;

        // Old pre-fit and post-fit atoms of one compile share their ids; else the name tells, of the same type.
        int old_id = -1;
        // The location table has entries only for old atoms that were placed, so an old atom
        // without a legal location fails this test and goes on to the lookups by name. This branch
        // does not compare types; the check further down does that.
        if (m_old_postfit_locations_by_id.contains(static_cast<std::uint32_t>(old_prefit_node->get_id()))) {
            old_id = old_prefit_node->get_id();
        } else if (const auto by_name = m_old_postfit_name_to_id.find(old_name);
                   by_name != m_old_postfit_name_to_id.end() &&
                   m_old_postfit_basic_types.contains(static_cast<std::uint32_t>(by_name->second)) &&
                   m_old_postfit_basic_types.at(static_cast<std::uint32_t>(by_name->second)) ==
                       atom->get_basic_type()) {
            // The type was already compared in the condition. A name that now belongs to an old
            // atom of another type is passed over here, which leaves the LUT-RAM lookup below a
            // chance to answer.
            old_id = by_name->second;
        } else if (const auto lutram = m_lutram_base_name_to_id.find(old_name);
                   lutram != m_lutram_base_name_to_id.end()) {
            // A RAM that the previous fit broke into LUT-RAM cells is found under its base name,
            // and the id is that of its cell 0. The location reused for the RAM is therefore the
            // location of that first cell.
            old_id = lutram->second;
        } else {
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("really really couldn't find node matching new prefit name %s, or old prefit_name %s",
                             name.c_str(), old_name.c_str());
            // No entry is written, so the atom stays undecided. If it is a RAM or DSP atom,
            // map_unmatched_rams_and_macs looks at it again through its outputs.
            continue;
        }
        INTERNAL_ASSERT_TEXT(old_id != -1, "old_postfit_node_id != -1");

        const auto located = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(old_id));
        if (located == m_old_postfit_locations_by_id.end() || located->second == k_no_location)
            continue;
        const std::uint32_t gid = located->second;
        // The count is taken before the types are compared, so the total that is reported and
        // stored includes locations that the next check refuses.
        ++num_found;
        const auto typed = m_old_postfit_basic_types.find(static_cast<std::uint32_t>(old_id));
        // -1 stands for an old atom whose type was not recorded.
        const int old_type = typed == m_old_postfit_basic_types.end() ? -1 : typed->second;
        // This is the one difference of type that is accepted: the current netlist still has a RAM
        // where the previous fit placed a LUT-RAM cell.
        const bool ram_into_lutram = atom->is_ram() && old_type == k_lutram_basic_type;
        if (old_type != atom->get_basic_type() && !ram_into_lutram) {
            DEBUG_PRINTF("WEIRDNESS: Node %s has different type between old and new (%d and %d)", name.c_str(),
                         old_type, atom->get_basic_type());
            continue;
        }
        // From here on the atom counts as decided, and map_unmatched_rams_and_macs will skip it.
        m_reused_constraints[id] = gid;
        if (atom->is_ram()) {
            // The usage code travels with the location, from the old id to the current id. It is
            // copied only when the old atom was itself recorded as a RAM, so a RAM that became
            // LUT-RAM cells normally has none to pass on.
            if (const auto usage = m_old_postfit_ram_usages.find(static_cast<std::uint32_t>(old_id));
                usage != m_old_postfit_ram_usages.end())
                m_reused_ram_usages[id] = static_cast<std::uint32_t>(usage->second);
        }
        // The location alone does not suffice for these atoms: they have to become LUT-RAMs before
        // their type fits it, so they are also listed as candidates for conversion.
        if (ram_into_lutram) {
            ++num_type_mismatches;
            m_lutram_conversion_candidates.push_back({atom, gid, 1});
        }
    }

    // The order matters. This pass takes only atoms that the loop above left without an entry, and
    // it may add conversion candidates, so the criticality pass must come after it to see the
    // complete list.
    map_unmatched_rams_and_macs(current_netlist, &num_found);
    if (m_check_lutram_criticality)
        mark_lutram_candidates_non_critical();

    DEBUG_PRINTF("Out of %d total nodes, %d are changed, %d have no location", num_total, num_changed, 0);
    DEBUG_PRINTF("Out of %d found constraints, %d have a type mismatch", num_found, num_type_mismatches);
    DEBUG_PRINTF("m_lutram_conversion_candidates size = %d", static_cast<int>(m_lutram_conversion_candidates.size()));
    m_num_total_nodes = static_cast<std::uint32_t>(num_total);
    m_num_invalidated = static_cast<std::uint32_t>(num_changed);
    m_num_found_constraints = static_cast<std::uint32_t>(num_found);
}

// RAM and DSP atoms that a match names but that have no location yet take one through their outputs: a registered
// output by its name as a LUT-RAM base name, any other through the registers that it feeds.
void FITCC_PREFIT_DIFF::map_unmatched_rams_and_macs(CDB_ATOM_NETLIST* current_netlist, int* num_found)
{
    for (CDB_ATOM_NODE* atom : current_netlist->nodes()) {
        // Changed atoms are skipped here by the same test as in build_mapping, so their
        // k_no_location entries are never replaced by this pass.
        const auto mapped = m_new_to_old_mapping.find(atom);
        if (mapped == m_new_to_old_mapping.end() || !mapped->second)
            continue;
        const auto id = static_cast<std::uint32_t>(atom->get_id());
        // Any entry at all, whatever its value, excludes the atom; what remains are matched RAM
        // and DSP atoms that build_mapping could not resolve.
        if (m_reused_constraints.contains(id) || !(atom->is_ram() || atom->is_mac() || atom->is_mac_out()))
            continue;
        const std::string name = name_of(atom);
        if (m_verbose_debug_msg)
            DEBUG_PRINTF("ram or mac %d %s doesn't have a location yet", atom->get_id(), name.c_str());

        // The outputs are tried in turn until one gives a location of a fitting type. An output
        // that leads nowhere, or to an atom of the wrong type, just passes the question to the
        // next one.
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            int old_id = -1;
            if (oterm->is_registered()) {
                const std::string oterm_name = oterm->get_string_hpath();
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("oterm %s is registered", oterm_name.c_str());
                // The output's own name is looked up, not the atom's, because a registered output
                // may have given its name to the LUT-RAM cells. The id found is again that of cell
                // 0.
                if (const auto found = m_lutram_base_name_to_id.find(oterm_name);
                    found != m_lutram_base_name_to_id.end())
                    old_id = found->second;
            } else {
                // The last fan-out that names a LUT-RAM decides; the others must not undo its answer.
                for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                    // recurse_through_outputs answers -1 for a sink that is no register or whose
                    // name is not a LUT-RAM base name. With the answers 40, -1 and 52, old_id ends
                    // as 52; the -1 in the middle does not erase the 40.
                    if (const int answer = recurse_through_outputs(fanout->get_my_node()); answer != -1)
                        old_id = answer;
                }
            }
            if (old_id == -1)
                continue;
            const auto located = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(old_id));
            if (located == m_old_postfit_locations_by_id.end())
                continue;
            const std::uint32_t gid = located->second;
            const auto typed = m_old_postfit_basic_types.find(static_cast<std::uint32_t>(old_id));
            const int old_type = typed == m_old_postfit_basic_types.end() ? -1 : typed->second;
            const std::string old_name = get_old_name(old_id);
            // The translation is kept even if the types below do not agree and no location is
            // taken. try_remap_late_atom_by_name uses it to find old names for atoms that the
            // fitter later derives from this one; a later output of the same atom overwrites it.
            m_new_to_old_name_translation[name] = old_name;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("adding a name translation from %s to %s", name.c_str(), old_name.c_str());
            if (old_type == atom->get_basic_type()) {
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("setting location of %s type %d to %d", name.c_str(), atom->get_basic_type(),
                                 static_cast<int>(gid));
                m_reused_constraints[id] = gid;
                ++*num_found;
                // The first output that yields a usable location decides, so the atom is counted
                // once and gets one location.
                break;
            }
            if (atom->is_ram() && old_type == k_lutram_basic_type) {
                m_reused_constraints[id] = gid;
                ++*num_found;
                // The reused location was stored just before; mark_lutram_candidates_non_critical
                // asserts that each candidate has one.
                m_lutram_conversion_candidates.push_back({atom, gid, 1});
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("thru oterms going to convert ram to lutram: %s %d", name.c_str(),
                                 static_cast<int>(gid));
                break;
            }
        }
    }
}

// A LUT-RAM whose shared logic, made by the fitter, also feeds LUT-RAMs in other LABs is not timing-critical.
void FITCC_PREFIT_DIFF::mark_lutram_candidates_non_critical()
{
    // Each candidate is judged on the old netlist: from its reused location to the old LUT-RAM
    // there, back to the fitter-made logic that drives it, and forward again to the LUT-RAMs that
    // this logic feeds. The old atoms must therefore still be alive when this runs.
    for (FITCC_LUTRAM_INFO& candidate : m_lutram_conversion_candidates) {
        if (!candidate.critical)
            continue;
        INTERNAL_ASSERT_TEXT(candidate.ram_atom != nullptr, "ram_atom!= NULL");
        // The location is read from m_reused_constraints and not from the candidate, so an entry
        // that was removed or set to k_no_location after the candidate was listed would stop at
        // the assertions here.
        const auto reused = m_reused_constraints.find(static_cast<std::uint32_t>(candidate.ram_atom->get_id()));
        INTERNAL_ASSERT_TEXT(reused != m_reused_constraints.end(), "m_reused_constraints.exists(ram_atom->get_id())");
        const std::uint32_t lutram_loc = reused->second;
        const auto old_located = m_old_postfit_locations_to_node.find(lutram_loc);
        INTERNAL_ASSERT_TEXT(
            lutram_loc != k_no_location && old_located != m_old_postfit_locations_to_node.end(),
            "lutram_loc != DEV_ILLEGAL_GLOBAL_ID && m_old_postfit_locations_to_node.exists(lutram_loc)");
        const CDB_ATOM_NODE* old_lutram_atom = old_located->second;
        INTERNAL_ASSERT_TEXT(old_lutram_atom, "old_lutram_atom");

        const CDB_ATOM_NODE* comb_atom = nullptr;
        for (const CDB_ATOM_ITERM* iterm : old_lutram_atom->iterms()) {
            const CDB_ATOM_NODE* source = iterm->get_source_node();
            // The first input whose driver has such a name decides; further inputs are not
            // examined.
            if (source && split_name_at_suffix(get_old_name(source->get_id()), "FITTER_CREATED_COMB_LOGIC")) {
                comb_atom = source;
                break;
            }
        }
        // Without shared logic made by the fitter there is nothing to judge by, and the candidate
        // stays critical.
        if (!comb_atom)
            continue;
        // A set, because what counts is how many different LABs are reached and not how many
        // cells. Sinks in LABs A, A and B give 2 and clear the flag; three sinks in LAB A give 1
        // and leave it.
        std::set<std::uint32_t> labs;
        for (const CDB_ATOM_OTERM* oterm : comb_atom->oterms()) {
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                const CDB_ATOM_NODE* sink = fanout->get_my_node();
                if (!sink || !sink->is_lutram())
                    continue;
                // A sink without a recorded location adds no LAB, so it cannot make the candidate
                // non-critical.
                const auto located = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(sink->get_id()));
                if (located != m_old_postfit_locations_by_id.end())
                    labs.insert(get_location_of_gid(located->second));
            }
        }
        if (labs.size() > 1) {
            DEBUG_PRINTF("lutram is non-critical %s", name_of(candidate.ram_atom).c_str());
            candidate.critical = 0;
        }
    }
}

// Enters a location chosen outside the mapping passes as reused, replacing whatever verdict the
// atom had before. When the difference is not valid the call does nothing, and its arguments are
// not checked either.
void FITCC_PREFIT_DIFF::record_reused_location(const CDB_ATOM_NODE* atom, std::uint32_t gid)
{
    if (!m_valid)
        return;
    INTERNAL_ASSERT_TEXT(atom && gid != k_no_location, "node && loc != DEV_ILLEGAL_GLOBAL_ID");
    m_reused_constraints[static_cast<std::uint32_t>(atom->get_id())] = gid;
    // A location that no old atom occupied is still recorded as reused, but then there is no old
    // name to translate.
    if (const auto old = m_old_postfit_locations_to_node.find(gid); old != m_old_postfit_locations_to_node.end())
        m_old_to_new_name_translation[get_old_name(old->second->get_id())] = name_of(atom);
}

// ---- Neighbour votes.

std::uint32_t FITCC_PREFIT_DIFF::match_hard_to_match_node(const CDB_ATOM_NODE* node, const CDB_ATOM_NETLIST* netlist,
                                                          const std::set<std::uint32_t>& used_locations) const
{
    // The result is the id of an old post-fit atom and not a location, although k_no_location is
    // the value that says no match. The caller must look the location up by that id.
    static_cast<void>(netlist);
    const std::string name = name_of(node);
    const std::string suffix = get_suffix(name);
    std::string parent;
    // Candidates must lie in the same parent instance, so a node at the top, which has no parent
    // part, cannot be matched by votes.
    if (!get_parent_part(name, &parent))
        return k_no_location;

    // Leads from a current neighbour to the old atom at the location that the neighbour reuses.
    // Null means that the neighbour has no reusable location; a reused location that the old
    // netlist did not occupy breaks the assertion.
    const auto old_counterpart = [this](const CDB_ATOM_NODE* neighbour) -> const CDB_ATOM_NODE* {
        if (!has_valid_constraint(neighbour))
            return nullptr;
        const std::uint32_t gid = m_reused_constraints.at(static_cast<std::uint32_t>(neighbour->get_id()));
        const auto found = m_old_postfit_locations_to_node.find(gid);
        INTERNAL_ASSERT_TEXT(found != m_old_postfit_locations_to_node.end(),
                             "m_old_postfit_locations_to_node.exists(temp_loc)");
        return found->second;
    };
    // All neighbours are gathered before any vote is cast, since one without an old counterpart
    // gives up the whole match. The current input is kept beside the old sink because its usage
    // and index are needed to find the same input there.
    std::vector<std::pair<const CDB_ATOM_ITERM*, const CDB_ATOM_NODE*>> locked_sinks;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* sink = fanout->get_my_node();
            if (!sink)
                continue;
            const CDB_ATOM_NODE* old_sink = old_counterpart(sink);
            if (!old_sink) {
                DEBUG_PRINTF("dst_node is not reused: %s", name_of(sink).c_str());
                // With one sink unaccounted for, the votes would rest on an incomplete
                // neighbourhood, so the node is left unmatched.
                return k_no_location;
            }
            locked_sinks.emplace_back(fanout, old_sink);
        }
    }
    std::vector<const CDB_ATOM_NODE*> locked_sources;
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        const CDB_ATOM_NODE* source = iterm->get_source_node();
        // An input without a source node is ignored and does not spoil the match.
        if (!source)
            continue;
        const CDB_ATOM_NODE* old_source = old_counterpart(source);
        if (!old_source) {
            DEBUG_PRINTF("src_node is not reused: %s", name_of(source).c_str());
            return k_no_location;
        }
        locked_sources.push_back(old_source);
    }
    DEBUG_PRINTF("good news, all neighbors of %s are locked", name.c_str());

    // The votes in the order in which the candidates are first met, which settles ties.
    std::vector<std::pair<const CDB_ATOM_NODE*, int>> votes;
    // Maps a candidate to its position in votes, so that a further vote is counted without a
    // search while votes keeps its order.
    std::unordered_map<const CDB_ATOM_NODE*, std::size_t> vote_index;
    // A candidate gets a vote only if it was placed, its location is free, it shares the node's
    // parent instance and it passes the suffix test. For a node in "top|u", an old atom in "top|v"
    // gets none, however many neighbours point to it.
    const auto vote = [&](const CDB_ATOM_NODE* candidate, bool same_type_needed) {
        const auto id = static_cast<std::uint32_t>(candidate->get_id());
        const auto located = m_old_postfit_locations_by_id.find(id);
        // Occupied locations are refused here, and the assertion in
        // update_and_print_unused_constraints relies on it when the winner's location is taken.
        if (located == m_old_postfit_locations_by_id.end() || used_locations.contains(located->second))
            return;
        const std::string candidate_name = get_old_name(candidate->get_id());
        std::string candidate_parent;
        if (!get_parent_part(candidate_name, &candidate_parent) || candidate_parent != parent)
            return;
        if (!split_name_at_suffix(candidate_name, suffix.c_str()))
            return;
        if (same_type_needed && candidate->get_basic_type() != node->get_basic_type())
            return;
        // try_emplace stores votes.size() only for a new candidate. The third distinct candidate
        // gets position 2 and starts with one vote; when it turns up again, the stored 2 leads to
        // its counter.
        const auto [at, is_new] = vote_index.try_emplace(candidate, votes.size());
        if (is_new)
            votes.emplace_back(candidate, 1);
        else
            ++votes[at->second].second;
    };
    for (const auto& [fanout, old_sink] : locked_sinks) {
        // The inputs of a combinational cell can be permuted, so the position of the current input
        // tells nothing about the old one. The source of each old input may get a vote, and the
        // basic type has to agree to narrow the choice.
        if (old_sink->is_lcell_comb()) {
            for (const CDB_ATOM_ITERM* iterm : old_sink->iterms()) {
                if (const CDB_ATOM_NODE* source = iterm->get_source_node())
                    vote(source, true);
            }
        } else if (const CDB_ATOM_ITERM* same_input =
                       old_sink->get_input_term_by_type(fanout->get_any_usage_as(), fanout->get_literal_index())) {
            // For other sinks the usage and index identify one input, so its single source is the
            // candidate and its type is not compared here.
            if (const CDB_ATOM_NODE* source = same_input->get_source_node())
                vote(source, false);
        }
    }
    // The same search in the other direction: the old sources' fan-outs are candidates. Sources
    // that are neither combinational cells nor registers contribute no votes.
    for (const CDB_ATOM_NODE* old_source : locked_sources) {
        if (!old_source->is_lcell_comb() && !old_source->is_ff())
            continue;
        if (const CDB_ATOM_OTERM* preferred = old_source->get_preferred_oterm()) {
            for (const CDB_ATOM_ITERM* fanout : preferred->fanouts()) {
                if (const CDB_ATOM_NODE* sink = fanout->get_my_node())
                    vote(sink, true);
            }
        }
    }

    const CDB_ATOM_NODE* best = nullptr;
    int best_votes = 0;
    for (const auto& [candidate, count] : votes) {
        INTERNAL_ASSERT_TEXT(m_old_postfit_id_to_name.contains(candidate->get_id()),
                             "m_old_postfit_id_to_name.exists(possible_node->get_id())");
        DEBUG_PRINTF("possibilities node %d %s has %d votes", candidate->get_id(),
                     get_old_name(candidate->get_id()).c_str(), count);
        // Only a strictly higher count replaces the leader, so the first of several equals wins:
        // counts of 2, 3 and 3 select the second candidate.
        if (count > best_votes) {
            best = candidate;
            best_votes = count;
        }
    }
    if (!best)
        return k_no_location;
    DEBUG_PRINTF("picked node %d, location %d for this hard-to-match-node", best->get_id(),
                 static_cast<int>(m_old_postfit_locations_by_id.at(static_cast<std::uint32_t>(best->get_id()))));
    return static_cast<std::uint32_t>(best->get_id());
}

// ---- Late atoms and unused constraints.

bool FITCC_PREFIT_DIFF::try_remap_late_atom_by_name(CDB_ATOM_NODE* atom)
{
    // Tries two old names in turn: first the one built from the translation of the atom's base
    // name, then the atom's own name. True means that the location has been entered in
    // m_reused_constraints; on false the maps are unchanged.
    const std::string name = name_of(atom);
    const std::string base_name = get_base_name(name);
    int old_id = -1;
    if (const auto translated = m_new_to_old_name_translation.find(base_name);
        translated != m_new_to_old_name_translation.end()) {
        const std::size_t tilde = name.rfind('~');
        // The old base name is joined to the part of the current name from its last '~'. If the
        // base R was translated to an old name whose base is S, then "R~feeder" is looked up as
        // "S~feeder".
        const std::string candidate =
            tilde == std::string::npos ? std::string() : get_base_name(translated->second) + name.substr(tilde);
        DEBUG_PRINTF("new_node_name = %s", candidate.c_str());
        if (const auto found = m_old_postfit_name_to_id.find(candidate);
            found != m_old_postfit_name_to_id.end() && found->second != -1)
            old_id = found->second;
    }
    // The own name is tried only when the translation gave nothing, so a translated name has
    // precedence over an equal one.
    if (old_id == -1) {
        if (const auto found = m_old_postfit_name_to_id.find(name);
            found != m_old_postfit_name_to_id.end() && found->second != -1)
            old_id = found->second;
    }
    if (old_id == -1)
        return false;

    const auto located = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(old_id));
    // A name that is found must have a recorded location; an id without one stops here.
    INTERNAL_ASSERT_TEXT(located != m_old_postfit_locations_by_id.end(),
                         "m_old_postfit_locations_by_id.exists(old_atom_id)");
    const std::uint32_t gid = located->second;
    const auto typed = m_old_postfit_basic_types.find(static_cast<std::uint32_t>(old_id));
    const int old_type = typed == m_old_postfit_basic_types.end() ? -1 : typed->second;
    // No conversion is allowed for at this point, unlike in build_mapping: the types must be
    // equal, a RAM against a LUT-RAM included. After a refusal the atom has no entry and can still
    // be matched by votes.
    if (atom->get_basic_type() != old_type) {
        DEBUG_PRINTF("something very wrong here!, after lutram conversion, node %s still has diff types (old = %d, "
                     "new = %d)",
                     name.c_str(), old_type, atom->get_basic_type());
        return false;
    }
    const std::uint32_t current = atom->get_location_index();
    // A location that the atom already has in this compile takes precedence. If the old location
    // is 120, an atom at 95 is refused, while one at 120 or without a location accepts it.
    if (current != k_no_location && current != gid) {
        int x = 0, y = 0, z = 0, current_x = 0, current_y = 0, current_z = 0;
        get_gid_location(gid, &x, &y, &z);
        get_gid_location(current, &current_x, &current_y, &current_z);
        DEBUG_PRINTF("didn't apply constraint to %s because old_postfit_loc = %d (%d,%d,%d) , curr location index = "
                     "%d (%d,%d,%d)",
                     name.c_str(), static_cast<int>(gid), x, y, z, static_cast<int>(current), current_x, current_y,
                     current_z);
        return false;
    }
    if (m_verbose_debug_msg) {
        int x = 0, y = 0, z = 0;
        get_gid_location(gid, &x, &y, &z);
        DEBUG_PRINTF("setting location of %s to %d (%d, %d, %d)", name.c_str(), static_cast<int>(gid), x, y, z);
    }
    m_reused_constraints[static_cast<std::uint32_t>(atom->get_id())] = gid;
    // Recorded so that the old name leads to the atom that has taken its place.
    m_old_to_new_name_translation[get_old_name(old_id)] = name;
    return true;
}

void FITCC_PREFIT_DIFF::update_and_print_unused_constraints(bool remap_only)
{
    // Works in stages that build on each other: match late atoms by name, match the rest by votes,
    // check the clock controls against the design, and count what is left over. With remap_only
    // set, only the first stage runs.
    const GEN_PROFILER profiler("FITCC", "update_and_print_unused_constraints");
    const CDB_ATOM_NETLIST* netlist = get_current_netlist();
    const auto is_unmapped_late_atom = [this](const CDB_ATOM_NODE* atom) {
        // An atom is late when its id is above m_max_node_id. The test on m_reused_constraints is
        // made afresh at each call, so an atom matched by name drops out of the vote pass by
        // itself.
        return static_cast<std::uint32_t>(atom->get_id()) > m_max_node_id && is_late_atom_kind(atom) &&
               !m_reused_constraints.contains(static_cast<std::uint32_t>(atom->get_id()));
    };

    int num_added = 0;
    // Names go first because the votes need neighbours with reused locations: each match made here
    // can make a later vote possible.
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (is_unmapped_late_atom(atom) && try_remap_late_atom_by_name(atom))
            ++num_added;
    }
    DEBUG_PRINTF("Added %d constraints to the reusable constraints map, with %d errors", num_added, 0);
    if (remap_only)
        return;

    // Collected after the matching by name, so that the votes cannot give away a location just
    // taken. Entries with k_no_location occupy nothing and are left out.
    std::set<std::uint32_t> used_locations;
    for (const auto& [id, gid] : m_reused_constraints) {
        if (gid != k_no_location)
            used_locations.insert(gid);
    }
    // A match made in this loop is entered at once and counts as a locked neighbour for the atoms
    // that follow, so the order of the nodes can influence which of them are matched.
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!is_unmapped_late_atom(atom))
            continue;
        const std::string name = name_of(atom);
        // This is the id of an old atom, to be turned into a location below.
        const std::uint32_t old_id = match_hard_to_match_node(atom, netlist, used_locations);
        if (old_id != k_no_location) {
            const auto located = m_old_postfit_locations_by_id.find(old_id);
            const std::uint32_t final_loc =
                located == m_old_postfit_locations_by_id.end() ? k_no_location : located->second;
            INTERNAL_ASSERT_TEXT(final_loc != k_no_location, "final_loc != DEV_ILLEGAL_GLOBAL_ID");
            DEBUG_PRINTF("finally found a location!  took forever to match %s to %d", name.c_str(),
                         static_cast<int>(final_loc));
            m_reused_constraints[static_cast<std::uint32_t>(atom->get_id())] = final_loc;
            INTERNAL_ASSERT_TEXT(!used_locations.contains(final_loc), "!used_locations.exists(final_loc)");
            // Keeps the next atoms in this loop from being matched to the same location.
            used_locations.insert(final_loc);
            m_old_to_new_name_translation[get_old_name(static_cast<int>(old_id))] = name;
            continue;
        }
        DEBUG_PRINTF("really cannot find node name %s type %d", name.c_str(), atom->get_basic_type());
        // For most kinds a failed match has no further effect. A clock buffer without an old
        // counterpart also affects the atoms that it feeds, whose old locations were chosen under
        // other clocking.
        if (atom->get_basic_type() == CDB_KIND_CLKBUF) {
            DEBUG_PRINTF("invalidating constraints fo all outputs of clkbuf %s because it has changed since previous "
                         "compile (promoted)",
                         name.c_str());
            invalidate_fanout_locations_of_changed_clock(atom);
            // The explicit entry marks the clock buffer as decided, without a location to reuse.
            m_reused_constraints[static_cast<std::uint32_t>(atom->get_id())] = k_no_location;
        }
    }

    // A reused clock-control location that the design refuses now frees the LABs of its fan-outs.
    INTERNAL_ASSERT_TEXT(m_env && m_env->get_design(), "fitcc_design != NULL");
    const FITCC_DESIGN* design = m_env->get_design();
    // Built anew and not taken from used_locations, because m_reused_constraints has changed since
    // that set was first filled and refused clock controls must not be counted as kept.
    std::set<std::uint32_t> kept_locations;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!has_valid_constraint(atom))
            continue;
        const std::uint32_t gid = m_reused_constraints.at(static_cast<std::uint32_t>(atom->get_id()));
        // Only clock buffers are put to the design; other atoms keep their reused locations
        // without a question here.
        if (atom->get_basic_type() == CDB_KIND_CLKBUF) {
            int x = 0, y = 0, z = 0;
            get_gid_location(gid, &x, &y, &z);
            const FMAIN_LOCATION_CONSTRAINT constraint(FMAIN_LOCKED_CONSTRAINT(x, y, z),
                                                       CONSTRAINT_SOURCE_PREVIOUS_FIT);
            if (!design->may_add_atom_location_constraint(atom->get_id(), &constraint,
                                                          CONSTRAINT_SOURCE_PREVIOUS_FIT)) {
                DEBUG_PRINTF("node %s ID %d cannot be put where it's supposed to be!! (%d,%d,%d)",
                             name_of(atom).c_str(), atom->get_id(), x, y, z);
                invalidate_fanout_locations_of_changed_clock(atom);
                // The refused location is not added to kept_locations, so the old clock control
                // that held it counts as unused below unless another atom keeps that location.
                continue;
            }
        }
        kept_locations.insert(gid);
    }

    int num_unused = 0;
    // The old names are walked, and one counts as unused when its old location is not among the
    // kept ones, whatever the name of the atom that now holds that location.
    for (const auto& [old_name, old_id] : m_old_postfit_name_to_id) {
        const auto located = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(old_id));
        if (located == m_old_postfit_locations_by_id.end() || kept_locations.contains(located->second))
            continue;
        if (!m_verbose_debug_msg || split_name_at_suffix(old_name, "feeder")) {
            ++num_unused;
        } else if (!split_name_at_suffix(old_name, "DUPLICATE")) {
            const auto typed = m_old_postfit_basic_types.find(static_cast<std::uint32_t>(old_id));
            DEBUG_PRINTF("Location info for old node %s is unused, type %d, loc %d", old_name.c_str(),
                         typed == m_old_postfit_basic_types.end() ? -1 : typed->second,
                         static_cast<int>(located->second));
            ++num_unused;
        }
    }
    DEBUG_PRINTF("Found %d unused constraints from previous compile", num_unused);
}

void FITCC_PREFIT_DIFF::apply_delay_chain_assignments() const
{
    // Copies the delay chain settings of the previous fit to input and bidirectional pads. The old
    // settings are found by the pad's name, and only pads with a valid reused location take part.
    DEBUG_PRINTF("m_old_postfit_delay_chain_info.size = %d", static_cast<int>(m_old_postfit_delay_chain_info.size()));
    CGA_INTERFACE* parameters = cga_current_interface();
    const auto read_settings = [parameters](const CDB_ATOM_NODE* atom) {
        int values[4];
        for (int i = 0; i < 4; ++i) {
            std::uint32_t value = 0;
            // -1 in the debug output marks a setting that could not be read, which distinguishes
            // it from a setting of 0.
            values[i] =
                parameters->get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(k_delay_chain_parameters[i]), &value)
                    ? static_cast<int>(value)
                    : -1;
        }
        // A plain array cannot be returned from a function, so the values are copied into a
        // std::array.
        return std::to_array(values);
    };
    for (CDB_ATOM_NODE* atom : get_current_netlist()->nodes()) {
        if (atom->get_basic_type() != CDB_KIND_IO_PAD || !(atom->is_input() || atom->is_bidir()) ||
            !has_valid_constraint(atom))
            continue;
        const std::string name = name_of(atom);
        const auto found = m_old_postfit_delay_chain_info.find(name);
        if (found == m_old_postfit_delay_chain_info.end()) {
            DEBUG_PRINTF("cannot find node %s in delay chain info", name.c_str());
            continue;
        }
        if (m_verbose_debug_msg) {
            const auto values = read_settings(atom);
            DEBUG_PRINTF("current node settings: %s %d %d %d %d", name.c_str(), values[0], values[1], values[2],
                         values[3]);
        }
        // A setting that this compile made already stands; one left at 0 takes the previous fit's.
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t stored = found->second.settings[i];
            const auto parameter = static_cast<CGA_UINT_DATA_ENUM>(k_delay_chain_parameters[i]);
            std::uint32_t current = 0;
            // With 5 stored, a current 0 becomes 5 and a current 3 stays. A setting that was not
            // read from the old netlist, or cannot be read now, is left alone.
            if (stored != k_unread_delay_setting && parameters->get_uint_data(atom, parameter, &current) &&
                current == 0)
                parameters->set_uint_data(atom, parameter, stored);
        }
        if (m_verbose_debug_msg) {
            // The values are read again and not echoed, so the message shows what the atom holds
            // after the writes.
            const auto values = read_settings(atom);
            DEBUG_PRINTF("new node settings: %s %d %d %d %d", name.c_str(), values[0], values[1], values[2], values[3]);
        }
    }
    DEBUG_PRINTF("done delay chain assignments");
}
