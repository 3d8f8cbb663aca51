// The names of a netlist's atoms and nets, made and found from the unit of the last name.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_instance_name.h"

#include <string>
#include <string_view>

namespace {

// The names of a netlist mostly follow others of the same unit, so the unit of the last name is kept with the text of
// its path: a name in it is then made or found from its last level alone, where each level of the path would be looked
// for again, hashing each. The answers, and the faults, are those of the whole path.
class UNIT_OF_LAST_NAME {
public:
    explicit UNIT_OF_LAST_NAME(HDB_INSTANCE_NAME* root) : m_root(root) {}

    /// The name at the path, created as needed, or a fault. `found_by_path`, where given, tells whether `find` of
    /// the same path is sure to answer this name: true for a child of its unit whose unit name is the path's last
    /// level as it stands, which both walk to alike, and false for any other, which may be so or not.
    HDB_INSTANCE_NAME* create(std::string_view path, bool* found_by_path = nullptr)
    {
        if (found_by_path)
            *found_by_path = false;
        std::string_view unit_path, level;
        if (path.starts_with('!') || !split(path, unit_path, level))
            return cdb_json_create_name(m_root, path);
        if (!m_has_unit || !cdb_json_same_text(unit_path, m_unit_path)) {
            HDB_INSTANCE_NAME* unit = HDB_INSTANCE_NAME::create_name(m_root, unit_path);
            if (!unit)
                return cdb_json_create_name(m_root, path);
            keep(unit_path, unit);
        }
        // A level without an entity, in a unit with room below it, is the unit's child of that name.
        const HDB_HLEVEL parsed = HDB_HLEVEL::parse(level);
        if (!parsed.instance.empty() && parsed.entity.empty() && m_unit_depth < HDB_INSTANCE_NAME::MAX_LEVELS) {
            if (found_by_path)
                *found_by_path = cdb_json_same_text(parsed.instance, level);
            return m_unit->create_child(parsed.instance);
        }
        HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(m_unit, level);
        return name ? name : cdb_json_create_name(m_root, path);
    }

    /// The name at the path, or null; nothing is created. Names may still be made while it looks: `is_sure`, where
    /// given, tells whether the names made later leave the answer as it is. A path is found along the instances of its
    /// levels, which a later name cannot change once they are there; a child that is not there as its level stands
    /// may be found by its instance alone only until a name comes that is there so, which makes the answer unsure.
    HDB_INSTANCE_NAME* find(std::string_view path, bool* is_sure = nullptr)
    {
        std::string_view unit_path, level;
        HDB_INSTANCE_NAME* name = nullptr;
        bool is_literal = true;
        if (!split(path, unit_path, level)) {
            name = m_root->find_in_descendants(path);
        } else {
            if (!m_has_unit || !cdb_json_same_text(unit_path, m_unit_path))
                keep(unit_path, m_root->find_in_descendants(unit_path));
            // A level without an entity is the name of a child, which is looked for as it stands.
            const HDB_HLEVEL parsed = HDB_HLEVEL::parse(level);
            const bool is_child = !parsed.instance.empty() && parsed.entity.empty();
            is_literal = !is_child || parsed.instance.size() == level.size();
            if (m_unit)
                name = is_child ? m_unit->find_in_children(level) : m_unit->find_in_descendants(level);
        }
        if (is_sure)
            *is_sure = name && is_literal;
        return name;
    }

private:
    // The path before its last bar, and its last level. False for a path without a unit, or one that starts with a bar,
    // which the walk of its levels passes over.
    static bool split(std::string_view path, std::string_view& unit_path, std::string_view& level)
    {
        const std::size_t bar = path.rfind('|');
        if (bar == std::string_view::npos || path.starts_with('|'))
            return false;
        unit_path = path.substr(0, bar);
        level = path.substr(bar + 1);
        return true;
    }

    // A unit that no name has yet is looked for again, as a later name may make it.
    void keep(std::string_view unit_path, HDB_INSTANCE_NAME* unit)
    {
        m_unit_path.assign(unit_path);
        m_unit = unit;
        m_unit_depth = unit ? unit->get_hierarchy_depth() : 0;
        m_has_unit = unit != nullptr;
    }

    HDB_INSTANCE_NAME* m_root;
    std::string m_unit_path;
    HDB_INSTANCE_NAME* m_unit = nullptr;
    int m_unit_depth = 0;
    bool m_has_unit = false;
};

} // namespace
