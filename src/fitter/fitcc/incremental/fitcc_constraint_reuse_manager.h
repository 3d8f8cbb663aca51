#pragma once

#include "platform/base/text.h"

#include <unordered_set>
#include <vector>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_ENV;
class FITCC_POST_FIT_DIRECTIVE;
class FITCC_POST_FIT_DIRECTIVES_CACHE;
class FITCC_PREFIT_DIFF;
class FITCC_ZIC_RCF_FILTER;
class FMAIN_LOCATION_CONSTRAINT;

// How much of the previous compile a compile with incremental reuse keeps.
enum E_FITCC_INCREMENTAL_REUSE_LEVEL : int {
    FITCC_INCREMENTAL_REUSE_NONE = 0,
    FITCC_INCREMENTAL_REUSE_PLACEMENT = 1,
    // Also lets the empty-partition flow hide the atoms of reuse partitions.
    FITCC_INCREMENTAL_REUSE_PLACEMENT_AND_ROUTING = 2,
};

// Reuses the placement that the previous compile found for the unchanged atoms of partitions marked for reuse, and
// saves what the next compile compares with. Whether reuse applies is decided once, when the environment is built.
class FITCC_CONSTRAINT_REUSE_MANAGER {
public:
    explicit FITCC_CONSTRAINT_REUSE_MANAGER(FITCC_ENV* env);
    ~FITCC_CONSTRAINT_REUSE_MANAGER();
    // A copy shares the environment and the flags, but not the pre-fit difference, which only its owner deletes.
    FITCC_CONSTRAINT_REUSE_MANAGER(const FITCC_CONSTRAINT_REUSE_MANAGER& other);
    FITCC_CONSTRAINT_REUSE_MANAGER& operator=(const FITCC_CONSTRAINT_REUSE_MANAGER& other);

    bool supports_incremental_prefitter() const;
    bool has_constraint_reuse_data() const;
    bool is_incremental_reuse_enabled() const { return m_reuse_enabled; }
    bool should_write_constraint_reuse_data() const { return m_write_reuse_data; }
    E_FITCC_INCREMENTAL_REUSE_LEVEL get_incremental_reuse_level() const;
    bool is_atom_part_of_incremental_reuse_partition(const CDB_ATOM_NODE* atom) const;

    // The family capabilities that the pre-fit difference may use.
    bool finds_lutram_candidates() const { return m_lutram_candidates; }
    bool recreates_fitter_created_nodes() const { return m_fitter_created_nodes; }
    bool invalidates_around_design_changes() const { return m_design_change_invalidation; }

    // Before and after the family's preparation of each attempt. The first attempt makes the pre-fit difference;
    // a retry reuses nothing.
    void identify_pre_fitter_constraints_for_potential_reuse();
    void identify_placement_constraints_for_potential_reuse();

    // The previous site of an atom; DEV_ILLEGAL_GLOBAL_ID for none or one that was withdrawn.
    unsigned get_reusable_location_of_node(const CDB_ATOM_NODE* node) const;
    // Withdraws the atom's site, and the sites of the other atoms of its block on the next removal pass.
    void invalidate_reusable_location_of_node(const CDB_ATOM_NODE* node);
    void invalidate_constraint_reuse_data(const CDB_ATOM_NODE* node);
    void invalidate_constraint_reuse_data();
    void remove_invalid_lab_constraints();
    // Gives the atom back the I/O standard of the previous compile. Always true.
    bool set_reuseable_io_constraints(CDB_ATOM_NODE* node);
    // -1 for none.
    int get_ram_port_usage_of_node(const CDB_ATOM_NODE* node) const;
    // Adds the earlier locations of the clock-control blocks by name; false when there are none.
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;
    bool does_clock_routing_match_previous_compile(const CDB_ATOM_OTERM* oterm, unsigned gid) const;

    // The routing of the atoms that keep their site, from the previous compile's constraints.
    void add_routing_constraints();
    // Makes again the wire LUTs and intra-ALE duplicates of the previous fit.
    void add_fitter_created_nodes();
    void update_netlist_differ_result_with_completed_directive(FITCC_POST_FIT_DIRECTIVE* directive);
    bool is_a_created_wirelut(const CDB_ATOM_NODE* atom) const;
    bool is_a_created_intra_ale_duplicate(const CDB_ATOM_NODE* atom) const;
    bool is_atom_pre_lut_rotated(const CDB_ATOM_NODE* atom) const;
    // Whether the atom feeds ordinary sinks, sinks that a duplicate fed in the previous fit, and dedicated sinks in
    // its element. Left as they are without reuse data.
    void get_intra_ale_duplicate_info(const CDB_ATOM_NODE* atom, bool* feeds_other_sinks, bool* feeds_duplicate_sinks,
                                      bool* feeds_dedicated_sinks) const;
    // Moves the previous compile's connections onto the duplicates; appends the ids of each new source and sink.
    int get_intra_ale_iterms_to_transfer(CDB_ATOM_NODE* first_atom, CDB_ATOM_NODE* first_duplicate,
                                         CDB_ATOM_NODE* second_atom, CDB_ATOM_NODE* second_duplicate,
                                         std::vector<int>* ids) const;

    // For the incremental-compilation report; nothing without one.
    void set_preserved_stats(int requested, int achieved, int total);
    // The vectors are indexed by partition id.
    void set_preserved_placement_stats(int requested, int achieved, int total,
                                       const std::vector<int>& requested_by_partition,
                                       const std::vector<int>& achieved_by_partition,
                                       const std::vector<int>& total_by_partition);
    void set_preserved_tile_stats(int num_tiles);
    void cache_preserved_stats() const;

    // What a fit leaves for the next one.
    void set_pwr_tile_setting_info() const;
    bool save_comparison_information() const;

private:
    bool has_incremental_reuse_partitions() const;
    bool alloc_and_load_comparison_information() const;
    void set_family_capabilities();
    bool add_placement_constraints_for_periphery();
    FMAIN_LOCATION_CONSTRAINT get_location_constraint(unsigned gid) const;
    void add_translations_to_rcf_filter(FITCC_ZIC_RCF_FILTER* filter) const;
    int cache_wirelut_directives(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache);
    int cache_duplication_directives(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache);
    void record_created_nodes(FITCC_POST_FIT_DIRECTIVES_CACHE* directives_cache);

    FITCC_ENV* m_env;
    // Owned; made by the first fitting attempt.
    FITCC_PREFIT_DIFF* m_prefit_diff = nullptr;
    std::unordered_set<const CDB_ATOM_NODE*> m_pre_lut_rotated_atoms;
    bool m_reuse_supported = false;
    bool m_reuse_enabled = false;
    bool m_write_reuse_data = false;
    bool m_lutram_candidates = false;
    bool m_fitter_created_nodes = false;
    bool m_design_change_invalidation = false;
};
