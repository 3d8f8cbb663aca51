#pragma once

#include "platform/placement/fmain_pdc_utility.h"

#include <memory>

class PAN_UTILITY;
class PUTIL_SA_DATA;
struct PUTIL_OUTPUT_SIGNAL_DATA;

// Power-driven compilation: normal effort works with clock domains, extra effort with the activity of every signal.
// The host creates it once the environment exists, and hands it to FMAIN_ENV.
class FITCC_PDC_UTILITY : public FMAIN_PDC_UTILITY {
public:
    FITCC_PDC_UTILITY();
    ~FITCC_PDC_UTILITY() override;

    bool pdc_is_on() const override { return m_mode != MODE::OFF; }
    bool normal_pdc_is_on() const override { return m_mode == MODE::NORMAL; }
    bool extra_effort_pdc_is_on() const override { return m_mode == MODE::EXTRA_EFFORT; }

    // Each does nothing at the other effort, or while its data still reflect the netlist.
    void load_clock_domain_data() override;
    void load_signal_activity_data() override;
    void destroy_data() override;
    void indicate_atom_netlist_is_modified() override { m_reflects_netlist = false; }
    bool sa_data_reflects_atom_netlist_exactly() const override { return m_reflects_netlist; }

    float get_clock_fmax_requirement(const CDB_ATOM_OTERM* oterm) override;
    float get_toggle_rate(const CDB_ATOM_OTERM* oterm) const override;
    float get_static_probability(const CDB_ATOM_OTERM* oterm) const override;
    int get_clock_domain_id(const CDB_ATOM_OTERM* oterm) const override;

    void set_should_do_mac_port_swapping(bool should_swap) override { m_should_do_mac_port_swapping = should_swap; }
    bool get_should_do_mac_port_swapping() const override { return m_should_do_mac_port_swapping; }

private:
    enum class MODE { OFF, NORMAL, EXTRA_EFFORT };

    const PUTIL_OUTPUT_SIGNAL_DATA& get_signal_data(const CDB_ATOM_OTERM* oterm) const;
    void take_sa_data();

    PAN_UTILITY* m_pan_util = nullptr;
    std::unique_ptr<PUTIL_SA_DATA> m_sa_data;
    bool m_reflects_netlist = false;
    MODE m_mode = MODE::OFF;
    bool m_should_do_mac_port_swapping = true;
};
