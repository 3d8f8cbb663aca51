// The transceiver channel of the Halvern V sample: its reference-clock pin and its PCS, fitted by the sample's script,
// to their settings in the programming file.

#include "flows/demo_fixture.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

// The settings of the sample's programming file, read through its device's assembler data.
struct FITTED_DEMO48 {
    std::unique_ptr<CMP_FACADE> facade;
    std::unordered_map<std::string, CDB_ATOM_NODE*> atoms;
    const DEV_DIE_INFO* die = nullptr;
    std::unique_ptr<ASMDB_DIE> database;
    std::unique_ptr<PGMIO_BITFIELD> image;

    DEV_GLOBAL_ID place_of(const std::string& atom) const { return atoms.at(atom)->get_location_index(); }
    DEV_GLOBAL_ID container_of(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element) const
    {
        const DDKN_PLACE_INFO& grid = *die->get_ddkn_die_info()->get_place_info();
        for (const DDKN_PLACE_BLOCK* block = grid.get_place_block(gid); block; block = block->get_parent())
            if (die->get_element_enum(block->get_global_id()) == element)
                return block->get_global_id();
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    // The index of an element among those of its kind that lie in the triplets of the block type's half of the
    // column (pma_r0 and pma_r2, or pma_r1 and pma_r3), as the assembler data list them.
    uint32_t instance_of(DEV_GLOBAL_ID gid, bool in_top_triplets) const
    {
        uint32_t index = 0;
        for (const DEV_GLOBAL_ID other : die->get_global_ids(die->get_element_enum(gid))) {
            if (other == gid)
                return index;
            const std::string triplet = die->get_element_name(container_of(other, DEV_ELEMENT_HSSI_PMA_TRIPLET));
            index += (triplet.back() - '0') % 2 == (in_top_triplets ? 1 : 0);
        }
        ADD_FAILURE() << "no instance";
        return 0;
    }
    bool is_in_top_triplet(DEV_GLOBAL_ID gid) const
    {
        return (die->get_element_name(container_of(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET)).back() - '0') % 2 == 1;
    }
    std::optional<uint32_t> setting(ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block,
                                    uint32_t instance) const
    {
        return database->find_arch_group(type, block)->read_setting(*image, instance);
    }
};

struct Demo48Channel : testing::Test, TEST_SAMPLE {
    Demo48Channel() : TEST_SAMPLE("demo48") { fs::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl"); }

    void compile(FITTED_DEMO48& fitted) const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        ASSERT_EQ(fit.status, 0) << fit.output;
        const PROGRAM_RESULT assembly = run_tool("palvor_asm");
        ASSERT_EQ(assembly.status, 0) << assembly.output;
        fitted.facade = load();
        const CDB_CHIP_DB_ENTRY& chip = *fitted.facade->get_chip_entry();
        DMGR_UTILITY::create_device(chip.get_part_enum());
        fitted.atoms = chip.get_atom_netlist()->build_atom_name_map();
        fitted.die = DMGR_UTILITY::get_current_device()->get_die_info();
        fitted.database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
        fitted.image = pgmio_read_sof("demo48.sof");
    }
};

// The pin's reference clock reaches the channel through the divider of another channel than the receive buffer's,
// here in the other triplet of the six-pack: that channel's buffer and clock generation block are powered and set up
// for the pin's clock although no atom of the design lies in them, and its buffer takes the divider's coupling as its
// termination; the receive buffer of the design is powered with the termination of its own atom.
TEST_F(Demo48Channel, TheReferenceClockPinSetsUpTheChannelOfItsDivider)
{
    edit("demo48.zsf", "REFCLKDIV_X14_Y1_N7", "REFCLKDIV_X14_Y4_N7");
    FITTED_DEMO48 demo;
    ASSERT_NO_FATAL_FAILURE(compile(demo));
    const DEV_GLOBAL_ID divider = demo.place_of("refclk_divider");
    const DEV_GLOBAL_ID refclk_channel = demo.container_of(divider, DEV_ELEMENT_HSSI_PMA_CHANNEL);
    ASSERT_NE(refclk_channel, DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID receiver = demo.place_of("rx_buffer");
    ASSERT_NE(demo.container_of(receiver, DEV_ELEMENT_HSSI_PMA_CHANNEL), refclk_channel);

    // The buffer and the clock generation block of each channel, by their own triplet's half of the column.
    const auto element_in = [&](DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID channel) {
        for (const DEV_GLOBAL_ID gid : demo.die->get_global_ids(element))
            if (demo.container_of(gid, DEV_ELEMENT_HSSI_PMA_CHANNEL) == channel)
                return gid;
        ADD_FAILURE() << "the channel has no " << dstr_get_debug_string(element);
        return DEV_ILLEGAL_GLOBAL_ID;
    };
    const DEV_GLOBAL_ID refclk_buffer = element_in(DEV_ELEMENT_HSSI_PMA_RX_BUF, refclk_channel);
    const DEV_GLOBAL_ID refclk_generator = element_in(DEV_ELEMENT_HSSI_PMA_TX_CGB, refclk_channel);
    const DEV_GLOBAL_ID transmitter = demo.place_of("tx_clocks");

    struct EXPECTED {
        ASMDB_ARCH_GROUP_TYPE type;
        DEV_GLOBAL_ID at;
        uint32_t value;
    };
    const EXPECTED expected[] = {
        {ASMDB_AT_PM_RX_SD_POWER_ENABLE, refclk_buffer, 1},
        {ASMDB_AT_PM_RX_SD_POWER_ENABLE, receiver, 1},
        {ASMDB_AT_PM_RX_SD_TERM_SEL, refclk_buffer, 1}, // the divider's coupling
        {ASMDB_AT_PM_RX_SD_TERM_SEL, receiver, 2},      // the buffer's own termination
        {ASMDB_AT_PM_RX_REFCLK_SETTING_2954, refclk_buffer, 1},
        {ASMDB_AT_PM_RX_REFCLK_SETTING_2955, refclk_buffer, 1},
        {ASMDB_AT_PM_RX_REFCLK_SETTING_2954, receiver, 0},
        {ASMDB_AT_PM_TX_CGB_POWER_ENABLE, refclk_generator, 1},
        {ASMDB_AT_PM_TX_CGB_POWER_ENABLE, transmitter, 1},
    };
    std::set<std::pair<ASMDB_ARCH_GROUP_TYPE, DEV_GLOBAL_ID>> set_here;
    for (const auto& [type, at, value] : expected) {
        const bool is_buffer = demo.die->get_element_enum(at) == DEV_ELEMENT_HSSI_PMA_RX_BUF;
        const bool top = demo.is_in_top_triplet(at);
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block = is_buffer
                                                      ? (top ? BLOCK_PM_PMA3_TOP_RX_BUF : BLOCK_PM_PMA3_BOT_RX_BUF)
                                                      : (top ? BLOCK_PM_PMA3_TOP_TX_CGB : BLOCK_PM_PMA3_BOT_TX_CGB);
        EXPECT_EQ(demo.setting(type, block, demo.instance_of(at, top)), value)
            << asmdb_get_debug_string(type) << " at " << demo.die->get_location_name(at);
        set_here.emplace(type, at);
    }
    // Every other buffer and clock generation block is left off.
    for (const DEV_ELEMENT_ENUM element : {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_CGB}) {
        const bool is_buffer = element == DEV_ELEMENT_HSSI_PMA_RX_BUF;
        const ASMDB_ARCH_GROUP_TYPE power =
            is_buffer ? ASMDB_AT_PM_RX_SD_POWER_ENABLE : ASMDB_AT_PM_TX_CGB_POWER_ENABLE;
        for (const DEV_GLOBAL_ID gid : demo.die->get_global_ids(element)) {
            if (set_here.contains({power, gid}))
                continue;
            const bool top = demo.is_in_top_triplet(gid);
            const ASMDB_ARCH_GROUP_BLOCK_TYPE block = is_buffer
                                                          ? (top ? BLOCK_PM_PMA3_TOP_RX_BUF : BLOCK_PM_PMA3_BOT_RX_BUF)
                                                          : (top ? BLOCK_PM_PMA3_TOP_TX_CGB : BLOCK_PM_PMA3_BOT_TX_CGB);
            EXPECT_EQ(demo.setting(power, block, demo.instance_of(gid, top)), 0u) << demo.die->get_location_name(gid);
        }
    }
}

// The divider may also lie in the channel of the design's receive buffer, whose clock it serves. That buffer is then
// the pin's as well: it takes the divider's coupling as its termination, not the one of its own atom, which would set
// the same bits otherwise, and the pin's reference-clock settings.
TEST_F(Demo48Channel, ADividerInTheReceiveBuffersChannelGivesThatBufferThePinsSettings)
{
    edit("demo48.zsf", "REFCLKDIV_X14_Y1_N7", "REFCLKDIV_X14_Y1_N3\nLOCATION rx_buffer = PMARXBUF_X14_Y1_N1");
    FITTED_DEMO48 demo;
    ASSERT_NO_FATAL_FAILURE(compile(demo));
    const DEV_GLOBAL_ID receiver = demo.place_of("rx_buffer");
    const DEV_GLOBAL_ID channel = demo.container_of(receiver, DEV_ELEMENT_HSSI_PMA_CHANNEL);
    ASSERT_NE(channel, DEV_ILLEGAL_GLOBAL_ID);
    ASSERT_EQ(demo.container_of(demo.place_of("refclk_divider"), DEV_ELEMENT_HSSI_PMA_CHANNEL), channel);

    const bool top = demo.is_in_top_triplet(receiver);
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block = top ? BLOCK_PM_PMA3_TOP_RX_BUF : BLOCK_PM_PMA3_BOT_RX_BUF;
    const uint32_t instance = demo.instance_of(receiver, top);
    for (const auto& [type, value] :
         {std::pair{ASMDB_AT_PM_RX_SD_POWER_ENABLE, 1u},
          std::pair{ASMDB_AT_PM_RX_SD_TERM_SEL, 1u}, // the divider's coupling
          std::pair{ASMDB_AT_PM_RX_REFCLK_SETTING_2954, 1u}, std::pair{ASMDB_AT_PM_RX_REFCLK_SETTING_2955, 1u}})
        EXPECT_EQ(demo.setting(type, block, instance), value) << asmdb_get_debug_string(type);
}

// Every receive buffer of the triplets' sub-blocks, in the bottom triplets as in the top ones, has the base address of
// its channel on the memory-mapped bus; instance 3k + c of a half of the column is channel c of its k-th triplet.
TEST_F(Demo48Channel, EachReceiveBufferSubBlockHasTheBaseAddressOfItsChannel)
{
    FITTED_DEMO48 demo;
    ASSERT_NO_FATAL_FAILURE(compile(demo));
    const size_t buffers = demo.die->get_global_ids(DEV_ELEMENT_HSSI_PMA_RX_BUF).size();
    ASSERT_EQ(buffers, 6u);
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE block : {BLOCK_PM_PMA3_BOT_RX_BUF, BLOCK_PM_PMA3_TOP_RX_BUF}) {
        ASSERT_NE(demo.database->find_arch_group(ASMDB_AT_PM_PMA3_TRMM_BASE_ADDR, block), nullptr)
            << asmdb_get_debug_string(block);
        for (uint32_t instance = 0; instance < buffers / 2; ++instance)
            EXPECT_EQ(demo.setting(ASMDB_AT_PM_PMA3_TRMM_BASE_ADDR, block, instance), 16 * (instance % 3 + 1))
                << asmdb_get_debug_string(block) << " " << instance;
    }
}

// The PCS of the channel, in the Gigabit Ethernet mode, lies in a PCS channel; its bypass ("dis_pcs_bypass", setting 1)
// and its coding ("en_8b10b_ibm", setting 2) are written by the device's texts of their values, and the PCS that the
// design leaves unused keep setting 0.
TEST_F(Demo48Channel, ThePcsSettingsReadBackFromTheProgrammingFile)
{
    FITTED_DEMO48 demo;
    ASSERT_NO_FATAL_FAILURE(compile(demo));
    struct PCS {
        const char* atom;
        DEV_ELEMENT_ENUM element;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block;
        ASMDB_ARCH_GROUP_TYPE bypass, coding;
    };
    const PCS pcs[] = {
        {"rx_pcs", DEV_ELEMENT_HSSI_8G_RX_PCS, BLOCK_HSSI_8G_RX_PCS, ASMDB_AT_PCS8G_DIGI_RX_PCS_BYPASS,
         ASMDB_AT_PCS8G_DIGI_RX_EIGHTB_TENB_DECODER},
        {"tx_pcs", DEV_ELEMENT_HSSI_8G_TX_PCS, BLOCK_HSSI_8G_TX_PCS, ASMDB_AT_PCS8G_DIGI_TX_PCS_BYPASS,
         ASMDB_AT_PCS8G_DIGI_TX_EIGHTB_TENB_ENCODER},
    };
    for (const auto& [atom, element, block, bypass, coding] : pcs) {
        const DEV_GLOBAL_ID place = demo.place_of(atom);
        EXPECT_NE(demo.container_of(place, DEV_ELEMENT_HSSI_PCS_CHANNEL), DEV_ILLEGAL_GLOBAL_ID) << atom;
        const std::vector<DEV_GLOBAL_ID>& instances = demo.die->get_global_ids(element);
        ASSERT_EQ(instances.size(), 6u);
        for (uint32_t instance = 0; instance < instances.size(); ++instance) {
            const bool used = instances[instance] == place;
            EXPECT_EQ(demo.setting(bypass, block, instance), used ? 1u : 0u) << atom << " " << instance;
            EXPECT_EQ(demo.setting(coding, block, instance), used ? 2u : 0u) << atom << " " << instance;
        }
    }
}

// The hard IP takes the channel through the PCS's common interface to the core, which lies beside the channel's PCS and
// writes the settings of its own atom: those of the sample ("emsip_enable", "hrst_en_cfg" and "hrst_en_cfgusr"),
// those of an interface edited to the other values, and none where the design has no interface. Every interface that
// the design leaves unused keeps its defaults.
struct INTERFACE_CASE {
    const char* name;
    std::optional<std::array<uint32_t, 3>> settings; // of the interface's atom and its groups; none leaves it out
};

constexpr std::array<uint32_t, 3> k_sample_interface_settings = {0, 1, 1};

// The sample's interface atom, with the given values of its three parameters.
std::string interface_atom(const std::array<uint32_t, 3>& values)
{
    return fmt::format(R"({{"name": "pcs_interface", "type": "hssi_common_pld_pcs_interface",
     "inputs": {{"pld_pcs_interface_input_6623": [null, null, null, null, null, null, null, null, null, null, null,
       "hip_data"]}},
     "outputs": {{"core_clock_out": "pcs_clock"}},
     "parameters": {{"hd_smrt_com_pcs_pld_if_emsip_enable": {}, "hd_smrt_com_pcs_pld_if_hrdrstctrl_en_cfg": {},
       "hd_smrt_com_pcs_pld_if_hrdrstctrl_en_cfgusr": {}}}}},)",
                       values[0], values[1], values[2]);
}

struct Demo48Interface : Demo48Channel, testing::WithParamInterface<INTERFACE_CASE> {};

TEST_P(Demo48Interface, TheInterfaceWritesTheSettingsOfItsAtom)
{
    const auto& [name, settings] = GetParam();
    edit("demo48.atoms.json", interface_atom(k_sample_interface_settings), settings ? interface_atom(*settings) : "");
    FITTED_DEMO48 demo;
    ASSERT_NO_FATAL_FAILURE(compile(demo));
    DEV_GLOBAL_ID place = DEV_ILLEGAL_GLOBAL_ID;
    if (settings) {
        place = demo.place_of("pcs_interface");
        const DEV_GLOBAL_ID channel = demo.container_of(place, DEV_ELEMENT_HSSI_PCS_CHANNEL);
        ASSERT_NE(channel, DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(demo.container_of(demo.place_of("rx_pcs"), DEV_ELEMENT_HSSI_PCS_CHANNEL), channel);
        EXPECT_EQ(demo.atoms.at("pcs_interface")->get_source_node(DB_PLD_PCS_INTERFACE_INPUT_6623, 11),
                  demo.atoms.at("hip"));
    }
    constexpr ASMDB_ARCH_GROUP_TYPE k_groups[] = {ASMDB_AT_COM_PCS_PLD_IF_EMSIP_ENABLE,
                                                  ASMDB_AT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFG,
                                                  ASMDB_AT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFGUSR};
    const std::vector<DEV_GLOBAL_ID>& instances = demo.die->get_global_ids(DEV_ELEMENT_HSSI_COMMON_PLD_PCS_INTERFACE);
    ASSERT_EQ(instances.size(), 6u);
    for (uint32_t instance = 0; instance < instances.size(); ++instance)
        for (std::size_t group = 0; group < std::size(k_groups); ++group)
            EXPECT_EQ(demo.setting(k_groups[group], BLOCK_HSSI_PLD_PCS_INTERFACE, instance),
                      instances[instance] == place ? (*settings)[group] : 0u)
                << asmdb_get_debug_string(k_groups[group]) << " " << instance;
}

INSTANTIATE_TEST_SUITE_P(Designs, Demo48Interface,
                         testing::Values(INTERFACE_CASE{"Sample", k_sample_interface_settings},
                                         INTERFACE_CASE{"OtherValues", {{1, 0, 0}}},
                                         INTERFACE_CASE{"NoInterface", std::nullopt}),
                         [](const testing::TestParamInfo<INTERFACE_CASE>& info) { return info.param.name; });

} // namespace
