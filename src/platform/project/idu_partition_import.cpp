// Importing partitions from the archives that their settings name.
#include "platform/project/idu_partition.h"

#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/persist/dbm_info.h"

#include <filesystem>

// The netlist toolkit's reader of an exported partition's exchange files, bound by name: it stores the stage's
// databases of the partition from "<source>.hdbx", "<source>.atm" and "<source>.rcf".
extern "C" bool ztk_db_util_partition_import(const IDU_PARTITION* partition, const char* stage, const char* source);

namespace {

constexpr const char* k_toolkit_library = "db_ztk";
// The stages that an archive may hold, in the order in which they are stored.
constexpr const char* const k_imported_stages[] = {DBM_TYPE_MAP, DBM_TYPE_CMP};
// The folder beside the partition's databases into which its archive is unpacked first.
constexpr const char* k_staging_suffix = ".import";

// "<folder>/<revision>.<stage>" of each stage whose exchange files the unpacked archive holds, found by its atoms,
// whose file names the exporting revision.
std::vector<std::pair<const char*, std::string>> find_exported_stages(const std::string& folder)
{
    std::vector<std::pair<const char*, std::string>> stages;
    const std::string atoms_extension = fio_get_extension_string(FIO_TYPE_ATOMS);
    for (const char* stage : k_imported_stages) {
        const std::string ending = fmt::format(".{}{}", stage, atoms_extension);
        const std::vector<std::string> files = FIO_FILE_SYSTEM::find_files(fmt::format("{}/*{}", folder, ending));
        if (!files.empty())
            stages.emplace_back(stage, files.front().substr(0, files.front().size() - atoms_extension.size()));
    }
    return stages;
}

// Moves the unpacked files into the folder of the partition's databases, replacing those of an earlier import.
bool move_unpacked_files(const std::string& staging, const std::string& destination)
{
    std::error_code error;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(staging + "/*")) {
        std::filesystem::rename(file, std::filesystem::path(destination) / std::filesystem::path(file).filename(),
                                error);
        if (error)
            return false;
    }
    std::filesystem::remove_all(staging, error);
    return !error;
}

// Each stage of which the archive holds exchange files becomes the partition's databases of that stage. An archive of
// database files alone brings them as they are.
bool store_databases(const IDU_PARTITION& partition, const std::string& archive, const std::string& folder)
{
    const std::vector<std::pair<const char*, std::string>> stages = find_exported_stages(folder);
    if (stages.empty())
        return true;
    const auto import_stage = DRL_BIND(k_toolkit_library, ztk_db_util_partition_import);
    for (const auto& [stage, source] : stages) {
        if (!import_stage(&partition, stage, source.c_str())) {
            msg_post_error(fmt::format("Can't read the {} netlist of partition \"{}\" from the archive {}", stage,
                                       partition.get_name(), archive));
            return false;
        }
    }
    return true;
}

} // namespace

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

std::span<const FIO_EXTENSION_TYPE> IDU_PARTITION_IMPORT::get_zxp_content_file_extension_list()
{
    static constexpr FIO_EXTENSION_TYPE k_content_types[] = {
        FIO_TYPE_LOG_DATABASE,       FIO_TYPE_ROUTING_CONSTRAINTS, FIO_TYPE_ATOMS,
        FIO_TYPE_HIERARCHY_EXCHANGE, FIO_TYPE_FLOORPLAN_RESULTS,   FIO_TYPE_PARTITION_EXPORT_INFO,
        FIO_TYPE_PARTITION_INFO,     FIO_TYPE_DEBUG_INSTANCES,     FIO_TYPE_CONNECTION_INFO,
        FIO_TYPE_BOUNDARY_PORTS,     FIO_TYPE_KEYPOINTS,           FIO_TYPE_SYNTHESIS_KEYPOINTS,
        FIO_TYPE_FIT_KEYPOINTS,
    };
    return k_content_types;
}

// The archive's databases replace those of the partition; the partition remembers the archive. The archive is unpacked
// into a folder of its own first, so that one that cannot be read leaves the partition's databases as they were.
bool IDU_PARTITION_IMPORT::import_partition(IDU_PARTITION& partition)
{
    const std::string archive = partition.get_import_file(true);
    if (archive.empty()) {
        msg_post_error(fmt::format("Partition \"{}\" names no archive to import", partition.get_name()));
        return false;
    }
    const std::string destination = std::filesystem::path(partition.get_file_path(true)).parent_path().string();
    const std::string staging = partition.get_file_path(true) + k_staging_suffix;
    std::error_code error;
    std::filesystem::remove_all(staging, error);
    if (!FIO_FILE_SYSTEM::mkdir(destination) || !FIO_FILE_SYSTEM::mkdir(staging)) {
        msg_post_error(
            fmt::format("Can't create the folder {} for partition \"{}\"", destination, partition.get_name()));
        return false;
    }
    const ARC_RESTORE_REQUEST request{
        .m_archive_path = archive, .m_destination_directory = staging, .m_replace_existing = true};
    if (!DRL_BIND("project_archiver", arc_drl_restore)(&request)) {
        std::filesystem::remove_all(staging, error);
        return false;
    }
    if (!store_databases(partition, archive, staging) || !move_unpacked_files(staging, destination)) {
        std::filesystem::remove_all(staging, error);
        return false;
    }
    msg_post_info(
        fmt::format("Partition \"{}\" was imported from {}", partition.get_name(), partition.get_import_file(false)));

    IDU_PARTITION_MANAGER& manager = *partition.get_manager();
    const std::string name = partition.get_name();
    if (!manager.begin_modify()) {
        msg_post_warning(
            fmt::format("Partition \"{}\" was imported, but the settings file cannot record it", partition.get_name()));
        return true;
    }
    manager.get_partition_by_name(name)->set_last_imported_file(partition.get_import_file(false));
    return manager.end_modify();
}
