// The short paths of many names of one tree, each as HDB_INSTANCE_NAME::append_short_hpath writes it. A netlist's
// atoms, and a partition's, come a block at a time from one parent, whose path every name of the block repeats: the
// path of the parent of the name before is kept, and a name below it only adds its own level.
#pragma once

#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"

#include <string>

class HDB_SHORT_PATHS {
public:
    // Over `text`; empty for no name. The names of one object are of one tree, which stays as it is meanwhile.
    void write(const HDB_INSTANCE_NAME* name, std::string& text)
    {
        text.clear();
        append(name, text);
    }
    // The same at the end of `text`, which keeps what it held.
    void append(const HDB_INSTANCE_NAME* name, std::string& text)
    {
        if (!name)
            return;
        const HDB_INSTANCE_NAME* parent = name->get_parent();
        const HDB_INSTANCE_NAME* root = name->get_cap_inst()->get_rooted_at();
        // The tree's top and its root are not levels of a path, and a tree without a root names every path from the
        // top: such names are written whole.
        if (!parent || !root || name == root || parent == root || !parent->get_parent()) {
            name->append_short_hpath(text);
            return;
        }
        if (parent != m_parent) {
            m_parent = parent;
            m_parent_path.clear();
            parent->append_short_hpath(m_parent_path);
        }
        text.append(m_parent_path).append(1, k_level_separator);
        // A level reads "entity:unit", or "unit" where no entity is its source.
        if (const HDB_SOURCE_COMPONENT* entity = name->get_source_component())
            text.append(entity->get_name()).append(1, k_entity_separator);
        text.append(name->get_unit_name());
    }

private:
    static constexpr char k_level_separator = '|';
    static constexpr char k_entity_separator = ':';

    const HDB_INSTANCE_NAME* m_parent = nullptr;
    std::string m_parent_path; // of m_parent
};
