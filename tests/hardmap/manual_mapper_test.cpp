/*
 * Runs the mappers that hardmap_factory makes on small designs and checks the settings they leave,
 * a map from block index to written value. To do so a test places atoms, gives them parameter
 * values through cga, connects them where that matters, registers arch groups and then runs the
 * assembly. ENABLE_BENCH and PPM_BENCH hold designs in which an interface block is also written on
 * behalf of an atom placed elsewhere. Parameters and groups must be in place before the run, and a
 * run that must fail is recognised by its message.
 */
#include "comp/asmdd/manu/asmdd_manu_mappers.h"
#include "hardmap/hardmap_bench.h"
#include "platform/base/ztl_bool_vector.h"
#include "xcvrgen/transceiver_bench.h"

#include <memory>

namespace {

constexpr auto k_interface_block = BLOCK_HSSI_PLD_PCS_INTERFACE;
constexpr auto k_com_pld_pcs_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(230);

TEST(ManualMappers, TheCvpModeIsWrittenForBothGroups)
{
    BLOCK_BENCH bench;
    CDB_ATOM_NODE* hip = bench.add_atom(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, BLOCK_HSSI_GEN3_PCIE_HIP_ATOM);
    bench.cga.set_enum_data(hip, CGA_ENUM_HD_KORPE3_HIP_GEN3_IN_CVP_MODE, 1);
    // Each type gets a group of its own on the hard IP block, so the one value 1 has to appear
    // twice, once per type.
    for (const int32_t type : {3918, 3919})
        bench.assembly.add_group(arch_group_type(type), BLOCK_HSSI_GEN3_PCIE_HIP_ATOM);
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.setting(3918), 1u);
    EXPECT_EQ(bench.setting(3919), 1u);
    // This bench is still alive when the next one is built below, so its assembly is ended
    // explicitly first.
    bench.assembly.finish();

    // The value 2 has no setting for this mode: the run has to stop rather than write a value, and
    // one of the two types is enough to show it.
    BLOCK_BENCH faulty;
    faulty.cga.set_enum_data(faulty.add_atom(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, BLOCK_HSSI_GEN3_PCIE_HIP_ATOM),
                             CGA_ENUM_HD_KORPE3_HIP_GEN3_IN_CVP_MODE, 2);
    faulty.assembly.add_group(arch_group_type(3918), BLOCK_HSSI_GEN3_PCIE_HIP_ATOM);
    EXPECT_HARDMAP_ERROR(faulty.assembly.run(hardmap_factory), "Unexpected CVP_MODE ");
}

// A 10G PCS group of block type 398 serves the atoms of its receive parts, 399 and 400, and not its own.
TEST(ManualMappers, TheTenGigabitGroupsServeTheAtomsOfTheirParts)
{
    BLOCK_BENCH bench;
    CDB_ATOM_NODE* own = bench.add_atom(CDB_ATOM_HSSI_10G_RX_PCS_ENUM, block_type(398));
    CDB_ATOM_NODE* part = bench.add_atom(CDB_ATOM_HSSI_10G_RX_PCS_ENUM, block_type(399));
    for (CDB_ATOM_NODE* atom : {own, part}) {
        // The string has its highest bit first, so "01" is the number 1, and the two-bit group
        // 3729 must end up holding 1.
        bench.cga.set_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(3584), *ZTL_BOOL_VECTOR::from_string("01"));
        bench.cga.set_enum_data(atom, CGA_ENUM_HD_PCS10G_TEST_BUS_MODE, 1);
    }
    bench.name_values("CDB_HD_PCS10G_TEST_BUS_MODE_ENUM", "bus_", 2);
    bench.assembly.add_group(arch_group_type(3729), block_type(398), -1, 2);
    // The setting of a text is its position in this list: value 1 is named "bus_1" by name_values,
    // which stands at position 1.
    bench.add_text_group(3734, block_type(398), {"bus_0", "bus_1"});
    bench.assembly.run(hardmap_factory);
    // Atom 0 of block type 399 is written at its own index, 0.
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3729)), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3734)), (std::map<uint32_t, uint32_t>{{0, 1}}));
}

// An atom of a block of two, and the place of the other.
CDB_ATOM_NODE* add_first_of_two(BLOCK_BENCH& bench, CDB_ATOM_TYPE atom_type, ASMDB_ARCH_GROUP_BLOCK_TYPE type, int x)
{
    CDB_ATOM_NODE* atom = bench.assembly.design.add(atom_type, "first" + std::to_string(x));
    const DEV_GLOBAL_ID place =
        bench.assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = x, .y = 5});
    const DEV_GLOBAL_ID other =
        bench.assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = x, .y = 6});
    bench.assembly.design.place(atom, place);
    // The order of this list gives the block indexes: the atom's place is 0 and the empty one 1. A
    // value found at index 1 therefore cannot come from the atom's own place.
    bench.assembly.add_block(type, {place, other});
    return atom;
}

// A PCS-to-core interface atom, a hard IP and the CDR PLL that it drives.
struct ENABLE_BENCH : BLOCK_BENCH {
    CDB_ATOM_NODE* interface;
    CDB_ATOM_NODE* hip;
    CDB_ATOM_NODE* cdr_pll;

    // Leaves the design ready to run except for the arch groups, which each test adds itself.
    // Index 0 of the interface block has an atom, and index 1 can only be reached through the CDR
    // PLL.
    explicit ENABLE_BENCH(DEV_FAMILY_ENUM family) : BLOCK_BENCH(family)
    {
        interface = add_first_of_two(*this, CDB_ATOM_HSSI_COMMON_PLD_PCS_INTERFACE_ENUM, k_interface_block, 2);
        hip = add_atom(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, BLOCK_HSSI_GEN3_PCIE_HIP_ATOM);
        cdr_pll = add_cdr_pll(9);
        // The database lists the blocks at the places of the CDR PLLs: the second is this one's.
        const DEV_GLOBAL_ID elsewhere =
            assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = 10, .y = 3});
        // The position of the PLL's place in this list, 1, picks the interface block that is
        // written. Were it listed first, its value would fall on index 0, where the interface atom
        // writes its own.
        assembly.add_block(k_com_pld_pcs_block, {elsewhere, cdr_pll->get_location_index()});
        // This connection is what makes the PLL count as driven by the hard IP; without it nothing
        // would lead from the hard IP to the interface at index 1.
        assembly.design.connect(assembly.design.out(hip), cdr_pll, DB_DYNAMIC_MODE_IN);
        for (const auto& [enumeration, prefix] : {std::pair{"CDB_HD_SMRT_COM_PCS_PLD_IF_HIP_ENABLE_ENUM", "hip_"},
                                                  std::pair{"CDB_HD_SMRT_COM_PCS_PLD_IF_EMSIP_ENABLE_ENUM", "emsip_"}})
            name_values(enumeration, prefix, 2);
    }
    // Both the name and the place come from x, so every call needs another x. The tests use 9, 10
    // and 11; row 7 keeps the PLL at 10 apart from the empty channel in row 3.
    CDB_ATOM_NODE* add_cdr_pll(int x)
    {
        CDB_ATOM_NODE* atom = assembly.design.add(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, "cdr_pll" + std::to_string(x));
        assembly.design.place(atom,
                              assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = x, .y = 7}));
        return atom;
    }
};

// On base family 48 the channel of the CDR PLL is found in the database's list: interface block 1 is written too.
TEST(ManualMappers, AHardIpEnablesTheInterfaceOfTheChannelThatItDrives)
{
    ENABLE_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.cga.set_enum_data(bench.interface, CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_EMSIP_ENABLE, 1);
    // The settings 3 and 5 differ from the positions of the texts, which shows that they are taken
    // from the table. Block 0 has the atom with value 1, so "emsip_1" and 5; block 1, reached
    // through the PLL, takes "emsip_0" and 3.
    ASMDB_ARCH_GROUP_DESC group{.type = arch_group_type(3508), .block_type = k_interface_block, .width = 4};
    group.enum_texts = {{"emsip_0", 3}, {"emsip_1", 5}};
    bench.assembly.database.add_arch_group(group);
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3508)), (std::map<uint32_t, uint32_t>{{0, 5}, {1, 3}}));
}

// On base family 8 the interface of the CDR PLL's channel is found through the channel: channel 2 of the right-side
// triplet "PMA_R1", on a die without left-side triplets, has PCS index 5.
TEST(ManualMappers, OnFamily8TheHardIpEnablesTheInterfaceOfTheChannelItself)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_OBRELV);
    CDB_ATOM_NODE* cdr_pll = bench.atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, 1, 2);
    CDB_ATOM_NODE* hip = bench.atom_at(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, bench.assembly.device.add_pcie_hard_ip(2, 1));
    bench.assembly.design.connect(bench.assembly.design.out(hip), cdr_pll, DB_DYNAMIC_MODE_IN);
    bench.assembly.device.family_record().enumeration_texts["CDB_HD_SMRT_COM_PCS_PLD_IF_HIP_ENABLE_ENUM"] = {
        {0, "hip_off"}, {1, "hip_on"}};
    ASMDB_ARCH_GROUP_DESC group{.type = arch_group_type(3508), .block_type = k_interface_block, .width = 4};
    group.enum_texts = {{"hip_off", 3}, {"hip_on", 7}};
    bench.assembly.database.add_arch_group(group);
    // Eight blocks leave room for index 5, which is three channels of triplet 0 plus channel 2 of
    // triplet 1. This test adds no interface atom, so the single entry expected below is due to
    // the hard IP alone.
    bench.assembly.database.add_block({.type = k_interface_block, .count = 8});
    bench.model();
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3508)), (std::map<uint32_t, uint32_t>{{5, 7}}));
}

TEST(ManualMappers, OnlyACdrPllThatAHardIpDrivesIsEnabled)
{
    ENABLE_BENCH bench(DEV_FAMILY_HALVERNV);
    EXPECT_TRUE(ASMDD_ENABLE_MAPPER::is_cdr_pll_fed_by_pcie_hip(bench.cdr_pll));
    CDB_ATOM_NODE* tied = bench.add_cdr_pll(10);
    // A constant on the input is a connection without a hard IP behind it, and must not count.
    bench.assembly.design.tie(true, tied, DB_DYNAMIC_MODE_IN);
    EXPECT_FALSE(ASMDD_ENABLE_MAPPER::is_cdr_pll_fed_by_pcie_hip(tied));
    CDB_ATOM_NODE* driven_by_core = bench.add_cdr_pll(11);
    // Here the input has a real driver, but the wrong kind of atom, so the type of the driver has
    // to be looked at as well.
    bench.assembly.design.connect(bench.assembly.design.out(bench.interface), driven_by_core, DB_DYNAMIC_MODE_IN);
    EXPECT_FALSE(ASMDD_ENABLE_MAPPER::is_cdr_pll_fed_by_pcie_hip(driven_by_core));
    // An atom that is no CDR PLL gives false and not an error.
    EXPECT_FALSE(ASMDD_ENABLE_MAPPER::is_cdr_pll_fed_by_pcie_hip(bench.hip));
}

TEST(ManualMappers, TheEnableClassesKnowFamilies8And17And48)
{
    ENABLE_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.assembly.add_group(arch_group_type(3522), k_interface_block);
    bench.assembly.start();
    // The family is replaced between start() and run(): the bench is built for a family that the
    // class knows, and the mapper then meets one that it does not.
    ASM_MODEL::register_base_family(DEV_FAMILY_SORREL);
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), "unknown family for HSSI HRDRSTCTRL_EN_CFG_MANU");
}

// The PPM selection: devices 410 to 413 and 415 of base family 48 have ATT channels, whose CDRs write it again into
// the interface five rows above them.
struct PPM_BENCH : BLOCK_BENCH {
    CDB_ATOM_NODE* interface;
    CDB_ATOM_NODE* cdr;

    // Row 34 is the one that the mapper accepts. The ATT interface is placed relative to the CDR,
    // so another row moves both together and leaves the distance of five rows intact; only the
    // absolute place is then wrong. The 48 rows of the device leave room for both.
    explicit PPM_BENCH(int device, int cdr_row = 34)
        : BLOCK_BENCH(DEV_FAMILY_HALVERNV, {.ny = 48, .device = static_cast<DEV_DEVICE_ENUM>(device)})
    {
        interface =
            add_first_of_two(*this, CDB_ATOM_HSSI_COMMON_PLD_PCS_INTERFACE_ENUM, BLOCK_HSSI_PLD_PCS_INTERFACE, 2);
        cdr = assembly.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_ATT_ENUM, "cdr");
        const DEV_GLOBAL_ID cdr_place =
            assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PMA_CDR_ATT, .x = 9, .y = cdr_row});
        assembly.design.place(cdr, cdr_place);
        const DEV_GLOBAL_ID att_interface =
            assembly.device.add_block({.element = DEV_ELEMENT_HSSI_ATT_INTERFACE, .x = 9, .y = cdr_row + 5});
        const DEV_GLOBAL_ID elsewhere =
            assembly.device.add_block({.element = DEV_ELEMENT_HSSI_ATT_INTERFACE, .x = 8, .y = cdr_row + 5});
        // The CDR's interface stands second, and its index 1 is where the CDR's value must arrive
        // in the PCS interface block, whose own atom sits at index 0.
        assembly.add_block(block_type(386), {elsewhere, att_interface});
        name_values("CDB_HD_SMRT_COM_PCS_PMA_IF_PPMSEL_ENUM", "ppm_", 3);
        // The two atoms get different values so that the result tells who wrote what: 1 at index 0
        // from the interface atom, 2 at index 1 from the CDR.
        cga.set_enum_data(interface, CGA_ENUM_HD_SMRT_COM_PCS_PMA_IF_PPMSEL, 1);
        cga.set_enum_data(cdr, CGA_ENUM_HD_SMRT_COM_PCS_PMA_IF_PPMSEL, 2);
        add_text_group(3496, BLOCK_HSSI_PLD_PCS_INTERFACE, {"ppm_0", "ppm_1", "ppm_2"});
    }
};

TEST(ManualMappers, TheCdrOfAnAttChannelWritesThePpmSelectionIntoItsInterface)
{
    PPM_BENCH bench(410);
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3496)), (std::map<uint32_t, uint32_t>{{0, 1}, {1, 2}}));
}

TEST(ManualMappers, AttChannelsNeedADeviceWithAtt)
{
    // The design holds a CDR of an ATT channel although device 414 has none, and that
    // contradiction must stop the run.
    PPM_BENCH without_att(414);
    EXPECT_HARDMAP_ERROR(without_att.assembly.run(hardmap_factory), "m_device_has_att");
    // Device 411 does have ATT channels, so the first check passes and the row of the CDR, 35
    // instead of 34, is what stops the run.
    PPM_BENCH misplaced(411, 35);
    EXPECT_HARDMAP_ERROR(misplaced.assembly.run(hardmap_factory),
                         "Error; ATT placement change detected. Need to update ASM hack!");
}

} // namespace
