// The periphery flow's environment: what the placer asks of the fitter that runs it.
#pragma once

#include "platform/periphery/fpp_design.h"

#include <cstdint>

// Declarations are enough for these, as only pointers to them are used below.
class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CMP_FACADE;
class HDB_INSTANCE_NAME;
class PFLOW_PR_UTILITY;
class TDC_UTILITY;

class PFLOW_NETLIST_UTILS {
public:
    virtual ~PFLOW_NETLIST_UTILS() = default;
    virtual CDB_ATOM_NODE* get_atom(int atom_id) const = 0;
    virtual std::string get_atom_name(const CDB_ATOM_NODE* atom) const = 0;
    virtual const HDB_INSTANCE_NAME* get_instance_name(int atom_id) const = 0;
    virtual int get_unique_pin_id(const CDB_ATOM_OTERM* oterm) const = 0;
    virtual void dump_atom_netlist(const std::string& file_name) const = 0;
    virtual std::uint64_t get_cookie() const = 0;
    virtual bool insert_atom(CDB_ATOM_NODE* atom) = 0;
};

// Both asked about regions and told of locks. The PCC functions call it without a null check, so
// it has to be set before they run.
class PFLOW_LOCATION_CONSTRAINTS {
public:
    virtual ~PFLOW_LOCATION_CONSTRAINTS() = default;
    // A cell without an atom leaves the constraint as it is.
    virtual void get_region_constraint(const FPP_CELL& cell, FPP_REGION_CONSTRAINT* constraint) const = 0;
    virtual void get_region_constraint(const CDB_ATOM_NODE* atom, FPP_REGION_CONSTRAINT* constraint) const = 0;

    virtual bool is_in_tessel_region(const CDB_ATOM_NODE* atom) const = 0;
    // When this is false, the cleanup of periphery atoms returns at once and asks about no single
    // atom.
    virtual bool tessel_regions_exist() const = 0;
    // An atom for which this is true keeps its region in that cleanup, even if
    // is_in_tessel_region() is true as well.
    virtual bool is_in_absolutely_locked_region(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool remove_from_tessel_region(const CDB_ATOM_NODE* atom) = 0;
    // Ask for this before remove_from_tessel_region(), as the cleanup does for its warning.
    virtual std::string get_tessel_location_text(const CDB_ATOM_NODE* atom) const = 0;
    // Whether atoms that go together may, under the rules of secured regions.
    virtual bool check_secured_group(const std::vector<CDB_ATOM_NODE*>& atoms) = 0;

    virtual bool has_previous_placement() const = 0;
    // The pointer is stored in the cell, so what it points to must stay valid for as long as the
    // cell's previous location is used.
    virtual const FPP_LOCATION* get_previous_location(const FPP_CELL& cell) const = 0; // may be null

    virtual bool may_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) const = 0;
    // Returns nothing, so a caller that needs to know the outcome uses try_to_lock() or asks
    // may_lock() first.
    virtual void lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) = 0;
    virtual bool try_to_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) = 0;
};

class PFLOW_TIMING {
public:
    virtual ~PFLOW_TIMING() = default;
    virtual TDC_UTILITY* get_tdc_utility() = 0;
    virtual bool tdc_reflects_atom_netlist() const = 0;
};

// Gives the clocks that enter the core from its sides the buffers that they need.
class PFLOW_SIDECLK_NETLIST_FIXER {
public:
    virtual ~PFLOW_SIDECLK_NETLIST_FIXER() = default;
    virtual bool needs_clock_buffer(const CDB_ATOM_OTERM* clock) const = 0;
    // The node returned stands for the new buffer, and a node of this kind is what
    // remove_clock_buffer() takes.
    virtual CDB_ATOM_NODE* insert_clock_buffer(CDB_ATOM_OTERM* clock, const std::vector<CDB_ATOM_ITERM*>& loads,
                                               const FPP_BBOX& area) = 0;
    virtual bool remove_clock_buffer(CDB_ATOM_NODE* buffer) = 0;
};

// One is live at a time. It owns none of its callbacks: whoever sets one withdraws it before it goes.
class PFLOW_ENV {
public:
    // Asserts that the facade is not null and that no environment is live, so destroy() has to
    // come between two runs.
    static PFLOW_ENV* create(CMP_FACADE* facade);
    static PFLOW_ENV* get(); // null between runs
    static void destroy();

    CMP_FACADE* get_facade() const { return m_facade; }
    // Looked up through the facade on each call rather than stored, so it follows a change of the
    // chip entry. Null when there is no entry.
    CDB_ATOM_NETLIST* get_atom_netlist() const;

    // This and the getters below return null until the matching setter has been called, and again
    // after withdraw_callbacks().
    AMM_ATOM_MOD_UTILITY* get_amu() const { return m_amu; }
    PFLOW_NETLIST_UTILS* get_netlist_utils() const { return m_netlist_utils; }
    PFLOW_LOCATION_CONSTRAINTS* get_location_constraints() const { return m_location_constraints; }
    PFLOW_TIMING* get_timing() const { return m_timing; }
    PFLOW_PR_UTILITY* get_pr_utility() const { return m_pr_utility; }
    PFLOW_SIDECLK_NETLIST_FIXER* get_sideclk_netlist_fixer() const { return m_sideclk_netlist_fixer; }

    void set_amu(AMM_ATOM_MOD_UTILITY* amu) { m_amu = amu; }
    void set_netlist_utils(PFLOW_NETLIST_UTILS* utils) { m_netlist_utils = utils; }
    void set_location_constraints(PFLOW_LOCATION_CONSTRAINTS* constraints) { m_location_constraints = constraints; }
    void set_timing(PFLOW_TIMING* timing) { m_timing = timing; }
    void set_pr_utility(PFLOW_PR_UTILITY* utility) { m_pr_utility = utility; }
    void set_sideclk_netlist_fixer(PFLOW_SIDECLK_NETLIST_FIXER* fixer) { m_sideclk_netlist_fixer = fixer; }
    // Assigns a fresh environment with the same facade over this one, which sets all six callbacks
    // back to null. The object stays at its address, so pointers from get() remain valid. A new
    // callback member is covered too, provided that it has a null initialiser.
    void withdraw_callbacks() { *this = PFLOW_ENV(m_facade); }

private:
    // Private, so that an environment for a facade is made through create() and its checks.
    explicit PFLOW_ENV(CMP_FACADE* facade) : m_facade(facade) {}

    // Not owned: destroy() leaves the facade alone.
    CMP_FACADE* m_facade;
    AMM_ATOM_MOD_UTILITY* m_amu = nullptr;
    PFLOW_NETLIST_UTILS* m_netlist_utils = nullptr;
    PFLOW_LOCATION_CONSTRAINTS* m_location_constraints = nullptr;
    PFLOW_TIMING* m_timing = nullptr;
    PFLOW_PR_UTILITY* m_pr_utility = nullptr;
    PFLOW_SIDECLK_NETLIST_FIXER* m_sideclk_netlist_fixer = nullptr;
};
