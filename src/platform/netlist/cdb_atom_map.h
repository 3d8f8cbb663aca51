// Values by atom id for the tools' own tables, and the atoms of a netlist numbered from zero in the order of their ids.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_id_table.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

class CDB_ATOM_NETLIST;

// A table by atom id whose size depends only on how many ids it holds. The ids of a netlist start wherever the
// revision's earlier compiles left off, so the table starts at the lowest id that it holds; an id far from the others,
// as a damaged database or an atom of another netlist may bring, is hashed rather than growing the table.
template <class VALUE>
class CDB_ATOM_MAP {
public:
    CDB_ATOM_MAP() : CDB_ATOM_MAP(VALUE{}) {}
    /// `empty` is the value of every id that was given none.
    explicit CDB_ATOM_MAP(VALUE empty) : m_table(empty), m_empty(empty) {}

    /// Makes room for about `ids` ids at once, and lets the table reach as far as that many need.
    void reserve(std::size_t ids)
    {
        m_expected = std::max(m_expected, ids);
        m_table.reserve(ids);
    }

    /// The id's value, or the empty one.
    VALUE at(int id) const
    {
        const VALUE* value = find(id);
        return value ? *value : m_empty;
    }
    /// The id's value, which may be the empty one; null when the id was never given one.
    const VALUE* find(int id) const
    {
        if (!m_far.empty())
            if (const auto far = m_far.find(id); far != m_far.end())
                return &far->second;
        return m_table.find(id);
    }
    /// The id's value, made room for with the empty value. Making room for another id may move the values, as a
    /// vector's growth does: the reference holds until the next call of this for an id that the map does not hold yet,
    /// so a caller that keeps it, or a pointer into the value, across such a call must copy it first.
    VALUE& operator[](int id)
    {
        if (!m_far.empty())
            if (const auto far = m_far.find(id); far != m_far.end())
                return far->second;
        ++m_made_room;
        if (VALUE* slot = m_table.make_room(id, std::max(m_expected, m_made_room)))
            return *slot;
        return hash(id);
    }

    void clear()
    {
        m_table.clear();
        m_far.clear();
        m_made_room = 0;
    }

private:
    // Out of line, so that the common path, which fills a table atom by atom, keeps no registers for it.
    [[gnu::noinline]] VALUE& hash(int id) { return m_far.emplace(id, m_empty).first->second; }

    CDB_ID_TABLE<VALUE> m_table;
    std::unordered_map<int, VALUE> m_far; // ids too far from the table's
    VALUE m_empty;
    std::size_t m_expected = 0;  // the ids that the owner means to add
    std::size_t m_made_room = 0; // the calls that made room, which bound the ids held
};

// The atoms of a netlist numbered 0, 1, ... in the order of their ids, for tables that a tool keeps by atom and walks
// in that order. A number depends on the atoms listed and not on how far their ids lie from zero or from each other.
class CDB_ATOM_INDEX {
public:
    static constexpr int k_none = -1;

    CDB_ATOM_INDEX() = default;
    /// Of two listed atoms that share an id, the one listed last is numbered.
    explicit CDB_ATOM_INDEX(const CDB_ATOM_NETLIST& netlist);

    int size() const { return static_cast<int>(m_atoms.size()); }
    /// The number of the atom that has the id, or k_none when the netlist lists none.
    int of(int id) const { return m_number.at(id); }
    /// Inline, as the engine asks it for every load of every net.
    int of(const CDB_ATOM_NODE* atom) const
    {
        const int number = of(atom->get_id());
        return number != k_none && m_atoms[static_cast<std::size_t>(number)] == atom ? number : k_none;
    }
    /// The atom that has the number.
    const CDB_ATOM_NODE* atom(int number) const { return m_atoms[static_cast<std::size_t>(number)]; }
    const std::vector<const CDB_ATOM_NODE*>& atoms() const { return m_atoms; }

private:
    void keep_last_of_each_id();

    std::vector<const CDB_ATOM_NODE*> m_atoms; // by number
    CDB_ATOM_MAP<int> m_number{k_none};        // by atom id
};
