/*
 * Works out which line of a RAM block a control input or a data bit belongs on. Controls are found
 * by port type in a fixed table. A data output takes the pin recorded for the data input of the
 * same bit or, failing that, one computed from the port's width, and that line may then move to
 * the other half of the bus. The functions share no state and answer PNR_NONE where no line fits.
 */
#include "host/place_route/pnr_ram_pins.h"

#include "host/place_route/pnr_problem.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_ram_info.h"

#include <algorithm>

namespace {

constexpr DB_INPUT_PORT_TYPE k_port_of_control_line[] = {DB_CLOCK0,
                                                         DB_CLOCK1,
                                                         DB_ENABLE0,
                                                         DB_ENABLE1,
                                                         DB_ENABLE2,
                                                         DB_ENABLE3,
                                                         DB_CLEAR0,
                                                         DB_CLEAR1,
                                                         DB_PORT_A_READ_ENABLE,
                                                         DB_PORT_A_WRITE_ENABLE,
                                                         DB_PORT_B_READ_ENABLE,
                                                         DB_PORT_B_WRITE_ENABLE};

// The data lines come in groups of eight and a parity line, or of four and an extra line.
constexpr int k_wide_group = 9;
constexpr int k_narrow_group = 5;

constexpr CDB_RAM_FLAG_ENUM k_widths_with_parity[] = {CDB_RAM_BY9,  CDB_RAM_BY18, CDB_RAM_BY36, CDB_RAM_BY5,
                                                      CDB_RAM_BY10, CDB_RAM_BY20, CDB_RAM_BY40};

int group_of(int line_count)
{
    // Nine is tried first: 72 lines form groups of nine, 40 lines groups of five.
    return line_count % k_wide_group == 0 ? k_wide_group : k_narrow_group;
}

} // namespace

int pnr_ram_control_line(const CDB_ATOM_ITERM* input)
{
    const auto line = std::ranges::find(k_port_of_control_line, input->get_port_type());
    return line == std::end(k_port_of_control_line) ? PNR_NONE : static_cast<int>(line - k_port_of_control_line);
}

int pnr_ram_data_pin(int bit, const CDB_RAM_MODE& mode, int line_count)
{
    const bool uses_parity =
        std::ranges::any_of(k_widths_with_parity, [&](CDB_RAM_FLAG_ENUM width) { return mode.test(width); });
    // Without a parity width the last line of each group is passed over: among 40 lines, bit 4
    // goes to 4 + 4 / 4 = 5.
    const int line = uses_parity ? bit : bit + bit / (group_of(line_count) - 1);
    return line < line_count ? line : PNR_NONE;
}

int pnr_ram_data_line(const CDB_ATOM_OTERM* output, int line_count)
{
    const CDB_ATOM_NODE* ram = output->get_my_node();
    const bool is_port_b = output->is_used_as(DB_PORT_B_DATA_OUT);
    const CDB_RAM_MODE mode_a = ram->get_or(CGA_FLAG_PORT_A_MODE, {});
    const CDB_RAM_MODE mode = is_port_b ? ram->get_or(CGA_FLAG_PORT_B_MODE, {}) : mode_a;
    const bool is_simple_dual =
        mode_a.test(CDB_RAM_DUAL_PORT) || mode_a.test(CDB_RAM_SINGLE_PORT_IMPLEMENTED_IN_SIMPLE_DUAL_PORT);

    // A simple dual-port RAM reads what port A writes.
    const bool reads_port_b_inputs = is_port_b && !is_simple_dual;
    const std::vector<int>* pins =
        ram->parameters().find(reads_port_b_inputs ? CGA_INT_VEC_PORT_B_DATA_IN_PINS : CGA_INT_VEC_PORT_A_DATA_IN_PINS);
    const int bit = output->get_literal_index();
    // A recorded pin outranks the computed one; a missing list, a bit past its end or a negative
    // entry falls back to the mode.
    const int line =
        pins && bit < std::ssize(*pins) && (*pins)[bit] >= 0 ? (*pins)[bit] : pnr_ram_data_pin(bit, mode, line_count);
    // A recorded pin has not been held against the block's line count until here.
    if (line == PNR_NONE || line >= line_count)
        return PNR_NONE;

    // The block reads through the other half of its bus when it works as a simple dual-port RAM, and gives port B
    // of a true dual-port RAM the upper half.
    const bool swaps_halves = is_simple_dual ? group_of(line_count) == k_wide_group : is_port_b;
    return swaps_halves ? (line + line_count / 2) % line_count : line;
}
