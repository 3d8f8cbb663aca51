/*
 * Runs the transceiver models of three families against a small device with two quads, whose
 * blocks the FamilyModel fixture enters in the database. A test places atoms on those blocks and
 * adjusts their implementations, calls start(), then constructs a model and asks it for block
 * indexes, factor checks and ports. The order matters, because a model is built on the started
 * assembly and the registered family. Models and subspace czars are also reachable through static
 * registrations, which the teardown clears. Failures are recognised by fragments of the error
 * text, so the expected strings follow the models' messages letter for letter.
 */
#include "jw_test_model.h"

#include "comp/asmjw/asmjw_msgs.h"
#include "platform/assembler/pgmio_bitfield.h"
#include "platform/base/ini_settings.h"
#include "platform/base/message.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

using SHARED = ASMJW_MODEL_BASE_SHARED;
using MODE = ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE;

// The ROW tables further down write the same types as plain numbers: 218 there is k_rx_pcs and 221
// is k_tx_pma.
constexpr BLOCK k_quad = block_type(66);
constexpr BLOCK k_cmu = block_type(69);
constexpr BLOCK k_rx_pcs = block_type(218);
constexpr BLOCK k_tx_pcs = block_type(219);
constexpr BLOCK k_rx_pma = block_type(220);
constexpr BLOCK k_tx_pma = block_type(221);
constexpr BLOCK k_channel_pll = block_type(230);
constexpr BLOCK k_channel_divider = block_type(239);

// Receivers and transmitters keep the coder mode and the double-width flag under different ids;
// set_pcs picks the id by the direction of the atom.
constexpr auto k_decoder_mode = static_cast<CGA_ENUM_DATA_ENUM>(53);
constexpr auto k_encoder_mode = static_cast<CGA_ENUM_DATA_ENUM>(48);
constexpr auto k_deserializer_double_width = CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE;
constexpr auto k_serializer_double_width = static_cast<CGA_BOOL_DATA_ENUM>(171);

// Two quads of a column and the database's blocks of every type that the family's model loads: those of the quads'
// blocks in quad and channel order, the others empty.
class FamilyModel : public testing::Test {
protected:
    explicit FamilyModel(DEV_FAMILY_ENUM family) : assembly(family, {.nx = 13, .ny = 12}) {}

    void SetUp() override
    {
        std::map<BLOCK, std::vector<uint32_t>> lists;
        // The order of insertion fixes the index that a model reports. With four channels in a
        // quad, channel c of quad q gets index 4q + c, so channel 1 of the upper quad is 5, while
        // the CMU of that quad is 1. The expected indexes in the tests rest on this order.
        for (const TEST_QUAD& quad : column.quads) {
            lists[k_quad].push_back(quad.quad);
            lists[k_cmu].push_back(quad.cmu);
            for (const TEST_QUAD_CHANNEL& channel : quad.channels) {
                lists[k_rx_pcs].push_back(channel.rx_pcs);
                lists[k_tx_pcs].push_back(channel.tx_pcs);
                lists[k_rx_pma].push_back(channel.rx_pma);
                lists[k_tx_pma].push_back(channel.tx_pma);
                lists[k_channel_pll].push_back(channel.pll);
                lists[k_channel_divider].push_back(channel.divider);
            }
        }
        // The bare subscript inserts an empty list for the type, so that the loop below registers
        // the type with add_block even though it has no blocks.
        for (const int type :
             {72, 73, 222, 223, 224, 225, 227, 228, 231, 232, 233, 234, 235, 236, 237, 238, 240, 241, 242, 243})
            lists[block_type(type)];
        for (const auto& [type, gids] : lists)
            assembly.add_block(type, gids);
    }
    // A model held in a local variable of the test is gone by now, so the static pointer must not
    // outlive it into the next test.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // Kept apart from SetUp so that a test can first place atoms, change implementations or add
    // further block types. Call it before constructing a model.
    void start()
    {
        assembly.start();
        ASM_MODEL::register_base_family(assembly.device.family());
    }
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid)
    {
        // The counter gives each atom a name of its own: atom1, atom2 and so on.
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        return added;
    }
    // Returns both outputs of the model's call as a pair. The index starts at -1 and the type at
    // the preset, so a test can pass another preset to see whether the model overwrites it.
    std::pair<long, BLOCK> index_and_type(const ASMJW_MODEL_BASE& model, const CDB_ATOM_NODE* of,
                                          BLOCK preset = BLOCK_NO_TYPE) const
    {
        long index = -1;
        BLOCK type = preset;
        model.get_index_and_type(of, &index, &type);
        return {index, type};
    }
    // Models differ in what they accept for the same block: with DEV_PHYS_IMPL_CENTRAL on a
    // receiver PMA, the WJW model answers index -1 and the Galtor model raises an error.
    void set_impl(DEV_GLOBAL_ID gid, DEV_PHYS_IMPL_ENUM impl) const
    {
        assembly.device.data(gid).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, impl);
    }

    // A receiver PCS fed by a receiver PMA, and a transmitter PCS that feeds a transmitter PMA, in channel 0.
    struct CHANNEL {
        CDB_ATOM_NODE *rx_pcs, *rx_pma, *tx_pcs, *tx_pma;
    };
    CHANNEL channel()
    {
        // All four atoms sit in channel 0 of the lower quad, so their index is 0.
        const TEST_QUAD_CHANNEL& blocks = column.quads[0].channels[0];
        CHANNEL made{atom(CDB_ATOM_HSSI_RX_PCS_ENUM, blocks.rx_pcs), atom(CDB_ATOM_HSSI_RX_PMA_ENUM, blocks.rx_pma),
                     atom(CDB_ATOM_HSSI_TX_PCS_ENUM, blocks.tx_pcs), atom(CDB_ATOM_HSSI_TX_PMA_ENUM, blocks.tx_pma)};
        // The factor check follows these two links from a PCS to its PMA: back from input 19 of
        // the receiver PCS, and forward from output 3 of the transmitter PCS. Without them it ends
        // in "Illegal HSSI atom state".
        assembly.design.connect(assembly.design.out(made.rx_pma, out(1)), made.rx_pcs, in(19));
        assembly.design.connect(assembly.design.out(made.tx_pcs, out(3)), made.tx_pma, in(19));
        return made;
    }
    // The PCS parameters that decide the factor, for both directions.
    static void set_pcs(CDB_ATOM_NODE* pcs, bool coder, uint32_t width, bool serializer_double, bool double_width)
    {
        // Mode 0 stands for no coding: the error texts print "(dec_8b_10b_mode==none) = 0" when
        // coder is true.
        pcs->set(pcs->is_hssi_rx_pcs() ? k_decoder_mode : k_encoder_mode, coder ? 1 : 0);
        pcs->set(pcs->is_hssi_rx_pcs() ? k_deserializer_double_width : k_serializer_double_width, serializer_double);
        pcs->set(CGA_UINT_DATA_WIDTH, width);
        pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, double_width);
    }

    // Keep assembly ahead of column: members are initialised in the order of declaration, and
    // column comes from a call on the assembly's device. Both exist before SetUp runs, which reads
    // the blocks out of column.
    TEST_ASSEMBLY assembly;
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    ASMDB_SETTING_STREAMS streams;

private:
    int m_atoms = 0;
};

class WjwModel : public FamilyModel {
protected:
    WjwModel() : FamilyModel(DEV_FAMILY_WJW) {}
};

TEST_F(WjwModel, BlocksByKindAndImplementation)
{
    // The upper quad is used so that the expected indexes start at 4 and cannot be mistaken for
    // channel numbers.
    const TEST_QUAD& quad = column.quads[1];
    CDB_ATOM_NODE* rx_pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, quad.channels[1].rx_pcs);
    CDB_ATOM_NODE* tx_pma = atom(CDB_ATOM_HSSI_TX_PMA_ENUM, quad.channels[2].tx_pma);
    CDB_ATOM_NODE* divider = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[3].divider);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, quad.channels[0].pll);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, quad.cmu);
    CDB_ATOM_NODE* central_pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, quad.channels[3].rx_pma);
    set_impl(quad.channels[3].rx_pma, DEV_PHYS_IMPL_CENTRAL);
    CDB_ATOM_NODE* other = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma);
    // An implementation that the model does not know for this block raises an error, unlike the
    // central one above, which it knows but cannot find in the lists.
    set_impl(column.quads[0].channels[0].rx_pma, DEV_PHYS_IMPL_ENUM{461});
    CDB_ATOM_NODE* odd_cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    set_impl(column.quads[0].cmu, DEV_PHYS_IMPL_REGULAR);
    CDB_ATOM_NODE* lut = assembly.design.lut("lut");
    start();
    ASMJW_WJW_MODEL model;
    // Constructing the model is enough to register it; no separate call is made.
    EXPECT_EQ(ASM_MODEL::s_jw_model, &model);
    EXPECT_EQ(index_and_type(model, rx_pcs), std::pair(5L, k_rx_pcs));
    EXPECT_EQ(index_and_type(model, tx_pma), std::pair(6L, k_tx_pma));
    EXPECT_EQ(index_and_type(model, divider), std::pair(7L, k_channel_divider));
    EXPECT_EQ(index_and_type(model, pll), std::pair(4L, k_channel_pll));
    EXPECT_EQ(index_and_type(model, cmu), std::pair(1L, k_cmu));
    // A central PMA's gid is in no list of the test's database.
    EXPECT_EQ(index_and_type(model, central_pma), std::pair(-1L, BLOCK_NO_TYPE));
    EXPECT_EQ(index_and_type(model, lut), std::pair(-1L, BLOCK_NO_TYPE));
    // The preset type does not survive: for an atom that is no transceiver block, the model writes
    // BLOCK_NO_TYPE over it.
    EXPECT_EQ(index_and_type(model, lut, k_rx_pcs), std::pair(-1L, BLOCK_NO_TYPE));
    EXPECT_ASMJW_ERROR(index_and_type(model, other), "Unsupported physical implementaion type for RX_PMA!");
    EXPECT_ASMJW_ERROR(index_and_type(model, odd_cmu), "Unsupported physical implementaion type for hssi_cmu!");

    EXPECT_EQ(model.get_index(quad.channels[2].tx_pma, k_tx_pma), 6);
    // Three different failures follow: no gid at all, a gid that is not in the list of the given
    // type, and a type, 226, that the fixture never registers. get_index raises an error in each
    // case, where get_index_and_type can answer -1.
    EXPECT_ASMJW_ERROR(model.get_index(DEV_ILLEGAL_GLOBAL_ID, k_tx_pma), "gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_ASMJW_ERROR(model.get_index(quad.quad, k_tx_pma), "gid_iter != gid_map->end()");
    EXPECT_ASMJW_ERROR(model.get_index(quad.quad, block_type(226)), "cache_iter != this->m_gidmap_block_cache.end()");
    EXPECT_EQ(model.get_wjw_model(), &model);
    EXPECT_EQ(model.get_total_num_iqtxrxclk(), 2u);
}

TEST_F(WjwModel, TheFirstCmuOfAQuadServesItsChannels)
{
    const TEST_QUAD& quad = column.quads[1];
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, quad.cmu);
    // Shares the gid of the first CMU, so the two compete for the same quad.
    CDB_ATOM_NODE* second = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, quad.cmu);
    CDB_ATOM_NODE* receiver = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, quad.channels[2].rx_pcs);
    start();
    ASMJW_WJW_MODEL model;
    // The order of these two calls decides the answer below: the model keeps the CMU that it meets
    // first and does not replace it by a later one.
    model.process_atom(cmu, streams);
    model.process_atom(second, streams);
    EXPECT_EQ(model.get_corresponding_cmu_atom(receiver), cmu);
    EXPECT_EQ(model.query_atom() + model.query_end_of_phase(), 2);
}

TEST_F(WjwModel, ThePmaFactorMustMatchThePcs)
{
    const CHANNEL made = channel();
    start();
    ASMJW_WJW_MODEL model;
    // 8b10b decoding of 16 bits through a double-width deserializer needs a factor of 20.
    set_pcs(made.rx_pcs, true, 16, true, false);
    made.rx_pma->set(CGA_UINT_DESERIALIZATION_FACTOR, 20u);
    // A match is silent: the step passes when no error is raised.
    model.process_atom(made.rx_pcs, streams);
    // 16 is the width before coding. Since 8b10b turns each 8 bits into 10, the 16 bits need 20,
    // and the check refuses the uncoded figure.
    made.rx_pma->set(CGA_UINT_DESERIALIZATION_FACTOR, 16u);
    EXPECT_ASMJW_ERROR(model.process_atom(made.rx_pcs, streams),
                       "deserialization_factor = 16\nuse_deserializer_double_data_mode = 1\n"
                       "(dec_8b_10b_mode==none) = 0\nchannel_width = 16\nuse_double_data_mode = 0\n"
                       "The PMA deserialization_factor does not match the PCS parameters "
                       "use_deserializer_double_data_mode, dec_8b_10b_mode, channel_width, and use_double_data_mode");
    // No row: 10 bits with decoding.
    set_pcs(made.rx_pcs, true, 10, false, false);
    // The factor is irrelevant here, as no combination of these PCS parameters is accepted with
    // it; the message still reports all the values it looked at.
    made.rx_pma->set(CGA_UINT_DESERIALIZATION_FACTOR, 10u);
    EXPECT_ASMJW_ERROR(model.process_atom(made.rx_pcs, streams), "channel_width = 10");

    // In double data mode two halves go out one after the other, so 40 uncoded bits need a factor
    // of 20, and 10 is refused below.
    set_pcs(made.tx_pcs, false, 40, true, true);
    made.tx_pma->set(CGA_UINT_SERIALIZATION_FACTOR, 20u);
    model.process_atom(made.tx_pcs, streams);
    made.tx_pma->set(CGA_UINT_SERIALIZATION_FACTOR, 10u);
    EXPECT_ASMJW_ERROR(model.process_atom(made.tx_pcs, streams), "serialization_factor = 10\n");
    // Gives output 3 a second load besides the PMA. The transmitter's check requires a fan-out of
    // exactly one, so it fails before the factors are compared.
    assembly.design.connect(assembly.design.out(made.tx_pcs, out(3)), made.rx_pcs, in(20));
    EXPECT_ASMJW_ERROR(model.process_atom(made.tx_pcs, streams), "pcs_dataout_oterm->get_number_of_fanout() == 1");
}

// A PCS without its PMA connection is an atom in an illegal state, not a null dereference.
TEST_F(WjwModel, APcsWithoutItsPmaIsAnIllegalState)
{
    // Channel 1 is used bare, without the connections that channel() would make.
    const TEST_QUAD_CHANNEL& blocks = column.quads[0].channels[1];
    CDB_ATOM_NODE* rx_pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, blocks.rx_pcs);
    CDB_ATOM_NODE* tx_pcs = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, blocks.tx_pcs);
    set_pcs(rx_pcs, false, 8, false, false);
    set_pcs(tx_pcs, false, 8, false, false);
    start();
    ASMJW_WJW_MODEL model;
    EXPECT_ASMJW_ERROR(model.process_atom(rx_pcs, streams), "Illegal HSSI atom state");
    EXPECT_ASMJW_ERROR(model.process_atom(tx_pcs, streams), "Illegal HSSI atom state");
    // Now input 19 has a source, but of the wrong kind, and the error changes from a missing PMA
    // to a failed type check. The connection is made after start(), which works because the model
    // reads the netlist on each call.
    assembly.design.connect(assembly.design.out(assembly.design.lut("lut")), rx_pcs, in(19));
    EXPECT_ASMJW_ERROR(model.process_atom(rx_pcs, streams), "pma_atom->is_hssi_rx_pma()");
}

TEST_F(WjwModel, PmaDirectModeTakesThePortAway)
{
    CDB_ATOM_NODE* pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma);
    start();
    const ASMJW_WJW_MODEL model;
    // The port is passed by reference and serves as input and output. It starts as the receiver's
    // data port, 488, so that the test can see when it is replaced.
    DB_INPUT_PORT_TYPE port = in(488);
    // Asking for direct mode is an error while parameter 371 of the PMA is not set.
    EXPECT_ASMJW_ERROR(model.translate_rx_pcs_pma_atom(pma, true, port), "Illegal HSSI atom state");
    pma->set(static_cast<CGA_BOOL_DATA_ENUM>(371), true);
    // With the parameter set, the flag decides: false leaves 488 alone, and true replaces it by
    // 9224, the number that PORT below uses for no port.
    model.translate_rx_pcs_pma_atom(pma, false, port);
    EXPECT_EQ(port, in(488));
    model.translate_rx_pcs_pma_atom(pma, true, port);
    EXPECT_EQ(port, in(9224));
}

// The facts of the part, from its traits, its family variant, its device and its base device.
TEST(WjwPart, EngineeringSampleFlags)
{
    // One part as the model sees it, with the answers expected for it; the flags stand in the
    // order of the five queries made at the end of the loop.
    struct ROW {
        bool sample;
        int device;
        int base_device;
        int variant;
        std::array<bool, 5> flags; // es, kw es, jw es, rev b, p5 rev a
    };
    // The first row is no sample and gets rev b alone. The second and fourth rows share base
    // device 443 and variant 0, and the device, 456 or 460, decides the third flag. In the third
    // row the base device is 456 itself and the variant is 13, which moves the answer from the
    // first flag to the second and adds the last.
    for (const ROW row : {ROW{false, 443, 443, 13, {false, false, false, true, false}},
                          ROW{true, 456, 443, 0, {true, false, true, false, false}},
                          ROW{true, 456, 456, 13, {false, true, true, false, true}},
                          ROW{true, 460, 443, 0, {true, false, false, false, false}}}) {
        // Each row gets a fresh assembly, because device and part facts are fixed before it
        // starts.
        TEST_ASSEMBLY assembly(DEV_FAMILY_WJW, {.nx = 13, .ny = 12, .device = DEV_DEVICE_ENUM(row.device)});
        const TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 1);
        // This test does not use the fixture, so it registers the same 28 block types itself. One
        // quad is enough here, as the flags do not depend on any block index.
        for (const int type : {66, 69, 219, 218, 221, 220, 223, 222, 228, 230, 234, 239, 241, 240,
                               73, 72, 231, 243, 232, 233, 227, 225, 224, 242, 238, 235, 236, 237})
            assembly.add_block(block_type(type),
                               type == 66 ? std::vector<uint32_t>{column.quads[0].quad} : std::vector<uint32_t>{});
        // Rows whose base device equals the device leave the record as the assembly made it.
        if (row.base_device != row.device)
            assembly.device.device_record().base_device = DEV_DEVICE_ENUM(row.base_device);
        // Trait 13 is what marks the part as a sample. It has nothing to do with variant 13 in the
        // rows, which belongs to another enum.
        if (row.sample)
            assembly.device.part_record().traits.insert(DEV_PART_TRAIT_ENUM(13));
        assembly.device.part_record().variant = DEV_FAMILY_VARIANT_ENUM(row.variant);
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_WJW);
        const ASMJW_WJW_MODEL model;
        const std::array<bool, 5> flags = {
            model.check_to_include_es_related_code_change(), model.check_to_include_kw_es_related_code_change(),
            model.check_to_include_jw_es_related_code_change(), model.is_wjw_rev_b(), model.is_wjwp5_rev_a()};
        EXPECT_EQ(flags, row.flags) << row.device << " " << row.base_device;
        // There is no TearDown here, so the pointer is cleared by hand before the model goes out
        // of scope at the end of the pass.
        ASM_MODEL::register_jw_model(nullptr);
    }
}

TEST(WjwMessages, TheErrataWarningPostsUnlessSuppressed)
{
    CAPTURED_MESSAGES messages;
    // post() tells whether the message went out, so the return values and the captured count can
    // be compared.
    EXPECT_TRUE(asmjw_msg_WASMJW_ASMJW_PCIE_GEN2_X8_SIM()->post());
    MSG_INDEX::get_default_index().set_suppressed(116000);
    EXPECT_FALSE(asmjw_msg_WASMJW_ASMJW_PCIE_GEN2_X8_SIM()->post());
    // The index is shared by the whole process, so the suppression is lifted again for the tests
    // that follow.
    MSG_INDEX::get_default_index().set_suppressed(116000, false);
    // Two calls, one message: the suppressed post does not reach the capture.
    EXPECT_EQ(messages.count(116000), 1);
}

class GaltorModel : public FamilyModel {
protected:
    GaltorModel() : FamilyModel(DEV_FAMILY_GALTOR) {}
};

TEST_F(GaltorModel, KnowsFewerImplementationsAndTheLeftEdgesClockBuffers)
{
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* central_pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, quad.channels[0].rx_pma);
    set_impl(quad.channels[0].rx_pma, DEV_PHYS_IMPL_CENTRAL);
    CDB_ATOM_NODE* divider = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[1].divider);
    set_impl(quad.channels[1].divider, DEV_PHYS_IMPL_CENTRAL_REGULAR);
    // The two buffers have the same implementation and differ in their position, 0 against 3 in
    // the first coordinate.
    const DEV_GLOBAL_ID left = assembly.device.add_clock_buffer(0, 3), inner = assembly.device.add_clock_buffer(3, 3);
    for (const DEV_GLOBAL_ID buffer : {left, inner})
        set_impl(buffer, DEV_PHYS_IMPL_PERIPHERY_CLKBUF);
    // Type 79 is not among the fixture's types, so it is added here, before start(). The list
    // holds the left buffer alone.
    assembly.add_block(block_type(79), {left});
    CDB_ATOM_NODE* left_buffer = assembly.design.clock_buffer("left", nullptr);
    TEST_NETLIST::place(left_buffer, left);
    CDB_ATOM_NODE* inner_buffer = assembly.design.clock_buffer("inner", nullptr);
    TEST_NETLIST::place(inner_buffer, inner);
    start();
    ASMJW_GALTOR_MODEL model;
    EXPECT_EQ(index_and_type(model, left_buffer), std::pair(0L, block_type(79)));
    // A buffer that is not in the list is answered with -1 and no type, not with an error.
    EXPECT_EQ(index_and_type(model, inner_buffer), std::pair(-1L, BLOCK_NO_TYPE));
    EXPECT_ASMJW_ERROR(index_and_type(model, central_pma), "Unsupported physical implementation type for RX_PMA!");
    EXPECT_ASMJW_ERROR(index_and_type(model, divider),
                       "Unsupported physical implementation type for hssi_clock_divider!");
    // Of the models tested here, the WJW model answers this call with itself; the Galtor model
    // refuses it.
    EXPECT_ASMJW_ERROR(model.get_wjw_model(), "Illegal function call");
}

class QuillonModel : public FamilyModel {
protected:
    QuillonModel() : FamilyModel(DEV_FAMILY_QUILLON) {}
};

TEST_F(QuillonModel, ConvertsNoPllAndChecksWithoutTheDoubleWidthSerializer)
{
    const CHANNEL made = channel();
    CDB_ATOM_NODE* regular_pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[1].channels[0].rx_pma);
    // DEV_PHYS_IMPL_REGULAR is refused for a receiver PMA in this family, while the PMA of channel
    // 0 keeps the device's default and is accepted.
    set_impl(column.quads[1].channels[0].rx_pma, DEV_PHYS_IMPL_REGULAR);
    start();
    ASMJW_QUILLON_MODEL model;
    EXPECT_EQ(model.get_total_num_iqtxrxclk(), 4u);
    // Receiver and transmitter PCS of a channel share an index, so 1 stays 1. For the channel PLL
    // this model has no counterpart and answers -1.
    EXPECT_EQ(model.convert_index(1, k_rx_pcs, k_tx_pcs), 1);
    EXPECT_EQ(model.convert_index(1, k_rx_pcs, k_channel_pll), -1);
    EXPECT_EQ(index_and_type(model, made.rx_pma), std::pair(0L, k_rx_pma));
    EXPECT_ASMJW_ERROR(index_and_type(model, regular_pma), "Unsupported physical implementation type for RX_PMA!");

    // 16 bits become 20 by 8b10b coding and are halved by double data mode, which gives the factor
    // of 10 set below.
    set_pcs(made.rx_pcs, true, 16, false, true);
    made.rx_pma->set(CGA_UINT_DESERIALIZATION_FACTOR, 10u);
    model.process_atom(made.rx_pcs, streams);
    // 20 bits with decoding is refused. The message has no line for the deserializer's
    // double-width flag, which this family's check leaves out.
    set_pcs(made.rx_pcs, true, 20, false, true);
    EXPECT_ASMJW_ERROR(model.process_atom(made.rx_pcs, streams),
                       "deserialization_factor = 10\n(dec_8b_10b_mode==none) = 0\nchannel_width = 20\n"
                       "use_double_data_mode = 1\nThe PMA deserialization_factor does not match the PCS parameters "
                       "dec_8b_10b_mode, channel_width, and use_double_data_mode");
}

TEST_F(QuillonModel, ControlPortsOfTheFamily)
{
    start();
    const ASMJW_QUILLON_MODEL model;
    // A logical index of -1 means that the control port has no counterpart in that channel mode.
    struct ROW {
        MODE mode;
        long port;
        long logical;
    };
    for (const ROW row :
         {ROW{ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE, 1, 1}, ROW{ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8, 0, 0},
          ROW{ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE, 1, -1}}) {
        // Starts at 99, which no row expects, so an output that is never written shows up as a
        // failure.
        long logical = 99;
        model.translate_TXD_control_2_logical_port_index(row.mode, row.port, logical);
        EXPECT_EQ(logical, row.logical) << row.mode;
    }
    long logical = 0;
    // Control ports are numbered 0 and 1, so 2 is the first index out of range.
    EXPECT_ASMJW_ERROR(
        model.translate_TXD_control_2_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8, 2, logical),
        "asmdb_index_port < 2");
    // The mode matters as well as the index: 16 bits in double width is translated above, while
    // plain 16 is refused.
    EXPECT_ASMJW_ERROR(
        model.translate_TXD_control_2_logical_port_index(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16, 0, logical),
        "unsupported channel mode");
}

// The input ports behind the input-mux arch groups.

struct PORT {
    // The answer of a port lookup. The defaults are also the values handed to the model, so a
    // field that the model leaves alone still compares equal to PORT{}. Rows in the tests give the
    // leading fields and leave the rest at these defaults.
    int port = 9224;
    long literal = -1;
    bool global = false, set_when_unconnected = false, unconnected_value = true;
    bool operator==(const PORT&) const = default;
};
// Lets the test library print a readable value on a mismatch. The three flags follow the second
// slash without separators: PORT{201, 0, true} prints as 201/0/101.
std::ostream& operator<<(std::ostream& out, const PORT& port)
{
    return out << port.port << "/" << port.literal << "/" << port.global << port.set_when_unconnected
               << port.unconnected_value;
}

// Wraps the many output references of find_input_port_type in one value. The port needs a variable
// of its own because the model expects the enum type, while PORT stores an int so that rows can be
// written as plain numbers.
PORT input_port(const ASMJW_MODEL_BASE& model, CDB_ATOM_NODE* atom, int block, int type, long arch_index,
                long atom_index = 0)
{
    DB_INPUT_PORT_TYPE port = in(9224);
    PORT answer;
    model.find_input_port_type(atom, block_type(block), group_type(type), arch_index, atom_index, port, answer.literal,
                               answer.global, answer.set_when_unconnected, answer.unconnected_value);
    answer.port = port;
    return answer;
}

TEST_F(WjwModel, InputPortsOfTheTable)
{
    const CHANNEL made = channel();
    // Parameters of the atoms steer some rows: width and double mode select how data bits are
    // numbered, and parameter 371 switches the receiver PMA to direct mode.
    made.tx_pcs->set(CGA_UINT_DATA_WIDTH, 16u);
    made.tx_pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, true);
    made.rx_pma->set(static_cast<CGA_BOOL_DATA_ENUM>(371), true);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].channels[0].pll);
    // The two PLLs differ in parameter 35, which decides whether type 1362 yields port 668 or no
    // port.
    pll->set(static_cast<CGA_ENUM_DATA_ENUM>(35), 14);
    CDB_ATOM_NODE* other_pll = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].channels[1].pll);
    other_pll->set(static_cast<CGA_ENUM_DATA_ENUM>(35), 3);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    start();
    const ASMJW_WJW_MODEL model;
    struct ROW {
        CDB_ATOM_NODE* atom;
        int block;
        int type;
        long arch_index;
        PORT port;
    };
    // Block and type choose the answer, so many rows pass made.rx_pcs for a block of another kind;
    // the atom counts where its parameters or connections are read. The literal is often the arch
    // index itself, but not for data: index 25 of type 1691 becomes bit 13. The type written as
    // 1462 + 362 is 1824.
    for (const ROW row : {
             ROW{made.rx_pcs, 218, 1655, 0, {201, 0, true}},
             ROW{made.tx_pcs, 219, 1691, 25, {19, 13}}, // data, 16 bits double width
             ROW{made.tx_pcs, 219, 1323, 2, {223, 1}},  // control
             ROW{made.tx_pcs, 219, 1707, 7, {880, 7}},
             ROW{made.rx_pma, 220, 1299, 0, {488, 0}}, // PMA-direct
             ROW{made.rx_pma, 220, 1300, 0, {9224, 0}},
             ROW{made.rx_pma, 222, 1711, 2, {898, 2}},
             ROW{made.tx_pma, 221, 1692, 4, {566, 4}},
             ROW{cmu, 69, 1348, 1, {732, 1}}, // no CMU output reaches the channel: the arch index
             ROW{cmu, 69, 1345, 1, {250, -1}},
             ROW{pll, 230, 1362, 0, {668, 0}}, // PLL type 14 only
             ROW{other_pll, 234, 1362, 0, {9224, 0}},
             ROW{made.rx_pcs, 239, 1362, 0, {668, 0}}, // a divider's 1362 is plain
             ROW{made.rx_pcs, 229, 1360, 77, {377, 77, true}},
             ROW{made.rx_pcs, 229, 1361, 76, {377, 76}},
             ROW{made.rx_pcs, 72, 1648, 0, {502, 0, false, true}},
             ROW{made.rx_pcs, 228, 1774, 0, {596, 0, true}},
             ROW{made.rx_pcs, 228, 1278, 0, {596, 0, true}},
             ROW{made.rx_pcs, 228, 1462 + 362, 5, {3015, 5}},
             ROW{made.rx_pcs, 228, 1742, 0, {751, 0}},
             ROW{made.rx_pcs, 66, 1, 0, {}}, // not in the table
             ROW{made.rx_pcs, 243, 1, 0, {}},
         })
        EXPECT_EQ(input_port(model, row.atom, row.block, row.type, row.arch_index), row.port)
            << row.block << " " << row.type;
    // Direct mode off reverses the first answer: type 1299 loses port 488, and type 1670 has it
    // instead. The parameter is changed after the model was built, so the model must read it on
    // each call.
    made.rx_pma->set(static_cast<CGA_BOOL_DATA_ENUM>(371), false);
    EXPECT_EQ(input_port(model, made.rx_pma, 220, 1299, 0), (PORT{9224, 0}));
    EXPECT_EQ(input_port(model, made.rx_pma, 220, 1670, 0), (PORT{488, 0}));

    // Type 1 is unknown for block 218. With an atom index of -1 the model returns before it looks
    // at the type and leaves the defaults; with index 0, in the next step, the same type is an
    // error.
    EXPECT_EQ(input_port(model, made.rx_pcs, 218, 1, 0, -1), PORT{});
    EXPECT_ASMJW_ERROR(input_port(model, made.rx_pcs, 218, 1, 0),
                       "unknown arch_type for BLOCK_JW_RX_PCS INPUT_MUX archgroup");
    EXPECT_ASMJW_ERROR(input_port(model, made.rx_pcs, 238, 1, 0), "unknown arch_type for 10G TX_PMA archgroup");
    // Index 3 of type 1341 is refused for block 222 and accepted for block 220, so the limit
    // belongs to the block and not to the type.
    EXPECT_ASMJW_ERROR(input_port(model, made.rx_pma, 222, 1341, 3), "port_index != 3");
    EXPECT_EQ(input_port(model, made.rx_pma, 220, 1341, 3), (PORT{898, 3}));
}

TEST_F(WjwModel, RelaxedRateSwitchDropsATiedInputOfAFixedDivider)
{
    CDB_ATOM_NODE* divider = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider);
    // The input must be tied to a constant for the relaxation to apply, and the divider must be
    // fixed, which the next line sees to.
    assembly.design.tie(false, divider, in(668));
    divider->set(CGA_BOOL_ENABLE_DYNAMIC_DIVIDER, false);
    start();
    const ASMJW_WJW_MODEL model;
    EXPECT_EQ(input_port(model, divider, 239, 1840, 0), (PORT{668, 0}));
    // Takes effect on a model that already exists, so the setting is read during the lookup. The
    // same call that gave 668 now gives no port.
    cfg_set_value("asmjw_relax_rateswitch_constraints", "on");
    EXPECT_EQ(input_port(model, divider, 239, 1840, 0), (PORT{9224, 0}));
    // A dynamic divider keeps its port even with the setting on, because its tied input still
    // matters.
    divider->set(CGA_BOOL_ENABLE_DYNAMIC_DIVIDER, true);
    EXPECT_EQ(input_port(model, divider, 239, 1728, 0), (PORT{668, 0}));
    // The setting is shared by the process and is reset here so that later tests see the default.
    cfg_set_value("asmjw_relax_rateswitch_constraints", "");
}

TEST_F(GaltorModel, InputAndOutputPortsDifferFromFamilyFifty)
{
    CDB_ATOM_NODE* pma = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma);
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu);
    // This family's model also loads type 79; an empty list is enough, but it has to be registered
    // before start().
    assembly.add_block(block_type(79), {});
    start();
    const ASMJW_GALTOR_MODEL model;
    // These rows repeat inputs of the WJW table with other results. Type 1300 now has port 488,
    // type 1348 of the CMU has no literal, type 1360 is not global, and type 1742 is to be set
    // when unconnected, with the value false.
    EXPECT_EQ(input_port(model, pma, 220, 1300, 0), (PORT{488, 0}));
    EXPECT_EQ(input_port(model, cmu, 69, 1348, 1), (PORT{732, -1}));
    EXPECT_EQ(input_port(model, pma, 229, 1360, 77), (PORT{377, 77}));
    EXPECT_EQ(input_port(model, pma, 228, 1742, 0), (PORT{751, 0, false, true, false}));
    EXPECT_EQ(input_port(model, pma, 79, 1343, 0), (PORT{69, 0, true}));
    // The divider's type 1840 belongs to block 240 in this family. On block 239, where the WJW
    // model finds port 668, the lookup leaves the defaults.
    EXPECT_EQ(input_port(model, pma, 240, 1840, 0), (PORT{668, 0}));
    EXPECT_EQ(input_port(model, pma, 239, 1840, 0), PORT{});
    EXPECT_ASMJW_ERROR(input_port(model, pma, 220, 1299, 0),
                       "unknown arch_type for BLOCK_JW_RX_PMA INPUT_MUX archgroup");

    // 9983 is a preset for the output side: the transmitter PMA leaves it untouched, which shows
    // that no output was found.
    DB_OUTPUT_PORT_TYPE port = out(9983);
    long literal = -1;
    model.find_output_port_type(pma, k_tx_pma, group_type(1842), 0, 0, port, literal);
    EXPECT_EQ(port, out(9983));
    // Type 1850 passes the arch index through as the literal, while its neighbour 1849 is unknown
    // for the same block and raises an error.
    model.find_output_port_type(pma, k_rx_pma, group_type(1850), 2, 0, port, literal);
    EXPECT_EQ(std::pair(port, literal), std::pair(out(430), 2L));
    EXPECT_ASMJW_ERROR(model.find_output_port_type(pma, k_rx_pma, group_type(1849), 2, 0, port, literal),
                       "unknown arch_type for BLOCK_JW_RX_PMA OUTPUT_MUX archgroup");
}

TEST_F(QuillonModel, DataAndControlPortsOfTheFamily)
{
    CDB_ATOM_NODE* tx_pcs = atom(CDB_ATOM_HSSI_TX_PCS_ENUM, column.quads[0].channels[0].tx_pcs);
    // Eight bits without double mode puts the PCS in channel mode 8, one of the modes whose
    // control ports this family translates.
    tx_pcs->set(CGA_UINT_DATA_WIDTH, 8u);
    tx_pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, false);
    start();
    const ASMJW_QUILLON_MODEL model;
    // Arch indexes are not bit numbers: index 12 of type 1321 is bit 10. In the next row index 9
    // of type 1691 has no bit in this mode, so the port is named but the literal stays -1.
    EXPECT_EQ(input_port(model, tx_pcs, 219, 1321, 12), (PORT{19, 10}));
    EXPECT_EQ(input_port(model, tx_pcs, 219, 1691, 9), (PORT{19, -1}));
    EXPECT_EQ(input_port(model, tx_pcs, 219, 1693, 1), (PORT{223, 1}));
    EXPECT_EQ(input_port(model, tx_pcs, 228, 1774, 0), (PORT{596, 0}));
    EXPECT_EQ(input_port(model, tx_pcs, 69, 1721, 0), (PORT{459, 0}));
    EXPECT_EQ(input_port(model, tx_pcs, 230, 1271, 0), PORT{});
    EXPECT_ASMJW_ERROR(input_port(model, tx_pcs, 219, 1321, 20), "arch_index < 20");
    EXPECT_ASMJW_ERROR(input_port(model, tx_pcs, 228, 1278, 0), "unknown arch_type for JW_HIP_INPUT_MUX archgroup");
    EXPECT_ASMJW_ERROR(input_port(model, tx_pcs, 219, 1704, 0),
                       "unknown arch_type for BLOCK_JW_TX_PCS INPUT_MUX archgroup");
    // Plain 16 bits is a mode that this family does not support, so the index 12 that worked above
    // now fails.
    tx_pcs->set(CGA_UINT_DATA_WIDTH, 16u);
    EXPECT_ASMJW_ERROR(input_port(model, tx_pcs, 219, 1321, 12), "unsupported channel mode");
}

// The subspaces of family 50.

class WjwSubspaces : public WjwModel {
protected:
    // A CMU in the upper quad, the model and the czar.
    void SetUp() override
    {
        // The order is fixed: the base class enters the blocks, the atom is placed, the assembly
        // starts, and then come the model and the czar that relies on it.
        WjwModel::SetUp();
        cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[1].cmu);
        start();
        model = std::make_unique<ASMJW_WJW_MODEL>();
        czar = std::make_unique<ASMJW_SUBSPACE_CZAR_WJW>();
    }
    void TearDown() override
    {
        // Both objects are still alive, being members of the fixture. The czar's registration is
        // withdrawn first and the model's after it, the reverse of the setup.
        ASM_MODEL::register_subspace_czar(nullptr);
        WjwModel::TearDown();
    }
    // The bits of a 16-bit register of a page.
    static std::vector<DB_BIT_SETTING> register_bits(int page, int reg, uint16_t value)
    {
        std::vector<DB_BIT_SETTING> bits;
        // Each bit gets its own address, lowest bit first, with 16 bits to a register and 256
        // registers to a page. Register 9 of page 19 starts at offset (19 * 256 + 9) * 16 = 77968
        // in the area.
        for (uint32_t bit = 0; bit < 16; ++bit)
            bits.push_back({.address = pgmio_get_area_address(PGMIO_AREA::CFF) +
                                       static_cast<uint32_t>((page * 256 + reg) * 16) + bit,
                            .value = static_cast<uint8_t>((value >> bit) & 1)});
        return bits;
    }

    // Members are destroyed in reverse order, so the czar goes before the model.
    CDB_ATOM_NODE* cmu = nullptr;
    std::unique_ptr<ASMJW_WJW_MODEL> model;
    std::unique_ptr<ASMJW_SUBSPACE_CZAR_WJW> czar;
};

TEST_F(WjwSubspaces, ASettingLandsInItsQuadsSubspace)
{
    EXPECT_EQ(czar->query_atom(), 1);
    // An atom that is no CMU creates no subspace.
    czar->process_atom(assembly.design.lut("lut"), streams);
    EXPECT_TRUE(czar->get_block_types().empty());
    czar->process_atom(cmu, streams);
    // The first subspace created has id 1, because the id is the index of the quad and not the
    // order of creation.
    EXPECT_EQ(czar->get_nth_subspace_id(k_quad, 0), 1u);
    // Each quad can have one subspace, so processing the same CMU again is an error.
    EXPECT_INTERNAL_ERROR(czar->process_atom(cmu, streams), "ASMCC",
                          "subspace for this block type and index already exists");

    // Receiver PCS 6 is channel 2 of the upper quad.
    EXPECT_EQ(czar->get_subspace_index(6, k_rx_pcs), 2u);
    // A quad has a single CMU, so its index within the subspace is 0 although the CMU's own index
    // is 1.
    EXPECT_EQ(czar->get_subspace_index(1, k_cmu), 0u);
    EXPECT_EQ(czar->get_gid_for_subspace(k_rx_pcs, 6), column.quads[1].channels[2].rx_pcs);
    std::vector<DB_BIT_SETTING> bits = register_bits(0, 0, 5);
    // The czar takes the bits out of the vector, so an empty vector afterwards means that they
    // were dealt with.
    czar->set_bits(6, k_rx_pcs, bits);
    EXPECT_TRUE(bits.empty());
    // The lower quad has no subspace: its bits go nowhere.
    bits = register_bits(0, 1, 7);
    // Receiver PCS 1 belongs to the lower quad. The bits are removed from the vector here too, so
    // the printout has to show that they were not stored.
    czar->set_bits(1, k_rx_pcs, bits);
    EXPECT_TRUE(bits.empty());

    std::vector<std::string> lines;
    czar->print(nullptr, &lines, 1, k_quad);
    ASSERT_EQ(lines.size(), 258u);
    // Value 5, printed with the highest bit first.
    EXPECT_EQ(lines[0], "0000000000000101");
    // Register 1 is still zero, so the 7 meant for the lower quad did not end up in the upper one.
    EXPECT_EQ(lines[1], "0000000000000000");
    // Unlike set_bits, print raises an error for a quad without a subspace, and also for a block
    // type that has none, such as the CMU.
    EXPECT_ASMJW_ERROR(czar->print(nullptr, &lines, 0, k_quad), "index_iter != index_map->end()");
    EXPECT_ASMJW_ERROR(czar->print(nullptr, &lines, 1, k_cmu), "type_iter != this->m_subspaces.end()");
}

TEST_F(WjwSubspaces, RegistersPrintWithTheirPageAndNumberInHex)
{
    czar->process_atom(cmu, streams);
    // 0x8001 sets the two outermost bits, so a wrong width or a shifted register would show in the
    // text.
    std::vector<DB_BIT_SETTING> bits = register_bits(19, 9, 0x8001);
    czar->set_bits(1, k_cmu, bits);
    std::ostringstream text;
    czar->print(&text, nullptr, 1, k_quad);
    // Page 19 appears as 13 because both numbers are printed in hex.
    EXPECT_THAT(text.str(), testing::HasSubstr("1000000000000001\t// 13, 9\n"));
    // Register c of that page is printed and d is not, and page 10 does not start at register 0:
    // print goes through the registers that exist, not through whole pages.
    EXPECT_THAT(text.str(), testing::HasSubstr("0000000000000000\t// 13, c\n"));
    EXPECT_THAT(text.str(), testing::Not(testing::HasSubstr("// 13, d\n")));
    EXPECT_THAT(text.str(), testing::Not(testing::HasSubstr("// 10, 0\n")));

    cfg_set_value("asmjw_print_dprio_reg_backwards", "on");
    // The czar reads the setting in its constructor. The setting can therefore be reset at once,
    // and this czar still prints backwards.
    ASMJW_SUBSPACE_CZAR_WJW backwards;
    cfg_set_value("asmjw_print_dprio_reg_backwards", "");
    // The same CMU is accepted again because each czar keeps its own subspaces.
    backwards.process_atom(cmu, streams);
    std::vector<DB_BIT_SETTING> five = register_bits(0, 0, 5);
    backwards.set_bits(1, k_cmu, five);
    std::vector<std::string> lines;
    backwards.print(nullptr, &lines, 1, k_quad);
    // The same 5 as before, now with the lowest bit first.
    EXPECT_EQ(lines[0], "1010000000000000");
}

} // namespace
