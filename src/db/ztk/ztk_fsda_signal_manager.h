// The signals that cross the boundaries of design partitions in the last compiled netlist, and for every partition
// and every included region the signals that enter and leave it, with the user's secured-signal assignments.
#pragma once

#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;
class ZTK_FSDA_SIGNAL_MANAGER;

enum e_ZTK_FSDA_SIGNAL_TYPE : int {
    ZTK_FSDA_SIGNAL_INPUT_PIN = 0,
    ZTK_FSDA_SIGNAL_BIDIR_PIN = 1,
    ZTK_FSDA_SIGNAL_PARTITION_OUTPUT = 2,
    /// Known only from a security-level assignment.
    ZTK_FSDA_SIGNAL_UNKNOWN = 3,
};

/// One signal, made and deleted by its manager.
class ZTK_FSDA_SIGNAL {
public:
    using NAME_LIST = std::list<std::string>;

    e_ZTK_FSDA_SIGNAL_TYPE get_type() const { return m_type; }
    /// "Input Pin", "Bidirectional Pin", "Partition Output" or "Unknown".
    std::string get_type_ui_str() const;
    e_TSU_FSDA_LEVEL get_fsda_level() const { return m_fsda_level; }
    bool is_from_netlist() const { return m_from_netlist; }
    /// The regions whose security routing members name the signal, in the order found.
    const NAME_LIST* get_fsda_routing_region_names() const { return &m_fsda_routing_region_names; }
    bool has_fsda_routing_region_asgmt() const { return m_has_fsda_routing_region_asgmt; }
    bool has_fsda_level_asgmt() const { return m_has_fsda_level_asgmt; }
    /// Nothing fills these yet: a signal without them lies wholly in its region.
    const std::set<std::string>* get_fanout_pins() const { return &m_fanout_pins; }
    const std::set<int>* get_dst_region_ids() const { return &m_dst_region_ids; }
    /// The boundary-port manager's ids of the partitions that the signal enters.
    const std::set<int>* get_dst_partition_bpm_ids() const { return &m_dst_partition_bpm_ids; }
    int get_src_region_id() const { return m_src_region_id; }
    /// The short path as it was found.
    std::string get_name() const { return m_name; }

private:
    friend class ZTK_FSDA_SIGNAL_MANAGER;
    friend struct std::default_delete<ZTK_FSDA_SIGNAL>;

    ZTK_FSDA_SIGNAL(const std::string& name, const e_ZTK_FSDA_SIGNAL_TYPE& type, const e_TSU_FSDA_LEVEL& level,
                    bool from_netlist)
        : m_name(name), m_type(type), m_fsda_level(level), m_from_netlist(from_netlist)
    {}
    ~ZTK_FSDA_SIGNAL() = default;
    /// Forgets what the assignments said, and keeps what the netlist said.
    void clear_assignments();

    std::string m_name;
    e_ZTK_FSDA_SIGNAL_TYPE m_type;
    e_TSU_FSDA_LEVEL m_fsda_level;
    bool m_from_netlist;
    NAME_LIST m_fsda_routing_region_names;
    bool m_has_fsda_routing_region_asgmt = false;
    bool m_has_fsda_level_asgmt = false;
    int m_src_region_id = 0;
    std::set<int> m_dst_region_ids;
    std::set<int> m_dst_partition_bpm_ids;
    std::set<std::string> m_fanout_pins;
};

/// Orders signals by name, so that lists made from a set do not follow the signals' addresses.
struct ZTK_FSDA_SIGNAL_NAME_ORDER {
    bool operator()(const ZTK_FSDA_SIGNAL* a, const ZTK_FSDA_SIGNAL* b) const;
};
using ZTK_FSDA_SIGNAL_SET = std::set<ZTK_FSDA_SIGNAL*, ZTK_FSDA_SIGNAL_NAME_ORDER>;

/// The signals that enter and leave one partition or region; the manager owns the signals.
struct ZTK_FSDA_SIGNAL_SETS {
    ZTK_FSDA_SIGNAL_SET m_inputs;
    ZTK_FSDA_SIGNAL_SET m_outputs;
};

/// One manager for each partition storage. The project's (storage 0) serves the Tcl commands and follows the edits of
/// regions and partitions; the compile's (storage 1) takes the netlist of the facade that it is first asked with.
class ZTK_FSDA_SIGNAL_MANAGER {
public:
    /// Null, remembering nothing, when the storage has no project information.
    static const ZTK_FSDA_SIGNAL_MANAGER* get_instance(e_IDU_STORAGE_TYPE type, CMP_FACADE* facade);
    /// Loads the manager of the storage again, if it exists: from the assignments alone, or also from the last
    /// compilation. False when it does not exist.
    static bool reload(e_IDU_STORAGE_TYPE type, bool assignments_only);
    /// Deletes the managers of both storages.
    static void delete_instances();

    ZTK_FSDA_SIGNAL_MANAGER(const ZTK_FSDA_SIGNAL_MANAGER&) = delete;
    ZTK_FSDA_SIGNAL_MANAGER& operator=(const ZTK_FSDA_SIGNAL_MANAGER&) = delete;

    /// Null for a region that is not included: disabled, a security routing interface, or unknown.
    const ZTK_FSDA_SIGNAL_SET* get_region_input_signals(const std::string& region) const;
    const ZTK_FSDA_SIGNAL_SET* get_region_output_signals(const std::string& region) const;
    /// Whether the last full load found a netlist with partitions.
    bool loaded_signals_from_last_compilation() const { return m_loaded_signals_from_last_compilation; }

    // Hierarchy paths as keys: trimmed, shortened, and with the entities left out. A wildcard pattern stays as
    // written.
    static bool contains_wildcard_characters(const std::string& text);
    /// False, leaving the path as it was, for a path that is not valid.
    static bool normalize_hpath(std::string* hpath);
    static std::string canonicalize_hpath(const std::string& hpath);

private:
    using SETS_MAP = std::map<std::string, std::unique_ptr<ZTK_FSDA_SIGNAL_SETS>>;

    ZTK_FSDA_SIGNAL_MANAGER() = default;
    ~ZTK_FSDA_SIGNAL_MANAGER();
    friend struct std::default_delete<ZTK_FSDA_SIGNAL_MANAGER>;

    e_TSU_STORAGE_TYPE get_tsu_storage_type() const;
    void load_data(e_IDU_STORAGE_TYPE type, bool assignments_only, CMP_FACADE* facade);
    void clear_data();

    // From the last compilation.
    void load_signals_from_last_compilation(CMP_FACADE* facade);
    /// Finds the action point of the last compile for the project's storage, and answers whether it was borrowed.
    HDB_CMP_ACTION_PT_INSTANCE* find_last_compilation(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>* read_from_disk,
                                                      bool* borrowed) const;
    CDB_ATOM_NETLIST* get_atom_netlist(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst) const;
    static BPM_BOUNDARY_PORT_MANAGER* load_bpm(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_ATOM_NETLIST* netlist,
                                               bool* created_bpm);
    static void unload_bpm(BPM_BOUNDARY_PORT_MANAGER* manager);
    void load_signals_from_atom_netlist_and_bpm(const CDB_ATOM_NETLIST* netlist, const BPM_BOUNDARY_PORT_MANAGER* bpm);
    void add_signal_from_netlist(const HDB_INSTANCE_NAME* name, e_ZTK_FSDA_SIGNAL_TYPE type, int src_pid, int dst_pid,
                                 const BPM_BOUNDARY_PORT_MANAGER& bpm);
    ZTK_FSDA_SIGNAL_SETS* get_partition_signal_sets(int pid, const BPM_BOUNDARY_PORT_MANAGER& bpm) const;
    /// A pin or an I/O buffer counts for the partition of the secured region that holds its pad.
    int get_effective_partition_id(const BPM_BOUNDARY_PORT_MANAGER& bpm, const CDB_ATOM_NODE* atom) const;

    // From the assignments.
    static bool should_include_region(const TSU_REGION* region);
    void reload_signals_from_assignments();
    void load_signals_from_assignments();
    void load_region_signals_from_assignments();
    void assign_partitions_to_regions(const TSU_REGION_MANAGER& regions, const IDU_PARTITION_MANAGER& partitions);
    void remove_signals_inside_regions(const TSU_REGION_MANAGER& regions);
    void set_region_ids(const TSU_REGION_MANAGER& regions);
    void apply_level_assignments(const TSU_REGION_MANAGER& regions);
    void apply_routing_member_assignments(const TSU_REGION_MANAGER& regions);
    ZTK_FSDA_SIGNAL* create_signal(const std::string& key, const std::string& name, e_ZTK_FSDA_SIGNAL_TYPE type,
                                   e_TSU_FSDA_LEVEL level, bool from_netlist);

    SETS_MAP m_partition_signal_sets; // by the canonical path of the partition's root instance
    SETS_MAP m_region_signal_sets;    // by the region's name
    std::map<std::string, std::unique_ptr<ZTK_FSDA_SIGNAL>> m_signals; // by canonical path
    bool m_loaded_signals_from_last_compilation = false;
    e_IDU_STORAGE_TYPE m_storage_type = IDU_STORAGE_TYPE_INVALID;
};
