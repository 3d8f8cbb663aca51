#pragma once

#include "fitter/fitcc/placement/fitcc_placement_manager.h"
#include "fitter/fitcc/placement/fitcc_region_working_placement.h"

// The one place where the fitter tries location constraints and takes them back. It keeps the working copy of all
// constraints, asks the managers in the order of their registration, and keeps them in step when a change is undone.
//
// A refusal leaves the refusing manager's reason and messages with the caller; both pointers may be null.
class FITCC_PLACEMENT_DIRECTOR {
public:
    static void create_director(FITCC_ENV* env);
    static void destroy_director();
    // Null unless the host has created one.
    static FITCC_PLACEMENT_DIRECTOR* get_director() { return m_placement_director.get(); }

    // The managers stay the host's.
    void add_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { m_managers.push_back(manager); }
    void remove_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { std::erase(m_managers, manager); }
    void remove_all_placement_managers() { m_managers.clear(); }

    bool is_netlist_legal(FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) const;

    const FMAIN_LOCATION_CONSTRAINT* get_location_constraint(int atom_id) const
    {
        return m_placement.get_location_constraint(atom_id);
    }
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                     FMAIN_CONSTRAINT_SOURCE source, FITCC_FAIL_REASON_ENUM* fail_reason,
                                     FITCC_MSGR* msgr) const;
    bool add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                 FMAIN_CONSTRAINT_SOURCE source, FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr);
    // The managers are not told.
    void clear_location_constraint(int atom_id) { m_placement.clear_location_constraint(atom_id); }
    void apply_current_constraints_to_atoms_permanently()
    {
        m_placement.apply_current_constraints_to_atoms_permanently();
    }

    // Snapshots; see FITCC_REGION_WORKING_PLACEMENT.
    int save_snapshot_onto_stack() { return m_placement.save_snapshot_onto_stack(); }
    int save_snapshot_in_bucket() { return m_placement.save_snapshot_in_bucket(); }
    void pop_snapshot_from_stack(int snapshot_id) { m_placement.pop_snapshot_from_stack(snapshot_id); }
    void remove_snapshot_from_bucket(int snapshot_id) { m_placement.remove_snapshot_from_bucket(snapshot_id); }
    void restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id);
    void restore_snapshot_from_stack(int snapshot_id);
    void remove_snapshot_stack_and_restore_snapshot_from_bucket(int snapshot_id);
    // Offers every atom to the managers, also after one was refused.
    bool remove_all_snapshots_and_refresh_constraints_from_netlist(FITCC_FAIL_REASON_ENUM* fail_reason,
                                                                   FITCC_MSGR* msgr);

    bool indicate_atom_was_added_to_netlist(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr);
    void indicate_atom_was_deleted_from_netlist(int atom_id);
    FITCC_FAIL_REASON_ENUM merge_fanouts(CDB_ATOM_OTERM* first, CDB_ATOM_OTERM* second, FITCC_MSGR* msgr);
    void unmerge_fanouts(CDB_ATOM_OTERM* oterm);

    void dump_placement(const char* name) const { m_placement.dump(name); }

private:
    explicit FITCC_PLACEMENT_DIRECTOR(FITCC_ENV* env) : m_env(env), m_placement(env) {}

    bool place_atom(int atom_id, FMAIN_LOCATION_CONSTRAINT constraint, FITCC_FAIL_REASON_ENUM* fail_reason,
                    FITCC_MSGR* msgr);
    bool place_atom_as_constrained(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason = nullptr,
                                   FITCC_MSGR* msgr = nullptr);
    void unplace_atom(int atom_id, int snapshot_id = FITCC_PLACEMENT_MANAGER::NO_SNAPSHOT);
    void re_place_atoms(const std::vector<int>& atom_list);

    static std::unique_ptr<FITCC_PLACEMENT_DIRECTOR> m_placement_director;

    FITCC_ENV* m_env;
    std::vector<FITCC_PLACEMENT_MANAGER*> m_managers;
    FITCC_REGION_WORKING_PLACEMENT m_placement;
};
