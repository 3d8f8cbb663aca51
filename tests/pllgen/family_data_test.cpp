// The arch groups that the Halvern V assembler data give pllgen hold what its writers write there.

#include "comp/h/asmpll_export.h"
#include "platform/base/ztl_bool_vector.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

// A fractional PLL with the parameters that the family's groups of a PLL read, each 1.
CDB_ATOM_NODE* add_fractional_pll(TEST_ASSEMBLY& assembly, DEV_GLOBAL_ID site)
{
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, site);
    pll->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    for (const int divider : {344, 345, 346, 347, 348, 349, 350, 351})
        pll->set(static_cast<CGA_INT_DATA_ENUM>(divider), 1);
    pll->set(static_cast<CGA_UINT_DATA_ENUM>(433), 1u);
    return pll;
}

TEST(HalvernVData, PlAuxIsEnabledAndKeepsItsBandGap)
{
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    assembly.device.add_pl_aux(5, 5);
    // Every die of the family has a fractional-PLL block.
    assembly.device.add_fractional_pll_block(3, 2);
    assembly.describe_like_sample("family48", {"blocks", "pll"});
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);
    for (const ASMDB_ARCH_GROUP_TYPE type : {ASMDB_AT_PL_AUX_BG_POWERDOWN, ASMDB_AT_PL_AUX_ENABLE_4446,
                                             ASMDB_AT_PL_AUX_ENABLE_4449, ASMDB_AT_PL_AUX_ENABLE_4454})
        EXPECT_EQ(assembly.settings(type), (std::map<uint32_t, uint32_t>{{0, 1}})) << type;
}

// Each inversion of a fractional PLL's inputs, with the input that it inverts.
constexpr std::pair<ASMDB_ARCH_GROUP_TYPE, int> k_inversions[] = {
    {ASMDB_AT_FPLL_DYNAMIC_MODE_INVERT, 5883},
    {ASMDB_AT_FPLL_INPUT_INVERT_3199, 3386},
    {ASMDB_AT_FPLL_INPUT_INVERT_3200, 3387},
    {ASMDB_AT_FPLL_INPUT_INVERT_3201, 6960},
    {ASMDB_AT_FPLL_INPUT_INVERT_3202, 80},
    {ASMDB_AT_FPLL_INPUT_INVERT_3203, 6965},
    {ASMDB_AT_FPLL_INPUT_INVERT_3204, 3355},
    {ASMDB_AT_FPLL_INPUT_INVERT_3205, 6962},
    {ASMDB_AT_FPLL_INPUT_INVERT_3206, 6961},
    {ASMDB_AT_FPLL_INPUT_INVERT_3207, 5451},
    {ASMDB_AT_FPLL_INPUT_INVERT_3208, 6964},
    {ASMDB_AT_FPLL_INPUT_INVERT_3209, 6973},
    {ASMDB_AT_FPLL_INPUT_INVERT_3210, 6971},
    {ASMDB_AT_FPLL_INPUT_INVERT_3211, 6969},
    {ASMDB_AT_FPLL_RECONFIG_SECOND_PLL_INVERT, 3049},
    {ASMDB_AT_FPLL_FEEDBACK_CLOCK_INVERT, 3308},
    {ASMDB_AT_FPLL_INPUT_INVERT_3214, 5885},
    {ASMDB_AT_FPLL_INPUT_INVERT_3215, 3237},
    {ASMDB_AT_FPLL_INPUT_INVERT_3216, 5887},
    {ASMDB_AT_FPLL_INPUT_INVERT_3217, 3328},
    {ASMDB_AT_FPLL_INPUT_INVERT_3218, 3240},
};

// Every other input is inverted, so that a group that reads another group's input shows. The feedback clock, whose
// routing the PLL model reads, is tied to the level at which it floats, which needs no inversion.
TEST(HalvernVData, EachInputOfAFractionalPllHasAnInversionOfItsOwn)
{
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    const TEST_FRACTIONAL_PLL_BLOCK block = assembly.device.add_fractional_pll_block(3, 2);
    assembly.device.add_pl_aux(5, 5);
    assembly.describe_like_sample("family48", {"blocks", "pll"});
    CDB_ATOM_NODE* pll = add_fractional_pll(assembly, block.plls[1]);
    CDB_ATOM_OTERM* source = assembly.design.out(assembly.design.lut("source"));
    for (size_t row = 0; row < std::size(k_inversions); ++row) {
        const auto port = static_cast<DB_INPUT_PORT_TYPE>(k_inversions[row].second);
        if (port == DB_FEEDBACK_CLOCK) {
            ASSERT_EQ(row % 2, 1u);
            assembly.design.tie(pll->floats_high(port), pll, port);
        } else if (CDB_ATOM_ITERM* input = assembly.design.connect(source, pll, port); row % 2 == 0) {
            input->invert();
        }
    }
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);
    for (size_t row = 0; row < std::size(k_inversions); ++row)
        EXPECT_EQ(assembly.settings(k_inversions[row].first), (std::map<uint32_t, uint32_t>{{1, row % 2 == 0}}))
            << asmdb_get_debug_string(k_inversions[row].first);
}

// A reference-clock select whose clock comes from a PLL of its block makes that PLL needed, even when no atom uses it.
// The select of the upper row takes its clock through the input that its switch chooses.
TEST(HalvernVData, APllWhoseClockAReferenceClockSelectTakesIsNeeded)
{
    const struct {
        int row;
        int switch_source;
        int clkin0_source;
        int clkin1_source;
        std::map<uint32_t, uint32_t> enables;
    } cases[] = {
        {0, 0, 7, 6, {{0, 1}, {1, 1}}}, // the other PLL's clock
        {0, 0, 6, 7, {{0, 1}, {1, 0}}}, // the used PLL's own
        {1, 1, 7, 6, {{0, 1}, {1, 0}}},
        {1, 0, 2, 7, {{0, 1}, {1, 0}}}, // a clock pin
    };
    for (const auto& c : cases) {
        TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
        const TEST_FRACTIONAL_PLL_BLOCK block = assembly.device.add_fractional_pll_block(3, 2);
        assembly.device.add_pl_aux(5, 5);
        assembly.describe_like_sample("family48", {"blocks", "pll"});
        add_fractional_pll(assembly, block.plls[0]);
        CDB_ATOM_NODE* select = assembly.design.add(CDB_ATOM_HALVERNV_PLL_REFCLK_SELECT_ENUM, "refclk");
        TEST_NETLIST::place(select, block.refclk_selects[c.row]);
        select->set(CGA_ENUM_FPLL_REFCLK_SWITCH_SOURCE, c.switch_source);
        select->set(CGA_ENUM_FPLL_CLKIN0_SOURCE, c.clkin0_source);
        select->set(CGA_ENUM_FPLL_CLKIN1_SOURCE, c.clkin1_source);
        assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
        assembly.run(asmpll_search_for_arch_groups);
        EXPECT_EQ(assembly.settings(ASMDB_AT_FPLL_ENABLE), c.enables) << c.row << " " << c.clkin0_source;
    }
}

// A vector's bit 0 is its last character. A short vector leaves the rest of its group as it was, 0 in the file.
TEST(HalvernVData, ThePlAuxVectorsAreCopiedBitByBit)
{
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    const DEV_GLOBAL_ID gid = assembly.device.add_pl_aux(5, 5);
    assembly.device.add_fractional_pll_block(3, 2);
    assembly.describe_like_sample("family48", {"blocks", "pll"});
    CDB_ATOM_NODE* aux = assembly.design.add(CDB_ATOM_PL_AUX_ENUM, "aux");
    TEST_NETLIST::place(aux, gid);
    const std::pair<CGA_BITVEC_DATA_ENUM, const char*> vectors[] = {
        {CGA_BITVEC_PL_AUX_1223, "11110000"}, {CGA_BITVEC_PL_AUX_1224, "101"}, {CGA_BITVEC_PL_AUX_1225, "00000001"}};
    for (const auto& [id, text] : vectors)
        aux->set(id, *ZTL_BOOL_VECTOR::from_string(text));
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);
    EXPECT_EQ(assembly.bits(ASMDB_AT_PL_AUX_VECTOR_4450, 0), "00001111");
    EXPECT_EQ(assembly.bits(ASMDB_AT_PL_AUX_VECTOR_4451, 0), "101-----");
    EXPECT_EQ(assembly.settings(ASMDB_AT_PL_AUX_VECTOR_4451), (std::map<uint32_t, uint32_t>{{0, 5}}));
    EXPECT_EQ(assembly.settings(ASMDB_AT_PL_AUX_VECTOR_4452), (std::map<uint32_t, uint32_t>{{0, 1}}));
}

// An output counter with the parameters that the family's groups of a counter read: its dividers 1, and its clock from
// the PLL of its block that `fpll` names.
CDB_ATOM_NODE* add_output_counter(TEST_ASSEMBLY& assembly, DEV_GLOBAL_ID site, CDB_ATOM_NODE* pll, int fpll)
{
    CDB_ATOM_NODE* counter = assembly.design.add(CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM, "counter");
    TEST_NETLIST::place(counter, site);
    for (const int divider : {426, 427, 428, 429, 430, 431})
        counter->set(static_cast<CGA_INT_DATA_ENUM>(divider), 1);
    for (const int flag : {627, 628, 629, 630})
        counter->set(static_cast<CGA_BOOL_DATA_ENUM>(flag), false);
    counter->set(CGA_ENUM_PLL_COUNTER_SOURCE, 0);
    counter->set(CGA_ENUM_PLL_COUNTER_FPLL_SOURCE, fpll);
    assembly.design.connect(assembly.design.out(pll), counter, fpll == 0 ? DB_VCO0_PHASES_IN : DB_VCO1_PHASES_IN);
    return counter;
}

// The external clock output of a fractional-PLL block, driven by counter 0 from one PLL or the other, that PLL with or
// without an external feedback. The output is used whatever drives it; its feedback settings follow the counter's
// PLL source and the PLL's feedback input.
TEST(HalvernVData, TheExternalClockOutputSaysWhetherItsCountersFeedBack)
{
    constexpr auto k_external_feedback = static_cast<DB_INPUT_PORT_TYPE>(5888);
    using SETTINGS = std::map<uint32_t, uint32_t>;
    const struct {
        int fpll;
        bool external_feedback;
        SETTINGS without_feedback, with_feedback;
    } cases[] = {
        {0, false, {{0, 1}}, {{0, 1}}},
        {0, true, {}, {{0, 1}}},
        {1, false, {}, {}},
        {1, true, {}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
        const TEST_FRACTIONAL_PLL_BLOCK block = assembly.device.add_fractional_pll_block(3, 2);
        const DEV_GLOBAL_ID site = assembly.device.add_block(
            {.element = DEV_ELEMENT_PLL_EXTCLK_OUTPUT, .x = 3, .y = 2, .parent = block.block});
        assembly.device.add_pl_aux(5, 5);
        assembly.describe_like_sample("family48", {"blocks", "pll"});
        CDB_ATOM_NODE* pll = add_fractional_pll(assembly, block.plls[c.fpll]);
        if (c.external_feedback)
            assembly.design.connect(assembly.design.out(assembly.design.lut("feedback")), pll, k_external_feedback);
        CDB_ATOM_NODE* counter = add_output_counter(assembly, block.counters[0], pll, c.fpll);
        CDB_ATOM_NODE* output = assembly.design.add(CDB_ATOM_PLL_EXTCLK_OUTPUT_ENUM, "extclk");
        TEST_NETLIST::place(output, site);
        output->set(CGA_ENUM_PLL_EXTCLK_COUNTER_SOURCE, 0); // counter 0 of the block
        assembly.design.connect(assembly.design.out(counter, DB_COUNTER_CLOCK_OUT), output, DB_EXTCLK_COUNTER_IN);
        assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
        assembly.run(asmpll_search_for_arch_groups);

        const std::string label = fmt::format("PLL {}, external feedback {}", c.fpll, c.external_feedback);
        EXPECT_EQ(assembly.settings(ASMDB_AT_PLL_EXTCLK_MUX_ENABLE), (SETTINGS{{0, 1}})) << label;
        EXPECT_EQ(assembly.settings(ASMDB_AT_PLL_EXTCLK_FEEDBACK_2755), c.without_feedback) << label;
        EXPECT_EQ(assembly.settings(ASMDB_AT_PLL_EXTCLK_FEEDBACK_2756), c.with_feedback) << label;
        // The counter feeds an external clock output.
        EXPECT_EQ(assembly.settings(ASMDB_AT_FPLL_COUNTER0_DLL_EXTCLK_ENABLE), (SETTINGS{{0, 1}})) << label;
    }
}

// Three periphery clock buffers beside the cluster's own, whose clocks come through core routing, through the
// periphery's wires alone, or from nowhere. Only core routing sets the select; the cluster's buffer has none, so the
// periphery buffers are numbered from 0.
TEST(HalvernVData, APeripheryClockBufferSaysWhetherCoreRoutingDrivesItsClock)
{
    constexpr int k_periphery_clkbuf = 49;
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    assembly.device.add_fractional_pll_block(3, 2);
    assembly.device.add_pl_aux(5, 5);
    const TEST_CLOCK_CLUSTER cluster = assembly.device.add_clock_buffer_cluster(2, 0, 1, "X_MUXSEL_3", 6);
    assembly.device.die().set_element_name(cluster.cluster, "clkbuf_cluster0");

    const std::vector<std::vector<CDB_RE_TYPE>> routes = {{CDB_RE_CORE_BOUNDARY_ENUM, CDB_RE_DKN_LAB_LINE_ENUM},
                                                          {CDB_RE_DKN_LAB_LINE_ENUM, CDB_RE_DKN_LAB_LINE_ENUM},
                                                          {}};
    int wire = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
        const DEV_GLOBAL_ID site = assembly.device.add_clock_buffer(1, 0);
        assembly.device.data(site).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, k_periphery_clkbuf);
        const std::string name = fmt::format("clock{}", i);
        CDB_ATOM_NODE* buffer =
            routes[i].empty() ? assembly.design.add(CDB_ATOM_CLKCTRL_ENUM, name)
                              : assembly.design.clock_buffer(name, assembly.design.input_pin(name + "_pin").signal);
        TEST_NETLIST::place(buffer, site);
        std::vector<TEST_HOP> hops;
        for (const CDB_RE_TYPE type : routes[i])
            hops.push_back({type, assembly.device.add_wire(
                                      {.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = 1, .y = 1, .index = wire++})});
        if (!hops.empty())
            assembly.design.route(buffer->get_input_term_by_type(DB_IN_CLOCK), hops);
    }
    assembly.describe_like_sample("family48", {"blocks", "pll"});
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);
    EXPECT_EQ(assembly.settings(ASMDB_AT_PCLK_INTERNAL_GLOBAL_SELECT),
              (std::map<uint32_t, uint32_t>{{0, 1}, {1, 0}, {2, 0}}));
}

} // namespace
