/*
 * Finds the first assignment that contradicts the device database or another assignment. The
 * checker works in two passes: its constructor gathers the family, the regions with their parents
 * and the partitions that have an instance, and check then judges one assignment at a time.
 * Because of the first pass, an assignment may refer to a region or partition that comes later in
 * the list. The second pass also records which section owns which path, so check depends on the
 * calls before it and must see each assignment once, in order.
 */
#include "platform/project/acf_consistency.h"

#include "platform/base/text.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dstr_text.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_section.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <set>

namespace {

class CONSISTENCY_CHECK {
public:
    // Makes no judgement; it collects what check needs to know about the whole list.
    explicit CONSISTENCY_CHECK(const std::vector<ACF_ASSIGNMENT>& assignments)
    {
        for (const ACF_ASSIGNMENT& assignment : assignments) {
            // A region exists as soon as one region assignment stands in its section, and lies in
            // the root until told otherwise. try_emplace leaves a parent that is already known
            // alone, while the assignment below overwrites the default, so the order of the lines
            // does not matter.
            if (acf_get_file_category(assignment.variable) == ACF_CATEGORY_REGIONS)
                m_parent_of_region.try_emplace(assignment.section, TSU_ROOT_NAME);
            if (assignment.variable == ACF_XR_PARENT)
                m_parent_of_region[assignment.section] = assignment.value;
            if (assignment.variable == ACF_PARTITION_INSTANCE)
                m_partitions_with_instances.insert(assignment.section);
            // With several FAMILY assignments the last one counts; without one the name stays
            // empty.
            if (assignment.variable == ACF_FAMILY)
                m_family = assignment.value;
        }
    }

    std::string check(const ACF_ASSIGNMENT& assignment)
    {
        switch (acf_get_file_category(assignment.variable)) {
        case ACF_CATEGORY_REGIONS: return check_region(assignment);
        case ACF_CATEGORY_PARTITIONS: return check_partition(assignment);
        default: return check_device_name(assignment);
        }
    }

private:
    std::string check_device_name(const ACF_ASSIGNMENT& assignment) const
    {
        const std::string& name = assignment.value;
        // Answers an empty text when the name exists, which is the sign for "no fault" throughout
        // this class.
        const auto known = [&](bool exists, const char* kind) {
            return exists ? "" : fmt::format("unknown {} \"{}\"", kind, name);
        };
        switch (assignment.variable) {
        case ACF_FAMILY: return known(dstr_exists_dev_family_enum_by_string(name), "family");
        case ACF_IO_STANDARD: return known(dstr_exists_dev_io_standard_enum_by_string(name), "I/O standard");
        case ACF_DEVICE: {
            // The automatic choice is not a part in the database, so it is let through before the
            // lookup. For an unknown part, the message is extended by what the catalogue has to
            // say about unreadable descriptions for the family.
            const std::string unknown = known(
                gen_stricmp(name, HDB_DEVICE::k_automatic) == 0 || dstr_exists_dev_part_enum_by_string(name), "part");
            return unknown.empty() ? unknown : unknown + DEV_CATALOG::get().explain_unreadable_descriptions(m_family);
        }
        default: return {};
        }
    }

    std::string check_region(const ACF_ASSIGNMENT& assignment)
    {
        const std::string& value = assignment.value;
        const char* name = acf_variable_type_to_string(assignment.variable);
        // The root can have members, but its place, size and parent are fixed.
        if (assignment.section == TSU_ROOT_NAME && assignment.variable != ACF_XR_MEMBER)
            return fmt::format("the root region is the whole device and takes no {}", name);

        switch (assignment.variable) {
        case ACF_XR_ORIGIN:
            return TSU_RECT::parse(value) ? "" : fmt::format("{} takes a place such as X3_Y4, not \"{}\"", name, value);
        case ACF_XR_RECTANGLE:
            return TSU_RECT::parse(value)
                       ? ""
                       : fmt::format("{} takes two corners such as X3_Y4_X6_Y9, not \"{}\"", name, value);
        case ACF_XR_WIDTH:
        case ACF_XR_HEIGHT:
            // Both limits are allowed: 1 and TSU_MAX_EXTENT pass, 0 does not.
            return gen_atoi(value) >= 1 && gen_atoi(value) <= TSU_MAX_EXTENT
                       ? ""
                       : fmt::format("{} must be between 1 and {}, not {}", name, TSU_MAX_EXTENT, value);
        case ACF_XR_PARENT: return check_parent(assignment.section, value);
        case ACF_XR_MEMBER:
            if (!TSU_NODE_MEMBER::parse_resource_filter_string(value))
                return fmt::format("{} takes ALL, or some of NO_COMBINATIONAL, NO_REGISTERS, NO_PINS, NO_MEMORY and "
                                   "NO_DSP, not \"{}\"",
                                   name, value);
            return claim(m_region_of_member, assignment, "region");
        default: return {};
        }
    }

    // Follows the parents upwards from the new parent until it meets the region itself or runs out
    // of steps. With A inside B and B inside A, the check of A visits B, then A, and reports the
    // loop.
    std::string check_parent(const std::string& region, const std::string& parent) const
    {
        if (parent != TSU_ROOT_NAME && !m_parent_of_region.contains(parent))
            return fmt::format("there is no region \"{}\"", parent);
        std::string ancestor = parent;
        // The bound ends the walk in a loop that does not contain this region: with A inside B,
        // and B and C inside each other, A passes and the fault is reported for B or C. A loop
        // through the region has at most as many members as the map, so the bound cannot hide it.
        for (size_t steps = 0; steps < m_parent_of_region.size() && m_parent_of_region.contains(ancestor); ++steps) {
            if (ancestor == region)
                return fmt::format("region \"{}\" lies inside itself", region);
            ancestor = m_parent_of_region.at(ancestor);
        }
        return {};
    }

    std::string check_partition(const ACF_ASSIGNMENT& assignment)
    {
        const bool is_root = assignment.section == IDU_ROOT_NAME;
        if (assignment.variable != ACF_PARTITION_INSTANCE) {
            // The instance may stand on a later line, as the constructor has seen them all. The
            // root partition needs none.
            return is_root || m_partitions_with_instances.contains(assignment.section)
                       ? ""
                       : fmt::format("partition \"{}\" has no PARTITION_INSTANCE", assignment.section);
        }
        // Refused from both sides: the root partition cannot be given an instance, and no other
        // partition can take the empty path of the top-level entity.
        if (is_root || hdb_split_hpath(assignment.target).empty())
            return fmt::format("the top-level entity is the partition \"{}\", and nothing else is", IDU_ROOT_NAME);
        // claim compares texts and not what they match, so a pattern could overlap another
        // partition's instance unnoticed.
        if (hdb_contains_wildcard(assignment.target))
            return "PARTITION_INSTANCE takes no wildcards";
        return claim(m_partition_of_instance, assignment, "partition");
    }

    // Enters the section as owner of the path, or finds the owner entered earlier. If "u1" is
    // claimed by region A and then by region B, the second claim fails and names A; a second claim
    // by A passes. The key is the text that the pattern gives back, not the target as it was
    // written.
    static std::string claim(std::map<std::string, std::string>& owners, const ACF_ASSIGNMENT& assignment,
                             const char* kind)
    {
        const std::string path = HDB_HPATH_PATTERN(assignment.target).get_text();
        const std::string& owner = owners.try_emplace(path, assignment.section).first->second;
        return owner == assignment.section
                   ? ""
                   : fmt::format("\"{}\" belongs to {} \"{}\" already", assignment.target, kind, owner);
    }

    std::string m_family;
    std::map<std::string, std::string> m_parent_of_region;
    std::set<std::string> m_partitions_with_instances;
    std::map<std::string, std::string> m_region_of_member;
    std::map<std::string, std::string> m_partition_of_instance;
};

} // namespace

std::optional<ACF_FAULT> acf_check_consistency(const std::vector<ACF_ASSIGNMENT>& assignments)
{
    // Must get the complete list before the loop starts. The index in the fault counts
    // assignments, not lines of a file.
    CONSISTENCY_CHECK checker(assignments);
    for (size_t index = 0; index < assignments.size(); ++index) {
        if (std::string text = checker.check(assignments[index]); !text.empty())
            return ACF_FAULT{index, std::move(text)};
    }
    return std::nullopt;
}
