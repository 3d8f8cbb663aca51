#pragma once

#include "fitter/fitcc/placement/fitcc_placement_snapshot.h"

#include <list>
#include <memory>

// The state and work of FITCC_REGION_WORKING_PLACEMENT, whose operations it carries under the same names. It is
// defined in a header so that the front's forwarding stays inline on the fitter's paths.
class FITCC_REGION_WORKING_PLACEMENT_IMPL {
public:
    explicit FITCC_REGION_WORKING_PLACEMENT_IMPL(FITCC_ENV* env);

    // Valid until an atom is added or a snapshot is saved or restored.
    const FMAIN_LOCATION_CONSTRAINT* get_location_constraint(int atom_id) const
    {
        return m_current.get_location_constraint(atom_id);
    }
    void clear_location_constraint(int atom_id) { m_current.clear_location_constraint(atom_id); }
    // `merged` receives the constraint that the atom would get, and the collector the cause of a refusal; both may be
    // null.
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                     FMAIN_CONSTRAINT_SOURCE source, FMAIN_LOCATION_CONSTRAINT* merged,
                                     FITCC_MSGR* msgr) const
    {
        return m_current.may_add_location_constraint(atom_id, constraint, source, merged, msgr);
    }
    bool add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                 FMAIN_CONSTRAINT_SOURCE source, FITCC_MSGR* msgr)
    {
        return m_current.add_location_constraint(atom_id, constraint, source, msgr);
    }
    // Refuses no group: adding the constraint to each atom is what finds a conflict.
    bool are_atom_constraints_mergeable(const std::vector<int>&, FMAIN_CONSTRAINT_SOURCE source,
                                        const FMAIN_LOCATION_CONSTRAINT*, FITCC_MSGR*) const
    {
        return m_current.are_atom_constraints_mergeable(source);
    }
    void apply_current_constraints_to_atoms_permanently() { m_current.apply_to_netlist(); }

    // Both answer the id of the saved snapshot.
    int save_snapshot_onto_stack();
    int save_snapshot_in_bucket();

    // Restoring keeps the snapshot and drops those above it. The list, when given, receives the atoms that changed.
    void restore_snapshot_from_stack(int snapshot_id, std::vector<int>* modified_atoms);
    void remove_snapshot_stack_and_restore_snapshot_from_bucket(int snapshot_id, std::vector<int>* modified_atoms);
    // The snapshot must be the top one. True when the atom's constraint changed.
    bool restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id);

    // These leave the current constraints alone. Popping drops the snapshots above too.
    void pop_snapshot_from_stack(int snapshot_id);
    void remove_snapshot_from_bucket(int snapshot_id);

    void remove_all_snapshots_and_refresh_constraints_from_netlist();
    void indicate_atom_was_added_to_netlist(int atom_id);
    void indicate_atom_was_deleted_from_netlist(int atom_id);

    // Appends to "<project>.working_placement", which the first dump of the process starts anew. The name may be null.
    void dump(const char* name) const;

private:
    using SNAPSHOT_LIST = std::list<FITCC_PLACEMENT_SNAPSHOT>;

    int save_snapshot(SNAPSHOT_LIST* list, SNAPSHOT_LIST::iterator place);
    void restore_snapshot(const FITCC_PLACEMENT_SNAPSHOT& snapshot, std::vector<int>* modified_atoms);
    void pop_down_to(int snapshot_id);
    SNAPSHOT_LIST::iterator find_in_bucket(int snapshot_id);
    void tell_all_snapshots(void (FITCC_PLACEMENT_SNAPSHOT::*notice)(int), int atom_id);

    FITCC_ENV* m_env;
    FITCC_PLACEMENT_SNAPSHOT m_current;
    SNAPSHOT_LIST m_stack;  // the top is the front
    SNAPSHOT_LIST m_bucket; // in the order of saving
};
