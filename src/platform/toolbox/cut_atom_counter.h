#pragma once

#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_types.h"

#include <map>

// How many device elements of each kind a netlist needs.
class CUT_ATOM_COUNTER {
public:
    // Replaces the earlier counts. Virtual pins and atoms that stand for no device element count nothing.
    // A pad also counts as the I/O around it. A memory that may take any type of block counts as a medium one, unless
    // `with_automatic_memories` is off.
    void count_used_resources(const CDB_ATOM_NETLIST* netlist, bool with_automatic_memories = true);
    int get_count_of(DEV_ELEMENT_ENUM element) const;

private:
    std::map<DEV_ELEMENT_ENUM, int> m_counts;
};
