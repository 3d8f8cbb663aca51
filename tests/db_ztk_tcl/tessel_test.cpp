/*
 * Runs the region commands on a project with one region, outer, and checks properties, members and
 * member priorities. Results are compared both through the query commands and through the settings
 * text, because member filters and the priority numbers are visible just in the latter. Changes to
 * a region either succeed as a whole or leave the settings as they were, which the tests prove by
 * comparing the text before and after a failing call.
 */
#include "ztk_tcl_test.h"

using testing::HasSubstr;

namespace {

// Sizes and origins in the tests are chosen against this 10 by 10 region at X1_Y1: a child has to
// fit inside it.
class ZtkTclRegions : public ZtkTcl {
protected:
    ZtkTclRegions()
        : ZtkTcl("FAMILY = Sorrel\n"
                 "[region outer]\n"
                 "XR_ORIGIN = X1_Y1\n"
                 "XR_WIDTH = 10\n"
                 "XR_HEIGHT = 10\n")
    {}

    // The wildcard members' priorities, highest first.
    std::string priorities() { return run("get_tessel_member_priority"); }
};

} // namespace

TEST_F(ZtkTclRegions, PropertiesAreSetAndRead)
{
    // At X2_Y2 with 3 by 4 cells, inner lies within outer, so the parent is accepted.
    run("set_tessel -region inner -origin X2_Y2 -width 3 -height 4 -parent outer -reserved on -auto_size OFF "
        "-floating 0");
    EXPECT_EQ(run("get_tessel"), "outer inner");
    struct CASE {
        const char* flag;
        const char* value;
    };
    // Switches are read back as 1 or 0 whatever word set them. -floating 0 is read through state,
    // and enabled and reconfigurable show their defaults, as they were not set.
    for (const CASE& c : {CASE{"width", "3"},
                          {"height", "4"},
                          {"origin", "X2_Y2"},
                          {"parent", "outer"},
                          {"reserved", "1"},
                          {"auto_size", "0"},
                          {"state", "0"},
                          {"enabled", "1"},
                          {"reconfigurable", "0"}})
        EXPECT_EQ(run(std::string("get_tessel -region inner -") + c.flag), c.value) << c.flag;
    // A region without a parent of its own hangs below Root_Region, and that one has none.
    EXPECT_EQ(run("get_tessel -region outer -parent"), "Root_Region");
    EXPECT_EQ(run("get_tessel -region Root_Region -parent"), "");
    EXPECT_EQ(run("get_tessel -region inner -state -floating"), "0") << "one property";
    EXPECT_THAT(run("get_tessel -region inner -width -height", TCL_ERROR), HasSubstr("Wrong number of arguments"));
    EXPECT_EQ(run("get_tessel -region nowhere -width", TCL_ERROR), "");

    run("set_tessel -region inner -auto_size no");
    EXPECT_EQ(run("get_tessel -region inner -auto_size"), "1") << "only false, 0 and off are false";
}

TEST_F(ZtkTclRegions, AFailedChangeIsUndoneWholly)
{
    const std::string before = settings();
    // The size is valid and the parent is not, so the failure must also take back the region that
    // the command had begun to create.
    EXPECT_EQ(run("set_tessel -region fresh -width 2 -height 2 -parent nowhere", TCL_ERROR),
              "ERROR: Parent region does not exist. Enter a legal parent region string.");
    EXPECT_EQ(run("get_tessel"), "outer") << "the new region is gone too";
    EXPECT_EQ(settings(), before);

    // 20 by 20 cells at X0_Y0 reach beyond outer on each side.
    EXPECT_EQ(run("set_tessel -region big -origin X0_Y0 -width 20 -height 20 -parent outer", TCL_ERROR),
              "ERROR: Region exceeds bounds of parent region. Resize or move child region so that it is completely "
              "contained by parent region.");
    EXPECT_EQ(settings(), before);
}

TEST_F(ZtkTclRegions, TheRootRegionStays)
{
    EXPECT_EQ(run("delete_tessel -region Root_Region", TCL_ERROR),
              "ERROR: Can't delete root region. The root region must always exist. Do not delete the root region.");
    // The error names the command as it was called, so the alternative names must not be replaced
    // by delete_tessel in messages.
    EXPECT_THAT(run("delete_region -region nowhere", TCL_ERROR), HasSubstr("\"delete_region\" command failed"));
    run("tessel_delete -region outer");
    EXPECT_EQ(run("get_tessel"), "");
}

TEST_F(ZtkTclRegions, ContentsAreListedAddedAndRemoved)
{
    run("set_tessel_contents -region outer -to counter:low -exceptions NO_MEMORY");
    // A blank member name is not dropped but kept as the member "|".
    run("set_tessel_contents -region outer -to {   }");
    EXPECT_EQ(run("get_tessel_contents -region outer"), "{{} {counter:low} {outer}} {{} {|} {outer}}");
    // Adding an existing member again does not duplicate it. Without -exceptions its filter is
    // kept; with -exceptions the new filter replaces the old one.
    run("set_tessel_contents -region outer -to counter:low");
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER counter:low = NO_MEMORY")) << "the filter stays";
    run("set_tessel_contents -region outer -to counter:low -exceptions NO_DSP");
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER counter:low = NO_DSP"));
    run("set_tessel_contents -region outer -to counter:low -delete_member_of");
    EXPECT_EQ(run("get_tessel_contents -region outer"), "{{} {|} {outer}}");
    EXPECT_EQ(run("get_tessel_contents -root_region"), "");
    // Reading the contents of an unknown region gives an empty result, while adding to one fails.
    EXPECT_EQ(run("get_tessel_contents -region nowhere"), "");

    EXPECT_EQ(run("set_tessel_contents -region outer -from a -to b", TCL_ERROR),
              "ERROR: Support for path-based Tessel region members is deprecated.");
    EXPECT_EQ(run("set_tessel_contents -region outer -to a* -priority 0", TCL_ERROR),
              "ERROR: Priority value must be greater than 0.");
    EXPECT_EQ(run("set_tessel_contents -region nowhere -to a", TCL_ERROR), "");
    // The priority is accepted but has no effect, because the name has no wildcard.
    run("set_tessel_contents -region outer -to plain -priority 4");
    EXPECT_EQ(priorities(), "") << "only wildcard members have priorities";
}

TEST_F(ZtkTclRegions, AGivenPriorityMakesRoomAboveIt)
{
    run("set_tessel_contents -region outer -to a* -priority 3");
    run("set_tessel_contents -region outer -to b* -priority 4");
    run("set_tessel_contents -region outer -to c* -priority 6");
    // new* takes 3, which pushes a* from 3 to 4 and b* from 4 to 5. Priority 5 was free, so the
    // pushing ends there and c* stays at 6.
    run("set_tessel_contents -region outer -to new* -priority 3");
    EXPECT_EQ(priorities(), "{{} {c*} {outer}} {{} {b*} {outer}} {{} {a*} {outer}} {{} {new*} {outer}}");
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY a* = 4\n"));
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY b* = 5\n"));
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY c* = 6\n"));

    // The member that moves is not pushed by itself.
    run("set_tessel_contents -region outer -to a* -priority 3");
    // a* gives up 4 before it claims 3. That pushes new* from 3 to 4, the place just freed, so
    // nothing above has to move.
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY new* = 4\n"));
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY a* = 3\n"));
}

TEST_F(ZtkTclRegions, ListedMembersExchangeTheirPriorities)
{
    run("set_tessel_contents -region outer -to low* -priority 5");
    run("set_tessel_contents -region outer -to high* -priority 9");
    run("set_tessel_contents -region outer -to plain");
    // The first two entries count: their priorities 5 and 9 are handed out again, the highest to
    // the first listed, so low* gets 9 and high* gets 5. The others are skipped without an error:
    // one has a first element, one has no wildcard and one is too short.
    run("set_tessel_member_priority {{{} low* outer} {{} high* outer} {x mid* outer} {{} plain outer} {a b}}");
    EXPECT_EQ(priorities(), "{{} {low*} {outer}} {{} {high*} {outer}}");
    EXPECT_THAT(settings(), HasSubstr("XR_MEMBER_PRIORITY low* = 9\n"));

    const std::string before = settings();
    // The backslash lets the brace reach the command as text, where it is no valid list. Tcl's own
    // message is passed on and nothing is changed.
    EXPECT_EQ(run("set_tessel_member_priority \\{x", TCL_ERROR), "unmatched open brace in list");
    EXPECT_EQ(settings(), before);
}

TEST_F(ZtkTclRegions, ListNodesNeedsACompile)
{
    // With -exclude_node the command fails without a text, so it stops before the check that asks
    // for the Timing Analyzer.
    EXPECT_EQ(run("list_nodes -to * -exclude_node x", TCL_ERROR), "");
    EXPECT_THAT(run("list_nodes -to *", TCL_ERROR), HasSubstr("Run the Timing Analyzer"));
}
