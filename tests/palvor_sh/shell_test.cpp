#include "support/base/test_support.h"

using testing::HasSubstr;

TEST(Shell, PassesTheWordsAfterTheScriptOnAndEndsWithItsStatus)
{
    const TEMP_FOLDER folder;
    write_text_file("echo.tcl", "puts \"$argv0 $argc $argv\"");
    const PROGRAM_RESULT echo = run_program({program_path("palvor_sh"), "-t", "echo.tcl", "--help", "a b"});
    EXPECT_EQ(echo.status, 0);
    EXPECT_EQ(echo.output, "echo.tcl 2 --help {a b}\n");

    write_text_file("fail.tcl", "error {no luck}\nputs unreachable");
    const PROGRAM_RESULT failure = run_program({program_path("palvor_sh"), "-t", "fail.tcl"});
    EXPECT_EQ(failure.status, 1);
    EXPECT_THAT(failure.output, testing::StartsWith("no luck"));

    const PROGRAM_RESULT missing = run_program({program_path("palvor_sh"), "-t", "missing.tcl"});
    EXPECT_NE(missing.status, 0);
    EXPECT_THAT(missing.output, HasSubstr("missing.tcl"));
}

TEST(Shell, ReadsCommandsFromStandardInput)
{
    const PROGRAM_RESULT result = run_program(
        {"sh", "-c", "echo 'puts [package present ::palvor::tcl_glue]' | \"$0\"", program_path("palvor_sh")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "1.0\n");
}
