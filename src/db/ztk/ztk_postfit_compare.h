// After an incremental fit: whether the atoms of the partitions that keep their post-fit netlist came out unchanged.
// Each changed atom is a row of the report table "Incremental Compilation Preservation Failures".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class CDB_DB_ENTRIES;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;

/// Owns the previous compile's databases, so it is not copied.
class ZTK_POSTFIT_COMPARE_UTIL {
public:
    enum e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM : int {
        ATOM_ADDED = 0,
        ATOM_DELETED = 1,
        ATOM_PARAMETERS_CHANGED = 2,
        ATOM_CONNECTION_CHANGED = 3,
    };

    ZTK_POSTFIT_COMPARE_UTIL(CMP_FACADE* facade, BPM_BOUNDARY_PORT_MANAGER* bp_manager, CDB_ATOM_NETLIST* netlist);
    ~ZTK_POSTFIT_COMPARE_UTIL();
    ZTK_POSTFIT_COMPARE_UTIL(const ZTK_POSTFIT_COMPARE_UTIL&) = delete;
    ZTK_POSTFIT_COMPARE_UTIL& operator=(const ZTK_POSTFIT_COMPARE_UTIL&) = delete;

    /// True when every preserved post-fit atom matched its namesake in the netlist that the fit started from.
    bool compare_postfit_netlist_to_disk();
    /// Routing is not compared.
    bool compare_postfit_routing_to_disk() { return true; }
    /// The partition's own post-fit databases; false, with a debug line, when one is missing.
    bool read_incr_databases(const IDU_PARTITION* partition);

    static const char* get_failure_text(e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM reason);

private:
    bool supports_family() const;
    bool supports_partition(int partition_id) const;
    bool is_post_fit_atom(const CDB_ATOM_NODE* atom) const;
    bool preserve_routing(int partition_id) const;
    static bool is_boundary_port_atom(const CDB_ATOM_NODE* atom);
    static bool is_tapwell_atom(const CDB_ATOM_NODE* atom);
    bool supports_compare_atom(const CDB_ATOM_NODE* atom) const;
    bool supports_compare_atom_connections(const CDB_ATOM_NODE* atom) const;

    bool read_databases();
    bool read_previous_netlists();
    void index_previous_atoms();
    void dump_netlist(const CDB_CHIP_DB_ENTRY* chip, const char* suffix) const;
    bool compare_netlist();
    bool compare_atom_connections(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* previous);
    void add_failure(const std::string& name, e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM reason);
    void generate_report() const;

    CMP_FACADE* m_facade;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    std::unique_ptr<CDB_DB_ENTRIES> m_old_entries;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_old_chip; // of a partition's own databases
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_old_cap;
    CDB_ATOM_NETLIST* m_netlist;
    bool m_debug;
    std::unordered_map<std::string, const CDB_ATOM_NODE*> m_previous_atoms; // by name; the first of a name
    std::map<const CDB_ATOM_NODE*, std::string> m_previous_names;
    std::map<std::string, e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM> m_failures; // the first reason of a name
};
