#include "platform/partition_ports/bpm_port_graph.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <set>

namespace {

constexpr int k_whole_atom = -1;
// Below every port type and index, for the first terminal of an atom.
constexpr int k_least_field = std::numeric_limits<int>::min();

int find_or_open(const BPM_TERMINAL_PORTS& ports, const BPM_TERMINAL& terminal)
{
    const auto found = ports.find(terminal);
    return found == ports.end() ? BPM_OPEN : found->second;
}

/// The partition and those that enclose it, from the inside out, in `nesting`'s room.
void write_nesting(int partition, const BPM_BOUNDARY_PORT_MANAGER& partitions, std::vector<int>& nesting)
{
    nesting.clear();
    for (; partition != BPM_OPEN; partition = partitions.get_partition(partition).parent)
        nesting.push_back(partition);
}

/// The partition on the other side of a partition's boundary; the pins lie on the top partition's.
int outer_of(int partition, const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    const int parent = partitions.get_partition(partition).parent;
    return parent == BPM_OPEN ? BPM_TOP_PARTITION : parent;
}

std::vector<BPM_TERMINAL> terminals_on(const BPM_TERMINAL_PORTS& ports, int port)
{
    std::vector<BPM_TERMINAL> terminals;
    for (const auto& [terminal, on] : ports) {
        if (on == port)
            terminals.push_back(terminal);
    }
    return terminals;
}

bool atom_lives(const CDB_ATOM_NETLIST& netlist, const BPM_TERMINAL& terminal)
{
    return netlist.get_node_by_id(terminal.atom_id) != nullptr;
}

} // namespace

/// The partitions of the atoms lately asked for: every connection asks for its load's and its source's, each a search
/// up the atom's names unless the atom was given one. A source drives many loads close to it in the netlist, and was
/// mostly asked for as a load shortly before. A table of all the atoms' partitions cost more than it saved where the
/// atoms had been given theirs.
class BPM_PORT_GRAPH::SOURCE_PARTITIONS {
public:
    explicit SOURCE_PARTITIONS(const BPM_BOUNDARY_PORT_MANAGER& partitions) : m_partitions(partitions) {}

    int of(const CDB_ATOM_NODE* atom)
    {
        KNOWN& known = m_known[static_cast<unsigned>(atom->get_id()) % k_atoms_known];
        if (known.atom != atom)
            known = {atom, m_partitions.get_node_partition(atom)};
        return known.partition;
    }

private:
    static constexpr std::size_t k_atoms_known = 4096;
    struct KNOWN {
        const CDB_ATOM_NODE* atom = nullptr;
        int partition = BPM_OPEN;
    };

    const BPM_BOUNDARY_PORT_MANAGER& m_partitions;
    std::vector<KNOWN> m_known = std::vector<KNOWN>(k_atoms_known);
};

BPM_TERMINAL BPM_PORT_GRAPH::key_of(const CDB_ATOM_ITERM& input)
{
    return {input.get_my_node()->get_id(), input.get_port_type(), input.get_literal_index()};
}

BPM_TERMINAL BPM_PORT_GRAPH::key_of(const CDB_ATOM_OTERM& output)
{
    return {output.get_my_node()->get_id(), output.get_port_type(), output.get_literal_index()};
}

bool BPM_PORT_GRAPH::update(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions,
                            const HDB_CMP_ACTION_PT_INSTANCE& names)
{
    DERIVATION derivation{&netlist, &partitions, netlist.get_change_count(), names.get_tree_change_count(), {}};
    for (int partition = 0; partition < partitions.get_num_partitions(); ++partition)
        derivation.parents.push_back(partitions.get_partition(partition).parent);
    if (m_derived_from == derivation)
        return false;
    m_port_of_input.clear();
    m_terminals_by_atom.reset();
    const BPM_TERMINAL_PORTS previous_sources = std::exchange(m_port_of_output, {});
    for (BPM_PORT& port : m_ports) {
        if (!port.is_virtual)
            port.is_excluded = true;
    }
    SOURCE_PARTITIONS sources(partitions);
    m_last_way.reset();
    for (const CDB_ATOM_NODE* atom : netlist) {
        if (atom->is_input() || atom->is_output() || atom->is_bidir())
            add_pin(*atom);
        // The inputs of an atom lie in its partition, which is asked once for them all, and found again where the atom
        // drives the loads that follow it. Most connections stay within a partition and reach no port: only those that
        // cross from one partition into another are added.
        std::optional<int> partition;
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            if (!input->get_source() || is_set_by_hand(*input))
                continue;
            if (!partition)
                partition = sources.of(atom);
            if (*partition == BPM_OPEN)
                break;
            const int from = sources.of(input->get_source()->get_my_node());
            if (from != *partition && from != BPM_OPEN)
                add_connection(*input, from, *partition, partitions);
        }
    }
    apply_hand_edits(netlist);
    keep_sources(netlist, previous_sources);
    link_fanouts();
    set_statuses();
    m_derived_from = std::move(derivation);
    return true;
}

// Asked for every connected input of the netlist, of which few or none are put on ports by hand.
bool BPM_PORT_GRAPH::is_set_by_hand(const CDB_ATOM_ITERM& input) const
{
    return !m_hand_inputs.empty() && m_hand_inputs.contains(key_of(input));
}

void BPM_PORT_GRAPH::add_pin(const CDB_ATOM_NODE& pin)
{
    const BPM_BOUNDARY_PORT_TYPE type = pin.is_bidir()    ? BPM_BOUNDARY_PORT_TYPE_BIDIR
                                        : pin.is_output() ? BPM_BOUNDARY_PORT_TYPE_OUTPUT
                                                          : BPM_BOUNDARY_PORT_TYPE_INPUT;
    reach_port({{pin.get_id(), k_whole_atom, 0}, BPM_TOP_PARTITION, type}, pin.get_instance_name_id(), BPM_OPEN,
               BPM_TOP_PARTITION);
}

void BPM_PORT_GRAPH::add_connection(const CDB_ATOM_ITERM& input, int from, int to,
                                    const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    const CDB_ATOM_OTERM& source = *input.get_source();
    // The loads of a clock, or of another signal of many loads, follow one another into a partition, each through
    // the same ports, which stand once the first has reached them.
    const BPM_TERMINAL driver = key_of(source);
    if (!m_last_way || m_last_way->driver != driver || m_last_way->to != to)
        m_last_way = WAY{driver, to, reach_ports(source, from, to, partitions)};
    // The inputs come in the order of the netlist, which is mostly that of their atoms' ids, the table's first key:
    // each is placed first where the table ends.
    m_port_of_input.insert_or_assign(m_port_of_input.end(), key_of(input), m_last_way->port);
}

int BPM_PORT_GRAPH::reach_ports(const CDB_ATOM_OTERM& source, int from, int to,
                                const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    std::vector<int>& left = m_left;
    std::vector<int>& entered = m_entered;
    write_nesting(from, partitions, left);
    write_nesting(to, partitions, entered);
    while (!left.empty() && !entered.empty() && left.back() == entered.back()) {
        left.pop_back();
        entered.pop_back();
    }

    const BPM_TERMINAL driver = key_of(source);
    const std::uint32_t name_id =
        source.get_instance_name_id() ? source.get_instance_name_id() : source.get_my_node()->get_instance_name_id();
    int port = reach_port({driver, from, BPM_BOUNDARY_PORT_TYPE_SOURCE}, name_id, BPM_OPEN, outer_of(from, partitions));
    m_port_of_output[driver] = port;
    for (const int partition : left)
        port = reach_port({driver, partition, BPM_BOUNDARY_PORT_TYPE_OUTPUT}, name_id, port,
                          outer_of(partition, partitions));
    for (auto partition = entered.rbegin(); partition != entered.rend(); ++partition)
        port = reach_port({driver, *partition, BPM_BOUNDARY_PORT_TYPE_INPUT}, name_id, port,
                          outer_of(*partition, partitions));
    return port;
}

int BPM_PORT_GRAPH::reach_port(const PORT_KEY& key, std::uint32_t name_id, int parent, int outer_partition)
{
    const auto [entry, is_new] = m_port_by_key.try_emplace(key, static_cast<int>(m_ports.size()));
    const int id = entry->second;
    if (is_new)
        m_ports.emplace_back();
    BPM_PORT& port = m_ports[id];
    if (is_new || port.is_excluded) {
        const BPM_PORT kept = port;
        port = {.partition = std::get<int>(key),
                .type = std::get<BPM_BOUNDARY_PORT_TYPE>(key),
                .name_id = name_id,
                .parent = parent,
                .outer_partition = outer_partition,
                .status = kept.status,
                .mapping = kept.mapping};
    }
    return id;
}

void BPM_PORT_GRAPH::apply_hand_edits(const CDB_ATOM_NETLIST& netlist)
{
    std::erase_if(m_hand_inputs, [&](const auto& entry) { return !atom_lives(netlist, entry.first); });
    std::erase_if(m_hand_sources, [&](const auto& entry) { return !atom_lives(netlist, entry.first); });
    for (const auto& [terminal, port] : m_hand_inputs) {
        if (port == BPM_OPEN)
            m_port_of_input.erase(terminal);
        else
            m_port_of_input[terminal] = port;
    }
    for (const auto& [terminal, port] : m_hand_sources)
        m_port_of_output[terminal] = port;
    // A port that an edit by hand refers to lives as long as the edit, with the chain above it.
    const auto keep = [this](int port) {
        for (; port != BPM_OPEN && m_ports[port].is_excluded; port = m_ports[port].parent)
            m_ports[port].is_excluded = false;
    };
    for (const auto& [port, parent] : m_hand_parents) {
        m_ports[port].parent = parent;
        keep(port);
        keep(parent);
    }
    for (const auto* terminals : {&m_hand_inputs, &m_hand_sources})
        for (const auto& [terminal, port] : *terminals)
            keep(port);
}

/// A source port that was kept for an edit by hand keeps its driver, which the netlist may no longer give.
void BPM_PORT_GRAPH::keep_sources(const CDB_ATOM_NETLIST& netlist, const BPM_TERMINAL_PORTS& previous)
{
    std::set<int> driven;
    for (const auto& [terminal, port] : m_port_of_output)
        driven.insert(port);
    for (const auto& [terminal, port] : previous) {
        if (!m_ports[port].is_excluded && !driven.contains(port) && atom_lives(netlist, terminal))
            m_port_of_output.try_emplace(terminal, port);
    }
}

void BPM_PORT_GRAPH::link_fanouts()
{
    for (BPM_PORT& port : m_ports)
        port.fanouts.clear();
    for (int id = 0; id < std::ssize(m_ports); ++id) {
        const BPM_PORT& port = m_ports[id];
        if (!port.is_excluded && port.parent != BPM_OPEN)
            m_ports[port.parent].fanouts.push_back(id);
    }
}

BPM_PORT_GRAPH::SIGNATURE BPM_PORT_GRAPH::signature_of(int port) const
{
    std::vector<BPM_TERMINAL> terminals = get_inputs(port);
    const std::vector<BPM_TERMINAL> sources = get_sources(port);
    terminals.insert(terminals.end(), sources.begin(), sources.end());
    return {m_ports[port].parent, std::move(terminals)};
}

void BPM_PORT_GRAPH::set_statuses()
{
    for (int id = 0; id < std::ssize(m_ports); ++id) {
        const auto fitted = m_fitted_signatures.find(id);
        m_ports[id].status = fitted == m_fitted_signatures.end() ? BPM_PORT_STATUS_NEW
                             : fitted->second == signature_of(id) && !m_ports[id].is_excluded
                                 ? BPM_PORT_STATUS_UNCHANGED
                                 : BPM_PORT_STATUS_CHANGED;
    }
}

void BPM_PORT_GRAPH::mark_fitted()
{
    m_derived_from.reset();
    m_fitted_signatures.clear();
    for (int id = 0; id < std::ssize(m_ports); ++id) {
        if (m_ports[id].is_excluded)
            continue;
        m_fitted_signatures[id] = signature_of(id);
        m_ports[id].status = BPM_PORT_STATUS_UNCHANGED;
    }
}

int BPM_PORT_GRAPH::get_port(const CDB_ATOM_ITERM& input) const
{
    return find_or_open(m_port_of_input, key_of(input));
}

// Of the outputs that the reports ask for, one by one, few drive a port: where the index stands, the others are
// answered without a search of the table. A question about an output makes no index, as the edits of the ports between
// such questions would make it again for each.
int BPM_PORT_GRAPH::get_port(const CDB_ATOM_OTERM& output) const
{
    const int atom_id = output.get_my_node()->get_id();
    if (m_terminals_by_atom && atom_id >= 0) {
        const std::vector<bool>& drives_port = m_terminals_by_atom->drives_port;
        const std::size_t place =
            TERMINAL_INDEX::place_of(atom_id, m_terminals_by_atom->first_source_atom, drives_port.size());
        if (place == drives_port.size() || !drives_port[place])
            return BPM_OPEN;
    }
    return find_or_open(m_port_of_output, key_of(output));
}

void BPM_PORT_GRAPH::get_ports(const CDB_ATOM_NODE& atom, std::vector<int>* ports) const
{
    const std::span<const INPUT_PORT> entries = inputs_of(atom.get_id());
    if (entries.empty()) {
        ports->assign(atom.iterms().size(), BPM_OPEN);
        return;
    }
    ports->clear();
    for (const CDB_ATOM_ITERM* input : atom.iterms()) {
        const auto found = std::ranges::find(entries, key_of(*input), &INPUT_PORT::first);
        ports->push_back(found == entries.end() ? BPM_OPEN : found->second);
    }
}

std::span<const BPM_PORT_GRAPH::INPUT_PORT> BPM_PORT_GRAPH::inputs_of(int atom_id) const
{
    if (!m_terminals_by_atom)
        index_terminals_by_atom();
    if (atom_id < 0)
        return unnumbered_inputs_of(atom_id);
    const TERMINAL_INDEX& index = *m_terminals_by_atom;
    const std::size_t place = index.input_place_of(atom_id);
    if (place + 1 >= index.starts.size())
        return {};
    return std::span(index.entries).subspan(index.starts[place], index.starts[place + 1] - index.starts[place]);
}

// The atoms that the netlist has not numbered are few, and their entries come first.
std::span<const BPM_PORT_GRAPH::INPUT_PORT> BPM_PORT_GRAPH::unnumbered_inputs_of(int atom_id) const
{
    const std::vector<INPUT_PORT>& entries = m_terminals_by_atom->entries;
    return std::ranges::equal_range(entries, atom_id, {}, [](const INPUT_PORT& entry) { return entry.first.atom_id; });
}

void BPM_PORT_GRAPH::index_terminals_by_atom() const
{
    TERMINAL_INDEX& index = m_terminals_by_atom.emplace();
    index.entries.assign(m_port_of_input.begin(), m_port_of_input.end());
    // The entries go by atom id, those of the atoms that the netlist has not numbered first. They are counted by atom,
    // then added up into where each atom's entries begin.
    const auto numbered =
        std::ranges::find_if(index.entries, [](const INPUT_PORT& entry) { return entry.first.atom_id >= 0; });
    std::size_t atoms = 0;
    if (numbered != index.entries.end()) {
        index.first_input_atom = numbered->first.atom_id;
        atoms = static_cast<std::size_t>(index.entries.back().first.atom_id - index.first_input_atom) + 1;
    }
    index.starts.assign(atoms + 1, 0);
    for (auto entry = numbered; entry != index.entries.end(); ++entry)
        ++index.starts[static_cast<std::size_t>(entry->first.atom_id - index.first_input_atom) + 1];
    index.starts.front() = static_cast<std::uint32_t>(numbered - index.entries.begin());
    std::partial_sum(index.starts.begin(), index.starts.end(), index.starts.begin());

    const auto first_source = m_port_of_output.lower_bound({0, k_least_field, k_least_field});
    std::size_t sources = 0;
    if (first_source != m_port_of_output.end()) {
        index.first_source_atom = first_source->first.atom_id;
        sources = static_cast<std::size_t>(m_port_of_output.rbegin()->first.atom_id - index.first_source_atom) + 1;
    }
    index.drives_port.assign(sources, false);
    for (auto entry = first_source; entry != m_port_of_output.end(); ++entry)
        index.drives_port[static_cast<std::size_t>(entry->first.atom_id - index.first_source_atom)] = true;
}

int BPM_PORT_GRAPH::get_pin_port(std::uint32_t name_id) const
{
    for (const auto& [key, port] : m_port_by_key) {
        if (std::get<BPM_TERMINAL>(key).port_type == k_whole_atom && m_ports[port].name_id == name_id &&
            !m_ports[port].is_excluded)
            return port;
    }
    return BPM_OPEN;
}

std::vector<BPM_TERMINAL> BPM_PORT_GRAPH::get_inputs(int port) const
{
    return terminals_on(m_port_of_input, port);
}

std::vector<BPM_TERMINAL> BPM_PORT_GRAPH::get_sources(int port) const
{
    return terminals_on(m_port_of_output, port);
}

void BPM_PORT_GRAPH::set_port(const CDB_ATOM_ITERM& input, int port)
{
    m_derived_from.reset();
    const BPM_TERMINAL terminal = key_of(input);
    m_hand_inputs[terminal] = port;
    m_terminals_by_atom.reset();
    if (port == BPM_OPEN)
        m_port_of_input.erase(terminal);
    else
        m_port_of_input[terminal] = port;
}

void BPM_PORT_GRAPH::set_source(const CDB_ATOM_OTERM& output, int port)
{
    m_derived_from.reset();
    const BPM_TERMINAL terminal = key_of(output);
    m_hand_sources[terminal] = port;
    m_port_of_output[terminal] = port;
    m_terminals_by_atom.reset();
}

int BPM_PORT_GRAPH::add_port(BPM_PORT port)
{
    m_derived_from.reset();
    const int id = static_cast<int>(m_ports.size());
    const int parent = std::exchange(port.parent, BPM_OPEN);
    m_ports.push_back(std::move(port));
    set_parent(id, parent);
    return id;
}

void BPM_PORT_GRAPH::set_parent(int port, int parent)
{
    m_derived_from.reset();
    m_hand_parents[port] = parent;
    BPM_PORT& child = m_ports[port];
    if (child.parent != BPM_OPEN)
        std::erase(m_ports[child.parent].fanouts, port);
    child.parent = parent;
    if (parent != BPM_OPEN)
        m_ports[parent].fanouts.push_back(port);
}

void BPM_PORT_GRAPH::release(int port)
{
    m_derived_from.reset();
    m_hand_parents.erase(port);
    for (auto* terminals : {&m_hand_inputs, &m_hand_sources})
        std::erase_if(*terminals, [port](const auto& entry) { return entry.second == port; });
}

void BPM_PORT_GRAPH::exclude(int port)
{
    m_derived_from.reset();
    BPM_PORT& excluded = m_ports[port];
    for (const int child : std::vector<int>(excluded.fanouts))
        set_parent(child, excluded.parent);
    set_parent(port, BPM_OPEN);
    release(port);
    excluded.is_excluded = true;
    m_terminals_by_atom.reset();
    for (auto* terminals : {&m_port_of_input, &m_port_of_output})
        std::erase_if(*terminals, [port](const auto& entry) { return entry.second == port; });
}

void BPM_PORT_GRAPH::replace_driver(const CDB_ATOM_OTERM& old_output, const CDB_ATOM_OTERM& new_output)
{
    m_derived_from.reset();
    const BPM_TERMINAL old_driver = key_of(old_output);
    const BPM_TERMINAL new_driver = key_of(new_output);
    if (old_driver == new_driver)
        return;
    m_terminals_by_atom.reset();
    for (auto* terminals : {&m_port_of_output, &m_hand_sources}) {
        if (auto source_port = terminals->extract(old_driver)) {
            source_port.key() = new_driver;
            terminals->insert_or_assign(new_driver, source_port.mapped());
        }
    }

    auto entry = m_port_by_key.lower_bound({old_driver, BPM_OPEN, BPM_BOUNDARY_PORT_TYPE_INPUT});
    while (entry != m_port_by_key.end() && std::get<BPM_TERMINAL>(entry->first) == old_driver) {
        auto port = m_port_by_key.extract(entry++);
        std::get<BPM_TERMINAL>(port.key()) = new_driver;
        m_port_by_key.insert(std::move(port));
    }
}

// Terminals go by their atom's id first, so an atom's terminals are one range of each map: removing atoms one by one
// stays cheap however many terminals the others have.
void BPM_PORT_GRAPH::forget_terminals(const CDB_ATOM_NODE& atom)
{
    m_derived_from.reset();
    const BPM_TERMINAL first{atom.get_id(), k_least_field, k_least_field};
    const BPM_TERMINAL after{atom.get_id() + 1, k_least_field, k_least_field};
    m_terminals_by_atom.reset();
    for (auto* terminals : {&m_port_of_input, &m_port_of_output, &m_hand_inputs, &m_hand_sources})
        terminals->erase(terminals->lower_bound(first), terminals->lower_bound(after));
}
