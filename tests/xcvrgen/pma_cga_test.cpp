/*
 * Checks the settings written for PMA, CMU, calibration and clock blocks from the parameters,
 * connections and routing of their atoms. Tests on PmaWriters add arch groups and atoms, call
 * `reassemble` for one or more families and compare the setting at the block index; an absent
 * setting reads as an empty optional. Some results hang on the family model passed in, or on
 * switches set through `cfg_set_value`, which the tests put back before they end. CutoffOfFamily44
 * has an assembly of its own, fills the device table itself and runs the arch group search
 * directly.
 */
#include "jw_test_model.h"

#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_rx_pma_atom = CDB_ATOM_HSSI_RX_PMA_ENUM;
constexpr auto k_tx_pma_atom = CDB_ATOM_HSSI_TX_PMA_ENUM;

class PmaWriters : public JwWriters {
protected:
    // Each run writes a fresh image, so that one test can assemble the same design again with other values.
    void reassemble(DEV_FAMILY_ENUM family, ASMJW_MODEL_BASE* family_model = nullptr)
    {
        assembly.finish();
        assemble(family, family_model);
    }
};

TEST_F(PmaWriters, ChannelWidthSaysWhetherTheSymbolsAreOfTenBits)
{
    struct CASE {
        uint32_t width;
        int mode_8b10b;
        std::optional<uint32_t> written;
        const char* error;
    };
    // 20 divides by 10 only, 16 by 8 only, 40 by both and 12 by neither. With the 8B/10B mode on,
    // 40 is still written as ten-bit symbols but 20 is refused. Rows with an error have no setting
    // to compare.
    const CASE cases[] = {
        {20, 0, 1, nullptr},
        {16, 0, 0, nullptr},
        {40, 1, 1, nullptr},
        {20, 1, {}, "Invalid RX channel_width when 8B10B is used"},
        {12, 0, {}, "((data_width % 8) == 0) || ((data_width % 10) == 0)"},
    };
    assembly.add_group(group_type(1149), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1139), BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* rx = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    for (const CASE& c : cases) {
        rx->set(CGA_UINT_DATA_WIDTH, c.width);
        rx->set(e(53), c.mode_8b10b);
        if (c.error) {
            EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), c.error);
            continue;
        }
        reassemble(DEV_FAMILY_CLXIV);
        EXPECT_EQ(setting(1149, 0), c.written) << c.width;
    }
    // The transmitter reads its own 8B/10B mode and says so in its error.
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 1, BLOCK_JW_TX_PMA);
    // The last row left the receiver at width 12, which would fail by itself. 16 with the mode
    // still off is legal, so the error can only be the transmitter's.
    rx->set(CGA_UINT_DATA_WIDTH, 16u);
    tx->set(CGA_UINT_DATA_WIDTH, 20u);
    tx->set(e(48), 1);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "Invalid TX channel_width when 8B10B is used");
}

TEST_F(PmaWriters, CmuCountersAreWrittenOneBelowTheirValue)
{
    struct CASE {
        DEV_FAMILY_ENUM family;
        uint32_t read;
        uint32_t written;
    };
    // 9999 stands for 1 outside family 6.
    const CASE cases[] = {
        {DEV_FAMILY_CLXIV, 9999, 0}, {DEV_FAMILY_WJW, 9999, 0},  {DEV_FAMILY_LOWBECK, 9999, 9998},
        {DEV_FAMILY_LOWBECK, 5, 4},  {DEV_FAMILY_QUILLON, 5, 4},
    };
    // Family 6 takes the CMU's index from the driver.
    assembly.add_block(BLOCK_JW_CMU, {column.quads[0].cmu});
    assembly.add_group(group_type(1088), BLOCK_JW_CMU);
    assembly.add_group(group_type(1089), BLOCK_JW_CMU);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu, 0, BLOCK_JW_CMU);
    assembly.start();
    TEST_WJW_MODEL production(model, false);
    for (const CASE& c : cases) {
        cmu->set(u(73), c.read);
        cmu->set(u(72), 2u);
        reassemble(c.family, c.family == DEV_FAMILY_WJW ? static_cast<ASMJW_MODEL_BASE*>(&production) : nullptr);
        EXPECT_EQ(setting(1088, 0), c.written) << c.family << " " << c.read;
        EXPECT_EQ(setting(1089, 0), 1u);
    }
    // A counter of 0 would wrap to all ones.
    cmu->set(u(72), 0u);
    // The other counter still holds the legal 5 of the last row, so this 0 is what is refused.
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "Illegal HSSI atom state");
}

TEST_F(PmaWriters, TheClockDividerReadsTheParameterOfItsFamily)
{
    // Quad 0 is listed second, in step with the block index 1 given to both atoms below.
    assembly.add_block(BLOCK_JW_CMU, {column.quads[1].cmu, column.quads[0].cmu});
    assembly.add_block(BLOCK_JW_CMU_CLK_DIV, {column.quads[1].cmu_divider, column.quads[0].cmu_divider});
    assembly.add_group(group_type(1079), BLOCK_JW_CMU);
    assembly.add_group(group_type(1079), BLOCK_JW_CMU_CLK_DIV);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu, 1, BLOCK_JW_CMU);
    CDB_ATOM_NODE* divider =
        atom(CDB_ATOM_HSSI_CMU_CLOCK_DIVIDER_ENUM, column.quads[0].cmu_divider, 1, BLOCK_JW_CMU_CLK_DIV);
    // Opposite values in the two parameters make the written number show which one was read: the
    // CMU gives 1 in both families, the divider 0 in LOWBECK and 1 in GALTOR.
    for (CDB_ATOM_NODE* central : {cmu, divider}) {
        central->set(b(279), true);
        central->set(b(156), false);
    }
    for (const auto& [family, from_divider] : {std::pair{DEV_FAMILY_LOWBECK, 0u}, std::pair{DEV_FAMILY_GALTOR, 1u}}) {
        reassemble(family);
        EXPECT_EQ(assembly.setting(group_type(1079), 1, -1, BLOCK_JW_CMU), 1u);
        EXPECT_EQ(assembly.setting(group_type(1079), 1, -1, BLOCK_JW_CMU_CLK_DIV), from_divider);
    }
}

TEST_F(PmaWriters, EngineeringSamplesCalibrateTheirTransmittersWithFixedValues)
{
    assembly.add_group(group_type(1264), BLOCK_JW_CALIBRATION);
    assembly.add_group(group_type(1267), BLOCK_JW_CALIBRATION);
    CDB_ATOM_NODE* calibration =
        atom(CDB_ATOM_HSSI_CALIBRATION_BLOCK_ENUM, column.calibration_block, 0, BLOCK_JW_CALIBRATION);
    // The atom's own values, 0 and 2, differ from the fixed 1 and 6, so the result tells whether
    // the override took effect. That happens for the sample alone, and only while the skip switch
    // is off.
    calibration->set(b(83), false);
    calibration->set(i(117), 2);
    assembly.start();
    TEST_WJW_MODEL sample(model, true), production(model, false);
    struct CASE {
        ASMJW_MODEL_BASE* family_model;
        bool skip_override;
        uint32_t enable, value;
    };
    const CASE cases[] = {{&sample, false, 1, 6}, {&sample, true, 0, 2}, {&production, false, 0, 2}};
    for (const CASE& c : cases) {
        cfg_set_value("hssi_skip_tx_cal_static_override", c.skip_override ? "on" : "off");
        reassemble(DEV_FAMILY_WJW, c.family_model);
        EXPECT_EQ(setting(1264, 0), c.enable);
        EXPECT_EQ(setting(1267, 0), c.value);
    }
    cfg_set_value("hssi_skip_tx_cal_static_override", "off");
}

TEST_F(PmaWriters, GatedBooleansLeaveTheirSettingAlone)
{
    for (const int type : {1182, 1191, 1878})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* rx = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* looped = atom(k_rx_pma_atom, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[1].tx_pma, 0, BLOCK_JW_TX_PMA);
    // Both receivers start with 223 off, which makes type 1191 write 1 and type 1182 write
    // nothing. Turning 223 on for `rx` later swaps the two.
    for (CDB_ATOM_NODE* receiver : {rx, looped}) {
        receiver->set(b(223), false);
        receiver->set(b(224), true);
        receiver->set(b(197), true);
    }
    // Type 1878 needs both fan-out on the receiver's port 429 and parameter 219 on in the
    // transmitter it leads to. `rx` lacks the first throughout, `looped` lacks the second until
    // the next run.
    assembly.design.connect(assembly.design.out(looped, out(429)), tx, in(5));
    tx->set(b(219), false);
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1182, 0), std::nullopt);
    EXPECT_EQ(setting(1191, 0), 1u);
    EXPECT_EQ(setting(1878, 0), std::nullopt); // no fan-out on port 429
    EXPECT_EQ(setting(1878, 1), std::nullopt); // the transmitter does not allow it

    tx->set(b(219), true);
    rx->set(b(223), true);
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1182, 0), 1u);
    EXPECT_EQ(setting(1191, 0), std::nullopt);
    EXPECT_EQ(setting(1878, 1), 1u);
}

TEST_F(PmaWriters, LoopbackFlagsNeedTheirInputs)
{
    assembly.add_group(group_type(1888), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1880), BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* rx = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    rx->set(b(205), true);
    tx->set(b(219), false);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV),
                       "SERIAL LOOPBACK ENABLE signal must be connected if ALLOW SERIAL LOOPBACK flag is on");
    // A constant is enough to satisfy the receiver's enable input, unlike the transmitter's input
    // further down.
    assembly.design.tie(true, rx, in(488));
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1888, 0), 1u);
    EXPECT_EQ(setting(1880, 0), 0u);

    // A reverse loopback input tied to a constant does not count as driven.
    tx->set(b(219), true);
    assembly.design.tie(true, tx, in(508));
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV),
                       "::cdb_is_connected(revserlpbk_iterm) && !revserlpbk_iterm->is_vcc_or_gnd()");
}

TEST_F(PmaWriters, TheReferenceClockVoltageComesFromTheSwitch)
{
    assembly.add_block(BLOCK_JW_REFCLK_DIV, {column.quads[0].cmu});
    assembly.add_group(group_type(1194), BLOCK_JW_REFCLK_DIV);
    atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, column.quads[0].cmu, 0, BLOCK_JW_REFCLK_DIV);
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* value;
        std::optional<uint32_t> written; // the families without a voltage write -1, the database's "no setting"
    };
    // In CLXIV the value 0 gives 4 and the value 2 gives 0. GALTOR gets the same 0 and writes
    // nothing, so the switch has no say there.
    const CASE cases[] = {
        {DEV_FAMILY_CLXIV, nullptr, 5}, {DEV_FAMILY_CLXIV, "0", 4},        {DEV_FAMILY_CLXIV, "2", 0},
        {DEV_FAMILY_GALTOR, "0", {}},   {DEV_FAMILY_LOWBECK, nullptr, {}},
    };
    for (const CASE& c : cases) {
        cfg_set_value("hssi_set_refclk_vcm", c.value ? c.value : "");
        reassemble(c.family);
        EXPECT_EQ(setting(1194, 0), c.written) << c.family << " " << (c.value ? c.value : "default");
    }
    cfg_set_value("hssi_set_refclk_vcm", "3");
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV),
                       "illegal value used for \"hssi_set_refclk_vcm\" ini.  Legal values are limited to 0-2.");
    cfg_set_value("hssi_set_refclk_vcm", "");
}

TEST_F(PmaWriters, TransmitterParametersFollowTheArchGroupsIndex)
{
    assembly.add_group(group_type(1176), BLOCK_JW_TX_PMA, 3);
    assembly.add_group(group_type(1178), BLOCK_JW_TX_PMA, -1);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    tx->set(u(290), 7u);
    tx->set(u(112), 9u);
    // Neither group reads this one at its index. Its 1 differs from 7 and 9, so a mixed-up
    // parameter would show.
    tx->set(u(287), 1u);
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(assembly.setting(group_type(1176), 0, 3), 7u);
    EXPECT_EQ(assembly.setting(group_type(1178), 0, -1), 9u);
}

TEST_F(PmaWriters, AnIndexBeyondTheListIsAnError)
{
    // Index 3 is accepted for type 1176 in the test above, 4 is not.
    assembly.add_group(group_type(1176), BLOCK_JW_TX_PMA, 4);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    tx->set(u(287), 1u); // what type 1178 reads at index 4
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "Unknown arch index encountered");
}

TEST_F(PmaWriters, ReceiverPmaBlocksReadTheirOwnEqualiserParameters)
{
    assembly.add_group(group_type(1160), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1160), BLOCK_JW_RX);
    CDB_ATOM_NODE* pma = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* channel = atom(k_rx_pma_atom, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX);
    // Both atoms are of the same kind and carry the same two values, so the block type alone
    // decides: the PMA block reads 221 and gives 2, the other reads 86 and gives 1.
    for (CDB_ATOM_NODE* rx : {pma, channel}) {
        rx->set(u(86), 1u);
        rx->set(u(221), 2u);
    }
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(assembly.setting(group_type(1160), 0, -1, BLOCK_JW_RX_PMA), 2u);
    EXPECT_EQ(assembly.setting(group_type(1160), 1, -1, BLOCK_JW_RX), 1u);
}

TEST_F(PmaWriters, EngineeringSamplesHaveNoEyeWidthMonitor)
{
    assembly.add_group(group_type(1929), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* rx = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    // Zero is tolerated on a sample: it writes nothing and raises no error. The same sample fails
    // once the value is 3, which a production part writes as it is.
    rx->set(u(307), 0u);
    assembly.start();
    TEST_WJW_MODEL sample(model, true), production(model, false);
    reassemble(DEV_FAMILY_WJW, &sample);
    EXPECT_EQ(setting(1929, 0), std::nullopt);
    rx->set(u(307), 3u);
    reassemble(DEV_FAMILY_WJW, &production);
    EXPECT_EQ(setting(1929, 0), 3u);
    EXPECT_INTERNAL_ERROR(reassemble(DEV_FAMILY_WJW, &sample), "ASMJW", "The eye width monitor is not supported");
}

TEST_F(PmaWriters, AClockOutputCountsWhenItReachesAnIqLine)
{
    constexpr BLOCK k_tx_clock_divider = block_type(240);
    assembly.add_group(group_type(1072), k_tx_clock_divider);
    CDB_ATOM_NODE* idle =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider, 0, k_tx_clock_divider);
    CDB_ATOM_NODE* elsewhere =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[1].divider, 1, k_tx_clock_divider);
    CDB_ATOM_NODE* reaching =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[2].divider, 2, k_tx_clock_divider);
    // The output exists but has no fan-out, which counts as not reaching: the setting is 0, not
    // absent.
    assembly.design.out(idle, out(385));
    CDB_ATOM_NODE* sink = assembly.design.add(k_tx_pma_atom, "sink");
    // The two routes differ in the element type: 475 leaves the setting at 0, 476 makes it 1. One
    // sink serves both because they enter it at different inputs.
    assembly.design.route(assembly.design.connect(assembly.design.out(elsewhere, out(385)), sink, in(5)),
                          {{static_cast<CDB_RE_TYPE>(475)}});
    assembly.design.route(assembly.design.connect(assembly.design.out(reaching, out(385)), sink, in(6)),
                          {{static_cast<CDB_RE_TYPE>(476)}});
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1072, 0), 0u);
    EXPECT_EQ(setting(1072, 1), 0u);
    EXPECT_EQ(setting(1072, 2), 1u);
}

} // namespace

namespace {

// A receiver PMA of a family-44 device, whose equaliser cut-off the device's table sets.
class CutoffOfFamily44 : public testing::Test {
protected:
    // `settings` registers the address of the `model` member, which dies with the fixture. Without
    // this reset the registration would be left pointing to a destroyed object.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // An empty threshold leaves the CUTOFF_FREQ entry out rather than writing a zero, and the GAIN
    // entry keeps the table from being empty. Only the receivers of channels 0 and 1 are
    // registered, which limits what `receiver` may be given.
    void describe(std::optional<int32_t> threshold)
    {
        std::vector<ASMDB_DIRT> entries;
        entries.push_back(named_entry("GAIN", 7));
        if (threshold)
            entries.push_back(named_entry("CUTOFF_FREQ", *threshold));
        assembly.database.add_arch_group({group_type(2524), BLOCK_JW_RX_PMA, -1, 32, 1},
                                         list_of(std::move(entries), ASMDB_DIRT_ARCH_GROUP_DATA));
        assembly.add_block(BLOCK_JW_RX_PMA, {column.quads[0].channels[0].rx_pma, column.quads[0].channels[1].rx_pma});
    }
    // The channel serves as name, place and block index at once, so two receivers of one channel
    // would collide. The cut-off is in MHz, the unit in which the table's plain number is
    // compared.
    CDB_ATOM_NODE* receiver(size_t channel, int64_t cutoff)
    {
        CDB_ATOM_NODE* rx = assembly.design.add(CDB_ATOM_HSSI_RX_PMA_ENUM, "rx" + std::to_string(channel));
        TEST_NETLIST::place(rx, column.quads[0].channels[channel].rx_pma);
        model.blocks[rx] = {static_cast<long>(channel), BLOCK_JW_RX_PMA};
        rx->set(static_cast<CGA_TIME_DATA_ENUM>(0), BIG_TIME(cutoff, TIME_UNIT_MHZ));
        rx->set(u(311), 9u);
        return rx;
    }
    // Call this last: `describe` and `receiver` must have filled the database and the design
    // before the search runs. The result maps block index to setting and holds just the blocks for
    // which something was written.
    std::map<uint32_t, uint32_t> settings()
    {
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_QUILLON);
        ASM_MODEL::register_jw_model(&model);
        assembly.run(asmjw_search_for_arch_groups);
        return assembly.settings(group_type(2524));
    }

    // The order of these members matters: `column` is built from `assembly.device`, so `assembly`
    // has to be declared, and thereby constructed, first.
    TEST_ASSEMBLY assembly{DEV_FAMILY_QUILLON, {.nx = 13, .ny = 12}};
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    TEST_JW_MODEL model;
};

TEST_F(CutoffOfFamily44, BelowTheThresholdTheLowerSettingIsWritten)
{
    describe(5000);
    // The comparison is strict: 4999 lies below 5000 and gives 3, while 5000 itself already gives
    // 6.
    receiver(0, 4999);
    receiver(1, 5000);
    EXPECT_EQ(settings(), (std::map<uint32_t, uint32_t>{{0, 3}, {1, 6}}));
}

TEST_F(CutoffOfFamily44, WithoutAThresholdNothingIsWritten)
{
    describe(std::nullopt);
    // The same 4999 gives 3 when the table has a threshold, so the empty result comes from the
    // missing entry.
    receiver(0, 4999);
    EXPECT_EQ(settings(), (std::map<uint32_t, uint32_t>{}));
}

} // namespace
