#pragma once

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

// Lowers static power by inverting LUT outputs whose signal is mostly low: the driving LUT computes the complement
// and every LUT that reads it absorbs the inversion in its mask, so the design's function is unchanged.
class FITCC_STATIC_POWER_OPTIMIZER {
public:
    // False when the optimisation is not enabled; true when it ran, whether it inverted anything or not.
    static bool optimize_power(CDB_ATOM_NETLIST* netlist);

private:
    static bool atom_is_a_lut(const CDB_ATOM_NODE* atom);
    static bool all_destinations_can_absorb_inverted_iterm(CDB_ATOM_OTERM* oterm);
    static void invert_oterm_and_all_destinations(CDB_ATOM_OTERM* oterm);
};
