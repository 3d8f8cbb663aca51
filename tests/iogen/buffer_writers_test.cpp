/*
 * Builds small I/O designs on a TEST_IO_CHIP, runs the I/O writers over them and compares the
 * settings per I/O number. Pins come from input, output and bidir; complement adds the negative
 * pad at the next I/O, and parameters and connections are then set on the buffers. The arch groups
 * are either added by hand before run() or named in its list, and an I/O that is missing from the
 * expected map must have been left unwritten. The IoTermination tests add the calibration logic
 * and its control wires to the same pins. Illegal designs are recognised by the text of the
 * internal error.
 */
#include "iogen/test_io_chip.h"

#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// Raised when a buffer is set to a calibrated termination but has no control wires to go with it.
constexpr const char* k_network_mismatch = "OCT enum does not match OCT CONTROL network connectivity";

// An arch group whose setting for each standard is the standard's number.
void add_standard_table(TEST_IO_CHIP& chip, ASMDB_ARCH_GROUP_TYPE type)
{
    ASMDB_DIRT data(ASMDB_DIRT_ARCH_GROUP_DATA);
    for (const auto standard : {DEV_IO_STANDARD_2_5, DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_LVDS,
                                DEV_IO_STANDARD_BUS_LVDS, DEV_IO_STANDARD_DIFF_SSTL_2_I}) {
        // Pairs the user's text for the standard with the standard's own number, so a setting read
        // back tells directly which standard the writer looked up. Standards outside the list have
        // no entry.
        ASMDB_DIRT& entry = data.add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY));
        entry.add_child({ASMDB_DIRT_IO_STANDARD, std::vector{dstr_get_user_string(standard)}});
        entry.add_child({ASMDB_DIRT_SETTING, std::vector<int32_t>{standard}});
    }
    chip.database.add_arch_group({.type = type, .block_type = chip.io_block(), .width = 8}, std::move(data));
}

// An input whose buffer output is connected to something. Some writers ask whether the receiver is
// read, and chip.input() is used alone where that does not matter.
TEST_PIN read_pin(TEST_IO_CHIP& chip, int number, DEV_IO_STANDARD_ENUM standard)
{
    const TEST_PIN pin = chip.input(number, standard);
    chip.tap(pin.input_buffer, DB_BUFFER_OUT);
    return pin;
}

TEST(IoBuffers, TheStandardIsThatOfTheReceiverInUse)
{
    // The switch takes a bus LVDS receiver for a differential SSTL one.
    for (const auto bus_lvds_setting : {DEV_IO_STANDARD_BUS_LVDS, DEV_IO_STANDARD_DIFF_SSTL_2_I}) {
        // With the switch off a bus LVDS receiver keeps its own number, and with it on the number
        // of differential SSTL is expected. Nothing else in the expected map changes between the
        // two rounds.
        const SCOPED_SWITCH bus_lvds("enable_oct_rd_for_blvds",
                                     bus_lvds_setting == DEV_IO_STANDARD_BUS_LVDS ? "off" : "on");
        TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
        chip.input(0, DEV_IO_STANDARD_SSTL_2_I);
        chip.output(1, DEV_IO_STANDARD_SSTL_2_I);
        chip.complement(2, chip.input(2, DEV_IO_STANDARD_LVDS));
        chip.complement(4, chip.output(4, DEV_IO_STANDARD_LVDS));
        chip.complement(6, chip.input(6, DEV_IO_STANDARD_BUS_LVDS));
        chip.input(9).pad->set(CGA_ENUM_IO_RESERVED_TYPE, 3);
        // The option is set and off, and there is no complement whose option could be asked.
        read_pin(chip, 8, DEV_IO_STANDARD_DIFF_SSTL_2_I);
        chip.compile.assign(ACF_IGNORE_DIFFERENTIAL_BUFFER_CHECK, "off", "pin8");
        add_standard_table(chip, ASMDB_AT_IO_STANDARD);
        chip.run();
        const uint32_t bus = bus_lvds_setting;
        // An output is not set to its own standard: I/O 1 has the same SSTL standard as I/O 0 but
        // gets 10 instead of 26. The LVDS outputs at 4 and 5 have no entry at all, while both pads
        // of the LVDS input at 2 and 3 do. The differential SSTL input at 8 gets the same 26 as
        // the single-ended one at 0.
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_STANDARD),
                  (SETTINGS{{0, 26}, {1, 10}, {2, 47}, {3, 47}, {6, bus}, {7, bus}, {8, 26}, {9, 3}}));
    }
}

TEST(IoBuffers, ADifferentialPairIsSetThroughItsPositivePad)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    const TEST_PIN pair = chip.output(0, DEV_IO_STANDARD_LVDS);
    chip.complement(0, pair);
    // Both values are set on the buffer of the positive pad only, and they are expected at I/O 0
    // only.
    pair.output_buffer->set(CGA_INT_VOD, 1);
    pair.output_buffer->set(CGA_INT_PRE_EMPHASIS, 3);
    // Two ordinary outputs on the places of a pair. I/O 2 must be written as not differential, and
    // I/O 3, the negative place, must stay out of the map.
    chip.output(2);
    chip.output(3);
    add_standard_table(chip, ASMDB_AT_IO_PSEUDO_DIFFERENTIAL_OUTPUT);
    chip.run({ASMDB_AT_IO_DIFFERENTIAL_OUTPUT, ASMDB_AT_IO_VOD, ASMDB_AT_IO_PRE_EMPHASIS,
              ASMDB_AT_IO_LVDS_OUTPUT_TERMINATION});

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_DIFFERENTIAL_OUTPUT), (SETTINGS{{0, 1}, {2, 0}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PSEUDO_DIFFERENTIAL_OUTPUT), (SETTINGS{{0, 47}, {2, 10}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_VOD), (SETTINGS{{0, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PRE_EMPHASIS), (SETTINGS{{0, 3}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LVDS_OUTPUT_TERMINATION), (SETTINGS{{0, 2}}));
}

TEST(IoBuffers, AProcessorSystemNamesTheBuffersOfItsPads)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    chip.device.device_record().is_soc = true;
    // The output pads drive through the true differential buffer, and the input pads terminate it.
    const std::pair<int, const char*> pads[] = {{0, "B1"}, {2, "B0"}, {4, "A1"}, {6, "A0"}};
    // The two LVDS outputs are set up alike and differ only in their position, yet B0 at I/O 2
    // gets a setting and B1 at I/O 0 does not. Of the inputs, A1 at I/O 4 has its termination off
    // and A0 at I/O 6 has it on, which leaves one entry for each type.
    for (const auto& [io, position] : pads) {
        chip.pad(io).set_bool_data(DEV_PAD_BOOL_IS_HPS_PAD);
        chip.pad(io).set_string_data(DEV_PAD_STRING_MODULE_POSITION, position);
        if (position[0] == 'B') {
            chip.output(io, DEV_IO_STANDARD_LVDS);
        } else {
            const TEST_PIN pin = read_pin(chip, io, DEV_IO_STANDARD_LVDS);
            pin.input_buffer->set(CGA_ENUM_OCT_TYPE,
                                  io == 4 ? DEV_OCT_IMPEDANCE_MATCHING_OFF : DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL);
        }
    }
    chip.run({ASMDB_AT_IO_DIFFERENTIAL_OUTPUT, ASMDB_AT_IO_LVDS_TERMINATION_ENABLE});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_DIFFERENTIAL_OUTPUT), (SETTINGS{{2, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LVDS_TERMINATION_ENABLE), (SETTINGS{{6, 1}}));
}

TEST(IoBuffers, APseudoDifferentialPairIsSetForAClockUnlessItHasAPathOfItsOwn)
{
    // Where the data of the output comes from: core logic, a PLL in default mode, or a PLL at a
    // place with an external clock buffer. In the last two cases a clock buffer lies in between.
    enum SOURCE { CORE, CLOCK, EXTERNAL_CLOCK };
    const struct {
        DEV_FAMILY_ENUM family;
        SOURCE source;
        bool is_set;
    } cases[] = {{DEV_FAMILY_SORREL, CORE, false},
                 {DEV_FAMILY_SORREL, CLOCK, true},
                 // Only this family looks behind the clock buffer, at the PLL.
                 {DEV_FAMILY_SORREL, EXTERNAL_CLOCK, true},
                 {DEV_FAMILY_GALTOR, CLOCK, true},
                 {DEV_FAMILY_GALTOR, EXTERNAL_CLOCK, false}};
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        const TEST_PIN pin = chip.output(0, DEV_IO_STANDARD_LVDS);
        chip.complement(0, pin)->set(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, false);
        pin.pad->set(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, false);
        if (c.source == CORE) {
            chip.feed(pin.output_buffer, DB_OBUF_IN);
        } else {
            CDB_ATOM_NODE* pll = chip.design.add(CDB_ATOM_PLL_ENUM, "pll");
            // The mode belongs to the place of the PLL and not to the atom, so the two clock cases
            // differ in nothing but the block that is added here.
            const DEV_PHYS_IMPL_ENUM mode = c.source == CLOCK ? DEV_PHYS_IMPL_DEFAULT : DEV_PHYS_IMPL_EXTERNAL_CLKBUF;
            chip.design.place(pll, chip.device.add_block({.element = DEV_ELEMENT_PLL, .x = 2, .y = 2, .mode = mode}));
            CDB_ATOM_NODE* buffer = chip.design.clock_buffer("buffer", chip.design.out(pll));
            // The PLL and the clock buffer each get a routing element of the clock output kind, as
            // both lie on the path to the output buffer.
            for (CDB_ATOM_NODE* atom : {pll, buffer})
                chip.design.routing()->get_or_create_atom_node(atom, CDB_RE_CLOCK_OUT_SOURCE_A_ENUM);
            chip.design.connect(chip.design.out(buffer), pin.output_buffer, DB_OBUF_IN);
        }
        add_standard_table(chip, ASMDB_AT_IO_PSEUDO_DIFFERENTIAL_OUTPUT);
        chip.run();
        // The table maps each standard to its number, so a pair that is set shows the number of
        // LVDS at the positive pad; an unset pair has no entry, which is not the same as a 0.
        const SETTINGS expected = c.is_set ? SETTINGS{{0, DEV_IO_STANDARD_LVDS}} : SETTINGS{};
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_PSEUDO_DIFFERENTIAL_OUTPUT), expected)
            << id_text(c.family) << " " << c.source;
    }
}

TEST(IoBuffers, AForcedVoltageReachesEveryIdlePairOfTheSidesAlone)
{
    // Must be set before the run, and stays in force until the end of the test.
    const SCOPED_SWITCH forced("force_VOD_setting_to_medium");
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.output(0, DEV_IO_STANDARD_LVDS).output_buffer->set(CGA_INT_VOD, 3);
    chip.output(2, DEV_IO_STANDARD_LVDS).output_buffer->set(CGA_INT_VOD, 1);
    chip.add_group(ASMDB_AT_IO_VOD, BLOCK_VIO);
    chip.run({ASMDB_AT_IO_VOD});

    // The forced value is 2. It lifts the 1 of I/O 2, but the 3 of I/O 0 is higher and stays.
    SETTINGS expected = {{0, 3}, {2, 2}};
    // I/Os 4 to 11 have no atoms and still get the forced 2; the negative pads 1 and 3 of the two
    // used pairs get nothing.
    for (uint32_t io = 4; io < 12; ++io)
        expected[io] = 2;
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_VOD, -1, BLOCK_HIO), expected);
    // The second group is on the other block type, and the forced value must not reach it.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_VOD, -1, BLOCK_VIO), SETTINGS{});
}

TEST(IoBuffers, TheFifthGenerationPacksBothStrengths)
{
    // The pull-up strength sits above the pull-down strength in one number. With 3 and 5 this is 3
    // * 256 + 5 = 773 on HALVERNV and 3 * 1024 + 5 = 3077 on OBRELV. An output that does not drive
    // is left unwritten on the first family and written as 0 on the second.
    const struct {
        DEV_FAMILY_ENUM family;
        uint32_t packed;
        std::optional<uint32_t> not_driving;
        uint32_t unbonded;
        int duty_cycle_delay;
    } cases[] = {{DEV_FAMILY_HALVERNV, 773, std::nullopt, 65535, 50}, {DEV_FAMILY_OBRELV, 3077, 0, 255, 100}};
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        // Makes I/O 2, which gets no atom, an input that does not drive, so it has to be treated
        // like the disabled output at I/O 1.
        chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED);
        CDB_ATOM_NODE* buffer = chip.output(0).output_buffer;
        buffer->set(CGA_INT_PULL_UP_STRENGTH, 3);
        buffer->set(CGA_INT_PULL_DOWN_STRENGTH, 5);
        // A rate of 0 is a real value and must be written, in contrast to an output without the
        // parameter, which is left out.
        buffer->set(CGA_INT_SLEW_RATE, 0);
        buffer->set(CGA_ENUM_OUTPUT_DUTY_CYCLE, DEV_OUTPUT_DUTY_CYCLE_RISING_EDGE);
        buffer->set(CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, c.duty_cycle_delay);
        // An output enable tied low means that the buffer exists but never drives.
        chip.design.tie(false, chip.output(1).output_buffer, DB_OUTPUT_ENABLE);
        // A pad without a bond has no atom either, but is not treated like the unused I/O 2: its
        // setting has all bits set, 65535 or 255.
        chip.pad(3).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
        chip.run({ASMDB_AT_IO_DRIVE_STRENGTH, ASMDB_AT_IO_SLEW_RATE_C, ASMDB_AT_IO_OUTPUT_DUTY_CYCLE});

        EXPECT_EQ(chip.setting(ASMDB_AT_IO_DRIVE_STRENGTH, 0), c.packed);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_DRIVE_STRENGTH, 1), c.not_driving);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_DRIVE_STRENGTH, 2), c.not_driving);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_DRIVE_STRENGTH, 3), c.unbonded);
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_SLEW_RATE_C), (SETTINGS{{0, 0}}));
        // The delay of 50 on one family and of 100 on the other both come out as 5. The output at
        // I/O 1 has no delay set and gets an explicit 0.
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTPUT_DUTY_CYCLE), (SETTINGS{{0, 5}, {1, 0}}));
    }
}

TEST(IoBuffers, StrengthsStayWithinWhatEachFamilyHas)
{
    constexpr int k_pull_down = 5;
    // A row has either a written value or an error. The limits follow from the packing: HALVERNV
    // holds a pull-up of 0 to 255 and OBRELV one of 0 to 1023, so 256 and 1024 are the first
    // values that do not fit. On OBRELV 256 is still legal and gives 256 * 1024 + 5.
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_TYPE type;
        DEV_IO_STANDARD_ENUM standard;
        int pull_up;
        std::optional<uint32_t> written;
        const char* error = nullptr;
    } cases[] = {
        // A true differential output needs no strength of its own.
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_PULLUP_STRENGTH, DEV_IO_STANDARD_LVDS, 0, 0},
        {DEV_FAMILY_OBRELV, ASMDB_AT_IO_DRIVE_STRENGTH, DEV_IO_STANDARD_2_5, 256, 256 * 1024 + k_pull_down},
        {DEV_FAMILY_HALVERNV, ASMDB_AT_IO_DRIVE_STRENGTH, DEV_IO_STANDARD_2_5, 256, std::nullopt,
         "pullup_strength >= 0 && pullup_strength <= 255"},
        {DEV_FAMILY_OBRELV, ASMDB_AT_IO_DRIVE_STRENGTH, DEV_IO_STANDARD_2_5, 1024, std::nullopt,
         "pullup_strength >= 0 && pullup_strength <= 1023"},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        CDB_ATOM_NODE* buffer = chip.output(0, c.standard).output_buffer;
        buffer->set(CGA_INT_PULL_UP_STRENGTH, c.pull_up);
        buffer->set(CGA_INT_PULL_DOWN_STRENGTH, k_pull_down);
        if (c.error) {
            EXPECT_INTERNAL_ERROR(chip.run({c.type}), "ASMIO", c.error);
        } else {
            chip.run({c.type});
            EXPECT_EQ(chip.setting(c.type, 0), c.written) << id_text(c.family);
        }
    }
}

TEST(IoBuffers, AnOutputMayKeepItsSlewRateAndDutyCycle)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    for (const int io : {0, 1}) {
        CDB_ATOM_NODE* buffer = chip.output(io).output_buffer;
        // A rate of -1 means that the output keeps its rate: nothing is written for I/O 0, whereas
        // the 2 of I/O 1 is.
        buffer->set(CGA_INT_SLEW_RATE, io == 0 ? -1 : 2);
        buffer->set(CGA_ENUM_OUTPUT_DUTY_CYCLE, DEV_OUTPUT_DUTY_CYCLE_RISING_EDGE);
        buffer->set(CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, 50);
    }
    chip.run({ASMDB_AT_IO_SLEW_RATE, ASMDB_AT_IO_OUTPUT_DUTY_CYCLE});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_SLEW_RATE), (SETTINGS{{1, 2}}));
    // This family has no duty-cycle adjustment.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTPUT_DUTY_CYCLE), SETTINGS{});
}

TEST(IoBuffers, ADifferentialInputTakesTheSharedReceiverOfItsModule)
{
    // In the second module the pad with priority is a differential input, and in the first it is not.
    for (const auto& [family, priority] : {std::pair(DEV_FAMILY_HALVERNV, 7), std::pair(DEV_FAMILY_PENDROWV, 5)}) {
        // The I/O with priority depends on the family, 7 or 5, so the LVDS input is put there each
        // time while the other four inputs stay where they are.
        TEST_IO_CHIP chip(family);
        read_pin(chip, 0, DEV_IO_STANDARD_1_8);
        read_pin(chip, 1, DEV_IO_STANDARD_SSTL_2_I);
        read_pin(chip, 2, DEV_IO_STANDARD_DIFF_SSTL_18_I);
        read_pin(chip, 6, DEV_IO_STANDARD_SSTL_18_I);
        chip.design.tie(false, chip.input(priority, DEV_IO_STANDARD_LVDS).input_buffer, DB_BUFFER_IN_BAR);
        chip.run({ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED, ASMDB_AT_IO_INPUT_BUFFER_STANDARD});
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED), (SETTINGS{{1, 0}, {2, 1}}));
        // The 1.8 V input gives 1, the SSTL inputs give 2 whether they are differential or not,
        // and the LVDS input gives 3.
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_INPUT_BUFFER_STANDARD),
                  (SETTINGS{{0, 1}, {1, 2}, {2, 2}, {6, 2}, {priority, 3}}));
    }
}

TEST(IoBuffers, APadWithoutAPlaceInItsModuleStops)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    // The value -2 in this table marks an I/O without a place in its module. The writer must stop
    // at it and not go on to use it as an index.
    chip.conversions["gpio_to_group_index"][1] = -2;
    read_pin(chip, 1, DEV_IO_STANDARD_SSTL_2_I);
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED}), "ASMIO",
                          "io_4iomodule_subindex != static_cast<DWORD>(-2)");
}

TEST(IoBuffers, KeepersComeFromTheAtomsOrTheModeOfUnusedPins)
{
    TEST_IO_CHIP chip(DEV_FAMILY_CLX);
    // Applies to I/O 2, which has no atoms; the two pins below bring their own parameters.
    chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD);
    chip.input(0).input_buffer->set(CGA_BOOL_BUS_HOLD, true);
    chip.output(1).pad->set(CGA_BOOL_WEAK_PULL_UP, true);
    for (const auto type : {ASMDB_AT_IO_BUS_HOLD, ASMDB_AT_IO_WEAK_PULL_UP})
        chip.add_group(type, BLOCK_HSIO_VARIANT_5);
    chip.run();
    for (const int io : {0, 1, 2}) {
        // Each I/O has one keeper and not the other: bus hold at 0 from its atom and at 2 from the
        // mode of unused pins, the weak pull-up at 1. Both groups are checked, so an unwanted
        // keeper has to be written as 0.
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_BUS_HOLD, io), io != 1);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_WEAK_PULL_UP, io), io == 1);
    }
}

TEST(IoBuffers, AnExternalClockIsSelectedThroughItsClockBuffer)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    // Both outputs are driven by a PLL through a clock buffer, and only the mode of the PLL's
    // place differs. The one in default mode must leave no entry.
    for (const auto& [io, phys_impl] :
         {std::pair(0, DEV_PHYS_IMPL_EXTERNAL_CLKBUF), std::pair(1, DEV_PHYS_IMPL_DEFAULT)}) {
        CDB_ATOM_NODE* pll = chip.design.add(CDB_ATOM_PLL_ENUM, fmt::format("pll{}", io));
        chip.design.place(pll,
                          chip.device.add_block({.element = DEV_ELEMENT_PLL, .x = 2 + io, .y = 2, .mode = phys_impl}));
        CDB_ATOM_NODE* buffer = chip.design.clock_buffer(fmt::format("buffer{}", io), chip.design.out(pll));
        chip.design.connect(chip.design.out(buffer), chip.output(io).output_buffer, DB_OBUF_IN);
    }
    chip.run({ASMDB_AT_IO_CORE_PLL_SELECT});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_CORE_PLL_SELECT), (SETTINGS{{0, 1}}));
}

TEST(IoBuffers, ADifferentialClockOutputIsSelectedAtItsPositivePad)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    CDB_ATOM_NODE* pll = chip.design.add(CDB_ATOM_PLL_ENUM, "pll");
    chip.design.place(pll, chip.device.add_block(
                               {.element = DEV_ELEMENT_PLL, .x = 2, .y = 2, .mode = DEV_PHYS_IMPL_EXTERNAL_CLKBUF}));
    CDB_ATOM_NODE* buffer = chip.design.clock_buffer("buffer", chip.design.out(pll));
    // I/O 1 is the negative pad of a pair.
    for (const auto& [io, standard] :
         {std::pair(0, DEV_IO_STANDARD_LVDS), std::pair(1, DEV_IO_STANDARD_LVDS), std::pair(3, DEV_IO_STANDARD_2_5)})
        chip.design.connect(chip.design.out(buffer), chip.output(io, standard).output_buffer, DB_OBUF_IN);
    chip.run({ASMDB_AT_IO_BORELL_CORE_PLL_SELECT});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_BORELL_CORE_PLL_SELECT), (SETTINGS{{0, 1}, {3, 1}}));
}

TEST(IoBuffers, AStructuredAsicSelectsAPllClockInTheGroupOfItsCounter)
{
    TEST_IO_CHIP chip(DEV_FAMILY_CLX);
    // Counters 1 and 3 answer the first arch group, 2 the second; I/O 3 is the negative pad of the pair at I/O 2.
    const auto drive = [&](int io, int counter, DEV_PHYS_IMPL_ENUM mode, bool through_clock_buffer) {
        CDB_ATOM_NODE* pll = chip.design.add(CDB_ATOM_PLL_ENUM, fmt::format("pll{}", io));
        // The counter is passed as the z coordinate of the PLL's place, and it decides which arch
        // group answers.
        chip.design.place(
            pll, chip.device.add_block({.element = DEV_ELEMENT_PLL, .x = 2 + io, .y = 2, .mode = mode, .z = counter}));
        CDB_ATOM_OTERM* clock = chip.design.out(pll);
        if (through_clock_buffer)
            clock = chip.design.out(chip.design.clock_buffer(fmt::format("buffer{}", io), clock));
        chip.design.connect(clock, chip.output(io).output_buffer, DB_OBUF_IN);
    };
    drive(0, 1, DEV_PHYS_IMPL_EXTERNAL_CLKBUF, false);
    // The clock drives I/O 3, but the setting is expected at I/O 2, the positive pad of the pair.
    drive(3, 2, DEV_PHYS_IMPL_EXTERNAL_CLKBUF, false);
    // Goes through a clock buffer, unlike the others, and must be found all the same.
    drive(4, 3, DEV_PHYS_IMPL_EXTERNAL_CLKBUF, true);
    // Counter 2 again, but at a place in default mode, so it leaves no entry in the second group.
    drive(6, 2, DEV_PHYS_IMPL_DEFAULT, false);
    chip.output(8);
    // Three groups of one type that differ only in their index. No counter used here answers to
    // index 2, so that group must stay empty.
    for (const int32_t index : {0, 1, 2})
        chip.add_group(ASMDB_AT_IO_CLX_CORE_PLL_SELECT, chip.io_block(), index);
    chip.run();
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_CLX_CORE_PLL_SELECT, 0), (SETTINGS{{0, 1}, {4, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_CLX_CORE_PLL_SELECT, 1), (SETTINGS{{2, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_CLX_CORE_PLL_SELECT, 2), SETTINGS{});
}

// Sets the buffer to a calibrated series termination and connects the given number of control
// wires from a new logic atom. The tests take 14 wires as complete; 15 and 0 are used to make the
// run stop. The logic is named after the buffer, so one call per buffer is allowed.
void calibrate(TEST_IO_CHIP& chip, CDB_ATOM_NODE* obuf, int wires)
{
    CDB_ATOM_NODE* logic = chip.design.add(CDB_ATOM_TERMINATION_S2P_LOGIC_ENUM, obuf->get_string_hpath() + "~oct");
    for (int wire = 0; wire < wires; ++wire)
        chip.design.connect(chip.design.out(logic, DB_SERIES_TERMINATION_CONTROL, wire), obuf, DB_TERMINATION_CONTROL,
                            wire);
    obuf->set(CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_SERIES_25_OHMS_WITH_CALIBRATION);
}

TEST(IoTermination, ModeAndControlsFollowBothBuffers)
{
    constexpr auto k_parallel = DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION;
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    chip.output(0);
    // I/O 1 has everything at once: a calibrated series termination on its output, a parallel one
    // on its input and a signal that switches between them. Its mode is therefore 3, against 4 for
    // the inputs that have the parallel termination only.
    const TEST_PIN dynamic = chip.bidir(1);
    calibrate(chip, dynamic.output_buffer, 14);
    chip.feed(dynamic.output_buffer, DB_DYNAMIC_TERMINATION_CONTROL);
    dynamic.input_buffer->set(CGA_ENUM_OCT_TYPE, k_parallel);
    // Two differential inputs, of which only the first has its other pad.
    for (const int io : {2, 4}) {
        chip.pad(io).set_bool_data(DEV_PAD_BOOL_IS_LVDS_RX);
        const TEST_PIN pin = chip.input(io, DEV_IO_STANDARD_DIFF_SSTL_2_I);
        pin.input_buffer->set(CGA_ENUM_OCT_TYPE, k_parallel);
        if (io == 2)
            chip.complement(io, pin);
    }
    // A differential termination is not part of the mode, which stays 0 here; it shows up only as
    // the 1 in the LVDS termination group.
    chip.input(6, DEV_IO_STANDARD_LVDS).input_buffer->set(CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL);
    chip.pad(7).set_bool_data(DEV_PAD_BOOL_IS_OCTRUP_PAD);
    // Connects the pad to a termination block as its pull-up resistor; this is what gives I/O 7
    // its entries in the select and RUPDN groups, although it has no termination of its own.
    chip.design.connect(chip.input(7).signal, chip.design.add(CDB_ATOM_TERMINATION_ENUM, "oct"), DB_RUP);
    // An I/O that is missing from a map must not be written for that type. The complement of I/O 2
    // gets the same mode and parallel control as its partner, while I/O 4 stands alone because it
    // has no other pad.
    const std::map<ASMDB_ARCH_GROUP_TYPE, SETTINGS> expected = {
        {ASMDB_AT_IO_TERMINATION_MODE, {{0, 0}, {1, 3}, {2, 4}, {3, 4}, {4, 4}, {6, 0}, {7, 0}}},
        {ASMDB_AT_IO_DYNAMIC_TERMINATION_CONTROL, {{0, 0}, {1, 1}}},
        {ASMDB_AT_IO_PARALLEL_TERMINATION_CONTROL, {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {6, 0}, {7, 0}}},
        {ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE, {{0, 0}, {1, 1}}},
        {ASMDB_AT_IO_TERMINATION_CONTROL_SELECT, {{0, 0}, {1, 1}, {7, 1}}},
        {ASMDB_AT_IO_TERMINATION_CONTROL_RUPDN, {{7, 1}}},
        {ASMDB_AT_IO_LVDS_TERMINATION_ENABLE, {{2, 0}, {4, 0}, {6, 1}}}};
    for (const auto& [type, settings] : expected)
        chip.add_group(type, BLOCK_HIO);
    chip.run();
    for (const auto& [type, settings] : expected)
        EXPECT_EQ(chip.settings(type), settings) << id_text(type);
}

TEST(IoTermination, EachGenerationKnowsItsCalibrationPads)
{
    // I/O 0 takes the one calibration resistor of the fifth generation, I/O 2 the pull-up resistor of the others.
    for (const auto& [family, calibrated] : {std::pair(DEV_FAMILY_HALVERNV, 0U), std::pair(DEV_FAMILY_BORELL, 2U)}) {
        TEST_IO_CHIP chip(family);
        chip.pad(0).set_bool_data(DEV_PAD_BOOL_IS_OCTRZQ_PAD);
        chip.pad(2).set_bool_data(DEV_PAD_BOOL_IS_OCTRUP_PAD);
        CDB_ATOM_NODE* block = chip.design.add(CDB_ATOM_TERMINATION_ENUM, "oct");
        // Both pads are connected to the same block on both families, so the family alone decides
        // which of the two gets the setting.
        chip.design.connect(chip.input(0).signal, block, DB_RZQ_IN);
        chip.design.connect(chip.input(2).signal, block, DB_RUP);
        chip.run({ASMDB_AT_IO_TERMINATION_CONTROL_RUPDN});
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_TERMINATION_CONTROL_RUPDN), (SETTINGS{{calibrated, 1}})) << id_text(family);
    }
}

// Each switch excuses one check of the connections; what the buffer is then written with still has to agree.
TEST(IoTermination, ASwitchExcusesItsCheckButNotTheSetting)
{
    // The code of the serial-to-parallel logic comes out of the wrong port.
    const auto from_another_port = [](TEST_IO_CHIP& chip) {
        CDB_ATOM_NODE* obuf = chip.output(0).output_buffer;
        // Called with no wires: this only sets the calibrated type on the buffer, whose control
        // input is then driven from another port below.
        calibrate(chip, obuf, 0);
        CDB_ATOM_NODE* logic = chip.design.add(CDB_ATOM_TERMINATION_S2P_LOGIC_ENUM, "logic");
        chip.design.connect(chip.design.out(logic, DB_CONTROL), obuf, DB_TERMINATION_CONTROL);
    };
    const auto without_input_buffer = [](TEST_IO_CHIP& chip) {
        chip.feed(chip.output(0).output_buffer, DB_DYNAMIC_TERMINATION_CONTROL);
    };
    const auto series_without_input_buffer = [](TEST_IO_CHIP& chip) {
        CDB_ATOM_NODE* obuf = chip.output(0).output_buffer;
        calibrate(chip, obuf, 14);
        chip.feed(obuf, DB_DYNAMIC_TERMINATION_CONTROL);
    };
    // With the switch on, the setting still follows from the buffer: a dynamic control alone gives
    // mode 2, and together with the calibrated series termination it gives 3.
    const struct {
        const char* name;
        ASMDB_ARCH_GROUP_TYPE type;
        std::function<void(TEST_IO_CHIP&)> build;
        uint32_t setting_when_on;
        const char* error_when_off;
    } cases[] = {
        {"oct_skip_input_port_connection_check", ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE, from_another_port, 1,
         "source_type == DB_SERIES_TERMINATION_CONTROL || source_type == DB_OPORT_SERIESTERMINATIONCONTROL"},
        {"asmio_dynamic_oct_skip_ibuf_existence_check", ASMDB_AT_IO_DYNAMIC_TERMINATION_CONTROL, without_input_buffer,
         1, "dynamic OCT is connected to OBUF, but no IBUF exists"},
        {"asmio_dynamic_oct_skip_ibuf_existence_check", ASMDB_AT_IO_TERMINATION_MODE, without_input_buffer, 2,
         "dynamic OCT is connected to OBUF, but no IBUF exists"},
        {"asmio_dynamic_oct_skip_ibuf_existence_check", ASMDB_AT_IO_TERMINATION_MODE, series_without_input_buffer, 3,
         "dynamic OCT is connected to OBUF, but no IBUF exists"},
    };
    // Each design is run twice, first without the switch to see the check fail, then with it to
    // see the setting that results.
    for (const auto& c : cases) {
        {
            // The inner block ends the life of this chip before the switch is turned on and the
            // second chip is built.
            TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
            c.build(chip);
            EXPECT_INTERNAL_ERROR(chip.run({c.type}), "ASMIO", c.error_when_off) << c.name;
        }
        const SCOPED_SWITCH on(c.name, "on");
        TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
        c.build(chip);
        chip.run({c.type});
        EXPECT_EQ(chip.settings(c.type), (SETTINGS{{0, c.setting_when_on}})) << c.name << " " << id_text(c.type);
    }

    // A calibrated buffer must still have its control inputs.
    const SCOPED_SWITCH on("oct_skip_input_port_connection_check", "on");
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    // The switch excuses where the control wires come from, but not their absence: with no wires
    // at all the calibrated type and the network still disagree.
    calibrate(chip, chip.output(0).output_buffer, 0);
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE}), "ASMIO", k_network_mismatch);
}

// Every atom of the I/O must be routed, not only the output buffers that are written.
TEST(IoTermination, TheControlEnableStopsAtAnUnroutedAtom)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    CDB_ATOM_NODE* pad = chip.input(0).pad;
    // Added by hand because the model is built before run() here, and the group has to be there by
    // then.
    chip.add_group(ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE, chip.io_block());
    chip.model();
    // The order matters: the node is removed after model() and before run(), so the design is
    // complete except for this one atom. The pad belongs to an input, which shows that the check
    // is not limited to output buffers.
    chip.design.routing()->delete_nodes({pad->get_routing_element()});
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "re != NULL");
}

TEST(IoBuffers, StopAtWhatTheHardwareCannotDo)
{
    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        // Part of the expected message. Where it is a condition, it is the one that failed in the
        // writer.
        const char* error;
        std::function<void(TEST_IO_CHIP&)> build;
    } cases[] = {
        // The arch group has no table at all.
        {ASMDB_AT_IO_STANDARD, "Unsupported i/o standard", [](auto& chip) { chip.input(0); }},
        {ASMDB_AT_IO_PULLUP_STRENGTH, "pullup_strength > 0",
         [](auto& chip) { chip.output(0).output_buffer->set(CGA_INT_PULL_UP_STRENGTH, 0); }},
        {ASMDB_AT_IO_TERMINATION_CONTROL_SELECT,
         "control_input_count ==", [](auto& chip) { calibrate(chip, chip.output(0).output_buffer, 15); }},
        {ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE, "OCT enum does not match",
         [](auto& chip) { calibrate(chip, chip.output(0).output_buffer, 0); }},
        // The standard is read even where parallel termination is off.
        {ASMDB_AT_IO_PARALLEL_TERMINATION_CONTROL, "Illegal I/O Standard",
         [](auto& chip) { chip.input(0, DEV_IO_STANDARD_NONE); }},
        {ASMDB_AT_IO_TERMINATION_MODE, "no IBUF exists",
         [](auto& chip) { chip.feed(chip.output(0).output_buffer, DB_DYNAMIC_TERMINATION_CONTROL); }},
        {ASMDB_AT_IO_TERMINATION_MODE, "use_rt_calibration",
         [](auto& chip) { chip.design.tie(true, chip.bidir(0).output_buffer, DB_DYNAMIC_TERMINATION_CONTROL); }},
        {ASMDB_AT_IO_TERMINATION_MODE, "Invalid obuf impedance matching enum: DIFFERENTIAL",
         [](auto& chip) {
             chip.output(0).output_buffer->set(CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL);
         }},
        {ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED, "Unsupported Family", [](auto& chip) { chip.input(0); }},
        // A pin that is excused from its differential buffer must not be read.
        {ASMDB_AT_IO_STANDARD, "!cdb_is_connected(ibuf_oterm)",
         [](auto& chip) {
             // The input has to be read here, because the check is about an excused pin whose
             // receiver is in use; an unread one would not break the rule.
             read_pin(chip, 0, DEV_IO_STANDARD_DIFF_SSTL_2_I);
             chip.compile.assign(ACF_IGNORE_DIFFERENTIAL_BUFFER_CHECK, "on", "pin0");
         }},
        // A calibration pad serves the termination blocks alone.
        {ASMDB_AT_IO_TERMINATION_CONTROL_SELECT, "!driving_other",
         [](auto& chip) {
             chip.pad(0).set_bool_data(DEV_PAD_BOOL_IS_OCTRUP_PAD);
             CDB_ATOM_OTERM* calibration = chip.input(0).signal;
             chip.design.connect(calibration, chip.design.add(CDB_ATOM_TERMINATION_ENUM, "oct"), DB_RUP);
             // The connection to the termination block is legal by itself; this second reader of
             // the same signal is what stops the run.
             chip.design.connect(calibration, chip.output(1).output_buffer, DB_OBUF_IN);
         }},
        {ASMDB_AT_IO_LVDS_TERMINATION_ENABLE, "!bit_value",
         [](auto& chip) {
             chip.input(1).input_buffer->set(CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL);
         }},
    };
    for (const auto& c : cases) {
        // All cases use this family. It is also the reason why ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED
        // stops here, since other families accept the type above. Each case gets a new chip, as a
        // stopped run is not continued.
        TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
        c.build(chip);
        // Only the type of the case is run, so no other writer can stop first with another
        // message.
        EXPECT_INTERNAL_ERROR(chip.run({c.type}), "ASMIO", c.error) << c.error;
    }
}

} // namespace
