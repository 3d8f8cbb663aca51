// Importing partitions from the archives that their settings name.
#include "platform/project/idu_partition.h"

#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"

#include <filesystem>

bool IDU_PARTITION_IMPORT::work(const std::vector<std::string>& partition_names)
{
    INTERNAL_ASSERT(m_cap_inst != nullptr);
    IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
    if (!manager) {
        msg_post_error("No project is open to import partitions into");
        return false;
    }
    for (const std::string& name : partition_names) {
        IDU_PARTITION* partition = manager->get_partition_by_name(name);
        if (!partition) {
            msg_post_error(fmt::format("The project has no partition \"{}\" to import", name));
            return false;
        }
        if (!import_partition(*partition))
            return false;
    }
    return true;
}

const std::vector<std::string>& IDU_PARTITION_IMPORT::get_zxp_content_file_extension_list()
{
    static const std::vector<std::string> s_extensions = {fio_get_extension_string(FIO_TYPE_HIERARCHY_EXCHANGE),
                                                          fio_get_extension_string(FIO_TYPE_ATOMS),
                                                          fio_get_extension_string(FIO_TYPE_ROUTING_CONSTRAINTS)};
    return s_extensions;
}

// The archive's databases replace those of the partition; the partition remembers the archive.
bool IDU_PARTITION_IMPORT::import_partition(IDU_PARTITION& partition)
{
    const std::string archive = partition.get_import_file(true);
    if (archive.empty()) {
        msg_post_error(fmt::format("Partition \"{}\" names no archive to import", partition.get_name()));
        return false;
    }
    const std::string destination = std::filesystem::path(partition.get_file_path(true)).parent_path().string();
    if (!FIO_FILE_SYSTEM::mkdir(destination)) {
        msg_post_error(
            fmt::format("Can't create the folder {} for partition \"{}\"", destination, partition.get_name()));
        return false;
    }
    const ARC_RESTORE_REQUEST request{
        .m_archive_path = archive, .m_destination_directory = destination, .m_replace_existing = true};
    if (!DRL_BIND("project_archiver", arc_drl_restore)(&request))
        return false;

    IDU_PARTITION_MANAGER& manager = const_cast<IDU_PARTITION_MANAGER&>(*partition.get_manager());
    const std::string name = partition.get_name();
    if (!manager.begin_modify()) {
        msg_post_warning(
            fmt::format("Partition \"{}\" was imported, but the settings file cannot record it", partition.get_name()));
        return true;
    }
    manager.get_partition_by_name(name)->set_last_imported_file(partition.get_import_file(false));
    return manager.end_modify();
}
