// A clock-buffer cluster that is a block of two types: the writers of a cluster's selects take the block of their own
// group's type, wherever the chip model lists the cluster first.

#include "comp/h/asmpll_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

constexpr auto k_iqclk_select = ASMDB_ARCH_GROUP_TYPE(2722);

constexpr auto k_feedback_select = ASMDB_ARCH_GROUP_TYPE(2727);

// A Halvern V cluster whose selects are named "<name>_RE[n]", the second block of the side-buffer type and the first of
// the IQ-clock type: the chip model answers the side-buffer block for it.
struct CLUSTER_BENCH {
    CLUSTER_BENCH(const std::string& name, ASMDB_ARCH_GROUP_TYPE type)
        : cluster(assembly.device.add_clock_buffer_cluster(2, 0, 1, name, 3))
    {
        const DEV_GLOBAL_ID other = assembly.device.add_clock_buffer_cluster(6, 0, 1, "X_MUXSEL_0", 1).cluster;
        assembly.add_block(BLOCK_CLKBUF_LR, {other, cluster.cluster});
        assembly.add_block(BLOCK_CLKBUF_IQCLK_288, {cluster.cluster});
        assembly.add_group(type, BLOCK_CLKBUF_IQCLK_288, 0);
        assembly.add_group(type, BLOCK_CLKBUF_LR, 0);
    }

    void assemble()
    {
        assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
        assembly.run(asmpll_search_for_arch_groups);
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    TEST_CLOCK_CLUSTER cluster;
};

using SETTINGS = std::map<uint32_t, uint32_t>;

// A clock buffer of the cluster whose clock passes "X_IQCLKMUXSEL_0_RE[2]".
TEST(ClusterBlocks, ThePremuxSelectWritesAtTheClustersIndexOfTheGroupsType)
{
    CLUSTER_BENCH bench("X_IQCLKMUXSEL_0", k_iqclk_select);
    TEST_ASSEMBLY& assembly = bench.assembly;
    CDB_ATOM_NODE* buffer = assembly.design.clock_buffer("buffer", assembly.design.input_pin("clk").signal);
    TEST_NETLIST::place(buffer, bench.cluster.clock_buffers[0]);
    assembly.design.route(buffer->get_input_term_by_type(DB_IN_CLOCK),
                          {{CDB_RE_CLKBUF_CLUSTER_RE_ENUM, bench.cluster.selects[2]}});
    // The buffer itself lies in a block of an IQ-clock type, as the premux writer asks of the atom.
    assembly.add_block(BLOCK_CLKBUF_IQCLK_289, {bench.cluster.clock_buffers[0]});
    assembly.add_group(k_iqclk_select, BLOCK_CLKBUF_IQCLK_289, 0);
    bench.assemble();

    // Each group writes at the cluster's index among the blocks of its own type.
    EXPECT_EQ(assembly.settings(k_iqclk_select, 0, BLOCK_CLKBUF_IQCLK_288), (SETTINGS{{0, 2}}));
    EXPECT_EQ(assembly.settings(k_iqclk_select, 0, BLOCK_CLKBUF_LR), (SETTINGS{{1, 2}}));
    // The buffer's own block has no cluster of its type.
    EXPECT_EQ(assembly.settings(k_iqclk_select, 0, BLOCK_CLKBUF_IQCLK_289), SETTINGS{});
}

// A fractional PLL whose feedback clock passes "X_FDBKOUTSEL_0_RE[1]" of the cluster.
TEST(ClusterBlocks, TheFeedbackSelectWritesAtTheClustersIndexOfTheGroupsType)
{
    CLUSTER_BENCH bench("X_FDBKOUTSEL_0", k_feedback_select);
    TEST_NETLIST& design = bench.assembly.design;
    CDB_ATOM_NODE* pll = design.add(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, bench.assembly.device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = 4, .y = 2}));
    pll->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    design.route(design.connect(design.input_pin("fb").signal, pll, DB_FEEDBACK_CLOCK),
                 {{CDB_RE_CLKBUF_CLUSTER_RE_ENUM, bench.cluster.selects[1]}});
    bench.assemble();

    EXPECT_EQ(bench.assembly.settings(k_feedback_select, 0, BLOCK_CLKBUF_IQCLK_288), (SETTINGS{{0, 1}}));
    EXPECT_EQ(bench.assembly.settings(k_feedback_select, 0, BLOCK_CLKBUF_LR), (SETTINGS{{1, 1}}));
}

} // namespace
