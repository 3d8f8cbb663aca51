#pragma once

class FITCC_ENV;

// An engineering-change compile applies a designer's edits to the previous fit. One can be recognised, but not yet run.
class FITCC_ECO {
public:
    explicit FITCC_ECO(FITCC_ENV* env);

    bool is_device_family_supported() const { return m_is_device_family_supported; }
    // False in a family without support, whatever the facade says.
    bool is_eco_compile() const { return m_is_eco_compile; }
    bool running_eco_is_valid() const { return m_is_eco_compile && m_is_device_family_supported; }
    bool is_eco_routing_modification_allowed() const { return m_routing_modification_allowed; }
    // The edits need no new placement and routing.
    bool eco_skip_vpr() const;
    bool continue_processing_ecos() const { return true; }

    bool eco_preparation() const;

private:
    void initialization();

    FITCC_ENV* m_env;
    bool m_is_device_family_supported = false;
    bool m_is_eco_compile = false;
    bool m_routing_modification_allowed = false;
};
