// A walk over atoms that lie far apart in memory, as the atoms of the LABs taken in turn do in a large design.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

#include <cstddef>
#include <span>

// Visits the atoms in order. Each atom is asked of the memory some atoms ahead of its visit, its lists of terminals a
// few atoms later and, with `with_inputs`, its inputs a few atoms later still, so that these reads, each of which
// needs the one before, overlap across atoms rather than wait one after another at the visit.
template <class VISIT>
void rpt_visit_scattered_atoms(std::span<const CDB_ATOM_NODE* const> atoms, bool with_inputs, VISIT&& visit)
{
    constexpr std::size_t k_atoms_ahead = 12;
    constexpr std::size_t k_lists_ahead = 6;
    constexpr std::size_t k_inputs_ahead = 3;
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
            for (const CDB_ATOM_ITERM* input : atoms[place + k_inputs_ahead]->iterms()) {
                // A terminal may straddle two lines of the cache.
                __builtin_prefetch(input);
                __builtin_prefetch(reinterpret_cast<const char*>(input + 1) - 1);
            }
        visit(atoms[place]);
    }
}
