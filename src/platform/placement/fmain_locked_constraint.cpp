/*
 * Does the arithmetic on grid areas: containment, overlap and narrowing. A site is stored as a
 * one-cell rectangle plus a sub-location, and the unconstrained area as a very large rectangle, so
 * the same corner comparisons serve all three. The current device is consulted only to find a
 * site's element and to name a site.
 */
#include "platform/placement/fmain_locked_constraint.h"

#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Null while no device is current or its die information is absent; both users then fall back.
const DDKN_PLACE_INFO* current_place_info()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DDKN_DIE_INFO* die = device && device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
    return die ? die->get_place_info() : nullptr;
}

DEV_ELEMENT_ENUM find_element(int x, int y, int sub_location)
{
    const DDKN_PLACE_INFO* place_info = current_place_info();
    if (!place_info || sub_location < 0)
        return DEV_ELEMENT_INVALID;
    const DDKN_PLACE_BLOCK* block = place_info->get_place_block(place_info->get_global_id(x, y, sub_location));
    return block ? block->get_element_enum() : DEV_ELEMENT_INVALID;
}

} // namespace

FMAIN_LOCKED_CONSTRAINT::FMAIN_LOCKED_CONSTRAINT(int x, int y, int sub_location)
    : FMAIN_LOCKED_CONSTRAINT(find_element(x, y, sub_location), x, y, sub_location)
{}

FMAIN_LOCKED_CONSTRAINT::FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_ENUM element, int x, int y, int sub_location)
    : FMAIN_LOCKED_CONSTRAINT(x, y, x, y)
{
    // A negative sub-location drops the element too, so a rectangle never carries one.
    if (sub_location >= 0) {
        m_sub_location = sub_location;
        m_element = element;
    }
}

FMAIN_LOCKED_CONSTRAINT::FMAIN_LOCKED_CONSTRAINT(int xmin, int ymin, int xmax, int ymax)
    : m_xmin(xmin), m_ymin(ymin), m_xmax(xmax), m_ymax(ymax)
{}

bool FMAIN_LOCKED_CONSTRAINT::does_contain(const FMAIN_LOCKED_CONSTRAINT& other) const
{
    // A site contains no rectangle, not even its own cell, because the sub-locations differ.
    return does_contain(other.m_xmin, other.m_ymin) && does_contain(other.m_xmax, other.m_ymax) &&
           (is_region() || m_sub_location == other.m_sub_location);
}

bool FMAIN_LOCKED_CONSTRAINT::check_constraint(const FMAIN_LOCKED_CONSTRAINT& other) const
{
    // Corners are inclusive: columns 2 to 5 and 5 to 9 meet in column 5, while 2 to 4 and 5 to 9
    // give 5 <= 4 and do not meet.
    return std::max(m_xmin, other.m_xmin) <= std::min(m_xmax, other.m_xmax) &&
           std::max(m_ymin, other.m_ymin) <= std::min(m_ymax, other.m_ymax) &&
           (is_region() || other.is_region() || m_sub_location == other.m_sub_location);
}

bool FMAIN_LOCKED_CONSTRAINT::add_constraint(const FMAIN_LOCKED_CONSTRAINT& other)
{
    // Must be worked out before the corners are overwritten below.
    const bool compatible = check_constraint(other);
    // A compatible site is copied whole, since intersecting corners would lose its sub-location
    // and element. Two rectangles are intersected: columns 2 to 6 and 4 to 9 leave 4 to 6. A site
    // with a block stays as it is.
    if (!compatible || (other.is_specified_exactly() && !specifies_block()))
        *this = other;
    else if (is_region())
        *this = {std::max(m_xmin, other.m_xmin), std::max(m_ymin, other.m_ymin), std::min(m_xmax, other.m_xmax),
                 std::min(m_ymax, other.m_ymax)};
    return compatible;
}

void FMAIN_LOCKED_CONSTRAINT::clear_sub_location()
{
    m_sub_location = NO_SUB_LOCATION;
    // With the element left behind, add_constraint() would take this rectangle for a block's site
    // and not copy a new site into it.
    m_element = DEV_ELEMENT_INVALID;
}

std::string FMAIN_LOCKED_CONSTRAINT::get_descriptive_location_string() const
{
    if (!has_constraint())
        return "any location";
    if (is_region())
        return m_xmin == m_xmax && m_ymin == m_ymax
                   ? DLOC_TRANSLATOR::get_origin_name(m_xmin, m_ymin)
                   : DLOC_TRANSLATOR::get_rectangle_name(m_xmin, m_ymin, m_xmax, m_ymax);
    if (const DDKN_PLACE_INFO* place_info = current_place_info()) {
        const DEV_GLOBAL_ID gid = place_info->get_global_id(m_element, m_xmin, m_ymin, m_sub_location);
        if (gid != DEV_ILLEGAL_GLOBAL_ID)
            return DMGR_UTILITY::get_current_device()->get_translator()->get_location_name(gid);
    }
    // Without place data or a legal id the raw coordinates serve, such as X3_Y4_N2.
    return fmt::format("X{}_Y{}_N{}", m_xmin, m_ymin, m_sub_location);
}
