// The database entries of a compile, which hang on its action point and are stored by stage under the project's db/.
#pragma once

#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class PDB_WRITTEN_SEGMENT;

/// A level of the hierarchy that atoms belong to. A flattened design has only the top one.
class CDB_ATOM_HIERARCHY {
public:
    explicit CDB_ATOM_HIERARCHY(CDB_ATOM_HIERARCHY* parent = nullptr) : m_parent(parent) {}

    CDB_ATOM_HIERARCHY* get_parent() const { return m_parent; }
    CDB_ATOM_HIERARCHY* create_child();
    /// Itself and everything below it, parents first.
    std::list<CDB_ATOM_HIERARCHY*> get_hierarchy_subtree_list();

private:
    CDB_ATOM_HIERARCHY* m_parent;
    std::vector<std::unique_ptr<CDB_ATOM_HIERARCHY>> m_children;
};

class CDB_HIERARCHY_DB_ENTRY {
public:
    CDB_ATOM_HIERARCHY* get_top_atom_hierarchy() { return &m_top; }
    std::list<CDB_ATOM_HIERARCHY*> get_atom_hierarchy_list() { return m_top.get_hierarchy_subtree_list(); }

private:
    CDB_ATOM_HIERARCHY m_top;
};

/// A compile has one chip, so only entry 0 exists.
class CDB_DB_ENTRIES : public HDB_ATTACHMENT {
public:
    /// Both throw PDB_DATABASE_EXCEPTION. Loading changes neither the current netlist nor the next atom id.
    static std::unique_ptr<CDB_DB_ENTRIES> load(const std::string& path);
    void save(const std::string& path) const;
    /// As save(), but the file is in its place only once committed.
    PDB_WRITTEN_SEGMENT save_uncommitted(const std::string& path) const;

    CDB_CHIP_DB_ENTRY* get_chip_db_entry(int index = 0) const { return index == 0 ? m_chip.get() : nullptr; }
    CDB_HIERARCHY_DB_ENTRY* get_hierarchy_db_entry(int index = 0) { return index == 0 ? &m_hierarchy : nullptr; }
    /// Answers the entry that it replaces. Atoms without a hierarchy join the top one.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> set_chip_db_entry(std::unique_ptr<CDB_CHIP_DB_ENTRY> chip);

private:
    CDB_HIERARCHY_DB_ENTRY m_hierarchy;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_chip;
};

class CDB_CMP_ENTRY {
public:
    enum STAGE : int {
        POST_SYNTHESIS = 1,
        POST_FIT = 3,
        FITTER_POST_OPERATIONS = 9,
        POST_FIT_COMPARISON = 10,
        RR_PREVIOUS = 20,
        RR_CURRENT = 21,
    };

    /// The entries that the action point holds; null when it is null or holds none. They are loaded along with it,
    /// so there is never anything to update.
    static CDB_DB_ENTRIES* get_db_entries(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    static CDB_DB_ENTRIES* get_db_entries_no_update(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
    {
        return get_db_entries(cap_inst);
    }
    /// Chip entry 0 of those, or null.
    static CDB_CHIP_DB_ENTRY* get_chip_entry(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    /// Replaces the action point's entries. Their chip entry gets its chip, and their netlist becomes the current one.
    static CDB_DB_ENTRIES* set_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                          std::unique_ptr<CDB_DB_ENTRIES> entries);
    /// The same with new entries, whose chip entry has an empty netlist.
    static CDB_CHIP_DB_ENTRY* create_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    static void free_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) { cap_inst->set_attachment(nullptr); }

    /// Null when the stage is not stored; a damaged file throws PDB_DATABASE_EXCEPTION. Neither the action point,
    /// the current netlist nor the next atom id changes.
    static std::unique_ptr<CDB_DB_ENTRIES> read_named_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, STAGE stage);
    static void delete_named_db_entries(const std::string& revision, STAGE stage);
    static std::string get_file_name(const std::string& revision, STAGE stage);
};
