// Walks along a signal, and the texts that describe it. Every walk looks through the wires that the router created.
#pragma once

#include "comp/rpt/rpt_tables.h"
#include "platform/netlist/cdb_types.h"

#include <map>
#include <span>

class RPT_COLLECTOR;

// A signal that a pin brings in has the name and the place of the pad, not of the input buffer.
const CDB_ATOM_NODE* rpt_get_signal_atom(const CDB_ATOM_OTERM* output);
const HDB_INSTANCE_NAME* rpt_get_signal_iname(const CDB_ATOM_OTERM* output);
std::string rpt_get_signal_location_name(const CDB_ATOM_OTERM* output);

// Every input that the signal reaches. Unless `through_wires` is set, which it is when some are reached through
// the router's wires, they are the output's own fan-outs in their order.
std::vector<const CDB_ATOM_ITERM*> rpt_get_fanout_iterms(const CDB_ATOM_OTERM* output, bool* through_wires = nullptr);
// The same for an output of the collector's netlist, the loads of an output of many read from the collector's lists
// and the wires told apart by its kinds of loads.
std::vector<const CDB_ATOM_ITERM*> rpt_get_fanout_iterms(const CDB_ATOM_OTERM* output, const RPT_COLLECTOR& collector,
                                                         bool* through_wires);

enum class RPT_NODE_COUNTING { ALL = 0, ON_DELAYED_CLOCK = 1 };
// The atoms that it reaches.
int rpt_get_fanout_count(const CDB_ATOM_OTERM* output, RPT_NODE_COUNTING counting = RPT_NODE_COUNTING::ALL);
// The same for the inputs that rpt_get_fanout_iterms() found.
int rpt_count_fanout_nodes(std::vector<const CDB_ATOM_ITERM*> inputs, RPT_NODE_COUNTING counting);

bool rpt_is_latch_enable_iterm(const CDB_ATOM_ITERM* input);

// A dual network is shown as the plain one.
std::string rpt_get_global_type_text(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type);
std::string rpt_get_iterm_global_type_text(const CDB_ATOM_ITERM* input);
// The kinds of network by which the output reaches its inputs; RDB_NONE when it uses none.
std::string rpt_get_global_resource_text(const CDB_ATOM_OTERM* output);
// The same for an output's own fan-outs, gathered already: the loads of a clock are hundreds of thousands, each found
// from the one before.
std::string rpt_get_global_resource_text(std::span<const CDB_ATOM_ITERM* const> fanouts);
// The local bus that carries the strobe of a bidirectional DQS pin.
DEV_ELEMENT_ENUM rpt_get_dqs_bus_element(const CDB_ATOM_OTERM* dqs_oterm);

// One of the atoms is a clock select, or a clock buffer that uses one.
bool rpt_netlist_uses_clkselect(std::span<const CDB_ATOM_NODE* const> atoms);
// Names what drives the input, which may be null.
RDB_TABLE_ELEMENT rpt_make_source_cell(const CDB_ATOM_ITERM* input, bool through_wires);
// The source of a clock buffer's enable, and on request those of its four clocks and two select signals.
// For any other atom the cells are RDB_NONE.
RDB_ROW rpt_get_clock_buffer_source_cells(const CDB_ATOM_NODE* atom, bool add_clkselect_srcs);

// Orders outputs by their atom's id and their port.
struct RPT_OUTPUT_ORDER {
    bool operator()(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b) const;
};
// For each signal, its usages in the product terms that control macrocell registers.
using RPT_PTERM_CONTROLS = std::map<const CDB_ATOM_OTERM*, std::vector<std::string>, RPT_OUTPUT_ORDER>;
// Adds the controls of the register behind a macrocell's output.
void collect_pterm_control_signals(const CDB_ATOM_OTERM* aoterm, RPT_PTERM_CONTROLS& controls);
