// The panels that other libraries build.
#include "comp/rpt/rpt_collector.h"
#include "db/ztk/ztk_rpt_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_dsp_tables.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>

RPT_TABLE RPT_COLLECTOR::collect_region_summary_panel(bool fractional)
{
    return ZTK_RPT_UTILITY(m_facade).collect_tessel_region_summary_table(fractional);
}

RPT_TABLE RPT_COLLECTOR::collect_partition_summary_panel(bool fractional)
{
    return ZTK_RPT_UTILITY(m_facade).collect_partition_summary_table(fractional);
}

RPT_TABLE RPT_COLLECTOR::collect_entity_utilization_panel(bool fractional)
{
    const CUT_RPT_UTILITY utility(m_facade);
    RPT_TABLE table = nullptr;
    // The two forms decide differently whether to use placed locations: the fractional one asks
    // the collector as a whole, the other looks for at least one placed atom.
    if (fractional) {
        table = utility.collect_entity_utilization_table_fractional(get_best_atom_locations(is_placed()));
    } else {
        // The netlist may be null, which counts as nothing placed; the test must stay in front of
        // the read.
        const bool any_placed =
            m_atom_netlist && std::ranges::any_of(m_atom_netlist->nodes(), &CDB_ATOM_NODE::is_placed);
        table = utility.collect_entity_utilization_table(get_best_atom_locations(any_placed));
    }
    // Puts the prefix before the name that the utility gave, for either form of the table.
    table->set_name(fmt::format("{} {}", RDB_FITTER, table->get_name()));
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_dsp_block_summary_table()
{
    // The netlist is dereferenced here without a test, so it must exist before this panel is asked
    // for.
    return cut_rpt_collect_dsp_block_summary(*get_netlist(), "Fitter");
}

RPT_TABLE RPT_COLLECTOR::collect_dsp_block_detail_table()
{
    return cut_rpt_collect_dsp_block_detail(*get_netlist());
}
