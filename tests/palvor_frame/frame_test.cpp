#include "platform/base/file_system.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "support/base/test_support.h"
#include "support/compile/test_compile.h"

#include <memory>

namespace {

struct TOOL_CASE {
    FSTR_EXECUTABLE_ENUM tool;
    const char* dbg_name;
    bool allows_tcl;
    bool parallel_publicly_supported;
};

const TOOL_CASE k_tools[] = {
    {FSTR_EXE_SYNTHESIS, "MAP", false, false},
    {FSTR_EXE_ASSEMBLER, "ASM", true, false},
    {FSTR_EXE_FITTER, "FIT", true, true},
    {FSTR_EXE_TIMING_ANALYZER, "STA", true, false},
};

TEST(Frame, EachToolSaysWhatDrivesItAndWhetherItsParallelWorkIsOffered)
{
    for (const TOOL_CASE& c : k_tools) {
        ZCU_FRAMEWORK framework(c.tool);
        EXPECT_STREQ(framework.get_dbg_name(), c.dbg_name);
        EXPECT_EQ(framework.allows_tcl(), c.allows_tcl) << c.dbg_name;
        EXPECT_EQ(framework.parallel_publicly_supported(), c.parallel_publicly_supported) << c.dbg_name;
        EXPECT_EQ(framework.get_usages(), fmt::format("Usage: {} <project> [-c <revision>]", framework.get_exe_name()));
    }
}

TEST(Frame, OnlyAToolThatAllowsItIsDrivenByAScript)
{
    ZCU_FRAMEWORK fitter(FSTR_EXE_FITTER);
    fitter.set_tcl_mode(true);
    EXPECT_TRUE(fitter.is_tcl_mode());
    ZCU_FRAMEWORK synthesis(FSTR_EXE_SYNTHESIS);
    synthesis.set_tcl_mode(false);
    EXPECT_INTERNAL_ERROR(synthesis.set_tcl_mode(true), "ZCU", "palvor_map can't be driven by a script");
}

// A tool of no project.
struct BARE_TOOL : ZEXE_FRAMEWORK {
    BARE_TOOL() : ZEXE_FRAMEWORK(FSTR_EXE_TIMING_ANALYZER) {}
    bool create_facade() override { return true; }
    bool release_databases() override { return true; }
};

TEST(Frame, AProjectToolTakesOneProjectFromItsCommandLineAndAToolOfNoProjectNone)
{
    const CAPTURED_MESSAGES messages;
    ZCU_FRAMEWORK framework(FSTR_EXE_ASSEMBLER);
    EXPECT_TRUE(framework.process_file_argument("demo"));
    EXPECT_EQ(framework.get_project(), "demo");
    EXPECT_FALSE(framework.process_file_argument("other"));
    EXPECT_EQ(framework.get_project(), "demo");
    EXPECT_THAT(messages.text(), testing::HasSubstr("Found project \"other\" after project \"demo\""));

    BARE_TOOL bare;
    EXPECT_FALSE(bare.process_file_argument("top.zsf"));
    EXPECT_THAT(messages.text(), testing::HasSubstr("palvor_sta takes no file argument, but was given \"top.zsf\""));
}

// A run that fails at the step that it is told to.
struct FAILING_RUN : ZCU_FRAMEWORK {
    explicit FAILING_RUN(std::string failing) : ZCU_FRAMEWORK(FSTR_EXE_ASSEMBLER), failing(std::move(failing)) {}
    bool take(const char* step) const { return failing != step; }
    bool initialize_databases() override { return take("initialize_databases"); }
    bool execute() override { return take("execute"); }

    std::string failing;
};

TEST(Frame, TheUsageRecordOfARunIsKeptOnceItsDatabasesWereReady)
{
    const SCOPED_SWITCH usage_data("talvane_usage_data");
    const std::pair<const char*, bool> cases[] = {{"", true}, {"execute", true}, {"initialize_databases", false}};
    for (const auto& [failing, keeps_record] : cases) {
        const TEST_COMPILE compile;
        const CAPTURED_MESSAGES messages;
        FAILING_RUN run(failing);
        run.set_cap(TEST_COMPILE::REVISION);
        EXPECT_EQ(run.run(), !failing[0]) << failing;
        EXPECT_EQ(FIO_FILE_SYSTEM::exists("db/top.asm.usage"), keeps_record) << failing;
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/top.fit.usage")) << failing;
    }
}

TEST(Frame, NoUsageRecordIsWrittenWithoutTheSwitch)
{
    const TEST_COMPILE compile;
    FAILING_RUN run("");
    run.set_cap(TEST_COMPILE::REVISION);
    EXPECT_TRUE(run.run());
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/top.asm.usage"));
}

// An object that a run is done with ends with its last owner, unless the process ends after the run: it then lives
// until the process ends, as the facade does.
TEST(Frame, ADiscardedObjectOutlivesItsOwnersOnlyWhereTheProcessEndsAfterTheRun)
{
    for (const bool process_ends_after_run : {false, true}) {
        ZCU_FRAMEWORK framework(FSTR_EXE_SYNTHESIS);
        if (process_ends_after_run)
            framework.set_process_ends_after_run();
        auto object = std::make_shared<int>(1);
        const std::weak_ptr<int> watched = object;
        framework.discard(std::move(object));
        EXPECT_EQ(!watched.expired(), process_ends_after_run) << process_ends_after_run;
    }
}

} // namespace

// A device that was only chosen is derived when a tool needs it; where that fails, as when its description can no
// longer be read, the tool is told so as it would be had the device been created at once.
TEST(Frame, AChosenDeviceThatCannotBeDerivedIsAnErrorWhenNeeded)
{
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string("SR1K5Q64C6");
    DEV_CATALOG::get().edit_part(part).make_device = [] { return std::shared_ptr<DEV_DEVICE>(); };
    ASSERT_TRUE(DMGR_UTILITY::choose_device(part));
    TEST_COMPILE compile;
    const CAPTURED_MESSAGES messages;
    EXPECT_FALSE(zcu_require_ddb(compile.facade()));
    EXPECT_THAT(messages.text(), testing::HasSubstr("Can't load the device data of SR1K5Q64C6"));
}
