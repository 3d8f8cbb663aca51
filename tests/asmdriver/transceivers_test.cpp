// The driver's plug-ins over a column of transceivers of each family: the family's model is made, and its writers,
// which read it, write their settings.
#include "comp/h/asmjw_28nm_export.h"
#include "comp/h/asmjw_export.h"
#include "host/asmdrv/asmdrv_plug_ins.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/assembler/test_assembly.h"

#include <typeindex>

using testing::ElementsAre;
using testing::Pair;

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;

constexpr BLOCK block(int type)
{
    return static_cast<BLOCK>(type);
}

// A receiver PCS's copy of one of its atom's flags; block types of the quads' channel PLLs and dividers.
constexpr auto k_rx_setting = static_cast<ASMDB_ARCH_GROUP_TYPE>(1080);
constexpr BLOCK k_channel_pll = block(230);
constexpr int k_channels_per_quad = 4;
constexpr BLOCK k_channel_divider = block(239);
// The other blocks that the models of the families 32, 42, 44 and 50 number, which the test's die lacks.
constexpr int k_absent_blocks[] = {72,  73,  79,  222, 223, 224, 225, 227, 228, 231, 232,
                                   233, 234, 235, 236, 237, 238, 240, 241, 242, 243};
// Those that family 32 numbers besides, and the kinds of element whose blocks it looks for.
constexpr int k_absent_strip_blocks[] = {254, 255, 257, 258, 259, 260, 261};
constexpr DEV_ELEMENT_ENUM k_absent_strip_elements[] = {DEV_ELEMENT_IQ_CORE_MUX,
                                                        DEV_ELEMENT_CENTER_IQ_TAP,
                                                        DEV_ELEMENT_CORNER_IQ_TAP,
                                                        static_cast<DEV_ELEMENT_ENUM>(704),
                                                        static_cast<DEV_ELEMENT_ENUM>(792),
                                                        static_cast<DEV_ELEMENT_ENUM>(796)};

struct FAMILY {
    DEV_FAMILY_ENUM base_family;
    DEV_FAMILY_ENUM user_family;
    std::type_index model;
    bool has_subspaces;
};

bool has_triplets(DEV_FAMILY_ENUM family)
{
    return family == DEV_FAMILY_HALVERNV || family == DEV_FAMILY_OBRELV;
}

// Two quads or two triplets in a column, with the blocks of the database that the family's model reads.
class TRANSCEIVER_DIE {
public:
    TRANSCEIVER_DIE(DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family)
        : assembly(base_family, {.nx = 13, .ny = 12}), m_user_family(user_family)
    {
        column = assembly.device.add_transceivers(has_triplets(base_family) ? 10 : 2, 2, 2);
        if (has_triplets(base_family))
            describe_triplets();
        else if (base_family == DEV_FAMILY_LOWBECK)
            describe_channels();
        else
            describe_quads();
    }

    // A receiver whose PCS flag of the test's arch group is set, in a channel of a quad: block 1 of the receivers'
    // PCS by default. In family 6 it is one atom on the channel's element; in the others a PCS fed by its PMA, whose
    // deserialization agrees with it.
    CDB_ATOM_NODE* add_receiver(int quad = 0, int channel = 1)
    {
        if (assembly.device.family() == DEV_FAMILY_LOWBECK) {
            CDB_ATOM_NODE* receiver =
                atom(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, m_channels.at(quad * k_channels_per_quad + channel));
            receiver->set(CGA_BOOL_PCS_RX_SETTING_1080, true);
            return receiver;
        }
        const TEST_QUAD_CHANNEL& blocks = column.quads.at(quad).channels.at(channel);
        CDB_ATOM_NODE* pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, blocks.rx_pcs);
        CDB_ATOM_NODE* pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, blocks.rx_pma);
        assembly.design.connect(assembly.design.out(pma, DB_DATA_OUT), pcs, DB_DATA_IN);
        // The parameters of the PCS that the PMA's deserialization factor must agree with.
        pcs->set(CGA_ENUM_DEC_8B10B_MODE, 0);
        pcs->set(CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE, false);
        pcs->set(CGA_UINT_DATA_WIDTH, 8u);
        pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, false);
        pma->set(CGA_UINT_DESERIALIZATION_FACTOR, 8u);
        pcs->set(CGA_BOOL_PCS_RX_SETTING_1080, true);
        return pcs;
    }
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, fmt::format("atom{}", ++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }

    // The driver's plug-ins, over the models and then the writers.
    ASMH_RUN& assemble()
    {
        ASMH_RUN& run = assembly.start();
        ASM_MODEL::register_user_family(m_user_family);
        asmdrv_attach_plug_ins(run);
        run.visit();
        return run;
    }

    TEST_ASSEMBLY assembly;
    TEST_TRANSCEIVERS column;

private:
    // Family 6 numbers each channel's receiver and transmitter by an element of the channel.
    void describe_channels()
    {
        for (const TEST_QUAD& quad : column.quads)
            for (int channel = 0; channel < k_channels_per_quad; ++channel)
                m_channels.push_back(assembly.device.add_block({.element = DEV_ELEMENT_HSSI_TX,
                                                                .x = 2,
                                                                .y = 2 + quad.number * k_channels_per_quad + channel,
                                                                .z = 0}));
        assembly.add_block(BLOCK_JW_RX, m_channels);
        assembly.add_group(k_rx_setting, BLOCK_JW_RX);
    }
    void describe_quads()
    {
        std::map<BLOCK, std::vector<uint32_t>> lists;
        for (const TEST_QUAD& quad : column.quads) {
            lists[BLOCK_JW_QUAD].push_back(quad.quad);
            lists[BLOCK_JW_CMU].push_back(quad.cmu);
            for (const TEST_QUAD_CHANNEL& channel : quad.channels) {
                lists[BLOCK_JW_RX_PCS].push_back(channel.rx_pcs);
                lists[BLOCK_JW_TX_PCS].push_back(channel.tx_pcs);
                lists[BLOCK_JW_RX_PMA].push_back(channel.rx_pma);
                lists[BLOCK_JW_TX_PMA].push_back(channel.tx_pma);
                lists[k_channel_pll].push_back(channel.pll);
                lists[k_channel_divider].push_back(channel.divider);
            }
        }
        for (const int type : k_absent_blocks)
            lists[block(type)];
        if (assembly.device.family() == DEV_FAMILY_CLXIV)
            describe_strip(lists);
        // Family 50 keeps the settings of each quad's receivers in the quad's subspace.
        const bool in_subspace = assembly.device.family() == DEV_FAMILY_WJW;
        for (auto& [type, gids] : lists)
            assembly.database.add_block(
                {.type = type, .gids = std::move(gids), .in_subspace = in_subspace && type == BLOCK_JW_RX_PCS});
        assembly.database.add_arch_group({.type = k_rx_setting,
                                          .block_type = BLOCK_JW_RX_PCS,
                                          .area = in_subspace ? PGMIO_AREA::CFF : PGMIO_AREA::CRAM});
    }
    // Family 32 also numbers the blocks of its strips of quads: their IQ clock lines, PCS octals and taps, of which
    // the test's die has none.
    void describe_strip(std::map<BLOCK, std::vector<uint32_t>>& lists) const
    {
        for (const DEV_ELEMENT_ENUM kind : k_absent_strip_elements)
            assembly.device.element(kind);
        for (const int type : k_absent_strip_blocks)
            lists[block(type)];
    }
    // A fractional-PLL block beside the triplets, whose first row drives the idle buses of both.
    void describe_triplets()
    {
        assembly.device.add_fractional_pll_block(9, 2, ASMCC_HV_FF_PLL_SECOND);
        assembly.add_block(BLOCK_PM_PMA3_BOT, {column.triplets[0].triplet});
        assembly.add_block(BLOCK_PM_PMA3_TOP, {column.triplets[1].triplet});
        for (const BLOCK type : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
            assembly.add_group(ASMDB_AT_PM_PMA3_FFPLL_DRV_EN, type);
    }

    DEV_FAMILY_ENUM m_user_family;
    std::vector<DEV_GLOBAL_ID> m_channels;
    int m_atoms = 0;
};

class TransceiverFamilies : public testing::TestWithParam<FAMILY> {};

INSTANTIATE_TEST_SUITE_P(
    EachFamily, TransceiverFamilies,
    testing::Values(FAMILY{DEV_FAMILY_LOWBECK, DEV_FAMILY_LOWBECK, typeid(ASMJW_HALVERNIIJW_MODEL), false},
                    FAMILY{DEV_FAMILY_CLXIV, DEV_FAMILY_CLXIV, typeid(ASMJW_CLXIV_MODEL), false},
                    FAMILY{DEV_FAMILY_GALTOR, DEV_FAMILY_GALTOR, typeid(ASMJW_GALTOR_MODEL), false},
                    FAMILY{DEV_FAMILY_QUILLON, DEV_FAMILY_QUILLON, typeid(ASMJW_QUILLON_MODEL), false},
                    FAMILY{DEV_FAMILY_WJW, DEV_FAMILY_WJW, typeid(ASMJW_WJW_MODEL), true},
                    FAMILY{DEV_FAMILY_HALVERNV, DEV_FAMILY_HALVERNV, typeid(ASMJW_HALVERNV_MODEL), false},
                    FAMILY{DEV_FAMILY_OBRELV, DEV_FAMILY_OBRELV, typeid(ASMJW_OBRELV_MODEL), false},
                    FAMILY{DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, typeid(ASMJW_PENDROWV_MODEL), false}));

TEST_P(TransceiverFamilies, TheFamilysModelIsMadeAndItsWritersWrite)
{
    const FAMILY& family = GetParam();
    TRANSCEIVER_DIE die(family.base_family, family.user_family);
    if (!has_triplets(family.base_family))
        die.add_receiver();
    die.assemble();

    ASSERT_NE(ASM_MODEL::s_jw_model, nullptr);
    const ASMJW_MODEL_BASE& model = *ASM_MODEL::s_jw_model;
    EXPECT_EQ(std::type_index(typeid(model)), family.model);
    EXPECT_EQ(ASM_MODEL::s_subspace_czar != nullptr, family.has_subspaces);
    if (has_triplets(family.base_family)) {
        for (const BLOCK type : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
            EXPECT_THAT(die.assembly.settings(ASMDB_AT_PM_PMA3_FFPLL_DRV_EN, -1, type), ElementsAre(Pair(0, 1)));
    } else if (!family.has_subspaces) {
        EXPECT_THAT(die.assembly.settings(k_rx_setting), ElementsAre(Pair(1, 1)));
    }
}

// The 28-nm models lay the die's transceivers out, so a die without them has no model, although its family's data
// describe their settings.
TEST(TransceiverFamilies, ADieWithoutTransceiversHasNo28nmModel)
{
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_HALVERNV, DEV_FAMILY_OBRELV}) {
        TEST_ASSEMBLY assembly(family);
        assembly.add_block(BLOCK_PM_PMA3_BOT, {});
        assembly.add_group(ASMDB_AT_PM_PMA3_FFPLL_DRV_EN, BLOCK_PM_PMA3_BOT);
        ASMH_RUN& run = assembly.start();
        ASM_MODEL::register_user_family(family);
        asmdrv_attach_plug_ins(run);
        run.visit();
        EXPECT_EQ(ASM_MODEL::s_jw_model, nullptr) << dstr_get_user_string(family);
    }
}

// In family 50 a used CMU gives its quad a register space of its own, which takes the settings of the quad's receivers;
// the programming file carries it beside the chip's image.
TEST(TransceiverSubspaces, TheSettingsOfAQuadWithAUsedCmuReachItsSubspaceInTheFile)
{
    TRANSCEIVER_DIE die(DEV_FAMILY_WJW, DEV_FAMILY_WJW);
    die.atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, die.column.quads[1].cmu);
    die.add_receiver(1, 2);
    // The lower quad's CMU is unused: its receiver's setting goes nowhere.
    die.add_receiver(0, 1);
    ASMH_RUN& run = die.assemble();
    pgmio_write_sof("top.sof", *run.get_image().extract_pgmio_bitfield(), run.get_subspace_sections());

    const PGMIO_PROGRAMMING_FILE file = pgmio_read_programming_file("top.sof");
    ASSERT_EQ(file.sections.size(), 1u);
    const PGMIO_SECTION& subspace = file.sections[0];
    EXPECT_EQ(subspace.kind, PGMIO_SECTION_KIND::SUBSPACE);
    EXPECT_EQ(subspace.block_type, BLOCK_JW_QUAD);
    EXPECT_EQ(subspace.id, 1u);
    EXPECT_EQ(subspace.area, PGMIO_AREA::CFF);
    EXPECT_EQ(subspace.bit_count, 102400u);
    // The receiver is channel 2 of its quad, and its setting the third bit of the subspace.
    EXPECT_EQ(subspace.bytes[0], 0b100);
    EXPECT_EQ(std::ranges::count(subspace.bytes, 0), subspace.bytes.size() - 1);
}

} // namespace
