/*
 * Checks the pin and strobe group settings of the midrange families, mostly on Obrel V, with
 * Pendrow V beside it where the two differ. The fixture holds a chip, and its helpers add FIFOs,
 * serial channels and routed outputs; run_on then adds the arch groups and runs, after which
 * written reads the result by type number. Keys are I/O numbers for BLOCK_GPIO, group indexes for
 * the strobe blocks and module numbers for the module blocks. Atoms, parameters and routes must be
 * complete before run_on, because it runs the chip itself.
 */
#include "iogen/test_io_chip.h"

#include "platform/base/ini_settings.h"

namespace {

// A FIFO in this mode needs a connected serial input that is not a constant; without one the run
// ends, as AnUnknownOrUnfedModeEndsTheRun shows.
constexpr int k_deserializer_mode = 3; // of CGA_ENUM_A_RB_FIFO_MODE

using SETTINGS = std::map<uint32_t, uint32_t>;

// Obrel V. Types are given by their numbers in the assembler database.
class IoMidrange : public testing::Test {
protected:
    static constexpr uint32_t k_group = 1;

    void run_on(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::initializer_list<int> types, int32_t index = -1)
    {
        for (const int type : types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, block_type, index);
        chip.run();
    }
    void run_dqs(std::initializer_list<int> types, int32_t index = -1) { run_on(BLOCK_DQS, types, index); }
    SETTINGS written(int type, int32_t index = -1) { return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index); }

    CDB_ATOM_NODE* add_to_group(CDB_ATOM_TYPE type, const TEST_PLACE& place)
    {
        return chip.add_to_dqs_group(k_group, type, place);
    }
    // A serial channel's block lies beside the I/Os.
    CDB_ATOM_NODE* add_channel(TEST_IO_CHIP& on, CDB_ATOM_TYPE type)
    {
        const DEV_GLOBAL_ID gid = on.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2});
        // The counter is shared with route_out, so numbers never repeat within a test: channel0
        // may be followed by reader1.
        CDB_ATOM_NODE* atom = on.design.add(type, "channel" + std::to_string(m_readers++));
        on.design.place(atom, DEV_ELEMENT_SERDES_BLOCK, gid);
        return atom;
    }
    // Takes the chip as a parameter for tests whose local chip hides the fixture's.
    CDB_ATOM_NODE* add_dpa(TEST_IO_CHIP& on) { return add_channel(on, CDB_ATOM_OBRELV_SERDES_DPA_ENUM); }

    CDB_ATOM_NODE* add_fifo(int io, int mode)
    {
        CDB_ATOM_NODE* fifo = chip.add(io, ASMIO_IR_FIFO_USERDES);
        fifo->set(CGA_ENUM_A_RB_FIFO_MODE, mode);
        return fifo;
    }
    // Routes the output to the core over an element with that block-level port.
    void route_out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t bit, const std::string& blc_port)
    {
        // The LUT gives the output a destination, because the route is recorded on the receiving
        // input and not on the output.
        CDB_ATOM_NODE* reader =
            chip.design.lut("reader" + std::to_string(m_readers++), {chip.design.out(atom, port, bit)});
        chip.design.route(reader->get_input_term_by_type(DB_DATA_A), {chip.wire(CDB_RE_IO_RE_ENUM, 0, blc_port)});
    }

    TEST_IO_CHIP chip{DEV_FAMILY_OBRELV};

private:
    int m_readers = 0;
};

TEST_F(IoMidrange, TheFifoModeSkipsAValueAndASerialModeNeedsAReceiver)
{
    // Mode 4 is written as 5 while mode 1 stays 1, so the setting is not the mode itself. The DPA
    // atom provides the serial input of mode 4.
    chip.design.connect(chip.design.out(add_dpa(chip), DB_SERDES_RX_DATA), add_fifo(0, 4), DB_IR_FIFO_LVDS_CLOCK);
    add_fifo(1, 1); // needs no serial input
    run_on(BLOCK_GPIO, {4494});
    EXPECT_EQ(written(4494), (SETTINGS{{0, 5}, {1, 1}}));
}

TEST(IoMidrangeFifo, AnUnknownOrUnfedModeEndsTheRun)
{
    // Mode 5 fails by its number. Mode 3 is known but has no serial input here and fails on the
    // connection check, so the expected text tells the two causes apart.
    for (const auto& [mode, text] :
         {std::pair{5, "Unhandled fifo mode"}, {3, "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()"}}) {
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.add(0, ASMIO_IR_FIFO_USERDES)->set(CGA_ENUM_A_RB_FIFO_MODE, mode);
        EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_FIFO_MODE_SELECT}), "ASMIO", text);
    }
}

TEST_F(IoMidrange, ACdataInputSelectsOnlyTheConnectedBitsThatReachIt)
{
    // The FIFO's first bit reaches CDATA0IN; its other bits are not connected and are passed over.
    CDB_ATOM_NODE* fifo = add_fifo(0, 1);
    route_out(fifo, DB_IR_FIFO_DATA_OUT, 0, "CDATA0IN[0]");
    // A DDIO input gives its high bit to CDATA0IN and CDATA3IN.
    CDB_ATOM_NODE* ddio = chip.add(1, ASMIO_DDIO_IN);
    // The high bit may serve CDATA0IN or CDATA3IN. It is routed to the latter, so I/O 1 has no
    // entry for CDATA0IN.
    route_out(ddio, DB_REG_OUT_HIGH, 0, "CDATA3IN[0]");
    route_out(ddio, DB_REG_OUT_LOW, 0, "CDATA1IN[0]");
    run_on(BLOCK_GPIO, {4485, 4486, 4487, 4488});

    // The four types stand for CDATA0IN to CDATA3IN in order. The FIFO gives I/O 0 the value 6 on
    // the first, the DDIO input gives I/O 1 the value 2 on the second and fourth, and nothing
    // reaches the third.
    EXPECT_EQ(written(4485), (SETTINGS{{0, 6}}));
    EXPECT_EQ(written(4486), (SETTINGS{{1, 2}}));
    EXPECT_EQ(written(4487), SETTINGS{});
    EXPECT_EQ(written(4488), (SETTINGS{{1, 2}}));
}

TEST_F(IoMidrange, TheOutputBufferLoopsAConstantBackToTheLastCdataInput)
{
    chip.design.tie(true, chip.output(2).output_buffer, DB_OBUF_IN);
    run_on(BLOCK_GPIO, {4485, 4489});
    EXPECT_EQ(written(4489), (SETTINGS{{2, 36}}));
    EXPECT_EQ(written(4485), SETTINGS{});
}

TEST_F(IoMidrange, AReceiverMustFeedADeserialisingFifo)
{
    CDB_ATOM_NODE* receiver = add_channel(chip, CDB_ATOM_HALVERNV_LVDS_RX_ENUM);
    CDB_ATOM_NODE* dpa = add_dpa(chip);
    // The receiver's data goes to a DPA atom and not to a FIFO. The kind of atom that the output
    // feeds is checked, and this one ends the run.
    chip.design.connect(chip.design.out(receiver, DB_SERDES_RX_DATA), dpa, DB_SERDES_RX_ENABLE);
    chip.before_atom = [=](CDB_ATOM_NODE* atom) {
        if (atom == receiver)
            ASM_MODEL::s_rx_index = 0;
    };
    chip.blocks[BLOCK_LVDS_RX] = {receiver->get_location_index()};
    chip.database.add_block_conversion({BLOCK_LVDS_RX, BLOCK_GPIO, "lvds_rx_to_gpio"});
    chip.conversions["lvds_rx_to_gpio"] = {0};
    EXPECT_INTERNAL_ERROR(run_on(BLOCK_GPIO, {4485}), "ASMIO", "atom_node->is_ir_fifo_userdes()");
}

TEST_F(IoMidrange, RegisterOptionsFollowTheirInputs)
{
    // The half-rate bypass is off only for an enable tied to VCC.
    for (int io = 0; io < 3; ++io)
        chip.output(io);
    // The enable is unconnected on I/O 0, VCC on 1 and GND on 2. The results 1, 0 and 1 show GND
    // treated like no connection.
    chip.add(0, ASMIO_DDIO_OUT_HR_OE);
    chip.design.tie(true, chip.add(1, ASMIO_DDIO_OUT_HR_OE), DB_OE_DATA_IN);
    chip.design.tie(false, chip.add(2, ASMIO_DDIO_OUT_HR_OE), DB_OE_DATA_IN);
    // A clock enable tied to the level at which it floats leaves the default.
    for (int io = 3; io < 6; ++io)
        chip.input(io);
    // I/O 3 gets no entry, I/O 4 gets 1 and the unconnected I/O 5 gets 0. Being passed over is
    // thus distinct from a written 0.
    chip.design.tie(true, chip.add(3, ASMIO_IN_FF), DB_CLOCK_ENABLE);
    chip.design.tie(false, chip.add(4, ASMIO_IN_FF), DB_CLOCK_ENABLE);
    chip.add(5, ASMIO_IN_FF);
    run_on(BLOCK_GPIO, {4506, 4484});

    EXPECT_EQ(written(4506), (SETTINGS{{0, 1}, {1, 0}, {2, 1}}));
    EXPECT_EQ(written(4484), (SETTINGS{{4, 1}, {5, 0}}));
}

TEST_F(IoMidrange, ADynamicDelayChainNeedsAllFiveControls)
{
    chip.input(0);
    CDB_ATOM_NODE* chain = chip.add(0, ASMIO_T1_DELAY);
    CDB_ATOM_NODE* config = chip.add(0, ASMIO_IO_CONFIG);
    // Connects bits 0 to 3 and leaves bit 4 open. Partly driven controls do not fall back to a
    // static delay; the check on the missing one ends the run.
    for (int bit = 0; bit < 4; ++bit)
        chip.design.connect(chip.design.out(config, DB_T1_DELAY_SETTING, bit), chain, DB_DELAY_CTRL_IN, bit);
    EXPECT_INTERNAL_ERROR(run_on(BLOCK_GPIO, {4523}), "ASMIO", "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
}

TEST_F(IoMidrange, TheSerialBypassIsObrelsOnly)
{
    for (const auto family : {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV}) {
        TEST_IO_CHIP chip(family);
        CDB_ATOM_NODE* dpa = add_dpa(chip);
        // The bypass is the negation of this parameter: false gives 1 on Obrel V. The same atoms
        // on Pendrow V write nothing.
        dpa->set(CGA_BOOL_SERDES_USES_IREG_T1T3_PATH, false);
        CDB_ATOM_NODE* fifo = chip.add(0, ASMIO_IR_FIFO_USERDES);
        chip.design.connect(chip.design.out(dpa, DB_SERDES_RX_DATA), fifo, DB_IR_FIFO_LVDS_CLOCK);
        chip.run({ASMDB_AT_IO_IREG_T1T3_BYPASS});
        const SETTINGS expected = family == DEV_FAMILY_OBRELV ? SETTINGS{{0, 1}} : SETTINGS{};
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_IREG_T1T3_BYPASS), expected);
    }
}

// The DQS groups

TEST_F(IoMidrange, TheGroupIsTheOwnIndexOnEveryDqsBlockType)
{
    chip.input(0);
    chip.add(0, ASMIO_T1_DELAY);
    // Sets group 3 for whatever atom comes up, so the key 3 expected on both block types can be
    // traced to this index and not to where the chain lies.
    chip.before_atom = [](CDB_ATOM_NODE*) { ASM_MODEL::s_dqs_index = 3; };
    for (const auto block_type : {BLOCK_DQS, BLOCK_DQS_VARIANT_13})
        chip.add_group(ASMDB_AT_MIO_DQS_DELAY_CHAIN_POWER_SAVING, block_type);
    chip.run();
    for (const auto block_type : {BLOCK_DQS, BLOCK_DQS_VARIANT_13})
        EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_DELAY_CHAIN_POWER_SAVING, -1, block_type), (SETTINGS{{3, 1}}));
}

TEST_F(IoMidrange, AGroupWriterOnAnotherBlockTypeEndsTheRun)
{
    chip.input(0);
    chip.add(0, ASMIO_T1_DELAY);
    EXPECT_INTERNAL_ERROR(run_on(BLOCK_OCT_DQS, {4517}), "ASMIO", "don't know how to resolve this block type");
}

TEST_F(IoMidrange, AClockPhaseCountsFromTheFirstPhaseOfItsSource)
{
    const auto add_phase_select = [&](int clock_source, int phase) {
        CDB_ATOM_NODE* chain =
            chip.add_to_leveling_block(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
        chain->set(CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
        CDB_ATOM_NODE* select = add_to_group(CDB_ATOM_CLK_PHASE_SELECT_ENUM,
                                             {DEV_ELEMENT_CLK_PHASE_SELECT, DEV_PHYS_IMPL_DEFAULT, {}, "ADDR_SELECT"});
        select->set(CGA_INT_CLOCK_PHASE, phase);
        chip.design.connect(chip.design.out(chain, DB_DIVIDED_CLOCK_OUT), select, DB_LEVELING_CLOCK_IN, 1);
        return select;
    };
    add_phase_select(2, 3);
    run_dqs({448});
    // Phase 3 of source 2 is written as 7, so the phases of that source begin at 4: 4 + 3 = 7.
    EXPECT_EQ(written(448), (SETTINGS{{k_group, 7}}));
}

TEST_F(IoMidrange, TheFifoClocksAreChosenByTheirLines)
{
    const auto clock_over = [&](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_RE_TYPE type, const char* line) {
        chip.design.route(chip.design.connect(chip.core_signal(), atom, port),
                          {chip.wire(type, 0, line), chip.wire(CDB_RE_WIRE_ENUM)});
    };
    CDB_ATOM_NODE* by_dqs = add_fifo(0, 1);
    clock_over(by_dqs, DB_IR_FIFO_LVDS_CLOCK, CDB_RE_IO_FIFO_RE_ENUM, "DQS_BUS[0]");
    clock_over(by_dqs, DB_IR_FIFO_READ_CLOCK, CDB_RE_DQS_LOGIC_RE_ENUM, "SEQ_HR_CLK[0]");
    CDB_ATOM_NODE* by_fast_clock = add_fifo(1, 1);
    clock_over(by_fast_clock, DB_IR_FIFO_LVDS_CLOCK, CDB_RE_IO_RE_ENUM, "FCLK[0]");
    // A constant read clock wins over any line.
    chip.design.tie(false, by_fast_clock, DB_IR_FIFO_READ_CLOCK);
    chip.input(2);
    clock_over(chip.add(2, ASMIO_IN_FF), DB_CLOCK, CDB_RE_IO_RE_ENUM, "CLKIN0[0]");
    run_on(BLOCK_GPIO, {4498, 4508});

    // DQS_BUS gives 1 and CLKIN0 gives 0, while the FCLK line leaves I/O 1 out of the map.
    EXPECT_EQ(written(4498), (SETTINGS{{0, 1}, {2, 0}}));
    EXPECT_EQ(written(4508), (SETTINGS{{0, 2}, {1, 3}}));
}

TEST_F(IoMidrange, AFifoParameterIsCopiedAsItStands)
{
    CDB_ATOM_NODE* fifo = add_fifo(0, 1);
    fifo->set(CGA_UINT_BITSLIP_CONFIG, 5);
    fifo->set(CGA_BOOL_IR_FIFO_USERDES_A_USE_DYNAMIC_FIFO_MODE, true);
    // The delay is a parameter of the pad of I/O 1, so its entry has key 1 where the FIFO's
    // entries have key 0.
    chip.output(1).pad->set(CGA_UINT_T9_DELAY_CHAIN, 12);
    run_on(BLOCK_GPIO, {4482, 4483, 4493, 4526});

    EXPECT_EQ(written(4482), (SETTINGS{{0, 5}}));
    EXPECT_EQ(written(4483), (SETTINGS{{0, 0}})); // a missing choice of clock is the default one
    EXPECT_EQ(written(4493), (SETTINGS{{0, 1}}));
    EXPECT_EQ(written(4526), (SETTINGS{{1, 12}}));
}

TEST(IoMidrangeDeserializer, PendrowDeserialisesInTheFifoOfAnIo)
{
    for (const auto family : {DEV_FAMILY_PENDROWV, DEV_FAMILY_OBRELV}) {
        TEST_IO_CHIP chip(family);
        // I/O 4 heads module 1; the deserialising FIFO lies at I/O 5, the module's pin A1.
        CDB_ATOM_NODE* head = chip.add(4, ASMIO_IR_FIFO_USERDES);
        head->set(CGA_ENUM_A_RB_FIFO_MODE, 1);
        CDB_ATOM_NODE* deserializer = chip.add(5, ASMIO_IR_FIFO_USERDES);
        deserializer->set(CGA_ENUM_A_RB_FIFO_MODE, k_deserializer_mode);
        chip.pad(5).set_string_data(DEV_PAD_STRING_MODULE_POSITION, "A1");
        // Feeds the deserialising FIFO from the head of the module, which meets its mode's need
        // for a serial input.
        chip.design.connect(chip.design.out(head, DB_FIFO_CHAIN_OUT), deserializer, DB_IR_FIFO_RX_IN);
        for (const int bit : {1, 6})
            chip.design.lut("reader" + std::to_string(bit), {chip.design.out(deserializer, DB_DESERIALIZER_OUT, bit)});
        chip.run({ASMDB_AT_IO_RB_CDATA1IN_SELECT});

        const SETTINGS expected = family == DEV_FAMILY_PENDROWV ? SETTINGS{{4, 32}, {5, 27}} : SETTINGS{};
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_RB_CDATA1IN_SELECT), expected) << id_text(family);
    }
}

TEST(IoMidrangeOptions, TheFirstEnablePathInvertsUnlessTheSwitchRestoresIt)
{
    for (const bool original : {false, true}) {
        // The switch is kept outside the chip and has to be set before the run. The last pass
        // leaves it on, hence the reset after the loop, which is reached even after a mismatch
        // because EXPECT_EQ does not leave the test.
        cfg_set_value("asmio_original_oe0_setting", original ? "on" : "");
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.output(0);
        chip.run({ASMDB_AT_IO_RB_OE0_INVERT});
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_RB_OE0_INVERT), (SETTINGS{{0, !original}}));
    }
    cfg_set_value("asmio_original_oe0_setting", "");
}

TEST(IoMidrangeOptions, AReceiverLoopsBackInTheModuleOfItsIo)
{
    TEST_IO_CHIP chip(DEV_FAMILY_PENDROWV);
    // Loopback is enabled on I/O 5 alone; I/O 9 is an input without it and adds no entry.
    chip.input(5).input_buffer->set(CGA_BOOL_ENABLE_LOOPBACK_PATH, true);
    chip.input(9);
    for (const auto block_type : {BLOCK_IO_MODULE_P5, BLOCK_IO_MODULE_H_P5})
        chip.add_group(ASMDB_AT_IO_RX_ENABLE_LOOPBACK_PATH, block_type);
    chip.run();
    // The key is a module and not an I/O: I/O 5 lies in module 1. The second block type is offered
    // as well and stays empty.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_RX_ENABLE_LOOPBACK_PATH, -1, BLOCK_IO_MODULE_P5), (SETTINGS{{1, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_RX_ENABLE_LOOPBACK_PATH, -1, BLOCK_IO_MODULE_H_P5), SETTINGS{});
}

} // namespace
