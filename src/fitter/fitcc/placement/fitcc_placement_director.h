#pragma once

#include "fitter/fitcc/placement/fitcc_placement_director_impl.h"

#include <memory>

// The one place where the fitter tries location constraints and takes them back. It keeps the working copy of all
// constraints, asks the managers in the order of their registration, and keeps them in step when a change is undone.
//
// A refusal leaves the refusing manager's reason and messages with the caller; both pointers may be null.
class FITCC_PLACEMENT_DIRECTOR {
public:
    ~FITCC_PLACEMENT_DIRECTOR();
    FITCC_PLACEMENT_DIRECTOR(const FITCC_PLACEMENT_DIRECTOR&) = delete;
    FITCC_PLACEMENT_DIRECTOR& operator=(const FITCC_PLACEMENT_DIRECTOR&) = delete;

    static void create_director(FITCC_ENV* env);
    static void destroy_director();
    // Null unless the host has created one.
    static FITCC_PLACEMENT_DIRECTOR* get_director()
    {
        return FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director.get();
    }

    // The managers stay the host's.
    void add_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { m_impl->add_placement_manager(manager); }
    void remove_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { m_impl->remove_placement_manager(manager); }
    void remove_all_placement_managers() { m_impl->remove_all_placement_managers(); }

    bool is_netlist_legal(FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) const
    {
        return m_impl->is_netlist_legal(fail_reason, msgr);
    }

    const FMAIN_LOCATION_CONSTRAINT* get_location_constraint(int atom_id) const
    {
        return m_impl->get_location_constraint(atom_id);
    }
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                     FMAIN_CONSTRAINT_SOURCE source, FITCC_FAIL_REASON_ENUM* fail_reason,
                                     FITCC_MSGR* msgr) const
    {
        return m_impl->may_add_location_constraint(atom_id, constraint, source, fail_reason, msgr);
    }
    bool add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                 FMAIN_CONSTRAINT_SOURCE source, FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr)
    {
        return m_impl->add_location_constraint(atom_id, constraint, source, fail_reason, msgr);
    }
    // The managers are not told.
    void clear_location_constraint(int atom_id) { m_impl->clear_location_constraint(atom_id); }
    void apply_current_constraints_to_atoms_permanently() { m_impl->apply_current_constraints_to_atoms_permanently(); }

    // Snapshots; see FITCC_REGION_WORKING_PLACEMENT.
    int save_snapshot_onto_stack() { return m_impl->save_snapshot_onto_stack(); }
    int save_snapshot_in_bucket() { return m_impl->save_snapshot_in_bucket(); }
    void pop_snapshot_from_stack(int snapshot_id) { m_impl->pop_snapshot_from_stack(snapshot_id); }
    void remove_snapshot_from_bucket(int snapshot_id) { m_impl->remove_snapshot_from_bucket(snapshot_id); }
    void restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id)
    {
        m_impl->restore_atom_constraint_from_snapshot(snapshot_id, atom_id);
    }
    void restore_snapshot_from_stack(int snapshot_id) { m_impl->restore_snapshot_from_stack(snapshot_id); }
    void remove_snapshot_stack_and_restore_snapshot_from_bucket(int snapshot_id)
    {
        m_impl->remove_snapshot_stack_and_restore_snapshot_from_bucket(snapshot_id);
    }
    // Offers every atom to the managers, also after one was refused.
    bool remove_all_snapshots_and_refresh_constraints_from_netlist(FITCC_FAIL_REASON_ENUM* fail_reason,
                                                                   FITCC_MSGR* msgr)
    {
        return m_impl->remove_all_snapshots_and_refresh_constraints_from_netlist(fail_reason, msgr);
    }

    bool indicate_atom_was_added_to_netlist(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr)
    {
        return m_impl->indicate_atom_was_added_to_netlist(atom_id, fail_reason, msgr);
    }
    void indicate_atom_was_deleted_from_netlist(int atom_id)
    {
        m_impl->indicate_atom_was_deleted_from_netlist(atom_id);
    }
    FITCC_FAIL_REASON_ENUM merge_fanouts(CDB_ATOM_OTERM* first, CDB_ATOM_OTERM* second, FITCC_MSGR* msgr)
    {
        return m_impl->merge_fanouts(first, second, msgr);
    }
    void unmerge_fanouts(CDB_ATOM_OTERM* oterm) { m_impl->unmerge_fanouts(oterm); }

    void dump_placement(const char* name) const { m_impl->dump_placement(name); }

private:
    // Only create_director makes one.
    explicit FITCC_PLACEMENT_DIRECTOR(FITCC_ENV* env);

    std::unique_ptr<FITCC_PLACEMENT_DIRECTOR_IMPL> m_impl;
};
