#pragma once

#include "platform/ids/dev_io_standard.h"

#include <memory>
#include <string>
#include <vector>

class FITCC_BRACKWEN_IMPL;
class FITCC_ENV;

// Brackwen routes internal signals of a fitted design to spare pins without disturbing it. A full compile leaves what
// that needs: which outputs can be tapped, and which pins are spare; a Brackwen compile reads it back.
class FITCC_BRACKWEN {
public:
    explicit FITCC_BRACKWEN(FITCC_ENV* env);
    ~FITCC_BRACKWEN();
    FITCC_BRACKWEN(const FITCC_BRACKWEN&) = delete;
    FITCC_BRACKWEN& operator=(const FITCC_BRACKWEN&) = delete;

    bool is_save_to_database() const;
    bool is_verbose_debug_msg() const;
    bool is_debug_msg() const;
    bool is_device_family_supported() const;
    void turn_brackwen_info_saving_off();

    // After a fit, in every family.
    void update_oterm_hdb_instance_tappable_flags() const;
    // After a fit, when is_save_to_database.
    bool save_brackwen_required_info();

    // For the family fitter.
    // It enters the pins that its I/O rules forbid, as "Pin_<name>", and keeps the list sorted.
    std::vector<std::string>* get_io_manager_refused_pin_list();
    void build_unused_pin_list(bool post_fitting);
    bool io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_ENUM io_standard) const;
    void add_to_unconnected_design_pins_list(std::string first, std::string second);

    FITCC_BRACKWEN_IMPL* get_impl() const { return m_impl.get(); }

private:
    std::unique_ptr<FITCC_BRACKWEN_IMPL> m_impl;
};
