// A fractional-PLL atom in a one-block assembly, whose arch groups the plug-in's factory serves.
#pragma once

#include "comp/h/asmdd_export.h"
#include "platform/netlist/cga_interface.h"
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

inline ASMDB_ARCH_GROUP_BLOCK_TYPE block_type(int32_t number)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(number);
}

// Atoms of the hard blocks, each alone in a block of the assembler database of its own type, and arch groups of the
// plug-in over those types.
struct BLOCK_BENCH {
    TEST_ASSEMBLY assembly;
    CGA_INTERFACE& cga = *cga_current_interface();

    explicit BLOCK_BENCH(DEV_FAMILY_ENUM family = DEV_FAMILY_HALVERNV, const TEST_DEVICE_OPTIONS& options = {})
        : assembly(family, options)
    {}

    // An atom at a place of its own, in column x, which block `type` of the database holds: one block per type.
    CDB_ATOM_NODE* add_atom(CDB_ATOM_TYPE atom_type, ASMDB_ARCH_GROUP_BLOCK_TYPE type, int y = 1)
    {
        CDB_ATOM_NODE* atom = assembly.design.add(atom_type, "atom" + std::to_string(++m_atoms));
        const DEV_GLOBAL_ID place =
            assembly.device.add_block({.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = 2 + m_atoms, .y = y});
        assembly.design.place(atom, place);
        assembly.add_block(type, {place});
        return atom;
    }
    // Texts of the values 0 to n - 1: "<prefix>0", "<prefix>1", ...
    void name_values(const std::string& enumeration, const std::string& prefix, int count)
    {
        auto& texts = assembly.device.family_record().enumeration_texts[enumeration];
        for (int value = 0; value < count; ++value)
            texts[value] = prefix + std::to_string(value);
    }
    // A group whose setting is chosen by the texts given, the n-th of which selects setting n.
    void add_text_group(int32_t type, ASMDB_ARCH_GROUP_BLOCK_TYPE block, const std::vector<std::string>& texts)
    {
        ASMDB_ARCH_GROUP_DESC group{.type = arch_group_type(type), .block_type = block, .width = 8};
        for (uint32_t setting = 0; setting < texts.size(); ++setting)
            group.enum_texts[texts[setting]] = setting;
        assembly.database.add_arch_group(group);
    }
    std::optional<uint32_t> setting(int32_t type, uint32_t instance = 0)
    {
        return assembly.setting(arch_group_type(type), instance);
    }
    std::string bits(int32_t type, uint32_t instance = 0) { return assembly.bits(arch_group_type(type), instance); }

private:
    int m_atoms = 0;
};
