// Questions about the atoms of DSP blocks.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <vector>

class CUT_MAC_UTIL {
public:
    // The width of the multipliers that the atom's block is divided into: 9, 12 or 18.
    static unsigned get_base_width(const CDB_ATOM_NODE* atom);
    // Two 9-bit multipliers share a block, and any other takes one. Output atoms go with their multipliers.
    static int get_num_mac_blocks_needed_for_list_of_slices(const std::vector<const CDB_ATOM_NODE*>& atoms);
};
