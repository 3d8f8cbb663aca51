#include "transceiver_bench.h"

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

} // namespace
