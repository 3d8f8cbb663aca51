// The incremental database: the compiled partitions that a project keeps, under the revision's name in its
// "compiled_partitions" directory, stamped with the version of the software that wrote them.
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/version_info.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"

namespace {

constexpr const char* k_compiled_partitions = "compiled_partitions";

/// The incremental database's directory, not yet given a base name.
FIO_PATH compiled_partitions_directory()
{
    FIO_PATH path(gen_get_incr_db_dir_path_string() + "/");
    path.cd(k_compiled_partitions);
    return path;
}

/// Deletes the revision's databases in the directory: all of them when a newer version wrote them, else all but the
/// files that an imported partition's archive brought along.
bool delete_revision_databases(const std::string& revision, const std::string& directory)
{
    const int stored = DBM_INFO::get_version_index(FIO_PATH(directory, "").base(revision).fullpath());
    if (stored > ver_get_current_version_index_number()) {
        ztk_debug_print("incremental_db from a newer version!");
        return DBM_INFO::delete_revision(revision, directory);
    }
    ztk_debug_print("incremental_db from a older version!");
    std::vector<std::string> imported_endings;
    for (const FIO_EXTENSION_TYPE type : IDU_PARTITION_IMPORT::get_zxp_content_file_extension_list())
        imported_endings.emplace_back(fio_get_extension_string(type));
    return DBM_INFO::delete_revision(revision, directory, imported_endings);
}

} // namespace

bool ztk_db_util_is_valid_incremental_db(const char* revision)
{
    if (cfg_is_on("zic_always_valid_incr_db"))
        return true;
    FIO_PATH path = compiled_partitions_directory();
    path.base(revision);
    const bool valid = DBM_INFO::is_version_consistent(path.fullpath());
    ztk_debug_print("incremental_db is valid: %d", valid ? 1 : 0);
    return valid;
}

// The databases that could not be deleted are not stamped with the running version, which would make them valid
// again, and the answer says that the database was not cleared.
bool ztk_db_util_delete_incremental_db(const char* revision)
{
    bool is_cleared = true;
    FIO_PATH path = compiled_partitions_directory();
    if (FIO_FILE_SYSTEM::exists(path.full_directory())) {
        const std::string directory = path.full_directory();
        if (cfg_is_on("zic_clear_incremental_db", true))
            is_cleared = delete_revision_databases(revision, directory);
        if (is_cleared) {
            ztk_debug_print("incremental_db version info written");
            path.base(revision);
            is_cleared = DBM_INFO::write_db_info(path.fullpath());
        }
    }
    if (cfg_is_on("zic_clear_persona_files", true)) {
        ZTK_PR_UTILITY* ztk_pr_util = ZTK_PR_UTILITY::get_instance();
        INTERNAL_ASSERT(ztk_pr_util);
        ztk_pr_util->remove_incompatible_persona_files();
        ZTK_PR_UTILITY::destroy();
    }
    return is_cleared;
}
