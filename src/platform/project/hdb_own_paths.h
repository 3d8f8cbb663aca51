// The names of a tree whose short paths no other name of the tree writes. A name and every level of its path up to
// the root are walked once: a name's children differ in their unit names, as the tree makes them, so two names below
// the root differ in some level, and where no level holds a bar or a colon a level reads as one pair of entity and
// unit only. Two such names of one tree therefore never write one path, which lets a walk over many names tell them
// apart by the names themselves rather than by their paths' texts.
#pragma once

#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

#include <cstdint>
#include <vector>

// What has been found of each id of one tree, asked once.
class HDB_ID_VERDICTS {
public:
    enum class VERDICT : std::uint8_t { UNKNOWN, YES, NO };

    explicit HDB_ID_VERDICTS(HDB_NAME_ID bound) : m_verdicts(bound, VERDICT::UNKNOWN) {}

    VERDICT get(HDB_NAME_ID id) const { return id < m_verdicts.size() ? m_verdicts[id] : VERDICT::NO; }
    bool set(HDB_NAME_ID id, bool verdict)
    {
        if (id < m_verdicts.size())
            m_verdicts[id] = verdict ? VERDICT::YES : VERDICT::NO;
        return verdict;
    }

private:
    std::vector<VERDICT> m_verdicts;
};

// The tree's names whose paths no other name of the tree writes. The tree stays as it is meanwhile.
class HDB_OWN_PATHS {
public:
    explicit HDB_OWN_PATHS(const HDB_CMP_ACTION_PT_INSTANCE& tree)
        : m_tree(tree), m_root(tree.get_rooted_at()), m_verdicts(tree.get_next_iname_id())
    {}

    const HDB_CMP_ACTION_PT_INSTANCE& tree() const { return m_tree; }
    const HDB_INSTANCE_NAME* root() const { return m_root; }
    // Whether the id names a name below the root whose levels hold no bar and no colon. The verdict is of the name,
    // which a walk from below may have reached although no id leads to it any more.
    bool has_own_path(HDB_NAME_ID id)
    {
        const HDB_INSTANCE_NAME* name = m_tree.get_instance_name(id);
        if (!name)
            return false;
        const HDB_ID_VERDICTS::VERDICT known = m_verdicts.get(id);
        return known == HDB_ID_VERDICTS::VERDICT::UNKNOWN ? find_own_path(*name)
                                                          : known == HDB_ID_VERDICTS::VERDICT::YES;
    }

private:
    bool find_own_path(const HDB_INSTANCE_NAME& name);

    const HDB_CMP_ACTION_PT_INSTANCE& m_tree;
    const HDB_INSTANCE_NAME* m_root;
    HDB_ID_VERDICTS m_verdicts;
    std::vector<HDB_NAME_ID> m_walked; // the levels of one walk, which every walk reuses
};
