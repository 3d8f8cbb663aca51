// The ids that a stored name tree and the current one give the same names. A partition's stored stages name their
// atoms by the ids of their own trees, and the merge compares them with the current netlist's atoms and looks those up
// by the short paths of the names. The synthesis keeps the ids of the names that stay from one compile to the next,
// and a fit keeps those of its synthesis, so a stored tree mostly gives an id the name that the current tree gives it.
//
// A stored name and the current name of its id write the same path where every level up to the root has, in both
// trees, the same unit name, the same entity and the same parent. And no other current name writes that path where no
// level of it holds a bar or a colon: a name's children differ in their unit names, as the tree makes them, so two
// names below the root differ in some level, and a level reads as one pair of entity and unit only. Where both hold,
// an atom found by the id of its name is the one that its path would find, and two names of one id are one path.
#pragma once

#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

#include <cstdint>
#include <vector>

// What has been found of each id of one tree, asked once.
class FFIT_ID_VERDICTS {
public:
    enum class VERDICT : std::uint8_t { UNKNOWN, YES, NO };

    explicit FFIT_ID_VERDICTS(HDB_NAME_ID bound) : m_verdicts(bound, VERDICT::UNKNOWN) {}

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

// The current tree's names whose paths no other name of the tree writes. The tree stays as it is meanwhile.
class FFIT_CURRENT_NAMES {
public:
    explicit FFIT_CURRENT_NAMES(const HDB_CMP_ACTION_PT_INSTANCE& tree)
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
        const FFIT_ID_VERDICTS::VERDICT known = m_verdicts.get(id);
        return known == FFIT_ID_VERDICTS::VERDICT::UNKNOWN ? find_own_path(*name)
                                                           : known == FFIT_ID_VERDICTS::VERDICT::YES;
    }

private:
    bool find_own_path(const HDB_INSTANCE_NAME& name);

    const HDB_CMP_ACTION_PT_INSTANCE& m_tree;
    const HDB_INSTANCE_NAME* m_root;
    FFIT_ID_VERDICTS m_verdicts;
    std::vector<HDB_NAME_ID> m_walked; // the levels of one walk, which every walk reuses
};

// The ids of a stored tree that name, in the current tree, a name of the same path that no other current name writes.
// Both trees stay as they are meanwhile.
class FFIT_STORED_NAMES {
public:
    FFIT_STORED_NAMES(const HDB_CMP_ACTION_PT_INSTANCE& stored, FFIT_CURRENT_NAMES& current)
        : m_stored(stored), m_current(current), m_stored_root(stored.get_rooted_at()),
          m_verdicts(stored.get_next_iname_id())
    {}

    bool is_current(HDB_NAME_ID id)
    {
        const HDB_INSTANCE_NAME* stored = m_stored.get_instance_name(id);
        if (!stored || !m_current.has_own_path(id))
            return false;
        const HDB_INSTANCE_NAME* current = m_current.tree().get_instance_name(id);
        const FFIT_ID_VERDICTS::VERDICT known = m_verdicts.get(id);
        return known == FFIT_ID_VERDICTS::VERDICT::UNKNOWN ? find_current(*stored, *current)
                                                           : known == FFIT_ID_VERDICTS::VERDICT::YES;
    }

private:
    bool find_current(const HDB_INSTANCE_NAME& stored, const HDB_INSTANCE_NAME& current);

    const HDB_CMP_ACTION_PT_INSTANCE& m_stored;
    FFIT_CURRENT_NAMES& m_current;
    const HDB_INSTANCE_NAME* m_stored_root;
    FFIT_ID_VERDICTS m_verdicts;
    std::vector<HDB_NAME_ID> m_walked;
};
