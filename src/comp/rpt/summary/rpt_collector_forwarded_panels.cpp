// The panels that other libraries build.
#include "comp/rpt/rpt_collector.h"
#include "db/ztk/ztk_rpt_utility.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_dsp_tables.h"
#include "platform/toolbox/cut_rpt_utility.h"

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
    RPT_TABLE table = fractional ? utility.collect_entity_utilization_table_fractional(is_placed())
                                 : utility.collect_entity_utilization_table();
    table->set_name(fmt::format("{} {}", RDB_FITTER, table->get_name()));
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_dsp_block_summary_table()
{
    return cut_rpt_collect_dsp_block_summary(*get_netlist(), "Fitter");
}

RPT_TABLE RPT_COLLECTOR::collect_dsp_block_detail_table()
{
    return cut_rpt_collect_dsp_block_detail(*get_netlist());
}
