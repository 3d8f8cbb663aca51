#pragma once

#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"

class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_RDB_TABLE;

// Hears of each edit that an atom-modification utility makes. It keeps the design, the placement director and the
// environment in step, and files the edit in the table, if it has one. A deleted or merged atom is only unlinked: it
// goes back to whoever made the edit.
class FITCC_AMM_UTILITY_CALLBACK : public AMM_UTILITY_CALLBACK {
public:
    FITCC_AMM_UTILITY_CALLBACK(FITCC_DESIGN* design, FITCC_RDB_TABLE* table);

    void on_atom_modified(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_OPERATION_ENUM operation,
                          AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port_type) override;

private:
    void file_row(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other, AMM_OPERATION_ENUM operation,
                  AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port_type) const;
    void check_library_cell(const CDB_ATOM_NODE* atom) const;
    void insert_atom(CDB_ATOM_NODE* atom) const;
    void note_change(const CDB_ATOM_NODE* atom) const;

    FITCC_ENV* m_fitcc_env;
    FITCC_DESIGN* m_fitcc_design;
    FITCC_RDB_TABLE* m_rdb_table;
};
