/*
 * Checks the buffers of the IQTXRX lines that run through two quads, one above the other, and the
 * setting that depends on the lines a CMU clock reaches. The writers read how each segment of a
 * line is used from a cache in the model. `build` starts the assembly, registers the model and
 * fills the cache; after that a test may mark segments by hand with `use_segment`, and `run` gives
 * the settings by block index. One test takes the states from real routes instead and so has to
 * make them before `build`.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

using SHARED = ASMJW_MODEL_BASE_SHARED;

// The test's model with the segment cache of the device's lines, whose indexes convert to themselves.
struct SEGMENT_MODEL : TEST_JW_MODEL {
    using SHARED::build_segment_usage_cache;
    // With indexes left as they are, the index of a CMU block is also that of its quad.
    long convert_index(long index, BLOCK, BLOCK) const override { return index; }
};

// Two quads of a column with their IQTXRX lines.
class IqtxrxLines : public testing::Test {
protected:
    explicit IqtxrxLines(DEV_FAMILY_ENUM family_of_test = DEV_FAMILY_QUILLON)
        : family(family_of_test), assembly(family, {.nx = 13, .ny = 12})
    {}
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // The model is registered before its cache is filled, and a test has to call this before
    // `run`. Groups are added before it, marks on segments after it, on the model that it returns.
    SEGMENT_MODEL& build()
    {
        assembly.start();
        ASM_MODEL::register_base_family(family);
        ASM_MODEL::register_jw_model(&model);
        model.build_segment_usage_cache();
        return model;
    }
    // Gives the values of one arch-group index, keyed by block index. A run handles the added
    // groups together, so results of another group can be read afterwards without a second run.
    std::map<uint32_t, uint32_t> run(int type, int index)
    {
        assembly.run(asmjw_search_for_arch_groups);
        return assembly.settings(group_type(type), index);
    }

    // The order of the members matters: the assembly is built from `family`, and `column` from the
    // device of the assembly.
    DEV_FAMILY_ENUM family;
    TEST_ASSEMBLY assembly;
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    SEGMENT_MODEL model;
};

TEST_F(IqtxrxLines, TheBuffersOfFamily44FollowTheSegmentStates)
{
    assembly.add_group(group_type(1172), BLOCK_JW_CMU, 0);
    SEGMENT_MODEL& shared = build();
    // Line 0: the upper segment of the lower quad alone, the lower segment of the upper quad alone.
    shared.use_segment(column.quads[0].quad, column.quads[0].segments[1], SHARED::ASMJW_SEGMENT_USED_ALONE);
    shared.use_segment(column.quads[1].quad, column.quads[1].segments[0], SHARED::ASMJW_SEGMENT_USED_ALONE);
    EXPECT_EQ(run(1172, 0), (std::map<uint32_t, uint32_t>{{0, 2}, {1, 1}}));
}

TEST_F(IqtxrxLines, ClocksThatDisagreeOnALineAreAnError)
{
    assembly.add_group(group_type(1172), BLOCK_JW_CMU, 0);
    SEGMENT_MODEL& shared = build();
    // The lower segment says that the clock goes up and the upper one that it goes down, in the
    // same quad. No buffer setting can serve both, so the run stops.
    shared.use_segment(column.quads[0].quad, column.quads[0].segments[0], SHARED::ASMJW_SEGMENT_USED_UPWARD);
    shared.use_segment(column.quads[0].quad, column.quads[0].segments[1], SHARED::ASMJW_SEGMENT_USED_DOWNWARD);
    EXPECT_ASMJW_ERROR(run(1172, 0), "Illegal IQTXRX configuration.");
}

TEST_F(IqtxrxLines, ABufferOfALineBeyondTheQuadsLinesIsAnError)
{
    assembly.add_group(group_type(1172), BLOCK_JW_CMU, 4);
    build();
    EXPECT_ASMJW_ERROR(run(1172, 4), "IQTXRX buffer of a line that the quad does not have");
}

TEST_F(IqtxrxLines, ACmuClockCountsEveryLineThatItReaches)
{
    assembly.add_group(group_type(1173), BLOCK_JW_CMU, 0);
    assembly.add_group(group_type(1172), BLOCK_JW_CMU, 1);
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
    TEST_NETLIST::place(cmu, quad.cmu);
    // The sink below gets no such entry, so the model knows only the CMU as a block.
    model.blocks[cmu] = {0, BLOCK_JW_CMU};
    CDB_ATOM_NODE* sink = assembly.design.add(CDB_ATOM_HSSI_TX_PMA_ENUM, "sink");
    CDB_ATOM_OTERM* clock = assembly.design.out(cmu, out(398));
    const uint32_t buffer = assembly.device.add_wire({.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = 3, .y = 3});
    // Line 1 from its lower segment up to its upper one, then line 0's upper segment alone.
    const CDB_RE_TYPE k_buffer = static_cast<CDB_RE_TYPE>(572), k_line = static_cast<CDB_RE_TYPE>(548);
    assembly.design.route(assembly.design.connect(clock, sink, in(5)),
                          {{k_buffer, buffer}, {k_line, quad.segments[2]}, {k_line, quad.segments[3]}});
    assembly.design.route(assembly.design.connect(clock, sink, in(6)),
                          {{k_buffer, buffer}, {k_line, quad.segments[1]}});
    // The states of the segments come from the routes here, without `use_segment`, so the cache
    // can be filled only once both routes exist.
    build();
    EXPECT_EQ(run(1173, 0), (std::map<uint32_t, uint32_t>{{0, 3}}));
    // Line 1 is driven up in the lower quad.
    EXPECT_EQ(assembly.settings(group_type(1172), 1).at(0), 1u);
}

class WjwIqtxrxLines : public IqtxrxLines {
protected:
    WjwIqtxrxLines() : IqtxrxLines(DEV_FAMILY_WJW) {}
};

TEST_F(WjwIqtxrxLines, ALineDrivenDownIntoASegmentUsedAloneHasItsBufferOff)
{
    // Indexes 1 and 4 both stand for line 0.
    for (const int index : {1, 4})
        assembly.add_group(group_type(1172), BLOCK_JW_CMU, index);
    SEGMENT_MODEL& shared = build();
    const TEST_QUAD& quad = column.quads[0];
    shared.use_segment(quad.quad, quad.segments[0], SHARED::ASMJW_SEGMENT_USED_DOWNWARD);
    shared.use_segment(quad.quad, quad.segments[1], SHARED::ASMJW_SEGMENT_USED_ALONE);
    // A single run serves both groups, whose results are then read separately. `at` fails if there
    // is no entry, so the 0 must really have been written.
    assembly.run(asmjw_search_for_arch_groups);
    EXPECT_EQ(assembly.settings(group_type(1172), 1).at(0), 0u);
    EXPECT_EQ(assembly.settings(group_type(1172), 4).at(0), 0u);
}

} // namespace
