// Hierarchy paths as text: their levels, their canonical form, and wildcard patterns over them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class HDB_INSTANCE_NAME;

struct HDB_HLEVEL {
    std::string_view entity; ///< empty when the level names none
    std::string_view instance;

    /// Splits "entity:instance". A colon inside square brackets belongs to a bus range and splits nothing.
    static HDB_HLEVEL parse(std::string_view level);
};

/// Calls `step` with each level of a path, which points into it, for as long as it answers true; false when it stopped.
/// One leading "|" is skipped; "|" alone has no levels.
template <class STEP>
bool hdb_for_each_hlevel(std::string_view path, STEP&& step)
{
    if (path.starts_with('|'))
        path.remove_prefix(1);
    if (path.empty())
        return true;
    for (std::size_t bar; (bar = path.find('|')) != std::string_view::npos; path.remove_prefix(bar + 1))
        if (!step(HDB_HLEVEL::parse(path.substr(0, bar))))
            return false;
    return step(HDB_HLEVEL::parse(path));
}

/// The levels of a path, as hdb_for_each_hlevel gives them.
std::vector<HDB_HLEVEL> hdb_split_hpath(std::string_view path);
/// The path without entity names and leading "|"; the root's is "|".
std::string hdb_canonicalize_hpath(std::string_view path);
bool hdb_contains_wildcard(std::string_view path);

/// The target of an assignment. "*" matches any text and "?" any one character; "bus" also matches "bus[3]".
class HDB_HPATH_PATTERN {
public:
    explicit HDB_HPATH_PATTERN(std::string_view text);

    bool is_wildcard() const { return m_is_wildcard; }
    /// Without wildcards, the canonical path.
    const std::string& get_text() const { return m_text; }
    bool matches(const HDB_INSTANCE_NAME* name) const;

private:
    std::string m_text;
    bool m_is_wildcard;
    bool m_names_entities;
};

/// "bus" for "bus[3]"; empty for a path that does not end in an index.
std::string_view hdb_get_bus_path(std::string_view path);
