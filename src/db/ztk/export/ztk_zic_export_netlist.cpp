// The flatten writer's netlist pass: it turns the compiled design's netlist into that of the exported partition and
// the partitions below it.
#include "db/ztk/export/ztk_io_option_mover.h"
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_virtual_io_util.h"

#include <unordered_set>

namespace {

/// The structured-ASIC families, whose router may add buffers named at the top of the design.
constexpr DEV_FAMILY_ENUM k_buffered_families[] = {DEV_FAMILY_MERROW, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV};
/// The global input of a router-created buffer.
constexpr DB_INPUT_PORT_TYPE k_buffer_input = DB_DATA_A;
/// The input of a boundary port.
constexpr DB_INPUT_PORT_TYPE k_port_input = DB_DATA_IN;

// Legality is asked first, so the bit is read only on an atom whose kind can carry it.
bool has_bit(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit)
{
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

// Accepts null, so that the result of a buffer lookup can be passed straight in.
void unplace(CDB_ATOM_NODE* atom)
{
    if (atom)
        atom->clear_location();
}

bool is_imported_source(BPM_PARTITION_SOURCE source)
{
    return source == BPM_PARTITION_SOURCE_INLINE || source == BPM_PARTITION_SOURCE_IMPORTED;
}

} // namespace

// The operands are swapped, so partitions sort descending by their first short path. Two
// partitions whose first paths are equal count as the same key in an ordered container.
bool ZTK_ZIC_EXPORT_PARTITION_ORDER::operator()(const IDU_PARTITION* a, const IDU_PARTITION* b) const
{
    // Both lists need at least one path, because front() of an empty list is undefined.
    INTERNAL_ASSERT(!a->get_short_hpaths().empty() && !b->get_short_hpaths().empty());
    return b->get_short_hpaths().front() < a->get_short_hpaths().front();
}

// Without a partition manager the netlist stays as it is, and outside the zid flow the whole
// design is prepared instead. Otherwise the steps below edit the netlist in place, so their order
// matters and a late failure does not undo earlier edits.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::prepare_netlist(const char* stage, bool routing)
{
    ztk_debug_print("ZIC_EXPORT: preparing the %s netlist", stage);
    if (!m_bp_manager)
        return true;
    if (!m_bp_manager->is_zid_flow())
        return prepare_whole_design();

    // Tested before the first edit, so a refused export leaves the netlist untouched.
    if (is_changed_by_eco()) {
        ztk_post_msg(EZTK_ZIC_EXPORT_NOT_SUPPORTED_AFTER_ECO());
        return false;
    }
    // Has to come before the routing data is cleared just below.
    if (routing)
        update_used_power_tiles();
    // The routing constraints were written before: the exported netlist carries no routing.
    m_chip->get_re_netlist()->clear_all_data();

    // The options move while the netlist is still whole, since select_export_partition() then
    // deletes the atoms outside the exported tree. A failure in either step skips that cut.
    bool ok = process_debug_hub() && move_io_options();
    if (ok && m_export_root)
        ok = select_export_partition();
    // These two steps run for an export root even after an earlier step failed; the failure is
    // returned only afterwards.
    if (m_export_root) {
        clear_debug_instances_outside_export();
        connect_jtag_ports();
    }
    if (!ok)
        return false;
    // A name the manager does not know is no failure here: no partitions are added and the pass
    // still succeeds.
    const int pid = m_bp_manager->get_partition_id(m_idu_partition->get_name());
    if (pid != BPM_OPEN)
        add_export_partitions(pid);
    return true;
}

// Handles only an export without a root, as nothing is cut out here. Virtual IOs are removed
// first, so the loop sees just the atoms that remain, and the manager is given the netlist once
// the edits are done.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::prepare_whole_design()
{
    INTERNAL_ASSERT_TEXT(m_export_root == nullptr, "m_export_root == NULL");
    CUT_VIRTUAL_IO_UTIL(m_chip->get_base_family_enum()).remove_virtual_ios(m_netlist);
    // A pin that the whole design placed by its path gives its place up, with its buffers'.
    constexpr CDB_ATOM_BITS_ENUM k_placed_by_path = CDB_ATOM_BITS_VIRTUAL_IO;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom->is_pin() || !has_bit(atom, k_placed_by_path))
            continue;
        atom->clear_bit(k_placed_by_path);
        unplace(atom);
        if (atom->is_io_pad()) {
            // Two separate tests rather than a choice, so a pad that is both output and input
            // gives up the places of both its buffers.
            if (atom->is_output())
                unplace(CUT_ATOM_IO::get_output_buffer(atom));
            if (atom->is_input())
                unplace(CUT_ATOM_IO::get_input_buffer(atom));
        }
    }
    m_bp_manager->set_netlist(m_netlist);
    return true;
}

// Looks at the flag of the whole netlist first, which can spare the scan over the atoms. The flag
// counts only if it is both present and set; a missing netlist counts as unchanged.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::is_changed_by_eco() const
{
    if (!m_netlist)
        return false;
    bool edited = false;
    if (m_netlist->get_bool_data(CDB_NETLIST_EDITED, &edited) && edited)
        return true;
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (has_bit(atom, CDB_ATOM_BITS_ECO_CHANGED))
            return true;
    }
    return false;
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::move_io_options()
{
    const ZTK_BPM_ATOM_TO_PID_MAPPER mapper(m_bp_manager);
    ZTK_IO_OPTION_MOVER mover(m_netlist, mapper, m_bp_manager->get_partition_id(m_idu_partition->get_name()));
    return mover.work(false, ZTK_IO_OPTION_MOVER::ADOPT);
}

// Compares name ids, not path texts, and returns the first match, or BPM_OPEN when no partition is
// rooted under the export root's id.
int ZTK_ZIC_EXPORT_FLATTEN_WRITER::find_export_partition_id() const
{
    const HDB_NAME_ID root_id = m_export_root->get_id();
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        if (m_bp_manager->get_partition_name_id(pid) == root_id)
            return pid;
    }
    return BPM_OPEN;
}

// Both refusals come before cut_netlist(), so a failed selection deletes no atom. Only the
// imported or inline case posts a message to the user; an absent partition leaves just a debug
// line.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::select_export_partition()
{
    INTERNAL_ASSERT_TEXT(m_export_root, "m_export_root");
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    const int pid = find_export_partition_id();
    if (pid == BPM_OPEN) {
        ztk_debug_print("ZIC_EXPORT: Partition for %s does not exist", m_export_root->get_hpath_to_root().c_str());
        return false;
    }
    if (is_imported_source(m_bp_manager->get_partition(pid).source)) {
        ztk_debug_print("ZIC_EXPORT: Partition %d is beneath imported partition!", pid);
        ztk_post_msg(EZTK_ZIC_EXPORT_BAD_PARTITION_INLINE(m_bp_manager->get_partition_name(pid)));
        return false;
    }
    cut_netlist(pid);
    return true;
}

// Adds pid and its descendants to ids. The manager is asked only for parents, so one pass inverts
// them into child lists, which a stack then walks. If 1 and 3 have parent 0, and 2 has parent 1,
// then pid 1 yields {1, 2}. The pid must be a valid index, not BPM_OPEN.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::collect_partition_tree(int pid, std::set<int>* ids) const
{
    // The manager's tree has no cycles; each partition is listed under its parent once.
    std::vector<std::vector<int>> children(m_bp_manager->get_num_partitions());
    for (int child = 0; child < m_bp_manager->get_num_partitions(); ++child) {
        const int parent = m_bp_manager->get_partition_parent(child);
        // A partition without a parent, or listed as its own, is a root and goes into no child
        // list.
        if (parent != BPM_OPEN && parent != child)
            children[parent].push_back(child);
    }
    std::vector<int> stack{pid};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        // An id already in the set is not expanded again, so a caller should pass an empty set.
        if (!ids->insert(id).second)
            continue;
        stack.insert(stack.end(), children[id].begin(), children[id].end());
    }
}

// Works in two passes: the first detaches and collects the atoms outside the tree, the second
// deletes them, so the netlist is not changed while it is being iterated. Each atom must belong to
// a partition.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::cut_netlist(int pid)
{
    std::set<int> kept;
    collect_partition_tree(pid, &kept);
    ztk_debug_print("Exporting %d partitions (%d and its descendants)", static_cast<int>(kept.size()), pid);
    std::vector<CDB_ATOM_NODE*> doomed;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        const int atom_pid = m_bp_manager->get_node_partition(atom->get_id());
        INTERNAL_ASSERT_TEXT(atom_pid != BPM_OPEN, "atom_pid != BPM_OPEN");
        if (!kept.contains(atom_pid)) {
            // A kept atom may drive this one, and must not go on listing it among its fanouts.
            for (CDB_ATOM_ITERM* input : atom->iterms()) {
                if (CDB_ATOM_OTERM* source = input->get_source())
                    source->delete_fanout(input, CDB_ATOM_ITERM::OPEN);
            }
            doomed.push_back(atom);
            continue;
        }
        const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
        // A port of the exported partition that a debug input drove loses that driver, which stays behind.
        if (port && atom_pid == pid && !port->is_tool_inserted() && atom->test_bit(CDB_ATOM_BITS_INPUT)) {
            if (CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_port_input))
                input->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        }
        // More than a check: the call may rename the atom, so it has to run for each one that is
        // kept.
        INTERNAL_ASSERT_TEXT(make_safe_name(atom_pid, atom), "safe_name");
    }
    for (CDB_ATOM_NODE* atom : doomed) {
        INTERNAL_ASSERT_TEXT(atom, "atom");
        remove_node(atom);
    }
    for (CDB_ATOM_NODE* flagged : m_netlist->delete_flagged_nodes()) {
        if (m_netlist->owns_all_nodes())
            CDB_ATOM_NODE::delete_node(flagged);
    }
    // Runs after the cut, so that it sees only the ports that are left.
    remove_inline_internal_ports();
}

// Makes sure the atom's name lies below a root of its partition. With root top|u1, the atom
// top|u1|x|reg passes at its second ancestor. The walk starts at the parent, so an atom named
// exactly like the root does not match. False means a misplaced name that cannot be repaired.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::make_safe_name(int pid, CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
    INTERNAL_ASSERT_TEXT(atom, "node");
    if (pid == BPM_TOP_PARTITION)
        return true;
    const std::vector<std::uint32_t>& roots = m_bp_manager->get_partition(pid).root_name_ids;
    HDB_INSTANCE_NAME* atom_iname = atom->get_instance_name();
    for (const HDB_INSTANCE_NAME* up = atom_iname ? atom_iname->get_parent() : nullptr; up; up = up->get_parent()) {
        if (std::ranges::find(roots, up->get_id()) != roots.end())
            return true;
    }
    // Only a router-created buffer with a global input, in one of the listed families, may be
    // renamed.
    const bool is_router_buffer =
        std::ranges::find(k_buffered_families, m_chip->get_base_family_enum()) != std::end(k_buffered_families) &&
        has_bit(atom, CDB_ATOM_BITS_ROUTER_CREATED) && atom->get_input_term_by_type(k_buffer_input) &&
        atom->get_input_term_by_type(k_buffer_input)->is_global();
    if (!is_router_buffer)
        return false;

    HDB_INSTANCE_NAME* parent = roots.empty() ? nullptr : m_cap_inst->get_instance_name(roots.front());
    INTERNAL_ASSERT_TEXT(parent, "iname");
    INTERNAL_ASSERT_TEXT(atom_iname, "atom_iname");
    INTERNAL_ASSERT_TEXT(atom_iname->get_parent() == m_cap_inst->get_rooted_at(),
                         "atom_iname->get_parent() == m_cap_inst->get_rooted_at()");
    // The unit name is kept and only its parent changes: top|buf becomes top|u1|buf for a first
    // root of top|u1.
    atom->set_instance_name(parent->create_child(atom_iname->get_unit_name(), atom_iname->get_flags()));
    CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
    INTERNAL_ASSERT_TEXT(output, "buf_oterm");
    // The output terminal has a name of its own, which would otherwise stay at the top of the
    // design.
    const HDB_INSTANCE_NAME* output_iname = output->get_instance_name();
    INTERNAL_ASSERT_TEXT(output_iname, "oterm_iname");
    INTERNAL_ASSERT_TEXT(output_iname->get_parent() == m_cap_inst->get_rooted_at(),
                         "oterm_iname->get_parent() == m_cap_inst->get_rooted_at()");
    output->set_instance_name(parent->create_child(output_iname->get_unit_name(), output_iname->get_flags()));
    ztk_debug_print("Fixed name for router created buffer %d (%s)", atom->get_id(), atom->get_string_hpath().c_str());
    return true;
}

void ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_inline_internal_ports()
{
    // Being static, the setting is read once per process; a later change has no effect.
    static const bool s_remove = cfg_is_on("zic_export_remove_inline_internal_ports");
    if (!s_remove)
        return;
    if (m_debug) {
        INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
        CUT_ATOM_DUMPER(m_chip).dump_current_atom_netlist("pre_inline");
    }
    // A port that only passes a signal on inside the exported netlist is no boundary of it any more.
    std::vector<CDB_ATOM_NODE*> inline_ports;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
        if (port && port->is_pass_through())
            inline_ports.push_back(atom);
    }
    for (CDB_ATOM_NODE* atom : inline_ports) {
        CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
        CDB_ATOM_ITERM* input = port->get_single_iterm();
        CDB_ATOM_OTERM* output = port->get_single_oterm();
        // The source takes over the fanouts before the port goes: A to port to B becomes A to B. A
        // port without a source is removed too, with nothing taking its fanouts over.
        if (input && output && input->get_source())
            input->get_source()->adopt_fanouts(output);
        remove_node(atom);
    }
    if (m_debug)
        CUT_ATOM_DUMPER(m_chip).dump_current_atom_netlist("post_inline");
}

void ZTK_ZIC_EXPORT_FLATTEN_WRITER::add_export_partitions(int pid)
{
    std::set<int> ids;
    collect_partition_tree(pid, &ids);
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(idu_mgr, "idu_mgr");
    for (const int id : ids) {
        // A partition with no compiled counterpart of the same name is skipped.
        if (const IDU_PARTITION* partition = idu_mgr->get_partition_by_name(m_bp_manager->get_partition_name(id)))
            m_export_partitions.insert(partition);
    }
}

// Must not be called while iterating the netlist. The manager drops the atom first, while it still
// exists. The atom is destroyed only if the netlist owned it and really gave it up; otherwise its
// memory is left alone.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_node(CDB_ATOM_NODE* atom)
{
    // Removal from the netlist takes constant time; destroying the atom disconnects it at both ends.
    const bool is_owned = m_netlist->owns_all_nodes();
    if (m_bp_manager)
        m_bp_manager->remove_node(atom);
    if (m_netlist->delete_node(atom) && is_owned)
        CDB_ATOM_NODE::delete_node(atom);
}
