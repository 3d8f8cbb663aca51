// Whether an atom of the current post-map netlist is the same as its namesake in the previous one: connected alike,
// and configured alike in everything that the fitter's result depends on.
#pragma once

#include "platform/base/flat_map.h"
#include "platform/toolbox/cut_compare_atoms.h"

#include <cstdint>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

/// The previous netlist's atoms by name id: one map for ports and one for all others. A partition's netlist has tens of
/// thousands of atoms, so the entries lie in one table rather than each in a node of its own.
using ZTK_RR_NAME_TO_NODE_MAP = GEN_FLAT_MAP<std::uint32_t, CDB_ATOM_NODE*>;

/// Every input alike, slot by slot, each driven from the namesake of the reference's source.
bool are_atoms_iterms_connected_similarly(const CDB_ATOM_NODE* ref_atom, const CDB_ATOM_NODE* atom,
                                          const ZTK_RR_NAME_TO_NODE_MAP* ref_nodes_map,
                                          const ZTK_RR_NAME_TO_NODE_MAP* ref_ports_map);
bool are_iterms_properties_same(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);

class ZTK_RR_COMPARE_ATOMS : public CUT_COMPARE_ATOMS {
public:
    bool are_atoms_parameters_equivalent(const CDB_ATOM_NODE* ref_atom, const CDB_ATOM_NODE* atom);

    // Name ids differ between compiles by nature, and the unsigned ids left out are the fitter's own bookkeeping.
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) const override;
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
};
