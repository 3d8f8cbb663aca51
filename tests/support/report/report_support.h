// Report panels in a form that tests can compare.
#pragma once

#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

#include <map>
#include <string>
#include <vector>

using TEXT_ROW = std::vector<std::string>;
using TEXT_ROWS = std::vector<TEXT_ROW>;

// Every row of a table or chart, the header included. Anything else, or null, fails the test and gives no rows.
TEXT_ROWS rows_of(const RDB_OBJECT* table);
// The same without the header.
TEXT_ROWS data_rows_of(const RDB_OBJECT* table);
// The cells below that header.
TEXT_ROW column_of(const RDB_OBJECT* table, const std::string& header);
// The first row that starts with `first_cell`, by column header; empty when there is none.
std::map<std::string, std::string> record_of(const RDB_OBJECT* table, const std::string& first_cell);
// The second cell of the first row that starts with `label`; "<no row>" when there is none.
std::string value_of(const RDB_OBJECT* table, const std::string& label);
// The cells after the first of the first row that starts with `label`, as a transposed table shows a setting; empty
// when there is no such row.
TEXT_ROW values_of(const RDB_OBJECT* table, const std::string& label);

// The first object of that name anywhere below the folder, or null.
RDB_OBJECT* find_panel(const RDB_FOLDER_OBJECT* folder, const std::string& name);
// The names of the folder's own objects, in order.
std::vector<std::string> names_in(const RDB_FOLDER_OBJECT* folder);
