// Which connections need which kind of wiring. Placer, router and family fitter must agree on that.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_element.h"

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_term.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DDKN_DIE_INFO;
class DDKN_ROUTE_INFO;

constexpr bool pnr_takes_global_signal(DB_INPUT_PORT_TYPE port)
{
    return port == DB_CLOCK || port == DB_CLOCK0 || port == DB_CLOCK1 || port == DB_CLEAR || port == DB_CLEAR0 ||
           port == DB_CLEAR1;
}
// The kinds of line by which a clock buffer reaches the lines of the clock regions: the global clock lines, and the
// global wires of the buffers that lie in a block of their own.
bool pnr_is_global_line(DEV_ELEMENT_ENUM element);
// Of an input whose port and setting let it take a global signal: whether its atom and its source do.
bool pnr_takes_global_from_source(const CDB_ATOM_ITERM* input);
// A clock or clear that comes from a clock buffer, and so runs on the clock network. The input's own port and setting
// come first, here: they answer for nearly every input, which the placement and the periphery's preparation each ask
// about, without a look at the source, which lies elsewhere in the netlist.
inline bool pnr_is_global(const CDB_ATOM_ITERM* input)
{
    return pnr_takes_global_signal(input->get_port_type()) && input->get_global() != CDB_GLOBAL_TYPE_OFF &&
           pnr_takes_global_from_source(input);
}
// A connection that general routing cannot make: a carry, a product, or one between the parts of an I/O.
bool pnr_is_dedicated(const CDB_ATOM_ITERM* input);
// The second pad of a differential buffer.
bool pnr_is_negative_pad(const CDB_ATOM_NODE* pad);
// The elements through one of which alone the routing reaches the input: the inputs of the select in front of the
// clock input of a site that has one, such as a clock buffer of a cluster. Empty for an input that the lines of its
// block reach.
std::span<const DEV_GLOBAL_ID> pnr_input_selects(const DDKN_ROUTE_INFO& graph, const CDB_ATOM_ITERM* input);
// The cell whose lines reach the site: the first cell of its outermost block, whose lines reach every site of the
// block, also those in its upper rows. A routing element's own cell.
std::pair<int, int> pnr_line_cell_of(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid);
// A pad whose input buffer drives a clock buffer or the reference-clock select of a PLL, which are best reached from a
// dedicated clock pad.
bool pnr_is_clock_pin(const CDB_ATOM_NODE* pad);
// The logic cells of each carry chain, from its start. A chain that branches or loops has no legal placement; it is
// cut here, and the router then reports the connection.
using PNR_CARRY_CHAINS = std::vector<std::vector<const CDB_ATOM_NODE*>>;
// The family fitter's preparation and the engine both ask for the chains of the netlist that they fit, with no edit of
// it between them as a rule: the chains are found once and kept until the next edit of any netlist. The caller may
// keep what it was handed past that edit; it then holds the chains as they were.
std::shared_ptr<const PNR_CARRY_CHAINS> pnr_find_carry_chains(const CDB_ATOM_NETLIST& netlist);

// For messages.
std::string pnr_name_of(const CDB_ATOM_NODE* atom);
