// What follows from the counters of a fractional PLL or of one of its output counters. There is no answer for an atom
// of another kind, or when a counter that is needed is not set.
#pragma once

#include "platform/base/big_time.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <optional>

class CUT_FFPLL_INFO {
public:
    struct FRACTION {
        std::uint64_t k;
        std::uint64_t denominator;
    };

    static std::optional<int> get_fractional_pll_m_divider(const CDB_ATOM_NODE* pll);
    static std::optional<int> get_fractional_pll_n_divider(const CDB_ATOM_NODE* pll);
    static std::optional<bool> is_fractional_pll_in_integer_mode(const CDB_ATOM_NODE* pll);
    // What is added to M; nothing in integer mode.
    static std::optional<FRACTION> get_fractional_pll_k_denom_fraction(const CDB_ATOM_NODE* pll);
    // Of the VCO: the reference clock times (M + K / denominator) / N.
    static std::optional<BIG_TIME> get_fractional_pll_output_frequency(const CDB_ATOM_NODE* pll);
    // In hertz: the reference clocks that keep the VCO within its range.
    static std::optional<double> get_fractional_pll_min_fref(const CDB_ATOM_NODE* pll);
    static std::optional<double> get_fractional_pll_max_fref(const CDB_ATOM_NODE* pll);

    static std::optional<int> get_pll_output_counter_c_divider(const CDB_ATOM_NODE* counter);
    // The counter's reference clock is the VCO, or the counter before it in a cascade.
    static std::optional<BIG_TIME> get_pll_output_counter_output_frequency(const CDB_ATOM_NODE* counter);
    // These two are fractions of the output's period.
    static std::optional<double> get_pll_output_counter_duty_cycle(const CDB_ATOM_NODE* counter);
    static std::optional<double> get_pll_output_counter_phase_shift(const CDB_ATOM_NODE* counter);
};
