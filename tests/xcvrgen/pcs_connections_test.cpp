/*
 * Builds small netlists of transceiver atoms, assembles them for one device family and checks the
 * settings written for each block, or the text of the error raised. A test adds the groups or
 * tables it needs, places, parameterizes and connects its atoms, and calls assemble() last,
 * because the settings are read back from that run. BondedMaster and SelfTestMode prepare a wiring
 * and a lookup table in SetUp(), which their tests then alter or fill in. A setting that was not
 * written reads back as std::nullopt, which is a different result from a written 0.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_rx_pcs_atom = CDB_ATOM_HSSI_RX_PCS_ENUM;

using PcsConnections = JwWriters;

TEST_F(PcsConnections, AnInputFedThroughTheCmuCountsWhenTheCmusOwnInputIsConnected)
{
    assembly.add_group(group_type(1203), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(1232), BLOCK_JW_RX_PCS);
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
    TEST_NETLIST::place(cmu, quad.cmu);
    // Only literal 1 of the CMU's input 250 is connected. The receivers fed and unfed hang on the
    // same output 227 and differ in its literal, 1 against 2, so type 1203 gives 1 for the first
    // and 0 for the second.
    assembly.design.tie(true, cmu, in(250), 1);
    CDB_ATOM_NODE* grounded = atom(k_rx_pcs_atom, quad.channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* fed = atom(k_rx_pcs_atom, quad.channels[1].rx_pcs, 1, BLOCK_JW_RX_PCS);
    CDB_ATOM_NODE* unfed = atom(k_rx_pcs_atom, quad.channels[2].rx_pcs, 2, BLOCK_JW_RX_PCS);
    // An input tied to constant false has a source but must still write 0.
    assembly.design.tie(false, grounded, in(473));
    assembly.design.connect(assembly.design.out(cmu, out(227), 1), fed, in(473));
    assembly.design.connect(assembly.design.out(cmu, out(227), 2), unfed, in(473));
    // A group without an index of its own reads literal 0.
    assembly.design.tie(true, unfed, in(474));
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1203, 0), 0u);
    EXPECT_EQ(setting(1203, 1), 1u);
    EXPECT_EQ(setting(1203, 2), 0u);
    // Type 1232 follows input 474, which is tied on the third receiver alone; that receiver's open
    // clock path through the CMU has no effect on it.
    EXPECT_EQ(setting(1232, 0), 0u);
    EXPECT_EQ(setting(1232, 2), 1u);
}

TEST_F(PcsConnections, ATransmitterReadsItsOwnInputsAndItsCmuClockThroughTheOtherCmuPorts)
{
    const int types[] = {1225, 1226, 1227, 1229};
    for (const int type : types)
        assembly.add_group(group_type(type), BLOCK_JW_TX_PCS);
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
    TEST_NETLIST::place(cmu, quad.cmu);
    // The receivers' CMU input 250 is connected for both literals and must not count for a transmitter.
    assembly.design.tie(true, cmu, in(249), 1);
    assembly.design.tie(true, cmu, in(250), 1);
    assembly.design.tie(true, cmu, in(250), 2);
    CDB_ATOM_NODE* first = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, quad.channels[0].tx_pcs, 0, BLOCK_JW_TX_PCS);
    CDB_ATOM_NODE* second = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, quad.channels[1].tx_pcs, 1, BLOCK_JW_TX_PCS);
    assembly.design.tie(true, first, in(474));
    assembly.design.tie(false, first, in(477));
    // Input 476 is tied on the second transmitter alone, and 1226 is the one type that expects 0
    // for block 0 and 1 for block 1.
    assembly.design.tie(true, second, in(476));
    assembly.design.connect(assembly.design.out(cmu, out(226), 1), first, in(473));
    // Output 226 at literal 2 leads back to input 249 at literal 2, which is left open. Input 250
    // is tied at that literal, so counting this clock as connected would mean that the receivers'
    // port had been read.
    assembly.design.connect(assembly.design.out(cmu, out(226), 2), second, in(473));
    assemble(DEV_FAMILY_WJW);
    const std::map<int, std::pair<uint32_t, uint32_t>> written = {
        {1225, {1, 0}}, {1226, {0, 1}}, {1227, {1, 0}}, {1229, {1, 0}}};
    for (const auto& [type, values] : written) {
        EXPECT_EQ(setting(type, 0), values.first) << type;
        EXPECT_EQ(setting(type, 1), values.second) << type;
    }
}

// The model of family 6 answers the clock input of a receiver from its CMU's map of nine choices per channel.
struct TEST_HALVERNIIJW_MODEL : ASMJW_HALVERNIIJW_MODEL {
    // The base is built without device maps, so block numbers and the CMU of an atom have to come
    // from the test's own model. Everything else is inherited unchanged.
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index, BLOCK* type) const override
    {
        blocks.get_index_and_type(atom, index, type);
    }
    CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const override
    {
        return blocks.get_corresponding_cmu_atom(atom);
    }
    // Held by reference, so the TEST_JW_MODEL has to outlive this object.
    const TEST_JW_MODEL& blocks;
    explicit TEST_HALVERNIIJW_MODEL(const TEST_JW_MODEL& model)
        : ASMJW_HALVERNIIJW_MODEL(ASMJW_WITHOUT_DEVICE_MAPS{}), blocks(model)
    {}
};

TEST_F(PcsConnections, AUsedChannelIsMarkedAndAnUnusedOneLeftAlone)
{
    assembly.add_group(group_type(1213), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1213), BLOCK_JW_TX_PMA);
    assembly.add_group(group_type(1210), BLOCK_JW_TX_PMA);
    atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma, 4, BLOCK_JW_RX_PMA);
    atom(CDB_ATOM_HSSI_TX_PMA_ENUM, column.quads[0].channels[0].tx_pma, 5, BLOCK_JW_TX_PMA);
    // Family 44 needs no clock input to mark a receiver.
    assemble(DEV_FAMILY_QUILLON);
    // Type 1213 has a group on both sides, so the block type must be passed to tell them apart.
    // Block numbers 4 and 5 are independent of the channel, which is 0 for both atoms.
    EXPECT_EQ(assembly.setting(group_type(1213), 4, -1, BLOCK_JW_RX_PMA), 1u);
    EXPECT_EQ(assembly.setting(group_type(1213), 5, -1, BLOCK_JW_TX_PMA), 1u);
    EXPECT_EQ(assembly.setting(group_type(1210), 5, -1, BLOCK_JW_TX_PMA), std::nullopt);
}

TEST_F(PcsConnections, FamilySixMarksAReceiverWhoseRecoveredClockIsUsed)
{
    assembly.add_group(group_type(1213), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
    TEST_NETLIST::place(cmu, column.quads[0].cmu);
    std::vector<int> choices(18, 0);
    // Two channels of nine choices make 18 entries, found at 9 * channel + choice. Entry 11 is
    // channel 1, choice 2, and is the only one that is not 0.
    choices[9 + 2] = 9;
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(0), choices);
    for (const uint32_t choice : {2u, 3u}) {
        CDB_ATOM_NODE* rx = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[choice].rx_pma,
                                 static_cast<long>(choice), BLOCK_JW_RX_PMA);
        rx->set(CGA_UINT_SELECTED_CRU_CLOCK, choice);
        // Both receivers report channel 1, wherever they are placed, so they look up entries 11
        // and 12. The 9 marks the first; the 0 leaves the second without a setting.
        rx->set(CGA_UINT_CHANNEL_NUM, 1u);
        model.cmus[rx] = cmu;
    }
    TEST_HALVERNIIJW_MODEL family_6(model);
    assemble(DEV_FAMILY_LOWBECK, &family_6);
    EXPECT_EQ(setting(1213, 2), 1u);
    EXPECT_EQ(setting(1213, 3), std::nullopt);
}

// A CMU of the lower quad in slave mode, whose receiver bonding output feeds channel 3 of its quad; that channel's
// bonding input comes from channel 0 of the quad above, fed by the upper quad's driving CMU.
class BondedMaster : public JwWriters {
protected:
    void SetUp() override
    {
        assembly.add_group(group_type(2439), BLOCK_JW_CMU, 0);
        cmu = cmu_of(0, 1);
        CDB_ATOM_NODE* master_cmu = cmu_of(1, 2);
        slave = atom(k_rx_pcs_atom, column.quads[0].channels[3].rx_pcs, 3, BLOCK_JW_RX_PCS);
        // Selects the literal of input 875 that carries the bonding. It has to match the literal
        // at which the master is connected below, which is 1.
        slave->set(static_cast<CGA_INT_DATA_ENUM>(303), 1);
        assembly.design.connect(assembly.design.out(cmu, out(227), 0), slave, in(2));
        master = atom(k_rx_pcs_atom, column.quads[1].channels[0].rx_pcs, 4, BLOCK_JW_RX_PCS);
        assembly.design.connect(assembly.design.out(master, out(1)), slave, in(875), 1);
        // Closes the chain that is followed from the slave CMU: its output 227 to the slave, the
        // slave's input 875 back to the master, and the master's input 473 back to the CMU above.
        assembly.design.connect(assembly.design.out(master_cmu, out(1)), master, in(473));
    }

    // The quad number doubles as the block number, so the lower CMU is read back as block 0 and
    // the upper one as block 1. In enumeration 47, 1 stands for a slave and 2 for a driving CMU.
    CDB_ATOM_NODE* cmu_of(size_t quad, int mode)
    {
        CDB_ATOM_NODE* added =
            atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[quad].cmu, static_cast<long>(quad), BLOCK_JW_CMU);
        added->set(static_cast<CGA_ENUM_DATA_ENUM>(47), mode);
        added->set(static_cast<CGA_ENUM_DATA_ENUM>(110), 0);
        return added;
    }

    CDB_ATOM_NODE* cmu = nullptr;
    CDB_ATOM_NODE* slave = nullptr;
    CDB_ATOM_NODE* master = nullptr;
};

TEST_F(BondedMaster, AMasterInTheQuadAboveWritesOne)
{
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(assembly.setting(group_type(2439), 0, 0), 1u);
    // The upper quad's CMU drives and has nothing to say.
    EXPECT_EQ(assembly.setting(group_type(2439), 1, 0), std::nullopt);
}

TEST_F(BondedMaster, AConnectionToACmuThatIsNoSlaveIsAnError)
{
    // The wiring still leads to a bonded slave, so changing the mode alone makes the two disagree.
    cmu->set(static_cast<CGA_ENUM_DATA_ENUM>(47), 0);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "found_pcs_slave_atom == NULL");
}

TEST_F(BondedMaster, ASlaveWithoutItsSelectDoesNotTakeThePreviousSlaves)
{
    // The bonded slave of the first output selects literal 1; the slave of the third lacks the select.
    CDB_ATOM_NODE* lacking = atom(k_rx_pcs_atom, column.quads[0].channels[1].rx_pcs, 1, BLOCK_JW_RX_PCS);
    // This output comes after the one at literal 0, whose slave yields a valid 1. If that value
    // were carried over, the missing parameter would go unnoticed.
    assembly.design.connect(assembly.design.out(cmu, out(227), 2), lacking, in(2));
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW),
                       "iqp_ph_fifo_xn_select_param == 0 || iqp_ph_fifo_xn_select_param == 1");
}

TEST_F(BondedMaster, ASlaveModeCmuWithoutABondedSlaveWritesNothing)
{
    // Literal 0 of input 875 has no master, since SetUp() connected literal 1. The atom stays
    // wired to the CMU but no longer counts as bonded.
    slave->set(static_cast<CGA_INT_DATA_ENUM>(303), 0);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(assembly.setting(group_type(2439), 0, 0), std::nullopt);
}

TEST_F(BondedMaster, ASlaveModeCmuWithoutABondedSlaveIsAnErrorWhenChecked)
{
    slave->set(static_cast<CGA_INT_DATA_ENUM>(303), 0);
    // With the switch on, the netlist that was skipped without a setting in the previous test has
    // to raise an error.
    SCOPED_SWITCH check("asmjw_check_phfifo_bonded_connections");
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "found_pcs_slave_atom != NULL");
}

} // namespace

namespace {

// The self-test table of the receiver: by the selector, then by the symbol width, entries that name a mode.
class SelfTestMode : public JwWriters {
protected:
    void SetUp() override
    {
        std::vector<ASMDB_DIRT> by_selector;
        for (int selector = 0; selector < 2; ++selector) {
            std::vector<ASMDB_DIRT> by_width;
            for (int width = 0; width < 2; ++width) {
                // Each value spells out its own path: hundreds for the selector, tens for the
                // width index, units for the position in the list.
                const int32_t base = 100 * selector + 10 * width;
                // One name appears twice with different values, so that the first match, ending in
                // 2, can be told from a later one, ending in 3.
                by_width.push_back(list_of({named_entry("PRBS 7", base + 1), named_entry("Fixed pattern", base + 2),
                                            named_entry("Fixed pattern", base + 3)}));
            }
            by_selector.push_back(list_of(std::move(by_width)));
        }
        // The transmitter's group, 1206, has the same table.
        const ASMDB_DIRT table = list_of(std::move(by_selector), ASMDB_DIRT_ARCH_GROUP_DATA);
        assembly.database.add_arch_group({group_type(1211), BLOCK_JW_RX_PCS, -1, 32, 1}, table);
        assembly.database.add_arch_group({group_type(1206), BLOCK_JW_TX_PCS, -1, 32, 1}, table);
        std::vector<uint32_t> receivers, transmitters;
        for (const TEST_QUAD_CHANNEL& channel : column.quads[0].channels) {
            receivers.push_back(channel.rx_pcs);
            transmitters.push_back(channel.tx_pcs);
        }
        assembly.add_block(BLOCK_JW_RX_PCS, receivers);
        assembly.add_block(BLOCK_JW_TX_PCS, transmitters);
    }
    // The index gives both the channel's location and the block number. With the decoder off, the
    // data width alone decides the symbols: 20 means ten-bit ones, width index 1, and 16 means
    // eight-bit ones, width index 0.
    CDB_ATOM_NODE* channel(long index, int mode, uint32_t width, bool selector, bool enabled = true)
    {
        CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[index].rx_pcs, index, BLOCK_JW_RX_PCS);
        rx->set(b(201), enabled);
        rx->set(e(56), mode);
        rx->set(CGA_ENUM_DEC_8B10B_MODE, 0);
        rx->set(b(172), selector);
        rx->set(CGA_UINT_DATA_WIDTH, width);
        return rx;
    }
};

TEST_F(SelfTestMode, TheFirstEntryOfTheModeForTheSelectorAndTheSymbolWidthCounts)
{
    // Mode 8 looks for "Fixed pattern": selector 1 adds 100, ten-bit symbols add 10 and the first
    // match adds 2, hence 112.
    channel(0, 8, 20, true);
    channel(1, 4, 16, false);
    // Equal to the receiver before it except for the enable flag, so the flag alone explains the
    // absent setting.
    channel(2, 4, 16, false, false);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1211, 0), 112u);
    EXPECT_EQ(setting(1211, 1), 1u);
    EXPECT_EQ(setting(1211, 2), std::nullopt);
}

TEST_F(SelfTestMode, ATransmitterReadsItsOwnSymbolModeAndSelector)
{
    CDB_ATOM_NODE* tx = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, column.quads[0].channels[1].tx_pcs, 1, BLOCK_JW_TX_PCS);
    tx->set(b(201), true);
    tx->set(e(56), 8);
    // Without the encoder the 16 bits would be eight-bit symbols, and the result would be 102.
    tx->set(CGA_ENUM_8B10B_MODE, 1);
    tx->set(b(171), true);
    tx->set(CGA_UINT_DATA_WIDTH, 16u);
    assemble(DEV_FAMILY_WJW);
    // Eight-bit data through an encoder makes ten-bit symbols.
    EXPECT_EQ(setting(1206, 1), 112u);
}

TEST_F(SelfTestMode, Family44AlwaysTakesTheFirstSelector)
{
    // The same receiver writes 112 in the first test of this fixture. Here its selector flag is
    // ignored, so the hundreds drop out and 12 remains.
    channel(0, 8, 20, true);
    assemble(DEV_FAMILY_QUILLON);
    EXPECT_EQ(setting(1211, 0), 12u);
}

TEST_F(SelfTestMode, AModeThatTheTableLacksIsAnError)
{
    // Selector and width are valid, so the failure comes from the search for the mode's name
    // alone.
    channel(0, 5, 20, true);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "No programming information found for HSSI self test mode setting");
}

} // namespace
