/*
 * Checks the CLXIV model against a small hand-built device: index conversion between block types,
 * the tap that serves each IQ core mux, the physical description of an element, CMU and
 * feedback-mux bookkeeping, and the port tables. The fixture's constructor lays out the blocks,
 * SetUp() adds the PCS octals, and each test calls build() to create the model from them. Atoms
 * are placed before build(), and lookups through the model come after it. The port map tests at
 * the end walk static record lists, and those that match records against an atom use the same
 * fixture.
 */
#include "jw_test_model.h"

#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

using MODEL = ASMJW_CLXIV_MODEL;
using INFO = ASMJW_ATOM_INFO;

constexpr DEV_ELEMENT_ENUM element(int kind)
{
    return static_cast<DEV_ELEMENT_ENUM>(kind);
}

// Two quads of a CLXIV strip in the left column, a PCS octal, and the IQ core muxes and taps of both halves: corner
// muxes and taps on the lowest and highest rows, center muxes and taps in between.
class ClxivModel : public testing::Test {
protected:
    ClxivModel()
    {
        for (const int kind : {704, 792, 796})
            assembly.device.element(element(kind));
        // The order of insertion fixes each gid's index within its block type. Channels go in quad
        // by quad, four to a quad, so channel 1 of quad 1 has index 5 among the receiver PCS
        // blocks.
        std::map<BLOCK, std::vector<uint32_t>> lists;
        for (const TEST_QUAD& quad : column.quads) {
            lists[block_type(66)].push_back(quad.quad);
            lists[block_type(69)].push_back(quad.cmu);
            for (const TEST_QUAD_CHANNEL& channel : quad.channels) {
                lists[block_type(218)].push_back(channel.rx_pcs);
                lists[block_type(219)].push_back(channel.tx_pcs);
                lists[block_type(220)].push_back(channel.rx_pma);
                lists[block_type(221)].push_back(channel.tx_pma);
                lists[block_type(230)].push_back(channel.pll);
                lists[block_type(239)].push_back(channel.divider);
            }
        }
        octal = block_at(DEV_ELEMENT_HSSI_PCS_CHANNEL, 5, 2);
        // For each side the muxes go in as lowest row, highest row, middle row, so muxes[2] and
        // muxes[5] are the center ones. The corner taps have a list of their own: muxes[4] at (11,
        // 11) pairs with corner_taps[3]. The tests rely on these positions.
        for (const int x : {1, 11}) {
            for (const int y : {0, 11})
                muxes.push_back(block_at(DEV_ELEMENT_IQ_CORE_MUX, x, y));
            muxes.push_back(block_at(DEV_ELEMENT_IQ_CORE_MUX, x, 6));
            corner_taps.push_back(block_at(DEV_ELEMENT_CORNER_IQ_TAP, x, 0));
            corner_taps.push_back(block_at(DEV_ELEMENT_CORNER_IQ_TAP, x, 11));
            center_taps.push_back(block_at(DEV_ELEMENT_CENTER_IQ_TAP, x, 6));
        }
        lists[block_type(259)] = center_taps;
        lists[block_type(260)] = corner_taps;
        // Indexing the map creates an empty list for each of these types, so that the loop below
        // also adds them as blocks without any elements.
        for (const int type : {72, 73, 222, 223, 228, 231, 232, 233, 234, 240, 241, 243, 254, 257, 258, 261})
            lists[block_type(type)];
        for (const auto& [type, gids] : lists)
            assembly.add_block(type, gids);
    }
    // The octals are added here and not in the constructor because a derived fixture sets m_octals
    // in its own constructor, which runs after this class's. The first octal lies at row 2, a
    // second one at row 3 + 1 = 4.
    void SetUp() override
    {
        std::vector<uint32_t> octals = {octal};
        while (octals.size() < m_octals)
            octals.push_back(block_at(DEV_ELEMENT_HSSI_PCS_CHANNEL, 5, 3 + static_cast<int>(octals.size())));
        assembly.add_block(BLOCK_HSSI_PCS_OCTAL, octals);
    }
    // The model registers itself when it is constructed, so the global pointer is cleared while
    // the fixture still owns the model.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    DEV_GLOBAL_ID block_at(DEV_ELEMENT_ENUM kind, int x, int y) const
    {
        return assembly.device.add_block(
            {.element = kind, .x = x, .y = y, .sub_location = k_free_sub_location, .z = 0});
    }
    // The assembly is started and the family registered before the model is constructed. The
    // reference stays valid until the next build() or the end of the test, since the fixture keeps
    // ownership; before the first call model is null and info_of() cannot be used.
    MODEL& build()
    {
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_CLXIV);
        model = std::make_unique<MODEL>();
        return *model;
    }
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }
    INFO info_of(uint32_t gid) const
    {
        INFO info;
        model->get_physical_hssi_information(gid, info);
        return info;
    }

    static constexpr int k_free_sub_location = 30;
    TEST_ASSEMBLY assembly{DEV_FAMILY_CLXIV, {.nx = 13, .ny = 12, .third_coordinate = DEV_LOCATION_Z}};
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    DEV_GLOBAL_ID octal = DEV_ILLEGAL_GLOBAL_ID;
    std::vector<DEV_GLOBAL_ID> muxes, corner_taps, center_taps;
    std::unique_ptr<MODEL> model;
    ASMDB_SETTING_STREAMS streams;

    size_t m_octals = 1;

private:
    int m_atoms = 0;
};

TEST_F(ClxivModel, TheEightLogicalPcsOfAnOctalConvertToIt)
{
    const MODEL& built = build();
    EXPECT_EQ(ASM_MODEL::s_jw_model, &built);
    for (long index = 0; index < 8; ++index) {
        EXPECT_EQ(built.convert_index(index, block_type(218), BLOCK_HSSI_PCS_OCTAL), 0) << index;
        EXPECT_EQ(built.convert_index(index, block_type(219), BLOCK_HSSI_PCS_OCTAL), 0) << index;
    }
    // No orphans on this die.
    EXPECT_EQ(built.convert_index(0, block_type(218), BLOCK_HSSI_PCS_ORPHAN), -1);
    EXPECT_EQ(built.get_total_num_iqtxrxclk(), 2u);
}

TEST_F(ClxivModel, EachIqCoreMuxIsServedByATapOfItsRowAndSide)
{
    const MODEL& built = build();
    struct ROW {
        DEV_GLOBAL_ID mux;
        DEV_GLOBAL_ID tap;
        BLOCK block;
        long index;
    };
    // A mux finds the tap with its own x and y, and the index returned is the tap's place in the
    // list of its block type. So the mux at (11, 11) gives index 3 among the corner taps, and the
    // one at (11, 6) gives index 1 among the center taps.
    for (const ROW row :
         {ROW{muxes[0], corner_taps[0], block_type(260), 0}, ROW{muxes[1], corner_taps[1], block_type(260), 1},
          ROW{muxes[2], center_taps[0], block_type(259), 0}, ROW{muxes[4], corner_taps[3], block_type(260), 3},
          ROW{muxes[5], center_taps[1], block_type(259), 1}}) {
        uint32_t gid = DEV_ILLEGAL_GLOBAL_ID;
        long index = -1;
        BLOCK type = BLOCK_NO_TYPE;
        built.convert_iqtap_re_to_phys_iqtap(row.mux, &gid, &index, &type);
        EXPECT_EQ(std::tuple(gid, index, type), std::tuple(row.tap, row.index, row.block)) << row.mux;
    }
    // The output gid has to come in as the illegal id; one that is already set is refused even
    // though the mux is a known one. It is reset below so that the second error comes from the
    // octal, which is not in the tap map.
    uint32_t gid = corner_taps[0];
    long index = -1;
    BLOCK type = BLOCK_NO_TYPE;
    EXPECT_ASMJW_ERROR(built.convert_iqtap_re_to_phys_iqtap(muxes[0], &gid, &index, &type),
                       "(*dest_gid) == DEV_ILLEGAL_GLOBAL_ID");
    gid = DEV_ILLEGAL_GLOBAL_ID;
    EXPECT_ASMJW_ERROR(built.convert_iqtap_re_to_phys_iqtap(octal, &gid, &index, &type),
                       "tap_iter != this->m_iqtap_map.end()");
}

TEST_F(ClxivModel, ThePhysicalDescriptionOfAnElement)
{
    // The lower quad of the pair has pairing data 16 and 20, the upper one 16 and 17.
    const TEST_QUAD& lower = column.quads[0];
    const DEV_GLOBAL_ID central_pma = lower.channels[3].rx_pma;
    assembly.device.data(central_pma).set_bool_data(DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, true);
    assembly.device.data(central_pma).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_CENTRAL);
    build();
    INFO info = info_of(lower.channels[2].rx_pcs);
    EXPECT_EQ(std::tuple(info.element, info.quad_type, info.quad, info.channel, info.cmu_channel),
              std::tuple(int32_t{DEV_ELEMENT_HSSI_RX_PCS}, int32_t{INFO::ASMJW_UQ}, 0, 2, -1));
    EXPECT_FALSE(info.is_right_half);
    // A PMA marked as a CMU channel reports its number in cmu_channel and leaves channel at -1; an
    // ordinary channel does the reverse. Here channel 3 gives -1 and 3, while channel 2 above gave
    // 2 and -1.
    info = info_of(central_pma);
    EXPECT_EQ(std::tuple(info.phys_impl, info.channel, info.cmu_channel),
              std::tuple(int32_t{DEV_PHYS_IMPL_CENTRAL}, -1, 3));
    info = info_of(column.quads[1].channels[0].pll);
    EXPECT_EQ(std::tuple(info.quad_type, info.quad, info.channel),
              std::tuple(int32_t{INFO::ASMJW_UNPAIRED_QUAD}, 1, 0));
    info = info_of(column.calibration_block);
    EXPECT_EQ(std::tuple(info.quad_type, info.quad), std::tuple(int32_t{INFO::ASMJW_NOT_IN_QUAD}, 0));
    // A channel PMA of the central implementation outside a CMU channel is refused.
    assembly.device.data(lower.channels[0].tx_pma).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_CENTRAL);
    EXPECT_ASMJW_ERROR(info_of(lower.channels[0].tx_pma),
                       "(phys_impl == DEV_PHYS_IMPL_HSSI_CDR) || (phys_impl == DEV_PHYS_IMPL_REGULAR) || "
                       "(phys_impl == DEV_PHYS_IMPL_CHANNEL_REGULAR)");
    EXPECT_ASMJW_ERROR(info_of(octal), "Unhandled atom");
}

TEST_F(ClxivModel, AQuadIsItsOwnQuad)
{
    build();
    // The quad's place has no container.
    const INFO info = info_of(column.quads[0].quad);
    EXPECT_EQ(std::tuple(info.element, info.quad_type, info.quad, info.channel, info.cmu_channel),
              std::tuple(int32_t{DEV_ELEMENT_HSSI_QUAD}, int32_t{INFO::ASMJW_UQ}, 0, -1, -1));
}

TEST_F(ClxivModel, ConversionsIntoThePhysicalBlocks)
{
    const MODEL& built = build();
    // Converting to the same block type returns the index unchanged, even though type 228 has an
    // empty list here. From a receiver PCS to a quad, index 5 becomes 5 / 4 = 1.
    EXPECT_EQ(built.convert_index(3, block_type(228), block_type(228), INFO::ASMJW_NOT_IN_QUAD), 3);
    EXPECT_EQ(built.convert_index(5, block_type(218), block_type(66), INFO::ASMJW_NOT_IN_QUAD), 1);
    // The test's database has no named tables: every index converts to -1.
    EXPECT_EQ(built.convert_index(5, block_type(218), block_type(257), INFO::ASMJW_NOT_IN_QUAD), -1);
    EXPECT_ASMJW_ERROR(built.convert_index(0, block_type(228), block_type(257), INFO::ASMJW_NOT_IN_QUAD),
                       "(quad_type == ASMJW_ATOM_INFO::ASMJW_UQ) || (quad_type == ASMJW_ATOM_INFO::ASMJW_DQ)");
    EXPECT_ASMJW_ERROR(built.convert_index(0, block_type(72), block_type(231), INFO::ASMJW_NOT_IN_QUAD),
                       "Unsupported block type: Cannot convert the specified block type.");
    // The check on -1 also holds when source and target type are equal, so the result -1 of a
    // failed conversion cannot be passed on as an index.
    EXPECT_ASMJW_ERROR(built.convert_index(-1, block_type(72), block_type(72), INFO::ASMJW_NOT_IN_QUAD),
                       "source_index != -1");
}

TEST_F(ClxivModel, CmusAndFeedbackMuxes)
{
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[1].cmu);
    CDB_ATOM_NODE* second = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[1].cmu);
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[1].channels[1].rx_pcs);
    MODEL& built = build();
    built.process_atom(cmu, streams);
    built.process_atom(second, streams);
    // Both CMU atoms lie in the same place; the one processed first is kept and the second does
    // not replace it. The receiver finds it through its quad without having been processed itself.
    EXPECT_EQ(built.get_corresponding_cmu_atom(rx), cmu);
    EXPECT_EQ(built.get_used_fb_mux_at(0), -1);
    built.add_fb_mux_to_used(4);
    built.add_fb_mux_to_used(4);
    // The list of used muxes keeps duplicates: adding 4 twice gives two entries, and a position
    // beyond the entries reads as -1.
    EXPECT_EQ(built.get_num_used_fb_mux(), 2u);
    EXPECT_EQ(built.get_used_fb_mux_at(1), 4);
}

TEST_F(ClxivModel, InputPortsOfItsTable)
{
    CDB_ATOM_NODE* rx_pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma);
    rx_pma->set(static_cast<CGA_BOOL_DATA_ENUM>(371), false);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    const MODEL& built = build();
    const auto port = [&](CDB_ATOM_NODE* of, int block, int type, long arch_index) {
        // A fresh answer is used for each call, so outputs that the model leaves alone keep their
        // defaults. That is how the cases expecting PORT_ANSWER{} show that a block or group has
        // no port in the table.
        PORT_ANSWER answer;
        built.find_input_port_type(of, block_type(block), group_type(type), arch_index, 0, answer.port, answer.literal,
                                   answer.global, answer.set_when_unconnected, answer.unconnected_value);
        return answer;
    };
    EXPECT_EQ(port(rx_pma, 220, 1299, 0), (PORT_ANSWER{in(9224), 0}));
    EXPECT_EQ(port(rx_pma, 220, 1300, 0), (PORT_ANSWER{in(488), 0}));
    // The literal does not always follow the architecture index: index 1 gives -1 here, while 77
    // in the next case comes back as 77.
    EXPECT_EQ(port(cmu, 69, 1348, 1), (PORT_ANSWER{in(732), -1}));
    EXPECT_EQ(port(rx_pma, 229, 1360, 77), (PORT_ANSWER{in(377), 77, true}));
    EXPECT_EQ(port(rx_pma, 72, 1826, 0), (PORT_ANSWER{in(502), 0, false, true, true}));
    EXPECT_EQ(port(rx_pma, 239, 1840, 0), (PORT_ANSWER{in(668), 0}));
    EXPECT_EQ(port(rx_pma, 66, 1, 0), PORT_ANSWER{});
    // Within block type 221 an unknown group is an error, whereas block types 66 and 224 just
    // leave the answer empty.
    EXPECT_ASMJW_ERROR(port(rx_pma, 221, 1692, 0), "unknown arch_type for BLOCK_JW_TX_PMA INPUT_MUX archgroup");
    EXPECT_EQ(port(rx_pma, 224, 1299, 0), PORT_ANSWER{});
}

// Eight logical PCS blocks of each direction cannot fill two octals; the map would read past their list.
class ClxivModelWithTwoOctals : public ClxivModel {
protected:
    ClxivModelWithTwoOctals() { m_octals = 2; }
};

TEST_F(ClxivModelWithTwoOctals, RefusesTooFewLogicalPcsBlocks)
{
    EXPECT_ASMJW_ERROR(build(), "logical.size() >= std::max(octal_reach, orphan_reach)");
}

// The port maps of the strip.

TEST(ClxivPortMaps, TheListsEndInTheirTerminators)
{
    int inputs = 0;
    for (MODEL::input_iterator it = MODEL::input_begin(); it != MODEL::input_end(); ++it)
        ++inputs;
    EXPECT_EQ(inputs, 359);
    EXPECT_EQ(MODEL::input_port_size, 360);
    int outputs = 0;
    for (MODEL::output_iterator it = MODEL::output_begin(); it != MODEL::output_end(); it++)
        ++outputs;
    EXPECT_EQ(outputs, 341);
    // Stepping past the end stays at the end, and the terminator there is a real record whose
    // fields can be read. record_of() and its callers lean on this when nothing is found.
    MODEL::input_iterator end = MODEL::input_end();
    ++end;
    EXPECT_EQ(end, MODEL::input_end());
    EXPECT_EQ(end->physical_port, 670);
    EXPECT_EQ(MODEL::output_end()->port_type, out(9983));
    // Two records of one physical port are different positions: unequal, whatever their port.
    MODEL::input_iterator first = MODEL::input_begin();
    while (first->physical_port != 154)
        ++first;
    MODEL::input_iterator second = first;
    ++second;
    EXPECT_EQ(second->physical_port, 154);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first != second);
    EXPECT_FALSE(MODEL::input_iterator() != MODEL::input_iterator());
}

TEST_F(ClxivModel, AnAtomsLogicalPortFindsItsPhysicalPort)
{
    CDB_ATOM_NODE* rx_pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[0].channels[2].rx_pcs);
    const MODEL& built = build();
    INFO info = info_of(column.quads[0].channels[2].rx_pcs);
    std::vector<int> matched;
    for (MODEL::input_iterator it = MODEL::input_begin(); it != MODEL::input_end(); ++it) {
        int physical = -1;
        if (built.physical_port_lookup_match(it, rx_pcs, info, in(218), 5, physical)) {
            matched.push_back(it->physical_port);
            EXPECT_EQ(physical, 5);
        }
    }
    EXPECT_EQ(matched, std::vector<int>{204});
    // With the channel gone from the description the same port and literal match no record, so a
    // match depends on the place as well as on the port.
    info.channel = -1;
    for (MODEL::input_iterator it = MODEL::input_begin(); it != MODEL::input_end(); ++it) {
        int physical = -1;
        EXPECT_FALSE(built.physical_port_lookup_match(it, rx_pcs, info, in(218), 5, physical)) << it->physical_port;
    }
    // info.channel is still -1 here, so the two accepted lookups below do not depend on a channel.
    // Port 9983 is the one that ends the output list.
    EXPECT_FALSE(built.observable_port_lookup_match(rx_pcs, info, in(19), 1, out(43)));
    EXPECT_TRUE(built.observable_port_lookup_match(rx_pcs, info, in(19), 0, out(864)));
    EXPECT_TRUE(built.observable_port_lookup_match(rx_pcs, info, in(19), 1, out(9983)));
}

// The first record of a physical port and port type, with the atom's description filled in to match it.
template <class ITERATOR, class PORT>
ITERATOR record_of(ITERATOR begin, ITERATOR end, int physical_port, PORT port_type)
{
    // Returns the end iterator when no record fits. EXPECT_NE in the callers does not stop the
    // test, so they then go on with the terminator's fields.
    for (ITERATOR it = begin; it != end; ++it)
        if (it->physical_port == physical_port && it->port_type == port_type)
            return it;
    return end;
}

TEST_F(ClxivModel, TheRulesOfTheRecords)
{
    CDB_ATOM_NODE* tx_pcs = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, column.quads[0].channels[0].tx_pcs);
    CDB_ATOM_NODE* rx_pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[0].channels[0].rx_pcs);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    const MODEL& built = build();
    const auto set_mode = [](CDB_ATOM_NODE* pcs, uint32_t width, bool double_width) {
        pcs->set(CGA_UINT_DATA_WIDTH, width);
        pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, double_width);
    };
    const auto input = [&](CDB_ATOM_NODE* of, int physical_port, int port_type, int logical) {
        MODEL::input_iterator it = record_of(MODEL::input_begin(), MODEL::input_end(), physical_port, in(port_type));
        EXPECT_NE(it, MODEL::input_end()) << physical_port;
        // The description is copied from the record itself, so element, implementation and
        // channels agree by construction and only the record's port rule decides. A refusal is
        // returned as -1, which no matching port index uses.
        INFO info;
        info.element = it->element;
        info.phys_impl = it->phys_impl;
        info.channel = it->channel;
        info.cmu_channel = it->cmu_channel;
        int physical = -1;
        return built.physical_port_lookup_match(it, of, info, in(port_type), logical, physical) ? physical : -1;
    };
    const auto output = [&](CDB_ATOM_NODE* of, int physical_port, int port_type, int logical) {
        MODEL::output_iterator it =
            record_of(MODEL::output_begin(), MODEL::output_end(), physical_port, out(port_type));
        EXPECT_NE(it, MODEL::output_end()) << physical_port;
        INFO info;
        info.element = it->element;
        info.phys_impl = it->phys_impl;
        info.channel = it->channel;
        info.cmu_channel = it->cmu_channel;
        int physical = -1;
        return built.physical_port_lookup_match(it, of, info, out(port_type), logical, physical) ? physical : -1;
    };
    // The mode stays on the atom until it is set again, so the order of these checks matters. The
    // numbers fit a spacing of 11 per data unit: at width 8, literal 12 is unit 1, bit 4, giving
    // 11 + 4 = 15. In double width the second unit lands at 22, so width 16 gives 22 + 4 = 26 and
    // width 20, where 12 is bit 2, gives 24.
    set_mode(tx_pcs, 8, false);
    EXPECT_EQ(input(tx_pcs, 154, 484, 2), 31);
    EXPECT_EQ(input(tx_pcs, 154, 19, 12), 15);
    set_mode(tx_pcs, 16, true);
    EXPECT_EQ(input(tx_pcs, 154, 484, 1), 31);
    EXPECT_EQ(input(tx_pcs, 154, 19, 12), 26);
    set_mode(tx_pcs, 20, true);
    EXPECT_EQ(input(tx_pcs, 154, 19, 12), 24);
    EXPECT_EQ(input(tx_pcs, 154, 223, 0), -1);
    set_mode(rx_pcs, 10, false);
    // The receiver's numbers fit a spacing of 16: at width 10, literal 25 is unit 2, bit 5, giving
    // 32 + 5 = 37.
    EXPECT_EQ(output(rx_pcs, 163, 3, 25), 37);
    set_mode(rx_pcs, 20, true);
    EXPECT_EQ(output(rx_pcs, 163, 426, 1), 45);
    EXPECT_EQ(output(rx_pcs, 163, 426, 2), -1);
    set_mode(rx_pcs, 8, false);
    EXPECT_EQ(output(rx_pcs, 163, 428, 2), -1);
    EXPECT_EQ(output(rx_pcs, 163, 428, 1), 14);
    set_mode(rx_pcs, 20, false);
    // Width 20 without double width is an error for port 428, not a plain mismatch as with literal
    // 2 at width 8. Port 411 below still matches in this same mode.
    EXPECT_ASMJW_ERROR(output(rx_pcs, 163, 428, 0), "unsupported channel mode for PIPE/PCIe mode");
    EXPECT_EQ(output(rx_pcs, 147, 411, 0), 1);
    EXPECT_EQ(output(rx_pcs, 147, 411, 1), 3);
    // Input 251 of a CMU: literals 4 and 5 come in on physical port 288 only.
    EXPECT_EQ(input(cmu, 288, 251, 5), 1);
    // Literal 5 is refused here and becomes 5 - 4 = 1 on port 288, so the two records do not both
    // claim it.
    EXPECT_EQ(input(cmu, 152, 251, 5), -1);
    EXPECT_EQ(input(cmu, 152, 251, 0), 0);
    // Input 19 takes literals 0 to 39; the first one beyond is an error and not a mismatch.
    EXPECT_ASMJW_ERROR(input(tx_pcs, 154, 19, 40), "logical_port_index < 40");
}

} // namespace
