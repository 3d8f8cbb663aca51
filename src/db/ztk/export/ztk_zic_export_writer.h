// The writers of a partition export: one pass for each exported netlist, which writes the partition's files into the
// export's temporary folder.
#pragma once

#include "platform/base/file_path.h"
#include "platform/ids/cdb_atom_bits.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_BOUNDARY_PORT;
class CDB_CHIP_DB_ENTRY;
class CDB_DB_ENTRIES;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;
class IDU_PARTITION;

/// What the driver asks of its writer; it sets exactly one of the two passes before each call of write().
struct ZTK_ZIC_EXPORT_SETTINGS {
    std::string export_file;
    std::string partition_name; ///< empty for the root partition
    std::string partition_hpath;
    std::string tmp_dir;
    std::string revision; ///< the base name of every file of a pass
    bool post_synth = false;
    bool post_fit = false;
    bool routing = false; ///< never in the post-synthesis pass
    bool compress = true;
    bool flatten = true;
};

/// A resource's use in the information file: "used / available ( percent % )", with the use capped at the capacity,
/// or the bare count of a resource that the device has no capacity of.
std::string ztk_zic_export_format_usage(int used, int available);

/// The partition of an atom, as the I/O option mover sees it.
class ZTK_ATOM_TO_PID_MAPPER {
public:
    virtual ~ZTK_ATOM_TO_PID_MAPPER() = default;
    virtual int get_partition_id(const CDB_ATOM_NODE* atom) const = 0;
};

class ZTK_BPM_ATOM_TO_PID_MAPPER : public ZTK_ATOM_TO_PID_MAPPER {
public:
    explicit ZTK_BPM_ATOM_TO_PID_MAPPER(const BPM_BOUNDARY_PORT_MANAGER* bp_manager) : m_bp_manager(bp_manager) {}
    int get_partition_id(const CDB_ATOM_NODE* atom) const override;

private:
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
};

class ZTK_ZIC_EXPORT_BASE_WRITER {
public:
    explicit ZTK_ZIC_EXPORT_BASE_WRITER(ZTK_ZIC_EXPORT_SETTINGS* settings);
    virtual ~ZTK_ZIC_EXPORT_BASE_WRITER();
    ZTK_ZIC_EXPORT_BASE_WRITER(const ZTK_ZIC_EXPORT_BASE_WRITER&) = delete;
    ZTK_ZIC_EXPORT_BASE_WRITER& operator=(const ZTK_ZIC_EXPORT_BASE_WRITER&) = delete;

    /// One pass, for the switches now in the settings: true when every file of the pass was written.
    virtual bool write() = 0;
    /// The failures counted in the last pass.
    int get_error_count() const { return m_error_count; }

    const ZTK_ZIC_EXPORT_SETTINGS& get_settings() const { return *m_settings; }
    const HDB_INSTANCE_NAME* get_export_root() const { return m_export_root; }
    const HDB_CMP_ACTION_PT_INSTANCE* get_cap_inst() const { return m_cap_inst.get(); }
    const CDB_CHIP_DB_ENTRY* get_chip() const { return m_chip; }
    const CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }

    /// "post_synth" stages are DBM_TYPE_MAP, the others DBM_TYPE_CMP.
    const char* get_stage() const;
    /// Whether the revision's database of the stage exists.
    static bool database_exists(const std::string& revision, const char* stage);
    /// The leaf of a hierarchy path: what follows its last "|".
    static std::string leaf_name(const std::string& hpath);

protected:
    /// A file of the pass in the temporary folder: "<revision>.<stage><extension of the type>".
    FIO_PATH get_pass_file(FIO_EXTENSION_TYPE type) const;
    /// Counts the failure and tells the user which file could not be written; always false.
    bool fail_write(const FIO_PATH& path);

    // The pass's action point, chip entry and checks.
    bool check_device_and_netlist();
    bool find_export_root(const IDU_PARTITION* partition);
    bool run_checks();
    bool check_unsupported_atoms(const CDB_ATOM_NETLIST* netlist);
    bool check_logic_analyser();
    bool check_post_fit_logic(const HDB_INSTANCE_NAME* export_root);
    bool ensure_device_loaded();
    void fix_region_assignments();
    void open_debug_instances();
    void write_discovery_db(const FIO_PATH& path);

    // Files of both writers.
    bool write_hierarchy_exchange(const std::string& path);
    bool write_atoms(const std::string& path);

    // The checks that refuse an export.
    bool check_export_partition();
    bool check_jtag_export(const IDU_PARTITION* partition);
    bool has_jtag_debug_module(const HDB_INSTANCE_NAME* instance) const;
    bool check_multi_hierarchy(const IDU_PARTITION* partition);

    /// The action point is open in the name manager while it is set.
    void open_cap_inst(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst);
    void close_cap_inst();

    ZTK_ZIC_EXPORT_SETTINGS* m_settings;
    HDB_INSTANCE_NAME* m_export_root = nullptr;
    const IDU_PARTITION* m_idu_partition = nullptr;
    int m_error_count = 0;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_cap_inst;
    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    CDB_DB_ENTRIES* m_db_entries = nullptr; ///< flatten writer only; the action point owns them
    bool m_debug = false;
};

/// Orders partitions by their first hierarchy path, descending, so that a child comes before its parent.
struct ZTK_ZIC_EXPORT_PARTITION_ORDER {
    bool operator()(const IDU_PARTITION* a, const IDU_PARTITION* b) const;
};

/// Reads the databases of the whole compiled revision and cuts the exported partition, with the partitions below it,
/// out of the netlist.
class ZTK_ZIC_EXPORT_FLATTEN_WRITER : public ZTK_ZIC_EXPORT_BASE_WRITER {
public:
    using ZTK_ZIC_EXPORT_BASE_WRITER::ZTK_ZIC_EXPORT_BASE_WRITER;
    ~ZTK_ZIC_EXPORT_FLATTEN_WRITER() override;

    bool write() override;

    using PARTITION_SET = std::set<const IDU_PARTITION*, ZTK_ZIC_EXPORT_PARTITION_ORDER>;
    const PARTITION_SET& get_export_partitions() const { return m_export_partitions; }

private:
    friend class ZTK_ZIC_EXPORT_FLATTEN_WRITER_TEST;

    bool open_pass_hierarchy_db();
    bool read_pass_db_entries();
    void close_pass_hierarchy_db();
    bool create_bp_manager();
    void delete_bp_manager();
    /// Frees the entries, closes the action point and ends the pass's partial-reconfiguration data.
    void end_pass();
    bool write_flattened(const IDU_PARTITION* partition);

    // The netlist pass.
    bool prepare_netlist(const char* stage, bool routing);
    bool prepare_whole_design();
    bool is_changed_by_eco() const;
    bool move_io_options();
    bool select_export_partition();
    void cut_netlist(int pid);
    void collect_partition_tree(int pid, std::set<int>* ids) const;
    bool make_safe_name(int pid, CDB_ATOM_NODE* atom);
    void remove_inline_internal_ports();
    void add_export_partitions(int pid);
    void remove_node(CDB_ATOM_NODE* atom);
    int find_export_partition_id() const;

    // Routing.
    bool write_rcf(const std::string& path);
    bool update_used_power_tiles();

    // Pins and global signals.
    bool check_global_signals();
    void remove_simple_pins();
    /// Removes a pin with the one buffer that passes its signal, unless the pin reaches another node or the buffer
    /// passes the signal on; false where nothing goes.
    bool remove_simple_pin(CDB_ATOM_NODE* pin);

    // The debug fabric.
    bool process_debug_hub();
    void remove_tap_ports(std::vector<CDB_ATOM_BOUNDARY_PORT*> stack);
    int find_hub_partition() const;
    void delete_analyser_partitions(std::set<int> ids);
    void clear_debug_instances_outside_export();
    void connect_jtag_ports();
    HDB_INSTANCE_NAME* find_partition_root_iname(HDB_INSTANCE_NAME* instance) const;
    CDB_ATOM_BOUNDARY_PORT* create_boundary_port(HDB_INSTANCE_NAME* parent, const std::string& name);
    /// A port at the export root that stands for a debug node's connection to the hub.
    CDB_ATOM_BOUNDARY_PORT* create_jtag_port(const std::string& name, CDB_ATOM_BITS_ENUM direction);
    static std::string get_relative_port_name(const HDB_INSTANCE_NAME* root, const HDB_INSTANCE_NAME* instance);

    // Files of the flatten writer.
    bool write_log_db(const std::string& path);
    bool write_dfp_result(const std::string& path);
    bool write_keypoints(const FIO_PATH& base);
    bool write_partition_info(const std::string& path);

    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    PARTITION_SET m_export_partitions;
};

/// Exports the partition's own databases, with its other files.
class ZTK_ZIC_EXPORT_UNFLATTEN_WRITER : public ZTK_ZIC_EXPORT_BASE_WRITER {
public:
    using ZTK_ZIC_EXPORT_BASE_WRITER::ZTK_ZIC_EXPORT_BASE_WRITER;
    ~ZTK_ZIC_EXPORT_UNFLATTEN_WRITER() override;

    bool write() override;

private:
    bool open_partition_hierarchy_db(const IDU_PARTITION* partition);
    void read_partition_chip_db(const IDU_PARTITION* partition);
    void release_partition_hierarchy_db();
    bool write_partition_databases(const IDU_PARTITION* partition);
    bool write_partition_rcf(const IDU_PARTITION* partition, const std::string& path);
    bool write_dpi_with_blackboxes(const std::string& path);
    std::set<std::string> collect_blackbox_paths() const;
    bool copy_partition_files(const IDU_PARTITION* partition, const FIO_PATH& destination);

    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_own_chip;
};
