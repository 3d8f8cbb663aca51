/*
 * Maintains the chain of standing memos and the table behind their answers. A new memo stands in
 * front of the one before and puts it back when destroyed, so memos must end in the reverse order
 * of their making. Questions that the inline lookup can't answer come to learn(), which rebuilds
 * the table if the change count has moved, then asks the atom itself.
 */
#include "platform/toolbox/cut_core_registers.h"

#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>
#include <utility>

static_assert(alignof(CDB_ATOM_NODE) > 1, "an atom's address leaves its lowest bit for the answer");

CUT_CORE_REGISTER_MEMO::CUT_CORE_REGISTER_MEMO() : CUT_CORE_REGISTER_MEMO(CDB_ATOM_NODE::get_netlist()) {}

CUT_CORE_REGISTER_MEMO::CUT_CORE_REGISTER_MEMO(const CDB_ATOM_NETLIST* netlist)
    : m_netlist(netlist), m_netlist_changes(cdb_netlist_change_count()), m_outer(std::exchange(s_memo, this))
{}

CUT_CORE_REGISTER_MEMO::~CUT_CORE_REGISTER_MEMO()
{
    s_memo = m_outer;
}

// The table spans the ids of the netlist's atoms, which start wherever the revision's earlier compiles left off.
void CUT_CORE_REGISTER_MEMO::make_room()
{
    m_has_room = true;
    m_answers.clear();
    if (!m_netlist || m_netlist->size() == 0)
        return;
    // Ids 500 to 509 with a bound of 510 give ten places, id 503 taking place 3.
    m_first_id = m_netlist->get_id_bound();
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        m_first_id = std::min(m_first_id, atom->get_id());
    m_answers.assign(static_cast<std::size_t>(m_netlist->get_id_bound() - m_first_id), 0);
}

bool CUT_CORE_REGISTER_MEMO::learn(const CDB_ATOM_NODE* atom)
{
    if (const std::uint64_t changes = cdb_netlist_change_count(); changes != m_netlist_changes || !m_has_room) {
        m_netlist_changes = changes;
        make_room();
    }
    const bool is_core_ff = atom->is_core_ff();
    // An id below the first wraps to a huge unsigned place, so one test turns away both sides;
    // such an atom is answered but not kept.
    if (const auto place = static_cast<std::size_t>(atom->get_id() - m_first_id); place < m_answers.size())
        m_answers[place] = reinterpret_cast<std::uintptr_t>(atom) | (is_core_ff ? k_is_core_ff : 0);
    return is_core_ff;
}
