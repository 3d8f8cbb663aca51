/*
 * Attaches options to instance names by matching each name's path against the assignments'
 * targets, exact or wildcard. Work is incremental: two marks kept in the shared instance, one over
 * assignment sequence numbers and one over name ids, record which pairs earlier passes have
 * covered. A pass rebuilds the index if it is stale, walks the unexamined names, then advances
 * both marks.
 */
#include "platform/project/hdb_assignment_binder.h"

#include "platform/project/hdb_action_point.h"

#include <algorithm>

void HDB_ASSIGNMENT_BINDER::bind()
{
    const HDB_NAME_ID end = m_cap_inst.get_next_iname_id();
    if (m_index_is_stale)
        build_index();
    if (m_first_unexamined == end)
        return;

    if (!m_by_path.empty() || !m_wildcards.empty()) {
        for (HDB_NAME_ID id = m_first_unexamined; id < end; ++id) {
            if (HDB_INSTANCE_NAME* name = m_cap_inst.get_instance_name(id))
                bind_name(name);
        }
    }
    m_sources.clear();
    m_first_unexamined = end;
    // The marks move only after the loop, because bind_target() compares against their old values
    // during the pass.
    m_cap_inst.m_assignments_bound = m_cap_inst.m_next_sequence_number;
    m_cap_inst.m_names_bound = end;
}

std::vector<HDB_OPTION*> HDB_ASSIGNMENT_BINDER::get_connection_options()
{
    // Binding first also refreshes m_connections when the index is stale.
    bind();
    std::vector<HDB_OPTION*> options;
    for (const HDB_ASSIGNMENT* assignment : m_connections) {
        for (const std::unique_ptr<HDB_OPTION>& option : assignment->m_options)
            options.push_back(option.get());
    }
    return options;
}

void HDB_ASSIGNMENT_BINDER::build_index()
{
    m_by_path.clear();
    m_wildcards.clear();
    m_connections.clear();
    m_first_unexamined = m_cap_inst.m_names_bound;
    for (HDB_ASSIGNMENT* assignment : m_cap_inst.get_all_assignments()) {
        // Collected before the path check, so an assignment with a source is listed even if it
        // does not bind by path.
        if (!assignment->get_source_str().empty())
            m_connections.push_back(assignment);
        if (!assignment->m_binds_by_path)
            continue;
        // A new assignment has not met the old names, so the scan restarts at id 0.
        if (assignment->get_sequence_number() >= m_cap_inst.m_assignments_bound)
            m_first_unexamined = 0;
        HDB_HPATH_PATTERN pattern(assignment->get_target_str());
        if (pattern.is_wildcard())
            m_wildcards.emplace_back(std::move(pattern), assignment);
        else
            m_by_path.emplace(pattern.get_text(), assignment);
    }
    m_index_is_stale = false;
}

void HDB_ASSIGNMENT_BINDER::bind_name(HDB_INSTANCE_NAME* name)
{
    const std::string path = name->get_short_hpath(HDB_HPATH_NO_ENTITIES);
    // An exact target equal to the name's bus path also reaches this name.
    for (const std::string_view key : {std::string_view(path), hdb_get_bus_path(path)}) {
        for (auto [entry, end] = m_by_path.equal_range(key); entry != end; ++entry)
            bind_target(entry->second, name);
    }
    for (const auto& [pattern, assignment] : m_wildcards) {
        if (pattern.matches(name))
            bind_target(assignment, name);
    }
}

void HDB_ASSIGNMENT_BINDER::bind_target(HDB_ASSIGNMENT* assignment, HDB_INSTANCE_NAME* target)
{
    // With marks at 10 and 50, assignment 7 with name 30 is skipped, while assignment 12 with name
    // 30 or assignment 7 with name 60 is bound. This keeps a restarted scan from adding options
    // twice.
    const bool compared_before = assignment->get_sequence_number() < m_cap_inst.m_assignments_bound &&
                                 target->get_id() < m_cap_inst.m_names_bound;
    if (compared_before)
        return;
    for (HDB_INSTANCE_NAME* source : find_sources(assignment))
        assignment->add_option(target, source);
}

/// One null when the assignment has no source or it matches nothing.
const std::vector<HDB_INSTANCE_NAME*>& HDB_ASSIGNMENT_BINDER::find_sources(const HDB_ASSIGNMENT* assignment)
{
    std::vector<HDB_INSTANCE_NAME*>& sources = m_sources[assignment];
    if (!sources.empty())
        return sources;
    if (assignment->test_flag(HDB_ASSIGNMENT::WILDCARD_SOURCE)) {
        const HDB_HPATH_PATTERN pattern(assignment->get_source_str());
        for (const std::unique_ptr<HDB_INSTANCE_NAME>& name : m_cap_inst.m_names) {
            if (name && pattern.matches(name.get()))
                sources.push_back(name.get());
        }
    }
    // Storing even a null result keeps the entry non-empty, which marks it as resolved for the
    // rest of the pass.
    if (sources.empty())
        sources.push_back(m_cap_inst.get_rooted_at()->find_in_descendants(assignment->get_source_str()));
    return sources;
}
