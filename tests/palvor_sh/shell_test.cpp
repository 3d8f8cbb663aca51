/*
 * Runs the palvor_sh program as a child process on small scripts and checks what it prints and the
 * status it ends with. The scripts are written to a temporary folder under relative paths, so the
 * folder has to exist first. Those that open projects get the library directory as their first
 * argument and add it to auto_path before they require the project package.
 */
#include "platform/base/environment.h"
#include "support/base/test_support.h"

using testing::HasSubstr;

TEST(Shell, PassesTheWordsAfterTheScriptOnAndEndsWithItsStatus)
{
    const TEMP_FOLDER folder;
    write_text_file("echo.tcl", "puts \"$argv0 $argc $argv\"");
    // "--help" comes after the script and so belongs to the script, not to the shell. "a b" stays
    // one word: argc is 2, and Tcl puts braces around it when it prints the list.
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
    // sh sets $0 to the first word after the command text, so the program's path needs no quoting
    // inside that text. "package present" fails for a package that is not loaded, so the answer
    // shows that the shell starts with it.
    const PROGRAM_RESULT result = run_program(
        {"sh", "-c", "echo 'puts [package present ::palvor::tcl_glue]' | \"$0\"", program_path("palvor_sh")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "1.0\n");
}

TEST(Shell, OpensAProjectAndItsRevisionsAlsoInAStockShell)
{
    const TEMP_FOLDER folder;
    write_text_file("chip/chip.zsf", "SEED = 1\n");
    write_text_file("chip/fast.zsf", "SEED = 2\n");
    write_text_file("chip/broken.zsf", "\nNO_SUCH_THING = 2\n");
    // "show" prints the project, the revision and whether open.tcl is in sight. A 0 there means
    // that the working directory is now the project's, and the 1 after project_close means that it
    // was set back. Each catch prints 1 for a refused call. After the failed change to "broken",
    // "show" must still print chip/fast.
    write_text_file("open.tcl", R"(
        lappend auto_path [lindex $argv 0]
        package require ::palvor::project
        proc show {} { puts "$::palvor(project)/$::palvor(settings) [file exists open.tcl]" }
        puts [catch {set_current_revision fast}][catch {project_open nowhere/chip}]
        project_open chip; show
        set_current_revision fast; show
        puts [catch {set_current_revision ../chip/fast}][catch {project_open chip}]
        catch {set_current_revision broken} error; puts [string match *broken.zsf*2* $error]; show
        project_close; show
        project_open -rev fast chip/chip.zsf; show)");
    const std::string libraries = gen_get_library_directory();
    for (const PROGRAM_RESULT& result : {run_program({program_path("palvor_sh"), "-t", "open.tcl", libraries}),
                                         run_stock_tclsh({"open.tcl", libraries})})
        EXPECT_EQ(result.output, "11\nchip/chip 0\nchip/fast 0\n11\n1\nchip/fast 0\n/ 1\nchip/fast 0\n");
}

TEST(Shell, OpensAProjectWhoseNameHasDots)
{
    const TEMP_FOLDER folder;
    write_text_file("v1.2/v1.2.zsf", "SEED = 1\n");
    // The project is named by its folder, by its path without an ending and by its settings file.
    // Just the .zsf ending may be cut off: cutting at any last dot would turn v1.2 into v1.
    write_text_file("open.tcl", R"(
        lappend auto_path [lindex $argv 0]
        package require ::palvor::project
        foreach path {v1.2 v1.2/v1.2 v1.2/v1.2.zsf} {
            if {[catch {project_open $path} error]} { puts $error } else { puts $::palvor(project); project_close }
        })");
    const PROGRAM_RESULT result =
        run_program({program_path("palvor_sh"), "-t", "open.tcl", gen_get_library_directory()});
    EXPECT_EQ(result.output, "v1.2\nv1.2\nv1.2\n");
}

TEST(Shell, OpensAProjectWhosePathStartsWithADashAfterTheEndOfOptions)
{
    const TEMP_FOLDER folder;
    write_text_file("-chip/-chip.zsf", "SEED = 1\n");
    // After -- a word is a path even if it starts with a dash, and -rev takes the next word as its
    // value in the same way. In the last call the second -- is itself the path, so the error names
    // a file --.zsf.
    write_text_file("open.tcl", R"(
        lappend auto_path [lindex $argv 0]
        package require ::palvor::project
        foreach words {{-- -chip} {-rev -chip -- -chip/-chip.zsf}} { project_open {*}$words; puts $::palvor(project); project_close }
        catch {project_open -- --} error; puts [string match {*Can't read*/--.zsf*} $error])");
    const PROGRAM_RESULT result =
        run_program({program_path("palvor_sh"), "-t", "open.tcl", gen_get_library_directory()});
    EXPECT_EQ(result.output, "-chip\n-chip\n1\n");
}

TEST(Shell, RunsUnderItsOwnNameAfterStartingAgain)
{
    const TEMP_FOLDER folder;
    // Linux names a process after the file it was started from, so a program that starts itself
    // again through a path like /proc/self/exe would show up as "exe" unless it sets its name.
    write_text_file("name.tcl", "set f [open /proc/self/comm]\nputs -nonewline [read $f]\nclose $f");
    const PROGRAM_RESULT result = run_program({program_path("palvor_sh"), "-t", "name.tcl"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "palvor_sh\n");
}
