// The manager's records of connections, found by the name of their atom, their port and their bit.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

/// A fit keeps a record of nearly every connection of the design. The name of an atom is held once, for all of its
/// connections, and the records of one atom are a chain in one deque, which leaves each record where it is as more are
/// added: an address that find_or_add() answers holds until the records are cleared or replaced.
class AMM_CONNECTION_RECORDS {
public:
    struct KEY {
        std::string_view atom_name;
        int port;
        int index;
    };
    struct ADDED {
        AMM_ITERM_INFO& record;
        bool is_new;
    };

    AMM_CONNECTION_RECORDS() = default;
    // The atom last asked for refers into the records' own tree, which a copy would not have.
    AMM_CONNECTION_RECORDS(const AMM_CONNECTION_RECORDS&) = delete;
    AMM_CONNECTION_RECORDS& operator=(const AMM_CONNECTION_RECORDS&) = delete;
    AMM_CONNECTION_RECORDS(AMM_CONNECTION_RECORDS&& other) noexcept;
    AMM_CONNECTION_RECORDS& operator=(AMM_CONNECTION_RECORDS&& other) noexcept;

    bool empty() const { return m_records.empty(); }
    std::size_t size() const { return m_records.size(); }
    void clear();

    /// Null when there is no record of the connection.
    AMM_ITERM_INFO* find(const KEY& key);
    /// A new record is the default one.
    ADDED find_or_add(const KEY& key);

    /// In the order of the atoms' names, and of the ports and bits of each atom.
    using VISIT = std::function<void(const std::string& atom_name, int port, int index, const AMM_ITERM_INFO&)>;
    void for_each(const VISIT& visit) const;

private:
    static constexpr std::uint32_t k_end_of_chain = UINT32_MAX;

    struct RECORD {
        AMM_ITERM_INFO info;
        int port;
        int index;
        std::uint32_t next; // the atom's record made before this one
    };

    using ATOMS = std::map<std::string, std::uint32_t, std::less<>>;
    ATOMS::value_type* find_atom(std::string_view atom_name);
    ATOMS::value_type& find_or_add_atom(std::string_view atom_name);
    AMM_ITERM_INFO* find_in_chain(std::uint32_t last, const KEY& key);

    // By atom name: the atom's last record.
    ATOMS m_atoms;
    std::deque<RECORD> m_records;
    // The connections of one atom are most often asked for one after the other. A node of the tree stays where it
    // is, also when the tree moves.
    ATOMS::value_type* m_last_atom = nullptr;
};
