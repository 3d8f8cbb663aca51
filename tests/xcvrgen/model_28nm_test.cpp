/*
 * Lays out small sets of records and builds transceiver benches, then compares the numbering, down
 * casts and clock marks that come back with values worked out by hand. The layout test needs no
 * bench. The model tests that add atoms or blocks do so before they ask the bench for its model,
 * because the model is built from what the bench holds at that moment. A static pointer refers to
 * the current model, so each test, and each round of a loop, has a bench of its own.
 */
#include "transceiver_bench.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

using RECORD = ASMJW_28NM_RCLAYOUT::RCLAYOUT_t;

// Keeps the layout's own iteration order, so that one comparison checks both the numbering and the
// order of the records.
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> places(const ASMJW_28NM_RCLAYOUT& layout)
{
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> found; // gid, row, column
    for (const RECORD& record : layout)
        found.emplace_back(record.gid, record.row, record.col);
    return found;
}

TEST(RowColumnLayout, NumbersColumnsFromTheLeftAndRowsFromTheOrigin)
{
    // The second value of a record is its x and the third its y. With x at 5 or 90 and y at 10, 20
    // or 30 there are two columns of three rows.
    const ASMJW_28NM_RCLAYOUT::RECORDS records = {{1, 90, 20}, {2, 5, 10}, {3, 90, 10},
                                                  {4, 5, 30},  {5, 5, 20}, {6, 90, 30}};
    ASMJW_28NM_RCLAYOUT bottom(ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT), top(ASMJW_28NM_RCLAYOUT::TOP_LEFT);
    bottom.layout(records);
    top.layout(records);
    EXPECT_EQ(bottom.get_num_rows(), 3u);
    EXPECT_EQ(bottom.get_num_cols(), 2u);
    using PLACES = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
    // Record 2 at (5, 10) is lowest in the left column and gets row 0, column 0. The list runs
    // down one whole column before the next, whatever the input order.
    EXPECT_EQ(places(bottom), (PLACES{{2, 0, 0}, {5, 1, 0}, {4, 2, 0}, {3, 0, 1}, {1, 1, 1}, {6, 2, 1}}));
    // Only the rows turn round: record 2 moves from row 0 to row 2, and record 4 at y 30 takes row
    // 0.
    EXPECT_EQ(places(top), (PLACES{{4, 0, 0}, {5, 1, 0}, {2, 2, 0}, {6, 0, 1}, {1, 1, 1}, {3, 2, 1}}));
    EXPECT_EQ(top.get_rclayout(5)->row, 1u);
    // An id without a record gives null, so a caller has to check before it reads a row.
    EXPECT_EQ(top.get_rclayout(7), nullptr);

    // A copy keeps records of its own.
    ASMJW_28NM_RCLAYOUT copy(ASMJW_28NM_RCLAYOUT::TOP_LEFT);
    {
        // The source ends with this block, so a copy that still pointed into it would fail the
        // lookup below.
        ASMJW_28NM_RCLAYOUT source = top;
        copy = source;
    }
    EXPECT_EQ(copy.get_rclayout(2)->row, 2u);

    // One column, and no columns or three.
    bottom.layout({{1, 5, 10}, {2, 5, 20}});
    // This object held two columns before. The count of 1 shows that a new layout replaces the old
    // records instead of adding to them.
    EXPECT_EQ(bottom.get_num_cols(), 1u);
    EXPECT_ASMJW_ERROR(bottom.layout({{1, 5, 10}, {2, 6, 10}, {3, 7, 10}}), "(xs.size() == 1) || (xs.size() == 2)");
    EXPECT_ASMJW_ERROR(bottom.layout({}), "(xs.size() == 1) || (xs.size() == 2)");
}

TEST(TwentyEightNmModel, AChannelIsNumberedByTheEndOfItsName)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    ASMJW_28NM_BASE_MODEL& model = bench.model();
    const TEST_TRIPLET& triplet = bench.column.triplets[1];
    // The index counts within the triplet: the last channel of triplet 1 is 2, not 5 as a count
    // along the column would give.
    EXPECT_EQ(model.get_hssi_channel_index(triplet.pma_channels[2]), 2u);
    EXPECT_EQ(model.get_hssi_channel_index(triplet.rx_buffers[1]), 1u);
    EXPECT_ASMJW_ERROR(model.get_hssi_channel_index(DEV_ILLEGAL_GLOBAL_ID), "gid != DEV_ILLEGAL_GLOBAL_ID");

    // The 7 is a marker: a found channel overwrites it, while a lookup that returns 0 must leave
    // it alone.
    uint32_t pma = 7;
    ASSERT_EQ(model.find_pma_channel_gid(triplet.pcs_channels[1], &pma), 1);
    EXPECT_EQ(pma, triplet.pma_channels[1]);
    pma = 7;
    EXPECT_EQ(model.find_pma_channel_gid(triplet.pma_channels[1], &pma), 0);
    EXPECT_EQ(pma, 7u);
}

TEST(TwentyEightNmModel, TheModelsRegisterThemselvesAndAnswerTheirOwnDownCast)
{
    for (const DEV_FAMILY_ENUM user_family : {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV}) {
        // The device family stays the same in both rounds, so the different answer to the last
        // down cast comes from the user family alone.
        TRANSCEIVER_BENCH bench(DEV_FAMILY_OBRELV, 2, {}, user_family);
        ASMJW_28NM_BASE_MODEL& model = bench.model();
        EXPECT_EQ(ASM_MODEL::s_jw_model, &model);
        EXPECT_EQ(model.get_28nm_base_model(), &model);
        EXPECT_ASMJW_ERROR(model.get_halvernv_model(), "Illegal function call");
        if (user_family == DEV_FAMILY_OBRELV)
            EXPECT_EQ(model.get_obrelv_model(), &model);
        else
            EXPECT_ASMJW_ERROR(model.get_obrelv_model(), "Illegal function call");
    }
}

// The reference-clock divider of a channel fed from an I/O pin marks the channel's receiver buffer and clock
// generator.
TEST(TwentyEightNmModel, RecordsTheChannelsOfReferenceClocksFromPins)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_NETLIST& design = bench.assembly.design;
    const TEST_PIN pin = design.input_pin("refclk");
    CDB_ATOM_NODE* divider = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 1, 2);
    design.connect(pin.signal, divider, static_cast<DB_INPUT_PORT_TYPE>(3259));
    // A second divider on the same channel and pin: marking a channel twice must work like marking
    // it once.
    CDB_ATOM_NODE* second = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 1, 2);
    design.connect(pin.signal, second, static_cast<DB_INPUT_PORT_TYPE>(3259));
    // This divider is clocked from logic instead of a pin, so its channel, 0 of triplet 0, must
    // stay unmarked.
    CDB_ATOM_NODE* unfed = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 0, 0);
    design.connect(design.out(design.lut("core")), unfed, static_cast<DB_INPUT_PORT_TYPE>(3259));
    ASMJW_28NM_BASE_MODEL& model = bench.model();
    ASMDB_SETTING_STREAMS streams;
    for (CDB_ATOM_NODE* atom : {divider, second, unfed})
        model.process_refclk_dividers_driven_by_io(atom);

    const TEST_TRIPLET& triplet = bench.column.triplets[1];
    EXPECT_EQ(model.enable_pma_tx_cgb(triplet.tx_clock_generators[2]), 1);
    EXPECT_EQ(model.enable_pma_tx_cgb(bench.column.triplets[0].tx_clock_generators[0]), 0);
    EXPECT_EQ(model.tx_cgb_used_in_rx_pin_as_refclk(triplet.triplet, 2), 1);
    // The mark belongs to one channel, so channel 1 of the same triplet does not share that of
    // channel 2.
    EXPECT_EQ(model.tx_cgb_used_in_rx_pin_as_refclk(triplet.triplet, 1), 0);
    CDB_ATOM_NODE* cdr = bench.atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, 1, 2);
    EXPECT_EQ(model.cmu_pll_and_rx_pin_as_refclk_in_same_channel(cdr), 1);
    // The divider lies in the marked channel too, yet the answer is 0 because it is not a PLL
    // atom.
    EXPECT_EQ(model.cmu_pll_and_rx_pin_as_refclk_in_same_channel(divider), 0);
}

} // namespace

namespace {

// Equal rows and columns of PMA and PCS channels may still hide a column with more PCS channels; pairing them by
// position would read past the PMA channels.
TEST(MendedFaults, MorePcsThanPmaChannelsStopTheModel)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 2);
    TEST_DEVICE& device = bench.assembly.device;
    device.add_transceivers(1, 1, 2);
    device.add_fractional_pll_block(0, 1, 2);
    const TEST_TRIPLET& triplet = bench.column.triplets[0];
    const DEV_LOCATION place = device.die().get_location(triplet.pcs_channels[0]);
    // The new channel repeats the x and y of an existing one and differs in z, so it adds a record
    // but no row or column.
    device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL,
                      .x = place[DEV_LOCATION_X],
                      .y = place[DEV_LOCATION_Y],
                      .parent = triplet.triplet,
                      .z = 3});
    EXPECT_ASMJW_ERROR(bench.model(), "m_pma_channel_rclayout has a record for every record of m_pcs_channel_rclayout");
}

} // namespace
