/*
 * Checks how the transceiver model files visited atoms, pairs a channel with the CMU of its quad
 * and names the input port that feeds a setting. A test places atoms on a column of three quads,
 * ties or routes their inputs, and calls build, which routes the design, starts the assembly and
 * creates the model. The static indexes in ASM_MODEL act as hidden arguments: process_atom files
 * an atom under them, and the CMU lookup derives the quad from them. build leaves them all at -1,
 * so a test publishes its own before it asks a question.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

using MODEL = ASMJW_HALVERNIIJW_MODEL;

// Vector settings of the CMU that hold the clock choices, grouped by receiver in the first and by
// PLL in the second.
constexpr auto k_rx_mapping = static_cast<CGA_ENUM_VEC_DATA_ENUM>(0);
constexpr auto k_pll_mapping = static_cast<CGA_ENUM_VEC_DATA_ENUM>(2);
// Above those of the quad's blocks.
constexpr int k_free_sub_location = 30;

// Three quads of family 6, with a channel element in each channel's row, and the indexes that the driver publishes.
class HalvernIIJwModel : public testing::Test {
protected:
    HalvernIIJwModel()
    {
        // Quads 0 to 2 fill rows 2 to 13, and channels is indexed by quad * 4 + channel. So
        // channels[9] is channel 1 of quad 2, in row 2 + 2 * 4 + 1 = 11.
        for (const TEST_QUAD& quad : column.quads)
            for (int channel = 0; channel < 4; ++channel)
                channels.push_back(assembly.device.add_block({.element = DEV_ELEMENT_HSSI_TX,
                                                              .x = 2,
                                                              .y = 2 + quad.number * 4 + channel,
                                                              .sub_location = k_free_sub_location,
                                                              .z = 0}));
    }
    void TearDown() override
    {
        // The indexes and the registered model are statics that outlive the fixture. The model
        // member is destroyed after TearDown, so a pointer left registered would dangle in the
        // next test.
        publish({});
        ASM_MODEL::register_jw_model(nullptr);
    }

    // -1 means that no block of that kind is current. Tests fill this with designated
    // initializers, which have to follow the declaration order.
    struct INDEXES {
        int32_t tx = -1, rx = -1, cmu = -1, cmu_pll = -1, cmu_clk_div = -1, cal = -1;
    };
    // Assigns all six statics, so an index the caller leaves out returns to -1 instead of keeping
    // its earlier value.
    static void publish(const INDEXES& indexes)
    {
        ASM_MODEL::s_jw_tx_index = indexes.tx;
        ASM_MODEL::s_jw_rx_index = indexes.rx;
        ASM_MODEL::s_jw_cmu_index = indexes.cmu;
        ASM_MODEL::s_jw_cmu_pll_index = indexes.cmu_pll;
        ASM_MODEL::s_jw_cmu_clk_div_index = indexes.cmu_clk_div;
        ASM_MODEL::s_jw_cal_index = indexes.cal;
    }
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }
    // Builds the model after routing the design, and records the atoms as the driver shows them.
    MODEL& build(const std::vector<std::pair<CDB_ATOM_NODE*, INDEXES>>& visits)
    {
        // Connections have to be made before this point, because routing happens here, ahead of
        // the model. Settings of an atom can still change afterwards, as the CMU's receiver
        // mapping does in one test.
        assembly.design.route_all();
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_LOWBECK);
        model = std::make_unique<MODEL>();
        // Each atom is visited with just its own indexes published, since they decide the list and
        // slot it goes to.
        for (const auto& [visited, indexes] : visits) {
            publish(indexes);
            model->process_atom(visited, streams);
        }
        publish({});
        return *model;
    }
    // Needs build first, as the model is null until then. The model answers through reference
    // arguments, so a query that writes nothing leaves the default PORT_ANSWER.
    PORT_ANSWER input_port(CDB_ATOM_NODE* of, int block, int type, long arch_index) const
    {
        PORT_ANSWER answer;
        model->find_input_port_type(of, block_type(block), group_type(type), arch_index, 0, answer.port, answer.literal,
                                    answer.global, answer.set_when_unconnected, answer.unconnected_value);
        return answer;
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_LOWBECK, {.nx = 13, .ny = 16}};
    // Initialized from assembly, so it has to stay declared after it.
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 3);
    std::vector<DEV_GLOBAL_ID> channels;
    std::unique_ptr<MODEL> model;
    ASMDB_SETTING_STREAMS streams;

private:
    int m_atoms = 0;
};

TEST_F(HalvernIIJwModel, AtomsAreListedByTheirPublishedIndexes)
{
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, channels[9]);
    CDB_ATOM_NODE* tx = atom(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, channels[9]);
    MODEL& built = build({{rx, {.rx = 9}}, {tx, {.tx = 9}}});
    EXPECT_EQ(ASM_MODEL::s_jw_model, &built);
    // The lists are sized by the column and not by the visits: 3 quads of 4 channels give 12
    // slots, though only one receiver was visited.
    EXPECT_EQ(built.get_jw_rx_atom_list()->size(), 12u);
    EXPECT_EQ(built.get_jw_rx_atom_list()->at(9), rx);
    EXPECT_EQ(built.get_jw_tx_atom_list()->at(9), tx);
    EXPECT_EQ(built.get_jw_cmu_atom_list()->size(), 3u);
    EXPECT_EQ(built.get_jw_cal_atom_list()->size(), 1u);
    // Slots that no atom was filed in pass the check at the end of the phase.
    built.process_end_of_phase(streams);
    // An index beyond its list is refused rather than written past the list.
    publish({.cmu = 3});
    // The CMU slots are 0 to 2. The atom is a receiver, yet the index check is what fires.
    EXPECT_ASMJW_ERROR(built.process_atom(rx, streams), "index >= 0 && static_cast<size_t>(index) < list.size()");
    publish({.rx = 2});
    // The transmitter goes into receiver slot 2 without an error here; the kind of a filed atom is
    // checked when the phase ends.
    built.process_atom(tx, streams);
    EXPECT_ASMJW_ERROR(built.process_end_of_phase(streams), "atom->is_hssi_rx()");
}

TEST_F(HalvernIIJwModel, TheCmuOfTheVisitedAtomsQuad)
{
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, channels[9]);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[2].cmu);
    CDB_ATOM_NODE* far_cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    // far_cmu stands in quad 0 but is filed in slot 1, so the list and the placement disagree for
    // quad 1. Slot 0 stays empty.
    MODEL& built = build({{cmu, {.cmu = 2}}, {far_cmu, {.cmu = 1}}});
    publish({.rx = 9});
    // Receiver 9 belongs to quad 9 / 4 = 2, so slot 2 is read.
    EXPECT_EQ(built.get_corresponding_cmu_atom(rx), cmu);
    // A CMU PLL index names the quad, whatever the receiver index says.
    publish({.rx = 1, .cmu_pll = 7});
    // PLL 7 gives quad 7 / 3 = 2, while receiver 1 would lead to the empty slot of quad 0.
    EXPECT_EQ(built.get_corresponding_cmu_atom(rx), cmu);
    publish({});
    // With no index published the answer is null, not an error.
    EXPECT_EQ(built.get_corresponding_cmu_atom(rx), nullptr);
    // The CMU recorded for quad 1 lies eight rows away from the receiver.
    publish({.rx = 5});
    EXPECT_ASMJW_ERROR(built.get_corresponding_cmu_atom(rx),
                       "(quad_loc[DEV_LOCATION_Y]>=lower_bound) && (quad_loc[DEV_LOCATION_Y]<=upper_bound)");
    publish({.tx = 1});
    // Transmitter 1 lies in quad 0, whose slot is empty.
    EXPECT_ASMJW_ERROR(built.get_corresponding_cmu_atom(rx), "cmu_atom != NULL");
    // A quad beyond the list has no CMU.
    publish({.cmu_clk_div = 5});
    EXPECT_ASMJW_ERROR(built.get_corresponding_cmu_atom(rx), "cmu_atom != NULL");
}

TEST_F(HalvernIIJwModel, TheClockInputsComeFromTheCmusMappings)
{
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, channels[9]);
    rx->set(CGA_UINT_CHANNEL_NUM, 1u);
    rx->set(CGA_UINT_SELECTED_CRU_CLOCK, 4u);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_CMU_PLL_ENUM, column.quads[2].cmu_pll);
    pll->set(static_cast<CGA_UINT_DATA_ENUM>(117), 2u);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[2].cmu);
    std::vector<int> rx_choices(36, 0), pll_choices(24, 0);
    // The 36 entries are nine for each of four receivers. Channel 1 starts at 9 and its selected
    // clock is 4, so entry 13 counts: the port query returns the place 4 as its literal, and
    // get_cru_clock_input returns the stored 6.
    rx_choices[9 + 4] = 6;
    // In groups of eight, entry 21 is place 5 of the third group, which goes with the PLL's value
    // 2. The literal is again the place, 5.
    pll_choices[16 + 5] = 6;
    cmu->set(k_rx_mapping, rx_choices);
    cmu->set(k_pll_mapping, pll_choices);
    MODEL& built = build({{cmu, {.cmu = 2}}});
    publish({.rx = 9});
    EXPECT_EQ(input_port(rx, 67, 1671, 0), (PORT_ANSWER{in(198), 4, true}));
    EXPECT_EQ(built.get_cru_clock_input(rx), 6);
    publish({.cmu_pll = 7});
    EXPECT_EQ(input_port(pll, 70, 1359, 0), (PORT_ANSWER{in(7), 5, true}));
    // Nine choices for three receivers only: the input-port question wants all four.
    cmu->set(k_rx_mapping, std::vector<int>(27, 6));
    publish({.rx = 9});
    // Entry 13 still exists among 27, so this lookup does not depend on the full size.
    EXPECT_EQ(built.get_cru_clock_input(rx), 6);
    EXPECT_ASMJW_ERROR(input_port(rx, 67, 1301, 0), "Found incorrect RX physical <--> logical mapping vector size");
}

TEST_F(HalvernIIJwModel, InputPortsOfTheSections)
{
    CDB_ATOM_NODE* tx = atom(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, channels[1]);
    tx->set(CGA_UINT_DATA_WIDTH, 16u);
    tx->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, true);
    tx->set(static_cast<CGA_BOOL_DATA_ENUM>(223), false);
    // The transmitter has this input tied with setting 223 off; the receiver below has the setting
    // on and nothing connected. The first is ignored and the second is an error.
    assembly.design.tie(false, tx, in(504), 0);
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, channels[1]);
    rx->set(static_cast<CGA_BOOL_DATA_ENUM>(223), true);
    build({});
    publish({.tx = 1, .rx = 1, .cal = 0});
    // The arch index is not simply the literal: at this width and mode 21 maps to literal 9.
    EXPECT_EQ(input_port(tx, 68, 1691, 21), (PORT_ANSWER{in(19), 9}));
    EXPECT_EQ(input_port(tx, 68, 1323, 2), (PORT_ANSWER{in(223), 1}));
    EXPECT_EQ(input_port(tx, 68, 1275, 0), (PORT_ANSWER{in(201), 0, true}));
    EXPECT_EQ(input_port(tx, 72, 1733, 0), (PORT_ANSWER{in(7), 0, true}));
    // With the signal off a tied termination input is left alone.
    EXPECT_EQ(input_port(tx, 68, 1318, 0), PORT_ANSWER{});
    EXPECT_ASMJW_ERROR(input_port(rx, 67, 1305, 0),
                       "DB_TERM_VOLTAGE iterm must be connected if USE_TERMVOLTAGE_SIGNAL flag is true");
    EXPECT_ASMJW_ERROR(input_port(rx, 67, 1673, 0), "unknown arch_type for JW_RX_INPUT_MUX archgroup");
    // Sections whose kind the atom is not write nothing.
    EXPECT_EQ(input_port(tx, 69, 1, 0), PORT_ANSWER{});
    EXPECT_EQ(input_port(tx, 218, 1, 0), PORT_ANSWER{});

    ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode{};
    model->get_channel_mode(tx, mode);
    EXPECT_EQ(mode, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE);
    // The receiver was given no data width, so no mode fits it.
    EXPECT_ASMJW_ERROR(model->get_channel_mode(rx, mode), "Illegal HSSI atom state");
}

TEST_F(HalvernIIJwModel, ACmuClockInputIsFoundByTheChannelRowItComesFrom)
{
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[2].cmu);
    CDB_ATOM_NODE* driver = assembly.design.lut("driver");
    // The model goes by the row of the wire at the source, so literal and channel number may
    // differ.
    const auto route_from_row = [&](DB_INPUT_PORT_TYPE port, int literal, int row) {
        CDB_ATOM_ITERM* input = assembly.design.connect(assembly.design.out(driver), cmu, port, literal);
        assembly.design.route(
            input,
            {{CDB_RE_DKN_LAB_LINE_ENUM,
              assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 2, .y = row, .index = literal})}});
    };
    // Channel 1 of quad 2 lies in row 11; input 460 comes from two rows higher.
    route_from_row(in(250), 0, 12);
    route_from_row(in(250), 2, 11);
    route_from_row(in(460), 3, 13);
    assembly.design.tie(true, cmu, in(250), 1);
    build({});
    publish({.cmu = 2});
    // Arch index 1 stands for row 10 + 1 = 11, where literal 2 comes from. Literal 1 has the
    // matching number but is tied to a constant.
    EXPECT_EQ(input_port(cmu, 69, 1345, 1), (PORT_ANSWER{in(250), 2}));
    // No input of port 250 comes from row 13, and the answer is then the literal equal to the arch
    // index.
    EXPECT_EQ(input_port(cmu, 69, 1345, 3), (PORT_ANSWER{in(250), 3}));
    // Row 11 plus two is 13, the source row of literal 3.
    EXPECT_EQ(input_port(cmu, 69, 1718, 1), (PORT_ANSWER{in(460), 3, true}));
}

} // namespace
