/*
 * Checks the mappers that copy parameters of the hard-IP atom into settings. Most tests run an
 * assembly with a hard-IP atom and a PLL through the plug-in's factory and read the group's
 * setting back; others compare the tables of the generated classes with the factory's. A setting
 * is written when the atom is resolved and the group is of its block; a missing parameter or a
 * type outside the class's list ends in an error.
 */
#include "comp/asmdd/asmdd_factory.h"
#include "comp/asmdd/hd/asmdd_hd_mapper.h"
#include "hardmap/hardmap_bench.h"
#include "platform/base/ztl_bool_vector.h"

#include <ranges>

namespace {

constexpr int32_t k_first_bitvec_type = 3929;
constexpr auto k_first_bitvec = static_cast<CGA_BITVEC_DATA_ENUM>(3599);
// Wide enough for a setting of more than one word.
constexpr uint32_t k_setting_width = 40;

// A hard-IP atom and a fractional PLL, each with the same 33-bit parameter.
struct HARD_IP_BENCH {
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    // Bit 32 is set, so a copy that stopped after one 32-bit word would lose it.
    const ZTL_BOOL_VECTOR bits = *ZTL_BOOL_VECTOR::from_string("100000000000000000000000000001101");

    CDB_ATOM_NODE* hip;

    HARD_IP_BENCH()
    {
        hip = assembly.design.add(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, "hip");
        // An atom is placed before its block is added, because the block is described by the
        // atom's location index.
        assembly.design.place(hip, assembly.device.add_pcie_hard_ip(2, 2));
        assembly.add_block(BLOCK_HSSI_GEN3_PCIE_HIP_ATOM, {hip->get_location_index()});
        CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HALVERNV_PLL_ENUM, "pll");
        assembly.design.place(pll, assembly.device.add_block({.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 6, .y = 2}));
        assembly.add_block(BLOCK_FRACTIONAL_PLL, {pll->get_location_index()});
        // The PLL has the parameter too, so when a group of the PLL block stays empty, missing
        // data is not the reason.
        for (CDB_ATOM_NODE* atom : {hip, pll})
            atom->set(k_first_bitvec, bits);
    }
};

TEST(HardIpMappers, CopyTheBitVectorOfAHardIpAtom)
{
    HARD_IP_BENCH bench;
    bench.assembly.add_group(arch_group_type(k_first_bitvec_type), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    bench.assembly.run(hardmap_factory);
    // Bit 0 comes first: the text's ending 1101 appears as 1011 at the front, bit 32 is the 33rd
    // character, and the seven positions up to the width of 40 stay unwritten.
    EXPECT_EQ(bench.assembly.bits(arch_group_type(k_first_bitvec_type), 0), "101100000000000000000000000000001-------");
    EXPECT_EQ(bench.assembly.settings(arch_group_type(k_first_bitvec_type)).size(), 1u);
}

// The mappers do not resolve the atom's block: they rely on the driver having done it.
TEST(HardIpMappers, WriteNothingForAnUnresolvedAtom)
{
    HARD_IP_BENCH bench;
    // The hook clears the index and block type that the driver has found for the atom, before the
    // mapper sees them.
    bench.assembly.before_atom = [](CDB_ATOM_NODE*) {
        ASM_MODEL::s_atom_asm_index = -1;
        ASM_MODEL::s_atom_block_type = BLOCK_NO_TYPE;
    };
    bench.assembly.add_group(arch_group_type(k_first_bitvec_type), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    bench.assembly.run(hardmap_factory);
    EXPECT_TRUE(bench.assembly.settings(arch_group_type(k_first_bitvec_type)).empty());
}

TEST(HardIpMappers, WriteNothingForAGroupOfAnotherBlock)
{
    HARD_IP_BENCH bench;
    bench.assembly.add_group(arch_group_type(k_first_bitvec_type), BLOCK_FRACTIONAL_PLL, -1, k_setting_width);
    bench.assembly.run(hardmap_factory);
    EXPECT_TRUE(bench.assembly.settings(arch_group_type(k_first_bitvec_type)).empty());
}

TEST(HardIpMappers, AnAtomWithoutTheParameterStopsTheRun)
{
    HARD_IP_BENCH bench;
    // Type 3951 reads parameter 3600, while the bench sets 3599 alone.
    bench.assembly.add_group(arch_group_type(3951), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), "Failed to get bitvec data from atom.");
}

// 4417 lies outside the class's own range, though the enumeration class takes it.
TEST(HardIpMappers, AServedAtomOfATypeOutsideTheListStopsTheRun)
{
    HARD_IP_BENCH bench;
    bench.assembly.add_group(arch_group_type(4417), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    // Makes the mapper directly with the bit vector class, since the factory would choose the
    // class by type. The trailing pack takes the arguments that are not needed.
    const auto factory = [](const ASMDB_ARCH_GROUP_BASE* group, auto...) -> ASM_ARCH_GROUP* {
        return new ASMDD_HD_MAPPER(group, *asmdd_find_hd_mapper_class("ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC"));
    };
    EXPECT_HARDMAP_ERROR(bench.assembly.run(factory),
                         "unknown arch_type for ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC archgroup");
}

// Every type that the factory gives a generated class is in the class's list, once, with a parameter of its own.
TEST(HardIpMappers, EveryGeneratedClassListsExactlyItsFactoryTypes)
{
    for (const ASMDD_HD_MAPPER_CLASS& mapper_class : asmdd_hd_mapper_classes()) {
        std::set<int32_t> types, parameters;
        for (const ASMDD_HD_PARAMETER& row : mapper_class.parameters) {
            types.insert(row.type);
            parameters.insert(row.parameter);
        }
        std::set<int32_t> factory_types;
        for (const auto& [type, entry] : asmdd_factory_entries())
            if (entry.class_name == mapper_class.name)
                factory_types.insert(type);
        // Sets hide duplicates, so the sizes are compared with the number of rows as well: a type
        // or parameter listed twice makes its set smaller.
        EXPECT_EQ(types, factory_types) << mapper_class.name;
        EXPECT_EQ(types.size(), mapper_class.parameters.size()) << mapper_class.name;
        EXPECT_EQ(parameters.size(), mapper_class.parameters.size()) << mapper_class.name;
    }
}

TEST(HardIpMappers, TheBitVectorTypesTakeTheParameters3599To3879)
{
    const ASMDD_HD_MAPPER_CLASS* bitvec_class = asmdd_find_hd_mapper_class("ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC");
    ASSERT_NE(bitvec_class, nullptr);
    std::map<int32_t, int32_t> parameters;
    for (const ASMDD_HD_PARAMETER& row : bitvec_class->parameters)
        parameters[row.type] = row.parameter;
    // 3599 to 3879 are 281 values. With as many types and no parameter used twice, as the test
    // above checks, the range has no gaps.
    EXPECT_EQ(parameters.size(), 281u);
    EXPECT_EQ(std::ranges::min(parameters | std::views::values), 3599);
    EXPECT_EQ(std::ranges::max(parameters | std::views::values), 3879);
    // The parameter is no fixed distance from the type: 3929 takes 3599, but 3951, which is 22
    // higher, takes 3600.
    EXPECT_EQ(parameters.at(3951), 3600);
    EXPECT_EQ(parameters.at(4258), 3769);
    EXPECT_EQ(parameters.at(4416), 3865);
}

// The enumeration settings of the hard IP write the user text of the value, through the atom's own index.
TEST(HardIpMappers, AnEnumerationWritesTheTextOfItsValue)
{
    HARD_IP_BENCH bench;
    // A reference into the device's family record, so the texts are in place for the run.
    auto& texts = bench.assembly.device.family_record().enumeration_texts;
    texts["CDB_HD_KORPE3_HIP_BASE_COUNTER_SEL_ENUM"] = {{0, "select_a"}, {1, "select_b"}};
    texts["CDB_TRUE_FALSE_ENUM"] = {{0, "true"}, {1, "false"}};
    CDB_ATOM_NODE* hip = bench.hip;
    cga_current_interface()->set_enum_data(hip, static_cast<CGA_ENUM_DATA_ENUM>(12090), 1);
    cga_current_interface()->set_enum_data(hip, static_cast<CGA_ENUM_DATA_ENUM>(11573), 1);
    bench.assembly.database.add_block({.type = BLOCK_HSSI_GEN3_PCIE_HIP, .count = 1});
    for (const int32_t type : {3193, 3923}) {
        ASMDB_ARCH_GROUP_DESC group{.type = arch_group_type(type), .block_type = BLOCK_HSSI_GEN3_PCIE_HIP, .width = 4};
        // Both groups know all four texts, so a text from the wrong enumeration would still give a
        // setting, but the wrong one. Value 1 becomes select_b and then 5 in the first group,
        // false and then 9 in the second; neither is the raw value.
        group.enum_texts = {{"select_a", 2}, {"select_b", 5}, {"true", 6}, {"false", 9}};
        bench.assembly.database.add_arch_group(group);
    }
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.setting(arch_group_type(3193), 0), 5u);
    EXPECT_EQ(bench.assembly.setting(arch_group_type(3923), 0), 9u);
}

} // namespace
