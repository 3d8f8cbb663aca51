// A Halvern V, Obrel V or Pendrow V device with one column of transceiver triplets, its blocks in the assembler
// database, and the family's 28-nm model built over it once the test has added its atoms.
#pragma once

#include "comp/h/asmjw_28nm_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;
using TYPE = ASMDB_ARCH_GROUP_TYPE;

// The PMA3 triplet blocks and their sub-blocks at an offset.
constexpr BLOCK pma3(BLOCK triplet, int offset = 0)
{
    return static_cast<BLOCK>(static_cast<int>(triplet) + offset);
}

struct TRANSCEIVER_BENCH {
    // `triplets` rows of triplets at the right edge of a 12-column grid, from row 1 up. The even rows are bottom
    // triplets, the odd rows top ones, and each sub-block offset in `sub_blocks` of both is a block of the PMA
    // channels.
    explicit TRANSCEIVER_BENCH(DEV_FAMILY_ENUM family, int triplets = 2, std::vector<int> sub_blocks = {},
                               DEV_FAMILY_ENUM user_family = DEV_FAMILY_INVALID)
        : assembly(family, {.ny = 2 + 3 * triplets})
    {
        column = assembly.device.add_transceivers(10, 1, triplets);
        // A fractional PLL beside each triplet, but beside the last of an odd number.
        for (int row = 0; row + 1 < triplets + (family == DEV_FAMILY_HALVERNV ? 0 : 1); row += 2)
            plls.push_back(assembly.device.add_fractional_pll_block(9, 1 + row, 2));
        std::vector<uint32_t> bottom, top;
        for (size_t row = 0; row < column.triplets.size(); ++row)
            (row % 2 == 0 ? bottom : top).push_back(column.triplets[row].triplet);
        assembly.add_block(BLOCK_PM_PMA3_BOT, bottom);
        assembly.add_block(BLOCK_PM_PMA3_TOP, top);
        for (const int offset : sub_blocks) {
            std::vector<uint32_t> bottom_channels, top_channels;
            for (size_t row = 0; row < column.triplets.size(); ++row)
                for (const uint32_t channel : column.triplets[row].pma_channels)
                    (row % 2 == 0 ? bottom_channels : top_channels).push_back(channel);
            assembly.add_block(pma3(BLOCK_PM_PMA3_BOT, offset), bottom_channels);
            assembly.add_block(pma3(BLOCK_PM_PMA3_TOP, offset), top_channels);
        }
        m_user_family = user_family == DEV_FAMILY_INVALID ? family : user_family;
    }

    // An atom in channel `channel` of triplet `row`, at the channel's receive buffer.
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, size_t row, size_t channel = 0)
    {
        return atom_at(type, column.triplets.at(row).rx_buffers.at(channel));
    }
    // An atom in the receiver PCS of channel `channel` of triplet `row`, a block of the PCS channel.
    CDB_ATOM_NODE* pcs_atom(CDB_ATOM_TYPE type, size_t row, size_t channel = 0)
    {
        return atom_at(type, add_inside(DEV_ELEMENT_HSSI_8G_RX_PCS, column.triplets.at(row).pcs_channels.at(channel)));
    }
    // A block of the element inside `parent`, at the parent's place or `height` rows above it.
    uint32_t add_inside(DEV_ELEMENT_ENUM element, uint32_t parent, int z = 0, int height = 0)
    {
        const DEV_LOCATION place = assembly.device.die().get_location(parent);
        return assembly.device.add_block({.element = element,
                                          .x = place[DEV_LOCATION_X],
                                          .y = place[DEV_LOCATION_Y] + height,
                                          .parent = parent,
                                          .z = z});
    }
    CDB_ATOM_NODE* atom_at(CDB_ATOM_TYPE type, uint32_t gid)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, fmt::format("atom{}", ++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }

    // Registers the services and builds the family's model.
    ASMJW_28NM_BASE_MODEL& model()
    {
        if (!m_model) {
            ASMH_RUN& run = assembly.start();
            ASM_MODEL::register_user_family(m_user_family);
            if (ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV)
                m_model = run.add_model(std::make_unique<ASMJW_HALVERNV_MODEL>(), ASMH_VISIT::BEFORE_WRITERS);
            else if (m_user_family == DEV_FAMILY_PENDROWV)
                m_model = run.add_model(std::make_unique<ASMJW_PENDROWV_MODEL>(), ASMH_VISIT::BEFORE_WRITERS);
            else
                m_model = run.add_model(std::make_unique<ASMJW_OBRELV_MODEL>(), ASMH_VISIT::BEFORE_WRITERS);
        }
        return *m_model;
    }

    // The model, then the plug-in's writers, over the atoms.
    void assemble()
    {
        model();
        assembly.run(asmjw_search_for_arch_groups);
    }

    TEST_ASSEMBLY assembly;
    TEST_TRANSCEIVERS column;
    std::vector<TEST_FRACTIONAL_PLL_BLOCK> plls;

private:
    DEV_FAMILY_ENUM m_user_family;
    ASMJW_28NM_BASE_MODEL* m_model = nullptr;
    int m_atoms = 0;
};
