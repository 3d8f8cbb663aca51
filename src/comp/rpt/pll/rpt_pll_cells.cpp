/*
 * Turns the settings of one PLL atom into report cell texts, mostly by asking CUT_PLL_UTIL or the
 * atom for a number and formatting it. Small file-local helpers do the shared work: periods become
 * frequencies, properties that do not apply become RDB_NONE, and out-of-range indexes become
 * "Illegal". The getters that take a port and index either resolve an enable to an ordinary clock
 * and read the external parameters, or map the output to its counter and hand over to the getters
 * that take a counter. Naming a counter runs the other way, from counter back to the output it
 * drives, if need be through a chain of cascaded counters. The only state held here is three
 * process-wide settings at the end.
 */
#include "comp/rpt/pll/rpt_pll_cells.h"

#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_families.h"
#include "comp/rpt/signals/rpt_signals.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_pll_util.h"

#include <cmath>

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXT = std::string;
using UTIL = CUT_PLL_UTIL;
using CLOCK = CUT_PLL_OUTPUT_CLOCK;
using COUNTER = CDB_PLL_COUNTER_TYPE_ENUM;
using std::to_string;

// Doubles as the failure value of pick, which the feedback source getter compares against to
// decide whether to log a message.
constexpr char k_illegal[] = "Illegal";
constexpr char k_zero_mhz[] = "0 MHz";
// The loop frequencies of a PLL that has none are written with a lower-case h.
constexpr char k_zero_loop_frequency[] = "0 Mhz";
// Periods are in picoseconds, so 1000000 of them make 1 MHz. A period up to and including this
// value is a frequency of at least 1 MHz and is shown in MHz, a longer one in KHz.
constexpr int k_one_mhz_period = 1000000;
constexpr int k_loop_frequency_precision = 1;
constexpr int k_precision = 2;

// Position is the clock number in these tables, so the order of the entries must follow the
// numbering that CUT_PLL_UTIL returns.
constexpr const char* k_clocks[] = {RDB_PLL_CLK0, RDB_PLL_CLK1, RDB_PLL_CLK2, RDB_PLL_CLK3, RDB_PLL_CLK4, RDB_PLL_CLK5};
// The compensation getter indexes this table without a range check, relying on its four entries
// matching the four codes from FIRST_EXTERNAL to LAST_EXTERNAL.
constexpr const char* k_external_clocks[] = {RDB_PLL_EXTCLK0, RDB_PLL_EXTCLK1, RDB_PLL_EXTCLK2, RDB_PLL_EXTCLK3};
constexpr const char* k_inputs[] = {RDB_PLL_INCLK0, RDB_PLL_INCLK1};

// Takes a period in picoseconds and writes it as a frequency: 10000 is 100 MHz. Zero has no
// frequency, so callers that can meet a zero period mostly test for it first and write their own
// text.
TEXT mhz(int period, int precision = k_precision)
{
    return BIG_TIME(period).to_string(TIME_UNIT_MHZ, precision);
}
TEXT ps(int delay)
{
    return BIG_TIME(delay).to_string(TIME_UNIT_PS, k_precision);
}
TEXT on_off(bool value)
{
    return value ? "On" : "Off";
}
// Both arguments are evaluated before the call, so the text is built even when it does not apply
// and is then dropped. The expression passed must therefore be valid for PLLs of other types too;
// where it is not, return early instead of using this helper.
TEXT only_if(bool applies, const TEXT& text)
{
    return applies ? text : RDB_NONE;
}
// RDB_NONE unless the value is above the limit.
TEXT number_above(int limit, int value)
{
    return only_if(value > limit, to_string(value));
}
// Accepts any index: a negative one or one past the end gives "Illegal" instead of reading outside
// the table.
TEXT pick(std::span<const char* const> texts, int index)
{
    return index >= 0 && index < std::ssize(texts) ? texts[index] : k_illegal;
}

bool is_enhanced(ATOM atom)
{
    return UTIL::get_pll_type(atom) == CDB_PLL_TYPE_ENHANCED;
}
// A property the atom lacks reads as 0, so callers cannot tell it from one set to 0; several of
// them treat 0 as not specified.
int value_of(ATOM atom, CGA_INT_DATA_ENUM id)
{
    return atom->get_or(id, 0);
}
// Empty only when the atom lacks the property. Text that is present but does not start with a
// number comes back as 0, because strtod reports no error here.
std::optional<double> decimal_of(ATOM atom, CGA_STRING_DATA_ENUM id)
{
    const std::optional<TEXT> text = atom->get(id);
    return text ? std::optional(std::strtod(text->c_str(), nullptr)) : std::nullopt;
}
CDB_ATOM_PLL_INTERNAL_PARAMETERS counters_of(ATOM atom)
{
    return UTIL::get_real_internal_parameters(atom);
}
// Multiply, divide, phase, duty cycle and bandwidth come from these real parameters. The
// even-counter cells and the VCO frequency control read the user parameters instead.
CDB_ATOM_PLL_EXTERNAL_PARAMETERS clocks_of(ATOM atom)
{
    return UTIL::get_real_external_parameters(atom);
}
// The spread-spectrum counters are those of an enhanced PLL whose SS counter is set.
bool spreads(ATOM atom)
{
    return is_enhanced(atom) && value_of(atom, CGA_INT_PLL_SS) != 0;
}

// The lock range: the frequency of one bound, the period given; the PLL never locks when its range is empty.
TEXT get_lock_text(ATOM atom, int period)
{
    // Tested before the empty range, so a bound of zero shows "0" even if the other bound would
    // make the range empty.
    if (period == 0)
        return "0";
    // Equal bounds still form a range of one period; only a maximum below the minimum counts as
    // empty.
    if (UTIL::get_max_lock_period(atom) < UTIL::get_min_lock_period(atom))
        return RDB_PLL_NEVER_LOCKED;
    return mhz(period);
}

// Zero has to be caught here since it cannot be inverted into a frequency. Other periods get one
// decimal, unlike the two decimals used by default elsewhere.
TEXT get_loop_frequency_text(int period)
{
    return period == 0 ? k_zero_loop_frequency : mhz(period, k_loop_frequency_precision);
}

// A charge-pump or loop-filter value as the setting that the device's table gives it for the PLL's type.
TEXT get_loop_setting_text(ATOM atom, int value, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table)
{
    // The value is looked up per PLL type, so the same current or resistance can have different
    // settings in different types. A negative result means the table has no setting for it and
    // shows as "--".
    const int setting =
        UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(value, table, UTIL::get_pll_type(atom));
    return setting < 0 ? "--" : fmt::format("setting {}", setting);
}

TEXT get_tau_text(ATOM atom, CGA_STRING_DATA_ENUM id)
{
    constexpr double k_khz_limit = 1000000, k_khz = 1e3, k_mhz = 1e6;
    const double tau = decimal_of(atom, id).value_or(0);
    // A missing time constant was already turned into 0, so this branch covers both cases and
    // keeps the reciprocal below from dividing by zero.
    if (tau == 0)
        return k_zero_mhz;
    const double frequency = 1 / tau;
    return tau > k_khz_limit ? fmt::format("{:.3f} KHz", frequency / k_khz)
                             : fmt::format("{:.3f} MHz", frequency / k_mhz);
}

// The bandwidth of a Halvern PLL, to a whole number below ten and to tens above, half a step rounding up.
TEXT get_rounded_bandwidth_text(int bandwidth)
{
    // Dividing the scale by a period in picoseconds gives the frequency in that unit. A period of
    // 400000 gives 2.5, which rounds to "3 MHz"; 30000 gives 33.3, which rounds to "30 MHz";
    // 1500000 gives 666.7 in KHz, which rounds to "670 KHz".
    constexpr double k_mhz_scale = 1e6, k_khz_scale = 1e9;
    constexpr double k_fine_limit = 10, k_fine_step = 1, k_coarse_step = 10;
    if (bandwidth == 0)
        return k_zero_mhz;
    const bool in_mhz = bandwidth <= k_one_mhz_period;
    const double q = (in_mhz ? k_mhz_scale : k_khz_scale) / bandwidth;
    // The step is chosen from the unrounded value, so 9.7 still uses steps of one and becomes 10.
    const double step = q < k_fine_limit ? k_fine_step : k_coarse_step;
    const double lower = std::floor(q / step) * step;
    // The lower multiple is kept only if its midpoint lies strictly above the value; a value
    // exactly at the midpoint moves up.
    const double rounded = lower + step / 2 > q ? lower : lower + step;
    return fmt::format("{} {}", static_cast<int>(rounded), in_mhz ? "MHz" : "KHz");
}

// " (label value unit (low range_unit to high range_unit))", each part where it is specified.
TEXT get_hidden_figure_text(ATOM atom, const char* label, std::array<CGA_STRING_DATA_ENUM, 3> value_low_high,
                            const char* unit, const char* range_unit)
{
    // The label and the closing bracket are written even when no figure is specified. With a value
    // of 0.5 and a range of 0.1 to 1.2, the jitter figure reads " (jitter_peak:  0.50 dB ( 0.10 dB
    // to  1.20 dB))", the numbers being padded to five characters.
    const auto [value, low, high] = value_low_high;
    TEXT text = fmt::format(" ({}", label);
    if (const auto figure = decimal_of(atom, value))
        text += fmt::format("{:5.2f} {}", *figure, unit);
    // The range needs both ends; if only one is specified, neither is shown.
    if (const auto from = decimal_of(atom, low), to = decimal_of(atom, high); from && to)
        text += fmt::format(" ({0:5.2f} {2} to {1:5.2f} {2})", *from, *to, range_unit);
    return text + ")";
}

// The clock input, followed back through the wires that routing made.
const CDB_ATOM_ITERM* find_clock_input(ATOM atom, DB_INPUT_PORT_TYPE port, int index)
{
    // Gives null when the atom has no such input. The callers pass the result to cdb_is_connected,
    // directly or through carries_signal, before they dereference it.
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, static_cast<std::uint16_t>(index));
    return input ? CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input) : nullptr;
}

// An input tied to a constant is connected but has no clock behind it, so it is refused here. The
// connection test must stay first, since the pointer may be null.
bool carries_signal(const CDB_ATOM_ITERM* input)
{
    return cdb_is_connected(input) && !input->is_vcc_or_gnd();
}

// To be called only for a connected input: a missing source or driving atom is an assertion
// failure here, not a case reported to the caller.
const CDB_ATOM_OTERM* get_clock_source(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_OTERM* source_oterm = input->get_source();
    INTERNAL_ASSERT(source_oterm != NULL);
    const CDB_ATOM_NODE* inclk_signal = source_oterm->get_my_node();
    INTERNAL_ASSERT(inclk_signal != NULL);
    return source_oterm;
}

// The enables stand for the first two clocks; they have index 0.
CLOCK resolve_enable(CLOCK clock)
{
    if (!clock.is_enable())
        return clock;
    // Each enable is a port type of its own with the single index 0, so the port and not the index
    // picks the clock: {DB_ENABLE_OUT1, 0} becomes {DB_OPORT_CLOCK_OUT, 1}.
    const int index = clock.index;
    INTERNAL_ASSERT(index == 0);
    return {DB_OPORT_CLOCK_OUT, clock.port == DB_ENABLE_OUT0 ? 0 : 1};
}

// The output is deliberately not passed through resolve_enable: an enable is looked up as itself,
// and so reports its own counter and not that of the clock whose factors it shares.
COUNTER counter_of(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return counters_of(atom).get_clk_counter({port, index});
}

DEV_FAMILY_ENUM base_family_of(ATOM atom)
{
    // An atom without a chip entry gets an invalid family instead of a dereferenced null pointer.
    const CDB_CHIP_DB_ENTRY* chip = atom->get_chip_entry();
    return chip ? chip->get_base_family_enum() : DEV_FAMILY_INVALID;
}

} // namespace

TEXT rpt_get_pll_type_text(ATOM atom)
{
    return UTIL::get_pll_type(atom) == CDB_PLL_TYPE_GENERAL ? "-" : UTIL::get_pll_type_user_name(atom);
}

TEXT rpt_get_pll_scan_chain_text(ATOM atom)
{
    // The chain type alone does not tell whether the chain is used; a connected scan clock does,
    // and it selects between the used and unused texts below.
    const bool in_use = cdb_is_connected(atom->get_input_term_by_type(DB_SCAN_CLOCK));
    switch (UTIL::get_scan_chain(atom)) {
    case CDB_PLL_SCAN_CHAIN_NONE: return RDB_PLL_SCAN_NONE;
    case CDB_PLL_SCAN_CHAIN_SHORT: return in_use ? RDB_PLL_SCAN_SHORT : RDB_PLL_SCAN_SHORT_UNUSED;
    case CDB_PLL_SCAN_CHAIN_LONG: return in_use ? RDB_PLL_SCAN_LONG : RDB_PLL_SCAN_LONG_UNUSED;
    }
    rpt_debug_message("Unsupported type for Daskin PLL");
    return k_illegal;
}

TEXT rpt_get_pll_mode_text(ATOM atom)
{
    // The first bit found set decides the text, so the order of the entries is the precedence
    // should more than one be set.
    constexpr std::pair<CDB_ATOM_BITS_ENUM, const char*> k_modes[] = {
        {CDB_ATOM_BITS_PLL_ZERO_DELAY_BUFFER, RDB_ZERO_DELAY_BUFFER_MODE},
        {CDB_ATOM_BITS_PLL_EXTERNAL_FEEDBACK, RDB_EXTERNAL_FEEDBACK_MODE},
        {CDB_ATOM_BITS_PLL_NO_COMPENSATION, RDB_NO_COMPENSATION},
    };
    for (const auto& [bit, text] : k_modes)
        if (atom->test_bit(bit))
            return text;
    // This bit is not legal for every atom, so legality is asked first and the short circuit
    // avoids testing it where it does not exist. With no mode bit set the PLL is in normal mode.
    if (atom->bit_is_legal(CDB_ATOM_BITS_PLL_SOURCE_SYNCHRONOUS) &&
        atom->test_bit(CDB_ATOM_BITS_PLL_SOURCE_SYNCHRONOUS))
        return RDB_SOURCE_SYNCHRONOUS_MODE;
    return RDB_NORMAL_MODE;
}

TEXT rpt_get_pll_feedback_source_text(ATOM atom)
{
    const int source = UTIL::get_feedback_source(atom);
    const bool external = UTIL::is_separate_extclk_supported(atom);
    // A source equal to the number of clocks is the code for no feedback. With four external
    // clocks, 2 gives RDB_PLL_EXTCLK2, 4 gives RDB_NONE, and 5 falls outside the table, giving
    // "Illegal" and a debug message. This test must come before the lookup, or the no-feedback
    // code could be read as a clock.
    if (source == (external ? UTIL::get_num_of_extclk(atom) : UTIL::get_num_of_clk(atom)))
        return RDB_NONE;
    const TEXT text = external ? pick(k_external_clocks, source) : pick(k_clocks, source);
    if (text == k_illegal)
        rpt_debug_message("Unknown feedback source for PLL");
    return text;
}

TEXT rpt_get_pll_compensate_mode_text(ATOM atom)
{
    // Codes in the numbering of get_compensate_clock that get a text of their own. Code 14, for
    // example, is 14 - 13 = 1 and so gives RDB_PLL_EXTCLK1; codes outside 12 to 16 take their text
    // from the enum's user strings.
    enum CLOCK_TYPE { DUAL_REGIONAL = 12, FIRST_EXTERNAL = 13, LAST_EXTERNAL = 16 };
    if (atom->test_bit(CDB_ATOM_BITS_PLL_NO_COMPENSATION) || atom->test_bit(CDB_ATOM_BITS_PLL_EXTERNAL_FEEDBACK))
        return RDB_NONE;
    const int clock = UTIL::get_compensate_clock(atom);
    if (clock == DUAL_REGIONAL)
        return rpt_get_device_element_name(DEV_ELEMENT_DUAL_REGIONAL_CLOCK);
    if (clock >= FIRST_EXTERNAL && clock <= LAST_EXTERNAL)
        return k_external_clocks[clock - FIRST_EXTERNAL];
    return astr_get_user_string("CDB_PLL_CLOCK_TYPE_ENUM", clock);
}

TEXT rpt_get_pll_switchover_type_text(ATOM atom)
{
    if (!UTIL::is_using_switch_over(atom))
        return RDB_NONE;
    return astr_get_user_string("CDB_PLL_SWITCH_OVER_TYPE_ENUM",
                                UTIL::get_pll_switch_over_type_data(atom, CGA_ENUM_PLL_SWITCH_OVER_TYPE));
}

TEXT rpt_get_pll_switchover_lossclk_text(ATOM atom)
{
    return only_if(is_enhanced(atom) && UTIL::is_using_switch_over(atom),
                   on_off(UTIL::get_switch_over_on_lossclk(atom)));
}

TEXT rpt_get_pll_switchover_counter_text(ATOM atom)
{
    // The counter is shown if any one of four things holds: the counter is enabled, switchover on
    // gated lock is set, switchover on loss of clock is set, or the clock switch input is
    // connected. If neither of the first two holds, the loss-of-clock flag replaces the initial
    // true.
    bool wanted = true;
    if (!UTIL::enable_switch_over_counter(atom) && !UTIL::get_switch_over_on_gated_lock(atom))
        wanted = UTIL::get_switch_over_on_lossclk(atom);
    if (const CDB_ATOM_ITERM* clock_switch = atom->get_input_term_by_type(DB_CLOCK_SWITCH))
        wanted = wanted || clock_switch->is_connected();
    // Whatever triggered it, the value still appears only for an enhanced PLL that uses
    // switchover.
    return only_if(is_enhanced(atom) && wanted && UTIL::is_using_switch_over(atom),
                   to_string(UTIL::get_switch_over_counter(atom)));
}

TEXT rpt_get_pll_self_reset_text(ATOM atom)
{
    return on_off(UTIL::get_bool_data(atom, CGA_BOOL_SELF_RESET_ON_LOSS_OF_LOCK));
}

TEXT rpt_get_pll_gate_lock_counter_text(ATOM atom)
{
    return only_if(UTIL::get_gate_lock_signal(atom), to_string(UTIL::get_glocked_counter(atom)));
}

TEXT rpt_get_pll_primary_clock_text(ATOM atom)
{
    return only_if(is_enhanced(atom), pick(k_inputs, UTIL::get_primary_clock(atom)));
}

TEXT rpt_get_pll_input_frequency_text(ATOM atom, int index, DEV_FAMILY_ENUM base_family)
{
    const int period = UTIL::get_inclk_input_period(atom, index);
    // Connection is tested ahead of the period, so an unused input shows RDB_NONE while a
    // connected one whose period is not known shows RDB_NOT_AVAILABLE.
    if (!cdb_is_connected(atom->get_input_term_by_type(DB_CLOCK, static_cast<std::uint16_t>(index))))
        return RDB_NONE;
    // A Halvern PLL other than an enhanced one has a single clock input.
    if (base_family == DEV_FAMILY_DASKIN && !is_enhanced(atom) && index == 1)
        return RDB_NONE;
    return period > 0 ? mhz(period) : RDB_NOT_AVAILABLE;
}

TEXT rpt_get_pll_pfd_frequency_text(ATOM atom)
{
    return get_loop_frequency_text(UTIL::get_nominal_pfd_period(atom));
}

TEXT rpt_get_pll_vco_frequency_text(ATOM atom)
{
    return get_loop_frequency_text(UTIL::get_nominal_vco_period(atom));
}

TEXT rpt_get_pll_vco_post_scale_text(ATOM atom)
{
    // A post-scale of 1 leaves the frequency unchanged, so it is hidden like a missing one; 2 is
    // the first value shown.
    return number_above(1, value_of(atom, CGA_INT_PLL_VCO_POST_SCALE));
}

TEXT rpt_get_pll_vco_frequency_control_text(ATOM atom)
{
    return astr_get_user_string("CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM",
                                UTIL::get_user_external_parameters(atom).get_vco_frequency_control());
}

TEXT rpt_get_pll_vco_phase_shift_step_text(ATOM atom)
{
    const BIG_TIME step = UTIL::get_vco_phase_shift_step(atom);
    return only_if(!step.is_zero(), step.to_string(TIME_UNIT_PS, k_precision));
}

TEXT rpt_get_pll_vco_multiply_text(ATOM atom)
{
    // Zero, which also stands for a missing property, is not a usable factor and shows as
    // RDB_NONE. The divide and DPA factors below follow the same rule.
    return number_above(0, value_of(atom, CGA_INT_PLL_VCO_MULTIPLY_BY));
}

TEXT rpt_get_pll_vco_divide_text(ATOM atom)
{
    return number_above(0, value_of(atom, CGA_INT_PLL_VCO_DIVIDE_BY));
}

TEXT rpt_get_pll_dpa_multiply_text(ATOM atom)
{
    return number_above(0, value_of(atom, CGA_INT_PLL_DPA_MULTIPLY_BY));
}

TEXT rpt_get_pll_dpa_divide_text(ATOM atom)
{
    return number_above(0, value_of(atom, CGA_INT_PLL_DPA_DIVIDE_BY));
}

TEXT rpt_get_pll_dpa_divider_counter_text(ATOM atom)
{
    INTERNAL_ASSERT(atom != 0);
    return number_above(0, counters_of(atom).get_dpa_divider());
}

TEXT rpt_get_pll_min_lock_text(ATOM atom)
{
    // The bounds cross over because the data are periods: the longest lock period is the lowest
    // lock frequency. Periods from 2000 to 10000 ps give a minimum of 100 MHz and a maximum of 500
    // MHz.
    return get_lock_text(atom, UTIL::get_max_lock_period(atom));
}

TEXT rpt_get_pll_max_lock_text(ATOM atom)
{
    return get_lock_text(atom, UTIL::get_min_lock_period(atom));
}

TEXT rpt_get_pll_clock_offset_text(ATOM atom)
{
    return ps(UTIL::get_pll_clock_offset(atom));
}

TEXT rpt_get_pll_m_vco_tap_text(ATOM atom)
{
    return to_string(counters_of(atom).get_counter_ph(CDB_PLL_COUNTER_M));
}

TEXT rpt_get_pll_m_initial_text(ATOM atom)
{
    return to_string(counters_of(atom).get_m_initial());
}

TEXT rpt_get_pll_m_counter_text(ATOM atom)
{
    return to_string(counters_of(atom).get_m());
}

TEXT rpt_get_pll_n_counter_text(ATOM atom)
{
    return to_string(counters_of(atom).get_n());
}

TEXT rpt_get_pll_m_delay_text(ATOM atom)
{
    // A zero delay on an enhanced PLL is still shown as a delay; RDB_NONE here means that the PLL
    // type has none to report.
    return only_if(is_enhanced(atom), ps(counters_of(atom).get_counter_time_delay(CDB_PLL_COUNTER_M)));
}

TEXT rpt_get_pll_n_delay_text(ATOM atom)
{
    return only_if(is_enhanced(atom), ps(counters_of(atom).get_counter_time_delay(CDB_PLL_COUNTER_N)));
}

TEXT rpt_get_pll_m2_counter_text(ATOM atom)
{
    return only_if(spreads(atom), to_string(value_of(atom, CGA_INT_PLL_M2)));
}

TEXT rpt_get_pll_n2_counter_text(ATOM atom)
{
    return only_if(spreads(atom), to_string(value_of(atom, CGA_INT_PLL_N2)));
}

TEXT rpt_get_pll_ss_counter_text(ATOM atom)
{
    return only_if(spreads(atom), to_string(value_of(atom, CGA_INT_PLL_SS)));
}

TEXT rpt_get_pll_down_spread_text(ATOM atom)
{
    return only_if(spreads(atom), atom->get_or(CGA_STRING_PLL_DOWN_SPREAD, ""));
}

TEXT rpt_get_pll_spread_frequency_text(ATOM atom)
{
    // Depends on the spread period and not on the SS counter, unlike the other spread-spectrum
    // cells. A period of 33333333 ps shows as about 30 KHz.
    const BIG_TIME spread(value_of(atom, CGA_INT_PLL_SPREAD_PERIOD));
    return only_if(is_enhanced(atom) && !spread.is_zero(), spread.to_string(TIME_UNIT_KHZ, k_precision));
}

TEXT rpt_get_pll_charge_pump_current_text(ATOM atom, bool show_as_bits)
{
    const int current = value_of(atom, CGA_INT_PLL_CHARGE_PUMP_CURRENT);
    return show_as_bits ? get_loop_setting_text(atom, current, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_SETTINGS)
                        : fmt::format("{} uA", current);
}

TEXT rpt_get_pll_loop_filter_r_text(ATOM atom, bool show_as_bits)
{
    // The resistance is stored in ohms and printed with six decimals, so 1500 reads "1.500000
    // KOhm". Only this form is scaled; the table lookup uses the stored value.
    constexpr double k_kohm_per_ohm = 0.001;
    const int r = value_of(atom, CGA_INT_PLL_LOOP_FILTER_R);
    return show_as_bits ? get_loop_setting_text(atom, r, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_R_SETTINGS)
                        : fmt::format("{:f} KOhm", r * k_kohm_per_ohm);
}

TEXT rpt_get_pll_loop_filter_c_text(ATOM atom, bool show_as_bits)
{
    const int c = value_of(atom, CGA_INT_PLL_LOOP_FILTER_C);
    return show_as_bits ? get_loop_setting_text(atom, c, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_C_SETTINGS)
                        : fmt::format("{} pF", c);
}

TEXT rpt_get_pll_tau_zero_text(ATOM atom)
{
    return get_tau_text(atom, CGA_STRING_PLL_TAU_ZERO);
}

TEXT rpt_get_pll_tau_pole_text(ATOM atom)
{
    return get_tau_text(atom, CGA_STRING_PLL_TAU_POLE);
}

TEXT rpt_get_pll_bandwidth_text(ATOM atom, DEV_FAMILY_ENUM base_family)
{
    const CDB_ATOM_PLL_EXTERNAL_PARAMETERS clocks = clocks_of(atom);
    // This family leaves with a single rounded figure, so neither the range nor the hidden figures
    // below are ever added for it.
    if (base_family == DEV_FAMILY_DASKIN)
        return get_rounded_bandwidth_text(clocks.get_bandwidth());

    const bool only_range = clocks.is_only_bandwidth_range_specified();
    const int shown = only_range ? clocks.get_bandwidth_low() : clocks.get_bandwidth();
    // The unit is chosen once and used for every figure in the cell, so that they can be compared.
    // With a bandwidth of 900000 and a high bound of 1100000, the bound still reads 0.91 MHz
    // instead of switching to KHz. The lower bound decides when there is no single bandwidth.
    const bool in_mhz = shown <= k_one_mhz_period;
    const auto show = [&](int period) { return in_mhz ? mhz(period) : BIG_TIME(period).to_string(TIME_UNIT_KHZ, 0); };
    TEXT text;
    // When only a range is specified, the single figure is left out altogether. Otherwise zero is
    // caught here, since show would have to invert it.
    if (!only_range)
        text = clocks.get_bandwidth() == 0 ? k_zero_mhz : show(clocks.get_bandwidth());
    if (clocks.is_bandwidth_range_specified()) {
        // These are periods, so printing the high bound first puts the lower frequency first. A
        // bandwidth of 500000 with bounds of 800000 and 250000 gives 2 MHz followed by 1.25 MHz to
        // 4 MHz in brackets.
        const TEXT range = show(clocks.get_bandwidth_high()) + " to " + show(clocks.get_bandwidth_low());
        text += only_range ? range : " (" + range + ")";
    }
    if (cfg_is_on("pll_rpt_show_hidden_bandwidth_info")) {
        text += get_hidden_figure_text(
            atom, "phase_margin: ",
            {CGA_STRING_PLL_PHASE_MARGIN, CGA_STRING_PLL_PHASE_MARGIN_LOW, CGA_STRING_PLL_PHASE_MARGIN_HIGH}, "degrees",
            "deg");
        text += get_hidden_figure_text(
            atom, "jitter_peak: ",
            {CGA_STRING_PLL_JITTER_PEAK, CGA_STRING_PLL_JITTER_PEAK_LOW, CGA_STRING_PLL_JITTER_PEAK_HIGH}, "dB", "dB");
    }
    return text;
}

TEXT rpt_get_pll_bandwidth_type_text(ATOM atom)
{
    // The value -1 marks a missing property, because 0 may be a real bandwidth type.
    const int type = atom->get_or(CGA_ENUM_BANDWIDTH_TYPE, -1);
    return only_if(type != -1, astr_get_user_string("CDB_PLL_BANDWIDTH_TYPE_ENUM", type));
}

TEXT rpt_get_pll_enable_counter_text(ATOM atom, DB_OUTPUT_PORT_TYPE port)
{
    const CDB_NET_OTERM* output = atom->get_output_term_by_type(port);
    // An enable counter is shown only for a fast PLL whose enable output is connected and drives
    // something. The fanout test relies on the connection test before it.
    return only_if(UTIL::get_pll_type(atom) == CDB_PLL_TYPE_FAST && cdb_is_connected(output) && output->has_fanout(),
                   rpt_get_pll_clock_counter_text(port, 0, atom));
}

TEXT rpt_get_pll_real_time_reconfig_text(ATOM atom, DEV_FAMILY_ENUM base_family)
{
    // In the Daskin family only enhanced PLLs get an answer here; in other families every PLL
    // shows "On" or "Off".
    return only_if(base_family != DEV_FAMILY_DASKIN || is_enhanced(atom), on_off(UTIL::is_using_reconfig(atom)));
}

TEXT rpt_get_pll_scan_chain_mif_file_text(ATOM atom)
{
    const TEXT file = UTIL::get_scan_chain_mif_file(atom);
    return only_if(!file.empty(), file);
}

TEXT rpt_get_pll_preserve_counter_order_text(ATOM atom)
{
    return on_off(UTIL::is_force_user_counter_order(atom));
}

TEXT rpt_get_pll_inclk_source_text(ATOM atom, int index)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_ITERM* input = find_clock_input(atom, DB_CLOCK, index);
    if (carries_signal(input)) {
        ATOM buffer = get_clock_source(input)->get_my_node();
        // A pure clock buffer only passes the clock on, so the search moves to the buffer's own
        // input in order to name what really drives the PLL. One buffer is stepped over, not a
        // chain of them.
        if (buffer->is_clkbuf() && CUT_CLKBUF_UTIL::is_pure_clkbuf(buffer)) {
            input = find_clock_input(buffer, DB_IN_CLOCK, 0);
            INTERNAL_ASSERT_TEXT(cdb_is_connected(input), "Found CLKBUF atom with disconnected inclk port");
        }
    }
    // Tested again because the input may now be the buffer's. The constants must also be ruled out
    // before get_clock_source, which asserts that there is a driver.
    if (!cdb_is_connected(input))
        return RDB_NONE;
    if (input->is_logical_gnd())
        return "GND";
    if (input->is_logical_vcc())
        return "VCC";
    const CDB_ATOM_OTERM* source = get_clock_source(input);
    // For a clock arriving through an I/O input buffer, the name of the pad's output replaces that
    // of the buffer.
    if (source->get_my_node()->is_io_ibuf() && source->is_used_as(DB_BUFFER_OUT)) {
        // A buffer without a pad, or a pad without its output, keeps the buffer's name rather than failing.
        ATOM pad = CUT_ATOM_IO::get_pad_from_buffer(source->get_my_node());
        if (const CDB_ATOM_OTERM* pad_output = pad ? pad->get_output_term_by_type(DB_PAD_OUT) : nullptr)
            source = pad_output;
    }
    return source->get_string_hpath();
}

TEXT rpt_get_pll_inclk_source_type_text(ATOM atom, int index)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_ITERM* input = find_clock_input(atom, DB_CLOCK, index);
    // A constant input has no source type, although the source getter above names it "GND" or
    // "VCC".
    if (!carries_signal(input))
        return RDB_NONE;
    // A global input is described by its global type, whatever drives it; the driver is looked at
    // only for the others. A global marked none or off gives RDB_NONE and does not fall through to
    // the driver tests.
    if (input->is_global()) {
        const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = input->get_global();
        return only_if(global != CDB_GLOBAL_TYPE_NONE && global != CDB_GLOBAL_TYPE_OFF,
                       rpt_get_iterm_global_type_text(input));
    }
    const CDB_ATOM_OTERM* source = input->get_source();
    ATOM inclk_signal = source ? source->get_my_node() : nullptr;
    INTERNAL_ASSERT(inclk_signal);
    // A device pin can appear as an input pin atom or as an I/O input buffer, each with its own
    // output port, so both forms are accepted.
    if ((inclk_signal->is_pin() && inclk_signal->is_input() && source->is_used_as(DB_COMB_OUT)) ||
        (inclk_signal->is_io_ibuf() && source->is_used_as(DB_BUFFER_OUT)))
        return RDB_DEDICATED_PIN;
    return only_if(inclk_signal->is_pll() && source->is_used_as(DB_OPORT_CLOCK_OUT), RDB_DEDICATED_CASCADED_PLL);
}

// The port name depends on port and index alone; the atom is taken only in order to share the
// parameter list of the other output clock getters.
TEXT rpt_get_pll_clock_port_name_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM)
{
    return UTIL::get_clock_port_name({port, index});
}

// The VCO clocks answer with the VCO's own factors.
TEXT rpt_get_pll_clock_multiply_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return to_string(clocks_of(atom).get_clk_multiply_by(resolve_enable({port, index})));
}

TEXT rpt_get_pll_clock_divide_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return to_string(clocks_of(atom).get_clk_divide_by(resolve_enable({port, index})));
}

// From the input frequency as the summary shows it, to two decimals, so that the two agree.
TEXT rpt_get_pll_clock_frequency_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    const CLOCK clock = resolve_enable({port, index});
    const int period = UTIL::get_inclk_input_period(atom, UTIL::get_primary_clock(atom));
    const int user_mult = clocks_of(atom).get_clk_multiply_by(clock),
              user_div = clocks_of(atom).get_clk_divide_by(clock);
    // Without a multiply factor or an input period there is nothing to compute. Returning here
    // also means that the divide factor is required to be nonzero only for a clock that has a
    // multiply factor.
    if (user_mult == 0 || period == 0)
        return "0";
    INTERNAL_ASSERT(user_div != 0);
    const TEXT input = mhz(period);
    // Cuts the text at the M of the unit and reads the number back, which is what carries the
    // rounding over. An input of 30000 ps shows as 33.33, so a factor of 3 gives 99.99 and not
    // 100. Text that cannot be parsed counts as zero.
    BIG_TIME frequency = BIG_TIME::parse(input.substr(0, input.find('M')), TIME_UNIT_MHZ).value_or(BIG_TIME());
    frequency *= user_mult;
    frequency /= user_div;
    return frequency.to_string(TIME_UNIT_MHZ, k_precision);
}

TEXT rpt_get_pll_clock_phase_shift_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    constexpr double k_degrees = 360, k_half = 0.5;
    const CLOCK clock = resolve_enable({port, index});
    const int shift = clocks_of(atom).get_clk_phase_shift(clock);
    const int period = UTIL::get_real_output_clock_period(atom, clock);
    // An output whose period is not known has no phase in degrees; dividing by its zero period would give none.
    const int degrees =
        period == 0 ? 0 : static_cast<int>(double(shift) / period * k_degrees + (shift < 0 ? -k_half : k_half));
    return fmt::format("{} ({} ps)", degrees, shift);
}

TEXT rpt_get_pll_clock_phase_shift_step_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    constexpr double k_degrees_per_tap = 45;
    const COUNTER counter = counter_of(port, index, atom);
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS counters = counters_of(atom);
    // One step is 45 degrees of a VCO period. The counter makes the output period that many VCO
    // periods long, so the step shrinks by the same factor: a modulus of 4 gives 11.25 degrees. A
    // bypassed counter divides by nothing and counts as 1.
    const int taps =
        counters.get_counter_mode(counter) == CDB_PLL_COUNTER_BYPASS ? 1 : counters.get_counter_modulus(counter);
    return fmt::format("{:.2f} ({})", k_degrees_per_tap / taps,
                       UTIL::get_vco_phase_shift_step(atom).to_string(TIME_UNIT_PS, k_precision));
}

TEXT rpt_get_pll_clock_delay_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    // Reads the delay of the output as given; an enable is not replaced by its clock here, as it
    // is for the factors and the phase.
    return ps(clocks_of(atom).get_clk_time_delay({port, index}));
}

TEXT rpt_get_pll_clock_duty_cycle_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    constexpr int k_whole = 100, k_even = 50;
    const CLOCK clock{port, index};
    if (clock.is_enable())
        return RDB_NONE;
    // A clock at the VCO rate is given an even 50/50 without asking the parameters. For the others
    // the second number is the rest of 100, so a duty cycle of 40 reads "40/60".
    const int duty = clock.runs_at_vco_rate() ? k_even : clocks_of(atom).get_clk_duty_cycle(clock);
    return fmt::format("{}/{}", duty, k_whole - duty);
}

TEXT rpt_get_pll_clock_even_counter_mode_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    const CLOCK clock{port, index};
    // Enables and clocks at the VCO rate have no even-counter choice to show.
    return only_if(!clock.is_enable() && !clock.runs_at_vco_rate(),
                   on_off(UTIL::get_user_external_parameters(atom).get_clk_use_even_counter_mode(clock)));
}

TEXT rpt_get_pll_clock_even_counter_value_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    const CLOCK clock{port, index};
    return only_if(!clock.is_enable() && !clock.runs_at_vco_rate(),
                   on_off(UTIL::get_user_external_parameters(atom).get_clk_use_even_counter_value(clock)));
}

TEXT rpt_get_pll_clock_counter_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return rpt_get_pll_counter_type_text(counter_of(port, index, atom));
}

TEXT rpt_get_pll_clock_counter_delay_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return only_if(is_enhanced(atom), rpt_get_pll_counter_delay_text(counter_of(port, index, atom), atom));
}

TEXT rpt_get_pll_clock_modulo_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    // A VCO clock output has no divider figures of its own; the high/low and initial cells below
    // make the same exception.
    return only_if(port != DB_VCO_CLOCK_OUT, rpt_get_pll_counter_modulo_text(counter_of(port, index, atom), atom));
}

TEXT rpt_get_pll_clock_high_low_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return only_if(port != DB_VCO_CLOCK_OUT, rpt_get_pll_counter_high_low_text(counter_of(port, index, atom), atom));
}

TEXT rpt_get_pll_clock_cascade_in_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return rpt_get_pll_counter_cascade_in_text(counter_of(port, index, atom), atom);
}

TEXT rpt_get_pll_clock_initial_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return only_if(port != DB_VCO_CLOCK_OUT, rpt_get_pll_counter_initial_text(counter_of(port, index, atom), atom));
}

TEXT rpt_get_pll_clock_vco_tap_text(DB_OUTPUT_PORT_TYPE port, int index, ATOM atom)
{
    return rpt_get_pll_counter_vco_tap_text(counter_of(port, index, atom), atom);
}

TEXT rpt_get_pll_counter_type_text(COUNTER counter)
{
    // Values past the last real counter have no user string and are caught here before the lookup.
    return counter > CDB_PLL_LAST_COUNTER ? k_illegal : astr_get_user_string("CDB_PLL_COUNTER_TYPE_ENUM", counter);
}

TEXT rpt_get_pll_counter_name_text(COUNTER counter, ATOM atom)
{
    // Candidates are the used outputs first and then the family's extra ones; the first connected
    // output that runs from this counter gives the name, so the order decides when several share
    // it.
    std::vector<CLOCK> clocks = UTIL::get_used_output_clocks_list(atom);
    rpt_add_pll_extra_output_clocks(clocks, base_family_of(atom));
    for (const CLOCK clock : clocks)
        if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(clock.port, clock.index);
            counters_of(atom).get_clk_counter(clock) == counter && cdb_is_connected(output))
            return output->get_string_hpath();
    // A counter that drives no output may feed the next counter, and is then named after it. If
    // the next one drives an output called x, this one becomes "x~cascade_in", and a counter one
    // stage earlier gets the suffix twice. The recursion stops at an output, at the end of the
    // chain or at a counter that takes no cascade input.
    const COUNTER next = UTIL::get_next_casc_counter(counter);
    if (next != CDB_PLL_NO_COUNTER && counters_of(atom).get_counter_use_casc_in(next))
        return rpt_get_pll_counter_name_text(next, atom) + "~cascade_in";
    return "(Counter " + rpt_get_pll_counter_type_text(counter) + ")";
}

TEXT rpt_get_pll_counter_delay_text(COUNTER counter, ATOM atom)
{
    return ps(counters_of(atom).get_counter_time_delay(counter));
}

TEXT rpt_get_pll_counter_modulo_text(COUNTER counter, ATOM atom)
{
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS counters = counters_of(atom);
    // High and low counts mean nothing in bypass, so the mode must be checked before they are
    // added. Otherwise a high count of 3 and a low count of 2 give a modulo of 5.
    if (counters.get_counter_mode(counter) == CDB_PLL_COUNTER_BYPASS)
        return RDB_PLL_BYPASS;
    return to_string(counters.get_counter_high(counter) + counters.get_counter_low(counter));
}

TEXT rpt_get_pll_counter_high_low_text(COUNTER counter, ATOM atom)
{
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS counters = counters_of(atom);
    const CDB_PLL_COUNTER_MODE_ENUM mode = counters.get_counter_mode(counter);
    if (mode == CDB_PLL_COUNTER_BYPASS)
        return RDB_NONE;
    // Any mode that is neither bypass nor odd is labelled even. High 3 and low 2 in odd mode give
    // "3/2" followed by the odd text.
    return fmt::format("{}/{} {}", counters.get_counter_high(counter), counters.get_counter_low(counter),
                       mode == CDB_PLL_COUNTER_ODD ? +RDB_PLL_ODD : +RDB_PLL_EVEN);
}

TEXT rpt_get_pll_counter_cascade_in_text(COUNTER counter, ATOM atom)
{
    // Looks back along the chain to the counter that feeds this one; the naming above follows the
    // same chain forward.
    return only_if(counters_of(atom).get_counter_use_casc_in(counter),
                   rpt_get_pll_counter_type_text(UTIL::get_previous_casc_counter(counter)));
}

TEXT rpt_get_pll_counter_initial_text(COUNTER counter, ATOM atom)
{
    return to_string(counters_of(atom).get_counter_initial(counter));
}

TEXT rpt_get_pll_counter_vco_tap_text(COUNTER counter, ATOM atom)
{
    return to_string(counters_of(atom).get_counter_ph(counter));
}

// Appends without looking for entries already there, so calling it twice on one list would
// duplicate them. Existing entries keep their place ahead of the new ones.
void rpt_add_pll_extra_output_clocks(std::vector<CLOCK>& clocks, DEV_FAMILY_ENUM base_family)
{
    if (rpt_families::LOWBECK.contains(base_family) || base_family == DEV_FAMILY_DASKIN)
        clocks.insert(clocks.end(), {{DB_ENABLE_OUT0, 0}, {DB_ENABLE_OUT1, 0}});
    if (rpt_families::LOWBECK.contains(base_family))
        clocks.insert(clocks.end(), {{DB_VCO_CLOCK_OUT, 0}, {DB_VCO_CLOCK_OUT, 1}});
}

bool rpt_pll_even_counter_mode_enabled()
{
    // Built on the first call and shared by all later ones, so changing the setting afterwards is
    // not expected to have any effect.
    static const CFG_READ_ONCE<bool> s_enabled("pll_enable_use_even_counter_mode");
    return s_enabled;
}

bool rpt_pll_even_counter_value_enabled()
{
    static const CFG_READ_ONCE<bool> s_enabled("pll_enable_use_even_counter_value");
    return s_enabled;
}

bool rpt_pll_bandwidth_reporting_enabled(DEV_FAMILY_ENUM internal_family)
{
    static const CFG_READ_ONCE<bool> s_forced("rpt_force_pll_bandwidth_reporting");
    // The setting turns reporting on for every family; without it, only the two families named
    // here go without. The test takes the internal family, not the base family that the getters
    // above use.
    return s_forced || (internal_family != DEV_FAMILY_PENDROWII && internal_family != DEV_FAMILY_PENDROW);
}
