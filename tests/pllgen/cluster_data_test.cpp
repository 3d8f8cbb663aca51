// The select of a clock buffer of a Halvern V cluster, as the family's assembler data describe it: the routing element
// that the clock passes gives the select and its setting, and a clock tied high sets the select of index -1.

#include "comp/h/asmpll_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

struct CLUSTER_CASE {
    const char* name;
    int select_input; // the X_MUXSEL_3_RE[k] that the clock passes; -1 for a clock tied high
    std::map<uint32_t, uint32_t> select_3;
    std::map<uint32_t, uint32_t> select_of_tie;
};

const CLUSTER_CASE k_cluster_cases[] = {
    {"LastInput", 5, {{0, 5}}, {}},
    {"FirstInput", 0, {{0, 0}}, {}},
    {"TiedHigh", -1, {}, {{0, 35}}},
};

class HalvernVCluster : public testing::TestWithParam<CLUSTER_CASE> {};

TEST_P(HalvernVCluster, TheSelectTakesTheInputThatTheClockPasses)
{
    const CLUSTER_CASE& test_case = GetParam();
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    const TEST_CLOCK_CLUSTER cluster = assembly.device.add_clock_buffer_cluster(2, 0, 2, "X_MUXSEL_3", 6);
    // The name by which the family's data find the cluster.
    assembly.device.die().set_element_name(cluster.cluster, "clkbuf_cluster0");
    // What the family's data expect of every die.
    assembly.device.add_pl_aux(5, 5);
    assembly.device.add_fractional_pll_block(4, 2);
    assembly.describe_like_sample("family48", {"blocks", "pll"});

    CDB_ATOM_NODE* buffer = assembly.design.clock_buffer("buffer", assembly.design.input_pin("clk").signal);
    TEST_NETLIST::place(buffer, cluster.clock_buffers[0]);
    if (test_case.select_input < 0)
        assembly.design.tie(true, buffer, DB_IN_CLOCK);
    else
        assembly.design.route(buffer->get_input_term_by_type(DB_IN_CLOCK),
                              {{CDB_RE_CLKBUF_CLUSTER_RE_ENUM, cluster.selects[test_case.select_input]}});
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);

    EXPECT_EQ(assembly.settings(ASMDB_AT_CLKBUF_MUX_SELECT, 3, BLOCK_CLKBUF_TB), test_case.select_3);
    EXPECT_EQ(assembly.settings(ASMDB_AT_CLKBUF_MUX_SELECT, -1, BLOCK_CLKBUF_TB), test_case.select_of_tie);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HalvernVCluster, testing::ValuesIn(k_cluster_cases),
                         [](const testing::TestParamInfo<CLUSTER_CASE>& info) { return info.param.name; });

} // namespace
