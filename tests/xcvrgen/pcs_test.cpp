/*
 * Assembles receiver and transmitter PCS atoms with chosen parameters and compares the setting of
 * each group type with a value worked out by hand, or checks the error raised for parameters that
 * do not fit. Several tests pack many cases into one run by giving each atom its own block number
 * and reading the settings back by it. Others keep one atom, overwrite a parameter and assemble
 * again, so a later step relies on the values left by the earlier ones. QuadBonding wires
 * receivers to a shared CMU and to PCI Express blocks, because the bonding setting depends on all
 * of them. The family passed to assemble() is part of a case, since some parameters and checks
 * differ between families.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_rx_pcs_atom = CDB_ATOM_HSSI_RX_PCS_ENUM;
constexpr auto k_tx_pcs_atom = CDB_ATOM_HSSI_TX_PCS_ENUM;

using PcsWriters = JwWriters;

TEST_F(PcsWriters, RunLengthIsWrittenInUnitsOfTheSymbolResolution)
{
    struct CASE {
        uint32_t run_length, width;
        bool enabled, double_width;
        // Empty when nothing may be written, as for a disabled run length. The maximum of a mode
        // is written as 0: 160 / 5 would be 32 and 512 / 8 would be 64, while 155 / 5 is written
        // as 31.
        std::optional<uint32_t> written;
    };
    // Ten-bit symbols of single width: resolution 5, maximum 160; eight-bit symbols of double width: 8 and 512.
    const CASE cases[] = {
        {155, 10, true, false, 31},  {160, 20, true, false, 0}, {5, 40, true, false, 1},
        {155, 10, false, false, {}}, {512, 16, true, true, 0},  {16, 32, true, true, 2},
    };
    assembly.add_group(group_type(1240), BLOCK_JW_RX_PCS);
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CASE& c = cases[index];
        // The cases share one channel's location and are kept apart by their block number alone.
        CDB_ATOM_NODE* rx =
            atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, static_cast<long>(index), BLOCK_JW_RX_PCS);
        rx->set(CGA_UINT_RUN_LENGTH, c.run_length);
        rx->set(CGA_UINT_DATA_WIDTH, c.width);
        rx->set(CGA_BOOL_RUN_LENGTH_ENABLE, c.enabled);
        rx->set(b(181), c.double_width);
        rx->set(CGA_ENUM_DEC_8B10B_MODE, 0);
    }
    assemble(DEV_FAMILY_CLXIV);
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(setting(1240, static_cast<uint32_t>(index)), cases[index].written) << "case " << index;
}

TEST_F(PcsWriters, ARunLengthOutsideTheModesRangeIsAnError)
{
    assembly.add_group(group_type(1240), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    rx->set(CGA_UINT_DATA_WIDTH, 10u);
    rx->set(CGA_BOOL_RUN_LENGTH_ENABLE, true);
    rx->set(CGA_ENUM_DEC_8B10B_MODE, 0);
    // With ten-bit symbols the resolution is 5 and the maximum 160. 162 breaks both rules but
    // reports the multiple, so that check comes before the one for the maximum; 165 is 33 * 5 and
    // fails only the latter.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "HSSI RX run length setting is less than minimum requirement"},
        {162, "HSSI RX run length setting is not a multiple of modal resolution"},
        {165, "HSSI RX run length setting is greater than maximum threshold"},
    };
    // Family 44 has no double-width symbols, and never reads their flag.
    for (const auto& [length, text] : cases) {
        rx->set(CGA_UINT_RUN_LENGTH, length);
        EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_QUILLON), text);
    }
    // A valid length is put back first, so that the width of 12, which is made up of neither
    // eight-bit nor ten-bit symbols, is the only thing wrong.
    rx->set(CGA_UINT_RUN_LENGTH, 5u);
    rx->set(CGA_UINT_DATA_WIDTH, 12u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_QUILLON), "illegal data width for RX channel");
}

TEST_F(PcsWriters, DecrementedParametersCountFromOneAndRefuseZero)
{
    for (const int type : {1242, 1245, 1246})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* guarded = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* unguarded = atom(k_rx_pcs_atom, column.quads[0].channels[1].rx_pcs, 1, BLOCK_JW_RX_PCS);
    for (CDB_ATOM_NODE* rx : {guarded, unguarded}) {
        rx->set(u(79), 6u);
        rx->set(u(76), 3u);
        // Holds 9 so that a mix-up with parameter 76 would show: reading this one would write 8 to
        // type 1245 in place of 2.
        rx->set(u(254), 9u);
        rx->set(u(78), 5u);
    }
    // Parameter 77 decides how type 1242 treats the 6 in parameter 79: with a nonzero value the 6
    // is written as it is, with 0 it is decremented to 5.
    guarded->set(u(77), 2u);
    unguarded->set(u(77), 0u);
    assemble(DEV_FAMILY_LOWBECK);
    EXPECT_EQ(setting(1242, 0), 6u);
    EXPECT_EQ(setting(1242, 1), 5u);
    EXPECT_EQ(setting(1245, 0), 2u); // family 6 reads parameter 76
    EXPECT_EQ(setting(1246, 0), 4u);

    // A 0 would wrap to all ones.
    unguarded->set(u(78), 0u);
    // All other decremented parameters are still nonzero, so the error can come only from
    // parameter 78.
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "Illegal HSSI atom state");
}

TEST_F(PcsWriters, PatternLengthsAndSelfTestDataFollowTheirModes)
{
    struct CASE {
        uint32_t align_length;
        bool double_width;
        int byte_order, byte_ordering, decoder;
        uint32_t width;
        bool self_test;
        int self_test_mode;
        // Expected settings of types 1244, 1882, 1260 and 1261, in this order. An empty value
        // means that no setting is written, which differs from a written 0.
        std::optional<uint32_t> align, byte_order_width, byte_ordering_width, self_test_data;
    };
    // 1244: a 16-bit alignment pattern of single-width symbols is written as 8. 1882 and 1260: no byte ordering
    // writes 0, an 8b10b decoder 9, else the width of the data's symbols. 1261: the data of self-test modes 8 and 9.
    const CASE cases[] = {
        {16, false, 0, 1, 0, 20, true, 8, 8, 0, 10, 39},
        {16, true, 2, 0, 1, 16, true, 7, 16, 9, 0, {}},
        {20, false, 3, 3, 0, 32, false, 9, 20, 8, 8, {}},
        {16, false, 1, 1, 0, 10, true, 9, 8, 10, 10, 39},
    };
    for (const int type : {1244, 1882, 1260, 1261, 1082, 1912})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PCS);
    for (const int type : {1261, 1082, 1912})
        assembly.add_group(group_type(type), BLOCK_JW_TX_PCS);
    // Between them the cases cover each outcome of type 1882: 0 without a byte order, 9 with the
    // decoder on, 8 for the 32-bit data and 10 for the 10-bit data.
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CASE& c = cases[index];
        CDB_ATOM_NODE* rx =
            atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, static_cast<long>(index), BLOCK_JW_RX_PCS);
        rx->set(u(41), c.align_length);
        rx->set(b(181), c.double_width);
        rx->set(CGA_ENUM_BYTE_ORDER_MODE, c.byte_order);
        rx->set(e(55), c.byte_ordering);
        rx->set(CGA_ENUM_DEC_8B10B_MODE, c.decoder);
        rx->set(CGA_UINT_DATA_WIDTH, c.width);
        rx->set(b(201), c.self_test);
        rx->set(e(56), c.self_test_mode);
        // Type 1261 writes this number as its data. Case 1 is in mode 7 and case 2 has self-test
        // disabled, so neither of them gets a setting.
        rx->set(CGA_UINT_CHANNEL_NUM, 39u);
        rx->set(e(52), 4);
    }
    // The mode and the coder of a transmitter are parameters of their own.
    CDB_ATOM_NODE* tx = atom(k_tx_pcs_atom, column.quads[0].channels[0].tx_pcs, 7, BLOCK_JW_TX_PCS);
    // Block 7 is clear of the receivers' blocks 0 to 3. The values 12, 2 and 1 are the
    // transmitter's own, with parameter 24 where the receivers use parameter 52.
    tx->set(b(201), true);
    tx->set(e(56), 9);
    tx->set(CGA_UINT_CHANNEL_NUM, 12u);
    tx->set(e(24), 2);
    tx->set(CGA_ENUM_8B10B_MODE, 1);
    assemble(DEV_FAMILY_WJW);
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CASE& c = cases[index];
        const auto block = static_cast<uint32_t>(index);
        EXPECT_EQ(setting(1244, block), c.align) << "case " << index;
        EXPECT_EQ(setting(1882, block), c.byte_order_width) << "case " << index;
        EXPECT_EQ(setting(1260, block), c.byte_ordering_width) << "case " << index;
        // Types 1261, 1082 and 1912 have groups on both sides, so the block type must be named
        // here; the three types before them have a receiver group only.
        EXPECT_EQ(assembly.setting(group_type(1261), block, -1, BLOCK_JW_RX_PCS), c.self_test_data) << "case " << index;
        EXPECT_EQ(assembly.setting(group_type(1082), block, -1, BLOCK_JW_RX_PCS), 4u);
        EXPECT_EQ(assembly.setting(group_type(1912), block, -1, BLOCK_JW_RX_PCS), static_cast<uint32_t>(c.decoder));
    }
    EXPECT_EQ(assembly.setting(group_type(1261), 7, -1, BLOCK_JW_TX_PCS), 12u);
    EXPECT_EQ(assembly.setting(group_type(1082), 7, -1, BLOCK_JW_TX_PCS), 2u);
    EXPECT_EQ(assembly.setting(group_type(1912), 7, -1, BLOCK_JW_TX_PCS), 1u);
}

TEST_F(PcsWriters, AByteOrderPatternOfAnUnknownWidthIsAnError)
{
    assembly.add_group(group_type(1882), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    // A byte order has to be chosen and the decoder has to be off; otherwise the setting would be
    // 0 or 9 and would not depend on the width.
    rx->set(CGA_ENUM_BYTE_ORDER_MODE, 1);
    rx->set(CGA_ENUM_DEC_8B10B_MODE, 0);
    rx->set(CGA_UINT_DATA_WIDTH, 12u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "invalid HSSI RX channel width found");
}

TEST_F(PcsWriters, BooleansFollowTheSideAndTheFamily)
{
    assembly.add_group(group_type(1084), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(1905), BLOCK_JW_TX_PCS);
    assembly.add_group(group_type(2436), BLOCK_JW_TX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 2, BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* tx = atom(k_tx_pcs_atom, column.quads[0].channels[0].tx_pcs, 3, BLOCK_JW_TX_PCS);
    // The two flags are opposites, so the result tells which one was read: 1 for parameter 167
    // here, and 0 for parameter 168 in family 6.
    rx->set(b(167), true);
    rx->set(b(168), false);
    tx->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, true);
    tx->set(b(375), true);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1084, 2), 1u);
    EXPECT_EQ(setting(1905, 3), 1u);
    EXPECT_EQ(setting(2436, 3), 1u);
}

TEST_F(PcsWriters, FamilySixReadsItsOwnParameterForType1084)
{
    assembly.add_group(group_type(1084), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 2, BLOCK_JW_RX_PCS);
    rx->set(b(167), true);
    rx->set(b(168), false);
    assemble(DEV_FAMILY_LOWBECK);
    EXPECT_EQ(setting(1084, 2), 0u);
}

TEST_F(PcsWriters, AnAtomOfTheGroupsBlockOnASideWithoutARowIsAnError)
{
    // Type 1080 has only a receiver row.
    assembly.add_group(group_type(1080), BLOCK_JW_TX_PCS);
    // The group alone is not enough for the error; an atom in a block of its type must be there to
    // be looked up.
    atom(k_tx_pcs_atom, column.quads[0].channels[0].tx_pcs, 0, BLOCK_JW_TX_PCS);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "unknown arch_type for JW_PCS_CGA_BOOL archgroup");
}

TEST_F(PcsWriters, SignedParametersAreWrittenOnlyForAReceiverPcsBlock)
{
    assembly.add_group(group_type(2413), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(2413), BLOCK_JW_RX);
    CDB_ATOM_NODE* pcs = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 1, BLOCK_JW_RX_PCS);
    // The same kind of atom as the one before, but registered under another block type. That
    // difference alone keeps its 7 from being written.
    CDB_ATOM_NODE* channel = atom(k_rx_pcs_atom, column.quads[0].channels[1].rx_pcs, 2, BLOCK_JW_RX);
    pcs->set(i(305), -2);
    channel->set(i(305), 7);
    assemble(DEV_FAMILY_GALTOR);
    // The setting is unsigned, so -2 comes back as its 32-bit two's complement.
    EXPECT_EQ(assembly.setting(group_type(2413), 1, -1, BLOCK_JW_RX_PCS), 0xFFFFFFFEu);
    EXPECT_EQ(assembly.setting(group_type(2413), 2, -1, BLOCK_JW_RX), std::nullopt);
}

class QuadBonding : public JwWriters {
protected:
    // A receiver PCS in channel `channel` of the first quad, in a link of `lanes` PCI Express lanes.
    CDB_ATOM_NODE* link_channel(int channel, uint32_t lanes)
    {
        CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[channel].rx_pcs, channel, BLOCK_JW_RX_PCS);
        // Bonded by default; the tests for unbonded channels overwrite this value on the returned
        // atom.
        rx->set(CGA_ENUM_CHANNEL_BONDING, 1);
        // The quad's mode is found through this entry, so the CMU must exist before the first
        // call; SetUp() creates it.
        model.cmus[rx] = cmu;
        CDB_ATOM_NODE* hip = assembly.design.add(CDB_ATOM_HSSI_PCIE_HIP_ENUM, "hip" + std::to_string(channel));
        TEST_NETLIST::place(hip, hard_ip);
        // The lane count belongs to the PCI Express block, not to the receiver, and is reached
        // through the connection made below.
        hip->set(u(165), lanes);
        assembly.design.connect(assembly.design.out(rx, static_cast<DB_OUTPUT_PORT_TYPE>(838)), hip,
                                static_cast<DB_INPUT_PORT_TYPE>(1));
        return rx;
    }

    void SetUp() override
    {
        assembly.add_group(group_type(1081), BLOCK_JW_RX_PCS);
        cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
        TEST_NETLIST::place(cmu, column.quads[0].cmu);
        // Mode 0 differs from the workaround's 1, so the two sources of the setting can be told
        // apart.
        cmu->set(e(47), 0);
    }

    CDB_ATOM_NODE* cmu = nullptr;
    // The initializer runs after the base class is constructed, so the assembly's device is ready,
    // and before SetUp().
    DEV_GLOBAL_ID hard_ip = assembly.device.add_pcie_hard_ip(8, 2);
};

TEST_F(QuadBonding, EachX8ChannelTakesTheWorkaroundAndTheWarningComesOnce)
{
    link_channel(0, 8);
    link_channel(1, 8);
    link_channel(2, 4);
    CAPTURED_MESSAGES messages;
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1081, 0), 1u);
    EXPECT_EQ(setting(1081, 1), 1u);
    EXPECT_EQ(setting(1081, 2), 0u); // the quad's own mode
    // Two channels take the workaround, yet the message is counted once for the whole run.
    EXPECT_EQ(messages.count(116000), 1);
}

TEST_F(QuadBonding, UnbondedChannelsWriteTheQuadsModeOnlyInFamilies6And44)
{
    cmu->set(e(47), 2);
    // Pairs of channel and bonding value. Only bonding 0 passes on the CMU's mode of 2; the values
    // 3 and 4 write 0 even in family 44.
    const std::pair<int, int> bondings[] = {{0, 0}, {1, 0}, {2, 3}, {3, 4}};
    for (const auto& [channel, bonding] : bondings)
        link_channel(channel, 1)->set(CGA_ENUM_CHANNEL_BONDING, bonding);
    CAPTURED_MESSAGES messages;
    assemble(DEV_FAMILY_QUILLON);
    EXPECT_EQ(setting(1081, 0), 2u);
    EXPECT_EQ(setting(1081, 1), 2u);
    EXPECT_EQ(setting(1081, 2), 0u);
    EXPECT_EQ(setting(1081, 3), 0u);
    EXPECT_EQ(messages.count(116000), 0);
}

TEST_F(QuadBonding, UnbondedChannelsWriteZeroInTheOtherFamilies)
{
    cmu->set(e(47), 2);
    // Eight lanes alone do not bring the workaround's 1: the channel also has to be bonded. The
    // CMU's mode of 2 is not written either, unlike in family 44.
    link_channel(0, 8)->set(CGA_ENUM_CHANNEL_BONDING, 0);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1081, 0), 0u);
}

TEST_F(PcsWriters, TheAlignmentPatternIsSplitOverTwoGroups)
{
    // Each group takes 20 bits of the pattern, with group 0 holding the low end.
    assembly.add_group(group_type(1248), BLOCK_JW_RX_PCS, 0, 20);
    assembly.add_group(group_type(1248), BLOCK_JW_RX_PCS, 1, 20);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    // 24 characters: 1011 over twenty that end in 0110.
    rx->set(CGA_STRING_ALIGN_PATTERN, std::string("1011") + std::string(16, '0') + "0110");
    rx->set(u(41), 24u);
    assemble(DEV_FAMILY_CLXIV);
    // The string starts with the highest bit. Its last twenty characters, ending in 0110, give 0x6
    // for group 0, and the leading 1011 gives 0xB for group 1.
    EXPECT_EQ(setting(1248, 0, 0), 0x6u);
    EXPECT_EQ(setting(1248, 0, 1), 0xBu);
}

TEST_F(PcsWriters, PatternsAreCheckedAndLaidOutForTheByteOrder)
{
    assembly.add_group(group_type(1252), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(1249), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    rx->set(s(14), std::string("1010101111001101")); // 0xABCD
    rx->set(e(98), 4);
    rx->set(s(12), std::string("0101"));
    rx->set(CGA_BOOL_RATE_MATCH_FIFO_MODE, true);
    // Must equal the length of the four-character pattern above, because rate matching is on and
    // the size is then checked.
    rx->set(u(82), 4u);
    assemble(DEV_FAMILY_CLXIV);
    // The low byte 0xCD stays in place and the high byte 0xAB moves up from bit 8 to bit 10. Bits
    // 8 and 9 between them come out as 1: 0x2AC00 + 0x300 + 0xCD = 0x2AFCD.
    EXPECT_EQ(setting(1252, 0), 0x2AFCDu);
    EXPECT_EQ(setting(1249, 0), 0x5u);
}

TEST_F(PcsWriters, FamilySixChecksTheSecondRateMatchPatternOnlyWhenItIsNotChosenByTheFlag)
{
    assembly.add_group(group_type(1250), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* by_flag = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* checked = atom(k_rx_pcs_atom, column.quads[0].channels[1].rx_pcs, 1, BLOCK_JW_RX_PCS);
    // Both patterns are one character longer than the rate-match length, and rate matching is on.
    for (CDB_ATOM_NODE* rx : {by_flag, checked}) {
        rx->set(s(13), std::string("0110"));
        rx->set(u(82), 3u);
        rx->set(e(54), 1);
        rx->set(CGA_BOOL_RATE_MATCH_FIFO_MODE, true);
    }
    // Parameter 192 is the only difference between the two atoms, so it alone accounts for the
    // different outcome in family 6.
    by_flag->set(b(192), true);
    checked->set(b(192), false);
    // The other families never check this pattern.
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1250, 0), 0x6u);
    EXPECT_EQ(setting(1250, 1), 0x6u);
    assembly.finish();
    // Family 6 reads whether rate matching is on from its enumeration.
    checked->set(e(54), 0);
    assemble(DEV_FAMILY_LOWBECK);
    EXPECT_EQ(setting(1250, 0), 0x6u);
    EXPECT_EQ(setting(1250, 1), 0x6u);
    assembly.finish();
    // Turning the enumeration back on changes only the checked atom. The other one has had it at 1
    // throughout and passed the run before.
    checked->set(e(54), 1);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_LOWBECK), "invalid HSSI RX rate match pattern size found");
}

TEST_F(PcsWriters, PatternsThatDoNotFitAreErrors)
{
    assembly.add_group(group_type(1249), BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    rx->set(CGA_BOOL_RATE_MATCH_FIFO_MODE, true);
    // Five characters against a rate-match length of 4.
    rx->set(s(12), std::string("01010"));
    rx->set(u(82), 4u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "invalid HSSI RX rate match pattern size found");
    // More than 32 characters would be shifted past the setting.
    rx->set(s(12), std::string(33, '1'));
    // The length is raised together with the pattern, so that the size check passes and the limit
    // of 32 bits is reached.
    rx->set(u(82), 33u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "a pattern of more than 32 bits does not fit its setting");
    rx->set(s(12), std::string("0120"));
    // The length matches again, which leaves the character 2 as the only fault in the pattern.
    rx->set(u(82), 4u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "(temp_char == '0') || (temp_char == '1')");
}

} // namespace
