// The files of a revision's databases that the database expert tests and deletes, one function for each kind of
// segment. Tests and deletions say on the debug channel what they found.
#pragma once

#include <cstdint>
#include <string>

// The database type of the assembler's placement of the logic blocks, which has only a device segment.
inline constexpr const char* k_fit2_asm_labs_type = "asm_labs";

std::string fit2_hdb_file_name(const std::string& revision, const char* type);
std::string fit2_cdb_file_name(const std::string& revision, const char* type);
std::string fit2_bpm_file_name(const std::string& revision, const char* type);
std::string fit2_asm_labs_file_name(const std::string& revision);

bool fit2_hdb_file_exists(const std::string& revision, const char* type);
bool fit2_cdb_file_exists(const std::string& revision, const char* type);
bool fit2_bpm_file_exists(const std::string& revision, const char* type);

// 0 when it cannot be read.
std::int64_t fit2_cdb_file_time(const std::string& revision, const char* type);
std::int64_t fit2_bpm_file_time(const std::string& revision, const char* type);

// Whether the file is gone. One that stays is an error posted, as it would pass for a file of this run.
bool fit2_delete_hdb_file(const std::string& revision, const char* type);
bool fit2_delete_asm_labs_file(const std::string& revision);
