// What the stage leaves on the chip entry and its atoms.
#include "partsel/part_selection.h"
#include "platform/device/dev_catalog.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_ram_util.h"

using testing::HasSubstr;
using CHIP = CDB_CHIP_DB_ENTRY;

namespace {

// The write enable is tied to constant true, so the atom counts as written. A RAM whose enable is
// tied false draws message 119043 instead, as a later test shows. Each call takes a new name, so
// several RAMs can live in one netlist.
CDB_ATOM_NODE* add_writable_ram(PART_SELECTION& s, int address_width, int data_width = 4)
{
    CDB_ATOM_NODE* ram = s.design.ram(s.new_name(), address_width, data_width);
    s.design.tie(true, ram, DB_PORT_A_WRITE_ENABLE);
    return ram;
}

} // namespace

TEST(DeviceOptions, ReachTheChipEntry)
{
    PART_SELECTION s(DEV_FAMILY_HALVERNV);
    // None of the settings below concerns this flag. It is set beforehand so that the check for
    // its absence proves the stage clears it, rather than finding a flag that was never on.
    s.chip().set_dev_clr();
    const std::pair<ACF_VARIABLE_TYPE_ENUM, const char*> settings[] = {{ACF_INIT_DONE_OUTPUT, "ON"},
                                                                       {ACF_CRC_ERROR_PIN, "ON"},
                                                                       {ACF_CRC_CLOCK_DIVISOR, "4"},
                                                                       {ACF_JTAG_USER_CODE, "0xC0ffee"},
                                                                       {ACF_PROGRAMMING_MODE, "ACTIVE_SERIAL"},
                                                                       {ACF_RESERVE_UNUSED_PINS, "OUTPUT_GROUND"},
                                                                       {ACF_AUTO_RESTART, "OFF"},
                                                                       {ACF_UPDATE_MODE_FALLBACK, "REMOTE_UPDATE"},
                                                                       {ACF_ENABLE_NCEO_OUTPUT, "ON"},
                                                                       {ACF_CONFIGURATION_VCCIO_LEVEL, "1.8V"},
                                                                       {ACF_MAX_JUNCTION_TEMPERATURE, "70"}};
    for (const auto& [variable, value] : settings)
        s.compile.assign(variable, value);
    // This option is created straight in the default device options section, while the others go
    // through assign. The stage has to pick up both.
    s.compile.cap()
        ->find_section(ACF_SECTION_DEFAULT_DEVICE_OPTIONS)
        ->create_assignment({ACF_DEVICE_WIDE_OUTPUT_ENABLE, "ON"});

    EXPECT_TRUE(s.run_on(s.small));
    // The reference is taken once and read again after the second run, so the stage must update
    // this chip entry in place and not swap it for another.
    const CHIP& chip = s.chip();
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 119030}));
    EXPECT_TRUE(chip.is_init_done() && chip.is_crc_error() && chip.is_dev_oe() && chip.is_auto_restart() &&
                !chip.is_dev_clr());
    EXPECT_EQ(chip.get_crc_clock_divisor(), 4);
    // The text was "0xC0ffee", so the prefix is accepted and the case of the hex digits does not
    // matter.
    EXPECT_EQ(chip.get_jtag_code(), 0xC0FFEEu);
    EXPECT_EQ(chip.get_programming_mode(), CDB_PROGRAMMING_ACTIVE_SERIAL);
    EXPECT_EQ(chip.get_unused_pins_reserved_mode(), CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND);
    EXPECT_EQ(chip.get_nceo_reserved_mode(), CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND);
    EXPECT_EQ(chip.get_update_mode(), CHIP::UPDATE_REMOTE);
    EXPECT_EQ(chip.get_configuration_vccio_level(), DEV_VOLTAGE_1_8_V);
    EXPECT_EQ(chip.get_max_junction_temperature(), 70);

    // The CRC error pin is still assigned ON from the first run. For this family the OFF given
    // here must not override it, so the flag stays set.
    s.compile.assign(ACF_CRC_ERROR_CHECKING, "OFF"); // holds for older families only
    EXPECT_TRUE(s.run());
    EXPECT_TRUE(chip.is_crc_error());
}

TEST(DeviceOptions, IllegalTextsGiveWarningsAndKeepSoundValues)
{
    PART_SELECTION s;
    // The value already on the chip serves as the fallback: the message quotes it as the family
    // default, ABC, and the entry keeps it.
    s.chip().set_jtag_code(0xABC);
    // Three ways to be illegal: G is not a hex digit, a bare prefix has no digits, and nine hex
    // digits need 36 bits where the code holds 32.
    for (const char* text : {"12G4", "0x", "123456789"}) {
        s.compile.assign(ACF_JTAG_USER_CODE, text);
        EXPECT_TRUE(s.run_on(s.small));
        EXPECT_EQ(s.messages.text_of(119029),
                  fmt::format("Illegal value in Compiler setting {} changed to family default value ABC", text));
        EXPECT_EQ(s.chip().get_jtag_code(), 0xABCu);
    }
    // The last bad JTAG code is still assigned, so two settings are illegal in this run. The check
    // therefore searches the whole message text for the word of this one.
    s.compile.assign(ACF_CONFIGURATION_VCCIO_LEVEL, "plenty");
    EXPECT_TRUE(s.run());
    EXPECT_THAT(s.messages.text(), HasSubstr("plenty changed to family default value Auto"));
    EXPECT_EQ(s.chip().get_configuration_vccio_level(), DEV_VOLTAGE_AUTO);
}

TEST(OperatingConditions, OutsideThePartsRangeFailTheStageUnlessItIsSilent)
{
    PART_SELECTION s;
    const CDB_ATOM_NODE* pad = s.design.input_pin("a").pad;
    s.compile.assign(ACF_MAX_JUNCTION_TEMPERATURE, "150");
    EXPECT_FALSE(s.run_on(s.small));
    // The failed run stopped before pins were given their defaults: the pad still has no I/O
    // standard.
    EXPECT_EQ(pad->get_io_standard(), DEV_IO_STANDARD_NONE);
    // With true the stage runs silently. The same 150 degrees no longer fails it, and the chip
    // ends up with 85 instead.
    EXPECT_TRUE(s.run(true));
    EXPECT_EQ(s.chip().get_max_junction_temperature(), 85);
}

TEST(IoStandards, TheDefaultReachesBanksAndPins)
{
    // The voltage column is kept apart from the standard because the two can differ. "1.5 V" is
    // taken as the standard, yet the banks stay at 2.5 V and 119028 tells of it. "3.3-V LVCMOS" is
    // replaced by its 3.0 V counterpart with 119038, and an unknown name falls back to 2.5 V with
    // 119029.
    const struct {
        const char* assigned;
        DEV_IO_STANDARD_ENUM standard;
        DEV_VOLTAGE_ENUM voltage;
        NUMBERS messages;
    } cases[] = {
        {nullptr, DEV_IO_STANDARD_2_5, DEV_VOLTAGE_2_5_V, {119006}},
        {"1.8 V", DEV_IO_STANDARD_1_8, DEV_VOLTAGE_1_8_V, {119006}},
        {"3.3-V LVCMOS", DEV_IO_STANDARD_3_0_LVCMOS, DEV_VOLTAGE_3_0_V, {119006, 119038}},
        {"1.5 V", DEV_IO_STANDARD_1_5, DEV_VOLTAGE_2_5_V, {119006, 119028}},
        {"Morse", DEV_IO_STANDARD_2_5, DEV_VOLTAGE_2_5_V, {119006, 119029}},
    };
    for (const auto& c : cases) {
        // A fresh selection for each case keeps the assignment and messages of one row out of the
        // next.
        PART_SELECTION s;
        s.small.pads()
            .describe_io_standard(DEV_IO_STANDARD_3_0_LVCMOS)
            .set_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE, DEV_VOLTAGE_3_0_V);
        const CDB_ATOM_NODE* pad = s.design.input_pin("a").pad;
        CDB_ATOM_NODE* fitted = s.design.input_pin("b").pad;
        // The post-fit bit marks a pad whose standard is already settled. The stage must leave its
        // LVDS alone while the unmarked pad takes the default.
        fitted->set_bit(CDB_ATOM_BITS_POST_FIT);
        fitted->set_io_standard(DEV_IO_STANDARD_LVDS);
        // A null entry leaves the setting unassigned, which tests the family default. Otherwise
        // the assignment is made with a plain value that is then overwritten, so the stage sees
        // only the text from the table.
        if (c.assigned)
            s.compile.assign(ACF_DEFAULT_IO_STANDARD, "2.5 V")->set_value(c.assigned);

        EXPECT_TRUE(s.run_on(s.small));
        EXPECT_EQ(s.messages.numbers(), c.messages);
        EXPECT_EQ(s.chip().get_default_io_standard(), c.standard);
        EXPECT_EQ(s.chip().get_num_iobanks(), 2);
        // Banks count from 0, so this is the last of the two.
        EXPECT_EQ(s.chip().get_dev_voltage_at_iobank(1), c.voltage);
        EXPECT_EQ(pad->get_io_standard(), c.standard);
        EXPECT_EQ(fitted->get_io_standard(), DEV_IO_STANDARD_LVDS);
    }
}

TEST(IoStandards, OneFamilyHasAssignedBankVoltages)
{
    PART_SELECTION s(DEV_FAMILY_TOLLAN);
    s.small.family_record().has_new_ddb_support = true;
    s.small.set_traits({DEV_FAMILY_TRAIT_HAS_PER_PIN_VOLTAGES});
    s.compile.assign(ACF_IO_BANK_1_VOLTAGE, "1.8V");
    EXPECT_TRUE(s.run_on(s.small));
    // Only bank 1 was assigned a voltage. Bank 0 keeps the 2.5 V default, so an assignment must
    // not spread to its neighbour.
    EXPECT_EQ(s.chip().get_dev_voltage_at_iobank(0), DEV_VOLTAGE_2_5_V);
    EXPECT_EQ(s.chip().get_dev_voltage_at_iobank(1), DEV_VOLTAGE_1_8_V);
    EXPECT_EQ(s.chip().get_voltage_at_pin(7), DEV_VOLTAGE_0_V);
}

TEST(RamAtoms, GetTheirBlockAndWidths)
{
    // Width is block bits divided by depth, up to a limit. A medium block has 4608 bits: 9 address
    // lines give 512 words of 9 bits, 7 give 128 of 36. With 6 the division yields 72, but the
    // port stops at 36, or at 18 in true dual-port mode. With 12 there are 4096 words, for which
    // 4608 bits leave one bit each, less than the 4 data bits of the atom; the large block fits
    // them at 65536 / 4096 = 16.
    const struct {
        int address_width;
        bool true_dual_port;
        CDB_RAM_BLOCK_TYPE_ENUM block;
        unsigned width;
        CDB_RAM_FLAG_ENUM flag;
    } cases[] = {
        {9, false, CDB_RAM_BLOCK_TYPE_MEDIUM, 9, CDB_RAM_BY9},
        {7, false, CDB_RAM_BLOCK_TYPE_MEDIUM, 36, CDB_RAM_BY36},
        {6, false, CDB_RAM_BLOCK_TYPE_MEDIUM, 36, CDB_RAM_BY36},
        // A true dual-port block gives each port half its data lines; the depth may leave fewer than that.
        {9, true, CDB_RAM_BLOCK_TYPE_MEDIUM, 9, CDB_RAM_BY9},
        {6, true, CDB_RAM_BLOCK_TYPE_MEDIUM, 18, CDB_RAM_BY18},
        {12, false, CDB_RAM_BLOCK_TYPE_LARGE, 16, CDB_RAM_BY16},
    };
    // The selection is shared by all cases, so the RAMs pile up in the netlist and those of
    // earlier rows go through the stage again.
    PART_SELECTION s;
    s.add_memory_blocks(s.small, DEV_ELEMENT_MEDIUM_EAB, 9, 4608);
    s.add_memory_blocks(s.small, DEV_ELEMENT_LARGE_EAB, 9, 65536);
    s.small.part_record().traits = {DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION};
    for (const auto& c : cases) {
        CDB_ATOM_NODE* ram = add_writable_ram(s, c.address_width);
        CDB_RAM_MODE mode;
        mode.set(c.true_dual_port ? CDB_RAM_BIDIR_DUAL_PORT : CDB_RAM_SINGLE_PORT);
        ram->set(CGA_FLAG_PORT_A_MODE, mode);
        EXPECT_TRUE(s.run_on(s.small));
        EXPECT_EQ(CUT_RAM_UTIL::get_target_block_type(ram), c.block);
        EXPECT_EQ(CUT_RAM_UTIL::get_data_width_mode(ram, CDB_RAM_PORT_A), c.width);
        // The mode object becomes the expected result: the port mode set before the run, plus the
        // width flag and safe write. The comparison is for equality, so the stage may neither drop
        // the port mode nor add another flag.
        mode.set(c.flag);
        mode.set(CDB_RAM_SAFE_WRITE);
        EXPECT_TRUE(CUT_RAM_UTIL::get_ram_mode(ram, CDB_RAM_PORT_A) == mode) << c.address_width;
    }
}

TEST(RamAtoms, NeedABlockOfTheirType)
{
    PART_SELECTION s;
    CDB_ATOM_NODE* ram = add_writable_ram(s, 5);
    // The small device has no memory blocks yet, so no block type can be legal for the atom.
    EXPECT_INTERNAL_ERROR(s.run_on(s.small), "PKS", "The block type specified on the RAM atom is not legal");
    s.add_memory_blocks(s.small, DEV_ELEMENT_MEDIUM_EAB, 1, 4608);
    // A medium block now exists, but the atom asks for a small one. The stage does not move it to
    // another type; it raises the same error.
    ram->set(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_SMALL);
    EXPECT_INTERNAL_ERROR(s.run_on(s.small), "PKS", "The block type specified on the RAM atom is not legal");
    // Once marked post-fit, the atom is no longer checked, and the very type that failed above
    // passes.
    ram->set_bit(CDB_ATOM_BITS_POST_FIT);
    EXPECT_TRUE(s.run_on(s.small));
}

TEST(RamAtoms, ThoseThatAreNeverWrittenAreReportedUnlessDisabled)
{
    PART_SELECTION s;
    s.add_memory_blocks(s.small, DEV_ELEMENT_MEDIUM_EAB, 9, 4608);
    add_writable_ram(s, 5);
    // This RAM differs from the one above in its write enable, which is held false. It alone must
    // be reported, hence the count of 1.
    s.design.tie(false, s.design.ram("unit:u|table", 5, 4), DB_PORT_A_WRITE_ENABLE);
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(s.messages.count(119043), 1);
    EXPECT_THAT(s.messages.text_of(119043), HasSubstr("Atom \"unit:u|table\""));

    // The lines are silenced per instance only, so suppressing their number leaves them under their heading.
    MSG_INDEX::get_default_index().set_suppressed(119043);
    EXPECT_TRUE(s.run());
    // The default index outlives this test, so the suppression has to be undone here or it would
    // carry over into later ones.
    MSG_INDEX::get_default_index().set_suppressed(119043, false);
    EXPECT_EQ(s.messages.count(119043), 1);

    // The instance is named by the part after the colon: "u" covers the atom "unit:u|table". With
    // its only line disabled, the heading goes too and just 119006 remains.
    s.compile.assign(ACF_MESSAGE_DISABLE, "119043", "u");
    EXPECT_TRUE(s.run());
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119006});
}

TEST(PllAtoms, GenericOnesAreConvertedAndGetTheirCounters)
{
    PART_SELECTION s;
    // Returns the register clocked by the PLL and not the PLL itself. Conversion puts another atom
    // in place of the generic one, so a test has to reach the result through the register's clock
    // input.
    const auto add_generic = [&s](const char* name, int multiplier) {
        CDB_ATOM_NODE* pll = s.design.add(CDB_ATOM_GENERIC_PLL_ENUM, name);
        pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(50, TIME_UNIT_MHZ));
        // One ratio per output. With a multiplier of 2 the 50 MHz input gives 50 * 2 / 1 = 100 MHz
        // and 50 * 5 / 2 = 125 MHz; with 100 the first output would need 5000 MHz.
        pll->set(CGA_INT_VEC_PLL_MULTIPLY_BY, {multiplier, 5});
        pll->set(CGA_INT_VEC_PLL_DIVIDE_BY, {1, 2});
        return s.design.ff(s.new_name(), nullptr, s.design.out(pll));
    };
    const CDB_ATOM_NODE* clocked = add_generic("possible", 2);
    add_generic("too_fast", 100);
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_TRUE(s.design.find("possible")->is_generic_pll()) << "the chip has no short names yet";

    // Conversion waits for the short name database. The run before this left even the feasible PLL
    // generic, without failing.
    s.compile.cap()->get_chip()->set_has_short_name_db(true);
    EXPECT_TRUE(s.run());
    const CDB_ATOM_NODE* pll = clocked->get_source_node(DB_CLOCK);
    EXPECT_EQ(pll->get_atom_type(), CDB_ATOM_PLL_ENUM);
    // M = 20 and N = 1 turn 50 MHz into 1000 MHz, and the counters divide that by 10 for 100 MHz
    // and by 8 for 125 MHz.
    EXPECT_EQ(std::pair(*pll->get(CGA_INT_M), *pll->get(CGA_INT_N)), std::pair(20, 1));
    EXPECT_EQ(pll->get(CGA_INT_VEC_PLL_COUNTER_VALUES), (std::vector{10, 8}));
    EXPECT_TRUE(s.design.find("too_fast")->is_generic_pll());

    // Left to itself, a PLL that cannot be built stays generic and the stage succeeds. Asking for
    // a PLL type makes the conversion mandatory, so the failure becomes an internal error.
    s.compile.assign(ACF_PLL_TYPE, "FRACTIONAL", "too_fast");
    EXPECT_INTERNAL_ERROR(s.run(), "PKS", "convert_atom(atom_node, *atom_types.begin()) != NULL");
}

TEST(PllAtoms, ADaskinPllThatBecomesFastHasItsLockSignalInverted)
{
    PART_SELECTION s(DEV_FAMILY_DASKIN);
    s.compile.cap()->get_chip()->set_has_short_name_db(true);
    CDB_ATOM_NODE* pll = s.design.add(CDB_ATOM_DKN_PLL_ENUM, "pll");
    // Driving an LVDS receiver from the VCO output is what calls for the fast type here.
    s.design.connect(s.design.out(pll, DB_VCO_CLOCK_OUT), s.design.add(CDB_ATOM_DKN_LVDS_RX_ENUM, "rx"), DB_CLOCK0);
    const CDB_ATOM_NODE* watcher = s.design.ff("watcher", s.design.out(pll, DB_LOCKED));
    s.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, "tx")->set(CGA_UINT_DATA_WIDTH, 7);

    // The second run guards against inverting twice. The inverter must still be fed directly by
    // the PLL, not by another inverter.
    for (int run = 0; run < 2; ++run) {
        s.run_on(s.small);
        EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(pll), CDB_PLL_TYPE_FAST);
        const CDB_ATOM_NODE* inverter = watcher->get_source_node(DB_DATA_IN);
        // In 0x5555 the even bits are set. Input A is the lowest bit of the index into the mask,
        // so the output is 1 exactly when A is 0, whatever the other three inputs are.
        EXPECT_EQ(inverter->get(CGA_LUTMASK_SUM), CDB_LUTMASK(4, 0x5555));
        EXPECT_EQ(inverter->get_source_node(DB_DATA_A), pll);
        EXPECT_THAT(s.messages.text(), HasSubstr("\"tx\" cannot be 7 bits wide"));
    }
}

TEST(TransceiverPlls, NeedTheirElementAndHandOnTheirRate)
{
    PART_SELECTION s(DEV_FAMILY_HALVERNV);
    s.compile.cap()->get_chip()->set_has_short_name_db(true);
    // The device knows this element but has none of it, so the message can use the given name. The
    // LC PLL element is not described at all, and its message falls back to "LC_PLL". Neither
    // shortage fails the stage.
    s.small.element(DEV_ELEMENT_HSSI_CMU_CHANNEL, 0, "CMU channel");
    s.design.add(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, "cdr");
    CDB_ATOM_NODE* pll = s.design.add(CDB_ATOM_HALVERNV_LC_PLL_ENUM, "lc");
    pll->set(CGA_TIME_REFERENCE_CLOCK_FREQUENCY, BIG_TIME(100, TIME_UNIT_MHZ));
    pll->set(CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(1250, TIME_UNIT_MHZ));
    CDB_ATOM_NODE* divider = s.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, "cgb");
    divider->set(CGA_UINT_DIVIDE_BY, 2);
    s.design.connect(s.design.out(pll), divider, DB_CLOCK);

    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 11661}));
    EXPECT_THAT(s.messages.text(), HasSubstr("Device \"TESTPART1\" does not support \"CMU channel\"."));
    EXPECT_THAT(s.messages.text(), HasSubstr("does not support \"LC_PLL\".")) << "the device does not describe it";

    s.small.element(DEV_ELEMENT_LC_PLL, 1);
    s.run();
    // The ratio 1250 / 100 = 12.5 is not whole, so the reference is first divided: 100 / 2 * 25 =
    // 1250 MHz.
    EXPECT_EQ(std::pair(*pll->get(CGA_INT_M_COUNTER), *pll->get(CGA_INT_REF_CLK_DIV)), std::pair(25, 2));
    // The divider halves 1250 MHz to 625 MHz, and two bits per clock period make 1250 Mbps.
    EXPECT_EQ(divider->get(CGA_TIME_EFFECTIVE_DATA_RATE), BIG_TIME(1250, TIME_UNIT_MBPS));
}

TEST(Stage, LeavesTheNetlistOfAFinishedFitAloneAndTellsOfAdvanceParts)
{
    PART_SELECTION s;
    const CDB_ATOM_NODE* pad = s.design.input_pin("a").pad;
    s.small.part_record().traits = {DEV_PART_TRAIT_ADVANCE_INFORMATION, DEV_PART_TRAIT_NO_PIN_OUT};
    // This flag makes the stage leave the atoms alone, so the pad gets no default standard. The
    // chip is nevertheless marked as initialized by the stage.
    s.compile.facade()->set_incremental_tapwell(true);
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 119007, 119009}));
    EXPECT_EQ(pad->get_io_standard(), DEV_IO_STANDARD_NONE);
    EXPECT_TRUE(s.chip().netlist_initialized_by_pks());
}

TEST(Stage, GivesTheChipThePowerTilesOfItsDieOnlyInAFamilyWithTileSettings)
{
    PART_SELECTION s;
    // The tile count follows the device size, giving 2 on the small device and 4 on the large one,
    // so the two can be told apart below.
    s.on_both([](TEST_DEVICE& device, int size) {
        for (int tile = 0; tile < 2 * size; ++tile)
            device.place().get_back_bias_region_info()->add_tile({tile, 0, 1, 1});
    });
    const auto tiles = [&s] { return s.chip().get_pwr_tile_setting_info()->get_num_pwr_setting_tiles(); };
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(tiles(), 0);

    // This is a reference into the shared catalog, so the insert below changes the family for
    // every user of it. The copy in kept is put back at the end; the EXPECT checks in between do
    // not leave the test when they fail, so that line is still reached.
    std::set<DEV_FAMILY_TRAIT_ENUM>& traits = DEV_CATALOG::get().edit_family(DEV_FAMILY_SORREL).traits;
    const std::set<DEV_FAMILY_TRAIT_ENUM> kept = traits;
    traits.insert(DEV_FAMILY_TRAIT_HAS_POWER_TILE_SETTINGS);
    EXPECT_TRUE(s.run());
    EXPECT_EQ(tiles(), 2);
    // The tiles of another part replace those of the last one.
    EXPECT_TRUE(s.run_on(s.large));
    // Adding to the earlier tiles would give 6.
    EXPECT_EQ(tiles(), 4);
    traits = kept;
}

TEST(Stage, FindsTheSmallestSamplePartForTheDemonstration)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    // Capturing has to begin before the stage starts, or its messages would be missed.
    const CAPTURED_MESSAGES messages;
    std::string error;
    compile.chip()->set_atom_netlist(
        cdb_read_json_netlist(source_path("samples/demo/demo.atoms.json"), compile.cap(), &error));
    // No device is named, so the stage has to choose one itself. It then reports 119004, where the
    // tests with a given device see 119006.
    compile.assign(ACF_DEVICE, "AUTO");
    EXPECT_TRUE(PKS_ROOT().start(compile.facade(), false));
    EXPECT_EQ(messages.numbers(), NUMBERS{119004});
    EXPECT_EQ(compile.chip()->get_device_name(), "SR1K5Q64C6");
}
