// The column getters of RPT_COLLECTOR_UTIL.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/transceivers/rpt_atom_cells.h"
#include "comp/rpt/transceivers/rpt_collector_util.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_hssi_util.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>

namespace {

using ATOM = RPT_COLLECTOR_UTIL::ATOM;
using TEXTS = RPT_COLLECTOR_UTIL::TEXTS;

constexpr int k_decimals = 2;
// Treated like the CMU type when looking for the atom that holds a PLL's effective rate.
constexpr int k_high_speed_cmu_pll_type = 12;
constexpr int k_post_divider = 2;
constexpr int k_local_divider = 2;
// 8B10B coding sends 8 data bits as 10 line bits, so a coded channel carries 8/10 of its line rate
// as data.
constexpr int k_8b10b_data_bits = 8;
constexpr int k_8b10b_line_bits = 10;

// The values of a row stand in the order of the five controls listed above them, so the controls
// and the columns of the rows must be reordered together.
constexpr RPT_EQUALIZER k_equalizer = {
    "WJW",
    {CGA_UINT_EQA_CTRL, CGA_UINT_EQB_CTRL, CGA_UINT_EQC_CTRL, CGA_UINT_EQD_CTRL, CGA_UINT_EQV_CTRL},
    {{0, 0, 0, 0, 0},
     {3, 0, 0, 0, 7},
     {4, 0, 0, 0, 0},
     {7, 0, 0, 0, 0},
     {7, 0, 0, 0, 7},
     {5, 5, 0, 0, 0},
     {7, 7, 0, 0, 0},
     {7, 7, 0, 0, 4},
     {7, 7, 0, 0, 7},
     {7, 7, 7, 0, 1},
     {7, 7, 7, 0, 4},
     {7, 7, 7, 7, 0},
     {7, 7, 7, 7, 1},
     {7, 7, 7, 7, 4},
     {7, 7, 7, 7, 6},
     {7, 7, 7, 7, 7}}};
// Parallel to the controls of k_equalizer: get_equalizer_control_column walks both with one index,
// so the order and the number of entries must agree.
constexpr const char* k_equalizer_variables[] = {"ctrl_a", "ctrl_b", "ctrl_c", "ctrl_d", "ctrl_v"};

// The way from an atom of one kind to a related atom.
struct WAY {
    CDB_ATOM_BASIC_TYPE start;
    // Called for atoms of the start kind alone, so a step may rely on that kind. It may return
    // null when there is no related atom.
    ATOM (*step)(ATOM);
    // Handed to the RPT_ATOM along with the node, to name the atom that was looked for.
    const char* role = "atom";

    bool starts_at(ATOM atom) const { return atom->is_kind(start); }
    // The result is empty in two cases: the atom is of another kind, or the step found nothing.
    // Callers that must tell these apart ask starts_at first.
    RPT_ATOM from(ATOM atom) const { return {starts_at(atom) ? step(atom) : nullptr, role}; }
};

// The step for settings that sit on the starting atom itself, so that such columns can use the
// same tables as those that follow a connection.
ATOM itself(ATOM atom)
{
    return atom;
}

// Port and kind are template parameters so that each instance is a plain function that fits
// WAY::step. An unconnected port and a driver of another kind both give null.
template <DB_INPUT_PORT_TYPE PORT, CDB_ATOM_BASIC_TYPE KIND>
ATOM driver(ATOM atom)
{
    ATOM source = atom->get_source_node(PORT);
    return source && source->is_kind(KIND) ? source : nullptr;
}

constexpr WAY RX_PMA = {CDB_KIND_HSSI_RX_PMA, itself};
constexpr WAY RX_PCS = {CDB_KIND_HSSI_RX_PMA, rpt_get_rx_pma_pcs_atom, "rx_pcs_atom"};
// Reaches a receiver's PCS by a different search than RX_PCS. The core clock calculation uses this
// one; the other columns in this file use RX_PCS.
constexpr WAY RX_DATA_PCS = {CDB_KIND_HSSI_RX_PMA, CUT_HSSI_UTIL::get_rx_pcs_from_rx_pma, "rx_pcs_atom"};
constexpr WAY RX_PLL = {CDB_KIND_HSSI_RX_PMA, CUT_HSSI_UTIL::get_rx_pll_from_rx_pma, "rx_pll_atom"};
constexpr WAY RX_CMU = {CDB_KIND_HSSI_RX_PMA, driver<DB_RX_PMA_CMU_IN, CDB_KIND_HSSI_CMU>, "cmu"};
constexpr WAY TX_PMA = {CDB_KIND_HSSI_TX_PMA, itself};
constexpr WAY TX_PCS = {CDB_KIND_HSSI_TX_PMA, driver<DB_DATA_IN, CDB_KIND_HSSI_TX_PCS>, "tx_pcs_atom"};
constexpr WAY TX_PLL = {CDB_KIND_HSSI_TX_PMA, CUT_HSSI_UTIL::get_cmu_pll_from_tx_pma, "cmu_pll_atom"};
constexpr WAY TX_DIVIDER = {CDB_KIND_HSSI_TX_PMA, CUT_HSSI_UTIL::get_clock_divider_from_tx_pma, "tx_clock_divider"};
// Takes the same step as TX_DIVIDER and differs just in the role name it passes on.
constexpr WAY TX_POST_DIVIDER = {CDB_KIND_HSSI_TX_PMA, CUT_HSSI_UTIL::get_clock_divider_from_tx_pma, "clock_divider"};
constexpr WAY TX_CMU = {CDB_KIND_HSSI_TX_PMA, rpt_get_driving_cmu_atom, "cmu"};
constexpr WAY PLL = {CDB_KIND_HSSI_PLL, itself};
constexpr WAY PLL_DIVIDER = {CDB_KIND_HSSI_PLL, CUT_HSSI_UTIL::get_clock_divider_from_cmu_pll, "tx_clock_divider"};
constexpr WAY DIVIDER = {CDB_KIND_HSSI_CLOCK_DIVIDER, itself};

// The first way that starts at the atom's kind decides, even if its step finds nothing; later ways
// are not tried as a fallback. With {RX_PLL, TX_DIVIDER}, a receiver without a PLL gives an empty
// result. An atom of a kind not listed gives one too.
RPT_ATOM follow(ATOM atom, std::initializer_list<WAY> ways)
{
    for (const WAY& way : ways)
        if (way.starts_at(atom))
            return way.from(atom);
    return nullptr;
}

bool is_pma(ATOM atom)
{
    return atom->is_hssi_rx_pma() || atom->is_hssi_tx_pma();
}

// The cell is added for each atom, but the title just once per table, since titles is shared by
// the rows. Titles are compared by text, so two columns with the same title would share one
// heading over two cells.
void append(TEXTS& cells, TEXTS& titles, const char* title, std::string cell)
{
    cells.push_back(std::move(cell));
    if (!RPT_COLLECTOR_UTIL::is_string_in_list(titles, title))
        titles.push_back(title);
}

struct SOURCE {
    WAY way;
    // Read from the atom at the end of the way, not from the one at its start.
    RPT_PARAMETER parameter;
    const char* variable;
    // The cell for an atom of the right kind whose way leads nowhere. The row still gets a cell,
    // which keeps it in step with the others.
    const char* without_holder = "";
};

// As the last source, it gives every atom a cell.
constexpr SOURCE EMPTY_FOR_OTHERS = {{{}, nullptr}, {}, nullptr};

// The first source that fits the atom's kind decides the cell. If none fits, neither cell nor
// title is added, so a column skips foreign kinds unless its list ends with EMPTY_FOR_OTHERS. A
// null atom is skipped too.
void append_parameter(ATOM atom, TEXTS& cells, TEXTS& titles, const char* title, std::initializer_list<SOURCE> sources)
{
    if (!atom)
        return;
    for (const SOURCE& source : sources) {
        // Tested before starts_at because the catch-all has no meaningful start kind and no step
        // to call. Sources listed after it are never reached.
        if (!source.way.step)
            return append(cells, titles, title, "");
        if (!source.way.starts_at(atom))
            continue;
        const RPT_ATOM holder = source.way.from(atom);
        if (!holder)
            return append(cells, titles, title, source.without_holder);
        // Checks the parameter before it is turned into text, under the variable name that the
        // source gives.
        holder.require(source.parameter, source.variable);
        return append(cells, titles, title, rpt_get_parameter_text(holder.node, source.parameter));
    }
}

// Names and locations

std::string name_of(ATOM atom)
{
    return atom ? atom->get_string_hpath() : "";
}

std::string location_of(ATOM atom)
{
    return atom ? CUT_RPT_UTILITY::get_atom_location_name(atom) : "";
}

// Gives the PMA's location, followed by a comma and the PCS's location when a PCS is found.
std::string get_channel_location(ATOM pma)
{
    const RPT_ATOM pcs = follow(pma, {RX_PCS, TX_PCS});
    return pcs ? location_of(pma) + ", " + location_of(pcs.node) : location_of(pma);
}

// Rates and frequencies

// There, a channel knows its own rate; elsewhere its PLL or clock divider does.
bool is_quillon(const RPT_DEVICE_INFO* device_info)
{
    // The device is checked though the answer comes from device_info alone. Callers run this
    // before looking at the atom's kind, so the checks apply to skipped atoms as well. device_info
    // must not be null.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != 0);
    INTERNAL_ASSERT_TEXT(device->get_basic_info(), "basic_info != 0");
    return device_info->enable_display_quillon_jwb_reporting();
}

BIG_TIME read_effective_rate(RPT_ATOM holder)
{
    return holder.read(CGA_TIME_EFFECTIVE_DATA_RATE, "effective_data_rate");
}

// A channel's rate is held by its receiver PLL or its transmit clock divider. For a PLL the type
// decides: the two CMU types keep it on the clock divider they lead to, others on the PLL itself.
// Other atoms have no holder.
RPT_ATOM get_effective_rate_holder(ATOM atom)
{
    if (!atom->is_hssi_pll())
        return follow(atom, {RX_PLL, TX_DIVIDER});
    const int type = RPT_ATOM(atom).read(CGA_ENUM_PLL_TYPE, "pll_type_enum");
    return type == CDB_PLL_TYPE_CMU || type == k_high_speed_cmu_pll_type ? PLL_DIVIDER.from(atom) : atom;
}

std::string to_rate_text(const BIG_TIME& rate)
{
    return rate.to_string(TIME_UNIT_MBPS, k_decimals);
}

std::string to_frequency_text(std::int64_t hertz)
{
    return BIG_TIME(hertz, TIME_UNIT_HZ).to_string(TIME_UNIT_MHZ, k_decimals);
}

// The serial clock of that rate, divided. Empty without a rate or a divisor.
std::string get_divided_clock_text(const BIG_TIME& rate, std::int64_t divisor)
{
    const std::int64_t bits_per_second = rate.get_storage_number();
    if (bits_per_second <= 0 || divisor == 0)
        return "";
    // Integer division, so fractions of a hertz are lost before the text is rounded to two
    // decimals of a megahertz.
    return to_frequency_text(bits_per_second / k_rpt_bits_per_serial_clock / divisor);
}

// The core clock is the data rate over the parallel width. A line rate of 3,125,000,000 bits per
// second with 8B10B carries 2,500,000,000 data bits; over a width of 16 that is 156,250,000 Hz, or
// 156.25 MHz. Without a rate holder or a PCS the text is empty.
std::string get_core_clock_text(ATOM pma, bool quillon)
{
    const RPT_ATOM holder = quillon ? pma : follow(pma, {RX_PLL, TX_DIVIDER});
    const RPT_ATOM pcs = follow(pma, {RX_DATA_PCS, TX_PCS});
    if (!holder || !pcs)
        return "";
    const std::int64_t line_rate = read_effective_rate(holder).get_storage_number();
    const std::uint32_t width = pcs.read(CGA_UINT_DATA_WIDTH, "data_width");
    // Receivers and transmitters keep their coding mode under different parameters; in both, any
    // value but 0 counts as coded.
    const bool coded =
        pcs.read(pma->is_hssi_rx_pma() ? CGA_ENUM_DEC_8B10B_MODE : CGA_ENUM_8B10B_MODE, "enum_8b10b_mode") != 0;
    // A zero width would divide by zero below, and a rate of zero or less has no frequency to
    // show.
    if (line_rate <= 0 || width == 0)
        return "";
    // Multiplying by 8 before dividing by 10 keeps the integer result exact to the last bit; the
    // other order would drop the remainder first.
    return to_frequency_text((coded ? line_rate * k_8b10b_data_bits / k_8b10b_line_bits : line_rate) / width);
}

// The dividers multiply up: a pre-divider of 2, a divider of 4 and the reference clock
// post-divider give 16, and the core clock output's own post-divider makes it 32. A divider of 0
// makes the product 0, which yields an empty text.
std::string get_divider_output_text(RPT_ATOM divider, bool is_core_clock)
{
    const BIG_TIME rate = read_effective_rate(divider);
    std::int64_t divisor = divider.read(CGA_UINT_PRE_DIVIDE_BY, "pre_divide_by");
    divisor *= divider.read(CGA_UINT_DIVIDE_BY, "divide_by");
    if (divider.read(CGA_BOOL_USE_REFCLK_POST_DIVIDER, "refclk_post_divider"))
        divisor *= k_post_divider;
    // The flag is read for the core clock output alone; the reference clock output does not depend
    // on it.
    if (is_core_clock && divider.read(CGA_BOOL_USE_CORECLK_OUT_POST_DIVIDER, "coreclk_out_post_divider"))
        divisor *= k_post_divider;
    return get_divided_clock_text(rate, divisor);
}

// The word aligner

bool uses_state_machine(RPT_ATOM pcs, bool quillon)
{
    // The double data mode is kept under a different parameter on Quillon.
    const bool double_data =
        quillon ? pcs.read(CGA_BOOL_USE_DOUBLE_DATA_MODE, "use_double_data_mode")
                : pcs.read(CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE, "use_deserializer_double_data_mode");
    // The state machine counts as used just when it is enabled and double data mode is off. The
    // mode and count columns share this test, so they cannot contradict each other.
    return pcs.read(CGA_BOOL_USE_ALIGNMENT_STATE_MACHINE, "use_alignment_state_machine") && !double_data;
}

// The synchronization counts describe the state machine, so the text is empty when it is not in
// use, when there is no PCS, and for atoms other than receivers.
std::string get_sync_count_text(ATOM atom, bool quillon, CGA_UINT_DATA_ENUM count, const char* variable)
{
    const RPT_ATOM pcs = RX_PCS.from(atom);
    return pcs && uses_state_machine(pcs, quillon) ? gen_itoa(static_cast<int>(pcs.read(count, variable))) : "";
}

} // namespace

// Defines one getter per entry of the list, which the class declares from the same list with its
// own COLUMN. An entry there thus gives both declaration and definition. The variadic part carries
// the sources, whose commas would otherwise split into macro arguments.
#define COLUMN(name, title, ...)                                                                                       \
    void RPT_COLLECTOR_UTIL::name(ATOM atom, TEXTS& cells, TEXTS& titles)                                              \
    {                                                                                                                  \
        append_parameter(atom, cells, titles, title, {__VA_ARGS__});                                                   \
    }
#include "comp/rpt/transceivers/rpt_columns.def"
#undef COLUMN

bool RPT_COLLECTOR_UTIL::is_string_in_list(const TEXTS& list, const std::string& text)
{
    return std::ranges::find(list, text) != list.end();
}

// Channels are named after a neighbour: a receiver's deserializer after the atom that drives its
// data input, a transmitter after its output buffer. PLLs and clock dividers go by their own
// names, and other kinds add nothing.
void RPT_COLLECTOR_UTIL::get_name_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (atom->is_hssi_pma_rx_deser())
        append(cells, titles, RDB_TBLE_HDR_NAME, name_of(atom->get_source_node(DB_DATA_IN)));
    else if (atom->is_hssi_tx_pma())
        append(cells, titles, RDB_TBLE_HDR_NAME, name_of(rpt_get_tx_pma_output_buffer(atom)));
    else if (atom->is_hssi_pll() || atom->is_hssi_clock_divider())
        append(cells, titles, RDB_TBLE_HDR_NAME, name_of(atom));
}

void RPT_COLLECTOR_UTIL::get_transmitter_channel_location_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (atom->is_hssi_tx_pma())
        append(cells, titles, RDB_TBLE_HDR_TRANSMITTER_CHANNEL_LOCATION, get_channel_location(atom));
}

// A placed transmitter gets its channel number in front, as in "CH2 (pma, pcs)"; an unplaced one
// keeps the bare location. die_info is needed for placed atoms, so it may be null when none is
// placed.
void RPT_COLLECTOR_UTIL::get_transmitter_channel_id_location_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                                    const DEV_DIE_INFO* die_info)
{
    if (!atom->is_hssi_tx_pma())
        return;
    std::string location = get_channel_location(atom);
    if (atom->is_placed()) {
        INTERNAL_ASSERT_TEXT(die_info, "ddkn_die_info != 0");
        int channel = 0;
        die_info->get_int_data(atom->get_location_index(), DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel);
        location = fmt::format("CH{} ({})", channel, location);
    }
    append(cells, titles, RDB_TBLE_HDR_TRANSMITTER_CHANNEL_LOCATION, location);
}

void RPT_COLLECTOR_UTIL::get_receiver_channel_location_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (atom->is_hssi_rx_pma())
        append(cells, titles, RDB_TBLE_HDR_RECEIVER_CHANNEL_LOCATION, get_channel_location(atom));
}

void RPT_COLLECTOR_UTIL::get_cmu_location_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    // A channel without a CMU still gets a cell: the empty result has a null node, for which
    // location_of returns an empty text.
    if (is_pma(atom))
        append(cells, titles, RDB_TBLE_HDR_CMU_LOCATION, location_of(follow(atom, {RX_CMU, TX_CMU}).node));
}

void RPT_COLLECTOR_UTIL::get_tx_pin_assignment_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (!atom->is_hssi_tx_pma())
        return;
    std::string pin;
    // The pin name needs a pad atom, a placement and a pad at that location. If one of them is
    // missing, the cell is added empty so that the row keeps its length.
    if (ATOM pad_atom = rpt_get_pma_pad_atom(atom); pad_atom && pad_atom->is_placed()) {
        const DEV_PAD_INFO* pads = DMGR_UTILITY::get_current_device()->get_pad_info();
        if (const DEV_PAD* pad = pads->get_pad_by_global_id(pad_atom->get_location_index()))
            pin = pad->get_string_data(DEV_PAD_STRING_USER_NAME);
    }
    append(cells, titles, RDB_JWB_TX_PIN_ASSIGNMENT, pin);
}

void RPT_COLLECTOR_UTIL::get_effective_data_rate_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                        const RPT_DEVICE_INFO* device_info)
{
    const bool quillon = is_quillon(device_info);
    std::string cell;
    // On Quillon the rate is read from the atom itself, so it must be one that has the parameter.
    // Elsewhere the holder may be empty, and the cell then is too.
    if (const RPT_ATOM holder = quillon ? atom : get_effective_rate_holder(atom)) {
        BIG_TIME rate = read_effective_rate(holder);
        // The stored rate does not include the receiver's local divider: with it enabled, 6000
        // Mbps is shown as 3000. The flag is read for Quillon receivers alone.
        if (quillon && atom->is_hssi_rx_pma() &&
            holder.read(CGA_BOOL_ENABLE_LOCAL_DIVIDER, "is_quillon_local_divider_enabled"))
            rate /= k_local_divider;
        cell = to_rate_text(rate);
    }
    append(cells, titles, "Effective Data Rate", cell);
}

void RPT_COLLECTOR_UTIL::get_base_data_rate_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                   const RPT_DEVICE_INFO* device_info)
{
    const bool quillon = is_quillon(device_info);
    const RPT_ATOM holder = quillon ? atom : follow(atom, {RX_PLL, TX_PLL, PLL});
    // Quillon has one stored rate for both columns. This one shows it undivided, so the two differ
    // just where a receiver's local divider is on.
    const CGA_TIME_DATA_ENUM rate = quillon ? CGA_TIME_EFFECTIVE_DATA_RATE : CGA_TIME_BASE_DATA_RATE;
    append(cells, titles, "Base Data Rate", holder ? to_rate_text(holder.read(rate, "base_data_rate")) : "");
}

void RPT_COLLECTOR_UTIL::get_core_clock_frequency_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                         const RPT_DEVICE_INFO* device_info)
{
    const bool quillon = is_quillon(device_info);
    if (is_pma(atom))
        append(cells, titles, RDB_TBLE_HDR_CORE_CLOCK_FREQ, get_core_clock_text(atom, quillon));
}

void RPT_COLLECTOR_UTIL::get_core_clock_source_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (!is_pma(atom))
        return;
    const RPT_ATOM pcs = follow(atom, {RX_PCS, TX_PCS});
    ATOM source = pcs ? pcs.node->get_source_node(DB_CORE_CLOCK) : nullptr;
    // Looks through a clock buffer so that the cell names the clock behind it, not the buffer.
    // Without a PCS or a connected core clock the cell is empty.
    append(cells, titles, RDB_TBLE_HDR_CORE_CLOCK_SOURCE, source ? name_of(rpt_look_through_clock_buffer(source)) : "");
}

void RPT_COLLECTOR_UTIL::get_refclk_divider_used_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (!atom->is_hssi_rx_pma())
        return;
    const RPT_ATOM pll = RX_PLL.from(atom);
    append(cells, titles, RDB_TBLE_HDR_REFCLK_DIVIDER_USED,
           pll ? rpt_enabled_or_disabled(rpt_uses_refclk_divider(pll.node, DB_CLOCK)) : "");
}

void RPT_COLLECTOR_UTIL::get_output_clock_frequency_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    // The divisor of 1 leaves the PLL's full serial clock; the conversion from data rate to clock
    // is done in the helper.
    if (const RPT_ATOM pll = PLL.from(atom))
        append(cells, titles, RDB_TBLE_HDR_OUTPUT_CLK_FREQUENCY,
               get_divided_clock_text(pll.read(CGA_TIME_BASE_DATA_RATE, "base_data_rate"), 1));
}

void RPT_COLLECTOR_UTIL::get_coreclk_out_frequency_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (atom->is_hssi_clock_divider())
        append(cells, titles, RDB_TBLE_HDR_CORECLK_OUT_FREQUENCY, get_divider_output_text(atom, true));
}

void RPT_COLLECTOR_UTIL::get_refclk_output_frequency_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (atom->is_hssi_clock_divider())
        append(cells, titles, "Reference Clock Output Frequency", get_divider_output_text(atom, false));
}

// "Off" covers a PCS with the run length check disabled. The rest goes to append_parameter: an
// enabled check shows its length, a receiver without a PCS an empty cell, and other atoms nothing.
void RPT_COLLECTOR_UTIL::get_run_length_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    const RPT_ATOM pcs = RX_PCS.from(atom);
    if (pcs && !pcs.read(CGA_BOOL_RUN_LENGTH_ENABLE, "run_length_enable"))
        append(cells, titles, RDB_TBLE_HDR_RUN_LENGTH, "Off");
    else
        append_parameter(atom, cells, titles, RDB_TBLE_HDR_RUN_LENGTH,
                         {{RX_PCS, CGA_UINT_RUN_LENGTH, "run_length_int"}});
}

void RPT_COLLECTOR_UTIL::get_rate_match_fifo_mode_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (!atom->is_hssi_rx_pma())
        return;
    const RPT_ATOM pcs = RX_PCS.from(atom);
    append(cells, titles, RDB_TBLE_HDR_RATE_MATCH_FIFO_MODE,
           pcs ? rpt_enabled_or_disabled(pcs.read(CGA_BOOL_RATE_MATCH_FIFO_MODE, "rmfifomode")) : "");
}

void RPT_COLLECTOR_UTIL::get_word_aligner_mode_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                      const RPT_DEVICE_INFO* device_info)
{
    const bool quillon = is_quillon(device_info);
    std::string cell;
    if (const RPT_ATOM pcs = RX_PCS.from(atom)) {
        const bool state_machine = uses_state_machine(pcs, quillon);
        // Bit slipping matters just when the state machine is not in use, so its flag is neither
        // read nor passed on as true otherwise.
        cell = rpt_get_word_aligner_text(state_machine,
                                         !state_machine && pcs.read(CGA_BOOL_BIT_SLIP_ENABLE, "bit_slip_enable"));
    }
    append(cells, titles, RDB_TBLE_WORD_ALIGNER_MODE, cell);
}

void RPT_COLLECTOR_UTIL::get_align_loss_sync_error_num_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                              const RPT_DEVICE_INFO* device_info)
{
    const bool quillon = is_quillon(device_info);
    // On Quillon each atom gets a cell, left empty if it is no receiver; elsewhere atoms other
    // than receivers are skipped. The two columns that follow add a cell for each atom on all
    // devices.
    if (quillon || atom->is_hssi_rx_pma())
        append(
            cells, titles, RDB_TBLE_HDR_ALIGN_LOSS_SYNC_ERROR_NUM,
            get_sync_count_text(atom, quillon, CGA_UINT_NUM_ALIGN_LOSS_SYNC_ERROR, "bad_pattern_count_for_sync_loss"));
}

void RPT_COLLECTOR_UTIL::get_num_align_cons_good_data_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                             const RPT_DEVICE_INFO* device_info)
{
    append(cells, titles, RDB_TBLE_HDR_NUM_ALIGN_CONS_GOOD_DATA,
           get_sync_count_text(atom, is_quillon(device_info), CGA_UINT_NUM_ALIGN_CONS_GOOD_DATA,
                               "patterns_to_reduce_error_count"));
}

void RPT_COLLECTOR_UTIL::get_num_align_cons_pat_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                       const RPT_DEVICE_INFO* device_info)
{
    append(cells, titles, RDB_TBLE_HDR_NUM_ALIGN_CONS_PAT,
           get_sync_count_text(atom, is_quillon(device_info), CGA_UINT_NUM_ALIGN_CONS_PAT,
                               "number_of_patterns_until_sync"));
}

// The size of the tap and its sign are stored apart and joined into one text here; the pretap
// column below works the same way.
void RPT_COLLECTOR_UTIL::get_preemphasis_tap2_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (const RPT_ATOM pma = TX_PMA.from(atom)) {
        const std::uint32_t tap = pma.read(CGA_UINT_PREEMP_TAP_2, "preemphasis_second_post_tap");
        const bool inverted = pma.read(CGA_BOOL_PREEMP_TAP_2_INV, "preemphasis_second_post_tap_inv");
        append(cells, titles, RDB_TBLE_HDR_PREEMPHASIS_TAP2, rpt_get_tap_text(tap, inverted));
    }
}

void RPT_COLLECTOR_UTIL::get_preemphasis_pretap_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (const RPT_ATOM pma = TX_PMA.from(atom)) {
        const std::uint32_t tap = pma.read(CGA_UINT_PREEMP_PRETAP, "preemphasis_pre_tap");
        const bool inverted = pma.read(CGA_BOOL_PREEMP_PRETAP_INV, "preemphasis_pre_tap_inv");
        append(cells, titles, RDB_TBLE_HDR_PREEMPHASIS_PRETAP, rpt_get_tap_text(tap, inverted));
    }
}

void RPT_COLLECTOR_UTIL::get_equalizer_control_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (const RPT_ATOM pma = RX_PMA.from(atom)) {
        // All five controls are checked before the text is built, so that a missing one is caught
        // under its own name.
        for (std::size_t i = 0; i < RPT_EQUALIZER::k_controls; ++i)
            pma.require(k_equalizer.controls[i], k_equalizer_variables[i]);
        append(cells, titles, RDB_TBLE_HDR_EQUALIZER_CTRL, rpt_get_equalizer_text(k_equalizer, atom));
    }
}

void RPT_COLLECTOR_UTIL::get_quad_bonding_mode_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    if (const RPT_ATOM divider = DIVIDER.from(atom)) {
        const bool local = divider.read(CGA_BOOL_SELECT_LOCAL_REFCLK, "select_local_refclk");
        const bool dynamic = divider.read(CGA_BOOL_ENABLE_DYNAMIC_DIVIDER, "enable_dynamic_divider");
        // Without the local reference clock the block counts as a receiver, whatever the dynamic
        // divider says. With it, the dynamic divider tells a driver from an unbonded block.
        append(cells, titles, "Quad Bonding Mode", !local ? "Receiver" : dynamic ? "Driver" : "None");
    }
}

void RPT_COLLECTOR_UTIL::get_rx_pll_name_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    INTERNAL_ASSERT(atom->is_hssi_pll());
    append(cells, titles, RDB_JWB_RX_PLL_NAME, name_of(atom));
}

void RPT_COLLECTOR_UTIL::get_pfd_feedback_source_column(ATOM atom, TEXTS& cells, TEXTS& titles)
{
    INTERNAL_ASSERT(atom->is_hssi_pll());
    append_parameter(atom, cells, titles, RDB_JWB_TX_PLL_PFD_FEEDBACK_SOURCE,
                     {{PLL, CGA_ENUM_PFD_FB_SELECT, "pfd_fb_select_mode"}});
}

// Looks at each cascade from the side of this PLL. If A feeds B and C, A gets two destinations
// with their paths, four cells in all, while B gets A as its source in two cells.
void RPT_COLLECTOR_UTIL::get_cascaded_pll_columns(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                  const RPT_PLL_CASCADE_MAP* src_to_dest_map)
{
    INTERNAL_ASSERT(atom->is_hssi_pll());
    INTERNAL_ASSERT(src_to_dest_map != 0);
    for (const auto& [source, destinations] : *src_to_dest_map) {
        const bool feeds = source == atom;
        for (ATOM destination : destinations) {
            // A PLL that is not the source of this entry keeps just the pair in which it is the
            // destination.
            if (!feeds && destination != atom)
                continue;
            const bool dedicated = CUT_PLL_UTIL::is_cascaded_through_dedicaded_path(destination, source);
            cells.push_back(name_of(feeds ? destination : source));
            cells.push_back(dedicated ? RDB_DEDICATED : RDB_NON_DEDICATED);
            // Titles are pushed without the duplicate check of append, because a PLL with several
            // cascades needs the same heading repeated, one for each cell.
            titles.push_back(feeds ? RDB_TBLE_HDR_DEST_PLL : RDB_TBLE_HDR_SRC_PLL);
            titles.push_back(feeds ? RDB_TBLE_HDR_DEST_PLL_PATH : RDB_TBLE_HDR_SRC_PLL_PATH);
        }
    }
}

void rpt_fill_pll_cascade_map(const CDB_ATOM_NETLIST& netlist, RPT_PLL_CASCADE_MAP& src_to_dest_map)
{
    std::vector<ATOM> sources;
    for (ATOM atom : netlist.nodes()) {
        // The kind is tested first, so the cascade question is put to PLLs alone. The sources it
        // is asked with are then read in the loop below.
        if (!(atom->is_pll() || atom->is_hssi_pll()) || !CUT_PLL_UTIL::is_pll_cascaded(atom, sources))
            continue;
        for (ATOM source : sources) {
            // A linear search over a vector, which keeps the sources in the order in which they
            // are met; a sorted map would not. Entries already in the map on entry are kept and
            // extended, not cleared.
            auto entry = std::ranges::find(src_to_dest_map, source, &RPT_PLL_CASCADE_MAP::value_type::first);
            if (entry == src_to_dest_map.end())
                entry = src_to_dest_map.insert(entry, {source, {}});
            entry->second.push_back(atom);
        }
    }
}
