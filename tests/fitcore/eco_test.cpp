/*
 * Checks when an engineering-change compile may skip the placement engine, and what its
 * preparation does with PLLs. ECO_FIT prepares the family trait, the facade and the netlist flag,
 * and each test may change these before it calls start() and then questions eco(). The decision
 * depends on the family, the kind of compile, two switches and the flag, in that order.
 */
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "platform/base/big_time.h"
#include "platform/base/ini_settings.h"
#include "platform/facade/cmp_facade.h"
#include "support/fitter/test_fitter.h"

namespace {

// An engineering-change compile on a family that has them, whose edits left the netlist's skip flag as given.
struct ECO_FIT : TEST_FITTER {
    // Switches read once would otherwise keep their value from an earlier fit in the same process,
    // so the constructor makes the code forget them. Set the switches before the first query.
    explicit ECO_FIT(bool skips, bool supported = true)
    {
        if (supported)
            device.set_traits({DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT});
        compile.facade()->set_fitter_eco(true);
        compile.netlist()->set_bool_data(CDB_NETLIST_FROM_RAPID_RECOMPILE, skips);
        add_lut("core|sum");
        cfg_forget_switches_read_once();
    }
    FITCC_ECO* eco() const { return env()->get_eco(); }
};

} // namespace

TEST(EngineeringChange, AFamilyWithoutSupportNeverAsksTheFacade)
{
    ECO_FIT fit(true, /*supported*/ false);
    fit.start();
    EXPECT_FALSE(fit.eco()->is_eco_compile());
    EXPECT_FALSE(fit.eco()->eco_skip_vpr());
    EXPECT_FALSE(fit.messages.has(171062));
}

TEST(EngineeringChange, EditsThatNeedNoPlacementSkipTheEngineUntilTheyArePlaced)
{
    ECO_FIT fit(true);
    fit.start();
    EXPECT_TRUE(fit.eco()->running_eco_is_valid());
    EXPECT_EQ(fit.messages.text_of(171062), "ECO Fitter applying ECOs to previous post-fitting netlists");
    EXPECT_TRUE(fit.eco()->eco_skip_vpr());
    EXPECT_TRUE(fit.compile.facade()->eco_skips_vpr());
    // Neither the design nor its PLLs need anything, so the preparation passes.
    EXPECT_TRUE(fit.eco()->eco_preparation());
    EXPECT_TRUE(fit.eco()->is_eco_initial_check_ok());
    EXPECT_TRUE(fit.eco()->continue_processing_ecos());

    // The checks after placement end the skipping, so the same question that was answered with
    // true above now gets false.
    EXPECT_TRUE(fit.eco()->post_vpr_eco_checks());
    EXPECT_FALSE(fit.eco()->eco_skip_vpr());
}

TEST(EngineeringChange, TheSwitchesDecideBeforeTheNetlistAndAreReadOnce)
{
    // Forcing the engine wins over skipping it, and either switch wins over the netlist's flag,
    // which counts only when both are off. Each case then flips the force switch and expects the
    // old answer, since the first reading is kept.
    const struct {
        bool force, skip, flag, skips;
    } cases[] = {{true, true, true, false},
                 {false, true, false, true},
                 {false, false, true, true},
                 {false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_SWITCH force("eco_force_vpr", c.force ? "on" : "off");
        SCOPED_SWITCH skip("eco_skip_vpr", c.skip ? "on" : "off");
        ECO_FIT fit(c.flag);
        fit.start();
        EXPECT_EQ(fit.eco()->eco_skip_vpr(), c.skips) << c.force << c.skip << c.flag;
        cfg_set_value("eco_force_vpr", c.force ? "off" : "on");
        EXPECT_EQ(fit.eco()->eco_skip_vpr(), c.skips) << "read again";
    }
}

TEST(EngineeringChange, AnOrdinaryCompileNeverSkips)
{
    SCOPED_SWITCH skip("eco_skip_vpr");
    ECO_FIT fit(true);
    fit.compile.facade()->set_fitter_eco(false);
    fit.start();
    EXPECT_FALSE(fit.eco()->eco_skip_vpr());
    EXPECT_FALSE(fit.messages.has(171062));
}

TEST(EngineeringChange, EveryPllOfTheEarlierFitIsComputedEvenAfterOneFails)
{
    ECO_FIT fit(false);
    for (const char* name : {"pll_a", "pll_b"}) {
        CDB_ATOM_NODE* pll = fit.add_atom("pll", name);
        pll->set_bit(CDB_ATOM_BITS_POST_FIT);
        // No counters make anything of an input this fast.
        pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(1, TIME_UNIT_PS));
    }
    fit.start();
    // Messages from the start are dropped, so the two counted below come from the preparation, one
    // for each PLL. Stopping at the first failure would leave only one.
    fit.messages.clear();
    EXPECT_FALSE(fit.eco()->eco_preparation());
    EXPECT_FALSE(fit.eco()->is_eco_initial_check_ok());
    EXPECT_EQ(fit.messages.numbers().size(), 2u) << fit.messages.text();
}
