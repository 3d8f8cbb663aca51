#include "transceiver_bench.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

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

// Atoms published as blocks of one sub-block of the bottom triplet.
struct SELECT_BENCH : TRANSCEIVER_BENCH {
    explicit SELECT_BENCH(int offset, int triplets = 2, DEV_FAMILY_ENUM family = DEV_FAMILY_HALVERNV)
        : TRANSCEIVER_BENCH(family, triplets, {offset}), block(pma3(BLOCK_PM_PMA3_BOT, offset))
    {
        assembly.before_atom = [this](CDB_ATOM_NODE* atom) {
            const auto found = published.find(atom);
            if (found == published.end())
                return;
            ASM_MODEL::s_atom_asm_index = found->second;
            ASM_MODEL::s_atom_block_type = block;
        };
    }

    CDB_ATOM_NODE* sub_block_atom(CDB_ATOM_TYPE atom_type, int32_t index = 0)
    {
        CDB_ATOM_NODE* added = atom(atom_type, 0, static_cast<size_t>(index));
        published[added] = index;
        return added;
    }

    // A reference-clock divider right in the triplet of `row`, not in a channel.
    CDB_ATOM_NODE* triplet_divider(size_t row)
    {
        CDB_ATOM_NODE* divider = sub_block_atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM);
        TEST_NETLIST::place(divider, add_inside(DEV_ELEMENT_HSSI_CLOCK_DIVIDER, column.triplets.at(row).triplet));
        return divider;
    }

    // A routing element with a block-level-connection name in the cell of triplet `row`.
    TEST_HOP named(CDB_RE_TYPE re_type, const std::string& name, int index, size_t row)
    {
        const DEV_LOCATION place = assembly.device.die().get_location(column.triplets.at(row).triplet);
        return {re_type,
                assembly.device.add_named_wire(
                    {.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = place[DEV_LOCATION_X], .y = place[DEV_LOCATION_Y]},
                    name, index)};
    }

    BLOCK block;
    std::map<const CDB_ATOM_NODE*, int32_t> published;
};

TEST(ClockSelects, TheLcPllReferenceIsItsLastDrivenInput)
{
    SELECT_BENCH bench(5);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_OTERM* clock = design.out(design.lut("clock"));
    CDB_ATOM_NODE* both = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 0);
    design.connect(clock, both, input(9219));
    design.connect(clock, both, input(9220));
    CDB_ATOM_NODE* one = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 1);
    design.connect(clock, one, input(9223));
    CDB_ATOM_NODE* tied = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 2);
    design.tie(false, tied, input(9219));
    bench.assembly.add_group(type(3112), bench.block);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3112)), (std::map<uint32_t, uint32_t>{{0, 2}, {1, 1}}));
}

// The LC PLL's reference: from a reference-clock select by the select's own setting, else from the IQ clock line that
// reaches it through its two IQ elements, named by the line's text or, for a fractional PLL's line, by its position.
TEST(ClockSelects, TheLcPllIqClockNamesTheLineThatReachesIt)
{
    SELECT_BENCH bench(5);
    TEST_NETLIST& design = bench.assembly.design;
    bench.assembly.device.family_record().enumeration_texts["CDB_CDR_REFCLK_SELECT_ENUM"] = {{7, "REF_IQCLK3"}};
    CDB_ATOM_OTERM* clock = design.out(design.lut("clock"));
    const auto line_into = [&](int32_t index, const std::string& line, int line_index) {
        CDB_ATOM_NODE* pll = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, index);
        design.route(design.connect(clock, pll, input(9219)),
                     {bench.named(static_cast<CDB_RE_TYPE>(705), line, line_index, 0),
                      bench.named(static_cast<CDB_RE_TYPE>(1), "LC_PLL_IQCLK_RE", 0, 0),
                      bench.named(static_cast<CDB_RE_TYPE>(1), "LC_PLL_IQCLK_COMPATABILITY_RE", 0, 0),
                      bench.named(static_cast<CDB_RE_TYPE>(817), "LC_PLL_IN_RE", 0, 0)});
    };
    line_into(0, "REF_IQCLK_RE", 3);
    line_into(1, "FFPLL_REF_IQCLK_RE", 1);
    CDB_ATOM_NODE* select = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, 1);
    cga_current_interface()->set_enum_data(select, static_cast<CGA_ENUM_DATA_ENUM>(12165), 9);
    design.connect(design.out(select, output(1)), bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 2), input(9219));
    bench.assembly.add_group(type(3139), bench.block);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3139)), (std::map<uint32_t, uint32_t>{{0, 7}, {1, 4}, {2, 9}}));
}

// A channel's reference-clock select is written at its triplet by the group of its channel; selects 27 and 28 are not.
TEST(ClockSelects, AChannelsReferenceSelectGoesToTheGroupOfItsChannel)
{
    SELECT_BENCH bench(8);
    const CGA_INTERFACE& cga = *cga_current_interface();
    cga.set_enum_data(bench.sub_block_atom(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, 1),
                      static_cast<CGA_ENUM_DATA_ENUM>(4934), 3);
    cga.set_enum_data(bench.sub_block_atom(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, 2),
                      static_cast<CGA_ENUM_DATA_ENUM>(4934), 27);
    for (const int32_t channel : {0, 1, 2})
        bench.assembly.add_group(type(3144), BLOCK_PM_PMA3_BOT, channel);
    bench.assemble();
    EXPECT_TRUE(bench.assembly.settings(type(3144), 0, BLOCK_PM_PMA3_BOT).empty());
    EXPECT_EQ(bench.assembly.settings(type(3144), 1, BLOCK_PM_PMA3_BOT), (std::map<uint32_t, uint32_t>{{0, 3}}));
    EXPECT_TRUE(bench.assembly.settings(type(3144), 2, BLOCK_PM_PMA3_BOT).empty());
}

// An ATT channel's clock-data recovery selects its reference by the first kind of source on its path, in the order IQ
// clock, reference clock, core clock; a path with none of them is an internal error.
TEST(ClockSelects, TheAttRecoverySelectsItsReferenceByTheSourceOnItsPath)
{
    const auto route_to = [](SELECT_BENCH& bench, int32_t index, std::vector<std::string> sources) {
        TEST_NETLIST& design = bench.assembly.design;
        CDB_ATOM_NODE* recovery = bench.sub_block_atom(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_ATT_ENUM, index);
        std::vector<TEST_HOP> hops;
        for (const std::string& source : sources)
            hops.push_back(bench.named(static_cast<CDB_RE_TYPE>(725), source, 0, 0));
        hops.push_back(bench.named(static_cast<CDB_RE_TYPE>(1), "ATT_REFCLK_IN", 0, 0));
        design.route(design.connect(design.out(design.lut(fmt::format("clock{}", index))), recovery, input(3154)),
                     hops);
    };
    {
        SELECT_BENCH bench(6);
        route_to(bench, 0, {"REFCLK", "IQCLK"});
        route_to(bench, 1, {"PLDCLK"});
        bench.assembly.add_group(type(2839), bench.block);
        bench.assemble();
        EXPECT_EQ(bench.assembly.settings(type(2839)), (std::map<uint32_t, uint32_t>{{0, 0}, {1, 2}}));
    }
    SELECT_BENCH unknown(6);
    route_to(unknown, 0, {"OTHER"});
    unknown.assembly.add_group(type(2839), unknown.block);
    EXPECT_ASMJW_ERROR(unknown.assemble(), "Unexpected reference clk source for the ATT");
}

TEST(ClockSelects, TheLcPllFeedbackTakesOnlyItsTwoSources)
{
    SELECT_BENCH bench(5);
    CDB_ATOM_NODE* pll = bench.sub_block_atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM);
    cga_current_interface()->set_enum_data(pll, static_cast<CGA_ENUM_DATA_ENUM>(12361), 2);
    bench.assembly.add_group(type(3113), bench.block);
    EXPECT_ASMJW_ERROR(bench.assemble(), "Illegal fbclk_sel");
}

TEST(ClockSelects, TheParallelClockIsSelectedByItsSourceAndItsPort)
{
    SELECT_BENCH bench(10);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* buffer = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_RX_BUF_ENUM, 1);
    CDB_ATOM_NODE* by_buffer = bench.sub_block_atom(CDB_ATOM_HALVERNV_CLKBUF_ENUM, 0);
    design.connect(design.out(buffer, output(9874)), by_buffer, input(69));
    CDB_ATOM_NODE* deserialiser = bench.atom(CDB_ATOM_OBRELV_HSSI_PMA_RX_DESER_ENUM, 1);
    CDB_ATOM_NODE* other_port = bench.sub_block_atom(CDB_ATOM_HALVERNV_CLKBUF_ENUM, 1);
    design.connect(design.out(deserialiser, output(7727)), other_port, input(69));
    bench.assembly.add_group(type(3145), bench.block);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3145)), (std::map<uint32_t, uint32_t>{{0, 0}}));
}

// The fractional PLL's reference comes over the IQ clock line of a triplet, whose block takes the setting.
TEST(ClockSelects, TheFractionalPllReferenceNamesItsLineInTheLinesTriplet)
{
    SELECT_BENCH bench(1, 3);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* select = bench.sub_block_atom(CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM);
    CDB_ATOM_ITERM* reference = design.connect(design.out(design.lut("clock")), select, input(6976));
    // The line lies in triplet 2, a bottom triplet, whose block is the second.
    design.route(reference, {bench.named(static_cast<CDB_RE_TYPE>(705), "REF_IQCLK_RE", 10, 2),
                             bench.named(static_cast<CDB_RE_TYPE>(705), "FPLL_IN_RE", 0, 0)});
    bench.assembly.add_group(type(3189), BLOCK_PM_PMA3_BOT);
    bench.assembly.add_group(type(3189), BLOCK_PM_PMA3_TOP);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3189), -1, BLOCK_PM_PMA3_BOT), (std::map<uint32_t, uint32_t>{{1, 11}}));
    EXPECT_TRUE(bench.assembly.settings(type(3189), -1, BLOCK_PM_PMA3_TOP).empty());
}

// The lines that a fractional PLL's two selects name, by family: Halvern V has eleven reference and eleven receiver
// lines and names the two lines of the fractional PLLs, Obrel V has six of each and names no line of the fractional
// PLLs. A line beyond the family's is an internal error.
struct FPLL_LINE_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    int group; // the reference select, or the receiver select
    int input; // of the select atom that the group reads
    const char* line;
    int line_index;
    uint32_t value;    // at the line's triplet, when no error is expected
    const char* error; // the internal error, or null
};

const FPLL_LINE_CASE k_fpll_line_cases[] = {
    {"ObrelVLastReferenceLine", DEV_FAMILY_OBRELV, 3189, 6976, "REF_IQCLK_RE", 5, 6, nullptr},
    {"ObrelVReferenceLineBeyondSix", DEV_FAMILY_OBRELV, 3189, 6976, "REF_IQCLK_RE", 6, 0,
     "(blc_index >=0) && (blc_index <= 5)"},
    {"ObrelVFractionalPllLine", DEV_FAMILY_OBRELV, 3189, 6976, "FFPLL_REF_IQCLK_RE", 0, 0,
     "ASM support for FFPLL_REF_IQCLK_RE NYI"},
    {"ObrelVReceiverLineBeyondSix", DEV_FAMILY_OBRELV, 4580, 6977, "RX_IQCLK_RE", 6, 0,
     "(blc_index >=0) && (blc_index <= 5)"},
    {"HalvernVFirstFractionalPllLine", DEV_FAMILY_HALVERNV, 3189, 6976, "FFPLL_REF_IQCLK_RE", 0, 0, nullptr},
    {"HalvernVFractionalPllLineBeyondTwo", DEV_FAMILY_HALVERNV, 3189, 6976, "FFPLL_REF_IQCLK_RE", 2, 0,
     "(blc_index >=0) && (blc_index <= 1)"},
    {"HalvernVLastReceiverLine", DEV_FAMILY_HALVERNV, 4580, 6977, "RX_IQCLK_RE", 10, 10, nullptr},
    {"HalvernVReceiverLineBeyondEleven", DEV_FAMILY_HALVERNV, 4580, 6977, "RX_IQCLK_RE", 11, 0,
     "(blc_index >=0) && (blc_index <= 10)"},
};

class FractionalPllLines : public testing::TestWithParam<FPLL_LINE_CASE> {};

TEST_P(FractionalPllLines, TheSelectsNameOnlyTheLinesOfTheirFamily)
{
    const FPLL_LINE_CASE& expected = GetParam();
    SELECT_BENCH bench(1, 4, expected.family);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* select = bench.sub_block_atom(CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM);
    CDB_ATOM_ITERM* clock = design.connect(design.out(design.lut("clock")), select, input(expected.input));
    // The line lies in triplet 2, a bottom triplet, whose block is the second.
    design.route(clock, {bench.named(static_cast<CDB_RE_TYPE>(705), expected.line, expected.line_index, 2),
                         bench.named(static_cast<CDB_RE_TYPE>(705), "FPLL_IN_RE", 0, 0)});
    bench.assembly.add_group(type(expected.group), BLOCK_PM_PMA3_BOT);
    if (expected.error) {
        EXPECT_ASMJW_ERROR(bench.assemble(), expected.error);
        return;
    }
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(expected.group), -1, BLOCK_PM_PMA3_BOT),
              (std::map<uint32_t, uint32_t>{{1, expected.value}}));
}

INSTANTIATE_TEST_SUITE_P(ClockSelects, FractionalPllLines, testing::ValuesIn(k_fpll_line_cases),
                         [](const testing::TestParamInfo<FPLL_LINE_CASE>& info) { return info.param.name; });

// A reference IQ clock passes from its triplet through a bottom output into the next triplet's line: both triplets
// enable the buffer of that line.
TEST(IqClockBuffers, AReferenceClockEnablesItsLineInEachTripletThatItPasses)
{
    SELECT_BENCH bench(9, 3);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* source = bench.triplet_divider(1);
    CDB_ATOM_NODE* sink = bench.atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 2);
    CDB_ATOM_ITERM* clock = design.connect(design.out(source, output(7752)), sink, input(9219));
    const auto re = [](int number) { return static_cast<CDB_RE_TYPE>(number); };
    design.route(clock, {bench.named(re(1), "REFCLK_OUT", 0, 1), bench.named(re(705), "REF_IQCLK_RE", 4, 1),
                         bench.named(re(1), "REF_IQCLK_B_OUT", 4, 1), bench.named(re(1), "REF_IQCLK_IN", 4, 2),
                         bench.named(re(705), "REF_IQCLK_RE", 4, 2)});
    for (const int index : {3, 4}) {
        bench.assembly.add_group(type(3142), BLOCK_PM_PMA3_BOT, index);
        bench.assembly.add_group(type(3142), BLOCK_PM_PMA3_TOP, index);
    }
    bench.published.clear();
    bench.published[source] = 0;
    bench.block = pma3(BLOCK_PM_PMA3_TOP, 9);
    bench.assemble();
    // Triplet 1 is the first top one, triplet 2 the second bottom one.
    EXPECT_EQ(bench.assembly.settings(type(3142), 4, BLOCK_PM_PMA3_TOP), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(3142), 4, BLOCK_PM_PMA3_BOT), (std::map<uint32_t, uint32_t>{{1, 1}}));
    EXPECT_TRUE(bench.assembly.settings(type(3142), 3, BLOCK_PM_PMA3_BOT).empty());
}

// A receiver IQ clock, that of a receiver pin which the divider of its channel passes on, leaves the channel through
// the channel's select into its triplet's line, and goes up from there into the next triplet's line: both triplets
// enable the buffer of that line.
TEST(IqClockBuffers, AReceiverClockEnablesItsLineFromItsChannelOn)
{
    SELECT_BENCH bench(9, 3);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* source = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 1, 2);
    // The sink lies outside the channels, whose atoms of this sub-block would all be sources.
    CDB_ATOM_NODE* sink = bench.atom_at(CDB_ATOM_HALVERNV_LC_PLL_ENUM,
                                        bench.add_inside(DEV_ELEMENT_LC_PLL, bench.column.triplets[2].triplet));
    CDB_ATOM_ITERM* clock = design.connect(design.out(source, output(7752)), sink, input(9219));
    const auto re = [](int number) { return static_cast<CDB_RE_TYPE>(number); };
    design.route(clock, {bench.named(re(1), "RX_CLK_OUT", 0, 1), bench.named(re(698), "RX_IQCLK_OUT", 0, 1),
                         bench.named(re(1), "RX_IQCLK_SEL_RE", 0, 1), bench.named(re(705), "RX_IQCLK_RE", 6, 1),
                         bench.named(re(1), "RX_IQCLK_T_OUT", 6, 1), bench.named(re(1), "RX_IQCLK_IN", 6, 2),
                         bench.named(re(705), "RX_IQCLK_RE", 6, 2)});
    for (const int index : {5, 6}) {
        bench.assembly.add_group(type(3143), BLOCK_PM_PMA3_BOT, index);
        bench.assembly.add_group(type(3143), BLOCK_PM_PMA3_TOP, index);
    }
    bench.published.clear();
    bench.published[source] = 0;
    bench.block = pma3(BLOCK_PM_PMA3_TOP, 9);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(type(3143), 6, BLOCK_PM_PMA3_TOP), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(type(3143), 6, BLOCK_PM_PMA3_BOT), (std::map<uint32_t, uint32_t>{{1, 1}}));
    EXPECT_TRUE(bench.assembly.settings(type(3143), 5, BLOCK_PM_PMA3_TOP).empty());
}

// A Halvern V triplet has eleven reference buffers; a line numbered beyond them has none to enable.
TEST(MendedFaults, AReferenceLineBeyondTheTripletsBuffersIsAnInternalError)
{
    SELECT_BENCH bench(9);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* source = bench.triplet_divider(0);
    CDB_ATOM_NODE* sink = bench.atom(CDB_ATOM_HALVERNV_LC_PLL_ENUM, 1);
    CDB_ATOM_ITERM* clock = design.connect(design.out(source, output(7752)), sink, input(9219));
    design.route(clock, {bench.named(static_cast<CDB_RE_TYPE>(1), "REFCLK_OUT", 0, 0),
                         bench.named(static_cast<CDB_RE_TYPE>(705), "REF_IQCLK_RE", 11, 0)});
    bench.assembly.add_group(type(3142), BLOCK_PM_PMA3_BOT, 0);
    EXPECT_ASMJW_ERROR(bench.assemble(), "blc_index < iqclk_buf_count");
}

// Every divider of a triplet is a block of the IQ clock sources, also those that put no clock on the lines, as that of
// a channel whose pin's clock stays in the channel: they mark no buffer, and the assembler goes on.
TEST(MendedFaults, ADividerThatPutsNoClockOnTheIqLinesMarksNothing)
{
    SELECT_BENCH bench(9);
    bench.triplet_divider(0);
    CDB_ATOM_NODE* channel_divider = bench.atom(CDB_ATOM_HALVERNV_HSSI_REFCLK_DIVIDER_ENUM, 0, 1);
    bench.published[channel_divider] = 1;
    for (const int buffers : {3142, 3143})
        bench.assembly.add_group(type(buffers), BLOCK_PM_PMA3_BOT, 0);
    bench.assemble();
    for (const int buffers : {3142, 3143})
        EXPECT_TRUE(bench.assembly.settings(type(buffers), 0, BLOCK_PM_PMA3_BOT).empty()) << buffers;
}

} // namespace

namespace {

// A deserialiser's clock on IQTXRX line 4 feeds the channel feedback of channel 1 in its own triplet: the channel's b
// select takes the deserialiser, and the destination records the line.
TEST(IqtxrxNetwork, AChannelFeedbackRecordsItsLineAndTheSourcesSelect)
{
    SELECT_BENCH bench(1, 3);
    TEST_NETLIST& design = bench.assembly.design;
    const TEST_TRIPLET& triplet = bench.column.triplets[2];
    CDB_ATOM_NODE* source = bench.atom(CDB_ATOM_HALVERNV_HSSI_PMA_RX_DESER_ENUM, 2, 1);
    CDB_ATOM_NODE* feedback = bench.atom(CDB_ATOM_HALVERNV_CDR_PLL_ENUM, 2, 0);
    bench.published[feedback] = 0;
    CDB_ATOM_ITERM* clock = design.connect(design.out(source, output(7749)), feedback, input(3167));
    const auto wire_at = [&](uint32_t gid, CDB_RE_TYPE re_type, const std::string& name, int index) {
        const DEV_LOCATION place = bench.assembly.device.die().get_location(gid);
        return TEST_HOP{re_type, bench.assembly.device.add_named_wire({.element = DEV_ELEMENT_BLOCK_OWNED_WIRE,
                                                                       .x = place[DEV_LOCATION_X],
                                                                       .y = place[DEV_LOCATION_Y]},
                                                                      name, index)};
    };
    design.route(clock, {wire_at(triplet.triplet, static_cast<CDB_RE_TYPE>(705), "IQTXRXCLK_TRIPLET_RE", 0),
                         wire_at(triplet.pma_channels[1], static_cast<CDB_RE_TYPE>(698), "IQTXRXCLK_CH_RE", 0),
                         wire_at(triplet.pma_channels[1], static_cast<CDB_RE_TYPE>(1), "IQTXRXCLK_RE", 4)});
    for (const int setting : {3165, 3168, 3169})
        bench.assembly.add_group(type(setting), BLOCK_PM_PMA3_BOT, 1);
    bench.assemble();
    // Triplet 2 is the second bottom triplet.
    using SETTINGS = std::map<uint32_t, uint32_t>;
    EXPECT_EQ(bench.assembly.settings(type(3165), 1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 3}, {1, 4}}));
    EXPECT_EQ(bench.assembly.settings(type(3169), 1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 5}, {1, 3}}));
    EXPECT_EQ(bench.assembly.settings(type(3168), 1, BLOCK_PM_PMA3_BOT), (SETTINGS{{0, 5}, {1, 5}}));
}

} // namespace
