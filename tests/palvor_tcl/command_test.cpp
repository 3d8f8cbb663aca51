/*
 * Defines a Tcl command with options of many kinds and checks how calls to it are read, refused
 * and explained. A call goes from the interpreter to shape, which has ktcl_run_command check the
 * words against k_shape; the arguments that pass are turned into text by describe, and run returns
 * that text as the script's result. The command is registered under two names and through two
 * packages that share one table, which the test of unregistering relies on. The last tests call
 * the lookup of option names directly.
 */
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/ktcl_names.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The ids start after those that the library keeps for its own options, such as help. Their order
// must be that of the table in option_name.
enum OPTION { HEIGHT = KTCL_OPTION_FIRST_OWN, PART, PARTS, MODE, FAST, SLOW, NOTE, NAME };

// The id is used as an index without a check, so it must be one of the ids above: HEIGHT gives
// entry 0 and NAME entry 7.
const char* option_name(int id)
{
    static const char* const names[] = {"height", "part", "parts", "mode", "fast", "slow", "note", "name"};
    return names[id - KTCL_OPTION_FIRST_OWN];
}

// The values count from 1, which leaves 0 to mean that no mode was given, as describe relies on.
const char* value_name(int id)
{
    return id == 1 ? "interactive" : "batch";
}

// The two lists at the end name the same pair, once as options that exclude each other and once as
// options of which one is needed. Together they demand exactly one of -fast and -slow.
const KTCL_CMD k_shape({"test",
                        "shape",
                        option_name,
                        value_name,
                        {{HEIGHT, KTCL_UNSIGNED, KTCL_OPTIONAL},
                         {PART, KTCL_TEXT, KTCL_OPTIONAL},
                         {PARTS, KTCL_LIST, KTCL_OPTIONAL},
                         {MODE, KTCL_TEXT, KTCL_OPTIONAL, {1, 2}},
                         {FAST, KTCL_FLAG, KTCL_OPTIONAL},
                         {SLOW, KTCL_FLAG, KTCL_OPTIONAL},
                         {NOTE, KTCL_TEXT_OR_EMPTY, KTCL_OPTIONAL},
                         {NAME, KTCL_TEXT, KTCL_POSITIONAL}},
                        {{FAST, SLOW}},
                        {{FAST, SLOW}}});

std::string describe(const KTCL_ARGS& args)
{
    std::string text =
        fmt::format("{} {}", args.get_one_arg_pos_option(), args.get_no_arg_option(FAST) ? "fast" : "slow");
    // The flag, and not the number, tells whether a height was read, so a height of 0 would still
    // count. It stays false for text that is no unsigned number, and the loop below then prints
    // that text in quotes.
    bool is_number = false;
    if (const unsigned height = args.get_uint_arg_option(HEIGHT, &is_number); is_number)
        text += fmt::format(" height={}", height);
    for (int id : {HEIGHT, PART, NOTE})
        if (args.is_option_specified_by_user(id) && !(id == HEIGHT && is_number))
            text += fmt::format(" {}='{}'", option_name(id), args.get_one_arg_option(id));
    for (const std::string& part : args.get_mult_arg_option(PARTS))
        text += " <" + part + ">";
    if (const int mode = args.get_enum_arg_option(MODE))
        text += fmt::format(" mode={}", mode);
    return text;
}

// The type of the words is left open so that one body serves both forms of Tcl callback. In
// k_callbacks, the type of the place where shape stands picks the right instance.
template <typename WORDS>
int shape(ClientData, Tcl_Interp* interp, int count, WORDS words)
{
    return ktcl_run_command(interp, k_shape, count, words, [&](const KTCL_ARGS& args) {
        // The list of strings has no count, so it must end with a null pointer.
        Tcl_AppendResult(interp, describe(args).c_str(), nullptr);
        return TCL_OK;
    });
}

// The empty entry ends the table. k_both starts at its first entry and has both commands; k_second
// starts one further on and has shape_by_text alone.
const KTCL_CALLBACK k_callbacks[] = {{nullptr, "shape", shape}, {shape, "shape_by_text", nullptr}, {}};
const KTCL_PACKAGE k_both = {"::test::both", "1.1", "Both", nullptr, [] { return k_callbacks + 0; }};
const KTCL_PACKAGE k_second = {"::test::second", "1.0", "Second", nullptr, [] { return k_callbacks + 1; }};

// The interpreter is a member and so exists before the constructor's body runs, which registering
// a package needs.
struct TclCommand : testing::Test {
    TclCommand() { k_both.register_tcl(); }

    // Returns the interpreter's result also for a script that fails, when it is the error message.
    std::string run(const std::string& script, int expected_status = TCL_OK)
    {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), expected_status) << script;
        return tcl.get_result();
    }

    KTCL_INTERPRETER tcl;
};

} // namespace

TEST_F(TclCommand, ReadsEveryKindOfOptionByNameOrUnambiguousPrefix)
{
    // A value is taken as it comes, even if it looks like an option: -part -fast gives the part
    // "-fast". A word like -2 is a plain argument, as no option has that name. 4294967296 is 2^32,
    // one more than 32 bits can hold, so it comes back as text.
    const std::pair<std::string, std::string> cases[] = {{"a -fast", "a fast"},
                                                         {"-s -hei 12 a", "a slow height=12"},
                                                         {"-s -height -1 -2", "-2 slow height='-1'"},
                                                         {"-s -height 4294967296 {}", " slow height='4294967296'"},
                                                         {"-f -part -fast a", "a fast part='-fast'"},
                                                         {"-f -part {} -parts {x {y z}} a", "a fast part='' <x> <y z>"},
                                                         {"a -f -m batch -note", "a fast note='' mode=2"}};
    for (const auto& [words, expected] : cases)
        for (const char* command : {"shape ", "shape_by_text "})
            EXPECT_EQ(run(command + words), expected);
}

TEST_F(TclCommand, RefusesCallsThatDoNotFitTheDefinition)
{
    // An exact name wins over a longer one, so -part is clear although -parts exists, while -par
    // is not. -he is also a prefix of the built-in -help. Values of -mode must be written in full,
    // unlike option names. A positional argument such as name cannot be given as an option. The
    // C++ text "\\{" reaches Tcl as an escaped brace, and a single open brace is no list.
    const std::pair<std::string, std::string> cases[] = {
        {"a -f -colour", "Unknown option: -colour"},
        {"a -f -name b", "Unknown option: -name"},
        {"a -f -he", "Ambiguous option: -he could be any of -height, -help"},
        {"a -f -par x", "Ambiguous option: -par could be any of -part, -parts"},
        {"a -f -part", "Option -part needs a value"},
        {"a -f -fast", "Option -fast is given more than once"},
        {"a -f -parts \\{", "The value of -parts is not a list"},
        {"a -f -mode inter", "Illegal value \"inter\" for -mode: must be one of interactive, batch"},
        {"a b -f", "Unexpected argument: \"b\""},
        {"-f", "Required argument <name> is missing"},
        {"a -f -s", "Only one of these options may be given: -fast, -slow"},
        {"a", "One of these options must be given: -fast, -slow"}};
    for (const auto& [words, reason] : cases)
        EXPECT_THAT(run("shape " + words, TCL_ERROR), StartsWith("ERROR: " + reason + "\nUsage: shape "));
}

TEST_F(TclCommand, HelpIsPrintedInPlaceOfTheWork)
{
    testing::internal::CaptureStdout();
    // -h is an option name of its own, so it is not ambiguous between -height and -help. Help
    // needs neither <name> nor one of -fast and -slow, and it goes to standard output, which
    // leaves the result empty.
    EXPECT_EQ(run("shape -h"), "");
    EXPECT_EQ(run("shape -l"), "");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("[-mode <interactive|batch>] [-fast] [-slow] [-note <value>] <name>\nUsage:"));
    EXPECT_THAT(output, HasSubstr("At most one of: -fast, -slow"));
}

TEST_F(TclCommand, ACommandStaysWhileAnyOfItsPackagesDoes)
{
    // Both packages now hold shape_by_text. Unregistering the first one removes shape, which no
    // other package has, and must leave the shared command.
    k_second.register_tcl();
    EXPECT_EQ(run("package present ::test::both"), "1.1");
    k_both.unregister_tcl();
    EXPECT_EQ(run("info commands shape*"), "shape_by_text");
    run("package present ::test::both", TCL_ERROR);
}

TEST_F(TclCommand, AUsersTextIsNeverEvaluated)
{
    // Contains a quote, a command in brackets, a variable, a backslash and an open brace, each of
    // which would change or break a script that it was pasted into.
    const std::string hostile = "a\"; [error x] $y \\ {";
    ASSERT_EQ(ktcl_tcl_eval_words(tcl.get(), {"set", "word", hostile}), TCL_OK);
    EXPECT_EQ(run("set word"), hostile);

    std::string escaped = hostile;
    // Escapes the text in place, so that it can stand between double quotes in a script and still
    // give the original text.
    ktcl_transform_string(escaped);
    EXPECT_EQ(run("set word \"" + escaped + "\""), hostile);
}

// Uses no fixture, since that would create the interpreter whose absence is tested.
TEST(TclPackage, NeedsAnInterpreter)
{
    EXPECT_DEATH(k_both.register_tcl(), "A Tcl interpreter must exist before registering ::test::both!");
    EXPECT_DEATH(k_both.unregister_tcl(), "A Tcl interpreter must exist before unregistering ::test::both!");
}

// A command that reads the names of its options its own way takes what that reading gives, and only a named option.
TEST(TclCommandNames, ACommandsOwnReadingReplacesTheMatchByPrefix)
{
    KTCL_CMD_DEFINITION definition{
        "test", "own", option_name, nullptr, {{FAST, KTCL_FLAG, KTCL_OPTIONAL}, {NAME, KTCL_TEXT, KTCL_POSITIONAL}}};
    // This reading knows "quick" but not "fast", so the name in option_name no longer counts. It
    // does give an id for "name", but that argument is positional and must not match. "he" is
    // known and "h" is not, which shows that no match by prefix is tried after it. 0 stands for an
    // unknown name.
    definition.option_name_to_enum = [](const char* name) {
        const std::pair<std::string_view, int> readings[] = {{"quick", FAST}, {"name", NAME}, {"he", KTCL_OPTION_HELP}};
        for (const auto& [text, id] : readings)
            if (text == name)
                return id;
        return 0;
    };
    const KTCL_CMD command(std::move(definition));
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"quick", {FAST}}, {"fast", {}}, {"f", {}}, {"name", {}}, {"he", {KTCL_OPTION_HELP}}, {"h", {}}, {"", {}}};
    for (const auto& [word, ids] : cases)
        EXPECT_EQ(command.match_option(word), ids) << word;
}

TEST(CommandNames, AnIdNamesItsPlaceFromOneAndAnyOtherIsTheCallersFault)
{
    static const char* const names[] = {"h", "help", "long_help", "part"};
    EXPECT_STREQ(ktcl_name_of_id(names, KTCL_OPTION_H, "TEST_ENUM"), "h");
    EXPECT_STREQ(ktcl_name_of_id(names, KTCL_OPTION_FIRST_OWN, "TEST_ENUM"), "part");
    // The list needs one type for all its members, so the first id is converted to int like the
    // sums beside it. The table has four names, and FIRST_OWN + 1 is the first place past its end.
    for (const int id : {int{KTCL_OPTION_UNKNOWN}, KTCL_OPTION_FIRST_OWN + 1, -1})
        EXPECT_INTERNAL_ERROR(ktcl_name_of_id(names, id, "TEST_ENUM"), "TEST",
                              "The calling function has passed an illegal TEST_ENUM");
}
