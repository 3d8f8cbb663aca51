// The assembler makes a programming file only for the part that the settings still name.

#include "flows/demo_fixture.h"

using testing::HasSubstr;

namespace {

constexpr const char* k_fitted_settings = "FAMILY = Sorrel\nDEVICE = SR1K5Q64C6";

struct MOVED_SETTINGS {
    const char* settings;
    const char* error; // null: the fit still suits them
};

constexpr MOVED_SETTINGS k_moves[] = {
    {"FAMILY = Sorrel\nDEVICE = SR6KQ100C6",
     "Error: Revision \"demo\" was fitted into part SR1K5Q64C6, but its settings now name part SR6KQ100C6: run "
     "the Fitter (palvor_fit) again"},
    {"FAMILY = Sorrel\nDEVICE = HV2KQ100C2",
     "Error: Revision \"demo\" was fitted into part SR1K5Q64C6, but its settings now name part HV2KQ100C2: run "
     "the Fitter (palvor_fit) again"},
    {"FAMILY = Halvern V\nDEVICE = AUTO",
     "Error: Revision \"demo\" was fitted into part SR1K5Q64C6 of family Sorrel, but its settings now name family "
     "Halvern V: run the Fitter (palvor_fit) again"},
    {"FAMILY = Sorrel\nDEVICE = sr1k5q64c6", nullptr},
    {"FAMILY = Sorrel\nDEVICE = AUTO", nullptr},
};

} // namespace

// A refused fit writes nothing and keeps the programming file of the last good run.
TEST(FittedPart, TheAssemblerRefusesAFitForAPartThatTheSettingsNoLongerName)
{
    const DEMO demo;
    ASSERT_SUCCEEDS(demo.compile());
    const std::string fitted = read_text_file("demo.zsf");
    for (const MOVED_SETTINGS& move : k_moves) {
        SCOPED_TRACE(move.settings);
        write_text_file("demo.zsf", fitted);
        TEST_SAMPLE::edit("demo.zsf", k_fitted_settings, move.settings);
        const auto before = TEST_SAMPLE::snapshot();

        const PROGRAM_RESULT assembled = demo.run_tool("palvor_asm");
        if (move.error) {
            EXPECT_EQ(assembled.status, EXIT_FAILURE);
            EXPECT_THAT(assembled.output, HasSubstr(move.error));
            EXPECT_TRUE(TEST_SAMPLE::snapshot() == before);
        } else {
            EXPECT_EQ(assembled.status, 0) << assembled.output;
            EXPECT_THAT(assembled.output, HasSubstr("Wrote programming file demo.sof for part SR1K5Q64C6"));
        }
    }
}
