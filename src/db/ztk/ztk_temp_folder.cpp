#include "db/ztk/ztk_temp_folder.h"

#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"

std::string ZTK_TEMP_FOLDER::find_free_name(std::string_view stem)
{
    const std::string base = gen_get_db_dir_path() + std::string(stem);
    std::string name = base;
    for (int counter = 0; FIO_FILE_SYSTEM::exists(name); ++counter)
        name = fmt::format("{}_{}", base, counter);
    return name;
}

bool ZTK_TEMP_FOLDER::write_file_list(const std::vector<std::string>& files, const std::string& list_file)
{
    std::string lines;
    for (const std::string& file : files)
        lines += file + "\n";
    return FIO_FILE_SYSTEM::remove_if_exists(list_file) && fio_write_file(list_file, lines);
}

bool ZTK_TEMP_FOLDER::archive_files(const std::string& list_file, const std::string& archive, bool write_log)
{
    const ARC_ARCHIVE_REQUEST request{
        .m_archive_path = archive, .m_replace_existing = true, .m_file_list_path = list_file, .m_write_log = write_log};
    const bool archived = DRL_BIND("project_archiver", arc_drl_archive)(&request);
    if (archived && write_log)
        FIO_FILE_SYSTEM::remove_if_exists(arc_get_log_path(archive));
    return archived;
}
