/*
 * Builds a table by applying a list of column functions to each atom of one kind. Titles and cells
 * are read from the same list in the same order, which keeps them aligned. Records are gathered as
 * rows, and a table with a column for each atom is transposed at the end.
 */
#include "comp/rpt/transceivers/rpt_channel_table.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

// The id is captured by value because the cell function runs long after this constructor returns.
RPT_CHANNEL_COLUMN::RPT_CHANNEL_COLUMN(const char* column_title, RPT_PARAMETER parameter)
    : title(column_title), cell([=](const CDB_ATOM_NODE* atom) { return rpt_get_parameter_text(atom, parameter); })
{}

RPT_TABLE rpt_build_channel_table(const RPT_COLLECTOR& collector, const RPT_TRANSCEIVER_GENERATION& generation,
                                  const RPT_CHANNEL_TABLE& description)
{
    rpt_debug_message("%s", description.entry_message);
    if (!generation.internal_families.contains(collector.get_internal_family()))
        return nullptr;

    std::vector<std::string> header;
    for (const RPT_CHANNEL_COLUMN& column : description.columns)
        header.push_back(column.title);

    RPT_TABLE table;
    for (const CDB_ATOM_NODE* atom : collector.get_atoms_besides_logic()) {
        if (!atom->is_kind(description.kind))
            continue;
        if (collector.get_base_family() != generation.base_family) {
            rpt_debug_message("%s", generation.skip_message);
            continue;
        }
        // Created at the first matching atom, so that a design without one yields null rather than
        // an empty table.
        if (!table)
            table = RPT_COLLECTOR::new_table(description.name, header);
        std::vector<std::string> cells;
        for (const RPT_CHANNEL_COLUMN& column : description.columns)
            cells.push_back(column.cell(atom));
        table->add_row(rpt_make_text_row(cells));
    }
    if (table && description.layout == RPT_CHANNEL_TABLE::COLUMN_PER_ATOM)
        return rpt_transpose_table(*table);
    return table;
}

RPT_CHANNEL_COLUMN rpt_name_column()
{
    // A pointer to a member function serves as a cell, since `std::function` calls it on the atom
    // pointer.
    return {RDB_TBLE_HDR_NAME, &CDB_ATOM_NODE::get_string_hpath};
}

RPT_CHANNEL_COLUMN rpt_location_column(const char* title)
{
    return {title, [](const CDB_ATOM_NODE* atom) { return CUT_RPT_UTILITY::get_atom_location_name(atom); }};
}

RPT_CHANNEL_COLUMN rpt_column_if(const char* title, std::function<bool(const CDB_ATOM_NODE*)> applies,
                                 RPT_PARAMETER parameter, const char* otherwise)
{
    // The captured title and fixed text are bare pointers and must outlive the column, as literals
    // do.
    return {title, [=](const CDB_ATOM_NODE* atom) {
                return applies(atom) ? rpt_get_parameter_text(atom, parameter) : otherwise;
            }};
}

std::function<bool(const CDB_ATOM_NODE*)> rpt_has_flag(CGA_BOOL_DATA_ENUM flag)
{
    return [=](const CDB_ATOM_NODE* atom) { return atom->get_or(flag, false); };
}
