// A set of the ids of atoms or of routing elements, for finding one that comes twice.
#pragma once

#include "platform/base/zeroed_allocator.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// Such ids are dense, so most are bits of a table, which touches far less memory than a hash set of as many ids; an id
// beyond any netlist's or device's goes to a set. The table is kept in words of its own, which a look reads and sets
// with a few instructions where the bits of a vector of truth values take a proxy each. It has room for every dense id
// from the first, zeroed by the kernel, so that only the pages of the words set are touched: the routing of a small
// design on a large part has a few thousand global ids spread over millions, and a table that grew to the largest was
// cleared and copied up to it.
class CDB_ID_SET {
public:
    // Whether the id is new.
    bool insert(std::uint32_t id)
    {
        if (id >= k_most_dense_ids)
            return m_sparse.insert(id).second;
        if (m_dense.empty())
            m_dense.resize(k_dense_words);
        const std::size_t word = id / k_word_bits;
        const std::uint64_t bit = std::uint64_t{1} << (id % k_word_bits);
        const bool is_new = (m_dense[word] & bit) == 0;
        m_dense[word] |= bit;
        return is_new;
    }

private:
    static constexpr std::uint32_t k_most_dense_ids = 1U << 26; // a table of 8 MB, mapped but for the pages written
    static constexpr std::uint32_t k_word_bits = 64;
    static constexpr std::size_t k_dense_words = k_most_dense_ids / k_word_bits;

    std::vector<std::uint64_t, GEN_ZEROED_ALLOCATOR<std::uint64_t>> m_dense;
    std::unordered_set<std::uint32_t> m_sparse;
};
