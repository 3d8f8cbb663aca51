/*
 * Answers questions about regions that are already loaded: their state, geometry, neighbours,
 * members and security levels. Regions refer to one another by id, so whatever involves a parent
 * or a neighbour goes through the manager, whose map owns them. Nothing here changes a region, and
 * the pointers handed out last no longer than the map entries behind them.
 */
#include "platform/project/tsu_region.h"

#include "platform/base/internal_error.h"

TSU_REGION::TSU_REGION(TSU_REGION_MANAGER* manager, int id, std::string name)
    : m_manager(manager), m_id(id), m_name(std::move(name))
{}

const TSU_REGION* TSU_REGION::get_parent() const
{
    // The root's parent id is TSU_INVALID_ID, for which the lookup gives null; that null ends the
    // walks up the tree.
    return m_manager->get_region_by_id(m_parent_id);
}

bool TSU_REGION::get_enabled() const
{
    // Recursion up to the root: one disabled region above is enough, whatever this region's own
    // flag says.
    return m_enabled && (!get_parent() || get_parent()->get_enabled());
}

int TSU_REGION::get_x(e_TSU_ORIGIN_FORMAT format) const
{
    // Both regions need an origin: x 12 inside a parent at 10 gives 2. If the parent has no
    // origin, or there is no parent, the absolute value comes back.
    const bool is_relative =
        format == TSU_ORIGIN_RELATIVE && has_origin() && get_parent() && get_parent()->has_origin();
    return m_box.x - (is_relative ? get_parent()->m_box.x : 0);
}

int TSU_REGION::get_y(e_TSU_ORIGIN_FORMAT format) const
{
    const bool is_relative =
        format == TSU_ORIGIN_RELATIVE && has_origin() && get_parent() && get_parent()->has_origin();
    return m_box.y - (is_relative ? get_parent()->m_box.y : 0);
}

std::string TSU_REGION::get_origin_ui_str(e_TSU_ORIGIN_FORMAT format) const
{
    return has_origin() ? fmt::format("X{}_Y{}", get_x(format), get_y(format)) : "";
}

const TSU_POLYGON* TSU_REGION::get_polygon(e_TSU_POLYGON_TYPE type) const
{
    return type == TSU_POLYGON_FENCE ? &m_fence : &m_polygon;
}

std::vector<int> TSU_REGION::find_regions(bool (TSU_POLYGON::*relation)(const TSU_POLYGON&) const) const
{
    std::vector<int> ids;
    for (const auto& [id, other] : m_manager->get_region_map()) {
        // Only the other region has to be enabled; this one may be disabled and still get its
        // list.
        if (id != m_id && other->get_enabled() && (m_polygon.*relation)(other->m_polygon))
            ids.push_back(id);
    }
    return ids;
}

std::vector<int> TSU_REGION::get_overlapping_region_id_list() const
{
    return find_regions(&TSU_POLYGON::overlaps);
}

std::vector<int> TSU_REGION::get_abutting_region_id_list() const
{
    return find_regions(&TSU_POLYGON::abuts);
}

const TSU_NODE_MEMBER* TSU_REGION::get_node_member(std::string_view target) const
{
    const auto found = m_members.find(target);
    return found == m_members.end() ? nullptr : &found->second;
}

int TSU_REGION::get_root_pr_region_id() const
{
    int outermost = TSU_INVALID_ID;
    // Starts with this region and keeps overwriting the result on the way up, so the outermost
    // match wins.
    for (const TSU_REGION* region = this; region; region = region->get_parent()) {
        if (region->m_reconfigurable)
            outermost = region->m_id;
    }
    return outermost;
}

std::string TSU_REGION::get_fsda_level_ui_str(e_TSU_FSDA_LEVEL level)
{
    switch (level) {
    case TSU_FSDA_UNSECURED: return "Unsecured";
    case TSU_FSDA_LEVEL_1: return "Level 1";
    case TSU_FSDA_LEVEL_2: return "Level 2";
    }
    INTERNAL_ERROR("Unknown security level");
}

TSU_REGION* TSU_REGION_MANAGER::get_region_by_id(int id) const
{
    const auto found = m_regions.find(id);
    return found == m_regions.end() ? nullptr : found->second.get();
}

TSU_REGION* TSU_REGION_MANAGER::get_region_by_name(std::string_view name) const
{
    for (const auto& [id, region] : m_regions) {
        if (region->get_name() == name)
            return region.get();
    }
    return nullptr;
}

const TSU_NODE_MEMBER* TSU_REGION_MANAGER::get_node_member(std::string_view target) const
{
    for (const auto& [id, region] : m_regions) {
        if (const TSU_NODE_MEMBER* member = region->get_node_member(target))
            return member;
    }
    return nullptr;
}

e_TSU_FSDA_LEVEL TSU_REGION_MANAGER::get_highest_fsda_level_used() const
{
    e_TSU_FSDA_LEVEL highest = TSU_FSDA_UNSECURED;
    for (const auto& [id, region] : m_regions) {
        // The enum values rise with the level (1, 2, 4), which is what lets std::max pick the
        // stricter one.
        if (region->get_enabled())
            highest = std::max(highest, region->get_fsda_level());
    }
    return highest;
}
