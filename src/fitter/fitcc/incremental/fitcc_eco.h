#pragma once

#include <memory>

class FITCC_ECO_IMPL;
class FITCC_ENV;

// An engineering-change compile applies a designer's edits to the previous fit. Whether a compile is one, and whether
// its family may run one, is settled once, when the environment is built.
class FITCC_ECO {
public:
    explicit FITCC_ECO(FITCC_ENV* env);
    ~FITCC_ECO();
    FITCC_ECO(const FITCC_ECO&) = delete;
    FITCC_ECO& operator=(const FITCC_ECO&) = delete;

    bool is_device_family_supported() const;
    // False in a family without support, whatever the facade says.
    bool is_eco_compile() const;
    bool running_eco_is_valid() const;
    bool is_eco_initial_check_ok() const;
    bool is_eco_routing_modification_allowed() const;
    bool is_debug_msg() const;
    // The edits need no new placement and routing.
    bool eco_skip_vpr() const;
    bool continue_processing_ecos() const { return true; }

    // Checks that the PLLs that the edited netlist brings along still have parameters. False when one has none.
    bool eco_preparation();
    // The netlist's edits are placed and routed now.
    bool post_vpr_eco_checks();

private:
    std::unique_ptr<FITCC_ECO_IMPL> m_impl;
};
