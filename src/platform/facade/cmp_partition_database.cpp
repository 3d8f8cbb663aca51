#include "platform/facade/cmp_partition_database.h"

#include "platform/base/file_system.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"

namespace {

constexpr const char* k_segment_extensions[] = {".hdb", ".cdb", ".bpm", ".ddb"};

} // namespace

CMP_PARTITION_DATABASE::CMP_PARTITION_DATABASE(std::string_view file_path, std::string_view stage)
    : m_file_path(file_path), m_base_name(fmt::format("{}.{}", file_path, stage))
{}

CMP_PARTITION_DATABASE CMP_PARTITION_DATABASE::of(const IDU_PARTITION& partition, std::string_view stage)
{
    return CMP_PARTITION_DATABASE(partition.get_file_path(true), stage);
}

std::string CMP_PARTITION_DATABASE::get_file(DBM_SEGMENT segment) const
{
    return m_base_name + k_segment_extensions[static_cast<int>(segment)];
}

std::string CMP_PARTITION_DATABASE::get_file(FIO_EXTENSION_TYPE type) const
{
    return m_base_name + fio_get_extension_string(type);
}

bool CMP_PARTITION_DATABASE::exists() const
{
    return FIO_FILE_SYSTEM::exists(get_file(DBM_SEGMENT::NETLIST)) &&
           FIO_FILE_SYSTEM::exists(get_file(DBM_SEGMENT::HIERARCHY));
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> CMP_PARTITION_DATABASE::read_chip() const
{
    const std::string file = get_file(DBM_SEGMENT::NETLIST);
    return FIO_FILE_SYSTEM::exists(file) ? CDB_CHIP_DB_ENTRY::load(file) : nullptr;
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_PARTITION_DATABASE::read_hierarchy() const
{
    const std::string file = get_file(DBM_SEGMENT::HIERARCHY);
    return FIO_FILE_SYSTEM::exists(file) ? HDB_CMP_ACTION_PT_INSTANCE::read_pdb(file) : nullptr;
}

void CMP_PARTITION_DATABASE::write_chip(const CDB_CHIP_DB_ENTRY& chip) const
{
    chip.save(get_file(DBM_SEGMENT::NETLIST));
}

void CMP_PARTITION_DATABASE::write_hierarchy(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const
{
    cap_inst.write_pdb(get_file(DBM_SEGMENT::HIERARCHY));
}

bool CMP_PARTITION_DATABASE::remove() const
{
    return FIO_FILE_SYSTEM::remove_files(m_base_name + ".*");
}

bool CMP_PARTITION_DATABASE::copy_to(std::string_view stage) const
{
    const CMP_PARTITION_DATABASE target(m_file_path, stage);
    target.remove();
    bool all_copied = true;
    // The files of a database are replaced whole, never written in place, so a copy may be the same file.
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(m_base_name + ".*"))
        all_copied &= FIO_FILE_SYSTEM::share(file, target.m_base_name + file.substr(m_base_name.size()));
    return all_copied;
}
