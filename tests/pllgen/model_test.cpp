/*
 * Runs the clock buffer model on a single placed buffer and checks which setting reaches the mux
 * select groups. A bench builds the design; each test then routes or ties the buffer's clock input
 * and, where it reads settings, adds groups, all before the model runs. Results are read back from
 * the assembled settings and from the records that the model keeps per gid.
 */
#include "comp/h/asmpll_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

constexpr auto k_input_select = ASMDB_AT_CLKBUF_MUX_SELECT;
constexpr auto k_clkbuf_block = BLOCK_CLKBUF_TB;

// A Halvern V clock buffer in a cluster whose select elements are named "X_MUXSEL_3_RE[n]".
struct CLOCK_BENCH {
    CLOCK_BENCH() : cluster(assembly.device.add_clock_buffer_cluster(2, 0, 1, "X_MUXSEL_3", 6))
    {
        const TEST_PIN pin = assembly.design.input_pin("clk");
        buffer = assembly.design.clock_buffer("buffer", pin.signal);
        TEST_NETLIST::place(buffer, cluster.clock_buffers[0]);
        // The buffer's gid is the block's sole entry, so the tests read its settings at location
        // 0.
        assembly.add_block(k_clkbuf_block, {cluster.clock_buffers[0]});
    }

    void route_through(int select)
    {
        assembly.design.route(buffer->get_input_term_by_type(DB_IN_CLOCK),
                              {{CDB_RE_CLKBUF_CLUSTER_RE_ENUM, cluster.selects[select]}});
    }

    ASMPLL_28NM_MODEL_BASE& assemble()
    {
        // The run takes ownership of the model, so the returned reference must not outlive the
        // bench.
        ASMH_RUN& run = assembly.start();
        auto* model = run.add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
        assembly.run(asmpll_search_for_arch_groups);
        return *model;
    }

    // Must stay declared before the cluster, whose initializer already uses the device in it.
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    TEST_CLOCK_CLUSTER cluster;
    CDB_ATOM_NODE* buffer = nullptr;
};

TEST(ClockBuffer, TheSelectNameGivesTheGroupIndexAndTheSetting)
{
    CLOCK_BENCH bench;
    // Element 5 is named "X_MUXSEL_3_RE[5]": the 3 picks the group index and the 5 becomes the
    // setting, so the group of index 2 stays unset.
    bench.route_through(5);
    bench.assembly.add_group(k_input_select, k_clkbuf_block, 3);
    bench.assembly.add_group(k_input_select, k_clkbuf_block, 2);
    ASMPLL_28NM_MODEL_BASE& model = bench.assemble();
    EXPECT_EQ(bench.assembly.setting(k_input_select, 0, 3), 5U);
    EXPECT_EQ(bench.assembly.setting(k_input_select, 0, 2), std::nullopt);
    const ASMPLL_SETTING_LIST records =
        model.get_clkbuf_ag_index_and_setting(bench.buffer->get_location_index(), k_input_select, 3);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]->index_kind, 0U);
    // A gid without records gives an empty list, whereas the illegal gid is an internal error.
    EXPECT_TRUE(model.get_clkbuf_ag_index_and_setting(12345, k_input_select, 3).empty());
    EXPECT_INTERNAL_ERROR(model.get_clkbuf_ag_index_and_setting(0xFFFFFFFF, k_input_select, 3), "ASMPLL",
                          "gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST(ClockBuffer, AnInputTiedToVccSelectsSetting35ForEveryIndex)
{
    CLOCK_BENCH bench;
    bench.assembly.design.tie(true, bench.buffer, DB_IN_CLOCK);
    // A tied input has no select name to give an index, so 35 lands in the group of index -1 and
    // not in that of index 3.
    bench.assembly.add_group(k_input_select, k_clkbuf_block, -1);
    bench.assembly.add_group(k_input_select, k_clkbuf_block, 3);
    bench.assemble();
    EXPECT_EQ(bench.assembly.setting(k_input_select, 0, -1), 35U);
    EXPECT_EQ(bench.assembly.setting(k_input_select, 0, 3), std::nullopt);
}

TEST(ClockBuffer, AnInputTiedToGroundIsAnInternalError)
{
    CLOCK_BENCH bench;
    bench.assembly.design.tie(false, bench.buffer, DB_IN_CLOCK);
    EXPECT_INTERNAL_ERROR(bench.assemble(), "ASMPLL", "Cannot connect this to GND");
}

TEST(Model, OnlyAFamilyModelAnswers)
{
    ASMPLL_MODEL_BASE base;
    EXPECT_INTERNAL_ERROR(base.get_28nm_model(), "ASMPLL", "Illegal function call");
    EXPECT_INTERNAL_ERROR(base.get_clkbuf_ag_index_and_setting(1, k_input_select, 0), "ASMPLL",
                          "Illegal function call");
}

} // namespace
