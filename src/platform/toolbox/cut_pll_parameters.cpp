/*
 * Answers questions about a PLL by reading its atom's parameters anew on each call, with a default
 * for whatever is absent. One class tells how the counters are programmed, the other which clocks
 * were asked for. Both turn a clock into a position in the per-output lists through get_position
 * and read the entry with get_entry. The lists of counter settings are different: they are indexed
 * by the number of the counter itself.
 */
#include "platform/toolbox/cut_pll_parameters.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// In the lists that have an entry for each output, the external clocks follow the ten others.
constexpr int k_first_external_clock = 10;
// Fails the range test in get_entry, so that the default is the answer.
constexpr int k_no_entry = -1;
constexpr int k_even_duty_cycle = 50;

// A list that is absent, a negative position and a list that is too short give the default alike.
// An entry that is present wins even when it is 0. std::ssize keeps the comparison signed, as
// positions can be -1.
template <class ID>
int get_entry(const CDB_ATOM_NODE* atom, ID list, int position, int absent)
{
    const auto* entries = atom->parameters().find(list);
    return entries && position >= 0 && position < std::ssize(*entries) ? (*entries)[position] : absent;
}

// Clock 3 is at 3 and external clock 2 at 10 + 2 = 12. An enable has its number in the port and
// not in the index, so its index has to be 0. A VCO clock gets its own index, which is how it
// comes to share a counter in get_clk_counter.
int get_position(CUT_PLL_OUTPUT_CLOCK clock)
{
    const auto [port, index] = clock;
    if (clock.is_enable()) {
        INTERNAL_ASSERT(index == 0);
        return port == DB_ENABLE_OUT0 ? 0 : 1;
    }
    return port == DB_EXT_CLOCK_OUT ? k_first_external_clock + index : index;
}

// The VCO clocks have no settings of their own.
int get_setting(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM list, CUT_PLL_OUTPUT_CLOCK clock, int absent)
{
    return get_entry(atom, list, clock.runs_at_vco_rate() ? k_no_entry : get_position(clock), absent);
}

// The atom may assign counters to outputs itself; otherwise position 3 has C3, and position 12 has
// E0 + 2, which is 18.
CDB_PLL_COUNTER_TYPE_ENUM get_counter_at(const CDB_ATOM_NODE* atom, int position)
{
    const int usual = position < k_first_external_clock ? CDB_PLL_COUNTER_C0 + position
                                                        : CDB_PLL_COUNTER_E0 + position - k_first_external_clock;
    return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(get_entry(atom, CGA_ENUM_VEC_PLL_OUTPUT_COUNTERS, position, usual));
}

} // namespace

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_m() const
{
    return m_atom->get_or(CGA_INT_M, 0);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_n() const
{
    // An absent N divides by 1, which leaves the input frequency as it is.
    return m_atom->get_or(CGA_INT_N, 1);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_dpa_divider() const
{
    return m_atom->get_or(CGA_INT_PLL_DPA_DIVIDER, 0);
}

CDB_PLL_COUNTER_TYPE_ENUM CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_clk_counter(CUT_PLL_OUTPUT_CLOCK clock) const
{
    return get_counter_at(m_atom, get_position(clock));
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_value_of_output(COUNTER counter) const
{
    // Works backwards from a counter to the output that uses it. When several outputs share the
    // counter, the first position decides. The 0 for a counter that no output uses makes its
    // default high and low counts 0 too, so get_counter_is_used is false.
    const std::vector<int> values = m_atom->get_or(CGA_INT_VEC_PLL_COUNTER_VALUES, {});
    for (int position = 0; position < std::ssize(values); ++position)
        if (get_counter_at(m_atom, position) == counter)
            return values[position];
    return 0;
}

CDB_PLL_COUNTER_MODE_ENUM CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_mode(COUNTER counter) const
{
    // A modulus of 1 divides nothing and is a bypass, as is the 0 of an unused counter. 7 is odd
    // and 6 is even.
    const int modulus = get_counter_modulus(counter);
    if (modulus <= 1)
        return CDB_PLL_COUNTER_BYPASS;
    return modulus % 2 != 0 ? CDB_PLL_COUNTER_ODD : CDB_PLL_COUNTER_EVEN;
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_high(COUNTER counter) const
{
    // The high count takes the extra cycle of an odd value: 7 becomes 4 high and 3 low. The two
    // defaults must round in opposite directions for their sum to remain the value.
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_HIGHS, counter, (get_value_of_output(counter) + 1) / 2);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_low(COUNTER counter) const
{
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_LOWS, counter, get_value_of_output(counter) / 2);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_initial(COUNTER counter) const
{
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_INITIALS, counter, 1);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_ph(COUNTER counter) const
{
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_PHASES, counter, 0);
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_time_delay(COUNTER counter) const
{
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_DELAYS, counter, 0);
}

bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_counter_use_casc_in(COUNTER counter) const
{
    return get_entry(m_atom, CGA_INT_VEC_PLL_COUNTER_CASCADE_INS, counter, 0) != 0;
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_multiply_by(CLOCK clock) const
{
    // The VCO clocks have no list entry, so their ratio is one set for the VCO or, failing that, M
    // over N.
    if (clock.runs_at_vco_rate())
        return m_atom->get_or(CGA_INT_PLL_VCO_MULTIPLY_BY, m_atom->get_or(CGA_INT_M, 0));
    // With 1 here and in get_clk_divide_by, a clock without settings runs at the input frequency.
    // find_counters fills short lists the same way, and the two have to agree.
    return get_setting(m_atom, CGA_INT_VEC_PLL_MULTIPLY_BY, clock, 1);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_divide_by(CLOCK clock) const
{
    if (clock.runs_at_vco_rate())
        return m_atom->get_or(CGA_INT_PLL_VCO_DIVIDE_BY, m_atom->get_or(CGA_INT_N, 1));
    return get_setting(m_atom, CGA_INT_VEC_PLL_DIVIDE_BY, clock, 1);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_vco_frequency_control() const
{
    return m_atom->get_or(CGA_ENUM_PLL_VCO_FREQUENCY_CONTROL, 0);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_bandwidth() const
{
    return m_atom->get_or(CGA_INT_PLL_BANDWIDTH, 0);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_bandwidth_low() const
{
    return m_atom->get_or(CGA_INT_PLL_BANDWIDTH_LOW, 0);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_bandwidth_high() const
{
    return m_atom->get_or(CGA_INT_PLL_BANDWIDTH_HIGH, 0);
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_bandwidth_range_specified() const
{
    // Asks whether the parameters are present, because the getters answer 0 both for an absent
    // value and for a stored 0. One end alone is not a range.
    return m_atom->parameters().has(CGA_INT_PLL_BANDWIDTH_LOW) && m_atom->parameters().has(CGA_INT_PLL_BANDWIDTH_HIGH);
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_only_bandwidth_range_specified() const
{
    return is_bandwidth_range_specified() && !m_atom->parameters().has(CGA_INT_PLL_BANDWIDTH);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_phase_shift(CLOCK clock) const
{
    return get_setting(m_atom, CGA_INT_VEC_PLL_PHASE_SHIFTS, clock, 0);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_time_delay(CLOCK clock) const
{
    return get_setting(m_atom, CGA_INT_VEC_PLL_TIME_DELAYS, clock, 0);
}

int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_duty_cycle(CLOCK clock) const
{
    return get_setting(m_atom, CGA_INT_VEC_PLL_DUTY_CYCLES, clock, k_even_duty_cycle);
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_use_even_counter_mode(CLOCK clock) const
{
    return get_setting(m_atom, CGA_INT_VEC_PLL_USE_EVEN_COUNTER_MODES, clock, 0) != 0;
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_use_even_counter_value(CLOCK clock) const
{
    return get_setting(m_atom, CGA_INT_VEC_PLL_USE_EVEN_COUNTER_VALUES, clock, 0) != 0;
}
