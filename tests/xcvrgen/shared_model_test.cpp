/*
 * Checks the lookups of ASMJW_MODEL_BASE_SHARED on a device with two quads: between block indexes
 * and gids, from atoms to their CMU or clock divider, the states of the clock segments, and the
 * translation of port indexes. The fixture fills the database with block lists, and build then
 * runs the construction steps in the order they depend on: gid maps, conversion maps, segment
 * cache. The tests query the model directly and do not assemble the netlist. Refused input is
 * recognised by the text of the failed condition, so those strings must change together with the
 * conditions in the model.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

using SHARED = ASMJW_MODEL_BASE_SHARED;

constexpr BLOCK k_quad = block_type(66);
constexpr BLOCK k_cmu = block_type(69);
constexpr BLOCK k_rx_pcs = block_type(218);
constexpr BLOCK k_tx_pcs = block_type(219);
constexpr BLOCK k_rx_pma = block_type(220);
constexpr BLOCK k_tx_pma = block_type(221);
constexpr BLOCK k_channel_pll = block_type(230);

// The shared base with its construction steps in reach, and the blocks of atoms as the test sets them.
struct SHARED_MODEL : SHARED {
    using SHARED::build_conversion_maps;
    using SHARED::build_segment_usage_cache;
    using SHARED::insert_into_segment_cache;
    using SHARED::load_gid_map;
    using SHARED::m_cmu_atom_cache;
    using SHARED::translate_clk_logical_2_physical_port_index;
    using SHARED::translate_phy_2_logical_port_index;
    using SHARED::translate_tx_pma_datain_logical_port_index;
    using SHARED::translate_TXD_control_2_logical_port_index;
    using SHARED::translate_TXD_datain_2_logical_port_index;
    using SHARED::update_cntrl_segment_in_segment_cache;

    // Answers from the map alone and ignores where the atom is placed, so a test can give an atom
    // an index that no list contains. An atom without an entry yields -1 and BLOCK_NO_TYPE, which
    // the CMU lookup takes as having no CMU.
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index, BLOCK* type) const override
    {
        const auto found = blocks.find(atom);
        *index = found == blocks.end() ? -1 : found->second.first;
        *type = found == blocks.end() ? BLOCK_NO_TYPE : found->second.second;
    }
    // Keyed by the atom's address. SharedModel::atom adds an entry only when it is given an index
    // other than -1.
    std::map<const CDB_ATOM_NODE*, std::pair<long, BLOCK>> blocks;
};

// Two quads of a column, with the blocks of each type in the database in quad and channel order.
class SharedModel : public testing::Test {
protected:
    explicit SharedModel(DEV_FAMILY_ENUM family = DEV_FAMILY_WJW) : assembly(family, {.nx = 13, .ny = 12}) {}

    void SetUp() override
    {
        // The position in a list becomes the block's index. Quads and CMUs have one entry per
        // quad; the channel lists have four, so channel c of quad q has index 4 * q + c, and
        // channel 1 of quad 1 is 5.
        std::map<BLOCK, std::vector<uint32_t>> lists;
        for (const TEST_QUAD& quad : column.quads) {
            lists[k_quad].push_back(quad.quad);
            lists[k_cmu].push_back(quad.cmu);
            for (const TEST_QUAD_CHANNEL& channel : quad.channels) {
                lists[k_rx_pcs].push_back(channel.rx_pcs);
                lists[k_tx_pcs].push_back(channel.tx_pcs);
                lists[k_rx_pma].push_back(channel.rx_pma);
                lists[k_tx_pma].push_back(channel.tx_pma);
                lists[k_channel_pll].push_back(channel.pll);
            }
        }
        for (const auto& [type, gids] : lists)
            assembly.add_block(type, gids);
        // An empty list is not a missing one: load_gid_map accepts block 72 with no entries but
        // fails with "ddata != NULL" for a type without a list.
        assembly.add_block(block_type(72), {});
    }
    // The registration is static and outlives the test, while the model is a member of the
    // fixture. Clearing it here keeps ASM_MODEL from holding a pointer to a destroyed model.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // Starts the run and builds the model as a family constructor does.
    SHARED_MODEL& build()
    {
        // Comes before the loading below, because load_gid_map reads the registered database and
        // fails with "dirt != NULL" when there is none.
        assembly.start();
        ASM_MODEL::register_base_family(assembly.device.family());
        ASM_MODEL::register_jw_model(&model);
        // All types are loaded before any conversion map is built, since the conversion looks up
        // both the container's map and the paired block's map and fails when either is absent.
        for (const BLOCK type : {k_quad, k_cmu, k_rx_pcs, k_tx_pcs, k_rx_pma, k_tx_pma, k_channel_pll, block_type(72)})
            model.load_gid_map(type);
        model.build_conversion_maps();
        model.build_segment_usage_cache();
        return model;
    }
    // An atom of the block at that index, placed at `gid`.
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid, long index = -1, BLOCK block = BLOCK_NO_TYPE)
    {
        // The running number gives the atoms made here different names within a test.
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        // Without an index the atom is placed on the device but belongs to no block as far as the
        // model can tell.
        if (index != -1)
            model.blocks[added] = {index, block};
        return added;
    }

    // The order of these members matters: column is initialised from assembly.device, so assembly
    // has to be declared, and thereby constructed, before it.
    TEST_ASSEMBLY assembly;
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    SHARED_MODEL model;

private:
    int m_atoms = 0;
};

TEST_F(SharedModel, IndexesConvertToTheQuadTheChannelThePllAndTheNeighbour)
{
    const SHARED_MODEL& shared = build();
    // Channel 1 of the upper quad.
    constexpr long k_index = 5;
    EXPECT_EQ(shared.convert_index(k_index, k_rx_pcs, k_quad), 1);
    // BLOCK_DEFAULT asks for the channel within the quad, 5 - 4 = 1, where k_quad asks for the
    // quad, also 1. The CMU below tells the two apart: index 1 gives channel 0 and quad 1.
    EXPECT_EQ(shared.convert_index(k_index, k_rx_pcs, BLOCK_DEFAULT), 1);
    // The channel lists are filled in the same order, one entry per channel, so going to a
    // neighbour block keeps the index.
    EXPECT_EQ(shared.convert_index(k_index, k_rx_pcs, k_tx_pcs), k_index);
    EXPECT_EQ(shared.convert_index(k_index, k_rx_pcs, k_channel_pll), k_index);
    EXPECT_EQ(shared.convert_index(k_index, k_tx_pma, k_rx_pma), k_index);
    // Converting a type to itself is no identity. It gives -1, as do an index past the list and
    // type 231, which was not loaded.
    EXPECT_EQ(shared.convert_index(k_index, k_rx_pcs, k_rx_pcs), -1);
    EXPECT_EQ(shared.convert_index(99, k_rx_pcs, k_quad), -1);
    EXPECT_EQ(shared.convert_index(0, block_type(231), k_quad), -1);
    // A CMU is channel 0 of its quad; the calibration block is its own container.
    EXPECT_EQ(shared.convert_index(1, k_cmu, BLOCK_DEFAULT), 0);
    EXPECT_EQ(shared.convert_index(1, k_cmu, k_quad), 1);
    EXPECT_EQ(shared.convert_index(0, block_type(72), k_quad), -1);
}

TEST_F(SharedModel, GidsAndIndexesAnswerEachOther)
{
    const SHARED_MODEL& shared = build();
    const uint32_t gid = column.quads[1].channels[2].tx_pma;
    // Channel 2 of the upper quad comes after the four channels of the lower one: 4 + 2 = 6.
    EXPECT_EQ(shared.get_block_gid_map(k_tx_pma)->at(gid), 6u);
    EXPECT_EQ(shared.get_global_id(6, k_tx_pma), gid);
    // Eight channels make 7 the last valid index. An index of 8 or -1, or a type that was not
    // loaded, yields the illegal gid and no error, so a caller has to test the result.
    EXPECT_EQ(shared.get_global_id(8, k_tx_pma), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(shared.get_global_id(-1, k_tx_pma), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(shared.get_global_id(0, block_type(222)), DEV_ILLEGAL_GLOBAL_ID);
    // A loaded type with an empty list has an empty map. For type 222, which get_global_id answers
    // with the illegal gid, this function raises an error.
    EXPECT_TRUE(shared.get_block_gid_map(block_type(72))->empty());
    EXPECT_ASMJW_ERROR(shared.get_block_gid_map(block_type(222)), "cache_iter != this->m_gidmap_block_cache.end()");
}

TEST_F(SharedModel, LoadingRefusesATypeTwiceAGidTwiceAndAMissingList)
{
    SHARED_MODEL& shared = build();
    // What counts is that build has loaded the type before, not whether its list had entries: the
    // list of 72 is empty.
    EXPECT_ASMJW_ERROR(shared.load_gid_map(block_type(72)), "cache_iter == this->m_gidmap_block_cache.end()");
    EXPECT_ASMJW_ERROR(shared.load_gid_map(block_type(79)), "ddata != NULL");

    // A database built by hand replaces the registered one. Its list for type 73 holds the same
    // gid twice; both fall on one key, so the map ends up with one entry against a length of 2.
    ASMDB_DIRT device_tree(ASMDB_DIRT_DEVICE);
    const auto gid = static_cast<int32_t>(column.quads[0].cmu);
    device_tree.add_child(ASMDB_DIRT(ASMDB_DIRT_INDEX_CACHE))
        .add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY, std::vector<int32_t>{gid, gid}), 73);
    ASM_MODEL::register_asmdb_dirt(&device_tree);
    EXPECT_ASMJW_ERROR(shared.load_gid_map(block_type(73)), "gid_map->size() == length");
    // The tree is a local object, so its registration is withdrawn before it goes out of scope.
    // That also sets up the next case, a load without a database.
    ASM_MODEL::register_asmdb_dirt(nullptr);
    EXPECT_ASMJW_ERROR(shared.load_gid_map(block_type(73)), "dirt != NULL");
}

TEST_F(SharedModel, ConversionNeedsTheContainerAndThePairedBlocksLoaded)
{
    // Repeats the first steps of build but loads three types only. The quads are there as
    // containers, while a partner of the loaded PCS types is still absent.
    assembly.start();
    ASM_MODEL::register_base_family(DEV_FAMILY_WJW);
    model.load_gid_map(k_rx_pcs);
    model.load_gid_map(k_quad);
    model.load_gid_map(k_tx_pcs);
    EXPECT_ASMJW_ERROR(model.build_conversion_maps(), "paired_iter != this->m_gidmap_block_cache.end()");
    // A fresh model starts without the maps loaded above, so here it is the container that cannot
    // be found.
    SHARED_MODEL without_quads;
    without_quads.load_gid_map(k_tx_pcs);
    EXPECT_ASMJW_ERROR(without_quads.build_conversion_maps(), "container_iter != this->m_gidmap_block_cache.end()");
}

TEST_F(SharedModel, OnlyTheDirectContainerCounts)
{
    const SHARED_MODEL& shared = build();
    const TEST_QUAD& quad = column.quads[1];
    EXPECT_EQ(shared.get_container_device_gid(quad.channels[0].rx_pcs, DEV_ELEMENT_HSSI_QUAD), quad.quad);
    // A container of another element type is an ordinary outcome and gives the illegal gid.
    EXPECT_EQ(shared.get_container_device_gid(quad.channels[0].rx_pcs, DEV_ELEMENT_HSSI_LC_BLOCK),
              DEV_ILLEGAL_GLOBAL_ID);
    // The CMU PLL lies in the CMU, which lies in the quad.
    EXPECT_EQ(shared.get_container_device_gid(quad.cmu_pll, DEV_ELEMENT_HSSI_QUAD), DEV_ILLEGAL_GLOBAL_ID);
    // A quad lies in no other block, and asking for its container is an error, not an illegal gid
    // in return. A caller has to know that the block is contained.
    EXPECT_ASMJW_ERROR(shared.get_container_device_gid(quad.quad, DEV_ELEMENT_HSSI_QUAD),
                       "place_block->is_contained()");
    EXPECT_ASMJW_ERROR(shared.get_container_device_gid(DEV_ILLEGAL_GLOBAL_ID, DEV_ELEMENT_HSSI_QUAD),
                       "gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST(SharedModelContainers, EveryTransceiverBlockTypeHasAContainer)
{
    struct ROW {
        int type;
        int container;
    };
    // Equal numbers mark a type that is its own container. The table's lowest and highest types,
    // 63 and 290, stand right beside the refused 62 and 291; 226 and 262 show that numbers in
    // between can be refused too.
    for (const ROW row : {ROW{63, 66}, ROW{241, 66}, ROW{72, 72}, ROW{79, 79}, ROW{238, 227}, ROW{228, 228},
                          ROW{243, 231}, ROW{257, 257}, ROW{290, 290}})
        EXPECT_EQ(SHARED::get_container_block_type(block_type(row.type)), block_type(row.container)) << row.type;
    for (const int type : {62, 226, 262, 291})
        EXPECT_ASMJW_ERROR(SHARED::get_container_block_type(block_type(type)), "Unsupported hssi component type");
}

TEST_F(SharedModel, ChannelModeFromWidthAndDoubleDataMode)
{
    const SHARED_MODEL& shared = build();
    struct ROW {
        CDB_ATOM_TYPE type;
        uint32_t width;
        bool double_width;
        ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode;
    };
    // One gid serves transmitter and receiver atoms alike, because the mode follows from the
    // atom's type and parameters and not from its place.
    const DEV_GLOBAL_ID gid = column.quads[0].channels[0].rx_pcs;
    // The flag tells modes apart only where a width has two of them: 20 with the flag is
    // 20_DOUBLE, whereas 8 with the flag is still 8. The PMA row's flag is never set on its atom,
    // and the result is plain 16.
    for (const ROW row : {ROW{CDB_ATOM_HSSI_RX_PCS_ENUM, 20, true, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE},
                          ROW{CDB_ATOM_HSSI_TX_PCS_ENUM, 16, false, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16},
                          ROW{CDB_ATOM_HSSI_TX_PCS_ENUM, 8, true, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8},
                          ROW{CDB_ATOM_HSSI_TX_PMA_ENUM, 16, true, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16}}) {
        CDB_ATOM_NODE* channel = atom(row.type, gid);
        // A transmitter PMA gives its width as the serialization factor, a PCS as the data width,
        // so the width has to be set under the matching parameter.
        channel->set(row.type == CDB_ATOM_HSSI_TX_PMA_ENUM ? CGA_UINT_SERIALIZATION_FACTOR : CGA_UINT_DATA_WIDTH,
                     row.width);
        if (row.type != CDB_ATOM_HSSI_TX_PMA_ENUM)
            channel->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, row.double_width);
        ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode = ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_UNSET;
        shared.get_channel_mode(channel, mode);
        EXPECT_EQ(mode, row.mode) << row.width;
    }
    ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode{};
    // A transmitter PMA is accepted above, but a receiver PMA has no channel mode and is refused.
    EXPECT_ASMJW_ERROR(shared.get_channel_mode(atom(CDB_ATOM_HSSI_RX_PMA_ENUM, gid), mode),
                       "Function requires either a TX/RX PCS or PMA atom");
    CDB_ATOM_NODE* odd = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, gid);
    odd->set(CGA_UINT_DATA_WIDTH, 12u);
    EXPECT_ASMJW_ERROR(shared.get_channel_mode(odd, mode), "Illegal HSSI atom state");
    // With the double flag not set at all, the atom's state is illegal. Once the flag is false,
    // the width of 12 is what has no mode.
    odd->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, false);
    EXPECT_ASMJW_ERROR(shared.get_channel_mode(odd, mode), "unsupported channel mode");
}

// The IQTXRX segment cache.

TEST_F(SharedModel, EachQuadHasBothSegmentsOfItsLinesUnusedAndTheLowerOnesDriven)
{
    SHARED_MODEL& shared = build();
    EXPECT_EQ(shared.get_total_num_iqtxrxclk(), 2u);
    for (const TEST_QUAD& quad : column.quads) {
        EXPECT_EQ(shared.get_container_quad_for_re(quad.iqcmu), quad.quad);
        // The lower segments are those driven by the quad's IQCMU. This direction is stored once
        // per quad, not per line.
        EXPECT_EQ(shared.get_unused_dxn(quad.quad), SHARED::ASMJW_SEGMENT_BUFFER_LOWER_DRIVEN);
        for (unsigned long line = 0; line < 2; ++line)
            for (unsigned long segment = 0; segment < 2; ++segment)
                EXPECT_EQ(shared.get_segment_state(quad.quad, line, segment), SHARED::ASMJW_SEGMENT_STATE_UNUSED);
    }
    // Segments are listed line by line, the lower first.
    const TEST_QUAD& quad = column.quads[1];
    shared.use_segment(quad.quad, quad.segments[3], SHARED::ASMJW_SEGMENT_USED_ALONE);
    EXPECT_EQ(shared.get_segment_state(quad.quad, 1, 1), SHARED::ASMJW_SEGMENT_USED_ALONE);
    EXPECT_EQ(shared.get_segment_state(quad.quad, 1, 0), SHARED::ASMJW_SEGMENT_STATE_UNUSED);
    EXPECT_EQ(shared.get_segment_state(column.quads[0].quad, 1, 1), SHARED::ASMJW_SEGMENT_STATE_UNUSED);

    // The wire exists but belongs to quad 0; a segment can be marked only under the quad that owns
    // it.
    EXPECT_ASMJW_ERROR(shared.use_segment(quad.quad, column.quads[0].segments[0], SHARED::ASMJW_SEGMENT_USED_UPWARD),
                       "Found IQTXRX Segment in an unexpected quad.");
    // Lines and segments both run from 0 to 1, so 2 is the first value refused for either, with a
    // different error for each.
    EXPECT_ASMJW_ERROR(shared.get_segment_state(quad.quad, 0, 2), "Unknown HALVERNIV IQTXRX segament.");
    // A line beyond the quad's lines would read past the states.
    EXPECT_ASMJW_ERROR(shared.get_segment_state(quad.quad, 2, 0), "line < m_total_num_iqtxrxclk");
    // The cache is keyed by quads, so the gid of a CMU is not found although it is valid on the
    // device. The illegal gid has a check of its own.
    EXPECT_ASMJW_ERROR(shared.get_segment_state(quad.cmu, 0, 0), "quad != iqtxrx_cache.end()");
    EXPECT_ASMJW_ERROR(shared.get_segment_state(DEV_ILLEGAL_GLOBAL_ID, 0, 0), "gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_ASMJW_ERROR(shared.get_unused_dxn(DEV_ILLEGAL_GLOBAL_ID), "quad_gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST_F(SharedModel, AnEmptyCacheAnswersNothing)
{
    // The model was not built, so the cache as a whole is empty. That is reported separately from
    // a quad that is absent from a filled cache.
    const SHARED_MODEL shared;
    EXPECT_ASMJW_ERROR(shared.get_unused_dxn(column.quads[0].quad), "!iqtxrx_cache.empty()");
}

TEST_F(SharedModel, TwoSegmentsOnOneRowPutTheLaterOneFirstAndAThirdIsRefused)
{
    SHARED_MODEL& shared = build();
    // Recorded under a gid that is no quad of the cache yet.
    const uint32_t quad = column.quads[0].cmu;
    std::vector<uint32_t> wires;
    // The wires share x, y and index, so they count as segments of one line and their position
    // gives no order between them.
    for (int i = 0; i < 3; ++i)
        wires.push_back(assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 7, .y = 3, .index = 0}));
    const DEV_DIE_INFO* die = &assembly.device.die();
    shared.insert_into_segment_cache(quad, wires[0], die->get_location(wires[0]), die);
    shared.insert_into_segment_cache(quad, wires[1], die->get_location(wires[1]), die);
    shared.use_segment(quad, wires[1], SHARED::ASMJW_SEGMENT_USED_UPWARD);
    // The wire inserted second is found at segment 0, so the first one has moved to segment 1.
    // Both places are then taken, and the third wire fails because segment 1 is occupied.
    EXPECT_EQ(shared.get_segment_state(quad, 0, 0), SHARED::ASMJW_SEGMENT_USED_UPWARD);
    EXPECT_ASMJW_ERROR(shared.insert_into_segment_cache(quad, wires[2], die->get_location(wires[2]), die),
                       "quad->second.segment1_gid[iqtxrx_index] == DEV_ILLEGAL_GLOBAL_ID");
    // An IQCMU of the quad that drives the upper segments disagrees with the one that drives the lower ones.
    const TEST_QUAD& upper = column.quads[1];
    EXPECT_ASMJW_ERROR(shared.update_cntrl_segment_in_segment_cache(upper.quad, {upper.segments[1], upper.segments[3]}),
                       "(quad->second.unused_dxn == ASMJW_SEGMENT_BUFFER_INVALID) || (quad->second.unused_dxn == dxn)");
    EXPECT_ASMJW_ERROR(shared.update_cntrl_segment_in_segment_cache(upper.quad, {upper.segments[1], upper.segments[2]}),
                       "temp_segment_index == 1");
}

TEST_F(SharedModel, ALineBeyondTheFamilysCountIsIgnored)
{
    assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 2, .y = 3, .index = 2});
    EXPECT_EQ(build().get_total_num_iqtxrxclk(), 2u);
}

class QuillonSharedModel : public SharedModel {
protected:
    // The family goes to the base fixture, which creates the assembly with it; build later
    // registers the device's family, so the number of lines follows from this one argument.
    QuillonSharedModel() : SharedModel(DEV_FAMILY_QUILLON) {}
};

TEST_F(QuillonSharedModel, QuadsHaveFourLines)
{
    const SHARED_MODEL& shared = build();
    EXPECT_EQ(shared.get_total_num_iqtxrxclk(), 4u);
    EXPECT_EQ(shared.get_segment_state(column.quads[0].quad, 3, 1), SHARED::ASMJW_SEGMENT_STATE_UNUSED);
}

class OtherFamilySharedModel : public SharedModel {
protected:
    OtherFamilySharedModel() : SharedModel(DEV_FAMILY_LOWBECK) {}
};

TEST_F(OtherFamilySharedModel, HasNoSegmentCache)
{
    // The expectation wraps the whole of build, since the family is refused while the model is
    // being constructed and no model results that could be queried.
    EXPECT_ASMJW_ERROR(build(), "unknown family for ASMJW_MODEL_BASE_SHARED");
}

// Port translations.

TEST_F(SharedModel, TransmitterPortsByChannelMode)
{
    using TRANSLATE = void (SHARED_MODEL::*)(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE, long, long&) const;
    // The three functions are members of the base, and their pointers convert to the SHARED_MODEL
    // type of the alias. With equal signatures they can share one table.
    const TRANSLATE control = &SHARED_MODEL::translate_TXD_control_2_logical_port_index;
    const TRANSLATE data = &SHARED_MODEL::translate_TXD_datain_2_logical_port_index;
    const TRANSLATE pma = &SHARED_MODEL::translate_tx_pma_datain_logical_port_index;
    struct ROW {
        TRANSLATE translate;
        int mode;
        long physical;
        long logical;
    };
    // Data indexes come in groups of ten. In mode 7, 37 is bit 7 of group 3; with eight bits used
    // per group it becomes 3 * 8 + 7 = 31. In mode 1, 18 is bit 8 of its group, which is not used,
    // hence -1. Mode 4 skips group 1: 15 gives -1, and 25, bit 5 of group 2, becomes 8 + 5 = 13.
    // Control mode 4 skips in the same way, so 2 becomes 1. Mode 5 leaves the index as it is.
    for (const ROW row :
         {ROW{control, 1, 3, 3}, ROW{control, 4, 2, 1}, ROW{control, 4, 0, 0}, ROW{control, 4, 1, -1},
          ROW{control, 2, 0, -1}, ROW{control, 8, 3, -1}, ROW{data, 1, 12, 10}, ROW{data, 1, 18, -1},
          ROW{data, 7, 37, 31}, ROW{data, 4, 25, 13}, ROW{data, 4, 15, -1}, ROW{data, 6, 25, 15}, ROW{data, 6, 19, -1},
          ROW{data, 5, 39, 39}, ROW{data, 1, -1, -1}, ROW{pma, 3, 15, 13}, ROW{pma, 3, 9, -1}, ROW{pma, 5, 19, 19}}) {
        // The value 99 occurs nowhere in the expected column, so a translation that did not write
        // its result would be noticed.
        long logical = 99;
        (model.*row.translate)(static_cast<ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE>(row.mode), row.physical, logical);
        EXPECT_EQ(logical, row.logical) << row.mode << " " << row.physical;
    }
    long logical = 0;
    // An unused index within the bus gives -1, as in the table. An index past its end, 4 for
    // control and 20 for PMA data, or a mode the translation does not know is an error.
    EXPECT_ASMJW_ERROR(
        model.translate_TXD_control_2_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8, 4, logical),
        "asmdb_index_port < 4");
    EXPECT_ASMJW_ERROR(
        model.translate_TXD_datain_2_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_UNSET, 0, logical),
        "unsupported channel mode");
    EXPECT_ASMJW_ERROR(
        model.translate_tx_pma_datain_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE, 0, logical),
        "unsupported channel mode");
    EXPECT_ASMJW_ERROR(
        model.translate_tx_pma_datain_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8, 20, logical),
        "asmdb_index_port < 20");
}

TEST_F(SharedModel, OutputMuxesStandForTheirBlocksOutputs)
{
    const SHARED_MODEL& shared = build();
    struct ROW {
        int block;
        int type;
        int port;
        long literal;
    };
    // The call passes 3 as its fourth argument for all rows, but only type 1849 hands it on as the
    // literal; the others answer with literal 0.
    for (const ROW row : {ROW{220, 1849, 677, 3}, ROW{220, 1851, 208, 0}, ROW{221, 1843, 437, 0},
                          ROW{241, 1852, 385, 0}, ROW{234, 1847, 672, 0}}) {
        // Both results start with values that no row expects, so the comparison proves that they
        // were written.
        DB_OUTPUT_PORT_TYPE port = out(9983);
        long literal = -1;
        shared.find_output_port_type(nullptr, block_type(row.block), group_type(row.type), 3, 0, port, literal);
        EXPECT_EQ(port, out(row.port)) << row.block << " " << row.type;
        EXPECT_EQ(literal, row.literal) << row.block << " " << row.type;
    }
    DB_OUTPUT_PORT_TYPE port = out(9983);
    long literal = -1;
    // With -1 as the fifth argument, or for a receiver PCS block, the call returns quietly and
    // leaves port and literal untouched. A caller has to preset both to recognise this.
    shared.find_output_port_type(nullptr, block_type(220), group_type(1849), 3, -1, port, literal);
    shared.find_output_port_type(nullptr, k_rx_pcs, group_type(1849), 3, 0, port, literal);
    EXPECT_EQ(port, out(9983));
    EXPECT_EQ(literal, -1);
    // Block 240 does have output muxes, but not of type 1846. That is an error, in contrast to the
    // quiet return for a block without any.
    EXPECT_ASMJW_ERROR(shared.find_output_port_type(nullptr, block_type(240), group_type(1846), 0, 0, port, literal),
                       "unknown arch_type for JW_CMU_CLK_DIV OUTPUT_MUX archgroup");
}

// A CMU atom for each quad, recorded as a family's atom visit records it, and a PLL in channel 1 of the lower quad.
class SharedModelWithCmus : public SharedModel {
protected:
    CDB_ATOM_NODE* cmu_of(int quad)
    {
        CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[quad].cmu, quad, k_cmu);
        // The cache is keyed by the container's type and then by its index, the pair that
        // get_corresponding_cmu_atom reaches by converting an atom's own index to its quad.
        model.m_cmu_atom_cache[k_quad][quad] = cmu;
        return cmu;
    }
    // The CMU maps the PLL's input clocks; entry `pld_entry` of channel 1 is the PLD clock, or none when -1.
    CDB_ATOM_NODE* pll(int pld_entry)
    {
        CDB_ATOM_NODE* added = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].channels[1].pll, 1, k_channel_pll);
        added->set(CGA_UINT_CHANNEL_NUM, 1u);
        // Twenty entries are ten for each of two channels, so those of channel 1 start at 10 and a
        // pld_entry of 3 sets entry 13. The value 9 marks the PLD clock, and the translation
        // returns the place within the ten, here 3.
        std::vector<int> inclocks(20, 0);
        if (pld_entry >= 0)
            inclocks[10 + pld_entry] = 9;
        lower_cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), inclocks);
        return added;
    }
    void feed_back(CDB_ATOM_NODE* pll_atom, int re_type)
    {
        CDB_ATOM_ITERM* input =
            assembly.design.connect(assembly.design.out(assembly.design.lut("fb")), pll_atom, in(911));
        // The input gets a route of a single element. Its type decides whether the feedback counts
        // as coming from the core: 217 and 220 do, 548 does not.
        assembly.design.route(
            input, {{static_cast<CDB_RE_TYPE>(re_type),
                     assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 5, .y = 5, .index = 7})}});
    }
    // Member initialisers of the derived fixture run once the base members exist, which cmu_of
    // relies on, and before SetUp. The CMUs are therefore cached before a test calls build.
    CDB_ATOM_NODE* lower_cmu = cmu_of(0);
    CDB_ATOM_NODE* upper_cmu = cmu_of(1);
};

TEST_F(SharedModelWithCmus, APllClockComesFromTheCmusPldEntryOrTheFeedbackInput)
{
    CDB_ATOM_NODE* from_pld = pll(3);
    const SHARED_MODEL& shared = build();
    DB_INPUT_PORT_TYPE port{};
    long literal = 0;
    shared.translate_clk_logical_2_physical_port_index(from_pld, port, literal);
    EXPECT_EQ(port, in(7));
    EXPECT_EQ(literal, 3);
    // The PLL has index 1 in its list, which lies in quad 0, so the lower CMU is the one whose
    // vector was read.
    EXPECT_EQ(shared.get_corresponding_cmu_atom(from_pld), lower_cmu);
}

TEST_F(SharedModelWithCmus, AFeedbackClockFromTheCoreIsThePfdInput)
{
    CDB_ATOM_NODE* fed_back = pll(-1);
    feed_back(fed_back, 217);
    const SHARED_MODEL& shared = build();
    DB_INPUT_PORT_TYPE port{};
    long literal = 0;
    shared.translate_clk_logical_2_physical_port_index(fed_back, port, literal);
    // A feedback clock changes the port as well: 911 with literal 0, not port 7 with a place in
    // the CMU's vector.
    EXPECT_EQ(port, in(911));
    EXPECT_EQ(literal, 0);
}

TEST_F(SharedModelWithCmus, AFeedbackClockFromElsewhereIsNoInput)
{
    CDB_ATOM_NODE* fed_back = pll(2);
    feed_back(fed_back, 548);
    const SHARED_MODEL& shared = build();
    DB_INPUT_PORT_TYPE port{};
    long literal = 0;
    shared.translate_clk_logical_2_physical_port_index(fed_back, port, literal);
    EXPECT_EQ(port, in(7));
    // Entry 2 is marked as the PLD clock, yet the literal is not 2: a connected feedback input
    // that does not come from the core overrides it with -1. The port still reads 7, so a caller
    // has to check the literal.
    EXPECT_EQ(literal, -1);
}

TEST_F(SharedModelWithCmus, APldClockAndAFeedbackClockTogetherAreRefused)
{
    CDB_ATOM_NODE* both = pll(4);
    feed_back(both, 220);
    const SHARED_MODEL& shared = build();
    DB_INPUT_PORT_TYPE port{};
    long literal = 0;
    // Entry 4 names a PLD clock while the feedback comes from the core. The two answers exclude
    // each other, so neither is preferred.
    EXPECT_ASMJW_ERROR(shared.translate_clk_logical_2_physical_port_index(both, port, literal),
                       "!(cmu_pld_clk && pfd_fb_clock)");
    // The new vector has no marked entry, which removes the conflict; what is left to refuse is
    // its size, 15 where 20 are expected.
    lower_cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), std::vector<int>(15, 0));
    EXPECT_ASMJW_ERROR(shared.translate_clk_logical_2_physical_port_index(both, port, literal),
                       "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
}

TEST_F(SharedModelWithCmus, ACmuOutputLiteralIsFoundByTheChannelItReaches)
{
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* regular = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, quad.channels[1].rx_pcs);
    CDB_ATOM_NODE* central = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, quad.channels[2].rx_pcs);
    // This flag on the device block, not the channel's number, makes channel 2 a CMU channel, so
    // it is found through input port 732 and output 225.
    assembly.device.data(quad.channels[2].rx_pcs).set_bool_data(DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, true);
    assembly.design.connect(assembly.design.out(lower_cmu, out(226), 2), regular, in(1));
    assembly.design.connect(assembly.design.out(lower_cmu, out(225), 1), central, in(1));
    // Port 460 reaches channel 1 through output 229 when 228 does not.
    assembly.design.connect(assembly.design.out(lower_cmu, out(229), 3), regular, in(2));
    const SHARED_MODEL& shared = build();
    struct ROW {
        int port;
        long physical;
        long logical;
    };
    // The lookup searches the CMU's outputs for one that reaches the physical channel and returns
    // that output's literal. Port 249 with 1 finds the receiver of channel 1 on output 226,
    // literal 2. Where 99 is expected, no output fits and the caller's value stays as it was.
    for (const ROW row : {ROW{249, 1, 2}, ROW{249, 5, 99}, ROW{732, 2, 1}, ROW{249, 6, 99}, ROW{460, 1, 3},
                          ROW{251, 1, 3}, ROW{456, 1, 99}}) {
        long logical = 99;
        shared.translate_phy_2_logical_port_index(lower_cmu, in(row.port), row.physical, 4, logical);
        EXPECT_EQ(logical, row.logical) << row.port << " " << row.physical;
    }
    long logical = 0;
    // Port 456 above is known and merely finds nothing, whereas port 7 has no translation at all
    // and is an error.
    EXPECT_ASMJW_ERROR(shared.translate_phy_2_logical_port_index(lower_cmu, in(7), 0, 4, logical),
                       "unknown input_port_type for phy 2 logical port index translation");
}

TEST_F(SharedModelWithCmus, TheCmuOfAnAtomIsThatOfItsQuad)
{
    // Index 7 is the last of the eight channels, channel 3 of quad 1, and so leads to the upper
    // CMU.
    CDB_ATOM_NODE* receiver = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[1].channels[3].rx_pcs, 7, k_rx_pcs);
    CDB_ATOM_NODE* hard_ip = atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, column.quads[1].cmu, 0, block_type(228));
    CDB_ATOM_NODE* unplaced = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[1].channels[2].rx_pcs);
    // Differs from the atom before it only in its block index. No index at all gives nullptr, but
    // 8, one past the list, is an error because it cannot be converted to a quad.
    CDB_ATOM_NODE* beyond = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[1].channels[2].rx_pcs, 8, k_rx_pcs);
    // The fixture caches CMUs under k_quad only, while block 72 is its own container, so the
    // search by container type finds nothing and fails.
    CDB_ATOM_NODE* uncached = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[1].channels[2].rx_pcs, 0, block_type(72));
    const SHARED_MODEL& shared = build();
    EXPECT_EQ(shared.get_corresponding_cmu_atom(receiver), upper_cmu);
    EXPECT_EQ(shared.get_corresponding_cmu_atom(hard_ip), nullptr);
    EXPECT_EQ(shared.get_corresponding_cmu_atom(unplaced), nullptr);
    EXPECT_ASMJW_ERROR(shared.get_corresponding_cmu_atom(beyond), "container_index != -1");
    EXPECT_ASMJW_ERROR(shared.get_corresponding_cmu_atom(uncached), "it1 != m_cmu_atom_cache.end()");
}

// A transmitter PMA and the clock dividers of its channel in its quad and in the quad above.
TEST_F(SharedModel, APmaAndItsClockDividerFindEachOtherInTheirQuadOnly)
{
    const TEST_QUAD& lower = column.quads[0];
    CDB_ATOM_NODE* pma = atom(CDB_ATOM_HSSI_TX_PMA_ENUM, lower.channels[2].tx_pma);
    CDB_ATOM_NODE* own = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, lower.channels[2].divider);
    CDB_ATOM_NODE* above = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[1].channels[2].divider);
    CDB_ATOM_NODE* lone = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, lower.channels[3].divider);
    CDB_ATOM_NODE* other_pma = atom(CDB_ATOM_HSSI_TX_PMA_ENUM, column.quads[1].channels[1].tx_pma);
    // The PMA reads two dividers, this one from the quad above and its own on port 690. Being
    // connected is not enough; the lookup has to pick the one in the PMA's quad.
    assembly.design.connect(assembly.design.out(above, out(667)), pma, in(689));
    assembly.design.connect(assembly.design.out(own, out(393)), pma, in(690), 1);
    // Both ends lie in quad 1, yet neither finds the other: the divider belongs to channel 2 and
    // drives from output 394, the PMA belongs to channel 1.
    assembly.design.connect(assembly.design.out(above, out(394)), other_pma, in(681));
    const SHARED_MODEL& shared = build();
    EXPECT_EQ(shared.get_clkdiv_atom_from_tx_pma(pma), own);
    EXPECT_EQ(shared.get_tx_pma_atom_from_clkdiv(own), pma);
    EXPECT_EQ(shared.get_tx_pma_atom_from_clkdiv(above), nullptr);
    // Nothing is connected to this divider yet, and that gives nullptr, not an error.
    EXPECT_EQ(shared.get_tx_pma_atom_from_clkdiv(lone), nullptr);
    EXPECT_EQ(shared.get_clkdiv_atom_from_tx_pma(other_pma), nullptr);
    EXPECT_ASMJW_ERROR(shared.get_clkdiv_atom_from_tx_pma(own), "tx_pma_atom->is_hssi_tx_pma()");
    EXPECT_ASMJW_ERROR(shared.get_tx_pma_atom_from_clkdiv(pma), "clkdiv_atom->is_hssi_clock_divider()");
    // A transmitter PMA fed by anything else than a clock divider.
    assembly.design.connect(assembly.design.out(lone, out(22)), other_pma, in(682));
    EXPECT_EQ(shared.get_clkdiv_atom_from_tx_pma(other_pma), nullptr);
    // A divider that does not match is passed over, as lone was just before. A source that is no
    // divider at all is an error.
    assembly.design.connect(assembly.design.out(assembly.design.lut("lut")), other_pma, in(683));
    EXPECT_ASMJW_ERROR(shared.get_clkdiv_atom_from_tx_pma(other_pma), "src_atom->is_hssi_clock_divider()");
}

} // namespace
