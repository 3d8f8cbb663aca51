// From the clocks that a design asks of a PLL to the kind of PLL and its counters.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/toolbox/cut_pll_util.h"

#include <string>
#include <vector>

// For the integer PLLs. They all have the same limits, so it needs no family.
class CUT_PLL_COMPUTATION_UTIL {
public:
    // False for the Daskin family, whose utility is CUT_ATOM_DKN_PLL, and for families of fractional PLLs or of none.
    static bool is_family_supported(DEV_FAMILY_ENUM family);

    // Only a fast PLL can clock a SERDES; only an enhanced one has external clocks, feedback and switch-over.
    static bool can_be_configured_as(const CDB_ATOM_NODE* atom, CDB_PLL_TYPE_ENUM type);
    // Copies the assignments of bandwidth and operation mode to the atom.
    static void process_user_asg(CDB_ATOM_NODE* atom);
    // Settles the automatic type, and sets M, N and the output counters so that every clock is exact. When no counters
    // do that, it posts an error and answers false. A PLL whose input clock is not given keeps its counters.
    static bool calculate_real_parameters(CDB_ATOM_NODE* atom);
    static bool has_legal_counters(const CDB_ATOM_NODE* atom);
};

class CUT_ATOM_DKN_PLL : public CUT_PLL_COMPUTATION_UTIL {
public:
    // Puts a logic cell that inverts between the output and all that it drives. False for an output without a name.
    static bool invert_oterm(CDB_ATOM_OTERM* output, CDB_CHIP_DB_ENTRY* chip);
};

// A generic PLL names no primitive of a family; it only says which clocks are wanted.
class CUT_GENERIC_PLL_CONVERSION {
public:
    // The types that the atom can become in its chip's family, the best first; none unless it is a generic PLL.
    static std::vector<CDB_ATOM_TYPE> get_supported_types(const CDB_ATOM_NODE* atom);
    // Replaces and destroys the atom. Null, leaving it as it is, when such a PLL cannot make its clocks.
    static CDB_ATOM_NODE* convert_atom(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type);
    // With the switch `cut_pll_debug_dump`, lists the chip's PLLs in the file.
    static void debug_dump(const CDB_CHIP_DB_ENTRY* chip, const std::string& file_name);
};
