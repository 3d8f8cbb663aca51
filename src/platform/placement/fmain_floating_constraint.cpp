/*
 * Decides whether two floating constraints can hold together and what they come to. Both the check
 * and the addition go through merge(), so they always agree; regions with different ids are
 * compared through the shared region list.
 */
#include "platform/placement/fmain_floating_constraint.h"

#include "platform/placement/fmain_location_constraint.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <fmt/format.h>

#include <optional>

namespace {

using MERGED = std::optional<FMAIN_FLOATING_CONSTRAINT>;

// For two constraints on the same region, keeps the more specific one. X2_Y3 with X2_Y3_N4 gives
// the latter, while N4 against N6 at the same offset, or two different offsets, gives nothing.
MERGED merge_within_one_region(const FMAIN_FLOATING_CONSTRAINT& a, const FMAIN_FLOATING_CONSTRAINT& b)
{
    if (!b.has_relloc())
        return a;
    if (!a.has_relloc())
        return b;
    if (a.get_x_offset() != b.get_x_offset() || a.get_y_offset() != b.get_y_offset())
        return std::nullopt;
    if (a.get_sub_location() == FMAIN_FLOATING_CONSTRAINT::NO_SUB_LOCATION)
        return b;
    if (b.get_sub_location() == FMAIN_FLOATING_CONSTRAINT::NO_SUB_LOCATION || a == b)
        return a;
    return std::nullopt;
}

MERGED merge(const FMAIN_FLOATING_CONSTRAINT& a, const FMAIN_FLOATING_CONSTRAINT& b)
{
    if (!b.has_constraint())
        return a;
    if (!a.has_constraint())
        return b;
    if (a.get_tessel_id() == b.get_tessel_id())
        return merge_within_one_region(a, b);

    const FMAIN_XACTO_REGION_LIST* regions = FMAIN_LOCATION_CONSTRAINT::get_region_list();
    int inner_id = FMAIN_XACTO_OPEN;
    // Without a region list, two different regions can't be related, so they count as a conflict.
    if (regions == nullptr || !regions->get_common_child_region(a.get_tessel_id(), b.get_tessel_id(), &inner_id))
        return std::nullopt;
    // The inner region is the narrower demand and meets both, so its constraint is the result,
    // with its own offset if it has one.
    const bool a_is_inner = inner_id == a.get_tessel_id();
    // An offset from the outer region's origin says nothing about where the inner region will lie.
    if ((a_is_inner ? b : a).has_relloc())
        return std::nullopt;
    return a_is_inner ? a : b;
}

} // namespace

bool FMAIN_FLOATING_CONSTRAINT::check_constraint(const FMAIN_FLOATING_CONSTRAINT& other) const
{
    return merge(*this, other).has_value();
}

bool FMAIN_FLOATING_CONSTRAINT::add_constraint(const FMAIN_FLOATING_CONSTRAINT& other)
{
    // On a conflict, `other` replaces this constraint and the result is false; a caller that wants
    // to keep the old one asks check_constraint() first.
    const MERGED merged = merge(*this, other);
    *this = merged.value_or(other);
    return merged.has_value();
}

std::string FMAIN_FLOATING_CONSTRAINT::get_descriptive_location_string() const
{
    if (!has_constraint())
        return "no region";
    const FMAIN_XACTO_REGION_LIST* regions = FMAIN_LOCATION_CONSTRAINT::get_region_list();
    std::string text = regions != nullptr && regions->does_xr_exist(m_tessel_id)
                           ? fmt::format("Tessel region \"{}\"", regions->get_name(m_tessel_id))
                           : fmt::format("Tessel region #{}", m_tessel_id);
    if (has_relloc()) {
        text += fmt::format(" at offset X{}_Y{}", m_x_offset, m_y_offset);
        if (m_sub_location != NO_SUB_LOCATION)
            text += fmt::format("_N{}", m_sub_location);
    }
    return text;
}
