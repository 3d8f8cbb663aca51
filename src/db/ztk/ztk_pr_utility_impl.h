// The one implementation of the partial-reconfiguration utility.
#pragma once

#include "db/ztk/ztk_pr_utility.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

class IDU_PARTITION;
class IDU_PARTITION_MANAGER;
class TSU_REGION;

class ZTK_PR_UTILITY_IMPL final : public ZTK_PR_UTILITY {
public:
    ZTK_PR_UTILITY_IMPL();
    ~ZTK_PR_UTILITY_IMPL();

    bool is_pr_partition(int pid) const override { return m_pr_partition_map.contains(pid); }
    bool has_pr_partitions() const override { return !m_pr_partition_map.empty(); }
    bool is_base_revision() const override { return !is_persona_revision(); }
    bool is_not_base_revision() const override { return !is_base_revision(); }
    bool all_pr_partitions_from_personas() const override;
    bool is_cvp_partition(int pid) const override { return m_cvp_partition_map.contains(pid); }
    bool has_cvp_partitions() const override { return !m_cvp_partition_map.empty(); }
    bool is_pr_or_cvp_partition(int pid) const override { return is_pr_partition(pid) || is_cvp_partition(pid); }
    bool has_pr_or_cvp_partitions() const override { return has_pr_partitions() || has_cvp_partitions(); }
    bool is_static_imported() const override;
    bool is_persona_revision() const override { return is_static_imported() && !m_cvp_partition_compiled; }
    bool is_aggregate_revision() const override;

    bool is_node_allowed_in_pr_partition(const CDB_ATOM_NODE* atom) const override;
    bool is_boundary_logic_inserted() const override;
    void set_is_boundary_logic_inserted(bool inserted) override;

    void store_pr_routing_constraints(const std::string& text) override;
    bool use_global_signal_routing_constraints() const override;
    void get_auto_pr_constraints_file_name(std::string* name) const override;

    bool is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const override;
    const ZTK_RESERVED_RR_NODE_VEC* get_reserved_rr_node_vec() const override { return m_reserved_rr_node_vec.get(); }

    bool extract_persona_file(int pid, const std::string& file, const std::string& revision) override;
    bool create_persona_file(int pid, const std::string& file) override;
    bool get_input_persona_file(int pid, std::string* file) const override;
    bool get_output_persona_file_name(int pid, std::string* name) const override;

    bool flow_process_input_persona_assignments() override;
    bool flow_create_all_active_persona_files() override;
    bool flow_override_partition_settings() override;

    bool check_pr_legality(const CDB_ATOM_NETLIST* netlist) const override;
    bool verify_input_personas(const CDB_ATOM_NETLIST* netlist) override;
    bool test_verify_one_input_persona(int pid, const std::string& file, const CDB_ATOM_NETLIST* netlist) override;

    ZTK_RESERVED_RR_NODE_VEC& get_pr_rr_node_vec() override { return m_pr_rr_node_vec; }
    bool remove_incompatible_persona_files() override;

private:
    void find_pr_partition(const TSU_REGION& region, const IDU_PARTITION_MANAGER& partitions);
    void find_cvp_partitions(const IDU_PARTITION_MANAGER& partitions);
    /// The persona flows run for reconfigurable designs, unless a switch turns them off, or on for every design.
    bool persona_flows_run() const;
    /// Reconfigurable partitions stand for themselves; the others are part of the static logic, partition 0.
    int get_persona_owner(int pid) const { return is_pr_or_cvp_partition(pid) ? pid : 0; }
    bool is_empty_partition(int pid) const;
    /// Partition 0's persona holds the user's partitions that are neither PR nor CVP.
    bool is_in_static_persona(int pid) const;

    // The steps of the persona files.
    /// A folder below the database folder that no other step uses.
    static bool create_temp_persona_dir(std::string* directory);
    static bool restore_persona_archive(const std::string& file, std::string* directory);
    static bool is_persona_version_consistent(const std::string& directory, const std::string& revision);
    static void remove_temp_persona_dir(const std::string& directory, const std::string& revision);
    /// Nothing when no temporary folder could be made to look into the persona.
    static std::optional<bool> is_persona_file_compatible(const std::string& file);
    bool copy_partition_databases(int pid, const std::string& directory) const;
    void remove_partition_databases(int pid) const;
    bool create_static_persona_file();
    /// The persona's compiled database of the partition, without its extension; empty for a kind of partition
    /// that has none.
    std::string get_persona_database(int pid, const std::string& directory, const std::string& stem) const;
    bool create_compiled_persona_files();
    const IDU_PARTITION* find_idu_partition(int pid) const;
    void free_reserved_rr_nodes();

    // The rules of check_pr_legality(); each reports all of its violations and answers whether there was one.
    bool report_disallowed_nodes(const CDB_ATOM_NETLIST& netlist) const;
    bool report_illegal_hierarchies() const;
    bool report_compiler_generated_partitions() const;
    bool report_missing_base_revision() const;
    bool report_bidir_ports() const;

    bool m_cvp_partition_compiled = false; // a CVP partition without an input persona is compiled here
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    std::map<int, std::string> m_pr_partition_map; // to the name of the region
    std::set<int> m_cvp_partition_map;
    std::unique_ptr<ZTK_RESERVED_RR_NODE_VEC> m_reserved_rr_node_vec; // with its records
    ZTK_RESERVED_RR_NODE_VEC m_pr_rr_node_vec;                        // without them
};
