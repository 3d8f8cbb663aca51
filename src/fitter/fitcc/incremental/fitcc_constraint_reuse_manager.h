#pragma once

#include "platform/base/text.h"

#include <memory>
#include <unordered_set>

class CDB_ATOM_NODE;
class FITCC_ENV;
class FITCC_PREFIT_DIFF;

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

    // Before and after the family's preparation of each attempt.
    void identify_pre_fitter_constraints_for_potential_reuse() const { refuse_reuse(); }
    void identify_placement_constraints_for_potential_reuse() const { refuse_reuse(); }
    // Adds the earlier locations of the reusable atoms by name. False, with the map untouched, when there are none.
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;

    // What a fit leaves for the next one.
    void set_pwr_tile_setting_info() const;
    bool save_comparison_information() const;

private:
    bool has_incremental_reuse_partitions() const;
    bool alloc_and_load_comparison_information() const;
    void set_family_capabilities();
    void refuse_reuse() const;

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
