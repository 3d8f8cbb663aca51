/*
 * Decides whether an input is a control input by testing its port type against ranges of enum
 * values, so it depends on the order in which DB_INPUT_PORT_TYPE lists them.
 */
#include "fitter/fitcc/placement/fitcc_flow_orders.h"

#include "platform/netlist/cdb_atom_term.h"

bool fitcc_is_control_input(const CDB_ATOM_ITERM* input)
{
    static constexpr std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE> k_port_ranges[] = {
        {DB_CLOCK, DB_CLOCK_ENABLE},
        {DB_CLOCK0, DB_CLOCK1},
        {DB_CLEAR0, DB_ENABLE3},
        {DB_PORT_A_IN_CLOCK, DB_PORT_A_OUT_ENABLE},
        {DB_PORT_B_IN_CLOCK, DB_PORT_B_OUT_ENABLE},
    };
    const DB_INPUT_PORT_TYPE port = input->get_any_usage_as();
    // Both ends of a range belong to it, so DB_CLOCK0 and DB_CLOCK1 both count.
    return std::ranges::any_of(k_port_ranges,
                               [&](const auto& range) { return range.first <= port && port <= range.second; });
}
