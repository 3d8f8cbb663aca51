// Utilities that belong to no one kind of atom.
#pragma once

#include "platform/netlist/cdb_chip_db_entry.h"

#include <cstdint>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
enum e_TSU_RESOURCE_TYPE : std::uint32_t;

class CUT_UTIL {
public:
    // Such as "Passive Serial".
    static std::string get_user_string(CDB_MGR_PROGRAMMING_MODE_ENUM mode);
    // The active manager of the library partition_ports; null in a compile without partitions.
    static BPM_BOUNDARY_PORT_MANAGER* get_boundary_port_manager();
    // What the atom counts as where a region membership leaves kinds of atoms out.
    static e_TSU_RESOURCE_TYPE get_resource_type(const CDB_ATOM_NODE* atom);
    // The atom takes in the strobe of a memory interface.
    static bool is_dqs(const CDB_ATOM_NODE* atom);
};
