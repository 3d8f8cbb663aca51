// The panels of the first transceiver generation.
#include "comp/rpt/transceivers/rpt_channel_table.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_cdr_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using enum RPT_CHANNEL_TABLE::LAYOUT;

// These values are compared with the stored integers of the rate match, synchronization and
// transmit protocol settings, so their order carries meaning: 0, 1 and 2.
enum CDR_MODE { MODE_NONE, MODE_GIGE, MODE_XAUI };
// Numbered 2, 3 and 4 to match the stored setting. A missing setting is read as 0, which lies
// outside the range and so is told apart from a low bandwidth.
enum RX_PLL_BANDWIDTH { BANDWIDTH_LOW = 2, BANDWIDTH_MEDIUM, BANDWIDTH_HIGH };

constexpr int k_rate_precision = 2;
// This and the next two are integer divisors that turn stored settings into the figures shown;
// remainders are dropped, so an equalizer setting of 25 shows as 2.
constexpr int k_equalizer_step = 10;
constexpr int k_pre_emphasis_step = 5;
constexpr int k_drive_per_milliampere = 100;
constexpr std::uint32_t k_byte_bits = 8;

// Pairs of stored code and millivolts, matched exactly and not by range. The first code also
// stands in for a missing setting, so a new entry put in front would change that default.
constexpr std::pair<int, int> k_millivolts_of_threshold[] = {{80, 530}, {290, 700}, {450, 740}, {590, 840}};
// The terminations whose resistance is known. Any other value, off included, yields no ohms, and
// then no differential voltage can be worked out.
constexpr std::pair<int, int> k_ohms_of_termination[] = {{DEV_OCT_IMPEDANCE_MATCHING_100_OHMS, 100},
                                                         {DEV_OCT_IMPEDANCE_MATCHING_120_OHMS, 120},
                                                         {DEV_OCT_IMPEDANCE_MATCHING_150_OHMS, 150}};

constexpr char k_unsupported_message[] =
    "Panel information for the device family of this HSSI atom currently unsupported.";

// Shared by the four tables, so that they apply one family rule. The base family picks the skip
// message: Lowbeck gets the caller's text, and any other family gets the unknown-family text.
RPT_TABLE build(const RPT_COLLECTOR& collector, const RPT_CHANNEL_TABLE& description,
                const char* next_generation_message = k_unsupported_message)
{
    const bool is_next_generation = collector.get_base_family() == DEV_FAMILY_LOWBECK;
    const char* skip_message = is_next_generation ? next_generation_message : k_rpt_unknown_hssi_family;
    return rpt_build_channel_table(collector, {{DEV_FAMILY_HALVERNJW}, DEV_FAMILY_DASKIN, skip_message}, description);
}

// A missing flag reads as clear. The lambda copies its captures because it outlives this call, but
// the two texts are copied as pointers, so callers must pass strings that live as long as the
// column.
RPT_CHANNEL_COLUMN flag_column(const char* title, CGA_BOOL_DATA_ENUM flag, const char* set = RDB_YES,
                               const char* clear = RDB_NO)
{
    return {title, [=](ATOM atom) { return atom->get_or(flag, false) ? set : clear; }};
}

// Goes one step back through the netlist, from the input terminal to the output terminal that
// feeds it and on to that terminal's atom. The port must exist and be connected, or an assertion
// fires.
ATOM get_driver(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    INTERNAL_ASSERT(iterm != 0);
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != 0);
    return oterm->get_my_node();
}

// Some settings of a channel are kept on the block behind its XGM input and not on the channel
// itself. Receivers and transmitters reach it by the same port, so one function serves both.
ATOM get_xgm(ATOM channel)
{
    ATOM source = get_driver(channel, DB_XGM_IN);
    INTERNAL_ASSERT(source != 0 && source->is_cdr_xgm());
    return source;
}

int get_termination(ATOM pin)
{
    return pin->get_or(CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_OFF);
}

// Callers differ in what MODE_NONE means to them, so they supply its text. A value outside the
// enumeration gives an empty cell instead of an error.
const char* rpt_get_halvernjw_cdr_mode_text(int mode, const char* without_mode = RDB_DKN_CDR_MODE_NONE)
{
    switch (mode) {
    case MODE_NONE: return without_mode;
    case MODE_GIGE: return RDB_DKN_CDR_MODE_GIGE;
    case MODE_XAUI: return RDB_DKN_CDR_MODE_XAUI;
    default: return "";
    }
}

std::string calibration_mode(ATOM channel)
{
    return get_xgm(channel)->get_or(CGA_BOOL_CONTINUOUS_CALIBRATION, false) ? RDB_CALIBRATION_MODE_CONTINUOUS
                                                                            : RDB_CALIBRATION_MODE_ONCE;
}

// The factor is 8 for an uncoded width in whole bytes, else 10: width 16 gives "8", width 16 with
// 8B10B gives "10", and width 20 gives "10". A missing width counts as 0, which passes the
// whole-byte test.
std::string serialization_factor(ATOM channel)
{
    const bool whole_bytes = channel->get_or(CGA_UINT_DATA_WIDTH, 0) % k_byte_bits == 0;
    return whole_bytes && !channel->get_or(CGA_BOOL_USE_8B10B_MODE, false) ? "8" : "10";
}

// Receivers

std::string rx_data_rate(ATOM receiver)
{
    INTERNAL_ASSERT_TEXT(receiver->is_cdr_rx(), "rx_atom != NULL");
    // The rate is derived from the period of the serial clock, not read from a setting of the
    // receiver.
    return rpt_get_data_rate_text(CUT_CDR_UTIL::rx_get_serclk_period(receiver), k_rate_precision);
}

// Two settings decide the cell. With the FIFO flag off the mode is not consulted; with it on,
// MODE_NONE means a FIFO without a specific protocol and shows as generic.
std::string rate_match_mode(ATOM receiver)
{
    if (!receiver->get_or(CGA_BOOL_RATE_MATCH_FIFO_MODE, false))
        return RDB_DKN_CDR_MODE_NONE;
    return rpt_get_halvernjw_cdr_mode_text(receiver->get_or(CGA_INT_RATE_MATCH_MODE, MODE_NONE),
                                           RDB_DKN_CDR_MODE_GENERIC);
}

std::string synchronization_mode(ATOM receiver)
{
    return rpt_get_halvernjw_cdr_mode_text(receiver->get_or(CGA_INT_SYNCHRONIZATION_MODE, MODE_NONE));
}

// The termination belongs to the atom that drives the receiver's data input, so that input must be
// connected.
std::string rx_termination(ATOM receiver)
{
    return rpt_get_termination_text(get_termination(get_driver(receiver, DB_DATA_IN)));
}

// A code of 290 shows as "700mV", and a receiver without the setting falls back to code 80 and
// shows "530mV". A code that is not in the table is an internal error, so a new device code needs
// an entry there first.
std::string signal_loss_threshold(ATOM receiver)
{
    const int lowest = k_millivolts_of_threshold[0].first;
    for (const auto& [code, millivolts] : k_millivolts_of_threshold)
        if (code == receiver->get_or(CGA_INT_SIGNAL_LOSS_THRESHOLD, lowest))
            return gen_itoa(millivolts) + "mV";
    INTERNAL_ERROR("Invalid JWB RX Signal Loss Threshold Value");
}

// Control by signal takes precedence, since the static setting then does not describe the
// equalizer. Otherwise a setting of 30 shows as 3, and a missing one as 0.
std::string equalizer(ATOM receiver)
{
    if (receiver->get_or(CGA_BOOL_USE_EQUALIZER_SIGNAL, false))
        return RDB_DKN_CDR_PROVIDE_AS_SIGNAL;
    return gen_itoa(receiver->get_or(CGA_INT_EQUALIZER_SETTING, 0) / k_equalizer_step);
}

// Like the calibration mode, this is read from the block that get_xgm finds, not from the
// receiver.
std::string ppm_selection(ATOM receiver)
{
    return rpt_get_parameter_text(get_xgm(receiver), CGA_UINT_PPMSELECT);
}

std::string rx_pll_bandwidth(ATOM receiver)
{
    switch (receiver->get_or(CGA_INT_RX_PLL_BANDWIDTH, 0)) {
    case BANDWIDTH_LOW: return RDB_LOW;
    case BANDWIDTH_MEDIUM: return RDB_MEDIUM;
    case BANDWIDTH_HIGH: return RDB_HIGH;
    default: return "Not Found";
    }
}

// Transmitters

std::string tx_data_rate(ATOM transmitter)
{
    INTERNAL_ASSERT_TEXT(transmitter->is_cdr_tx(), "tx_atom != NULL");
    ATOM pll = get_driver(transmitter, DB_FAST_PLL_CLOCK);
    // The fast clock may be driven by an atom other than a PLL; there is no output period to read
    // then, and the cell stays empty.
    return pll->is_pll() ? rpt_get_data_rate_text(CUT_CDR_UTIL::tx_pll_get_output_period(pll), k_rate_precision) : "";
}

// Here MODE_NONE means a protocol other than the named ones, and a missing setting is treated the
// same way.
std::string transmit_protocol(ATOM transmitter)
{
    return rpt_get_halvernjw_cdr_mode_text(transmitter->get_or(CGA_INT_TRANSMIT_PROTOCOL, MODE_NONE),
                                           RDB_DKN_CDR_MODE_OTHER);
}

// That of the last pin that the transmitter drives, and the last resistance among them.
struct TX_TERMINATION {
    int value;
    // Can come from an earlier pin than value does: for a 100 ohm pin followed by one with
    // termination off, value is off and this holds 100. Empty if no pin had a listed resistance.
    std::optional<int> ohms;
};

// Walks the fan-out of the data output in netlist order, each pin overwriting the result of the
// one before. At least one pin must be among the loads, or the assertion after the loop fires.
TX_TERMINATION get_tx_termination(ATOM transmitter)
{
    const CDB_ATOM_OTERM* oterm = transmitter->get_output_term_by_type(DB_DATA_OUT);
    INTERNAL_ASSERT(oterm != 0);
    std::optional<int> last, last_ohms;
    for (const CDB_ATOM_ITERM* input : oterm->fanouts()) {
        if (!input->get_my_node()->is_pin())
            continue;
        last = get_termination(input->get_my_node());
        // A pin with an unlisted termination matches nothing here and leaves the earlier
        // resistance in place.
        for (const auto& [value, ohms] : k_ohms_of_termination)
            if (value == last)
                last_ohms = ohms;
    }
    INTERNAL_ASSERT_TEXT(last, "termination != \"\"");
    return {*last, last_ohms};
}

std::string tx_termination(ATOM transmitter)
{
    return rpt_get_termination_text(get_tx_termination(transmitter).value);
}

// The signal check comes first and returns without looking at the pins. Without a known resistance
// no voltage can be stated, so the cell refers to the external termination.
std::string differential_voltage(ATOM transmitter)
{
    if (transmitter->get_or(CGA_BOOL_USE_VOD_SIGNAL, false))
        return RDB_DKN_CDR_PROVIDE_AS_SIGNAL;
    const std::optional<int> ohms = get_tx_termination(transmitter).ohms;
    if (!ohms)
        return RDB_DEPENDS_ON_EXTERNAL_TERMINATION;
    // Milliamperes times ohms give millivolts: a setting of 800 is 8 mA, and at 100 ohms that
    // shows "800mV". The division comes first and drops fractions, so 450 counts as 4 mA and shows
    // "400mV".
    return gen_itoa(*ohms * (transmitter->get_or(CGA_INT_VOD, 0) / k_drive_per_milliampere)) + "mV";
}

// The order is the reverse of that in differential_voltage: a termination that is off decides the
// cell even when the pre-emphasis is controlled by signal.
std::string pre_emphasis(ATOM transmitter)
{
    if (get_tx_termination(transmitter).value == DEV_OCT_IMPEDANCE_MATCHING_OFF)
        return RDB_DEPENDS_ON_EXTERNAL_TERMINATION;
    if (transmitter->get_or(CGA_BOOL_USE_PRE_EMPHASIS_SIGNAL, false))
        return RDB_DKN_CDR_PROVIDE_AS_SIGNAL;
    return gen_itoa(transmitter->get_or(CGA_INT_PRE_EMPHASIS, 0) / k_pre_emphasis_step);
}

} // namespace

// The summaries use one row per atom and three columns; the full tables below take the other
// layout, with a column per atom.
RPT_TABLE RPT_COLLECTOR::collect_halvernjw_cdr_rx_summary_table()
{
    return build(*this,
                 {RDB_CDR_RX_SUMMARY_TABLE_NAME,
                  "Entering CDR RX summary info collection",
                  CDB_KIND_HSSI_RX,
                  ROW_PER_ATOM,
                  {rpt_name_column(), {RDB_TBLE_HDR_DATARATE, rx_data_rate}, rpt_location_column(RDB_JWB_RX_LOC)}});
}

RPT_TABLE RPT_COLLECTOR::collect_halvernjw_cdr_tx_summary_table()
{
    return build(*this,
                 {RDB_CDR_TX_SUMMARY_TABLE_NAME,
                  "Entering CDR tx summary info collection",
                  CDB_KIND_HSSI_TX,
                  ROW_PER_ATOM,
                  {rpt_name_column(), {RDB_TBLE_HDR_DATARATE, tx_data_rate}, rpt_location_column(RDB_JWB_TX_LOC)}});
}

RPT_TABLE RPT_COLLECTOR::collect_halvernjw_cdr_rx_table()
{
    // An entry names either a parameter to be shown as it stands or a function that computes the
    // cell. The entries' order is the order in the panel.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        {RDB_TBLE_HDR_CHANNEL_NUMBER, CGA_UINT_CHANNEL_NUM},
        {RDB_TBLE_HDR_CHANNEL_WIDTH, CGA_UINT_DATA_WIDTH},
        {RDB_TBLE_HDR_DATARATE, rx_data_rate},
        rpt_column_if(RDB_TBLE_HDR_RUN_LENGTH, rpt_has_flag(CGA_BOOL_RUN_LENGTH_ENABLE), CGA_UINT_RUN_LENGTH, "-"),
        {RDB_TBLE_HDR_RATE_MATCH_FIFO_MODE, rate_match_mode},
        {RDB_TBLE_HDR_SYNCH_MODE, synchronization_mode},
        {RDB_TBLE_HDR_ALIGN_PATTERN, [](ATOM receiver) { return receiver->get_or(CGA_STRING_ALIGN_PATTERN, "-"); }},
        {RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE, rx_termination},
        {RDB_TBLE_HDR_SIGNAL_LOSS_THRESHOLD, signal_loss_threshold},
        {RDB_TBLE_HDR_ON_CHIP_EQUALIZER, equalizer},
        {RDB_TBLE_HDR_CALIBRATION_MODE, calibration_mode},
        {RDB_TBLE_HDR_PPM_SELECTION, ppm_selection},
        flag_column(RDB_TBLE_HDR_AC_DC_COUPLING, CGA_BOOL_DC_COUPLING, RDB_DC_COUPLING, RDB_AC_COUPLING),
        flag_column(RDB_USE_8B_10B_MODE, CGA_BOOL_USE_8B10B_MODE),
        {RDB_DESERIALIZATION_FACTOR, serialization_factor},
        {RDB_RX_PLL_MULTIPLIER, CGA_UINT_CRU_MULTIPLY_BY},
        flag_column(RDB_RX_PLL_PREDIVIDER, CGA_BOOL_USE_RX_PLL_PREDIVIDER),
        {RDB_RX_PLL_BANDWIDTH_SETTING, rx_pll_bandwidth},
        rpt_location_column(RDB_JWB_RX_LOC),
    };
    // The one table that replaces the default message for the Lowbeck family.
    return build(*this,
                 {RDB_CDR_RX_TABLE_NAME, "Entering Halvern JW JWB RX info collection", CDB_KIND_HSSI_RX,
                  COLUMN_PER_ATOM, columns},
                 "Panel information for HalvernII HSSI atom currently unsupported.");
}

// The termination column walks the output pins of each transmitter, so one that drives no pin
// trips an assertion here, while the summary table does not look at pins.
RPT_TABLE RPT_COLLECTOR::collect_halvernjw_cdr_tx_table()
{
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        {RDB_TBLE_HDR_CHANNEL_NUMBER, CGA_UINT_CHANNEL_NUM},
        {RDB_TBLE_HDR_CHANNEL_WIDTH, CGA_UINT_DATA_WIDTH},
        {RDB_TBLE_HDR_DATARATE, tx_data_rate},
        {RDB_TBLE_HDR_TRANSMIT_PROTOCOL, transmit_protocol},
        {RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE, tx_termination},
        {RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE, differential_voltage},
        {RDB_TBLE_HDR_OUTPUT_BUFFER_PRE_EMPHASIS, pre_emphasis},
        {RDB_TBLE_HDR_CALIBRATION_MODE, calibration_mode},
        flag_column(RDB_USE_8B_10B_MODE, CGA_BOOL_USE_8B10B_MODE),
        {RDB_SERIALIZATION_FACTOR, serialization_factor},
        rpt_location_column(RDB_JWB_TX_LOC),
    };
    return build(*this, {RDB_CDR_TX_TABLE_NAME, "Entering Halvern JW JWB TX info collection", CDB_KIND_HSSI_TX,
                         COLUMN_PER_ATOM, columns});
}
