#pragma once

#include "platform/base/text.h"

class DEV_PAD;
class FITCC_ENV;
class ZTK_EMPTY_FILTER;

// The fitter's one entry to everything that reuses an earlier compile. Only a design without partitions can be fitted
// so far; nothing of it is preserved, hidden or routed in advance.
class FITCC_INCREMENTAL_UTILITY {
public:
    explicit FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env);
    ~FITCC_INCREMENTAL_UTILITY();
    FITCC_INCREMENTAL_UTILITY(const FITCC_INCREMENTAL_UTILITY&) = delete;
    FITCC_INCREMENTAL_UTILITY& operator=(const FITCC_INCREMENTAL_UTILITY&) = delete;

    bool using_post_fit_netlists() const { return m_using_post_fit_netlists; }

    // Once for each environment: drops whatever is not to be kept of an earlier placement, routing and floorplan.
    bool prepare_postfit_nodes_for_refit();
    void clear_re_network(bool keep_atom_locations);
    // Empties the map, then enters the earlier location of each preserved atom by name. False when there is none.
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;

    // Before each attempt: the routing constraints of preserved partitions, and their copy for a retry.
    bool create_postfit_rcf();
    bool save_rcf_for_retry();

    // The empty-partition flow hides preserved logic from the engine.
    bool is_empty_flow_enabled() const { return false; }
    bool determine_hide_set(ZTK_EMPTY_FILTER*) { return true; }
    bool hide_locked_nodes(ZTK_EMPTY_FILTER*) { return true; }
    bool show_locked_nodes(bool /*fit_succeeded*/, bool /*will_retry*/) { return true; }

    // The router says how much of its work was given; above a threshold, delays are annotated incrementally.
    void set_constrained_route_stats(int num_nets, int num_constrained_nets);
    bool should_run_incremental_dat() const;

    // After a fit.
    void compute_per_partition_used_tiles();
    void save_extra_fitter_info();

    // USABLE_PIN, or what the configuration scheme takes the pad for.
    static constexpr std::string_view USABLE_PIN = "usable";
    std::string is_pin_needed_for_programming(const DEV_PAD* pad) const;

private:
    void require_unpartitioned_design() const;
    void sweep_unused_postfit_clkbufs() const;

    FITCC_ENV* m_env;
    bool m_using_post_fit_netlists;
    bool m_is_prepared = false;
    int m_num_nets = 0;
    int m_num_constrained_nets = 0;
};
