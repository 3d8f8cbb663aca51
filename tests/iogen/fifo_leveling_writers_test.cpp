/*
 * Runs small simulated chips and checks the settings written for DQS FIFOs, leveling delay chains
 * and PHY clock buffers. A test places atoms, connects and routes their terminals, and then runs
 * the chip; the settings are read after that. Results are maps from block index to value, and an
 * empty map means that nothing was written, which differs from a written 0. Routing is part of the
 * input: element types and port names along a path decide many of the values. Leveling tests also
 * hook before_atom to set static indexes of ASM_MODEL.
 */
#include "iogen/test_io_chip.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

constexpr uint32_t k_group = 1;

// Takes the type as a bare number. The default index -1 matches the default of add_groups, so a
// group added without an index is read back without one.
SETTINGS written(TEST_IO_CHIP& chip, int type, int32_t index = -1)
{
    return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index);
}

// Adds a group for every pairing of a type with an index: two types with the indexes {0, 3} make
// four groups.
void add_groups(TEST_IO_CHIP& chip, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::initializer_list<int> types,
                std::initializer_list<int32_t> indexes = {-1})
{
    for (const int type : types)
        for (const int32_t index : indexes)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, block_type, index);
}

// The register that controls the FIFO of DQS group 1, clocked over elements with these block-level ports, in the order
// in which the clock passes them.
CDB_ATOM_NODE* add_fifo_register(TEST_IO_CHIP& chip, std::initializer_list<std::pair<CDB_RE_TYPE, const char*>> lines)
{
    CDB_ATOM_NODE* ff = chip.add_to_dqs_group(
        k_group, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_FIFO_CONTROL_PATH});
    // Two fixed hops frame the lines, so a clock over two lines has a path of four hops.
    std::vector<TEST_HOP> hops = {chip.wire(CDB_RE_LEIM_ENUM)};
    for (const auto& [type, port] : lines)
        hops.push_back(chip.wire(type, 0, port));
    hops.push_back(chip.wire(CDB_RE_WIRE_ENUM)); // the register's own input element
    // The route is attached to the input terminal that connect returns. The register goes back to
    // the caller before any run, so its other inputs can still be inverted or tied.
    chip.design.route(chip.design.connect(chip.core_signal(), ff, DB_CLOCK), hops);
    return ff;
}

TEST(IoFifo, TheWriteClockIsTheHalfRateClockOrAStrobe)
{
    // An initializer_list does not own its elements. Initialized with braces inside this named
    // array, the lists keep their backing arrays alive as long as cases, which lets the loop read
    // them.
    const struct {
        std::initializer_list<std::pair<CDB_RE_TYPE, const char*>> lines;
        SETTINGS settings;
    } cases[] = {
        {{{CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK[0]"}}, {{k_group, 0}}},
        {{{CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "DQS_BUS[0]"}}, {{k_group, 1}}},
        {{{CDB_RE_DQS_LOGIC_RE_ENUM, "NDQS_BUS[0]"}, {CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "DQS_BUS[0]"}}, {{k_group, 2}}},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        add_fifo_register(chip, c.lines);
        chip.run({ASMDB_AT_MIO_DQS_FIFO_WRCLK_SELECT, ASMDB_AT_MIO_DQS_FIFO_WRITE_ENABLE});
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_WRCLK_SELECT), c.settings);
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_WRITE_ENABLE), (SETTINGS{{k_group, 1}}));
    }
    // This path passes a half-rate line and a strobe line at once. The check demands exactly one
    // of the two, the ^ in its text, so the run ends instead of preferring one.
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    add_fifo_register(
        chip, {{CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK[0]"}, {CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "DQS_BUS[0]"}});
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_MIO_DQS_FIFO_WRCLK_SELECT}), "ASMIO", "hr_rsc_clk ^ dqsbus");
}

TEST(IoFifo, TheInversionsNeedAFifoInTheGroup)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* ff = add_fifo_register(chip, {{CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK[0]"}});
    chip.feed(ff, DB_DATA_IN)->set_invert();
    // For a constant, the inversion is relative to the level at which the port floats: VCC gives 1
    // if DB_CLEAR floats low and 0 if it floats high. The expectation therefore asks the atom
    // instead of fixing a number.
    chip.design.tie(true, ff, DB_CLEAR);
    chip.run({ASMDB_AT_MIO_DQS_FIFO_DATA_LOW_INVERT, ASMDB_AT_MIO_DQS_FIFO_RESET_INVERT,
              ASMDB_AT_MIO_DQS_FIFO_DATA_HIGH_INVERT});
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_DATA_LOW_INVERT), (SETTINGS{{k_group, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_RESET_INVERT), (SETTINGS{{k_group, !ff->floats_high(DB_CLEAR)}}));
    // The high data inversion is run with the other two but gets no entry, and a written 0 would
    // fail here.
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_DATA_HIGH_INVERT), SETTINGS{});
}

// Adds a chain with the given source and installs a hook that sets leveling index 0 when the chain
// comes up. A test that assigns before_atom afterwards replaces this hook and must set the chain's
// index itself.
CDB_ATOM_NODE* add_leveling_chain(TEST_IO_CHIP& chip, int clock_source)
{
    CDB_ATOM_NODE* chain =
        chip.add_to_leveling_block(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
    chain->set(CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
    chain->set(CGA_BOOL_USE_DUTY_CYCLE_CORRECTION, false);
    // Captures by value because the hook runs after this function has returned, when a reference
    // to the local pointer would dangle. For other atoms it leaves the index as it is.
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        if (atom == chain)
            ASM_MODEL::s_leveling_index = 0;
    };
    return chain;
}

TEST(IoLeveling, EachClockSourceHasItsArchGroup)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    add_leveling_chain(chip, 1);
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN,
               {ASMDB_AT_LEVELING_DELAY_CHAIN_CLOCK_SELECT, ASMDB_AT_LEVELING_DELAY_CHAIN_POWER_SAVING}, {0, 3});
    // These two are added without an index, and source 1 writes neither. The next test shows
    // source 0 writing the first and source 2 the second.
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN,
               {ASMDB_AT_LEVELING_DELAY_CHAIN_DQS_DCC, ASMDB_AT_LEVELING_DELAY_CHAIN_DQ_DCC});
    chip.run();
    // Source 1 is served by the fourth arch group; nothing drives the chain.
    for (const int type : {2770, 2773}) {
        EXPECT_EQ(written(chip, type, 3), (SETTINGS{{0, 0}})) << type;
        EXPECT_EQ(written(chip, type, 0), SETTINGS{}) << type;
    }
    for (const int type : {2777, 2778})
        EXPECT_EQ(written(chip, type), SETTINGS{}) << type;
}

TEST(IoLeveling, ADutyCycleWriterServesOneSource)
{
    // The first entry names std::tuple and fixes the element type, so the second can be plain
    // braces. Source 0 expects one DQS entry and no DQ entry, source 2 the reverse.
    for (const auto& [source, dqs, dq] : {std::tuple{0, 1, 0}, {2, 0, 1}}) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        add_leveling_chain(chip, source);
        add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN,
                   {ASMDB_AT_LEVELING_DELAY_CHAIN_DQS_DCC, ASMDB_AT_LEVELING_DELAY_CHAIN_DQ_DCC});
        chip.run();
        EXPECT_EQ(written(chip, 2777).size(), static_cast<size_t>(dqs)) << source;
        EXPECT_EQ(written(chip, 2778).size(), static_cast<size_t>(dq)) << source;
    }
}

// Here source 4 is served by index 0 and index 1 stays empty. Slots depend on the family: source 0
// has index 1 on this one, but index 0 on DEV_FAMILY_HALVERNV.
TEST(IoLeveling, TheMidrangeSourcesHaveOtherSlots)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    add_leveling_chain(chip, 4);
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN, {ASMDB_AT_IO_LEVELING_CLOCK_ENABLE, ASMDB_AT_IO_LEVELING_CLOCK_SELECT},
               {0, 1});
    chip.run();
    for (const int type : {2693, 2704})
        EXPECT_EQ(written(chip, type, 0).size(), 1U) << type;
    EXPECT_EQ(written(chip, 2693, 0), (SETTINGS{{0, 1}}));
    EXPECT_EQ(written(chip, 2704, 0), (SETTINGS{{0, 0}}));
    EXPECT_EQ(written(chip, 2693, 1), SETTINGS{});
}

// DEV_FAMILY_HALVERNV accepts source 1 and writes it at index 3, so the error belongs to the
// family and not to the number.
TEST(IoLeveling, TheMidrangeChainsHaveNoSecondSource)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    add_leveling_chain(chip, 1);
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_LEVELING_CLOCK_ENABLE}), "ASMIO",
                          "Unexpected LEVELING_DELAY_CHAIN_CLOCK_SOURCE");
}

TEST(IoLeveling, TheAcClockIsTheLastOutputThatReachesTheMemoryPhy)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    CDB_ATOM_NODE* chain = add_leveling_chain(chip, 0);
    // Output 1 is connected plain and output 3 inverted, so the results show together which one
    // was taken: select 3 with inversion 1, where output 1 would give 1 and 0.
    for (const int output : {1, 3}) {
        CDB_ATOM_NODE* phy = chip.add_to_leveling_block(CDB_ATOM_MEM_PHY_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
        chip.design.connect(chip.design.out(chain, DB_DIVIDED_CLOCK_OUT, output), phy, DB_AC_CLOCK)
            ->set_invert(output == 3);
    }
    chip.run({ASMDB_AT_IO_LEVELING_AC_CLOCK_SELECT, ASMDB_AT_IO_LEVELING_AC_CLOCK_INVERT,
              ASMDB_AT_IO_LEVELING_PHYCLK_ENABLE});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LEVELING_AC_CLOCK_SELECT), (SETTINGS{{0, 3}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LEVELING_AC_CLOCK_INVERT), (SETTINGS{{0, 1}}));
    EXPECT_EQ(chip.setting(ASMDB_AT_IO_LEVELING_PHYCLK_ENABLE, 0), 1);
}

TEST(IoLeveling, AReceiverReachesAPllThroughTheLevelingBlock)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    CDB_ATOM_NODE* chain = add_leveling_chain(chip, 0);
    const DEV_GLOBAL_ID block = chip.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2});
    CDB_ATOM_NODE* receiver = chip.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "receiver");
    chip.design.place(receiver, DEV_ELEMENT_SERDES_BLOCK, block);
    // Replaces the hook of add_leveling_chain, so the chain's index 0 is set again here. Both
    // indexes are put to -1 for other atoms; otherwise the receiver could be processed under the
    // chain's leveling index.
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        ASM_MODEL::s_leveling_index = atom == chain ? 0 : -1;
        ASM_MODEL::s_rx_index = atom == receiver ? 0 : -1;
    };
    // The element lies in the leveling delay chain's place; its port names PLL output 1 and its index is 2.
    const DEV_LOCATION place = chip.device.die().get_location(chain->get_location_index());
    const DEV_GLOBAL_ID ffpll = chip.device.add_wire(
        {.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = place[DEV_LOCATION_X], .y = place[DEV_LOCATION_Y]});
    chip.device.route().add_blc_identifier(ffpll, {DEV_ELEMENT_IO, "INPUT", "FFPLL1[2]"});
    // The first hop is the element made above and not a chip.wire, because its position and port
    // identifier had to be set by hand.
    chip.design.route(chip.design.connect(chip.core_signal(), receiver, DB_SERDES_RX_ENABLE),
                      {{CDB_RE_WIRE_ENUM, ffpll}, chip.wire(CDB_RE_WIRE_ENUM)});
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN, {ASMDB_AT_IO_LEVELING_CLOCK_ENABLE, ASMDB_AT_IO_LEVELING_PLL_SELECT},
               {0, 1, 2});
    chip.run();

    // The chain's own source 0 is served by the second arch group, the receiver's PLL output by the third.
    EXPECT_EQ(written(chip, 2693, 0), SETTINGS{});
    EXPECT_EQ(written(chip, 2693, 1), (SETTINGS{{0, 1}}));
    EXPECT_EQ(written(chip, 2693, 2), (SETTINGS{{0, 1}}));
    EXPECT_EQ(written(chip, 2706, 2), (SETTINGS{{0, 1}}));
}

TEST(IoFifo, TheReadEnableRegisterIsBypassedUnlessTheReadStalls)
{
    // The setting is the negation of the parameter: 1 without stalling, 0 with it. Both are
    // written values, so neither pass expects an empty map.
    for (const bool stalls : {false, true}) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        chip.add_to_dqs_group(k_group, CDB_ATOM_READ_FIFO_READ_ENABLE_ENUM, {DEV_ELEMENT_READ_FIFO_READ_ENABLE})
            ->set(CGA_BOOL_USE_STALLED_READ_ENABLE, stalls);
        chip.run({ASMDB_AT_MIO_DQS_FIFO_READ_ENABLE_BYPASS});
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_READ_ENABLE_BYPASS), (SETTINGS{{k_group, !stalls}}));
    }
}

// The path leaves the buffer through a first-level pair, L1ALT into L1MUX, then a second-level
// pair, L2FAST into L2MUX, and ends at the root. Group 0 gets 1 and group 4 gets 0, both under key
// 1.
TEST(IoLeveling, APhyClockBufferSelectsTheFastPathOfEachMultiplexer)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    // The buffer lies in the first column of the clock tree.
    const DEV_GLOBAL_ID block = chip.device.add_block({.element = DEV_ELEMENT_CLKBUF, .x = 2, .y = 2});
    CDB_ATOM_NODE* buffer = chip.design.add(CDB_ATOM_PHY_CLKBUF_ENUM, "buffer");
    chip.design.place(buffer, DEV_ELEMENT_CLKBUF, block);
    // Numbers the buffer 3 by hand and every other atom -1, so the LUT that reads the clock is not
    // taken for a buffer.
    chip.before_atom = [=](CDB_ATOM_NODE* atom) { ASM_MODEL::s_phyclk_index = atom == buffer ? 3 : -1; };
    const auto element = [&](DEV_ELEMENT_ENUM type) {
        return TEST_HOP{CDB_RE_WIRE_ENUM, chip.device.add_wire({.element = type, .x = 2, .y = 2})};
    };
    // The LUT gives the clock output a destination, since a route is held by a receiving terminal.
    CDB_ATOM_NODE* reader = chip.design.lut("reader", {chip.design.out(buffer, DB_OPORT_CLOCK_OUT, 1)});
    chip.design.route(reader->get_input_term_by_type(DB_DATA_A),
                      {element(DEV_ELEMENT_PHY_CLKBUF_OUTPUT), element(DEV_ELEMENT_PHYCLK_L1ALT),
                       element(DEV_ELEMENT_PHYCLK_L1MUX), element(DEV_ELEMENT_PHYCLK_L2FAST),
                       element(DEV_ELEMENT_PHYCLK_L2MUX), element(DEV_ELEMENT_PHYCLK_ROOT)});
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN, {ASMDB_AT_PHYCLK_2X1_MUX}, {0, 4, 8});
    chip.run();

    // The select of each pair of buffers; the third arch group serves no multiplexer here.
    EXPECT_EQ(written(chip, 3194, 0), (SETTINGS{{1, 1}}));
    EXPECT_EQ(written(chip, 3194, 4), (SETTINGS{{1, 0}}));
    EXPECT_EQ(written(chip, 3194, 8), SETTINGS{});
}

// The driver publishes a buffer's index as the position of its element among those that receive the PHY clocks.
TEST(IoLeveling, APhyClockBufferIsNumberedByItsElement)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    // The buffer is placed on the second of two sinks, so its position is 1 and cannot be confused
    // with a default of 0. No before_atom is set: the index has to come from the run itself.
    std::vector<DEV_GLOBAL_ID> sinks;
    for (const int y : {1, 2})
        sinks.push_back(chip.device.add_block({.element = DEV_ELEMENT_PHYCLK_SINK, .x = 2, .y = y}));
    CDB_ATOM_NODE* buffer = chip.design.add(CDB_ATOM_PHY_CLKBUF_ENUM, "buffer");
    chip.design.place(buffer, DEV_ELEMENT_PHYCLK_SINK, sinks[1]);
    const auto element = [&](DEV_ELEMENT_ENUM type) {
        return TEST_HOP{CDB_RE_WIRE_ENUM, chip.device.add_wire({.element = type, .x = 2, .y = 2})};
    };
    CDB_ATOM_NODE* reader = chip.design.lut("reader", {chip.design.out(buffer, DB_OPORT_CLOCK_OUT, 0)});
    chip.design.route(reader->get_input_term_by_type(DB_DATA_A),
                      {element(DEV_ELEMENT_PHY_CLKBUF_OUTPUT), element(DEV_ELEMENT_PHYCLK_L1ALT),
                       element(DEV_ELEMENT_PHYCLK_L1MUX), element(DEV_ELEMENT_PHYCLK_ROOT)});
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN, {ASMDB_AT_PHYCLK_2X1_MUX}, {0});
    chip.run();

    EXPECT_EQ(written(chip, 3194, 0), (SETTINGS{{1, 1}}));
}

TEST(IoFifo, ACoreClockOfAGroupThatInvertsItsEnableClockIsInvertedOnceMore)
{
    // Two inversions cancel. The register's clock is inverted in both passes, which gives 1 on its
    // own and 0 once the group's enable clock is inverted too.
    for (const bool inverts_enable_clock : {false, true}) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        CDB_ATOM_NODE* ff = add_fifo_register(chip, {{CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK[0]"}});
        ff->get_input_term_by_type(DB_CLOCK)->set_invert();
        if (inverts_enable_clock) {
            CDB_ATOM_NODE* ddio =
                chip.add_to_dqs_group(k_group, CDB_ATOM_DDIO_OUT_ENUM,
                                      {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DQS_POSTAMBLE_PATH});
            CDB_ATOM_OTERM* clock = chip.core_signal();
            CDB_ATOM_ITERM* high = chip.design.connect(clock, ddio, DB_CLOCK_HIGH);
            high->set_invert();
            chip.design.route(
                high, {chip.wire(CDB_RE_DQS_LOGIC_RE_ENUM, 0, "IOEHR_RSC_CLKK[0]"), chip.wire(CDB_RE_WIRE_ENUM)});
            // The three clocks of a DDIO register are one signal.
            for (const auto other : {DB_CLOCK_LOW, DB_MUX_SELECT})
                chip.design.connect(clock, ddio, other)->set_invert();
        }
        chip.run({ASMDB_AT_MIO_DQS_FIFO_CLOCK_INVERT});
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_FIFO_CLOCK_INVERT), (SETTINGS{{k_group, !inverts_enable_clock}}));
    }
}

TEST(IoLeveling, APllSourceIsNumberedByTheRoutingBehindTheChain)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* chain = add_leveling_chain(chip, 0);
    CDB_ATOM_NODE* pll = chip.design.add(CDB_ATOM_HALVERNV_PLL_ENUM, "pll");
    // The digit in the port name numbers the PLL: FFPLL3 is expected below as the setting 3.
    chip.design.route(chip.design.connect(chip.design.out(pll, DB_OPORT_CLOCK_OUT), chain, DB_LEVELING_CLOCK_IN),
                      {chip.wire(CDB_RE_WIRE_ENUM, 0, "FFPLL3[0]"), chip.wire(CDB_RE_WIRE_ENUM)});
    add_groups(chip, BLOCK_LEVELING_DELAY_CHAIN,
               {ASMDB_AT_LEVELING_DELAY_CHAIN_PLL_SELECT, ASMDB_AT_LEVELING_DELAY_CHAIN_CLOCK_SELECT}, {0, 1, 2});
    chip.run();

    // The source's own arch group and the third one take the PLL's number.
    EXPECT_EQ(written(chip, 2771, 0), (SETTINGS{{0, 3}}));
    EXPECT_EQ(written(chip, 2771, 1), SETTINGS{});
    EXPECT_EQ(written(chip, 2771, 2), (SETTINGS{{0, 3}}));
    EXPECT_EQ(written(chip, 2770, 0), (SETTINGS{{0, 1}}));
}

} // namespace
