/*
 * Checks how the command packages enter and leave a Tcl interpreter, and how option words resolve
 * to option ids. Tests that evaluate scripts in-process create their own interpreter, so a package
 * loaded by one test cannot change the counts of another. count_commands is the common probe after
 * an init, a load or an unload. The option tests call the lookup functions directly, while the
 * shell test runs the same script in two separate processes.
 */
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "platform/base/environment.h"
#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

extern "C" int Ztk_81_Init(Tcl_Interp* interp);
extern "C" int Xru_Init(Tcl_Interp* interp);
extern "C" int Xru_Unload(Tcl_Interp* interp, int flags);

namespace {

// Tcl answers an unknown name with TCL_OK and an empty result, so the status alone proves nothing.
// A name counts when the answer is exactly its qualified form in the global namespace.
int count_commands(KTCL_INTERPRETER& tcl, const std::vector<std::string>& names)
{
    int count = 0;
    for (const std::string& name : names)
        count += ktcl_tcl_eval(tcl.get(), "info commands ::" + name) == TCL_OK && tcl.get_result() == "::" + name;
    return count;
}

std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

const std::string k_tessel_commands = "get_tessel set_tessel get_tessel_contents set_tessel_contents "
                                      "get_tessel_member_priority set_tessel_member_priority list_nodes "
                                      "initialize_tessel uninitialize_tessel delete_tessel delete_region tessel_delete";

} // namespace

TEST(ZtkTclPackages, TheInitOfOnePackageProvidesItAndOffersTheOthers)
{
    KTCL_INTERPRETER tcl;
    // Tcl's info commands lists procedures too, so they are subtracted; procedures defined by an
    // init do not disturb the difference taken below.
    const auto command_count = [&] {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), "expr {[llength [info commands]] - [llength [info procs]]}"), TCL_OK);
        return std::stoi(tcl.get_result());
    };
    const int before = command_count();
    ASSERT_EQ(Ztk_81_Init(tcl.get()), TCL_OK);
    EXPECT_EQ(command_count() - before, 59);
    ASSERT_EQ(ktcl_tcl_eval(tcl.get(), "package present ::palvor::incremental_compilation"), TCL_OK);
    EXPECT_EQ(tcl.get_result(), "1.1");
    // package present does not load anything, so it fails for a package that is merely registered
    // for loading, although its commands can already be called.
    EXPECT_NE(ktcl_tcl_eval(tcl.get(), "package present ::palvor::tessel"), TCL_OK) << "offered, not provided";
    // The 12 names of k_tessel_commands and the two added here make 14. The leading blank keeps
    // get_partition apart from the last name of the constant.
    EXPECT_EQ(count_commands(tcl, words_of(k_tessel_commands + " get_partition boundary_optimizations")), 14);
    EXPECT_EQ(count_commands(tcl, {"ztk_get_slack", "rapid_recompile_database_exists"}), 0);

    ASSERT_EQ(ktcl_tcl_eval(tcl.get(), "load {} Ztk_timing; load {} Iwap; package present ::palvor::ztk_timing"),
              TCL_OK)
        << tcl.get_result();
    EXPECT_EQ(count_commands(tcl, {"ztk_get_slack", "ztk_get_slack_ratio", "ztk_get_node_id",
                                   "delete_rapid_recompile_database", "rapid_recompile_database_exists"}),
              5);
}

TEST(ZtkTclPackages, ACommandStaysWhileAnotherPackageHasIt)
{
    KTCL_INTERPRETER tcl;
    ASSERT_EQ(ktcl_tcl_eval(tcl.get(), "package require ::palvor::tessel; package require ::palvor::zic_toolkit"),
              TCL_OK)
        << tcl.get_result();
    EXPECT_EQ(count_commands(tcl, words_of(k_tessel_commands)), 12);
    // The commands are shared by two loaded packages. Unloading one must withdraw its package
    // entry but leave the 12 commands to the other, which with partition_is_top_level gives 13.
    EXPECT_EQ(Xru_Unload(tcl.get(), 0), TCL_OK);
    EXPECT_EQ(count_commands(tcl, words_of(k_tessel_commands + " partition_is_top_level")), 13)
        << "still in ::palvor::zic_toolkit";
    EXPECT_NE(ktcl_tcl_eval(tcl.get(), "package present ::palvor::tessel"), TCL_OK);
}

TEST(ZtkTclPackages, AnInitWhosePackageCannotBeProvidedFails)
{
    KTCL_INTERPRETER tcl;
    // Tcl refuses a second version of a package that is already provided. Claiming 2.0 beforehand
    // makes the init run into that conflict, and it has to pass the error on.
    ASSERT_EQ(ktcl_tcl_eval(tcl.get(), "package provide ::palvor::tessel 2.0"), TCL_OK);
    EXPECT_EQ(Xru_Init(tcl.get()), TCL_ERROR);
}

TEST(ZtkTclPackages, OptionWordsResolveByWholeNameOrUnambiguousPrefix)
{
    struct CASE {
        const char* command;
        const char* word;
        int id;
    };
    // The same word can give different ids, because it is matched against the options of one
    // command. In get_tessel "he" fits both help and height and gives none, while in delete_tessel
    // it gives help. A whole name beats longer ones: "partitio" is ambiguous in merge_partitions,
    // but "partition" is not. Arguments given by position, such as the one of
    // partition_is_top_level, are not found as options.
    const CASE cases[] = {
        {"get_tessel", "he", ZTK_ARG_NONE},
        {"get_tessel", "hel", ZTK_ARG_HELP},
        {"get_tessel", "hei", ZTK_ARG_HEIGHT},
        {"get_tessel", "h", ZTK_ARG_H},
        {"delete_tessel", "he", ZTK_ARG_HELP},
        {"set_tessel", "enable", ZTK_ARG_ENABLED},
        {"boundary_optimizations", "enable", ZTK_ARG_ENABLE},
        {"auto_partition_design", "to", ZTK_ARG_TOP_LEVEL},
        {"list_nodes", "to", ZTK_ARG_TO},
        {"partition_is_top_level", "partition", ZTK_ARG_NONE},
        {"get_partition_stat", "partition", ZTK_ARG_NONE},
        {"merge_partitions", "partitio", ZTK_ARG_NONE},
        {"merge_partitions", "partition", ZTK_ARG_PARTITION},
        {"merge_partitions", "partitions", ZTK_ARG_PARTITIONS},
        {"ztk_get_slack", "node name", ZTK_ARG_NONE},
        {"get_tessel", "", ZTK_ARG_EMPTY_WORD},
    };
    for (const CASE& c : cases) {
        const ZTK_TCL_COMMAND* command = ztk_tcl_find_command(c.command);
        // The lookup result is dereferenced next, so a missing command has to end the test here.
        ASSERT_NE(command, nullptr) << c.command;
        EXPECT_EQ(ztk_auto_argument_name_to_enum(*command, c.word), c.id) << c.command << " -" << c.word;
    }
    // A null word gives the same id as an empty one.
    EXPECT_EQ(ztk_auto_argument_name_to_enum(*ztk_tcl_find_command("get_tessel"), nullptr), ZTK_ARG_EMPTY_WORD);
    EXPECT_STREQ(ztk_auto_argument_enum_to_name(ZTK_ARG_WIDTH), "width");
    EXPECT_STREQ(ztk_auto_argument_enum_to_name(ZTK_ARG_MEMBER_LIST_NAME), "member_list name");
}

TEST(ZtkTclPackagesDeathTest, AnIllegalOptionIdIsAnInternalError)
{
    // Neither id stands for an option, so there is no name to return and the process ends with the
    // message.
    for (int id : {ZTK_ARG_NONE, ZTK_ARG_EMPTY_WORD})
        EXPECT_DEATH(ztk_auto_argument_enum_to_name(id), "illegal ZTK_AUTO_ARGUMENT_ENUM");
}

TEST(ZtkTclPackages, TheFrameworkRefusesCallsThatBreakTheGroups)
{
    KTCL_INTERPRETER tcl;
    ASSERT_EQ(Ztk_81_Init(tcl.get()), TCL_OK);
    struct CASE {
        const char* script;
        int status;
    };
    // Two options of one group together are refused, and so is a call without the property it
    // needs. Help is accepted without the arguments that are otherwise required:
    // get_partition_stat top fails, get_partition_stat -help succeeds.
    const CASE cases[] = {
        {"get_partition_stat -reg -io top", TCL_ERROR},
        {"get_partition_stat top", TCL_ERROR},
        {"get_tessel_stat -width -height r", TCL_ERROR},
        {"auto_partition_design -random_mode -use_timing", TCL_ERROR},
        {"get_tessel -he", TCL_ERROR},
        {"get_tessel -hel", TCL_OK},
        {"get_partition_stat -help", TCL_OK},
        {"initialize_tessel -long_help", TCL_OK},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), c.script), c.status) << c.script << ": " << tcl.get_result();
}

TEST(ZtkTclPackages, LoadInAStockShell)
{
    const TEMP_FOLDER folder;
    write_text_file("chip/chip.zsf", "FAMILY = Sorrel\n");
    // The braces keep Tcl from substituting [name] and $x. get_tessel returns a list, so the
    // region name is printed with braces again.
    write_text_file("edit.tcl", R"(
        lappend auto_path [lindex $argv 0]
        package require ::palvor::project
        puts [package require ::palvor::incremental_compilation]
        project_open chip
        set_tessel -region {odd [name] $x; y} -width 3 -height 2 -origin X1_Y1
        puts [get_tessel]
        puts [get_tessel -region {odd [name] $x; y} -width])");
    const std::string libraries = gen_get_library_directory();
    // The library folder arrives as the script's first argument and is added to auto_path, which
    // lets package require find the packages in both shells.
    for (const PROGRAM_RESULT& result : {run_program({program_path("palvor_sh"), "-t", "edit.tcl", libraries}),
                                         run_stock_tclsh({"edit.tcl", libraries})}) {
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(result.output, "1.1\n{odd [name] $x; y}\n3\n");
    }
}

TEST(ZtkTclPackages, NamesWrittenIntoScriptsStayData)
{
    KTCL_INTERPRETER tcl;
    // Each name is pasted into a script, evaluated and compared. Without quoting, "$x" would be
    // read as a variable and "c; exit" would run a second command.
    for (const char* name : {"plain|name", "a[1]", "{b}", "$x", "c; exit", "with blank", "q\"uote", "back\\slash"}) {
        const std::string element = ztk_tcl_list_element(name);
        ASSERT_EQ(ktcl_tcl_eval(tcl.get(), "lindex [list " + element + "] 0"), TCL_OK) << element;
        EXPECT_EQ(tcl.get_result(), name) << element;
    }
    EXPECT_EQ(ztk_tcl_list_element("plain|name"), "plain|name");
}
