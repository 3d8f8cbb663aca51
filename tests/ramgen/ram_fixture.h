// Memory blocks of one size in any family, and hand-routed atoms in them.
#pragma once

#include "comp/h/asmram_export.h"
#include "comp/h/asmram_model_export.h"
#include "platform/toolbox/cut_ram_util.h"
#include "support/assembler/test_assembly.h"

#define EXPECT_RAM_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMRAM", text)

using enum ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE;
using enum ASM_RAM_MODEL_SPACE::PORT_NAME;
using FLAGS = std::vector<CDB_RAM_FLAG_ENUM>;
using CONSTANTS = std::map<ASMDB_DIRT_TYPE, int32_t>;

struct TEST_RAM_PORT {
    FLAGS flags;
    unsigned mode_width = 0;
    unsigned data_width = 0;
};

// Two blocks, at (1, 1) and (14, 1).
class TEST_RAM : public TEST_ASSEMBLY {
public:
    explicit TEST_RAM(DEV_FAMILY_ENUM family, ASMDB_ARCH_GROUP_BLOCK_TYPE type = BLOCK_MEAB, CONSTANTS constants = {});

    // In block 0, with no terminals.
    CDB_ATOM_NODE* add_atom(unsigned address_width, const TEST_RAM_PORT& a, const TEST_RAM_PORT& b = {});
    // From a new signal, through elements of these types and indexes.
    CDB_ATOM_ITERM* drive(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int bit,
                          const std::vector<std::pair<CDB_RE_TYPE, int>>& hops);
    // Bit i comes over LAB line `first_line` + i.
    void drive_bus(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::vector<int> pins, int first_line);
    // Gives the output a driver, which lies that far from the origin of block 0.
    void read(CDB_ATOM_NODE* atom, int bit, int driver, DB_OUTPUT_PORT_TYPE port = DB_PORT_A_DATA_OUT, int dx = 0,
              int dy = 0);
    // Through a structured-ASIC output buffer, which names the port of the block and the line that it serves.
    void read_cl(CDB_ATOM_NODE* atom, int bit, DB_OUTPUT_PORT_TYPE port, DB_OUTPUT_PORT_TYPE buffer_port, int line);
    // All zeros but for these (word, bit).
    static void set_ones(CDB_ATOM_NODE* atom, const std::vector<std::pair<unsigned, unsigned>>& ones);

    void add(ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1, uint32_t width = 32)
    {
        add_group(type, m_type, index, width);
    }
    const ASM_RAM_MODEL_BASE& assemble();
    // Of block 0.
    std::vector<size_t> ones(ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1);

    std::vector<uint32_t> blocks;

private:
    DEV_GLOBAL_ID add_wire(int index, int dx = 0, int dy = 0);

    ASMDB_ARCH_GROUP_BLOCK_TYPE m_type;
    DEV_ELEMENT_ENUM m_element;
    CDB_RE_TYPE m_driver_type;
    int m_name_count = 0;
};
