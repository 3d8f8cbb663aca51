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

} // namespace
