#include "comp/h/asmpll_export.h"
#include "platform/base/ini_settings.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

using testing::ElementsAre;

using TYPE = ASMDB_ARCH_GROUP_TYPE;
constexpr auto k_lvds_walk_upper = CDB_RE_TYPE(635);

// A family's model over a design of clock atoms whose inputs are routed through named wires.
struct FAMILY_BENCH {
    explicit FAMILY_BENCH(DEV_FAMILY_ENUM family) : assembly(family) {}

    // A wire of that routing type named "<name>[<index>]".
    TEST_HOP wire(CDB_RE_TYPE type, const std::string& name, int index)
    {
        const DEV_GLOBAL_ID gid = assembly.device.add_named_wire(
            {.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = 1, .y = 1, .index = next_wire++}, name, index);
        return {type, gid};
    }

    TEST_HOP plain_wire(CDB_RE_TYPE type)
    {
        return {type, assembly.device.add_wire(
                          {.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = 1, .y = 1, .index = next_wire++})};
    }

    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, const std::string& name, int x, int y)
    {
        CDB_ATOM_NODE* node = assembly.design.add(type, name);
        TEST_NETLIST::place(node, assembly.device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = x, .y = y}));
        return node;
    }

    // A clock buffer of a pin, whose input is routed through the hops.
    CDB_ATOM_NODE* routed_clock_buffer(const std::vector<TEST_HOP>& hops)
    {
        const TEST_PIN pin = assembly.design.input_pin("clk");
        CDB_ATOM_NODE* buffer = assembly.design.clock_buffer("buffer", pin.signal);
        TEST_NETLIST::place(buffer, assembly.device.add_clock_buffer(3, 3));
        assembly.design.route(buffer->get_input_term_by_type(DB_IN_CLOCK), hops);
        return buffer;
    }

    template <class MODEL>
    MODEL& assemble()
    {
        MODEL& model = *assembly.start().add_model(std::make_unique<MODEL>());
        assembly.run(asmpll_search_for_arch_groups);
        return model;
    }

    TEST_ASSEMBLY assembly;
    int next_wire = 0;
};

// Answers the records that the model gathered at a gid.
std::vector<std::tuple<int, uint32_t, uint32_t, uint32_t>> records(ASMPLL_28NM_MODEL_BASE& model, uint32_t gid,
                                                                   std::initializer_list<int> types, uint32_t index)
{
    std::vector<std::tuple<int, uint32_t, uint32_t, uint32_t>> found;
    for (const int type : types)
        for (const ASMPLL_AG_INDEX_AND_SETTING* record : model.get_clkbuf_ag_index_and_setting(gid, TYPE(type), index))
            found.emplace_back(type, record->setting, record->ag_index, record->index_kind);
    return found;
}

// A leveling delay chain fed by a PLL LVDS output through "<clock>[0]", a wire of type 635 and "LVDS_LOADEN0[<n>]".
// The chain comes first, so that the model has its records when the writers see the PLL output.
CDB_ATOM_NODE* add_leveling_clock(FAMILY_BENCH& bench, const std::string& clock, int loaden)
{
    CDB_ATOM_NODE* chain = bench.atom(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, "leveling", 4, 2);
    CDB_ATOM_NODE* pll_output = bench.atom(CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM, "pll_lvds", 2, 2);
    CDB_ATOM_ITERM* input =
        bench.assembly.design.connect(bench.assembly.design.out(pll_output), chain, DB_INPUT_PORT_TYPE(3079));
    bench.assembly.design.route(input,
                                {bench.wire(CDB_RE_IM_SYSCLK_RE_ENUM, clock, 0), bench.plain_wire(k_lvds_walk_upper),
                                 bench.wire(CDB_RE_IM_SYSCLK_RE_ENUM, "LVDS_LOADEN0", loaden)});
    return pll_output;
}

// The records, and what the LVDS clock writers of the PLL output's IM_SYSCLK block write of them.
TEST(ObrelV, ALevelingClockFromLoadEnableOneSelectsTheLastPair)
{
    constexpr auto k_imsysclk = BLOCK_IMSYSCLK, k_pll_output = BLOCK_IMSYSCLK_LVDSCLK;
    FAMILY_BENCH bench(DEV_FAMILY_OBRELV);
    const CDB_ATOM_NODE* pll_output = add_leveling_clock(bench, "LVDS_CLKA", 1);
    std::vector<uint32_t> imsysclk_blocks;
    for (int y = 0; y < 2; ++y)
        imsysclk_blocks.push_back(bench.assembly.device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = 6, .y = y}));
    bench.assembly.add_block(k_imsysclk, imsysclk_blocks);
    bench.assembly.add_block(k_pll_output, {pll_output->get_location_index()});
    for (const int type : {2762, 2763, 2766, 2767})
        bench.assembly.add_group(TYPE(type), k_imsysclk, 0);
    bench.assembly.database.add_conversion("to_imsysclk", {1});
    bench.assembly.database.add_block_conversion({k_pll_output, k_imsysclk, "to_imsysclk"});

    auto& model = bench.assemble<ASMPLL_28NM_OBRELV_MODEL>();
    using RECORD = std::tuple<int, uint32_t, uint32_t, uint32_t>;
    EXPECT_THAT(records(model, pll_output->get_location_index(), {2760, 2761, 2762, 2763, 2764, 2765, 2766, 2767}, 0),
                ElementsAre(RECORD{2763, 0, 0, 1}, RECORD{2767, 1, 0, 1}));
    using SETTINGS = std::map<uint32_t, uint32_t>;
    EXPECT_EQ(bench.assembly.settings(TYPE(2763), 0, k_imsysclk), (SETTINGS{{1, 0}}));
    EXPECT_EQ(bench.assembly.settings(TYPE(2767), 0, k_imsysclk), (SETTINGS{{1, 1}}));
    EXPECT_EQ(bench.assembly.settings(TYPE(2762), 0, k_imsysclk), SETTINGS{});
    EXPECT_EQ(bench.assembly.settings(TYPE(2766), 0, k_imsysclk), SETTINGS{});
}

TEST(ObrelV, ALevelingClockBeyondTheFourLinesIsAnInternalError)
{
    FAMILY_BENCH bench(DEV_FAMILY_OBRELV);
    add_leveling_clock(bench, "LVDS_CLKB", 2);
    EXPECT_INTERNAL_ERROR(bench.assemble<ASMPLL_28NM_OBRELV_MODEL>(), "ASMPLL", "Illegal value");
}

// A clock select whose first input passes a known name and whose last passes only an IQCLK name.
TEST(ClockSelect, TheRecordsOfAnEarlierInputStayWhenTheLastAddsNothing)
{
    FAMILY_BENCH bench(DEV_FAMILY_HALVERNV);
    const TEST_PIN a = bench.assembly.design.input_pin("a");
    const TEST_PIN b = bench.assembly.design.input_pin("b");
    CDB_ATOM_NODE* select = bench.assembly.design.add(CDB_ATOM_CLKSELECT_ENUM, "select");
    TEST_NETLIST::place(select, bench.assembly.device.add_clock_buffer(3, 3));
    bench.assembly.design.route(bench.assembly.design.connect(a.signal, select, DB_IN_CLOCK, 0),
                                {bench.wire(CDB_RE_CLKBUF_CLUSTER_RE_ENUM, "X_MUXSEL_2_RE", 4)});
    bench.assembly.design.route(bench.assembly.design.connect(b.signal, select, DB_IN_CLOCK, 3),
                                {bench.wire(CDB_RE_CLKBUF_CLUSTER_RE_ENUM, "X_IQCLKMUX_RE", 1)});
    auto& model = bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>();
    using RECORD = std::tuple<int, uint32_t, uint32_t, uint32_t>;
    EXPECT_THAT(records(model, select->get_location_index(), {2718}, 2), ElementsAre(RECORD{2718, 4, 2, 0}));
}

TEST(ClockBuffer, AnUnknownNameIsAnInternalErrorAndTheSwitchSkipsClockBuffers)
{
    FAMILY_BENCH bench(DEV_FAMILY_HALVERNV);
    const CDB_ATOM_NODE* buffer =
        bench.routed_clock_buffer({bench.wire(CDB_RE_CLKBUF_CLUSTER_RE_ENUM, "X_NOSUCH_RE", 1)});
    EXPECT_INTERNAL_ERROR(bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>(), "ASMPLL", "Unsupported BLC re X_NOSUCH_RE");
    // With the switch on, the clock buffer's routing is not read.
    cfg_set_value("asmpll_skip_processing_hv_clkbuf", "on");
    auto& model = bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>();
    EXPECT_TRUE(records(model, buffer->get_location_index(), {2718}, 1).empty());
    cfg_set_value("asmpll_skip_processing_hv_clkbuf", "off"); // for the tests that follow in the same process
}

using RECORD = std::tuple<int, uint32_t, uint32_t, uint32_t>;

// An LVDS receiver two columns right of its PLL: its DPA clock through "DPACLK0_I", and its LVDS clock from an I/O
// input buffer through "LVDS_CLKB[1]" and the element that drives the input.
TEST(HalvernV, AReceiverRecordsItsDpaClockAtThePllAndItsLvdsClockAtTheInputBuffer)
{
    FAMILY_BENCH bench(DEV_FAMILY_HALVERNV);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* dpa = bench.atom(CDB_ATOM_HALVERNV_PLL_DPA_OUTPUT_ENUM, "dpa", 2, 2);
    CDB_ATOM_NODE* receiver = bench.atom(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "rx", 4, 2);
    design.route(design.connect(design.out(dpa), receiver, DB_INPUT_PORT_TYPE(227)),
                 {bench.wire(k_lvds_walk_upper, "DPACLK0_I", 0), bench.plain_wire(CDB_RE_TYPE(732))});
    const TEST_PIN pin = design.input_pin("lvds_in");
    TEST_NETLIST::place(pin.input_buffer, bench.assembly.device.add_block({.element = DEV_ELEMENT_IO, .x = 0, .y = 2}));
    design.route(design.connect(design.out(pin.input_buffer), receiver, DB_INPUT_PORT_TYPE(33)),
                 {bench.wire(CDB_RE_IM_SYSCLK_RE_ENUM, "LVDS_CLKB", 1), bench.plain_wire(k_lvds_walk_upper)});

    auto& model = bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>();
    EXPECT_THAT(records(model, dpa->get_location_index(), {2758, 2768}, 1),
                ElementsAre(RECORD{2758, 1, 1, 1}, RECORD{2768, 0, 1, 1}));
    EXPECT_THAT(records(model, pin.input_buffer->get_location_index(), {2760, 2761, 2764, 2765}, 1),
                ElementsAre(RECORD{2761, 1, 1, 1}, RECORD{2765, 1, 1, 1}));
}

// A SERDES two columns right of its PLL output on Obrel V, and an interface FIFO in the PLL's column on Pendrow V,
// both clocked through "LVDS_CLK0[<line>]"; line 2 is beyond the two clocks.
TEST(LvdsClocks, ObrelVTakesThePllsSideAndPendrowVTheSameSideAsConvertedRecords)
{
    const struct {
        DEV_FAMILY_ENUM family;
        CDB_ATOM_TYPE pll_type, type;
        int port, x, line;
        std::vector<RECORD> expected; // none: the line is an internal error
    } cases[] = {
        {DEV_FAMILY_OBRELV,
         CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM,
         CDB_ATOM_OBRELV_SERDES_DPA_ENUM,
         3366,
         4,
         1,
         {{2761, 0, 1, 1}, {2763, 0, 1, 1}, {2765, 1, 1, 1}, {2767, 1, 1, 1}}},
        {DEV_FAMILY_PENDROWV,
         CDB_ATOM_PENDROWV_PLL_LVDS_OUTPUT_ENUM,
         CDB_ATOM_IR_FIFO_USERDES_ENUM,
         6864,
         2,
         0,
         {{2760, 0, 0, 2}, {2762, 0, 0, 2}, {2764, 1, 0, 2}, {2766, 1, 0, 2}}},
        {DEV_FAMILY_OBRELV, CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM, CDB_ATOM_OBRELV_SERDES_DPA_ENUM, 3367, 4, 2, {}},
    };
    for (const auto& c : cases) {
        FAMILY_BENCH bench(c.family);
        TEST_NETLIST& design = bench.assembly.design;
        CDB_ATOM_NODE* pll_output = bench.atom(c.pll_type, "pll_lvds", 2, 2);
        CDB_ATOM_NODE* atom = bench.atom(c.type, "clocked", c.x, 4);
        design.route(design.connect(design.out(pll_output), atom, DB_INPUT_PORT_TYPE(c.port)),
                     {bench.plain_wire(k_lvds_walk_upper), bench.wire(CDB_RE_IM_SYSCLK_RE_ENUM, "LVDS_CLK0", c.line)});
        const auto assemble = [&]() -> ASMPLL_28NM_MODEL_BASE& {
            if (c.family == DEV_FAMILY_PENDROWV)
                return bench.assemble<ASMPLL_28NM_PENDROWV_MODEL>();
            return bench.assemble<ASMPLL_28NM_OBRELV_MODEL>();
        };
        if (c.expected.empty()) {
            EXPECT_INTERNAL_ERROR(assemble(), "ASMPLL", "Illegal value");
            continue;
        }
        const uint32_t index = std::get<2>(c.expected.front());
        EXPECT_EQ(records(assemble(), pll_output->get_location_index(),
                          {2760, 2761, 2762, 2763, 2764, 2765, 2766, 2767}, index),
                  c.expected)
            << c.family;
    }
}

// A Pendrow V interface FIFO in its PLL output's column gives records that the LVDS clock writer puts at the PLL
// output's IM_SYSCLK index converted once more: index 5 converts to `twice`, -1 for none.
TEST(LvdsClocks, AConvertedRecordIsWrittenAtTheIndexConvertedOnceMore)
{
    constexpr auto k_imsysclk = BLOCK_IMSYSCLK, k_pll_output = BLOCK_IMSYSCLK_LVDSCLK;
    for (const int32_t twice : {7, -1, 1}) {
        FAMILY_BENCH bench(DEV_FAMILY_PENDROWV);
        TEST_NETLIST& design = bench.assembly.design;
        // The model sees the FIFO before the writer sees the PLL output.
        CDB_ATOM_NODE* fifo = bench.atom(CDB_ATOM_IR_FIFO_USERDES_ENUM, "fifo", 2, 4);
        CDB_ATOM_NODE* pll_output = bench.atom(CDB_ATOM_PENDROWV_PLL_LVDS_OUTPUT_ENUM, "pll_lvds", 2, 2);
        design.route(design.connect(design.out(pll_output), fifo, DB_INPUT_PORT_TYPE(6864)),
                     {bench.plain_wire(k_lvds_walk_upper), bench.wire(CDB_RE_IM_SYSCLK_RE_ENUM, "LVDS_CLK0", 0)});

        std::vector<uint32_t> imsysclk_blocks;
        for (int y = 0; y < 8; ++y)
            imsysclk_blocks.push_back(
                bench.assembly.device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = 6, .y = y}));
        bench.assembly.add_block(k_imsysclk, imsysclk_blocks);
        bench.assembly.add_block(k_pll_output, {pll_output->get_location_index()});
        bench.assembly.add_group(TYPE(2760), k_imsysclk, 0);
        bench.assembly.database.add_conversion("to_imsysclk", {5});
        bench.assembly.database.add_block_conversion({k_pll_output, k_imsysclk, "to_imsysclk"});
        bench.assembly.database.add_conversion("imsysclk_again", {-1, -1, -1, -1, -1, twice, -1, -1});
        bench.assembly.database.add_block_conversion({k_imsysclk, k_imsysclk, "imsysclk_again"});

        bench.assembly.start().add_model(std::make_unique<ASMPLL_28NM_PENDROWV_MODEL>());
        if (twice == 1) {
            EXPECT_INTERNAL_ERROR(bench.assembly.run(asmpll_search_for_arch_groups), "ASMPLL", "index != 1");
            continue;
        }
        bench.assembly.run(asmpll_search_for_arch_groups);
        const std::map<uint32_t, uint32_t> expected =
            twice == -1 ? std::map<uint32_t, uint32_t>{} : std::map<uint32_t, uint32_t>{{7, 0}};
        EXPECT_EQ(bench.assembly.settings(TYPE(2760), 0, k_imsysclk), expected) << twice;
    }
}

// Obrel V names whose text before the second "_" is no key: the first token without its digit, and a premux select.
TEST(ObrelV, ANameFallsBackToItsFirstTokenAndAPremuxSelectToItsPin)
{
    FAMILY_BENCH bench(DEV_FAMILY_OBRELV);
    const CDB_ATOM_NODE* buffer =
        bench.routed_clock_buffer({bench.wire(CDB_RE_CLKBUF_CLUSTER_RE_ENUM, "PREMUXSEL0_CLKPIN_2_RE", 1),
                                   bench.wire(CDB_RE_CLKBUF_CLUSTER_RE_ENUM, "GCLKMUXSEL0_X_3_RE", 4)});
    auto& model = bench.assemble<ASMPLL_28NM_OBRELV_MODEL>();
    EXPECT_THAT(records(model, buffer->get_location_index(), {2718}, ASMPLL_AG_INDEX_AND_SETTING::ANY_INDEX),
                ElementsAre(RECORD{2718, 4, ASMPLL_AG_INDEX_AND_SETTING::ANY_INDEX, 0}));
    EXPECT_THAT(records(model, buffer->get_location_index(), {2719}, 2), ElementsAre(RECORD{2719, 1, 2, 0}));
}

// A fractional PLL whose feedback input is open, or tied, has no feedback path to record.
TEST(FractionalPll, AFeedbackInputWithoutSignalLeavesNoRecord)
{
    for (const int tie : {-1, 0, 1}) {
        FAMILY_BENCH bench(DEV_FAMILY_HALVERNV);
        CDB_ATOM_NODE* pll = bench.atom(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, "pll", 2, 2);
        pll->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
        if (tie >= 0)
            bench.assembly.design.tie(tie == 1, pll, DB_FEEDBACK_CLOCK);
        // Reading the routing of such an input would end the run.
        bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>();
    }
}

TEST(FractionalPll, AnUnreadableMimicModeIsAnInternalError)
{
    FAMILY_BENCH bench(DEV_FAMILY_HALVERNV);
    bench.atom(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, "pll", 2, 2);
    EXPECT_INTERNAL_ERROR(bench.assemble<ASMPLL_28NM_HALVERNV_MODEL>(), "ASMPLL", "Illegal clock buffer state");
}

} // namespace
