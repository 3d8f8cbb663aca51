#pragma once

#include <span>
#include <string>

class RDB_FOLDER_OBJECT;
class RDB_OBJECT;

/// One panel as aligned UTF-8 text, without its name. A folder gives no text.
std::string rdb_format_panel(const RDB_OBJECT& panel);

/// The title, a table of contents and then every panel, numbered by its place in the tree of folders.
std::string rdb_format_report(const std::string& title, std::span<const RDB_OBJECT* const> objects);
std::string rdb_format_report(const std::string& title, const RDB_FOLDER_OBJECT& folder);
