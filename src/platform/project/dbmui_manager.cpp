/*
 * Keeps one borrow manager per key and counts, by tag and action point, how often the open action
 * point is lent. Both managers must be registered before a borrow succeeds; the action point
 * itself comes from the name manager by way of HDB_CMP_MANAGER. Lending passes on a plain pointer
 * and no ownership.
 */
#include "platform/project/dbmui_manager.h"

#include "platform/project/hdb_name_mgr.h"

#include <memory>

HDB_CMP_ACTION_PT_INSTANCE* HDB_CMP_MANAGER::get_current_cap_inst() const
{
    return HDB_NAME_MGR::get_main_cap_inst();
}

HDB_CMP_MANAGER* hdb_get_cmp_manager()
{
    static HDB_CMP_MANAGER s_manager;
    return &s_manager;
}

HDB_NAME_MGR* hdb_get_ui_name_mgr()
{
    // The name manager's state is the process's, so one object stands for it.
    static HDB_NAME_MGR s_manager;
    return &s_manager;
}

DBMUI_MANAGER* DBMUI_MANAGER::get_dbmui_manager(std::uint32_t key)
{
    static std::map<std::uint32_t, std::unique_ptr<DBMUI_MANAGER>> s_managers;
    // An unknown key gets an empty slot here, which is filled at once; the manager then stays at
    // the same address until the process exits.
    std::unique_ptr<DBMUI_MANAGER>& manager = s_managers[key];
    if (!manager)
        manager = std::make_unique<DBMUI_MANAGER>();
    return manager.get();
}

HDB_CMP_ACTION_PT_INSTANCE* DBMUI_MANAGER::get_hdb_cmp_action_pt_instance(const std::string& tag, int file_type, bool,
                                                                          const char*)
{
    constexpr int k_fitted_stage = 0;
    if (!m_cmp_manager || !m_name_manager || file_type != k_fitted_stage)
        return nullptr;
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = m_cmp_manager->get_current_cap_inst();
    if (cap_inst)
        ++m_borrows[tag][cap_inst];
    return cap_inst;
}

// The pointer serves as a key and is not followed. Two borrows under one tag need two returns: the
// count goes 2, 1, and at 0 the entry goes, followed by the tag once it has no entries.
void DBMUI_MANAGER::unget_hdb_cmp_action_pt_instance(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const std::string& tag)
{
    const auto lent = m_borrows.find(tag);
    if (!cap_inst || lent == m_borrows.end())
        return;
    const auto count = lent->second.find(cap_inst);
    if (count == lent->second.end())
        return;
    if (--count->second == 0)
        lent->second.erase(count);
    if (lent->second.empty())
        m_borrows.erase(lent);
}

int DBMUI_MANAGER::get_borrow_count(const std::string& tag) const
{
    const auto lent = m_borrows.find(tag);
    int count = 0;
    if (lent != m_borrows.end())
        for (const auto& [cap_inst, borrows] : lent->second)
            count += borrows;
    return count;
}
