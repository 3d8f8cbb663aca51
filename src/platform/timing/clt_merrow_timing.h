// The timing of the Merrow structured ASIC's cells and clock trees, which the device timing model does not cover.
#pragma once

#include "platform/timing/dtm_atom_node.h"

#include <array>
#include <optional>

class CDB_ATOM_OTERM;

// A linear model: an intrinsic delay, plus terms for the output's load and the input's slew.
class CLT_MERROW_TIMING {
public:
    enum TRANSITION { RISE_TO_RISE, RISE_TO_FALL, FALL_TO_RISE, FALL_TO_FALL, NUM_TRANSITIONS };
    using DELAYS = std::array<int, NUM_TRANSITIONS>;

    // Null for any but the slow and the fast model.
    static CLT_MERROW_TIMING* get_instance(dat_timing_models model);

    bool is_data_loaded() const { return m_coefficients.has_value(); }
    void load_data();

    // A transition that the arc cannot make is CDB_ILLEGAL_TSM_DELAY. The loads are for a rising and a falling output.
    DELAYS get_cell_delays(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm, const CDB_ATOM_OTERM* oterm,
                           int rise_load, int fall_load, float slew) const;
    int get_register_delay(int cell_id, DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output, int load, float slew,
                           TRANSITION transition) const;

private:
    struct COEFFICIENTS {
        int per_building_block;
        int clock_to_output;
        int per_thousand_load;
        int per_slew;
    };

    explicit CLT_MERROW_TIMING(dat_timing_models model) : m_model(model) {}
    const COEFFICIENTS& coefficients() const;
    int get_loaded_delay(int intrinsic, int load, float slew) const;

    dat_timing_models m_model;
    std::optional<COEFFICIENTS> m_coefficients;
};

class DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE {
public:
    explicit DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE(dat_timing_models model) : m_model(model) {}

    // The tree is balanced: its delay depends on the kind of network and on how many inputs it feeds.
    void get_merrow_clock_delay_during_fit(const CDB_ATOM_NODE* source, const CDB_ATOM_NODE* destination,
                                           const CDB_ATOM_ITERM* iterm, int* rise, int* fall) const;

private:
    dat_timing_models m_model;
};
