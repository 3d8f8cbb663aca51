#include "platform/project/hdb_own_paths.h"

#include "platform/project/hdb_section.h"

#include <string_view>

namespace {

// A level of a path reads "entity:unit", or "unit" where no entity is its source, and the levels are joined by bars.
bool is_plain(std::string_view text)
{
    for (const char letter : text)
        if (letter == '|' || letter == ':')
            return false;
    return true;
}

bool is_plain_level(const HDB_INSTANCE_NAME& name)
{
    const HDB_SOURCE_COMPONENT* entity = name.get_source_component();
    return is_plain(name.get_unit_name()) && (!entity || is_plain(entity->get_name()));
}

using VERDICT = HDB_ID_VERDICTS::VERDICT;

} // namespace

// The levels are walked up to the root or to the first whose verdict is known, which then holds for every level below
// it; a level that fails holds it for those below. Most names are the first asked about below a parent that is known.
bool HDB_OWN_PATHS::find_own_path(const HDB_INSTANCE_NAME& name)
{
    const HDB_INSTANCE_NAME* root = m_root;
    const HDB_INSTANCE_NAME* parent = name.get_parent();
    if (!root || &name == root || !parent || !is_plain_level(name))
        return m_verdicts.set(name.get_id(), false);
    if (parent == root)
        return m_verdicts.set(name.get_id(), true);
    if (const VERDICT known = m_verdicts.get(parent->get_id()); known != VERDICT::UNKNOWN)
        return m_verdicts.set(name.get_id(), known == VERDICT::YES);
    std::vector<HDB_NAME_ID>& below = m_walked;
    below.assign(1, name.get_id());
    bool verdict = false;
    for (const HDB_INSTANCE_NAME* level = parent;;) {
        if (const VERDICT known = m_verdicts.get(level->get_id()); known != VERDICT::UNKNOWN) {
            verdict = known == VERDICT::YES;
            break;
        }
        below.push_back(level->get_id());
        // The root writes no path, and a name outside it writes its levels from the tree's top.
        const HDB_INSTANCE_NAME* above = level->get_parent();
        if (level == root || !above || !is_plain_level(*level))
            break;
        if (above == root) {
            verdict = true;
            break;
        }
        level = above;
    }
    for (const HDB_NAME_ID walked : below)
        m_verdicts.set(walked, verdict);
    return verdict;
}
