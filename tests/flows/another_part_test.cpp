// Partitions whose last fit was made for another part.
#include "support/flows/test_flow.h"

using testing::HasSubstr;
using testing::Not;

// GT1K shares GT3K's package, so the project can move there; the places of the partitions' last fit on GT3K mean
// nothing on GT1K, so those partitions are fitted anew, and the next compile keeps what that fit made.
TEST(AnotherPart, APartitionFittedForAnotherPartIsFittedAnewAndKeptOnTheNewOne)
{
    const TEST_SAMPLE sample("partitions");
    TEST_SAMPLE::edit("partitions.zsf", "FAMILY = Sorrel\nDEVICE = SR1K5Q100C8",
                      "FAMILY = Galtor\nDEVICE = GT3KQ144C6");
    sample.synthesize();
    const PROGRAM_RESULT on_first_part = sample.run_tool("palvor_fit");
    ASSERT_EQ(on_first_part.status, 0) << on_first_part.output;

    TEST_SAMPLE::edit("partitions.zsf", "DEVICE = GT3KQ144C6", "DEVICE = GT1KQ144C6");
    const PROGRAM_RESULT moved = sample.run_tool("palvor_fit");
    ASSERT_EQ(moved.status, 0) << moved.output;
    EXPECT_THAT(moved.output, HasSubstr("Selected device GT1KQ144C6"));
    EXPECT_THAT(moved.output, HasSubstr("Warning (171098): Found design partitions containing atoms that have an "
                                        "invalid previous placement -- ignoring previous placement"));
    for (const char* partition : {"counter", "shifter"})
        EXPECT_THAT(moved.output, HasSubstr(fmt::format("Warning (171099): Design partition {} has atoms with an "
                                                        "invalid previous placement",
                                                        partition)));
    EXPECT_THAT(moved.output, Not(HasSubstr("Design partition checker"))) << "it keeps nothing of its last fit";

    const PROGRAM_RESULT again = sample.run_tool("palvor_fit");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_THAT(again.output, Not(HasSubstr("171098")));
    EXPECT_THAT(again.output, HasSubstr("Info (171122): Fitter is preserving placement"));
}
