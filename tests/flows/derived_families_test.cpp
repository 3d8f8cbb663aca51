// A small design on the parts of the families that are described by what differs from Halvern V.

#include "flows/demo_fixture.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

using testing::HasSubstr;

namespace {

// A fractional PLL whose lock drives a register, clocked from a pin and cleared by another.
constexpr const char* k_design = R"({"atoms": [
  {"name": "pll", "type": "halvernv_fractional_pll", "outputs": {"locked": "pll_locked"},
   "parameters": {"pll_enable": true, "reference_clock_frequency": "100 MHz", "mimic_fbclk_type": 0,
     "pll_vco_div": 1, "pll_bwctrl": 8000}},
  {"name": "clk", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "clk"}},
  {"name": "clk~input", "type": "io_ibuf", "inputs": {"i": "clk"}, "outputs": {"o": "clk~input"}},
  {"name": "clock", "type": "clkctrl", "inputs": {"inclk": "clk~input"}, "outputs": {"outclk": "clock"}},
  {"name": "reset_n", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "reset_n"}},
  {"name": "reset_n~input", "type": "io_ibuf", "inputs": {"i": "reset_n"}, "outputs": {"o": "reset_n~input"}},
  {"name": "locked", "type": "ff", "inputs": {"d": "pll_locked", "clk": "clock", "clrn": "reset_n~input"},
   "outputs": {"q": "locked"}},
  {"name": "led", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "led~output"}, "outputs": {"padout": "led"}},
  {"name": "led~output", "type": "io_obuf", "inputs": {"i": "locked"}, "outputs": {"o": "led~output"}}
]})";

struct DerivedFamilies : testing::TestWithParam<const char*>, TEST_SAMPLE {
    DerivedFamilies() : TEST_SAMPLE("demo48") {}
};

// The design fits, with the PLL in the die's fractional-PLL block; the assembler makes no programming file for a
// family without assembler data, and says so.
TEST_P(DerivedFamilies, ASmallDesignFits)
{
    const std::string family = GetParam()[0] == 'O' ? "Obrel V" : "Pendrow V";
    write_text_file("demo48.zsf", "FAMILY = " + family + "\nDEVICE = " + GetParam() + "\n");
    write_text_file("demo48.atoms.json", k_design);
    synthesize();
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));

    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const DEV_GLOBAL_ID pll = chip.get_atom_netlist()->build_atom_name_map().at("pll")->get_location_index();
    ASSERT_NE(pll, DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(die.get_element_enum(pll), DEV_ELEMENT_FRACTIONAL_PLL);
    EXPECT_EQ(die.get_element_name(die.get_enclosing_block(pll)), "pll_r0");

    const PROGRAM_RESULT assembly = run_tool("palvor_asm");
    EXPECT_NE(assembly.status, 0);
    EXPECT_THAT(assembly.output,
                HasSubstr(std::string("Can't assemble for part ") + GetParam() + ": the device has no assembler data"));
}

INSTANTIATE_TEST_SUITE_P(Parts, DerivedFamilies, testing::Values("OV2KQ144C2", "PV1KQ100C3"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
