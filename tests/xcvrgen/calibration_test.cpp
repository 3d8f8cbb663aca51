#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr BLOCK k_lc_pll = BLOCK_HSSI_LC_PLL;

using Calibration = JwWriters;

TEST_F(Calibration, AReceiverAboveTheCalibrationBlockIsMarked)
{
    assembly.add_group(group_type(1169), BLOCK_JW_RX);
    // The calibration block lies in row 1.
    for (const int y : {1, 3})
        assembly.device.add_block({.element = DEV_ELEMENT_HSSI_RX, .x = 5, .y = y});
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(assembly.settings(group_type(1169)), (std::map<uint32_t, uint32_t>{{0, 0}, {1, 1}}));
}

TEST_F(Calibration, OnMostPartsTheBandgapAndPllSettingsAreWrittenAtOnce)
{
    assembly.add_group(group_type(2473), BLOCK_JW_CALIBRATION);
    assembly.add_group(group_type(1620), k_lc_pll);
    atom(CDB_ATOM_HSSI_CALIBRATION_BLOCK_ENUM, column.calibration_block, 0, BLOCK_JW_CALIBRATION);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, column.transceiver_pll, 0, k_lc_pll);
    pll->set(i(319), 7);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(assembly.setting(group_type(2473), 0, -1, BLOCK_JW_CALIBRATION), 0u);
    EXPECT_EQ(assembly.setting(group_type(1620), 0, -1, k_lc_pll), 7u);
}

// A second column whose calibration block and LC block are numbered from 0 in their column.
class BandgapOfSamples : public JwWriters {
protected:
    void SetUp() override
    {
        for (const uint32_t gid : {second.calibration_block, second.lc_block})
            assembly.device.data(gid).set_int_data(DEV_DIE_INFO_INT_ID, 0);
        assembly.device.data(second.lc_block).set_int_data(DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, 0);
        for (const uint32_t gid : {column.lc_block, second.lc_block})
            assembly.device.data(gid).set_string_data(DEV_DIE_INFO_STRING_TRANSCEIVER_TYPE_ENUM, "REGULAR_6G");
        model.gid_maps[BLOCK_JW_CALIBRATION] = {{column.calibration_block, 0}, {second.calibration_block, 1}};
        model.gid_maps[k_lc_pll] = {{column.transceiver_pll, 0}, {second.transceiver_pll, 1}};
        assembly.add_group(group_type(2473), BLOCK_JW_CALIBRATION);
        assembly.add_group(group_type(1620), k_lc_pll);
    }
    void assemble_sample()
    {
        assembly.start();
        TEST_WJW_MODEL sample(model, true);
        assemble(DEV_FAMILY_WJW, &sample);
    }

    TEST_TRANSCEIVERS second = assembly.device.add_transceivers(10, 2, 1);
};

TEST_F(BandgapOfSamples, ABlockKeepsItsBandgapOnlyWhenItsOwnAtomIsUsed)
{
    atom(CDB_ATOM_HSSI_CALIBRATION_BLOCK_ENUM, second.calibration_block, 1, BLOCK_JW_CALIBRATION);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, second.transceiver_pll, 1, k_lc_pll);
    pll->set(i(319), 7);
    pll->set(i(314), 10);
    pll->set(static_cast<CGA_TIME_DATA_ENUM>(1), BIG_TIME(600, TIME_UNIT_PS));
    assemble_sample();
    // The first column's block is unused and bypasses its band gap; the second's keeps it. Only the PLL that an atom
    // filled is written, with its own value, since no fast pad uses its calibration block.
    EXPECT_EQ(assembly.settings(group_type(2473)), (std::map<uint32_t, uint32_t>{{0, 1}, {1, 0}}));
    EXPECT_EQ(assembly.settings(group_type(1620)), (std::map<uint32_t, uint32_t>{{1, 7}}));
}

} // namespace
