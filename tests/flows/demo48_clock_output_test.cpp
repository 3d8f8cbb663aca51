// The Halvern V sample with an external clock output of its PLL, driven by an output counter from the PLL's first
// path: the output's settings in the programming file.

#include "flows/demo_fixture.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// A second counter of the PLL's first path, which the fitter's reports and the family's groups read, and the output
// that it drives to a pin. Like the sample's counter it has no location: the fitter finds one that the PLL reaches and
// that reaches the output.
constexpr const char* k_clock_output_atoms = R"(
    {"name": "extclk_counter", "type": "halvernv_pll_output_counter", "inputs": {"vco0_phases_in": "pll_vco"},
     "outputs": {"counter_clock_out": "pll_c1"},
     "parameters": {"pll_counter_setting_426": 1, "pll_counter_divider_427": 1, "pll_counter_divider_428": 1,
       "pll_counter_divider_429": 1, "pll_counter_divider_430": 1, "pll_counter_divider_431": 1,
       "pll_counter_flag_627": false, "pll_counter_flag_628": false, "pll_counter_flag_629": false,
       "pll_counter_flag_630": false, "dprio0_cnt_odd_div_even_duty_en": false, "c_cnt_ph_mux_prst": 1,
       "c_cnt_prst": 1, "pll_counter_source": 0, "pll_counter_fpll_source": 0}},
    {"name": "extclk", "type": "pll_extclk_output", "inputs": {"extclk_counter_in": "pll_c1"},
     "outputs": {"ext_clock_out": "pll_extclk"}, "parameters": {"pll_extclk_counter_source": 0}},
    {"name": "pll_clk_out", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "pll_clk_out~output"},
     "outputs": {"padout": "pll_clk_out"}},
    {"name": "pll_clk_out~output", "type": "io_obuf", "inputs": {"i": "pll_extclk"},
     "outputs": {"o": "pll_clk_out~output"}},
    {"name": "hip",)";

struct Demo48ClockOutput : testing::Test, TEST_SAMPLE {
    Demo48ClockOutput() : TEST_SAMPLE("demo48")
    {
        fs::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl");
        edit("demo48.atoms.json", R"({"name": "hip",)", k_clock_output_atoms);
    }

    PROGRAM_RESULT compile() const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        return fit.status == 0 ? run_tool("palvor_asm") : fit;
    }
};

// The die has one fractional-PLL block, so the output's settings are those of the first clock of the periphery. Both
// counters of the PLL's first path lie where its VCO reaches them, without a location; each is enabled, and so is the
// VCO buffer that serves it: the one towards the middle of the block, and beyond that the one to its far side. Only
// the counters at the ends of the block reach the external clock output, so the output's counter lies at the far side
// and is enabled towards the output; the sample's counter feeds none.
TEST_F(Demo48ClockOutput, TheOutputIsUsedAndItsCountersFeedBack)
{
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    DMGR_UTILITY::create_device(facade->get_chip_entry()->get_part_enum());
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo48.sof");
    const auto setting = [&](ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block) {
        return database->find_arch_group(type, block)->read_setting(*image, 0);
    };
    for (const ASMDB_ARCH_GROUP_TYPE type :
         {ASMDB_AT_PLL_EXTCLK_MUX_ENABLE, ASMDB_AT_PLL_EXTCLK_FEEDBACK_2755, ASMDB_AT_PLL_EXTCLK_FEEDBACK_2756})
        EXPECT_EQ(setting(type, BLOCK_IMSYSCLK), 1u) << asmdb_get_debug_string(type);

    constexpr long k_first_middle_counter = 4, k_first_far_counter = 14, k_counters = 18;
    // The counters that have an enable towards the DLL and the external clock output, with it.
    const std::map<long, ASMDB_ARCH_GROUP_TYPE> output_enables = {
        {0, ASMDB_AT_FPLL_COUNTER0_DLL_EXTCLK_ENABLE},   {1, ASMDB_AT_FPLL_COUNTER1_DLL_EXTCLK_ENABLE},
        {2, ASMDB_AT_FPLL_COUNTER2_DLL_EXTCLK_ENABLE},   {3, ASMDB_AT_FPLL_COUNTER3_DLL_EXTCLK_ENABLE},
        {14, ASMDB_AT_FPLL_COUNTER14_DLL_EXTCLK_ENABLE}, {15, ASMDB_AT_FPLL_COUNTER15_DLL_EXTCLK_ENABLE},
        {16, ASMDB_AT_FPLL_COUNTER16_DLL_EXTCLK_ENABLE}, {17, ASMDB_AT_FPLL_COUNTER17_DLL_EXTCLK_ENABLE}};
    const auto atoms = facade->get_chip_entry()->get_atom_netlist()->build_atom_name_map();
    const std::vector<DEV_GLOBAL_ID>& counters =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_global_ids(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    std::set<long> placed;
    for (const auto& [name, feeds_output] : {std::pair{"pll_counter", false}, std::pair{"extclk_counter", true}}) {
        const long counter = std::ranges::find(counters, atoms.at(name)->get_location_index()) - counters.begin();
        ASSERT_GE(counter, feeds_output ? k_first_far_counter : k_first_middle_counter) << name;
        ASSERT_LT(counter, k_counters) << name;
        placed.insert(counter);
        if (const auto enable = output_enables.find(counter); enable != output_enables.end())
            EXPECT_EQ(setting(enable->second, BLOCK_FFPLL), feeds_output ? 1u : 0u) << name;
        else
            EXPECT_FALSE(feeds_output) << name;
        EXPECT_EQ(setting(static_cast<ASMDB_ARCH_GROUP_TYPE>(ASMDB_AT_FPLL_COUNTER0_ENABLE + counter), BLOCK_FFPLL), 1u)
            << name;
        EXPECT_EQ(setting(counter < k_first_far_counter ? ASMDB_AT_FPLL_VCO0_TO_MIDDLE_ENABLE
                                                        : ASMDB_AT_FPLL_VCO0_TO_FAR_SIDE_ENABLE,
                          BLOCK_FFPLL),
                  1u)
            << name;
    }
    EXPECT_EQ(placed.size(), 2U);
}

} // namespace
