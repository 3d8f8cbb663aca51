/*
 * Checks the post-fit test for atoms and the flow switches, whose first value is kept for the rest
 * of the process.
 */
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"

TEST(RapidRecompileSwitches, AnAtomIsPostFitOnlyWhereItsTypeHasTheBit)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* lut = design.lut("next");
    EXPECT_FALSE(ZTK_RR_UTILITY::is_post_fit_atom(lut));
    ASSERT_TRUE(lut->bit_is_legal(CDB_ATOM_BITS_POST_FIT));
    lut->set_bit(CDB_ATOM_BITS_POST_FIT);
    EXPECT_TRUE(ZTK_RR_UTILITY::is_post_fit_atom(lut));
    EXPECT_INTERNAL_ERROR(ZTK_RR_UTILITY::is_post_fit_atom(nullptr), "ZTK", "atom");
}

TEST(RapidRecompileSwitches, FlowSwitchesAreReadOnceAndKept)
{
    {
        // Both switches are first read inside this scope, one set and one not, which fixes the
        // answers to true and false.
        SCOPED_SWITCH fsyn("rr_fsyn_flow");
        EXPECT_TRUE(ZTK_RR_UTILITY::is_fitter_rapid_recompile_fsyn_flow_enabled());
        EXPECT_FALSE(ZTK_RR_UTILITY::is_fitter_rapid_recompile_hold_fixup_flow_enabled());
    }
    // Neither the end of the first scope nor this new switch alters the answers already kept.
    SCOPED_SWITCH hold("rr_hold_fixup_flow");
    EXPECT_TRUE(ZTK_RR_UTILITY::is_fitter_rapid_recompile_fsyn_flow_enabled());
    EXPECT_FALSE(ZTK_RR_UTILITY::is_fitter_rapid_recompile_hold_fixup_flow_enabled());
}

TEST(RapidRecompileSwitches, IncrementalSynthesisNeedsARun)
{
    // No run has been set up here, so both queries stop at their check for the facade.
    EXPECT_INTERNAL_ERROR(ZTK_RR_UTILITY::is_llis_enabled(), "ZTK", "facade");
    EXPECT_INTERNAL_ERROR(ZTK_RR_UTILITY::is_llis_compatibility_required(), "ZTK", "facade");
}
