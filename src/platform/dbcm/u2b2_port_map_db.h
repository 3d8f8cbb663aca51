// Which ports of the configured blocks each atom terminal maps to: the port-map database of a fit of a
// block-configured family, stored beside its block-configuration model as "db/<revision>.u2b2pm".
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An atom's terminal: the atom, its port type and the bit of the port.
struct U2B2_LOGICAL_PORT {
    int atom_id = 0;
    int port_type = 0;
    int index = 0;

    auto operator<=>(const U2B2_LOGICAL_PORT&) const = default;
};

class U2B2_PORT_MAP_DB {
public:
    // The only kind of map: atom terminals to the ids of block ports (those of the block's IHC_BLOCK).
    static constexpr int TERMINAL_TO_BLOCK_PORTS = 1;

    // Empty for a terminal that the map leaves unmapped; another kind of map is an internal error.
    const std::vector<uint32_t>& get(const U2B2_LOGICAL_PORT& port, int map_type) const;
    void set(const U2B2_LOGICAL_PORT& port, std::vector<uint32_t> block_ports);
    const std::map<U2B2_LOGICAL_PORT, std::vector<uint32_t>>& get_entries() const { return m_entries; }

    static std::string get_database_path();
    // The open revision's map; null when it has none. Both throw PDB_DATABASE_EXCEPTION for a file that cannot be
    // read or written.
    static std::unique_ptr<U2B2_PORT_MAP_DB> read_from_pdb();
    void write_to_pdb() const;

private:
    std::map<U2B2_LOGICAL_PORT, std::vector<uint32_t>> m_entries;
};
