// What a memory atom knows of its ports and of the logical memory that it is a slice of.
#pragma once

#include "platform/base/ztl_enum.h"
#include "platform/ids/cdb_ram_flag.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <string>

enum DEV_ELEMENT_ENUM : int;

enum CDB_RAM_PORT_ENUM : int { CDB_RAM_PORT_A = 0, CDB_RAM_PORT_B = 1 };

enum CDB_RAM_BLOCK_TYPE_ENUM : int {
    CDB_RAM_BLOCK_TYPE_SMALL = 0,
    CDB_RAM_BLOCK_TYPE_MEDIUM = 1,
    CDB_RAM_BLOCK_TYPE_LARGE = 2,
    CDB_RAM_BLOCK_TYPE_AUTO = 3,
};

/// The device element of a block type other than the automatic one.
DEV_ELEMENT_ENUM cdb_get_ram_element(CDB_RAM_BLOCK_TYPE_ENUM type);

/// What one port reads while the other writes the same address (CGA_ENUM_MIXED_FEED_MODE).
enum CDB_RAM_FEED_THROUGH_MODE_ENUM : int {
    CDB_RAM_FEED_THROUGH_OLD_DATA = 0,
    CDB_RAM_FEED_THROUGH_NEW_DATA = 1,
    CDB_RAM_FEED_THROUGH_DONT_CARE = 2,
    CDB_RAM_FEED_THROUGH_CONSTRAINED_DONT_CARE = 3,
};

using CDB_RAM_MODE = ZTL_ENUM_FLAG<CDB_RAM_FLAG_ENUM, CDB_RAM_FLAG_END>;

/// One data output of a memory atom: a range of addresses of one bit of a logical memory.
struct CDB_RAM_SLICE_INFO {
    HDB_NAME_ID logical_name_id = 0;
    std::uint32_t logical_depth = 0;
    std::uint32_t logical_width = 0;
    std::uint32_t first_address = 0;
    std::uint32_t last_address = 0;
    std::uint32_t bit_number = 0;
    std::string mif_filename; ///< empty when the memory has no initialisation file
    CDB_RAM_PORT_ENUM mif_view = CDB_RAM_PORT_A;

    HDB_INSTANCE_NAME* get_logical_name() const;
    std::string get_logical_name_str() const;
    std::uint32_t get_logical_depth() const { return logical_depth; }
    std::uint32_t get_logical_width() const { return logical_width; }
    std::uint32_t get_first_address() const { return first_address; }
    std::uint32_t get_last_address() const { return last_address; }
    std::uint32_t get_bit_number() const { return bit_number; }
    const std::string& get_mif_filename() const { return mif_filename; }
    /// The port whose words the file lists.
    CDB_RAM_PORT_ENUM get_mif_view() const { return mif_view; }
    bool operator==(const CDB_RAM_SLICE_INFO&) const = default;
};
