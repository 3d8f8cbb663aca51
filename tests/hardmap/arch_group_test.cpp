/*
 * Checks how transceiver channels are numbered across the die: those of the left side come first,
 * and the right side goes on from their count.
 */
#include "comp/asmdd/asmdd_internal.h"
#include "hardmap/hardmap_bench.h"

namespace {

// Triplets in the left half of the 12-column grid are "PMA_L<n>", in the right half "PMA_R<n>".
TEST(ArchGroup, RightSideChannelsComeAfterTheLeftSide)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    assembly.device.add_transceivers(1, 1, 2);
    const TEST_TRANSCEIVERS right = assembly.device.add_transceivers(10, 1, 2);
    assembly.start();
    EXPECT_EQ(asmdd_left_pma_channels(), 6u);
    const TEST_TRIPLET& pma_r1 = right.triplets[1];
    // Two left triplets of three channels take 0 to 5, so channel 2 of right triplet 1 is 6 + 3 +
    // 2 = 11.
    EXPECT_EQ(asmdd_pcs_index_of_channel(pma_r1.pma_channels[2], pma_r1.triplet, 2), 11u);
}

TEST(ArchGroup, ADieWithoutLeftTripletsHasNoLeftChannels)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    const TEST_TRANSCEIVERS right = assembly.device.add_transceivers(10, 1, 1);
    assembly.start();
    EXPECT_EQ(asmdd_left_pma_channels(), 0u);
    EXPECT_EQ(asmdd_pcs_index_of_channel(right.triplets[0].pma_channels[1], right.triplets[0].triplet, 1), 1u);
}

} // namespace
