// What the block-configuration assembler needs of a device: the database of its block types.
#pragma once

#include <string>

class DEV_BASIC_INFO;

// The database of a device is the file "ddb_<device>_asmm.ddb", anywhere below the device data; <device> is the
// device's name in lower case.
class DEV_ASM_INFO {
public:
    // Finds the database of the device; false, forgetting an earlier one, when there is none.
    bool load_data_from_pdb(const DEV_BASIC_INFO& basic_info);
    bool is_data_loaded() const { return !m_database.empty(); }
    // The database without its extension, as the assembler's type registry takes it. Empty until a load has found it.
    const std::string& get_filename_asmm_pdb(const DEV_BASIC_INFO& basic_info) const;

    // The name that the database file gives the device.
    static std::string get_database_device_name(const DEV_BASIC_INFO& basic_info);

private:
    std::string m_database;
};
