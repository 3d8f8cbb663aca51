/*
 * Runs the palvor_asmprobe program on a synthesized and fitted sample and checks the two pin files
 * that its fit_dump flow writes. Each test first builds a FITTED_DEMO, since the flow reads the
 * databases of a fit, then calls probe() with the design, the flow and its options. The result is
 * judged by the exit status, the printed messages and the files found under relative paths. The
 * later tests spoil one thing between the fit and the probe to see how the run fails.
 */
#include "support/flows/test_flow.h"

#include <filesystem>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

PROGRAM_RESULT probe(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {program_path("palvor_asmprobe")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_program(command);
}

// The member demo is constructed before the constructor's body runs, so the sample is there when
// it is synthesized and then fitted; the fit needs the synthesis first.
struct FITTED_DEMO {
    FITTED_DEMO()
    {
        demo.synthesize();
        const PROGRAM_RESULT fit = demo.run_tool("palvor_fit");
        // An EXPECT, because an ASSERT returns from its function and cannot be used in a
        // constructor. A failed fit therefore does not stop the test here.
        EXPECT_EQ(fit.status, 0) << fit.output;
    }

    TEST_SAMPLE demo{"demo"};
};

TEST(FitDump, WritesBothPinFilesOfTheFittedDesign)
{
    const FITTED_DEMO fitted;
    const PROGRAM_RESULT result = probe({"demo", "fit_dump", "-fit", "-ffit"});
    ASSERT_EQ(result.status, 0) << result.output;
    // The class [^\n]* keeps the match on one line, and the newline after the name makes the path
    // end the message.
    EXPECT_THAT(result.output, testing::ContainsRegex("Wrote the pins with their package pins to [^\n]*demo\\.fit\n"));
    EXPECT_THAT(result.output,
                testing::ContainsRegex("Wrote the pins with their pads as Verilog macros to [^\n]*demo\\.ffit\n"));
    const std::string fit = read_text_file("demo.fit");
    EXPECT_THAT(fit, StartsWith("-- Palvor OstrellanII-compatible Fit File\n-- "));
    EXPECT_THAT(fit, HasSubstr("\n\nCHIP \"demo\"\nBEGIN\n\n\tDEVICE = \"SR1K5Q64C6\";\n\n"));
    EXPECT_THAT(fit, HasSubstr("\t\"clk\"\t: INPUT_PIN \t= 11\t;\n"));
    EXPECT_THAT(fit, testing::EndsWith("\t;\n\nEND;\n"));
    const std::string ffit = read_text_file("demo.ffit");
    EXPECT_THAT(ffit, StartsWith("// Palvor FullChip-Level Ffit File\n// "));
    EXPECT_THAT(ffit, HasSubstr("\n// Generated on "));
    EXPECT_THAT(ffit, HasSubstr("\n\n// CHIP \"demo\"\n// DEVICE = \"SR1K5Q64C6\";\n\n// BEGIN\n\t`define clk "));
    EXPECT_THAT(ffit, HasSubstr("\t// INPUT\n"));
    // Unlike the fit file, this one ends without a newline.
    EXPECT_THAT(ffit, testing::EndsWith("// END;"));
}

TEST(FitDump, WritesOnlyTheFilesAskedFor)
{
    const FITTED_DEMO fitted;
    ASSERT_EQ(probe({"demo", "fit_dump"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists("demo.fit") || std::filesystem::exists("demo.ffit"));
    ASSERT_EQ(probe({"demo", "fit_dump", "-ffit"}).status, 0);
    // The run without options left neither file, so whatever exists now comes from this second
    // run.
    EXPECT_FALSE(std::filesystem::exists("demo.fit"));
    EXPECT_TRUE(std::filesystem::exists("demo.ffit"));
}

// A pin file that cannot be written is an error that fails the run, and is not named as written; the other one is.
TEST(FitDump, APinFileThatCannotBeWrittenFailsTheRun)
{
    const FITTED_DEMO fitted;
    // A directory holding the output's name makes opening it for writing fail, while demo.ffit
    // stays writable.
    std::filesystem::create_directory("demo.fit");
    const PROGRAM_RESULT result = probe({"demo", "fit_dump", "-fit", "-ffit"});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("demo.fit"));
    // With the success message absent, the name matched above must come from the error.
    EXPECT_THAT(result.output, testing::Not(HasSubstr("package pins to")));
    EXPECT_THAT(result.output, HasSubstr("Verilog macros to"));
    EXPECT_TRUE(std::filesystem::exists("demo.ffit"));
}

// A synthesis copied over the fit would pass for a fit whose pins were never placed.
TEST(FitDump, ASynthesisInPlaceOfTheFitIsAnErrorThatNamesTheFile)
{
    const FITTED_DEMO fitted;
    // Both database files are replaced, so they agree with each other. Without overwrite_existing,
    // copy_file would throw on a file that exists.
    for (const char* extension : {".cdb", ".hdb"})
        std::filesystem::copy_file(std::string("db/demo.map") + extension, std::string("db/demo.cmp") + extension,
                                   std::filesystem::copy_options::overwrite_existing);
    const PROGRAM_RESULT result = probe({"demo", "fit_dump", "-fit", "-ffit"});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("db/demo.cmp.hdb\" holds no fit"));
    EXPECT_THAT(result.output, testing::Not(HasSubstr("Internal Error")));
    EXPECT_FALSE(std::filesystem::exists("demo.fit") || std::filesystem::exists("demo.ffit"));
}

TEST(FitDump, AnUnknownFlowIsAnInternalError)
{
    const FITTED_DEMO fitted;
    const PROGRAM_RESULT result = probe({"demo", "dump"});
    EXPECT_NE(result.status, 0);
    EXPECT_THAT(result.output, HasSubstr("Could not find a debug flow with the name \"dump\""));
}

} // namespace
