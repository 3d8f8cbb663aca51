// The tables of LVDS transmitters, receivers, and receivers with dynamic phase alignment (DPA).
#include "comp/rpt/lvds/rpt_lvds.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXTS = std::vector<std::string>;

// Three cell functions pass this text as the format string itself, so it must not contain a
// percent sign; make_header passes its complaint through "%s" instead.
constexpr char k_no_lvds_display[] = "This report doesn't support LVDS display for this device yet.";

// `daskin` and `other` tell which of the two layouts the family has. The Daskin one has more columns.
TEXTS make_header(bool daskin, bool other, TEXTS daskin_middle, TEXTS other_middle, const char* complaint)
{
    // With neither layout the header has no cells at all, not even the name column. Below, daskin
    // is tested first, so it wins if both flags are set.
    if (!daskin && !other) {
        rpt_debug_message("%s", complaint);
        return {};
    }
    TEXTS header = daskin ? std::move(daskin_middle) : std::move(other_middle);
    // The same two columns open each table and the same three close it, so a row needs five cells
    // more than its header's middle part. For the two middle columns of the transmitters that is 2
    // + 2 + 3 = 7 cells.
    header.insert(header.begin(), {RDB_NAME, RDB_LVDS_CLOCK0});
    header.insert(header.end(), {RDB_LVDS_POSITIVE_PIN, RDB_LVDS_DATA_RATE, RDB_LVDS_PLL});
    return header;
}

std::string get_lvds_input_source_text(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    INTERNAL_ASSERT(atom != 0);
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port);
    // A driven input is named by the path of its source. The order of the tests after that
    // matters: the tie to VCC is asked only of a connected input, and a connected one that is
    // neither driven nor at VCC is shown as GND.
    if (cdb_is_driven(input))
        return input->get_source()->get_string_hpath();
    return !cdb_is_connected(input) ? RDB_NONE : input->is_vcc() ? RDB_VCC : RDB_GND;
}

// The columns of a channel's inputs, and their ports in the two layouts; the second has no port for some.
enum PORT_CODE { CLOCK0, ENABLE0, ENABLE1, DPA_CORE_CLOCK, DPA_BIT_SLIP, DPA_RESET, DPA_DPLL_RESET };
struct CODED_PORT {
    DB_INPUT_PORT_TYPE daskin;
    std::optional<DB_INPUT_PORT_TYPE> other;
};
// Indexed by PORT_CODE, so the entries must keep the order of that enum. DPA_BIT_SLIP has the
// value 4, for example, and must find DB_BIT_SLIP at index 4; a new code needs its entry at the
// matching place.
constexpr CODED_PORT k_coded_ports[] = {
    {DB_CLOCK0, DB_CLOCK0},        {DB_LVDS_ENABLE0, DB_LVDS_ENABLE0}, {DB_LVDS_ENABLE1, std::nullopt},
    {DB_CORE_CLOCK, std::nullopt}, {DB_BIT_SLIP, DB_BIT_SLIP},         {DB_SRESET, DB_SRESET},
    {DB_ARESET, std::nullopt},
};

// Maps a column code to a port through the family's layout, then names what feeds that port. Each
// path returns exactly one text, even if it is empty, so the number of cells in a row does not
// depend on how the channel is connected.
std::string get_lvds_port_source_text(const RPT_DEVICE_INFO& info, PORT_CODE code, ATOM atom)
{
    std::optional<DB_INPUT_PORT_TYPE> port;
    if (info.enable_display_lvds_port_type_reporting()) {
        port = k_coded_ports[code].daskin;
    } else if (info.enable_display_lvds_reporting()) {
        port = k_coded_ports[code].other;
    } else {
        rpt_debug_message(k_no_lvds_display);
        return "";
    }
    // Reached in the second layout for ENABLE1, DPA_CORE_CLOCK and DPA_DPLL_RESET, which have no
    // port there.
    if (!port) {
        rpt_debug_message("Illegal port input port.");
        return RDB_NONE;
    }
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(*port);
    if (!cdb_is_connected(input))
        return RDB_NONE;
    if (input->get_source())
        return input->get_source()->get_string_hpath();
    // A connected input with neither a source nor a tie gets an error text in its cell, so the
    // rest of the table is still written.
    return !input->is_vcc_or_gnd() ? "* ERROR *  No source" : input->is_vcc() ? RDB_VCC : RDB_GND;
}

std::string get_lvds_data_width_text(const RPT_DEVICE_INFO& info, ATOM atom)
{
    // The Daskin layout accepts only its own receiver and transmitter types here and shows "0" for
    // others. The second layout makes no check of the type. In both, a channel without the width
    // attribute reads as 0.
    if (info.enable_display_lvds_port_type_reporting()) {
        const CDB_ATOM_TYPE type = atom->get_atom_type();
        if (type != CDB_ATOM_DKN_LVDS_RX_ENUM && type != CDB_ATOM_DKN_LVDS_TX_ENUM) {
            rpt_debug_message("Unknown type for LVDS");
            return "0";
        }
    } else if (!info.enable_display_lvds_reporting()) {
        rpt_debug_message(k_no_lvds_display);
        return "";
    }
    return std::to_string(atom->get_or(CGA_UINT_DATA_WIDTH, 0));
}

// The sources of the inputs, then the data width.
TEXTS get_channel_cells(const RPT_DEVICE_INFO& info, ATOM atom, std::initializer_list<PORT_CODE> codes)
{
    TEXTS cells;
    // The codes become cells in the order given, so callers must list them in the order of the
    // header's columns, with the data width following them.
    for (const PORT_CODE code : codes)
        cells.push_back(get_lvds_port_source_text(info, code, atom));
    cells.push_back(get_lvds_data_width_text(info, atom));
    return cells;
}

std::string get_fifo_width_text(ATOM atom)
{
    const auto width = atom->get(CGA_UINT_IR_FIFO_USERDES_A_RB_DATA_WIDTH);
    // The width is dereferenced below, so a FIFO channel must carry this attribute; unlike a plain
    // channel's width, it has no default.
    INTERNAL_ASSERT_TEXT(
        width, "cga_current_interface()->get_uint_data(atom, CGA_UINT_IR_FIFO_USERDES_A_RB_DATA_WIDTH, &data_width)");
    return std::to_string(*width);
}

// `clocked` is the atom of the channel that has the fast clock.
TEXTS make_row(ATOM channel, TEXTS cells, std::string pin, ATOM clocked, bool is_rx)
{
    // Adds the cells common to the three tables around those of the caller: the name in front,
    // then pin, data rate and PLL behind. The rate and the PLL are read from `clocked`, which for
    // a FIFO channel may be another atom than the one named in the row.
    cells.insert(cells.begin(), CUT_RPT_UTILITY::get_atom_name(channel));
    cells.insert(cells.end(),
                 {std::move(pin), rpt_get_lvds_data_rate_text(clocked, is_rx), rpt_get_lvds_pll_text(clocked, is_rx)});
    return cells;
}

// The ports that a FIFO channel has on its SERDES, or without one on the FIFO.
struct PORTS {
    // Both ports are read from the same atom, so the pair must belong to the kind of atom passed
    // as `clocked`.
    DB_INPUT_PORT_TYPE clock, enable;
};
constexpr PORTS k_fifo_ports = {DB_IR_FIFO_LVDS_CLOCK, DB_FIFO_ENABLE};

TEXTS make_fifo_row(ATOM fifo, ATOM clocked, PORTS ports, std::string pin, bool is_rx)
{
    // Clock and enable come from `clocked`, but the width comes from the FIFO that the row is
    // named after, even when a SERDES supplies the clock.
    return make_row(fifo,
                    {get_lvds_input_source_text(clocked, ports.clock),
                     get_lvds_input_source_text(clocked, ports.enable), get_fifo_width_text(fifo)},
                    std::move(pin), clocked, is_rx);
}

// The row functions answer no cells for an atom that is not for their table.
TEXTS get_tx_row(const RPT_DEVICE_INFO& info, ATOM atom)
{
    // Plain transmitters are settled first. After that only a FIFO in serializer mode can still
    // give a row.
    if (atom->is_lvds_tx())
        return make_row(atom, get_channel_cells(info, atom, {CLOCK0, ENABLE0}), rpt_get_lvds_tx_pin_text(atom), atom,
                        false);
    if (!atom->is_ir_fifo_userdes() || rpt_get_fifo_mode(atom) != CDB_A_RB_FIFO_MODE_SERIALIZER_MODE)
        return {};
    const std::optional<bool> is_output_clock = atom->get(CGA_BOOL_IR_FIFO_USERDES_A_RB_TX_OUTCLK);
    // Must hold before the value is read: a serializer FIFO without this attribute can't be told
    // apart as a data channel or a clock output.
    INTERNAL_ASSERT_TEXT(is_output_clock, "cga_current_interface()->get_bool_data(atom, "
                                          "CGA_BOOL_IR_FIFO_USERDES_A_RB_TX_OUTCLK, &fifo_is_used_as_outclk)");
    // A FIFO that drives out a clock is not a data channel and gets no row.
    if (*is_output_clock)
        return {};
    // Looks downstream from the FIFO's data output. If a SERDES with DPA takes the data, clock,
    // enable and pin are read from it; otherwise the FIFO itself supplies all three.
    ATOM serdes = CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(atom, DB_FIFO_DATA_OUT, DB_SERDES_TX_DATA);
    if (serdes && serdes->is_serdes_dpa())
        return make_fifo_row(atom, serdes, {DB_SERDES_TX_CLOCK, DB_SERDES_TX_ENABLE}, rpt_get_lvds_tx_pin_text(serdes),
                             false);
    return make_fifo_row(atom, atom, k_fifo_ports, rpt_get_lvds_tx_pin_text(atom), false);
}

// Without a source FIFO the channel's cells are all RDB_NONE but its width.
TEXTS make_fifo_receiver_row(ATOM atom, ATOM fifo, ATOM serdes)
{
    // These seven cells must match the count that make_row gives for a paired channel: name,
    // clock, enable, width, pin, data rate and PLL.
    if (!fifo)
        return {CUT_RPT_UTILITY::get_atom_name(atom),
                RDB_NONE,
                RDB_NONE,
                get_fifo_width_text(atom),
                RDB_NONE,
                RDB_NONE,
                RDB_NONE};
    // Without a SERDES the source FIFO is the atom next to the pin, so clock, enable and pin are
    // read from it and not from the channel's own atom.
    if (!serdes)
        return make_fifo_row(atom, fifo, k_fifo_ports, rpt_get_lvds_rx_pin_text(fifo), true);
    return make_fifo_row(atom, serdes, {DB_SERDES_RX_CLOCK, DB_SERDES_RX_ENABLE}, rpt_get_lvds_rx_pin_text(serdes),
                         true);
}

TEXTS make_fifo_dpa_row(ATOM atom, ATOM fifo, ATOM serdes)
{
    // A SERDES is found only by way of the source FIFO, so when this holds for the atoms from
    // get_fifo_rx_row, `fifo` is not null either. The bit slip is read from that FIFO, while clock
    // and reset come from the SERDES.
    INTERNAL_ASSERT_TEXT(serdes, "Missing SERDES DPA block atom!");
    return make_row(atom,
                    {get_lvds_input_source_text(serdes, DB_SERDES_RX_CLOCK),
                     get_lvds_input_source_text(fifo, DB_FIFO_BIT_SLIP),
                     get_lvds_input_source_text(serdes, DB_SERDES_DPA_RESET), get_fifo_width_text(atom)},
                    rpt_get_lvds_rx_pin_text(serdes), serdes, true);
}

// The channel is paired with the FIFO that feeds it and the SERDES that feeds that; it uses DPA when its SERDES does.
TEXTS get_fifo_rx_row(ATOM atom, bool with_dpa)
{
    ATOM fifo = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, DB_FIFO_CHAIN_IN, DB_FIFO_CHAIN_OUT);
    // An atom of another kind on the chain input counts as no source FIFO, which also leaves the
    // channel without a SERDES.
    if (fifo && !fifo->is_ir_fifo_userdes())
        fifo = nullptr;
    ATOM serdes =
        fifo ? CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(fifo, DB_FIFO_DATA_IN, DB_SERDES_RX_DATA) : nullptr;
    if (serdes && !serdes->is_serdes_dpa())
        serdes = nullptr;
    // A channel without a SERDES counts as not using DPA. The two receiver tables call this with
    // opposite values of with_dpa, so a channel passes this test for exactly one of them.
    if ((serdes && rpt_uses_dpa(serdes)) != with_dpa)
        return {};
    return with_dpa ? make_fifo_dpa_row(atom, fifo, serdes) : make_fifo_receiver_row(atom, fifo, serdes);
}

std::string rpt_get_lvds_dpa_fifo_mode_text(ATOM atom, DEV_FAMILY_ENUM internal_family)
{
    if (internal_family != DEV_FAMILY_HALVERNJW) {
        rpt_debug_message(k_no_lvds_display);
        return "";
    }
    if (atom->get_atom_type() != CDB_ATOM_DKN_LVDS_RX_ENUM) {
        rpt_debug_message("Unknown type for LVDS");
        return "Bypass";
    }
    // A receiver without the attribute is shown as bypassing the FIFO.
    return atom->get_or(CGA_BOOL_LVDS_FIFO_ENABLED, false) ? "Enable" : "Bypass";
}

TEXTS get_rx_row(const RPT_COLLECTOR& collector, ATOM atom, bool with_dpa)
{
    // Deserializer FIFOs are handled apart, as their DPA use is decided by the SERDES upstream and
    // not by the atom itself.
    if (atom->is_ir_fifo_userdes() && rpt_get_fifo_mode(atom) == CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE)
        return get_fifo_rx_row(atom, with_dpa);
    const CDB_ATOM_TYPE type = atom->get_atom_type();
    // For these two types a connected DPA core clock is enough to count as DPA. If rpt_uses_dpa()
    // is false but that clock is connected, the test below gives true, so the receiver goes to the
    // DPA table and is left out of the plain one.
    const bool has_dpa_clock = (type == CDB_ATOM_LWB_LVDS_RX_ENUM || type == CDB_ATOM_MERROW_LVDS_RX_ENUM) &&
                               cdb_is_connected(atom->get_input_term_by_type(DB_DPA_CORE_CLOCK));
    if (!atom->is_lvds_rx() || (rpt_uses_dpa(atom) || has_dpa_clock) != with_dpa)
        return {};

    const RPT_DEVICE_INFO& info = collector.get_device_info();
    TEXTS cells;
    // The sources and the width must fill the columns of make_header after the name. With DPA, a
    // Daskin receiver gives five sources, the width and the FIFO mode, which match the clock
    // column and six middle ones; the other types give three sources and the width, for the clock
    // and three middle columns.
    if (type != CDB_ATOM_DKN_LVDS_RX_ENUM) {
        cells = with_dpa ? get_channel_cells(info, atom, {CLOCK0, DPA_BIT_SLIP, DPA_RESET})
                         : get_channel_cells(info, atom, {CLOCK0, ENABLE0});
    } else if (with_dpa) {
        cells = get_channel_cells(info, atom, {CLOCK0, DPA_CORE_CLOCK, DPA_BIT_SLIP, DPA_RESET, DPA_DPLL_RESET});
        cells.push_back(rpt_get_lvds_dpa_fifo_mode_text(atom, collector.get_internal_family()));
    } else {
        cells = get_channel_cells(info, atom, {CLOCK0, ENABLE0, ENABLE1});
    }
    // The last argument picks between two clocks only for an atom whose is_serdes_dpa() holds;
    // other atoms read the same clock input with either value.
    return make_row(atom, std::move(cells), rpt_get_lvds_rx_pin_text(atom), atom, false);
}

// Runs the row function over the atoms and keeps the rows that have cells. An empty row is a
// usable mark for "not in this table" because a real one holds at least the channel's name.
RPT_TABLE collect_channels(std::span<const CDB_ATOM_NODE* const> atoms, const char* name, auto get_header, auto get_row)
{
    RPT_TABLE table;
    for (ATOM atom : atoms) {
        INTERNAL_ASSERT(atom != NULL);
        const TEXTS row = get_row(atom);
        if (row.empty())
            continue;
        // The table is created with the first row, so a design without such channels returns an
        // empty RPT_TABLE. The header is also built just once, and its complaint about an
        // unsupported family can't repeat for each atom.
        if (!table) {
            table = rdb_create_table(name);
            table->add_string_row(get_header());
        }
        table->add_string_row(row);
    }
    return table;
}

} // namespace

// Both layouts show the same columns for transmitters, so one middle part is passed for both.
RPT_TABLE RPT_COLLECTOR::collect_lvds_tx_table()
{
    const auto get_lvds_tx_header = [&] {
        const TEXTS middle = {RDB_LVDS_ENABLE0, RDB_LVDS_DATA_WIDTH};
        return make_header(m_device_info->enable_display_lvds_port_type_reporting(),
                           m_device_info->enable_display_lvds_reporting(), middle, middle, k_no_lvds_display);
    };
    return collect_channels(get_atoms_besides_logic(), RDB_LVDS_TX_TABLE_NAME, get_lvds_tx_header,
                            [&](ATOM atom) { return get_tx_row(*m_device_info, atom); });
}

// Takes the receivers that don't use DPA. Only the Daskin layout has a second enable column, in
// step with the ENABLE1 cell that get_rx_row adds for its receivers.
RPT_TABLE RPT_COLLECTOR::collect_lvds_rx_table()
{
    const auto get_lvds_rx_header = [&] {
        return make_header(m_device_info->enable_display_lvds_port_type_reporting(),
                           m_device_info->enable_display_lvds_reporting(),
                           {RDB_LVDS_ENABLE0, RDB_LVDS_ENABLE1, RDB_LVDS_DATA_WIDTH},
                           {RDB_LVDS_ENABLE0, RDB_LVDS_DATA_WIDTH}, k_no_lvds_display);
    };
    return collect_channels(get_atoms_besides_logic(), RDB_LVDS_RX_TABLE_NAME, get_lvds_rx_header,
                            [&](ATOM atom) { return get_rx_row(*this, atom, false); });
}

// Takes the receivers that the plain table leaves out. The header depends on the DPA flags of the
// device, while the cells from get_channel_cells depend on the plain LVDS flags.
RPT_TABLE RPT_COLLECTOR::collect_lvds_rx_dpa_table()
{
    const auto get_lvds_rx_dpa_header = [&] {
        return make_header(m_device_info->enable_display_dpa_lvds_port_type_reporting(),
                           m_device_info->enable_display_dpa_lvds_reporting(),
                           {RDB_LVDS_DPA_CORECLK, RDB_LVDS_DPA_BITSLIP, RDB_LVDS_DPA_RST, RDB_LVDS_DPA_DPLL_RST,
                            RDB_LVDS_DATA_WIDTH, RDB_LVDS_DPA_FIFO_MODE},
                           {RDB_LVDS_DPA_BITSLIP, RDB_LVDS_DPA_RST, RDB_LVDS_DATA_WIDTH},
                           "This report doesn't support DPA-LVDS display for this device yet.");
    };
    return collect_channels(get_atoms_besides_logic(), RDB_LVDS_RX_DPA_TABLE_NAME, get_lvds_rx_dpa_header,
                            [&](ATOM atom) { return get_rx_row(*this, atom, true); });
}
