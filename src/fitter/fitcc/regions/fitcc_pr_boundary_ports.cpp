// The atoms at the boundaries of reconfigurable and CVP partitions: a wire where a signal enters one, optionally
// behind an OR gate with the partition's ground atom, and a wire where a signal leaves one. A second pass finds what
// the first made and makes nothing new.
#include "db/ztk/ztk_pr_boundary_names.h"
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <fstream>

namespace {

// The suffixes link one pass to the next. A later pass finds an earlier wire by the name built
// from the port and the suffix, so with a changed suffix the wires already in a netlist would no
// longer be found and further ones would be inserted.
constexpr std::string_view k_pr_input_suffix = "PR_IPORT";
constexpr std::string_view k_cvp_input_suffix = "CVP_IPORT";
constexpr std::string_view k_output_suffix = "PR_OPORT";
constexpr std::string_view k_ground_name = "~PR_GND";
constexpr std::string_view k_or_gate_kind = "PR_OR";
constexpr std::uint32_t k_wire_name_flag = 0x02000000; // cleared on the names of boundary wires
constexpr std::uint32_t k_or_gate_name_flag = 0x4000;
constexpr int k_or_gate_inputs = 2;
// 0xE is 1110 in binary: with A and B as index bits 0 and 1, entry 0 is 0 and entries 1 to 3 are
// 1. The digit repeats sixteen times, so further inputs have no effect. With A held at ground,
// only entries 0 and 2 are reached, which hold 0 and 1, and the gate passes B unchanged.
constexpr std::uint64_t k_or_mask = 0xEEEEEEEEEEEEEEEE; // the OR of the first two inputs

// The legality test comes first, so an atom on which the bit is not legal counts as not having it
// and test_bit is not called for it.
bool has_bit(const CDB_ATOM_NODE* atom, int bit)
{
    const auto atom_bit = static_cast<CDB_ATOM_BITS_ENUM>(bit);
    return atom->bit_is_legal(atom_bit) && atom->test_bit(atom_bit);
}

// The re-use checks of both passes and the search for ground atoms require the boundary bit. An
// atom inserted without it would not be recognised by the next pass, which would then insert
// another.
void mark_as_created(CDB_ATOM_NODE* atom)
{
    atom->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_boundary_atom_bit));
    atom->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_created_atom_bit));
}

} // namespace

// The bit alone does not tell the wires apart, since ground atoms and OR gates carry it too; the
// end of the name decides. The leading ~ in the comparison keeps a name that ends in ~CVP_IPORT
// from matching, so wires at CVP inputs give false.
bool FITCC_PR_UTILITY_IMPL::is_pr_partition_input_wirelut(const CDB_ATOM_NODE* atom) const
{
    if (!has_bit(atom, k_fitcc_pr_boundary_atom_bit))
        return false;
    // The atom must be the current design's own node for its id; a node of another netlist with
    // the same id fails the assertion.
    const CDB_ATOM_NODE* non_const_node = FITCC_ENV::get_env()->get_design()->get_cdb_atom_node(atom->get_id());
    INTERNAL_ASSERT_TEXT(non_const_node == atom, "non_const_node == node");
    return atom->get_string_hpath().ends_with("~" + std::string(k_pr_input_suffix));
}

// A wire that an output pass inserted.
bool FITCC_PR_UTILITY_IMPL::is_pr_partition_output_wirelut(const CDB_ATOM_NODE* atom) const
{
    return has_bit(atom, k_fitcc_pr_boundary_atom_bit) &&
           atom->get_string_hpath().ends_with("~" + std::string(k_output_suffix));
}

// One call handles one direction, input or output. It returns true without touching the netlist
// when there are no reconfigurable or CVP partitions or the static region is not being compiled.
// Otherwise it rebuilds the partition data and only then inserts atoms, because the insertion
// passes choose their ports and drivers from that data.
bool FITCC_PR_UTILITY_IMPL::insert_pr_boundary_port_atoms(int port_type)
{
    if (!has_pr_or_cvp_partitions() || !m_static_region_compiled)
        return true;
    clear_partition_data();
    // The two searches are stored in separate variables so that both run. Joined directly with ||,
    // a hit in the first would skip the search for CVP partitions.
    const bool found_regions = find_pr_regions();
    const bool found_cvp = find_cvp_partitions();
    if (found_regions || found_cvp)
        record_boundary_ports();
    if (port_type == BPM_BOUNDARY_PORT_TYPE_OUTPUT)
        return insert_pr_output_atoms();
    INTERNAL_ASSERT_TEXT(port_type == BPM_BOUNDARY_PORT_TYPE_INPUT, "bp_type_to_process==BPM_BOUNDARY_PORT_TYPE_INPUT");
    // The ground atoms must be in place before the input pass, whose OR gates look theirs up and
    // assert that it is there. The output pass has returned by now, as it uses no ground atoms.
    if (m_create_gnd_lut_and_or_gate)
        create_pr_gnd_atoms();
    return insert_pr_input_atoms();
}

// Climbs the parent links to the outermost port of the signal, which is where both passes ask for
// the driver. If port 7 has parent 4 and port 4 has parent 1, the result is 1; a port without a
// parent is returned as it is.
int FITCC_PR_UTILITY_IMPL::get_root_boundary_port(int port) const
{
    for (int parent = m_bp_manager->get_parent_boundary_port(port); parent != BPM_OPEN;
         parent = m_bp_manager->get_parent_boundary_port(parent))
        port = parent;
    return port;
}

// What matters is the logic around the partition, as the boundary atoms are placed in the parent.
// For a region nested in another reconfigurable or CVP partition, the answer is true only if that
// outer partition has no input persona file, that is, if its logic does not come from a file. For
// other partitions it depends on whether the static region is compiled.
bool FITCC_PR_UTILITY_IMPL::is_port_of_compiled_partition(int pid) const
{
    if (pid == BPM_TOP_PARTITION)
        return true;
    const int parent = m_bp_manager->get_partition_parent(pid);
    if (is_pr_or_cvp_partition(parent))
        return !ZTK_PR_UTILITY::get_instance(false)->get_input_persona_file(parent, nullptr);
    return m_static_region_compiled;
}

// Visits the input ports of reconfigurable and CVP partitions and gives each one a wire, or a gate
// and a wire, unless it is skipped or already has its wire. The result is always true; a step that
// cannot be carried out fails an assertion instead.
bool FITCC_PR_UTILITY_IMPL::insert_pr_input_atoms()
{
    // The name table lives only as long as this pass. It must exist before the first port is
    // handled, since input_atom_suffix asserts it, and it is dropped after the loop.
    m_input_names = std::make_unique<ZTK_PR_BOUNDARY_NAMES>(
        *m_bp_manager, [this](int partition) { return is_pr_or_cvp_partition(partition); });
    // The ports that the pass itself makes are not visited.
    const int num_ports = m_bp_manager->get_num_boundary_ports();
    for (int bp = 0; bp < num_ports; ++bp) {
        const int pid = m_bp_manager->get_boundary_port_partition(bp);
        if (m_bp_manager->get_boundary_port_type(bp) != BPM_BOUNDARY_PORT_TYPE_INPUT || !is_pr_or_cvp_partition(pid) ||
            !is_port_of_compiled_partition(pid))
            continue;
        const CDB_ATOM_OTERM* driver = get_boundary_port_driver(get_root_boundary_port(bp));
        // Three kinds of port stay without a wire: one that has no driver, one of a CVP partition
        // whose driver and fan-outs are core atoms, and one whose driver is among the recorded
        // global signals.
        if (!driver || (is_cvp_partition(pid) && are_node_and_fanouts_core_atoms(driver)) ||
            m_global_boundary_oterms.contains(driver))
            continue;
        const std::string_view suffix = is_pr_partition(pid) ? k_pr_input_suffix : k_cvp_input_suffix;
        // This suffix must be built exactly as in the two insertion methods below, or the lookup
        // misses the wire that they made.
        const HDB_INSTANCE_NAME* existing = find_boundary_port_name(bp, input_atom_suffix(bp, suffix));
        const CDB_ATOM_NODE* driver_node = driver->get_my_node();
        INTERNAL_ASSERT(driver_node);
        // After an earlier pass the port's driver is the inserted wire itself. Both the name and
        // the bit must agree, so an atom that merely has the name is not taken for a boundary
        // wire. Finding the wire is enough for a gated input as well, because the wire comes after
        // the gate.
        if (existing && driver_node->get_instance_name() == existing &&
            has_bit(driver_node, k_fitcc_pr_boundary_atom_bit)) {
            DEBUG_PRINTF("Re-using PR_OR and PR_IPORT for port %d - partition %d %s", bp, pid,
                         m_bp_manager->get_partition_name(pid).c_str());
            if (m_debug)
                *m_debug_dump << "Re-using or_gate and wirelut for PR region input " << bp << ".\n";
            continue;
        }
        // The exclusion is tested after the re-use check, so it only prevents new atoms and leaves
        // a wire that is already there in place.
        if (m_bp_manager->is_boundary_port_excluded(bp))
            continue;
        // The gate needs the partition's ground atom, which is made under the same flag and for
        // reconfigurable partitions only. A CVP input therefore gets a plain wire even when the
        // flag is set.
        if (m_create_gnd_lut_and_or_gate && is_pr_partition(pid))
            insert_input_or_gate(bp);
        else
            insert_input_wire_lut(bp);
    }
    m_input_names.reset();
    dump_netlist_after_pr_operation();
    return true;
}

// The port's name alone names the atom unless it is also the name of another reconfigurable partition's input port,
// as it is where one signal enters several: the atom's name then carries the partition, so that each partition gets
// an atom of its own.
std::string FITCC_PR_UTILITY_IMPL::input_atom_suffix(int bp, std::string_view kind) const
{
    INTERNAL_ASSERT_TEXT(m_input_names, "m_input_names");
    return m_input_names->suffix_of(bp, kind);
}

// Looks the name up and, unlike create_synthesized_name in the insertion methods, is not meant to
// make one. Callers take null to mean that no earlier pass named an atom for this port. The port
// must be valid and have a name, and the suffix must not be empty.
HDB_INSTANCE_NAME* FITCC_PR_UTILITY_IMPL::find_boundary_port_name(int bpid, std::string_view ext) const
{
    INTERNAL_ASSERT(bpid != BPM_OPEN);
    INTERNAL_ASSERT(!ext.empty());
    const std::uint32_t bp_iname_id = m_bp_manager->get_boundary_port_iname_id(bpid);
    INTERNAL_ASSERT(bp_iname_id > 0);
    const HDB_INSTANCE_NAME* bp_iname = HDB_NAME_MGR::get_iname(bp_iname_id);
    INTERNAL_ASSERT(bp_iname);
    return bp_iname->find_synthesized_name(ext);
}

// Ownership passes to the netlist, and the returned pointer does not own the atom. The steps
// depend on their order: the node that the netlist returns supplies the id under which the
// partition is recorded, and the design receives the atom only once its marks and partition are
// set.
CDB_ATOM_NODE* FITCC_PR_UTILITY_IMPL::add_created_atom(std::unique_ptr<CDB_ATOM_NODE> atom, int partition)
{
    CDB_ATOM_NODE* node = m_env->get_atom_netlist()->add_node(std::move(atom));
    mark_as_created(node);
    m_bp_manager->set_node_partition(node->get_id(), partition);
    FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT(design);
    design->insert_atom(node, true);
    return node;
}

// A boundary wire stands for a pin of the logic that this compile fits. When that is the static region, its signals
// leave it at a region's inputs and enter it at a region's outputs; a persona sees each the other way round.
void FITCC_PR_UTILITY_IMPL::make_virtual_io(CDB_ATOM_NODE* wire, CDB_ATOM_OTERM* wire_out, bool at_region_input,
                                            const char* legality) const
{
    if (!m_create_virtual_ios)
        return;
    // Each caller passes the text of its own condition, so a failed assertion still names the
    // variable used there.
    INTERNAL_ASSERT_TEXT(wire->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO), legality);
    wire->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    const bool leaves_compiled_logic = at_region_input == m_static_region_compiled;
    wire_out->set_virtual_io(leaves_compiled_logic ? CDB_VIRTUAL_IO_OUTPUT : CDB_VIRTUAL_IO_INPUT);
}

// The common end of both ways to insert at an input. The entry is the pin that the driver now
// feeds: input A of a lone wire, or input B of the OR gate. The wire's output takes over the pins
// that the driver reached through this port; the driver's other fan-out stays where it is.
void FITCC_PR_UTILITY_IMPL::connect_region_input(int bp, CDB_ATOM_OTERM* driver, CDB_ATOM_ITERM* entry,
                                                 CDB_ATOM_NODE* wire_node)
{
    CDB_ATOM_OTERM* wire_out = wire_node->get_output_term_by_type(DB_COMB_OUT);
    INTERNAL_ASSERT(wire_out);
    // The pins are collected first and moved afterwards, so the driver's fan-out does not change
    // while it is being searched.
    std::vector<CDB_ATOM_ITERM*> fanouts;
    m_bp_manager->get_boundary_port_fanouts(driver, bp, &fanouts);
    for (CDB_ATOM_ITERM* input : fanouts)
        wire_out->insert_fanout(input);
    make_virtual_io(wire_node, wire_out, true, "wire_node->bit_is_legal( CDB_ATOM_BITS_VIRTUAL_IO )");
    // The driver is an older atom whose fan-out has just changed, so it is reported here; the new
    // atoms were announced when they were added to the design.
    m_env->indicate_that_atom_netlist_is_modified(driver->get_my_node()->get_id(), false);
    const int up = m_bp_manager->get_parent_boundary_port(bp);
    // If the driver is not the source of the parent port, the signal still comes in through that
    // port: the entry pin is recorded on it and the wire's output becomes the source of this one.
    // If the driver is the parent port's own source, that record has to be moved or split instead.
    if (m_bp_manager->get_oterm_boundary_port(driver) != up) {
        INTERNAL_ASSERT_TEXT(entry && entry->is_connected(), "iterm && iterm->is_connected()");
        m_bp_manager->set_iterm_boundary_port(entry, up);
        m_bp_manager->set_oterm_boundary_port(wire_out, bp);
    } else {
        move_boundary_port_source(up, bp, driver, wire_out);
    }
    if (m_debug)
        *m_debug_dump << "Inserted atom " << wire_node->get_string_hpath() << " at PR region input.\n";
}

// Builds the chain driver, wire, partition. The wire goes into the parent partition, outside the
// one that the signal enters.
void FITCC_PR_UTILITY_IMPL::insert_input_wire_lut(int bp)
{
    const int pid = m_bp_manager->get_boundary_port_partition(bp);
    const int parent = m_bp_manager->get_partition_parent(pid);
    INTERNAL_ASSERT_TEXT(m_env->get_design(), "design");
    CDB_ATOM_OTERM* driver = get_boundary_port_driver(get_root_boundary_port(bp));
    INTERNAL_ASSERT_TEXT(driver, "oterm");
    HDB_INSTANCE_NAME* port_name = HDB_NAME_MGR::get_iname(m_bp_manager->get_boundary_port_iname_id(bp));
    HDB_INSTANCE_NAME* wire_name = port_name ? port_name->create_synthesized_name(input_atom_suffix(
                                                   bp, is_pr_partition(pid) ? k_pr_input_suffix : k_cvp_input_suffix))
                                             : nullptr;
    INTERNAL_ASSERT(wire_name);
    wire_name->get_flags().clear_flag(k_wire_name_flag);
    // The driver is given to the creation call, and no later step here connects it. In the gated
    // case the gate's output takes this place.
    std::unique_ptr<CDB_ATOM_NODE> wire = CUT_LCELL_UTIL::create_wire_lcell_atom(
        m_env->get_cmp()->get_external_family(), wire_name, get_top_atom_hierarchy(), driver);
    INTERNAL_ASSERT_TEXT(wire, "wire_node");
    CDB_ATOM_NODE* wire_node = add_created_atom(std::move(wire), parent);
    connect_region_input(bp, driver, wire_node->get_input_term_by_type(DB_DATA_A), wire_node);
}

// Decides whose driver changes when a wire is put behind the source of the parent port. With a
// single child port, the wire can replace the old source for the whole parent. With two or more,
// doing so would give the sibling ports the wire of this partition as their driver, so the parent
// keeps its source.
void FITCC_PR_UTILITY_IMPL::move_boundary_port_source(int up, int bp, const CDB_ATOM_OTERM* old_output,
                                                      CDB_ATOM_OTERM* new_output)
{
    const auto fanout_count = std::distance(m_bp_manager->child_ports_begin(up), m_bp_manager->child_ports_end(up));
    INTERNAL_ASSERT(fanout_count >= 1);
    if (fanout_count == 1) {
        m_bp_manager->replace_boundary_port_oterm(old_output, new_output);
        set_boundary_port_driver(up, new_output);
        return;
    }
    const int to_bpid = bp;
    m_bp_manager->set_oterm_boundary_port(new_output, bp);
    const int new_bpid = m_bp_manager->get_oterm_boundary_port(new_output);
    INTERNAL_ASSERT(new_bpid != to_bpid);
    set_boundary_port_driver(new_bpid, new_output);
}

// Works in two scans: the first collects the ground atoms that the netlist already has, the second
// creates one for each partition still without. The map then holds one atom for each
// reconfigurable partition, shared by the OR gates at its inputs.
bool FITCC_PR_UTILITY_IMPL::create_pr_gnd_atoms()
{
    // Whatever an earlier netlist held is gone: the ground atoms are found again by their names.
    m_pid_to_gnd_node_map.clear();
    // A ground atom is named as a child of its partition's name, so the parent of the atom's name
    // leads back to the partition through this map.
    std::map<std::uint32_t, int> name_to_pid;
    for (const int pid : m_pr_partition_ids) {
        const std::uint32_t partition_name_id = m_bp_manager->get_partition_iname_id(pid);
        INTERNAL_ASSERT(partition_name_id > 0);
        name_to_pid.try_emplace(partition_name_id, pid);
    }
    CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom || !has_bit(atom, k_fitcc_pr_boundary_atom_bit))
            continue;
        const HDB_INSTANCE_NAME* name = atom->get_instance_name();
        if (!name || name->get_unit_name() != k_ground_name)
            continue;
        const HDB_INSTANCE_NAME* pn = name->get_parent();
        INTERNAL_ASSERT(pn);
        const std::uint32_t pnid = HDB_NAME_MGR::get_iname_id(pn);
        INTERNAL_ASSERT(pnid > 0);
        const auto found = name_to_pid.find(pnid);
        // A ground atom whose parent name belongs to no current reconfigurable partition is passed
        // over and stays in the netlist.
        if (found == name_to_pid.end())
            continue;
        const int pid = found->second;
        m_pid_to_gnd_node_map.try_emplace(pid, atom);
        DEBUG_PRINTF("PR partition %d %s - re-using atom %d %s", pid, m_bp_manager->get_partition_name(pid).c_str(),
                     atom->get_id(), name->get_short_hpath().c_str());
        if (m_debug)
            *m_debug_dump << "PR partition " << pid << " " << pn->get_hierarchy_path() << " - re-using atom "
                          << atom->get_id() << " " << atom->get_string_hpath() << '\n';
        // The atom must lie in the parent of its partition, which is where the creation below puts
        // it.
        const int node_pid = m_bp_manager->get_node_partition(atom);
        INTERNAL_ASSERT(node_pid == m_bp_manager->get_partition_parent(pid));
    }
    for (const int pid : m_pr_partition_ids) {
        if (m_pid_to_gnd_node_map.contains(pid))
            continue;
        HDB_INSTANCE_NAME* partition_name = HDB_NAME_MGR::get_iname(m_bp_manager->get_partition_iname_id(pid));
        HDB_INSTANCE_NAME* gnd_name =
            partition_name ? HDB_INSTANCE_NAME::create_name(partition_name, k_ground_name) : nullptr;
        INTERNAL_ASSERT(gnd_name);
        std::unique_ptr<CDB_ATOM_NODE> gnd = CUT_LCELL_UTIL::create_gnd_lcell_atom(
            m_env->get_cmp()->get_external_family(), gnd_name, get_top_atom_hierarchy());
        INTERNAL_ASSERT_TEXT(gnd, "gnd_node");
        CDB_ATOM_NODE* gnd_node = add_created_atom(std::move(gnd), m_bp_manager->get_partition_parent(pid));
        m_pid_to_gnd_node_map.emplace(pid, gnd_node);
        if (m_debug)
            *m_debug_dump << "PR partition " << pid << " " << partition_name->get_hierarchy_path() << " - created atom "
                          << gnd_node->get_id() << " " << gnd_node->get_string_hpath() << '\n';
    }
    return true;
}

// Builds the chain driver, OR gate, wire, partition, with the ground atom on the gate's other
// input. Gate and wire both go into the parent partition. The ground atom must already be in the
// map.
void FITCC_PR_UTILITY_IMPL::insert_input_or_gate(int bp)
{
    const int pid = m_bp_manager->get_boundary_port_partition(bp);
    const int parent = m_bp_manager->get_partition_parent(pid);
    INTERNAL_ASSERT_TEXT(m_env->get_design(), "design");
    CDB_ATOM_OTERM* driver = get_boundary_port_driver(get_root_boundary_port(bp));
    INTERNAL_ASSERT_TEXT(driver, "oterm");
    HDB_INSTANCE_NAME* parent_name = HDB_NAME_MGR::get_iname(m_bp_manager->get_partition_iname_id(parent));
    HDB_INSTANCE_NAME* bp_iname = HDB_NAME_MGR::get_iname(m_bp_manager->get_boundary_port_iname_id(bp));
    INTERNAL_ASSERT(bp_iname);

    // The separators of the hierarchy are replaced so that the whole path forms a single name
    // below the parent partition. With the suffix PR_OR, a path a:u1|d becomes ~a~u1~d~PR_OR.
    std::string or_text = bp_iname->get_hpath_to_root();
    replace_char_in_name(or_text, '|', '~');
    replace_char_in_name(or_text, ':', '~');
    or_text = "~" + or_text + "~" + input_atom_suffix(bp, k_or_gate_kind);
    // Without a name for the parent partition, the gate's name is created with no parent.
    HDB_INSTANCE_NAME* or_gate_name = parent_name
                                          ? parent_name->create_child(or_text, k_or_gate_name_flag)
                                          : HDB_INSTANCE_NAME::create_name(nullptr, or_text, k_or_gate_name_flag);
    INTERNAL_ASSERT(or_gate_name);
    const DEV_FAMILY_ENUM family = m_env->get_cmp()->get_external_family();
    std::unique_ptr<CDB_ATOM_NODE> or_gate = CUT_LCELL_UTIL::create_specified_lcell_atom(
        family, or_gate_name, get_top_atom_hierarchy(), k_or_gate_inputs, k_or_mask);
    INTERNAL_ASSERT_TEXT(or_gate, "or_node");
    CDB_ATOM_NODE* or_node = add_created_atom(std::move(or_gate), parent);
    CDB_ATOM_ITERM* or_a = or_node->get_input_term_by_type(DB_DATA_A);
    CDB_ATOM_ITERM* or_b = or_node->get_input_term_by_type(DB_DATA_B);
    CDB_ATOM_OTERM* or_out = or_node->get_output_term_by_type(DB_COMB_OUT);

    HDB_INSTANCE_NAME* wire_name = bp_iname->create_synthesized_name(
        input_atom_suffix(bp, is_pr_partition(pid) ? k_pr_input_suffix : k_cvp_input_suffix));
    INTERNAL_ASSERT(wire_name);
    std::unique_ptr<CDB_ATOM_NODE> wire =
        CUT_LCELL_UTIL::create_wire_lcell_atom(family, wire_name, get_top_atom_hierarchy(), or_out);
    INTERNAL_ASSERT_TEXT(wire, "wire_node");
    CDB_ATOM_NODE* wire_node = add_created_atom(std::move(wire), parent);

    const auto gnd_node_iter = m_pid_to_gnd_node_map.find(pid);
    INTERNAL_ASSERT(gnd_node_iter != m_pid_to_gnd_node_map.end());
    gnd_node_iter->second->get_output_term_by_type(DB_COMB_OUT)->insert_fanout(or_a);

    // The driver feeds the gate in place of the partition; the wire takes over the partition's fan-out.
    driver->insert_fanout(or_b);
    connect_region_input(bp, driver, or_b, wire_node);
}

// Mirrors the input pass, but a port without a driver fails an assertion here instead of being
// skipped. As there, the result is always true.
bool FITCC_PR_UTILITY_IMPL::insert_pr_output_atoms()
{
    // The manager splits each port at the wire that it inserts, with a new output port below the wire: visiting the
    // ports that the pass itself makes would put a wire behind each wire, without end.
    const int num_ports = m_bp_manager->get_num_boundary_ports();
    for (int bp = 0; bp < num_ports; ++bp) {
        const int pid = m_bp_manager->get_boundary_port_partition(bp);
        if (m_bp_manager->get_boundary_port_type(bp) != BPM_BOUNDARY_PORT_TYPE_OUTPUT || !is_pr_or_cvp_partition(pid) ||
            !is_port_of_compiled_partition(pid))
            continue;
        CDB_ATOM_OTERM* fanout_oterm = get_boundary_port_driver(get_root_boundary_port(bp));
        INTERNAL_ASSERT(fanout_oterm);
        if (is_cvp_partition(pid) && are_node_and_fanouts_core_atoms(fanout_oterm))
            continue;
        // The port below a wire of an earlier pass is driven by the wire itself, and needs none of its own.
        if (is_pr_partition_output_wirelut(fanout_oterm->get_my_node()))
            continue;
        if (const CDB_ATOM_NODE* reused = find_reusable_output_wire(bp, fanout_oterm)) {
            DEBUG_PRINTF("Re-using PR_OPORT for port %d - partition %d %s", bp, pid,
                         m_bp_manager->get_partition_name(pid).c_str());
            if (m_debug)
                *m_debug_dump << "Re-using atom " << reused->get_string_hpath() << " at PR region output.\n";
            continue;
        }
        // The manager returns the wire as a finished node, so add_created_atom, which takes over
        // an atom that is not yet in the netlist, does not fit. Its remaining steps, the
        // partition, the marks and the entry in the design, are done one by one below.
        CDB_ATOM_NODE* new_wirelut = m_bp_manager->create_boundary_wire_lut(fanout_oterm, -1, bp, k_output_suffix);
        INTERNAL_ASSERT(new_wirelut);
        // The wire's input is the port's fan-out, outside the partition: like the wire at an input, it belongs to the
        // logic around the partition, whose persona then holds it, so that a revision that takes that logic from the
        // persona keeps the routing from the wire as well. The manager puts it in the partition that the signal
        // leaves.
        m_bp_manager->set_node_partition(new_wirelut->get_id(), m_bp_manager->get_partition_parent(pid));
        mark_as_created(new_wirelut);
        // The wire cuts the signal in two. This port now ends at the wire's input, so its recorded
        // pins are replaced by that single one, and the port at the wire's output gets the wire as
        // its driver.
        clear_boundary_port_iterms(bp);
        add_boundary_port_iterm(bp, CUT_LCELL_UTIL::get_wire_lut_iterm(new_wirelut));
        CDB_ATOM_OTERM* wire_out = new_wirelut->get_preferred_oterm();
        set_boundary_port_driver(m_bp_manager->get_oterm_boundary_port(wire_out), wire_out);
        m_env->indicate_that_atom_netlist_is_modified(fanout_oterm->get_my_node()->get_id(), false);
        FITCC_DESIGN* design = m_env->get_design();
        INTERNAL_ASSERT(design);
        design->insert_atom(new_wirelut, true);
        make_virtual_io(new_wirelut, wire_out, false, "new_wirelut->bit_is_legal( CDB_ATOM_BITS_VIRTUAL_IO )");
        if (m_debug)
            *m_debug_dump << "Inserted atom " << new_wirelut->get_string_hpath() << " at PR region output.\n";
    }
    dump_netlist_after_pr_operation();
    return true;
}

// A wire counts as this port's only if it is fed by the driver, lies on the port, carries the
// boundary bit and has the expected name. If the name exists but no such wire hangs on the driver,
// the result is null and the caller inserts a new one.
const CDB_ATOM_NODE* FITCC_PR_UTILITY_IMPL::find_reusable_output_wire(int bp, const CDB_ATOM_OTERM* driver) const
{
    HDB_INSTANCE_NAME* existing = find_boundary_port_name(bp, k_output_suffix);
    if (!existing)
        return nullptr;
    existing->get_flags().clear_flag(k_wire_name_flag);
    const CDB_ATOM_NODE* candidate = nullptr;
    for (const CDB_ATOM_ITERM* input : driver->fanouts()) {
        if (!input)
            continue;
        // The pin may be recorded on a port nested below this one, so the parent links are
        // followed until this port is met or the chain ends.
        for (int port = m_bp_manager->get_iterm_boundary_port(input); port != BPM_OPEN;
             port = m_bp_manager->get_parent_boundary_port(port)) {
            if (port != bp)
                continue;
            const CDB_ATOM_NODE* node = input->get_my_node();
            if (has_bit(node, k_fitcc_pr_boundary_atom_bit) && node->get_instance_name() == existing)
                candidate = node;
            break;
        }
    }
    return candidate;
}
