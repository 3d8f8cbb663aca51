// Whether atoms are registers of the core, each register's answer found once while the reports ask it.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_netlist_changes.h"

#include <cstdint>
#include <vector>

class CDB_ATOM_NETLIST;

// A register's answer is its mode, a search of its parameters, and the reports ask it of every register in several of
// their passes. While a memo stands, the answer of each register of its netlist is kept from the first pass that asks
// it; an edit of any netlist forgets them all. Nothing may change a register's mode while a memo stands. Memos nest:
// the innermost answers.
class CUT_CORE_REGISTER_MEMO {
public:
    // For the netlist that is current.
    CUT_CORE_REGISTER_MEMO();
    // For the netlist that the passes walk, which need not be the current one.
    explicit CUT_CORE_REGISTER_MEMO(const CDB_ATOM_NETLIST* netlist);
    ~CUT_CORE_REGISTER_MEMO();
    CUT_CORE_REGISTER_MEMO(const CUT_CORE_REGISTER_MEMO&) = delete;
    CUT_CORE_REGISTER_MEMO& operator=(const CUT_CORE_REGISTER_MEMO&) = delete;

    // The atom's CDB_ATOM_NODE::is_core_ff, from the standing memo if there is one. Inline, as the reports ask it of
    // every atom in several passes.
    static bool is_core_ff(const CDB_ATOM_NODE* atom)
    {
        // Only a register's answer needs its mode.
        if (atom->is_lcell_ff())
            return true;
        if (!atom->is_ff())
            return false;
        return s_memo ? s_memo->answer(atom) : atom->is_core_ff();
    }

private:
    // The answer shares a word with the atom's address, whose lowest bit is always clear.
    static constexpr std::uintptr_t k_is_core_ff = 1;

    bool answer(const CDB_ATOM_NODE* atom) const
    {
        const auto place = static_cast<std::size_t>(atom->get_id() - m_first_id);
        if (cdb_netlist_change_count() == m_netlist_changes && place < m_answers.size())
            if (const std::uintptr_t known = m_answers[place];
                (known & ~k_is_core_ff) == reinterpret_cast<std::uintptr_t>(atom))
                return (known & k_is_core_ff) != 0;
        return s_memo->learn(atom);
    }
    bool learn(const CDB_ATOM_NODE* atom);
    void make_room();

    inline static CUT_CORE_REGISTER_MEMO* s_memo = nullptr;

    const CDB_ATOM_NETLIST* m_netlist;
    // By id from the netlist's lowest: the atom whose answer it is, with the answer in its lowest bit, or 0. An atom of
    // another netlist may have the same id, so the answer is kept with the atom that it is for.
    std::vector<std::uintptr_t> m_answers;
    int m_first_id = 0;
    bool m_has_room = false;
    std::uint64_t m_netlist_changes;
    CUT_CORE_REGISTER_MEMO* m_outer;
};

inline bool cut_is_core_ff(const CDB_ATOM_NODE* atom)
{
    return CUT_CORE_REGISTER_MEMO::is_core_ff(atom);
}
