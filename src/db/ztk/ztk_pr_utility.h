// Partial reconfiguration: which partitions of the current design are reconfigurable, the rules that they must keep,
// the routing that their constraints reserve, and the persona files that carry one implementation of a partition from
// one revision to another.
#pragma once

#include "db/ztk/ztk_reserved_rr_node.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class IDU_PARTITION;
class IDU_PARTITION_MANAGER;
class TSU_REGION;

/// A PR partition is a member of a reconfigurable region; a CVP partition allows several personas without being one.
/// Partition 0 stands for the static logic. A partition's input persona is the persona file that its settings name; the
/// static logic is imported when partition 0 has one. A persona revision has reconfigurable partitions, imports the
/// static logic and gives every CVP partition an input persona; every other revision is a base revision.
///
/// Partition ids are those of the active boundary-port manager, which must outlive the utility's use. Without one, or
/// without partitions, every test answers false and the flows do nothing and succeed.
class ZTK_PR_UTILITY {
public:
    /// The partitions and regions are read when the instance is made; `recreate` has them read again.
    static ZTK_PR_UTILITY* get_instance(bool recreate = false);
    static void destroy();

    ~ZTK_PR_UTILITY();
    ZTK_PR_UTILITY(const ZTK_PR_UTILITY&) = delete;
    ZTK_PR_UTILITY& operator=(const ZTK_PR_UTILITY&) = delete;

    bool is_pr_partition(int pid) const { return m_pr_partition_map.contains(pid); }
    bool is_cvp_partition(int pid) const { return m_cvp_partition_map.contains(pid); }
    bool is_pr_or_cvp_partition(int pid) const { return is_pr_partition(pid) || is_cvp_partition(pid); }
    bool has_pr_partitions() const { return !m_pr_partition_map.empty(); }
    bool has_cvp_partitions() const { return !m_cvp_partition_map.empty(); }
    bool has_pr_or_cvp_partitions() const { return has_pr_partitions() || has_cvp_partitions(); }

    bool is_static_imported() const;
    bool is_persona_revision() const { return is_static_imported() && !m_cvp_partition_compiled; }
    bool is_base_revision() const { return !is_persona_revision(); }
    bool is_not_base_revision() const { return !is_base_revision(); }
    /// A persona revision whose every PR partition comes from a persona that is not empty.
    bool all_pr_partitions_from_personas() const;
    /// Every part of the design comes from a persona: the static logic and every reconfigurable partition, and no
    /// partition is empty.
    bool is_aggregate_revision() const;

    /// Whether the partition's settings name an input persona; `file`, when given, receives its path.
    bool get_input_persona_file(int pid, std::string* file) const;

    /// Whether the output's net passes a port of a reconfigurable partition.
    bool is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const;
    /// Such a clock is kept even without fan-out, because another persona may use it.
    bool pr_keeps_clock_output(const CDB_ATOM_OTERM* output) const
    {
        return is_oterm_connected_to_pr_partition(output);
    }

    // The compile of a persona revision.
    /// Extracts the input persona of the static logic and of each reconfigurable partition that has one. False when
    /// any of them could not be extracted; the others are extracted all the same.
    bool flow_process_input_persona_assignments();
    /// Switches every partition whose persona is imported to its post-fit form with routing and tiles preserved.
    bool flow_override_partition_settings();

    // Persona files, in the project's folder "persona".
    /// "persona/<revision>.<partition's file name>.persona"; false without partitions.
    bool get_output_persona_file_name(int pid, std::string* name) const;
    /// Archives the partition's databases, or for partition 0 those of every static partition, with the record of
    /// the release that wrote them. False, without a message, when any step failed.
    bool create_persona_file(int pid, const std::string& file);
    /// Puts the partition's databases from the persona into the incremental database, under the revision's name.
    /// False, with an error for the user, for a missing persona or one of another release.
    bool extract_persona_file(int pid, const std::string& file, const std::string& revision);
    /// Writes the persona of the static logic, when this compile made it, and of each reconfigurable partition that
    /// was compiled here. False when any of them could not be written; the others are written all the same.
    bool flow_create_all_active_persona_files();
    /// Deletes the persona files that this release cannot read. One that could not be looked into is kept.
    bool remove_incompatible_persona_files();

    // A test of the compile of a persona revision: every placed atom of each input persona must be in the current
    // netlist, configured alike. A difference is an internal error.
    bool verify_input_personas(const CDB_ATOM_NETLIST* netlist);
    bool test_verify_one_input_persona(int pid, const std::string& file, const CDB_ATOM_NETLIST* netlist);

    // Rules.
    /// Only core logic may be reconfigured.
    bool is_node_allowed_in_pr_partition(const CDB_ATOM_NODE* atom) const;
    /// Reports every broken rule of a reconfigurable design to the user, and answers whether there was none.
    bool check_pr_legality(const CDB_ATOM_NETLIST* netlist) const;

    // Routing constraints.
    /// Takes routing constraints in the text form of routing-constraint files into the process's own set, keeps them
    /// beside the databases, and reserves the routing that they pin down. An empty text changes nothing.
    void store_pr_routing_constraints(const std::string& text);
    /// Only a base revision routes its global signals by constraints: a persona revision takes them from its persona.
    bool use_global_signal_routing_constraints() const;
    /// Where store_pr_routing_constraints() keeps the constraints.
    void get_auto_pr_constraints_file_name(std::string* name) const;
    /// Null until store_pr_routing_constraints() has been given constraints.
    const ZTK_RESERVED_RR_NODE_VEC* get_reserved_rr_node_vec() const { return m_reserved_rr_node_vec.get(); }
    /// A list that the utility only holds for its callers, who own its records.
    ZTK_RESERVED_RR_NODE_VEC& get_pr_rr_node_vec() { return m_pr_rr_node_vec; }

    /// These belong to an earlier form of the flow and must not be called.
    bool is_boundary_logic_inserted() const;
    void set_is_boundary_logic_inserted(bool inserted);

private:
    ZTK_PR_UTILITY();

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

/// ZTK_PR_UTILITY::destroy, for binding by name.
extern "C" void ztk_pr_util_destroy();
