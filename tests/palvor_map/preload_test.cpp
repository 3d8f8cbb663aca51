#include "support/flows/test_flow.h"

#include <filesystem>
#include <regex>

using testing::HasSubstr;

namespace {

constexpr const char* HEAP_PROFILER = "/usr/bin/heaptrack";
constexpr const char* PROFILE_READER = "/usr/bin/heaptrack_print";
// The run of the tool allocates far more than this; the lost run was the dozen allocations before the restart.
constexpr long MANY_ALLOCATIONS = 1000;

std::string find_profile(const std::string& prefix)
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().starts_with(prefix))
            return entry.path().string();
    return {};
}

} // namespace

// A heap profiler preloads itself and records the process that it started in: a tool that started itself again with
// its heap on huge pages would leave the profiler only the few allocations before the restart.
TEST(Map, RunsUnderAPreloadingHeapProfilerWithoutASetting)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the profiler cannot run a program built with a sanitizer";
#endif
    if (!std::filesystem::exists(HEAP_PROFILER) || !std::filesystem::exists(PROFILE_READER))
        GTEST_SKIP() << HEAP_PROFILER << " is not installed";
    const TEST_SAMPLE sample("demo");
    const PROGRAM_RESULT run = run_program({HEAP_PROFILER, "-o", "map-heap", program_path("palvor_map"), "demo"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Read 80 atoms"));

    const std::string profile = find_profile("map-heap");
    ASSERT_FALSE(profile.empty()) << run.output;
    const PROGRAM_RESULT report = run_program({PROFILE_READER, profile});
    ASSERT_EQ(report.status, 0) << report.output;
    std::smatch calls;
    ASSERT_TRUE(std::regex_search(report.output, calls, std::regex("calls to allocation functions: (\\d+)")))
        << report.output;
    EXPECT_GT(std::stol(calls[1]), MANY_ALLOCATIONS) << report.output;
}
