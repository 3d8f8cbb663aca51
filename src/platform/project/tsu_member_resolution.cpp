/*
 * Finds the region member that applies to a name and lists the nodes that a member's data selects.
 * The constructor decides the use: one taking a region manager indexes the members for
 * resolve_to_member_of, and one taking a revision name prepares query_nodes, which reads the last
 * compile anew on each call. The index points to the regions' own members, so it must be built
 * again when regions change and must not outlive them.
 */
#include "platform/project/tsu_region.h"

#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>

namespace {

const std::map<std::string, e_TSU_RESOURCE_TYPE> k_filter_words = {
    {"ALL", TSU_RESOURCE_OTHER},
    {"NO_COMBINATIONAL", TSU_RESOURCE_COMBINATIONAL},
    {"NO_REGISTERS", TSU_RESOURCE_REGISTER},
    {"NO_PINS", TSU_RESOURCE_PIN},
    {"NO_MEMORY", TSU_RESOURCE_MEMORY},
    {"NO_DSP", TSU_RESOURCE_DSP},
};

} // namespace

std::string TSU_NODE_MEMBER::get_resource_filter_string(std::uint32_t filter)
{
    std::vector<std::string> words;
    for (const auto& [word, resource] : k_filter_words) {
        // ALL is understood when parsing but not written. Words come out in the map's alphabetical
        // order, so a filter on pins and DSP gives "NO_DSP NO_PINS".
        if (resource != TSU_RESOURCE_OTHER && (filter & resource) != 0)
            words.push_back(word);
    }
    return fmt::format("{}", fmt::join(words, " "));
}

std::optional<std::uint32_t> TSU_NODE_MEMBER::parse_resource_filter_string(std::string_view text)
{
    const auto& k_words = k_filter_words;
    std::uint32_t filter = 0;
    for (const std::string& word : gen_split(gen_toupper(text), " ,")) {
        const auto found = k_words.find(word);
        // One unknown word rejects the whole text, so a misspelt filter is not applied in part.
        if (found == k_words.end())
            return std::nullopt;
        filter |= found->second;
    }
    return filter;
}

TSU_MEMBER_RESOLUTION::TSU_MEMBER_RESOLUTION(const TSU_REGION_MANAGER& manager)
{
    for (const auto& [id, region] : manager.get_region_map()) {
        // Members of a disabled region take no part in any lookup.
        if (!region->get_enabled())
            continue;
        for (const auto& [target, member] : region->get_node_member_map()) {
            HDB_HPATH_PATTERN pattern(target);
            // Plain paths can be looked up by key, while wildcards have to be tried in turn, so
            // they are kept apart.
            if (pattern.is_wildcard())
                m_wildcards.emplace_back(std::move(pattern), &member);
            else
                m_by_canonical_path.emplace(pattern.get_text(), &member);
        }
    }
    // Highest priority first, so find_member can stop at its first match. The stable sort leaves
    // members of equal priority in the order of the region map.
    std::ranges::stable_sort(m_wildcards, std::greater(), [](const auto& entry) { return entry.second->priority; });
}

std::optional<TSU_MEMBER_RESOLUTION::MATCH>
TSU_MEMBER_RESOLUTION::resolve_to_member_of(const HDB_INSTANCE_NAME* name, e_TSU_RESOURCE_TYPE resource) const
{
    if (m_by_canonical_path.empty() && m_wildcards.empty())
        return std::nullopt;
    // Climbs until a member is found, so a name without one takes that of the nearest level above.
    // A name with a synthesis source continues from that source instead of its parent.
    for (; name; name = name->get_synthesis_source() ? name->get_synthesis_source() : name->get_parent()) {
        // The match carries the name at which the member was found, which may differ from the one
        // asked for.
        if (const TSU_NODE_MEMBER* member = find_member(name, resource))
            return MATCH{member, name};
    }
    return std::nullopt;
}

const TSU_NODE_MEMBER* TSU_MEMBER_RESOLUTION::find_member(const HDB_INSTANCE_NAME* name,
                                                          e_TSU_RESOURCE_TYPE resource) const
{
    // A set filter bit excludes that resource. An excluded member does not end the search: later
    // keys, wildcards and higher levels are still tried.
    const auto admits = [resource](const TSU_NODE_MEMBER* member) { return (member->resource_filter & resource) == 0; };
    const std::string path = name->get_short_hpath(HDB_HPATH_NO_ENTITIES);
    // The name's own path goes before its bus path, and both go before wildcards of whatever
    // priority. The keys are views, so the path is held in a local variable.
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

TSU_MEMBER_RESOLUTION::TSU_MEMBER_RESOLUTION(std::string revision_name) : m_revision_name(std::move(revision_name)) {}

namespace {

/// The names of the last compile of the revision, or null when it has none that can be read.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_last_compile(const std::string& revision)
{
    for (const char* type : {DBM_TYPE_CMP, DBM_TYPE_MAP}) {
        const std::string path = dbm_get_segment_file(revision, type, DBM_SEGMENT::HIERARCHY);
        if (!FIO_FILE_SYSTEM::exists(path))
            continue;
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst;
        // A database that exists but cannot be read is passed over for the next type.
        if (pdb_try([&] { cap_inst = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path); }))
            return cap_inst;
    }
    return nullptr;
}

constexpr std::uint32_t k_node_flags = HDB_INSTANCE_NAME_FLAG::PIN | HDB_INSTANCE_NAME_FLAG::REGISTER |
                                       HDB_INSTANCE_NAME_FLAG::COMBINATIONAL | HDB_INSTANCE_NAME_FLAG::MEMORY;

} // namespace

bool TSU_MEMBER_RESOLUTION::query_nodes(const MEMBER_DATA& data, std::vector<std::string>* nodes) const
{
    // Cleared before the checks, so a false result does not leave old names behind.
    nodes->clear();
    // Only a target can be looked up here; a query with a source or a through point is refused, as
    // is an object built from a region manager, which has no revision name.
    if (m_revision_name.empty() || !data.from.empty() || !data.through.empty())
        return false;
    // Owns the names that the stack below points to, so it must live until the walk ends.
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst = read_last_compile(m_revision_name);
    if (!cap_inst)
        return false;

    const HDB_HPATH_PATTERN pattern(data.to.empty() ? "*" : data.to);
    std::vector<const HDB_INSTANCE_NAME*> stack = {cap_inst->get_rooted_at()};
    while (!stack.empty()) {
        const HDB_INSTANCE_NAME* name = stack.back();
        stack.pop_back();
        // Children are pushed before the name is tested, so those of a name left out are still
        // visited.
        stack.insert(stack.end(), name->get_children().rbegin(), name->get_children().rend());
        if (!name->check_flag(k_node_flags) || !pattern.matches(name))
            continue;
        std::string path = name->get_short_hpath();
        // The exception is compared as a complete path, not as a pattern.
        if (path != data.except)
            nodes->push_back(std::move(path));
    }
    // Makes the result independent of the order of the walk.
    std::ranges::sort(*nodes);
    return true;
}
