#pragma once

#include "platform/placement/fmain_constraint_source.h"
#include "platform/placement/fmain_floating_constraint.h"
#include "platform/placement/fmain_locked_constraint.h"

#include <iosfwd>
#include <string>

class CDB_ATOM_NODE;
class FMAIN_XACTO_REGION_LIST;

// Where one atom may be placed, and why. A plain value made of
//   - the hard set: an area that the atom must lie in;
//   - the floating part: the placement region that the atom belongs to;
//   - the soft set: the area that follows from that region, which goes when the region goes;
//   - a preferred location, which constrains nothing.
// The sources only record the reasons. Queries take no source: they see every part, whoever added it.
class FMAIN_LOCATION_CONSTRAINT {
public:
    enum SET_ENUM { HARD_SET = 0, SOFT_SET = 1 };

    FMAIN_LOCATION_CONSTRAINT() = default;
    // With CONSTRAINT_SOURCE_PREFERRED_LOCATION the area becomes the preferred location, else the hard set.
    FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked, FMAIN_CONSTRAINT_SOURCE source);
    FMAIN_LOCATION_CONSTRAINT(const FMAIN_FLOATING_CONSTRAINT& floating, FMAIN_CONSTRAINT_SOURCE source);
    FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked, const FMAIN_FLOATING_CONSTRAINT& floating,
                              FMAIN_CONSTRAINT_SOURCE source);

    // The regions that floating parts refer to, for the fit that is running; null between fits.
    static void set_fitter_environment(const FMAIN_XACTO_REGION_LIST* regions);
    static const FMAIN_XACTO_REGION_LIST* get_region_list();

    // True with a hard set or a region; a soft set or a preferred location alone does not count.
    bool has_constraint() const { return m_hard.has_constraint() || m_floating.has_constraint(); }
    bool has_locked_constraint() const { return m_hard.has_constraint() || m_soft.has_constraint(); }
    bool has_floating_constraint() const { return m_floating.has_constraint(); }
    // The common part of both sets.
    FMAIN_LOCKED_CONSTRAINT get_locked_constraint() const;
    const FMAIN_LOCKED_CONSTRAINT& get_locked_for_set(SET_ENUM set) const { return set == SOFT_SET ? m_soft : m_hard; }
    const FMAIN_FLOATING_CONSTRAINT& get_floating_constraint() const { return m_floating; }
    const FMAIN_LOCKED_CONSTRAINT& get_preferred_location_constraint() const { return m_preferred; }
    FMAIN_CONSTRAINT_SOURCE get_source() const { return m_source; }

    // Whether `other` can be added for this reason. Given the atom, it also refuses an area that lies within a reserved
    // region to which the atom does not belong, and then stores that region's id.
    bool check_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source,
                          int* reserved_region_id = nullptr, const CDB_ATOM_NODE* atom = nullptr) const;
    // As check_constraint, leaving in `merged` what adding `other` gives whatever the answer, so that a caller that
    // adds after the check merges once.
    bool check_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source,
                          int* reserved_region_id, const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* merged) const;
    // The second half of check_constraint, for a caller that merged already: given the atom, whether `merged`, which
    // adding a constraint to this one gave, keeps out of every reserved region to which the atom does not belong. The
    // id of one that it enters is stored.
    bool keeps_out_of_reserved_regions(const FMAIN_LOCATION_CONSTRAINT& merged, int* reserved_region_id,
                                       const CDB_ATOM_NODE* atom) const;
    // Narrows this constraint by `other`. A location outside the atom's region displaces the region when that is soft
    // or when the hardware dictates the location. Parts that contradict each other otherwise are taken from `other`,
    // and the answer is false.
    bool add_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source);
    // Whether the area has a site in common with both sets, which is what either set asks of a new area.
    bool check_locked_for_set(SET_ENUM set, const FMAIN_LOCKED_CONSTRAINT& locked) const;
    void add_locked_for_set(SET_ENUM set, const FMAIN_LOCKED_CONSTRAINT& locked);
    void add_sources(FMAIN_CONSTRAINT_SOURCE source) { m_source.add_source(source); }
    // Widens the sets that constrain something; true when one changed.
    bool block_expand(const FMAIN_LOCKED_CONSTRAINT_EXPANDER_UTIL* expander);

    // Back to the constraint of an atom without assignments.
    void clear();
    // Drops the region together with the soft set that was derived from it.
    void clear_tlr_constraint();
    void clear_softlocked_constraint() { m_soft.clear(); }
    void clear_sub_location();

    std::string get_descriptive_location_string() const;
    std::string get_descriptive_source_string() const { return m_source.get_descriptive_source_string(); }
    void dump(std::ostream& out) const;

    bool is_equal_to(const FMAIN_LOCATION_CONSTRAINT& other) const { return *this == other; }
    friend bool operator==(const FMAIN_LOCATION_CONSTRAINT&, const FMAIN_LOCATION_CONSTRAINT&) = default;

private:
    bool is_displaced_by(const FMAIN_LOCKED_CONSTRAINT& hard, FMAIN_CONSTRAINT_SOURCE source) const;
    // One exact site in the hard set, and nothing in the other sets.
    bool is_site_alone() const;
    // What add_constraint() does where this constraint is empty and the other a site alone.
    bool take_site_alone(const FMAIN_LOCATION_CONSTRAINT& site, FMAIN_CONSTRAINT_SOURCE source);

    FMAIN_LOCKED_CONSTRAINT m_hard;
    FMAIN_LOCKED_CONSTRAINT m_soft;
    FMAIN_LOCKED_CONSTRAINT m_preferred;
    FMAIN_FLOATING_CONSTRAINT m_floating;
    FMAIN_CONSTRAINT_SOURCE m_source;
};

// The constraint of an atom without assignments. Copying it costs less than making a new one, whose fields the compiler
// stores one by one into a temporary and then reads back in wider pieces, which the processor cannot take from the
// stores still under way and waits for: the preparation of a large design clears and compares millions of them.
inline constexpr FMAIN_LOCATION_CONSTRAINT k_fmain_no_location_constraint{};

inline void FMAIN_LOCATION_CONSTRAINT::clear()
{
    *this = k_fmain_no_location_constraint;
}
