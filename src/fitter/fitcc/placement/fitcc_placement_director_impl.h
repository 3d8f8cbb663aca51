#pragma once

#include "fitter/fitcc/placement/fitcc_placement_manager.h"
#include "fitter/fitcc/placement/fitcc_region_working_placement.h"

#include <list>
#include <memory>

class FITCC_PLACEMENT_DIRECTOR;

// The state and work of FITCC_PLACEMENT_DIRECTOR, whose operations it carries under the same names. It is defined in
// a header so that the front's forwarding stays inline on the fitter's paths.
class FITCC_PLACEMENT_DIRECTOR_IMPL {
public:
    explicit FITCC_PLACEMENT_DIRECTOR_IMPL(FITCC_ENV* env) : m_env(env), m_placement(env) {}

    // The managers stay the host's.
    void add_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { m_managers.push_back(manager); }
    void remove_placement_manager(FITCC_PLACEMENT_MANAGER* manager) { m_managers.remove(manager); }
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

    // The one director of the process, null when none exists.
    static std::unique_ptr<FITCC_PLACEMENT_DIRECTOR> m_placement_director;

private:
    bool place_atom(int atom_id, FMAIN_LOCATION_CONSTRAINT constraint, FITCC_FAIL_REASON_ENUM* fail_reason,
                    FITCC_MSGR* msgr);
    bool place_atom_as_constrained(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason = nullptr,
                                   FITCC_MSGR* msgr = nullptr);
    void unplace_atom(int atom_id, int snapshot_id = FITCC_PLACEMENT_MANAGER::NO_SNAPSHOT);
    void re_place_atoms(const std::vector<int>& atom_list);

    FITCC_ENV* m_env;
    std::list<FITCC_PLACEMENT_MANAGER*> m_managers; // in the order of registration
    FITCC_REGION_WORKING_PLACEMENT m_placement;
};
