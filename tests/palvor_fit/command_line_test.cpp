#include "comp/zfit/zfit_options.h"
#include "support/flows/test_flow.h"

using testing::HasSubstr;

TEST(FitCommandLine, HelpListsEveryOption)
{
    const PROGRAM_RESULT help = run_program({program_path("palvor_fit"), "--help"});
    EXPECT_EQ(help.status, 0);
    for (const ZFIT_OPTION& option : zfit_options())
        EXPECT_THAT(help.output, HasSubstr(std::string("--") + option.name));
}

TEST(FitCommandLine, OptionsBecomeAssignmentsAndAnOptionalValueNeverTakesTheProject)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const PROGRAM_RESULT result = sample.run_tool("palvor_fit", {"--auto", "--seed", "4", "--effort=fast",
                                                                 "--write_zsf=copy.zsf", "--export_settings_files=off",
                                                                 "--optimize_io_register_for_timing=off", "--tdc"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(read_text_file("copy.zsf"), AllOf(HasSubstr("SEED = 4"), HasSubstr("FAST FIT"),
                                                  HasSubstr("NORMAL_COMPILATION"), HasSubstr("= off")));
    EXPECT_THAT(read_text_file("demo.zsf"), Not(HasSubstr("SEED")));
    EXPECT_THAT(read_text_file("demo.fit.rpt"), HasSubstr("palvor_fit --auto --seed 4"));
}

TEST(FitCommandLine, AMistakeEndsWithAnErrorAndIsNeverEvaluated)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const std::pair<const char*, const char*> cases[] = {
        {"--part=[exit 0]", "Error (11731): Device part \"[exit 0]\" is illegal"},
        {"--effort=extreme", "extreme"},
        {"--override_back_annotation_level=top", "name=level"},
        {"--override_back_annotation_level==", "\"=\" for override_back_annotation_level"},
        {"--write_settings_files=2", "\"2\" for write_settings_files is not of the form on|off"},
        {"--inner_num=NaN", "\"NaN\" for inner_num"},
        {"--inner_num=1e300", "\"1e300\" for inner_num"},
        {"--revision=other", "other.zsf"},
        {"--read_zsf=missing.zsf", "missing.zsf"},
        {"--nonsense", "--nonsense"},
    };
    for (const auto& [option, text] : cases) {
        const PROGRAM_RESULT result = sample.run_tool("palvor_fit", {option});
        EXPECT_GT(result.status, 0) << option;
        EXPECT_THAT(result.output, HasSubstr(text));
    }
}

// The values that the help lists for an option are the ones that it takes.
TEST(FitCommandLine, EveryValueThatTheHelpListsIsTaken)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    for (const ZFIT_OPTION& option : zfit_options()) {
        if (!option.value_text || !std::strchr(option.value_text, '|'))
            continue;
        std::istringstream values(option.value_text);
        for (std::string value; std::getline(values, value, '|');) {
            const std::string given = fmt::format("--{}={}", option.name, value);
            const PROGRAM_RESULT result = sample.run_tool("palvor_fit", {"--auto", given});
            EXPECT_EQ(result.status, 0) << given << "\n" << result.output;
        }
    }
}
