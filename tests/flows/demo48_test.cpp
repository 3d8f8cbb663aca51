// From the Halvern V sample, fitted by its script, to the settings of its hard blocks in the programming file.

#include "flows/demo_fixture.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

namespace fs = std::filesystem;

namespace {

struct Demo48 : testing::Test, TEST_SAMPLE {
    Demo48() : TEST_SAMPLE("demo48") { fs::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl"); }

    PROGRAM_RESULT compile() const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        return fit.status == 0 ? run_tool("palvor_asm") : fit;
    }
};

// The index of the atom's block among the elements of its kind.
uint32_t block_of(const CDB_ATOM_NODE& atom, DEV_ELEMENT_ENUM element)
{
    const std::vector<DEV_GLOBAL_ID>& gids =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_global_ids(element);
    const auto found = std::ranges::find(gids, atom.get_location_index());
    EXPECT_NE(found, gids.end());
    return static_cast<uint32_t>(found - gids.begin());
}

TEST_F(Demo48, ThePllAndTheHardIpSettingsReadBackFromTheProgrammingFile)
{
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo48.sof");
    const auto atoms = chip.get_atom_netlist()->build_atom_name_map();
    const auto setting = [&](ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block, uint32_t instance) {
        return database->find_arch_group(type, block)->read_setting(*image, instance);
    };

    // A VCO divider of 1 is setting 1, a bandwidth control of 8000 setting 5.
    const uint32_t pll = block_of(*atoms.at("pll"), DEV_ELEMENT_FRACTIONAL_PLL);
    EXPECT_EQ(setting(ASMDB_AT_FPLL_VCO_DIV, BLOCK_FRACTIONAL_PLL, pll), 1u);
    EXPECT_EQ(setting(ASMDB_AT_FPLL_BANDWIDTH_CONTROL, BLOCK_FRACTIONAL_PLL, pll), 5u);
    // The hard IP writes the texts of its values, which the database turns into settings.
    const uint32_t hip = block_of(*atoms.at("hip"), DEV_ELEMENT_HSSI_HARD_IP);
    EXPECT_EQ(setting(ASMDB_AT_KORPE3_HIP_PCIE_SPEC_1P0_COMPLIANCE, BLOCK_HSSI_GEN3_PCIE_HIP, hip), 1u);
    EXPECT_EQ(setting(ASMDB_AT_KORPE3_HIP_VC_ENABLE, BLOCK_HSSI_GEN3_PCIE_HIP, hip), 2u);
}

// The ports of a hard block are named by their types alone, and the fitter numbers them atom by atom.
TEST_F(Demo48, AClockBufferFedByAHardBlockIsFitted)
{
    edit("demo48.atoms.json", R"("inputs": {"inclk": "clk~input"})", R"("inputs": {"inclk": "pll_locked"})");
    ASSERT_SUCCEEDS(compile());
    EXPECT_TRUE(fs::exists("demo48.sof"));
}

} // namespace
