// The block-configuration form of a design: which atoms make up each configured block, the BCM atoms that implement it,
// and how the ports of the two correspond.
#pragma once

#include "platform/ids/db_input_port_type.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

// One bit of an input port of an atom.
class U2B_PORT {
public:
    U2B_PORT() = default;
    U2B_PORT(int atom_id, DB_INPUT_PORT_TYPE port_type, uint16_t index)
        : m_atom_id(atom_id), m_port_type(port_type), m_index(index)
    {}

    int get_atom_id() const { return m_atom_id; }
    DB_INPUT_PORT_TYPE get_db_input_port_type() const { return m_port_type; }
    uint16_t get_index() const { return m_index; }

    auto operator<=>(const U2B_PORT&) const = default;

private:
    int m_atom_id = 0;
    DB_INPUT_PORT_TYPE m_port_type{};
    uint16_t m_index = 0;
};

// Logical ports are those of the design's atoms, physical ports those of the BCM atoms.
class U2B_MAPPING_DATA {
public:
    void add_mapping(const U2B_PORT& logical, const U2B_PORT& physical)
    {
        m_physical_to_logical.emplace(physical, logical);
    }
    // Answers how many logical ports lead to the physical one, and gives the first.
    uint32_t get_physical_to_logical_mapping(const U2B_PORT& physical, U2B_PORT* logical) const;
    // The mappings whose logical port is on an atom that the test keeps.
    std::unique_ptr<U2B_MAPPING_DATA> filter_by_logical_atom(const std::function<bool(int atom_id)>& keeps) const;

private:
    std::multimap<U2B_PORT, U2B_PORT> m_physical_to_logical;
};

// The atoms of the design that one block is made of.
struct U2B_ATOM_CONTENT {
    std::vector<CDB_ATOM_NODE*> m_atoms;
};

// The BCM atoms of one block. They belong to whoever asked for the content.
struct U2B_BCM_CONTENT {
    std::vector<CDB_ATOM_NODE*> m_bcms;
    std::unique_ptr<U2B_MAPPING_DATA> m_mapping_data;
};

// Atoms that were found to form one block.
class U2B_CONFIG {
public:
    explicit U2B_CONFIG(std::vector<CDB_ATOM_NODE*> atoms) : m_atoms(std::move(atoms)) {}

    // Appends them; false when there are none.
    bool retrieve_atoms(U2B_ATOM_CONTENT& content) const;

private:
    friend class U2B_CONFIG_DB;

    std::vector<CDB_ATOM_NODE*> m_atoms;
};

class U2B_CONFIG_DB {
public:
    // An atom that was part of another configuration leaves that one.
    void add_config(const std::vector<CDB_ATOM_NODE*>& atoms);
    // Null for an atom without a configuration.
    const U2B_CONFIG* lookup_config(const CDB_ATOM_NODE* atom) const;
    // Forgets an atom, before it is destroyed.
    void remove_entry(const CDB_ATOM_NODE* atom);
    // Forgets every atom that the netlist does not list.
    void synch_database_to_atom_netlist(const CDB_ATOM_NETLIST& netlist);
    bool empty() const { return m_configs.empty(); }

private:
    std::map<const CDB_ATOM_NODE*, std::shared_ptr<U2B_CONFIG>> m_configs;
};

// The contents of all blocks of a design. Entry i of the atom information belongs to entry i of the BCM information.
class U2B_BCM_NETLIST {
public:
    void cache_logical_to_physical_translation(std::unique_ptr<U2B_ATOM_CONTENT> atoms,
                                               std::unique_ptr<U2B_BCM_CONTENT> bcm);

    // The entry that holds the atom; -1 and null when there is none.
    int32_t get_index(int atom_id) const;
    U2B_BCM_CONTENT* get_bcm(int atom_id) const;

    const std::vector<std::unique_ptr<U2B_ATOM_CONTENT>>& get_atom_info() const { return m_atom_info; }
    const std::vector<std::unique_ptr<U2B_BCM_CONTENT>>& get_bcm_info() const { return m_bcm_info; }

    // Points every entry at the atoms of the netlist that have its atoms' ids, after the netlist's atoms were
    // replaced; an atom that the netlist lacks leaves its entry.
    void synch_to_atom_netlist(const CDB_ATOM_NETLIST& netlist);
    // Takes the atom out of the entry that holds it, before the atom is destroyed; the entry keeps its other atoms.
    void detach_cdb_atom_node(const CDB_ATOM_NODE* atom);
    // Hands entry i over to the caller, leaving both of its places empty; its atoms find no entry any more.
    std::pair<std::unique_ptr<U2B_ATOM_CONTENT>, std::unique_ptr<U2B_BCM_CONTENT>> release_entry(std::size_t i);

private:
    std::vector<std::unique_ptr<U2B_ATOM_CONTENT>> m_atom_info;
    std::vector<std::unique_ptr<U2B_BCM_CONTENT>> m_bcm_info;
    std::vector<std::vector<int>> m_atom_ids; // of each entry's atoms, so that they are found again by id
    std::map<int, int32_t> m_index_of_atom;
};

// Turns the atoms of one block into its BCM content: one BCM atom with the parameters and input ports of them all.
class U2B_TRANSLATOR {
public:
    std::unique_ptr<U2B_BCM_CONTENT> convert(const U2B_ATOM_CONTENT& content) const;
};

class U2B_TRANSLATOR_FACTORY {
public:
    // Null for a content without atoms.
    static std::unique_ptr<U2B_TRANSLATOR> get_translator(const U2B_ATOM_CONTENT& content);
};
