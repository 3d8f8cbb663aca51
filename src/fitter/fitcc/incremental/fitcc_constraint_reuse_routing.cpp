// Constraint reuse beyond placements: the routing of atoms that keep their site, the atoms that the previous fit
// created, and how much was preserved, for the incremental-compilation report.
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "fitter/fitcc/netlist_edits/fitcc_post_fit_directives.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_post_fit_netlist_adjust.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <map>

namespace {

// The netlist adjustment's mode that carries out every cached directive.
constexpr int k_execute_all_directives = 2;
// The last characters of the database name, which the routing constraints' name leaves out.
constexpr std::size_t k_database_suffix_length = 4;

using DIRECTIVES = FITCC_POST_FIT_DIRECTIVES_CACHE;

// The name under which the previous compile stored the routing constraints of its reuse partitions.
std::string previous_reuse_rcf_name(const FITCC_ENV* env)
{
    std::string name =
        gen_generate_pdb_filename(env->get_cmp()->get_output_base_name(), DBM_TYPE_FITTER_POST_FIT_COMPARISON);
    // A name of 20 characters keeps its first 16. One of 4 or fewer becomes empty, because the
    // unsigned subtraction would otherwise wrap round to a huge length.
    name.resize(name.size() > k_database_suffix_length ? name.size() - k_database_suffix_length : 0);
    return name;
}

// The cache belongs to the environment and the adjustment carries out everything in it. A
// directive left over from elsewhere would therefore be executed and recorded together with those
// cached here.
void require_no_unprocessed_directives(const DIRECTIVES* directives_cache)
{
    INTERNAL_ASSERT(!directives_cache->has_unprocessed_directives());
}

} // namespace

// ---- Routing constraints

void FITCC_CONSTRAINT_REUSE_MANAGER::add_routing_constraints()
{
    GEN_PROFILER profile("FITCC", "FITCC_CONSTRAINT_REUSE_MANAGER::add_routing_constraints");
    const bool debug_filter = cfg_is_on("iwap_debug_rcf_filter");
    // Nothing is loaded when the routing-element netlist already has nodes, or when no partition
    // is marked for reuse.
    if (!has_constraint_reuse_data() || m_env->get_chip_db_entry()->get_re_netlist()->has_nodes() ||
        !has_incremental_reuse_partitions())
        return;

    FITCC_ZIC_RCF_FILTER filter;
    int num_nodes = 0;
    int num_reusable = 0;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        ++num_nodes;
        // Only atoms that still have their previous site pass their names to the filter. Sites
        // must therefore be withdrawn before this runs, or routing would be kept for an atom that
        // is going to move.
        if (get_reusable_location_of_node(atom) != DEV_ILLEGAL_GLOBAL_ID) {
            filter.add_node_names(atom, false);
            ++num_reusable;
        } else if (debug_filter) {
            DEBUG_PRINTF("Failed to preserve RCF for %d (%s)", atom->get_id(), atom->get_string_hpath().c_str());
        }
    }
    DEBUG_PRINTF("%d / %d nodes can utilize reusable routing constraints", num_reusable, num_nodes);
    // With no names to keep, the stored constraints are not even loaded.
    if (!filter.has_names())
        return;

    // Runs once, after the loop, because the connections depend on the complete set of names.
    filter.build_connections(m_env->get_atom_netlist());
    RCF_INTERFACE_WRAPPER* process_rcf = rcf_drl_get_rcf_wrapper_ptr();
    const std::string name = previous_reuse_rcf_name(m_env);
    // A database that does not exist and one that fails to load are treated alike: the message is
    // logged and the fit goes on without the earlier routing.
    RCF_INTERFACE_WRAPPER* loaded = RCF_DB_MANAGER::exists_pdb(name) ? RCF_DB_MANAGER::load_pdb(name) : nullptr;
    if (!loaded) {
        DEBUG_PRINTF("ERROR reading %s!", name.c_str());
        return;
    }
    loaded->prepare_after_load();
    DEBUG_PRINTF("Previous incr reuse RCF has %d constraints.", static_cast<int>(loaded->get_num_constraints()));
    // The stored constraints carry the names of the previous compile, so the translations must be
    // in the filter before it is applied. Otherwise the constraints of renamed nodes could not be
    // matched.
    add_translations_to_rcf_filter(&filter);
    loaded->apply_filter(nullptr, &filter);
    DEBUG_PRINTF("Previous incr reuse RCF has %d constraint(s) after filtering",
                 static_cast<int>(loaded->get_num_constraints()));
    // Ownership of the loaded wrapper depends on the branch. With no wrapper in force it becomes
    // the process-wide one and must stay alive; otherwise its contents are merged into the
    // existing wrapper and it is deleted here.
    if (!process_rcf) {
        rcf_drl_set_rcf_wrapper_ptr(loaded);
        m_env->get_netlist_reuse_utility()->re_to_rcf();
    } else {
        process_rcf->merge(loaded, nullptr);
        DEBUG_PRINTF("RCF after merging with incr reuse RCF has %d constraints.",
                     static_cast<int>(process_rcf->get_num_constraints()));
        // Only after the merge has read from it may the loaded wrapper go.
        rcf_drl_rcf_wrapper_delete(loaded);
    }
}

void FITCC_CONSTRAINT_REUSE_MANAGER::add_translations_to_rcf_filter(FITCC_ZIC_RCF_FILTER* filter) const
{
    if (!has_constraint_reuse_data())
        return;
    // Each pair leads from the name in the previous compile to the name in this one. An empty
    // table leaves the filter as it was.
    for (const auto& [old_name, new_name] : m_prefit_diff->get_old_to_new_name_translation())
        filter->add_translation(old_name, new_name);
}

// ---- Atoms that the previous fit created

void FITCC_CONSTRAINT_REUSE_MANAGER::add_fitter_created_nodes()
{
    // Works in a fixed order: cache directives for both kinds of atom, execute them together,
    // record the atoms they made, clear the cache, then repair the connections. It relies on the
    // reusable locations, so it has to follow the identification steps.
    GEN_PROFILER profile("FITCC", "FITCC_CONSTRAINT_REUSE_MANAGER::add_fitter_created_nodes");
    if (!has_constraint_reuse_data() || !m_fitter_created_nodes)
        return;
    DIRECTIVES* directives_cache = m_env->get_post_fit_directives_cache();
    INTERNAL_ASSERT(directives_cache != NULL);
    require_no_unprocessed_directives(directives_cache);
    FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE* netlist_adjust_iface = FMAIN_ENV::get_post_fit_netlist_adjust_interface();
    INTERNAL_ASSERT(netlist_adjust_iface != NULL);
    // Must precede cache_duplication_directives(), which looks up a duplicate record for each
    // atom.
    m_prefit_diff->populate_duplicates_info();

    const int num_wireluts = cache_wirelut_directives(directives_cache);
    const int num_duplicates = cache_duplication_directives(directives_cache);
    // Executes the wire LUT and duplication directives in one go, so no atom made for one kind is
    // visited while the directives of the other kind are being collected.
    netlist_adjust_iface->execute_post_fit_directives(k_execute_all_directives);
    // The new atoms are known only through the directives, so they have to be recorded after the
    // execution and before the cache is cleared.
    record_created_nodes(directives_cache);
    directives_cache->clear_directives();
    require_no_unprocessed_directives(directives_cache);

    // Rotated atoms are collected apart and then added to the member set, which keeps those found
    // earlier. is_atom_pre_lut_rotated() answers from that set.
    std::unordered_set<const CDB_ATOM_NODE*> rotated;
    m_prefit_diff->fix_up_connectivity(&rotated);
    m_pre_lut_rotated_atoms.insert(rotated.begin(), rotated.end());
    DEBUG_PRINTF("found %d wireluts and %d duplicates to insert", num_wireluts, num_duplicates);
}

// A wire LUT fed each site of the previous fit that the difference lists, unless its block was invalidated.
int FITCC_CONSTRAINT_REUSE_MANAGER::cache_wirelut_directives(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache)
{
    // Keyed by site and not by atom. An atom qualifies through the site it keeps, and the stored
    // number is the type of the input port that the wire LUT fed.
    const std::map<std::uint32_t, int>& destinations = m_prefit_diff->get_old_postfit_wirelut_destinations();
    const FITCC_PREFIT_DIFF::GID_TO_COUNT& invalid_blocks = m_prefit_diff->get_invalid_locations();
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_prefit_diff->get_hierarchy_info();
    int count = 0;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const unsigned gid = get_reusable_location_of_node(atom);
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const auto destination = destinations.find(gid);
        if (destination == destinations.end())
            continue;
        // Blocks are listed as invalid by their top-level id, so the site has to be raised to that
        // level before the lookup. Atoms in such a block are about to lose their sites, and a wire
        // LUT for them would have no place.
        const DEV_GLOBAL_ID block = hierarchy ? hierarchy->get_top_level_parent(gid) : DEV_ILLEGAL_GLOBAL_ID;
        if (invalid_blocks.contains(block))
            continue;
        directives_cache->insert_directive(std::make_unique<FITCC_POST_FIT_WIRE_LUT_DIRECTIVE>(
            atom, static_cast<DB_INPUT_PORT_TYPE>(destination->second), -1, nullptr));
        ++count;
    }
    return count;
}

// A duplicate inside each adaptive logic element that the previous fit had, made once.
int FITCC_CONSTRAINT_REUSE_MANAGER::cache_duplication_directives(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache)
{
    int count = 0;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (get_reusable_location_of_node(atom) == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        // The record is found by the atom's hierarchical path, so an atom that has a site but no
        // record under its current path gets no duplicate.
        const FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO* record =
            m_prefit_diff->get_reusable_intra_ale_duplicate(atom->get_string_hpath());
        if (!record)
            continue;
        // A directive has one slot for a combinational atom and one for a register. The atom takes
        // the slot of its own kind, and its partner, if the record names one, takes the other.
        auto directive = std::make_unique<FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE>();
        if (atom->is_lcell_comb()) {
            INTERNAL_ASSERT(directive->m_comb_atom == 0);
            directive->m_comb_atom = atom;
        }
        if (atom->is_ff() || atom->is_lcell_ff()) {
            INTERNAL_ASSERT(directive->m_ff_atom == 0);
            directive->m_ff_atom = atom;
        }
        // A register whose partner is combinational puts the partner in m_comb_atom, and the
        // reverse case fills m_ff_atom. If both are of the same kind, the partner is left out and
        // the directive goes in for the atom alone.
        if (CDB_ATOM_NODE* partner = record->partner) {
            if (atom->is_lcell_comb() && (partner->is_ff() || partner->is_lcell_ff()))
                directive->m_ff_atom = partner;
            else if (!atom->is_lcell_comb() && partner->is_lcell_comb())
                directive->m_comb_atom = partner;
            else
                DEBUG_PRINTF("dunno what to do, both are FFs or both are combs");
        }
        // The cache takes ownership, so the directive must be complete by now and the local
        // pointer is empty afterwards.
        directives_cache->insert_directive(std::move(directive));
        ++count;
    }
    return count;
}

// Enters the new atoms in the difference, so that later queries by location treat them like atoms
// that kept their site. It expects directives that have been executed but not yet cleared.
void FITCC_CONSTRAINT_REUSE_MANAGER::record_created_nodes(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache)
{
    for (const std::unique_ptr<FITCC_POST_FIT_DIRECTIVE>& entry :
         directives_cache->get_directive_list(DIRECTIVES::WIRE_LUT)) {
        const FITCC_POST_FIT_WIRE_LUT_DIRECTIVE* directive = entry ? entry->cast_to_wire_lut_directive() : nullptr;
        // A wire LUT directive that made no atom stops the fit here, because every cached one is
        // expected to have succeeded.
        INTERNAL_ASSERT(directive != 0 && directive->m_new_atom != 0);
        m_prefit_diff->record_reused_location(directive->m_new_atom, directive->m_new_atom->get_location_index());
        m_prefit_diff->get_inserted_wirelut_nodes().insert(directive->m_new_atom);
    }
    for (const std::unique_ptr<FITCC_POST_FIT_DIRECTIVE>& entry :
         directives_cache->get_directive_list(DIRECTIVES::INTRA_ALE_DUPLICATION)) {
        const FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE* directive =
            entry ? entry->cast_to_intra_ale_duplication_directive() : nullptr;
        INTERNAL_ASSERT(directive != 0);
        // Both originals are marked, since either path may hold the record. This keeps a record
        // from serving for a second duplicate.
        for (const CDB_ATOM_NODE* original : {directive->m_comb_atom, directive->m_ff_atom})
            if (original)
                m_prefit_diff->mark_duplicate_used(original->get_string_hpath());
        // Either pointer may be null, for instance when the directive held only a register. Unlike
        // a wire LUT, a missing duplicate is therefore skipped and not asserted.
        for (const CDB_ATOM_NODE* duplicate : {directive->m_duplicated_comb_atom, directive->m_duplicated_ff_atom}) {
            if (!duplicate)
                continue;
            m_prefit_diff->record_reused_location(duplicate, duplicate->get_location_index());
            m_prefit_diff->get_inserted_duplicate_nodes().insert(duplicate);
        }
    }
}

// For a duplication directive that was completed outside add_fitter_created_nodes(). It records
// only the sites of the duplicates; they do not join the inserted set, so this call does not make
// is_a_created_intra_ale_duplicate() true for them.
void FITCC_CONSTRAINT_REUSE_MANAGER::update_netlist_differ_result_with_completed_directive(
    FITCC_POST_FIT_DIRECTIVE* directive)
{
    INTERNAL_ASSERT(directive != 0);
    // Without a difference the directive is not examined, so the two checks below, on its kind and
    // on its having made a duplicate, apply only when reuse is in use.
    if (!m_prefit_diff)
        return;
    const FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE* dup_directive =
        directive->cast_to_intra_ale_duplication_directive();
    INTERNAL_ASSERT(dup_directive != 0);
    INTERNAL_ASSERT(dup_directive->m_duplicated_comb_atom != 0 || dup_directive->m_duplicated_ff_atom != 0);
    for (const CDB_ATOM_NODE* duplicate : {dup_directive->m_duplicated_comb_atom, dup_directive->m_duplicated_ff_atom})
        if (duplicate)
            m_prefit_diff->record_reused_location(duplicate, duplicate->get_location_index());
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::is_a_created_wirelut(const CDB_ATOM_NODE* atom) const
{
    // The reuse check has to stay on the left, because m_prefit_diff may be null and the right
    // side dereferences it.
    return has_constraint_reuse_data() && m_prefit_diff->get_inserted_wirelut_nodes().contains(atom);
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::is_a_created_intra_ale_duplicate(const CDB_ATOM_NODE* atom) const
{
    return has_constraint_reuse_data() && m_prefit_diff->get_inserted_duplicate_nodes().contains(atom);
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::is_atom_pre_lut_rotated(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(atom != NULL);
    // Needs no check of the reuse data, as the set belongs to the manager and is simply empty
    // until add_fitter_created_nodes() fills it.
    return m_pre_lut_rotated_atoms.contains(atom);
}

// Each flag tells whether the atom feeds a sink of that kind: an ordinary one, one that a duplicate fed in the
// previous fit, or a dedicated one inside the element. Without reuse data the flags are left as they are.
void FITCC_CONSTRAINT_REUSE_MANAGER::get_intra_ale_duplicate_info(const CDB_ATOM_NODE* atom, bool* feeds_other_sinks,
                                                                  bool* feeds_duplicate_sinks,
                                                                  bool* feeds_dedicated_sinks) const
{
    // Callers must give the three flags a value of their own first, because this return does not
    // touch them.
    if (!has_constraint_reuse_data())
        return;
    *feeds_other_sinks = false;
    *feeds_duplicate_sinks = false;
    *feeds_dedicated_sinks = false;
    // An atom without a preferred output feeds nothing, so all three flags stay false.
    const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
    if (!oterm)
        return;
    for (const CDB_ATOM_ITERM* dest : oterm->fanouts()) {
        INTERNAL_ASSERT(dest != 0);
        // Each sink sets exactly one flag, and the order of the tests decides for a sink in both
        // sets. An atom with three sinks, one in the first set and two in neither, sets
        // feeds_duplicate_sinks and feeds_other_sinks but not feeds_dedicated_sinks.
        if (m_prefit_diff->get_iterms_fed_by_duplicates().contains(dest))
            *feeds_duplicate_sinks = true;
        else if (m_prefit_diff->get_dedicated_iterms_fed_by_duplicates().contains(dest))
            *feeds_dedicated_sinks = true;
        else
            *feeds_other_sinks = true;
    }
}

// Walks the fanout of the first atom and shares it out as in the previous fit. Sinks that a
// duplicate fed are moved to the first duplicate, dedicated connections inside the element are
// repeated between the duplicates, and the rest stay.
int FITCC_CONSTRAINT_REUSE_MANAGER::get_intra_ale_iterms_to_transfer(CDB_ATOM_NODE* first_atom,
                                                                     CDB_ATOM_NODE* first_duplicate,
                                                                     CDB_ATOM_NODE* second_atom,
                                                                     CDB_ATOM_NODE* second_duplicate,
                                                                     std::vector<int>* ids) const
{
    if (!has_constraint_reuse_data())
        return 0;
    CDB_ATOM_OTERM* oterm = first_atom->get_preferred_oterm();
    if (!oterm || !oterm->has_fanout())
        return 0;
    int count = 0;
    CDB_ATOM_ITERM* next = oterm->get_first_fanout();
    while (next) {
        CDB_ATOM_ITERM* orig_dest_iterm = next;
        // The successor is read before anything is moved, because inserting the sink into another
        // fanout changes its link and the walk would go on in the wrong list.
        next = orig_dest_iterm->get_next_fanout();
        INTERNAL_ASSERT(orig_dest_iterm != 0);
        CDB_ATOM_NODE* sink = orig_dest_iterm->get_my_node();
        // The sink itself changes its source. If the duplicate has id 70 and the sink's atom id
        // 31, then 70 and 31 are appended and the count rises by one, so ids grows by two entries
        // for each connection.
        if (m_prefit_diff->get_iterms_fed_by_duplicates().contains(orig_dest_iterm)) {
            orig_dest_iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
            first_duplicate->get_preferred_oterm()->insert_fanout(orig_dest_iterm);
            ++count;
            ids->push_back(first_duplicate->get_id());
            ids->push_back(sink->get_id());
            continue;
        }
        // A dedicated connection matters only when it ends at one of the two atoms of this
        // element. Any other sink keeps its present source.
        if (!m_prefit_diff->get_dedicated_iterms_fed_by_duplicates().contains(orig_dest_iterm) ||
            (sink != first_atom && sink != second_atom))
            continue;
        // The copy of the connection ends at the duplicate of the atom where the original ends: a
        // sink on the first atom leads to the first duplicate, one on the second atom to the
        // second.
        CDB_ATOM_NODE* target = sink == first_atom ? first_duplicate : second_duplicate;
        if (!first_duplicate || !target)
            continue;
        // Here the original sink is not touched. The input of the same type on the target
        // duplicate is taken off its present source and fed by the matching output of the first
        // duplicate, so the pair of duplicates gets the same inner connection as the originals.
        CDB_ATOM_OTERM* source = first_duplicate->get_output_term_by_type(oterm->get_port_type(), 0);
        CDB_ATOM_ITERM* new_dest_iterm = target->get_any_input_term_at_type(orig_dest_iterm->get_port_type());
        INTERNAL_ASSERT(new_dest_iterm != 0);
        // The input must be detached first, since a terminal has one source and still belongs to
        // another fanout at this point.
        new_dest_iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        source->insert_fanout(new_dest_iterm);
        ++count;
        ids->push_back(first_duplicate->get_id());
        ids->push_back(target->get_id());
    }
    return count;
}

// ---- Preserved statistics

void FITCC_CONSTRAINT_REUSE_MANAGER::set_preserved_stats(int requested, int achieved, int total)
{
    if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
        report->set_preserved_stats(requested, achieved, total);
}

void FITCC_CONSTRAINT_REUSE_MANAGER::set_preserved_placement_stats(int requested, int achieved, int total,
                                                                   const std::vector<int>& requested_by_partition,
                                                                   const std::vector<int>& achieved_by_partition,
                                                                   const std::vector<int>& total_by_partition)
{
    if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
        report->set_preserved_placement_stats(requested, achieved, total, requested_by_partition, achieved_by_partition,
                                              total_by_partition);
}

void FITCC_CONSTRAINT_REUSE_MANAGER::set_preserved_tile_stats(int num_tiles)
{
    if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
        report->set_preserved_tile_stats(num_tiles);
}

// Counts, for every instance above an atom, the atoms below it and those that keep a reusable location. The counts
// of each atom go to its parent and from there up the tree in one pass over the instances, deepest first.
void FITCC_CONSTRAINT_REUSE_MANAGER::cache_preserved_stats() const
{
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    if (!report || !has_constraint_reuse_data())
        return;
    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);

    // At first num_nodes and num_preserved hold only the atoms directly below the instance; after
    // the upward pass they cover its whole subtree. The depth is the number of ancestors, so it is
    // 0 for the root.
    struct COUNTS {
        int num_nodes = 0;
        int num_preserved = 0;
        int depth = 0;
    };
    std::unordered_map<const HDB_INSTANCE_NAME*, COUNTS> counts;
    for (const CDB_ATOM_NODE* node : atom_netlist->nodes()) {
        INTERNAL_ASSERT(node != NULL);
        const bool is_reusable = get_reusable_location_of_node(node) != DEV_ILLEGAL_GLOBAL_ID;
        const HDB_INSTANCE_NAME* iname = node->get_instance_name();
        INTERNAL_ASSERT(iname != NULL);
        // An atom gets no record of its own and is counted at its parent, so every atom must have
        // one.
        const HDB_INSTANCE_NAME* parent_iname = iname->get_parent();
        INTERNAL_ASSERT(parent_iname != NULL);
        COUNTS& own = counts[parent_iname];
        ++own.num_nodes;
        own.num_preserved += is_reusable ? 1 : 0;
    }
    // Every ancestor of a counted instance gets a record; then the counts rise, deepest instances first.
    std::vector<const HDB_INSTANCE_NAME*> instances;
    for (const auto& [instance, unused] : counts)
        instances.push_back(instance);
    // The loop goes by index because the vector grows while it runs, which would invalidate
    // iterators. Appended parents are visited in turn, so the chain is completed up to the root,
    // and the contains test keeps an instance from being listed twice and its counts from being
    // added twice.
    for (std::size_t next = 0; next < instances.size(); ++next)
        if (const HDB_INSTANCE_NAME* parent = instances[next]->get_parent(); parent && !counts.contains(parent)) {
            // The subscript alone creates the record, with all counts zero.
            counts[parent];
            instances.push_back(parent);
        }
    for (const HDB_INSTANCE_NAME* instance : instances)
        for (const HDB_INSTANCE_NAME* up = instance->get_parent(); up; up = up->get_parent())
            ++counts[instance].depth;
    // A child must have its final total before it is added to its parent, hence the deepest first.
    // Instances of equal depth cannot be each other's ancestors, so their order does not matter.
    std::ranges::sort(instances, [&](const HDB_INSTANCE_NAME* a, const HDB_INSTANCE_NAME* b) {
        return counts[a].depth > counts[b].depth;
    });
    for (const HDB_INSTANCE_NAME* instance : instances)
        if (const HDB_INSTANCE_NAME* parent = instance->get_parent()) {
            // Take a root with child A, and B below A. If B has 3 atoms with 2 preserved and A has
            // 1 atom of its own, preserved, then A ends with 4 and 3, and the root receives the
            // same 4 and 3.
            counts[parent].num_nodes += counts[instance].num_nodes;
            counts[parent].num_preserved += counts[instance].num_preserved;
        }

    // The ordered map makes the report independent of the hash order. It points into counts, which
    // must not change from here on.
    std::map<std::string, const COUNTS*> by_path;
    for (const auto& [instance, record] : counts)
        by_path.emplace(instance->get_hpath_to_root(), &record);
    std::vector<ZTK_ZIC_RPT_NETLIST_DATUM> data;
    for (const auto& [path, record] : by_path)
        data.push_back({path, record->num_nodes, record->num_preserved});
    // With no atoms there are no records, and the report's netlist data is not set.
    if (!data.empty())
        report->set_netlist_data(data);
}
