// The hard blocks of the Halvern V sample through the tools that read a fitted project, and the second assembler's
// device database as its scripts find it.

#include "flows/damage.h"
#include "flows/demo_fixture.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

#include <regex>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The sample fitted by its script.
struct HardBlocks : testing::Test, TEST_SAMPLE {
    HardBlocks() : TEST_SAMPLE("demo48")
    {
        fs::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl");
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        EXPECT_EQ(fit.status, 0) << fit.output;
    }
};

// The PLL, both halves of the transceiver channel and the PCI Express hard IP.
constexpr const char* k_hard_blocks[] = {"pll", "tx_clocks", "rx_buffer", "hip"};

// Each hard block of the sample, with the name of the place that the fit gave it.
std::map<std::string, std::string> fitted_hard_blocks(const TEST_SAMPLE& sample)
{
    const std::unique_ptr<CMP_FACADE> facade = sample.load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const auto atoms = chip.get_atom_netlist()->build_atom_name_map();
    std::map<std::string, std::string> places;
    for (const char* block : k_hard_blocks)
        places[block] = die.get_location_name(atoms.at(block)->get_location_index());
    return places;
}

TEST_F(HardBlocks, TheBlockNetlistHoldsEachHardBlockWhereTheFitPutIt)
{
    const std::map<std::string, std::string> blocks = fitted_hard_blocks(*this);
    const PROGRAM_RESULT bsg = run_program({program_path("palvor_bsg"), "demo48", "--verilog", "demo48.v"});
    ASSERT_EQ(bsg.status, 0) << bsg.output;
    EXPECT_THAT(bsg.output, HasSubstr("Wrote the block netlist as Verilog to demo48.v"));
    const std::string verilog = read_text_file("demo48.v");
    for (const auto& [name, place] : blocks)
        EXPECT_THAT(verilog,
                    testing::ContainsRegex(fmt::format("//location = {}\n  [a-z0-9_]+ \\\\{} \\(", place, name)))
            << name;
    // The PLL's settings are its parameters, such as its M counter's divider of 256.
    EXPECT_THAT(verilog, HasSubstr("defparam \\pll .fpll_divider_349 = 256 ;"));
}

// Each line of the pin-out file that names one of the design's pins: the pin's name and its package pin.
std::map<std::string, std::string> pins_of_pin_out_file(const std::string& text)
{
    static const std::regex pin_line(R"(^(\S+)\s+: (\d+)\s+: (input|output|bidir) )");
    std::map<std::string, std::string> pins;
    std::istringstream lines(text);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, pin_line))
            pins[match[1]] = match[2];
    return pins;
}

TEST_F(HardBlocks, ThePinDumpGivesEachPinThePackagePinOfThePinOutFile)
{
    const PROGRAM_RESULT probe = run_program({program_path("palvor_asmprobe"), "demo48", "fit_dump", "-fit", "-ffit"});
    ASSERT_EQ(probe.status, 0) << probe.output;
    const std::map<std::string, std::string> pins = pins_of_pin_out_file(read_text_file("demo48.pin"));
    ASSERT_EQ(pins.size(), 7u); // the clock, the reset, the four LEDs and the transceiver's reference clock
    const std::string fit = read_text_file("demo48.fit");
    const std::string ffit = read_text_file("demo48.ffit");
    EXPECT_THAT(fit, HasSubstr("DEVICE = \"HV2KQ100C2\";"));
    for (const auto& [pin, package_pin] : pins) {
        EXPECT_THAT(fit, testing::ContainsRegex(fmt::format("\t\"{}\"\t: [A-Z]+_PIN ?\t= {}\t;",
                                                            std::regex_replace(pin, std::regex(R"([\[\]])"), R"(\$&)"),
                                                            package_pin)))
            << pin;
        EXPECT_THAT(ffit, HasSubstr(fmt::format("`define {} ", pin))) << pin;
    }
}

// The block sample's script assembles the one logic block that its model configures, and reads its bits back from the
// programming file: the look-up table in arithmetic mode and its mask.
TEST(BlockSample, ItsScriptAssemblesTheConfiguredBlockIntoTheProgrammingFile)
{
    const TEMP_FOLDER folder;
    fs::copy(source_path("samples/blocks"), ".", fs::copy_options::recursive);
    const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "assemble.tcl"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("/blocks.sof for device brindle5\n"
                                         "lut_mode_0 = 1\n lut_mode_1 = 0\n"
                                         " lut_mask_0 = 0\n lut_mask_1 = 0\n lut_mask_2 = 1\n lut_mask_3 = 1\n"
                                         " lab_spare = 0\n"));
    EXPECT_TRUE(fs::exists("blocks.sof"));
}

// A damaged database of the block-configuration assembler is read, or refused with an error that names it, by the
// script that loads the devices; a missing one leaves the device without a database.
struct DamagedBlockDatabase : testing::Test, PRIVATE_SUITE {
    TEMP_FOLDER project;
};

TEST_F(DamagedBlockDatabase, IsReadOrRefusedWithAnErrorThatNamesIt)
{
    const std::string database = suite_path("data/devices/assembler/brindle/ddb_brindle5_asmm.ddb");
    write_text_file("open.tcl", "load_devices\nputs [open_device brindle5]\n");
    const std::string good = read_text_file(database);
    std::mt19937 random(5);
    for (const DAMAGE kind : list_damages()) {
        SCOPED_TRACE(testing::Message() << "damage " << kind);
        damage(database, kind, random);
        const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "open.tcl"});
        if (kind == MISSING) {
            EXPECT_THAT(result.output, HasSubstr("No assembler database for the device brindle5"));
        } else if (result.status != 0) {
            EXPECT_THAT(result.output, HasSubstr(database));
        }
        if (result.status != 0) {
            EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        }
        fs::remove_all(database);
        write_text_file(database, good);
    }
}

} // namespace
