// The summary and the usage table of integer PLLs. Each column is a row of a table; the family decides which are shown.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/signals/rpt_signals.h"
#include "platform/base/ini_settings.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <cmath>

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXT = std::string;
using UTIL = CUT_PLL_UTIL;
using CLOCK = CUT_PLL_OUTPUT_CLOCK;
using COUNTER = CDB_PLL_COUNTER_TYPE_ENUM;
using COUNTERS = CDB_ATOM_PLL_INTERNAL_PARAMETERS;
using CLOCKS = CDB_ATOM_PLL_EXTERNAL_PARAMETERS;
using std::to_string;

constexpr char k_illegal[] = "Illegal";
constexpr int k_one_mhz_period = 1000000;
constexpr const char* k_clocks[] = {RDB_PLL_CLK0, RDB_PLL_CLK1, RDB_PLL_CLK2, RDB_PLL_CLK3, RDB_PLL_CLK4, RDB_PLL_CLK5};
constexpr const char* k_external_clocks[] = {RDB_PLL_EXTCLK0, RDB_PLL_EXTCLK1, RDB_PLL_EXTCLK2, RDB_PLL_EXTCLK3};
constexpr const char* k_inputs[] = {RDB_PLL_INCLK0, RDB_PLL_INCLK1};

TEXT mhz(int period, int precision = 2)
{
    return BIG_TIME(period).to_string(TIME_UNIT_MHZ, precision);
}
TEXT ps(int delay)
{
    return BIG_TIME(delay).to_string(TIME_UNIT_PS, 2);
}
TEXT on_off(bool value)
{
    return value ? "On" : "Off";
}
TEXT only_if(bool applies, const TEXT& text)
{
    return applies ? text : RDB_NONE;
}
TEXT number_above(int limit, int value)
{
    return only_if(value > limit, to_string(value));
}
TEXT loop_frequency(int period)
{
    return period == 0 ? "0 Mhz" : mhz(period, 1);
}
bool is_enhanced(ATOM pll)
{
    return UTIL::get_pll_type(pll) == CDB_PLL_TYPE_ENHANCED;
}

TEXT pick(std::span<const char* const> texts, int index)
{
    return index >= 0 && index < std::ssize(texts) ? texts[index] : k_illegal;
}

TEXT friendly_name(ATOM pll)
{
    return pll->get_instance_name() ? pll->get_instance_name()->get_short_hpath(HDB_HPATH_NO_ENTITIES) : "";
}

std::optional<double> get_decimal(ATOM pll, CGA_STRING_DATA_ENUM parameter)
{
    const std::optional<TEXT> text = pll->get(parameter);
    return text ? std::optional(std::strtod(text->c_str(), nullptr)) : std::nullopt;
}

TEXT rpt_get_pll_counter_type_text(COUNTER counter)
{
    return counter > CDB_PLL_LAST_COUNTER ? k_illegal : astr_get_user_string("CDB_PLL_COUNTER_TYPE_ENUM", counter);
}

TEXT rpt_get_pll_scan_chain_text(ATOM pll)
{
    const bool in_use = cdb_is_connected(pll->get_input_term_by_type(DB_SCAN_CLOCK));
    switch (UTIL::get_scan_chain(pll)) {
    case CDB_PLL_SCAN_CHAIN_NONE: return RDB_PLL_SCAN_NONE;
    case CDB_PLL_SCAN_CHAIN_SHORT: return in_use ? RDB_PLL_SCAN_SHORT : RDB_PLL_SCAN_SHORT_UNUSED;
    case CDB_PLL_SCAN_CHAIN_LONG: return in_use ? RDB_PLL_SCAN_LONG : RDB_PLL_SCAN_LONG_UNUSED;
    }
    rpt_debug_message("Unsupported type for Daskin PLL");
    return k_illegal;
}

TEXT rpt_get_pll_mode_text(ATOM pll)
{
    constexpr std::pair<CDB_ATOM_BITS_ENUM, const char*> k_modes[] = {
        {CDB_ATOM_BITS_PLL_ZERO_DELAY_BUFFER, RDB_ZERO_DELAY_BUFFER_MODE},
        {CDB_ATOM_BITS_PLL_EXTERNAL_FEEDBACK, RDB_EXTERNAL_FEEDBACK_MODE},
        {CDB_ATOM_BITS_PLL_NO_COMPENSATION, RDB_NO_COMPENSATION},
        {CDB_ATOM_BITS_PLL_SOURCE_SYNCHRONOUS, RDB_SOURCE_SYNCHRONOUS_MODE},
    };
    for (const auto& [bit, text] : k_modes)
        if (pll->test_bit(bit))
            return text;
    return RDB_NORMAL_MODE;
}

TEXT rpt_get_pll_feedback_source_text(ATOM pll)
{
    const std::optional<int> source = UTIL::get_feedback_source(pll);
    if (!source)
        return RDB_NONE;
    const TEXT text =
        UTIL::is_separate_extclk_supported(pll) ? pick(k_external_clocks, *source) : pick(k_clocks, *source);
    if (text == k_illegal)
        rpt_debug_message("Unknown feedback source for PLL");
    return text;
}

TEXT rpt_get_pll_compensate_mode_text(ATOM pll)
{
    enum { DUAL_REGIONAL = 12, FIRST_EXTERNAL = 13, LAST_EXTERNAL = 16 };
    if (pll->test_bit(CDB_ATOM_BITS_PLL_NO_COMPENSATION) || pll->test_bit(CDB_ATOM_BITS_PLL_EXTERNAL_FEEDBACK))
        return RDB_NONE;
    const int clock = UTIL::get_compensate_clock(pll);
    if (clock == DUAL_REGIONAL)
        return rpt_get_device_element_name(DEV_ELEMENT_DUAL_REGIONAL_CLOCK);
    if (clock >= FIRST_EXTERNAL && clock <= LAST_EXTERNAL)
        return k_external_clocks[clock - FIRST_EXTERNAL];
    return astr_get_user_string("CDB_PLL_CLOCK_TYPE_ENUM", clock);
}

TEXT rpt_get_pll_switchover_counter_text(ATOM pll)
{
    const bool wanted = UTIL::enable_switch_over_counter(pll) || UTIL::get_switch_over_on_gated_lock(pll) ||
                        UTIL::get_switch_over_on_lossclk(pll) ||
                        cdb_is_connected(pll->get_input_term_by_type(DB_CLOCK_SWITCH));
    return only_if(wanted && is_enhanced(pll) && UTIL::is_using_switch_over(pll),
                   to_string(UTIL::get_switch_over_counter(pll)));
}

TEXT rpt_get_pll_input_frequency_text(ATOM pll, int input, bool has_one_input)
{
    if (!cdb_is_connected(pll->get_input_term_by_type(DB_CLOCK, input)) || (has_one_input && input == 1))
        return RDB_NONE;
    const int period = UTIL::get_inclk_input_period(pll, input);
    return period > 0 ? mhz(period) : RDB_NOT_AVAILABLE;
}

// The period is one of the two bounds of the lock range.
TEXT get_lock_text(ATOM pll, int period)
{
    if (period == 0)
        return "0";
    const bool locks = UTIL::get_max_lock_period(pll) >= UTIL::get_min_lock_period(pll);
    return locks ? mhz(period) : RDB_PLL_NEVER_LOCKED;
}

TEXT get_loop_setting_text(ATOM pll, int value, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table)
{
    const int setting =
        UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(value, table, UTIL::get_pll_type(pll));
    return setting < 0 ? "--" : fmt::format("setting {}", setting);
}

TEXT get_tau_text(ATOM pll, CGA_STRING_DATA_ENUM parameter)
{
    const double tau = get_decimal(pll, parameter).value_or(0);
    if (tau == 0)
        return "0 MHz";
    return tau > k_one_mhz_period ? fmt::format("{:.3f} KHz", 1 / tau / 1e3) : fmt::format("{:.3f} MHz", 1 / tau / 1e6);
}

// To a whole number below ten, and to tens above.
TEXT get_rounded_bandwidth_text(int period)
{
    if (period == 0)
        return "0 MHz";
    const bool in_mhz = period <= k_one_mhz_period;
    const double frequency = (in_mhz ? 1e6 : 1e9) / period;
    const int step = frequency < 10 ? 1 : 10;
    return fmt::format("{} {}", std::lround(frequency / step) * step, in_mhz ? "MHz" : "KHz");
}

TEXT get_hidden_figure_text(ATOM pll, const char* label, std::array<CGA_STRING_DATA_ENUM, 3> value_low_high,
                            const char* unit, const char* range_unit)
{
    const auto [value, low, high] = value_low_high;
    TEXT text = fmt::format(" ({}: ", label);
    if (const auto figure = get_decimal(pll, value))
        text += fmt::format("{:5.2f} {}", *figure, unit);
    if (const auto from = get_decimal(pll, low), to = get_decimal(pll, high); from && to)
        text += fmt::format(" ({0:5.2f} {2} to {1:5.2f} {2})", *from, *to, range_unit);
    return text + ")";
}

TEXT rpt_get_pll_bandwidth_text(ATOM pll, DEV_FAMILY_ENUM base_family)
{
    const std::optional<int> bandwidth = pll->get(CGA_INT_PLL_BANDWIDTH);
    if (base_family == DEV_FAMILY_DASKIN)
        return get_rounded_bandwidth_text(bandwidth.value_or(0));

    const std::optional<int> low = pll->get(CGA_INT_PLL_BANDWIDTH_LOW), high = pll->get(CGA_INT_PLL_BANDWIDTH_HIGH);
    const bool in_mhz = bandwidth.value_or(low.value_or(0)) <= k_one_mhz_period;
    const auto show = [&](int period) { return in_mhz ? mhz(period) : BIG_TIME(period).to_string(TIME_UNIT_KHZ, 0); };
    TEXT text = bandwidth.value_or(0) == 0 ? "0 MHz" : show(*bandwidth);
    if (low && high) {
        const TEXT range = show(*high) + " to " + show(*low);
        text = bandwidth ? text + " (" + range + ")" : range;
    }
    if (cfg_is_on("pll_rpt_show_hidden_bandwidth_info")) {
        text += get_hidden_figure_text(
            pll, "phase_margin",
            {CGA_STRING_PLL_PHASE_MARGIN, CGA_STRING_PLL_PHASE_MARGIN_LOW, CGA_STRING_PLL_PHASE_MARGIN_HIGH}, "degrees",
            "deg");
        text += get_hidden_figure_text(
            pll, "jitter_peak",
            {CGA_STRING_PLL_JITTER_PEAK, CGA_STRING_PLL_JITTER_PEAK_LOW, CGA_STRING_PLL_JITTER_PEAK_HIGH}, "dB", "dB");
    }
    return text;
}

TEXT rpt_get_pll_enable_counter_text(ATOM pll, DB_OUTPUT_PORT_TYPE port)
{
    return only_if(UTIL::get_pll_type(pll) == CDB_PLL_TYPE_FAST && cdb_is_connected(pll->get_output_term_by_type(port)),
                   rpt_get_pll_counter_type_text(UTIL::get_real_internal_parameters(pll).get_clk_counter({port, 0})));
}

const CDB_ATOM_ITERM* find_input_before_wires(ATOM atom, DB_INPUT_PORT_TYPE port, int index)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, index);
    return input ? CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input) : nullptr;
}

TEXT rpt_get_pll_inclk_source_text(ATOM pll, int index)
{
    const CDB_ATOM_ITERM* input = find_input_before_wires(pll, DB_CLOCK, index);
    if (!cdb_is_driven(input))
        return !cdb_is_connected(input) ? RDB_NONE : input->is_logical_gnd() ? "GND" : "VCC";
    if (CUT_CLKBUF_UTIL::is_pure_clkbuf(input->get_source_node())) {
        input = find_input_before_wires(input->get_source_node(), DB_IN_CLOCK, 0);
        INTERNAL_ASSERT_TEXT(cdb_is_connected(input), "Found CLKBUF atom with disconnected inclk port");
        if (input->is_vcc_or_gnd())
            return input->is_logical_gnd() ? "GND" : "VCC";
    }
    const CDB_ATOM_OTERM* source = input->get_source();
    if (source->get_my_node()->is_io_ibuf() && source->is_used_as(DB_BUFFER_OUT))
        if (ATOM pad = CUT_ATOM_IO::get_pad_from_buffer(source->get_my_node());
            pad && pad->get_output_term_by_type(DB_PAD_OUT))
            source = pad->get_output_term_by_type(DB_PAD_OUT);
    return source->get_string_hpath();
}

TEXT rpt_get_pll_inclk_source_type_text(ATOM pll, int index)
{
    const CDB_ATOM_ITERM* input = find_input_before_wires(pll, DB_CLOCK, index);
    if (!cdb_is_driven(input))
        return RDB_NONE;
    if (input->is_global())
        return rpt_get_iterm_global_type_text(input);
    const CDB_ATOM_OTERM* source = input->get_source();
    ATOM driver = source->get_my_node();
    if ((driver->is_pin() && driver->is_input() && source->is_used_as(DB_COMB_OUT)) ||
        (driver->is_io_ibuf() && source->is_used_as(DB_BUFFER_OUT)))
        return RDB_DEDICATED_PIN;
    return only_if(driver->is_pll() && source->is_used_as(DB_OPORT_CLOCK_OUT), RDB_DEDICATED_CASCADED_PLL);
}

bool rpt_pll_bandwidth_reporting_enabled(DEV_FAMILY_ENUM internal_family)
{
    static const CFG_READ_ONCE<bool> s_forced("rpt_force_pll_bandwidth_reporting");
    return s_forced || (internal_family != DEV_FAMILY_PENDROWII && internal_family != DEV_FAMILY_PENDROW);
}

// What the fitter left in the log about PLLs.
struct PLL_LOG {
    PLL_LOG();

    std::set<TEXT> mif_mismatches;
    std::map<TEXT, TEXT> compensated_inputs;
};

PLL_LOG::PLL_LOG()
{
    INTERNAL_ASSERT_TEXT(LOGDB_DATABASE::load_database(), "No LOGDB database loaded!");
    for (const auto& [kind, strings] : LOGDB_DATABASE::get_database()->get_entries()) {
        if (kind == LOGDB_PLL_MIF_MISMATCH && !strings.empty())
            mif_mismatches.insert(strings[0]);
        if (kind == LOGDB_PLL_COMPENSATED_INPUT && strings.size() > 1)
            std::ranges::replace(compensated_inputs[strings[0]] = strings[1], ';', ',');
    }
}

RDB_TABLE_ELEMENT make_mif_file_cell(ATOM pll, const PLL_LOG& log)
{
    if (!UTIL::is_scan_reconfig_supported(pll))
        return RDB_NONE;
    const TEXT file = UTIL::get_scan_chain_mif_file(pll);
    RDB_TABLE_ELEMENT cell = only_if(!file.empty(), file);
    INTERNAL_ASSERT(pll->get_instance_name() != 0);
    if (log.mif_mismatches.contains(pll->get_instance_name()->get_hierarchy_path())) {
        cell.set_string(cell.get_string() + " (mismatches detected between MIF file settings and PLL settings)");
        cell.set_foreground(RDB_COLOR_RED);
    }
    return cell;
}

struct COLUMN {
    const char* header;
    bool shown;
    RDB_TABLE_ELEMENT cell;
};
using COLUMNS = std::vector<COLUMN>;

// The header shows a column where the family has the setting, and each PLL says whether it has it. A PLL that has not
// shows RDB_NONE, so that a row never has fewer cells than the header.

// The columns of one PLL's summary row, a group at a time, with what several columns ask of the PLL.
struct PLL_SUMMARY {
    PLL_SUMMARY(const RPT_COLLECTOR& collector, ATOM pll, const PLL_LOG& log)
        : collector(collector), info(collector.get_device_info()), pll(pll), log(log),
          counters(UTIL::get_real_internal_parameters(pll)), enhanced(is_enhanced(pll)),
          is_daskin_fast(collector.get_base_family() == DEV_FAMILY_DASKIN && !enhanced),
          switches(UTIL::is_using_switch_over(pll)), auto_switch(UTIL::is_auto_switch_over_supported(pll)),
          dpa(UTIL::is_dpa_programmability_supported(pll)), delays(UTIL::is_time_delay_supported(pll)),
          spread_spectrum(UTIL::is_spread_spectrum_supported(pll)), spreads(enhanced && value(CGA_INT_PLL_SS) != 0),
          reconfig(UTIL::is_scan_reconfig_supported(pll)),
          loop(rpt_pll_bandwidth_reporting_enabled(collector.get_internal_family())),
          as_bits(info.enable_display_pll_loop_filter_setting_reporting()),
          pump(value(CGA_INT_PLL_CHARGE_PUMP_CURRENT)), r(value(CGA_INT_PLL_LOOP_FILTER_R)),
          c(value(CGA_INT_PLL_LOOP_FILTER_C)), step(UTIL::get_vco_phase_shift_step(pll)),
          spread(value(CGA_INT_PLL_SPREAD_PERIOD))
    {}

    int value(CGA_INT_DATA_ENUM id) const { return pll->get_or(id, 0); }
    std::string choice(const char* enumeration, CGA_ENUM_DATA_ENUM id) const
    {
        return astr_get_user_string(enumeration, pll->get_or(id, 0));
    }

    COLUMNS identity_columns() const;
    COLUMNS switchover_columns() const;
    COLUMNS frequency_columns() const;
    COLUMNS counter_columns() const;
    COLUMNS loop_columns() const;
    COLUMNS control_columns() const;

    const RPT_COLLECTOR& collector;
    const RPT_DEVICE_INFO& info;
    ATOM pll;
    const PLL_LOG& log;
    const COUNTERS counters;
    const bool enhanced, is_daskin_fast, switches, auto_switch, dpa, delays, spread_spectrum, spreads, reconfig, loop,
        as_bits;
    const int pump, r, c;
    const BIG_TIME step, spread;
};

// The PLL, its mode and its compensation.
COLUMNS PLL_SUMMARY::identity_columns() const
{
    const auto inputs = log.compensated_inputs.find(pll->get_string_hpath());
    return {
        {RDB_NAME, true, pll->get_string_hpath()},
        {RDB_PLL_KJ_FRIENDLY_NAME_ALT, true, friendly_name(pll)},
        {RDB_PLL_TYPE, info.enable_display_pll_type_reporting(),
         only_if(UTIL::is_multiple_pll_types_supported(pll),
                 UTIL::get_pll_type(pll) == CDB_PLL_TYPE_GENERAL ? "-" : UTIL::get_pll_type_user_name(pll))},
        {RDB_PLL_SCAN_CHAIN, info.enable_display_pll_scan_chain_reporting(),
         only_if(UTIL::is_separate_gpp_egpp_supported(pll), rpt_get_pll_scan_chain_text(pll))},
        {RDB_PLL_MODE, true, rpt_get_pll_mode_text(pll)},
        {RDB_FEEDBACK_SRC, info.enable_display_pll_feedback_source_reporting(),
         only_if(UTIL::is_external_feedback_mode_supported(pll) &&
                     UTIL::is_feedback_source_specification_supported(pll),
                 rpt_get_pll_feedback_source_text(pll))},
        {RDB_COMPENSATE_MODE, true, rpt_get_pll_compensate_mode_text(pll)},
        {RDB_COMPENSATED_INPUTS, true, inputs == log.compensated_inputs.end() ? RDB_NONE : inputs->second},
    };
}

// Switching between the input clocks, and the lock.
COLUMNS PLL_SUMMARY::switchover_columns() const
{
    return {
        {RDB_SWITCHOVER_TYPE, info.enable_display_pll_switchover_type_reporting(),
         only_if(UTIL::is_multiple_switch_over_types_supported(pll) && switches,
                 astr_get_user_string("CDB_PLL_SWITCH_OVER_TYPE_ENUM",
                                      UTIL::get_pll_switch_over_type_data(pll, CGA_ENUM_PLL_SWITCH_OVER_TYPE)))},
        {RDB_SWITCHOVER_LOSSCLK, info.enable_display_pll_switchover_lossclk_reporting(),
         only_if(auto_switch && enhanced && switches, on_off(UTIL::get_switch_over_on_lossclk(pll)))},
        {RDB_SWITCHOVER_COUNTER, info.enable_display_pll_switchover_lossclk_reporting(),
         only_if(auto_switch, rpt_get_pll_switchover_counter_text(pll))},
        {RDB_SELF_RESET_ON_GATED_LOSS_LOCK, info.enable_display_pll_self_reset_reporting(),
         only_if(UTIL::is_self_reset_supported(pll),
                 on_off(UTIL::get_bool_data(pll, CGA_BOOL_SELF_RESET_ON_LOSS_OF_LOCK)))},
        {RDB_GATE_LOCK_COUNTER, info.enable_display_pll_gate_lock_counter_reporting(),
         only_if(UTIL::is_gated_lock_supported(pll) && UTIL::get_gate_lock_signal(pll),
                 to_string(UTIL::get_glocked_counter(pll)))},
        {RDB_PRIME_CLK, info.enable_display_pll_prime_clock_reporting(),
         only_if(UTIL::is_primary_clock_specification_supported(pll) && enhanced,
                 pick(k_inputs, UTIL::get_primary_clock(pll)))},
    };
}

// The input, PFD and VCO frequencies, and the DPA divider.
COLUMNS PLL_SUMMARY::frequency_columns() const
{
    return {
        {RDB_INPUT_FREQ0, true, rpt_get_pll_input_frequency_text(pll, 0, is_daskin_fast)},
        {RDB_INPUT_FREQ1, true, rpt_get_pll_input_frequency_text(pll, 1, is_daskin_fast)},
        {RDB_PFD_FREQ, true, loop_frequency(UTIL::get_nominal_pfd_period(pll))},
        {RDB_VCO_FREQ, true, loop_frequency(UTIL::get_nominal_vco_period(pll))},
        {RDB_VCO_POST_SCALE, info.enable_display_pll_vco_post_scale_reporting(),
         only_if(UTIL::is_vco_post_scale_supported(pll), number_above(1, value(CGA_INT_PLL_VCO_POST_SCALE)))},
        {RDB_VCO_FREQUENCY_CONTROL, info.enable_display_pll_vco_frequency_control_reporting(),
         astr_get_user_string("CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM",
                              UTIL::get_user_external_parameters(pll).get_vco_frequency_control())},
        {RDB_VCO_PHASE_SHIFT_STEP, info.enable_display_pll_vco_frequency_control_reporting(),
         only_if(!step.is_zero(), step.to_string(TIME_UNIT_PS, 2))},
        {RDB_VCO_MULTIPLY, info.enable_display_pll_vco_multiply_reporting(),
         number_above(0, value(CGA_INT_PLL_VCO_MULTIPLY_BY))},
        {RDB_VCO_DIVIDE, info.enable_display_pll_vco_multiply_reporting(),
         number_above(0, value(CGA_INT_PLL_VCO_DIVIDE_BY))},
        {RDB_DPA_MULTIPLY, info.enable_display_pll_dpa_divider_reporting(),
         only_if(dpa, number_above(0, value(CGA_INT_PLL_DPA_MULTIPLY_BY)))},
        {RDB_DPA_DIVIDE, info.enable_display_pll_dpa_divider_reporting(),
         only_if(dpa, number_above(0, value(CGA_INT_PLL_DPA_DIVIDE_BY)))},
        {RDB_DPA_DIVIDER_COUNTER, info.enable_display_pll_dpa_divider_reporting(),
         only_if(dpa, number_above(0, value(CGA_INT_PLL_DPA_DIVIDER)))},
    };
}

// The lock range, the M and N counters, and the spread spectrum.
COLUMNS PLL_SUMMARY::counter_columns() const
{
    return {
        {RDB_PLL_MIN_LOCK, true, get_lock_text(pll, UTIL::get_max_lock_period(pll))},
        {RDB_PLL_MAX_LOCK, true, get_lock_text(pll, UTIL::get_min_lock_period(pll))},
        {RDB_PLL_CLOCK_OFFSET, info.enable_display_pll_clock_offset_reporting(), ps(UTIL::get_pll_clock_offset(pll))},
        {RDB_M_VCO_TAP, true, to_string(counters.get_counter_ph(CDB_PLL_COUNTER_M))},
        {RDB_M_INITIAL, true, to_string(counters.get_counter_initial(CDB_PLL_COUNTER_M))},
        {RDB_M_COUNTER, true, to_string(counters.get_m())},
        {RDB_N_COUNTER, true, to_string(counters.get_n())},
        {RDB_M_DELAY, info.enable_display_pll_mn_delay_reporting(),
         only_if(delays && enhanced, ps(counters.get_counter_time_delay(CDB_PLL_COUNTER_M)))},
        {RDB_N_DELAY, info.enable_display_pll_mn_delay_reporting(),
         only_if(delays && enhanced, ps(counters.get_counter_time_delay(CDB_PLL_COUNTER_N)))},
        {RDB_M2_COUNTER, info.enable_display_pll_spread_spectrum_reporting(),
         only_if(spread_spectrum && spreads, to_string(value(CGA_INT_PLL_M2)))},
        {RDB_N2_COUNTER, info.enable_display_pll_spread_spectrum_reporting(),
         only_if(spread_spectrum && spreads, to_string(value(CGA_INT_PLL_N2)))},
        {RDB_SS_COUNTER, info.enable_display_pll_spread_spectrum_reporting(),
         only_if(spread_spectrum && spreads, to_string(value(CGA_INT_PLL_SS)))},
        {RDB_DWNSPREAD, info.enable_display_pll_spread_spectrum_reporting(),
         only_if(spread_spectrum && spreads, pll->get_or(CGA_STRING_PLL_DOWN_SPREAD, ""))},
        {RDB_SPREAD_FREQ, info.enable_display_pll_spread_spectrum_reporting(),
         only_if(spread_spectrum && enhanced && !spread.is_zero(), spread.to_string(TIME_UNIT_KHZ, 2))},
    };
}

// The loop filter and the bandwidth.
COLUMNS PLL_SUMMARY::loop_columns() const
{
    return {
        {RDB_PUMP_CURRENT, loop,
         as_bits ? get_loop_setting_text(pll, pump, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_SETTINGS)
                 : fmt::format("{} uA", pump)},
        {RDB_FILT_R, loop,
         as_bits ? get_loop_setting_text(pll, r, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_R_SETTINGS)
                 : fmt::format("{:f} KOhm", r / 1e3)},
        {RDB_FILT_C, loop,
         as_bits ? get_loop_setting_text(pll, c, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_C_SETTINGS)
                 : fmt::format("{} pF", c)},
        {RDB_TAU_ZERO, loop && info.enable_display_pll_tau_reporting(), get_tau_text(pll, CGA_STRING_PLL_TAU_ZERO)},
        {RDB_BANDWIDTH, loop, rpt_get_pll_bandwidth_text(pll, collector.get_base_family())},
        {RDB_BANDWIDTH_TYPE, loop,
         only_if(pll->get_or(CGA_ENUM_BANDWIDTH_TYPE, -1) != -1,
                 choice("CDB_PLL_BANDWIDTH_TYPE_ENUM", CGA_ENUM_BANDWIDTH_TYPE))},
        {RDB_TAU_POLE, loop && info.enable_display_pll_tau_reporting(), get_tau_text(pll, CGA_STRING_PLL_TAU_POLE)},
    };
}

// Enable counters, reconfiguration, the location and the sources of the input clocks.
COLUMNS PLL_SUMMARY::control_columns() const
{
    return {
        {RDB_PLL_ENABLE0_COUNTER, info.enable_display_pll_enable_counter_reporting(),
         rpt_get_pll_enable_counter_text(pll, DB_ENABLE_OUT0)},
        {RDB_PLL_ENABLE1_COUNTER, info.enable_display_pll_enable_counter_reporting(),
         rpt_get_pll_enable_counter_text(pll, DB_ENABLE_OUT1)},
        {RDB_REAL_TIME_RECONFIGURE, info.enable_display_pll_real_time_reconfig_reporting(),
         only_if(reconfig && !is_daskin_fast, on_off(UTIL::is_using_reconfig(pll)))},
        {RDB_SCAN_CHAIN_MIF_FILE, info.enable_display_pll_real_time_reconfig_reporting(), make_mif_file_cell(pll, log)},
        {RDB_PRESERVE_PLL_COUNTER_ORDER, true, on_off(UTIL::is_force_user_counter_order(pll))},
        {RDB_PLL_LOCATION, true, CUT_RPT_UTILITY::get_atom_location_name(pll)},
        {RDB_PLL_INCLK0_SOURCE, true, rpt_get_pll_inclk_source_text(pll, 0)},
        {RDB_PLL_INCLK1_SOURCE, true, rpt_get_pll_inclk_source_text(pll, 1)},
        {RDB_PLL_INCLK0_SOURCE_TYPE, true, rpt_get_pll_inclk_source_type_text(pll, 0)},
        {RDB_PLL_INCLK1_SOURCE_TYPE, true, rpt_get_pll_inclk_source_type_text(pll, 1)},
    };
}

COLUMNS get_summary_columns(const RPT_COLLECTOR& collector, ATOM pll, const PLL_LOG& log)
{
    const PLL_SUMMARY summary(collector, pll, log);
    COLUMNS columns;
    for (COLUMNS (PLL_SUMMARY::*group)() const :
         {&PLL_SUMMARY::identity_columns, &PLL_SUMMARY::switchover_columns, &PLL_SUMMARY::frequency_columns,
          &PLL_SUMMARY::counter_columns, &PLL_SUMMARY::loop_columns, &PLL_SUMMARY::control_columns})
        std::ranges::move((summary.*group)(), std::back_inserter(columns));
    return columns;
}

void rpt_add_pll_extra_output_clocks(std::vector<CLOCK>& clocks, DEV_FAMILY_ENUM base_family)
{
    if (rpt_families::LOWBECK.contains(base_family) || base_family == DEV_FAMILY_DASKIN)
        clocks.insert(clocks.end(), {{DB_ENABLE_OUT0, 0}, {DB_ENABLE_OUT1, 0}});
    if (rpt_families::LOWBECK.contains(base_family))
        clocks.insert(clocks.end(), {{DB_VCO_CLOCK_OUT, 0}, {DB_VCO_CLOCK_OUT, 1}});
}

// From the input frequency as the summary shows it, so that the two agree.
TEXT rpt_get_pll_clock_frequency_text(ATOM pll, CLOCK clock)
{
    const int period = UTIL::get_inclk_input_period(pll, UTIL::get_primary_clock(pll));
    const int user_mult = UTIL::get_real_external_parameters(pll).get_clk_multiply_by(clock),
              user_div = UTIL::get_real_external_parameters(pll).get_clk_divide_by(clock);
    if (user_mult == 0 || period == 0)
        return "0";
    INTERNAL_ASSERT(user_div != 0);
    return (BIG_TIME::parse(mhz(period)).value_or(BIG_TIME()) * user_mult / user_div).to_string(TIME_UNIT_MHZ, 2);
}

TEXT rpt_get_pll_clock_phase_shift_text(ATOM pll, CLOCK clock)
{
    const int shift = UTIL::get_real_external_parameters(pll).get_clk_phase_shift(clock),
              period = UTIL::get_real_output_clock_period(pll, clock);
    return fmt::format("{} ({} ps)", period == 0 ? 0 : std::lround(360.0 * shift / period), shift);
}

TEXT rpt_get_pll_counter_name_text(ATOM pll, COUNTER counter, DEV_FAMILY_ENUM base_family)
{
    std::vector<CLOCK> clocks = UTIL::get_used_output_clocks_list(pll);
    rpt_add_pll_extra_output_clocks(clocks, base_family);
    for (const CLOCK clock : clocks)
        if (const auto* output = pll->get_output_term_by_type(clock.port, clock.index);
            cdb_is_connected(output) && UTIL::get_real_internal_parameters(pll).get_clk_counter(clock) == counter)
            return output->get_string_hpath();
    if (const COUNTER next = UTIL::get_next_casc_counter(counter);
        UTIL::get_real_internal_parameters(pll).get_counter_use_casc_in(next))
        return rpt_get_pll_counter_name_text(pll, next, base_family) + "~cascade_in";
    return "(Counter " + rpt_get_pll_counter_type_text(counter) + ")";
}

// The row of an output, or without one that of a counter that drives no output.
COLUMNS get_usage_columns(const RPT_COLLECTOR& collector, ATOM pll, COUNTER counter, const CDB_ATOM_OTERM* output)
{
    constexpr double k_degrees_per_tap = 45;
    const RPT_DEVICE_INFO& info = collector.get_device_info();
    static const CFG_READ_ONCE<bool> s_even_mode("pll_enable_use_even_counter_mode");
    static const CFG_READ_ONCE<bool> s_even_value("pll_enable_use_even_counter_value");
    const COUNTERS counters = UTIL::get_real_internal_parameters(pll);
    const CLOCKS clocks = UTIL::get_real_external_parameters(pll);
    const CLOCK clock =
        output ? CLOCK{output->get_port_type(), output->get_literal_index()} : CLOCK{DB_OPORT_CLOCK_OUT, 0};
    const bool divides = !clock.runs_at_vco_rate();
    const bool delays = UTIL::is_time_delay_supported(pll);
    const bool is_plain_clock = output && divides && !clock.is_enable();
    const CDB_PLL_COUNTER_MODE_ENUM mode = counters.get_counter_mode(counter);
    const bool bypassed = mode == CDB_PLL_COUNTER_BYPASS;
    const int modulus = bypassed ? 1 : counters.get_counter_modulus(counter), duty = clocks.get_clk_duty_cycle(clock);

    return {
        {RDB_NAME, true,
         output ? output->get_string_hpath()
                : rpt_get_pll_counter_name_text(pll, counter, collector.get_base_family())},
        {"Output Clock", true, only_if(output, UTIL::get_clock_port_name(clock))},
        {"Mult", true, only_if(output, to_string(clocks.get_clk_multiply_by(clock)))},
        {"Div", true, only_if(output, to_string(clocks.get_clk_divide_by(clock)))},
        {"Output Frequency", true, output ? rpt_get_pll_clock_frequency_text(pll, clock) : RDB_NONE},
        {"Phase Shift", true, only_if(output, rpt_get_pll_clock_phase_shift_text(pll, clock))},
        {RDB_PHASE_SHIFT_STEP, info.enable_display_pll_phase_shift_step_reporting(),
         only_if(output, fmt::format("{:.2f} ({})", k_degrees_per_tap / modulus,
                                     UTIL::get_vco_phase_shift_step(pll).to_string(TIME_UNIT_PS, 2)))},
        {"Delay", info.enable_display_pll_delay_reporting(),
         only_if(delays && output, ps(clocks.get_clk_time_delay(clock)))},
        {"Duty Cycle", true, only_if(output && !clock.is_enable(), fmt::format("{}/{}", duty, 100 - duty))},
        {RDB_USE_EVEN_COUNTER_MODE, s_even_mode,
         only_if(is_plain_clock, on_off(clocks.get_clk_use_even_counter_mode(clock)))},
        {RDB_USE_EVEN_COUNTER_VALUE, s_even_value,
         only_if(is_plain_clock, on_off(clocks.get_clk_use_even_counter_value(clock)))},
        {"Counter", true, rpt_get_pll_counter_type_text(counter)},
        {"Counter Delay", info.enable_display_pll_counter_delay_reporting(),
         only_if(delays && (!output || is_enhanced(pll)), ps(counters.get_counter_time_delay(counter)))},
        {RDB_MODULO, true, only_if(divides, bypassed ? RDB_PLL_BYPASS : to_string(modulus))},
        {RDB_HIGH_LOW, true,
         only_if(divides && !bypassed,
                 fmt::format("{}/{} {}", counters.get_counter_high(counter), counters.get_counter_low(counter),
                             mode == CDB_PLL_COUNTER_ODD ? +RDB_PLL_ODD : +RDB_PLL_EVEN))},
        {RDB_COUNTER_CASCADE_IN, info.enable_display_pll_cascade_in_reporting(),
         only_if(UTIL::is_counter_cascading_supported(pll) && counters.get_counter_use_casc_in(counter),
                 rpt_get_pll_counter_type_text(UTIL::get_previous_casc_counter(counter)))},
        {"Initial", true, only_if(divides, to_string(counters.get_counter_initial(counter)))},
        {"VCO Tap", true, to_string(counters.get_counter_ph(counter))},
        {RDB_PLL_KJ_FRIENDLY_NAME, true,
         output
             ? fmt::format("{}|{}[{}]", friendly_name(pll), gen_tolower(output->get_wysiwyg_port_name()), clock.index)
             : ""},
    };
}

// The first row brings the header with it.
void add_row(RDB_TABLE_OBJECT& table, const COLUMNS& columns)
{
    RDB_ROW header, row;
    for (const COLUMN& column : columns) {
        if (column.shown) {
            header.emplace_back(column.header);
            row.push_back(column.cell);
        }
    }
    if (table.get_number_of_rows() == 0)
        table.add_row(std::move(header));
    table.add_row(std::move(row));
}

constexpr char k_no_pll_display[] = "This report doesn't support PLL display for this device yet.";

// Without PLL display the header has no columns, and each PLL says so again.
std::vector<ATOM> get_reported_plls(const RPT_COLLECTOR& collector)
{
    const bool displays = collector.get_device_info().enable_display_pll_reporting();
    if (!displays)
        rpt_debug_message(k_no_pll_display);
    std::vector<ATOM> plls;
    for (ATOM atom : collector.get_netlist()->nodes()) {
        if (atom->is_pll() && !displays)
            rpt_debug_message(k_no_pll_display);
        else if (atom->is_pll() && UTIL::get_real_internal_parameters(atom).get_m() != 0)
            plls.push_back(atom);
    }
    return plls;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_pll_summary_table()
{
    const std::vector<ATOM> plls = get_reported_plls(*this);
    if (plls.empty())
        return nullptr;
    const PLL_LOG log;
    RDB_TABLE_OBJECT table(RDB_PLL_SUMMARY_TABLE_NAME);
    for (ATOM pll : plls) {
        COLUMNS columns = get_summary_columns(*this, pll, log);
        for (COLUMN& column : columns) {
            column.cell.set_background(RDB_COLOR_WHITE);
            if (column.cell.get_foreground() == RDB_COLOR_DEFAULT)
                column.cell.set_foreground(RDB_COLOR_BLACK);
        }
        add_row(table, columns);
    }
    return rpt_transpose_table(table);
}

RPT_TABLE RPT_COLLECTOR::collect_pll_usage_table()
{
    RPT_TABLE table = rdb_create_table(RDB_PLL_USAGE_TABLE_NAME);
    for (ATOM pll : get_reported_plls(*this)) {
        const COUNTERS counters = UTIL::get_real_internal_parameters(pll);
        std::vector<CLOCK> clocks = UTIL::get_used_output_clocks_list(pll);
        if (UTIL::is_separate_sclkout_supported(pll))
            rpt_add_pll_extra_output_clocks(clocks, m_base_device_family);

        std::set<COUNTER> reported = {CDB_PLL_COUNTER_M, CDB_PLL_COUNTER_N};
        for (const CLOCK clock : clocks) {
            if (const auto* output = pll->get_output_term_by_type(clock.port, clock.index); cdb_is_connected(output)) {
                reported.insert(counters.get_clk_counter(clock));
                add_row(*table, get_usage_columns(*this, pll, counters.get_clk_counter(clock), output));
            }
        }
        if (!UTIL::is_counter_cascading_supported(pll))
            continue;
        for (COUNTER counter = CDB_PLL_LAST_COUNTER; counter != CDB_PLL_NO_COUNTER;
             counter = static_cast<COUNTER>(counter - 1))
            if (counters.get_counter_is_used(counter) && !reported.contains(counter))
                add_row(*table, get_usage_columns(*this, pll, counter, nullptr));
    }
    return table->get_number_of_rows() == 0 ? nullptr : std::move(table);
}
