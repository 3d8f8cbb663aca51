#include "support/base/test_support.h"
#include "support/device/test_device.h"

using testing::ElementsAre;

namespace {

TEST_DEVICE_OPTIONS by_z()
{
    return {.nx = 16, .ny = 12, .third_coordinate = DEV_LOCATION_Z};
}

// What the transceiver models find of a quad: channels by row and z, their quad as container, and the numbers.
TEST(HardBlocks, QuadsOfTheOlderTransceiverFamilies)
{
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_LOWBECK, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON, DEV_FAMILY_WJW}) {
        TEST_DEVICE device(family, by_z());
        const TEST_TRANSCEIVERS column = device.add_transceivers(14, 2, 2);
        ASSERT_EQ(column.quads.size(), 2U) << family;
        EXPECT_TRUE(column.triplets.empty());
        const DEV_DIE_INFO& die = device.die();
        const TEST_QUAD& upper = column.quads[1];
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_HSSI_TX_PMA), 8);
        EXPECT_EQ(die.get_enclosing_block(upper.channels[3].tx_pma), upper.quad);
        EXPECT_EQ(die.get_enclosing_block(upper.cmu_pll), upper.quad);

        DEV_LOCATION location(14, 9);
        location[DEV_LOCATION_Z] = 3;
        EXPECT_EQ(die.get_global_id(DEV_ELEMENT_HSSI_TX_PMA, location), upper.channels[3].tx_pma);
        EXPECT_EQ(die.get_int_data(upper.channels[3].tx_pma, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID), 3);
        EXPECT_EQ(die.get_int_data(upper.channels[3].tx_pma, DEV_DIE_INFO_INT_QUAD_NUMBER), 1);
        EXPECT_EQ(die.get_int_data(upper.channels[3].tx_pma, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM),
                  family == DEV_FAMILY_QUILLON ? DEV_PHYS_IMPL_DEFAULT : DEV_PHYS_IMPL_REGULAR);
        EXPECT_EQ(die.get_int_data(upper.quad, DEV_DIE_INFO_INT_MASTER_QUAD), 0);
        EXPECT_EQ(die.get_int_data(column.quads[0].quad, DEV_DIE_INFO_INT_SLAVE_QUAD), 1);
        EXPECT_EQ(die.get_int_data(upper.quad, DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK), 0);
        EXPECT_EQ(die.get_enclosing_block(column.transceiver_pll), column.lc_block);

        // The IQCMU drives the first segment of each of the lines (four in Quillon, else two), and that the second.
        EXPECT_EQ(die.get_fanouts(upper.iqcmu).size(), family == DEV_FAMILY_QUILLON ? 4U : 2U);
        EXPECT_THAT(die.get_fanouts(upper.segments[0]), ElementsAre(upper.segments[1]));
    }
}

TEST(HardBlocks, TripletsOfThe28NmFamiliesAreNamedBySide)
{
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, DEV_FAMILY_HALVERNV}) {
        TEST_DEVICE device(family, by_z());
        const TEST_TRANSCEIVERS left = device.add_transceivers(1, 2, 2), right = device.add_transceivers(14, 2, 2);
        ASSERT_EQ(right.triplets.size(), 2U);
        EXPECT_TRUE(right.quads.empty());
        const DEV_DIE_INFO& die = device.die();
        const TEST_TRIPLET& triplet = right.triplets[1];
        EXPECT_EQ(device.place().get_subblock_info(triplet.triplet)->get_name(), "PMA_R1");
        EXPECT_EQ(die.get_element_name(triplet.triplet), "pma_r1");
        EXPECT_EQ(device.place().get_subblock_info(left.triplets[0].triplet)->get_name(), "PMA_L0");
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_HSSI_PMA_CHANNEL), 12);
        EXPECT_EQ(die.get_enclosing_block(triplet.rx_buffers[2]), triplet.triplet);
        EXPECT_EQ(device.place().get_place_block(triplet.tx_clock_generators[2])->get_parent()->get_global_id(),
                  triplet.pma_channels[2]);
        EXPECT_EQ(die.get_int_data(triplet.pcs_channels[2], DEV_DIE_INFO_INT_ID), 5);
        EXPECT_EQ(die.get_int_data(right.calibration_block, DEV_DIE_INFO_INT_ID), 1);
        // Each column pairs its triplets into six-packs from the bottom.
        EXPECT_EQ(die.get_quad_place(triplet.triplet), (DEV_QUAD_PLACE{.quad = 0, .position = 1}));
        EXPECT_EQ(die.get_quad_place(left.triplets[0].triplet), (DEV_QUAD_PLACE{.quad = 0, .position = 0}));
    }
}

TEST(HardBlocks, PllBlocksClustersAndHardIp)
{
    TEST_DEVICE device(DEV_FAMILY_HALVERNV, by_z());
    const TEST_FRACTIONAL_PLL_BLOCK pll = device.add_fractional_pll_block(13, 4, 2);
    const TEST_CLOCK_CLUSTER cluster = device.add_clock_buffer_cluster(2, 0, 4, "X_MUXSEL_3", 6);
    const DEV_GLOBAL_ID hip = device.add_pcie_hard_ip(14, 2);
    const DEV_GLOBAL_ID aux = device.add_pl_aux(13, 8);
    const DEV_DIE_INFO& die = device.die();

    EXPECT_EQ(die.get_element_name(pll.block), "pll_r0");
    EXPECT_EQ(die.get_int_data(pll.block, DEV_DIE_INFO_INT_PLL_POSITION), 2);
    EXPECT_EQ(device.place().get_subblock_info(pll.plls[1])->get_name(), "pll_r");
    ASSERT_EQ(pll.counters.size(), 18U);
    EXPECT_EQ(die.get_location(pll.counters[17])[DEV_LOCATION_Y], 5);
    EXPECT_EQ(die.get_enclosing_block(pll.counters[17]), pll.block);

    const DEV_GLOBAL_ID select = cluster.selects[5];
    EXPECT_EQ(die.get_element_name(select), "X_MUXSEL_3_RE[5]_X2_Y0");
    EXPECT_EQ(device.route().get_blc_identifiers(select).front().port, "X_MUXSEL_3_RE[5]");
    EXPECT_EQ(device.element(DEV_ELEMENT_BLOCK_OWNED_WIRE).get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE), 795);
    EXPECT_THAT(die.get_fanouts(select), ElementsAre(cluster.clock_buffers[0]));
    EXPECT_EQ(die.get_enclosing_block(cluster.clock_buffers[3]), cluster.cluster);
    EXPECT_THAT(die.get_fanouts(cluster.clock_buffers[3]), ElementsAre(cluster.global_wires[3]));
    EXPECT_EQ(die.get_int_data(cluster.clock_buffers[3], DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER),
              die.get_location(cluster.global_wires[3])[DEV_LOCATION_INDEX]);

    EXPECT_EQ(die.get_height(hip), 4);
    EXPECT_EQ(die.get_element_enum(aux), DEV_ELEMENT_PL_AUX);
}

} // namespace
