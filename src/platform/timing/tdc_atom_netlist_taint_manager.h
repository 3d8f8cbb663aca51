#pragma once

#include <vector>

// Remembers which atoms changed since the timing netlist was built.
class TDC_ATOM_NETLIST_TAINT_MANAGER {
public:
    enum STATE { CLEAN = 0, ALL_TAINTED = 1, SOME_ATOMS_TAINTED = 2 };

    STATE get_state() const { return m_state; }
    bool reflects_atom_netlist_exactly() const { return m_state == CLEAN; }
    // The timing netlist can be mended in place only when the changed atoms are known.
    bool can_rebuild_incrementally(bool force_build_from_scratch) const
    {
        return !force_build_from_scratch && m_state == SOME_ATOMS_TAINTED;
    }
    // Each id once, in the order of its first change; empty unless the state is SOME_ATOMS_TAINTED.
    const std::vector<unsigned>& get_tainted_atom_ids() const { return m_tainted_ids; }

    void taint_atom(unsigned atom_id); // constant time
    void taint_whole_netlist() { reset(ALL_TAINTED); }
    void mark_clean() { reset(CLEAN); }

private:
    void reset(STATE state);

    STATE m_state = ALL_TAINTED;
    std::vector<unsigned> m_tainted_ids;
    std::vector<bool> m_is_tainted;
};

TDC_ATOM_NETLIST_TAINT_MANAGER* tdc_get_atom_netlist_taint_manager();
