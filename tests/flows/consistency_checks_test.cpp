// The toolkit's consistency checks and region estimates in a shell that has compiled nothing itself: they read the
// compile that the revision stored.

#include "flows/demo_fixture.h"

namespace {

// Each command as one line: its status, then its result. The estimates come first, before anything has loaded the
// device.
constexpr const char* k_checks = R"(package require ::palvor::incremental_compilation
if {[llength $argv] > 0} {
    project_open [lindex $argv 0]
}
foreach check {{test_tessel_utilization -region counter_area} test_zic_correctness test_tessel_correctness} {
    set status [catch $check result]
    puts [list $status $result]
}
)";

std::vector<std::string> lines_of_output(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ConsistencyChecks, AShellEstimatesTheRegionOfTheStoredFitAndChecksIt)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    ASSERT_SUCCEEDS(sample.run_tool("palvor_fit"));
    write_text_file("checks.tcl", k_checks);

    const PROGRAM_RESULT opened = run_program({program_path("palvor_sh"), "-t", "checks.tcl", "partitions"});
    ASSERT_EQ(opened.status, 0) << opened.output;
    const std::vector<std::string> answers = lines_of_output(opened.output);
    ASSERT_EQ(answers.size(), 3u) << opened.output;
    // The counter's sixteen cells fill one of the four blocks of logic of its region.
    EXPECT_EQ(answers[0], "0 {{counter_area LAB 1 4 TLR_DEFAULT_FIT_REGION}}");
    EXPECT_EQ(answers[1], "0 {}") << "the incremental compile kept what it had to";
    EXPECT_EQ(answers[2], "0 {}") << "every atom lies in its region";

    // Without a project each fails as it did before, with the same text.
    const PROGRAM_RESULT closed = run_program({program_path("palvor_sh"), "-t", "checks.tcl"});
    const std::vector<std::string> failures = lines_of_output(closed.output);
    EXPECT_EQ(failures.size(), 3u) << closed.output;
    for (const std::string& failure : failures)
        EXPECT_THAT(failure, testing::StartsWith("1 {ERROR: No project is currently open.")) << closed.output;
}
