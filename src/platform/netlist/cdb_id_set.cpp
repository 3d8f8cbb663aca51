#include "platform/netlist/cdb_id_set.h"

#include "platform/base/zeroed_allocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t k_table_bytes = CDB_ID_SET::k_dense_words * sizeof(std::uint64_t);
constexpr std::size_t k_page_bytes = CDB_ID_SET::k_page_words * sizeof(std::uint64_t);
// A table given back with more pages written than these is handed back to the kernel, which clears a page only when it
// is written again, so that a table kept between sets holds a megabyte at most; fewer pages are cleared here, where
// no other thread waits.
constexpr std::size_t k_most_pages_cleared_here = (std::size_t{1} << 20) / k_page_bytes;

// The tables that no set holds, each zeroed. They last as long as the process; as many are made as sets are ever
// alive at once.
class CDB_ID_TABLES {
public:
    std::uint64_t* take()
    {
        {
            const std::scoped_lock lock(m_mutex);
            if (!m_free.empty()) {
                std::uint64_t* table = m_free.back();
                m_free.pop_back();
                return table;
            }
        }
        return static_cast<std::uint64_t*>(gen_map_zeroed_small_pages(k_table_bytes));
    }

    void give_back(std::uint64_t* table) noexcept
    {
        const std::scoped_lock lock(m_mutex);
        try {
            m_free.push_back(table);
        } catch (...) {
            gen_unmap_zeroed_pages(table, k_table_bytes);
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::uint64_t*> m_free;
};

// Never destroyed, so that a set that ends as the process does still finds it.
CDB_ID_TABLES& id_tables()
{
    static auto* const tables = new CDB_ID_TABLES();
    return *tables;
}

} // namespace

CDB_ID_SET::CDB_ID_SET(CDB_ID_SET&& other) noexcept
    : m_dense(std::exchange(other.m_dense, nullptr)), m_pages_written(std::exchange(other.m_pages_written, {})),
      m_sparse(std::move(other.m_sparse))
{}

CDB_ID_SET& CDB_ID_SET::operator=(CDB_ID_SET&& other) noexcept
{
    if (this != &other) {
        give_back_table();
        m_dense = std::exchange(other.m_dense, nullptr);
        m_pages_written = std::exchange(other.m_pages_written, {});
        m_sparse = std::move(other.m_sparse);
    }
    return *this;
}

CDB_ID_SET::~CDB_ID_SET()
{
    give_back_table();
}

// Only the pages that both wrote can hold an id of both.
bool CDB_ID_SET::shares_any_with(const CDB_ID_SET& other) const
{
    if (m_dense != nullptr && other.m_dense != nullptr)
        for (std::size_t group = 0; group < m_pages_written.size(); ++group)
            for (std::uint64_t bits = m_pages_written[group] & other.m_pages_written[group]; bits != 0;
                 bits &= bits - 1) {
                const std::size_t page = group * k_word_bits + static_cast<std::size_t>(std::countr_zero(bits));
                for (std::size_t word = page * k_page_words; word < (page + 1) * k_page_words; ++word)
                    if ((m_dense[word] & other.m_dense[word]) != 0)
                        return true;
            }
    const bool is_smaller = m_sparse.size() <= other.m_sparse.size();
    const std::unordered_set<std::uint32_t>& fewer = is_smaller ? m_sparse : other.m_sparse;
    const std::unordered_set<std::uint32_t>& more = is_smaller ? other.m_sparse : m_sparse;
    return std::ranges::any_of(fewer, [&more](std::uint32_t id) { return more.contains(id); });
}

std::uint64_t* CDB_ID_SET::take_table()
{
    return id_tables().take();
}

// The table goes back zeroed, or to the kernel if it cannot be.
void CDB_ID_SET::give_back_table() noexcept
{
    if (m_dense == nullptr)
        return;
    if (clear_table())
        id_tables().give_back(m_dense);
    else
        gen_unmap_zeroed_pages(m_dense, k_table_bytes);
    m_dense = nullptr;
    m_pages_written = {};
}

// Clears each page written, or hands them all back to the kernel when they are many. Whether the table is zeroed.
bool CDB_ID_SET::clear_table() noexcept
{
    std::size_t pages = 0;
    for (const std::uint64_t bits : m_pages_written)
        pages += static_cast<std::size_t>(std::popcount(bits));
    if (pages > k_most_pages_cleared_here)
        return madvise(m_dense, k_table_bytes, MADV_DONTNEED) == 0;
    for (std::size_t group = 0; group < m_pages_written.size(); ++group)
        for (std::uint64_t bits = m_pages_written[group]; bits != 0; bits &= bits - 1) {
            const std::size_t page = group * k_word_bits + static_cast<std::size_t>(std::countr_zero(bits));
            std::memset(m_dense + page * k_page_words, 0, k_page_bytes);
        }
    return true;
}
