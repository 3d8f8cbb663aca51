#include "host/family_fitter/ffit_boundary_atoms.h"

#include "db/ztk/ztk_pr_boundary_names.h"
#include "db/ztk/ztk_pr_utility.h"
#include "host/family_fitter/ffit_by_name.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The wires where a signal enters a reconfigurable or a CVP partition end their names so; the wire takes over what
// the signal feeds inside the partition.
constexpr std::string_view k_input_wire_suffixes[] = {"~PR_IPORT", "~CVP_IPORT"};
// The wire where a signal leaves one, which takes over what the signal feeds outside.
constexpr std::string_view k_output_wire_suffix = "~PR_OPORT";

bool is_boundary_atom(const CDB_ATOM_NODE* atom)
{
    return atom->bit_is_legal(CDB_ATOM_BITS_PR_BOUNDARY_WIRE) && atom->test_bit(CDB_ATOM_BITS_PR_BOUNDARY_WIRE);
}

bool is_input_wire(const std::string& name)
{
    return std::ranges::any_of(k_input_wire_suffixes, [&](std::string_view suffix) { return name.ends_with(suffix); });
}

// The short path of a stored name; empty without one.
std::string stored_path(HDB_NAME_ID id, const HDB_CMP_ACTION_PT_INSTANCE& names)
{
    const HDB_INSTANCE_NAME* name = names.get_instance_name(id);
    return name ? name->get_short_hpath() : std::string();
}

} // namespace

class FFIT_BOUNDARY_ATOMS::IMPL {
public:
    IMPL(BPM_BOUNDARY_PORT_MANAGER& partitions, CDB_ATOM_NETLIST& netlist, HDB_INSTANCE_NAME& root)
        : m_partitions(partitions), m_netlist(netlist), m_root(root)
    {}

    std::vector<COPY> take(const CDB_ATOM_NETLIST& stored, const HDB_CMP_ACTION_PT_INSTANCE& names, int partition)
    {
        // Most merges take no boundary atoms, and need no names.
        if (!std::exchange(m_is_indexed, true))
            for (CDB_ATOM_NODE* atom : m_netlist.nodes())
                index(atom);
        m_copy_of.clear();
        m_from_outside.clear();
        std::vector<COPY> copies;
        // An atom without a name in the stored tree cannot be told from those of the netlist, and is not taken.
        for (const CDB_ATOM_NODE* atom : stored.nodes()) {
            const std::string path = stored_path(atom->get_instance_name_id(), names);
            if (is_boundary_atom(atom) && !path.empty() && !m_atoms.find(path))
                copies.emplace_back(atom, copy(*atom, names, partition));
        }
        for (const auto& [original, copied] : copies)
            join_inputs(*original, *copied, names);
        // Each wire is joined to the signal of its port and takes what the signal fed through the port, as the fit's
        // own wires do; that is all the stored wire fed, in the static logic as in the partition.
        for (const auto& [original, copied] : copies) {
            const std::string name = copied->get_string_hpath();
            if (is_input_wire(name)) {
                join_port_signal(*copied);
                take_partition_fanouts(*copied);
            } else if (name.ends_with(k_output_wire_suffix)) {
                if (const CDB_ATOM_OTERM* signal = join_port_signal(*copied))
                    take_port_fanouts(*copied, *signal);
            }
        }
        for (const auto& [original, copied] : copies)
            index(copied);
        return copies;
    }

private:
    void index(CDB_ATOM_NODE* atom)
    {
        m_atoms.add(atom->get_string_hpath(), atom);
        for (CDB_ATOM_OTERM* output : atom->oterms())
            if (output->get_instance_name_id() != HDB_NO_NAME_ID)
                m_outputs.add(output->get_string_hpath(), output);
    }

    // The stored name in the current name tree, made as needed with its flags. A name that a fit derived from
    // another, "<source>~<suffix>", is derived from the current name of that one.
    HDB_INSTANCE_NAME* current_name_of(const HDB_INSTANCE_NAME& stored) const
    {
        const HDB_INSTANCE_NAME* parent = stored.get_parent();
        if (!parent)
            return &m_root;
        const std::string_view unit = stored.get_unit_name();
        const HDB_INSTANCE_NAME* source = stored.get_synthesis_source();
        HDB_INSTANCE_NAME* name = nullptr;
        if (source && source->get_parent() == parent && unit.starts_with(source->get_unit_name()) &&
            unit.substr(source->get_unit_name().size()).starts_with('~'))
            name = current_name_of(*source)->create_synthesized_name(unit.substr(source->get_unit_name().size() + 1));
        else
            name = current_name_of(*parent)->create_child(unit);
        name->get_flags().set_flag(stored.get_flags().get_word());
        return name;
    }

    HDB_INSTANCE_NAME* current_name_of(HDB_NAME_ID id, const HDB_CMP_ACTION_PT_INSTANCE& names) const
    {
        const HDB_INSTANCE_NAME* name = names.get_instance_name(id);
        return name ? current_name_of(*name) : nullptr;
    }

    // A copy with the stored atom's type, bits and settings, in the netlist and the partition; its inputs are still
    // those of the stored atom.
    CDB_ATOM_NODE* copy(const CDB_ATOM_NODE& stored, const HDB_CMP_ACTION_PT_INSTANCE& names, int partition)
    {
        HDB_INSTANCE_NAME* name = current_name_of(stored.get_instance_name_id(), names);
        INTERNAL_ASSERT(name);
        // The ids of the atoms that a stored netlist holds are its own: the copy takes one that the netlist lacks.
        CDB_ATOM_NODE::reset_next_id(std::max(CDB_ATOM_NODE::get_next_id(), m_netlist.get_id_bound()));
        CDB_ATOM_NODE* copied = m_netlist.add_node(stored.clone(name));
        copied->set_hierarchy(top_hierarchy());
        for (const CDB_ATOM_OTERM* output : stored.oterms())
            if (output->get_instance_name_id() != HDB_NO_NAME_ID)
                copied->get_output_term_by_type(output->get_port_type(), output->get_port_index())
                    ->set_instance_name(current_name_of(output->get_instance_name_id(), names));
        m_partitions.set_node_partition(copied->get_id(), partition);
        m_copy_of[&stored] = copied;
        m_copies.insert(copied);
        DEBUG_PRINTF("Boundary atom %s joins partition %d from its last fit", copied->get_string_hpath().c_str(),
                     partition);
        return copied;
    }

    CDB_ATOM_HIERARCHY* top_hierarchy() const
    {
        for (const CDB_ATOM_NODE* atom : m_netlist.nodes())
            if (atom->get_hierarchy())
                return atom->get_hierarchy();
        return nullptr;
    }

    // The output of the current netlist that stands for a stored one: a copy's, or the one of the same name.
    CDB_ATOM_OTERM* current_output_of(const CDB_ATOM_OTERM& stored, const HDB_CMP_ACTION_PT_INSTANCE& names) const
    {
        if (const auto copied = m_copy_of.find(stored.get_my_node()); copied != m_copy_of.end())
            return copied->second->get_output_term_by_type(stored.get_port_type(), stored.get_port_index());
        return m_outputs.find(stored_path(stored.get_instance_name_id(), names));
    }

    // Each input is fed as the stored one was, by the current outputs of the same names; one whose source the
    // netlist lacks is left open. A stored partition holds only its own atoms: an input that a signal of another
    // partition fed is open there.
    void join_inputs(const CDB_ATOM_NODE& stored, CDB_ATOM_NODE& copied, const HDB_CMP_ACTION_PT_INSTANCE& names)
    {
        for (const CDB_ATOM_ITERM* input : stored.iterms()) {
            const CDB_ATOM_OTERM* source = input->get_source();
            CDB_ATOM_ITERM* copied_input =
                copied.get_input_term_by_type(input->get_port_type(), input->get_port_index());
            if (!input->is_connected())
                m_from_outside.insert(copied_input);
            if (!source)
                continue;
            if (CDB_ATOM_OTERM* current = current_output_of(*source, names))
                current->insert_fanout(copied_input);
            else
                copied_input->disconnect_from_source();
        }
    }

    bool is_reconfigured(int partition) const
    {
        return partition != BPM_OPEN && ZTK_PR_UTILITY::get_instance(false)->is_pr_or_cvp_partition(partition);
    }

    // The name of a wire at a boundary derives from its port's, which is the name of the signal that the wire
    // carries: the inputs of the chain of copies in front of the wire that no signal of their own partition fed take
    // that signal, which is the answer; null when the netlist has none of that name.
    CDB_ATOM_OTERM* join_port_signal(const CDB_ATOM_NODE& wire)
    {
        const HDB_INSTANCE_NAME* port_name = port_name_of(wire);
        CDB_ATOM_OTERM* signal = port_name ? m_outputs.find(port_name->get_short_hpath()) : nullptr;
        if (!signal)
            return nullptr;
        std::vector<const CDB_ATOM_NODE*> chain{&wire};
        while (!chain.empty()) {
            const CDB_ATOM_NODE* atom = chain.back();
            chain.pop_back();
            for (CDB_ATOM_ITERM* input : atom->iterms()) {
                if (m_from_outside.contains(input))
                    signal->insert_fanout(input);
                else if (input->get_source() && is_copy(input->get_source_node()))
                    chain.push_back(input->get_source_node());
            }
        }
        return signal;
    }

    static const HDB_INSTANCE_NAME* port_name_of(const CDB_ATOM_NODE& wire)
    {
        const HDB_INSTANCE_NAME* name = wire.get_instance_name();
        return name ? name->get_synthesis_source() : nullptr;
    }

    // A wire at a boundary stands on the reconfigurable partition's port of its port's name and of its direction;
    // BPM_OPEN when the partition has none. A signal that enters several partitions has a port of its name into each,
    // and the wire's name then tells the partition (ZTK_PR_BOUNDARY_NAMES).
    int find_port(const CDB_ATOM_NODE& wire, BPM_BOUNDARY_PORT_TYPE type) const
    {
        const HDB_INSTANCE_NAME* port_name = port_name_of(wire);
        if (!port_name)
            return BPM_OPEN;
        const std::string_view unit = wire.get_instance_name()->get_unit_name();
        const std::string_view rest = unit.substr(std::min(unit.size(), port_name->get_unit_name().size() + 1));
        const std::string_view kind = rest.substr(rest.rfind('~') + 1);
        for (int port = 0; port < m_partitions.get_num_boundary_ports(); ++port)
            if (m_partitions.get_boundary_port_type(port) == type &&
                m_partitions.get_boundary_port_iname_id(port) == port_name->get_id() &&
                !m_partitions.is_boundary_port_excluded(port) &&
                is_reconfigured(m_partitions.get_boundary_port_partition(port)) &&
                (rest == kind || rest == ZTK_PR_BOUNDARY_NAMES::partition_suffix_of(m_partitions, port, kind)))
                return port;
        return BPM_OPEN;
    }

    // A wire out of a reconfigurable partition takes over what the signal fed through its port, as the manager's own
    // wire does.
    void take_port_fanouts(CDB_ATOM_NODE& wire, const CDB_ATOM_OTERM& signal)
    {
        if (const int port = find_port(wire, BPM_BOUNDARY_PORT_TYPE_OUTPUT); port != BPM_OPEN)
            m_partitions.insert_boundary_wire(port, signal, wire);
    }

    // The signal that a chain of copies passes on: the first source, back through the copies, that is no copy.
    const CDB_ATOM_OTERM* carried_signal(const CDB_ATOM_NODE& copied) const
    {
        for (const CDB_ATOM_ITERM* input : copied.iterms()) {
            const CDB_ATOM_OTERM* source = input->get_source();
            if (!source)
                continue;
            const CDB_ATOM_NODE* node = source->get_my_node();
            if (!is_copy(node))
                return source;
            if (const CDB_ATOM_OTERM* further = carried_signal(*node))
                return further;
        }
        return nullptr;
    }

    bool is_copy(const CDB_ATOM_NODE* atom) const { return m_copies.contains(atom); }

    // A wire into a reconfigurable partition feeds what the signal that it carries fed through its port, as
    // fitcore's wire does, and the boundary ports hear of it the same way.
    void take_partition_fanouts(CDB_ATOM_NODE& wire)
    {
        const CDB_ATOM_OTERM* driver = carried_signal(wire);
        CDB_ATOM_OTERM* wire_out = wire.get_output_term_by_type(DB_COMB_OUT);
        const int port = find_port(wire, BPM_BOUNDARY_PORT_TYPE_INPUT);
        if (!driver || !wire_out || port == BPM_OPEN)
            return;
        std::vector<CDB_ATOM_ITERM*> fanouts;
        m_partitions.get_boundary_port_fanouts(driver, port, &fanouts);
        for (CDB_ATOM_ITERM* fanout : fanouts)
            wire_out->insert_fanout(fanout);
        record_region_input(port, *driver, *wire_out);
    }

    // The wire's output becomes the source of the port below, and the copy that the driver feeds sits on the port
    // above.
    void record_region_input(int port, const CDB_ATOM_OTERM& driver, const CDB_ATOM_OTERM& wire_out)
    {
        const int up = m_partitions.get_parent_boundary_port(port);
        const CDB_ATOM_ITERM* entry = nullptr;
        for (const CDB_ATOM_ITERM* fanout : driver.fanouts())
            if (is_copy(fanout->get_my_node()))
                entry = fanout;
        if (up == BPM_OPEN || !entry)
            return;
        if (m_partitions.get_oterm_boundary_port(&driver) != up) {
            m_partitions.set_iterm_boundary_port(entry, up);
            m_partitions.set_oterm_boundary_port(&wire_out, port);
        } else if (std::distance(m_partitions.child_ports_begin(up), m_partitions.child_ports_end(up)) == 1) {
            m_partitions.replace_boundary_port_oterm(&driver, &wire_out);
        } else {
            m_partitions.set_oterm_boundary_port(&wire_out, port);
        }
    }

    BPM_BOUNDARY_PORT_MANAGER& m_partitions;
    CDB_ATOM_NETLIST& m_netlist;
    HDB_INSTANCE_NAME& m_root;
    bool m_is_indexed = false;
    FFIT_BY_NAME<CDB_ATOM_NODE> m_atoms;
    FFIT_BY_NAME<CDB_ATOM_OTERM> m_outputs;
    std::map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*> m_copy_of; // of the stored netlist being taken
    std::set<const CDB_ATOM_NODE*> m_copies;
    std::set<const CDB_ATOM_ITERM*> m_from_outside; // inputs of copies that the stored partition left open
};

FFIT_BOUNDARY_ATOMS::FFIT_BOUNDARY_ATOMS(BPM_BOUNDARY_PORT_MANAGER& partitions, CDB_ATOM_NETLIST& netlist,
                                         HDB_INSTANCE_NAME& root)
    : m_impl(std::make_unique<IMPL>(partitions, netlist, root))
{}

FFIT_BOUNDARY_ATOMS::~FFIT_BOUNDARY_ATOMS() = default;

std::vector<FFIT_BOUNDARY_ATOMS::COPY>
FFIT_BOUNDARY_ATOMS::take(const CDB_ATOM_NETLIST& stored, const HDB_CMP_ACTION_PT_INSTANCE& stored_names, int partition)
{
    return m_impl->take(stored, stored_names, partition);
}
