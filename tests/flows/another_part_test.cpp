// Partitions whose last fit was made for another part. GT1K shares GT3K's package, so the project can move there; the
// places of a fit on GT3K mean nothing on GT1K.
#include "support/flows/test_flow.h"

#include <vector>

using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* k_invalid_placement = "Warning (171098): Found design partitions containing atoms that have an "
                                            "invalid previous placement -- ignoring previous placement";

// The sample, fitted on GT3K and then moved to GT1K.
class AnotherPart : public testing::Test {
protected:
    void fit_on_first_part(const std::string& more_settings = "") const
    {
        TEST_SAMPLE::edit("partitions.zsf", "FAMILY = Sorrel\nDEVICE = SR1K5Q100C8",
                          "FAMILY = Galtor\nDEVICE = GT3KQ144C6" + more_settings);
        sample.synthesize();
        const PROGRAM_RESULT fitted = sample.run_tool("palvor_fit");
        ASSERT_EQ(fitted.status, 0) << fitted.output;
    }

    static void move() { TEST_SAMPLE::edit("partitions.zsf", "DEVICE = GT3KQ144C6", "DEVICE = GT1KQ144C6"); }

    // Every partition that the fit says it refits, each under the one summary.
    static void expect_refitted(const std::string& output, const std::vector<std::string>& partitions)
    {
        EXPECT_THAT(output, HasSubstr("Selected device GT1KQ144C6"));
        EXPECT_THAT(output, HasSubstr(k_invalid_placement));
        for (const std::string partition : {"Top", "counter", "shifter", "checker"}) {
            const std::string line = "    Warning (171099): Design partition " + partition +
                                     " has atoms with an invalid previous placement\n";
            if (std::ranges::count(partitions, partition))
                EXPECT_THAT(output, HasSubstr(line));
            else
                EXPECT_THAT(output, Not(HasSubstr(line)));
        }
    }

    const TEST_SAMPLE sample{"partitions"};
};

} // namespace

// Only the preserved partitions kept places of the last fit; they are fitted anew, and the next compile keeps what
// that fit made.
TEST_F(AnotherPart, APreservedPartitionIsFittedAnewAndKeptOnTheNewPart)
{
    fit_on_first_part();
    move();
    const PROGRAM_RESULT moved = sample.run_tool("palvor_fit");
    ASSERT_EQ(moved.status, 0) << moved.output;
    expect_refitted(moved.output, {"counter", "shifter"});

    const PROGRAM_RESULT again = sample.run_tool("palvor_fit");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_THAT(again.output, Not(HasSubstr("171098")));
    EXPECT_THAT(again.output, HasSubstr("Info (171122): Fitter is preserving placement"));
}

// A rapid recompile takes the whole last fit, which on another part it cannot use anywhere.
TEST_F(AnotherPart, ARapidRecompileKeepsNothingOfTheLastFit)
{
    fit_on_first_part("\nRAPID_RECOMPILE = ON");
    move();
    write_text_file("partitions.atoms.json",
                    read_text_file(source_path("samples/partitions/change/partitions.atoms.json")));
    sample.synthesize();
    const PROGRAM_RESULT moved = sample.run_tool("palvor_fit");
    ASSERT_EQ(moved.status, 0) << moved.output;
    expect_refitted(moved.output, {"Top", "counter", "shifter", "checker"});
    EXPECT_THAT(moved.output, HasSubstr("preserving placement for 0.00 percent"));
}
