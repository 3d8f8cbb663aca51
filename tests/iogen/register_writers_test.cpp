#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;
constexpr std::nullopt_t k_unwritten = std::nullopt;

// A register between the core and the pin's output buffer.
CDB_ATOM_NODE* add_register_before(TEST_IO_CHIP& chip, int number, const TEST_PIN& pin, ASMIO_IO_USAGE_ENUM usage)
{
    CDB_ATOM_NODE* atom = chip.add(number, usage);
    const bool is_enable = usage == ASMIO_OE_FF || usage == ASMIO_DDIO_OE;
    chip.design.connect(chip.design.out(atom), pin.output_buffer, is_enable ? DB_OUTPUT_ENABLE : DB_OBUF_IN);
    return atom;
}

void feed_ddio_clock(TEST_IO_CHIP& chip, CDB_ATOM_NODE* ddio, TEST_HOP line, bool inverted = false)
{
    CDB_ATOM_OTERM* clock = chip.core_signal();
    for (const auto port : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT}) {
        CDB_ATOM_ITERM* input = chip.design.connect(clock, ddio, port);
        input->set_invert(inverted);
        chip.design.route(input, {line});
    }
}

TEST(IoEntry, RefusesFamiliesThatItOrAWriterDoesNotServe)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    for (const auto type : {ASMDB_AT_LUT_MASK, ASMDB_AT_IO_LABLINE_TO_CLR})
        chip.add_group(type, BLOCK_GPIO);
    chip.model();
    const auto offer = [&](ASMDB_ARCH_GROUP_TYPE type, int base, int user) {
        chip.compile.chip()->set_base_family_enum(DEV_FAMILY_ENUM{base});
        chip.compile.chip()->set_user_family_enum(DEV_FAMILY_ENUM{user});
        return std::unique_ptr<ASM_ARCH_GROUP>(
            asmio_search_for_arch_groups(&chip.group(type), chip.compile.chip(), nullptr));
    };
    for (const int family : {1, 8, 48, 56})
        EXPECT_EQ(offer(ASMDB_AT_LUT_MASK, family, family), nullptr);
    for (const int family : {0, 9, 17, 57})
        EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_LUT_MASK, family, family), "ASMIO", "Unknown Family");
    EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_LUT_MASK, 8, 9), "ASMIO", "Unsupported user family");
    EXPECT_EQ(offer(ASMDB_AT_IO_LABLINE_TO_CLR, 8, 17), nullptr);
    EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_IO_LABLINE_TO_CLR, 48, 48), "ASMIO", "Unsupported Family");
}

TEST(IoRegisters, PinModeFollowsTheBuffersAndTheEnable)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED);
    chip.input(0);
    chip.output(1);
    chip.feed(chip.bidir(2).output_buffer, DB_OUTPUT_ENABLE);
    chip.output(3).output_buffer->set(CGA_BOOL_OPEN_DRAIN, true);
    chip.feed(add_register_before(chip, 4, chip.output(4), ASMIO_OE_FF), DB_DATA_IN);
    chip.pad(5).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    chip.run({ASMDB_AT_IO_PIN_MODE});

    const uint32_t expected[] = {0, 1, 2, 3, 5, 1, 0};
    for (uint32_t io = 0; io < std::size(expected); ++io)
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_PIN_MODE, io), expected[io]) << io;
}

TEST(IoRegisters, UnusedPinsDriveUnlessTheirPadSaysOtherwise)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_GROUND);
    chip.compile.chip()->set_config_at_unused_pad(chip.io(1).pad_id, CDB_CHIP_DB_ENTRY::UNUSED_PAD_WEAK_PULL_UP);
    chip.pad(2).set_int_data(DEV_PAD_INT_FORCED_VREF, 1);
    chip.pad(3).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    const std::map<ASMDB_ARCH_GROUP_TYPE, std::vector<std::optional<uint32_t>>> expected = {
        {ASMDB_AT_IO_PIN_MODE, {1, 1, 0, 1}},
        {ASMDB_AT_IO_OE_INVERT, {1, 0, 0, 1}},
        {ASMDB_AT_IO_DATA_INVERT, {1, 1, k_unwritten, 1}},
        {ASMDB_AT_IO_WEAK_PULL_UP, {0, 1, 0, 0}},
        {ASMDB_AT_IO_PULLDOWN_STRENGTH, {511, 511, 511, 511}},
        {ASMDB_AT_IO_STANDARD, {k_unwritten, k_unwritten, 1, k_unwritten}}};
    for (const auto& [type, settings] : expected)
        chip.add_group(type, BLOCK_HIO);
    chip.run();
    for (const auto& [type, settings] : expected)
        for (uint32_t io = 0; io < settings.size(); ++io)
            EXPECT_EQ(chip.setting(type, io), settings[io]) << id_text(type) << " of I/O " << io;
}

TEST(IoRegisters, EachMultiplexerTakesTheLineOfItsOwnInput)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    const TEST_PIN pin = chip.bidir(0);
    CDB_ATOM_NODE* out = add_register_before(chip, 0, pin, ASMIO_OUT_FF);
    CDB_ATOM_NODE* enable = add_register_before(chip, 0, pin, ASMIO_OE_FF);
    CDB_ATOM_NODE* in = chip.add(0, ASMIO_IN_FF);
    chip.feed(out, DB_DATA_IN, 1);
    chip.feed(out, DB_CLOCK, 5, CDB_RE_LAB_CLOCK_ENUM);
    chip.feed(out, DB_CLOCK_ENABLE, 2);
    chip.feed(out, DB_SLOAD, 3);
    chip.feed(enable, DB_DATA_IN, 4);
    chip.feed(in, DB_CLOCK, 7);
    chip.feed(in, DB_CLEAR, 8);
    chip.design.tie(true, in, DB_CLOCK_ENABLE);
    const std::map<ASMDB_ARCH_GROUP_TYPE, SETTINGS> expected = {
        {ASMDB_AT_IO_LABLINE_TO_OUTREG_CLK, {}},      {ASMDB_AT_IO_OUTREG_CLK_FAST_MUX, {{0, 6}}},
        {ASMDB_AT_IO_LABLINE_TO_OUTREG_CE, {{0, 2}}}, {ASMDB_AT_IO_LABLINE_TO_SCLR, {{0, 3}}},
        {ASMDB_AT_IO_LABLINE_TO_OE, {{0, 4}}},        {ASMDB_AT_IO_LABLINE_TO_OEREG_CE, {}},
        {ASMDB_AT_IO_LABLINE_TO_INREG_CLK, {{0, 7}}}, {ASMDB_AT_IO_INREG_CLK_FAST_MUX, {{0, 0}}},
        {ASMDB_AT_IO_LABLINE_TO_CLR, {{0, 8}}},       {ASMDB_AT_IO_LABLINE_TO_INREG_CE, {}},
        {ASMDB_AT_IO_OUTREG_USE_SCLR, {{0, 2}}},      {ASMDB_AT_IO_INREG_USE_CLR, {{0, 1}}},
        {ASMDB_AT_IO_OUTREG_USE_CLR, {{0, 0}}},       {ASMDB_AT_IO_OUTREG_CE_TIE_OFF, {{0, 0}}},
        {ASMDB_AT_IO_OEREG_CE_TIE_OFF, {{0, 1}}},     {ASMDB_AT_IO_REG_FEEDS_PIN, {{0, 2}}}};
    for (const auto& [type, settings] : expected)
        chip.add_group(type, BLOCK_HIO);
    chip.add_group(ASMDB_AT_IO_LABLINE_TO_DATA, BLOCK_HIO, 0);
    chip.run();
    for (const auto& [type, settings] : expected)
        EXPECT_EQ(chip.settings(type), settings) << id_text(type);
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LABLINE_TO_DATA, 0), (SETTINGS{{0, 1}}));
}

TEST(IoRegisters, HalfRateRegistersShareTheFourDataInputs)
{
    // Only the low register's high input is inverted; the fifth generation counts from the other end.
    for (const auto& [family, inverted_input] : {std::pair(DEV_FAMILY_BORELL, 2), std::pair(DEV_FAMILY_OBRELV, 1)}) {
        TEST_IO_CHIP chip(family);
        add_register_before(chip, 0, chip.output(0), ASMIO_DDIO_OUT);
        CDB_ATOM_NODE* low = chip.add(0, ASMIO_DDIO_OUT_HR_LO);
        CDB_ATOM_NODE* high = chip.add(0, ASMIO_DDIO_OUT_HR_HI);
        chip.feed(low, DB_DATA_IN_LOW, 10);
        chip.feed(high, DB_DATA_IN_LOW, 11);
        chip.feed(low, DB_DATA_IN_HIGH, 12)->set_invert();
        chip.feed(high, DB_DATA_IN_HIGH, 13);
        feed_ddio_clock(chip, low, chip.wire(CDB_RE_LAB_CLOCK_ENUM), true);
        for (int input = 0; input < 4; ++input)
            for (const auto type :
                 {ASMDB_AT_IO_DATA_INVERT, ASMDB_AT_IO_LABLINE_TO_DATA, ASMDB_AT_IO_OUTREG_CLK_INVERT})
                chip.add_group(type, chip.io_block(), input);
        chip.run();
        for (int input = 0; input < 4; ++input) {
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_DATA_INVERT, 0, input), input == inverted_input);
            if (family == DEV_FAMILY_BORELL) {
                EXPECT_EQ(chip.setting(ASMDB_AT_IO_LABLINE_TO_DATA, 0, input), 10 + input);
            }
        }
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OUTREG_CLK_INVERT, 0, 0), k_unwritten);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OUTREG_CLK_INVERT, 0, 1), 1);
    }
}

TEST(IoRegisters, AConstantIsInvertedWhenThePortDoesNotFloatToIt)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    std::vector<CDB_ATOM_NODE*> ffs;
    for (int io = 0; io < 4; ++io)
        ffs.push_back(add_register_before(chip, io, chip.output(io), ASMIO_OUT_FF));
    chip.design.tie(true, ffs[0], DB_CLOCK_ENABLE);
    chip.design.tie(false, ffs[1], DB_CLOCK_ENABLE);
    chip.feed(ffs[2], DB_CLOCK_ENABLE)->set_invert();
    chip.feed(add_register_before(chip, 2, {.output_buffer = chip.design.find("pin2~output")}, ASMIO_OE_FF),
              DB_CLOCK_ENABLE);
    chip.run({ASMDB_AT_IO_OUTREG_CE_INVERT, ASMDB_AT_IO_OEREG_CE_INVERT, ASMDB_AT_IO_OUTREG_CE_TIE_OFF});

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_CE_INVERT), (SETTINGS{{0, 0}, {1, 1}, {2, 1}}));
    // The enable register's bit follows the output register only where there is no enable register.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OEREG_CE_INVERT), (SETTINGS{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_CE_TIE_OFF), (SETTINGS{{0, 1}, {1, 0}, {2, 0}, {3, 1}}));
}

TEST(IoRegisters, DdioRegistersTakeTheirResetsFromTheirModes)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    for (const int io : {0, 1}) {
        CDB_ATOM_NODE* ddio = add_register_before(chip, io, chip.output(io), ASMIO_DDIO_OUT);
        chip.feed(ddio, DB_SRESET)->set_invert();
        ddio->set(CGA_ENUM_DDIO_SYNC_MODE, 2 * io);
    }
    CDB_ATOM_NODE* alignment = add_register_before(chip, 2, chip.output(2), ASMIO_OUTPUT_PHASE_ALIGN_OUT);
    chip.feed(alignment, DB_ARESET);
    alignment->set(CGA_ENUM_ASYNC_MODE, 2);
    alignment->set(CGA_BOOL_POWER_UP_HIGH, true);
    alignment->set(CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, 0);
    chip.run({ASMDB_AT_IO_SCLR_INVERT, ASMDB_AT_IO_OUTREG_USE_SCLR, ASMDB_AT_IO_OUTREG_USE_CLR,
              ASMDB_AT_IO_OUTREG_POWERS_UP_HIGH, ASMDB_AT_IO_DDIO_SELECT_REG, ASMDB_AT_IO_BORELL_REG_FEEDS_PIN});

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_SCLR_INVERT), (SETTINGS{{1, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_USE_SCLR), (SETTINGS{{0, 0}, {1, 2}}));
    for (const auto type : {ASMDB_AT_IO_OUTREG_USE_CLR, ASMDB_AT_IO_OUTREG_POWERS_UP_HIGH})
        EXPECT_EQ(chip.settings(type), (SETTINGS{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_DDIO_SELECT_REG), (SETTINGS{{0, 1}, {1, 1}, {2, 0}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_BORELL_REG_FEEDS_PIN), (SETTINGS{{0, 3}, {1, 3}, {2, 2}}));
}

TEST(IoRegisters, ALineToTheCoreIsSetByTheAtomThatDrivesIt)
{
    TEST_IO_CHIP chip(DEV_FAMILY_GALTOR);
    const TEST_PIN pin = chip.input(0);
    pin.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 4);
    pin.pad->set(CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1, 5);
    CDB_ATOM_NODE* ff = chip.add(0, ASMIO_IN_FF);
    chip.design.connect(pin.signal, ff, DB_DATA_IN);
    chip.tap(pin.input_buffer, DB_BUFFER_OUT, 1);
    chip.tap(ff, DB_REG_OUT, 0);
    chip.input(1);
    chip.tap(chip.add(1, ASMIO_DDIO_IN), DB_REG_OUT_HIGH, 3);
    for (const int line : {0, 1})
        for (const auto type : {ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, ASMDB_AT_IO_DATAIN_DELAY,
                                ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE, ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE})
            chip.add_group(type, BLOCK_HIO, line);
    chip.run();

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, 0), (SETTINGS{{0, 7}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, 1), (SETTINGS{{0, 4}}));
    EXPECT_EQ(chip.setting(ASMDB_AT_IO_DATAIN_DELAY, 0, 1), 5);
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE, 0), (SETTINGS{{0, 3}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, 0), SETTINGS{});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, 1), (SETTINGS{{1, 3}}));
}

TEST(IoRegisters, OutputEnableInversionFollowsTheFirstStageOfThePath)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.input(0);
    chip.output(1);
    chip.feed(chip.output(2).output_buffer, DB_OUTPUT_ENABLE)->set_invert();
    chip.feed(add_register_before(chip, 3, chip.output(3), ASMIO_OE_FF), DB_DATA_IN)->set_invert();
    chip.complement(4, chip.output(4, DEV_IO_STANDARD_LVDS));
    chip.complement(6, chip.input(6, DEV_IO_STANDARD_LVDS));
    // A single-ended pad without buffers has no complement to ask.
    CDB_ATOM_NODE* bare = chip.add(8, CDB_ATOM_IO_PAD_ENUM, {DEV_ELEMENT_IO_PAD});
    bare->set_io_standard(DEV_IO_STANDARD_2_5);
    chip.run({ASMDB_AT_IO_OE_INVERT});

    const std::optional<uint32_t> expected[] = {0, 0, 1, 1, 1, 1, 0, 0, k_unwritten};
    for (uint32_t io = 0; io < std::size(expected); ++io)
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io), expected[io]) << io;
}

TEST(IoRegisters, ObrelInvertsTheFirstEnablePathAndLendsTheSecondToItsFifo)
{
    for (const bool is_original : {false, true}) {
        const SCOPED_SWITCH original("asmio_original_oe0_setting", is_original ? "on" : "off");
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.input(0);
        chip.output(1);
        chip.feed(chip.add(1, ASMIO_IR_FIFO_USERDES), DB_IR_FIFO_RX_IN);
        for (const int path : {0, 1})
            chip.add_group(ASMDB_AT_IO_OE_INVERT, BLOCK_GPIO, path);
        chip.run();
        for (const int io : {0, 1}) {
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io, 0), !is_original);
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io, 1), io);
        }
    }
}

TEST(IoRegisters, StopAtWhatTheHardwareCannotDo)
{
    const auto out_ff = [](TEST_IO_CHIP& chip) { return add_register_before(chip, 0, chip.output(0), ASMIO_OUT_FF); };
    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        const char* error;
        std::function<void(TEST_IO_CHIP&)> build;
    } cases[] = {
        {ASMDB_AT_IO_OUTREG_USE_CLR, "!(mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_OUT))",
         [&](auto& chip) { out_ff(chip), chip.add(0, ASMIO_DDIO_OUT); }},
        {ASMDB_AT_IO_OUTREG_USE_CLR, "atom->powers_up()", [&](auto& chip) { chip.feed(out_ff(chip), DB_ALOAD); }},
        {ASMDB_AT_IO_LABLINE_TO_CLR, "Illegal RE type",
         [&](auto& chip) { chip.feed(out_ff(chip), DB_CLEAR, 0, CDB_RE_ROW_WIRE_ENUM); }},
        {ASMDB_AT_IO_DATA_INVERT, "!(obuf_iterm->is_inverted())",
         [&](auto& chip) { out_ff(chip)->oterms()[0]->get_first_fanout()->set_invert(); }},
        {ASMDB_AT_IO_OE_DELAY, "reg_exists",
         [](auto& chip) { chip.output(0).pad->set(CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN, 1); }},
        {ASMDB_AT_IO_PAD_TO_INREG_DELAY, "delay_value < m_max_delay_value",
         [](auto& chip) {
             chip.input(0).pad->set(CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN, 8), chip.add(0, ASMIO_IN_FF);
         }},
        {ASMDB_AT_IO_OE_INVERT, "CANNOT HAVE OE SIGNAL CONNECTED FOR I/O STANDARD",
         [](auto& chip) { chip.feed(chip.output(0, DEV_IO_STANDARD_LVDS).output_buffer, DB_OUTPUT_ENABLE); }},
        // These two lack the other pad of their pair.
        {ASMDB_AT_IO_OE_INVERT, "::cdb_is_connected(comp_obuf_iterm)",
         [](auto& chip) { chip.feed(chip.output(0, DEV_IO_STANDARD_BUS_LVDS).output_buffer, DB_OUTPUT_ENABLE); }},
        {ASMDB_AT_IO_OE_INVERT, "has_positive_complement",
         [](auto& chip) {
             chip.add(0, CDB_ATOM_IO_PAD_ENUM, {DEV_ELEMENT_IO_PAD})->set_io_standard(DEV_IO_STANDARD_LVDS);
         }},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
        c.build(chip);
        EXPECT_INTERNAL_ERROR(chip.run({c.type}), "ASMIO", c.error);
    }
}

} // namespace
