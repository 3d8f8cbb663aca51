// An outline of the transceivers' reconfiguration: components, their interfaces, and the cells behind each.
#include "comp/rpt/rpt_collector.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"

namespace {

// One cell of a reconfiguration interface, as the fitter logged it.
struct RPT_HSSI_RECONFIG_ELEMENT {
    std::string m_component_id; // a change starts a new component row
    std::string m_component_name;
    std::string m_interface_name; // a change starts a new interface row
    std::string m_interface_type;
    std::string m_cell_type;
    std::string m_cell_name;
};

// The first six strings of the entry, in the order of the fields; those it lacks stay empty.
RPT_HSSI_RECONFIG_ELEMENT make_element(const LOGDB_DATABASE_ENTRY& entry)
{
    RPT_HSSI_RECONFIG_ELEMENT element;
    std::string* const fields[] = {&element.m_component_id,   &element.m_component_name, &element.m_interface_name,
                                   &element.m_interface_type, &element.m_cell_type,      &element.m_cell_name};
    for (std::size_t i = 0; i < std::size(fields) && i < entry.strings.size(); ++i)
        *fields[i] = entry.strings[i];
    return element;
}

std::vector<RPT_HSSI_RECONFIG_ELEMENT> read_elements()
{
    std::vector<RPT_HSSI_RECONFIG_ELEMENT> elements;
    if (!LOGDB_DATABASE::load_database()) {
        rpt_debug_message("Could not open logdb.");
        return elements;
    }
    for (const LOGDB_DATABASE_ENTRY& entry : LOGDB_DATABASE::get_database()->get_entries())
        if (entry.kind == LOGDB_TRANSCEIVER_RECONFIGURATION)
            elements.push_back(make_element(entry));
    return elements;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_hssi_reconfig_table()
{
    const std::vector<RPT_HSSI_RECONFIG_ELEMENT> elements = read_elements();
    rpt_debug_message("number of reconfig location cell elements == %d", static_cast<int>(elements.size()));
    if (elements.empty())
        return nullptr;

    RPT_TABLE table =
        new_table(RDB_HSSI_RECONFIG_TABLE_NAME, {RDB_HSSI_RECONFIG_INTERFACE_COMPONENT,
                                                 RDB_HSSI_RECONFIG_INTERFACE_TYPE, RDB_HSSI_RECONFIG_INTERFACE_NAME});
    std::string current_component, current_interface;
    for (const RPT_HSSI_RECONFIG_ELEMENT& element : elements) {
        const bool new_component = element.m_component_id != current_component;
        if (new_component) {
            current_component = element.m_component_id;
            table->add_row({element.m_component_name, "", ""});
        }
        if (new_component || element.m_interface_name != current_interface) {
            current_interface = element.m_interface_name;
            table->add_row({fmt::format("    -- {} {}", RDB_HSSI_RECONFIG_INTERFACE, element.m_interface_name),
                            element.m_interface_type, ""});
        }
        table->add_row(
            {fmt::format("         -- {}", RDB_HSSI_RECONFIG_CELL), element.m_cell_type, element.m_cell_name});
    }
    return table;
}
