// The interface of the optional library "fitter_physsyn", which is bound by name.
#pragma once

class CMP_FACADE;

enum CSYN_STEP : int { CSYN_STEP_AFTER_FIT = 4, CSYN_STEP_VERY_LATE = 5, CSYN_STEP_ANNOTATE_DELAYS = 6 };

// Physical synthesis: improves the netlist with what placement and routing know.
class CSYN_EXPERT_INTERFACE {
public:
    virtual ~CSYN_EXPERT_INTERFACE() = default;

    // True when the step did its work; what that is, is the expert's own.
    virtual bool run_step(CSYN_STEP step) = 0;
    // Both are called, in this order, after the netlist was restored to its state before the early pass.
    virtual void forget_early_changes() = 0;
    virtual void reload_netlist() = 0;
    // Where an atom of a fitted netlist sits; `z` is -1 where the sub-location says all.
    virtual void set_atom_location(int atom_id, int x, int y, int sub_location, int z) = 0;
};

// Owns the expert and what it works with.
class CSYN_FSYN_ENV {
public:
    virtual ~CSYN_FSYN_ENV() = default;
    virtual CSYN_EXPERT_INTERFACE* get_fsyn_expert() = 0;
};

// The caller owns the result.
extern "C" CSYN_FSYN_ENV* fsyn_factory(CMP_FACADE* facade, int chip_index);
