// Lends the compile action point of the open revision to the panels of a user interface, each under a tag of its own,
// and takes it back. Without a user interface nobody borrows: code asks the name manager instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_NAME_MGR;

// Where the action points come from: the name manager of the process, which holds the open one.
class HDB_CMP_MANAGER {
public:
    HDB_CMP_ACTION_PT_INSTANCE* get_current_cap_inst() const;
};
HDB_CMP_MANAGER* hdb_get_cmp_manager();
HDB_NAME_MGR* hdb_get_ui_name_mgr();

class DBMUI_MANAGER {
public:
    // The manager of a key; the key of the access manager itself, 0xABCD, always has one. Another key that nobody has
    // used gives a new manager.
    static constexpr std::uint32_t k_access_manager_key = 0xABCD;
    static DBMUI_MANAGER* get_dbmui_manager(std::uint32_t key);

    void register_hdb_cmp_manager(HDB_CMP_MANAGER* manager) { m_cmp_manager = manager; }
    void register_hdb_ui_name_manager(HDB_NAME_MGR* manager) { m_name_manager = manager; }

    // The open action point, lent under the tag; null without a registered manager or an open action point. Only the
    // stage of a fitted compile (file type 0) is lent; `shared` and `second_name` are accepted as the callers give
    // them.
    HDB_CMP_ACTION_PT_INSTANCE* get_hdb_cmp_action_pt_instance(const std::string& tag, int file_type, bool shared,
                                                               const char* second_name);
    // Ends the borrow. Giving back null, or what was never lent under the tag, does nothing.
    void unget_hdb_cmp_action_pt_instance(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const std::string& tag);
    int get_borrow_count(const std::string& tag) const;

private:
    HDB_CMP_MANAGER* m_cmp_manager = nullptr;
    HDB_NAME_MGR* m_name_manager = nullptr;
    std::map<std::string, std::map<const HDB_CMP_ACTION_PT_INSTANCE*, int>> m_borrows;
};
