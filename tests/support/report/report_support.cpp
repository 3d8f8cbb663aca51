/*
 * Flattens report tables into rows of strings and looks up cells, columns and panels by text. The
 * table helpers all go through rows_of, so a null or non-table object fails the test there and
 * then yields an empty or placeholder result. The folder helpers walk the object list instead and
 * leave the report unchanged.
 */
#include "support/report/report_support.h"

#include <gtest/gtest.h>

TEXT_ROWS rows_of(const RDB_OBJECT* object)
{
    // The cast gives null for a null object as well as for another kind of object, so one branch
    // handles both; the message tells them apart.
    const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(object);
    if (!table) {
        ADD_FAILURE() << (object ? object->get_name() + " is no table" : "the table is missing");
        return {};
    }
    TEXT_ROWS rows;
    for (const RDB_ROW& row : *table) {
        TEXT_ROW& texts = rows.emplace_back();
        for (const RDB_TABLE_ELEMENT& cell : row)
            texts.push_back(cell.get_string());
    }
    return rows;
}

TEXT_ROWS data_rows_of(const RDB_OBJECT* table)
{
    TEXT_ROWS rows = rows_of(table);
    // Erasing begin() of an empty vector is undefined, and rows_of returns no rows after a
    // failure.
    if (!rows.empty())
        rows.erase(rows.begin());
    return rows;
}

TEXT_ROW column_of(const RDB_OBJECT* table, const std::string& header)
{
    const TEXT_ROWS rows = rows_of(table);
    if (rows.empty())
        return {};
    // When the header is missing, find returns the end, so the index equals the header's size. The
    // expectation then fails without leaving the function.
    const std::size_t column = std::ranges::find(rows[0], header) - rows[0].begin();
    EXPECT_LT(column, rows[0].size()) << "no column " << header;
    TEXT_ROW cells;
    for (std::size_t row = 1; row < rows.size(); ++row)
        cells.push_back(column < rows[row].size() ? rows[row][column] : "<no cell>");
    return cells;
}

std::map<std::string, std::string> record_of(const RDB_OBJECT* table, const std::string& first_cell)
{
    const TEXT_ROWS rows = rows_of(table);
    std::map<std::string, std::string> record;
    // The search stops once the record is filled, so later rows with the same first cell are
    // ignored. Where two headers are equal, emplace keeps the first one's cell.
    for (std::size_t row = 1; row < rows.size() && record.empty(); ++row)
        if (!rows[row].empty() && rows[row][0] == first_cell)
            for (std::size_t column = 0; column < std::min(rows[0].size(), rows[row].size()); ++column)
                record.emplace(rows[0][column], rows[row][column]);
    return record;
}

std::string value_of(const RDB_OBJECT* table, const std::string& label)
{
    // The header row is searched too, and a matching row without a second cell is passed over.
    for (const TEXT_ROW& row : rows_of(table))
        if (row.size() >= 2 && row[0] == label)
            return row[1];
    return "<no row>";
}

TEXT_ROW values_of(const RDB_OBJECT* table, const std::string& label)
{
    for (const TEXT_ROW& row : rows_of(table))
        if (!row.empty() && row[0] == label)
            return TEXT_ROW(row.begin() + 1, row.end());
    return {};
}

RDB_OBJECT* find_panel(const RDB_FOLDER_OBJECT* folder, const std::string& name)
{
    for (const auto& object : folder->get_object_list()) {
        if (object->get_name() == name)
            return object.get();
        const RDB_FOLDER_OBJECT* child = object->dynamic_cast_to_RDB_FOLDER_OBJECT();
        // The search goes depth first: a match inside this child wins over a later sibling of the
        // child.
        if (RDB_OBJECT* found = child ? find_panel(child, name) : nullptr)
            return found;
    }
    return nullptr;
}

std::vector<std::string> names_in(const RDB_FOLDER_OBJECT* folder)
{
    std::vector<std::string> names;
    if (folder)
        for (const auto& object : folder->get_object_list())
            names.push_back(object->get_name());
    return names;
}
