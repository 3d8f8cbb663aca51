#pragma once

class FITCC_ENV;
class FMAIN_FLOATING_CONSTRAINT;
class FMAIN_LOCATION_CONSTRAINT;
class FMAIN_LOCKED_CONSTRAINT;

// Turns membership of a placement region into the area that the atom must stay in: the nearest absolutely locked
// region around it, or the site or block that its offset in a locked region stands for.
class FITCC_FLR_PROPAGATE_UTIL {
public:
    explicit FITCC_FLR_PROPAGATE_UTIL(const FITCC_ENV* env) : m_env(env) {}

    // The output is cleared when nothing follows from the constraint.
    void get_soft_locked_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                    FMAIN_LOCKED_CONSTRAINT* soft_lock) const;
    void get_soft_locked_constraint(int atom_id, FMAIN_LOCKED_CONSTRAINT* soft_lock) const;
    // False when every atom gets the unbounded soft lock, whatever its constraint: propagation is off, or no region is
    // absolutely locked and a region without a locked one around it gives no area.
    bool may_give_soft_locks() const;

private:
    FMAIN_LOCKED_CONSTRAINT get_region_bounds(int region_id) const;
    void expand_to_dsp_blocks(FMAIN_LOCKED_CONSTRAINT* area) const;
    FMAIN_LOCKED_CONSTRAINT get_back_annotated_area(const FMAIN_FLOATING_CONSTRAINT& floating) const;

    const FITCC_ENV* m_env;
};
