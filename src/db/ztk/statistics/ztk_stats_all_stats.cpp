/*
 * Keeps the results of a statistics run with the device they belong to, and answers how elements
 * nest and what they are called. start_run empties the record and sets up the hierarchy.
 * load_device has to succeed after that and before names are translated, because clearing drops
 * the device pointer.
 */
#include "db/ztk/statistics/ztk_stats_all_stats.h"

#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"

void ZTK_STATS_ALL_STATS::clear()
{
    m_hierarchy.clear();
    m_ts_stats.reset();
    m_dp_stats.reset();
    m_device = nullptr;
}

// The hierarchy is set after clear, which would otherwise empty it again.
void ZTK_STATS_ALL_STATS::start_run()
{
    clear();
    initialize_parent_child_hierarchy();
}

void ZTK_STATS_ALL_STATS::initialize_parent_child_hierarchy()
{
    m_hierarchy[DEV_ELEMENT_LAB] = {DEV_ELEMENT_LE, DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_LCELL_FF,
                                    DEV_ELEMENT_FF, DEV_ELEMENT_LAB_COMB,   DEV_ELEMENT_MEMLAB_COMB};
}

// Null means that the element has no entry as a parent. The pointer leads into m_hierarchy, so it
// must not be kept past clear.
const ZTK_ELEMENT_SET* ZTK_STATS_ALL_STATS::get_children_for_dev_element(DEV_ELEMENT_ENUM element) const
{
    const auto found = m_hierarchy.find(element);
    return found == m_hierarchy.end() ? nullptr : &found->second;
}

bool ZTK_STATS_ALL_STATS::is_child(DEV_ELEMENT_ENUM element) const
{
    return std::ranges::any_of(m_hierarchy, [element](const auto& entry) { return entry.second.contains(element); });
}

std::string ZTK_STATS_ALL_STATS::translate_element_enum_to_ui_string(DEV_ELEMENT_ENUM element) const
{
    INTERNAL_ASSERT_TEXT(m_device, "m_device != 0LL");
    if (element == DEV_ELEMENT_INVALID)
        return "Pre-placed nodes";
    const DEV_BASIC_INFO* basic_info = m_device->get_basic_info();
    const DEV_ELEMENT_DESC* description = basic_info->get_element_by_enum(element);
    // The device's own name is used only when the element has a description and the family has the
    // new support; otherwise three fixed names and "Unknown" remain.
    if (description && DEV_FAMILY_MANAGER().has_new_ddb_support(basic_info->get_family_enum()))
        return description->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    switch (element) {
    case DEV_ELEMENT_LE: return "Logic element";
    case DEV_ELEMENT_ESB: return "ESB";
    case DEV_ELEMENT_LAB: return "LAB";
    default: return "Unknown";
    }
}

bool ZTK_STATS_ALL_STATS::load_device(DEV_FAMILY_ENUM family, DEV_PART_ENUM dev_part_enum)
{
    INTERNAL_ASSERT(dev_part_enum != DEV_PART_INVALID);
    // A current device of that part stays: the compile that made it may be using it.
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    // A generic part has no device of its own to compare with the current one, so a typical device
    // of the family is created each time.
    if (dev_part_enum == DEV_PART_GENERIC) {
        if (!DMGR_UTILITY::create_typical_device(family))
            return false;
    } else if (!current || current->get_basic_info()->get_part_enum() != dev_part_enum) {
        DMGR_UTILITY::create_device(dev_part_enum);
    }
    // Read again because the calls above may have replaced the current device; this also catches a
    // create_device that left none.
    m_device = DMGR_UTILITY::get_current_device();
    if (!m_device) {
        DEBUG_PRINTF("ZTK_STATS couldn't get the device!");
        return false;
    }

    // Only this family needs the extra information, and for it a null is asserted against; for the
    // others m_cl_info is set to null.
    const bool is_structured_asic = family == DEV_FAMILY_MERROW;
    m_cl_info = is_structured_asic ? m_device->get_cl_info() : nullptr;
    INTERNAL_ASSERT_TEXT(m_cl_info || !is_structured_asic, "m_cl_info");
    if (DEV_DIE_INFO* die = m_device->get_die_info())
        die->load_data(DEV_DIE_INFO_TYPE_PLACE);
    return true;
}
