#pragma once

#include "platform/placement/fmain_location_constraint.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class FITCC_ENV;
class FITCC_MSGR;

// One version of the location constraints of all atoms. An atom id that it does not hold is an internal error.
class FITCC_PLACEMENT_SNAPSHOT {
public:
    // Holds no atoms yet, and has an id that the process has not used.
    explicit FITCC_PLACEMENT_SNAPSHOT(FITCC_ENV* env);

    static bool is_debug_on();

    int get_snapshot_id() const { return m_snapshot_id; }

    void build_from_netlist();
    void copy_from(const FITCC_PLACEMENT_SNAPSHOT& other);
    // True when that changes the atom's constraint.
    bool copy_atom_from(const FITCC_PLACEMENT_SNAPSHOT& other, int atom_id);
    // In ascending order.
    std::vector<int> get_atoms_that_differ(const FITCC_PLACEMENT_SNAPSHOT& other) const;
    void apply_to_netlist() const;

    // The constraint lasts until the next change of any atom's.
    const FMAIN_LOCATION_CONSTRAINT* get_location_constraint(int atom_id) const;
    void clear_location_constraint(int atom_id);
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                     FMAIN_CONSTRAINT_SOURCE source, FMAIN_LOCATION_CONSTRAINT* merged,
                                     FITCC_MSGR* msgr) const;
    bool add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                 FMAIN_CONSTRAINT_SOURCE source, FITCC_MSGR* msgr);
    bool are_atom_constraints_mergeable(FMAIN_CONSTRAINT_SOURCE source) const;

    void indicate_atom_was_added_to_netlist(int atom_id);
    void indicate_atom_was_deleted_from_netlist(int atom_id);

    void dump(std::ostream& out) const;

private:
    struct ATOM_STATE {
        FMAIN_LOCATION_CONSTRAINT constraint;
        FMAIN_CONSTRAINT_SOURCE sources_added; // since the state was built from the netlist

        friend bool operator==(const ATOM_STATE&, const ATOM_STATE&) = default;
    };
    // The place of an atom that shares the empty state.
    static constexpr std::uint32_t k_empty = 0;

    // Every id from 0 to the highest is held, but the states are kept from the lowest id that the netlist had when the
    // snapshot was built: a recompile numbers its atoms above the ids of the fits before it. An id below that has no
    // constraint until one is given to it.
    bool holds(int atom_id) const { return atom_id >= 0 && atom_id < m_first_id + std::ssize(m_places); }
    void validate_atom_id(int atom_id) const;
    const ATOM_STATE& state_of(int atom_id) const;
    // Gives the atom a state of its own, where it shared the empty one.
    ATOM_STATE& state_of(int atom_id);
    // As giving the atom its own state and setting it, but an atom that shares the empty state and is given it keeps
    // sharing it.
    void set_state(int atom_id, const ATOM_STATE& state);
    void explain_refusal(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint, int reserved_region_id,
                         FITCC_MSGR* msgr) const;

    int m_snapshot_id;
    // Most atoms have no constraint, so they share the empty state, and only the others have states of their own,
    // where every atom's state took a hundred bytes and more beside the fitter's record of its constraint.
    std::vector<std::uint32_t> m_places; // by atom id, from m_first_id: one past the place of the atom's own state
    std::vector<ATOM_STATE> m_states;    // the atoms' own states
    int m_first_id = 0;
    FITCC_ENV* m_env;
};
