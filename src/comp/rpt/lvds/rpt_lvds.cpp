/*
 * Traces an LVDS channel through the netlist to its pin, its fast clock and the PLL behind that
 * clock, and turns the results into report text. The data rate and the PLL both start from the
 * input that rpt_get_lvds_fast_clock_input picks. From there the path leads straight to a PLL, or
 * through a PLL LVDS output and its counter to a fractional PLL; with no fast clock, a DPA
 * receiver may be followed through its DPA output instead. The step functions assert the kind of
 * atom they are given, so callers must check it first. "--" stands for a pin, rate or PLL that was
 * not found.
 */
#include "comp/rpt/lvds/rpt_lvds.h"

#include "platform/base/internal_error.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_atom_util.h"
#include "platform/toolbox/cut_pll_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;

// Says which atoms have a DPA clock input to follow. takes_dpa_clock uses it as a filter and
// rpt_get_dpa_output_of_lvds_rx as a precondition, so both must keep to the same set.
bool is_dpa_receiver(ATOM atom)
{
    return atom->is_serdes_dpa() || atom->get_atom_type() == CDB_ATOM_HALVERNV_LVDS_RX_ENUM;
}

// Whether a channel that has no fast clock takes its clock from a DPA output.
bool takes_dpa_clock(ATOM atom)
{
    // Without the attribute the answer is false. The test of the kind of atom is needed too:
    // callers go on to rpt_get_dpa_output_of_lvds_rx, which asserts it.
    return atom->get_or(CGA_BOOL_LVDS_USES_DPA_CLOCK, false) && is_dpa_receiver(atom);
}

// Follows the DPA clock input back to the DPA output that drives it. A SERDES has this input under
// another port name than a plain receiver, but the far end is DB_DPA_CLOCK_OUT for both.
ATOM rpt_get_dpa_output_of_lvds_rx(ATOM atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT_TEXT(is_dpa_receiver(atom), "(atom->get_atom_type() == CDB_ATOM_HALVERNV_LVDS_RX_ENUM) || "
                                                "(atom->get_atom_type() == CDB_ATOM_OBRELV_SERDES_DPA_ENUM)");
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(
        atom, atom->is_serdes_dpa() ? DB_SERDES_DPA_CLOCK : DB_DPA_CLOCK, DB_DPA_CLOCK_OUT);
}

// The second step of the DPA path, from the DPA output back along its phase inputs to the PLL
// whose VCO supplies them.
ATOM rpt_get_fractional_pll_of_dpa_output(ATOM atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT_TEXT(atom->is_pll_dpa_output(),
                         "(atom->get_atom_type() == CDB_ATOM_HALVERNV_PLL_DPA_OUTPUT_ENUM) || "
                         "(atom->get_atom_type() == CDB_ATOM_OBRELV_PLL_DPA_OUTPUT_ENUM)");
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, DB_DPA_PHASES_IN, DB_VCO_PHASES_OUT);
}

} // namespace

CDB_A_RB_FIFO_MODE_ENUM rpt_get_fifo_mode(ATOM atom, const char* failure)
{
    const std::optional<int> mode = atom->get(CGA_ENUM_A_RB_FIFO_MODE);
    // The attribute has no default, so only atoms that carry a FIFO mode may be passed; `failure`
    // is the text of the assertion.
    INTERNAL_ASSERT_TEXT(mode, failure);
    return static_cast<CDB_A_RB_FIFO_MODE_ENUM>(*mode);
}

// Looks through the whole fanout for a pin, stepping from an output buffer to its pad. Fanouts of
// other kinds are passed over, so the result is null when there is no pin, and the last one found
// when there are several.
ATOM rpt_get_driven_pin(const CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(oterm);
    ATOM pin = nullptr;
    for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
        INTERNAL_ASSERT(iterm);
        ATOM fanout_node = iterm->get_my_node();
        INTERNAL_ASSERT(fanout_node);
        if (fanout_node->is_io_obuf())
            fanout_node = CUT_ATOM_IO::get_pad_from_buffer(fanout_node);
        INTERNAL_ASSERT(fanout_node);
        if (fanout_node->is_pin())
            pin = fanout_node;
    }
    return pin;
}

namespace {

// The pin whose input buffer, or which itself, is the source atom; null when it is neither.
ATOM pin_of_source(const CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(oterm);
    ATOM source_atom = oterm->get_my_node();
    INTERNAL_ASSERT(source_atom);
    // The step from buffer to pad must come before the test below, which looks at the pad and not
    // at the buffer.
    if (source_atom->is_io_ibuf())
        source_atom = CUT_ATOM_IO::get_pad_from_buffer(source_atom);
    INTERNAL_ASSERT(source_atom);
    return source_atom->is_pin() ? source_atom : nullptr;
}

} // namespace

ATOM rpt_get_driving_pin(const CDB_ATOM_ITERM* iterm)
{
    // An undriven input gives null here, while pin_of_source asserts that there is a source.
    return cdb_is_driven(iterm) ? pin_of_source(iterm->get_source()) : nullptr;
}

std::string rpt_get_lvds_tx_pin_text(ATOM atom)
{
    INTERNAL_ASSERT(atom);
    // A FIFO channel is asked for its own data output only if it is not a SERDES. The chosen
    // output must exist, but it need not reach a pin: then the text is "--".
    const DB_OUTPUT_PORT_TYPE port = atom->is_serdes_dpa()        ? DB_SERDES_SERIAL_OUT
                                     : atom->is_ir_fifo_userdes() ? DB_FIFO_DATA_OUT
                                                                  : DB_DATA_OUT;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
    INTERNAL_ASSERT(oterm);
    return rpt_get_lvds_atom_text(rpt_get_driven_pin(oterm));
}

std::string rpt_get_lvds_rx_pin_text(ATOM atom)
{
    INTERNAL_ASSERT(atom);
    const DB_INPUT_PORT_TYPE port = atom->is_serdes_dpa()        ? DB_SERDES_SERIAL_IN
                                    : atom->is_ir_fifo_userdes() ? DB_FIFO_DATA_IN
                                                                 : DB_DATA_IN;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    // A missing input or one tied to VCC or GND has no pin and is shown as "--". This must be
    // settled before the source is read, as the assertion below would fail for it.
    if (!iterm || iterm->is_vcc_or_gnd())
        return rpt_get_lvds_atom_text(nullptr);
    // An input that exists and is neither tied nor driven is a netlist fault.
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm);
    return rpt_get_lvds_atom_text(pin_of_source(oterm));
}

// First step behind a PLL LVDS output, to the counter that feeds it.
// rpt_get_fractional_pll_of_counter takes the next step.
ATOM rpt_get_counter_of_pll_lvds_output(ATOM atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT_TEXT(atom->is_pll_lvds_output(),
                         "(atom->get_atom_type() == CDB_ATOM_HALVERNV_PLL_LVDS_OUTPUT_ENUM) || "
                         "(atom->get_atom_type() == CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM) || "
                         "(atom->get_atom_type() == CDB_ATOM_PENDROWV_PLL_LVDS_OUTPUT_ENUM)");
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, DB_LVDS_COUNTER_IN, DB_COUNTER_CLOCK_OUT);
}

ATOM rpt_get_fractional_pll_of_counter(ATOM atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT_TEXT(atom->is_pll_output_counter(),
                         "(atom->get_atom_type() == CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM) || "
                         "(atom->get_atom_type() == CDB_ATOM_OBRELV_PLL_OUTPUT_COUNTER_ENUM) || "
                         "(atom->get_atom_type() == CDB_ATOM_PENDROWV_PLL_OUTPUT_COUNTER_ENUM)");
    // The attribute tells which of two VCO inputs the counter uses: 0, also taken when it is
    // absent, follows DB_VCO0_PHASES_IN and 1 follows DB_VCO1_PHASES_IN. Any other value, such as
    // 2, gives null, so callers must be ready for that.
    const int source = atom->get_or(CGA_ENUM_PLL_C_CNT_FPLL_SRC, 0);
    if (source != 0 && source != 1)
        return nullptr;
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, source == 0 ? DB_VCO0_PHASES_IN : DB_VCO1_PHASES_IN,
                                                        DB_VCO_PHASES_OUT);
}

// Goes one step upstream of a fractional PLL, from its reference clock input to the select atom
// that drives it.
ATOM rpt_get_refclk_select_of_fractional_pll(ATOM atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT_TEXT(atom->is_fractional_pll(), "atom->get_atom_type() == CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM || "
                                                    "atom->get_atom_type() == CDB_ATOM_OBRELV_FRACTIONAL_PLL_ENUM || "
                                                    "atom->get_atom_type() == CDB_ATOM_PENDROWV_FRACTIONAL_PLL_ENUM");
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, DB_REF_CLOCK_IN, DB_REFCLK_SELECT_OUT);
}

namespace {

// The PLLs whose channels are clocked through an output counter; the others clock them straight from the VCO.
bool clocks_through_counter(ATOM pll)
{
    const CDB_ATOM_TYPE type = pll->get_atom_type();
    return type == CDB_ATOM_BORELL_PLL_ENUM || type == CDB_ATOM_WJW_PLL_ENUM || type == CDB_ATOM_CLX_PLL_ENUM;
}

// Port type and index together name one output of the PLL, which the period lookups need because
// each counter output may run at its own rate.
CUT_PLL_OUTPUT_CLOCK clock_of(const CDB_ATOM_OTERM* output)
{
    return {output->get_port_type(), output->get_literal_index()};
}

// The channel's clock rate in megahertz, labelled as its data rate. A period of 0 has no rate to show as megahertz.
std::string get_rate_text(const BIG_TIME& time)
{
    return time.is_zero() ? "0 Mbps" : time.to_string_without_unit(TIME_UNIT_MHZ, 1) + " Mbps";
}

} // namespace

// Returns the rate as text and leaves the period in `time`. If the source is neither a PLL nor a
// PLL LVDS output, `time` keeps the caller's value and the text is made from it, so the caller
// must set it beforehand.
std::string rpt_get_lvds_clock_rate(ATOM atom, BIG_TIME& time)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_OTERM* oterm = nullptr;
    // The input clock of a clock buffer counts rather than a channel's clock.
    for (const DB_INPUT_PORT_TYPE port : {DB_CLOCK0, DB_IN_CLOCK}) {
        // An atom needs only one of the two ports, but a port it does have must be connected to a
        // source. DB_IN_CLOCK comes second so that it replaces the source found for DB_CLOCK0.
        if (!atom->implements(port))
            continue;
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
        INTERNAL_ASSERT(iterm);
        oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != 0);
    }
    ATOM source_atom = oterm ? oterm->get_my_node() : nullptr;
    // Also fails for an atom that has neither port, since no source was looked up then.
    INTERNAL_ASSERT(source_atom != 0);

    if (source_atom->is_pll()) {
        time = clocks_through_counter(source_atom)
                   ? CUT_PLL_UTIL::get_real_output_clock_period_big_time(source_atom, clock_of(oterm))
                   : BIG_TIME(CUT_PLL_UTIL::get_nominal_vco_period(source_atom));
    } else if (source_atom->is_pll_lvds_output()) {
        // A source that is not an output counter is passed over here and leaves `time` as it was.
        if (ATOM counter = source_atom->get_source_node(DB_LVDS_COUNTER_IN);
            counter && counter->is_pll_output_counter())
            time = BIG_TIME(counter->get_or(CGA_TIME_OUTPUT_CLOCK_FREQUENCY, {}).convert_to_tsm_delay());
    }
    return get_rate_text(time);
}

// A SERDES with DPA has a fast clock for each way; a FIFO channel and a plain channel have one.
DB_INPUT_PORT_TYPE rpt_get_lvds_fast_clock_input(ATOM atom, bool is_rx)
{
    // The SERDES test comes first, and only there does is_rx matter. Data rate and PLL both use
    // this choice, so the two columns of a row describe the same clock.
    if (atom->is_serdes_dpa())
        return is_rx ? DB_SERDES_RX_CLOCK : DB_SERDES_TX_CLOCK;
    return atom->is_ir_fifo_userdes() ? DB_IR_FIFO_LVDS_CLOCK : DB_CLOCK0;
}

std::string rpt_get_lvds_data_rate_text(ATOM atom, bool is_rx)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(rpt_get_lvds_fast_clock_input(atom, is_rx));
    // An undriven fast clock is normal for a receiver clocked by DPA, whose rate is then taken
    // from the DPA output. Other channels without a clock show "--".
    if (!cdb_is_driven(input)) {
        if (!takes_dpa_clock(atom))
            return "--";
        ATOM dpa_output_atom = rpt_get_dpa_output_of_lvds_rx(atom);
        INTERNAL_ASSERT(dpa_output_atom != NULL);
        return get_rate_text(dpa_output_atom->get_or(CGA_TIME_OUTPUT_CLOCK_FREQUENCY, {}));
    }
    ATOM source_atom = input->get_source_node();
    INTERNAL_ASSERT(source_atom);
    if (source_atom->is_pll()) {
        // In whole picoseconds, unlike the clock rate that the package-skew panels compare with their limit.
        const int period = clocks_through_counter(source_atom)
                               ? CUT_PLL_UTIL::get_real_output_clock_period(source_atom, clock_of(input->get_source()))
                               : CUT_PLL_UTIL::get_nominal_vco_period(source_atom);
        // The period becomes a frequency in the text: 1250 ps, for example, is 800 MHz and is
        // shown as 800 with the unit Mbps.
        return get_rate_text(BIG_TIME(period));
    }
    if (!source_atom->is_pll_lvds_output())
        return "--";
    ATOM counter_atom = rpt_get_counter_of_pll_lvds_output(source_atom);
    // The rate is an attribute of the counter and not of the LVDS output, so the counter must be
    // found.
    INTERNAL_ASSERT(counter_atom != NULL);
    return get_rate_text(counter_atom->get_or(CGA_TIME_OUTPUT_CLOCK_FREQUENCY, {}));
}

std::string rpt_get_lvds_pll_text(ATOM atom, bool is_rx)
{
    INTERNAL_ASSERT(atom);
    // Four cases follow. A PLL LVDS output is traced through its counter, another source is named
    // only if it is a PLL, a missing source may be replaced by the DPA path, and what remains is
    // "--".
    ATOM source_atom = atom->get_source_node(rpt_get_lvds_fast_clock_input(atom, is_rx));
    if (source_atom && source_atom->is_pll_lvds_output())
        source_atom = rpt_get_fractional_pll_of_counter(rpt_get_counter_of_pll_lvds_output(source_atom));
    else if (source_atom)
        return rpt_get_lvds_atom_text(source_atom->is_pll() ? source_atom : nullptr);
    else if (takes_dpa_clock(atom)) {
        ATOM dpa_output = rpt_get_dpa_output_of_lvds_rx(atom);
        source_atom = dpa_output ? rpt_get_fractional_pll_of_dpa_output(dpa_output) : nullptr;
    } else
        return "--";
    // Only the counter and DPA paths get here, and both can end in null: the counter by an
    // unexpected VCO selection, the DPA path by a missing DPA output.
    INTERNAL_ASSERT(source_atom != NULL);
    return rpt_get_lvds_atom_text(source_atom->is_fractional_pll() ? source_atom : nullptr);
}

// Gives a null atom its text in one place, so callers can pass on the result of a search without
// testing it.
std::string rpt_get_lvds_atom_text(ATOM atom)
{
    return atom ? atom->get_string_hpath() : "--";
}
