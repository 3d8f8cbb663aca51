// One of a partition's databases as rapid recompile holds it: the chip entry with its netlist, the action point that
// owns the netlist's names, and what the fit kept beside them.
#pragma once

#include <memory>
#include <string>

class AMM_ATOM_MOD_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;
class RCF_INTERFACE_WRAPPER;

class ZTK_RR_DATABASE {
public:
    /// Whether the run changes the action point that a load reads. One that it only walks and merges from may be
    /// shared with the other partitions' runs, while a ZTK_RR_SHARED_NAME_TREES_SCOPE stands.
    enum class NAME_TREE_USE { CHANGED, READ_ONLY };

    explicit ZTK_RR_DATABASE(const IDU_PARTITION* partition);
    ~ZTK_RR_DATABASE();
    ZTK_RR_DATABASE(const ZTK_RR_DATABASE&) = delete;
    ZTK_RR_DATABASE& operator=(const ZTK_RR_DATABASE&) = delete;

    /// Reads the partition's databases of the stage, a database type such as DBM_TYPE_CMP, as the netlist kind of
    /// ZTK_RR_FIB_MANAGER. False when the chip entry, the action point or the netlist cannot be had; a file of them
    /// that is there but cannot be read is posted as an error.
    bool load(const char* stage, int db_type, NAME_TREE_USE use = NAME_TREE_USE::CHANGED);
    /// load() in two halves, so that the loads of several databases go side by side: the first reads the chip entry
    /// and starts the read of the action point, on a thread of its own where that reads its file; the second waits
    /// for it, posts what could not be read and reads the rest. Nothing is posted before the second half.
    void start_load(const char* stage, int db_type, NAME_TREE_USE use = NAME_TREE_USE::CHANGED);
    bool finish_load();
    /// Whether the last load found a file of the stage that cannot be read.
    bool is_unreadable() const { return m_is_unreadable; }
    /// Writes everything held under the stage; false when a database or the routing constraints cannot be written.
    bool write(const char* stage);
    /// Names of the netlist resolve in the database's action point from the first call to the second.
    bool open_cap_inst();
    bool close_cap_inst();
    /// The routing constraints that the fit kept, read at the first call and held until the database goes; false when
    /// it kept none.
    bool load_rcf();
    /// A text dump of the netlist under the name, and its atom file beside it.
    void dump(const std::string& base_name);
    /// The action point, which the database no longer holds; null where it was shared, which stays with its scope.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> release_names();
    /// The chip entry with its netlist, which the database no longer holds.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> release_chip();

    const IDU_PARTITION* get_partition() const { return m_partition; }
    CDB_CHIP_DB_ENTRY* get_chip() const { return m_chip; }
    CDB_ATOM_NETLIST* get_netlist() const;
    HDB_CMP_ACTION_PT_INSTANCE* get_cap() const { return m_cap; }
    RCF_INTERFACE_WRAPPER* get_rcf() const { return m_rcf; }
    AMM_ATOM_MOD_MANAGER* get_amm() const { return m_amm; }
    int get_db_type() const { return m_db_type; }
    /// The file of the action point that the last load read, or was handed for it.
    const std::string& get_name_tree_file() const { return m_name_tree_file; }

private:
    struct LOADING;
    void start_name_tree(const char* stage, NAME_TREE_USE use);

    const IDU_PARTITION* m_partition;
    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap = nullptr;
    RCF_INTERFACE_WRAPPER* m_rcf = nullptr;
    AMM_ATOM_MOD_MANAGER* m_amm = nullptr;
    std::string m_rcf_file;
    std::string m_name_tree_file;
    int m_db_type = -1;
    bool m_is_unreadable = false;
    bool m_owns_cap = true;             // false for a shared action point, which goes with its scope
    std::unique_ptr<LOADING> m_loading; // from the first half of a load to the second
};
