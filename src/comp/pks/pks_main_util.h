#pragma once

#include "platform/netlist/cdb_ram_info.h"

#include <vector>

class RUTIL_SAC_RAM_PACKING_CHECKER;

// One type of memory block that the device offers.
struct PKS_RAM_BLOCK_RECORD {
    CDB_RAM_BLOCK_TYPE_ENUM block_type;
    int max_data_width;
    int max_bits;
};

class PKS_MAIN_UTIL {
public:
    // Gives each memory atom its type of block and the widths of its ports, and tells the user which are really ROMs.
    static void init_ram_atoms(CDB_CHIP_DB_ENTRY* cdb_chip);
    static void init_ram_atom(CDB_ATOM_NODE* atom, const std::vector<PKS_RAM_BLOCK_RECORD>& records,
                              const RUTIL_SAC_RAM_PACKING_CHECKER& checker);
};
