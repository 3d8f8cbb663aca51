// The last step of stitching: the atoms of the current netlist that the result needs move into the previous fit,
// which thereby becomes the hybrid netlist.
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_ordered_set.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_types.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"

#include <unordered_set>

namespace {

// Suffix handed to create_synthesized_name() when a moved atom must give up its name.
constexpr const char* k_created_suffix = "rr_created";
constexpr const char* k_duplicate_oterm_suffix = "rrdup";
// Printed in the log for assignments of types that have no logical id to show.
constexpr int k_no_logical_id = -1;

// The names that the previous fit uses, apart for ports and for the rest, of atoms and of their outputs. Only asked
// whether they hold a name, in flat tables rather than a block of the heap for each of the fit's names.
struct PFIT_NAMES {
    using NAMES = ZTK_RR_ORDERED_SET<const HDB_INSTANCE_NAME*>;
    NAMES nodes;
    NAMES ports;
    NAMES node_oterms;
    NAMES port_oterms;

    // Only makes room. The sets stay empty until merge_cmap_nodes_into_pfit() walks the fit and
    // fills them, so clashes() means nothing before that walk is over.
    explicit PFIT_NAMES(const CDB_ATOM_NETLIST& pfit)
    {
        const auto atoms = static_cast<std::size_t>(pfit.size());
        nodes.reserve(atoms);
        node_oterms.reserve(atoms);
    }

    // Names are compared as pointers, so two names clash when they are the same name object. A
    // port is held only against ports and other atoms only against other atoms. One clashing
    // output is enough, even where the atom's own name is free.
    bool clashes(const CDB_ATOM_NODE* atom) const
    {
        const NAMES& names = atom->is_port() ? ports : nodes;
        const NAMES& oterm_names = atom->is_port() ? port_oterms : node_oterms;
        if (names.contains(atom->get_instance_name()))
            return true;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            if (oterm_names.contains(oterm->get_instance_name()))
                return true;
        return false;
    }
};

// Both flags must be set. An option without an assignment gives null here and counts as not
// created by the fitter.
bool is_fitter_created(const HDB_ASSIGNMENT* assignment)
{
    return assignment && assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER) &&
           assignment->test_flag(HDB_ASSIGNMENT::FROM_FITTER);
}

} // namespace

// A moved atom whose name the fit uses already gets names of its own; answers how many it got.
int ZTK_RR_UTILITY_IMPL::rename_duplicate(CDB_ATOM_NODE* atom) const
{
    // Kept because the loop below needs it to recognise outputs that share the atom's name after
    // the atom itself has been renamed.
    HDB_INSTANCE_NAME* old_name = atom->get_instance_name();
    HDB_INSTANCE_NAME* new_name = old_name->create_synthesized_name(k_created_suffix);
    INTERNAL_ASSERT_TEXT(new_name != nullptr, "dup_iname");
    atom->set_instance_name(new_name);
    int names = 1;
    for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
        HDB_INSTANCE_NAME* oterm_name = oterm->get_instance_name();
        INTERNAL_ASSERT_TEXT(oterm_name != nullptr, "oiname");
        // An output that bore the atom's own name follows it to the new one and is not counted
        // again. An atom with three outputs, one of them under its own name, thus gets 1 + 2 = 3
        // names.
        if (oterm_name == old_name) {
            oterm->set_instance_name(new_name);
            continue;
        }
        // The other outputs are all renamed, whether or not their own name clashed.
        HDB_INSTANCE_NAME* duplicate = oterm_name->create_synthesized_name(k_duplicate_oterm_suffix);
        INTERNAL_ASSERT_TEXT(duplicate != nullptr, "dup_oiname");
        oterm->set_instance_name(duplicate);
        ++names;
    }
    return names;
}

// Works through nodes_to_merge as a stack: each atom taken off moves into the fit and pushes the
// sources of its inputs that the fit still lacks, so the caller's list is empty on return. The
// caller may pass null for post_map_node_names, but not for the other pointers.
void ZTK_RR_UTILITY_IMPL::merge_cmap_nodes_into_pfit(CDB_CHIP_DB_ENTRY* pfit_chip, CDB_ATOM_NETLIST* pfit,
                                                     CDB_ATOM_NETLIST* cmap,
                                                     std::vector<CDB_ATOM_NODE*>* nodes_to_merge, MERGE_STATS* stats,
                                                     std::vector<HDB_INSTANCE_NAME*>* post_map_node_names) const
{
    INTERNAL_ASSERT_TEXT(pfit_chip != nullptr, "prev_chip");
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "prev_netlist");
    INTERNAL_ASSERT_TEXT(stats != nullptr, "merged_nodes_stats");
    PFIT_NAMES names(*pfit);
    ZTK_RR_ORDERED_SET<const CDB_ATOM_NODE*> pfit_atoms;
    // Counts the fit's atoms and the atoms asked for; the sources found on the way may still make
    // the set grow.
    pfit_atoms.reserve(static_cast<std::size_t>(pfit->size()) + nodes_to_merge->size());
    CDB_ATOM_HIERARCHY* hierarchy = nullptr;
    int largest_id = 0;
    for (const CDB_ATOM_NODE* node : pfit->nodes()) {
        // The set is empty only at the first atom, so the hierarchy comes from that one and is
        // given to each moved atom below. A fit without atoms leaves it null.
        if (pfit_atoms.empty())
            hierarchy = node->get_hierarchy();
        largest_id = std::max(largest_id, node->get_id());
        (node->is_port() ? names.ports : names.nodes).insert(node->get_instance_name());
        for (const CDB_ATOM_OTERM* oterm : node->oterms())
            (node->is_port() ? names.port_oterms : names.node_oterms).insert(oterm->get_instance_name());
        pfit_atoms.insert(node);
    }
    // Ids of the two netlists may coincide, so moved atoms are numbered above the fit's largest:
    // with 41 as the largest, numbering resumes at 42. This must come before the first reset_id().
    CDB_ATOM_NODE::reset_next_id(largest_id + 1);
    CDB_ATOM_NODE::set_netlist(pfit);
    // Marks left from earlier work would otherwise make delete_flagged_nodes() at the end take
    // atoms that were not moved.
    cmap->clear_all_flags(CDB_NODE_FLAG_DELETE);

    while (!nodes_to_merge->empty()) {
        CDB_ATOM_NODE* node = nodes_to_merge->back();
        nodes_to_merge->pop_back();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // The insertion is test and record in one: an atom queued twice, or reached again through
        // a loop in the logic, is passed over the second time, which is also what ends the walk.
        if (!pfit_atoms.insert(node))
            continue;
        const int old_id = node->get_id();
        node->reset_id();
        node->set_flags(CDB_NODE_FLAG_DELETE);
        node->set_chip_entry(pfit_chip);
        node->set_hierarchy(hierarchy);
        // Recorded before rename_duplicate() can change it, so the list holds the name that the
        // atom had in the current netlist, to which earlier assignments are attached.
        if (!node->is_port() && post_map_node_names)
            post_map_node_names->push_back(node->get_instance_name());
        INTERNAL_ASSERT_TEXT(node->get_instance_name() != nullptr, "iname");
        if (has_flag(ZTK_RR_FLAG_DEBUG))
            ztk_debug_print("Node (id %d -> %d) from current-map netlist merged into previous-fit netlist (%s)", old_id,
                            node->get_id(), node->get_string_hpath().c_str());

        if (names.clashes(node)) {
            // Only a clash with the fit's logic counts; a port may take a new name without being a duplicate.
            if (names.nodes.contains(node->get_instance_name())) {
                // An atom renamed only because of an output's name is not counted. Registers and
                // logic cells have their own counters; other kinds show up in the total alone.
                ++stats->duplicates;
                if (node->is_ff())
                    ++stats->legal_duplicates;
                else if (node->is_lcell_comb())
                    ++stats->lcell_comb_duplicates;
            }
            const int created = rename_duplicate(node);
            ztk_debug_print("RR DUPLICATES: Created %d new names for %d %d %s type = %d", created, old_id,
                            node->get_id(), node->get_string_hpath().c_str(), node->get_atom_type());
        }
        pfit->add_node(node);
        if (has_flag(ZTK_RR_FLAG_CLOUD_EXPANSION_DEBUG))
            ztk_debug_print("cloud_expansion_debug: node %s is not preserved", node->get_string_hpath().c_str());
        ++stats->merged;

        // Inputs without a source are passed over. A source that is already in the fit, or for
        // which a valid FIB exists in the hybrid netlist, ends the walk in that direction; without
        // this stop the whole logic behind a changed atom would move too.
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source())
                continue;
            CDB_ATOM_NODE* source = iterm->get_source_node();
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
            if (!pfit_atoms.contains(source) &&
                !m_fib_manager->is_valid_fib(source, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST))
                nodes_to_merge->push_back(source);
        }
    }
    if (stats->duplicates != 0)
        ztk_debug_print("RR DUPLICATES: Total number of duplicate nodes = %d, Total number of legal duplicate nodes = "
                        "%d, Total number of lcell_comb duplicates = %d",
                        static_cast<int>(stats->duplicates), static_cast<int>(stats->legal_duplicates),
                        static_cast<int>(stats->lcell_comb_duplicates));
    // Done only after the walk, when no more sources have to be reached through the current
    // netlist.
    cmap->delete_flagged_nodes();
    // The moved atoms brought their mark along; left set, it would expose them to the next
    // deletion of flagged atoms in the fit.
    pfit->clear_all_flags(CDB_NODE_FLAG_DELETE);
}

// What an earlier fit attached to the names of the moved atoms must not constrain the new logic.
void ZTK_RR_UTILITY_IMPL::delete_fitter_created_assignments(const std::vector<HDB_INSTANCE_NAME*>* names) const
{
    INTERNAL_ASSERT_TEXT(names != nullptr, "post_map_node_names");
    // Collected first and destroyed in a second pass, so that no option list is walked while its
    // assignments disappear.
    std::vector<const HDB_ASSIGNMENT*> doomed;
    std::unordered_set<const HDB_ASSIGNMENT*> seen;
    for (const HDB_INSTANCE_NAME* name : *names) {
        INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
        for (const HDB_OPTION* option : name->get_options()) {
            const HDB_ASSIGNMENT* assignment = option->get_assignment();
            if (!is_fitter_created(assignment))
                continue;
            const int logical_id =
                assignment->get_acf_type() == ACF_TRANSCEIVER_GROUP ? option->get_int_value() : k_no_logical_id;
            ztk_debug_print("Deleting assignment type = %d, with logical_id = %d for %s", assignment->get_acf_type(),
                            logical_id, name->get_short_hpath().c_str());
            // Several options or names may lead to one assignment, which must be destroyed only
            // once. The set answers whether it was met, while the vector keeps the order in which
            // they came.
            if (seen.insert(assignment).second)
                doomed.push_back(assignment);
        }
    }
    int count = 0;
    for (const HDB_ASSIGNMENT* assignment : doomed) {
        INTERNAL_ASSERT_TEXT(assignment != nullptr, "asgn");
        HDB_SECTION* section = assignment->get_section();
        INTERNAL_ASSERT_TEXT(section != nullptr, "section");
        section->destroy_assignment(assignment);
        ++count;
    }
    ztk_debug_print("delete_fitter_created_assignments removed %d assignments", count);
}
