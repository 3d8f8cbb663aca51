// Questions about PLL atoms. Like the other utilities it has no state and serves every family.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

enum CDB_PLL_TYPE_ENUM : int {
    CDB_PLL_TYPE_ENHANCED = 0,
    CDB_PLL_TYPE_FAST = 1,
    CDB_PLL_TYPE_AUTO = 2, // either of those two
    CDB_PLL_TYPE_CDR = 6,
    CDB_PLL_TYPE_GENERAL = 7, // the one kind of a family that has no others
    CDB_PLL_TYPE_CMU = 9,
    CDB_PLL_TYPE_ATX = 10,
    CDB_PLL_TYPE_HIGH_SPEED_ATX = 13,
    CDB_PLL_TYPE_GPLL = 15,
    CDB_PLL_TYPE_MPLL = 16,
};

enum CDB_PLL_SCAN_CHAIN_ENUM : int { CDB_PLL_SCAN_CHAIN_LONG = 0, CDB_PLL_SCAN_CHAIN_SHORT = 1 };

enum CDB_PLL_BANDWIDTH_TYPE_ENUM : int {
    CDB_PLL_BANDWIDTH_AUTO = 0,
    CDB_PLL_BANDWIDTH_LOW = 1,
    CDB_PLL_BANDWIDTH_MEDIUM = 2,
    CDB_PLL_BANDWIDTH_HIGH = 3,
};

class CUT_PLL_UTIL {
public:
    static CDB_PLL_TYPE_ENUM get_pll_type(const CDB_ATOM_NODE* atom)
    {
        return static_cast<CDB_PLL_TYPE_ENUM>(atom->get_or(CGA_ENUM_PLL_TYPE, CDB_PLL_TYPE_AUTO));
    }
    static void set_pll_type(CDB_ATOM_NODE* atom, CDB_PLL_TYPE_ENUM type) { atom->set(CGA_ENUM_PLL_TYPE, type); }

    // A PLL that is reconfigured needs the kind of enhanced PLL whose scan chain has the length that it was designed
    // for: a general-purpose one (GPP) for the short chain, an extended one (EGPP) for the long chain.
    static bool is_separate_gpp_egpp_supported(const CDB_ATOM_NODE* atom)
    {
        return atom->parameters().has(CGA_ENUM_PLL_SCAN_CHAIN);
    }
    static bool is_used_as_gpp_pll(const CDB_ATOM_NODE* atom)
    {
        return atom->get(CGA_ENUM_PLL_SCAN_CHAIN) == CDB_PLL_SCAN_CHAIN_SHORT;
    }
    static bool is_used_as_egpp_pll(const CDB_ATOM_NODE* atom)
    {
        return atom->get(CGA_ENUM_PLL_SCAN_CHAIN) == CDB_PLL_SCAN_CHAIN_LONG;
    }

    // -1 when the atom, which may be of any kind, lacks the parameter.
    static int get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) { return atom->get_or(id, -1); }
};
