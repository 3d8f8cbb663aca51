#include "platform/timing/tdc_atom_netlist_taint_manager.h"

void TDC_ATOM_NETLIST_TAINT_MANAGER::taint_atom(unsigned atom_id)
{
    if (m_state == ALL_TAINTED)
        return;
    m_state = SOME_ATOMS_TAINTED;
    if (atom_id >= m_is_tainted.size())
        m_is_tainted.resize(2 * (static_cast<std::size_t>(atom_id) + 1));
    if (!m_is_tainted[atom_id]) {
        m_is_tainted[atom_id] = true;
        m_tainted_ids.push_back(atom_id);
    }
}

void TDC_ATOM_NETLIST_TAINT_MANAGER::reset(STATE state)
{
    for (const unsigned atom_id : m_tainted_ids)
        m_is_tainted[atom_id] = false;
    m_tainted_ids.clear();
    m_state = state;
}

TDC_ATOM_NETLIST_TAINT_MANAGER* tdc_get_atom_netlist_taint_manager()
{
    static TDC_ATOM_NETLIST_TAINT_MANAGER s_manager;
    return &s_manager;
}
