// The ids that the names of one action point take in another, as a merge of the one into the other answers them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

using HDB_NAME_ID = std::uint32_t;

/// The ids of an action point's names count up from one, and a merge of a whole tree maps nearly every one of them, so
/// the map is a table by the merged name's id rather than a node for each name.
class HDB_NAME_ID_MAP {
public:
    /// Null where the id has none.
    const HDB_NAME_ID* find(HDB_NAME_ID from) const
    {
        return from < m_to.size() && m_to[from] != k_unmapped ? &m_to[from] : nullptr;
    }

    /// False, and nothing changes, where the id has one already.
    bool add(HDB_NAME_ID from, HDB_NAME_ID to)
    {
        // Ids mostly come in rising order: the table takes the room that reserve() made at once rather than an entry
        // at a time.
        if (from >= m_to.size())
            m_to.resize(std::max(static_cast<std::size_t>(from) + 1, m_to.capacity()), k_unmapped);
        if (m_to[from] != k_unmapped)
            return false;
        m_to[from] = to;
        ++m_size;
        return true;
    }

    /// Room for every id below the bound.
    void reserve(HDB_NAME_ID bound) { m_to.reserve(bound); }

    /// No id has one any more; the room stays.
    void clear()
    {
        m_to.clear();
        m_size = 0;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    static constexpr HDB_NAME_ID k_unmapped = UINT32_MAX; // no name's id: they are counted in 32 bits from one
    std::vector<HDB_NAME_ID> m_to;                        // by the id that is mapped
    std::size_t m_size = 0;
};
