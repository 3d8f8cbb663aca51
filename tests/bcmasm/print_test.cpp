/*
 * Tests the path patterns and the printer that answers paths with text. The pattern tests build
 * their own pattern sets and watch which recording action runs, while the printer tests send a
 * path through the process's scripting state and compare the text or the error. Paths under
 * /devices need only a registered device type, but paths under /sof need a device that the state
 * has opened. The fixture empties that state before each test, so a printer test registers and
 * opens what it uses.
 */
#include "brindle5_fixture.h"
#include "comp/asm2/asm2_pattern.h"
#include "comp/asm2/asm2_state.h"
#include "support/base/test_support.h"

#include <sstream>

namespace {

// Appends its name to a list shared by several actions, so one vector shows which action ran and
// in what order. The list is borrowed and must outlive the action; the match is copied so that a
// test can look at it after match_path has returned.
struct RECORDING_ACTION : ASM2_IACTION {
    std::string name;
    std::vector<std::string>* runs;
    ASM2_MATCH last;
    RECORDING_ACTION(std::string action, std::vector<std::string>& record) : name(std::move(action)), runs(&record) {}
    void execute(const ASM2_MATCH& match) override
    {
        runs->push_back(name);
        last = match;
    }
};

std::string print(const std::string& path)
{
    std::ostringstream text;
    bcmasm_test_state().print(text, path);
    return text.str();
}

} // namespace

TEST(PathPatterns, MatchOnlyAPathThatTheyConsumeWhole)
{
    const struct {
        const char* pattern;
        const char* path;
        bool matches;
        std::vector<std::string> strings;
        std::vector<int> integers;
    } cases[] = {
        {"/sof/~I", "/sof/12", true, {""}, {12}},
        {"/sof/~I", "/sof/", false},
        {"/sof/~I", "/sof/x", false},
        {"/sof/~I", "/sof/12/", false},
        {"/devices/~S", "/devices/a/b", false},
        {"/devices/~S/~S", "/devices//b", true, {"", "b"}, {-1, -1}},
        {"/sof/~I/~S/bits/~A", "/sof/0/u/bits/a/b", true, {"", "u", "a/b"}, {0, -1, -1}},
        {"/sof/~I/~S/bits/~A", "/sof/0/u/bits/", false},
        {"/sof/~I/~S", "/sof/3/u", true, {"", "u"}, {3, -1}},
        {"/sof/~I/~S", "/sof//x", false},
        {"/devices", "/devicez", false},
        {"/devices", "", false},
    };
    // A new set for each case keeps the patterns of earlier cases from matching. The actions are
    // locals that the set only borrows.
    for (const auto& test : cases) {
        std::vector<std::string> runs;
        RECORDING_ACTION action("hit", runs), missed("missed", runs);
        const std::unique_ptr<ASM2_IPATTERN_SET> set(asm2_create_pattern_set());
        set->add_pattern(test.pattern, &action);
        set->set_no_match_action(&missed);
        EXPECT_EQ(set->match_path(test.path), test.matches) << test.pattern << " " << test.path;
        EXPECT_EQ(runs, std::vector<std::string>{test.matches ? "hit" : "missed"});
        if (test.matches) {
            EXPECT_EQ(action.last.get_strings(), test.strings) << test.path;
            EXPECT_EQ(action.last.get_integers(), test.integers) << test.path;
        } else {
            // The no-match action also receives a match, marked by the length -1 and without
            // strings.
            EXPECT_EQ(missed.last.get_length(), -1);
            EXPECT_TRUE(missed.last.get_strings().empty());
        }
    }
}

// Both patterns fit /devices/X/blocks, so the order of add_pattern decides. Added the other way
// round, the general pattern would hide the one for blocks.
TEST(PathPatterns, TheFirstPatternAddedWinsAndAnIllegalTokenIsAnError)
{
    std::vector<std::string> runs;
    RECORDING_ACTION blocks("blocks", runs), block("block", runs);
    const std::unique_ptr<ASM2_IPATTERN_SET> set(asm2_create_pattern_set());
    set->add_pattern("/devices/~S/blocks", &blocks);
    set->add_pattern("/devices/~S/~S", &block);
    EXPECT_TRUE(set->match_path("/devices/X/blocks"));
    EXPECT_TRUE(set->match_path("/devices/X/ram"));
    EXPECT_EQ(runs, (std::vector<std::string>{"blocks", "block"}));
    EXPECT_FALSE(set->match_path("/other")) << "no no-match action";

    // Tokens are checked only when matching gets to them. /b differs at the letter a, before the
    // tilde, and is a plain miss; /ab passes /a and runs into the bad token.
    for (const char* pattern : {"/a~", "/a~Q"}) {
        const std::unique_ptr<ASM2_IPATTERN_SET> illegal(asm2_create_pattern_set());
        illegal->add_pattern(pattern, &block);
        EXPECT_FALSE(illegal->match_path("/b")) << "the token is not reached";
        EXPECT_INTERNAL_ERROR(illegal->match_path("/ab"), "ASM2", std::string("Illegal Pattern: ") + pattern);
    }
}

TEST(Printer, ShowsTheDeviceTypesOfTheRegistry)
{
    register_brindle5();
    EXPECT_EQ(print("/devices"), "brindle5\n");
    EXPECT_EQ(print("/devices/brindle5/blocks"), "la_lab\nmm_medium_ram\nio_48_ddr_tile\nhssi_tile\n");
    EXPECT_EQ(print("/devices/brindle5/info"), "Name = brindle5\nFamily = brindle\nICD Name = brindle5_icd\n");
    EXPECT_EQ(print("/devices/brindle5/dimensions"), "cff_width = 128\ncram_data_width = 64\ncram_add_width = 32\n");
    EXPECT_EQ(print("/devices/brindle5/la_lab"), "Number of Attributes = 2\nNumber of Bits = 7\n");
    EXPECT_EQ(print("/devices/brindle5/la_lab/attributes"), "lut/mode\nlut_mask\n");
    EXPECT_EQ(print("/devices/brindle5/io_48_ddr_tile/bits"), "dir_0\ndir_1\npad_pull_up\n");
    EXPECT_EQ(print("/devices/brindle5/la_lab/uids"), "lab_x1_y1\nlab_x2_y1\nlab_x1_y2\n") << "not the spare row";
    EXPECT_THAT(print("/devices/brindle5"), testing::StartsWith("Info = {\nName = brindle5\n"));
    // The path has the shape of a block path, so a pattern matches and the unknown name raises an
    // error instead of the list of patterns.
    EXPECT_INTERNAL_ERROR(print("/devices/brindle5/no_such_block"), "ASM2", "Unknown block type no_such_block");
}

TEST(Printer, AnUnknownPathListsTheThirteenPatterns)
{
    const std::string text = print("/nothing");
    EXPECT_THAT(text, testing::StartsWith("print(/nothing) failed to find a matching pattern\nAvailable Patterns:\n"
                                          "/devices                             - list all available devices\n"));
    // Two heading lines, thirteen patterns and the empty line at the end make 16 newlines.
    EXPECT_EQ(std::ranges::count(text, '\n'), 2 + 13 + 1);
    EXPECT_TRUE(text.ends_with("/sof/<index>/<uid>/bits/<bitname>    - print bit value\n\n"));
}

TEST(Printer, TheBitsOfOpenedDevicesNeedAnOpenDeviceAndAKnownUid)
{
    // Before the first open_device there is no instance at all, which is a different error from
    // the closed device at the end of this test.
    EXPECT_INTERNAL_ERROR(print("/sof/0"), "ASM2", "asm2 instance not available");
    register_brindle5();
    ASM2_STATE& state = bcmasm_test_state();
    state.open_device("brindle5");
    EXPECT_EQ(print("/sof/0"),
              "Device Info = {\nName = brindle5\nFamily = brindle\nICD Name = brindle5_icd\n}\n"
              "Device Dimensions = {\ncff_width = 128\ncram_data_width = 64\ncram_add_width = 32\n}\n");
    // The uid is checked in steps: whether it is known, whether it names a block, and whether it
    // lies outside a spare row. dir_0 is a real bit name, but of io_48_ddr_tile and not of la_lab.
    const struct {
        const char* path;
        const char* error;
    } failures[] = {
        {"/sof/0/nobody/bits", "uid nobody is unknown"},
        {"/sof/0/la_lab/bits", "uid la_lab does not name block"},
        {"/sof/0/lab_x1_y9/bits", "uid lab_x1_y9 is in a spare row"},
        {"/sof/0/lab_x1_y1/bits/dir_0", "bitname dir_0 unknown"},
        {"/sof/0/lab_x1_y1/bits/none", "bitname none unknown"},
        {"/sof/0/lab_x1_y1/block", "Not Yet Implemented"},
        {"/sof/0/lab_x1_y1/attributes", "Not Yet Implemented"},
        {"/sof/0/lab_x1_y1/attributes/lut", "Not Yet Implemented"},
    };
    for (const auto& [path, error] : failures)
        EXPECT_INTERNAL_ERROR(print(path), "ASM2", error) << path;
    state.close(0);
    EXPECT_INTERNAL_ERROR(print("/sof/0"), "ASM2", "device 0 not opened");
}
