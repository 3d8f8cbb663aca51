/*
 * Checks services that the assembler draws on: proxies for device, routing and I/O data, the
 * constant cache, the chip model and its gid map, the netlist questions, the block floorplan and
 * power. A test sets up just the device, netlist or description it needs, asks for known answers
 * and then provokes the errors for unknown or missing data. Some services are reached through
 * static pointers in ASM_MODEL, which are there only after the assembly has started or the service
 * was registered.
 */
#include "asmcore/asmcore_test.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_icd_block_floorplan_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_power_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cga_interface.h"

using testing::ElementsAre;

namespace {

ASM_DDB_PROXY make_proxy(const TEST_DEVICE& device)
{
    return {&device.basic(), &device.die(), &device.pads(), &device.package(), DEV_SPEED_INVALID};
}

TEST(DeviceProxy, CountsByTheRulesOfEachFamily)
{
    // LABs, cells per LAB, lines per LAB, lines per I/O, lines and address lines of the medium and the large memory,
    // type
    const std::pair<int, std::vector<uint32_t>> cases[] = {
        {6, {1, 509, 1227, 1227, 1260, 12, 1261, 16, 2}},
        {50, {1, 597, 52, 126, 0, 0, 0, 0, 2}},
        {51, {1, 597, 52, 86, 0, 0, 0, 0, 2}},
        {8, {1, 20, 0, 0, 0, 0, 0, 0, 2}},
        {48, {1, 20, 52, 0, 0, 0, 0, 0, 2}},
        {12, {1, 7, 1227, 1227, 1260, 12, 30, 16, 2}},
        {14, {1, 508, 38, 42, 0, 0, 0, 0, 2}},
        {15, {1, 509, 1227, 1163, 1260, 12, 0, 0, 2}},
        {52, {1, 7, 1227, 1163, 1260, 12, 0, 0, 2}},
        {30, {0, 0, 0, 0, 0, 12, 0, 16, 2}},
        {32, {0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {35, {0, 0, 251, 251, 0, 0, 0, 0, 1}},
        {40, {1, 7, 1227, 1227, 0, 0, 0, 0, 3}},
    };
    for (const auto& [family, expected] : cases) {
        TEST_ASSEMBLY assembly(static_cast<DEV_FAMILY_ENUM>(family));
        const TEST_DEVICE& device = assembly.device;
        device.add_lab(2, 2);
        // Needed before a proxy is made, since a family with LABs refuses zero cells per LAB.
        // Families 8 and 48 give 2 * 10 = 20 cells.
        device.basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, 10);
        for (const DEV_ELEMENT_ENUM element : device.basic().get_element_enums()) {
            // Each element gets counts made from its own number, so an expected count tells its
            // source: 1227 is 1000 + 227, the associated lines of element 227.
            device.element(element).set_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT, element);
            device.element(element).set_int_data(DEV_ELEMENT_DESC_INT_ASSOCIATED_PIA_COUNT, 1000 + element);
        }
        const ASM_DDB_PROXY proxy = make_proxy(device);
        const std::vector<uint32_t> counts = {proxy.get_num_labs(),
                                              proxy.get_num_lcells_per_lab(),
                                              proxy.get_num_pia_lines_per_lab(),
                                              proxy.get_num_pia_lines_per_io(),
                                              proxy.get_num_pia_lines_per_eab(BLOCK_MEAB),
                                              proxy.get_num_ram_read_address_lines(BLOCK_MEAB),
                                              proxy.get_num_pia_lines_per_eab(BLOCK_MRAM),
                                              proxy.get_num_ram_write_address_lines(BLOCK_MRAM),
                                              uint32_t(proxy.get_device_type())};
        EXPECT_EQ(counts, expected) << "family " << family;
    }
}

TEST(DeviceProxy, KnowsTheReducedDiesAndRefusesWhatItDoesNotKnow)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_OBRELV);
    // Three dies of one family differ in what they carry: 154 has only the HSSI, 155 neither, 159
    // both.
    for (const auto& [die, has_phy, has_hssi] :
         {std::tuple{154, false, true}, {155, false, false}, {159, true, true}}) {
        assembly.device.device_record().base_device = static_cast<DEV_DEVICE_ENUM>(die);
        EXPECT_EQ(make_proxy(assembly.device).is_device_with_hp_40_hmcphy(), has_phy) << die;
        EXPECT_EQ(make_proxy(assembly.device).is_hssi_device(), has_hssi) << die;
    }
    EXPECT_ASMCC_ERROR(make_proxy(assembly.device).get_num_pia_lines_per_eab(BLOCK_EAB), "Unsupported Block Type");
    // An element that the device lacks is an error and not a count of zero.
    EXPECT_ASMCC_ERROR(make_proxy(assembly.device).get_num_elem(DEV_ELEMENT_DQS_LOGIC), "elem_desc != NULL");
    // Comes last for this device: with no cells per LAB, no further proxy of it can be made.
    assembly.device.basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, 0);
    EXPECT_ASMCC_ERROR(make_proxy(assembly.device), "m_num_lcells_per_lab != 0");
    EXPECT_ASMCC_ERROR(make_proxy(TEST_DEVICE(DEV_FAMILY_BRINDLE)), "Illegal device family");
}

TEST(RoutingProxy, NumbersElementsAndSkipsThoseThatOnlyPassOn)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_SORREL);
    TEST_NETLIST& design = assembly.design;
    // The proxy reads x = 2 back as the row and y = 3 as the column.
    const uint32_t wire = assembly.device.add_wire({.element = DEV_ELEMENT_PIA, .x = 2, .y = 3, .index = 17});
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(design.lut("source"))});
    design.place(sink, assembly.device.add_block({.element = DEV_ELEMENT_LCELL_COMB, .sub_location = 6}));
    CDB_ATOM_ITERM* input = sink->get_input_term_by_type(DB_DATA_A);
    // Listed from the source to the sink. The search goes back from the input, passes over the
    // clock buffer and type 240, and stops at type 239.
    const auto path = design.route(input, {{CDB_RE_TYPE{239}, wire}, {CDB_RE_TYPE{240}}, {CDB_RE_BLK_CLK_BUF_ENUM}});

    const ASM_RE_PROXY proxy(DEV_FAMILY_SORREL, &assembly.device.die());
    EXPECT_EQ(proxy.get_first_useful_re_source(input->get_equivalent_re_iterm()), path[0]);
    EXPECT_THAT((std::vector{proxy.get_index(path[0]), proxy.get_row(path[0]), proxy.get_col(path[0]),
                             proxy.get_index(sink->get_routing_element())}),
                ElementsAre(17, 2, 3, 6));
    // Only the first node of the path was given a place on the device.
    EXPECT_ASMCC_ERROR(proxy.get_index(path[1]), "dev_loc.location_exists(DEV_LOCATION_INDEX)");
    // This family passes the constructor and fails at the question; the next one fails in the
    // constructor.
    EXPECT_ASMCC_ERROR(ASM_RE_PROXY(DEV_FAMILY_HALVERNV, &assembly.device.die()).get_row(path[0]),
                       "Unsupported family");
    EXPECT_ASMCC_ERROR(ASM_RE_PROXY(DEV_FAMILY_BRINDLE, nullptr), "Unsupported family");
}

TEST(IoAtomProxy, ReadsAParameterOrStops)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* atom = design.lut("atom");
    // Only these two parameters are set. One that the atom lacks stops the assembler and does not
    // count as false or zero.
    atom->set(CGA_BOOL_OE_POWER_UP_HIGH, true);
    atom->set(CGA_ENUM_INPUT_SYNCH_RESET_MODE, 2);
    const ASM_IO_ATOM_PROXY proxy(DEV_FAMILY_SORREL, DEV_FAMILY_SORREL, cga_current_interface());
    EXPECT_TRUE(proxy.oe_powers_up_high(atom));
    EXPECT_EQ(proxy.get_input_synch_reset_mode(atom), 2);
    EXPECT_ASMCC_ERROR(proxy.input_powers_up_high(atom), "Illegal IO state");
    EXPECT_ASMCC_ERROR(proxy.get_leveling_delay_clock_source(atom), "Illegal leveling state");
    // The proxy above was handed its interface; no assembly was started here to provide one for
    // the registration.
    EXPECT_ASMCC_ERROR(ASM_MODEL::register_io_atom_proxy(DEV_FAMILY_SORREL, DEV_FAMILY_SORREL),
                       "m_cga_interface != NULL");
}

TEST(ConstantCache, TakesConstantsFromTheDirtOrHasThemBuiltIn)
{
    ASMDB_BUILDER builder;
    builder.add_constant(ASMDB_DIRT_MEAB, ASMDB_DIRT_CONST_NUM_RAM_ROWS, 256);
    builder.add_constant(ASMDB_DIRT_DEVICE, ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB, 6);
    ASMDB_DIRT& root = builder.get_dirt();
    // The local basic_info ends with the call, so the cache must take all it needs from it in its
    // constructor. The description is shared: a change to root shows in the next cache built.
    const auto cache = [&](DEV_FAMILY_ENUM family) {
        const DEV_BASIC_INFO basic_info(family, DEV_DEVICE_GENERIC);
        return ASM_CONST_CACHE(&basic_info, &root);
    };
    // A constant is found under the type of the block it was described for; one of the device
    // itself goes under BLOCK_NO_TYPE.
    EXPECT_EQ(cache(DEV_FAMILY_SORREL).get_constant(ASMDB_DIRT_CONST_NUM_RAM_ROWS, BLOCK_MEAB), 256u);
    EXPECT_EQ(cache(DEV_FAMILY_SORREL).get_constant(ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB, BLOCK_NO_TYPE), 6u);
    // A constant that the data lack is a fault of the data, which the assembler reports.
    const auto missing_constant = [](auto get) {
        try {
            get();
        } catch (const ASMDB_DESCRIPTION_ERROR& error) {
            return std::string(error.what());
        }
        return std::string("found");
    };
    // The constant exists for BLOCK_MEAB, but a call without a block type asks for BLOCK_NO_TYPE,
    // and there is no fallback.
    EXPECT_EQ(missing_constant([&] { cache(DEV_FAMILY_SORREL).get_constant(ASMDB_DIRT_CONST_NUM_RAM_ROWS); }),
              "Constant not found in cache : Dirt Type ASMDB_DIRT_CONST_NUM_RAM_ROWS, Block Type BLOCK_NO_TYPE");
    // The description has no such constants: the family has them built in. A zero is a found
    // value, unlike type 178, which is missing.
    EXPECT_EQ(cache(DEV_FAMILY_MACROCELL_B).get_constant(ASMDB_DIRT_TYPE{183}), 3u);
    EXPECT_EQ(cache(DEV_FAMILY_MACROCELL_B).get_constant(ASMDB_DIRT_TYPE{226}), 0u);
    EXPECT_THAT(missing_constant([&] { cache(DEV_FAMILY_MACROCELL_B).get_constant(ASMDB_DIRT_TYPE{178}); }),
                testing::StartsWith("Constant not found"));
    EXPECT_ASMCC_ERROR(cache(DEV_FAMILY_BRINDLE), "Illegal device family");

    // Puts a second copy of the MEAB constants one level further down: nested entries are read
    // too, so the same constant turns up twice.
    root.add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY)).add_child(*root.get_element(ASMDB_DIRT_MEAB));
    EXPECT_ASMCC_ERROR(cache(DEV_FAMILY_SORREL), "Constant Duplication");
}

TEST(ChipModel, MapsGidsIndexesContainersAndPrewiredPorts)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_SORREL);
    // Created from the outside in, because a child needs its parent's gid.
    const uint32_t outer = assembly.device.add_block({.element = DEV_ELEMENT_DQS_LOGIC});
    const uint32_t middle = assembly.device.add_block({.element = DEV_ELEMENT_IO, .parent = outer});
    const uint32_t inner =
        assembly.device.add_block({.element = DEV_ELEMENT_IO_PAD, .sub_location = 0, .parent = middle});
    // A block's index is its place in this list, not its rank by gid: 17 has index 1.
    assembly.add_block(BLOCK_PLL, {40, 17, 99});
    assembly.describe(R"({"conversions": {"name": "t", "table": [5, -2], "from": "BLOCK_PLL", "to": "BLOCK_MAC"}})");
    assembly.start();
    ASMCC_CHIP_MODEL& model = *ASM_MODEL::s_chip_model;

    EXPECT_EQ(model.get_index(17, BLOCK_PLL), 1);
    EXPECT_EQ(model.get_num_element(BLOCK_PLL), 3);
    EXPECT_ASMCC_ERROR(model.get_index(18, BLOCK_PLL), "Failed to find the asm index for the given GID");
    EXPECT_ASMCC_ERROR(model.get_index(17, BLOCK_MAC), "Failed to find the gid to asm index map");
    // The table entry -2 comes back as -1, as does the opposite direction: a table from PLL to MAC
    // is not turned round.
    EXPECT_THAT((std::vector{model.convert_index(0, BLOCK_PLL, BLOCK_MAC), model.convert_index(1, BLOCK_PLL, BLOCK_MAC),
                             model.convert_index(0, BLOCK_MAC, BLOCK_PLL)}),
                ElementsAre(5, -1, -1));

    EXPECT_EQ(model.get_container_device_gid(inner, DEV_ELEMENT_IO, 0), middle);
    // The last argument narrows the search: 1 does not fit the outer block, while -1 accepts it.
    EXPECT_EQ(model.get_container_device_gid(inner, DEV_ELEMENT_DQS_LOGIC, 1), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(model.get_container_device_gid(inner, DEV_ELEMENT_DQS_LOGIC, -1), outer);
    // Asking for the container of a block that lies in none is an error, whereas a container that
    // does not match gives the illegal gid.
    EXPECT_ASMCC_ERROR(model.get_container_device_gid(outer, DEV_ELEMENT_IO, -1), "place_block->is_contained()");
    EXPECT_ASMCC_ERROR(model.get_h5_model(), "Illegal function call");

    // Both ends become prewired, each for its own index only.
    model.process_prewired_connection(DEV_ELEMENT_IO, DB_CARRY_IN, "p", 1, DEV_ELEMENT_PLL, DB_CASCADE_OUT, "p", 1);
    EXPECT_TRUE(model.is_prewired(DEV_ELEMENT_IO, DB_CARRY_IN, "p", 1));
    EXPECT_TRUE(model.is_prewired(DEV_ELEMENT_PLL, DB_CASCADE_OUT, "p", 1));
    EXPECT_FALSE(model.is_prewired(DEV_ELEMENT_IO, DB_CARRY_IN, "p", 0));
    EXPECT_FALSE(model.is_prewired(DEV_ELEMENT_IO, DB_CASCADE_OUT, "p", 1)); // the same number, as an output
}

// A list of gids by block index that ascends is read in place, any other sorted by gid, where of a gid listed twice
// the later block holds: either way each gid finds its index, and the blocks come by ascending gid.
TEST(GidMap, FindsEachBlockWhetherItsListAscendsOrNot)
{
    using ENTRY = ASMCC_GID_MAP::ENTRY;
    // In the third list 17 comes first by gid but keeps index 1; in the fourth, gid 5 stands at 0
    // and 2, and 2 holds.
    const struct {
        std::vector<uint32_t> gids;
        std::vector<ENTRY> entries;
    } cases[] = {
        {{}, {}},
        {{3, 8, 20}, {{3, 0}, {8, 1}, {20, 2}}},
        {{40, 17, 99}, {{17, 1}, {40, 0}, {99, 2}}},
        {{5, 9, 5}, {{5, 2}, {9, 1}}},
    };
    for (const auto& [gids, entries] : cases) {
        const ASMCC_GID_MAP map(gids);
        EXPECT_EQ(std::vector<ENTRY>(map.begin(), map.end()), entries) << testing::PrintToString(gids);
        for (const auto& [gid, index] : entries)
            EXPECT_EQ(map.find(gid), index) << gid;
        // 4 falls between or below the gids listed and 100 above them all, so a miss is tried on
        // both sides.
        EXPECT_EQ(map.find(4), std::nullopt);
        EXPECT_EQ(map.find(100), std::nullopt);
    }
}

TEST(NetlistQuestions, AConfigurationIsGoodOnlyWhenEverythingIsTransformedAndSafe)
{
    ASMCC_NETLIST_FAQ faq(ASMCC_SOURCE_NETLIST_ROUTED, true, true, true, false);
    EXPECT_FALSE(faq.netlist_options_prohibit_a_good_configuration_file());
    EXPECT_FALSE(faq.logical_atoms_expected_in_post_asm_netlist());

    // The flag is put on a copy, so faq is still good for the steps below.
    ASMCC_NETLIST_FAQ unsafe = faq;
    unsafe.flag_that_configuration_data_is_unsafe();
    EXPECT_TRUE(unsafe.netlist_options_prohibit_a_good_configuration_file());

    // Under these options this names a block to be left out: BLOCK_MAC is no longer transformed
    // while BLOCK_PLL still is, so logical atoms remain and the configuration is no longer good.
    faq.add_block_to_bcm_transform_set(BLOCK_MAC);
    EXPECT_FALSE(faq.block_should_be_transformed_to_bcm(BLOCK_MAC));
    EXPECT_TRUE(faq.block_should_be_transformed_to_bcm(BLOCK_PLL));
    EXPECT_TRUE(faq.logical_atoms_expected_in_post_asm_netlist());
    EXPECT_TRUE(faq.netlist_options_prohibit_a_good_configuration_file());
}

TEST(BlockFloorplan, CanBeBuiltAgainOnceItIsGone)
{
    struct FLOORPLAN : ASMCC_ICD_BLOCK_FLOORPLAN {
        std::string get_icd_instance_name(ASMDB_ARCH_GROUP_BLOCK_TYPE, uint32_t) const override { return {}; }
    };
    // The second round proves that the destructor at the end of the first cleared the instance.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FLOORPLAN::get_instance(), nullptr);
        FLOORPLAN floorplan;
        // A copy that comes and goes must not clear the pointer to the first object.
        std::make_unique<FLOORPLAN>(floorplan).reset();
        EXPECT_EQ(FLOORPLAN::get_instance(), &floorplan);
        EXPECT_ASMCC_ERROR(FLOORPLAN(), "s_instance == NULL");
    }
}

TEST(Power, GivesTileSettingsActivityAndTheEffort)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_SORREL);
    CDB_ATOM_OTERM* signal = assembly.design.input_pin("a").signal;
    assembly.start();
    EXPECT_ASMCC_ERROR(ASM_HSLP_UTIL().get_tile_setting(0, 0), "back_bias_info->data_exists()");
    // Tiles are given by corner and size: the second covers x from 2 to 3, so (3, 1) has tile
    // index 1, and x = 4 lies past both.
    assembly.device.place().get_back_bias_region_info()->add_tile({0, 0, 2, 2});
    assembly.device.place().get_back_bias_region_info()->add_tile({2, 0, 2, 2});
    ASM_MODEL::s_chip->get_pwr_tile_setting_info()->init_tiles(2);
    ASM_MODEL::s_chip->get_pwr_tile_setting_info()->set_pwr_setting_of_tile(1, CDB_PWR_TILE_SETTING_LOW_POWER);
    EXPECT_EQ(ASM_HSLP_UTIL().get_tile_setting(3, 1), CDB_PWR_TILE_SETTING_LOW_POWER);
    EXPECT_ASMCC_ERROR(ASM_HSLP_UTIL().get_tile_setting(4, 1), "(tile_index >= 0)");

    ASM_MODEL::register_pwr_util();
    // Without activity data a signal is taken as high half of the time.
    EXPECT_FLOAT_EQ(ASM_MODEL::s_pwr_util->get_static_probability(signal), 0.5F);
    ASM_MODEL::unregister_pwr_util();

    // Both efforts, OFF included, give the same setting.
    for (const char* effort : {"EXTRA_EFFORT", "OFF"}) {
        assembly.compile.assign(ACF_POWER_OPTIMIZATION, effort);
        EXPECT_EQ(ASM_PWR_UTIL::get_pdc_setting(ASM_MODEL::s_cmp), ASM_PWR_UTIL::PDC_EXTRA_EFFORT);
    }
}

} // namespace
