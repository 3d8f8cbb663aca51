#pragma once

// The hooks through which a device family takes part in a fitter run. The host owns its expert and registers it with
// FITCC_ENV::set_family_expert before every run.
class FITCC_FAMILY_EXPERT {
public:
    virtual ~FITCC_FAMILY_EXPERT() = default;

    // Prepare the first attempt and every later one. False, or a posted error, fails the attempt.
    virtual bool fitter_preparation() const = 0;
    virtual bool fitter_retry_preparation() const = 0;
    // Takes the place of preparation, placement and routing when only I/O settings changed.
    virtual bool io_smart_recompile() const = 0;
    virtual void fitter_post_operations() const = 0;
    virtual void fitter_post_check() const = 0;
    // Ends every run, after the message of success or failure.
    virtual void fitter_post_cleanup() const = 0;

    virtual bool family_supports_fast_fit() const;
    // Starts every run.
    virtual void check_and_fix_netlist() const;
    // The preparation of an engineering-change compile.
    virtual bool reentrant_fitter_preparation() const;
    virtual bool update_carry_chain_connections(int* num_updated) const;
    virtual bool always_run_fitter_for_brackwen_compile() const;
    virtual void report_io_rules() const;
    // Runs after the empty-partition flow has shown its hidden nodes again.
    virtual bool postfit_ram_processing() const;
};
