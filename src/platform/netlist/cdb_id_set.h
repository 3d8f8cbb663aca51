// A set of the ids of atoms or of routing elements, for finding one that comes twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// Such ids are dense, so most are bits of a table that grows with the largest, which touches far less memory than a
// hash set of as many ids; an id beyond any netlist's or device's goes to a set.
class CDB_ID_SET {
public:
    // Whether the id is new.
    bool insert(std::uint32_t id)
    {
        if (id >= k_most_dense_ids)
            return m_sparse.insert(id).second;
        if (id >= m_dense.size())
            m_dense.resize(std::max<std::size_t>(id + 1, 2 * m_dense.size()));
        if (m_dense[id])
            return false;
        m_dense[id] = true;
        return true;
    }

private:
    static constexpr std::uint32_t k_most_dense_ids = 1U << 26; // a table of 8 MB at most

    std::vector<bool> m_dense;
    std::unordered_set<std::uint32_t> m_sparse;
};
