// The sample in secured: the design of the sample in partitions with the counter and the shifter each in a fenced
// region of its own security level, joined to each other and to the unsecured logic by security routing interfaces.
#include "flows/demo_fixture.h"
#include "platform/base/file_system.h"

using testing::HasSubstr;

namespace {

// How the floorplan differs from the sample's, which keeps every crossing in an interface.
enum FLOORPLAN { SOUND, NO_INTERFACE_BETWEEN, SHIFTER_OVER_COUNTER };

// Holds the setup apart from GoogleTest, so that both the plain fixture and the parameterised one
// below can inherit it. Files are named by relative paths, so everything happens in the current
// directory.
struct SECURED_SAMPLE : TEST_SAMPLE {
    SECURED_SAMPLE() : TEST_SAMPLE("secured")
    {
        // The atoms come from the partitions sample under a new name. With no copy options given,
        // copy_file throws if secured.atoms.json is already there.
        std::filesystem::copy_file(source_path("samples/partitions/partitions.atoms.json"), "secured.atoms.json");
    }

    // Edits the settings before synthesizing, and never undoes an edit: a second call in one test
    // builds on what the first left. SOUND changes nothing.
    void use_floorplan(FLOORPLAN floorplan) const
    {
        if (floorplan == SHIFTER_OVER_COUNTER)
            edit("secured.zsf", "[region shifter_area]\nXR_ORIGIN = X13_Y1",
                 "[region shifter_area]\nXR_ORIGIN = X5_Y1");
        if (floorplan == NO_INTERFACE_BETWEEN) {
            const std::string settings = read_text_file("secured.zsf");
            // Cuts everything from the "[region between]" header to the end of the file, so any
            // section after it goes too. If the header is not found, substr keeps the whole text
            // and the fit no longer fails as the tests expect.
            write_text_file("secured.zsf", settings.substr(0, settings.find("\n[region between]")));
        }
        synthesize();
    }
};

// A line of the text that holds each of the cells.
bool has_row(const std::string& text, const std::vector<std::string>& cells)
{
    // Cells are matched as substrings of one line, in any order. The bar and the trailing space in
    // a cell pin its ends: "| Level 1 " does not match "| Level 10 ".
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::ranges::all_of(cells, [&](const std::string& cell) { return line.find(cell) != std::string::npos; }))
            return true;
    return false;
}

struct SecuredRegions : testing::Test, SECURED_SAMPLE {};

TEST_F(SecuredRegions, GiveTheSecurityReportAndTheVerificationTemplate)
{
    use_floorplan(SOUND);
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Fitter was successful. 0 errors, 0 warnings"));

    const std::string report = read_text_file("secured.fit.rpt");
    EXPECT_THAT(report, HasSubstr("Security Report"));
    EXPECT_TRUE(has_row(report, {"| counter_area ", "| Level 1 ", "| counter:count "}));
    EXPECT_TRUE(has_row(report, {"| shifter_area ", "| Level 2 ", "| shift_reg:shifter "}));
    EXPECT_TRUE(has_row(report, {"| between ", "| counter_area ", "| shifter_area ", "| 16 (64) "}));
    EXPECT_TRUE(has_row(report, {"| counter_door ", "| counter_area ", "| Unsecured Logic "}));

    const std::string verification = read_text_file("secured.palvor_ksv");
    for (const char* entry : {"region \"counter_area\"", "region \"shifter_area\"", "interface \"between\"",
                              "interface \"counter_door\"", "interface \"shifter_door\""})
        EXPECT_THAT(verification, HasSubstr(entry));
    EXPECT_THAT(verification, HasSubstr("device \"HV8KQ144C2\""));
}

// A name that means something to Tcl, to a shell or to a file system, for the counter's secured region.
TEST_F(SecuredRegions, AnOddRegionNamePassesThroughTheReportTheTemplateAndTheChecks)
{
    constexpr const char* k_odd_region = R"(box [1] {a b} $z "r")";
    // The settings file doubles a quote inside a quoted name, so of the three quotes at the end
    // two stand for one literal quote and the last closes the name.
    edit("secured.zsf", "[region counter_area]", R"([region "box [1] {a b} $z ""r"""])");
    use_floorplan(SOUND);
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    EXPECT_TRUE(has_row(read_text_file("secured.fit.rpt"), {fmt::format("| {} ", k_odd_region), "| Level 1 "}));
    // The template escapes the quotes with backslashes, and leaves the brackets, braces and dollar
    // sign as they are.
    EXPECT_THAT(read_text_file("secured.palvor_ksv"), HasSubstr(R"(region "box [1] {a b} $z \"r\"")"));

    // The odd name is still in the settings here, since the SOUND call left them alone, so the
    // error must quote it unescaped.
    use_floorplan(NO_INTERFACE_BETWEEN);
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    EXPECT_EQ(fit.status, EXIT_FAILURE);
    EXPECT_THAT(fit.output, HasSubstr(fmt::format("is an output of secured region \"{}\", and is missing a security "
                                                  "routing interface assignment",
                                                  k_odd_region)));
}

struct LEAKY_FLOORPLAN {
    FLOORPLAN floorplan;
    const char* error;
};

// Each error is matched as a substring of the fitter's output, so the wording, signal and region
// names must agree exactly.
constexpr LEAKY_FLOORPLAN k_leaky_floorplans[] = {
    {NO_INTERFACE_BETWEEN, "Error (171132): Signal \"counter:count|q[0]\" is an output of secured region "
                           "\"counter_area\", and is missing a security routing interface assignment"},
    {SHIFTER_OVER_COUNTER, "Error (171139): Region \"counter_area\" and region \"shifter_area\" overlap"},
};

struct LeakyFloorplan : testing::TestWithParam<LEAKY_FLOORPLAN>, SECURED_SAMPLE {};

// ValuesIn makes one test of each row, numbered from 0 in table order.
INSTANTIATE_TEST_SUITE_P(Each, LeakyFloorplan, testing::ValuesIn(k_leaky_floorplans));

TEST_P(LeakyFloorplan, FailsTheChecksBeforeAnythingIsPlaced)
{
    use_floorplan(GetParam().floorplan);
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    EXPECT_EQ(fit.status, EXIT_FAILURE) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Error (171125): Separation design flow failed due to the following"));
    EXPECT_THAT(fit.output, HasSubstr(GetParam().error));
    // This holds only because no successful fit ran earlier in the test, which would have left a
    // template behind.
    EXPECT_FALSE(std::filesystem::exists("secured.palvor_ksv"));
}

} // namespace
