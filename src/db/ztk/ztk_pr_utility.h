// Partial reconfiguration: which partitions of the current design are reconfigurable, the rules that they must keep,
// the routing that their constraints reserve, and the persona files that carry one implementation of a partition from
// one revision to another.
#pragma once

#include "db/ztk/ztk_reserved_rr_node.h"

#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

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

    virtual bool is_pr_partition(int pid) const = 0;
    virtual bool has_pr_partitions() const = 0;
    virtual bool is_base_revision() const = 0;
    virtual bool is_not_base_revision() const = 0;
    /// A persona revision whose every PR partition comes from a persona that is not empty.
    virtual bool all_pr_partitions_from_personas() const = 0;
    virtual bool is_cvp_partition(int pid) const = 0;
    virtual bool has_cvp_partitions() const = 0;
    virtual bool is_pr_or_cvp_partition(int pid) const = 0;
    virtual bool has_pr_or_cvp_partitions() const = 0;
    virtual bool is_static_imported() const = 0;
    virtual bool is_persona_revision() const = 0;
    /// Every part of the design comes from a persona: the static logic and every reconfigurable partition, and no
    /// partition is empty.
    virtual bool is_aggregate_revision() const = 0;

    // Rules.
    /// Only core logic may be reconfigured.
    virtual bool is_node_allowed_in_pr_partition(const CDB_ATOM_NODE* atom) const = 0;
    /// These belong to an earlier form of the flow and must not be called.
    virtual bool is_boundary_logic_inserted() const = 0;
    virtual void set_is_boundary_logic_inserted(bool inserted) = 0;

    // Routing constraints.
    /// Takes routing constraints in the text form of routing-constraint files into the process's own set, keeps them
    /// beside the databases, and reserves the routing that they pin down. An empty text changes nothing.
    virtual void store_pr_routing_constraints(const std::string& text) = 0;
    /// Only a base revision routes its global signals by constraints: a persona revision takes them from its persona.
    virtual bool use_global_signal_routing_constraints() const = 0;
    /// Where store_pr_routing_constraints() keeps the constraints.
    virtual void get_auto_pr_constraints_file_name(std::string* name) const = 0;

    /// Whether the output's net passes a port of a reconfigurable partition.
    virtual bool is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const = 0;
    /// Null until store_pr_routing_constraints() has been given constraints.
    virtual const ZTK_RESERVED_RR_NODE_VEC* get_reserved_rr_node_vec() const = 0;

    // Persona files, in the project's folder "persona".
    /// Puts the partition's databases from the persona into the incremental database, under the revision's name.
    /// False, with an error for the user, for a missing persona or one of another release.
    virtual bool extract_persona_file(int pid, const std::string& file, const std::string& revision) = 0;
    /// Archives the partition's databases, or for partition 0 those of every static partition, with the record of
    /// the release that wrote them. False, without a message, when any step failed.
    virtual bool create_persona_file(int pid, const std::string& file) = 0;
    /// Whether the partition's settings name an input persona; `file`, when given, receives its path.
    virtual bool get_input_persona_file(int pid, std::string* file) const = 0;
    /// "persona/<revision>.<partition's file name>.persona"; false without partitions.
    virtual bool get_output_persona_file_name(int pid, std::string* name) const = 0;

    // The compile of a persona revision.
    /// Extracts the input persona of the static logic and of each reconfigurable partition that has one. False when
    /// any of them could not be extracted; the others are extracted all the same.
    virtual bool flow_process_input_persona_assignments() = 0;
    /// Writes the persona of the static logic, when this compile made it, and of each reconfigurable partition that
    /// was compiled here. False when any of them could not be written; the others are written all the same.
    virtual bool flow_create_all_active_persona_files() = 0;
    /// Switches every partition whose persona is imported to its post-fit form with routing and tiles preserved.
    virtual bool flow_override_partition_settings() = 0;

    /// Reports every broken rule of a reconfigurable design to the user, and answers whether there was none.
    virtual bool check_pr_legality(const CDB_ATOM_NETLIST* netlist) const = 0;
    // A test of the compile of a persona revision: every placed atom of each input persona must be in the current
    // netlist, configured alike. A difference is an internal error.
    virtual bool verify_input_personas(const CDB_ATOM_NETLIST* netlist) = 0;
    virtual bool test_verify_one_input_persona(int pid, const std::string& file, const CDB_ATOM_NETLIST* netlist) = 0;

    /// A list that the utility only holds for its callers, who own its records.
    virtual ZTK_RESERVED_RR_NODE_VEC& get_pr_rr_node_vec() = 0;
    /// Deletes the persona files that this release cannot read. One that could not be looked into is kept.
    virtual bool remove_incompatible_persona_files() = 0;

    /// Such a clock is kept even without fan-out, because another persona may use it.
    bool pr_keeps_clock_output(const CDB_ATOM_OTERM* output) const
    {
        return is_oterm_connected_to_pr_partition(output);
    }

protected:
    ZTK_PR_UTILITY() = default;
    ZTK_PR_UTILITY(const ZTK_PR_UTILITY&) = delete;
    ZTK_PR_UTILITY& operator=(const ZTK_PR_UTILITY&) = delete;
    /// The instance is deleted as what it is, by destroy().
    ~ZTK_PR_UTILITY() = default;
};

/// ZTK_PR_UTILITY::destroy, for binding by name.
extern "C" void ztk_pr_util_destroy();
