/*
 * Classifies clock buffers by what drives them and what they drive. A buffer counts as selecting a
 * clock either through its own inputs or through a clock-select atom in front of it, and the pure
 * buffers are the rest. The feedback queries look at the loads instead.
 */
#include "platform/toolbox/cut_clkbuf_util.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

bool is_feedback_input(const CDB_ATOM_ITERM* input)
{
    return input->is_used_as(DB_PLL_FEED_IN) || input->is_used_as(DB_FEEDBACK_CLOCK) ||
           input->is_used_as(DB_FPLL_FEEDBACK_IN);
}

bool selects_among_clocks(const CDB_ATOM_ITERM* input)
{
    // Clock input 0 is the one that a plain buffer has too, so only inputs from index 1 on show a
    // choice. Inputs without a source do not count.
    const bool is_further_clock = input->is_used_as(DB_IN_CLOCK) && input->get_literal_index() > 0;
    return input->get_source() && (is_further_clock || input->is_used_as(DB_CLOCK_SELECT));
}

} // namespace

const CDB_ATOM_NODE* CUT_CLKBUF_UTIL::find_clkselect_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_clkbuf())
        return nullptr;
    if (std::ranges::any_of(atom->iterms(), selects_among_clocks))
        return atom;
    const CDB_ATOM_NODE* driver = atom->get_source_node(DB_IN_CLOCK);
    return driver && driver->is_clkselect() ? driver : nullptr;
}

bool CUT_CLKBUF_UTIL::is_pure_clkbuf(const CDB_ATOM_NODE* atom)
{
    return atom->is_clkbuf() && !does_clkbuf_use_clkselect(atom);
}

bool CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* output = atom->is_clkbuf() ? atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT) : nullptr;
    // all_of is true for an empty list, so an unconnected output has to be turned away first.
    if (!cdb_is_connected(output))
        return false;
    const CDB_ATOM_NODE* pll = atom->get_source_node(DB_IN_CLOCK);
    // One load elsewhere, or at another port of the same PLL, is enough to make the answer false.
    return std::ranges::all_of(output->fanouts(), [&](const CDB_ATOM_ITERM* input) {
        return input->get_my_node() == pll && is_feedback_input(input);
    });
}

// The input's port is told first: the reports ask this of every load of a clock, whose atoms lie all over a large
// design.
bool CUT_CLKBUF_UTIL::is_fpll_clock_feedback_path(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input)
{
    return atom->is_clkbuf() && is_feedback_input(input) && input->get_my_node()->is_fractional_pll();
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_clock_type(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_CLKBUF_CLOCK_TYPE_ENUM>(atom->get_or(CGA_ENUM_CLOCK_TYPE, CDB_CLKBUF_AUTO));
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* output)
{
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        const CDB_ATOM_NODE* atom = input->get_my_node();
        // Buffers left at CDB_CLKBUF_AUTO are passed over; if two others disagree, the first in
        // fan-out order decides.
        if (atom->is_clkbuf() && get_clock_type(atom) != CDB_CLKBUF_AUTO)
            return get_clock_type(atom);
    }
    return CDB_CLKBUF_AUTO;
}
