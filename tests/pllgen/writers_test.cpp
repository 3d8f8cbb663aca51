#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmpll_export.h"
#include "platform/netlist/cga_interface.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

#include <nlohmann/json.hpp>

namespace {

using TYPE = ASMDB_ARCH_GROUP_TYPE;

// A Halvern V fractional-PLL block: its PLLs and counters are blocks of the assembler database, numbered within the
// block as the family's own tables number them. Each test adds the arch groups that it writes.
struct FPLL_BENCH {
    FPLL_BENCH() : block(assembly.device.add_fractional_pll_block(3, 2))
    {
        const auto family =
            nlohmann::json::parse(read_text_file(source_path("data/devices/assembler/family48/pll.json")));
        assembly.describe(nlohmann::json{{"conversions", family.at("conversions")}}.dump());
        assembly.add_block(BLOCK_FRACTIONAL_PLL, block.plls);
        assembly.add_block(BLOCK_PLL_OUTPUT_COUNTER, block.counters);
        assembly.add_block(BLOCK_FFPLL, {block.block});
        assembly.add_block(BLOCK_PLL_REFCLK_SELECT, block.refclk_selects);
        // The block's external clock output, which the family's tables number too.
        assembly.add_block(BLOCK_IMSYSCLK_EXTCLK,
                           {assembly.device.add_block(
                               {.element = DEV_ELEMENT_PLL_EXTCLK_OUTPUT, .x = 3, .y = 2, .parent = block.block})});
        assembly.add_block(BLOCK_IMSYSCLK, {block.block});
    }

    CDB_ATOM_NODE* add_pll(int row)
    {
        CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, fmt::format("pll{}", row));
        TEST_NETLIST::place(pll, block.plls[row]);
        return pll;
    }

    CDB_ATOM_NODE* add_counter(int number)
    {
        CDB_ATOM_NODE* counter =
            assembly.design.add(CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM, fmt::format("counter{}", number));
        TEST_NETLIST::place(counter, block.counters[number]);
        return counter;
    }

    void assemble()
    {
        assembly.start();
        assembly.run(asmpll_search_for_arch_groups);
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    TEST_FRACTIONAL_PLL_BLOCK block;
};

TEST(Factory, MapsTheTypesOfThePlugInAndNoOthers)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    const struct {
        int type;
        bool made;
    } cases[] = {{2717, false}, {2718, true}, {2744, true},  {2745, false}, {2754, false}, {2769, true},  {2770, false},
                 {3196, false}, {3197, true}, {3219, false}, {3293, true},  {3303, true},  {3325, false}, {3342, true},
                 {3426, false}, {3437, true}, {4441, true},  {4454, true},  {4455, false}};
    for (const auto& c : cases)
        assembly.add_group(TYPE(c.type), BLOCK_PLL_OUTPUT_COUNTER);
    assembly.start();
    for (const auto& c : cases) {
        const std::unique_ptr<ASM_ARCH_GROUP> group(
            asmpll_search_for_arch_groups(&assembly.group(TYPE(c.type)), nullptr, nullptr));
        EXPECT_EQ(group != nullptr, c.made) << c.type;
    }
    // A plain group belongs to the plug-in and asks for no call.
    const std::unique_ptr<ASM_ARCH_GROUP> plain(
        asmpll_search_for_arch_groups(&assembly.group(TYPE(3293)), nullptr, nullptr));
    EXPECT_EQ(plain->query_atom() + plain->query_end_of_phase() + plain->query_beginning_of_phase() +
                  plain->query_routing_element(),
              0);
}

TEST(Factory, TheCounterWritersAnswerForTheCounterBlock)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    assembly.add_group(TYPE(3303), BLOCK_FFPLL);
    assembly.add_group(TYPE(3338), BLOCK_FFPLL);
    assembly.start();
    const std::unique_ptr<ASM_ARCH_GROUP> counter(
        asmpll_search_for_arch_groups(&assembly.group(TYPE(3303)), nullptr, nullptr));
    EXPECT_EQ(counter->get_block_type(), BLOCK_PLL_OUTPUT_COUNTER);
    const std::unique_ptr<ASM_ARCH_GROUP> parameter(
        asmpll_search_for_arch_groups(&assembly.group(TYPE(3338)), nullptr, nullptr));
    EXPECT_EQ(parameter->get_block_type(), BLOCK_FFPLL);
}

TEST(FractionalPll, CounterSettingsHold256AsZero)
{
    const struct {
        int type, parameter, value;
        uint32_t written;
    } cases[] = {
        {3349, 350, 256, 0}, {3349, 350, 12, 12}, {3349, 350, 257, 257}, {3338, 432, 0, 0}, {3428, 426, 256, 256}};
    for (const auto& c : cases) {
        FPLL_BENCH bench;
        CDB_ATOM_NODE* pll = bench.add_pll(0);
        pll->set(CGA_INT_DATA_ENUM(c.parameter), c.value);
        bench.assembly.add_group(TYPE(c.type), BLOCK_FRACTIONAL_PLL);
        bench.assemble();
        EXPECT_EQ(bench.assembly.setting(TYPE(c.type), 0), c.written) << c.type;
    }
}

TEST(FractionalPll, AZeroCounterSettingIsAnInternalError)
{
    FPLL_BENCH bench;
    bench.add_pll(0)->set(CGA_INT_DATA_ENUM(350), 0);
    bench.assembly.add_group(TYPE(3349), BLOCK_FRACTIONAL_PLL);
    EXPECT_INTERNAL_ERROR(bench.assemble(), "ASMPLL", "Illegal FPLL atom value retrieved");
}

TEST(FractionalPll, ABoolAndAnUnsignedParameterAreWrittenAsRead)
{
    FPLL_BENCH bench;
    CDB_ATOM_NODE* pll = bench.add_pll(1);
    pll->set(CGA_BOOL_DATA_ENUM(628), true);
    pll->set(CGA_UINT_DATA_ENUM(433), 77U);
    bench.assembly.add_group(TYPE(3419), BLOCK_FRACTIONAL_PLL);
    bench.assembly.add_group(TYPE(3378), BLOCK_FRACTIONAL_PLL);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(TYPE(3419)), (std::map<uint32_t, uint32_t>{{1, 1}}));
    EXPECT_EQ(bench.assembly.settings(TYPE(3378)), (std::map<uint32_t, uint32_t>{{1, 77}}));
}

TEST(FractionalPll, AnOuterCounterEnablesItselfAndThePllOnItsSide)
{
    FPLL_BENCH bench;
    bench.add_counter(2);
    bench.add_counter(5);
    for (const int type : {3303, 3305, 3308})
        bench.assembly.add_group(TYPE(type), BLOCK_FFPLL);
    bench.assembly.add_group(TYPE(3342), BLOCK_FRACTIONAL_PLL);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(TYPE(3303)), (std::map<uint32_t, uint32_t>{}));
    EXPECT_EQ(bench.assembly.settings(TYPE(3305)), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(TYPE(3308)), (std::map<uint32_t, uint32_t>{{0, 1}}));
    // Counter 5 lies between the PLLs and needs neither.
    EXPECT_EQ(bench.assembly.settings(TYPE(3342)), (std::map<uint32_t, uint32_t>{{0, 1}, {1, 0}}));
}

TEST(FractionalPll, ABlockWithoutAnAcceptedAtomGetsNoEnable)
{
    FPLL_BENCH bench;
    bench.assembly.add_group(TYPE(3342), BLOCK_FRACTIONAL_PLL);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(TYPE(3342)), (std::map<uint32_t, uint32_t>{}));
}

TEST(FractionalPll, TheInversionOfAConstantInputDependsOnItsFloatingLevel)
{
    FPLL_BENCH bench;
    CDB_ATOM_NODE* pll = bench.add_pll(0);
    const bool floats_high = pll->floats_high(DB_FEEDBACK_CLOCK);
    bench.assembly.design.tie(!floats_high, pll, DB_FEEDBACK_CLOCK);
    bench.assembly.add_group(TYPE(3213), BLOCK_FRACTIONAL_PLL);
    bench.assembly.add_group(TYPE(3212), BLOCK_FRACTIONAL_PLL);
    bench.assemble();
    EXPECT_EQ(bench.assembly.settings(TYPE(3213)), (std::map<uint32_t, uint32_t>{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(TYPE(3212)), (std::map<uint32_t, uint32_t>{}));
}

TEST(PlAux, ConstantsAreWrittenAtEveryBlock)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    const DEV_GLOBAL_ID aux = assembly.device.add_pl_aux(5, 5);
    assembly.add_block(BLOCK_PL_AUX, {aux});
    assembly.add_group(TYPE(4446), BLOCK_PL_AUX);
    assembly.add_group(TYPE(4443), BLOCK_PL_AUX);
    assembly.add_group(TYPE(4441), BLOCK_PL_AUX);
    assembly.start();
    ASMCC_NETLIST_FAQ prewired(ASMCC_SOURCE_NETLIST_ROUTED, true, true, true, true);
    ASMCC_NETLIST_FAQ* run_faq = ASM_MODEL::s_netlist_faq;
    ASM_MODEL::register_netlist_faq(&prewired);
    assembly.run(asmpll_search_for_arch_groups);
    ASM_MODEL::register_netlist_faq(run_faq);
    const std::map<uint32_t, uint32_t> one = {{0, 1}};
    EXPECT_EQ(assembly.settings(TYPE(4446)), one);
    // Halvern V keeps its band gap powered.
    EXPECT_EQ(assembly.settings(TYPE(4443)), one);
    // Only base family 8 has parts of the older layout.
    EXPECT_EQ(assembly.settings(TYPE(4441)), (std::map<uint32_t, uint32_t>{}));
}

TEST(EndOfPhase, WithoutNetlistQuestionsOnlyTheFeedbackSelectWrites)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    assembly.add_group(TYPE(4446), BLOCK_PL_AUX);
    assembly.add_group(TYPE(2727), BLOCK_PL_AUX);
    assembly.start();
    ASMCC_NETLIST_FAQ* run_faq = ASM_MODEL::s_netlist_faq;
    ASM_MODEL::register_netlist_faq(nullptr);
    const std::unique_ptr<ASM_ARCH_GROUP> constant(
        asmpll_search_for_arch_groups(&assembly.group(TYPE(4446)), nullptr, nullptr));
    const std::unique_ptr<ASM_ARCH_GROUP> feedback(
        asmpll_search_for_arch_groups(&assembly.group(TYPE(2727)), nullptr, nullptr));
    EXPECT_EQ(constant->query_end_of_phase(), 0);
    EXPECT_EQ(feedback->query_end_of_phase(), 1);
    ASM_MODEL::register_netlist_faq(run_faq);
}

} // namespace

namespace {

// One atom of a kind in a block of that type, with a writer of that arch-group type.
struct SINGLE_BLOCK_BENCH {
    SINGLE_BLOCK_BENCH(DEV_FAMILY_ENUM family, int group_type, int block, CDB_ATOM_TYPE atom_type) : assembly(family)
    {
        const DEV_GLOBAL_ID gid = assembly.device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = 2, .y = 2});
        atom = assembly.design.add(atom_type, "atom");
        TEST_NETLIST::place(atom, gid);
        assembly.add_block(ASMDB_ARCH_GROUP_BLOCK_TYPE(block), {gid});
        assembly.add_group(TYPE(group_type), ASMDB_ARCH_GROUP_BLOCK_TYPE(block));
    }

    TEST_ASSEMBLY assembly;
    CDB_ATOM_NODE* atom = nullptr;
};

// Without netlist questions no block is to be transformed, so there is no external feedback to write.
TEST(ExternalFeedback, ARunWithoutNetlistQuestionsWritesNothing)
{
    SINGLE_BLOCK_BENCH bench(DEV_FAMILY_HALVERNV, 2756, 372, CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM);
    bench.assembly.start();
    ASMCC_NETLIST_FAQ* run_faq = ASM_MODEL::s_netlist_faq;
    ASM_MODEL::register_netlist_faq(nullptr);
    bench.assembly.run(asmpll_search_for_arch_groups);
    ASM_MODEL::register_netlist_faq(run_faq);
    EXPECT_EQ(bench.assembly.settings(TYPE(2756)), (std::map<uint32_t, uint32_t>{}));
}

// Base family 8 tells the drivers of a clock apart; an open input has none, and gets no setting.
TEST(PclkSelect, AnOpenInputOfBaseFamily8WritesNothing)
{
    SINGLE_BLOCK_BENCH bench(DEV_FAMILY_OBRELV, 3197, 327, CDB_ATOM_CLKSELECT_ENUM);
    bench.assembly.start();
    bench.assembly.run(asmpll_search_for_arch_groups);
    EXPECT_EQ(bench.assembly.settings(TYPE(3197)), (std::map<uint32_t, uint32_t>{}));
}

TEST(PclkSelect, ADriverOfBaseFamily8IsWrittenByItsKind)
{
    SINGLE_BLOCK_BENCH bench(DEV_FAMILY_OBRELV, 3197, 327, CDB_ATOM_CLKSELECT_ENUM);
    const TEST_PIN pin = bench.assembly.design.input_pin("clk");
    bench.assembly.design.route(bench.assembly.design.connect(pin.signal, bench.atom, DB_IN_CLOCK));
    bench.assembly.start();
    bench.assembly.run(asmpll_search_for_arch_groups);
    EXPECT_EQ(bench.assembly.settings(TYPE(3197)), (std::map<uint32_t, uint32_t>{{0, 2}}));
}

} // namespace
