// Files that a developer's switch asks for, such as dumps of a netlist or of the timing data.
#pragma once

#include <string>
#include <string_view>

// Writes the whole file as fio_write_file does. A dump that cannot be written is an error, which fails the run as for
// any other output: a developer must not take a stale dump, or none, for the one asked for.
bool gen_write_developer_file(const std::string& path, std::string_view contents);

// The same for a dump that grows over a run or over runs: the contents go after what the file holds.
bool gen_append_developer_file(const std::string& path, std::string_view contents);
