#include "transceiver_bench.h"

#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/json/cdb_json_reader.h"

#include <nlohmann/json.hpp>

namespace {

TYPE type(int number)
{
    return static_cast<TYPE>(number);
}

DB_INPUT_PORT_TYPE input(int number)
{
    return static_cast<DB_INPUT_PORT_TYPE>(number);
}

DB_OUTPUT_PORT_TYPE output(int number)
{
    return static_cast<DB_OUTPUT_PORT_TYPE>(number);
}

// Publishes each atom's block as the driver does for the blocks that the chip model does not know.
void publish(TEST_ASSEMBLY& assembly, std::map<const CDB_ATOM_NODE*, std::pair<int32_t, BLOCK>> blocks)
{
    assembly.before_atom = [blocks = std::move(blocks)](CDB_ATOM_NODE* atom) {
        const auto found = blocks.find(atom);
        if (found == blocks.end())
            return;
        ASM_MODEL::s_atom_asm_index = found->second.first;
        ASM_MODEL::s_atom_block_type = found->second.second;
    };
}

// The XN clock of triplet row 1 reaches row 6: the six-pack of rows 0 and 1 drives it up with its upper triplet, and
// the three six-packs above pass it on. Each six-pack writes at its top triplet.
TEST(NetworkSettings, AnXnRouteUpTheColumnSelectsItsSourceAndThenTheLineBelow)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 8, {1});
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* source = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 1);
    CDB_ATOM_NODE* destination = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 6);
    design.connect(design.out(source, output(7738)), destination, input(6));
    for (const TYPE setting : {type(3161), type(3162), type(3163)})
        for (const BLOCK block : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
            bench.assembly.add_group(setting, block, setting == type(3163) ? 1 : -1);
    bench.assemble();

    EXPECT_EQ(bench.assembly.settings(type(3161), -1, BLOCK_PM_PMA3_TOP),
              (std::map<uint32_t, uint32_t>{{0, 2}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(bench.assembly.settings(type(3162), -1, BLOCK_PM_PMA3_TOP),
              (std::map<uint32_t, uint32_t>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // Only the driver enable is written for the bottom triplets; entry 1 is the upper triplet's.
    EXPECT_TRUE(bench.assembly.settings(type(3161), -1, BLOCK_PM_PMA3_BOT).empty());
    EXPECT_EQ(bench.assembly.settings(type(3163), 1, BLOCK_PM_PMA3_TOP).at(0), 1u);
    EXPECT_EQ(bench.assembly.settings(type(3163), 1, BLOCK_PM_PMA3_BOT).at(0), 0u);
}

// A clock generation block that is also listed as a transmitter PMA, a block type of a lower number, is visited as
// that; it drives the XN clock all the same.
TEST(NetworkSettings, AnXnSourceListedUnderAnotherBlockTypeFirstStillRoutes)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 8, {1});
    std::vector<uint32_t> generators;
    for (const auto& triplet : bench.column.triplets)
        generators.insert(generators.end(), triplet.rx_buffers.begin(), triplet.rx_buffers.end());
    bench.assembly.database.add_block({.type = BLOCK_JW_TX_PMA, .gids = generators, .is_listed_only = true});
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* source = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 1);
    CDB_ATOM_NODE* destination = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 6);
    design.connect(design.out(source, output(7738)), destination, input(6));
    bench.assembly.add_group(type(3161), BLOCK_PM_PMA3_TOP);
    bench.assembly.add_group(type(3161), BLOCK_PM_PMA3_BOT);
    bench.assemble();

    EXPECT_EQ(bench.assembly.settings(type(3161), -1, BLOCK_PM_PMA3_TOP),
              (std::map<uint32_t, uint32_t>{{0, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

// With nothing routed, each bus of a side is driven from the first triplet whose row takes it: bus 0 from triplet 1
// downwards and upwards, bus 1 from triplet 0 upwards.
TEST(NetworkSettings, IdleFractionalPllBusesAreDrivenFromTheirFirstRow)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 4);
    for (const BLOCK block : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP}) {
        bench.assembly.add_group(type(3182), block);
        bench.assembly.add_group(type(3183), block, 0);
        bench.assembly.add_group(type(3183), block, 1);
    }
    bench.assemble();

    // Bottom triplets are rows 0 and 2, top ones rows 1 and 3.
    using SETTINGS = std::map<uint32_t, uint32_t>;
    EXPECT_EQ(bench.assembly.settings(type(3182), -1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 1}, {1, 0}}));
    EXPECT_EQ(bench.assembly.settings(type(3182), -1, BLOCK_PM_PMA3_TOP), (SETTINGS{{0, 1}, {1, 0}}));
    EXPECT_EQ(bench.assembly.settings(type(3183), 0, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, TRI_STATE}, {1, UP}}));
    EXPECT_EQ(bench.assembly.settings(type(3183), 0, BLOCK_PM_PMA3_TOP), (SETTINGS{{0, DN}, {1, UP}}));
    EXPECT_EQ(bench.assembly.settings(type(3183), 1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, TRI_STATE}, {1, UP}}));
    EXPECT_EQ(bench.assembly.settings(type(3183), 1, BLOCK_PM_PMA3_TOP), (SETTINGS{{0, UP}, {1, UP}}));
}

template <class NETWORK>
struct OPEN_IQTXRX : NETWORK {
    using NETWORK::m_sides;
};

// A channel that drives only lines 0 to 2 drives the b lines with the same source; whether that pair is legal is the
// family's.
TEST(NetworkSettings, AnIqtxrxSelectPairIsRepairedAndThenCheckedByTheFamily)
{
    TRANSCEIVER_BENCH halvernv_bench(DEV_FAMILY_HALVERNV);
    halvernv_bench.model();
    OPEN_IQTXRX<ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK> halvernv;
    halvernv.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    halvernv.set_side_state(halvernv.m_sides[1], 0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_2, 0, 1,
                            ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::CHANNEL_FEEDBACK, 1);
    halvernv.process_end_of_phase();
    const auto& repaired = halvernv.m_sides[1][0];
    EXPECT_EQ(repaired.iqtxrxclk_a_sel[0], 2u);
    EXPECT_EQ(repaired.iqtxrxclk_b_sel[0], 2u);
    EXPECT_EQ(repaired.to_chnl_fb[1], 1u);
    // An untouched channel keeps (5, 5).
    EXPECT_EQ(repaired.iqtxrxclk_b_sel[1], 5u);
    halvernv_bench.assembly.finish();

    TRANSCEIVER_BENCH obrelv_bench(DEV_FAMILY_OBRELV);
    obrelv_bench.model();
    OPEN_IQTXRX<ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK> obrelv;
    obrelv.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    obrelv.set_side_state(obrelv.m_sides[1], 0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_2, 0, 1,
                          ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::CHANNEL_FEEDBACK, 1);
    EXPECT_ASMJW_ERROR(obrelv.process_end_of_phase(), "Illegal setting: (side, triplet, channel) = (1,0,0):  "
                                                      "(iqtxrxclk_a_sel, iqtxrxclk_b_sel) =(2,2)");
    // Obrel V has six lines and no LC PLL feedback.
    EXPECT_ASMJW_ERROR(obrelv.set_side_state(obrelv.m_sides[1], 0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_0,
                                             0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::CHANNEL_FEEDBACK, 6),
                       "Illegal bus_line");
    EXPECT_ASMJW_ERROR(obrelv.set_side_state(obrelv.m_sides[1], 0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_0,
                                             0, 0, ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::LC_PLL_FEEDBACK, 1),
                       "Illegal dst_path");
}

// An atom of a block that drives the H clock but that is no PLL has no place to route from.
TEST(NetworkSettings, AnHClockAtomThatIsNoPllRoutesNothing)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 3, {5});
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* other = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, 0);
    design.connect(design.out(other, output(6858)), bench.pcs_atom(CDB_ATOM_HSSI_RX_PLD_PCS_INTERFACE_ENUM, 2),
                   input(6));
    CDB_ATOM_NODE* cdr = bench.atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, 2, 1);
    design.connect(design.out(cdr, output(6858)), bench.pcs_atom(CDB_ATOM_HSSI_RX_PLD_PCS_INTERFACE_ENUM, 0, 2),
                   input(6));
    for (const BLOCK block : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
        bench.assembly.add_group(type(3180), block);
    bench.assemble();
    // Counted from the top: triplet 2 of the column is H triplet 0. The CDR PLL of H triplet 0 drives down to H
    // triplet 2; the other atom would have driven upwards from H triplet 2.
    EXPECT_EQ(bench.assembly.settings(type(3180), -1, BLOCK_PM_PMA3_BOT),
              (std::map<uint32_t, uint32_t>{{0, DN}, {1, 0}}));
    EXPECT_EQ(bench.assembly.settings(type(3180), -1, BLOCK_PM_PMA3_TOP), (std::map<uint32_t, uint32_t>{{0, DN}}));
}

// The parameter writers.

struct PARAMETER_BENCH : TRANSCEIVER_BENCH {
    explicit PARAMETER_BENCH(int offset) : TRANSCEIVER_BENCH(DEV_FAMILY_HALVERNV, 2, {offset}), offset(offset) {}

    // An atom of the sub-block in channel 0 of the bottom triplet, published as the block's first.
    CDB_ATOM_NODE* sub_block_atom(CDB_ATOM_TYPE atom_type)
    {
        CDB_ATOM_NODE* added = atom(atom_type, 0);
        publish(assembly, {{added, {0, pma3(BLOCK_PM_PMA3_BOT, offset)}}});
        return added;
    }

    int offset;
};

TEST(ParameterWriters, BitVectorsOfTheFourBitParametersWriteFourBits)
{
    PARAMETER_BENCH bench(4);
    CDB_ATOM_NODE* atom = bench.sub_block_atom(CDB_ATOM_HALVERNV_HSSI_PMA_RX_DESER_ENUM);
    cga_current_interface()->set_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(3906),
                                             *ZTL_BOOL_VECTOR::from_string("101101"));
    cga_current_interface()->set_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(3905),
                                             *ZTL_BOOL_VECTOR::from_string("110"));
    cga_current_interface()->set_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(3903),
                                             *ZTL_BOOL_VECTOR::from_string("1"));
    const BLOCK block = pma3(BLOCK_PM_PMA3_BOT, 4);
    for (const int setting : {3011, 3009, 3005})
        bench.assembly.add_group(type(setting), block, -1, 8);
    bench.assemble();
    const ZTL_BOOL_VECTOR six = *ZTL_BOOL_VECTOR::from_string("101101");
    std::string expected;
    for (size_t bit = 0; bit < 4; ++bit)
        expected += six.test(bit) ? '1' : '0';
    EXPECT_EQ(bench.assembly.bits(type(3011), 0), expected + "----");
    // Another parameter writes all its bits; a shorter vector of a four-bit one is filled with zeros.
    EXPECT_EQ(bench.assembly.bits(type(3009), 0).find('-'), 3u);
    EXPECT_EQ(bench.assembly.bits(type(3005), 0), "1000----");
}

TEST(ParameterWriters, ATextParameterSelectsTheSettingOfItsText)
{
    PARAMETER_BENCH bench(1);
    bench.assembly.device.family_record().enumeration_texts["CDB_PM_RX_SD_SERIAL_LOOPBACK_ENUM"] = {
        {0, "serial_loopback_off"}, {1, "serial_loopback_on"}};
    CDB_ATOM_NODE* atom = bench.sub_block_atom(CDB_ATOM_HALVERNV_HSSI_PMA_RX_BUF_ENUM);
    cga_current_interface()->set_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(12202), 1);
    ASMDB_ARCH_GROUP_DESC group{.type = type(2946), .block_type = pma3(BLOCK_PM_PMA3_BOT, 1), .width = 4};
    group.enum_texts = {{"serial_loopback_off", 6}, {"serial_loopback_on", 9}};
    bench.assembly.database.add_arch_group(group);
    bench.assemble();
    EXPECT_EQ(bench.assembly.setting(type(2946), 0), 9u);
}

// An atom file names a parameter; the writers read it under the database's number, which the name must give.
TEST(ParameterWriters, ParametersNamedInAnAtomFileReachTheirWriters)
{
    // A setting written by the text of its value selects 2 for the text of value 0 and 5 for that of value 1.
    struct BY_TEXT {
        const char* enumeration = nullptr;
        std::array<const char*, 2> texts{}; // which the device gives
    };
    struct CASE {
        int setting;
        int offset;
        CDB_ATOM_TYPE atom_type;
        const char* parameter;
        CDB_JSON value;
        uint32_t written;
        BY_TEXT by_text = {};
    };
    const CASE cases[] = {
        {2883, 3, CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, "xn_clock_source_sel", 2, 2},
        {3059, 8, CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, "cdr_refclk_select", "rx_iqclk", 2},
        {3089,
         6,
         CDB_ATOM_HALVERNV_CDR_PLL_ENUM,
         "pcie_freq_control",
         1,
         5,
         {"CDB_PCIE_FREQ_CONTROL_ENUM", {"pcie_100mhz", "pcie_125mhz"}}},
        {3115, 5, CDB_ATOM_HALVERNV_LC_PLL_ENUM, "lcvco_sel", 1, 5, {"CDB_LCVCO_SEL_ENUM", {"high_freq", "low_freq"}}},
        {2879, 3, CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, "auto_negotiation", true, 1},
        {2881, 3, CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, "x1_clock_source_sel", 3, 3},
        {2882, 3, CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, "x1_div_m_sel", 2, 2},
        {2908, 1, CDB_ATOM_HALVERNV_HSSI_PMA_TX_SER_ENUM, "pm_tx_term_sel", 1, 1},
        {3066, 6, CDB_ATOM_HALVERNV_CDR_PLL_ENUM, "pfd_l_counter", 3, 3},
        {3067, 6, CDB_ATOM_HALVERNV_CDR_PLL_ENUM, "pd_l_counter", 2, 2},
        {3068, 6, CDB_ATOM_HALVERNV_CDR_PLL_ENUM, "fb_sel", 1, 1},
        {3119, 5, CDB_ATOM_HALVERNV_LC_PLL_ENUM, "l_counter", 4, 4},
    };
    for (const CASE& c : cases) {
        PARAMETER_BENCH bench(c.offset);
        ASMDB_ARCH_GROUP_DESC group{
            .type = type(c.setting), .block_type = pma3(BLOCK_PM_PMA3_BOT, c.offset), .width = 4};
        if (const BY_TEXT& by_text = c.by_text; by_text.enumeration) {
            bench.assembly.device.family_record().enumeration_texts[by_text.enumeration] = {{0, by_text.texts[0]},
                                                                                            {1, by_text.texts[1]}};
            group.enum_texts = {{by_text.texts[0], 2}, {by_text.texts[1], 5}};
        }
        CDB_ATOM_NODE* atom = bench.sub_block_atom(c.atom_type);
        cdb_json_read_parameter(atom, c.parameter, c.value);
        if (c.setting == 3059) {
            // The reference-clock select reads the clock-data recovery that it feeds.
            CDB_ATOM_NODE* recovery = bench.atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, 1);
            bench.assembly.design.connect(bench.assembly.design.out(atom, output(4510)), recovery, input(6));
            cga_current_interface()->set_bool_data(recovery, static_cast<CGA_BOOL_DATA_ENUM>(575), false);
        }
        bench.assembly.database.add_arch_group(group);
        bench.assemble();
        EXPECT_EQ(bench.assembly.setting(type(c.setting), 0), c.written) << c.parameter;
    }
}

TEST(ParameterWriters, ConvertersWriteOnlyForTheirSubBlocks)
{
    PARAMETER_BENCH bench(5);
    CDB_ATOM_NODE* atom = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM);
    cga_current_interface()->set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(330), 7);
    const BLOCK block = pma3(BLOCK_PM_PMA3_BOT, 5);
    bench.assembly.add_group(type(3064), block);
    // Offset 5 is no sub-block of the bit vectors: nothing happens, even for a type that they do not know.
    bench.assembly.add_group(type(3001), block);
    bench.assembly.add_group(type(2882), block);
    bench.assemble();
    EXPECT_EQ(bench.assembly.setting(type(3064), 0), 7u);
    EXPECT_EQ(bench.assembly.setting(type(3001), 0), std::nullopt);
    EXPECT_EQ(bench.assembly.setting(type(2882), 0), std::nullopt);
}

// The receiver's reference-clock select 5 of the middle channel takes the divider of its own triplet instead, when the
// divider is fed by a pin in that triplet and the clock-data recovery that the select feeds does not ask otherwise.
TEST(ParameterWriters, TheMiddleChannelsDividerSelectFollowsThePinOfItsTriplet)
{
    struct CASE {
        size_t pin_triplet;
        bool recovery_flag;
        size_t channel;
        uint32_t expected;
    };
    for (const CASE& test_case :
         {CASE{0, false, 1, 0}, CASE{1, false, 1, 5}, CASE{0, true, 1, 5}, CASE{0, false, 2, 5}}) {
        PARAMETER_BENCH bench(8);
        TEST_NETLIST& design = bench.assembly.design;
        CDB_ATOM_NODE* select = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, 0, test_case.channel);
        publish(bench.assembly, {{select, {0, pma3(BLOCK_PM_PMA3_BOT, 8)}}});
        cga_current_interface()->set_enum_data(select, static_cast<CGA_ENUM_DATA_ENUM>(4934), 5);
        // The other atoms lie in the triplets, outside the channels' sub-blocks.
        const auto beside_channels = [&](size_t row) {
            return bench.add_inside(DEV_ELEMENT_HSSI_CLOCK_DIVIDER, bench.column.triplets[row].triplet);
        };
        const uint32_t beside = beside_channels(0);
        CDB_ATOM_NODE* recovery = bench.atom_at(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, beside);
        design.connect(design.out(select, output(4510)), recovery, input(6));
        cga_current_interface()->set_bool_data(recovery, static_cast<CGA_BOOL_DATA_ENUM>(575), test_case.recovery_flag);
        CDB_ATOM_NODE* divider = bench.atom_at(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, beside);
        design.connect(design.out(divider, output(1)), select, input(6685));
        const TEST_PIN pin = design.input_pin("refclk");
        TEST_NETLIST::place(pin.input_buffer, test_case.pin_triplet == 0 ? beside : beside_channels(1));
        design.connect(pin.signal, divider, input(3259));
        bench.assembly.add_group(type(3059), pma3(BLOCK_PM_PMA3_BOT, 8));
        bench.assemble();
        EXPECT_EQ(bench.assembly.setting(type(3059), 0), test_case.expected)
            << "pin in triplet " << test_case.pin_triplet << ", flag " << test_case.recovery_flag << ", channel "
            << test_case.channel;
    }
}

// Offset cancellation is switched on for the receivers' clock-data recovery, sub-block 6, and not for sub-block 7.
TEST(ParameterWriters, OffsetCancellationIsForTheClockDataRecoveryOnly)
{
    for (const auto& [offset, expected] :
         {std::pair{6, std::optional<uint32_t>(1)}, std::pair{7, std::optional<uint32_t>()}}) {
        PARAMETER_BENCH bench(offset);
        bench.sub_block_atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM);
        bench.assembly.add_group(type(3192), pma3(BLOCK_PM_PMA3_BOT, offset));
        bench.assemble();
        EXPECT_EQ(bench.assembly.setting(type(3192), 0), expected) << "offset " << offset;
    }
}

// The reference-clock divider of a triplet: the coupling sets three buffer options, and dividing by 1 clears the
// first.
TEST(PowerSettings, ReferenceClockBuffersFollowTheCouplingAndTheDivision)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* divider =
        bench.atom_at(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM,
                      bench.add_inside(DEV_ELEMENT_HSSI_CLOCK_DIVIDER, bench.column.triplets[0].triplet));
    publish(bench.assembly, {{divider, {0, BLOCK_PM_PMA3_BOT}}});
    const CGA_INTERFACE& cga = *cga_current_interface();
    cga.set_enum_data(divider, static_cast<CGA_ENUM_DATA_ENUM>(67), 3);
    cga.set_uint_data(divider, static_cast<CGA_UINT_DATA_ENUM>(62), 1);
    cga.set_bool_data(divider, static_cast<CGA_BOOL_DATA_ENUM>(613), false);
    for (const int setting : {3185, 3186, 3187, 3188})
        bench.assembly.add_group(type(setting), BLOCK_PM_PMA3_BOT);
    bench.assemble();
    EXPECT_EQ(bench.assembly.setting(type(3185), 0), 1u);
    EXPECT_EQ(bench.assembly.setting(type(3186), 0), 0u);
    EXPECT_EQ(bench.assembly.setting(type(3187), 0), 1u);
    EXPECT_EQ(bench.assembly.setting(type(3188), 0), 0u);
}

// A buffer group beyond the triplet's buffers, and a triplet name without a side, stop the run instead of writing
// out of place.
TEST(MendedFaults, AnIndexOutsideItsTableIsAnInternalError)
{
    {
        TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
        bench.assembly.add_group(type(3142), BLOCK_PM_PMA3_BOT, 11);
        EXPECT_ASMJW_ERROR(bench.assemble(), "arch_index < iqclk_buf_count");
    }
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.assembly.device.die().set_element_name(bench.column.triplets[0].triplet, "pma3");
    CDB_ATOM_NODE* serialiser = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_SER_ENUM, 0);
    cga_current_interface()->set_bool_data(serialiser, CGA_BOOL_PMA_DIRECT, true);
    bench.assembly.add_group(type(4470), BLOCK_PM_PMA3_BOT);
    EXPECT_ASMJW_ERROR(bench.assemble(), "strstr(icd_name.c_str(), \"pma_r\") || strstr(icd_name.c_str(), \"pma_l\")");
}

// The base addresses of a triplet's channels as the database lists them: channel number and address.
ASMDB_DIRT addresses(std::vector<std::pair<int, int>> channels)
{
    ASMDB_DIRT data(ASMDB_DIRT_ARCH_GROUP_DATA);
    for (const auto& [channel, address] : channels) {
        ASMDB_DIRT& child = data.add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY));
        child.add_child(ASMDB_DIRT(static_cast<ASMDB_DIRT_TYPE>(4), std::vector{channel}));
        child.add_child(ASMDB_DIRT(static_cast<ASMDB_DIRT_TYPE>(24), std::vector{address}));
    }
    return data;
}

// The base addresses of the receive buffers, by their channel in the triplet. A buffer is a block of its own and a
// sub-block of its triplet; the group of each block type writes the buffers of its type, though the chip model lists
// the buffer's own block first.
TEST(BaseAddresses, ReceiveBuffersTakeTheAddressOfTheirChannel)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    std::vector<uint32_t> buffers;
    for (const TEST_TRIPLET& triplet : bench.column.triplets)
        buffers.insert(buffers.end(), triplet.rx_buffers.begin(), triplet.rx_buffers.end());
    bench.assembly.add_block(BLOCK_JW_RX_PMA, buffers);
    bench.assembly.database.add_arch_group({type(3191), BLOCK_PM_PMA3_TOP_RX_BUF, -1, 8},
                                           addresses({{0, 16}, {1, 32}, {2, 48}}));
    bench.assembly.database.add_arch_group({type(3191), BLOCK_JW_RX_PMA, -1, 8});
    bench.assembly.add_block(BLOCK_PM_PMA3_TOP_RX_BUF, bench.column.triplets[1].rx_buffers);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3191), -1, BLOCK_JW_RX_PMA),
              (std::map<uint32_t, uint32_t>{{0, 16}, {1, 32}, {2, 48}, {3, 16}, {4, 32}, {5, 48}}));
    EXPECT_EQ(bench.assembly.settings(type(3191), -1, BLOCK_PM_PMA3_TOP_RX_BUF),
              (std::map<uint32_t, uint32_t>{{0, 16}, {1, 32}, {2, 48}}));
}

// Only the channels in a container of the group's kind are numbered, each with the address of its place in its
// triplet. On Halvern V the container kind follows the group's block type.
TEST(BaseAddresses, TheServedChannelsAreNumberedInTheDiesOrder)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = bench.assembly.device;
    const auto element = [](int number) { return static_cast<DEV_ELEMENT_ENUM>(number); };
    // Channels 0 and 1 lie in containers of one kind, 2 to 4 in the other's, 5 in the kind of the other families.
    constexpr int k_containers[] = {821, 821, 1138, 1138, 1138, 820};
    for (int channel = 0; channel < 6; ++channel) {
        const uint32_t container = device.add_block({.element = element(k_containers[channel]), .x = 1 + channel});
        device.add_block({.element = DEV_ELEMENT_HSSI_CHANNEL, .x = 1 + channel, .parent = container});
    }
    const BLOCK block_414 = static_cast<BLOCK>(414), other_block = static_cast<BLOCK>(415);
    // Instances for the groups; the channels are not blocks of their own.
    bench.assembly.add_block(block_414, {1, 2, 3});
    bench.assembly.add_block(other_block, {1, 2});
    for (const BLOCK block : {block_414, other_block})
        bench.assembly.database.add_arch_group({type(3464), block, -1, 8}, addresses({{0, 16}, {1, 32}, {2, 48}}));
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3464), -1, block_414),
              (std::map<uint32_t, uint32_t>{{0, 48}, {1, 16}, {2, 32}}));
    EXPECT_EQ(bench.assembly.settings(type(3464), -1, other_block), (std::map<uint32_t, uint32_t>{{0, 16}, {1, 32}}));
}

} // namespace

namespace {

TEST(BaseAddresses, TheChannelsOfTheDatabaseComeInOrder)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    ASMDB_DIRT data(ASMDB_DIRT_ARCH_GROUP_DATA);
    ASMDB_DIRT& child = data.add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY));
    child.add_child(ASMDB_DIRT(static_cast<ASMDB_DIRT_TYPE>(4), std::vector{1}));
    child.add_child(ASMDB_DIRT(static_cast<ASMDB_DIRT_TYPE>(24), std::vector{16}));
    bench.assembly.database.add_arch_group({type(3191), BLOCK_PM_PMA3_TOP_RX_BUF, -1, 8}, data);
    bench.assembly.add_block(BLOCK_PM_PMA3_TOP_RX_BUF, bench.column.triplets[1].rx_buffers);
    EXPECT_ASMJW_ERROR(bench.assemble(), "Incorrect channel number order of TRMM_BASE_ADDR in the DDB");
}

} // namespace

namespace {

// A left triplet's data-in selects follow those of the right half of the die.
TEST(DataPaths, APmaDirectDeserialiserSelectsItsTripletsDataIn)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = bench.assembly.device;
    for (int select = 0; select < 12; ++select)
        device.add_block(
            {.element = static_cast<DEV_ELEMENT_ENUM>(1077), .x = 11, .y = 0, .sub_location = select, .z = select});
    device.die().set_element_name(bench.column.triplets[0].triplet, "pma_l2");
    device.die().set_element_name(bench.column.triplets[1].triplet, "pma_r2");
    for (size_t row = 0; row < 2; ++row) {
        // As an atom file gives it.
        cdb_json_read_parameter(bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_RX_DESER_ENUM, row), "pma_direct", true);
    }
    bench.assembly.add_group(type(4471), BLOCK_JW_RX_PCS);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(4471)), (std::map<uint32_t, uint32_t>{{2, 1}, {9, 1}}));
}

// Obrel V's direct PMA paths: a serialiser and a deserialiser of a triplet from 3 up are set by their channel, those
// of the three lowest triplets share a group per position; the right triplets' selects follow the left ones'.
TEST(DataPaths, ObrelVSelectsTheDirectPmaPathByTripletAndChannel)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_OBRELV, 8);
    struct CASE {
        CDB_ATOM_TYPE atom_type;
        size_t triplet, channel;
    };
    for (const CASE& atom :
         {CASE{CDB_ATOM_OBRELV_HSSI_PMA_RX_DESER_ENUM, 4, 0}, CASE{CDB_ATOM_OBRELV_HSSI_PMA_RX_DESER_ENUM, 1, 1},
          CASE{CDB_ATOM_OBRELV_HSSI_PMA_TX_SER_ENUM, 3, 2}}) {
        CDB_ATOM_NODE* added = bench.atom(atom.atom_type, atom.triplet, atom.channel);
        cga_current_interface()->set_bool_data(added, CGA_BOOL_PMA_DIRECT, true);
    }
    for (const auto& [setting, index] :
         {std::pair{4467, 0}, std::pair{4468, 2}, std::pair{4469, 2}, std::pair{4469, 0}})
        bench.assembly.add_group(type(setting), BLOCK_JW_RX_PCS, index);
    bench.assemble();
    // Half of the eight triplets are counted before the right ones: 4 + 4 - 6, the second lowest triplet's position,
    // and 3 + 4.
    using SETTINGS = std::map<uint32_t, uint32_t>;
    EXPECT_EQ(bench.assembly.settings(type(4467), 0, BLOCK_JW_RX_PCS), (SETTINGS{{2, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(4468), 2, BLOCK_JW_RX_PCS), (SETTINGS{{1, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(4469), 2, BLOCK_JW_RX_PCS), (SETTINGS{{7, 1}}));
    EXPECT_TRUE(bench.assembly.settings(type(4469), 0, BLOCK_JW_RX_PCS).empty());
}

// A transmitter clock generator fed by a PLL's DPA clock that leaves over the fast-clock line enables the fast clock at
// the middle block of its group of three; a DPA clock that leaves over another line enables nothing.
TEST(DataPaths, TheDpaFastClockIsEnabledAtTheMiddleOfItsThreeBlocks)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV, 4, {1});
    TEST_NETLIST& design = bench.assembly.design;
    const BLOCK block = pma3(BLOCK_PM_PMA3_BOT, 1);
    std::map<const CDB_ATOM_NODE*, std::pair<int32_t, BLOCK>> blocks;
    for (const auto& [row, line] : {std::pair{2, 639}, std::pair{0, 1}}) {
        CDB_ATOM_NODE* dpa = design.add(CDB_ATOM_HALVERNV_PLL_DPA_OUTPUT_ENUM, fmt::format("dpa{}", row));
        CDB_ATOM_NODE* generator = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_TX_CGB_ENUM, static_cast<size_t>(row), 2);
        blocks[generator] = {row == 2 ? 5 : 2, block};
        CDB_ATOM_ITERM* clock = design.connect(design.out(dpa, output(7878)), generator, input(6760));
        design.route(clock,
                     {{static_cast<CDB_RE_TYPE>(line), bench.column.triplets[static_cast<size_t>(row)].triplet}});
    }
    publish(bench.assembly, blocks);
    bench.assembly.add_group(type(3154), block);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3154), -1, block), (std::map<uint32_t, uint32_t>{{4, 1}}));
}

// A hard IP in configuration-via-protocol mode sets the mode of the triplet that holds its interface's channel.
TEST(ModeSettings, TheCvpModeIsSetForTheChannelOfTheHardIpsInterface)
{
    TRANSCEIVER_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* hard_ip = bench.atom(CDB_ATOM_HSSI_GEN3_PCIE_HIP_ENUM, 1);
    cga_current_interface()->set_enum_data(hard_ip, CGA_ENUM_HD_KORPE3_HIP_GEN3_IN_CVP_MODE, 1);
    cga_current_interface()->set_enum_data(hard_ip, CGA_ENUM_HD_KORPE3_HIP_HRDRSTCTRL_EN, 0);
    CDB_ATOM_NODE* interface = bench.pcs_atom(CDB_ATOM_HSSI_COMMON_PLD_PCS_INTERFACE_ENUM, 0, 2);
    design.connect(design.out(hard_ip, output(1)), interface, DB_PLD_PCS_INTERFACE_INPUT_6623, 11);
    publish(bench.assembly, {{interface, {0, BLOCK_PM_PMA3_BOT}}});
    for (const int index : {1, 2})
        bench.assembly.add_group(type(3156), BLOCK_PM_PMA3_BOT, index);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3156), 2, BLOCK_PM_PMA3_BOT), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_TRUE(bench.assembly.settings(type(3156), 1, BLOCK_PM_PMA3_BOT).empty());
}

} // namespace
