// The panels of the second transceiver generation.
#include "comp/rpt/transceivers/rpt_channel_table.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_cdr_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>

namespace {

using ATOM = const CDB_ATOM_NODE*;
using enum RPT_CHANNEL_TABLE::LAYOUT;

// The channel tables need both the internal and the base family to match. The core clock summary
// tests the internal one only.
constexpr RPT_TRANSCEIVER_GENERATION k_generation = {rpt_families::HALVERNIIJW, DEV_FAMILY_LOWBECK};
constexpr char k_core_clock_table_name[] = "JWB Core Clock Summary";
constexpr char k_core_clock_source[] = "Core clock source";
constexpr char k_core_clock_frequency[] = "Core clock frequency";

// Each row lists the controls A, B, C, D and V, and its index is the setting shown in the table.
// Controls 0, 7, 7, 7, 5 are row 9, so the cell reads 9; 0, 0, 0, 7, 5 has no row and reads
// "Indeterminable". Rows must stay in this order and differ from each other, as the first match is
// taken. A row left out at the end would be filled with zeros and repeat row 0.
constexpr RPT_EQUALIZER k_equalizer = {"Halvern II JW",
                                       {CGA_UINT_EQUALIZER_CTRL_A, CGA_UINT_EQUALIZER_CTRL_B, CGA_UINT_EQUALIZER_CTRL_C,
                                        CGA_UINT_EQUALIZER_CTRL_D, CGA_UINT_EQUALIZER_CTRL_V},
                                       {{0, 0, 0, 0, 0},
                                        {0, 0, 0, 7, 0},
                                        {0, 0, 0, 7, 4},
                                        {0, 0, 0, 7, 7},
                                        {0, 0, 7, 7, 0},
                                        {0, 0, 7, 7, 4},
                                        {0, 0, 7, 7, 7},
                                        {0, 7, 7, 7, 0},
                                        {0, 7, 7, 7, 4},
                                        {0, 7, 7, 7, 5},
                                        {0, 7, 7, 7, 7},
                                        {7, 7, 7, 7, 0},
                                        {7, 7, 7, 7, 3},
                                        {7, 7, 7, 7, 4},
                                        {7, 7, 7, 7, 5},
                                        {7, 7, 7, 7, 7}}};

ATOM rpt_get_channel_cmu_atom(ATOM channel_atom)
{
    // Only this generation's receiver and transmitter atoms are accepted, and their DB_CMU_IN
    // input must have a source. The atom that drives it is the answer.
    INTERNAL_ASSERT((channel_atom->get_atom_type() == CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM) ||
                    (channel_atom->get_atom_type() == CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM));
    const CDB_ATOM_ITERM* channel_iterm = channel_atom->get_input_term_by_type(DB_CMU_IN);
    INTERNAL_ASSERT(channel_iterm != NULL);
    INTERNAL_ASSERT(channel_iterm->get_source() != NULL);
    return channel_iterm->get_source()->get_my_node();
}

// Null for an input that is tied to a constant.
const CDB_ATOM_OTERM* get_connected_source(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    // The input must exist and be connected, yet its source may still be null, so a caller has to
    // test the result before using it.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    INTERNAL_ASSERT(iterm != 0);
    INTERNAL_ASSERT(cdb_is_connected(iterm));
    return iterm->get_source();
}

std::string get_clock_name(const CDB_ATOM_OTERM* clock)
{
    ATOM atom = clock->get_my_node();
    // Looks behind one clock buffer, to show the clock itself rather than the buffer. A buffer
    // whose input is tied to a constant keeps its own name. One whose input isn't connected at all
    // fails the assertion, where `rpt_look_through_clock_buffer` would return the buffer.
    const CDB_ATOM_OTERM* unbuffered = atom->is_clkbuf() ? get_connected_source(atom, DB_IN_CLOCK) : nullptr;
    return (unbuffered ? unbuffered->get_my_node() : atom)->get_string_hpath();
}

// Cells

std::string core_clock_source(ATOM channel)
{
    const CDB_ATOM_OTERM* oterm = get_connected_source(channel, DB_CORE_CLOCK);
    // A channel's core clock may not be a constant, since a constant has no driver to name.
    INTERNAL_ASSERT(oterm != 0);
    return get_clock_name(oterm);
}

std::string cmu_location(ATOM channel)
{
    return CUT_RPT_UTILITY::get_atom_location_name(rpt_get_channel_cmu_atom(channel));
}

std::string termination(ATOM channel)
{
    return rpt_get_termination_text(channel->get_or(CGA_ENUM_OCT_TYPE, 0));
}

bool uses_state_machine(ATOM receiver)
{
    // The alignment state machine counts only while the deserializer's double data mode is off;
    // with both flags on the answer is false. The word aligner mode and the three alignment count
    // columns share this test, so the counts show "-" exactly when the mode isn't the state
    // machine.
    return !receiver->get_or(CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE, false) &&
           receiver->get_or(CGA_BOOL_USE_ALIGNMENT_STATE_MACHINE, false);
}

std::string word_aligner_mode(ATOM receiver)
{
    // Outside the state machine the bit slip flag decides, and an absent flag selects pattern
    // alignment.
    return rpt_get_word_aligner_text(uses_state_machine(receiver), receiver->get_or(CGA_BOOL_BIT_SLIP_ENABLE, false));
}

std::string rx_common_mode(ATOM receiver)
{
    // The conversion works on the text of the enumerated value, not on its number, so it depends
    // on how `rpt_get_parameter_text` words it.
    return CUT_CDR_UTIL::rx_atom_vcm_to_true_vcm(rpt_get_parameter_text(receiver, CGA_ENUM_RX_COMMON_MODE));
}

std::string tx_common_mode(ATOM transmitter)
{
    return CUT_CDR_UTIL::tx_atom_vcm_to_true_vcm(rpt_get_parameter_text(transmitter, CGA_ENUM_TX_COMMON_MODE));
}

// Columns

RPT_CHANNEL_COLUMN frequency_column(const char* title, int (*get_period)(ATOM))
{
    // The function is only stored here. It runs once for each atom when the table is filled, and
    // its period is taken as picoseconds: 8000 shows as 125 MHz.
    return {title, [=](ATOM atom) { return rpt_get_frequency_text(get_period(atom)); }};
}

RPT_CHANNEL_COLUMN divider_output_column(const char* title, DB_OUTPUT_PORT_TYPE port)
{
    // The period of a clock divider depends on which output is asked for, so the port is bound
    // here instead of passing a plain function to `frequency_column`.
    return {title,
            [=](ATOM atom) { return rpt_get_frequency_text(CUT_CDR_UTIL::cmuclk_div_get_output_period(atom, port)); }};
}

RPT_CHANNEL_COLUMN data_rate_column(int (*get_period)(ATOM))
{
    // With no decimals the rate is rounded to whole megabits. A serial period of 640 ps gives bits
    // of 320 ps and a rate of 3125.
    return {RDB_TBLE_HDR_DATARATE, [=](ATOM channel) { return rpt_get_data_rate_text(get_period(channel), 0); }};
}

RPT_CHANNEL_COLUMN refclk_divider_column(DB_INPUT_PORT_TYPE port, CGA_UINT_DATA_ENUM selected)
{
    return {RDB_TBLE_HDR_REFCLK_DIVIDER_USED, [=](ATOM atom) {
                // An atom can have several inputs of the port, and the `selected` parameter says
                // which one to follow back to a divider. When it is absent, input 0 is examined.
                return rpt_enabled_or_disabled(rpt_uses_refclk_divider(atom, port, atom->get_or(selected, 0)));
            }};
}

RPT_CHANNEL_COLUMN tap_column(const char* title, CGA_UINT_DATA_ENUM tap, CGA_BOOL_DATA_ENUM inverted)
{
    // A tap of 3 with its inversion flag set shows as -3. An absent tap reads as 0, and an absent
    // flag as not inverted.
    return {title, [=](ATOM atom) { return rpt_get_tap_text(atom->get_or(tap, 0), atom->get_or(inverted, false)); }};
}

// The core clock summary

struct CORE_CLOCK {
    // The output that directly drives the channels, and the key of the group. Clock buffers aren't
    // looked through here, so two buffers fed by one clock make two groups that show the same
    // name.
    const CDB_ATOM_OTERM* source;
    // Hierarchical names, in the order in which the atoms were walked.
    std::vector<std::string> channels;
};

std::vector<CORE_CLOCK> group_by_core_clock(std::span<const CDB_ATOM_NODE* const> atoms)
{
    // A vector searched from the front keeps the clocks in order of first appearance. A map keyed
    // by pointer would order them by address, which can change from run to run.
    std::vector<CORE_CLOCK> clocks;
    for (ATOM atom : atoms) {
        // Other atoms are skipped before the core clock is read, as that read asserts that the
        // input exists.
        if (!atom->is_hssi_rx() && !atom->is_hssi_tx())
            continue;
        const CDB_ATOM_OTERM* coreclock = get_connected_source(atom, DB_CORE_CLOCK);
        INTERNAL_ASSERT(coreclock != 0);
        auto clock = std::ranges::find(clocks, coreclock, &CORE_CLOCK::source);
        // Inserting at the end returns an iterator to the new element, valid even if the vector
        // has moved its storage. The line below can thus add the channel to a new or a known clock
        // alike.
        if (clock == clocks.end())
            clock = clocks.insert(clock, {coreclock, {}});
        clock->channels.push_back(atom->get_string_hpath());
    }
    return clocks;
}

RPT_TABLE make_indented_list(const std::vector<CORE_CLOCK>& clocks)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table(k_core_clock_table_name, {"JWB core clock/ Destination"});
    for (const CORE_CLOCK& clock : clocks) {
        // The clock has a row of its own, followed by one for each channel: a clock with two
        // channels takes three rows.
        table->add_row(rpt_make_text_row({get_clock_name(clock.source)}));
        for (const std::string& channel : clock.channels)
            table->add_row(rpt_make_text_row({"     - " + channel}));
    }
    return table;
}

RPT_TABLE make_column_per_clock(const std::vector<CORE_CLOCK>& clocks)
{
    std::vector<std::string> header = {k_core_clock_source};
    // Widens the header to the clock with the most channels. It starts with one title, so a clock
    // with three channels adds "Destination 1" to "Destination 3"; a later one with two adds
    // nothing.
    for (const CORE_CLOCK& clock : clocks)
        while (header.size() <= clock.channels.size())
            header.push_back("Destination " + std::to_string(header.size()));

    const RPT_TABLE table = RPT_COLLECTOR::new_table(k_core_clock_table_name, header);
    for (const CORE_CLOCK& clock : clocks) {
        std::vector<std::string> cells = {get_clock_name(clock.source)};
        cells.insert(cells.end(), clock.channels.begin(), clock.channels.end());
        // Fills the row up to the width of the header: with three destinations in the header, a
        // clock with one channel gets two blank cells. It can't cut a channel off, since the
        // header is at least one longer than any list of channels.
        cells.resize(header.size(), " ");
        table->add_row(rpt_make_text_row(cells));
    }
    // Built with a row for each clock, then turned, so that the clocks become columns and the
    // destinations rows.
    return rpt_transpose_table(*table);
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cdr_rx_summary_table()
{
    // These cells also appear in the full receiver table, through the same helpers, so a change to
    // a helper shows in both tables.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        frequency_column(RDB_TBLE_HDR_CRU_CLK_FREQ, CUT_CDR_UTIL::rx_get_cruclk_period),
        refclk_divider_column(DB_CRU_CLOCK, CGA_UINT_SELECTED_CRU_CLOCK),
        data_rate_column(CUT_CDR_UTIL::rx_get_serclk_period),
        rpt_location_column(RDB_TBLE_HDR_RECEIVER_CHANNEL_LOCATION),
    };
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_CDR_RX_SUMMARY_TABLE_NAME, "Entering Halvern II JW JWB RX summary info",
                                    CDB_KIND_HSSI_RX, ROW_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cdr_tx_summary_table()
{
    // A subset of the full transmitter table, with the data rate computed the same way from the
    // serial clock period.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        data_rate_column(CUT_CDR_UTIL::tx_get_serclk_period),
        rpt_location_column(RDB_TBLE_HDR_TRANSMITTER_CHANNEL_LOCATION),
    };
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_CDR_TX_SUMMARY_TABLE_NAME, "Entering Halvern II JWB TX summary info collection",
                                    CDB_KIND_HSSI_TX, ROW_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cmu_pll_table()
{
    // A title paired with a parameter id picks the constructor that prints the parameter as it is:
    // a number for the factors, the enumerated text for the type and the range. Both clock columns
    // turn a period into a frequency, the input clock's included.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        frequency_column(RDB_TBLE_HDR_OUTPUT_CLK_FREQUENCY, CUT_CDR_UTIL::cmu_pll_get_output_period),
        frequency_column(RDB_TBLE_HDR_INCLK_PERIOD, CUT_CDR_UTIL::cmu_pll_get_input_period),
        {RDB_TBLE_HDR_MULTIPLY_BY, CGA_UINT_MULTIPLY_BY},
        {RDB_TBLE_HDR_DIVIDE_BY, CGA_UINT_DIVIDE_BY},
        refclk_divider_column(DB_CLOCK, CGA_UINT_SELECTED_INPUT_CLOCK),
        {RDB_TBLE_HDR_PLL_TYPE, CGA_ENUM_PLL_TYPE},
        {RDB_TBLE_HDR_VCO_RANGE, CGA_ENUM_VCO_RANGE},
        rpt_location_column(RDB_TBLE_HDR_LOCATION),
    };
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_JWB_CMU_PLL_TABLE_NAME, "Entering HalvernII JW JWB CMU PLL info collection",
                                    CDB_KIND_HSSI_CMU_PLL, ROW_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cmu_clock_divider_table()
{
    // The two frequencies belong to different outputs of the same atom. The post dividers and the
    // neighbour selection are flags and show as "On" or "Off", while the divisor shows as a
    // number.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        divider_output_column(RDB_TBLE_HDR_DIGITAL_REFCLK_OUT_FREQUENCY, DB_DIGITAL_REF_CLOCK_OUT),
        divider_output_column(RDB_TBLE_HDR_CORECLK_OUT_FREQUENCY, DB_CORE_CLOCK_OUT),
        {RDB_TBLE_HDR_DIVIDE_BY, CGA_INT_CMU_DIVIDE_BY},
        {RDB_TBLE_HDR_DIGITAL_REFCLK_POST_DIVIDER, CGA_BOOL_CMU_DIGITAL_REFCLK_POST_DIVIDER},
        {RDB_TBLE_HDR_CORECLK_OUT_POST_DIVIDER, CGA_BOOL_CMU_CORECLK_OUT_POST_DIVIDER},
        {RDB_TBLE_HDR_SELECT_NEIGHBOR_PCLK, CGA_BOOL_SELECT_NEIGHBOR_PCLK},
        rpt_location_column(RDB_TBLE_HDR_LOCATION),
    };
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_JWB_CMU_CLOCK_DIVIDER_TABLE_NAME,
                                    "Entering HalvernII JW JWB CMU clock divider info collection",
                                    CDB_KIND_HSSI_CMU_CLOCK_DIVIDER, ROW_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cdr_rx_table()
{
    // The list gives the order in the report. Some cells hold only in a certain mode: the run
    // length needs its enable flag and otherwise reads "Off", and the alignment counts need the
    // state machine. Printed unconditionally, an unused or absent value would look like a real
    // setting.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        {RDB_TBLE_HDR_PROTOCOL_HINT, CGA_ENUM_PROTOCOL_HINT},
        {RDB_TBLE_HDR_CHANNEL_NUMBER, CGA_UINT_CHANNEL_NUM},
        {RDB_TBLE_HDR_CHANNEL_WIDTH, CGA_UINT_DATA_WIDTH},
        data_rate_column(CUT_CDR_UTIL::rx_get_serclk_period),
        rpt_column_if(RDB_TBLE_HDR_RUN_LENGTH, rpt_has_flag(CGA_BOOL_RUN_LENGTH_ENABLE), CGA_UINT_RUN_LENGTH, "Off"),
        {RDB_TBLE_HDR_RATE_MATCH_FIFO_MODE, CGA_ENUM_RATE_MATCH_FIFO_MODE},
        {RDB_TBLE_WORD_ALIGNER_MODE, word_aligner_mode},
        {RDB_TBLE_HDR_ALIGN_PATTERN, CGA_STRING_ALIGN_PATTERN},
        rpt_column_if(RDB_TBLE_HDR_ALIGN_LOSS_SYNC_ERROR_NUM, uses_state_machine, CGA_UINT_ALIGN_LOSS_SYNC_ERROR_NUM,
                      "-"),
        rpt_column_if(RDB_TBLE_HDR_NUM_ALIGN_CONS_GOOD_DATA, uses_state_machine, CGA_UINT_NUM_ALIGN_CONS_GOOD_DATA,
                      "-"),
        rpt_column_if(RDB_TBLE_HDR_NUM_ALIGN_CONS_PAT, uses_state_machine, CGA_UINT_NUM_ALIGN_CONS_PAT, "-"),
        {RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE, termination},
        {RDB_TBLE_HDR_PPM_SELECTION, CGA_UINT_PPMSELECT},
        {RDB_TBLE_8B_10B_MODE, CGA_ENUM_DEC_8B10B_MODE},
        {"Byte Deserializer", CGA_BOOL_USE_DOUBLE_DATA_MODE},
        {RDB_DESERIALIZATION_FACTOR, CGA_UINT_DESERIALIZATION_FACTOR},
        {RDB_TBLE_HDR_CRU_MULTIPLICATION_FACTOR, CGA_UINT_CRU_MULTIPLY_BY},
        {RDB_TBLE_HDR_CRU_DIVISION_FACTOR, CGA_UINT_CRU_DIVIDE_BY},
        {RDB_TBLE_HDR_CRU_PRE_DIVISION_FACTOR, CGA_UINT_CRU_PRE_DIVIDE_BY},
        frequency_column(RDB_TBLE_HDR_CRU_CLK_FREQ, CUT_CDR_UTIL::rx_get_cruclk_period),
        refclk_divider_column(DB_CRU_CLOCK, CGA_UINT_SELECTED_CRU_CLOCK),
        {RDB_TBLE_BYTE_ORDERING_MODE, CGA_ENUM_BYTE_ORDERING_MODE},
        rpt_location_column(RDB_TBLE_HDR_RECEIVER_CHANNEL_LOCATION),
        {RDB_TBLE_HDR_CMU_LOCATION, cmu_location},
        {RDB_TBLE_HDR_CHANNEL_BONDING, CGA_ENUM_CHANNEL_BONDING},
        {RDB_TBLE_HDR_EQUALIZER_CTRL, [](ATOM receiver) { return rpt_get_equalizer_text(k_equalizer, receiver); }},
        {RDB_TBLE_HDR_EQUALIZER_DC_GAIN, CGA_UINT_EQUALIZER_DC_GAIN},
        {RDB_TBLE_HDR_ADAPTIVE_EQUALIZATION_MODE, CGA_ENUM_ADAPTIVE_EQUALIZATION_MODE},
        {RDB_TBLE_HDR_EQUALIZER_MAX_GRADIENT, CGA_UINT_EQ_MAX_GRADIENT_CONTROL},
        frequency_column(k_core_clock_frequency, CUT_CDR_UTIL::rx_get_clkout_period),
        {k_core_clock_source, core_clock_source},
        {"VCM", rx_common_mode},
    };
    // This layout turns the finished table, so each column listed above becomes a row and each
    // receiver a column.
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_CDR_RX_TABLE_NAME, "Entering HalvernII JW JWB RX info collection",
                                    CDB_KIND_HSSI_RX, COLUMN_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_cdr_tx_table()
{
    // The pre-tap and the second tap have an inversion flag and are shown with a sign. The first
    // tap is printed as the plain unsigned parameter.
    const std::vector<RPT_CHANNEL_COLUMN> columns = {
        rpt_name_column(),
        {RDB_TBLE_HDR_CHANNEL_NUMBER, CGA_UINT_CHANNEL_NUM},
        {RDB_TBLE_HDR_CHANNEL_WIDTH, CGA_UINT_DATA_WIDTH},
        data_rate_column(CUT_CDR_UTIL::tx_get_serclk_period),
        {RDB_TBLE_HDR_TRANSMIT_PROTOCOL, CGA_ENUM_CDR_MODE},
        {RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE, termination},
        {RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE, CGA_UINT_VOD_SELECTION},
        {RDB_USE_8B_10B_MODE, CGA_ENUM_8B10B_MODE},
        {"Byte Serializer", CGA_BOOL_USE_DOUBLE_DATA_MODE},
        {RDB_SERIALIZATION_FACTOR, CGA_UINT_SERIALIZATION_FACTOR},
        rpt_location_column(RDB_TBLE_HDR_TRANSMITTER_CHANNEL_LOCATION),
        {RDB_TBLE_HDR_CMU_LOCATION, cmu_location},
        {RDB_TBLE_HDR_CHANNEL_BONDING, CGA_ENUM_CHANNEL_BONDING},
        {RDB_TBLE_HDR_POLARITY_INVERSION, CGA_BOOL_ALLOW_POLARITY_INVERSION},
        {RDB_TBLE_HDR_SYMBOL_SWAP, CGA_BOOL_ENABLE_SYMBOL_SWAP},
        {RDB_TBLE_HDR_BIT_REVERSAL, CGA_BOOL_ENABLE_BIT_REVERSAL},
        tap_column(RDB_TBLE_HDR_PREEMPHASIS_PRETAP, CGA_UINT_PREEMP_PRETAP, CGA_BOOL_PREEMP_PRETAP_INV),
        {RDB_TBLE_HDR_PREEMPHASIS_TAP1, CGA_UINT_PREEMP_TAP_1},
        tap_column(RDB_TBLE_HDR_PREEMPHASIS_TAP2, CGA_UINT_PREEMP_TAP_2, CGA_BOOL_PREEMP_TAP_2_INV),
        frequency_column(k_core_clock_frequency, CUT_CDR_UTIL::tx_get_coreclk_period),
        {k_core_clock_source, core_clock_source},
        {"VCM", tx_common_mode},
    };
    return rpt_build_channel_table(*this, k_generation,
                                   {RDB_CDR_TX_TABLE_NAME, "Entering HalvernII JW JWB TX info collection",
                                    CDB_KIND_HSSI_TX, COLUMN_PER_ATOM, columns});
}

RPT_TABLE RPT_COLLECTOR::collect_halverniijw_core_clock_summary_table()
{
    // This table doesn't go through `rpt_build_channel_table`, so it tests the family itself. The
    // test has to come before the walk, which asserts a connected core clock on the channels it
    // meets.
    if (!k_generation.internal_families.contains(m_internal_device_family))
        return nullptr;
    const std::vector<CORE_CLOCK> clocks = group_by_core_clock(get_atoms_besides_logic());
    // A design without channels gets no table rather than one with only a header.
    if (clocks.empty())
        return nullptr;
    // Both layouts show the same groups under the same table name; the setting only chooses
    // between an indented list and a column for each clock.
    return cfg_is_on("rpt_core_clock_slash_destionation") ? make_indented_list(clocks) : make_column_per_clock(clocks);
}
