// Questions about the macrocells and shareable expanders of product-term devices.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <vector>

// The inputs that are ANDed.
using CUT_PRODUCT_TERM = std::vector<const CDB_ATOM_ITERM*>;

class CUT_MCELL_UTIL {
public:
    // The controls of the register that come from a product term.
    enum PTERM_CONTROL : unsigned { PTERM_CLOCK = 1, PTERM_CLEAR = 2, PTERM_PRESET = 4, PTERM_CLOCK_ENABLE = 8 };

    static bool has_pterm_control(const CDB_ATOM_NODE* atom, PTERM_CONTROL control);
    // A literal that names no input of the atom is null.
    static std::vector<CUT_PRODUCT_TERM> get_pterm_literal_set(const CDB_ATOM_NODE* atom);
    static bool is_pterm_vcc_or_gnd(const CUT_PRODUCT_TERM& term);

    // The number of the LAB at a place of the current device, and of the one that holds a placed atom.
    static int get_lab_at(std::uint32_t global_id);
    static int get_lab(const CDB_ATOM_NODE* atom);
};
