// One part as the compiler sees it, and the smaller records that belong to it.
#pragma once

#include "platform/device/dev_data.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_cl_field.h"
#include "platform/ids/dev_power_supply.h"

#include <array>
#include <memory>

class DEV_ASM_INFO;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class DEV_MIGRATION_INFO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;
class DLOC_TRANSLATOR;

// The supplies of a part.
class DEV_PART_INFO {
public:
    bool is_initialized() const { return !m_millivolts.empty(); }
    bool is_valid_power_supply_enum(DEV_POWER_SUPPLY_ENUM supply) const { return m_millivolts.contains(supply); }
    // 0 for a supply that the part lacks.
    int get_millivolts(DEV_POWER_SUPPLY_ENUM supply) const;
    void set_millivolts(DEV_POWER_SUPPLY_ENUM supply, int millivolts) { m_millivolts[supply] = millivolts; }

private:
    std::map<DEV_POWER_SUPPLY_ENUM, int> m_millivolts;
};

// The cell library of a structured-ASIC device.
class DEV_CL_INFO {
public:
    struct CELL {
        std::string name;
        int record_type = 0;
        int building_block_count = 1;
        std::map<DEV_CL_FIELD_ENUM, int> fields = {};
    };

    // Null for an unknown cell.
    const char* get_cell_name(int cell_id) const;
    // Both answer 0 for an unknown cell.
    int get_cell_record_type(int cell_id) const;
    int get_building_block_count(int cell_id) const;
    bool get_record_value(int cell_id, DEV_CL_FIELD_ENUM field, int* value) const;

    void add_cell(int cell_id, CELL cell) { m_cells[cell_id] = std::move(cell); }

private:
    const CELL* find(int cell_id) const;
    std::map<int, CELL> m_cells;
};

// The delay table of one timing model. An entry is found by a list of numbers, in which trailing zeros do not count.
class DTM_NODE {
public:
    // In picoseconds; -1 when the table has no such entry.
    int get_delay(std::vector<int> key) const;
    void set_delay(std::vector<int> key, int picoseconds);

private:
    std::map<std::vector<int>, int> m_delays;
};

// Any record but the basic, migration and part information may be null.
class DEV_DEVICE {
public:
    DEV_DEVICE(std::shared_ptr<DEV_BASIC_INFO> basic_info, std::shared_ptr<DEV_DIE_INFO> die_info);
    ~DEV_DEVICE();

    const DEV_BASIC_INFO* get_basic_info() const { return m_basic_info.get(); }
    DEV_BASIC_INFO* get_basic_info() { return m_basic_info.get(); }
    // Not const, because whoever reads a die loads its data first.
    DEV_DIE_INFO* get_die_info() const { return m_die_info.get(); }
    // For a holder of what was read from the die, which must tell when the device has another.
    std::shared_ptr<const DEV_DIE_INFO> share_die_info() const { return m_die_info; }
    const DEV_PAD_INFO* get_pad_info() const { return m_pad_info.get(); }
    DEV_PAD_INFO* get_pad_info() { return m_pad_info.get(); }
    const DEV_PKG_INFO* get_pkg_info() const { return m_pkg_info.get(); }
    DEV_PKG_INFO* get_pkg_info() { return m_pkg_info.get(); }
    const DEV_MIGRATION_INFO* get_migration_info() const { return m_migration_info.get(); }
    DEV_MIGRATION_INFO* get_migration_info() { return m_migration_info.get(); }
    const DEV_PART_INFO* get_part_info() const { return &m_part_info; }
    DEV_PART_INFO* get_part_info() { return &m_part_info; }
    // The folder with the arch groups and constants of the assembler; empty when the device has none.
    const std::string& get_assembler_data_path() const { return m_assembler_data_path; }
    // Where the block-configuration assembler finds the device's block types, once loaded.
    DEV_ASM_INFO* get_asm_info() const { return m_asm_info.get(); }
    const DEV_CL_INFO* get_cl_info() const { return m_cl_info.get(); }
    const DTM_NODE& get_delays(DEV_TIMING_MODEL_ENUM model) const { return m_delays.at(model); }
    DTM_NODE& get_delays(DEV_TIMING_MODEL_ENUM model) { return m_delays.at(model); }
    const DLOC_TRANSLATOR* get_translator() const { return m_translator.get(); }

    // Makes the device a structured-ASIC one, when it is not yet.
    DEV_CL_INFO& describe_cell_library();
    void set_assembler_data_path(std::string path) { m_assembler_data_path = std::move(path); }
    void remove_die_info() { m_die_info.reset(); }
    void remove_pad_and_pkg_info();
    // Keeps as I/O pins only those that all `members` have, and records the members as the migration chain.
    void migrate_to(const std::vector<const DEV_DEVICE*>& members);

private:
    std::shared_ptr<DEV_BASIC_INFO> m_basic_info;
    std::shared_ptr<DEV_DIE_INFO> m_die_info;
    std::unique_ptr<DEV_PAD_INFO> m_pad_info;
    std::unique_ptr<DEV_PKG_INFO> m_pkg_info;
    std::unique_ptr<DEV_MIGRATION_INFO> m_migration_info;
    std::shared_ptr<DEV_CL_INFO> m_cl_info;
    std::unique_ptr<DLOC_TRANSLATOR> m_translator;
    std::unique_ptr<DEV_ASM_INFO> m_asm_info;
    DEV_PART_INFO m_part_info;
    std::string m_assembler_data_path;
    std::array<DTM_NODE, 2> m_delays;
};
