/*
 * Checks the settings that strobe groups of the midrange families get from their atoms. The
 * fixture holds one chip: helpers place atoms in DQS group 1, run registers types on BLOCK_DQS and
 * then runs the chip, and written reads a result by type number and index. Constants, inversions
 * and routes must therefore be in place before run. A derived fixture adds the path of a strobe
 * over the local bus, and tests that need several chips build their own. Rejected inputs are
 * recognized by the text of the internal error that ends the run.
 */
#include "iogen/test_io_chip.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// Obrel V. The atoms go into DQS group 1. Types are given by their numbers in the assembler database.
class IoMidrangeDqs : public testing::Test {
protected:
    static constexpr uint32_t k_group = 1;

    CDB_ATOM_NODE* add(CDB_ATOM_TYPE type, const TEST_PLACE& place)
    {
        return chip.add_to_dqs_group(k_group, type, place);
    }
    CDB_ATOM_NODE* add_delay_chain() { return add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}); }
    // The high register of the LFIFO's half-rate path.
    CDB_ATOM_NODE* add_lfifo_register()
    {
        CDB_ATOM_NODE* atom = add(CDB_ATOM_DDIO_OUT_ENUM, {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT,
                                                           DEV_ELEMENT_LFIFO_HALF_RATE_PATH, "DDIO_OUT0"});
        for (const auto clock : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT})
            chip.design.tie(true, atom, clock);
        return atom;
    }
    // The channel sits in a serial block and joins no strobe group by being placed, unlike atoms
    // made with add.
    CDB_ATOM_NODE* add_channel(CDB_ATOM_TYPE type)
    {
        const DEV_GLOBAL_ID gid = chip.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2});
        CDB_ATOM_NODE* atom = chip.design.add(type, "channel");
        chip.design.place(atom, DEV_ELEMENT_SERDES_BLOCK, gid);
        return atom;
    }

    // Gives all the types one index and runs at once, so groups with other indexes must be added
    // by hand before this call, as the inversion test does.
    void run(std::initializer_list<int> types, int32_t index = -1)
    {
        for (const int type : types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS, index);
        chip.run();
    }
    SETTINGS written(int type, int32_t index = -1) { return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index); }

    // googletest constructs a new fixture for every TEST_F, so no atoms or groups carry over from
    // one test to the next.
    TEST_IO_CHIP chip{DEV_FAMILY_OBRELV};
};

TEST_F(IoMidrangeDqs, TheControlsOfADelayChainMustAgree)
{
    CDB_ATOM_NODE* chain = add_delay_chain();
    // Constants of both levels may be mixed: controls 0 and 6 are tied to VCC and 1 to GND, and
    // the group still gets a single select without an error.
    chip.design.tie(true, chain, DB_DELAY_CTRL_IN, 0);
    chip.design.tie(false, chain, DB_DELAY_CTRL_IN, 1);
    chip.design.tie(true, chain, DB_DELAY_CTRL_IN, 6);
    run({345, 346});
    // The number for VCC depends on the port's active level, 3 if it is active high and 4 if not,
    // so the atom is asked.
    const uint32_t vcc_select = chain->is_active_high(DB_DELAY_CTRL_IN) ? 3 : 4;
    EXPECT_EQ(written(346), (SETTINGS{{k_group, vcc_select}}));
    EXPECT_EQ(written(345), SETTINGS{});
}

// Control 0 is a constant and control 1 a core signal. Constants alone pass, as the test before
// shows, but this mix does not fit one select, and the run ends on a check that admits just the
// VCC and GND selects.
TEST_F(IoMidrangeDqs, AConstantAndACoreControlDisagree)
{
    CDB_ATOM_NODE* chain = add_delay_chain();
    chip.design.tie(true, chain, DB_DELAY_CTRL_IN, 0);
    chip.design.connect(chip.core_signal(), chain, DB_DELAY_CTRL_IN, 1);
    EXPECT_INTERNAL_ERROR(run({346}), "ASMIO",
                          "(temp_result == ASM_DDR_INPUT_SELECT_VCC) || (temp_result == ASM_DDR_INPUT_SELECT_GND)");
}

TEST_F(IoMidrangeDqs, ADelayChainOutsideEveryGroupWritesNoControlSelect)
{
    // chip.add places the chain by an I/O number, here 2, and not through add_to_dqs_group. With
    // no group there is no key to write under, so the map stays empty and no error is raised.
    chip.design.tie(true, chip.add(2, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}), DB_DELAY_CTRL_IN,
                    0);
    run({346});
    EXPECT_EQ(written(346), SETTINGS{});
}

TEST_F(IoMidrangeDqs, InversionsFollowTheArchGroupAndTheUsage)
{
    CDB_ATOM_NODE* lfifo = add_lfifo_register();
    chip.design.tie(true, lfifo, DB_CLOCK_HIGH);
    chip.feed(lfifo, DB_DATA_IN_LOW)->set_invert();
    // A constant needs inverting when it differs from the level at which the input floats: GND
    // gives 1 if the input floats high and 0 if it floats low, the reverse of the rule for VCC on
    // the clock.
    chip.design.tie(false, lfifo, DB_DATA_IN_HIGH);
    // Both members of the pair are added first: index 0 follows the high data input and index 1
    // the low one. The call to run then adds 2674 and processes the three groups together.
    for (const int32_t index : {0, 1})
        chip.add_group(ASMDB_AT_MIO_DQS_LFIFO_DATA_INVERT, BLOCK_DQS, index);
    run({2674});
    // VCC where the clock does not float high, an inverted signal, and GND where the data input floats low.
    EXPECT_EQ(written(2674), (SETTINGS{{k_group, !lfifo->floats_high(DB_CLOCK_HIGH)}}));
    EXPECT_EQ(written(4514, 1), (SETTINGS{{k_group, 1}}));
    EXPECT_EQ(written(4514, 0), (SETTINGS{{k_group, lfifo->floats_high(DB_DATA_IN_HIGH)}}));
}

TEST_F(IoMidrangeDqs, APairOfInversionsHasTwoMembers)
{
    add_lfifo_register();
    // Indexes 0 and 1 stand for the high and the low data input; 2 stands for neither, and the run
    // ends rather than pass over it.
    EXPECT_INTERNAL_ERROR(run({4514}, 2), "ASMIO", "unknown ag index");
}

TEST_F(IoMidrangeDqs, AHalfRateStageIsBypassedOnlyForAnEnableTiedToVcc)
{
    CDB_ATOM_NODE* vcc = add_lfifo_register();
    chip.design.tie(true, vcc, DB_OE_DATA_IN);
    chip.design.tie(true, vcc, DB_ARESET);
    run({2664, 2652});
    EXPECT_EQ(written(2664), (SETTINGS{{k_group, 0}}));
    // The LFIFO is in use when its reset is connected, even to a constant.
    EXPECT_EQ(written(2652), (SETTINGS{{k_group, 1}}));
}

TEST_F(IoMidrangeDqs, AChannelOutsideEveryGroupEndsTheRun)
{
    // The receiver is connected and gets receiver index 0 from the hook, but nothing ties it to a
    // strobe group. Its group index stays -1 and ends the run, whereas a delay chain outside the
    // groups is passed over.
    CDB_ATOM_NODE* receiver = add_channel(CDB_ATOM_HALVERNV_LVDS_RX_ENUM);
    for (const auto port : {DB_SERDES_RX_ENABLE, DB_SERDES_RX_CLOCK})
        chip.design.connect(chip.core_signal(), receiver, port);
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        if (atom == receiver)
            ASM_MODEL::s_rx_index = 0;
    };
    EXPECT_INTERNAL_ERROR(run({2702}), "ASMIO", "dqs_index != static_cast<DWORD>(-1)");
}

TEST_F(IoMidrangeDqs, TheTestModeOfADelayChainPicksOneSelect)
{
    // Mode 0 gives 1 for type 932 and 0 for 942: the select that is not picked is written as 0,
    // not left out.
    add_delay_chain()->set(CGA_ENUM_DQS_DELAY_CHAIN_TEST_MODE, 0);
    run({932, 942});
    EXPECT_EQ(written(932), (SETTINGS{{k_group, 1}}));
    EXPECT_EQ(written(942), (SETTINGS{{k_group, 0}}));
}

} // namespace

namespace {

// The strobe of group 1 leaves its delay chain onto the local bus; its multiplexer lies in the group's logic block.
class IoMidrangeDqsBus : public IoMidrangeDqs {
protected:
    // Sends the strobe from the delay chain to a LUT over six elements, listed in the order in
    // which the signal passes them. The parameter is the fifth, the bus line, so a test varies
    // nothing else.
    void route_strobe(CDB_RE_TYPE line)
    {
        CDB_ATOM_NODE* chain = add_delay_chain();
        CDB_ATOM_NODE* reader = chip.design.lut("reader", {chip.design.out(chain, DB_DQS_BUS_OUT)});
        const DEV_LOCATION group = chip.device.die().get_location(
            chip.device.die().get_global_id(DEV_ELEMENT_DQS_LOGIC, static_cast<int>(k_group)));
        // The multiplexer is made at the coordinates of the group's logic block, because its
        // position shows which group the bus line feeds.
        const DEV_GLOBAL_ID mux = chip.device.add_wire(
            {.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = group[DEV_LOCATION_X], .y = group[DEV_LOCATION_Y]});
        chip.design.route(reader->get_input_term_by_type(DB_DATA_A), {chip.wire(CDB_RE_DQS_DELAY_CHAIN_OUTPUT_ENUM),
                                                                      chip.wire(CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM),
                                                                      chip.wire(CDB_RE_DQS_LOGIC_RE_ENUM),
                                                                      chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
                                                                      chip.wire(line),
                                                                      {CDB_RE_DQS_LOCAL_BUS_MUX_ENUM, mux}});
    }
};

TEST_F(IoMidrangeDqsBus, TheBusLineIsWrittenAtTheStrobePinThatItFeeds)
{
    route_strobe(CDB_RE_DQS_BUS_MUX_X16_ENUM);
    run({2647});
    EXPECT_EQ(written(2647), (SETTINGS{{k_group, 2}}));
}

TEST_F(IoMidrangeDqsBus, AStrobePinOutsideTheGroupsEndsTheRun)
{
    route_strobe(CDB_RE_DQS_BUS_MUX_X8_ENUM);
    // The assembler database numbers another pin as the group's strobe.
    chip.blocks[BLOCK_DQS][k_group] = chip.io(1).pad;
    EXPECT_INTERNAL_ERROR(run({2647}), "ASMIO", "new_dqs_index != -1");
}

} // namespace

namespace {

TEST_F(IoMidrangeDqs, AReceiverTakesTheClockPairOfItsLines)
{
    // A receiver of the channel block "dpab", on the strobe of group 1.
    const DEV_GLOBAL_ID block = chip.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2});
    // The name goes on the outer block, while the receiver is placed on an inner block whose
    // parent is the outer one. The name can thus be found only through the parent.
    chip.device.die().edit_data(block).set_string_data(DEV_DIE_INFO_STRING_ICD_NAME, "dpab");
    const DEV_GLOBAL_ID place =
        chip.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2, .parent = block});
    CDB_ATOM_NODE* receiver = chip.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "receiver");
    chip.design.place(receiver, DEV_ELEMENT_SERDES_BLOCK, place);
    // Receiver 0 picks the first entry of both tables: its own block, and I/O 6, which is the
    // strobe pin of group 1. This mapping gives the receiver a group; without one the run ends, as
    // an earlier test shows.
    chip.blocks[BLOCK_LVDS_RX] = {place};
    chip.database.add_block_conversion({BLOCK_LVDS_RX, BLOCK_GPIO, "lvds_rx_to_gpio"});
    chip.conversions["lvds_rx_to_gpio"] = {6};
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        if (atom == receiver)
            ASM_MODEL::s_rx_index = 0;
    };
    for (const auto& [port, line] :
         {std::pair{DB_SERDES_RX_CLOCK, "DQS_2X_CLK_X[0]"}, {DB_SERDES_RX_ENABLE, "DQ_CLK_X[0]"}})
        chip.design.route(chip.design.connect(chip.core_signal(), receiver, port),
                          {chip.wire(CDB_RE_DQS_LOGIC_RE_ENUM, 0, line), chip.wire(CDB_RE_WIRE_ENUM)});
    // Three groups are offered, A at 0 and 1 and B at 1, and one is written: A at index 1. The
    // other two show that the receiver leaves its neighbours alone.
    for (const int32_t index : {0, 1})
        chip.add_group(ASMDB_AT_MIO_DQS_SERDES_LOADEN_FCLK_SELECT_A, BLOCK_DQS, index);
    chip.add_group(ASMDB_AT_MIO_DQS_SERDES_LOADEN_FCLK_SELECT_B, BLOCK_DQS, 1);
    chip.run();

    EXPECT_EQ(written(2702, 1), (SETTINGS{{k_group, 1}}));
    EXPECT_EQ(written(2702, 0), SETTINGS{});
    EXPECT_EQ(written(2703, 1), SETTINGS{});
}

} // namespace

namespace {

// A DLL beside the I/Os drives the delay chain's first control over dedicated routing, whose element before the
// chain's own input carries that name.
CDB_ATOM_NODE* control_from_dll(TEST_IO_CHIP& chip, CDB_ATOM_NODE* chain, CDB_RE_TYPE type, const char* name)
{
    const DEV_GLOBAL_ID block = chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = 8, .y = 3});
    CDB_ATOM_NODE* dll = chip.design.add(CDB_ATOM_OBRELV_DLL_ENUM, "dll");
    chip.design.place(dll, DEV_ELEMENT_DLL_BLOCK, block);
    chip.design.route(chip.design.connect(chip.design.out(dll, DB_DELAY_CTRL_OUT), chain, DB_DELAY_CTRL_IN),
                      {chip.wire(type, 0, name), chip.wire(CDB_RE_WIRE_ENUM)});
    return dll;
}

TEST_F(IoMidrangeDqs, TheRoutingNamesTheDllOfADelayControl)
{
    control_from_dll(chip, add_delay_chain(), CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM, "DELAY_CTRL_IN_2[0]");
    run({346});
    EXPECT_EQ(written(346), (SETTINGS{{k_group, 1}}));
}

TEST_F(IoMidrangeDqs, OnlyTheDelayChainPathsNameADll)
{
    // The name mentions a DLL, but the element is of the DQS logic type and not a delay chain
    // path. The type is checked as well, so no number is taken from the name.
    control_from_dll(chip, add_delay_chain(), CDB_RE_DQS_LOGIC_RE_ENUM, "CTL_DLL1[0]");
    EXPECT_INTERNAL_ERROR(run({346}), "ASMIO", "re_type == CDB_RE_LEVELING_DELAY_CHAIN_GROUP_RE_ENUM");
}

} // namespace

namespace {

TEST(IoMidrangeDqsEnable, TheEnableDelayFollowsTheCycleDelayOfTheEnableControl)
{
    // The setting is looked up and not copied from the mode: 0 gives 1, 5 gives 0 and 6 gives 2.
    // Mode 1 has no entry and ends the run below.
    for (const auto& [mode, setting] : {std::pair{0, 1}, {5, 0}, {6, 2}}) {
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.add_to_dqs_group(1, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL})
            ->set(CGA_ENUM_DELAY_DQS_ENABLE, mode);
        // A delay chain of a group with an enable control leaves the setting to it.
        chip.add_to_dqs_group(1, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
        // Group 2 has no enable control, so its chain writes 3 itself. If the chain in group 1 did
        // the same, it would compete with the control's value.
        chip.add_to_dqs_group(2, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
        chip.add_group(ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_SELECTION, BLOCK_DQS);
        chip.run();
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_SELECTION), (SETTINGS{{1, setting}, {2, 3}}));
    }
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    chip.add_to_dqs_group(1, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL})
        ->set(CGA_ENUM_DELAY_DQS_ENABLE, 1);
    chip.add_group(ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_SELECTION, BLOCK_DQS);
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "Unknown clock phase select input clock type");
}

} // namespace

namespace {

// An output buffer of group 1's strobe pin with a dynamic termination, timed by a stage of the group.
SETTINGS select_termination_bypass(std::optional<ASMIO_IO_USAGE_ENUM> stage)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    const TEST_PIN pin = chip.output(6);
    chip.feed(pin.output_buffer, DB_DYNAMIC_TERMINATION_CONTROL);
    // The buffer is placed by its pin and not through add_to_dqs_group, so the hook supplies group
    // index 1 for it.
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        if (atom == pin.output_buffer)
            ASM_MODEL::s_dqs_index = 1;
    };
    // An empty optional compares unequal to every value, so std::nullopt fails both conditions and
    // adds no stage.
    if (stage == ASMIO_DQS_FF_RTENA)
        chip.add_to_dqs_group(1, CDB_ATOM_FF_ENUM,
                              {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH});
    if (stage == ASMIO_DQS_DDIO_OUT_RTENA) {
        CDB_ATOM_NODE* ddio = chip.add_to_dqs_group(
            1, CDB_ATOM_DDIO_OUT_ENUM, {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH});
        for (const auto clock : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT})
            chip.design.tie(true, ddio, clock);
    }
    chip.add_group(ASMDB_AT_MIO_DQS_RB_BYPASS_SELECT_OCT, BLOCK_DQS);
    chip.run();
    return chip.settings(ASMDB_AT_MIO_DQS_RB_BYPASS_SELECT_OCT);
}

TEST(IoMidrangeDqsTermination, TheReadBypassOfATerminationFollowsTheStageThatTimesIt)
{
    // No stage gives 4 and the register gives 2. The DDIO stage has no value of its own: the check
    // insists on its absence, and the run ends.
    EXPECT_EQ(select_termination_bypass(std::nullopt), (SETTINGS{{1, 4}}));
    EXPECT_EQ(select_termination_bypass(ASMIO_DQS_FF_RTENA), (SETTINGS{{1, 2}}));
    EXPECT_INTERNAL_ERROR(select_termination_bypass(ASMIO_DQS_DDIO_OUT_RTENA), "ASMIO",
                          "!usage_flag.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_DDIO_OUT_RTENA)");
}

} // namespace

namespace {

// On Obrel V with a processor system, its memory's groups that no atom claims are set at the end of the phase.
TEST(IoMidrangeDqsProcessor, AnUnclaimedGroupOfTheProcessorGetsTheIdleValue)
{
    for (const auto family : {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV}) {
        TEST_IO_CHIP chip(family);
        chip.device.device_record().is_soc = true;
        chip.add_to_dqs_group(1, CDB_ATOM_LFIFO_ENUM, {DEV_ELEMENT_LFIFO});
        for (const int group : {1, 2})
            chip.device.die()
                .edit_data(chip.device.die().get_global_id(DEV_ELEMENT_DQS_LOGIC, group))
                .set_int_data(DEV_DIE_INFO_INT_IO_POSITION, 9);
        chip.add_group(ASMDB_AT_MIO_DQS_LFIFO_USED, BLOCK_DQS);
        chip.run();
        // Group 2 has a position but no atom. DEV_FAMILY_OBRELV writes 0 for it, while
        // DEV_FAMILY_PENDROWV leaves it out; comparing maps covers the keys too, so the two
        // outcomes are told apart.
        const SETTINGS expected = family == DEV_FAMILY_OBRELV ? SETTINGS{{1, 1}, {2, 0}} : SETTINGS{{1, 1}};
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_LFIFO_USED), expected) << id_text(family);
    }
}

} // namespace
