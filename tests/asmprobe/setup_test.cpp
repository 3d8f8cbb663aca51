#include "comp/asmdbg/asmdbg.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_part_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "support/flows/test_flow.h"

namespace {

// The sample "demo", fitted to the device that its settings assign.
struct FITTED_SAMPLE {
    explicit FITTED_SAMPLE(const std::string& device = "SR1K5Q64C6")
    {
        TEST_SAMPLE::edit("demo.zsf", "DEVICE = SR1K5Q64C6", "DEVICE = " + device);
        demo.synthesize();
        const PROGRAM_RESULT fit = demo.run_tool("palvor_fit");
        EXPECT_EQ(fit.status, 0) << fit.output;
    }

    TEST_SAMPLE demo{"demo"};
};

TEST(Setup, AnAssignedDeviceOfAutoInAnyCasePasses)
{
    const FITTED_SAMPLE fitted("Auto");
    asmdbg_init_debug_env("demo");
    const ASMDBG_DEBUG_ENV& env = ASMDBG_DEBUG_ENV::get_instance();
    EXPECT_THAT(env.m_part_text, testing::StartsWith("SR"));
    EXPECT_EQ(env.get_output_path().base(), "demo");
    EXPECT_NE(env.m_atom_netlist, nullptr);
}

// A part whose device is not installed, or which is marked as not usable, cannot be run with.
TEST(Setup, APartThatIsNotInstalledOrNotUsableIsNotValid)
{
    const std::function<void(DEV_PART_RECORD&)> spoil_part[] = {
        [](DEV_PART_RECORD& part) { part.make_device = {}; },
        [](DEV_PART_RECORD& part) { part.traits.insert(DEV_PART_TRAIT_NOT_USABLE); },
    };
    for (const auto& spoil : spoil_part) {
        const FITTED_SAMPLE fitted;
        DEV_PART_RECORD& part = DEV_CATALOG::get().edit_part(DEV_PART_MANAGER().get_part_enum_by_string("SR1K5Q64C6"));
        const DEV_PART_RECORD installed = part;
        spoil(part);
        EXPECT_INTERNAL_ERROR(asmdbg_init_debug_env("demo"), "ASMDBG", "PART_NOT_VALID\n");
        part = installed;
    }
}

TEST(Setup, TheChipEntryNeedsAnOpenActionPoint)
{
    HDB_NAME_MGR::uninit();
    EXPECT_INTERNAL_ERROR(ASMDBG_COMPILER_PROXY::get_instance().init_chip_entry(), "ASMDBG", "hdb_mgr");
}

// With no installed part of the fitted family there is no device to read the fit with.
TEST(Setup, DatabasesThatAreNotReadyEndTheRun)
{
    const FITTED_SAMPLE fitted;
    DEV_CATALOG& catalog = DEV_CATALOG::get();
    for (const auto& [part, record] : catalog.get_parts())
        if (catalog.get_device(record.device).family == DEV_FAMILY_SORREL)
            catalog.edit_part(part).make_device = {};
    EXPECT_INTERNAL_ERROR(asmdbg_init_debug_env("demo"), "ASMDBG", "initialize_databases()");
}

} // namespace
