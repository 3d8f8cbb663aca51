/*
 * Derives the dividers, frequencies, duty cycle and phase of fractional PLLs and their output
 * counters from the atoms' parameters. Frequencies, duty cycle and phase rest on the dividers, and
 * are empty when the atom is of another kind or a divider is missing. A PLL multiplies its
 * reference by (M + K / denominator) / N, while a counter divides its own by C. The VCO's limits
 * go back through the PLL's multiplier to give the limits of its reference.
 */
#include "platform/toolbox/cut_ffpll_info.h"

#include "platform/netlist/cdb_atom_node.h"

#include <cmath>

namespace {

using ATOM = const CDB_ATOM_NODE*;

constexpr double k_min_vco_hertz = 600e6;
constexpr double k_max_vco_hertz = 1600e6;
constexpr int k_vco_phases = 8;
constexpr std::uint32_t k_max_fraction_bits = 32;
constexpr double k_half = 0.5;

std::optional<int> get_counter(ATOM atom, CDB_ATOM_BASIC_TYPE kind, CGA_INT_DATA_ENUM id)
{
    // An atom of another kind, an unset counter and a count below 1 all end as no value, so
    // callers may divide by what they get.
    const int value = atom->is_kind(kind) ? atom->get_or(id, 0) : 0;
    return value > 0 ? std::optional(value) : std::nullopt;
}

std::optional<double> get_multiplier(ATOM pll)
{
    const std::optional<int> m = CUT_FFPLL_INFO::get_fractional_pll_m_divider(pll);
    const std::optional<int> n = CUT_FFPLL_INFO::get_fractional_pll_n_divider(pll);
    if (!m || !n)
        return std::nullopt;
    const auto fraction = CUT_FFPLL_INFO::get_fractional_pll_k_denom_fraction(pll);
    // With M 10, N 2 and K a quarter of the denominator, this is 10.25 / 2 = 5.125.
    return (*m + (fraction ? static_cast<double>(fraction->k) / static_cast<double>(fraction->denominator) : 0)) / *n;
}

// In hertz: at a multiplier of 10, a VCO of 600 MHz needs a reference of 60 MHz.
std::optional<double> get_reference_for(ATOM pll, double vco_hertz)
{
    const std::optional<double> multiplier = get_multiplier(pll);
    return multiplier ? std::optional(vco_hertz / *multiplier) : std::nullopt;
}

std::optional<BIG_TIME> scale_reference(ATOM atom, double factor)
{
    const std::optional<BIG_TIME> reference = atom->get(CGA_TIME_REFERENCE_CLOCK_FREQUENCY);
    if (!reference)
        return std::nullopt;
    // Rounded to whole hertz: 100 MHz by a factor of 1/3 becomes 33,333,333 Hz.
    BIG_TIME frequency(std::llround(reference->to_double(TIME_UNIT_HZ) * factor), TIME_UNIT_HZ);
    frequency.set_time_unit(TIME_UNIT_MHZ);
    return frequency;
}

} // namespace

std::optional<int> CUT_FFPLL_INFO::get_fractional_pll_m_divider(ATOM pll)
{
    return get_counter(pll, CDB_KIND_FRACTIONAL_PLL, CGA_INT_M_COUNTER);
}

std::optional<int> CUT_FFPLL_INFO::get_fractional_pll_n_divider(ATOM pll)
{
    return get_counter(pll, CDB_KIND_FRACTIONAL_PLL, CGA_INT_N_COUNTER);
}

std::optional<bool> CUT_FFPLL_INFO::is_fractional_pll_in_integer_mode(ATOM pll)
{
    if (!pll->is_fractional_pll())
        return std::nullopt;
    return pll->get_or(CGA_UINT_PLL_FRACTION_K, 0) == 0;
}

std::optional<CUT_FFPLL_INFO::FRACTION> CUT_FFPLL_INFO::get_fractional_pll_k_denom_fraction(ATOM pll)
{
    // An atom that is no fractional PLL has no mode, and counts here as integer mode: neither has
    // a fraction.
    if (is_fractional_pll_in_integer_mode(pll).value_or(true))
        return std::nullopt;
    // The cap keeps the shift below the 64 bits of the denominator; 24 bits give 16,777,216.
    const std::uint32_t bits =
        std::min(pll->get_or(CGA_UINT_PLL_FRACTION_BITS, k_max_fraction_bits), k_max_fraction_bits);
    return FRACTION{pll->get_or(CGA_UINT_PLL_FRACTION_K, 0), std::uint64_t{1} << bits};
}

std::optional<BIG_TIME> CUT_FFPLL_INFO::get_fractional_pll_output_frequency(ATOM pll)
{
    const std::optional<double> multiplier = get_multiplier(pll);
    return multiplier ? scale_reference(pll, *multiplier) : std::nullopt;
}

std::optional<double> CUT_FFPLL_INFO::get_fractional_pll_min_fref(ATOM pll)
{
    return get_reference_for(pll, k_min_vco_hertz);
}

std::optional<double> CUT_FFPLL_INFO::get_fractional_pll_max_fref(ATOM pll)
{
    return get_reference_for(pll, k_max_vco_hertz);
}

std::optional<int> CUT_FFPLL_INFO::get_pll_output_counter_c_divider(ATOM counter)
{
    return get_counter(counter, CDB_KIND_PLL_OUTPUT_COUNTER, CGA_INT_C_COUNTER);
}

std::optional<BIG_TIME> CUT_FFPLL_INFO::get_pll_output_counter_output_frequency(ATOM counter)
{
    const std::optional<int> c = get_pll_output_counter_c_divider(counter);
    return c ? scale_reference(counter, 1.0 / *c) : std::nullopt;
}

std::optional<double> CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(ATOM counter)
{
    const std::optional<int> c = get_pll_output_counter_c_divider(counter);
    if (!c)
        return std::nullopt;
    const std::optional<int> high = counter->get(CGA_INT_C_CNT_HIGH);
    // An unset high count, or a divider of 1, is answered as an even half.
    if (!high || *c == 1)
        return k_half;
    // The flag takes half a cycle off the high time: C 5 with a high count of 3 gives 2.5 / 5 =
    // 0.5, and 0.6 without it.
    return (*high - (counter->get_or(CGA_BOOL_DPRIO0_CNT_ODD_DIV_EVEN_DUTY_EN, false) ? k_half : 0)) / *c;
}

std::optional<double> CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(ATOM counter)
{
    const std::optional<int> c = get_pll_output_counter_c_divider(counter);
    if (!c)
        return std::nullopt;
    // The preset counts whole cycles from 1; the phase multiplexer adds eighths.
    const double phase = counter->get_or(CGA_INT_C_CNT_PH_MUX_PRST, 0);
    // The result is a share of the output period, not degrees: preset 3, phase 4 and C 10 give (2
    // + 0.5) / 10 = 0.25.
    return (counter->get_or(CGA_INT_C_CNT_PRST, 1) - 1 + phase / k_vco_phases) / *c;
}
