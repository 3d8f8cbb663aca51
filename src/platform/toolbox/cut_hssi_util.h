// Questions about the blocks of a transceiver channel.
#pragma once

#include "platform/netlist/cdb_types.h"

class CUT_HSSI_UTIL {
public:
    static constexpr int NO_MODE = -1;

    // The mode in which the block meets the core; NO_MODE for an atom that is no such block.
    static int get_mode(const CDB_ATOM_NODE* atom);
    // The bit of the block's interface that the input uses. Buses are connected straight.
    static int get_remapped_bus_index(const CDB_ATOM_ITERM* input);
};
