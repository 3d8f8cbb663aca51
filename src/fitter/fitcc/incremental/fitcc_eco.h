#pragma once

class CDB_ATOM_NETLIST;
class FITCC_ENV;

// An engineering-change compile applies a designer's edits to the previous fit. Whether a compile is one, and whether
// its family may run one, is settled once, when the environment is built.
class FITCC_ECO {
public:
    explicit FITCC_ECO(FITCC_ENV* env);

    bool is_device_family_supported() const { return m_is_device_family_supported; }
    // False in a family without support, whatever the facade says.
    bool is_eco_compile() const { return m_is_eco_compile; }
    bool running_eco_is_valid() const { return m_is_eco_compile && m_is_device_family_supported; }
    bool is_eco_initial_check_ok() const { return m_is_initial_check_ok; }
    bool is_eco_routing_modification_allowed() const { return m_routing_modification_allowed; }
    bool is_debug_msg() const { return m_debug_messages; }
    // The edits need no new placement and routing.
    bool eco_skip_vpr() const;
    bool continue_processing_ecos() const { return true; }

    // Checks that the PLLs that the edited netlist brings along still have parameters. False when one has none.
    bool eco_preparation();
    // The netlist's edits are placed and routed now.
    bool post_vpr_eco_checks();

private:
    void initialization();
    bool check_eco_required_info();
    [[gnu::format(printf, 2, 3)]] void eco_msg_vdebug(const char* format, ...) const;

    FITCC_ENV* m_env;
    CDB_ATOM_NETLIST* m_atom_netlist;
    bool m_is_eco_compile = false;
    bool m_is_device_family_supported = false;
    bool m_is_initial_check_ok = false;
    bool m_routing_modification_allowed = false;
    bool m_debug_messages = false;
};
