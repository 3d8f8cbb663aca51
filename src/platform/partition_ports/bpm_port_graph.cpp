#include "platform/partition_ports/bpm_port_graph.h"

#include "platform/netlist/cdb_atom_netlist.h"

namespace {

constexpr int k_whole_atom = -1;

std::tuple<int, int, int> key_of(const auto& terminal)
{
    return {terminal.get_my_node()->get_id(), terminal.get_port_type(), terminal.get_literal_index()};
}

int find_or_open(const auto& ports, const auto& terminal)
{
    const auto found = ports.find(key_of(terminal));
    return found == ports.end() ? BPM_OPEN : found->second;
}

/// The partition and those that enclose it, from the inside out.
std::vector<int> nesting_of(int partition, const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    std::vector<int> nesting;
    for (; partition != BPM_OPEN; partition = partitions.get_partition(partition).parent)
        nesting.push_back(partition);
    return nesting;
}

} // namespace

void BPM_PORT_GRAPH::update(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    m_port_of_input.clear();
    m_port_of_output.clear();
    for (BPM_PORT& port : m_ports) {
        port.is_excluded = true;
        port.fanouts.clear();
    }
    for (const CDB_ATOM_NODE* atom : netlist) {
        if (atom->is_input() || atom->is_output() || atom->is_bidir())
            add_pin(*atom);
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            if (input->get_source())
                add_connection(*input, partitions);
        }
    }
}

void BPM_PORT_GRAPH::add_pin(const CDB_ATOM_NODE& pin)
{
    const BPM_BOUNDARY_PORT_TYPE type = pin.is_bidir()    ? BPM_BOUNDARY_PORT_TYPE_BIDIR
                                        : pin.is_output() ? BPM_BOUNDARY_PORT_TYPE_OUTPUT
                                                          : BPM_BOUNDARY_PORT_TYPE_INPUT;
    reach_port({{pin.get_id(), k_whole_atom, 0}, BPM_TOP_PARTITION, type}, pin.get_instance_name_id(), BPM_OPEN);
}

void BPM_PORT_GRAPH::add_connection(const CDB_ATOM_ITERM& input, const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    const CDB_ATOM_OTERM& source = *input.get_source();
    const int from = partitions.get_node_partition(source.get_my_node());
    const int to = partitions.get_node_partition(input.get_my_node());
    if (from == to || from == BPM_OPEN || to == BPM_OPEN)
        return;

    std::vector<int> left = nesting_of(from, partitions);
    std::vector<int> entered = nesting_of(to, partitions);
    while (!left.empty() && !entered.empty() && left.back() == entered.back()) {
        left.pop_back();
        entered.pop_back();
    }

    const TERMINAL driver = key_of(source);
    const std::uint32_t name_id =
        source.get_instance_name_id() ? source.get_instance_name_id() : source.get_my_node()->get_instance_name_id();
    int port = reach_port({driver, from, BPM_BOUNDARY_PORT_TYPE_SOURCE}, name_id, BPM_OPEN);
    m_port_of_output[driver] = port;
    for (const int partition : left)
        port = reach_port({driver, partition, BPM_BOUNDARY_PORT_TYPE_OUTPUT}, name_id, port);
    for (auto partition = entered.rbegin(); partition != entered.rend(); ++partition)
        port = reach_port({driver, *partition, BPM_BOUNDARY_PORT_TYPE_INPUT}, name_id, port);
    m_port_of_input[key_of(input)] = port;
}

int BPM_PORT_GRAPH::reach_port(const PORT_KEY& key, std::uint32_t name_id, int parent)
{
    const auto [entry, is_new] = m_port_by_key.try_emplace(key, static_cast<int>(m_ports.size()));
    const int id = entry->second;
    if (is_new)
        m_ports.emplace_back();
    if (is_new || m_ports[id].is_excluded) {
        m_ports[id] = {.partition = std::get<int>(key),
                       .type = std::get<BPM_BOUNDARY_PORT_TYPE>(key),
                       .name_id = name_id,
                       .parent = parent};
        if (parent != BPM_OPEN)
            m_ports[parent].fanouts.push_back(id);
    }
    return id;
}

int BPM_PORT_GRAPH::get_port(const CDB_ATOM_ITERM& input) const
{
    return find_or_open(m_port_of_input, input);
}

int BPM_PORT_GRAPH::get_port(const CDB_ATOM_OTERM& output) const
{
    return find_or_open(m_port_of_output, output);
}

void BPM_PORT_GRAPH::set_port(const CDB_ATOM_ITERM& input, int port)
{
    if (port == BPM_OPEN)
        m_port_of_input.erase(key_of(input));
    else
        m_port_of_input[key_of(input)] = port;
}

void BPM_PORT_GRAPH::replace_driver(const CDB_ATOM_OTERM& old_output, const CDB_ATOM_OTERM& new_output)
{
    const TERMINAL old_driver = key_of(old_output);
    const TERMINAL new_driver = key_of(new_output);
    if (old_driver == new_driver)
        return;
    if (const auto source_port = m_port_of_output.extract(old_driver))
        m_port_of_output[new_driver] = source_port.mapped();

    auto entry = m_port_by_key.lower_bound({old_driver, BPM_OPEN, BPM_BOUNDARY_PORT_TYPE_INPUT});
    while (entry != m_port_by_key.end() && std::get<TERMINAL>(entry->first) == old_driver) {
        auto port = m_port_by_key.extract(entry++);
        std::get<TERMINAL>(port.key()) = new_driver;
        m_port_by_key.insert(std::move(port));
    }
}

void BPM_PORT_GRAPH::forget_terminals(const CDB_ATOM_NODE& atom)
{
    for (const CDB_ATOM_ITERM* input : atom.iterms())
        m_port_of_input.erase(key_of(*input));
    for (const CDB_ATOM_OTERM* output : atom.oterms())
        m_port_of_output.erase(key_of(*output));
}
