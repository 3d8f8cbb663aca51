#include "comp/asmdd/asmdd_factory.h"
#include "comp/asmdd/hd/asmdd_hd_mapper.h"
#include "hardmap/hardmap_bench.h"
#include "platform/base/ztl_bool_vector.h"

namespace {

constexpr int32_t k_first_bitvec_type = 3929;
constexpr auto k_first_bitvec = static_cast<CGA_BITVEC_DATA_ENUM>(3599);
// Wide enough for a setting of more than one word.
constexpr uint32_t k_setting_width = 40;

// A hard-IP atom and a fractional PLL, each with the same 33-bit parameter.
struct HARD_IP_BENCH {
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    const ZTL_BOOL_VECTOR bits = *ZTL_BOOL_VECTOR::from_string("100000000000000000000000000001101");

    HARD_IP_BENCH()
    {
        CDB_ATOM_NODE* hip = assembly.design.add(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, "hip");
        assembly.design.place(hip, assembly.device.add_pcie_hard_ip(2, 2));
        assembly.add_block(BLOCK_HSSI_GEN3_PCIE_HIP_ATOM, {hip->get_location_index()});
        CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HALVERNV_PLL_ENUM, "pll");
        assembly.design.place(pll, assembly.device.add_block({.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 6, .y = 2}));
        assembly.add_block(BLOCK_FRACTIONAL_PLL, {pll->get_location_index()});
        for (CDB_ATOM_NODE* atom : {hip, pll})
            atom->set(k_first_bitvec, bits);
    }
};

TEST(HardIpMappers, CopyTheBitVectorOfAHardIpAtom)
{
    HARD_IP_BENCH bench;
    bench.assembly.add_group(arch_group_type(k_first_bitvec_type), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.bits(arch_group_type(k_first_bitvec_type), 0), "101100000000000000000000000000001-------");
    EXPECT_EQ(bench.assembly.settings(arch_group_type(k_first_bitvec_type)).size(), 1u);
}

// The mappers do not resolve the atom's block: they rely on the driver having done it.
TEST(HardIpMappers, WriteNothingForAnUnresolvedAtom)
{
    HARD_IP_BENCH bench;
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
    bench.assembly.add_group(arch_group_type(3951), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), "Failed to get bitvec data from atom.");
}

// 4417 lies outside the class's own range, though the enumeration class takes it.
TEST(HardIpMappers, AServedAtomOfATypeOutsideTheListStopsTheRun)
{
    HARD_IP_BENCH bench;
    bench.assembly.add_group(arch_group_type(4417), BLOCK_HSSI_GEN3_PCIE_HIP, -1, k_setting_width);
    const auto factory = [](const ASMDB_ARCH_GROUP_BASE* group, auto...) -> ASM_ARCH_GROUP* {
        return new ASMDD_HD_MAPPER(group, *asmdd_find_hd_mapper_class("ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC"));
    };
    EXPECT_HARDMAP_ERROR(bench.assembly.run(factory),
                         "unknown arch_type for ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC archgroup");
}

// Every type of the factory's row has a parameter of its own, from 3599 to 3879.
TEST(HardIpMappers, TheBitVectorTypesTakeTheirParametersOneToOne)
{
    const ASMDD_HD_MAPPER_CLASS* bitvec_class = asmdd_find_hd_mapper_class("ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC");
    ASSERT_NE(bitvec_class, nullptr);
    std::set<int32_t> types, parameters;
    for (const auto& [type, parameter] : bitvec_class->parameters()) {
        types.insert(type);
        parameters.insert(parameter);
    }
    std::set<int32_t> factory_types;
    for (const auto& [type, entry] : asmdd_factory_entries())
        if (entry.class_name == bitvec_class->name)
            factory_types.insert(type);
    EXPECT_EQ(types, factory_types);
    EXPECT_EQ(parameters.size(), 281u);
    EXPECT_EQ(*parameters.begin(), 3599);
    EXPECT_EQ(*parameters.rbegin(), 3879);
    EXPECT_EQ(bitvec_class->parameters().at(4258), 3769);
    EXPECT_EQ(bitvec_class->parameters().at(4416), 3865);
}

} // namespace
