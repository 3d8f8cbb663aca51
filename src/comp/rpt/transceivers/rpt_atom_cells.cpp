/*
 * Turns the parameters and connections of a transceiver atom into table text and neighbouring
 * atoms. A parameter id travels as a variant, and the alternative it holds picks how the value is
 * read, printed or named in an internal error. Reads for text fall back to a default, while
 * `require` insists that the parameter exists. The netlist helpers step from an input back to its
 * driver or from an output to its loads, and answer null when the neighbour isn't of the expected
 * port or kind. Nothing here keeps state between calls.
 */
#include "comp/rpt/transceivers/rpt_atom_cells.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/netlist/astr_text.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"

#include <algorithm>

namespace {

// In the order of the alternatives of RPT_PARAMETER.
constexpr const char* k_type_names[] = {"bool", "enum", "int", "uint", "string", "time"};
// The controls are unsigned, so this upper bound is the whole range check.
constexpr std::uint32_t k_max_equalizer_control = 7;

// The visitor for `std::visit`, which needs an overload for each alternative of RPT_PARAMETER; a
// type added there needs one here too.
struct PARAMETER_TEXT {
    const CDB_ATOM_NODE* atom;

    std::string operator()(CGA_BOOL_DATA_ENUM id) const { return rpt_on_or_off(atom->get_or(id, false)); }
    std::string operator()(CGA_INT_DATA_ENUM id) const { return gen_itoa(atom->get_or(id, 0)); }
    std::string operator()(CGA_UINT_DATA_ENUM id) const { return gen_itoa(static_cast<int>(atom->get_or(id, 0))); }
    std::string operator()(CGA_STRING_DATA_ENUM id) const { return atom->get_or(id, {}); }
    std::string operator()(CGA_TIME_DATA_ENUM id) const { return atom->get_or(id, {}).to_string(2); }
    std::string operator()(CGA_ENUM_DATA_ENUM id) const
    {
        // A value without a text is shown as its number. An absent parameter is looked up as 0, so
        // it shows the text of 0 if there is one.
        const int value = atom->get_or(id, 0);
        std::string text;
        return astr_get_enum_data_user_string(id, value, &text) ? text : gen_itoa(value);
    }
};

// The source of the input, when that is an output of the given type.
const CDB_ATOM_NODE* get_driver(const CDB_ATOM_ITERM* input, DB_OUTPUT_PORT_TYPE port)
{
    // The connection is tested first because the source is dereferenced next. A driver that uses
    // another output port counts as none.
    return cdb_is_driven(input) && input->get_source()->is_used_as(port) ? input->get_source()->get_my_node() : nullptr;
}

const CDB_ATOM_NODE* find_fanout(const CDB_ATOM_OTERM* output, DB_INPUT_PORT_TYPE port, CDB_ATOM_BASIC_TYPE kind)
{
    // The first load in fan-out order that matches both port and kind wins. A null output has no
    // loads.
    if (output)
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->get_port_type() == port && input->get_my_node()->is_kind(kind))
                return input->get_my_node();
    return nullptr;
}

} // namespace

void RPT_ATOM::require(RPT_PARAMETER parameter, const char* variable) const
{
    // The node must not be null here, as the lookup goes through it.
    if (rpt_has_parameter(node, parameter))
        return;
    // For an unnamed uint value of the role "atom", the message reads get_uint_data(atom, the id,
    // &uint_value).
    const std::string type = k_type_names[parameter.index()];
    INTERNAL_ERROR_FMT("cga_current_interface()->get_{}_data({}, {}, &{})", type, role,
                       std::visit([](auto id) { return id_text(id, ""); }, parameter),
                       variable ? variable : type + "_value");
}

bool rpt_has_parameter(const CDB_ATOM_NODE* atom, RPT_PARAMETER parameter)
{
    // Tells an absent parameter from one that holds the default, which the text functions can't.
    return std::visit([=](auto id) { return atom->parameters().has(id); }, parameter);
}

std::string rpt_get_parameter_text(const CDB_ATOM_NODE* atom, RPT_PARAMETER parameter)
{
    return std::visit(PARAMETER_TEXT{atom}, parameter);
}

const char* rpt_on_or_off(bool value)
{
    return value ? "On" : "Off";
}

const char* rpt_enabled_or_disabled(bool value)
{
    return value ? RDB_ENABLED : RDB_DISABLED;
}

const char* rpt_get_termination_text(int termination)
{
    switch (termination) {
    case DEV_OCT_IMPEDANCE_MATCHING_OFF: return "Off";
    case DEV_OCT_IMPEDANCE_MATCHING_100_OHMS: return RDB_100_OHMS;
    case DEV_OCT_IMPEDANCE_MATCHING_120_OHMS: return RDB_120_OHMS;
    case DEV_OCT_IMPEDANCE_MATCHING_150_OHMS: return RDB_150_OHMS;
    default: return "Unknown";
    }
}

std::string rpt_get_tap_text(std::uint32_t tap, bool inverted)
{
    // Widened before the negation, since negating an unsigned 3 would wrap to 4294967293. An
    // inverted 3 becomes -3, and an inverted 0 stays 0.
    return gen_itoa(inverted ? -std::int64_t{tap} : std::int64_t{tap});
}

const char* rpt_get_word_aligner_text(bool uses_state_machine, bool bit_slip)
{
    // The state machine takes precedence, and bit slip is then ignored.
    if (uses_state_machine)
        return RDB_HALVERNIIJW_MODE_ALIGNMENT_STATE_MACHINE;
    return bit_slip ? RDB_HALVERNIIJW_MODE_BIT_SLIP : RDB_HALVERNIIJW_MODE_ENABLE_PATTERN_ALIGN;
}

std::string rpt_get_frequency_text(int period)
{
    return BIG_TIME(period).to_string(TIME_UNIT_MHZ, 0);
}

std::string rpt_get_data_rate_text(int serial_period, int precision)
{
    // The frequency of the bit time in MHz equals the rate in megabits per second: a serial period
    // of 800 ps gives bits of 400 ps, hence 2500.
    const BIG_TIME bit_time = BIG_TIME(serial_period) / k_rpt_bits_per_serial_clock;
    const std::string rate = bit_time.to_string_without_unit(TIME_UNIT_MHZ, precision);
    // Without a decimal point `find` returns npos, and the whole text is kept.
    return rate.substr(0, rate.find('.')) + " " + RDB_MEGABITS_PER_SECOND;
}

bool rpt_uses_refclk_divider(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::uint32_t index)
{
    const CDB_ATOM_NODE* divider =
        get_driver(atom->get_input_term_by_type(port, static_cast<std::uint16_t>(index)), DB_DIVIDED_CLOCK_OUT);
    // A divider without the enable parameter counts as switched off.
    return divider && divider->is_hssi_refclk_divider() && divider->get_or(CGA_BOOL_ENABLE_DIVIDER, false);
}

const CDB_ATOM_NODE* rpt_look_through_clock_buffer(const CDB_ATOM_NODE* atom)
{
    // Looks through one buffer only; behind two in a row, the answer is the second buffer.
    const CDB_ATOM_NODE* driver = atom->is_clkbuf() ? atom->get_source_node(DB_IN_CLOCK) : nullptr;
    return driver ? driver : atom;
}

std::optional<unsigned> rpt_infer_equalizer_setting(const RPT_EQUALIZER& equalizer, const CDB_ATOM_NODE* receiver)
{
    std::array<std::uint32_t, RPT_EQUALIZER::k_controls> values;
    // The values take the order of `controls`, which the rows of `settings` must share. An absent
    // control reads as 0.
    std::ranges::transform(equalizer.controls, values.begin(), [=](auto id) { return receiver->get_or(id, 0); });
    rpt_debug_message("%s JWB RX summary info:  Inferring Equalizer Control value using Ctrl_A=%d Ctrl_B=%d Ctrl_C=%d "
                      "Ctrl_D=%d Ctrl_V=%d",
                      equalizer.generation, values[0], values[1], values[2], values[3], values[4]);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] > k_max_equalizer_control)
            INTERNAL_ERROR_FMT("ctrl_{} <= {}", "abcdv"[i], k_max_equalizer_control);

    // The setting is the index of the row that equals all five controls; there is no nearest
    // match.
    for (unsigned setting = 0; setting < RPT_EQUALIZER::k_settings; ++setting)
        if (std::ranges::equal(equalizer.settings[setting], values))
            return setting;
    return std::nullopt;
}

std::string rpt_get_equalizer_text(const RPT_EQUALIZER& equalizer, const CDB_ATOM_NODE* receiver)
{
    const std::optional<unsigned> setting = rpt_infer_equalizer_setting(equalizer, receiver);
    return setting ? gen_itoa(*setting) : "Indeterminable";
}

const CDB_ATOM_NODE* rpt_get_first_fanout_atom(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port)
{
    const CDB_ATOM_OTERM* output = atom ? atom->get_output_term_by_type(port) : nullptr;
    if (!cdb_is_connected(output))
        return nullptr;
    // Only the first load is looked at, so a wanted atom further down the fan-out isn't found.
    const CDB_ATOM_ITERM* first = output->get_first_fanout();
    return cdb_is_connected(first) && !first->is_vcc_or_gnd() ? first->get_my_node() : nullptr;
}

const CDB_ATOM_NODE* rpt_get_pma_pad_atom(const CDB_ATOM_NODE* pma)
{
    // A transmitter's buffer lies after its output and a receiver's before its input. Any other
    // atom leaves this null.
    const CDB_ATOM_NODE* buffer = nullptr;
    if (pma->is_hssi_tx_pma())
        buffer = rpt_get_first_fanout_atom(pma, DB_DATA_OUT);
    else if (pma->is_hssi_rx_pma())
        buffer = pma->get_source_node(DB_DATA_IN);
    return buffer && (buffer->is_io_ibuf() || buffer->is_io_obuf()) ? CUT_ATOM_IO::get_pad_from_buffer(buffer)
                                                                    : nullptr;
}

const CDB_ATOM_NODE* rpt_get_tx_pma_output_buffer(const CDB_ATOM_NODE* pma)
{
    if (!pma->is_hssi_tx_pma())
        return nullptr;
    // Searches all the loads, unlike `rpt_get_pma_pad_atom`, which takes the first.
    return find_fanout(pma->get_output_term_by_type(DB_DATA_OUT), DB_OBUF_IN, CDB_KIND_IO_OBUF);
}

const CDB_ATOM_NODE* rpt_get_rx_pma_pcs_atom(const CDB_ATOM_NODE* pma)
{
    if (!pma->is_hssi_rx_pma())
        return nullptr;
    return find_fanout(pma->get_output_term_by_type(DB_OPORT_CLOCK_OUT), DB_RECOVERED_DATA_IN, CDB_KIND_HSSI_RX_PCS);
}

const CDB_ATOM_NODE* rpt_get_cdr_pll_refclk_source_atom(const CDB_ATOM_NODE* pll)
{
    // Null also when the reference clock comes from something other than a DB_REFCLK_SELECT_OUT
    // output.
    return pll->is_cdr_pll() ? get_driver(pll->get_input_term_by_type(DB_CDR_REF_CLOCK), DB_REFCLK_SELECT_OUT)
                             : nullptr;
}

const CDB_ATOM_NODE* rpt_get_fractional_pll_refclk_source_atom(const CDB_ATOM_NODE* pll)
{
    if (!pll->is_fractional_pll())
        return nullptr;
    return get_driver(pll->get_input_term_by_type(DB_REF_CLOCK_IN), DB_REFCLK_SELECT_OUT);
}
