// The settings of an integer PLL's counters and outputs, as views of the atom's parameters.
#pragma once

#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_types.h"

enum CDB_PLL_COUNTER_TYPE_ENUM : int {
    CDB_PLL_NO_COUNTER = -1,
    CDB_PLL_COUNTER_C0 = 0,
    CDB_PLL_COUNTER_C9 = 9,
    CDB_PLL_COUNTER_E0 = 16, // those of the external clocks
    CDB_PLL_COUNTER_M = 20,
    CDB_PLL_COUNTER_N = 21,
    CDB_PLL_LAST_COUNTER = 24,
};

enum CDB_PLL_COUNTER_MODE_ENUM : int { CDB_PLL_COUNTER_BYPASS = 0, CDB_PLL_COUNTER_ODD = 1, CDB_PLL_COUNTER_EVEN = 2 };

struct CUT_PLL_OUTPUT_CLOCK {
    DB_OUTPUT_PORT_TYPE port;
    int index;

    bool is_enable() const { return port == DB_ENABLE_OUT0 || port == DB_ENABLE_OUT1; }
    bool runs_at_vco_rate() const { return port == DB_VCO_CLOCK_OUT; }
};

// How the PLL is programmed. A counter whose high and low counts are not given halves the value of its output.
class CDB_ATOM_PLL_INTERNAL_PARAMETERS {
public:
    using COUNTER = CDB_PLL_COUNTER_TYPE_ENUM;

    explicit CDB_ATOM_PLL_INTERNAL_PARAMETERS(const CDB_ATOM_NODE* atom) : m_atom(atom) {}

    // 0 for a PLL that is not in use.
    int get_m() const;
    int get_n() const;
    // The preset of the M counter.
    int get_m_initial() const { return get_counter_initial(CDB_PLL_COUNTER_M); }
    // The divider of the DPA clock; 0 when the PLL has none.
    int get_dpa_divider() const;
    // The two enables and the two VCO clocks share the counters of the first two clocks.
    COUNTER get_clk_counter(CUT_PLL_OUTPUT_CLOCK clock) const;

    bool get_counter_is_used(COUNTER counter) const { return get_counter_modulus(counter) > 0; }
    CDB_PLL_COUNTER_MODE_ENUM get_counter_mode(COUNTER counter) const;
    int get_counter_modulus(COUNTER counter) const { return get_counter_high(counter) + get_counter_low(counter); }
    int get_counter_high(COUNTER counter) const;
    int get_counter_low(COUNTER counter) const;
    int get_counter_initial(COUNTER counter) const;
    int get_counter_ph(COUNTER counter) const;
    int get_counter_time_delay(COUNTER counter) const;
    bool get_counter_use_casc_in(COUNTER counter) const;

private:
    int get_value_of_output(COUNTER counter) const;

    const CDB_ATOM_NODE* m_atom;
};

// The clocks that the PLL makes. Times are in picoseconds. An enable has the settings of the clock of its number.
class CDB_ATOM_PLL_EXTERNAL_PARAMETERS {
public:
    using CLOCK = CUT_PLL_OUTPUT_CLOCK;

    explicit CDB_ATOM_PLL_EXTERNAL_PARAMETERS(const CDB_ATOM_NODE* atom) : m_atom(atom) {}

    int get_clk_multiply_by(CLOCK clock) const;
    int get_clk_divide_by(CLOCK clock) const;
    int get_clk_phase_shift(CLOCK clock) const;
    int get_clk_time_delay(CLOCK clock) const;
    // In percent.
    int get_clk_duty_cycle(CLOCK clock) const;
    bool get_clk_use_even_counter_mode(CLOCK clock) const;
    bool get_clk_use_even_counter_value(CLOCK clock) const;
    /// A value of CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM; 0 when the atom lacks it.
    int get_vco_frequency_control() const;

    // The loop bandwidth, as a period, and the range that it may take; 0 where it is not given.
    int get_bandwidth() const;
    int get_bandwidth_low() const;
    int get_bandwidth_high() const;
    bool is_bandwidth_range_specified() const;
    // A range without a bandwidth.
    bool is_only_bandwidth_range_specified() const;

private:
    const CDB_ATOM_NODE* m_atom;
};
