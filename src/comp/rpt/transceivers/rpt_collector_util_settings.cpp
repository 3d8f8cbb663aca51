// The formatters of RPT_COLLECTOR_UTIL.
#include "comp/rpt/transceivers/rpt_atom_cells.h"
#include "comp/rpt/transceivers/rpt_collector_util.h"
#include "platform/netlist/astr_text.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/toolbox/cut_ffpll_info.h"
#include "platform/toolbox/cut_hssi_parameters.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <cmath>

namespace {

using ATOM = RPT_COLLECTOR_UTIL::ATOM;

// Used by both branches of get_data_rate, so a stored rate and a derived one print with the same
// number of decimals.
constexpr int k_rate_decimals = 2;
constexpr double k_hertz_per_megahertz = 1e6;
constexpr double k_percent = 100;
constexpr double k_degrees_per_period = 360;
constexpr int k_vccela_by_part = 1;
constexpr int k_vccela_low = 2;
// Feedback types 0 to 2 read as global and 3 to 5 as regional in get_feedback_clock_type. The two
// limits must stay in ascending order.
constexpr int k_last_global_feedback = 2;
constexpr int k_last_regional_feedback = 5;

// Without a required parameter the run ends; without an optional one the cell is "N/A". An enumerated value that has
// no text shows its number, or nothing in the two shapes that are for texts only.
enum class SHAPE { REQUIRED, OPTIONAL, REQUIRED_TEXT, OPTIONAL_TEXT };

// One row of a lookup: the atom kind it applies to and the parameter to show for it. The variable
// is handed on only by the two required shapes, and may stay null.
struct SOURCE {
    CDB_ATOM_BASIC_TYPE kind;
    RPT_PARAMETER parameter;
    const char* variable = nullptr;
};

std::string get_text_only(CGA_ENUM_DATA_ENUM parameter, int value)
{
    std::string text;
    astr_get_enum_data_user_string(parameter, value, &text);
    return text;
}

// Nothing for an atom of none of the kinds.
std::optional<std::string> find_setting(ATOM atom, SHAPE shape, std::initializer_list<SOURCE> sources)
{
    INTERNAL_ASSERT(atom != NULL);
    // The first row whose kind fits the atom decides. If its optional parameter is missing, the
    // answer is "N/A" at once and later rows are not tried, so row order matters wherever an atom
    // could fit two kinds.
    for (const SOURCE& source : sources) {
        if (!atom->is_kind(source.kind))
            continue;
        if (shape == SHAPE::REQUIRED || shape == SHAPE::REQUIRED_TEXT)
            RPT_ATOM(atom).require(source.parameter, source.variable);
        else if (!rpt_has_parameter(atom, source.parameter))
            return k_rpt_not_applicable;
        if (shape == SHAPE::REQUIRED || shape == SHAPE::OPTIONAL)
            return rpt_get_parameter_text(atom, source.parameter);
        // The text shapes work only with enumerated parameters, since std::get throws for any
        // other alternative. The dereference relies on the presence test above, so that test must
        // come first.
        const auto parameter = std::get<CGA_ENUM_DATA_ENUM>(source.parameter);
        return get_text_only(parameter, *atom->get(parameter));
    }
    // An empty optional is kept apart from "N/A" so that get_protocol_mode can tell "not my kind
    // of atom" from "parameter missing".
    return std::nullopt;
}

// An atom of none of the listed kinds gives "N/A" even in a required shape; the requirement binds
// only atoms that match a row.
std::string get_setting(ATOM atom, SHAPE shape, std::initializer_list<SOURCE> sources)
{
    return find_setting(atom, shape, sources).value_or(k_rpt_not_applicable);
}

// The formatter runs only on a present value, so the lambdas passed in need no empty case of their
// own.
template <class VALUE, class FORMAT>
std::string format_known(const std::optional<VALUE>& value, FORMAT format)
{
    return value ? format(*value) : k_rpt_not_applicable;
}

std::string to_decimal(int value)
{
    return gen_itoa(value);
}

// The precision follows the unit that the value is stored in, unlike the data rates, which are cut
// to a fixed number of decimals.
std::string to_exact_text(const BIG_TIME& time)
{
    return time.to_string(BIG_TIME::get_max_precision_for(time.get_time_unit()));
}

// Six decimals of a megahertz resolve one hertz, so a whole number of hertz prints without loss:
// 644531250 becomes "644.531250 MHz".
std::string to_megahertz(double hertz)
{
    return stl_sprintf("%.6f MHz", hertz / k_hertz_per_megahertz);
}

BIG_TIME read_output_frequency(ATOM atom)
{
    return RPT_ATOM(atom).read(CGA_TIME_OUTPUT_CLOCK_FREQUENCY, "output_clock_frequency");
}

// There are three outcomes: the unset text if the atom has no instance name or no such option, the
// paired text if the value is listed, and "N/A" if an option is set to a value that is not listed.
std::string get_option_text(ATOM atom, ACF_VARIABLE_TYPE_ENUM variable, const char* unset,
                            std::initializer_list<std::pair<ACF_ENUM_VALUE_ENUM, const char*>> texts)
{
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    const HDB_ENUM_OPTION* option = name ? HDB_ENUM_OPTION::get_enum_option(name, variable) : nullptr;
    if (!option)
        return unset;
    for (const auto& [value, text] : texts)
        if (value == option->get_value())
            return text;
    return k_rpt_not_applicable;
}

// This searches the text that the report shows for the selection, by case-sensitive substring. A
// change to that wording therefore also changes the answer of is_clocked_from_data_pin.
bool selects_clock(ATOM atom, std::string_view name_part)
{
    std::string selection;
    RPT_COLLECTOR_UTIL::get_reference_clock_selection(atom, selection);
    return selection.find(name_part) != std::string::npos;
}

// The sources are tried in order, and the first atom found settles the answer: a refclk select
// atom hides the mux, and a mux hides the test on the LC PLL itself.
bool is_clocked_from_data_pin(ATOM pll)
{
    if (ATOM select = rpt_get_fractional_pll_refclk_source_atom(pll)) {
        std::string source;
        RPT_COLLECTOR_UTIL::get_input_source_name(select, source, DB_RX_IQ_CLOCK_IN, 0);
        // get_input_source_name writes "N/A" when the port has no named source, so any other text
        // means that the RX clock input is connected.
        return source != k_rpt_not_applicable;
    }
    if (ATOM mux = rpt_get_cdr_pll_refclk_source_atom(pll))
        return mux->is_hssi_pma_cdr_refclk_select_mux() && selects_clock(mux, "rx_iqclk");
    // The match is wider than for the mux: a selection with "iqclk" but no "rx_" before it counts
    // here and would not count there.
    return pll->is_lc_pll() && selects_clock(pll, "iqclk");
}

} // namespace

// Each SETTING entry of the included list becomes one member function. Braces do not shield commas
// from the preprocessor, so the SOURCE rows have to arrive through __VA_ARGS__.
#define SETTING(name, shape, ...)                                                                                      \
    void RPT_COLLECTOR_UTIL::name(ATOM atom, std::string& text)                                                        \
    {                                                                                                                  \
        text = get_setting(atom, SHAPE::shape, {__VA_ARGS__});                                                         \
    }
#include "comp/rpt/transceivers/rpt_settings.def"
#undef SETTING

// The result tells whether the parameter is present, not what it holds: a stored false still
// returns true. The text is written in both cases.
bool RPT_COLLECTOR_UTIL::get_bool_setting(ATOM atom, CGA_BOOL_DATA_ENUM parameter, std::string& text)
{
    const std::optional<bool> value = atom->get(parameter);
    text = value ? rpt_on_or_off(*value) : k_rpt_not_applicable;
    return value.has_value();
}

// No kind is checked; the presence of the parameter alone decides between its text and "N/A".
bool RPT_COLLECTOR_UTIL::get_enum_setting(ATOM atom, CGA_ENUM_DATA_ENUM parameter, std::string& text)
{
    const bool present = rpt_has_parameter(atom, parameter);
    text = present ? rpt_get_parameter_text(atom, parameter) : k_rpt_not_applicable;
    return present;
}

void RPT_COLLECTOR_UTIL::get_location_text(ATOM atom, std::string& text)
{
    text = CUT_RPT_UTILITY::get_atom_location_name(atom);
}

// For an atom of any other kind the caller's text is left as it was, so the caller must give it a
// meaningful value first.
void RPT_COLLECTOR_UTIL::get_protocol_mode(ATOM atom, std::string& text)
{
    text = find_setting(atom, SHAPE::REQUIRED,
                        {{CDB_KIND_HSSI_8G_RX_PCS, CGA_ENUM_HD_PCS8G_DIGI_RX_PROT_MODE},
                         {CDB_KIND_HSSI_10G_RX_PCS, CGA_ENUM_HD_PCS10G_RX_CHNL_PROT_MODE},
                         {CDB_KIND_HSSI_8G_TX_PCS, CGA_ENUM_HD_PCS8G_DIGI_TX_PROT_MODE},
                         {CDB_KIND_HSSI_10G_TX_PCS, CGA_ENUM_HD_PCS10G_TX_CHNL_PROT_MODE}})
               .value_or(text);
}

// There is no final else: an atom of another kind keeps the caller's text, whereas
// get_reference_clock_frequency overwrites it with "N/A". The values for fractional PLLs and
// output counters are computed and may be absent; the others are read from the atom.
void RPT_COLLECTOR_UTIL::get_output_clock_frequency(ATOM atom, std::string& text)
{
    if (atom->is_fractional_pll())
        text = format_known(CUT_FFPLL_INFO::get_fractional_pll_output_frequency(atom), to_exact_text);
    else if (atom->is_pll_output_counter())
        text = format_known(CUT_FFPLL_INFO::get_pll_output_counter_output_frequency(atom), to_exact_text);
    else if (atom->is_cdr_pll() || atom->is_lc_pll())
        text = to_exact_text(read_output_frequency(atom));
}

void RPT_COLLECTOR_UTIL::get_reference_clock_frequency(ATOM atom, std::string& text)
{
    if (atom->is_cdr_pll() || atom->is_lc_pll() || atom->is_fractional_pll() || atom->is_pll_output_counter() ||
        atom->is_hssi_pma_cdr_att())
        text = to_exact_text(RPT_ATOM(atom).read(CGA_TIME_REFERENCE_CLOCK_FREQUENCY, "reference_clock_frequency"));
    else
        text = k_rpt_not_applicable;
}

void RPT_COLLECTOR_UTIL::get_data_rate(ATOM atom, std::string& text)
{
    if (atom->is_hssi_pma_tx_cgb()) {
        text = RPT_ATOM(atom).read(CGA_TIME_DATA_RATE, "data_rate").to_string(TIME_UNIT_MBPS, k_rate_decimals);
    } else if (atom->is_cdr_pll() || atom->is_hssi_pma_cdr_att()) {
        // The clock may be stored as a period, which must not be doubled.
        const std::int64_t hertz = std::llround(read_output_frequency(atom).to_double(TIME_UNIT_HZ));
        // The rate is derived from the serial clock, which carries two bits per period: 5156.25
        // MHz is 5156250000 Hz, doubled to 10312500000 bps, or 10312.50 in Mbps. Such products
        // exceed 32 bits, hence the 64-bit integer.
        text = BIG_TIME(hertz * k_rpt_bits_per_serial_clock, TIME_UNIT_BPS).to_string(TIME_UNIT_MBPS, k_rate_decimals);
    } else {
        text = k_rpt_not_applicable;
    }
}

void RPT_COLLECTOR_UTIL::get_pma_direct_text(ATOM atom, std::string& text)
{
    INTERNAL_ASSERT(atom->is_hssi_pma_rx_deser());
    text = RPT_ATOM(atom).read(CGA_BOOL_PMA_DIRECT) ? "PMA" : "PCS";
}

// The flag is the same as on the receive side, but when set it reads "Core" here and "PMA" there.
void RPT_COLLECTOR_UTIL::get_tx_ser_pma_direct_text(ATOM atom, std::string& text)
{
    INTERNAL_ASSERT(atom->is_hssi_pma_tx_ser());
    text = RPT_ATOM(atom).read(CGA_BOOL_PMA_DIRECT) ? "Core" : "PCS";
}

void RPT_COLLECTOR_UTIL::get_rx_deser_bit_slip_enable(ATOM atom, std::string& text)
{
    // A wrong kind is turned into an empty optional, so it ends as "N/A" just like a missing
    // parameter, instead of failing an assertion as in the PMA direct getters.
    text = format_known(atom->is_hssi_pma_rx_deser() ? atom->get(CGA_BOOL_BIT_SLIP_ENABLE) : std::nullopt,
                        [](bool enabled) { return enabled ? "True" : "False"; });
}

void RPT_COLLECTOR_UTIL::get_rx_buf_vccela_voltage(ATOM atom, std::string& text)
{
    text = format_known(atom->is_hssi_pma_rx_buf() ? atom->get(CGA_ENUM_VCCELA_VOLTAGE) : std::nullopt, [](int value) {
        // Value 1 leaves the voltage to the part: it is shown with the text of value 2 if the part
        // supports 0.9 V on this supply, and with its own text otherwise. The part is not asked
        // for other values.
        const bool is_low =
            value == k_vccela_by_part && CUT_HALVERNV_HSSI_PMA_UTIL::is_hardcoded_voltage_value_supported_by_part(
                                             DEV_POWER_SUPPLY_VCCT, DEV_VOLTAGE_0_9_V);
        return get_text_only(CGA_ENUM_VCCELA_VOLTAGE, is_low ? k_vccela_low : value);
    });
}

void RPT_COLLECTOR_UTIL::get_pll_integer_mode_text(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::is_fractional_pll_in_integer_mode(atom),
                        [](bool integer) { return integer ? "Integer PLL" : "Fractional PLL"; });
}

void RPT_COLLECTOR_UTIL::get_fractional_pll_k_fraction(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_fractional_pll_k_denom_fraction(atom),
                        [](CUT_FFPLL_INFO::FRACTION part) { return fmt::format("{} / {}", part.k, part.denominator); });
}

void RPT_COLLECTOR_UTIL::get_fractional_pll_m_divider(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_fractional_pll_m_divider(atom), to_decimal);
}

void RPT_COLLECTOR_UTIL::get_fractional_pll_n_divider(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_fractional_pll_n_divider(atom), to_decimal);
}

// The lower limit is rounded up and the upper one down, so the printed range never exceeds the
// real one. A minimum of 50000000.3 Hz prints as "50.000001 MHz", and a maximum of 800000000.7 Hz
// as "800.000000 MHz".
void RPT_COLLECTOR_UTIL::get_fractional_pll_min_fref(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_fractional_pll_min_fref(atom),
                        [](double hertz) { return to_megahertz(std::ceil(hertz)); });
}

void RPT_COLLECTOR_UTIL::get_fractional_pll_max_fref(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_fractional_pll_max_fref(atom),
                        [](double hertz) { return to_megahertz(std::floor(hertz)); });
}

// "AUTO" in capitals means that no option is set, while "Auto" is an explicit setting; merging the
// two spellings would lose that difference.
void RPT_COLLECTOR_UTIL::get_pll_bandwidth_setting(ATOM atom, std::string& text)
{
    text = k_rpt_not_applicable;
    if (atom->is_fractional_pll() || atom->is_cdr_pll() || atom->is_lc_pll())
        text = get_option_text(
            atom, ACF_PLL_BANDWIDTH, "AUTO",
            {{ACF_VALUE_AUTO, "Auto"}, {ACF_VALUE_HIGH, "High"}, {ACF_VALUE_LOW, "Low"}, {ACF_VALUE_MEDIUM, "Medium"}});
}

// Unlike the bandwidth, an unset option reads the same as an explicit "Normal".
void RPT_COLLECTOR_UTIL::get_pll_operation_mode(ATOM atom, std::string& text)
{
    text = k_rpt_not_applicable;
    if (atom->is_fractional_pll())
        text = get_option_text(atom, ACF_PLL_OPERATION_MODE, "Normal",
                               {{ACF_VALUE_NORMAL, "Normal"},
                                {ACF_VALUE_DIRECT, "Direct"},
                                {ACF_VALUE_LVDS, "LVDS"},
                                {ACF_VALUE_SOURCE_SYNCHRONOUS, "Source Synchronous"},
                                {ACF_VALUE_EXTERNAL_FEEDBACK, "External Feedback"},
                                {ACF_VALUE_ZERO_DELAY_BUFFER, "Zero Delay Buffer"}});
}

void RPT_COLLECTOR_UTIL::get_feedback_clock_type(ATOM atom, std::string& text)
{
    text = get_setting(atom, SHAPE::REQUIRED, {{CDB_KIND_FRACTIONAL_PLL, CGA_ENUM_MIMIC_FBCLK_TYPE, "fbclk_type"}});
    // The default of -1 lies outside both ranges, so a missing parameter leaves the text from
    // get_setting in place. Type 1 becomes "Global Clock", type 4 "Regional Clock", and type 6
    // keeps its own text.
    const int type = atom->get_or(CGA_ENUM_MIMIC_FBCLK_TYPE, -1);
    if (atom->is_fractional_pll() && type >= 0 && type <= k_last_regional_feedback)
        text = type <= k_last_global_feedback ? "Global Clock" : "Regional Clock";
}

// There is no "N/A" here: whatever is not recognised as a data pin reads "Dedicated Pin".
void RPT_COLLECTOR_UTIL::get_reference_clock_source_type(ATOM atom, std::string& text)
{
    text = is_clocked_from_data_pin(atom) ? "RX Data Pin" : "Dedicated Pin";
}

// The share is a fraction of the period, so 0.5 prints as "50.0000", without a percent sign.
void RPT_COLLECTOR_UTIL::get_counter_duty_cycle(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(atom),
                        [](double share) { return stl_sprintf("%.4f", share * k_percent); });
}

// A shift of 0.25 of a period prints as "90.000000 degrees".
void RPT_COLLECTOR_UTIL::get_counter_phase_shift(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(atom),
                        [](double share) { return stl_sprintf("%f degrees", share * k_degrees_per_period); });
}

void RPT_COLLECTOR_UTIL::get_counter_c_divider(ATOM atom, std::string& text)
{
    text = format_known(CUT_FFPLL_INFO::get_pll_output_counter_c_divider(atom), to_decimal);
}

void RPT_COLLECTOR_UTIL::get_clkin0_source(ATOM atom, std::string& text)
{
    text = get_setting(atom, SHAPE::REQUIRED, {{CDB_KIND_PLL_REFCLK_SELECT, CGA_ENUM_PLL_CLKIN_0_SRC, "clkin_0_src"}});
}

void RPT_COLLECTOR_UTIL::get_clkin1_source(ATOM atom, std::string& text)
{
    text = get_setting(atom, SHAPE::REQUIRED, {{CDB_KIND_PLL_REFCLK_SELECT, CGA_ENUM_PLL_CLKIN_1_SRC, "clkin_1_src"}});
}

// An atom that is not a refclk select, an unconnected port and a source without an instance name
// all give "N/A". The index is narrowed to 16 bits, so it must lie between 0 and 65535.
void RPT_COLLECTOR_UTIL::get_input_source_name(ATOM atom, std::string& text, DB_INPUT_PORT_TYPE port, int index)
{
    INTERNAL_ASSERT(atom != NULL);
    ATOM source =
        atom->is_pll_refclk_select() ? atom->get_source_node(port, static_cast<std::uint16_t>(index)) : nullptr;
    text = source && source->get_instance_name() ? source->get_string_hpath() : k_rpt_not_applicable;
}
