// The separation flow's checks and repairs of the design partitions that secured regions hold: leaves only, every
// atom in its region, pins that reach the top, buffers at pass-throughs, and whole I/O groups.
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <unordered_set>

namespace {

// Partitions of this source take no part in the partition checks.
constexpr BPM_PARTITION_SOURCE k_ignored_partition_source = BPM_PARTITION_SOURCE_IMPORTED;
// The name under which a buffer goes into a pass-through.
constexpr const char* k_wire_cell_name = "ZIC_WIRE";
// The reserved argument of the wire-cell insertion.
constexpr int k_wire_cell_reserved = -1;

const ZTK_FSDA_UTILITY& secured_partitions()
{
    const ZTK_FSDA_UTILITY* utility = ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, false);
    INTERNAL_ASSERT_TEXT(utility, "fsda_util");
    return *utility;
}

bool is_checked_partition(const BPM_BOUNDARY_PORT_MANAGER& bpm, int pid)
{
    return bpm.get_partition(pid).source != k_ignored_partition_source;
}

bool bit_is_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit)
{
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

bool is_output_kind(BPM_BOUNDARY_PORT_TYPE type)
{
    return type == BPM_BOUNDARY_PORT_TYPE_OUTPUT || type == BPM_BOUNDARY_PORT_TYPE_BIDIR;
}

// From the pad's output into the core: through the ports that carry the signal out of the partitions, up to a named
// port on the top partition's boundary.
bool outgoing_signal_reaches_top(const BPM_BOUNDARY_PORT_MANAGER& bpm, const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_OTERM* oterm = pad->get_output_term_by_type(DB_PAD_OUT);
    int port = oterm ? bpm.get_oterm_boundary_port(oterm) : BPM_OPEN;
    while (port != BPM_OPEN) {
        if (bpm.get_port_name_id(port) != 0 && bpm.get_boundary_port_outer_partition(port) == BPM_TOP_PARTITION)
            return true;
        const BPM_PORT& current = bpm.get_port(port);
        port = BPM_OPEN;
        for (const int fed : current.fanouts)
            if (is_output_kind(bpm.get_boundary_port_type(fed))) {
                port = fed;
                break;
            }
    }
    return false;
}

// From the pad's input back towards its driver, up to a port through which the signal enters from the top partition.
// The chain ends at the driver's own source port, which lies on the boundary of the driver's partition and so says
// nothing of where the signal came from: it does not count.
bool incoming_signal_reaches_top(const BPM_BOUNDARY_PORT_MANAGER& bpm, const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_ITERM* iterm = pad->get_input_term_by_type(DB_PAD_IN);
    for (int port = iterm ? bpm.get_iterm_boundary_port(iterm) : BPM_OPEN; port != BPM_OPEN;
         port = bpm.get_parent_boundary_port(port))
        if (bpm.get_boundary_port_type(port) != BPM_BOUNDARY_PORT_TYPE_SOURCE &&
            bpm.get_boundary_port_outer_partition(port) == BPM_TOP_PARTITION)
            return true;
    return false;
}

// Whether the pin's signal reaches a port of the top partition through the partition boundaries. The walk goes by the
// pad terminal that carries the signal: an input pin's signal leaves the pad on its output, an output pin's reaches it
// on its input, and a bidirectional pin has both, either of which ties it to the top. Taken the other way round (the
// output walk for an output pin), the walk starts from a terminal that feeds nothing, and every output pin would fail.
bool pin_reaches_top(const BPM_BOUNDARY_PORT_MANAGER& bpm, const CDB_ATOM_NODE* pin)
{
    if (pin->is_bidir())
        return outgoing_signal_reaches_top(bpm, pin) || incoming_signal_reaches_top(bpm, pin);
    if (pin->is_output())
        return incoming_signal_reaches_top(bpm, pin);
    return outgoing_signal_reaches_top(bpm, pin);
}

std::string short_hpath_of_port(const BPM_BOUNDARY_PORT_MANAGER& bpm, int port, const char* id_condition,
                                const char* name_condition)
{
    const std::uint32_t name_id = bpm.get_port_name_id(port);
    INTERNAL_ASSERT_TEXT(name_id > 0, id_condition);
    const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(name_id);
    INTERNAL_ASSERT_TEXT(name, name_condition);
    return name->get_short_hpath();
}

} // namespace

bool FITCC_FSDA_UTILITY_IMPL::check_secure_partitions_are_leaves() const
{
    const BPM_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager();
    if (!bpm)
        return true;
    const ZTK_FSDA_UTILITY& secured = secured_partitions();
    std::unordered_set<int> parents;
    for (int pid = 0; pid < bpm->get_num_partitions(); ++pid)
        if (is_checked_partition(*bpm, pid))
            parents.insert(bpm->get_partition_parent(pid));

    bool ok = true;
    for (int pid = 0; pid < bpm->get_num_partitions(); ++pid) {
        const TSU_REGION* region = is_checked_partition(*bpm, pid) ? secured.get_secure_region(pid) : nullptr;
        if (!region)
            continue;
        const std::string& partition_name = bpm->get_partition_name(pid);
        if (parents.contains(pid)) {
            DEBUG_PRINTF("Partition %d (%s) in secure region %d (%s) is not a leaf!", pid, partition_name.c_str(),
                         region->get_id(), region->get_name().c_str());
            EFITCC_FITCC_FSDA_SECURE_NON_LEAF_PARTITION_NOT_SUPPORTED.post(region->get_name(), partition_name);
            ok = false;
        }
        if (pid == BPM_TOP_PARTITION) {
            EFITCC_FITCC_FSDA_SECURE_TOP_PARTITION_NOT_SUPPORTED.post(region->get_name());
            ok = false;
        }
    }
    return ok;
}

bool FITCC_FSDA_UTILITY_IMPL::check_secure_partition_atoms_in_region() const
{
    const BPM_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager();
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (!bpm || !netlist)
        return true;
    const ZTK_FSDA_UTILITY& secured = secured_partitions();
    INTERNAL_ASSERT_TEXT(m_design, "fitcc_design");
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();

    bool ok = true;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom || bit_is_set(atom, CDB_ATOM_BITS_POST_FIT))
            continue;
        const int pid = bpm->get_node_partition(atom);
        const TSU_REGION* region = pid == BPM_OPEN ? nullptr : secured.get_secure_region(pid);
        if (!region)
            continue;
        const FMAIN_FLOATING_CONSTRAINT& floating =
            m_design->get_atom_location_constraint(atom->get_id()).get_floating_constraint();
        if (floating.has_constraint()) {
            const FMAIN_XACTO_REGION* xr = regions->get_xr(floating.get_tessel_id());
            INTERNAL_ASSERT_TEXT(xr, "xr");
            if (xr->name == region->get_name())
                continue;
        }
        DEBUG_PRINTF("Error: atom %d in secure partition %d (%s) should be member of secure region %d (%s)",
                     atom->get_id(), pid, bpm->get_partition_name(pid).c_str(), region->get_id(),
                     region->get_name().c_str());
        EFITCC_FITCC_FSDA_SECURE_ATOM_LOST_TLR.post(atom->get_string_hpath(), region->get_name());
        ok = false;
    }
    return ok;
}

void FITCC_FSDA_UTILITY_IMPL::check_secure_pins_reach_top()
{
    const BPM_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager();
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (!bpm || !netlist)
        return;
    INTERNAL_ASSERT_TEXT(CUT_ATOM_IO::is_available(m_env->get_internal_family_code()), "cut_io");

    // The first atom of a partition that lies in a secured region decides the partition's region.
    std::map<int, int> secured_region_of_partition;
    std::set<int> seen_partitions;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        INTERNAL_ASSERT_TEXT(atom, "node");
        const int pid = bpm->get_node_partition(atom);
        if (secured_region_of_partition.contains(pid))
            continue;
        const std::uint32_t region_id = get_tsu_region_id_for_node(atom);
        if (get_fsda_level_for_region_id(region_id) != TSU_FSDA_UNSECURED)
            secured_region_of_partition[pid] = static_cast<int>(region_id);
    }
    if (secured_region_of_partition.empty())
        return;

    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        INTERNAL_ASSERT_TEXT(atom, "node");
        if (!(atom->is_pin() || atom->is_io_pad()) || CUT_ATOM_IO::is_unreportable_pin(atom) ||
            bit_is_set(atom, CDB_ATOM_BITS_ECO_CHANGED))
            continue;
        const auto region = secured_region_of_partition.find(bpm->get_node_partition(atom));
        if (region == secured_region_of_partition.end() || pin_reaches_top(*bpm, atom))
            continue;
        add_error_message(
            EFITCC_FITCC_FSDA_UNSECURE_NON_TOP_PIN(atom->get_string_hpath(), region_by_id(region->second).get_name()));
    }
}

bool FITCC_FSDA_UTILITY_IMPL::insert_wire_cells(bool fixup) const
{
    BPM_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager();
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (!bpm || !netlist)
        return true;
    if (!secured_partitions().has_secure_partitions())
        return true;

    std::vector<CDB_ATOM_NODE*> inserted;
    std::vector<CDB_ATOM_ITERM*> pending;
    // By port and the partition of the terminal that the walk started from.
    std::set<std::pair<int, int>> clean_ports;
    MSG_PTR warning;
    // Cells go into the netlist as the walk goes; the atoms present before it are the ones walked.
    std::vector<CDB_ATOM_NODE*> atoms;
    for (CDB_ATOM_NODE* atom : netlist->nodes())
        if (atom)
            atoms.push_back(atom);
    for (const CDB_ATOM_NODE* atom : atoms) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const int port = bpm->get_iterm_boundary_port(iterm);
            if (port != BPM_OPEN && bpm->get_port(port).alias == BPM_OPEN)
                pending.push_back(iterm);
        }
        while (!pending.empty()) {
            CDB_ATOM_ITERM* iterm = pending.back();
            pending.pop_back();
            INTERNAL_ASSERT_TEXT(iterm, "iterm");
            int current = bpm->get_iterm_boundary_port(iterm);
            INTERNAL_ASSERT_TEXT(current != BPM_OPEN, "bpid != BPM_OPEN");
            const int terminal_partition = bpm->get_node_partition(iterm->get_my_node());
            std::vector<int> walked;
            bool found_pass_through = false;
            // Towards the driver: a pair of consecutive ports of one partition is a pass-through of it.
            for (int previous = current;; previous = current) {
                if (clean_ports.contains({previous, terminal_partition}))
                    break;
                walked.push_back(previous);
                if ((current = bpm->get_parent_boundary_port(previous)) == BPM_OPEN)
                    break;
                if (bpm->get_boundary_port_type(current) != BPM_BOUNDARY_PORT_TYPE_INPUT)
                    continue;
                const int partition = bpm->get_boundary_port_partition(current);
                if (bpm->get_boundary_port_partition(previous) != partition)
                    continue;
                // A terminal inside the partition is fed by the partition's own logic: the boundary-port manager
                // leaves a buffer's input on the output port that the buffer split, so that a path that has been
                // mended is not found again.
                if (bpm->get_node_partition(iterm->get_my_node()) == partition)
                    continue;
                found_pass_through = true;
                INTERNAL_ASSERT_TEXT(fixup, "fixup");
                CDB_ATOM_OTERM* driver = iterm->get_source();
                if (!driver)
                    continue;
                CDB_ATOM_NODE* cell =
                    bpm->create_boundary_wire_lut(driver, k_wire_cell_reserved, previous, k_wire_cell_name);
                if (!cell)
                    continue;
                DEBUG_PRINTF("FSDA: add wire lcell between port %d and %d", current, previous);
                if (!warning) {
                    warning = WFITCC_FITCC_FSDA_INSERT_WIRECELL_TOP();
                    INTERNAL_ASSERT_TEXT(warning, "top_msg");
                }
                warning->add_msg(WFITCC_FITCC_FSDA_INSERT_WIRECELL(
                    short_hpath_of_port(*bpm, current, "input_bp_name_id > 0", "input_bp_name"),
                    short_hpath_of_port(*bpm, previous, "output_bp_name_id > 0", "output_bp_name"),
                    bpm->get_partition_name(bpm->get_boundary_port_partition(current))));
                inserted.push_back(cell);
                iterm = CUT_LCELL_UTIL::get_wire_lut_iterm(cell);
            }
            // Many terminals share the upper ports of a path: what leads to no pass-through is walked once.
            if (!found_pass_through)
                for (const int port : walked)
                    clean_ports.emplace(port, terminal_partition);
        }
    }
    if (!inserted.empty()) {
        INTERNAL_ASSERT_TEXT(m_design, "design");
        for (auto cell = inserted.rbegin(); cell != inserted.rend(); ++cell) {
            INTERNAL_ASSERT_TEXT(*cell, "wire");
            m_design->insert_atom(*cell, true);
        }
    }
    if (warning)
        warning->post();
    return true;
}

bool FITCC_FSDA_UTILITY_IMPL::check_io_groups(bool fixup)
{
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (!netlist)
        return true;
    INTERNAL_ASSERT_TEXT(CUT_ATOM_IO::is_available(m_env->get_internal_family_code()), "cut_io");
    bool ok = true;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom || !atom->is_io_pad())
            continue;
        std::vector<CDB_ATOM_NODE*> group = CUT_ATOM_IO::get_io_cell_atoms(atom);
        group.push_back(atom);
        if (!move_io_group_to_secure_region(group, fixup, nullptr))
            ok = false;
    }
    return ok;
}

bool FITCC_FSDA_UTILITY_IMPL::move_io_group_to_secure_region(const std::vector<CDB_ATOM_NODE*>& group, bool move,
                                                             FITCC_PLACEMENT_DIRECTOR* director)
{
    const BPM_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager();
    if (!bpm)
        return true;
    const ZTK_FSDA_UTILITY& secured = secured_partitions();
    INTERNAL_ASSERT_TEXT(m_design, "fitcc_design");

    int secured_pid = BPM_OPEN;
    bool conflict = false;
    for (const CDB_ATOM_NODE* member : group) {
        INTERNAL_ASSERT_TEXT(member, "io");
        const int pid = bpm->get_node_partition(member);
        DEBUG_PRINTF("FSDA: I/O group atom %d in partition %d", member->get_id(), pid);
        if (pid == BPM_OPEN || !secured.is_secure_partition(pid))
            continue;
        if (secured_pid == BPM_OPEN)
            secured_pid = pid;
        else if (pid != secured_pid)
            conflict = true;
    }
    if (conflict) {
        MSG_PTR error = EFITCC_FITCC_FSDA_IO_GROUP_SPANS_SECURE_REGIONS_TOP();
        INTERNAL_ASSERT_TEXT(error, "top");
        for (const CDB_ATOM_NODE* member : group) {
            INTERNAL_ASSERT_TEXT(member, "io");
            const int pid = bpm->get_node_partition(member);
            if (const TSU_REGION* region = pid == BPM_OPEN ? nullptr : secured.get_secure_region(pid))
                error->add_msg(
                    EFITCC_FITCC_FSDA_IO_GROUP_SPANS_SECURE_REGIONS(member->get_string_hpath(), region->get_name()));
        }
        error->post();
        return false;
    }
    if (!move || secured_pid == BPM_OPEN)
        return true;

    const TSU_REGION* region = secured.get_secure_region(secured_pid);
    INTERNAL_ASSERT_TEXT(region, "r");
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    const int secure_xid = regions->get_xacto_region_id(region->get_name());
    INTERNAL_ASSERT_TEXT(secure_xid != FMAIN_XACTO_OPEN, "secure_xid != FMAIN_XACTO_OPEN");
    DEBUG_PRINTF("FSDA: moving the I/O group of partition %d to secured region %s", secured_pid,
                 region->get_name().c_str());

    const FMAIN_FLOATING_CONSTRAINT floating(secure_xid);
    const FMAIN_LOCATION_CONSTRAINT membership(floating, CONSTRAINT_SOURCE_TESSEL_REGION);
    const FITCC_FLR_PROPAGATE_UTIL* propagation = m_design->get_flr_propagate_util();
    const auto soft_lock_of = [&](const CDB_ATOM_NODE* member) {
        FMAIN_LOCKED_CONSTRAINT soft_lock;
        if (propagation)
            propagation->get_soft_locked_constraint(member->get_id(), &membership, &soft_lock);
        return soft_lock;
    };

    bool ok = true;
    std::vector<const CDB_ATOM_NODE*> moved;
    for (const CDB_ATOM_NODE* member : group) {
        INTERNAL_ASSERT_TEXT(member, "io");
        if (!member->is_io_pad() && !member->is_io_ibuf() && !member->is_io_obuf())
            continue;
        const FMAIN_LOCATION_CONSTRAINT& existing = m_design->get_atom_location_constraint(member->get_id());
        if (existing.get_floating_constraint().has_constraint() &&
            existing.get_floating_constraint().get_tessel_id() == secure_xid)
            continue;
        IFITCC_FITCC_FSDA_ADD_ATOM_TO_SECURE_REGION.post(member->get_string_hpath(), regions->get_name(secure_xid));
        FMAIN_LOCKED_CONSTRAINT locked = soft_lock_of(member);
        const FMAIN_LOCKED_CONSTRAINT existing_lock = existing.get_locked_constraint();
        if (!locked.check_constraint(existing_lock)) {
            ok = false;
            break;
        }
        const bool combined = locked.add_constraint(existing_lock);
        INTERNAL_ASSERT_TEXT(combined, "ok");
        m_design->replace_this_atoms_constraints_in_a_dangerous_manner(
            member->get_id(), FMAIN_LOCATION_CONSTRAINT(locked, floating, CONSTRAINT_SOURCE_TESSEL_REGION));
        moved.push_back(member);
    }
    if (!director || !ok)
        return ok;
    for (const CDB_ATOM_NODE* member : moved) {
        INTERNAL_ASSERT_TEXT(member, "io");
        const FMAIN_LOCATION_CONSTRAINT constraint(soft_lock_of(member), floating, CONSTRAINT_SOURCE_TESSEL_REGION);
        if (!director->may_add_location_constraint(member->get_id(), &constraint, CONSTRAINT_SOURCE_TESSEL_REGION,
                                                   nullptr, nullptr))
            return false;
        const bool added = director->add_location_constraint(member->get_id(), &constraint,
                                                             CONSTRAINT_SOURCE_TESSEL_REGION, nullptr, nullptr);
        INTERNAL_ASSERT_TEXT(added, "ok");
    }
    return true;
}
