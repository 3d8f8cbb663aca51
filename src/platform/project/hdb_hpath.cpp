#include "platform/project/hdb_hpath.h"

#include "platform/base/text.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>

HDB_HLEVEL HDB_HLEVEL::parse(std::string_view level)
{
    // Every name is split, and most levels name no entity, so the level is searched for a colon by the library's search
    // of a character, which looks at many at once, and only what comes before one for a bracket.
    const std::size_t colon = level.find(':');
    if (colon == std::string_view::npos || level.substr(0, colon).find('[') != std::string_view::npos)
        return {{}, level};
    return {level.substr(0, colon), level.substr(colon + 1)};
}

std::vector<HDB_HLEVEL> hdb_split_hpath(std::string_view path)
{
    std::vector<HDB_HLEVEL> levels;
    hdb_for_each_hlevel(path, [&levels](const HDB_HLEVEL& level) {
        levels.push_back(level);
        return true;
    });
    return levels;
}

std::string hdb_canonicalize_hpath(std::string_view path)
{
    std::string result;
    for (const HDB_HLEVEL& level : hdb_split_hpath(path))
        result.append(result.empty() ? "" : "|").append(level.instance);
    return result.empty() ? "|" : result;
}

bool hdb_contains_wildcard(std::string_view path)
{
    return path.find_first_of("*?") != std::string_view::npos;
}

std::string_view hdb_get_bus_path(std::string_view path)
{
    const size_t bracket = path.rfind('[');
    return path.ends_with(']') && bracket != std::string_view::npos ? path.substr(0, bracket) : std::string_view();
}

HDB_HPATH_PATTERN::HDB_HPATH_PATTERN(std::string_view text) : m_is_wildcard(hdb_contains_wildcard(text))
{
    const auto names_entity = [](const HDB_HLEVEL& level) { return !level.entity.empty(); };
    m_names_entities = m_is_wildcard && std::ranges::any_of(hdb_split_hpath(text), names_entity);
    m_text = m_names_entities ? std::string(text.substr(text.starts_with('|'))) : hdb_canonicalize_hpath(text);
}

bool HDB_HPATH_PATTERN::matches(const HDB_INSTANCE_NAME* name) const
{
    const std::string path = name->get_short_hpath(m_names_entities ? HDB_HPATH_WITH_ENTITIES : HDB_HPATH_NO_ENTITIES);
    if (m_is_wildcard)
        return name->get_parent() && gen_wildcard_match(m_text, path);
    return path == m_text || hdb_get_bus_path(path) == m_text;
}
