#include "host/family_fitter/ffit_name_ids.h"

#include "platform/project/hdb_section.h"

#include <string_view>

namespace {

bool is_same_level(const HDB_INSTANCE_NAME& stored, const HDB_INSTANCE_NAME& current)
{
    const HDB_SOURCE_COMPONENT* stored_entity = stored.get_source_component();
    const HDB_SOURCE_COMPONENT* current_entity = current.get_source_component();
    if (stored.get_unit_name() != current.get_unit_name() || (stored_entity == nullptr) != (current_entity == nullptr))
        return false;
    return !stored_entity || stored_entity->get_name() == current_entity->get_name();
}

using VERDICT = HDB_ID_VERDICTS::VERDICT;

} // namespace

// The current name's levels have their own paths by then, so each stored level is compared with the current level of
// the same id up to the root. Most names are the first asked about below a parent that is known.
bool FFIT_STORED_NAMES::find_current(const HDB_INSTANCE_NAME& stored_name, const HDB_INSTANCE_NAME& current_name)
{
    const HDB_INSTANCE_NAME* stored_root = m_stored_root;
    const HDB_INSTANCE_NAME* current_root = m_current.root();
    // Whether the level itself agrees, and then whether its parents need to be walked.
    const auto agrees = [&](const HDB_INSTANCE_NAME& stored, const HDB_INSTANCE_NAME& current, bool* is_above_known) {
        *is_above_known = true;
        if (!is_same_level(stored, current))
            return false;
        const HDB_INSTANCE_NAME* stored_parent = stored.get_parent();
        const HDB_INSTANCE_NAME* current_parent = current.get_parent();
        if (current_parent == current_root)
            return stored_parent && stored_parent == stored_root;
        if (!stored_parent || stored_parent == stored_root || stored_parent->get_id() != current_parent->get_id())
            return false;
        const VERDICT above = m_verdicts.get(stored_parent->get_id());
        *is_above_known = above != VERDICT::UNKNOWN;
        return !*is_above_known || above == VERDICT::YES;
    };
    bool is_above_known = false;
    if (const bool verdict = agrees(stored_name, current_name, &is_above_known); !verdict || is_above_known)
        return m_verdicts.set(stored_name.get_id(), verdict);
    std::vector<HDB_NAME_ID>& below = m_walked;
    below.assign(1, stored_name.get_id());
    bool verdict = false;
    for (const HDB_INSTANCE_NAME *stored = stored_name.get_parent(), *current = current_name.get_parent();;) {
        below.push_back(stored->get_id());
        verdict = agrees(*stored, *current, &is_above_known);
        if (!verdict || is_above_known)
            break;
        stored = stored->get_parent();
        current = current->get_parent();
    }
    for (const HDB_NAME_ID walked : below)
        m_verdicts.set(walked, verdict);
    return verdict;
}
