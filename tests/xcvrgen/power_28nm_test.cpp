#include "transceiver_bench.h"

#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

TYPE type(int number)
{
    return static_cast<TYPE>(number);
}

using SETTINGS = std::map<uint32_t, uint32_t>;

// The regulators of a triplet's transmitters are powered where a transmitter is used; the others always are.
TEST(Regulators, TransmitterRegulatorsArePoweredOnlyForUsedTransmitters)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_SER_ENUM, 0, 1);
    for (const int index : {4, 5, 7})
        bench.assembly.add_group(type(3178), BLOCK_PM_PMA3_BOT, index);
    bench.assembly.add_group(type(3179), BLOCK_PM_PMA3_BOT);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3178), 4, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(3178), 5, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(3178), 7, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(3179), -1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 0}}));
}

TEST(Regulators, AnUnusedTransmitterLeavesItsRegulatorAlone)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_SER_ENUM, 0, 2);
    bench.assembly.add_group(type(3178), BLOCK_PM_PMA3_BOT, 7);
    bench.assemble();
    EXPECT_TRUE(bench.assembly.settings(type(3178), 7, BLOCK_PM_PMA3_BOT).empty());
}

// A channel's number comes from the digits that end its name; a fourth channel of a triplet has no regulator flag.
TEST(MendedFaults, ARegulatorOfAChannelBeyondTheTripletsThreeIsAnInternalError)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = bench.assembly.device;
    const TEST_TRIPLET& triplet = bench.column.triplets[0];
    const DEV_LOCATION place = device.die().get_location(triplet.pma_channels[2]);
    const DEV_GLOBAL_ID fourth = device.add_block({.element = DEV_ELEMENT_HSSI_PMA_CHANNEL,
                                                   .x = place[DEV_LOCATION_X],
                                                   .y = place[DEV_LOCATION_Y],
                                                   .parent = triplet.triplet,
                                                   .z = 3,
                                                   .name = "CHANNEL3"});
    bench.atom_at(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, device.add_block({.element = DEV_ELEMENT_HSSI_PMA_TX_CGB,
                                                                            .x = place[DEV_LOCATION_X],
                                                                            .y = place[DEV_LOCATION_Y],
                                                                            .parent = fourth,
                                                                            .z = 1}));
    bench.assembly.add_group(type(3178), BLOCK_PM_PMA3_BOT, 11);
    EXPECT_ASMJW_ERROR(bench.assemble(), "channel_index < 3");
}

TEST(LocalBias, TheSwitchLeavesTheGroupToTheDatabase)
{
    for (const bool switched : {false, true}) {
        cfg_set_value("rtx_local_ib_en_equals_0", switched ? "on" : "off");
        cfg_forget_switches_read_once();
        TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
        bench.assembly.add_group(type(3190), BLOCK_PM_PMA3_BOT);
        bench.assemble();
        EXPECT_EQ(bench.assembly.settings(type(3190), -1, BLOCK_PM_PMA3_BOT).empty(), switched);
    }
    cfg_set_value("rtx_local_ib_en_equals_0", "off");
    cfg_forget_switches_read_once();
}

// The LC PLL of channel 2 in a triplet named "_r3" needs the analog-test-bus workaround: its visit writes nothing,
// and the end of the phase writes the workaround's value.
TEST(LcPllWorkaround, ThePllsOfTheWorkaroundAreWrittenAtTheEndOfThePhase)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 4);
    const uint32_t lc_pll = bench.add_inside(DEV_ELEMENT_LC_PLL, bench.column.triplets[3].pma_channels[2], 2);
    const BLOCK block = pma3(BLOCK_PM_PMA3_TOP, 5);
    bench.assembly.add_block(block, {lc_pll});
    CDB_ATOM_NODE* pll = bench.atom_at(CDB_ATOM_HALVERNV_LC_PLL_ENUM, lc_pll);
    cga_current_interface()->set_enum_data(pll, static_cast<CGA_ENUM_DATA_ENUM>(3513), 3);
    bench.assembly.before_atom = [pll, block](CDB_ATOM_NODE* atom) {
        if (atom == pll) {
            ASM_MODEL::s_atom_asm_index = 0;
            ASM_MODEL::s_atom_block_type = block;
        }
    };
    bench.assembly.add_group(type(3093), block);
    bench.assemble();
    EXPECT_EQ(bench.model().is_part_of_lc_pll_atb_workaround(lc_pll), 1);
    EXPECT_EQ(bench.assembly.settings(type(3093), -1, block), (SETTINGS{{0, 12}}));
}

TEST(LcPllWorkaround, ObrelVNeedsNoWorkaround)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_OBRELV, 4);
    bench.assembly.device.element(DEV_ELEMENT_LC_PLL);
    std::vector<int32_t> indexes{7};
    unsigned long value = 9;
    EXPECT_EQ(bench.model().set_lc_pll_atb_workaround_bit(type(3093), BLOCK_PM_PMA3_TOP, indexes, value), 0);
    EXPECT_EQ(indexes, std::vector<int32_t>{7});
    EXPECT_EQ(value, 9u);
}

} // namespace

namespace {

// A receiver pin that is the reference clock of its channel powers that channel's clock generator, which then takes
// the receiver's IQ clock; the other generators take the other source.
TEST(PowerSettings, AReceiverPinAsReferenceClockPowersItsChannelsClockGenerator)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_NETLIST& design = bench.assembly.design;
    const TEST_PIN pin = design.input_pin("refclk");
    CDB_ATOM_NODE* divider = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 1, 1);
    design.connect(pin.signal, divider, static_cast<DB_INPUT_PORT_TYPE>(3259));
    std::vector<uint32_t> generators;
    for (const TEST_TRIPLET& triplet : bench.column.triplets)
        generators.insert(generators.end(), triplet.tx_clock_generators.begin(), triplet.tx_clock_generators.end());
    bench.assembly.add_block(BLOCK_JW_TX_PMA, generators);
    bench.assembly.add_group(type(2877), BLOCK_JW_TX_PMA);
    bench.assembly.add_group(type(2884), BLOCK_JW_TX_PMA);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(2877), -1, BLOCK_JW_TX_PMA), (SETTINGS{{4, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(2884), -1, BLOCK_JW_TX_PMA),
              (SETTINGS{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 2}}));
}

// The receive buffer of a channel whose reference clock is a receiver pin is set at the end of the phase in the
// numbering of its triplet's receive-buffer block, though the buffer is first a block of its own.
TEST(PowerSettings, AReceiverPinAsReferenceClockSetsItsBufferInTheTripletsNumbering)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_NETLIST& design = bench.assembly.design;
    bench.assembly.device.family_record().enumeration_texts["CDB_PM_RX_SD_DIAGNOSTIC_LOOPBACK_ENUM"] = {{0, "off"}};
    const TEST_PIN pin = design.input_pin("refclk");
    // The divider lies in the channel but in none of the buffer's blocks.
    CDB_ATOM_NODE* divider =
        bench.atom_at(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM,
                      bench.add_inside(DEV_ELEMENT_HSSI_CLOCK_DIVIDER, bench.column.triplets[1].pma_channels[2], 2));
    design.connect(pin.signal, divider, static_cast<DB_INPUT_PORT_TYPE>(3259));
    std::vector<uint32_t> buffers;
    for (const TEST_TRIPLET& triplet : bench.column.triplets)
        buffers.insert(buffers.end(), triplet.rx_buffers.begin(), triplet.rx_buffers.end());
    bench.assembly.add_block(BLOCK_JW_RX_PMA, buffers);
    bench.assembly.add_block(BLOCK_PM_PMA3_TOP_RX_BUF, bench.column.triplets[1].rx_buffers);
    for (const int setting : {2934, 2954})
        bench.assembly.add_group(type(setting), BLOCK_PM_PMA3_TOP_RX_BUF);
    ASMDB_ARCH_GROUP_DESC loopback{.type = type(2947), .block_type = BLOCK_PM_PMA3_TOP_RX_BUF, .width = 4};
    loopback.enum_texts = {{"off", 6}};
    bench.assembly.database.add_arch_group(loopback);
    bench.assemble();
    for (const int setting : {2934, 2954})
        EXPECT_EQ(bench.assembly.settings(type(setting), -1, BLOCK_PM_PMA3_TOP_RX_BUF), (SETTINGS{{2, 1}}))
            << "type " << setting;
    EXPECT_EQ(bench.assembly.settings(type(2947), -1, BLOCK_PM_PMA3_TOP_RX_BUF), (SETTINGS{{2, 6}}));
}

} // namespace
