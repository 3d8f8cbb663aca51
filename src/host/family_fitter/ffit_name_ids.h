// The ids that a stored name tree and the current one give the same names. A partition's stored stages name their
// atoms by the ids of their own trees, and the merge compares them with the current netlist's atoms and looks those up
// by the short paths of the names. The synthesis keeps the ids of the names that stay from one compile to the next,
// and a fit keeps those of its synthesis, so a stored tree mostly gives an id the name that the current tree gives it.
//
// A stored name and the current name of its id write the same path where every level up to the root has, in both
// trees, the same unit name, the same entity and the same parent. And no other current name writes that path where no
// level of it holds a bar or a colon (HDB_OWN_PATHS). Where both hold, an atom found by the id of its name is the one
// that its path would find, and two names of one id are one path.
#pragma once

#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_own_paths.h"

#include <vector>

// The ids of a stored tree that name, in the current tree, a name of the same path that no other current name writes.
// Both trees stay as they are meanwhile.
class FFIT_STORED_NAMES {
public:
    // `holds_same_names` tells that the stored tree holds the names of the current one, as their files tell
    // (HDB_CMP_ACTION_PT_INSTANCE::holds_names_of), as a recompile's trees do where no name has changed: each id
    // then names one name in both, whose levels agree up to the root, and no level needs to be compared.
    FFIT_STORED_NAMES(const HDB_CMP_ACTION_PT_INSTANCE& stored, HDB_OWN_PATHS& current, bool holds_same_names = false)
        : m_stored(stored), m_current(current), m_stored_root(stored.get_rooted_at()),
          m_verdicts(stored.get_next_iname_id()), m_holds_same_names(holds_same_names)
    {}

    // Whether the stored tree holds the names of the current one: every id names the same name in both.
    bool holds_same_names() const { return m_holds_same_names; }

    bool is_current(HDB_NAME_ID id)
    {
        const HDB_INSTANCE_NAME* stored = m_stored.get_instance_name(id);
        if (!stored || !m_current.has_own_path(id))
            return false;
        if (m_holds_same_names)
            return true;
        const HDB_INSTANCE_NAME* current = m_current.tree().get_instance_name(id);
        const HDB_ID_VERDICTS::VERDICT known = m_verdicts.get(id);
        return known == HDB_ID_VERDICTS::VERDICT::UNKNOWN ? find_current(*stored, *current)
                                                          : known == HDB_ID_VERDICTS::VERDICT::YES;
    }

private:
    bool find_current(const HDB_INSTANCE_NAME& stored, const HDB_INSTANCE_NAME& current);

    const HDB_CMP_ACTION_PT_INSTANCE& m_stored;
    HDB_OWN_PATHS& m_current;
    const HDB_INSTANCE_NAME* m_stored_root;
    HDB_ID_VERDICTS m_verdicts;
    bool m_holds_same_names;
    std::vector<HDB_NAME_ID> m_walked;
};
