/*
 * Collects the atom inputs behind timing edges whose slack ratio is exactly 0. The set sorts them
 * and drops duplicates; without a timing netlist the result is empty.
 */
#include "platform/placement/fmain_tdc_utility.h"

#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"

#include <set>

std::vector<FMAIN_CONNECTION> FMAIN_TDC_UTILITY::get_critical_connections() const
{
    std::set<FMAIN_CONNECTION> connections;
    if (TDB_NETLIST* netlist = tdc_get_accessories()->get_timing_netlist())
        for (const TDB_EDGE& edge : netlist->edges())
            if (edge.get_slack_ratio() == 0)
                connections.insert(m_edge_utility->get_cell_and_port_info(&edge));
    return {connections.begin(), connections.end()};
}
