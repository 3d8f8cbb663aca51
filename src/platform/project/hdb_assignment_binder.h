// Gives assignments their options on the names that their targets match.
#pragma once

#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_instance_name.h"

#include <map>
#include <string>
#include <vector>

/// Works when an option is next read, so that names and assignments may be made in any order, and compares each name
/// with each assignment once, so that an option that was destroyed or moved does not come back.
class HDB_ASSIGNMENT_BINDER {
public:
    explicit HDB_ASSIGNMENT_BINDER(HDB_CMP_ACTION_PT_INSTANCE& cap_inst) : m_cap_inst(cap_inst) {}

    void note_assignments_changed() { m_index_is_stale = true; }
    void bind();
    /// The options of all point-to-point assignments.
    std::vector<HDB_OPTION*> get_connection_options();

private:
    void build_index();
    void bind_name(HDB_INSTANCE_NAME* name);
    void bind_target(HDB_ASSIGNMENT* assignment, HDB_INSTANCE_NAME* target);
    const std::vector<HDB_INSTANCE_NAME*>& find_sources(const HDB_ASSIGNMENT* assignment);

    HDB_CMP_ACTION_PT_INSTANCE& m_cap_inst;
    bool m_index_is_stale = true;
    HDB_NAME_ID m_first_unexamined = 0;
    std::multimap<std::string, HDB_ASSIGNMENT*, std::less<>> m_by_path;
    std::vector<std::pair<HDB_HPATH_PATTERN, HDB_ASSIGNMENT*>> m_wildcards;
    std::vector<HDB_ASSIGNMENT*> m_connections;
    std::map<const HDB_ASSIGNMENT*, std::vector<HDB_INSTANCE_NAME*>> m_sources; // found during one bind()
};
