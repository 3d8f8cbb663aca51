#include "fitter/fitcc/incremental/fitcc_empty_utility.h"
#include "fitter/fitcc/incremental/fitcc_empty_utility_impl.h"

#include "db/ztk/ztk_empty_util.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/timing/tdc_accessories.h"
#include "support/base/test_support.h"
#include "zic_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A compile whose partition "core" keeps its placement and routing, with static timing: the flow may run.
class EMPTY_UTILITY_TEST : public ::testing::Test {
protected:
    EMPTY_UTILITY_TEST() { tdc_get_accessories()->set_is_sta_mode(true); }
    ~EMPTY_UTILITY_TEST() override { tdc_get_accessories()->set_is_sta_mode(false); }

    FITCC_ENV* start() { return zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING); }

    ZIC_FIXTURE zic;
};

TEST_F(EMPTY_UTILITY_TEST, AnEligibleCompileEnablesTheFlow)
{
    FITCC_ENV* env = start();
    FITCC_ZIC_UTILITY zic_util(env);
    CAPTURED_DEBUG debug;
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_TRUE(utility.is_empty_flow_enabled());
    EXPECT_TRUE(debug.has("FITCC_EMPTY_UTIL: Empty VPR flow enabled!"));
}

TEST_F(EMPTY_UTILITY_TEST, EachKindOfCompileThatCannotRunItIsRefusedWithItsReason)
{
    const struct {
        void (*set_up)(ZIC_FIXTURE&);
        const char* debug_line;
    } refusals[] = {
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_brackwen(true); },
         "FITCC_EMPTY: not supported for CL-ATM or Brackwen compile!"},
        {[](ZIC_FIXTURE&) { tdc_get_accessories()->set_is_sta_mode(false); }, "FITCC_EMPTY: no STA!"},
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_early_timing_estimate(true); },
         "FITCC_EMPTY: not supported with early-timing-estimate!"},
        {[](ZIC_FIXTURE& z) { z.fit.compile.facade()->set_live_io_check(true); },
         "FITCC_EMPTY: not supported with live-IO-check!"},
    };
    for (const auto& refusal : refusals) {
        ZIC_FIXTURE fixture;
        tdc_get_accessories()->set_is_sta_mode(true);
        refusal.set_up(fixture);
        FITCC_ZIC_UTILITY zic_util(fixture.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING));
        CAPTURED_DEBUG debug;
        const FITCC_EMPTY_UTILITY utility(&zic_util);
        EXPECT_FALSE(utility.is_empty_flow_enabled()) << refusal.debug_line;
        EXPECT_TRUE(debug.has(refusal.debug_line)) << refusal.debug_line;
    }
}

TEST_F(EMPTY_UTILITY_TEST, WithoutPartitionsThereIsNoFlow)
{
    FITCC_ZIC_UTILITY zic_util(zic.start_without_partitions());
    CAPTURED_DEBUG debug;
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_FALSE(utility.is_empty_flow_enabled());
    EXPECT_TRUE(debug.has("FITCC_EMPTY: no ZIC!"));
}

TEST_F(EMPTY_UTILITY_TEST, AUserRoutingFileRefusesTheFlowUnlessTheSwitchAllowsIt)
{
    const std::string file = "user.rcf";
    std::ofstream(file) << "";
    zic.fit.compile.assign(ACF_ROUTING_CONSTRAINTS, "NORMAL");
    zic.fit.compile.assign(ACF_ROUTING_CONSTRAINTS_FILE, file);
    FITCC_ZIC_UTILITY zic_util(start());
    {
        CAPTURED_DEBUG debug;
        const FITCC_EMPTY_UTILITY utility(&zic_util);
        EXPECT_FALSE(utility.is_empty_flow_enabled());
        EXPECT_TRUE(debug.has("FITCC_EMPTY: Not supported with user RCF file"));
    }
    const SCOPED_SWITCH allowed("zic_empty_allowed_with_user_rcf");
    const FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_TRUE(utility.is_empty_flow_enabled());
}

TEST_F(EMPTY_UTILITY_TEST, NothingIsDecidedOrShownBeforeTheRoutingAndTheCacheExist)
{
    FITCC_ZIC_UTILITY zic_util(start());
    FITCC_EMPTY_UTILITY utility(&zic_util);
    ASSERT_TRUE(utility.is_empty_flow_enabled());
    EXPECT_TRUE(utility.determine_hide_set(nullptr));
    EXPECT_FALSE(utility.has_locked_nodes());
    EXPECT_TRUE(utility.filter_re_rcf(nullptr));
    // Nothing hidden: no message, even after a failed fit.
    EXPECT_TRUE(utility.show_locked_nodes(false, false));
    EXPECT_FALSE(zic.fit.messages.has(171168));
    CAPTURED_DEBUG debug;
    EXPECT_FALSE(utility.hide_locked_nodes());
    EXPECT_TRUE(debug.has("FITCC_EMPTY: Nothing to hide!"));
}

TEST_F(EMPTY_UTILITY_TEST, TheCacheKeepsThePlacedAtomsOnly)
{
    CDB_ATOM_NODE* placed = zic.place(zic.fit.add_lut("core|placed"), 2, 2);
    CDB_ATOM_NODE* loose = zic.fit.add_lut("core|loose");
    FITCC_ZIC_UTILITY zic_util(start());
    FITCC_EMPTY_UTILITY utility(&zic_util);
    EXPECT_FALSE(utility.has_cached_postfit_gid(placed, nullptr));
    EXPECT_TRUE(utility.cache_postfit_gids());
    unsigned gid = 7;
    EXPECT_TRUE(utility.has_cached_postfit_gid(placed, &gid));
    EXPECT_EQ(gid, placed->get_location_index());
    gid = 7;
    EXPECT_FALSE(utility.has_cached_postfit_gid(loose, &gid));
    EXPECT_EQ(gid, 7u);
}

TEST(EmptyThresholds, AnEmptyNetlistKeepsNothingAndPassesTheInitialTest)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    struct KEEP_ALL : ZTK_EMPTY_FILTER {
        bool accept(const CDB_ATOM_NODE*) override { return true; }
    } keep_all;
    EXPECT_TRUE(check_initial_keep_set(&thresholds, &keep_all));
    EXPECT_EQ(thresholds.initial_keep_percentage, 0);
}

TEST(EmptyThresholds, AKeepSetAboveTheThresholdIsRefused)
{
    TEST_FITTER fit;
    fit.add_lut("a");
    fit.add_lut("b");
    fit.start();
    FITCC_EMPTY_THRESHOLDS thresholds(fit.env());
    struct KEEP_ALL : ZTK_EMPTY_FILTER {
        bool accept(const CDB_ATOM_NODE*) override { return true; }
    } keep_all;
    EXPECT_FALSE(check_initial_keep_set(&thresholds, &keep_all));
    EXPECT_EQ(thresholds.initial_keep_percentage, 100);
    // With nothing hidden, all of the design stays: above the final threshold of 75.
    const std::vector<CDB_ATOM_NODE*> hidden;
    EXPECT_FALSE(check_final_keep_set(&thresholds, &hidden));
    const SCOPED_SWITCH off("zic_empty_threshold_final_keep_set", "-1");
    FITCC_EMPTY_THRESHOLDS without_final(fit.env());
    EXPECT_TRUE(check_final_keep_set(&without_final, &hidden));
}

} // namespace
