// The sweep after boundary stitching: every atom of either netlist that no kept boundary needs is deleted. It is
// the only place where rapid recompile deletes atoms of the two netlists.
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_types.h"

#include <unordered_set>
#include <vector>

namespace {

// The sweep normally ends with a pass that deletes nothing; this bound turns one that does not
// settle into an error.
constexpr int k_max_sweep_iterations = 10000;
// Default of the debug switch, meaning that no atom was named.
constexpr int k_no_debug_id = -1;

} // namespace

// What is known of a deleted atom, so that stale pointers are recognised by their address alone.
struct ZTK_RR_UTILITY_IMPL::DELETED_ATOM {
    std::uint32_t id;
    // The type of the database from which the atom was deleted.
    std::uint32_t db_type;
    // Whether the atom came from the previous fit, asked before it was destroyed.
    bool post_fit;
    // Whether the pass was allowed to delete it. A list that still names an atom for which this is
    // false raises an error.
    bool can_delete;
};

// Either sign is enough: the atom's own post-fit state, or an entry in the timing table filled for
// the fit's atoms.
bool ZTK_RR_UTILITY_IMPL::is_from_previous_fit(const CDB_ATOM_NODE* node) const
{
    return ZTK_RR_UTILITY::is_post_fit_atom(node) || m_node_to_timing_info_map.find(node) != nullptr;
}

// The sum over all outputs: an atom with loads of 3 and 2 on two outputs gives 5, one without
// outputs gives 0.
int ZTK_RR_UTILITY_IMPL::count_fanout(const CDB_ATOM_NODE* node)
{
    int count = 0;
    for (const CDB_ATOM_OTERM* oterm : node->oterms())
        count += oterm->get_number_of_fanout();
    return count;
}

// The first pass marks both netlists whole and keeps the cones of the preserved boundaries.
// Deleting atoms can take the last load from a further boundary, so passes repeat until one
// deletes nothing. The two counters are added to, not reset, and the three lists come back without
// the destroyed atoms.
void ZTK_RR_UTILITY_IMPL::sweep_unused_nodes(ZTK_RR_DATABASE* cmap, ZTK_RR_DATABASE* pfit,
                                             std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve,
                                             std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve,
                                             std::vector<CDB_ATOM_NODE*>* nodes_to_merge,
                                             const ZTK_RR_NODE_SET* fanout_free_nodes, unsigned* cmap_removed,
                                             unsigned* pfit_removed)
{
    GEN_PROFILER profile("sweep_unused_nodes");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(cmap != nullptr, "current_db");
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "previous_db");
    INTERNAL_ASSERT_TEXT(cmap_fibs_to_preserve != nullptr, "cmap_fibs_to_preserve");
    INTERNAL_ASSERT_TEXT(pfit_fibs_to_preserve != nullptr, "pfit_fibs_to_preserve");
    INTERNAL_ASSERT_TEXT(cmap_removed != nullptr, "cr");
    INTERNAL_ASSERT_TEXT(pfit_removed != nullptr, "pr");
    CDB_ATOM_NETLIST* cmap_netlist = cmap->get_netlist();
    CDB_ATOM_NETLIST* pfit_netlist = pfit->get_netlist();
    INTERNAL_ASSERT_TEXT(cmap_netlist != nullptr, "curr_netlist");
    INTERNAL_ASSERT_TEXT(pfit_netlist != nullptr, "prev_netlist");
    const bool debug = has_flag(ZTK_RR_FLAG_SWEEP_DEBUG);

    // Runs while every atom still exists. It uses the delete marks for its own walk, which does no
    // harm, as the first pass sets them all afresh.
    report_kept_debug_node(cmap_netlist, pfit_netlist, *cmap_fibs_to_preserve, *pfit_fibs_to_preserve);

    DELETED_ATOMS deleted;
    int iteration = 0;
    bool has_deleted = true;
    while (has_deleted) {
        INTERNAL_ASSERT_TEXT(iteration < k_max_sweep_iterations, "iteration_count < 10000");
        ++iteration;
        const unsigned removed_before = *cmap_removed + *pfit_removed;
        if (debug)
            ztk_debug_print("RR: Beginning netlist sweep iteration %d", iteration);
        // Comes first in each pass, so that a boundary which lost its loads in the pass before no
        // longer protects its cone. The first pass needs no use of the returned list: the dropped
        // boundaries are missing from the starts and therefore remain marked.
        const std::vector<CDB_ATOM_NODE*> dropped =
            remove_fibs_losing_all_fanout(pfit_fibs_to_preserve, fanout_free_nodes);
        if (iteration == 1) {
            // Both netlists are marked before any cone is kept, and both lists are kept before
            // anything is deleted. After stitching, a cone can run from one netlist into the
            // other, and marking one later would undo what the other's boundaries had kept.
            cmap_netlist->set_all_flags(CDB_NODE_FLAG_DELETE);
            pfit_netlist->set_all_flags(CDB_NODE_FLAG_DELETE);
            keep_used_nodes(*cmap_fibs_to_preserve);
            keep_used_nodes(*pfit_fibs_to_preserve);
            // Only this first pass may delete atoms that are not from the previous fit, which the
            // last argument allows.
            has_deleted = delete_marked_nodes(cmap, collect_marked_nodes(cmap_netlist), cmap_removed, &deleted, true);
            // The call stands to the left of the "or" so that it runs in any case; the other way
            // round, deletions in the current netlist would leave the previous one unswept.
            has_deleted = delete_marked_nodes(pfit, collect_marked_nodes(pfit_netlist), pfit_removed, &deleted, true) ||
                          has_deleted;
        } else {
            has_deleted = delete_cones_of_dropped_fibs(dropped, *cmap_fibs_to_preserve, *pfit_fibs_to_preserve, cmap,
                                                       pfit, cmap_removed, pfit_removed, &deleted);
        }
        if (debug)
            ztk_debug_print("RR: Removed %d nodes from the hybrid netlist during iteration %d.",
                            static_cast<int>(*cmap_removed + *pfit_removed - removed_before), iteration);
    }
    INTERNAL_ASSERT_TEXT(iteration < k_max_sweep_iterations, "iteration_count < 10000");
    if (debug)
        ztk_debug_print("RR: Removed %d nodes from the hybrid netlist in total.",
                        static_cast<int>(*cmap_removed + *pfit_removed));
    // Counts references, not atoms: one that stood in two of the lists counts twice.
    const int references = remove_deleted_references(nodes_to_merge, deleted) +
                           remove_deleted_references(cmap_fibs_to_preserve, deleted) +
                           remove_deleted_references(pfit_fibs_to_preserve, deleted);
    if (debug)
        ztk_debug_print("RR: Removed %d references to deleted nodes.", references);
}

// Which kept boundary keeps the atom that the switch names, and along which path.
void ZTK_RR_UTILITY_IMPL::report_kept_debug_node(CDB_ATOM_NETLIST* cmap, CDB_ATOM_NETLIST* pfit,
                                                 const std::vector<CDB_ATOM_NODE*>& cmap_fibs,
                                                 const std::vector<CDB_ATOM_NODE*>& pfit_fibs)
{
    // Without the switch this returns before any mark is touched.
    const int debug_id = cfg_get_int_value("rr_dup_debug_id", k_no_debug_id);
    if (debug_id == k_no_debug_id)
        return;
    const CDB_ATOM_NODE* debug_node = nullptr;
    // The atom is looked for in the previous fit's netlist alone; if the id is not there, nothing
    // is reported.
    for (const CDB_ATOM_NODE* node : pfit->nodes())
        if (node->get_id() == debug_id) {
            debug_node = node;
            break;
        }
    if (!debug_node)
        return;
    // With everything marked, a cleared mark on the named atom shows that a walk from a boundary
    // has reached it.
    cmap->set_all_flags(CDB_NODE_FLAG_DELETE);
    pfit->set_all_flags(CDB_NODE_FLAG_DELETE);
    std::vector<CDB_ATOM_NODE*> starts;
    const auto report_from = [&](const std::vector<CDB_ATOM_NODE*>& fibs, const char* kind) {
        for (CDB_ATOM_NODE* fib : fibs) {
            INTERNAL_ASSERT_TEXT(fib != nullptr, "node");
            starts.push_back(fib);
            keep_used_nodes(starts);
            if (debug_node->test_flags(CDB_NODE_FLAG_DELETE))
                continue;
            ztk_debug_print("DEBUG_NODE %d kept due to %s FIB %d %s", debug_id, kind, fib->get_id(),
                            fib->get_string_hpath().c_str());
            std::unordered_set<const CDB_ATOM_NODE*> visited;
            trace_fanin_path(fib, debug_id, &visited);
        }
    };
    report_from(cmap_fibs, "CMAP");
    report_from(pfit_fibs, "PFIT");
}

// Searches backwards from the node through its drivers and prints the path as the calls return, so
// the atom sought comes first. If 5 is driven by 8 and 8 by 12, a search from 5 for 12 prints 12,
// 8, 5. Valid boundaries do not stop it.
bool ZTK_RR_UTILITY_IMPL::trace_fanin_path(const CDB_ATOM_NODE* node, int id,
                                           std::unordered_set<const CDB_ATOM_NODE*>* visited) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    if (node->get_id() == id) {
        ztk_debug_print("%d", id);
        return true;
    }
    // Ends loops through registers or feedback, and spares a second search of a cone that already
    // led nowhere.
    if (!visited->insert(node).second)
        return false;
    for (const CDB_ATOM_ITERM* iterm : node->iterms())
        if (iterm->get_source() && trace_fanin_path(iterm->get_source_node(), id, visited)) {
            ztk_debug_print("%d", node->get_id());
            return true;
        }
    return false;
}

// Splits the list in its own order: what is kept replaces it, what lost its loads is returned. No
// atom is deleted here, so the returned pointers are good until the caller deletes the cones.
std::vector<CDB_ATOM_NODE*>
ZTK_RR_UTILITY_IMPL::remove_fibs_losing_all_fanout(std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve,
                                                   const ZTK_RR_NODE_SET* fanout_free_nodes) const
{
    const bool debug = has_flag(ZTK_RR_FLAG_SWEEP_DEBUG);
    // Taken now because the list is replaced before the difference is printed.
    const std::size_t old_size = pfit_fibs_to_preserve->size();
    std::vector<CDB_ATOM_NODE*> kept;
    std::vector<CDB_ATOM_NODE*> dropped;
    for (CDB_ATOM_NODE* node : *pfit_fibs_to_preserve) {
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // A boundary that had no loads before stitching, or a real port, is kept for itself.
        if (ztk_rr_has_fanout(node) || fanout_free_nodes->contains(node) ||
            (node->is_port() && !m_fib_manager->is_any_dummy_fib(node, false))) {
            // A port that only serves as a dummy boundary is not kept for being a port; it needs a
            // load or an entry in the set made before stitching.
            kept.push_back(node);
            continue;
        }
        dropped.push_back(node);
        if (debug)
            ztk_debug_print(
                "FIBS: Removing preservation flag on FIB for losing all fanout. id = %d, name = %s, type = %d",
                node->get_id(), node->get_string_hpath().c_str(), node->get_atom_type());
    }
    *pfit_fibs_to_preserve = std::move(kept);
    if (debug)
        ztk_debug_print("FIBS: Removed preservation flag on %d FIBs for losing all fanout.",
                        static_cast<int>(old_size - pfit_fibs_to_preserve->size()));
    return dropped;
}

// Clears the delete mark on the fan-in cones of the atoms, which never pass through a valid boundary.
void ZTK_RR_UTILITY_IMPL::keep_used_nodes(const std::vector<CDB_ATOM_NODE*>& starts) const
{
    // Expects the marks to be set beforehand on every atom that may go; an atom without a mark is
    // taken as done.
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    std::vector<CDB_ATOM_NODE*> stack;
    // The starts go in without the boundary test, as they are usually boundaries themselves and
    // their cones have to be walked.
    for (CDB_ATOM_NODE* node : starts) {
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        stack.push_back(node);
    }
    while (!stack.empty()) {
        CDB_ATOM_NODE* node = stack.back();
        stack.pop_back();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // The mark doubles as the record of the walk: once cleared, the atom is not walked again.
        // This ends loops and makes repeated starts harmless.
        if (!node->test_flags(CDB_NODE_FLAG_DELETE))
            continue;
        node->clear_flags(CDB_NODE_FLAG_DELETE);
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source())
                continue;
            CDB_ATOM_NODE* source = iterm->get_source_node();
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
            // A boundary met on the way is not kept by this walk. If start F is driven by A, and A
            // by the valid boundary G, then F and A are kept, while G stays marked unless it is a
            // start itself.
            if (source->test_flags(CDB_NODE_FLAG_DELETE) &&
                !m_fib_manager->is_valid_fib(source, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST))
                stack.push_back(source);
        }
        // An I/O pad would also keep the atom that its object-valued parameter 7 names; the parameter store holds
        // no atom-valued parameters (the netlist file has no place for them), so no pad names one here.
    }
}

// Gathers the atoms first, so that the deletion that follows does not change the netlist while it
// is being read.
ZTK_RR_NODE_SET ZTK_RR_UTILITY_IMPL::collect_marked_nodes(const CDB_ATOM_NETLIST* netlist)
{
    ZTK_RR_NODE_SET marked;
    for (CDB_ATOM_NODE* node : netlist->nodes())
        if (node->test_flags(CDB_NODE_FLAG_DELETE))
            marked.insert(node);
    return marked;
}

// After the first pass, a boundary that lost its last load takes with it the atoms of its cone that no kept atom
// still needs. The same atoms go as if every pass marked both netlists afresh and kept the cones of what remains,
// but only those cones are read.
bool ZTK_RR_UTILITY_IMPL::delete_cones_of_dropped_fibs(const std::vector<CDB_ATOM_NODE*>& dropped,
                                                       const std::vector<CDB_ATOM_NODE*>& cmap_fibs_to_preserve,
                                                       const std::vector<CDB_ATOM_NODE*>& pfit_fibs_to_preserve,
                                                       ZTK_RR_DATABASE* cmap, ZTK_RR_DATABASE* pfit,
                                                       unsigned* cmap_removed, unsigned* pfit_removed,
                                                       DELETED_ATOMS* deleted)
{
    // The boundaries still preserved in both netlists, in one set for quick lookup.
    std::unordered_set<const CDB_ATOM_NODE*> preserved(cmap_fibs_to_preserve.begin(), cmap_fibs_to_preserve.end());
    preserved.insert(pfit_fibs_to_preserve.begin(), pfit_fibs_to_preserve.end());
    // The same limit as in keep_used_nodes(); both walks must stop at the same boundaries, or this
    // pass would delete other atoms than a full marking would.
    const auto walks_into = [&](const CDB_ATOM_NODE* source) {
        return !m_fib_manager->is_valid_fib(source, ZTK_RR_FIB_MANAGER::HYBRID_NETLIST);
    };

    // The cones, as far as the walk from a kept boundary would reach.
    std::vector<CDB_ATOM_NODE*> candidates;
    // Serves both walks below: the first leaves it empty, and the second starts from what keep()
    // pushes.
    std::vector<CDB_ATOM_NODE*> stack;
    for (CDB_ATOM_NODE* fib : dropped) {
        // Every atom marked in an earlier pass has been deleted or has had its mark cleared, so
        // from here on a mark means a candidate of this pass.
        fib->set_flags(CDB_NODE_FLAG_DELETE);
        candidates.push_back(fib);
        stack.push_back(fib);
    }
    while (!stack.empty()) {
        const CDB_ATOM_NODE* node = stack.back();
        stack.pop_back();
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            CDB_ATOM_NODE* source = iterm->get_source() ? iterm->get_source_node() : nullptr;
            // The walk stops where there is no driver, at an atom already taken, at a valid
            // boundary, and at a preserved one. The last test is needed for preserved atoms that
            // do not count as valid boundaries.
            if (!source || source->test_flags(CDB_NODE_FLAG_DELETE) || !walks_into(source) || preserved.count(source))
                continue;
            source->set_flags(CDB_NODE_FLAG_DELETE);
            candidates.push_back(source);
            stack.push_back(source);
        }
    }

    // An atom of a cone that still feeds a kept atom stays, and so does its own cone.
    const auto keep = [&](CDB_ATOM_NODE* node) {
        // Clearing the mark before the push ensures that an atom enters the stack only once. The
        // push is what lets the second walk reach its drivers.
        node->clear_flags(CDB_NODE_FLAG_DELETE);
        stack.push_back(node);
    };
    for (CDB_ATOM_NODE* node : candidates) {
        // Passes over atoms already kept and those that are valid boundaries: no walk from a load
        // would go into a boundary, so a load does not save it here.
        if (!node->test_flags(CDB_NODE_FLAG_DELETE) || !walks_into(node))
            continue;
        // The mark is tested again for each load, so an atom with several kept loads is pushed
        // once.
        for (const CDB_ATOM_OTERM* oterm : node->oterms())
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts())
                if (node->test_flags(CDB_NODE_FLAG_DELETE) && !fanout->get_my_node()->test_flags(CDB_NODE_FLAG_DELETE))
                    keep(node);
    }
    // Carries the keeping on to the drivers. Say dropped F is driven by A, A by B, and A also
    // feeds the kept atom K: A is kept because of K, B because of A, and only F goes.
    while (!stack.empty()) {
        const CDB_ATOM_NODE* node = stack.back();
        stack.pop_back();
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            CDB_ATOM_NODE* source = iterm->get_source() ? iterm->get_source_node() : nullptr;
            if (source && source->test_flags(CDB_NODE_FLAG_DELETE) && walks_into(source))
                keep(source);
        }
    }

    // A cone can hold atoms of both netlists, and each has to be deleted through the database
    // whose netlist contains it.
    ZTK_RR_NODE_SET cmap_doomed;
    ZTK_RR_NODE_SET pfit_doomed;
    for (CDB_ATOM_NODE* node : candidates)
        if (node->test_flags(CDB_NODE_FLAG_DELETE))
            (pfit->get_netlist()->contains(node) ? pfit_doomed : cmap_doomed).insert(node);
    // By now only atoms of the previous fit may go; the false makes any other atom an error.
    bool has_deleted = delete_marked_nodes(cmap, cmap_doomed, cmap_removed, deleted, false);
    // Called to the left of the "or" so that it runs even when the current netlist has lost atoms.
    has_deleted = delete_marked_nodes(pfit, pfit_doomed, pfit_removed, deleted, false) || has_deleted;
    return has_deleted;
}

// Destroys the atoms given. All questions about them are answered first, then the boundary manager
// forgets them, and only then are they taken out and destroyed one by one.
bool ZTK_RR_UTILITY_IMPL::delete_marked_nodes(ZTK_RR_DATABASE* db, const ZTK_RR_NODE_SET& doomed, unsigned* removed,
                                              DELETED_ATOMS* deleted, bool can_remove_cmap_nodes)
{
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    const int db_type = db->get_db_type();
    // Whether each atom came from the previous fit is asked once: the fit's atoms are found in a table as large as the
    // fit, and an atom that the table does not hold needs no removal from it.
    std::vector<bool> from_fits;
    from_fits.reserve(doomed.size());
    unsigned count = 0;
    for (CDB_ATOM_NODE* node : doomed) {
        const bool from_fit = is_from_previous_fit(node);
        // Stored in the order of the set, which does not change before the second loop; the nth
        // answer there belongs to the nth atom.
        from_fits.push_back(from_fit);
        if (has_flag(ZTK_RR_FLAG_SWEEP_DEBUG))
            ztk_debug_print(
                "RR_SWEEP: db = %d: Marking %s node for deletion. id = %d, name = %s, type = %d, fanout = %d", db_type,
                from_fit ? "PFIT" : "CMAP", node->get_id(), node->get_string_hpath().c_str(), node->get_atom_type(),
                count_fanout(node));
        // Checked in the first loop, before any atom has been destroyed.
        INTERNAL_ASSERT_TEXT(from_fit || can_remove_cmap_nodes, "can_remove_cmap_nodes");
        // Dummy boundaries are deleted but not counted as removed: of 12 atoms with 2 dummies, 10
        // are added. This has to be asked before the manager's caches are cleared.
        if (!m_fib_manager->is_any_dummy_fib(node, false))
            ++count;
    }
    *removed += count;
    // Done while the atoms still exist, so that the manager is not left with pointers to destroyed
    // ones.
    m_fib_manager->clear_nodes_from_internal_caches(doomed);
    // Walks the stored answers in step with the loop below.
    auto from_fit_of_next = from_fits.begin();
    for (CDB_ATOM_NODE* node : doomed) {
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        const bool from_fit = *from_fit_of_next++;
        // The atom leaves the netlist and every table that refers to it before the memory goes at
        // the end of the loop.
        netlist->delete_node(node);
        // The block-configuration netlist must not keep a pointer to an atom that is destroyed here.
        if (db->get_chip())
            if (U2B_BCM_NETLIST* block_map = db->get_chip()->get_bcm_netlist())
                block_map->detach_cdb_atom_node(node);
        // Keyed by the address. The id and the rest are copied now, as nothing can be read from
        // the atom later.
        deleted->try_emplace(node, DELETED_ATOM{static_cast<std::uint32_t>(node->get_id()),
                                                static_cast<std::uint32_t>(db_type), from_fit,
                                                from_fit || can_remove_cmap_nodes});
        // The table is keyed by address as well. An entry left behind could make a later atom at
        // the same address pass for one of the previous fit.
        if (from_fit)
            m_node_to_timing_info_map.erase(node);
        CDB_ATOM_NODE::delete_node(node);
    }
    // True even when only dummy boundaries went and the counter did not move: they too can have
    // been the last load of something, so another pass is needed.
    return !doomed.empty();
}

// The pointers may be stale, so they are only looked up, never followed. The entries that remain
// keep their order.
int ZTK_RR_UTILITY_IMPL::remove_deleted_references(std::vector<CDB_ATOM_NODE*>* nodes,
                                                   const DELETED_ATOMS& deleted) const
{
    std::vector<CDB_ATOM_NODE*> kept;
    int count = 0;
    for (CDB_ATOM_NODE* node : *nodes) {
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // No record means that the sweep did not delete the atom.
        const DELETED_ATOM* record = deleted.find(node);
        if (!record) {
            kept.push_back(node);
            continue;
        }
        ++count;
        // Reached when a list names an atom whose deletion was not allowed; the message uses the
        // record, as the atom itself is gone.
        if (!record->can_delete) {
            ztk_debug_print("ERROR: Found illegally deleted atom db = %d, id = %d, post-fit=%s", record->db_type,
                            record->id, record->post_fit ? "true" : "false");
            INTERNAL_ERROR("can_delete");
        }
    }
    *nodes = std::move(kept);
    return count;
}
