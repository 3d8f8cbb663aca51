#pragma once

#include "fitter/fitcc/reports/fitcc_rdb_table.h"

#include <memory>

class AMM_ATOM_MOD_UTILITY;
class FITCC_DESIGN;
class FITCC_ENV;
class FPP_DESIGN;
class FPP_DEVICE;
class PCC_ENV;
class PFLOW_ENV;

// For the families that place their periphery before the fitter proper: connects the periphery placer to the design,
// and offers the steps that a host runs. The host creates it once the environment exists, and hands it to
// FITCC_ENV::set_periphery_flow.
class FITCC_PERIPHERY_FLOW {
public:
    FITCC_PERIPHERY_FLOW();
    ~FITCC_PERIPHERY_FLOW();

    // Runs once, unless it is forced.
    bool cleanup_tessel_membership_for_periphery_atoms(bool force);
    // Locks the atoms that have only one possible place.
    bool do_constraint_propagation(bool always_annotate);

    // The three steps below, with the Tcl hooks around the placer. The placed atoms end up locked.
    bool do_placement();
    bool placer_setup();
    bool run_placer();
    // When the placement duplicated atoms, this places once more.
    bool placer_finish(bool placed);

    // Finds again, for an incremental compile, the placement that the atoms are locked to.
    bool repeat_placement();
    bool krl_set_chip_voltages();
    void cleanup_design_after_placement();

    void assert_no_atom_colocation() const;

private:
    struct CALLBACKS;

    void seed_placer() const;
    FPP_DEVICE* get_fpp_device() const;
    bool is_first_placement() const { return m_num_placements == 0; }
    bool propagate_constraints(FPP_DESIGN* fpp_design);
    bool place_with_hooks();
    bool try_rapid_recompile(FPP_DESIGN* fpp_design);
    bool modify_placement(FPP_DESIGN* fpp_design);
    void release_design();

    FITCC_ENV* m_fitcc;
    FITCC_DESIGN* m_fitcc_design = nullptr;
    PCC_ENV* m_fpp = nullptr;
    PFLOW_ENV* m_flow_env = nullptr;
    FITCC_RDB_TABLE m_modifications;
    AMM_ATOM_MOD_UTILITY* m_atom_mod_utility = nullptr;
    std::unique_ptr<CALLBACKS> m_callbacks;
    bool m_membership_is_cleaned = false;
    bool m_made_second_attempt = false;
    unsigned m_num_placements = 0;
    unsigned m_num_propagations = 0;
};
