// The way from an LVDS channel to its pin and, through the blocks that make its clock, to its PLL.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

// The mode of a FIFO channel must be known; `failure` is what the run ends with when it is not.
CDB_A_RB_FIFO_MODE_ENUM rpt_get_fifo_mode(
    const CDB_ATOM_NODE* atom,
    const char* failure = "cga_current_interface()->get_enum_data(atom, CGA_ENUM_A_RB_FIFO_MODE, &fifo_mode)");
inline bool rpt_uses_dpa(const CDB_ATOM_NODE* atom)
{
    return atom->get_or(CGA_BOOL_ENABLE_DPA, false);
}

// These answer null when there is no such atom. Of several pins that an output drives, the last counts.
const CDB_ATOM_NODE* rpt_get_driven_pin(const CDB_ATOM_OTERM* oterm);
const CDB_ATOM_NODE* rpt_get_driving_pin(const CDB_ATOM_ITERM* iterm);
const CDB_ATOM_NODE* rpt_get_counter_of_pll_lvds_output(const CDB_ATOM_NODE* atom);
const CDB_ATOM_NODE* rpt_get_fractional_pll_of_counter(const CDB_ATOM_NODE* atom);
const CDB_ATOM_NODE* rpt_get_refclk_select_of_fractional_pll(const CDB_ATOM_NODE* atom);

// The name of the pin that a transmitter drives, or that drives a receiver, through its buffer; "--" for none. The
// port is the serial one of a SERDES, the data one of a FIFO channel, else the plain data one.
std::string rpt_get_lvds_tx_pin_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_lvds_rx_pin_text(const CDB_ATOM_NODE* atom);

// Sets the period of the clock of a channel, or of a clock buffer, when a PLL or a PLL's LVDS output drives it, and
// leaves it for any other source. The text is the rate, as the channel tables show it.
std::string rpt_get_lvds_clock_rate(const CDB_ATOM_NODE* atom, BIG_TIME& time);
// The channel's input for its fast clock; `is_rx` chooses the receiver's one of a SERDES with DPA.
DB_INPUT_PORT_TYPE rpt_get_lvds_fast_clock_input(const CDB_ATOM_NODE* atom, bool is_rx);
std::string rpt_get_lvds_data_rate_text(const CDB_ATOM_NODE* atom, bool is_rx);
std::string rpt_get_lvds_pll_text(const CDB_ATOM_NODE* atom, bool is_rx);
// "--" for null.
std::string rpt_get_lvds_atom_text(const CDB_ATOM_NODE* atom);
