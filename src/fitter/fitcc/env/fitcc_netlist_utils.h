// Checksums and dumps of a whole netlist. A facade stands for its first chip entry.
#pragma once

#include <cstdint>
#include <string>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class FITCC_ENV;

std::uint64_t fitcc_get_atom_netlist_cookie(const CDB_CHIP_DB_ENTRY* chip_entry);
std::uint64_t fitcc_get_atom_netlist_cookie(const CMP_FACADE* facade);

void fitcc_dump_atom_netlist_to_txt_file(const CDB_CHIP_DB_ENTRY* chip_entry, const std::string& path);
void fitcc_dump_atom_netlist_to_txt_file(const CMP_FACADE* facade, const std::string& path);
void fitcc_dump_atom_netlist_to_atm_file(const CMP_FACADE* facade, const std::string& path);
// The same without a debug line.
void fitcc_write_atm_file(const CDB_CHIP_DB_ENTRY* chip_entry, const std::string& path);

enum class FITCC_DUMP_FORMAT {
    NETLIST,          // to the output base name followed by `file`
    ATM_NETLIST,      // likewise
    USER_CONSTRAINTS, // to `file`
    PLACEMENT,        // likewise
};

// A dump that a developer switch turns on. The announcement, if there is one, is a debug line.
struct FITCC_DUMP {
    const char* switch_name;
    FITCC_DUMP_FORMAT format;
    const char* file;
    const char* announcement = nullptr;
};

void fitcc_dump_if_requested(const FITCC_ENV* env, const FITCC_DUMP& dump);
