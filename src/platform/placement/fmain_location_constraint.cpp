#include "platform/placement/fmain_location_constraint.h"

#include "platform/placement/fmain_xacto_region_list.h"

#include <ostream>

namespace {

const FMAIN_XACTO_REGION_LIST* s_regions = nullptr;

// For these reasons the hardware leaves no choice of location, so a region has to give way.
constexpr FMAIN_CONSTRAINT_SOURCE k_sources_that_displace_regions =
    CONSTRAINT_SOURCE_FAST_IO_REGISTER | CONSTRAINT_SOURCE_JTAG | CONSTRAINT_SOURCE_REGISTER_PACKING |
    CONSTRAINT_SOURCE_PLL | CONSTRAINT_SOURCE_DIFFERENTIAL_IO | CONSTRAINT_SOURCE_LOCAL_CLOCK |
    CONSTRAINT_SOURCE_INTERNAL_GLOBAL | CONSTRAINT_SOURCE_DQS_IO;

bool is_only_a_preference(FMAIN_CONSTRAINT_SOURCE source)
{
    return source == CONSTRAINT_SOURCE_PREFERRED_LOCATION;
}

} // namespace

FMAIN_LOCATION_CONSTRAINT::FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked,
                                                     FMAIN_CONSTRAINT_SOURCE source)
    : FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_FLOATING_CONSTRAINT(), source)
{}

FMAIN_LOCATION_CONSTRAINT::FMAIN_LOCATION_CONSTRAINT(const FMAIN_FLOATING_CONSTRAINT& floating,
                                                     FMAIN_CONSTRAINT_SOURCE source)
    : FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(), floating, source)
{}

FMAIN_LOCATION_CONSTRAINT::FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked,
                                                     const FMAIN_FLOATING_CONSTRAINT& floating,
                                                     FMAIN_CONSTRAINT_SOURCE source)
    : m_floating(floating), m_source(source)
{
    (is_only_a_preference(source) ? m_preferred : m_hard) = locked;
}

void FMAIN_LOCATION_CONSTRAINT::set_fitter_environment(const FMAIN_XACTO_REGION_LIST* regions)
{
    s_regions = regions;
}

const FMAIN_XACTO_REGION_LIST* FMAIN_LOCATION_CONSTRAINT::get_region_list()
{
    return s_regions;
}

FMAIN_LOCKED_CONSTRAINT FMAIN_LOCATION_CONSTRAINT::get_locked_constraint() const
{
    // A site takes over an area that is no block's site, whether the two meet or not, and nothing meets nothing in
    // nothing. A recompile asks this of nearly every atom, which has the site of its earlier placement.
    if ((m_hard.is_specified_exactly() && !m_soft.specifies_block()) ||
        (!m_hard.has_constraint() && !m_soft.has_constraint()))
        return m_hard;
    FMAIN_LOCKED_CONSTRAINT both = m_soft;
    both.add_constraint(m_hard);
    return both;
}

bool FMAIN_LOCATION_CONSTRAINT::is_displaced_by(const FMAIN_LOCKED_CONSTRAINT& hard,
                                                FMAIN_CONSTRAINT_SOURCE source) const
{
    if (!has_floating_constraint() || !hard.has_constraint())
        return false;
    FMAIN_LOCKED_CONSTRAINT narrowed = m_hard;
    narrowed.add_constraint(hard);
    if (m_soft.check_constraint(narrowed))
        return false;
    return source.is_source(k_sources_that_displace_regions) ||
           (s_regions != nullptr && s_regions->is_soft(m_floating.get_tessel_id()));
}

bool FMAIN_LOCATION_CONSTRAINT::add_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source)
{
    // Nothing is added, so no reason is recorded: callers read the sources to learn what holds an atom in place.
    if (!other.has_constraint() && !other.has_locked_constraint() && !other.m_preferred.has_constraint())
        return true;

    if (is_only_a_preference(source)) {
        m_preferred = other.m_preferred.has_constraint() ? other.m_preferred : other.get_locked_constraint();
        m_source.add_source(source);
        return true;
    }
    if (*this == k_fmain_no_location_constraint && other.is_site_alone())
        return take_site_alone(other, source);

    FMAIN_LOCATION_CONSTRAINT added = other;
    if (is_displaced_by(added.m_hard, source))
        clear_tlr_constraint();
    else if (added.is_displaced_by(m_hard, source))
        added.clear_tlr_constraint();

    bool compatible = m_hard.add_constraint(added.m_hard);
    if (!m_floating.add_constraint(added.m_floating)) {
        m_soft.clear();
        compatible = false;
    }
    compatible &= m_soft.add_constraint(added.m_soft);
    if (!m_soft.check_constraint(m_hard)) {
        if (added.m_hard.has_constraint())
            clear_tlr_constraint();
        else
            m_hard.clear();
        compatible = false;
    }
    if (added.m_preferred.has_constraint())
        m_preferred = added.m_preferred;
    m_source.add_source(source | added.m_source);
    return compatible;
}

bool FMAIN_LOCATION_CONSTRAINT::is_site_alone() const
{
    return m_hard.is_specified_exactly() && m_soft == FMAIN_LOCKED_CONSTRAINT() &&
           m_preferred == FMAIN_LOCKED_CONSTRAINT() && m_floating == FMAIN_FLOATING_CONSTRAINT();
}

// A recompile adds each kept atom's earlier site to the atom's empty constraint. The merge above then takes the site
// as its hard set, leaves the other sets empty, records both reasons, and answers whether the site lies within the
// bounds of the grid, which it checks against the empty hard set and the empty soft set alike.
bool FMAIN_LOCATION_CONSTRAINT::take_site_alone(const FMAIN_LOCATION_CONSTRAINT& site, FMAIN_CONSTRAINT_SOURCE source)
{
    m_hard = site.m_hard;
    m_source.add_source(source | site.m_source);
    return FMAIN_LOCKED_CONSTRAINT().check_constraint(m_hard);
}

bool FMAIN_LOCATION_CONSTRAINT::check_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source,
                                                 int* reserved_region_id, const CDB_ATOM_NODE* atom) const
{
    FMAIN_LOCATION_CONSTRAINT merged;
    return check_constraint(other, source, reserved_region_id, atom, &merged);
}

bool FMAIN_LOCATION_CONSTRAINT::check_constraint(const FMAIN_LOCATION_CONSTRAINT& other, FMAIN_CONSTRAINT_SOURCE source,
                                                 int* reserved_region_id, const CDB_ATOM_NODE* atom,
                                                 FMAIN_LOCATION_CONSTRAINT* merged) const
{
    *merged = *this;
    return merged->add_constraint(other, source) && keeps_out_of_reserved_regions(*merged, reserved_region_id, atom);
}

bool FMAIN_LOCATION_CONSTRAINT::keeps_out_of_reserved_regions(const FMAIN_LOCATION_CONSTRAINT& merged,
                                                              int* reserved_region_id, const CDB_ATOM_NODE* atom) const
{
    // A recompile asks this of nearly every atom as it takes its earlier place, and most projects reserve no region:
    // the merged area is then not worked out.
    if (atom == nullptr || s_regions == nullptr || !s_regions->has_reserved_regions() || merged.m_hard == m_hard)
        return true;

    const int blocking_id =
        s_regions->find_reserving_region(atom, merged.m_floating.get_tessel_id(), merged.get_locked_constraint());
    if (blocking_id != FMAIN_XACTO_OPEN && reserved_region_id != nullptr)
        *reserved_region_id = blocking_id;
    return blocking_id == FMAIN_XACTO_OPEN;
}

bool FMAIN_LOCATION_CONSTRAINT::check_locked_for_set(SET_ENUM, const FMAIN_LOCKED_CONSTRAINT& locked) const
{
    return get_locked_constraint().check_constraint(locked);
}

void FMAIN_LOCATION_CONSTRAINT::add_locked_for_set(SET_ENUM set, const FMAIN_LOCKED_CONSTRAINT& locked)
{
    (set == SOFT_SET ? m_soft : m_hard).add_constraint(locked);
}

bool FMAIN_LOCATION_CONSTRAINT::block_expand(const FMAIN_LOCKED_CONSTRAINT_EXPANDER_UTIL* expander)
{
    bool changed = false;
    for (FMAIN_LOCKED_CONSTRAINT* set : {&m_hard, &m_soft})
        if (set->has_constraint())
            changed |= expander->expand(set, set);
    return changed;
}

void FMAIN_LOCATION_CONSTRAINT::clear_tlr_constraint()
{
    m_floating.clear();
    m_soft.clear();
    // A location that came with the region assignment stays, and so does its reason.
    if (!m_hard.has_constraint())
        m_source.remove_source(CONSTRAINT_SOURCE_TESSEL_REGION);
}

void FMAIN_LOCATION_CONSTRAINT::clear_sub_location()
{
    m_hard.clear_sub_location();
    m_soft.clear_sub_location();
    m_floating.clear_sub_location();
}

std::string FMAIN_LOCATION_CONSTRAINT::get_descriptive_location_string() const
{
    if (has_floating_constraint()) {
        const std::string region = m_floating.get_descriptive_location_string();
        return m_hard.has_constraint() ? m_hard.get_descriptive_location_string() + " in " + region : region;
    }
    if (!has_locked_constraint() && m_preferred.has_constraint())
        return m_preferred.get_descriptive_location_string() + " (preferred)";
    return get_locked_constraint().get_descriptive_location_string();
}

void FMAIN_LOCATION_CONSTRAINT::dump(std::ostream& out) const
{
    out << "  Location: " << get_descriptive_location_string();
    if (m_preferred.has_constraint() && (has_constraint() || has_locked_constraint()))
        out << ", preferably " << m_preferred.get_descriptive_location_string();
}
