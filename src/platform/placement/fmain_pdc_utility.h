/*
 * An abstract interface without state of its own: some calls load data, others look figures up by
 * output terminal or report flags. Nothing here enforces that loading comes before the queries.
 */
#pragma once

class CDB_ATOM_OTERM;

// The power figures that power-driven placement and routing work with.
class FMAIN_PDC_UTILITY {
public:
    virtual ~FMAIN_PDC_UTILITY() = default;

    virtual void destroy_data() = 0;
    virtual void load_clock_domain_data() = 0;
    virtual void load_signal_activity_data() = 0;
    // Not const, unlike the lookups that follow it, so it cannot be called through a pointer to
    // const.
    virtual float get_clock_fmax_requirement(const CDB_ATOM_OTERM* oterm) = 0;
    virtual float get_toggle_rate(const CDB_ATOM_OTERM* oterm) const = 0;
    virtual float get_static_probability(const CDB_ATOM_OTERM* oterm) const = 0;
    virtual int get_clock_domain_id(const CDB_ATOM_OTERM* oterm) const = 0;
    virtual bool pdc_is_on() const = 0;
    virtual void indicate_atom_netlist_is_modified() = 0;
    virtual bool sa_data_reflects_atom_netlist_exactly() const = 0;
    virtual bool normal_pdc_is_on() const = 0;
    virtual bool extra_effort_pdc_is_on() const = 0;
    virtual void set_should_do_mac_port_swapping(bool should_swap) = 0;
    virtual bool get_should_do_mac_port_swapping() const = 0;
};
