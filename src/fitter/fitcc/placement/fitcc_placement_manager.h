#pragma once

#include "fitter/fitcc/placement/fitcc_fail_reason.h"

class CDB_ATOM_OTERM;
class FITCC_MSGR;
class FMAIN_LOCATION_CONSTRAINT;

// A family's own model of some part of the placement, which must agree to every change that the director makes. The
// reason and the collector may be null in every call.
class FITCC_PLACEMENT_MANAGER {
public:
    static constexpr int NO_SNAPSHOT = -1;

    virtual ~FITCC_PLACEMENT_MANAGER() = default;

    // The constraint is the whole one that the atom would have, in both.
    virtual bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                             FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) = 0;
    virtual bool place_atom(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                            FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) = 0;
    virtual bool is_netlist_legal(FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) = 0;
    // Also called for atoms that the manager has not placed.
    virtual void remove_atom_placement(int atom_id, int snapshot_id) = 0;

    virtual void indicate_atom_was_deleted_from_netlist(int atom_id) = 0;
    virtual bool indicate_atom_was_added_to_netlist(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason,
                                                    FITCC_MSGR* msgr) = 0;

protected:
    friend class FITCC_PLACEMENT_DIRECTOR_IMPL;

    virtual void unplace_atom(int atom_id, int snapshot_id) { remove_atom_placement(atom_id, snapshot_id); }
    virtual FITCC_FAIL_REASON_ENUM merge_fanouts(CDB_ATOM_OTERM*, CDB_ATOM_OTERM*, FITCC_MSGR*)
    {
        return FITCC_FAIL_NONE;
    }
    virtual void unmerge_fanouts(CDB_ATOM_OTERM*) {}
};
