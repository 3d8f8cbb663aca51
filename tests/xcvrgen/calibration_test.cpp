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

// Ids that the device gives beyond its own count of calibration or PLL blocks must not reach the tables.
TEST_F(BandgapOfSamples, AnIdBeyondTheBlocksOfItsKindIsRefused)
{
    const struct {
        uint32_t gid;
        const char* text;
    } cases[] = {
        {second.calibration_block, "calibration slot outside the calibration blocks"},
        {second.lc_block, "PLL slot outside the transceiver PLL blocks"},
    };
    for (const auto& c : cases) {
        assembly.device.data(c.gid).set_int_data(DEV_DIE_INFO_INT_ID, 5);
        EXPECT_ASMJW_ERROR(assemble_sample(), c.text);
        assembly.device.data(c.gid).set_int_data(DEV_DIE_INFO_INT_ID, 0);
    }
}

} // namespace

namespace {

// The CLXIV model as far as the feedback writer asks it: the records of the elements, as the test gives them.
struct TEST_CLXIV_MODEL : ASMJW_CLXIV_MODEL {
    explicit TEST_CLXIV_MODEL(const TEST_JW_MODEL& model)
        : ASMJW_CLXIV_MODEL(ASMJW_WITHOUT_DEVICE_MAPS{}), blocks(model)
    {}
    void get_physical_hssi_information(uint32_t gid, ASMJW_ATOM_INFO& info) const override
    {
        if (const auto found = records.find(gid); found != records.end())
            info = found->second;
    }
    void add_fb_mux_to_used(long index) override { used.push_back(static_cast<int32_t>(index)); }
    long get_index(uint32_t gid, BLOCK type) const override { return blocks.get_index(gid, type); }
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index, BLOCK* type) const override
    {
        blocks.get_index_and_type(atom, index, type);
    }

    const TEST_JW_MODEL& blocks;
    std::map<uint32_t, ASMJW_ATOM_INFO> records;
    std::vector<int32_t> used;
};

class FeedbackMigration : public JwWriters {
protected:
    void SetUp() override
    {
        for (const int x : {1, 11})
            feedback.push_back(
                assembly.device.add_block({.element = static_cast<DEV_ELEMENT_ENUM>(809), .x = x, .y = 1}));
        model.gid_maps[block_type(261)] = {{feedback[0], 20}, {feedback[1], 21}};
        assembly.add_group(group_type(2537), block_type(261));
    }
    // A PLL of a migrated quad whose feedback comes from channel `channel` through `hops` line nodes.
    CDB_ATOM_NODE* fed_pll(int channel, int hops)
    {
        const TEST_QUAD& quad = column.quads[0];
        CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HSSI_PLL_ENUM, "pll" + std::to_string(channel));
        TEST_NETLIST::place(pll, quad.cmu_pll);
        clxiv.records[quad.cmu_pll] = {.phys_impl = DEV_PHYS_IMPL_HSSI_CENTRAL, .quad_type = 1};
        CDB_ATOM_NODE* source = assembly.design.add(CDB_ATOM_HSSI_TX_PMA_ENUM, "source" + std::to_string(channel));
        const uint32_t source_gid = quad.channels[static_cast<size_t>(channel)].tx_pma;
        TEST_NETLIST::place(source, source_gid);
        clxiv.records[source_gid] = {.channel = channel};
        std::vector<TEST_HOP> path(static_cast<size_t>(hops), TEST_HOP{static_cast<CDB_RE_TYPE>(548)});
        path.push_back({static_cast<CDB_RE_TYPE>(554)});
        assembly.design.route(assembly.design.connect(assembly.design.out(source, out(5)), pll, in(911)), path);
        return pll;
    }

    std::vector<uint32_t> feedback;
    TEST_CLXIV_MODEL clxiv{model};
};

TEST_F(FeedbackMigration, OneHopFromAnUpperChannelSelectsTheOtherPath)
{
    fed_pll(3, 1);
    assemble(DEV_FAMILY_CLXIV, &clxiv);
    // The PLL lies in the left half, so the left feedback element takes the setting.
    EXPECT_EQ(assembly.settings(group_type(2537)), (std::map<uint32_t, uint32_t>{{20, 1}}));
    EXPECT_EQ(clxiv.used, std::vector<int32_t>{20});
}

TEST_F(FeedbackMigration, TwoHopsFromAnUpperChannelSelectTheFirstPath)
{
    fed_pll(3, 2);
    assemble(DEV_FAMILY_CLXIV, &clxiv);
    EXPECT_EQ(assembly.settings(group_type(2537)), (std::map<uint32_t, uint32_t>{{20, 0}}));
}

} // namespace
