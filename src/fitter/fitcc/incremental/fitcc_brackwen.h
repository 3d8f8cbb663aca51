#pragma once

#include <string>
#include <vector>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_RE_NODE;
class DEV_PAD;
class FITCC_ENV;

// Brackwen routes internal signals of a fitted design to spare pins without disturbing it. A full compile leaves what
// that needs: which outputs can be tapped, and which pins are spare. The Brackwen compile itself cannot be run so far.
class FITCC_BRACKWEN {
public:
    explicit FITCC_BRACKWEN(FITCC_ENV* env);
    ~FITCC_BRACKWEN();
    FITCC_BRACKWEN(const FITCC_BRACKWEN&) = delete;
    FITCC_BRACKWEN& operator=(const FITCC_BRACKWEN&) = delete;

    bool is_device_family_supported() const { return m_is_device_family_supported; }
    bool is_save_to_database() const { return m_save_to_database; }
    bool is_debug_msg() const { return m_debug; }
    bool is_verbose_debug_msg() const { return m_verbose_debug; }

    // The family fitter enters the pins that its I/O rules forbid, as "Pin_<name>", and keeps the list sorted.
    std::vector<std::string>* get_io_manager_refused_pin_list() { return &m_refused_pins; }

    // After a fit, in every family.
    void update_oterm_hdb_instance_tappable_flags() const;
    // After a fit, when is_save_to_database.
    bool save_brackwen_required_info();

private:
    struct TAP_COUNTS;

    void set_is_device_family_supported();
    void initialization();

    std::vector<std::string> find_spare_pins() const;
    std::string find_reason_to_refuse(const DEV_PAD* pad, const std::string& name) const;
    void remove_used_pins(std::vector<std::string>* pins) const;

    void clear_all_atom_oterm_tappable_flags() const;
    bool is_tappable(const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const;
    bool needs_route_check(const CDB_ATOM_OTERM* oterm) const;
    bool passes_route_check(const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const;
    bool is_incremental_route_possible(const CDB_RE_NODE* first_node) const;

    [[gnu::format(printf, 2, 3)]] void bw_msg_vdebug(const char* format, ...) const;
    [[gnu::format(printf, 2, 3)]] void bw_verbose_msg_vdebug(const char* format, ...) const;

    FITCC_ENV* m_env;
    std::vector<std::string> m_refused_pins;
    bool m_verbose_debug;
    bool m_debug;
    bool m_allow_probing_all_signals;
    bool m_is_device_family_supported = false;
    bool m_save_to_database = false;
};
