#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_pll_util.h"
#include "support/netlist/test_netlist.h"

using testing::ElementsAre;

// A type's map gives the sizes of its ports; a type that takes ports beyond its map has as many as the atom was given.
TEST(PllUtil, PortSizesAndTheFeedbackOutputThatIsNone)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* pll = design.add(CDB_ATOM_PLL_ENUM, "pll");
    CDB_ATOM_NODE* separate = design.add(CDB_ATOM_DKN_PLL_ENUM, "separate");
    EXPECT_EQ(CUT_PLL_UTIL::get_num_of_clk(pll), 10);
    EXPECT_EQ(CUT_PLL_UTIL::get_num_of_extclk(pll), 4);
    EXPECT_EQ(CUT_PLL_UTIL::get_input_port_size(pll, DB_CLOCK), 2);
    EXPECT_EQ(CUT_PLL_UTIL::get_input_port_size(pll, DB_REFCLK_SELECT_CLKIN), 0);

    CDB_ATOM_NODE* select = design.add(CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM, "select");
    EXPECT_EQ(CUT_PLL_UTIL::get_input_port_size(select, DB_REFCLK_SELECT_CLKIN), 0);
    design.connect(design.input_pin("refclk").signal, select, DB_REFCLK_SELECT_CLKIN, 2);
    EXPECT_EQ(CUT_PLL_UTIL::get_input_port_size(select, DB_REFCLK_SELECT_CLKIN), 3);

    // Without a feedback output the source is one past the last output that could be one.
    EXPECT_EQ(CUT_PLL_UTIL::get_feedback_source(pll), 10);
    EXPECT_EQ(CUT_PLL_UTIL::get_feedback_source(separate), 4);
    pll->set(CGA_INT_PLL_FEEDBACK_SOURCE, 0);
    EXPECT_EQ(CUT_PLL_UTIL::get_feedback_source(pll), 0);
}

TEST(PllUtil, ACascadedPllNamesEachOfItsSourcesOnce)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.add(CDB_ATOM_PLL_ENUM, "first");
    CDB_ATOM_NODE* second = design.add(CDB_ATOM_HSSI_PLL_ENUM, "second");
    CDB_ATOM_NODE* pll = design.add(CDB_ATOM_PLL_ENUM, "pll");
    design.connect(design.out(second, DB_OPORT_CLOCK_OUT), pll, DB_CLOCK, 0);
    design.connect(design.out(first, DB_OPORT_CLOCK_OUT), pll, DB_CLOCK, 1);
    design.connect(design.out(second, DB_OPORT_CLOCK_OUT), pll, DB_FEEDBACK_CLOCK);
    design.connect(design.input_pin("pin").signal, first, DB_CLOCK);

    std::vector<const CDB_ATOM_NODE*> sources = {pll};
    EXPECT_TRUE(CUT_PLL_UTIL::is_pll_cascaded(pll, sources));
    EXPECT_THAT(sources, ElementsAre(second, first));
    EXPECT_FALSE(CUT_PLL_UTIL::is_pll_cascaded(first, sources));
    EXPECT_TRUE(sources.empty());
}

// The period of an output in whole picoseconds, and unrounded.
TEST(PllUtil, TheRealPeriodOfAnOutput)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* pll = design.add(CDB_ATOM_PLL_ENUM, "pll");
    pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(1000));
    pll->set(CGA_INT_VEC_PLL_MULTIPLY_BY, {3});
    pll->set(CGA_INT_VEC_PLL_DIVIDE_BY, {1});
    const CUT_PLL_OUTPUT_CLOCK clock{DB_OPORT_CLOCK_OUT, 0};
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(pll, clock), 333);
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(pll, clock).to_string(TIME_UNIT_FS, 0), "333333 fs");
}
