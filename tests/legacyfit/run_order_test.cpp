#include "platform/base/file_system.h"
#include "platform/device/dmgr_utility.h"
#include "platform/frame/zcu_framework.h"
#include "support/flows/test_flow.h"

namespace {

// Notes the framework's steps, and fails the one that it is told to.
struct RECORDING_FRAMEWORK : ZCU_FRAMEWORK {
    explicit RECORDING_FRAMEWORK(std::string failing) : ZCU_FRAMEWORK(FSTR_EXE_FITTER), failing(std::move(failing)) {}

    bool take(const char* step)
    {
        steps += steps.empty() ? step : std::string(" ") + step;
        return failing != step;
    }
    bool create_facade() override { return take("create_facade") && ZCU_FRAMEWORK::create_facade(); }
    bool parallel_begin() override { return take("parallel_begin"); }
    void parallel_end() override { take("parallel_end"); }
    bool release_databases() override { return take("release_databases") & ZCU_FRAMEWORK::release_databases(); }

    std::string failing;
    std::string steps;
};

struct RUN_CASE {
    const char* failing;
    bool synthesized;
    const char* steps;
    bool sends_usage_data;
};

const RUN_CASE k_cases[] = {
    {"", true, "create_facade parallel_begin parallel_end release_databases", true},
    {"create_facade", true, "create_facade parallel_end", false},
    {"", false, "create_facade parallel_end release_databases", false},
    {"parallel_begin", true, "create_facade parallel_begin parallel_end release_databases", true},
    {"release_databases", true, "create_facade parallel_begin parallel_end release_databases", true},
};

} // namespace

TEST(LegacyRun, EveryStepThatWasBegunIsEndedAndAnyFailureFailsTheRun)
{
    const SCOPED_SWITCH usage_data("talvane_usage_data");
    for (const RUN_CASE& c : k_cases) {
        const TEST_FLOW flow("demo", "::palvor::legacy_fitter");
        if (c.synthesized)
            flow.synthesize();
        RECORDING_FRAMEWORK framework(c.failing);
        flow.open();
        const bool succeeded = !c.failing[0] && c.synthesized;
        EXPECT_EQ(Tcl_Eval(flow.tcl.get(), "run_legacy_fitter_flow"), succeeded ? TCL_OK : TCL_ERROR) << c.steps;
        EXPECT_EQ(framework.steps, c.steps) << c.failing;
        EXPECT_EQ(FIO_FILE_SYSTEM::exists("db/demo.fit.usage"), c.sends_usage_data) << c.steps;
    }
}

TEST(LegacyRun, AToolWhoseProcessEndsWithTheRunStillEndsEachRunForTheNext)
{
    const TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    flow.synthesize();
    ZCU_FRAMEWORK framework(FSTR_EXE_FITTER);
    framework.set_process_ends_after_run();
    flow.open();
    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(Tcl_Eval(flow.tcl.get(), "run_legacy_fitter_flow"), TCL_OK) << run;
        EXPECT_EQ(framework.get_facade(), nullptr) << run;
        EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr) << run;
    }
}
