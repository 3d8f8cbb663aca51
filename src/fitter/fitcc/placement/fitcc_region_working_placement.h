#pragma once

#include "fitter/fitcc/placement/fitcc_region_working_placement_impl.h"

#include <memory>
#include <vector>

// A working copy of every atom's location constraint, which can be saved and restored. Saved snapshots lie on a stack,
// for nested tries, or in a bucket, where their order does not matter. Nothing reaches the atoms until it is applied.
class FITCC_REGION_WORKING_PLACEMENT {
public:
    explicit FITCC_REGION_WORKING_PLACEMENT(FITCC_ENV* env);
    ~FITCC_REGION_WORKING_PLACEMENT();
    FITCC_REGION_WORKING_PLACEMENT(const FITCC_REGION_WORKING_PLACEMENT&) = delete;
    FITCC_REGION_WORKING_PLACEMENT& operator=(const FITCC_REGION_WORKING_PLACEMENT&) = delete;

    // Valid until an atom is added or a snapshot is saved or restored.
    const FMAIN_LOCATION_CONSTRAINT* get_location_constraint(int atom_id) const
    {
        return m_impl->get_location_constraint(atom_id);
    }
    void clear_location_constraint(int atom_id) { m_impl->clear_location_constraint(atom_id); }
    // `merged` receives the constraint that the atom would get, and the collector the cause of a refusal; both may be
    // null.
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                     FMAIN_CONSTRAINT_SOURCE source, FMAIN_LOCATION_CONSTRAINT* merged,
                                     FITCC_MSGR* msgr) const
    {
        return m_impl->may_add_location_constraint(atom_id, constraint, source, merged, msgr);
    }
    bool add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                 FMAIN_CONSTRAINT_SOURCE source, FITCC_MSGR* msgr)
    {
        return m_impl->add_location_constraint(atom_id, constraint, source, msgr);
    }
    // Refuses no group: adding the constraint to each atom is what finds a conflict.
    bool are_atom_constraints_mergeable(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source,
                                        const FMAIN_LOCATION_CONSTRAINT* constraint, FITCC_MSGR* msgr) const
    {
        return m_impl->are_atom_constraints_mergeable(atom_ids, source, constraint, msgr);
    }
    void apply_current_constraints_to_atoms_permanently() { m_impl->apply_current_constraints_to_atoms_permanently(); }

    // Both answer the id of the saved snapshot.
    int save_snapshot_onto_stack() { return m_impl->save_snapshot_onto_stack(); }
    int save_snapshot_in_bucket() { return m_impl->save_snapshot_in_bucket(); }

    // Restoring keeps the snapshot and drops those above it. The list, when given, receives the atoms that changed.
    void restore_snapshot_from_stack(int snapshot_id, std::vector<int>* modified_atoms)
    {
        m_impl->restore_snapshot_from_stack(snapshot_id, modified_atoms);
    }
    void remove_snapshot_stack_and_restore_snapshot_from_bucket(int snapshot_id, std::vector<int>* modified_atoms)
    {
        m_impl->remove_snapshot_stack_and_restore_snapshot_from_bucket(snapshot_id, modified_atoms);
    }
    // The snapshot must be the top one. True when the atom's constraint changed.
    bool restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id)
    {
        return m_impl->restore_atom_constraint_from_snapshot(snapshot_id, atom_id);
    }

    // These leave the current constraints alone. Popping drops the snapshots above too.
    void pop_snapshot_from_stack(int snapshot_id) { m_impl->pop_snapshot_from_stack(snapshot_id); }
    void remove_snapshot_from_bucket(int snapshot_id) { m_impl->remove_snapshot_from_bucket(snapshot_id); }

    void remove_all_snapshots_and_refresh_constraints_from_netlist()
    {
        m_impl->remove_all_snapshots_and_refresh_constraints_from_netlist();
    }
    void indicate_atom_was_added_to_netlist(int atom_id) { m_impl->indicate_atom_was_added_to_netlist(atom_id); }
    void indicate_atom_was_deleted_from_netlist(int atom_id)
    {
        m_impl->indicate_atom_was_deleted_from_netlist(atom_id);
    }

    // Appends to "<project>.working_placement", which the first dump of the process starts anew. The name may be null.
    void dump(const char* name) const { m_impl->dump(name); }

private:
    std::unique_ptr<FITCC_REGION_WORKING_PLACEMENT_IMPL> m_impl;
};
