#pragma once

// A checkpoint of the atom netlist, the fitter's state and the netlist-optimisations table.
class FITCC_SAVE_RESTORE {
public:
    virtual ~FITCC_SAVE_RESTORE() = default;

    virtual void init() = 0;
    virtual bool save_atom_netlist_and_fitcc_state() = 0;
    virtual bool restore_atom_netlist_and_fitcc_state() = 0;
    virtual void checkpoint_rdb_table() = 0;
    virtual void rollback_rdb_table() = 0;
};
