// Builds the regions from their assignments.
#include "platform/project/tsu_region.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/project/hdb_section.h"

namespace {

e_TSU_FSDA_LEVEL to_fsda_level(std::string_view text)
{
    switch (acf_string_to_enum_type(text)) {
    case ACF_VALUE_SECURITY_LEVEL_1: return TSU_FSDA_LEVEL_1;
    case ACF_VALUE_SECURITY_LEVEL_2: return TSU_FSDA_LEVEL_2;
    default: return TSU_FSDA_UNSECURED;
    }
}

TSU_RECT to_rect(const std::string& text)
{
    const std::optional<TSU_RECT> rect = TSU_RECT::parse(text);
    INTERNAL_ASSERT_TEXT(rect, "Not a place on the device: " + text);
    return *rect;
}

/// In a compile, the part that was chosen counts, whatever the settings leave open.
DEV_PART_ENUM find_part(const ACF_STORED_SETTINGS& settings, e_TSU_STORAGE_TYPE storage)
{
    const DEV_PART_ENUM current = DMGR_UTILITY::get_current_part();
    if (storage == TSU_STORAGE_TYPE_COMPILED && current != DEV_PART_INVALID)
        return current;
    const std::string name = settings.get_device_name();
    return gen_stricmp(name, HDB_DEVICE::k_automatic) == 0 ? DEV_PART_GENERIC : dstr_get_dev_part_enum_by_string(name);
}

} // namespace

class TSU_REGION_LOADER {
public:
    explicit TSU_REGION_LOADER(TSU_REGION_MANAGER& manager) : m_manager(manager) {}

    // A region that keeps its name keeps its object, so that callers may hold it across an edit.
    void load(const std::vector<ACF_ASSIGNMENT>& assignments)
    {
        for (auto& [id, region] : m_manager.m_regions)
            m_recycled[region->get_name()] = std::move(region);
        m_manager.m_regions.clear();
        find_or_add(TSU_ROOT_NAME);
        for (const ACF_ASSIGNMENT& assignment : assignments)
            apply(find_or_add(assignment.section), assignment);
        number_wildcard_members();
        for (const auto& [id, region] : m_manager.m_regions) {
            if (id != TSU_ROOT_ID)
                finish(*region, m_drafts[id]);
        }
    }

private:
    /// What can only be settled once all assignments are known.
    struct DRAFT {
        std::string parent = TSU_ROOT_NAME;
        std::optional<bool> floating;
        std::optional<bool> auto_size;
        std::vector<TSU_RECT> rects;
    };

    TSU_REGION& find_or_add(const std::string& name)
    {
        if (TSU_REGION* region = m_manager.get_region_by_name(name))
            return *region;
        const int id = m_manager.get_number_of_regions();
        std::unique_ptr<TSU_REGION>& region = m_manager.m_regions[id];
        if (const auto recycled = m_recycled.find(name); recycled != m_recycled.end()) {
            region = std::move(recycled->second);
            *region = TSU_REGION(&m_manager, id, name);
        } else {
            region = std::make_unique<TSU_REGION>(&m_manager, id, name);
        }
        return *region;
    }

    /// A wildcard member has the priority that the settings give it; the others follow, above the highest of those,
    /// in the order of the settings.
    void number_wildcard_members()
    {
        int highest = 0;
        for (const auto& [key, priority] : m_given_priorities)
            highest = std::max(highest, priority);
        for (const auto& [region_id, target] : m_wildcard_members) {
            TSU_NODE_MEMBER& member = m_manager.m_regions.at(region_id)->m_members.at(target);
            const auto given = m_given_priorities.find({region_id, target});
            member.priority = given != m_given_priorities.end() ? given->second : ++highest;
        }
    }

    void apply(TSU_REGION& region, const ACF_ASSIGNMENT& assignment)
    {
        DRAFT& draft = m_drafts[region.m_id];
        const std::string& value = assignment.value;
        const bool is_on = acf_parse_on_off_value(value).value_or(false);
        switch (assignment.variable) {
        case ACF_XR_MEMBER: add_member(region, assignment); break;
        case ACF_XR_MEMBER_PRIORITY: m_given_priorities[{region.m_id, assignment.target}] = gen_atoi(value); break;
        case ACF_XR_NODE_LOCATION:
            region.m_node_locations[assignment.target] = {.node = assignment.target, .location = value};
            break;
        case ACF_XR_PARENT: draft.parent = value; break;
        case ACF_XR_STATE: draft.floating = acf_string_to_enum_type(value) == ACF_VALUE_FLOATING; break;
        case ACF_XR_AUTOSIZE: draft.auto_size = is_on; break;
        case ACF_XR_RECTANGLE: draft.rects.push_back(to_rect(value)); break;
        case ACF_XR_LAST_FIT: region.m_last_fit = to_rect(value); break;
        case ACF_XR_WIDTH: region.m_box.width = gen_atoi(value); break;
        case ACF_XR_HEIGHT: region.m_box.height = gen_atoi(value); break;
        case ACF_XR_ORIGIN:
            region.m_box.x = to_rect(value).x;
            region.m_box.y = to_rect(value).y;
            break;
        case ACF_XR_RESERVED: region.m_reserved = is_on; break;
        case ACF_XR_SOFT: region.m_soft = is_on; break;
        case ACF_XR_ENABLED: region.m_enabled = is_on; break;
        case ACF_XR_RECONFIGURABLE: region.m_reconfigurable = is_on; break;
        case ACF_XR_ROUTING_INTERFACE: region.m_routing_interface = is_on; break;
        case ACF_XR_SECURITY_LEVEL: region.m_fsda_level = to_fsda_level(value); break;
        case ACF_TS_SIGNAL_SECURITY_LEVEL:
            region.m_signal_levels[hdb_canonicalize_hpath(assignment.target)] = to_fsda_level(value);
            break;
        case ACF_XR_ROUTING_MEMBER:
            if (is_on)
                region.m_routing_members.insert(hdb_canonicalize_hpath(assignment.target));
            break;
        default: break;
        }
    }

    void add_member(TSU_REGION& region, const ACF_ASSIGNMENT& assignment)
    {
        const bool is_new = !region.m_members.contains(assignment.target);
        region.m_members[assignment.target] = {
            .region_id = region.m_id,
            .target = assignment.target,
            .priority = -1,
            .resource_filter = TSU_NODE_MEMBER::parse_resource_filter_string(assignment.value).value_or(0),
        };
        if (is_new && hdb_contains_wildcard(assignment.target))
            m_wildcard_members.emplace_back(region.m_id, assignment.target);
    }

    void finish(TSU_REGION& region, DRAFT& draft)
    {
        TSU_REGION* parent = m_manager.get_region_by_name(draft.parent);
        INTERNAL_ASSERT_TEXT(parent, "No parent region " + draft.parent);
        region.m_parent_id = parent->m_id;
        parent->m_child_ids.insert(region.m_id);

        if (!draft.rects.empty())
            region.m_box = TSU_POLYGON(draft.rects).get_bounding_box();
        region.m_floating = !region.has_origin() || draft.floating.value_or(false);
        region.m_auto_size = region.m_box.is_empty() || draft.auto_size.value_or(false);
        if (draft.rects.empty() && region.has_origin() && !region.m_box.is_empty())
            draft.rects.push_back(region.m_box);
        region.m_polygon = TSU_POLYGON(std::move(draft.rects));
        if (region.m_fsda_level != TSU_FSDA_UNSECURED && !region.m_routing_interface)
            region.m_fence = region.m_polygon.get_fence();
    }

    TSU_REGION_MANAGER& m_manager;
    std::map<std::string, std::unique_ptr<TSU_REGION>> m_recycled;
    std::map<int, DRAFT> m_drafts;
    std::vector<std::pair<int, std::string>> m_wildcard_members;   // by region id, in the order of the settings
    std::map<std::pair<int, std::string>, int> m_given_priorities; // by region id and target
};

TSU_REGION_MANAGER* TSU_REGION_MANAGER::get_instance(e_TSU_STORAGE_TYPE storage)
{
    static TSU_REGION_MANAGER s_of_project;
    static TSU_REGION_MANAGER s_of_compile;
    const bool is_compiled = storage == TSU_STORAGE_TYPE_COMPILED;
    const auto settings = is_compiled ? ACF_STORED_SETTINGS::of_compile() : ACF_STORED_SETTINGS::of_project();
    if (!settings)
        return nullptr;

    TSU_REGION_MANAGER& manager = is_compiled ? s_of_compile : s_of_project;
    manager.m_storage = storage;
    if (manager.m_watch.update(*settings))
        TSU_REGION_LOADER(manager).load(manager.m_watch.get_assignments());
    manager.m_project_info.m_family = settings->get_family();
    manager.m_project_info.m_part = find_part(*settings, storage);
    return &manager;
}

int TSU_PROJECT_INFO::get_support_level_for_feature(e_TSU_FEATURE feature) const
{
    const DEV_FAMILY_MANAGER families;
    switch (feature) {
    case TSU_FEATURE_PINS_IGNORE_REGIONS: return families.has_new_ddb_support(m_family);
    case TSU_FEATURE_PARTIAL_RECONFIGURATION: return families.test_trait_of(m_family, DEV_FAMILY_TRAIT_HAS_PR_BITMASKS);
    case TSU_FEATURE_SECURED_REGIONS: // their fences are kept by routing constraints
        return families.test_trait_of(m_family, DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS)
                   ? TSU_FSDA_UNSECURED | TSU_FSDA_LEVEL_1 | TSU_FSDA_LEVEL_2
                   : TSU_FSDA_UNSECURED;
    }
    INTERNAL_ERROR("Unknown region feature");
}
