#include "platform/atom_mod_mgr/amm_connection_records.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <tuple>
#include <vector>

void AMM_CONNECTION_RECORDS::clear()
{
    m_atoms = {};
    m_records = {};
}

AMM_ITERM_INFO* AMM_CONNECTION_RECORDS::find(const KEY& key)
{
    const auto atom = m_atoms.find(key.atom_name);
    if (atom == m_atoms.end())
        return nullptr;
    for (std::uint32_t place = atom->second; place != k_end_of_chain; place = m_records[place].next)
        if (RECORD& record = m_records[place]; record.port == key.port && record.index == key.index)
            return &record.info;
    return nullptr;
}

AMM_CONNECTION_RECORDS::ADDED AMM_CONNECTION_RECORDS::find_or_add(const KEY& key)
{
    // Records are read in the order of their names, so the atom is most often the last one, or comes after it.
    auto atom = m_atoms.end();
    if (m_atoms.empty() || std::prev(m_atoms.end())->first < key.atom_name)
        atom = m_atoms.emplace_hint(m_atoms.end(), key.atom_name, k_end_of_chain);
    else if (std::prev(m_atoms.end())->first == key.atom_name)
        atom = std::prev(m_atoms.end());
    else if (atom = m_atoms.lower_bound(key.atom_name); atom == m_atoms.end() || atom->first != key.atom_name)
        atom = m_atoms.emplace_hint(atom, key.atom_name, k_end_of_chain);

    for (std::uint32_t place = atom->second; place != k_end_of_chain; place = m_records[place].next)
        if (RECORD& record = m_records[place]; record.port == key.port && record.index == key.index)
            return {record.info, false};
    INTERNAL_ASSERT(m_records.size() < k_end_of_chain);
    RECORD& record = m_records.emplace_back(AMM_ITERM_INFO{}, key.port, key.index, atom->second);
    atom->second = static_cast<std::uint32_t>(m_records.size() - 1);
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
