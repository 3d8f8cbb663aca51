// What setting writers produce during one step of the assembler's visit.
#pragma once

#include "platform/assembler/asmdb_types.h"
#include "platform/assembler/db_bit_address.h"

#include <string>
#include <vector>

// The block instance that a record is meant for.
struct ASMDB_BLOCK_RECORD {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    uint32_t block_index = 0;
    bool is_optional = false; // the instance may be missing from the configured netlist
};

// A bit at an address within its block.
struct ASMDB_BLOCK_SETTING : ASMDB_BLOCK_RECORD {
    uint32_t address = 0;
    uint8_t value = 0;
};

enum ASMDB_BLOCK_SIGNAL_DATA_TYPE : int32_t {
    ASMDB_BLOCK_SIGNAL_CONFIG_DATA = 0,   // the level that an input needs
    ASMDB_BLOCK_SIGNAL_POLARITY_DATA = 1, // whether an input is inverted
};

struct ASMDB_BLOCK_SIGNAL_SETTING : ASMDB_BLOCK_RECORD {
    std::string dest_port_name; // "name" or "name[index]"
    bool value = false;
    ASMDB_BLOCK_SIGNAL_DATA_TYPE signal_data_type = ASMDB_BLOCK_SIGNAL_CONFIG_DATA;
};

enum ASMDB_BLOCK_PARAMETER_DATA_TYPE : int32_t {
    ASMDB_BLOCK_PARAMETER_BITVEC_DATA = 0, // one bit of a bit-vector parameter
    ASMDB_BLOCK_PARAMETER_ENUM_DATA = 1,
};

struct ASMDB_BLOCK_PARAMETER_SETTING : ASMDB_BLOCK_RECORD {
    ASMDB_BLOCK_PARAMETER_DATA_TYPE data_type = ASMDB_BLOCK_PARAMETER_BITVEC_DATA;
    int32_t parameter_id = 0;   // for family atoms
    std::string parameter_name; // for generic atoms
    uint32_t value = 0;
    uint32_t bit_index = 0;
};

// Writers append to the lists and consumers drain them from the back.
struct ASMDB_SETTING_STREAMS {
    std::vector<DB_BIT_SETTING> bit_settings;
    std::vector<ASMDB_BLOCK_SETTING> block_settings;
    std::vector<ASMDB_BLOCK_SIGNAL_SETTING> block_signal_settings;
    std::vector<ASMDB_BLOCK_PARAMETER_SETTING> block_parameter_settings;
};
