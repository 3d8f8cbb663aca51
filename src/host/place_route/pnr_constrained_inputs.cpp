#include "host/place_route/pnr_constrained_inputs.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <ranges>

namespace {

// How far beyond the lowest id, past twice the count of entries, an atom's id may lie and still have a row in the table
// by atom id, as in the netlist's table of ids.
constexpr std::size_t k_id_table_slack = 1024;

} // namespace

void PNR_CONSTRAINED_INPUTS::add(const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> path)
{
    INTERNAL_ASSERT(m_elements.size() + path.size() < k_unkept && path.size() < k_unkept);
    add_entry(input, static_cast<std::uint32_t>(m_elements.size()), static_cast<std::uint32_t>(path.size()));
    m_elements.insert(m_elements.end(), path.begin(), path.end());
    ++m_kept_count;
}

void PNR_CONSTRAINED_INPUTS::add_unkept(const CDB_ATOM_ITERM* input)
{
    add_entry(input, 0, k_unkept);
}

void PNR_CONSTRAINED_INPUTS::add_entry(const CDB_ATOM_ITERM* input, std::uint32_t first, std::uint32_t size)
{
    INTERNAL_ASSERT(m_entries.size() < std::numeric_limits<std::uint32_t>::max());
    m_entries.push_back({input, input->get_my_node()->get_id(), first, size});
}

std::optional<std::size_t> PNR_CONSTRAINED_INPUTS::row_of(int atom_id) const
{
    const std::int64_t row = std::int64_t{atom_id} - m_lowest_id;
    if (row < 0 || row + 1 >= std::ssize(m_first_of_atom))
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

// Of the places of one atom's entries, in the order that they were added, the entry of each input that stays: its last
// with a path, or its last when none has one.
void PNR_CONSTRAINED_INPUTS::keep_one_of_each_input(PLACES::const_iterator first, PLACES::const_iterator last,
                                                    ENTRIES& kept) const
{
    for (auto place = first; place != last; ++place) {
        const ENTRY& entry = m_entries[*place];
        const auto is_same_input = [&](std::uint32_t other) { return m_entries[other].input == entry.input; };
        const bool is_replaced = std::any_of(place + 1, last, [&](std::uint32_t later) {
            return is_same_input(later) && (is_kept(m_entries[later]) || !is_kept(entry));
        });
        const bool has_earlier_path = !is_kept(entry) && std::any_of(first, place, [&](std::uint32_t earlier) {
            return is_same_input(earlier) && is_kept(m_entries[earlier]);
        });
        if (!is_replaced && !has_earlier_path)
            kept.push_back(entry);
    }
}

// The entries of each atom are counted by row, then placed in the order that they were added, and one of each input
// stays. The table has a row for each id from the lowest up to as far beyond it as the netlist's table of ids reaches
// for as many atoms as there are entries; the entries of atoms beyond follow, by id.
void PNR_CONSTRAINED_INPUTS::index()
{
    m_first_of_atom.assign(1, 0);
    m_far_first = 0;
    if (m_entries.empty())
        return;

    const auto [lowest, highest] = std::ranges::minmax(m_entries | std::views::transform(&ENTRY::atom_id));
    m_lowest_id = lowest;
    const auto id_span = static_cast<std::size_t>(std::int64_t{highest} - lowest + 1);
    const std::size_t rows = std::min(id_span, 2 * m_entries.size() + k_id_table_slack);
    m_first_of_atom.assign(rows + 1, 0);

    PLACES far;
    for (std::uint32_t place = 0; place < m_entries.size(); ++place) {
        if (const std::optional<std::size_t> row = row_of(m_entries[place].atom_id))
            ++m_first_of_atom[*row + 1];
        else
            far.push_back(place);
    }
    std::partial_sum(m_first_of_atom.begin(), m_first_of_atom.end(), m_first_of_atom.begin());
    PLACES placed(m_first_of_atom.back());
    PLACES next(m_first_of_atom.begin(), m_first_of_atom.end() - 1);
    for (std::uint32_t place = 0; place < m_entries.size(); ++place)
        if (const std::optional<std::size_t> row = row_of(m_entries[place].atom_id))
            placed[next[*row]++] = place;

    // The rows now count entries that another of the same input replaced; each is made to count those that stay.
    ENTRIES by_atom;
    by_atom.reserve(m_entries.size());
    std::uint32_t row_first = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint32_t row_last = m_first_of_atom[row + 1];
        m_first_of_atom[row] = static_cast<std::uint32_t>(by_atom.size());
        keep_one_of_each_input(placed.begin() + row_first, placed.begin() + row_last, by_atom);
        row_first = row_last;
    }
    m_first_of_atom[rows] = static_cast<std::uint32_t>(by_atom.size());

    m_far_first = by_atom.size();
    std::ranges::stable_sort(far, {}, [this](std::uint32_t place) { return m_entries[place].atom_id; });
    for (auto first = far.cbegin(); first != far.cend();) {
        const int id = m_entries[*first].atom_id;
        const auto last =
            std::find_if(first, far.cend(), [&](std::uint32_t place) { return m_entries[place].atom_id != id; });
        keep_one_of_each_input(first, last, by_atom);
        first = last;
    }
    m_entries = std::move(by_atom);
}

// An atom in the table has its row of entries; one of a far id is searched for among those sorted apart.
const PNR_CONSTRAINED_INPUTS::ENTRY* PNR_CONSTRAINED_INPUTS::find_entry(const CDB_ATOM_ITERM* input) const
{
    const int atom = input->get_my_node()->get_id();
    std::span<const ENTRY> entries;
    if (const std::optional<std::size_t> row = row_of(atom))
        entries =
            std::span(m_entries).subspan(m_first_of_atom[*row], m_first_of_atom[*row + 1] - m_first_of_atom[*row]);
    else
        entries = std::ranges::equal_range(std::span(m_entries).subspan(m_far_first), atom, {}, &ENTRY::atom_id);
    const auto entry = std::ranges::find(entries, input, &ENTRY::input);
    return entry == entries.end() ? nullptr : &*entry;
}

std::optional<std::span<const DEV_GLOBAL_ID>> PNR_CONSTRAINED_INPUTS::find(const CDB_ATOM_ITERM* input) const
{
    const ENTRY* entry = find_entry(input);
    if (!entry || !is_kept(*entry))
        return std::nullopt;
    return path_of(*entry);
}

PNR_CONSTRAINED_INPUTS::FOUND PNR_CONSTRAINED_INPUTS::look_up(const CDB_ATOM_ITERM* input) const
{
    const ENTRY* entry = find_entry(input);
    if (!entry)
        return {STATE::UNCONSTRAINED, {}};
    return is_kept(*entry) ? FOUND{STATE::KEPT, path_of(*entry)} : FOUND{STATE::UNKEPT, {}};
}
