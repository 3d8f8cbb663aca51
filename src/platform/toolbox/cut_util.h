// Utilities that belong to no one kind of atom.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <cstddef>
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
    // A logic cell, one of its halves, or a register.
    static bool is_logic_or_register(const CDB_ATOM_NODE* atom);
    // The input of the port and index, as `get_input_term_by_type` finds it, looked for first at `place` in the atom's
    // list: a walk of another atom's inputs mostly finds there the one that it asks for, as two atoms of one kind list
    // theirs alike, each ordered by port and index, which no two share. A generic atom's names order them too.
    static CDB_ATOM_ITERM* get_input_at_place(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::uint16_t index,
                                              std::size_t place);
    // An output of a memory that only shows one of its registers, and carries no data.
    static bool is_observable(const CDB_ATOM_OTERM* output);

    // Tells the user how many I/Os the migration to other parts costs; nothing without a migration.
    static void report_migration_io_info();
    // Takes the atom off its location; `clear_post_fit` also forgets that the location came from an earlier fit.
    static void unplace_postfit_node(CDB_ATOM_NODE* atom, bool clear_post_fit);
    // Every atom that has a location lies on a block of the current device. Posts an error for each that does not.
    static bool validate_location_assignments(const CDB_CHIP_DB_ENTRY* chip);
};
