#include "platform/netlist/cdb_atom_map.h"

#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>

namespace {

bool by_id(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    return a->get_id() < b->get_id();
}

} // namespace

CDB_ATOM_INDEX::CDB_ATOM_INDEX(const CDB_ATOM_NETLIST& netlist)
{
    m_atoms.assign(netlist.begin(), netlist.end());
    // Atoms are mostly listed in the order of their ids already; a merged netlist may not be.
    if (!std::ranges::is_sorted(m_atoms, by_id))
        std::ranges::stable_sort(m_atoms, by_id);
    keep_last_of_each_id();

    // The table starts at the middle id and grows both ways from it, so that an id far below the others cannot make
    // the rest of them look far.
    m_number.reserve(m_atoms.size());
    if (m_atoms.empty())
        return;
    const std::size_t middle = m_atoms.size() / 2;
    m_number[m_atoms[middle]->get_id()] = static_cast<int>(middle);
    for (std::size_t number = 0; number < m_atoms.size(); ++number)
        m_number[m_atoms[number]->get_id()] = static_cast<int>(number);
}

// Two listed atoms share an id only until the netlist renumbers one of them, as after joining another netlist.
void CDB_ATOM_INDEX::keep_last_of_each_id()
{
    std::size_t kept = 0;
    for (std::size_t at = 0; at < m_atoms.size(); ++at) {
        const bool shares_id_with_next = at + 1 < m_atoms.size() && m_atoms[at]->get_id() == m_atoms[at + 1]->get_id();
        if (!shares_id_with_next)
            m_atoms[kept++] = m_atoms[at];
    }
    m_atoms.resize(kept);
}
