/*
 * Exercises three parts of rapid recompile: the settings object that keeps a partition engaged or
 * records why it was disengaged, the lookup of a synthesized name's parent, and the choice of
 * nodes that may bound a change. The settings object is process-wide and keeps the thresholds it
 * has read, so a switch must be set before that first read. The expected texts quote thresholds of
 * 95 and 90 and hold only while no switch overrides them.
 */
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"

namespace {

// Reads partition 0 from the compiled storage, so the test calls it once its FITTED_DESIGN exists.
const IDU_PARTITION* root_partition()
{
    return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(0);
}

} // namespace

TEST(RapidRecompileSettings, TheFirstReasonAndItsPercentageStay)
{
    const FITTED_DESIGN design;
    ZTK_RR_SETTINGS& settings = ZTK_RR_SETTINGS::get_instance();
    const IDU_PARTITION* partition = root_partition();
    EXPECT_TRUE(settings.is_engaged(partition));
    EXPECT_EQ(settings.get_reason_text(partition), "Engaged");

    // The first call fixes both the reason and the 90%. The two later calls change neither, so the
    // text below does not show 10% or the INI reason.
    settings.disengage(partition, RR_SYNTH_PRESERVATION_LOW, 90);
    settings.disengage(partition, RR_EXPANSION_PRESERVATION_LOW, 10);
    settings.disengage(partition, RR_FORCED_BY_INI);
    EXPECT_FALSE(settings.is_engaged(partition));
    EXPECT_EQ(settings.get_reason_text(partition), "Post-Synthesis preservation 90% below threshold: 95%");

    // Without this the first reason would stay and hide the duplicate-nodes reason that follows.
    settings.clear(partition);
    settings.disengage_unless(true, partition, RR_DUPLICATE_NODES);
    EXPECT_TRUE(settings.is_engaged(partition));
    settings.disengage_unless(false, partition, RR_DUPLICATE_NODES);
    EXPECT_EQ(settings.get_reason_text(partition), "Duplicate nodes detected after Stitching");
}

TEST(RapidRecompileSettings, ReasonTexts)
{
    const ZTK_RR_SETTINGS& settings = ZTK_RR_SETTINGS::get_instance();
    // A percentage of -1 is printed as it stands where the text has a place for one, and is
    // ignored elsewhere. Reason 7 matches no named reason and gives the fallback text.
    const struct {
        unsigned reason;
        int percentage;
        const char* text;
    } cases[] = {
        {RR_UNABLE_TO_ISOLATE_CHANGE, -1, "Unable to isolate change"},
        {RR_SYNTH_PRESERVATION_LOW, -1, "Post-Synthesis preservation -1% below threshold: 95%"},
        {RR_EXPANSION_PRESERVATION_LOW, 80, "Post-Expansion preservation 80% below threshold: 90%"},
        {RR_STITCH_PRESERVATION_LOW, 85, "Post-Stitching preservation 85% below threshold: 90%"},
        {RR_FORCED_BY_INI, -1, "Forced to disengage via INI"},
        {7, -1, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings.reason_to_text(c.reason, c.percentage), c.text) << c.reason;
}

TEST(RapidRecompileSettings, ThresholdsComeFromTheSettingsFileOnce)
{
    const SCOPED_SWITCH synth("rr_synth_diff_threshold", "80");
    // The value is not a number and is read as 0, not as the default of 90.
    const SCOPED_SWITCH expansion("rr_expansion_threshold", "many");
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().m_synth_diff_threshold, 80);
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().m_expansion_threshold, 0);
    // The threshold was already read as 80, so this later value of 70 has no effect.
    const SCOPED_SWITCH later("rr_synth_diff_threshold", "70");
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().m_synth_diff_threshold, 80);
}

TEST(RapidRecompileNames, ASynthesizedNameDerivesFromTheLongestSiblingThatPrefixesIt)
{
    TEST_NETLIST design;
    HDB_INSTANCE_NAME* x = design.name("x");
    // Both x~12 and x~1 begin the text of x~12~3. The longer one must win, so x~12 is the parent.
    HDB_INSTANCE_NAME* x_12 = x->create_synthesized_name("12");
    HDB_INSTANCE_NAME* x_1 = x->create_synthesized_name("1");
    HDB_INSTANCE_NAME* x_12_3 = x->create_synthesized_name("12~3");
    EXPECT_EQ(ztk_rr_get_parent_iname(x_12_3), x_12);
    // "x~1" and "x~12" both strip to "x~", which is no shorter prefix of "x~12".
    EXPECT_EQ(ztk_rr_get_parent_iname(x_12), x);
    EXPECT_EQ(ztk_rr_get_parent_iname(x_1), x);
    EXPECT_EQ(ztk_rr_get_parent_iname(x), nullptr);
    // One index serves all three lookups and must give the same answers as the lookups without it.
    ZTK_RR_SYNTHESIS_INDEX index;
    for (const HDB_INSTANCE_NAME* name : {x_12_3, x_12, x_1})
        EXPECT_EQ(ztk_rr_get_parent_iname(name, &index), ztk_rr_get_parent_iname(name)) << name->get_unit_name();
}

TEST(RapidRecompileNodes, WhatMayBoundAChange)
{
    TEST_NETLIST design;
    // The chain runs from pin a through l and r to end, whose output has no loads.
    CDB_ATOM_OTERM* a = design.input_pin("a").signal;
    CDB_ATOM_NODE* lut = design.lut("l", {a});
    CDB_ATOM_NODE* reg = design.ff("r", design.out(lut));
    CDB_ATOM_NODE* end = design.lut("end", {design.out(reg)});
    design.out(end);
    EXPECT_TRUE(ztk_rr_is_fib_candidate(reg));
    EXPECT_TRUE(ztk_rr_is_fib_candidate(lut));
    EXPECT_TRUE(ztk_rr_has_fanout(lut));
    EXPECT_FALSE(ztk_rr_has_fanout(end));

    // The flag on its input is the only change to lut, and it alone ends its candidacy.
    lut->get_input_term_by_type(DB_DATA_A)->set_flags(0x2);
    EXPECT_FALSE(ztk_rr_is_fib_candidate(lut));
    // A node without loads bounds a change until the switch sends it through the other tests.
    end->get_input_term_by_type(DB_DATA_A)->set_flags(0x2);
    EXPECT_TRUE(ztk_rr_is_fib_candidate(end));
    const SCOPED_SWITCH after_fanout_free("ztk_rr_place_fibs_after_fanout_free_nodes");
    EXPECT_FALSE(ztk_rr_is_fib_candidate(end));
    EXPECT_INTERNAL_ERROR(ztk_rr_is_fib_candidate(nullptr), "ZTK", "n");
}
