#pragma once

#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "support/flows/test_flow.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>

// In the order in which they run.
constexpr std::array<const char*, 3> k_tools = {"palvor_map", "palvor_fit", "palvor_asm"};

// A copy of the demo project as the current directory.
struct DEMO : TEST_SAMPLE {
    DEMO() : TEST_SAMPLE("demo") {}

    // Runs the tools from that one on, until one fails. Answers the result of the last that ran.
    PROGRAM_RESULT compile(std::string_view first_tool = k_tools.front()) const
    {
        PROGRAM_RESULT result{};
        for (auto tool = std::ranges::find(k_tools, first_tool); tool != k_tools.end() && result.status == 0; ++tool)
            result = run_tool(*tool);
        return result;
    }
};

// What a compile left, with its part as the current device.
struct FITTED_SAMPLE {
    explicit FITTED_SAMPLE(const TEST_SAMPLE& sample, const char* programming_file)
        : facade(sample.load()), chip(*facade->get_chip_entry()),
          die((DMGR_UTILITY::create_device(chip.get_part_enum()), *DMGR_UTILITY::get_current_device()->get_die_info())),
          database(asmdb_load_die(*DMGR_UTILITY::get_current_device())), image(pgmio_read_sof(programming_file)),
          atoms(chip.get_atom_netlist()->build_atom_name_map())
    {}

    // The setting of the arch group at that index, in that instance of its block type.
    std::optional<uint32_t> setting(ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block, int32_t index,
                                    uint32_t instance) const
    {
        return database->find_arch_group(type, block, index)->read_setting(*image, instance);
    }

    std::unique_ptr<CMP_FACADE> facade;
    const CDB_CHIP_DB_ENTRY& chip;
    const DEV_DIE_INFO& die;
    std::unique_ptr<ASMDB_DIE> database;
    std::unique_ptr<PGMIO_BITFIELD> image;
    std::unordered_map<std::string, CDB_ATOM_NODE*> atoms;
};

// A copy of the Halvern V sample, which its script fits.
struct DEMO48 : TEST_SAMPLE {
    DEMO48() : TEST_SAMPLE("demo48") { std::filesystem::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl"); }

    // Synthesis, the fit of the sample's script and the assembler, up to the first that fails.
    PROGRAM_RESULT compile() const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        return fit.status == 0 ? run_tool("palvor_asm") : fit;
    }

    // An output counter of the PLL's first path, as the sample's own, that drives the net; like that one it has no
    // location. A line of the list of atoms.
    static std::string counter_atom(std::string_view name, std::string_view net)
    {
        return fmt::format(R"(
    {{"name": "{}", "type": "halvernv_pll_output_counter", "inputs": {{"vco0_phases_in": "pll_vco"}},
     "outputs": {{"counter_clock_out": "{}"}},
     "parameters": {{"pll_counter_setting_426": 1, "pll_counter_divider_427": 1, "pll_counter_divider_428": 1,
       "pll_counter_divider_429": 1, "pll_counter_divider_430": 1, "pll_counter_divider_431": 1,
       "pll_counter_flag_627": false, "pll_counter_flag_628": false, "pll_counter_flag_629": false,
       "pll_counter_flag_630": false, "dprio0_cnt_odd_div_even_duty_en": false, "c_cnt_ph_mux_prst": 1,
       "c_cnt_prst": 1, "pll_counter_source": 0, "pll_counter_fpll_source": 0}}}},)",
                           name, net);
    }
};

// For demo48 on a die without the PCI Express Gen3 hard IP: the sample leaves the hard IP out, and its channel's
// interface to the core takes no signal from it.
inline void leave_out_demo48_gen3_hard_ip()
{
    TEST_SAMPLE::edit(
        "demo48.atoms.json",
        R"({"name": "hip", "type": "hssi_gen3_pcie_hip", "outputs": {"locked": "hip_locked", "hip_data_out": "hip_data"},
     "parameters": {"hd_korpe3_hip_pcie_spec_1p0_compliance": 1, "hd_korpe3_hip_vc_enable": 1}},)",
        "");
    TEST_SAMPLE::edit(
        "demo48.atoms.json",
        R"("inputs": {"pld_pcs_interface_input_6623": [null, null, null, null, null, null, null, null, null, null, null,
       "hip_data"]},)",
        "");
}

#define ASSERT_SUCCEEDS(run)                                                                                           \
    do {                                                                                                               \
        const PROGRAM_RESULT result_of_run = (run);                                                                    \
        ASSERT_EQ(result_of_run.status, 0) << result_of_run.output;                                                    \
    } while (false)
