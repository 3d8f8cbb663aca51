/*
 * Searches the device data folder and its subfolders for the database file named after the device
 * and remembers its path without the extension; an empty path means that none is loaded.
 */
#include "platform/device/dev_asm_info.h"

#include "platform/base/environment.h"
#include "platform/base/text.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dstr_text.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* k_prefix = "ddb_";
constexpr const char* k_suffix = "_asmm";
constexpr const char* k_extension = ".ddb";

} // namespace

std::string DEV_ASM_INFO::get_database_device_name(const DEV_BASIC_INFO& basic_info)
{
    return gen_tolower(dstr_get_user_string(basic_info.get_device_enum()));
}

bool DEV_ASM_INFO::load_data_from_pdb(const DEV_BASIC_INFO& basic_info)
{
    m_database.clear();
    // A device called "ABC1" gives "ddb_abc1_asmm.ddb".
    const std::string file_name = k_prefix + get_database_device_name(basic_info) + k_suffix + k_extension;
    std::error_code error;
    // With the error_code overloads, a missing folder or a failed step ends the loop and yields
    // false instead of throwing.
    for (fs::recursive_directory_iterator entry(gen_get_device_db_fullpath(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error) && entry->path().filename() == file_name) {
            // stem() drops the extension, leaving ".../ddb_abc1_asmm".
            m_database = (entry->path().parent_path() / entry->path().stem()).string();
            return true;
        }
    }
    return false;
}

const std::string& DEV_ASM_INFO::get_filename_asmm_pdb(const DEV_BASIC_INFO&) const
{
    return m_database;
}
