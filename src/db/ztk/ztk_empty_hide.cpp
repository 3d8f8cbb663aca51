// Hiding the atoms of the hide set and showing them again. While hidden, an atom is out of the fitter's view and joined
// to the visible netlist only through virtual boundary ports: an input-side port for each hidden input that a visible
// atom drove, an output-side port for each group of visible fan-outs of a hidden output.
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_empty_util_impl.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_util.h"

namespace {

// Asserts that a manager exists, so callers use the result without a null test of their own.
BPM_BOUNDARY_PORT_MANAGER* required_bp_manager()
{
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    INTERNAL_ASSERT(bp_manager);
    return bp_manager;
}

/// The port and every port below it, each visited once, last in first out.
template <class VISIT>
void visit_ports_below(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, int top, VISIT visit)
{
    // The walk keeps its own stack and no set of visited ports: a port comes up once because it
    // has one parent. With top 5 and fan-outs 7 and 9, the order is 5, then 9 with all below it,
    // then 7.
    std::vector<int> work = {top};
    while (!work.empty()) {
        const int bpid = work.back();
        work.pop_back();
        INTERNAL_ASSERT(bpid != BPM_OPEN);
        // A true from the visitor ends the whole walk, not just this branch.
        if (visit(bpid))
            return;
        const BPM_PORT& port = bp_manager.get_port(bpid);
        work.insert(work.end(), port.fanouts.begin(), port.fanouts.end());
    }
}

/// Each virtual port at or below the port of each output of the netlist, with the output.
template <class VISIT>
void visit_virtual_ports_of_outputs(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                                    VISIT visit)
{
    for (const CDB_ATOM_NODE* node : netlist) {
        for (CDB_ATOM_OTERM* oterm : node->oterms()) {
            const int top = bp_manager.get_oterm_boundary_port(oterm);
            if (top == BPM_OPEN)
                continue;
            // The walk goes on below a virtual port, since further virtual ports can hang there:
            // hide_nodes puts the second hidden input of a source below the port of the first.
            visit_ports_below(bp_manager, top, [&](int bpid) {
                if (bp_manager.get_port(bpid).is_virtual)
                    visit(oterm, bpid);
                return false;
            });
        }
    }
}

/// The partition that a virtual port of the atom belongs to.
int partition_for_port(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const CDB_ATOM_NODE* node)
{
    // An atom without a partition counts as the top partition's, so that a virtual port can be
    // created for it too.
    const int pid = bp_manager.get_node_partition(node);
    return pid == BPM_OPEN ? BPM_TOP_PARTITION : pid;
}

} // namespace

// Lists the atoms by kind (bidirectional, output, input, the rest) and then appends the extra ones
// in their given order. Nothing filters duplicates: an atom in both the netlist and the extra list
// is added twice.
std::unique_ptr<CDB_ATOM_NETLIST> ztk_empty_make_combined_netlist(const CDB_ATOM_NETLIST& netlist,
                                                                  const std::vector<CDB_ATOM_NODE*>& extra)
{
    auto combined = std::make_unique<CDB_ATOM_NETLIST>();
    // The atoms belong to others. The combined netlist only refers to them, so it can be dropped
    // after use, as resynchronize_hidden_information does.
    combined->set_own_all_nodes(false);
    // Each test excludes the kinds before it, and the last takes what is left, so an atom matches
    // exactly one. One that is both bidirectional and output goes in with the first kind only.
    const std::function<bool(const CDB_ATOM_NODE*)> kinds[] = {
        [](const CDB_ATOM_NODE* node) { return node->is_bidir(); },
        [](const CDB_ATOM_NODE* node) { return !node->is_bidir() && node->is_output(); },
        [](const CDB_ATOM_NODE* node) { return !node->is_bidir() && !node->is_output() && node->is_input(); },
        [](const CDB_ATOM_NODE* node) { return !node->is_bidir() && !node->is_output() && !node->is_input(); },
    };
    for (const auto& is_kind : kinds) {
        for (CDB_ATOM_NODE* node : netlist) {
            if (is_kind(node))
                combined->add_node(node);
        }
    }
    for (CDB_ATOM_NODE* node : extra) {
        INTERNAL_ASSERT(node);
        combined->add_node(node);
    }
    return combined;
}

// Turns the pending set of ids into hidden atoms: it lists and marks them, lets the routing and
// block steps run, then cuts the connections. Without a pending set it returns true and changes
// nothing. The first step that fails ends the call with false.
bool ZTK_EMPTY_UTIL_BP_IMPL::apply_hide_set(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec)
{
    if (!m_hidden_ids)
        return true;
    INTERNAL_ASSERT(add_vec);
    INTERNAL_ASSERT(del_vec);
    m_hidden_nodes = std::make_unique<NODE_VECTOR>();
    INTERNAL_ASSERT(m_hidden_nodes);
    // The mark is written on every atom of the netlist, set or cleared, so that none left from
    // before can make a visible atom look hidden.
    for (CDB_ATOM_NODE* node : *m_netlist) {
        if (m_hidden_ids->contains(node->get_id())) {
            m_hidden_nodes->push_back(node);
            del_vec->push_back(node);
            node->set_flags(CDB_NODE_FLAG_MARKED);
        } else {
            node->clear_flags(CDB_NODE_FLAG_MARKED);
        }
    }
    // The ids are used up here, before the steps that can fail. From now on m_hidden_nodes is the
    // record of what is hidden, and another call does nothing until a new set is given.
    m_hidden_ids.reset();

    // The routing filters and the block information read the hidden marks, before the connections are cut.
    if (const bool ok = hide_rr_nodes(); !ok)
        return ok;
    if (const bool ok = build_reserved_block_info(); !ok)
        return ok;
    const int num_ports = hide_nodes();
    ztk_debug_print("ZTK_EMPTY: hide removed %d nodes and added %d nodes and %d ports",
                    static_cast<int>(del_vec->size()), static_cast<int>(add_vec->size()), num_ports);
    return true;
}

// Replaces each connection between a hidden and a visible atom by a virtual port, and records in
// the two port maps which hidden terminal it stands for, so that show_nodes can join them again.
// Returns the number of ports created. The marks must be set already, since they separate the two
// sides.
int ZTK_EMPTY_UTIL_BP_IMPL::hide_nodes()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::hide_nodes");
    m_iterm_bpids = std::make_unique<std::unordered_map<int, CDB_ATOM_ITERM*>>();
    m_oterm_bpids = std::make_unique<std::unordered_map<int, CDB_ATOM_OTERM*>>();
    m_hidden_iterm_to_oterm_map = std::make_unique<std::unordered_map<const CDB_ATOM_ITERM*, CDB_ATOM_OTERM*>>();
    INTERNAL_ASSERT(m_iterm_bpids);
    INTERNAL_ASSERT(m_oterm_bpids);
    INTERNAL_ASSERT(m_hidden_iterm_to_oterm_map);
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = required_bp_manager();
    m_reserved_locs = std::make_unique<RESERVED_LOCS>();
    INTERNAL_ASSERT(m_reserved_locs);
    const GEOMETRY geometry = get_geometry(false);
    const DEV_LOCATION_ENUM sub_location = geometry.basic_info->get_third_coordinate_enum();
    const bool debug = cfg_is_on("zic_empty_debug_hide");

    int num_ports = 0;
    for (CDB_ATOM_NODE* node : *m_hidden_nodes) {
        INTERNAL_ASSERT(node);
        INTERNAL_ASSERT_TEXT(node->is_placed(), "gid != DEV_ILLEGAL_GLOBAL_ID");
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        // The list holds plain pointers, so these objects live until free_shown_state deletes
        // them.
        auto* qloc = new ZTK_EMPTY_UTIL_RESERVED_LOC(static_cast<short>(location[DEV_LOCATION_X]),
                                                     static_cast<short>(location[DEV_LOCATION_Y]),
                                                     static_cast<short>(location[sub_location]));
        INTERNAL_ASSERT(qloc);
        m_reserved_locs->push_back(qloc);
        const int pid = partition_for_port(*bp_manager, node);

        // Each input that a visible atom drives hangs on a port of its own.
        for (CDB_ATOM_ITERM* iterm : node->iterms()) {
            // An input without a source has nothing to cut. One driven by another hidden atom
            // keeps its connection, since both ends come back together.
            CDB_ATOM_OTERM* source = iterm->get_source();
            if (!source)
                continue;
            const CDB_ATOM_NODE* src_node = source->get_my_node();
            INTERNAL_ASSERT(src_node);
            if (is_hidden(src_node))
                continue;
            // An output has one port; one that already drives a port gets the new one below it, so that the walk
            // from its port still finds it.
            const int source_port = bp_manager->get_oterm_boundary_port(source);
            // The port belongs to the hidden atom's partition but carries the name of the visible
            // source.
            const int bpid =
                bp_manager->create_virtual_port(pid, BPM_BOUNDARY_PORT_TYPE_INPUT, source->get_instance_name_id());
            if (debug)
                ztk_debug_print("Create VBP %d for node %d, iterm %d", bpid, node->get_id(),
                                static_cast<int>(iterm->get_any_usage_as()));
            // For example, a source without a port drives two hidden inputs. The first input's
            // port 10 is attached to the source; the second input then finds 10 as the source's
            // port, and its own port 11 goes below 10.
            if (source_port == BPM_OPEN)
                bp_manager->attach_virtual_port_source(bpid, source);
            else
                bp_manager->reparent_virtual_port(bpid, source_port);
            ++num_ports;
            (*m_iterm_bpids)[bpid] = iterm;
            // From here the input has no source, which show_nodes asserts before it reconnects it.
            // Until then get_iterm_source answers from the map entry written next.
            source->delete_fanout(iterm, CDB_ATOM_ITERM::OPEN);
            (*m_hidden_iterm_to_oterm_map)[iterm] = source;
        }

        // The visible fan-outs of an output that hang on one port share one new port.
        for (CDB_ATOM_OTERM* oterm : node->oterms()) {
            // The fan-outs are collected first because the loop below deletes them from the same
            // output, which would change the list while it is being walked.
            std::vector<CDB_ATOM_ITERM*> visible_fanouts;
            for (CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                const CDB_ATOM_NODE* dst_node = fanout->get_my_node();
                INTERNAL_ASSERT(dst_node);
                if (!is_hidden(dst_node))
                    visible_fanouts.push_back(fanout);
            }
            // Maps the port that an input hangs on now to the new port for its group; BPM_OPEN is
            // the key for inputs on no port. Three fan-outs on ports 4, 4 and none therefore get
            // two new ports, one for the pair and one for the last.
            std::unordered_map<int, int> new_port_of;
            for (CDB_ATOM_ITERM* iterm : visible_fanouts) {
                INTERNAL_ASSERT(iterm);
                const int iterm_bpid = bp_manager->get_iterm_boundary_port(iterm);
                auto [entry, is_new] = new_port_of.try_emplace(iterm_bpid, BPM_OPEN);
                if (is_new) {
                    const int bpid = bp_manager->create_virtual_port(pid, BPM_BOUNDARY_PORT_TYPE_OUTPUT,
                                                                     oterm->get_instance_name_id());
                    if (debug)
                        ztk_debug_print("Create VBP %d for node %d, oterm %s (iterm_bpid = %d)", bpid, node->get_id(),
                                        oterm->get_string_hpath().c_str(), iterm_bpid);
                    ++num_ports;
                    (*m_oterm_bpids)[bpid] = oterm;
                    entry->second = bpid;
                    // The new port goes between the old port and its inputs. That parent link is
                    // how show_nodes later finds the port to hand the inputs back to.
                    if (iterm_bpid != BPM_OPEN)
                        bp_manager->reparent_virtual_port(bpid, iterm_bpid);
                }
                bp_manager->attach_virtual_port(entry->second, iterm);
                oterm->delete_fanout(iterm, CDB_ATOM_ITERM::OPEN);
            }
        }
    }
    return num_ports;
}

// Brings the hidden atoms back and then restores the routing side, in one of two ways depending on
// whether the design is routed. Returns true at once when nothing is hidden.
bool ZTK_EMPTY_UTIL_BP_IMPL::restore_hidden_nodes(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec, bool routed)
{
    if (!m_hidden_nodes)
        return true;
    // hide_nodes makes both maps before it cuts anything, so a missing map means that there are no
    // connections to rejoin.
    if (!m_iterm_bpids || !m_oterm_bpids) {
        m_hidden_nodes.reset();
        return true;
    }
    bool ok = show_nodes(add_vec, del_vec);
    if (routed) {
        // Both calls are made before the results are combined, so that a failure in one does not
        // skip the other. In the other branch the call stands left of the && for the same reason.
        const bool routing_ok = show_rr_nodes(add_vec);
        const bool bcm_ok = show_bcm_nodes(add_vec);
        ok = ok && routing_ok && bcm_ok;
    } else {
        ok = restore_vpr_rcf() && ok;
    }
    m_re_rcf = nullptr;
    m_vpr_rcf = nullptr;
    return ok;
}

// Undoes hide_nodes. The order matters: both reconnecting passes find their way through the
// virtual ports, so the visible inputs leave those ports only afterwards, and the ports are
// deleted last. The hidden atoms are then repaired, unmarked and handed over in add_vec.
bool ZTK_EMPTY_UTIL_BP_IMPL::show_nodes(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::show_nodes");
    INTERNAL_ASSERT(add_vec);
    INTERNAL_ASSERT(del_vec);
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = required_bp_manager();
    INTERNAL_ASSERT(m_iterm_bpids);
    INTERNAL_ASSERT(m_oterm_bpids);

    // The hierarchies that still exist, and the one that an atom whose hierarchy went gets instead.
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    const HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT(cap);
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT(db_entries);
    CDB_HIERARCHY_DB_ENTRY* h_db_entry = db_entries->get_hierarchy_db_entry(0);
    INTERNAL_ASSERT(h_db_entry);
    // Holds addresses to compare with, for repair_node_hierarchy.
    std::unordered_set<const CDB_ATOM_HIERARCHY*> live;
    for (const CDB_ATOM_HIERARCHY* h : h_db_entry->get_atom_hierarchy_list()) {
        INTERNAL_ASSERT(h);
        live.insert(h);
    }
    INTERNAL_ASSERT(m_netlist);
    CDB_ATOM_HIERARCHY* default_hierarchy = nullptr;
    // The first hierarchy found on a visible atom becomes the default. It stays null if no visible
    // atom has one.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if ((default_hierarchy = node->get_hierarchy()))
            break;
    }

    // The visible inputs that hang below an output-side port go back to the hidden output.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        for (CDB_ATOM_ITERM* iterm : node->iterms()) {
            int bpid = bp_manager->get_iterm_boundary_port(iterm);
            // Climbs past real ports to the nearest virtual one. If the input hangs on real port
            // 12 below virtual port 9, the search goes from 12 to 9, and the map gives the hidden
            // output for 9. Reaching the top without a virtual port means that no hidden output
            // drove this input.
            while (bpid != BPM_OPEN && !bp_manager->get_port(bpid).is_virtual)
                bpid = bp_manager->get_parent_boundary_port(bpid);
            if (bpid == BPM_OPEN)
                continue;
            // Only an output-side port may lie above a visible input; an input-side one would fail
            // here.
            const auto oiter = m_oterm_bpids->find(bpid);
            INTERNAL_ASSERT_TEXT(oiter != m_oterm_bpids->end(), "oiter != end_omap");
            CDB_ATOM_OTERM* oterm = oiter->second;
            INTERNAL_ASSERT(oterm);
            // A source that the input has by now must sit on a virtual I/O atom. It is cut first,
            // so that the hidden output becomes the input's only source.
            if (CDB_ATOM_OTERM* source = iterm->get_source()) {
                const CDB_ATOM_NODE* src_node = source->get_my_node();
                INTERNAL_ASSERT(src_node);
                INTERNAL_ASSERT_TEXT(src_node->test_bit(CDB_ATOM_BITS_VIRTUAL_IO),
                                     "src_node->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)");
                source->delete_fanout(iterm, CDB_ATOM_ITERM::OPEN);
            }
            oterm->insert_fanout(iterm);
        }
    }

    // The hidden inputs get back the visible outputs whose ports they hang below.
    visit_virtual_ports_of_outputs(*m_netlist, *bp_manager, [&](CDB_ATOM_OTERM* oterm, int bpid) {
        // The output comes from the walk over the ports, not from the map kept while hiding, so
        // the input is joined to whichever visible output leads to its port now.
        if (const auto found = m_iterm_bpids->find(bpid); found != m_iterm_bpids->end()) {
            CDB_ATOM_ITERM* iterm = found->second;
            INTERNAL_ASSERT(iterm);
            INTERNAL_ASSERT_TEXT(!iterm->get_source(), "src_oterm == NULL");
            oterm->insert_fanout(iterm);
        } else {
            // A port that is not input-side needs no work in this pass, but it must be a known
            // output-side port or have a counterpart.
            INTERNAL_ASSERT_TEXT(m_oterm_bpids->contains(bpid) ||
                                     bp_manager->get_virtual_port_counterpart(bpid) != BPM_OPEN,
                                 "m_oterm_bpids->find(bpid) != end_omap");
        }
    });

    // The visible inputs leave the virtual ports for the ports that these hung below.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            const int bpid = bp_manager->get_iterm_boundary_port(iterm);
            if (bpid == BPM_OPEN || !bp_manager->get_port(bpid).is_virtual)
                continue;
            // Cleared first, so that an input whose virtual port has no parent ends on no port.
            // With virtual port 9 below port 4, the input moves from 9 to 4.
            bp_manager->set_iterm_boundary_port(iterm, BPM_OPEN);
            if (const int parent = bp_manager->get_parent_boundary_port(bpid); parent != BPM_OPEN)
                bp_manager->set_iterm_boundary_port(iterm, parent);
        }
    }

    // Safe to delete only at this point: no later step walks the port tree, and the visible inputs
    // have left these ports. Each id was entered in just one of the two maps, so no port is
    // deleted twice.
    for (const auto& [bpid, iterm] : *m_iterm_bpids) {
        INTERNAL_ASSERT(bpid != BPM_OPEN);
        bp_manager->delete_virtual_port(bpid);
    }
    for (const auto& [bpid, oterm] : *m_oterm_bpids) {
        INTERNAL_ASSERT(bpid != BPM_OPEN);
        bp_manager->delete_virtual_port(bpid);
    }

    for (CDB_ATOM_NODE* node : *m_hidden_nodes) {
        INTERNAL_ASSERT(node);
        repair_node_hierarchy(node, default_hierarchy, live);
        node->clear_flags(CDB_NODE_FLAG_MARKED);
        add_vec->push_back(node);
    }
    // Must follow the loop above, as it drops the list of hidden atoms that the loop walks.
    free_shown_state();
    return true;
}

// An atom whose hierarchy went while it was hidden joins the first live one. The netlist keeps no hierarchy on the
// slices of a memory, so the atom is all there is to repair.
void ZTK_EMPTY_UTIL_BP_IMPL::repair_node_hierarchy(CDB_ATOM_NODE* node, CDB_ATOM_HIERARCHY* default_hierarchy,
                                                   const std::unordered_set<const CDB_ATOM_HIERARCHY*>& live)
{
    // Only the address is compared, so a pointer to a hierarchy that no longer exists is never
    // followed. The default may be null, and the atom then has no hierarchy.
    if (live.empty() || !live.contains(node->get_hierarchy()))
        node->set_hierarchy(default_hierarchy);
}

// Deletes the objects behind the plain pointers before dropping the lists that hold them. Each
// list is tested first, so a partly built state can be freed and a second call does no harm.
void ZTK_EMPTY_UTIL_BP_IMPL::free_shown_state()
{
    if (m_reserved_locs) {
        for (ZTK_EMPTY_UTIL_RESERVED_LOC* loc : *m_reserved_locs)
            delete loc;
        m_reserved_locs.reset();
    }
    if (m_reserved_rr_nodes) {
        for (ZTK_EMPTY_UTIL_RESERVED_RR_NODE* rr_node : *m_reserved_rr_nodes)
            delete rr_node;
        m_reserved_rr_nodes.reset();
    }
    m_reserved_rr_edges.reset();
    m_hidden_nodes.reset();
    m_iterm_bpids.reset();
    m_oterm_bpids.reset();
    m_hidden_iterm_to_oterm_map.reset();
}

// Brings the block netlist and the map behind get_iterm_source into line with the visible netlist
// as it is now, while atoms are still hidden.
void ZTK_EMPTY_UTIL_BP_IMPL::resynchronize_hidden_information()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "resynchronize_hidden_information");
    // The block netlist is matched against visible and hidden atoms together; with m_netlist
    // alone, the hidden ones would be absent from the comparison.
    if (m_bcm_netlist) {
        INTERNAL_ASSERT(m_netlist);
        const std::unique_ptr<CDB_ATOM_NETLIST> netlist =
            ztk_empty_make_combined_netlist(*m_netlist, m_hidden_nodes ? *m_hidden_nodes : NODE_VECTOR{});
        INTERNAL_ASSERT(netlist);
        m_bcm_netlist->synch_to_atom_netlist(*netlist);
    }
    if (!m_hidden_iterm_to_oterm_map)
        return;
    // The map is built anew from the ports, so that no entry for an earlier source survives.
    m_hidden_iterm_to_oterm_map->clear();
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(m_iterm_bpids);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = required_bp_manager();
    visit_virtual_ports_of_outputs(*m_netlist, *bp_manager, [&](CDB_ATOM_OTERM* oterm, int bpid) {
        // A port may stand in for another one. If port 15 has counterpart 10, the hidden input is
        // looked up under 10; without a counterpart it is looked up under 15 itself.
        const int counterpart = bp_manager->get_virtual_port_counterpart(bpid);
        const auto found = m_iterm_bpids->find(counterpart != BPM_OPEN ? counterpart : bpid);
        if (found == m_iterm_bpids->end())
            return;
        const CDB_ATOM_ITERM* iterm = found->second;
        INTERNAL_ASSERT(iterm);
        // An input with a real source needs no entry, since get_iterm_source asks for that first.
        // If two ports lead to the same input, emplace keeps the first output found.
        if (!iterm->get_source())
            m_hidden_iterm_to_oterm_map->emplace(iterm, oterm);
    });
}

// Gives the driver of an input as if nothing were hidden: the real source if there is one,
// otherwise the visible output recorded when the connection was cut. Returns null when neither is
// known.
CDB_ATOM_OTERM* ZTK_EMPTY_UTIL_BP_IMPL::get_iterm_source(CDB_ATOM_ITERM* iterm)
{
    INTERNAL_ASSERT(iterm);
    if (CDB_ATOM_OTERM* source = iterm->get_source())
        return source;
    if (!m_hidden_iterm_to_oterm_map)
        return nullptr;
    const auto found = m_hidden_iterm_to_oterm_map->find(iterm);
    if (found == m_hidden_iterm_to_oterm_map->end())
        return nullptr;
    CDB_ATOM_OTERM* src_oterm = found->second;
    INTERNAL_ASSERT(src_oterm);
    return src_oterm;
}

// Tells from the ports alone whether the output leads to something hidden, since the cut
// connections no longer show among its fan-outs. One virtual port at or below its own port is
// enough.
bool ZTK_EMPTY_UTIL_BP_IMPL::drives_hidden_nodes(CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(oterm);
    if (!get_hidden_nodes())
        return false;
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = required_bp_manager();
    const int top = bp_manager->get_oterm_boundary_port(oterm);
    if (top == BPM_OPEN)
        return false;
    bool found = false;
    // The assignment is intended: it keeps the answer and also returns it, which stops the walk at
    // the first virtual port. With real port 5 above virtual port 7, it gives false for 5 and true
    // for 7.
    visit_ports_below(*bp_manager, top, [&](int bpid) { return found = bp_manager->get_port(bpid).is_virtual; });
    return found;
}
