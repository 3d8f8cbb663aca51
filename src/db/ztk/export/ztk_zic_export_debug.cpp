// The debug fabric of an exported netlist: the logic analyser's taps and partitions, its hub, the debug instances
// outside the export, and the JTAG ports that connect the debug nodes inside it. Also the checks that refuse an
// export for its debug modules or its hierarchies.
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/project/sci_instance_builder.h"
#include "platform/toolbox/cut_atom_dumper.h"

namespace {

constexpr DB_INPUT_PORT_TYPE k_port_input = DB_DATA_IN;
constexpr const char* k_jtag_port_prefix = "jtag.bp.";

// The chip is asserted only when dumping is on, so a caller without one may still call this with
// `enabled` false.
void dump(bool enabled, const CDB_CHIP_DB_ENTRY* chip, const char* file)
{
    if (!enabled)
        return;
    INTERNAL_ASSERT_TEXT(chip, "m_chip");
    CUT_ATOM_DUMPER(chip).dump_current_atom_netlist(file);
}

/// The characters that a port name cannot hold become "_".
std::string to_port_name(std::string text)
{
    // For example, "a:u1|bit[3]" becomes "jtag.bp.a_u1_bit_3_". connect_jtag_ports() finds
    // existing ports by names made here, so a change to the replacement or the prefix makes it
    // miss them.
    for (char& c : text) {
        if (c == '\\' || c == '|' || c == ':' || c == '[' || c == ']')
            c = '_';
    }
    return k_jtag_port_prefix + text;
}

// A node that is itself the root has an empty relative name and gets just the connection: "tck"
// gives "jtag.bp.tck", while "a|b" with "tck" gives "jtag.bp.a_b_tck".
std::string port_name_of(const std::string& relative_name, const std::string& connection)
{
    return to_port_name(relative_name.empty() ? connection : relative_name + "_" + connection);
}

} // namespace

// Clears the debug fabric in two stages. Tap ports that a tool inserted are bypassed and removed,
// while the other tap ports only mark that their partition is tapped. If there is such a
// partition, the analyser's partitions are deleted and a hub that is still needed becomes a black
// box. The answer is false only if the black-boxing fails.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::process_debug_hub()
{
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    dump(m_debug, m_chip, "pre_tpwl");
    // Collected first and removed after the walk, because remove_node() would change the netlist
    // while it is being iterated.
    std::vector<CDB_ATOM_BOUNDARY_PORT*> inserted_taps;
    std::set<int> tap_partitions;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom->is_port() || !atom->test_bit(CDB_ATOM_BITS_TAP))
            continue;
        CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
        INTERNAL_ASSERT_TEXT(port, "bp");
        // Partition 0 does not count as tapped, so an ordinary tap port there does not set off the
        // hub handling.
        if (port->is_tool_inserted())
            inserted_taps.push_back(port);
        else if (const int pid = m_bp_manager->get_node_partition(atom); pid > 0)
            tap_partitions.insert(pid);
    }
    remove_tap_ports(std::move(inserted_taps));

    bool result = true;
    if (!tap_partitions.empty()) {
        // Looked up only when something is tapped, since find_hub_partition() treats a missing hub
        // as an internal error.
        int hub = find_hub_partition();
        if (!cfg_is_on("zic_export_disable_tapwell")) {
            dump(m_debug, m_chip, "pre_tapwellii_deletion");
            const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
            INTERNAL_ASSERT_TEXT(partitions, "partition_mgr != NULL");
            std::set<int> analysers;
            for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
                // The boundary port manager and the partition manager number partitions
                // separately, so the name links the two. The sets here hold the boundary port
                // manager's numbers.
                const IDU_PARTITION* partition =
                    partitions->get_partition_by_name(m_bp_manager->get_partition_name(pid));
                if (partition && partition->get_partition_type() == IDU_PARTITION_TYPE_ANALYSER)
                    analysers.insert(pid);
            }
            // The hub is taken out so that the count below covers just the partitions it could be
            // serving.
            analysers.erase(hub);
            // A hub that serves only the analyser's nodes goes with them.
            if (static_cast<int>(analysers.size()) == SCI_INSTANCE_BUILDER::get_current_node_instance_count()) {
                // With analysers {2, 3}, hub 1 and two node instances the counts agree, so 1, 2
                // and 3 are all deleted. With three node instances the hub stays, as it also
                // serves a node outside the analyser. The comparison has to precede the deletion,
                // which clears node instances.
                ztk_debug_print("Deleting HUB that manages only %u incremental SLD nodes",
                                static_cast<unsigned>(analysers.size()));
                analysers.insert(hub);
                hub = BPM_OPEN;
            }
            delete_analyser_partitions(std::move(analysers));
            dump(m_debug, m_chip, "post_tapwellii_deletion");
        }
        // A hub that was deleted above is BPM_OPEN by now and must not reach the splitter.
        if (hub != BPM_OPEN)
            result = DRL_BIND("netlist_splitter", asplit_blackbox_one_partition)(m_netlist, hub);
    }
    dump(m_debug, m_chip, "post_tpwl");
    return result;
}

// Takes tool-inserted ports out of the netlist and joins their drivers to their loads. Say D
// drives tap T, which drives a tool-inserted port P and a node X. P is stacked, D takes over P and
// X, and T is removed; then P goes the same way, and its loads end up on D.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_tap_ports(std::vector<CDB_ATOM_BOUNDARY_PORT*> stack)
{
    while (!stack.empty()) {
        CDB_ATOM_BOUNDARY_PORT* port = stack.back();
        stack.pop_back();
        INTERNAL_ASSERT_TEXT(port, "atom");
        CDB_ATOM_ITERM* input = port->get_single_iterm();
        CDB_ATOM_OTERM* output = port->get_single_oterm();
        // The loads are inspected before the bypass, because afterwards they hang on the driver
        // and can no longer be found from this port.
        if (output) {
            for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
                CDB_ATOM_NODE* destination = fanout->get_my_node();
                INTERNAL_ASSERT_TEXT(destination, "dest_node");
                // A load with the tap bit is not stacked: if a tool inserted it, the caller has
                // already put it on the list.
                if (destination->is_port() && !destination->test_bit(CDB_ATOM_BITS_TAP)) {
                    CDB_ATOM_BOUNDARY_PORT* next = destination->cast_to_boundary_port();
                    INTERNAL_ASSERT_TEXT(next, "bp");
                    if (next->is_tool_inserted())
                        stack.push_back(next);
                }
            }
        }
        // The port is bypassed: its driver takes over its loads.
        if (input && input->get_source() && output && output->has_fanout())
            input->get_source()->adopt_fanouts(output);
        // Only now may the input be cut, since the bypass needed its source.
        if (input && input->get_source())
            input->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        if (output) {
            // After a bypass nothing should be left here; this serves ports without a driver,
            // whose loads become open. The first load is fetched anew each time because the
            // deletion changes the list.
            while (CDB_ATOM_ITERM* fanout = output->get_first_fanout()) {
                const CDB_ATOM_NODE* destination = fanout->get_my_node();
                INTERNAL_ASSERT_TEXT(destination, "dest_atom");
                // The legality test comes first because the load can be a node of any kind. The
                // result only decides on the debug line; the load is detached either way.
                if (destination->bit_is_legal(CDB_ATOM_BITS_TAP) && !destination->test_bit(CDB_ATOM_BITS_TAP))
                    ztk_debug_print("incr tap port %d (%s) has fanout to non tap node %d (%s)", port->get_id(),
                                    port->get_string_hpath().c_str(), destination->get_id(),
                                    destination->get_string_hpath().c_str());
                output->delete_fanout(fanout, CDB_ATOM_ITERM::OPEN);
            }
        }
        // A port that the stack meets again has gone by then.
        std::erase(stack, port);
        remove_node(port);
    }
}

// Answers the boundary port manager's number of the hub's partition. The compile's hierarchy
// database records the hub as an entity and an instance, which are joined to a path such as
// "hub:u1" and compared with the path of each partition's root.
int ZTK_ZIC_EXPORT_FLATTEN_WRITER::find_hub_partition() const
{
    const HDB_SECTION* hub_section = m_cap_inst->find_section(ACF_SECTION_DEBUG_HUB);
    INTERNAL_ASSERT_TEXT(hub_section != nullptr, "hub_section != NULL");
    const HDB_ASSIGNMENT* entity = hub_section->find_assignment(ACF_DEBUG_HUB_ENTITY);
    INTERNAL_ASSERT_TEXT(entity != nullptr, "asgn != NULL");
    const HDB_ASSIGNMENT* instance = hub_section->find_assignment(ACF_DEBUG_HUB_INSTANCE);
    INTERNAL_ASSERT_TEXT(instance != nullptr, "asgn != NULL");
    const std::string hub_path = entity->get_value_str() + ":" + instance->get_value_str();
    ztk_debug_print("using hub: %s", hub_path.c_str());
    // Partition 0 is left out, so the hub must have a partition of its own.
    for (int pid = 1; pid < m_bp_manager->get_num_partitions(); ++pid) {
        const HDB_INSTANCE_NAME* root = HDB_NAME_MGR::get_iname(m_bp_manager->get_partition_name_id(pid));
        INTERNAL_ASSERT_TEXT(root, "iname");
        if (root->get_short_hpath() == hub_path) {
            ztk_debug_print("Found hub partition %d (%s : %s)", pid, m_bp_manager->get_partition_name(pid).c_str(),
                            hub_path.c_str());
            return pid;
        }
    }
    ztk_debug_print("ERROR: no hub partition found!");
    // A hub that is not found is an internal error and not an answer, so the caller does not test
    // for BPM_OPEN after the call.
    INTERNAL_ERROR("hub_pid != BPM_OPEN");
}

// Works in three steps: cut the connections that cross the partitions' borders, remove the nodes,
// then remove the instances and partitions from the project data. The ids are those of the
// boundary port manager.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::delete_analyser_partitions(std::set<int> ids)
{
    const auto is_deleted = [&](const CDB_ATOM_NODE* atom) {
        const int pid = m_bp_manager->get_node_partition(atom);
        // The test runs for each node of the netlist, so a node without a partition stops the
        // export even if it lies outside the analyser.
        INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
        return ids.contains(pid);
    };
    std::vector<CDB_ATOM_NODE*> queued;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        if (!is_deleted(atom))
            continue;
        const int pid = m_bp_manager->get_node_partition(atom);
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            const CDB_ATOM_NODE* source = input->get_source_node();
            if (!input->get_source())
                continue;
            INTERNAL_ASSERT_TEXT(source != nullptr, "src_node != NULL");
            // The comparison is with the node's own partition and not with the whole set, so a
            // connection between two deleted partitions is cut as well. From the uncut border
            // follows the assertion below: only a port may carry a signal across.
            if (m_bp_manager->get_node_partition(source) != pid) {
                input->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
                INTERNAL_ASSERT_TEXT(atom->is_port() && atom->is_input(), "node->is_port() && node->is_input()");
            }
        }
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            for (CDB_ATOM_ITERM* fanout = output->get_first_fanout(); fanout;) {
                // The successor is read before the cut, because disconnecting takes this load out
                // of the list being walked.
                CDB_ATOM_ITERM* next = fanout->get_next_fanout();
                const CDB_ATOM_NODE* destination = fanout->get_my_node();
                INTERNAL_ASSERT_TEXT(destination != nullptr, "dst_node != NULL");
                if (m_bp_manager->get_node_partition(destination) != pid) {
                    fanout->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
                    INTERNAL_ASSERT_TEXT(atom->is_port() && atom->is_output(), "node->is_port() && node->is_output()");
                }
                fanout = next;
            }
        }
        // Removal waits until the walk is over: it would disturb the iteration, and later nodes
        // still ask for the partitions of their neighbours.
        queued.push_back(atom);
    }
    for (CDB_ATOM_NODE* atom : queued) {
        INTERNAL_ASSERT_TEXT(atom != nullptr, "node != NULL");
        remove_node(atom);
    }
    IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    for (const int pid : ids) {
        const IDU_PARTITION* partition = partitions->get_partition_by_name(m_bp_manager->get_partition_name(pid));
        INTERNAL_ASSERT_TEXT(partition != nullptr, "p != NULL");
        // The builder clears an instance that it knows; the answer only tells what stands in its place.
        if (SCI_INSTANCE_BUILDER::get_instance_id(partition->get_short_hpath()) != -1)
            SCI_INSTANCE_BUILDER::clear_instance_by_short_hpath(partition->get_short_hpath());
        partitions->begin_modify();
        // The partition manager deletes by its own id, not by `pid`, which only served to find the
        // name.
        partitions->delete_partition(partition->get_id());
        partitions->end_modify(false);
    }
}

void ZTK_ZIC_EXPORT_FLATTEN_WRITER::clear_debug_instances_outside_export()
{
    const HDB_INSTANCE_NAME* top = m_cap_inst->get_rooted_at();
    // The index does not advance after a successful clear, since the next instance moves into the
    // freed place. With instance 1 of 0, 1 and 2 outside, the old 2 becomes 1 and is tested next,
    // and the count read in the condition has dropped to 2.
    for (int index = 0; index < SCI_INSTANCE_BUILDER::get_current_node_instance_count();) {
        std::string hpath;
        SCI_INSTANCE_BUILDER::get_short_hpath(index, hpath);
        const HDB_INSTANCE_NAME* instance = top->find_in_descendants(hpath);
        // An instance is inside if its path relative to the export root leads from that root back
        // to the same instance. A path that the hierarchy does not know counts as outside and is
        // cleared too.
        const bool is_inside = instance && m_export_root->find_in_descendants(instance->get_hierarchy_path(
                                               m_export_root, HDB_HPATH_WITH_ENTITIES)) == instance;
        if (is_inside) {
            ++index;
            continue;
        }
        // A clear that fails leaves the instance where it was: the walk goes on past it.
        if (SCI_INSTANCE_BUILDER::clear_instance_by_short_hpath(hpath) == -1)
            ++index;
    }
}

// Climbs from the instance towards the top and answers the nearest one that is the root of a
// compiled partition, which can be the instance itself. Null means that no ancestor is one.
HDB_INSTANCE_NAME* ZTK_ZIC_EXPORT_FLATTEN_WRITER::find_partition_root_iname(HDB_INSTANCE_NAME* instance) const
{
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "idu_mgr");
    for (HDB_INSTANCE_NAME* name = instance; name; name = name->get_parent()) {
        if (partitions->get_partition_by_short_hpath(name->get_short_hpath(HDB_HPATH_NO_ENTITIES)))
            return name;
    }
    return nullptr;
}

std::string ZTK_ZIC_EXPORT_FLATTEN_WRITER::get_relative_port_name(const HDB_INSTANCE_NAME* root,
                                                                  const HDB_INSTANCE_NAME* instance)
{
    std::string name = instance == root ? "" : instance->get_hierarchy_path(root, HDB_HPATH_NO_ENTITIES);
    // The leading separator would otherwise become a "_" in the port name: "|a|b" is cut to "a|b".
    if (name.starts_with('|'))
        name.erase(0, 1);
    return name;
}

// Makes a port below `parent` with one input and one output term, neither connected. Direction and
// kind are left to the caller.
CDB_ATOM_BOUNDARY_PORT* ZTK_ZIC_EXPORT_FLATTEN_WRITER::create_boundary_port(HDB_INSTANCE_NAME* parent,
                                                                            const std::string& name)
{
    INTERNAL_ASSERT_TEXT(parent, "iname");
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    HDB_INSTANCE_NAME* port_name = parent->create_child(name);
    INTERNAL_ASSERT_TEXT(port_name, "bp_iname");
    CDB_ATOM_BOUNDARY_PORT* port =
        m_netlist->create_node(CDB_ATOM_BOUNDARY_PORT_ENUM, port_name)->cast_to_boundary_port();
    INTERNAL_ASSERT_TEXT(port, "bp_node");
    INTERNAL_ASSERT_TEXT(port->create_input_term(k_port_input), "bp_iterm");
    CDB_ATOM_OTERM* output = port->create_output_term(DB_DATA_OUT);
    INTERNAL_ASSERT_TEXT(output, "bp_oterm");
    // The output carries the same name as the port itself.
    output->set_instance_name(port_name);
    INTERNAL_ASSERT_TEXT(output->get_instance_name(), "bp_oterm->get_instance_name()");
    ztk_debug_print("Created boundary port %s", port->get_string_hpath().c_str());
    return port;
}

// Makes the port directly below the export root, where the signals enter or leave the exported
// netlist. The marks are set on the node and on its name in the hierarchy, so both views know it
// as a generated boundary port.
CDB_ATOM_BOUNDARY_PORT* ZTK_ZIC_EXPORT_FLATTEN_WRITER::create_jtag_port(const std::string& name,
                                                                        CDB_ATOM_BITS_ENUM direction)
{
    CDB_ATOM_BOUNDARY_PORT* port = create_boundary_port(m_export_root, name);
    INTERNAL_ASSERT_TEXT(port, "new_sld_port");
    port->set_bit(direction);
    port->set_port_kind(CDB_ATOM_BOUNDARY_PORT::k_jtag_port_kind);
    port->get_instance_name()->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::BOUNDARY_PORT |
                                                    HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    port->set(CGA_BOOL_IS_JTAG_PORT, true);
    return port;
}

// Leads the debug signals of nodes in inner partitions out to the export's border. For export root
// E, partition E|p, node E|p|u and connection "tck", the existing port "jtag.bp.u_tck" on p is
// joined to a new port "jtag.bp.p_u_tck" on E.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::connect_jtag_ports()
{
    INTERNAL_ASSERT_TEXT(m_export_root, "m_export_root");
    const int count = SCI_INSTANCE_BUILDER::get_current_node_instance_count();
    if (count == 0)
        return;
    // The ports as they were before any was made, by their paths.
    std::map<std::string, CDB_ATOM_BOUNDARY_PORT*> inputs;
    std::map<std::string, CDB_ATOM_BOUNDARY_PORT*> outputs;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        CDB_ATOM_BOUNDARY_PORT* port = atom->is_port() ? atom->cast_to_boundary_port() : nullptr;
        if (!port)
            continue;
        // The two tests are independent, so a port that answers yes to both is found under either
        // direction.
        if (port->is_input())
            inputs.emplace(port->get_string_hpath(), port);
        if (port->is_output())
            outputs.emplace(port->get_string_hpath(), port);
    }
    HDB_INSTANCE_NAME* top = m_cap_inst->get_rooted_at();
    for (int index = 0; index < count; ++index) {
        std::string hpath;
        SCI_INSTANCE_BUILDER::get_short_hpath(index, hpath);
        HDB_INSTANCE_NAME* node = top->find_in_descendants(hpath);
        if (!node)
            continue;
        HDB_INSTANCE_NAME* partition_root = find_partition_root_iname(node);
        INTERNAL_ASSERT_TEXT(partition_root, "p_iname");
        // For a node directly in the exported partition the inner and outer names would be
        // identical, so its port already stands on the border.
        if (partition_root == m_export_root)
            continue;
        for (const SCI_INSTANCE_BUILDER::CONNECTION& connection :
             SCI_INSTANCE_BUILDER::get_full_node_to_hub_connections(index)) {
            // Only the direct children of the partition's root are searched, because its boundary
            // ports are named there. A connection without such a port is passed over.
            const HDB_INSTANCE_NAME* inner = partition_root->find_in_children(
                port_name_of(get_relative_port_name(partition_root, node), connection.name));
            if (!inner)
                continue;
            const std::string inner_path = inner->get_short_hpath();
            const std::string outer_name = port_name_of(get_relative_port_name(m_export_root, node), connection.name);
            if (connection.type == SCI_INSTANCE_BUILDER::HUB_DRIVES_NODE) {
                // Looked up before the new port is made, so a name without a matching input port
                // leaves no dangling port behind.
                const auto target = inputs.find(inner_path);
                if (target == inputs.end())
                    continue;
                // The hub lies outside the export, so a signal it drives enters through an input
                // port, whose output then feeds the inner port.
                CDB_ATOM_BOUNDARY_PORT* port = create_jtag_port(outer_name, CDB_ATOM_BITS_INPUT);
                CDB_ATOM_ITERM* input = target->second->create_input_term(k_port_input);
                INTERNAL_ASSERT_TEXT(input, "iterm");
                port->get_single_oterm()->insert_fanout(input);
                ztk_debug_print("Connecting new SLD port %s to SLD INPUT %s", port->get_string_hpath().c_str(),
                                inner_path.c_str());
            } else if (connection.type == SCI_INSTANCE_BUILDER::NODE_DRIVES_HUB) {
                const auto source = outputs.find(inner_path);
                if (source == outputs.end())
                    continue;
                // Here the signal leaves: the inner port's output drives the new port, which is
                // therefore an output of the export.
                CDB_ATOM_BOUNDARY_PORT* port = create_jtag_port(outer_name, CDB_ATOM_BITS_OUTPUT);
                CDB_ATOM_ITERM* input = port->create_input_term(k_port_input);
                INTERNAL_ASSERT_TEXT(input, "iterm");
                source->second->get_single_oterm()->insert_fanout(input);
                ztk_debug_print("Connecting SLD OUTPUT %s to new SLD port %s", inner_path.c_str(),
                                port->get_string_hpath().c_str());
            } else {
                INTERNAL_ERROR("Can't connect SLD port to HUB with unknown direction");
            }
        }
    }
}

bool ZTK_ZIC_EXPORT_BASE_WRITER::check_export_partition()
{
    INTERNAL_ASSERT_TEXT(m_idu_partition, "p");
    // The second check is skipped once the first has refused, so a refused partition posts one
    // message and adds one error.
    if (check_jtag_export(m_idu_partition) && check_multi_hierarchy(m_idu_partition))
        return true;
    ++m_error_count;
    return false;
}

// Refuses a partition whose hierarchy holds a JTAG debug module. The root partition, a design
// without node instances and the ztk_allow_jtag_export setting each bypass the search.
bool ZTK_ZIC_EXPORT_BASE_WRITER::check_jtag_export(const IDU_PARTITION* partition)
{
    if (cfg_is_on("ztk_allow_jtag_export", true) || partition->get_id() == IDU_ROOT_ID ||
        SCI_INSTANCE_BUILDER::get_current_node_instance_count() == 0)
        return true;
    INTERNAL_ASSERT_TEXT(m_export_root, "m_export_root");
    if (!has_jtag_debug_module(m_export_root))
        return true;
    ztk_post_msg(EZTK_ZIC_EXPORT_JTAG_DEBUG_MODULE(partition->get_name()));
    return false;
}

bool ZTK_ZIC_EXPORT_BASE_WRITER::has_jtag_debug_module(const HDB_INSTANCE_NAME* instance) const
{
    INTERNAL_ASSERT_TEXT(instance, "iname");
    // Incremental nodes are taken to have the highest indices. With five nodes, two of them
    // incremental, the value is 3: indices 0 to 2 count as JTAG debug modules, 3 and 4 do not.
    const int first_incremental = SCI_INSTANCE_BUILDER::get_current_node_instance_count() -
                                  SCI_INSTANCE_BUILDER::get_incrmental_node_instance_count();
    // Depth first with a stack of its own, in the order of the children.
    std::vector<const HDB_INSTANCE_NAME*> stack(instance->get_children().rbegin(), instance->get_children().rend());
    while (!stack.empty()) {
        const HDB_INSTANCE_NAME* child = stack.back();
        stack.pop_back();
        int index = SCI_INSTANCE_BUILDER::get_instance_id(child->get_short_hpath(HDB_HPATH_WITH_ENTITIES));
        // The builder may know the instance by its path without entity names, so that form is
        // tried before the instance is passed over.
        if (index == -1)
            index = SCI_INSTANCE_BUILDER::get_instance_id(child->get_short_hpath(HDB_HPATH_NO_ENTITIES));
        if (index != -1 && index < first_incremental) {
            ztk_debug_print("Found JTAG debug module: %s", child->get_short_hpath().c_str());
            return true;
        }
        stack.insert(stack.end(), child->get_children().rbegin(), child->get_children().rend());
    }
    return false;
}

bool ZTK_ZIC_EXPORT_BASE_WRITER::check_multi_hierarchy(const IDU_PARTITION* partition)
{
    // A partition with two or more paths stands for several places in the hierarchy, while the
    // export has a single root.
    if (partition->get_short_hpaths().size() < 2)
        return true;
    ztk_post_msg(EZTK_ZIC_EXPORT_MULTI_HIERARCHY_PARTITION(partition->get_name()));
    return false;
}
