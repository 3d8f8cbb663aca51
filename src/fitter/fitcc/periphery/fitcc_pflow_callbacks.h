// The fitter's answers to the periphery placer.
#pragma once

#include "platform/base/text.h"
#include "platform/periphery/pflow_env.h"

// Gives the periphery placer access to the fitter through four implementations of its interfaces:
// for the netlist, for timing, for clock buffers and for location constraints. The objects hold
// plain pointers to fitter objects that they do not delete, so those must outlive them. Only the
// location-constraint object has data of its own, a map of previous placements that its
// constructor fills. The map being empty is what tells the placer that there is nothing to repeat.
class FITCC_DESIGN;
class FITCC_ENV;
class FMAIN_CLKBUF_FIX_ATOM_NETLIST;
class FMAIN_FLOATING_CONSTRAINT;
class FMAIN_LOCKED_CONSTRAINT;

// The switch `reload_periphery_placement`, which is read once.
bool fitcc_reloads_periphery_placement();

// Atoms are found by id through the design at each call, and nothing is cached here. insert_atom
// is the one method that changes the netlist.
class FITCC_PFLOW_NETLIST_UTILS_IMPL : public PFLOW_NETLIST_UTILS {
public:
    explicit FITCC_PFLOW_NETLIST_UTILS_IMPL(FITCC_DESIGN* design) : m_design(design) {}

    CDB_ATOM_NODE* get_atom(int atom_id) const override;
    std::string get_atom_name(const CDB_ATOM_NODE* atom) const override;
    const HDB_INSTANCE_NAME* get_instance_name(int atom_id) const override;
    int get_unique_pin_id(const CDB_ATOM_OTERM* oterm) const override;
    void dump_atom_netlist(const std::string& file_name) const override;
    std::uint64_t get_cookie() const override;
    bool insert_atom(CDB_ATOM_NODE* atom) override;

private:
    FITCC_DESIGN* m_design;
};

// Keeps the environment and not the timing utility, so that each request gets the one that the
// environment has at that moment.
class FITCC_PFLOW_TIMING_IMPL : public PFLOW_TIMING {
public:
    explicit FITCC_PFLOW_TIMING_IMPL(FITCC_ENV* env) : m_env(env) {}

    TDC_UTILITY* get_tdc_utility() override;
    bool tdc_reflects_atom_netlist() const override;

private:
    FITCC_ENV* m_env;
};

// Takes no environment: its constructor gets the shared netlist fixer from FMAIN_ENV.
class FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL : public PFLOW_SIDECLK_NETLIST_FIXER {
public:
    FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL();

    bool needs_clock_buffer(const CDB_ATOM_OTERM* clock) const override;
    CDB_ATOM_NODE* insert_clock_buffer(CDB_ATOM_OTERM* clock, const std::vector<CDB_ATOM_ITERM*>& loads,
                                       const FPP_BBOX& area) override;
    bool remove_clock_buffer(CDB_ATOM_NODE* buffer) override;

private:
    FMAIN_CLKBUF_FIX_ATOM_NETLIST* m_clkbuf_fix_atom_netlist;
};

// Reads and changes the constraints that the design holds for each atom. Changes go straight to
// the design, so a later question sees an earlier lock.
class FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL : public PFLOW_LOCATION_CONSTRAINTS {
public:
    explicit FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL(FITCC_ENV* env);

    void get_region_constraint(const FPP_CELL& cell, FPP_REGION_CONSTRAINT* constraint) const override;
    void get_region_constraint(const CDB_ATOM_NODE* atom, FPP_REGION_CONSTRAINT* constraint) const override;

    bool is_in_tessel_region(const CDB_ATOM_NODE* atom) const override;
    bool tessel_regions_exist() const override;
    bool is_in_absolutely_locked_region(const CDB_ATOM_NODE* atom) const override;
    bool remove_from_tessel_region(const CDB_ATOM_NODE* atom) override;
    std::string get_tessel_location_text(const CDB_ATOM_NODE* atom) const override;
    bool check_secured_group(const std::vector<CDB_ATOM_NODE*>& atoms) override;

    // True means that at least one name is known. get_previous_location can still return null for
    // a particular cell.
    bool has_previous_placement() const override { return !m_previous_gids.empty(); }
    const FPP_LOCATION* get_previous_location(const FPP_CELL& cell) const override;

    bool may_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) const override;
    void lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) override;
    bool try_to_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) override;

private:
    void reload_previous_placement();
    const FMAIN_FLOATING_CONSTRAINT& get_membership(const CDB_ATOM_NODE* atom) const;
    // The symbol is the kind of site that the cell needs; FPP_NULL_SYMBOL says that it is not
    // known.
    FPP_REGION_CONSTRAINT make_region_constraint(const CDB_ATOM_NODE* atom, FPP_SYMBOL symbol) const;
    const FPP_LOCATION* find_location(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& locked,
                                      FPP_SYMBOL symbol) const;

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    // The values are global location indices, turned into an FPP_LOCATION only when one is asked
    // for.
    GEN_STRING_MAP<unsigned> m_previous_gids; // where the atom of each name lay in the previous compile
};
