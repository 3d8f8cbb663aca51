// Questions about clock buffers and the clock selects in front of them.
#pragma once

#include "platform/netlist/cdb_types.h"

class CUT_CLKBUF_UTIL {
public:
    static CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type(const CDB_ATOM_NODE* atom);
    // The clock network that the output's signal is given in the core: the clock type set on the first clock buffer
    // that it feeds which has one. CDB_CLKBUF_AUTO when none does.
    static CDB_CLKBUF_CLOCK_TYPE_ENUM get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* output);
    // The atom that selects the buffer's clock: the buffer itself when it has several clocks or a select signal, or
    // else a clock-select atom that drives it. Null when there is none, and for any other atom.
    static const CDB_ATOM_NODE* find_clkselect_atom(const CDB_ATOM_NODE* atom);
    static bool does_clkbuf_use_clkselect(const CDB_ATOM_NODE* atom) { return find_clkselect_atom(atom) != nullptr; }
    // A clock buffer that passes one clock on.
    static bool is_pure_clkbuf(const CDB_ATOM_NODE* atom);
    static constexpr int get_max_num_inclks() { return 4; }
    static constexpr int get_max_num_clkselects() { return 2; }

    // A clock buffer that does nothing but close the feedback loop of the PLL that drives it.
    static bool is_pll_clock_feedback_clkbuf(const CDB_ATOM_NODE* atom);
    // The input is the feedback clock of a fractional PLL, and the atom is a clock buffer that drives it.
    static bool is_fpll_clock_feedback_path(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input);
};
