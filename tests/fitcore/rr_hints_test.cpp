// The refit preparation of a rapid recompile: the atoms that the change replaced bring their previous locations, which
// become preferred locations where nothing else constrains them.
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/device/dmgr_utility.h"

namespace {

// The partition "core" keeps its placement. "core|kept" is the unchanged part of the previous fit; "core|new" and
// "core|locked" were synthesised anew, the latter with a location assignment of its own.
struct RR_DESIGN : ZIC_FIXTURE {
    RR_DESIGN()
    {
        fit.device.family_record().has_new_ddb_support = true;
        for (const ACF_ASSIGNMENT& assignment : parse_test_settings("RAPID_RECOMPILE = ON\n").get_assignments())
            fit.compile.assign(assignment);
        kept->set_bit(CDB_ATOM_BITS_POST_FIT);
    }

    bool prepare()
    {
        start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT);
        const FMAIN_LOCKED_CONSTRAINT site(4, 2, 0);
        fit.lock(locked, site);
        return fit.env()->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit();
    }
    FMAIN_CONSTRAINT_SOURCE source_of(const CDB_ATOM_NODE* atom) const { return fit.constraint_of(atom).get_source(); }

    CDB_ATOM_NODE* kept = place(fit.add_register("core|kept"), 2, 2);
    CDB_ATOM_NODE* fresh = place(fit.add_lut("core|new"), 2, 2);
    CDB_ATOM_NODE* locked = place(fit.add_lut("core|locked"), 4, 2);
};

TEST(RapidRecompileHints, AReplacedAtomTradesItsLocationForAHintWhereNothingElseConstrainsIt)
{
    RR_DESIGN design;
    const int fresh_index = design.fresh->get_location_index();
    CAPTURED_DEBUG debug;
    ASSERT_TRUE(design.prepare());

    EXPECT_FALSE(design.fresh->is_placed());
    const FMAIN_LOCATION_CONSTRAINT& hint = design.fit.constraint_of(design.fresh);
    EXPECT_TRUE(hint.get_source().is_source(CONSTRAINT_SOURCE_PREFERRED_LOCATION));
    const DEV_LOCATION previous = DMGR_UTILITY::get_current_device()->get_die_info()->get_location(fresh_index);
    EXPECT_EQ(hint.get_preferred_location_constraint(),
              FMAIN_LOCKED_CONSTRAINT(previous[DEV_LOCATION_X], previous[DEV_LOCATION_Y],
                                      previous[design.fit.fitcc_device()->get_third_coordinate_enum()]));

    // The assignment holds and the hint is dropped; the atom of the previous fit is held where that fit put it.
    EXPECT_FALSE(design.locked->is_placed());
    EXPECT_TRUE(design.source_of(design.locked).is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT));
    EXPECT_FALSE(design.source_of(design.locked).is_source(CONSTRAINT_SOURCE_PREFERRED_LOCATION));
    EXPECT_EQ(design.source_of(design.kept), CONSTRAINT_SOURCE_PREVIOUS_FIT);
    EXPECT_TRUE(debug.has("Rapid Recompile Hints: There are 2 potential location hints"));
    EXPECT_TRUE(debug.has("Rapid Recompile Hints: Applied 1 location hints as preferred constraints"));
}

TEST(RapidRecompileHints, HintsAsHardConstraintsKeepEveryLocation)
{
    SCOPED_SWITCH hard("rapid_recompile_use_hints_as_hard_constraints");
    RR_DESIGN design;
    ASSERT_TRUE(design.prepare());
    // The replaced atoms are held where the previous fit put them, as the unchanged ones are.
    for (const CDB_ATOM_NODE* atom : {design.kept, design.fresh})
        EXPECT_EQ(design.source_of(atom), CONSTRAINT_SOURCE_PREVIOUS_FIT) << atom->get_string_hpath();
}

} // namespace
