#include "transceiver_bench.h"

#include "comp/asmjw/asmjw_factory.h"
#include "comp/asmjw/asmjw_pm_pma3.h"

namespace {

// The networks' sides, as their routes leave them.
struct XN : ASMJW_28NM_BASE_MODEL_XNCLK_NETWK {
    explicit XN(unsigned long triplet_rows) { init_sides(triplet_rows, 1); }
    using ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::add_route;
    using ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::m_sides;
};

struct H : ASMJW_28NM_BASE_MODEL_HCLK_NETWK {
    explicit H(unsigned long triplets) { init_sides(triplets, 1); }
    using ASMJW_28NM_BASE_MODEL_HCLK_NETWK::add_route;
    using ASMJW_28NM_BASE_MODEL_HCLK_NETWK::m_sides;
};

struct FFPLL : ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
    explicit FFPLL(unsigned long triplets) { init_sides(triplets, 1); }
    using ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::add_route;
    using ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::m_sides;
};

TEST(XnNetwork, RoutesDownTheColumnAndWithinASixPack)
{
    XN down(8);
    down.add_route(down.m_sides[1], 6, 1);
    const auto& side = down.m_sides[1];
    EXPECT_EQ(side[3].x6_driver_enable[0], 1u);
    EXPECT_EQ(side[2].xn_dn_sel, 1u);
    EXPECT_EQ(side[1].xn_dn_sel, 3u);
    EXPECT_EQ(side[0].xn_dn_sel, 3u);
    EXPECT_EQ(side[3].xn_dn_sel, 0u);

    XN within(8);
    within.add_route(within.m_sides[1], 4, 5);
    const auto& sixpack = within.m_sides[1][2];
    EXPECT_EQ(sixpack.x6_driver_enable[0] + sixpack.x6_driver_enable[1], 1u);
    EXPECT_EQ(sixpack.xn_up_sel + sixpack.xn_dn_sel, 0u);
    // Seven rows make four six-packs, and only side 1 has them.
    EXPECT_EQ(XN(7).m_sides[1].size(), 4u);
    EXPECT_TRUE(XN(7).m_sides[0].empty());
}

TEST(HNetwork, RoutesUpwardsAndDrivesEachIdleRunFromItsTop)
{
    H up(3);
    up.add_route(up.m_sides[1], false, 7, 1);
    EXPECT_EQ(up.m_sides[1][2].cdr_pll_source[1], 1u);
    EXPECT_EQ(up.m_sides[1][2].top_out_driver, UP);
    EXPECT_EQ(up.m_sides[1][1].top_out_driver, UP);
    EXPECT_EQ(up.m_sides[1][0].top_out_driver, TRI_STATE);
    EXPECT_EQ(up.m_sides[1][0].pcs_driver[1], 1u);

    H idle(4);
    idle.m_sides[1][2].cdr_pll_source[1] = 1;
    idle.process_end_of_phase();
    const auto& side = idle.m_sides[1];
    EXPECT_EQ(side[0].cdr_pll_source[0], 1u);
    EXPECT_EQ(side[1].top_out_driver, DN);
    EXPECT_EQ(side[1].cdr_pll_source[0], 0u);
    EXPECT_EQ(side[2].cdr_pll_source[0], 0u);
    EXPECT_EQ(side[2].top_out_driver, TRI_STATE);
    EXPECT_EQ(side[3].cdr_pll_source[0], 1u);
}

TEST(FractionalPllNetwork, AClockTakesTheBusOfItsRow)
{
    FFPLL up(6), down(6);
    up.add_route(up.m_sides[1], 2, 5);
    EXPECT_EQ(up.m_sides[1][2].drv_en, 1u);
    for (const size_t k : {3, 4, 5})
        EXPECT_EQ(up.m_sides[1][k].iqclk_direction[1], UP) << k;
    down.add_route(down.m_sides[1], 5, 2);
    EXPECT_EQ(down.m_sides[1][5].drv_en, 1u);
    for (const size_t k : {5, 4, 3})
        EXPECT_EQ(down.m_sides[1][k].iqclk_direction[0], DN) << k;
    EXPECT_EQ(down.m_sides[1][2].iqclk_direction[0], TRI_STATE);
}

TEST(FractionalPllNetwork, ShortIdleRunsAreDrivenWhereTheyCan)
{
    // One triplet: it drives both buses itself.
    FFPLL single(1);
    single.process_end_of_phase();
    EXPECT_EQ(single.m_sides[1][0].drv_en, 1u);

    // Only triplet 0 idle on bus 0, while triplet 1 drives it: the segment above runs down into it.
    FFPLL below(2);
    below.m_sides[1][1].drv_en = 1;
    below.m_sides[1][1].iqclk_direction[1] = UP;
    below.process_end_of_phase();
    EXPECT_EQ(below.m_sides[1][1].iqclk_direction[0], DN);

    // That segment may not already run up.
    FFPLL conflict(2);
    conflict.m_sides[1][1].iqclk_direction[0] = UP;
    conflict.m_sides[1][1].iqclk_direction[1] = UP;
    conflict.m_sides[1][0].drv_en = 1;
    EXPECT_ASMJW_ERROR(conflict.process_end_of_phase(),
                       "(side.at(1).iqclk_direction[bus] == DN) || (side.at(1).iqclk_direction[bus] == TRI_STATE)");
}

TEST(NetworkLayouts, TheFamiliesCheckTheirRowsAgainstEachOther)
{
    // Halvern V allows one triplet row more than fractional-PLL rows, Obrel V none.
    TRANSCEIVER_BENCH halvernv(DEV_FAMILY_HALVERNV, 3);
    halvernv.model();
    ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK obrelv;
    EXPECT_ASMJW_ERROR(obrelv.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy),
                       "num_rows == m_fpll.get_num_rows()");
    // The PMA channels of a triplet are three rows of the layouts.
    const ASMJW_28NM_RCLAYOUT& channels = halvernv.model().get_halvernv_model()->get_halvernv_hclk_netwk()->get_pma();
    EXPECT_EQ(channels.get_num_rows(), 9u);
    EXPECT_EQ(channels.get_rclayout(halvernv.column.triplets[2].pma_channels[2])->row, 0u);
}

// The XN network takes its six-packs from the die: the test builder's hold two triplets each, and a die whose
// six-packs held one would give each triplet its own.
TEST(NetworkLayouts, TheXnNetworkGroupsTheTripletsAsTheDieDoes)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 3);
    ASMJW_HALVERNV_MODEL_XNCLK_NETWK& paired = *bench.model().get_halvernv_model()->get_halvernv_xnclk_netwk();
    EXPECT_EQ(paired.get_side(paired.get_pma().get_rclayout(bench.column.triplets[2].triplet)).size(), 2u);
    EXPECT_EQ(paired.get_sixpack(paired.get_pma().get_rclayout(bench.column.triplets[1].triplet))->sixpack_num, 0u);

    XN single(0);
    bench.assembly.device.die().add_quads(DEV_ELEMENT_HSSI_PMA_TRIPLET, 1);
    single.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    EXPECT_EQ(single.m_sides[1].size(), 3u);
    single.add_route(single.m_sides[1], 1, 2);
    EXPECT_EQ(single.m_sides[1][1].x6_driver_enable[0], 1u);
    EXPECT_EQ(single.m_sides[1][1].xn_up_sel, 1u);
    EXPECT_EQ(single.m_sides[1][2].xn_up_sel, 3u);

    bench.assembly.device.die().add_quads(DEV_ELEMENT_HSSI_PMA_TRIPLET, 3);
    EXPECT_ASMJW_ERROR(single.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy),
                       "a six-pack holds one or two triplets");
}

TEST(AttMaps, OnlyTheAttBlockTypesHaveThem)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    ASMJW_HALVERNV_MODEL& model = *bench.model().get_halvernv_model();
    std::vector<int32_t> indexes;
    EXPECT_ASMJW_ERROR(model.get_pma_interface_indexes(0, indexes, static_cast<BLOCK>(340)),
                       "Unsuported att triplet block index");
    // A device without ATT channels has no entries.
    EXPECT_ASMJW_ERROR(model.get_pma_interface_indexes(0, indexes, static_cast<BLOCK>(336)),
                       "vec_iter != m_tx_att_to_pma_map.end()");
    EXPECT_ASMJW_ERROR(model.get_pma_interface_indexes(0, indexes, static_cast<BLOCK>(348)),
                       "vec_iter != m_rx_att_to_pma_map.end()");
}

// On the base devices with ATT channels, an ATT element takes the PMA elements of its triplet by height: a receiver
// all but the third from the bottom, a transmitter all but the bottom one. The PMA elements are listed out of height
// order, so that their block indexes show which ones were taken.
struct ATT_BENCH : TRANSCEIVER_BENCH {
    ATT_BENCH() : TRANSCEIVER_BENCH(DEV_FAMILY_HALVERNV)
    {
        assembly.device.device_record().base_device = static_cast<DEV_DEVICE_ENUM>(412);
        std::vector<uint32_t> receivers, transmitters;
        for (const TEST_TRIPLET& triplet : column.triplets)
            for (const int height : {2, 0, 1})
                receivers.push_back(add_in(DEV_ELEMENT_HSSI_TRIPLET_RX_PMA, triplet, height));
        for (const int height : {2, 0, 1})
            transmitters.push_back(add_in(DEV_ELEMENT_HSSI_TRIPLET_TX_PMA, column.triplets[0], height));
        assembly.add_block(k_rx_att, receivers);
        assembly.add_block(static_cast<BLOCK>(331), transmitters);
        receiver = add_in(DEV_ELEMENT_HSSI_PMA_RX_ATT, column.triplets[0], 0);
        recovery = add_in(DEV_ELEMENT_HSSI_PMA_CDR_ATT, column.triplets[1], 0);
        transmitter = add_in(DEV_ELEMENT_HSSI_PMA_TX_ATT, column.triplets[0], 0);
        // The transmitter ATT settings are sub-blocks of the channels, one instance each.
        assembly.add_block(k_tx_att, transmitters);
    }

    uint32_t add_in(DEV_ELEMENT_ENUM element, const TEST_TRIPLET& triplet, int height)
    {
        return add_inside(element, triplet.triplet, m_z++, height);
    }

    static constexpr BLOCK k_rx_att = static_cast<BLOCK>(348);
    static constexpr BLOCK k_tx_att = static_cast<BLOCK>(336);
    uint32_t receiver = 0, recovery = 0, transmitter = 0;

private:
    int m_z = 20;
};

TEST(AttMaps, AnAttChannelTakesThePmaElementsOfItsTripletByHeight)
{
    ATT_BENCH bench;
    const ASMJW_HALVERNV_MODEL& model = *bench.model().get_halvernv_model();
    std::vector<int32_t> indexes{7};
    model.get_pma_interface_indexes(bench.receiver, indexes, ATT_BENCH::k_rx_att);
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 2}));
    // Both kinds of receiver ATT element are in the one map.
    model.get_pma_interface_indexes(bench.recovery, indexes, static_cast<BLOCK>(347));
    EXPECT_EQ(indexes, (std::vector<int32_t>{4, 5}));
    model.get_pma_interface_indexes(bench.transmitter, indexes, ATT_BENCH::k_tx_att);
    EXPECT_EQ(indexes, (std::vector<int32_t>{2, 0}));
}

// The lock-to-reference select and the PMA interface rule write at the PMA elements of an ATT channel.
TEST(AttMaps, TheAttWritersSetThePmaElementsOfTheirChannel)
{
    ATT_BENCH bench;
    bench.atom_at(CDB_ATOM_HALVERNV_HSSI_PMA_RX_ATT_ENUM, bench.receiver);
    bench.atom_at(CDB_ATOM_HSSI_PMA_TX_ATT_ENUM, bench.transmitter);
    const TYPE lock_to_reference = static_cast<TYPE>(3157), mode = static_cast<TYPE>(3155);
    for (const BLOCK block : {ATT_BENCH::k_rx_att, ATT_BENCH::k_tx_att})
        bench.assembly.add_group(lock_to_reference, block);
    bench.assembly.add_group(mode, ATT_BENCH::k_rx_att, -1, 2);
    bench.assemble();
    using SETTINGS = std::map<uint32_t, uint32_t>;
    EXPECT_EQ(bench.assembly.settings(lock_to_reference, -1, ATT_BENCH::k_rx_att), (SETTINGS{{1, 1}, {2, 1}}));
    EXPECT_EQ(bench.assembly.settings(lock_to_reference, -1, ATT_BENCH::k_tx_att), (SETTINGS{{0, 1}, {2, 1}}));
    EXPECT_EQ(bench.assembly.settings(mode, -1, ATT_BENCH::k_rx_att), (SETTINGS{{1, 2}, {2, 2}}));
}

// Each network setting reads one word of a route record, at its position plus the sub-index where it takes one; the
// words here are numbered from 100.
template <class SETTING>
uint32_t word_of(int type, int32_t sub_index)
{
    const ASMDB_ARCH_GROUP_BASE group({static_cast<TYPE>(type), BLOCK_PM_PMA3_BOT}, {});
    const std::unique_ptr<ASM_ARCH_GROUP> writer(asmjw_search_for_arch_groups(&group, nullptr, nullptr));
    auto* setting = dynamic_cast<SETTING*>(writer.get());
    EXPECT_NE(setting, nullptr) << type;
    typename SETTING::RECORD record{};
    auto* words = reinterpret_cast<uint32_t*>(&record);
    for (uint32_t word = 0; word < sizeof(record) / sizeof(uint32_t); ++word)
        words[word] = 100 + word;
    return setting->get_route_value(sub_index, &record);
}

TEST(NetworkSettings, EachSettingReadsItsWordOfTheRouteRecord)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.model();
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_XN_UP_SEL>(3161, -1), 101u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_XN_DN_SEL>(3162, 99), 102u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_X6_DRIVER_ENABLE>(3163, 1), 104u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_HCLK_TOP_OUT_DRIVER>(3180, -1), 101u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_HCLK_PCS_DRIVER>(3181, 2), 108u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_FFPLL_DRV_EN>(3182, -1), 101u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_FFPLL_IQCLK_DIRECTION>(3183, 1), 103u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_TO_LC_FB>(3164, 7), 101u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_TO_CHNL_FB>(3165, 2), 115u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_TO_FPLL_FB>(3166, -1), 102u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_TO_FPLL_REFCLK>(3167, -1), 103u);
    // The two select groups read the a and the b selects.
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_SEL>(3168, 2), 118u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_SEL>(3169, 2), 121u);
    EXPECT_EQ(word_of<ASMJW_PM_PMA3_IQTXRXCLK_DIRECTION>(3170, 8), 112u);

    EXPECT_ASMJW_ERROR(word_of<ASMJW_PM_PMA3_X6_DRIVER_ENABLE>(3163, -1), "(index >= 0) && (index < 2)");
    EXPECT_ASMJW_ERROR(word_of<ASMJW_PM_PMA3_HCLK_TOP_OUT_DRIVER>(3180, 0), "index == -1");
    EXPECT_ASMJW_ERROR(word_of<ASMJW_PM_PMA3_FFPLL_IQCLK_DIRECTION>(3183, 2), "((index >= 0) && (index < 2))");
    EXPECT_ASMJW_ERROR(word_of<ASMJW_PM_PMA3_IQTXRXCLK_SEL>(3168, 3), "((index >= 0) && (index < 3))");
    EXPECT_ASMJW_ERROR(word_of<ASMJW_PM_PMA3_IQTXRXCLK_DIRECTION>(3170, 9), "((index >= 0) && (index < 9))");
}

} // namespace

namespace {

// A counter of the outer groups may clock the core through a clock buffer as well as a transceiver triplet: the
// buffer lies in no block, so no triplet holds it, and the network passes it by rather than asking for its container.
TEST(MendedFaults, ACounterThatAlsoClocksTheCoreRoutesOnlyToItsTriplet)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 2);
    const TEST_FRACTIONAL_PLL_BLOCK& block = bench.plls.at(0);
    bench.assembly.add_block(BLOCK_FRACTIONAL_PLL, block.plls);
    bench.assembly.add_block(BLOCK_PLL_OUTPUT_COUNTER, block.counters);
    bench.assembly.describe(R"({"conversions": [
        {"name": "pl_ccnt_to_pl_ccnt_group_index", "table": [0, 1, 2, 3, 4, 5, 6, 7, 8]}]})");
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* pll = bench.atom_at(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, block.plls[0]);
    CDB_ATOM_NODE* counter = bench.atom_at(CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM, block.counters[0]);
    design.connect(design.out(pll, DB_VCO_PHASES_OUT), counter, DB_VCO0_PHASES_IN);
    CDB_ATOM_OTERM* clock = design.out(counter, DB_COUNTER_CLOCK_OUT);
    CDB_ATOM_NODE* buffer = design.clock_buffer("core_clock", clock);
    TEST_NETLIST::place(buffer, bench.assembly.device.add_clock_buffer(1, 1));
    design.connect(clock, bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 0), static_cast<DB_INPUT_PORT_TYPE>(80));

    ASMJW_HALVERNV_MODEL& model = *bench.model().get_halvernv_model();
    ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK& network = *model.get_halvernv_ffpll_clk_netwk();
    const int32_t pll_index = ASM_MODEL::s_chip_model->get_index(block.plls[0], BLOCK_FRACTIONAL_PLL);
    network.process_atom(pll, ASM_MODEL::s_ddb_proxy, ASM_MODEL::s_chip_model, ASM_MODEL::s_die, pll_index,
                         BLOCK_FRACTIONAL_PLL);
    const auto* triplet = network.get_pma().get_rclayout(bench.column.triplets[0].triplet);
    ASSERT_NE(triplet, nullptr);
    EXPECT_EQ(network.get_triplet(triplet)->drv_en, 1u);
}

} // namespace
