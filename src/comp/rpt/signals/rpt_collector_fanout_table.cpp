// The table of signals with many loads that are not on a global network.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_pointer_set.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace {

// The port comes first, as only a buffer's or a pad's input can join them, and the atom lies far from the input.
bool joins_pad_and_buffer(const CDB_ATOM_ITERM* input)
{
    const bool of_buffer = input->is_used_as(DB_BUFFER_IN) || input->is_used_as(DB_BUFFER_IN_BAR);
    if (!of_buffer && !input->is_used_as(DB_PAD_IN))
        return false;
    const CDB_ATOM_NODE* atom = input->get_my_node();
    return of_buffer ? atom->is_io_ibuf() : atom->is_io_pad();
}

// The inputs that the output reaches, through router-created wires too. Sets `is_global` when one of them is.
int rpt_count_wire_fanouts(const CDB_ATOM_OTERM* output, const RPT_LOAD_KINDS& loads, bool is_behind_wire,
                           bool& is_global)
{
    int count = 0;
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        const CDB_ATOM_NODE* destination = input->get_my_node();
        if (loads.is_pure_clock_buffer(destination) || (!is_behind_wire && joins_pad_and_buffer(input)))
            continue;
        is_global |= input->is_global();
        if (!loads.is_router_wire(destination))
            ++count;
        else
            for (const CDB_ATOM_OTERM* wire_output : destination->oterms())
                count += rpt_count_wire_fanouts(wire_output, loads, true, is_global);
    }
    return count;
}

// The inputs that the output reaches but clock buffers, through router-created wires too, or 0 when one of them is
// global. Adds every input that it reaches, clock buffers too, to `reached`.
int rpt_count_nonglobal_fanout(const CDB_ATOM_OTERM* output, const RPT_LOAD_KINDS& loads, int& reached)
{
    int count = 0;
    bool is_global = false;
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        const CDB_ATOM_NODE* destination = input->get_my_node();
        if (loads.is_router_wire(destination)) {
            for (const CDB_ATOM_OTERM* wire_output : destination->oterms())
                count += rpt_count_nonglobal_fanout(wire_output, loads, reached);
            continue;
        }
        ++reached;
        if (!loads.is_pure_clock_buffer(destination)) {
            ++count;
            is_global |= input->is_global();
        }
    }
    return is_global ? 0 : count;
}

// The distinct atoms among those listed, as CDB_ATOM_OTERM::get_number_of_fanout_nodes() counts them. The loads of a
// clock of a large design are hundreds of thousands, which a table of addresses tells apart in time that grows with
// their count, where a sort grew faster; a few are sorted.
int count_distinct_atoms(std::vector<const CDB_ATOM_NODE*>& atoms)
{
    constexpr std::size_t k_fewest_to_mark = 4096;
    if (atoms.size() < k_fewest_to_mark) {
        std::ranges::sort(atoms);
        return static_cast<int>(std::unique(atoms.begin(), atoms.end()) - atoms.begin());
    }
    RPT_POINTER_SET met;
    met.reset(atoms.size());
    return static_cast<int>(std::ranges::count_if(atoms, [&](const CDB_ATOM_NODE* atom) { return met.insert(atom); }));
}

// All that is counted of one output, in one walk over its loads: the two counts above and that of
// CDB_ATOM_OTERM::get_number_of_fanout_nodes() at once. Only a router's wire among the loads is walked again. The
// counts stay in locals during the walk, where members would be stored at every load.
struct OUTPUT_LOADS {
    static constexpr int k_few_loads = 8; // told apart in a list as they come; more once all have come

    OUTPUT_LOADS(const CDB_ATOM_OTERM* output, const RPT_LOAD_KINDS& loads, const RPT_LOAD_LISTS& lists)
    {
        std::array<const CDB_ATOM_NODE*, k_few_loads> atoms{};
        auto atoms_end = atoms.begin();
        const bool lists_atoms = !output->has_fanout_greater_than(k_few_loads);
        // The loads of a clock or a reset of a large design are hundreds of thousands, each found from the one before
        // and far from it in memory, so their atoms are kept from this walk rather than found in another.
        std::vector<const CDB_ATOM_NODE*> many_atoms;
        if (!lists_atoms)
            many_atoms.reserve(static_cast<std::size_t>(output->get_number_of_fanout()));
        int reached_loads = 0, nonglobal_loads = 0, loads_through_wires = 0;
        bool any_global = false, nonglobal_is_global = false, through_wires_global = false;
        // Inlined into both of the walk's loops, as a call for each load of the design cost a third of the work.
        lists.for_each_load(output, [&] [[gnu::always_inline]] (const CDB_ATOM_ITERM* input) {
            const CDB_ATOM_NODE* destination = input->get_my_node();
            const bool is_global = input->is_global();
            const bool is_wire = loads.is_router_wire(destination);
            const bool is_clock_buffer = loads.is_pure_clock_buffer(destination);
            any_global |= is_global;
            if (!lists_atoms)
                many_atoms.push_back(destination);
            else if (std::find(atoms.begin(), atoms_end, destination) == atoms_end)
                *atoms_end++ = destination;

            // As rpt_count_nonglobal_fanout() counts the input.
            if (is_wire) {
                for (const CDB_ATOM_OTERM* wire_output : destination->oterms())
                    nonglobal_loads += rpt_count_nonglobal_fanout(wire_output, loads, reached_loads);
            } else {
                ++reached_loads;
                if (!is_clock_buffer) {
                    ++nonglobal_loads;
                    nonglobal_is_global |= is_global;
                }
            }

            // As rpt_count_wire_fanouts() counts the input of the output that it is first asked about.
            if (is_clock_buffer || joins_pad_and_buffer(input))
                return;
            through_wires_global |= is_global;
            if (!is_wire)
                ++loads_through_wires;
            else
                for (const CDB_ATOM_OTERM* wire_output : destination->oterms())
                    loads_through_wires += rpt_count_wire_fanouts(wire_output, loads, true, through_wires_global);
        });
        atom_count = lists_atoms ? static_cast<int>(atoms_end - atoms.begin()) : count_distinct_atoms(many_atoms);
        reached = reached_loads;
        nonglobal = nonglobal_is_global ? 0 : nonglobal_loads;
        has_global_load = any_global;
        through_wires = loads_through_wires;
        through_wires_is_global = through_wires_global;
    }

    int atom_count = 0; // distinct atoms among the loads
    int reached = 0;    // as rpt_count_nonglobal_fanout() adds
    int nonglobal = 0;  // as it answers
    bool has_global_load = false;
    int through_wires = 0; // as rpt_count_wire_fanouts() answers
    bool through_wires_is_global = false;
};

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_non_global_high_fanout_signals_table()
{
    // So many rows are always listed; further ones only with at least that fan-out.
    static const CFG_READ_ONCE<int> s_max_rows("rpt_non_global_high_fanout_signals_max_rows", 1000);
    static const CFG_READ_ONCE<int> s_min_fanouts("rpt_non_global_high_fanout_signals_min_fanouts", 500);

    // A name is looked up for the rows that are listed alone, a thousand or so of the outputs of a large design.
    using SIGNAL = RPT_FANOUT_SURVEY::SIGNAL;
    std::vector<SIGNAL> signals = get_fanout_survey().nonglobal_signals;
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

void RPT_FANOUT_SURVEY::add_atom(const CDB_ATOM_NODE* atom, const RPT_LOAD_KINDS& loads, const RPT_LOAD_LISTS& lists)
{
    if (loads.is_router_wire(atom)) {
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            total_fanout += output->get_number_of_fanout_nodes();
        return;
    }
    int atom_fanout = 0;
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        const OUTPUT_LOADS counts(output, loads, lists);
        total_fanout += counts.atom_count;
        atom_fanout += counts.reached;
        highest_nonglobal_fanout = std::max(highest_nonglobal_fanout, counts.nonglobal);
        global_signals += counts.has_global_load;
        if (counts.through_wires > 0 && !counts.through_wires_is_global)
            nonglobal_signals.push_back({counts.through_wires, static_cast<int>(nonglobal_signals.size()), output});
    }
    max_fanout = std::max(max_fanout, atom_fanout);
}

const RPT_FANOUT_SURVEY& RPT_COLLECTOR::get_fanout_survey() const
{
    if (!m_fanout_survey) {
        RPT_FANOUT_SURVEY survey;
        const RPT_LOAD_KINDS& loads = get_load_kinds();
        for (const CDB_ATOM_NODE* atom : get_netlist()->nodes())
            survey.add_atom(atom, loads, m_load_lists);
        m_fanout_survey = std::move(survey);
    }
    return *m_fanout_survey;
}

const RPT_FANOUT_SURVEY& RPT_COLLECTOR::keep_fanout_survey(RPT_FANOUT_SURVEY survey) const
{
    INTERNAL_ASSERT(!m_fanout_survey);
    return m_fanout_survey.emplace(std::move(survey));
}
