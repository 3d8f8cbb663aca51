/*
 * Works out clock periods of transceiver channels and their PLLs from the parameters on the atoms,
 * and turns common-mode settings into voltages. Channel clocks start from the serial period, PLL
 * clocks from an input period, and the ratios go through one rounding helper. A missing period
 * reads as 0 and stays 0 through the arithmetic, so unknown inputs give unknown results.
 */
#include "platform/toolbox/cut_cdr_util.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_hssi_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;

constexpr int k_bits_per_serial_clock = 2;

int scale(std::int64_t period, std::int64_t factor, std::int64_t divisor)
{
    // Adding half the divisor rounds to the nearest picosecond: 1000 * 2 / 3 gives 2001 / 3 = 667,
    // where plain division gives 666. The product is formed in 64 bits, and a divisor of 0 gives 0
    // for an unknown period.
    return divisor > 0 ? static_cast<int>((period * factor + divisor / 2) / divisor) : 0;
}

int two_if(ATOM atom, CGA_BOOL_DATA_ENUM flag)
{
    return atom->get_or(flag, false) ? 2 : 1;
}

int get_element(ATOM atom, CGA_INT_VEC_DATA_ENUM list, std::size_t index, int absent)
{
    const std::vector<int> values = atom->get_or(list, {});
    return index < values.size() ? values[index] : absent;
}

int get_serial_period(ATOM channel)
{
    // A stored period takes precedence; the data rate is used only when there is none.
    if (const std::optional<std::uint32_t> period = channel->get(CGA_UINT_SERIAL_CLOCK_PERIOD))
        return static_cast<int>(*period);
    return (channel->get_or(CGA_TIME_EFFECTIVE_DATA_RATE, {}) / k_bits_per_serial_clock).convert_to_tsm_delay();
}

int get_word_period(ATOM channel, CGA_UINT_DATA_ENUM factor)
{
    // A word lasts as many bit times as it has bits. At a serial period of 400 and a factor of 10
    // it is 400 * 10 / 2 = 2000, and 4000 in double data mode. A missing factor gives 0.
    return scale(get_serial_period(channel),
                 channel->get_or(factor, 0) * two_if(channel, CGA_BOOL_USE_DOUBLE_DATA_MODE), k_bits_per_serial_clock);
}

} // namespace

int CUT_CDR_UTIL::rx_get_serclk_period(ATOM receiver)
{
    return get_serial_period(receiver);
}

int CUT_CDR_UTIL::rx_get_cruclk_period(ATOM receiver)
{
    // This goes from the fast clock back to its reference, so the multiplier lengthens the period:
    // 400 with multiplier 8 and pre-divider 2 gives 1600.
    return scale(get_serial_period(receiver), receiver->get_or(CGA_UINT_CRU_MULTIPLY_BY, 1),
                 receiver->get_or(CGA_UINT_CRU_DIVIDE_BY, 1) * receiver->get_or(CGA_UINT_CRU_PRE_DIVIDE_BY, 1));
}

int CUT_CDR_UTIL::rx_get_clkout_period(ATOM receiver)
{
    return get_word_period(receiver, CGA_UINT_DESERIALIZATION_FACTOR);
}

int CUT_CDR_UTIL::tx_get_serclk_period(ATOM transmitter)
{
    return get_serial_period(transmitter);
}

int CUT_CDR_UTIL::tx_get_coreclk_period(ATOM transmitter)
{
    return get_word_period(transmitter, CGA_UINT_SERIALIZATION_FACTOR);
}

int CUT_CDR_UTIL::tx_pll_get_output_period(ATOM pll)
{
    // Dividing a clock lengthens its period, so the divide value is the factor and the multiply
    // value the divisor: 10000 multiplied by 4 gives 2500.
    return scale(pll->get_or(CGA_TIME_INCLK0_PERIOD, {}).convert_to_tsm_delay(),
                 get_element(pll, CGA_INT_VEC_PLL_DIVIDE_BY, 0, 1),
                 get_element(pll, CGA_INT_VEC_PLL_MULTIPLY_BY, 0, 1));
}

int CUT_CDR_UTIL::cmu_pll_get_input_period(ATOM pll)
{
    // A selected clock beyond the end of the list gives 0, unknown.
    return get_element(pll, CGA_INT_VEC_INPUT_CLOCK_PERIODS, pll->get_or(CGA_UINT_SELECTED_INPUT_CLOCK, 0), 0);
}

int CUT_CDR_UTIL::cmu_pll_get_output_period(ATOM pll)
{
    return scale(cmu_pll_get_input_period(pll), pll->get_or(CGA_UINT_DIVIDE_BY, 1),
                 pll->get_or(CGA_UINT_MULTIPLY_BY, 1));
}

int CUT_CDR_UTIL::cmuclk_div_get_output_period(ATOM divider, DB_OUTPUT_PORT_TYPE port)
{
    ATOM pll = CUT_HSSI_UTIL::find_driver(divider, CDB_KIND_HSSI_CMU_PLL);
    if (!pll)
        return 0;
    // Each divider multiplies the period. From a PLL period of 400, a divider of 2 with the
    // digital post divider on gives 1600; the core clock's own post divider makes that 3200 on its
    // port only.
    const int period = cmu_pll_get_output_period(pll) * divider->get_or(CGA_INT_CMU_DIVIDE_BY, 1) *
                       two_if(divider, CGA_BOOL_CMU_DIGITAL_REFCLK_POST_DIVIDER);
    return port == DB_CORE_CLOCK_OUT ? period * two_if(divider, CGA_BOOL_CMU_CORECLK_OUT_POST_DIVIDER) : period;
}

std::string CUT_CDR_UTIL::rx_atom_vcm_to_true_vcm(const std::string& setting)
{
    // The match is exact, and the same word means another voltage for a transmitter.
    return setting == "Low" ? "0.85V" : setting == "High" ? "1.2V" : setting;
}

std::string CUT_CDR_UTIL::tx_atom_vcm_to_true_vcm(const std::string& setting)
{
    return setting == "Low" ? "0.6V" : setting == "High" ? "0.7V" : setting;
}
