// From the Halvern V sample, fitted by its script, to the settings of its hard blocks in the programming file.

#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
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
    // The PLL's own dividers and settings, as the sample gives them; a divider of 256 is setting 0.
    const std::pair<ASMDB_ARCH_GROUP_TYPE, uint32_t> copied[] = {
        {ASMDB_AT_FPLL_DIVIDER_3349, 6}, {ASMDB_AT_FPLL_DIVIDER_3350, 6}, {ASMDB_AT_FPLL_DIVIDER_3358, 1},
        {ASMDB_AT_FPLL_DIVIDER_3359, 0}, {ASMDB_AT_FPLL_DIVIDER_3360, 2}, {ASMDB_AT_FPLL_SETTING_3361, 2},
        {ASMDB_AT_FPLL_SETTING_3374, 1}, {ASMDB_AT_FPLL_SETTING_3375, 5}, {ASMDB_AT_FPLL_SETTING_3378, 3}};
    for (const auto& [type, value] : copied)
        EXPECT_EQ(setting(type, BLOCK_FRACTIONAL_PLL, pll), value) << asmdb_get_debug_string(type);
    // The PLL is used, and the other one of its block is not.
    EXPECT_EQ(setting(ASMDB_AT_FPLL_ENABLE, BLOCK_FRACTIONAL_PLL, pll), 1u);
    EXPECT_EQ(setting(ASMDB_AT_FPLL_ENABLE, BLOCK_FRACTIONAL_PLL, pll ^ 1), 0u);
    // The hard IP writes the texts of its values, which the database turns into settings.
    const uint32_t hip = block_of(*atoms.at("hip"), DEV_ELEMENT_HSSI_HARD_IP);
    EXPECT_EQ(setting(ASMDB_AT_KORPE3_HIP_PCIE_SPEC_1P0_COMPLIANCE, BLOCK_HSSI_GEN3_PCIE_HIP, hip), 1u);
    EXPECT_EQ(setting(ASMDB_AT_KORPE3_HIP_VC_ENABLE, BLOCK_HSSI_GEN3_PCIE_HIP, hip), 2u);
}

// The routing elements that bring an input its signal, each with the element that drives it.
std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> route_of(const CDB_ATOM_ITERM& input)
{
    std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> route;
    for (const CDB_RE_NODE* node : route_to(input))
        route.emplace_back(node->get_global_id(), node->get_source_node()->get_global_id());
    return route;
}

// The setting of each element's multiplexer that passes the given driver: its place, from 1, among the elements that
// drive it, by ascending global id.
std::map<DEV_GLOBAL_ID, uint32_t> routing_settings(const DEV_DIE_INFO& die,
                                                   const std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>>& route)
{
    std::map<DEV_GLOBAL_ID, std::pair<DEV_GLOBAL_ID, uint32_t>> drivers; // the driver and the inputs seen so far
    for (const auto& [element, driver] : route)
        drivers[element] = {driver, 0};
    std::map<DEV_GLOBAL_ID, uint32_t> settings;
    for (DEV_GLOBAL_ID source = 0; die.is_valid_global_id(source); ++source)
        for (const DEV_GLOBAL_ID fanout : die.get_fanouts(source))
            if (const auto found = drivers.find(fanout); found != drivers.end()) {
                ++found->second.second;
                if (found->second.first == source)
                    settings[fanout] = found->second.second;
            }
    return settings;
}

// Every section of the programming file reads back, and holds the clock that the PLL makes: the reference clock enters
// the PLL from a clock pad, its VCO reaches the output counter of the PLL's first path, the counter is enabled, and its
// clock reaches the registers through the wires, a clock buffer and the clock network, each multiplexer set to pass its
// driver.
TEST_F(Demo48, TheProgrammingFileReadsBackWithTheCoreClockThatThePllMakes)
{
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const PGMIO_PROGRAMMING_FILE file = pgmio_read_programming_file("demo48.sof");
    const auto atoms = chip.get_atom_netlist()->build_atom_name_map();

    // The chip's image, as large as the die's assembler data make each area. The Halvern V data keep no block's bits
    // in an image of its own, and palvor_asm runs no second assembler, so there is no other section.
    ASSERT_NE(file.image, nullptr);
    EXPECT_EQ(file.image->get_name(), "HV2KQ100C2");
    for (const PGMIO_AREA area : PGMIO_AREAS)
        EXPECT_EQ(file.image->get_bit_size(area), database->get_bit_size(area)) << static_cast<int>(area);
    EXPECT_THAT(file.sections, testing::IsEmpty());
    // Every setting of every block reads back as a setting that its group knows.
    for (const ASMDB_ARCH_GROUP_BASE& group : database->get_arch_groups())
        for (uint32_t instance = 0; instance < group.get_num_instances(); ++instance)
            ASSERT_TRUE(group.read_setting(*file.image, instance).has_value())
                << group.get_debug_name() << " " << instance;

    const auto setting = [&](ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block, uint32_t instance) {
        return database->find_arch_group(type, block)->read_setting(*file.image, instance);
    };
    // The pin of the reference clock, which only the PLL's select reads, takes a dedicated clock pad.
    EXPECT_EQ(atoms.at("pll")->get_source_node(DB_REF_CLOCK_IN), atoms.at("pll_refclk_select"));
    const DEV_PAD* clock_pad =
        DMGR_UTILITY::get_current_device()->get_pad_info()->get_pad_by_global_id(atoms.at("clk")->get_location_index());
    ASSERT_NE(clock_pad, nullptr);
    EXPECT_TRUE(clock_pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD));
    const uint32_t pll = block_of(*atoms.at("pll"), DEV_ELEMENT_FRACTIONAL_PLL);
    EXPECT_EQ(setting(ASMDB_AT_FPLL_ENABLE, BLOCK_FRACTIONAL_PLL, pll), 1u);
    // The die has one fractional-PLL block, whose counters are numbered in it.
    const uint32_t counter = block_of(*atoms.at("pll_counter"), DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    ASSERT_GE(counter, 4u); // of those that the first PLL's VCO reaches
    const auto counter_enable = static_cast<ASMDB_ARCH_GROUP_TYPE>(ASMDB_AT_FPLL_COUNTER0_ENABLE + counter);
    EXPECT_EQ(setting(counter_enable, BLOCK_FFPLL, 0), 1u);
    EXPECT_EQ(setting(ASMDB_AT_FPLL_VCO0_TO_MIDDLE_ENABLE, BLOCK_FFPLL, 0), 1u);

    const CDB_ATOM_NODE& clock = *atoms.at("clock");
    EXPECT_EQ(clock.get_source_node(DB_IN_CLOCK), atoms.at("pll_counter"));
    std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> route = route_of(*clock.get_input_term_by_type(DB_IN_CLOCK));
    const CDB_ATOM_OTERM& clock_out = *clock.get_output_term_by_type(DB_OPORT_CLOCK_OUT);
    ASSERT_EQ(std::ranges::distance(clock_out.fanouts()), 4); // the counter's registers
    for (const CDB_ATOM_ITERM* input : clock_out.fanouts())
        std::ranges::copy(route_of(*input), std::back_inserter(route));
    const std::map<DEV_GLOBAL_ID, uint32_t> expected = routing_settings(die, route);
    ASSERT_EQ(expected.size(), std::set(route.begin(), route.end()).size()); // every element has its driver's edge
    for (const auto& [element, position] : expected)
        EXPECT_EQ(setting(ASMDB_AT_ROUTING_SELECT, BLOCK_ROUTING_MUX, element), position)
            << die.get_location_name(element);
}

// The first PLL's VCO reaches the output counters from the fifth on, so a location below those is refused, by name.
TEST_F(Demo48, ACounterAssignedWhereItsPllCannotReachItIsRefused)
{
    edit("demo48.zsf", "LOCATION refclk_divider",
         "LOCATION pll_counter = PLLOUTPUTCOUNTER_X13_Y1_N5\nLOCATION refclk_divider");
    synthesize();
    const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
    EXPECT_NE(fit.status, 0);
    EXPECT_THAT(fit.output,
                testing::HasSubstr("node \"pll_counter\" is assigned to PLLOUTPUTCOUNTER_X13_Y1_N5, where node "
                                   "\"pll\" can't reach its port vco0_phases_in"));
}

// The ports of a hard block are named by their types alone, and the fitter numbers them atom by atom.
TEST_F(Demo48, AClockBufferFedByAHardBlockIsFitted)
{
    edit("demo48.atoms.json", R"("inputs": {"inclk": "pll_c0"})", R"("inputs": {"inclk": "pll_locked"})");
    ASSERT_SUCCEEDS(compile());
    EXPECT_TRUE(fs::exists("demo48.sof"));
}

// By triplet: whether a bus enters there, and the directions of the two buses. Bus 0 enters at triplet 1 and runs down
// to 0 and up from there; bus 1 enters at triplet 0 and runs up.
constexpr uint32_t k_up = 1, k_down = 2;
struct NETWORK_ROW {
    uint32_t entry, bus0, bus1;
};
struct TRANSCEIVER_PART {
    const char* part;
    std::vector<NETWORK_ROW> network;
};

struct Demo48Transceivers : Demo48, testing::WithParamInterface<TRANSCEIVER_PART> {};

// The sample's transceiver channel, on its own part and on the die with four triplets, which lacks the PCI Express
// Gen3 hard IP: the regulator of the transmitter's channel is powered, every receive buffer gets its channel's bus
// address, the idle buses of the fractional-PLL clock network are driven from their first triplet, and the receive
// buffer's loopback, which its triplet's receive-buffer sub-block holds, is written by its text.
TEST_P(Demo48Transceivers, TheChannelsSettingsReadBackFromTheProgrammingFile)
{
    const auto& [part, network] = GetParam();
    if (std::string_view(part) != "HV2KQ100C2") {
        edit("demo48.zsf", "DEVICE = HV2KQ100C2", std::string("DEVICE = ") + part);
        leave_out_demo48_gen3_hard_ip();
    }
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const DDKN_PLACE_INFO& grid = *die.get_ddkn_die_info()->get_place_info();
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo48.sof");
    const auto atoms = chip.get_atom_netlist()->build_atom_name_map();
    const auto channel_of = [&](DEV_GLOBAL_ID gid) {
        const std::string name =
            grid.get_subblock_info(grid.get_place_block(gid)->get_parent()->get_global_id())->get_name();
        return static_cast<uint32_t>(name.back() - '0');
    };
    // The triplets pma_r0, pma_r1 ... are, in turn, the bottom and the top one of each six-pack.
    const auto triplet_of = [&](DEV_GLOBAL_ID gid) {
        const std::string triplet = die.get_element_name(die.get_enclosing_block(gid));
        EXPECT_THAT(triplet, testing::MatchesRegex("pma_r[0-3]"));
        return static_cast<uint32_t>(triplet.back() - '0');
    };
    const auto block_of_triplet = [](uint32_t number) {
        return number % 2 == 0 ? BLOCK_PM_PMA3_BOT : BLOCK_PM_PMA3_TOP;
    };
    const uint32_t triplets = static_cast<uint32_t>(network.size());
    ASSERT_EQ(die.get_num_elements(DEV_ELEMENT_HSSI_PMA_TRIPLET), static_cast<int>(triplets));

    // The channel whose divider takes the reference-clock pin powers its transmitter's regulator too.
    const DEV_GLOBAL_ID transmitter = atoms.at("tx_clocks")->get_location_index();
    const DEV_GLOBAL_ID divider = atoms.at("refclk_divider")->get_location_index();
    for (uint32_t number = 0; number < triplets; ++number)
        for (uint32_t channel = 0; channel < 3; ++channel) {
            const int32_t regulator = 3 + 4 * static_cast<int32_t>(channel);
            const bool used = (number == triplet_of(transmitter) && channel == channel_of(transmitter)) ||
                              (number == triplet_of(divider) && channel == channel_of(divider));
            EXPECT_EQ(database->find_arch_group(ASMDB_AT_PM_PMA3_VREG_PD, block_of_triplet(number), regulator)
                          ->read_setting(*image, number / 2),
                      used ? 1u : 0u)
                << "triplet " << number << ", channel " << channel;
        }

    for (uint32_t number = 0; number < triplets; ++number) {
        const auto setting = [&](ASMDB_ARCH_GROUP_TYPE type, int32_t index) {
            return database->find_arch_group(type, block_of_triplet(number), index)->read_setting(*image, number / 2);
        };
        EXPECT_EQ(setting(ASMDB_AT_PM_PMA3_FFPLL_DRV_EN, -1), network[number].entry) << "triplet " << number;
        EXPECT_EQ(setting(ASMDB_AT_PM_PMA3_FFPLL_IQCLK_DIRECTION, 0), network[number].bus0) << "triplet " << number;
        EXPECT_EQ(setting(ASMDB_AT_PM_PMA3_FFPLL_IQCLK_DIRECTION, 1), network[number].bus1) << "triplet " << number;
    }

    const std::vector<DEV_GLOBAL_ID>& buffers = die.get_global_ids(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    ASSERT_EQ(buffers.size(), 3 * triplets);
    const ASMDB_ARCH_GROUP_BASE& address = *database->find_arch_group(ASMDB_AT_PM_PMA3_TRMM_BASE_ADDR, BLOCK_JW_RX_PMA);
    for (uint32_t buffer = 0; buffer < buffers.size(); ++buffer)
        EXPECT_EQ(address.read_setting(*image, buffer), 16 * (channel_of(buffers[buffer]) + 1)) << "buffer " << buffer;

    // Instance 3k + c of a sub-block is channel c of the k-th triplet of its kind; only the used buffer is set, to
    // the setting of "serial_loopback_off".
    const DEV_GLOBAL_ID receiver = atoms.at("rx_buffer")->get_location_index();
    const uint32_t used_buffer = 3 * (triplet_of(receiver) / 2) + channel_of(receiver);
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE block : {BLOCK_PM_PMA3_BOT_RX_BUF, BLOCK_PM_PMA3_TOP_RX_BUF}) {
        const ASMDB_ARCH_GROUP_BASE& loopback = *database->find_arch_group(ASMDB_AT_PM_RX_SD_SERIAL_LOOPBACK, block);
        for (uint32_t buffer = 0; buffer < 3 * triplets / 2; ++buffer) {
            const bool used =
                block == (triplet_of(receiver) % 2 == 0 ? BLOCK_PM_PMA3_BOT_RX_BUF : BLOCK_PM_PMA3_TOP_RX_BUF) &&
                buffer == used_buffer;
            EXPECT_EQ(loopback.read_setting(*image, buffer), used ? 1u : 0u)
                << asmdb_get_debug_string(block) << " " << buffer;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, Demo48Transceivers,
    testing::Values(TRANSCEIVER_PART{"HV2KQ100C2", {{1, 0, 0}, {1, k_down, k_up}}},
                    TRANSCEIVER_PART{"HV4KTB256C2", {{1, 0, 0}, {1, k_down, k_up}, {0, k_up, k_up}, {0, k_up, k_up}}}),
    [](const testing::TestParamInfo<TRANSCEIVER_PART>& info) { return std::string(info.param.part); });

} // namespace
