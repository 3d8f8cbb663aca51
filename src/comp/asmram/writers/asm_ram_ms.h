// The multiplexers of a block's address, data, byte-enable and stall inputs. Which input of the RAM one of them carries
// depends on the width of the RAM.
#pragma once

#include "comp/asmram/writers/asm_ram.h"

enum RAM_EXPLICIT_MODE : int32_t {
    UNUSED,
    X1,
    X2,
    X4,
    X8,
    X16,
    TRUE_DUAL_X1,
    TRUE_DUAL_X2,
    TRUE_DUAL_X4,
    TRUE_DUAL_X8,
    X9,
    X18,
    X32,
    X36,
    X72,
    X144,
    TRUE_DUAL_X9,
    TRUE_DUAL_X16,
    TRUE_DUAL_X18,
    TRUE_DUAL_X32,
    TRUE_DUAL_X36,
    TRUE_DUAL_X72,
    ECC,
};

const char* asm_ram_explicit_mode_name(RAM_EXPLICIT_MODE mode);

// (mode, multiplexer) to (input, line).
using RAM_INPUT_MAP = std::map<std::pair<RAM_EXPLICIT_MODE, uint32_t>, std::pair<RAM_INPUT_PORT_TYPE, uint32_t>>;

// The table of one bank of multiplexers in the base family. A bank that the block cannot have is an internal error.
RAM_INPUT_MAP asm_ram_make_input_map(ASMDB_ARCH_GROUP_TYPE bank, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

class ASM_RAM_MS_INPUT_MAPPER {
public:
    // The width of that side of that port decides the mode.
    ASM_RAM_MS_INPUT_MAPPER(const ASM_RAM_MODEL_BASE* ram_model, PORT_NAME port_name,
                            ASM_RAM_MODEL_SPACE::PORT_TYPE port_type, RAM_INPUT_MAP input_map)
        : m_ram_model(ram_model), m_port_name(port_name), m_port_type(port_type), m_input_map(std::move(input_map))
    {}
    virtual ~ASM_RAM_MS_INPUT_MAPPER() = default;

    // Of a used block.
    virtual RAM_EXPLICIT_MODE get_explicit_mode(uint32_t eab_index) const;
    // What the multiplexer must select; null for nothing.
    const CDB_RE_NODE* look_up_source(uint32_t eab_index, uint32_t physical_index) const;
    // Appends the table to the file.
    void dump_mappings(const std::string& path) const;

protected:
    CDB_RAM_MODE get_ram_mode(uint32_t eab_index) const;
    uint32_t get_width(const CDB_RAM_MODE& mode) const
    {
        return ASM_RAM_MODEL_SPACE::get_port_width(mode, m_port_type);
    }

private:
    const ASM_RAM_MODEL_BASE* m_ram_model;
    PORT_NAME m_port_name;
    ASM_RAM_MODEL_SPACE::PORT_TYPE m_port_type;
    RAM_INPUT_MAP m_input_map;
};

class ASM_RAM_MS_INPUT_MAPPER_DKN : public ASM_RAM_MS_INPUT_MAPPER {
public:
    using ASM_RAM_MS_INPUT_MAPPER::ASM_RAM_MS_INPUT_MAPPER;

    RAM_EXPLICIT_MODE get_explicit_mode(uint32_t eab_index) const override;
};
