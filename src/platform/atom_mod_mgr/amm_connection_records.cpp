#include "platform/atom_mod_mgr/amm_connection_records.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// The table of slots grows when it would be more than this share full, so that a search soon meets an empty slot.
constexpr std::size_t k_fullness_numerator = 3;
constexpr std::size_t k_fullness_denominator = 4;
constexpr std::size_t k_smallest_table = 64;

std::size_t hash_of(std::string_view atom_name)
{
    return std::hash<std::string_view>{}(atom_name);
}

// Groups of at most this many names are put in order by insertion.
constexpr std::size_t k_fewest_partitioned = 16;

// The byte of the name at the depth, one above its value, or 0 past its end: a name that ends comes before every name
// that goes on, as std::string_view compares them, by their bytes taken as unsigned.
int key_at(std::string_view name, std::size_t depth)
{
    return depth < name.size() ? static_cast<unsigned char>(name[depth]) + 1 : 0;
}

int median_of(int a, int b, int c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Puts the items in the order of their names, all of which begin with the same `depth` bytes. The names of a
// netlist's atoms share long paths of hierarchy, which each comparison of two whole names reads again: this sort
// partitions the items three ways on the byte at the depth and takes the equal ones one byte deeper, so that it reads a
// shared byte once for each partition that it takes part in.
template <class ITEM, class NAME_OF>
void sort_from_depth(std::span<ITEM> items, std::size_t depth, const NAME_OF& name_of)
{
    while (items.size() > k_fewest_partitioned) {
        const int pivot =
            median_of(key_at(name_of(items.front()), depth), key_at(name_of(items[items.size() / 2]), depth),
                      key_at(name_of(items.back()), depth));
        std::size_t less = 0;
        std::size_t next = 0;
        std::size_t greater = items.size();
        while (next < greater) {
            const int key = key_at(name_of(items[next]), depth);
            if (key < pivot)
                std::swap(items[less++], items[next++]);
            else if (key > pivot)
                std::swap(items[next], items[--greater]);
            else
                ++next;
        }
        sort_from_depth(items.first(less), depth, name_of);
        sort_from_depth(items.subspan(greater), depth, name_of);
        if (pivot == 0)
            return; // the equal names have all ended: they are one name
        items = items.subspan(less, greater - less);
        ++depth;
    }
    for (std::size_t placed = 1; placed < items.size(); ++placed)
        for (std::size_t at = placed; at > 0 && name_of(items[at]).substr(depth) < name_of(items[at - 1]).substr(depth);
             --at)
            std::swap(items[at], items[at - 1]);
}

} // namespace

void AMM_CONNECTION_RECORDS::clear()
{
    m_name_text = {};
    m_atoms = {};
    m_slots = {};
    m_records = {};
    m_last_atom = k_no_atom;
}

std::size_t AMM_CONNECTION_RECORDS::find_slot(std::string_view atom_name, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    const auto holds_another = [&](std::uint32_t place) {
        const ATOM& atom = m_atoms[place];
        return atom.hash != hash || name_of(atom) != atom_name;
    };
    while (m_slots[slot] != k_empty_slot && holds_another(m_slots[slot]))
        slot = (slot + 1) & mask;
    return slot;
}

std::uint32_t AMM_CONNECTION_RECORDS::find_atom(std::string_view atom_name)
{
    if (is_last_atom(atom_name))
        return m_last_atom;
    if (m_atoms.empty())
        return k_no_atom;
    const std::uint32_t atom = m_slots[find_slot(atom_name, hash_of(atom_name))];
    if (atom != k_empty_slot)
        m_last_atom = atom;
    return atom == k_empty_slot ? k_no_atom : atom;
}

// A new atom goes at the end of the atoms, and its name at the end of the text.
std::uint32_t AMM_CONNECTION_RECORDS::find_or_add_atom(std::string_view atom_name)
{
    if (is_last_atom(atom_name))
        return m_last_atom;
    if ((m_atoms.size() + 1) * k_fullness_denominator > m_slots.size() * k_fullness_numerator)
        grow_slots();
    const std::size_t hash = hash_of(atom_name);
    const std::size_t slot = find_slot(atom_name, hash);
    if (m_slots[slot] == k_empty_slot) {
        INTERNAL_ASSERT(m_atoms.size() < k_empty_slot);
        m_slots[slot] = static_cast<std::uint32_t>(m_atoms.size());
        m_atoms.push_back({m_name_text.size(), static_cast<std::uint32_t>(atom_name.size()), k_end_of_chain, hash});
        m_name_text += atom_name;
    }
    m_last_atom = m_slots[slot];
    return m_last_atom;
}

AMM_ITERM_INFO* AMM_CONNECTION_RECORDS::find_in_chain(std::uint32_t last, const KEY& key)
{
    for (std::uint32_t place = last; place != k_end_of_chain; place = m_records[place].next)
        if (RECORD& record = m_records[place]; record.port == key.port && record.index == key.index)
            return &record.info;
    return nullptr;
}

AMM_ITERM_INFO* AMM_CONNECTION_RECORDS::find(const KEY& key)
{
    const std::uint32_t atom = find_atom(key.atom_name);
    return atom == k_no_atom ? nullptr : find_in_chain(m_atoms[atom].last, key);
}

AMM_CONNECTION_RECORDS::ADDED AMM_CONNECTION_RECORDS::find_or_add(const KEY& key)
{
    ATOM& atom = m_atoms[find_or_add_atom(key.atom_name)];
    if (AMM_ITERM_INFO* known = find_in_chain(atom.last, key))
        return {*known, false};
    INTERNAL_ASSERT(m_records.size() < k_end_of_chain);
    RECORD& record = m_records.emplace_back(AMM_ITERM_INFO{}, key.port, key.index, atom.last);
    atom.last = static_cast<std::uint32_t>(m_records.size() - 1);
    return {record.info, true};
}

// The names differ, so each atom takes the first empty slot from its hash on, with no name read.
void AMM_CONNECTION_RECORDS::grow_slots()
{
    m_slots.assign(std::max(k_smallest_table, m_slots.size() * 2), k_empty_slot);
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t atom = 0; atom < m_atoms.size(); ++atom) {
        std::size_t slot = m_atoms[atom].hash & mask;
        while (m_slots[slot] != k_empty_slot)
            slot = (slot + 1) & mask;
        m_slots[slot] = atom;
    }
}

void AMM_CONNECTION_RECORDS::for_each(const VISIT& visit) const
{
    std::vector<const ATOM*> by_name;
    by_name.reserve(m_atoms.size());
    for (const ATOM& atom : m_atoms)
        by_name.push_back(&atom);
    sort_from_depth(std::span(by_name), 0, [this](const ATOM* atom) { return name_of(*atom); });

    std::vector<const RECORD*> of_atom;
    for (const ATOM* atom : by_name) {
        const std::string_view name = name_of(*atom);
        of_atom.clear();
        for (std::uint32_t place = atom->last; place != k_end_of_chain; place = m_records[place].next)
            of_atom.push_back(&m_records[place]);
        std::ranges::sort(of_atom, [](const RECORD* left, const RECORD* right) {
            return std::tie(left->port, left->index) < std::tie(right->port, right->index);
        });
        for (const RECORD* record : of_atom)
            visit(name, record->port, record->index, record->info);
    }
}
