#pragma once

#include "platform/netlist/cdb_atom_map.h"
#include "platform/placement/fmain_location_constraint.h"

#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_HIERARCHY;
class CDB_CHIP_DB_ENTRY;
class FITCC_ENV;

// A numbered checkpoint of all that a tentative change of the netlist may touch: the atoms with their constraints, the
// names and assignments, the partitions, and the length of the netlist-optimisations table. Its files lie in the
// project's db/ until it is destroyed, so it can be restored any number of times. Every failure is an internal error.
class FITCC_SAVE_RESTORE {
public:
    explicit FITCC_SAVE_RESTORE(FITCC_ENV* env) : m_fitcc_env(env) {}
    ~FITCC_SAVE_RESTORE();
    FITCC_SAVE_RESTORE(const FITCC_SAVE_RESTORE&) = delete;
    FITCC_SAVE_RESTORE& operator=(const FITCC_SAVE_RESTORE&) = delete;

    // Takes the next number.
    void init();
    bool does_saved_netlist_exist() const { return m_netlist_id > 0; }

    bool save_atom_netlist_and_fitcc_state();
    // Every atom is replaced: ids stay good, pointers to atoms and terminals do not.
    bool restore_atom_netlist_and_fitcc_state();

    // A table that was missing at the checkpoint is not rolled back.
    void checkpoint_rdb_table();
    void rollback_rdb_table();

private:
    struct SAVED_ATOM_INFORMATION {
        int atom_id;
        FMAIN_LOCATION_CONSTRAINT location_constraint;
        CDB_CHIP_DB_ENTRY* chip_entry;
        CDB_ATOM_HIERARCHY* hierarchy;
    };

    std::string get_netlist_file_name() const;
    std::string get_hdb_file_name() const;
    std::string get_partitions_name() const;
    void replace_atoms();
    void restore_atom_information();
    FMAIN_LOCATION_CONSTRAINT get_saved_constraint_for_atom(unsigned atom_id) const;
    void restore_partitions() const;
    void add_row_to_roll_back() const;

    static inline int m_fitcc_save_restore_global_netlist_id = 0;

    CDB_ATOM_MAP<std::optional<SAVED_ATOM_INFORMATION>> m_saved_atom_information; // by atom id
    int m_saved_atom_count = 0;
    FITCC_ENV* m_fitcc_env;
    int m_rdb_table_checkpoint = 0;
    int m_netlist_id = 0;
};
