// A walk over atoms that lie far apart in memory, as the atoms of the LABs taken in turn do in a large design.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <cstddef>
#include <span>

// What of an atom's terminals the visit reads, besides their lists.
enum class RPT_VISITED_TERMINALS {
    INPUTS,
    OUTPUTS_AND_FIRST_LOADS, // each output and the first two inputs that it drives
};

namespace rpt_atom_walk {

// A terminal may straddle two lines of the cache.
template <class TERM>
void ask_for_terminal(const TERM* term)
{
    __builtin_prefetch(term);
    __builtin_prefetch(reinterpret_cast<const char*>(term + 1) - 1);
}

} // namespace rpt_atom_walk

// Visits the atoms in order. Each atom is asked of the memory some atoms ahead of its visit, its lists of terminals a
// few atoms later and the terminals that the visit reads a few atoms later still (an output's first two loads each
// once the one before has come), so that these reads, each of which needs the one before, overlap across atoms rather
// than wait one after another at the visit.
template <class VISIT>
void rpt_visit_scattered_atoms(std::span<const CDB_ATOM_NODE* const> atoms, RPT_VISITED_TERMINALS terminals,
                               VISIT&& visit)
{
    using rpt_atom_walk::ask_for_terminal;
    constexpr std::size_t k_atoms_ahead = 12;
    constexpr std::size_t k_lists_ahead = 6;
    constexpr std::size_t k_inputs_ahead = 3;
    constexpr std::size_t k_outputs_ahead = 4;
    constexpr std::size_t k_first_loads_ahead = 2;
    constexpr std::size_t k_second_loads_ahead = 1;
    const bool with_inputs = terminals == RPT_VISITED_TERMINALS::INPUTS;
    const bool with_outputs = terminals == RPT_VISITED_TERMINALS::OUTPUTS_AND_FIRST_LOADS;
    const std::size_t count = atoms.size();
    for (std::size_t place = 0; place < count; ++place) {
        if (place + k_atoms_ahead < count) {
            const CDB_ATOM_NODE* atom = atoms[place + k_atoms_ahead];
            __builtin_prefetch(atom->iterms().list_address());
            __builtin_prefetch(atom->oterms().list_address());
        }
        if (place + k_lists_ahead < count) {
            const CDB_ATOM_NODE* atom = atoms[place + k_lists_ahead];
            __builtin_prefetch(atom->iterms().owners_address());
            __builtin_prefetch(atom->oterms().owners_address());
        }
        if (with_inputs && place + k_inputs_ahead < count)
            for (const CDB_ATOM_ITERM* input : atoms[place + k_inputs_ahead]->iterms())
                ask_for_terminal(input);
        if (with_outputs && place + k_outputs_ahead < count)
            for (const CDB_ATOM_OTERM* output : atoms[place + k_outputs_ahead]->oterms())
                ask_for_terminal(output);
        if (with_outputs && place + k_first_loads_ahead < count)
            for (const CDB_ATOM_OTERM* output : atoms[place + k_first_loads_ahead]->oterms())
                if (const CDB_ATOM_ITERM* load = output->get_first_fanout())
                    ask_for_terminal(load);
        if (with_outputs && place + k_second_loads_ahead < count)
            for (const CDB_ATOM_OTERM* output : atoms[place + k_second_loads_ahead]->oterms())
                if (const CDB_ATOM_ITERM* load = output->get_first_fanout(); load && load->get_next_fanout())
                    ask_for_terminal(load->get_next_fanout());
        visit(atoms[place]);
    }
}
