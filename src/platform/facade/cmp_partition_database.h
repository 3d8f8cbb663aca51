// The databases that a compile keeps of one design partition, by stage: "<file path>.<stage>.<extension>", where the
// file path of a partition is "<project>/db/compiled_partitions/<revision>.<partition>".
#pragma once

#include "platform/base/file_path.h"
#include "platform/persist/dbm_info.h"

#include <memory>
#include <string>
#include <string_view>

class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;

class CMP_PARTITION_DATABASE {
public:
    // `file_path` is a partition's file path with its directory, `stage` a database type such as DBM_TYPE_CMP.
    CMP_PARTITION_DATABASE(std::string_view file_path, std::string_view stage);
    static CMP_PARTITION_DATABASE of(const IDU_PARTITION& partition, std::string_view stage);

    // "<file path>.<stage>", to which each file adds its extension.
    const std::string& get_base_name() const { return m_base_name; }
    std::string get_file(DBM_SEGMENT segment) const;
    std::string get_file(FIO_EXTENSION_TYPE type) const;

    // Both the chip entry and the hierarchy are stored.
    bool exists() const;
    // Null when the file is not there. A damaged file throws PDB_DATABASE_EXCEPTION, as does a failed write.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_chip() const;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_hierarchy() const;
    void write_chip(const CDB_CHIP_DB_ENTRY& chip) const;
    void write_hierarchy(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const;

    // Every file of the stage; true when none is left.
    bool remove() const;
    // Every file of the stage, as the same files of another stage, which first loses its own. False when one of them
    // cannot be copied.
    bool copy_to(std::string_view stage) const;

private:
    std::string m_file_path;
    std::string m_base_name;
};
