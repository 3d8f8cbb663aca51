// An outline of the transceivers' reconfiguration: components, their interfaces, and the cells behind each.
#include "comp/rpt/rpt_collector.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"

RPT_TABLE RPT_COLLECTOR::collect_hssi_reconfig_table()
{
    enum FIELD { COMPONENT_ID, COMPONENT_NAME, INTERFACE_NAME, INTERFACE_TYPE, CELL_TYPE, CELL_NAME, FIELD_COUNT };
    std::vector<std::vector<std::string>> elements;
    if (!LOGDB_DATABASE::load_database())
        rpt_debug_message("Could not open logdb.");
    else
        for (const LOGDB_DATABASE_ENTRY& entry : LOGDB_DATABASE::get_database()->get_entries())
            if (entry.kind == LOGDB_TRANSCEIVER_RECONFIGURATION)
                elements.emplace_back(entry.strings).resize(FIELD_COUNT);
    rpt_debug_message("number of reconfig location cell elements == %d", static_cast<int>(elements.size()));
    if (elements.empty())
        return nullptr;

    RPT_TABLE table =
        new_table(RDB_HSSI_RECONFIG_TABLE_NAME, {RDB_HSSI_RECONFIG_INTERFACE_COMPONENT,
                                                 RDB_HSSI_RECONFIG_INTERFACE_TYPE, RDB_HSSI_RECONFIG_INTERFACE_NAME});
    std::vector<std::string> previous(FIELD_COUNT);
    for (const std::vector<std::string>& element : elements) {
        const bool new_component = element[COMPONENT_ID] != previous[COMPONENT_ID];
        if (new_component)
            table->add_row({element[COMPONENT_NAME], "", ""});
        if (new_component || element[INTERFACE_NAME] != previous[INTERFACE_NAME])
            table->add_row({fmt::format("    -- {} {}", RDB_HSSI_RECONFIG_INTERFACE, element[INTERFACE_NAME]),
                            element[INTERFACE_TYPE], ""});
        table->add_row({fmt::format("         -- {}", RDB_HSSI_RECONFIG_CELL), element[CELL_TYPE], element[CELL_NAME]});
        previous = element;
    }
    return table;
}
