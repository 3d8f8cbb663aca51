#include "platform/atom_mod_mgr/amm_connection_records.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

AMM_CONNECTION_RECORDS::AMM_CONNECTION_RECORDS(AMM_CONNECTION_RECORDS&& other) noexcept
    : m_atoms(std::move(other.m_atoms)), m_records(std::move(other.m_records)),
      m_last_atom(std::exchange(other.m_last_atom, nullptr))
{}

AMM_CONNECTION_RECORDS& AMM_CONNECTION_RECORDS::operator=(AMM_CONNECTION_RECORDS&& other) noexcept
{
    m_atoms = std::move(other.m_atoms);
    m_records = std::move(other.m_records);
    m_last_atom = std::exchange(other.m_last_atom, nullptr);
    return *this;
}

void AMM_CONNECTION_RECORDS::clear()
{
    m_atoms = {};
    m_records = {};
    m_last_atom = nullptr;
}

AMM_CONNECTION_RECORDS::ATOMS::value_type* AMM_CONNECTION_RECORDS::find_atom(std::string_view atom_name)
{
    if (m_last_atom && m_last_atom->first == atom_name)
        return m_last_atom;
    const auto atom = m_atoms.find(atom_name);
    if (atom == m_atoms.end())
        return nullptr;
    m_last_atom = &*atom;
    return m_last_atom;
}

AMM_CONNECTION_RECORDS::ATOMS::value_type& AMM_CONNECTION_RECORDS::find_or_add_atom(std::string_view atom_name)
{
    if (m_last_atom && m_last_atom->first == atom_name)
        return *m_last_atom;
    // Records are read in the order of their names, so the atom is most often the last one, or comes after it.
    auto atom = m_atoms.end();
    if (m_atoms.empty() || std::prev(m_atoms.end())->first < atom_name)
        atom = m_atoms.emplace_hint(m_atoms.end(), atom_name, k_end_of_chain);
    else if (std::prev(m_atoms.end())->first == atom_name)
        atom = std::prev(m_atoms.end());
    else if (atom = m_atoms.lower_bound(atom_name); atom == m_atoms.end() || atom->first != atom_name)
        atom = m_atoms.emplace_hint(atom, atom_name, k_end_of_chain);
    m_last_atom = &*atom;
    return *m_last_atom;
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
    const ATOMS::value_type* atom = find_atom(key.atom_name);
    return atom ? find_in_chain(atom->second, key) : nullptr;
}

AMM_CONNECTION_RECORDS::ADDED AMM_CONNECTION_RECORDS::find_or_add(const KEY& key)
{
    auto& [name, last] = find_or_add_atom(key.atom_name);
    if (AMM_ITERM_INFO* known = find_in_chain(last, key))
        return {*known, false};
    INTERNAL_ASSERT(m_records.size() < k_end_of_chain);
    RECORD& record = m_records.emplace_back(AMM_ITERM_INFO{}, key.port, key.index, last);
    last = static_cast<std::uint32_t>(m_records.size() - 1);
    return {record.info, true};
}

void AMM_CONNECTION_RECORDS::for_each(const VISIT& visit) const
{
    std::vector<const RECORD*> of_atom;
    for (const auto& [name, last] : m_atoms) {
        of_atom.clear();
        for (std::uint32_t place = last; place != k_end_of_chain; place = m_records[place].next)
            of_atom.push_back(&m_records[place]);
        std::ranges::sort(of_atom, [](const RECORD* left, const RECORD* right) {
            return std::tie(left->port, left->index) < std::tie(right->port, right->index);
        });
        for (const RECORD* record : of_atom)
            visit(name, record->port, record->index, record->info);
    }
}
