/*
 * Checks how an arch group resolves an atom to an index and a block type. Each test places atoms
 * on transceiver blocks of a small device, sets the family and the published indexes in the static
 * state of ASM_MODEL, and resolves through OPEN_JW_GROUP. The stub model's answer differs from the
 * published indexes, and its call count shows whether it was asked. Since that state is shared,
 * the fixture registers model and family before each test, and the tests change the family as they
 * go.
 */
#include "comp/h/asmjw_export.h"
#include "support/assembler/test_assembly.h"

#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

namespace {

// A family model that answers one block for every atom and counts the questions.
struct ONE_BLOCK_MODEL : ASMJW_MODEL_BASE {
    void get_index_and_type(const CDB_ATOM_NODE*, long* index, ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override
    {
        // The override is const, so the counter has to be mutable.
        ++calls;
        *index = answer_index;
        *block_type = answer_type;
    }
    long answer_index = 3;
    ASMDB_ARCH_GROUP_BLOCK_TYPE answer_type = BLOCK_JW_RX_PCS;
    mutable int calls = 0;
};

// Makes is_left_side public and turns the two output parameters of resolve_index into a pair that
// one expectation can compare.
struct OPEN_JW_GROUP : ASMJW_ARCH_GROUP {
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    using ASMJW_ARCH_GROUP::is_left_side;

    std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> resolve(const CDB_ATOM_NODE* atom) const
    {
        // No test expects 7 or BLOCK_DEFAULT, so a resolution that leaves its outputs untouched
        // fails the comparison.
        std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> found{7, BLOCK_DEFAULT};
        resolve_index(atom, &found.first, &found.second);
        return found;
    }
};

class TransceiverArchGroup : public testing::Test {
protected:
    void SetUp() override
    {
        assembly.start();
        ASM_MODEL::register_jw_model(&model);
        ASM_MODEL::register_base_family(DEV_FAMILY_CLXIV);
    }
    // The model is a member of the fixture, so it is unregistered before the fixture is destroyed
    // and its address goes stale.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // An atom of that type placed on the block.
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid)
    {
        CDB_ATOM_NODE* added = design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }

    // An odd width gives the die a middle column, which the test of the two halves needs: 13 / 2 =
    // 6.
    static constexpr int k_odd_width = 13;
    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL, {.nx = k_odd_width}};
    // Refers into `assembly`, which must stay declared first because members are initialised in
    // order of declaration.
    TEST_NETLIST& design = assembly.design;
    ONE_BLOCK_MODEL model;
    // The three side groups share one block type and differ in their group type, so different
    // results for one atom come from the group type.
    const ASMDB_ARCH_GROUP_BASE side_input{{ASMDB_AT_HSSI_CMU_SIDE_INPUT_MUX, BLOCK_HSSI_CMU_SIDE}, {}};
    const ASMDB_ARCH_GROUP_BASE side_fast{{ASMDB_AT_HSSI_CMU_SIDE_FAST_MUX, BLOCK_HSSI_CMU_SIDE}, {}};
    const ASMDB_ARCH_GROUP_BASE side_other{{ASMDB_AT_U2B_ENUM, BLOCK_HSSI_CMU_SIDE}, {}};
    const ASMDB_ARCH_GROUP_BASE pcs{{ASMDB_AT_U2B_ENUM, BLOCK_JW_RX_PCS}, {}};
    const ASMDB_ARCH_GROUP_BASE tx{{ASMDB_AT_U2B_ENUM, BLOCK_JW_TX}, {}};

private:
    int m_atoms = 0;
};

TEST_F(TransceiverArchGroup, AChannelAtomTakesThePublishedIndexOfItsBlock)
{
    const TEST_QUAD quad = assembly.device.add_transceiver_quad(2, 1, 0);
    CDB_ATOM_NODE* transmitter = atom(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, quad.channels[0].tx_pma);
    // The published 5 differs from the model's 3, so the result shows which source was used.
    ASM_MODEL::s_jw_tx_index = 5;
    EXPECT_EQ(OPEN_JW_GROUP(&tx).resolve(transmitter), std::pair(5, BLOCK_JW_TX));
    // The atom is a transmitter but the group is for BLOCK_JW_RX_PCS, so the published index is
    // not taken and the result is -1 with no type.
    EXPECT_EQ(OPEN_JW_GROUP(&pcs).resolve(transmitter), std::pair(-1, BLOCK_NO_TYPE));
    EXPECT_EQ(model.calls, 0);
}

TEST_F(TransceiverArchGroup, TheCacheSparesTheModelForOneBlockTypeInARow)
{
    const TEST_QUAD quad = assembly.device.add_transceiver_quad(2, 1, 0);
    CDB_ATOM_NODE* hard_ip = atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, quad.channels[0].rx_pcs);
    // All three groups are built before the first resolution, because building a group drops the
    // remembered one; creating `second` later would cost another model call.
    const OPEN_JW_GROUP first(&pcs), second(&pcs), other(&tx);
    EXPECT_EQ(first.resolve(hard_ip), std::pair(3, BLOCK_JW_RX_PCS));
    EXPECT_EQ(second.resolve(hard_ip), std::pair(3, BLOCK_JW_RX_PCS));
    EXPECT_EQ(model.calls, 1);
    // Another block type replaces the entry, and its miss is remembered too.
    EXPECT_EQ(other.resolve(hard_ip), std::pair(-1, BLOCK_NO_TYPE));
    EXPECT_EQ(other.resolve(hard_ip), std::pair(-1, BLOCK_NO_TYPE));
    // Four resolutions make two calls: one for BLOCK_JW_RX_PCS and one for BLOCK_JW_TX, whose
    // mismatch with the model's answer gives -1.
    EXPECT_EQ(model.calls, 2);
}

TEST_F(TransceiverArchGroup, TheCmuSideGroupsTakeTheHalfOfTheDie)
{
    // The model names the CMU block, not the side block, so the expected side type and the index 0
    // or 1 cannot be its answer of 3 passed through.
    model.answer_type = BLOCK_JW_CMU;
    // With 13 columns the middle one, 6, is the first of the right half.
    CDB_ATOM_NODE* left = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, assembly.device.add_transceiver_quad(5, 1, 0).cmu);
    CDB_ATOM_NODE* right = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, assembly.device.add_transceiver_quad(6, 1, 1).cmu);
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON, DEV_FAMILY_WJW}) {
        ASM_MODEL::register_base_family(family);
        EXPECT_EQ(OPEN_JW_GROUP(&side_input).resolve(left), std::pair(0, BLOCK_HSSI_CMU_SIDE));
        EXPECT_EQ(OPEN_JW_GROUP(&side_fast).resolve(right), std::pair(1, BLOCK_HSSI_CMU_SIDE));
    }
}

TEST_F(TransceiverArchGroup, AnotherGroupOfTheCmuSideBlockKeepsTheModelsAnswerWhateverTheOrder)
{
    model.answer_type = BLOCK_JW_CMU;
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, assembly.device.add_transceiver_quad(2, 1, 0).cmu);
    EXPECT_EQ(OPEN_JW_GROUP(&side_input).resolve(cmu), std::pair(0, BLOCK_HSSI_CMU_SIDE));
    // The model answers BLOCK_JW_CMU, which is not this group's block type, so the atom stays
    // unresolved. The side groups before and after it give 0 because column 2 lies left of the
    // middle column 6.
    EXPECT_EQ(OPEN_JW_GROUP(&side_other).resolve(cmu), std::pair(-1, BLOCK_NO_TYPE));
    EXPECT_EQ(OPEN_JW_GROUP(&side_fast).resolve(cmu), std::pair(0, BLOCK_HSSI_CMU_SIDE));
}

TEST_F(TransceiverArchGroup, ANewArchGroupForgetsTheLastResolution)
{
    CDB_ATOM_NODE* hard_ip = atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, assembly.device.add_transceiver_quad(2, 1, 0).cmu);
    const OPEN_JW_GROUP group(&pcs);
    group.resolve(hard_ip);
    // The first resolution saw index 3. After this change a remembered result would still show 3,
    // while a fresh question gives 4 and raises the count to 2.
    model.answer_index = 4;
    // A later design in the same process numbers its atoms again: the same id is another atom.
    const OPEN_JW_GROUP next_design(&pcs);
    EXPECT_EQ(next_design.resolve(hard_ip), std::pair(4, BLOCK_JW_RX_PCS));
    EXPECT_EQ(model.calls, 2);
}

TEST_F(TransceiverArchGroup, FamiliesDecideTheReferenceClockDividerAndTheClockBuffer)
{
    const DEV_GLOBAL_ID gid = assembly.device.add_transceiver_quad(2, 1, 0).cmu;
    CDB_ATOM_NODE* divider = atom(CDB_ATOM_OBRELV_HSSI_REFCLK_DIVIDER_ENUM, gid);
    CDB_ATOM_NODE* clock_buffer = atom(CDB_ATOM_CLKCTRL_ENUM, gid);
    ASM_MODEL::register_base_family(DEV_FAMILY_QUILLON);
    EXPECT_EQ(OPEN_JW_GROUP(&pcs).resolve(clock_buffer), std::pair(-1, BLOCK_NO_TYPE));
    // For this family the clock buffer is turned down without asking the model; the next family
    // passes the same atom on to it and gets 3.
    EXPECT_EQ(model.calls, 0);
    EXPECT_ASMJW_ERROR(OPEN_JW_GROUP(&pcs).resolve(divider), "unknown family for HSSI_REFCLK_DIVIDER");
    ASM_MODEL::register_base_family(DEV_FAMILY_GALTOR);
    EXPECT_EQ(OPEN_JW_GROUP(&pcs).resolve(clock_buffer), std::pair(3, BLOCK_JW_RX_PCS));
    ASM_MODEL::register_base_family(DEV_FAMILY_HALVERNV);
    EXPECT_ASMJW_ERROR(OPEN_JW_GROUP(&pcs).resolve(clock_buffer), "unknown family for HSSI_PCLK_BLOCK");
}

TEST_F(TransceiverArchGroup, TheHalvernIiFamilyReadsThePublishedIndexes)
{
    const TEST_QUAD quad = assembly.device.add_transceiver_quad(2, 1, 0);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, quad.cmu);
    CDB_ATOM_NODE* divider = atom(CDB_ATOM_OBRELV_HSSI_REFCLK_DIVIDER_ENUM, quad.cmu);
    ASM_MODEL::register_base_family(DEV_FAMILY_LOWBECK);
    // Both published values differ from the model's 3 and from each other, so neither a model
    // answer nor a swapped index would pass.
    ASM_MODEL::s_jw_cmu_index = 2;
    ASM_MODEL::s_jw_refclk_div_index = 1;
    const ASMDB_ARCH_GROUP_BASE cmu_group{{ASMDB_AT_U2B_ENUM, BLOCK_JW_CMU}, {}};
    const ASMDB_ARCH_GROUP_BASE divider_group{{ASMDB_AT_U2B_ENUM, BLOCK_JW_REFCLK_DIV}, {}};
    EXPECT_EQ(OPEN_JW_GROUP(&cmu_group).resolve(cmu), std::pair(2, BLOCK_JW_CMU));
    EXPECT_EQ(OPEN_JW_GROUP(&divider_group).resolve(divider), std::pair(1, BLOCK_JW_REFCLK_DIV));
    // An index of -1 stops the run for this family instead of coming back as an unresolved atom.
    // The new atom and new group below keep the earlier result of 2 from being reused.
    ASM_MODEL::s_jw_cmu_index = -1;
    EXPECT_ASMJW_ERROR(OPEN_JW_GROUP(&cmu_group).resolve(atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, quad.cmu)),
                       "atom_index != -1");
}

TEST_F(TransceiverArchGroup, UnservedFamiliesStopTheRun)
{
    const DEV_GLOBAL_ID gid = assembly.device.add_transceiver_quad(2, 1, 0).cmu;
    ASM_MODEL::register_base_family(DEV_FAMILY_HALVERNV);
    EXPECT_ASMJW_ERROR(OPEN_JW_GROUP(&pcs).resolve(atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, gid)),
                       "unknown family for HSSI_CMU");
    // Called without a group object: the half of the die depends on the block's id, and an illegal
    // id is refused.
    EXPECT_ASMJW_ERROR(OPEN_JW_GROUP::is_left_side(DEV_ILLEGAL_GLOBAL_ID), "gid != DEV_ILLEGAL_GLOBAL_ID");
}

} // namespace
