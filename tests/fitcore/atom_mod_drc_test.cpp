/*
 * Builds small designs and checks which atoms the fitter's modification check protects, and when
 * it takes in a change to them. Each test adds its atoms before starting the fitter, since start()
 * hands back the object that the check is taken from. The check answers from a picture of the
 * design, so a constraint added after that picture was taken counts only once a refresh has run.
 * Groups of atoms or inputs are also judged on whether their members are alike.
 */
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "support/fitter/test_fitter.h"

using testing::HasSubstr;

namespace {

TEST(AtomModCheck, ProtectsAtomsThatAreLockedToOneLocation)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* exact = fit.add_lut("exact");
    const CDB_ATOM_NODE* in_lab = fit.add_lut("in_lab");
    const CDB_ATOM_NODE* in_column = fit.add_lut("in_column");
    const CDB_ATOM_NODE* at_offset = fit.add_lut("at_offset");
    const FMAIN_LOCATION_CONSTRAINT offset(FMAIN_FLOATING_CONSTRAINT(fit.add_region("r"), 0, 1),
                                           CONSTRAINT_SOURCE_TESSEL_REGION);
    FITCC_ATOM_MOD_DRC* drc = fit.start()->get_atom_mod_drc();
    // The locks come after start() and are still seen, because nothing has asked the check a
    // question yet. The corners of in_lab agree (2, 3 and 2, 3), which leaves one place, while
    // those of in_column run from 3 to 4 and leave a choice, so it alone may be touched.
    fit.lock(exact, {2, 2, 0});
    fit.lock(in_lab, {2, 3, 2, 3});
    fit.lock(in_column, {2, 3, 2, 4});
    fit.design()->apply_atom_location_constraint(at_offset->get_id(), &offset);

    for (const CDB_ATOM_NODE* atom : {exact, in_lab, in_column, at_offset})
        EXPECT_EQ(drc->is_atom_dont_touch(atom->get_id(), AMM_OP_DUPLICATE_REGISTER), atom != in_column);
}

TEST(AtomModCheck, SeesAChangeOnlyAfterARefresh)
{
    for (const bool incremental : {false, true}) {
        const SCOPED_SWITCH mode("fitcc_atom_mod_use_incremental_amm", incremental ? "on" : "off");
        const SCOPED_SWITCH verify("fitcc_atom_mod_verify_incremental_amm");
        TEST_FITTER fit;
        const CDB_ATOM_NODE* atom = fit.add_lut("a");
        FITCC_ATOM_MOD_DRC* drc = fit.start()->get_atom_mod_drc();
        CAPTURED_DEBUG debug;
        EXPECT_FALSE(drc->is_atom_dont_touch(atom->get_id(), AMM_OP_ANY));
        drc->refresh_if_necessary(false);
        fit.lock(atom, {2, 2, 0});
        // This lock came after the last refresh, so the old answer must still stand. Only the next
        // refresh turns it to true.
        EXPECT_FALSE(drc->is_atom_dont_touch(atom->get_id(), AMM_OP_ANY));
        drc->refresh_if_necessary(false);
        EXPECT_TRUE(drc->is_atom_dont_touch(atom->get_id(), AMM_OP_ANY));
        EXPECT_TRUE(debug.has("constructed atom mod map: 1/1  0/0"));

        drc->refresh_if_necessary(true);
        EXPECT_TRUE(debug.has("tdb_netlist does not exist -- building AMM_LITE!"));
        fit.stop();
        // Both modes gave the same answers above and differ only in these counts, which are looked
        // for once stop() has run.
        EXPECT_TRUE(debug.has(incremental ? "2 (1:0) calls to refresh" : "3 (1:1) calls to refresh"));
        EXPECT_TRUE(debug.has(incremental ? "3 (0:3:1) AMM_ATOM_MOD_MANAGERs" : "3 (0:3:0) AMM_ATOM_MOD_MANAGERs"));
    }
}

TEST(AtomModCheck, AnswersForInputsAndGroups)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* free = fit.add_register("free");
    CDB_ATOM_NODE* kept = fit.add_register("kept");
    CDB_ATOM_NODE* fixed = fit.add_register("fixed");
    CDB_ATOM_ITERM* input = fit.connect(free, fixed, DB_CLOCK);
    fit.compile.assign(ACF_PRESERVE_REGISTER, "ON", "kept");
    fit.compile.assign(ACF_NETLIST_OPTIMIZATION, "NEVER_ALLOW", "fixed");
    FITCC_ATOM_MOD_DRC* drc = fit.start()->get_atom_mod_drc();

    EXPECT_TRUE(drc->atom_mod_allowed_for_operation(input, AMM_OP_INVERT_INPUT));
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(input, AMM_OP_ANY));
    EXPECT_TRUE(drc->iterms_are_compatible({input, fit.connect(free, kept, DB_CLOCK)}, nullptr));
    EXPECT_FALSE(drc->iterms_are_compatible({input, fit.connect(fixed, kept, DB_CLOCK)}, nullptr));

    AMM_REASON_SET reasons = 0;
    std::vector<MSG_PTR> explanations;
    const std::vector<int> all{kept->get_id(), free->get_id(), fixed->get_id()};
    // The reasons gather over the whole group, while an atom that may be modified adds no
    // explanation. Of kept, free and fixed only the first and last are explained, so fixed is at
    // index 1.
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(all, AMM_OP_ANY, "Merging", &reasons, &explanations));
    EXPECT_EQ(reasons, amm_reason_set({AMM_REASON_DONT_TOUCH, AMM_REASON_SYNTHESIS_PRESERVE}));
    ASSERT_EQ(explanations.size(), 2u);
    EXPECT_THAT(explanations[1]->get_text(), HasSubstr("Merging cannot modify node \"fixed\""));

    // Each of these two may be duplicated, but they are not alike.
    const std::vector<int> unlike{kept->get_id(), free->get_id()};
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(unlike, AMM_OP_MANUAL_DUPLICATION));
    EXPECT_TRUE(drc->atoms_are_compatible_for_insertion(unlike, true, nullptr));
    EXPECT_FALSE(drc->atoms_are_compatible_for_insertion(unlike, false, nullptr));

    drc->build_dont_touch_verification_sets();
    // This rewires kept after the sets were built and must pass, as kept is preserved but not a
    // don't-touch atom. The same done to fixed raises the error.
    fit.connect(free, kept, DB_CLOCK);
    drc->verify_dont_touch();
    fit.connect(kept, fixed, DB_CLOCK);
    EXPECT_INTERNAL_ERROR(drc->verify_dont_touch(), "AMM", "rewired");
}

} // namespace
