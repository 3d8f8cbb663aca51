#include "platform/project/tsu_region.h"

#include "platform/base/text.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>

std::optional<std::uint32_t> TSU_NODE_MEMBER::parse_resource_filter_string(std::string_view text)
{
    static const std::map<std::string, e_TSU_RESOURCE_TYPE> k_words = {
        {"ALL", TSU_RESOURCE_OTHER},
        {"NO_COMBINATIONAL", TSU_RESOURCE_COMBINATIONAL},
        {"NO_REGISTERS", TSU_RESOURCE_REGISTER},
        {"NO_PINS", TSU_RESOURCE_PIN},
        {"NO_MEMORY", TSU_RESOURCE_MEMORY},
        {"NO_DSP", TSU_RESOURCE_DSP},
    };
    std::uint32_t filter = 0;
    for (const std::string& word : gen_split(gen_toupper(text), " ,")) {
        const auto found = k_words.find(word);
        if (found == k_words.end())
            return std::nullopt;
        filter |= found->second;
    }
    return filter;
}

TSU_MEMBER_RESOLUTION::TSU_MEMBER_RESOLUTION(const TSU_REGION_MANAGER& manager)
{
    for (const auto& [id, region] : manager.get_region_map()) {
        if (!region->get_enabled())
            continue;
        for (const auto& [target, member] : region->get_node_member_map()) {
            HDB_HPATH_PATTERN pattern(target);
            if (pattern.is_wildcard())
                m_wildcards.emplace_back(std::move(pattern), &member);
            else
                m_by_canonical_path.emplace(pattern.get_text(), &member);
        }
    }
    std::ranges::stable_sort(m_wildcards, std::greater(), [](const auto& entry) { return entry.second->priority; });
}

std::optional<TSU_MEMBER_RESOLUTION::MATCH>
TSU_MEMBER_RESOLUTION::resolve_to_member_of(const HDB_INSTANCE_NAME* name, e_TSU_RESOURCE_TYPE resource) const
{
    if (m_by_canonical_path.empty() && m_wildcards.empty())
        return std::nullopt;
    for (; name; name = name->get_synthesis_source() ? name->get_synthesis_source() : name->get_parent()) {
        if (const TSU_NODE_MEMBER* member = find_member(name, resource))
            return MATCH{member, name};
    }
    return std::nullopt;
}

const TSU_NODE_MEMBER* TSU_MEMBER_RESOLUTION::find_member(const HDB_INSTANCE_NAME* name,
                                                          e_TSU_RESOURCE_TYPE resource) const
{
    const auto admits = [resource](const TSU_NODE_MEMBER* member) { return (member->resource_filter & resource) == 0; };
    const std::string path = name->get_short_hpath(HDB_HPATH_NO_ENTITIES);
    for (const std::string_view key : {std::string_view(path), hdb_get_bus_path(path)}) {
        const auto found = m_by_canonical_path.find(key);
        if (found != m_by_canonical_path.end() && admits(found->second))
            return found->second;
    }
    for (const auto& [pattern, member] : m_wildcards) {
        if (admits(member) && pattern.matches(name))
            return member;
    }
    return nullptr;
}
