// The report of an exported partition's archive: what it holds and what its information file says. The library is
// bound by name as "partition_export_report".
#pragma once

extern "C" {
/// Writes the report into `report_file` unless that is empty or null, and onto the standard output with
/// `to_stdout`. False, with an error for the user, when the archive cannot be read or the report cannot be written.
bool sgn_write_zxp_report(const char* zxp_file, const char* report_file, bool to_stdout);
}
