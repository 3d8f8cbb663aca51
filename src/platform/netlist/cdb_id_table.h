// A table of values by atom id, for the netlist's look-up of its atoms and the database writer's of their positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The ids of a netlist mostly run without gaps from its lowest, which need not be zero: a recompile numbers its atoms
// above those that the revision's earlier compiles stored. So the table starts at the lowest id that it holds, and
// reaches a little beyond twice the count of ids indexed: a few gaps cost nothing, while an id far from the others,
// as a damaged database or an atom from elsewhere may bring, is refused, for the caller to hash, and cannot grow the
// table beyond the entries of the atoms that it has.
template <class VALUE>
class CDB_ID_TABLE {
public:
    /// `empty` fills the slots of ids that have no value.
    explicit CDB_ID_TABLE(VALUE empty = VALUE{}) : m_empty(empty) {}

    /// The value of the id, or the empty one when the table has none.
    VALUE at(int id) const
    {
        const VALUE* slot = find(id);
        return slot ? *slot : m_empty;
    }
    /// The id's slot, which may hold the empty value; null when the id lies outside the table.
    VALUE* find(int id) { return const_cast<VALUE*>(std::as_const(*this).find(id)); }
    const VALUE* find(int id) const
    {
        const std::int64_t offset = id - m_lowest;
        return offset >= 0 && offset < std::ssize(m_slots) ? &m_slots[offset] : nullptr;
    }

    /// The id's slot, made room for when it lies near enough to the ids of the `count` values indexed so far, hashed
    /// or not; null when it lies too far from them.
    VALUE* make_room(int id, std::size_t count)
    {
        // Ids mostly come in order, each the one after the last, which takes one more slot inline, or have a slot.
        const std::int64_t offset = id - m_lowest;
        const auto size = std::ssize(m_slots);
        if (offset >= 0 && offset < size)
            return &m_slots[static_cast<std::size_t>(offset)];
        if (offset == size && size != 0 && static_cast<std::size_t>(size) < reach_of(count))
            return &m_slots.emplace_back(m_empty);
        return make_room_elsewhere(id, count);
    }

    void reserve(std::size_t ids) { m_slots.reserve(ids); }
    void clear() { m_slots.clear(); }

private:
    // How far beyond twice the count of ids indexed the table may reach.
    static constexpr std::size_t k_slack = 1024;

    std::size_t reach_of(std::size_t count) const { return std::max(m_slots.size(), 2 * count + k_slack); }

    // Out of line, so that the common path keeps no registers for it: the first id, an id below the table or beyond
    // the next, and one too far from the others.
    [[gnu::noinline]] VALUE* make_room_elsewhere(int id, std::size_t count)
    {
        if (m_slots.empty())
            m_lowest = id;
        const auto reach = static_cast<std::int64_t>(reach_of(count));
        const std::int64_t offset = id - m_lowest;
        if (offset >= reach)
            return nullptr;
        if (offset < 0 && !extend_down(-offset, reach))
            return nullptr;
        if (VALUE* slot = find(id))
            return slot;
        if (offset == std::ssize(m_slots))
            return &m_slots.emplace_back(m_empty);
        m_slots.resize(static_cast<std::size_t>(offset) + 1, m_empty);
        return &m_slots.back();
    }

    // Lowers the table's start by at least `needed` ids within its reach. An id below the start comes mostly with
    // others below it, as when the atoms of another netlist join, so the table grows downwards by half its size at
    // least, as far as the reach and id zero allow, and a run of such ids costs time in proportion to the table.
    bool extend_down(std::int64_t needed, std::int64_t reach)
    {
        const auto size = std::ssize(m_slots);
        if (size + needed > reach)
            return false;
        std::int64_t added = std::min(std::max(needed, size / 2), reach - size);
        if (m_lowest - needed >= 0)
            added = std::min(added, m_lowest);
        m_slots.insert(m_slots.begin(), static_cast<std::size_t>(added), m_empty);
        m_lowest -= added;
        return true;
    }

    VALUE m_empty;
    std::int64_t m_lowest = 0;
    std::vector<VALUE> m_slots;
};
