// The table of signals with many loads that are not on a global network.
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>
#include <span>

namespace {

bool joins_pad_and_buffer(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    return (atom->is_io_ibuf() && (input->is_used_as(DB_BUFFER_IN) || input->is_used_as(DB_BUFFER_IN_BAR))) ||
           (atom->is_io_pad() && input->is_used_as(DB_PAD_IN));
}

// The inputs that the output reaches, through router-created wires too. Sets `is_global` when one of them is.
int rpt_count_wire_fanouts(const CDB_ATOM_OTERM* output, bool is_behind_wire, bool& is_global)
{
    int count = 0;
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        const CDB_ATOM_NODE* destination = input->get_my_node();
        if (CUT_CLKBUF_UTIL::is_pure_clkbuf(destination) || (!is_behind_wire && joins_pad_and_buffer(input)))
            continue;
        is_global |= input->is_global();
        if (!CUT_LCELL_UTIL::atom_is_router_created_wire(destination))
            ++count;
        else
            for (const CDB_ATOM_OTERM* wire_output : destination->oterms())
                count += rpt_count_wire_fanouts(wire_output, true, is_global);
    }
    return count;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_non_global_high_fanout_signals_table()
{
    // So many rows are always listed; further ones only with at least that fan-out.
    static const CFG_READ_ONCE<int> s_max_rows("rpt_non_global_high_fanout_signals_max_rows", 1000);
    static const CFG_READ_ONCE<int> s_min_fanouts("rpt_non_global_high_fanout_signals_min_fanouts", 500);

    // A name is looked up for the rows that are listed alone, a thousand or so of the outputs of a large design.
    struct SIGNAL {
        int fanout;
        int place; // in the netlist's order
        const CDB_ATOM_OTERM* output;
    };
    std::vector<SIGNAL> signals;
    for (const CDB_ATOM_NODE* atom : get_netlist()->nodes()) {
        if (CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            bool is_global = false;
            if (const int fanout = rpt_count_wire_fanouts(output, false, is_global); fanout > 0 && !is_global)
                signals.push_back({fanout, static_cast<int>(signals.size()), output});
        }
    }
    // The highest fan-out first; of equal ones, the last in the netlist first. Only the rows listed are put in
    // order: the first ones, and after them those of a high fan-out, which come before all others.
    const auto comes_first = [](const SIGNAL& a, const SIGNAL& b) {
        return a.fanout != b.fanout ? a.fanout > b.fanout : a.place > b.place;
    };
    const auto heavy =
        std::ranges::count_if(signals, [](const SIGNAL& signal) { return signal.fanout >= s_min_fanouts; });
    const auto listed = std::min<std::size_t>(signals.size(), std::max<std::ptrdiff_t>({s_max_rows, heavy, 0}));
    std::ranges::partial_sort(signals, signals.begin() + static_cast<std::ptrdiff_t>(listed), comes_first);

    RPT_TABLE table = new_table(RDB_FANOUT_TABLE_NAME, {RDB_NAME, RDB_FANOUT});
    for (const SIGNAL& signal : std::span(signals).first(listed))
        table->add_row(
            {RDB_TABLE_INAME_ELEMENT(signal.output->get_instance_name()), RDB_TABLE_INT_ELEMENT(signal.fanout)});
    return table;
}
