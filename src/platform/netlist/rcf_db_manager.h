// The routing constraints that a fit keeps on disk under a base name.
#pragma once

#include "platform/base/file_system.h"

#include <string>

class RCF_DB_MANAGER {
public:
    static std::string get_file_name(const std::string& base_name) { return base_name + ".rcfdb"; }
    static bool exists_pdb(const std::string& base_name) { return FIO_FILE_SYSTEM::exists(get_file_name(base_name)); }
    /// False when there is nothing to copy, or the copy cannot be written.
    static bool copy_pdb(const std::string& from_base_name, const std::string& to_base_name)
    {
        return FIO_FILE_SYSTEM::copy(get_file_name(from_base_name), get_file_name(to_base_name));
    }
    /// True when the database is gone, also when there was none.
    static bool remove_pdb(const std::string& base_name)
    {
        return FIO_FILE_SYSTEM::remove_if_exists(get_file_name(base_name));
    }
};
