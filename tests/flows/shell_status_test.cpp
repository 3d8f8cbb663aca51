// The status of palvor_sh when a command posts an error but returns normally, as a query does that answers 0 after
// failing to read a damaged database.

#include "support/flows/test_flow.h"

#include <filesystem>

using testing::HasSubstr;

namespace {

constexpr const char* k_damaged = "is damaged";

// Reads the compiled family: with the synthesized database cut short, the answer is 0 and an error names the file.
constexpr const char* k_query = "package require ::palvor::fitter_internal\nproject_open demo\n"
                                "puts [fit_supports_tcl_fitter_flow -read_settings_files on]\nputs went_on\n";

} // namespace

TEST(ShellStatus, AScriptInWhichACommandPostedAnErrorFails)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const std::string database = "db/demo.map.hdb";
    ASSERT_TRUE(std::filesystem::exists(database));
    const std::string intact = read_text_file(database);
    struct CASE {
        bool is_damaged;
        const char* ending;
        int status;
    };
    const CASE cases[] = {
        {true, "", 1}, {true, "exit 0", 1}, {true, "exit 3", 3}, {false, "", 0}, {false, "exit 4", 4},
    };
    for (const CASE& c : cases) {
        write_text_file(database, c.is_damaged ? intact.substr(0, intact.size() / 2) : intact);
        write_text_file("query.tcl", std::string(k_query) + c.ending);
        const PROGRAM_RESULT result = run_program({program_path("palvor_sh"), "-t", "query.tcl"});
        const std::string label = std::string(c.is_damaged ? "damaged, " : "intact, ") + c.ending;
        EXPECT_EQ(result.status, c.status) << label << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("went_on")) << label;
        EXPECT_EQ(result.output.find(k_damaged) != std::string::npos, c.is_damaged) << label;
    }
}
