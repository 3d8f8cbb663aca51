#pragma once

#include "platform/base/text.h"

class FITCC_ENV;

// Reuses the placement that the previous compile found for the unchanged atoms of partitions. A project that asks for
// that cannot be fitted so far, so there is never a difference between two compiles to take constraints from.
class FITCC_CONSTRAINT_REUSE_MANAGER {
public:
    explicit FITCC_CONSTRAINT_REUSE_MANAGER(FITCC_ENV* env);

    bool is_incremental_reuse_enabled() const { return m_reuse_enabled; }
    bool should_write_constraint_reuse_data() const { return m_write_reuse_data; }
    bool supports_incremental_prefitter() const { return false; }
    bool has_constraint_reuse_data() const { return false; }

    // Before and after the family's preparation of each attempt.
    void identify_pre_fitter_constraints_for_potential_reuse() const { refuse_reuse(); }
    void identify_placement_constraints_for_potential_reuse() const { refuse_reuse(); }
    // Adds the earlier locations of the reusable atoms by name. False, with the map untouched, when there are none.
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;

    // What a fit leaves for the next one.
    void set_pwr_tile_setting_info() const { refuse_saving(); }
    bool save_comparison_information() const;

private:
    void refuse_reuse() const;
    void refuse_saving() const;

    FITCC_ENV* m_env;
    bool m_reuse_enabled = false;
    bool m_write_reuse_data = false;
};
