#pragma once

#include "fitter/fitcc/expert/fitcc_engine_api.h"

#include <memory>

class CMP_FACADE;
class FITCC_ENV;

// Drives one fitter run. The family fitter registers its objects with FITCC_ENV, builds the driver, calls invoke_fitter
// once and deletes the driver while the facade and its report still live.
class FITCC_EXPERT {
public:
    FITCC_EXPERT(CMP_FACADE* cmp, int chip_index);
    virtual ~FITCC_EXPERT();

    FITCC_ENV* get_env() const { return m_env.get(); }

    // The whole run; true when the design fits.
    bool invoke_fitter();

    // Its steps, in their order.
    void check_and_fix_netlist_for_fitter() const;
    bool get_information_needed_by_fitter() const;
    bool fitter_preparation() const;
    bool io_smart_recompile() const;
    bool place_and_route(bool* retry) const;
    virtual VPR_RESULT run_vpr() const; // one call of the engine that is bound by name
    void write_back_fmain_locations_to_atoms() const;
    void fitter_post_operations() const;
    void fitter_post_check() const;
    void independent_fitter_post_operations() const;
    void report_success_or_failure(bool fits) const;
    void fitter_post_cleanup() const;

private:
    class PHASE_CLOCK;

    bool fit(PHASE_CLOCK* clock) const;
    bool take_eco_road() const;
    bool take_io_smart_recompile_road() const;
    bool take_normal_road(PHASE_CLOCK* clock) const;
    bool run_attempt(PHASE_CLOCK* clock, bool* retry) const;
    bool prepare_attempt() const;
    bool place_and_route_attempt(bool is_prepared, PHASE_CLOCK* clock, bool* retry) const;
    bool may_retry_without_early_fsyn() const;
    void post_operations_and_check() const;
    void save_brackwen_results() const;

    bool invoke_fitter_for_fitter_eco_compile() const;
    bool eco_fitter_preparation() const;
    bool run_eco_preparation_steps() const;

    // As get_information_needed_by_fitter, but leaves the earlier routing in reading.
    bool load_information_needed_by_fitter() const;
    bool run_preparation_steps(bool is_retry) const;
    bool run_preparation_steps_beside_reading(bool is_retry) const;
    bool run_family_preparation(bool is_retry) const;
    bool finish_preparation(const char* step) const;
    void record_dont_touch_atoms() const;
    void run_late_physical_synthesis() const;
    void compute_used_power_tiles() const;

    void check_boundary_ports() const;

    std::unique_ptr<FITCC_ENV> m_env;
};
