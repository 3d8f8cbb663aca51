/*
 * Replaces the atoms of one partition with a single box atom that keeps the connections to the
 * rest of the netlist. The builder first collects the partition's atoms, and every later test of
 * inside or outside asks that set. The box takes over the crossing signals while all atoms still
 * exist; only then are the atoms deleted and the box entered in their partition.
 */
#include "platform/base/dyn_loader.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include <map>
#include <set>

namespace {

// The black box of a partition and what crosses its boundary.
class ASPLIT_BLACKBOX_BUILDER {
public:
    ASPLIT_BLACKBOX_BUILDER(CDB_ATOM_NETLIST& netlist, BPM_BOUNDARY_PORT_MANAGER& bp_manager, int partition)
        : m_netlist(netlist), m_bp_manager(bp_manager), m_partition(partition)
    {
        // Collected before the box exists, so the box is never counted among the atoms to delete.
        for (CDB_ATOM_NODE* atom : netlist.nodes())
            if (bp_manager.get_node_partition(atom) == partition)
                m_inside.insert(atom);
    }

    bool build()
    {
        // Leaves before anything has changed, so false means an untouched netlist.
        if (m_inside.empty())
            return false;
        CDB_ATOM_NODE* box = m_netlist.add_node(CDB_ATOM_NODE::create(CDB_ATOM_BOX_ENUM));
        box->set_instance_name_id(m_bp_manager.get_partition_name_id(m_partition));
        for (const CDB_ATOM_NODE* atom : inside_in_order()) {
            take_over_inputs(*atom, *box);
            take_over_outputs(*atom, *box);
        }
        // A separate loop, because the one above follows connections to other atoms inside. The
        // manager drops each atom while its pointer is still valid. Afterwards `m_inside` points
        // to deleted atoms, so a builder serves for one build.
        for (CDB_ATOM_NODE* atom : inside_in_order()) {
            m_bp_manager.remove_node(atom);
            CDB_ATOM_NODE::delete_node(atom);
        }
        m_bp_manager.set_node_partition(box->get_id(), m_partition);
        return true;
    }

private:
    std::vector<CDB_ATOM_NODE*> inside_in_order() const
    {
        std::vector<CDB_ATOM_NODE*> atoms(m_inside.begin(), m_inside.end());
        // The set is ordered by address, which can differ from run to run; sorting by id makes the
        // numbering of the box's ports repeatable.
        std::ranges::sort(atoms, {}, &CDB_ATOM_NODE::get_id);
        return atoms;
    }

    // One input of the box for each signal from outside, whatever the number of its loads inside.
    void take_over_inputs(const CDB_ATOM_NODE& atom, CDB_ATOM_NODE& box)
    {
        for (const CDB_ATOM_ITERM* input : atom.iterms()) {
            // If two atoms inside load the same outside signal, the first creates input 0 and the
            // second finds the signal in `m_box_inputs` and adds nothing. An unconnected input has
            // no source and is skipped.
            CDB_ATOM_OTERM* source = input->get_source();
            if (!source || m_inside.contains(source->get_my_node()) || m_box_inputs.contains(source))
                continue;
            const auto index = static_cast<std::uint16_t>(m_box_inputs.size());
            box.create_input_term(DB_DATA_IN, index)->insert_fanin(source);
            m_box_inputs.insert(source);
        }
    }

    // One output of the box for each output inside that has loads outside, which move to it.
    void take_over_outputs(const CDB_ATOM_NODE& atom, CDB_ATOM_NODE& box)
    {
        for (CDB_ATOM_OTERM* output : atom.oterms()) {
            // Listed before any load moves, since moving one can change the fan-out being walked.
            std::vector<CDB_ATOM_ITERM*> outside_loads;
            for (CDB_ATOM_ITERM* load : output->fanouts())
                if (!m_inside.contains(load->get_my_node()))
                    outside_loads.push_back(load);
            if (outside_loads.empty())
                continue;
            CDB_ATOM_OTERM* box_output = box.create_output_term(DB_DATA_OUT, m_next_output++);
            box_output->set_instance_name_id(output->get_instance_name_id());
            for (CDB_ATOM_ITERM* load : outside_loads) {
                // Read before the load is reconnected and set again after, so that the load keeps
                // its inversion whatever the reconnection does to it.
                const bool inverted = load->is_inverted();
                load->insert_fanin(box_output);
                load->set_invert(inverted);
            }
        }
    }

    CDB_ATOM_NETLIST& m_netlist;
    BPM_BOUNDARY_PORT_MANAGER& m_bp_manager;
    int m_partition;
    std::set<CDB_ATOM_NODE*> m_inside;
    std::set<const CDB_ATOM_OTERM*> m_box_inputs;
    std::uint16_t m_next_output = 0;
};

} // namespace

bool asplit_blackbox_one_partition(CDB_ATOM_NETLIST* netlist, int partition)
{
    INTERNAL_ASSERT(netlist != nullptr);
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
    if (!bp_manager)
        return false;
    return ASPLIT_BLACKBOX_BUILDER(*netlist, *bp_manager, partition).build();
}
