// The boundary ports, derived from a netlist and the partitions of its atoms.
#pragma once

#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include <map>
#include <tuple>
#include <vector>

class BPM_PORT_GRAPH {
public:
    void update(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions);

    const std::vector<BPM_PORT>& get_ports() const { return m_ports; }
    int get_port(const CDB_ATOM_ITERM& input) const;
    int get_port(const CDB_ATOM_OTERM& output) const;

    void set_port(const CDB_ATOM_ITERM& input, int port);
    void replace_driver(const CDB_ATOM_OTERM& old_output, const CDB_ATOM_OTERM& new_output);
    void forget_terminals(const CDB_ATOM_NODE& atom);

private:
    // Terminals are known by atom id, port type and index: they may be destroyed between two updates.
    using TERMINAL = std::tuple<int, int, int>;
    using PORT_KEY = std::tuple<TERMINAL, int, BPM_BOUNDARY_PORT_TYPE>; // the net's driver, partition and type

    void add_pin(const CDB_ATOM_NODE& pin);
    void add_connection(const CDB_ATOM_ITERM& input, const BPM_BOUNDARY_PORT_MANAGER& partitions);
    int reach_port(const PORT_KEY& key, std::uint32_t name_id, int parent);

    std::vector<BPM_PORT> m_ports;
    std::map<PORT_KEY, int> m_port_by_key;
    std::map<TERMINAL, int> m_port_of_input;
    std::map<TERMINAL, int> m_port_of_output;
};
