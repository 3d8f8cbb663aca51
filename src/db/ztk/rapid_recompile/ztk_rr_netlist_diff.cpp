// Stage 1: which atoms of the current post-map netlist differ from the previous one, by name.
#include "db/ztk/rapid_recompile/ztk_rr_compare_atoms.h"
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_force_recompile.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_id_map.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_option.h"
#include "platform/project/idu_partition.h"

namespace {

// The atoms of one netlist by name id, ports apart; the first atom of a name stays.
struct NAME_MAPS {
    // Keyed by name id, so maps of two netlists can be compared only when both use the same
    // numbering, which update_name_ids() brings about.
    ZTK_RR_NAME_TO_NODE_MAP ports;
    ZTK_RR_NAME_TO_NODE_MAP nodes;
    unsigned num_ports = 0;
    unsigned num_others = 0;

    unsigned total() const { return num_ports + num_others; }
    ZTK_RR_NAME_TO_NODE_MAP& of_kind(const CDB_ATOM_NODE* atom) { return atom->is_port() ? ports : nodes; }
    void enter(CDB_ATOM_NODE* atom)
    {
        // A repeated name leaves the map as it is but still raises the count, so the totals are
        // numbers of atoms, not of distinct names.
        of_kind(atom).try_emplace(atom->get_instance_name_id(), atom);
        ++(atom->is_port() ? num_ports : num_others);
    }
};

// An atom that differs in both connections and parameters raises both of those counters but
// changed only once, so the two may add up to more than changed. The flagged count is added plus
// changed.
struct DIFF_COUNTS {
    unsigned added = 0;
    unsigned changed = 0;
    unsigned iterm_connections = 0;
    unsigned parameter_settings = 0;
    unsigned matched = 0;
    unsigned flagged = 0;
    unsigned hints_discarded = 0;
};

void print_summary(const DIFF_COUNTS& counts, unsigned removed, const NAME_MAPS& ref, const NAME_MAPS& mod)
{
    // Each line pairs a format with its figure; a null format stands for a separator.
    const std::pair<const char*, unsigned> lines[] = {
        {"RR: Added nodes:          %10u", counts.added},
        {"RR: Changed nodes:        %10u", counts.changed},
        {"RR:   Iterm connections:  %10u", counts.iterm_connections},
        {"RR:   Parameter settings: %10u", counts.parameter_settings},
        {"RR: Removed nodes:        %10u", removed},
        {"RR: Matched nodes:        %10u", counts.matched},
        {nullptr, 0},
        {"RR: Ref netlist nodes:    %10u", ref.total()},
        {"RR:   Ports:              %10u", ref.num_ports},
        {"RR:   Other:              %10u", ref.num_others},
        {"RR: Mod netlist nodes:    %10u", mod.total()},
        {"RR:   Ports:              %10u", mod.num_ports},
        {"RR:   Other:              %10u", mod.num_others},
    };
    ztk_debug_print("RR: flag_changed_nodes summary");
    ztk_debug_print("RR: --------------------------------");
    for (const auto& [format, value] : lines) {
        if (!format)
            ztk_debug_print("RR: --------------------------------");
        else
            ztk_debug_print(format, value);
    }
    ztk_debug_print("RR: ================================");
    ztk_debug_print("RR: Hints discarded:      %10u", counts.hints_discarded);
}

} // namespace

// Merges the names of the other database into the tree of the previous fit, then renumbers the
// other netlist with the resulting map. Afterwards an equal id means an equal name in both, on
// which the comparison by name id rests.
bool ZTK_RR_UTILITY_IMPL::update_name_ids(ZTK_RR_DATABASE* pfit, ZTK_RR_DATABASE* other)
{
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "pfit");
    INTERNAL_ASSERT_TEXT(other != nullptr, "cmap");
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "hdb_name_mgr");
    const HDB_NAME_ID_MAP& old_to_new = merge_names(pfit->get_cap(), *other);
    const bool is_renumbered = ZTK_DB_UTIL::remap_netlist_name_ids(other->get_netlist(), &old_to_new);
    INTERNAL_ASSERT_TEXT(is_renumbered, "update_name_ids_ok");
    return is_renumbered;
}

// A merge that left the last fit's tree as it was read changed nothing in it. Both syntheses' trees are merged into
// that tree in turn, and where no name changed between them they hold the same names: the second merge would then
// change nothing either and give the same ids, so the first one's stand for it.
const HDB_NAME_ID_MAP& ZTK_RR_UTILITY_IMPL::merge_names(HDB_CMP_ACTION_PT_INSTANCE* into, const ZTK_RR_DATABASE& from)
{
    // The result is a reference into this member, so it holds good only until the next merge
    // overwrites the record.
    NAME_MERGE& last = m_last_name_merge;
    // The earlier merge is reused only if it changed nothing, went into the same tree, that tree
    // is still unchanged, and both sources hold the same names. The last test reads through
    // last.from, so the database merged before must still exist then.
    if (last.has_changed_nothing && last.into == into && into->get_unchanged_file() &&
        from.get_cap()->holds_same_names_as(*last.from->get_cap(), from.get_name_tree_file(),
                                            last.from->get_name_tree_file())) {
        ztk_debug_print("RR: the names of the tree merged last stand for those of the next");
        return last.old_to_new;
    }
    // Starting from a new record keeps ids of the previous merge out of old_to_new.
    last = NAME_MERGE{into, &from};
    HDB_NAME_MGR::zic_merge_child_cap({into->get_rooted_at()}, from.get_cap(), &last.old_to_new,
                                      m_partition->get_name());
    // Noted after the merge, because only then does the tree tell whether it is still as it was
    // read from its file.
    last.has_changed_nothing = into->get_unchanged_file().has_value();
    return last.old_to_new;
}

// Enters the reference atoms by name, then looks up each current atom there and sorts it into
// added, changed or matched. The result is the number of differences: removed, flagged and forced
// atoms together, with 0 meaning that nothing has to be recompiled on account of this comparison.
unsigned ZTK_RR_UTILITY_IMPL::flag_changed_nodes(ZTK_RR_DATABASE* ref_db, ZTK_RR_DATABASE* mod_db)
{
    INTERNAL_ASSERT_TEXT(ref_db != nullptr, "ref_db");
    INTERNAL_ASSERT_TEXT(mod_db != nullptr, "mod_db");
    ZTK_RR_COMPARE_ATOMS comparator;
    const bool debug = cfg_is_on("rr_diff_debug", true);
    const bool keeps_all_hints = cfg_is_on("rr_keep_all_hints", true);

    CDB_ATOM_NETLIST* mod_netlist = mod_db->get_netlist();
    INTERNAL_ASSERT_TEXT(mod_netlist != nullptr, "mod_netlist");
    mod_netlist->clear_all_flags(ZTK_RR_CHANGED_MARK);
    CDB_ATOM_NETLIST* ref_netlist = ref_db->get_netlist();
    INTERNAL_ASSERT_TEXT(ref_netlist != nullptr, "ref_netlist");

    NAME_MAPS ref;
    // This walk must be complete before the next begins, since comparing the inputs of one atom
    // needs the maps of all reference atoms.
    for (CDB_ATOM_NODE* atom : ref_netlist->nodes()) {
        ref.enter(atom);
        atom->clear_flags(ZTK_RR_CHANGED_MARK);
    }

    NAME_MAPS mod;
    DIFF_COUNTS counts;
    // Set, mark and counters change together here, which keeps the flagged count in step with the
    // marks.
    const auto mark = [&](CDB_ATOM_NODE* atom, ZTK_RR_NODE_SET* set, unsigned* counter) {
        set->insert(atom);
        atom->set_flags(ZTK_RR_CHANGED_MARK);
        ++*counter;
        ++counts.flagged;
    };
    for (CDB_ATOM_NODE* atom : mod_netlist->nodes()) {
        mod.enter(atom);
        // Looked up among atoms of the same kind only. A name that was a port and now belongs to
        // logic is therefore an added atom, and the old port a removed one.
        const ZTK_RR_NAME_TO_NODE_MAP& ref_of_kind = ref.of_kind(atom);
        CDB_ATOM_NODE* const* found = ref_of_kind.find(atom->get_instance_name_id());
        if (!found) {
            if (debug)
                ztk_debug_print("RR: node %s was added since last compile - type %d", atom->get_string_hpath().c_str(),
                                atom->get_atom_type());
            mark(atom, &m_added_nodes, &counts.added);
            continue;
        }
        const CDB_ATOM_NODE* ref_atom = *found;
        INTERNAL_ASSERT_TEXT(ref_atom != nullptr, "ref_node");
        // Both comparisons are made even when the first fails, so that the summary shows each
        // cause.
        const bool are_connected_alike = are_atoms_iterms_connected_similarly(ref_atom, atom, &ref.nodes, &ref.ports);
        if (!are_connected_alike) {
            ++counts.iterm_connections;
            if (debug)
                ztk_debug_print("RR: node %s was changed since last compile types (%d/%d) -- "
                                "are_atoms_iterms_connected_similarly() failed",
                                atom->get_string_hpath().c_str(), ref_atom->get_atom_type(), atom->get_atom_type());
        }
        const bool are_configured_alike = comparator.are_atoms_parameters_equivalent(ref_atom, atom);
        if (!are_configured_alike) {
            ++counts.parameter_settings;
            if (debug)
                ztk_debug_print("RR: node %s was changed since last compile - types (%d/%d) -- "
                                "are_atoms_parameters_equivalent() failed",
                                atom->get_string_hpath().c_str(), ref_atom->get_atom_type(), atom->get_atom_type());
        }
        // A register or logic cell that differs only in its settings still belongs where it was.
        const bool loses_hint = ref_atom->get_atom_type() != atom->get_atom_type() || !are_connected_alike ||
                                (!are_configured_alike && !atom->is_lcell_comb() && !atom->is_ff());
        // Another type or other connections cost any atom its hint. Other settings alone cost it
        // only to atoms that are neither logic cells nor registers: a RAM with a changed parameter
        // loses its hint, a logic cell keeps it. With rr_keep_all_hints on, nothing is dropped.
        if (!keeps_all_hints && loses_hint) {
            m_name_to_gid_map.erase(atom->get_instance_name_id());
            // Counts the atoms whose hint was to go, whether or not the map had an entry for them.
            ++counts.hints_discarded;
        }
        if (are_connected_alike && are_configured_alike)
            ++counts.matched;
        else
            mark(atom, &m_changed_nodes, &counts.changed);
    }

    // Guards the unsigned subtraction below, which would otherwise wrap round to a huge number.
    INTERNAL_ASSERT_TEXT(ref.total() + counts.added >= mod.total(), "ref_nodes + added >= mod_nodes");
    // Each current atom is either added or has a partner in the reference, so the rest of the
    // reference was removed. With 100 reference atoms, 5 added and 98 current ones, 100 + 5 - 98 =
    // 7 are gone.
    const unsigned removed = ref.total() + counts.added - mod.total();
    if (debug && removed > 0)
        for (const CDB_ATOM_NODE* atom : ref_netlist->nodes())
            if (!mod.of_kind(atom).find(atom->get_instance_name_id()))
                ztk_debug_print("RR: node %s was removed since last compile - type %d",
                                atom->get_string_hpath().c_str(), atom->get_atom_type());
    print_summary(counts, removed, ref, mod);

    // Comes after the summary, whose figures therefore leave out the forced atoms.
    const int forced = apply_force_recompile_assignment(mod_db, false);
    // This figure includes the added atoms; ZTK_RR_REPORT::add_row() subtracts it from the node
    // count to get the matched nodes. With 3 added, 4 changed, 2 forced and 1 removed, 9 is stored
    // here and 10 returned.
    m_int_data[ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES] = static_cast<int>(counts.flagged) + forced;
    m_int_data[ZTK_RR_UTILITY::RR_NUM_ADDED_NODES] = static_cast<int>(counts.added);
    m_int_data[ZTK_RR_UTILITY::RR_NUM_REMOVED_NODES] = static_cast<int>(removed);
    return removed + counts.flagged + static_cast<unsigned>(forced);
}

// An option that is not set and one set to an empty text give the same empty result.
std::string ZTK_RR_UTILITY_IMPL::get_parent_cap_string_option(int option) const
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    INTERNAL_ASSERT_TEXT(m_parent_cap_inst != nullptr, "m_parent_cap_inst");
    // Has to live until the value has been read, hence a named local and not a temporary.
    const HDB_CAP_INST_SCOPE scope(m_parent_cap_inst);
    const HDB_STRING_OPTION* value =
        HDB_STRING_OPTION::get_string_option(m_parent_cap_inst, static_cast<ACF_VARIABLE_TYPE_ENUM>(option));
    return value ? value->get_value() : std::string();
}

// The flag selects what is invalidated: placements when true, nodes when false, as
// flag_changed_nodes() asks. Without an assignment nothing is touched and the count is 0.
int ZTK_RR_UTILITY_IMPL::apply_force_recompile_assignment(ZTK_RR_DATABASE* db, bool placement)
{
    const std::string value = get_parent_cap_string_option(ACF_FORCE_RECOMPILE);
    if (value.empty()) {
        ztk_debug_print("RR: No FORCE_RECOMPILE assignment detected.");
        return 0;
    }
    // Both kinds are run through the common base, so the assignment's text is handed over and the
    // count reported in one place.
    std::unique_ptr<ZTK_RR_FORCE_RECOMPILE> invalidator;
    if (placement)
        invalidator = std::make_unique<ZTK_RR_PLACEMENT_INVALIDATOR>(m_partition, db->get_netlist());
    else
        invalidator = std::make_unique<ZTK_RR_NODE_INVALIDATOR>(m_partition, db->get_netlist());
    const int count = invalidator->invalidate_based_on_assignment(value);
    ztk_rr_debug_and_file_print(m_cloud_file, "RR: invalidated %d nodes in partition %s (%s)", count,
                                m_partition->get_name().c_str(), value.c_str());
    return count;
}
