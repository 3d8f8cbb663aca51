#pragma once

#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_ram_info.h"

#include <array>
#include <map>

class DEV_BASIC_INFO;

// Memory blocks, by CDB_RAM_BLOCK_TYPE_ENUM: small, medium and large.
using CUT_RAM_BLOCK_COUNTS = std::array<int, CDB_RAM_BLOCK_TYPE_AUTO>;

// Estimates the blocks of memories that are not placed yet: each logical memory's bits over the size of its block,
// rounded up. A memory that names no block takes the smallest that holds it whole, or else the largest.
class RUTIL_RAM_ESTIMATOR {
public:
    static bool works_on_this_family(DEV_FAMILY_ENUM family);

    RUTIL_RAM_ESTIMATOR(const DEV_BASIC_INFO* basic_info, const CDB_ATOM_NETLIST* netlist);

    // False when the device has no memory blocks.
    bool set_up_rutil_estimator();
    bool is_initialized() const { return m_initialized; }

    CUT_RAM_BLOCK_COUNTS get_memory_block_counts() const;
    // The blocks of the whole logical memory that the slice is part of.
    CUT_RAM_BLOCK_COUNTS get_eab_count(const CDB_RAM_SLICE_INFO& slice) const;

private:
    const DEV_BASIC_INFO* m_basic_info;
    const CDB_ATOM_NETLIST* m_netlist;
    std::map<HDB_NAME_ID, CUT_RAM_BLOCK_COUNTS> m_blocks;
    bool m_initialized = false;
};
