// A set of the ids of atoms or of routing elements, for finding one that comes twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

// Such ids are dense, so most are bits of a table, which touches far less memory than a hash set of as many ids; an id
// beyond any netlist's or device's goes to a set. The table is kept in words of its own, which a look reads and sets
// with a few instructions where the bits of a vector of truth values take a proxy each. It has room for every dense id
// from the first, zeroed, so that only the pages of the words set are touched: the routing of a small design on a large
// part has a few thousand global ids spread over millions, and a table that grew to the largest was cleared and copied
// up to it.
//
// A fit reads and checks some thirty netlists and routings, several at once on threads of their own: a table mapped
// and unmapped for each held up every thread that took the kernel's memory map at the time. So the tables are kept
// across sets, and a set gives its table back with only the pages that it wrote cleared.
class CDB_ID_SET {
public:
    CDB_ID_SET() = default;
    CDB_ID_SET(CDB_ID_SET&& other) noexcept;
    CDB_ID_SET& operator=(CDB_ID_SET&& other) noexcept;
    ~CDB_ID_SET();

    // Whether the id is new.
    bool insert(std::uint32_t id)
    {
        if (id >= k_most_dense_ids)
            return m_sparse.insert(id).second;
        if (m_dense == nullptr)
            m_dense = take_table();
        const std::size_t word = id / k_word_bits;
        const std::size_t page = word / k_page_words;
        m_pages_written[page / k_word_bits] |= std::uint64_t{1} << (page % k_word_bits);
        const std::uint64_t bit = std::uint64_t{1} << (id % k_word_bits);
        const bool is_new = (m_dense[word] & bit) == 0;
        m_dense[word] |= bit;
        return is_new;
    }
    // Whether some id is in both sets, as a check that split its ids among sets asks of them.
    bool shares_any_with(const CDB_ID_SET& other) const;

    static constexpr std::uint32_t k_most_dense_ids = 1U << 26; // a table of 8 MB, mapped but for the pages written
    static constexpr std::uint32_t k_word_bits = 64;
    static constexpr std::size_t k_dense_words = k_most_dense_ids / k_word_bits;
    static constexpr std::size_t k_page_words = 4096 / sizeof(std::uint64_t); // of the kernel's small pages
    static constexpr std::size_t k_pages = k_dense_words / k_page_words;

private:
    static std::uint64_t* take_table();
    void give_back_table() noexcept;
    bool clear_table() noexcept;

    std::uint64_t* m_dense = nullptr;
    std::array<std::uint64_t, k_pages / k_word_bits> m_pages_written{}; // a bit for each page of the table
    std::unordered_set<std::uint32_t> m_sparse;
};
