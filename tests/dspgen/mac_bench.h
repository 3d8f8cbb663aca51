// Two DSP blocks of a family, one above the other, with multipliers placed and routed by hand in the lower one.
#pragma once

#include "comp/asmmac/asmmac_single_model.h"
#include "support/assembler/test_assembly.h"

#define EXPECT_MAC_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMMAC", text)

class MAC_BENCH : public TEST_ASSEMBLY {
public:
    using ATOM = CDB_ATOM_NODE*;
    // By the index of the arch group.
    using VALUES = std::map<int, uint32_t>;
    static constexpr int X = 4, Y = 2;

    explicit MAC_BENCH(DEV_FAMILY_ENUM family);

    // Atoms are visited in the order in which they are added. A multiplier's signs and operands start tied low.
    ATOM add_mult(int row, int position = 0, int width = 18);
    ATOM add_out(int index, CUT_MAC_MODE_ENUM mode);
    // The multipliers go to the product inputs in order.
    void join(const std::vector<ATOM>& mults, ATOM out);

    // A new signal that arrives so many rows above the block's y. Answers the routing element.
    CDB_RE_NODE* drive(ATOM atom, DB_INPUT_PORT_TYPE port, int bit, int row_offset, int line = 0,
                       CDB_RE_TYPE type = CDB_RE_DKN_LAB_LINE_ENUM);
    // Ties bit 0 of clock, enable and clear to their inactive levels, and registers the result with them.
    void register_result(ATOM atom);
    void drive_output_buffer(ATOM atom, DB_OUTPUT_PORT_TYPE port, int bit, int row, int line);
    // Bits 0 up to the count of operand A.
    void chain(ATOM from, ATOM to, int bits = 18);

    // Groups with the indexes 0 up to the count, or one without an index.
    void add_groups(const std::vector<ASMDB_ARCH_GROUP_TYPE>& types, int count = 0,
                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_MAC);
    void assemble();
    VALUES values(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance = 0);
    const ASM_SINGLE_MAC_MODEL& block() const { return m_model->get_single_mac_model(0); }

private:
    DEV_GLOBAL_ID add_place(DEV_ELEMENT_ENUM element, int x, int y, int position);
    DEV_GLOBAL_ID add_output_place(int block_y, int index);
    void add_constants_of_family();

    const MAC_FAMILY& m_family;
    int m_rows;
    int m_names = 0;
    std::vector<DEV_GLOBAL_ID> m_output_places;
    std::multimap<ASMDB_ARCH_GROUP_TYPE, int> m_indexes;
    const ASM_MAC_MODEL* m_model = nullptr;
};
