// A fractional-PLL atom in a one-block assembly, whose arch groups the plug-in's factory serves.
#pragma once

#include "comp/h/asmdd_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

#define EXPECT_HARDMAP_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMDD", text)

inline ASMDB_ARCH_GROUP_TYPE arch_group_type(int32_t type)
{
    return static_cast<ASMDB_ARCH_GROUP_TYPE>(type);
}

// The factory takes the arch group alone.
inline ASM_ARCH_GROUP* hardmap_factory(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*, const FIO_PATH*)
{
    return ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(group);
}

struct PLL_BENCH {
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    CDB_ATOM_NODE* pll;

    PLL_BENCH()
    {
        pll = assembly.design.add(CDB_ATOM_HALVERNV_PLL_ENUM, "pll");
        assembly.design.place(pll, assembly.device.add_block({.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 2, .y = 2}));
        assembly.add_block(BLOCK_FRACTIONAL_PLL, {pll->get_location_index()});
    }

    // The setting that the group of that type writes for the atom.
    std::optional<uint32_t> run(int32_t type)
    {
        assembly.add_group(arch_group_type(type), BLOCK_FRACTIONAL_PLL);
        assembly.run(hardmap_factory);
        return assembly.setting(arch_group_type(type), 0);
    }
};
