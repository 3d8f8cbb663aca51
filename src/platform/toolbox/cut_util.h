// Utilities that belong to no one kind of atom.
#pragma once

#include "platform/netlist/cdb_chip_db_entry.h"

#include <string>

class CUT_UTIL {
public:
    // Such as "Passive Serial".
    static std::string get_user_string(CDB_MGR_PROGRAMMING_MODE_ENUM mode);
    // The atom takes in the strobe of a memory interface.
    static bool is_dqs(const CDB_ATOM_NODE* atom);
};
