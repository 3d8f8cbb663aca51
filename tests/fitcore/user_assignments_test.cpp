/*
 * Checks how a user's location and region assignments become constraints on atoms, and which
 * assignments are reported as ignored. A test adds atoms and assignments to a TEST_RUN, then
 * either loads the assignments and inspects the constraint of an atom, or runs the whole fit and
 * reads the report panels. Assignments reach an atom by its own name or by a parent in the
 * hierarchy, and where two disagree the outcome depends on how specific each one is. Switches,
 * regions and assignments have to be in place before the load or run that should see them.
 */
#include "fitcore/test_run.h"
#include "fitter/fitcc/reports/fitcc_ignored_assignments_report.h"
#include "platform/report/rdb_texts.h"
#include "support/base/test_support.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;

// The titles must match those of the report exactly. A panel that is not found yields no rows, so
// a misspelt title would let a check for zero conflicts pass.
constexpr const char* k_conflicts = "Fitter Tessel Region Conflicts";
constexpr const char* k_ignored = "Ignored Assignments";

TEST(UserLocations, BecomeSitesBlocksAndRectangles)
{
    // A full site keeps its element and sub-location, while a block becomes a rectangle of one by
    // one, so lab_x2_y3 gives (2, 3, 2, 3). That row also shows that lower case is accepted.
    const struct {
        const char* type;
        const char* location;
        AREA area;
    } cases[] = {
        {"lcell_comb", "LUT_X2_Y3_N4", AREA(DEV_ELEMENT_LCELL_COMB, 2, 3, 4)},
        {"lcell_comb", "lab_x2_y3", AREA(2, 3, 2, 3)},
        {"ff", "REGION_X1_Y1_X4_Y6", AREA(1, 1, 4, 6)},
        {"mac_mult", "REGION_X6_Y2_X6_Y3", AREA(6, 1, 6, 4)}, // widened to the two blocks that it cuts
    };
    TEST_RUN fit;
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const auto& c : cases) {
        // The number is the size before the atom is added, so names start at atom0. Atoms and
        // cases keep the same index, which the check after the single load relies on.
        atoms.push_back(fit.add_atom(c.type, fmt::format("atom{}", atoms.size())));
        fit.compile.assign(ACF_LOCATION, c.location, atoms.back()->get_string_hpath());
    }
    ASSERT_TRUE(fit.load());
    for (std::size_t i = 0; i < atoms.size(); ++i)
        EXPECT_EQ(fit.loaded(atoms[i]).get_locked_constraint(), cases[i].area) << cases[i].location;
}

TEST(UserLocations, ABadOneFailsTheFitBeforeTheEngineStarts)
{
    // The errors tell apart a name that is no place on the device (171016), an unbonded pad
    // (171060), and a place of the wrong kind for the atom (171011 and 171010). The location
    // "unbonded" is only a marker that is replaced below by the name of a real pad.
    const struct {
        const char* target;
        const char* location;
        unsigned error;
    } cases[] = {
        {"pin", "NOWHERE", 171016},     {"sum", "LAB_X99_Y1", 171016}, {"pin", "unbonded", 171060},
        {"sum", "FF_X2_Y3_N1", 171011}, {"pin", "LAB_X2_Y3", 171010},
    };
    for (const auto& c : cases) {
        // The default report is shared by the runs of this loop, so counts left by the previous
        // case have to be cleared.
        MSG_REPORT::get_default_report().reset_counts();
        TEST_RUN fit;
        fit.add_pad("pin");
        fit.add_lut("sum");
        // Being in a locked region must not excuse the location.
        fit.add_region("all", "X0_Y0_X11_Y7");
        fit.add_member("all", c.target);
        const std::string unbonded = fit.device.die().get_location_name(fit.device.add_io(0, 1, false).pad);
        fit.compile.assign(ACF_LOCATION, c.error == 171060 ? unbonded : c.location, c.target);

        EXPECT_FALSE(fit.run());
        // The specific error comes first and the general 171000 follows.
        EXPECT_THAT(fit.errors(), ElementsAre(c.error, 171000)) << c.location;
        // "prepare" is missing from the steps, so the fit stopped before the preparation, but the
        // closing steps still ran.
        EXPECT_EQ(fit.family.steps, "fix rules cleanup");
    }
}

// A register whose output has another name than the atom, so that two assignments can reach it.
CDB_ATOM_NODE* add_renamed_register(TEST_RUN& fit)
{
    CDB_ATOM_NODE* reg = fit.add_register("core|q");
    reg->set_instance_name(fit.compile.name("core|cell"));
    return reg;
}

TEST(UserLocations, TheMoreSpecificOfTwoThatContradictEachOtherWins)
{
    TEST_RUN fit;
    CDB_ATOM_NODE* reg = add_renamed_register(fit);
    // The assignment to "core" reaches the register through its parent, the other one by the full
    // name of the cell. The full name wins, and the message about the loser names the node by its
    // output, "core|q".
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "core");
    fit.compile.assign(ACF_LOCATION, "LAB_X4_Y1", "core|cell");
    ASSERT_TRUE(fit.load());
    EXPECT_EQ(fit.loaded(reg).get_locked_constraint(), AREA(4, 1, 4, 1));
    EXPECT_EQ(fit.messages.count(171080), 1);
    EXPECT_EQ(fit.messages.text_of(171081), "Ignored location assignment LAB_X2_Y3 to node \"core|q\"");
}

TEST(UserLocations, OfTwoEquallySpecificOnesOnlyARegisterKnowsWhichToTake)
{
    TEST_RUN fit;
    CDB_ATOM_NODE* reg = add_renamed_register(fit);
    // Both targets are full names of the same register, one of its output and one of its cell. The
    // output's name decides, which gives (2, 3) and no error.
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "core|q");
    fit.compile.assign(ACF_LOCATION, "LAB_X4_Y1", "core|cell");
    ASSERT_TRUE(fit.load());
    EXPECT_EQ(fit.loaded(reg).get_locked_constraint(), AREA(2, 3, 2, 3));

    // The same situation on a table has no rule to settle it, so the load fails. The single error
    // also shows that the register's contradiction, still present, is not counted as one.
    fit.add_lut("sum")->set_instance_name(fit.compile.name("sum_cell"));
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "sum");
    fit.compile.assign(ACF_LOCATION, "LAB_X4_Y1", "sum_cell");
    EXPECT_FALSE(fit.load());
    EXPECT_EQ(fit.errors().size(), 1u);
}

TEST(UserLocations, AMemoryIsGivenItsBlockRatherThanASite)
{
    TEST_RUN fit(TEST_FITTER::EMPTY_GRID);
    fit.device.add_ram(1, 1);
    fit.device.add_io(0, 1);
    // The block starts at row 2 and is 2 high, so it covers rows 2 and 3. The site is a smaller
    // memory inside it, and a location on that site is widened to the whole block, (3, 2, 3, 3).
    const DEV_GLOBAL_ID block = fit.device.add_block({.element = DEV_ELEMENT_LARGE_EAB, .x = 3, .y = 2, .height = 2});
    const DEV_GLOBAL_ID site =
        fit.device.add_block({.element = DEV_ELEMENT_MEDIUM_EAB, .x = 3, .y = 2, .sub_location = 1, .parent = block});
    CDB_ATOM_NODE* ram = fit.add_atom("ram", "table");
    fit.compile.assign(ACF_LOCATION, fit.device.die().get_location_name(site), "table");
    ASSERT_TRUE(fit.load());
    EXPECT_EQ(fit.loaded(ram).get_locked_constraint(), AREA(3, 2, 3, 3));
    EXPECT_EQ(fit.messages.count(171007), 1);

    // With the switch on, the next load keeps the sub-location that was asked for. The message
    // count is checked before this, while it reflects one load.
    SCOPED_SWITCH keep_site("fitcc_no_demote_ec_assignments");
    ASSERT_TRUE(fit.load());
    EXPECT_EQ(fit.loaded(ram).get_locked_constraint(), AREA(3, 2, 1));
}

TEST(RegionAgainstLocation, TheMoreSpecificWinsUnlessBothCanHold)
{
    // In order: the location names the atom itself and beats the region on a parent; the region's
    // member is deeper and beats the location; both are equally specific but disjoint, so the
    // location wins and a conflict is listed; both are equally specific and overlap, so X1 to X4,
    // Y1 to Y3 and X4 to X5, Y2 to Y4 leave X4, Y2 to Y3.
    const struct {
        const char* member;
        const char* located;
        const char* location;
        AREA area;
        bool stays_in_region;
        int conflicts;
    } cases[] = {
        {"a", "a|b|sum", "LAB_X2_Y3", AREA(2, 3, 2, 3), false, 0},
        {"a|b", "a", "LAB_X2_Y3", AREA(4, 2, 5, 4), true, 0},
        {"a|b", "a|b", "LAB_X2_Y3", AREA(2, 3, 2, 3), false, 1},
        {"a|b", "a|b", "REGION_X1_Y1_X4_Y3", AREA(4, 2, 4, 3), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", c.member, c.located, c.location));
        TEST_RUN fit;
        CDB_ATOM_NODE* lut = fit.add_lut("a|b|sum");
        fit.add_region("core", "X4_Y2_X5_Y4");
        fit.add_member("core", c.member);
        fit.compile.assign(ACF_LOCATION, c.location, c.located);
        ASSERT_TRUE(fit.load());
        EXPECT_EQ(fit.loaded(lut).get_locked_constraint(), c.area);
        EXPECT_EQ(fit.loaded(lut).has_floating_constraint(), c.stays_in_region);
        EXPECT_EQ(std::ssize(fit.panel(k_conflicts)), c.conflicts);
        EXPECT_EQ(fit.messages.count(171008), c.conflicts);
    }
}

TEST(RegionAgainstLocation, ConflictsShareOneTableAndOneWarning)
{
    TEST_RUN fit;
    fit.add_lut("a|sum");
    CDB_ATOM_NODE* mute = fit.add_lut("a|mute");
    // Without its output this atom has no signal to be named by, yet it must still appear in the
    // table under its own name.
    mute->destroy_term(mute->get_preferred_oterm());
    fit.add_region("core");
    fit.add_member("core", "a");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "a");
    ASSERT_TRUE(fit.load());
    EXPECT_THAT(column_of(find_panel(fit.compile.report_folder(), k_conflicts), RDB_NODE_NAME_COL),
                ElementsAre("a|sum", "a|mute"));
    // Two atoms conflict and give two rows, but the warning is issued once.
    EXPECT_EQ(fit.messages.count(171008), 1);
}

TEST(RegionAgainstLocation, MergingKeepsBothAndLetsUnassignedAtomsBe)
{
    SCOPED_SWITCH merge("fit_merge_tlr_and_csf_location_constraints");
    TEST_RUN fit;
    // An atom with neither a region nor a location must pass through the merge without trouble.
    fit.add_lut("free");
    CDB_ATOM_NODE* lut = fit.add_lut("a|sum");
    fit.add_region("core");
    fit.add_member("core", "a");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "a");
    ASSERT_TRUE(fit.load());
    // The same region and location conflict when the switch is off. Here the atom keeps its region
    // and is locked to the block as well.
    EXPECT_TRUE(fit.loaded(lut).has_floating_constraint());
    EXPECT_EQ(fit.loaded(lut).get_locked_constraint(), AREA(2, 3, 2, 3));
}

TEST(RegionAgainstLocation, NoLocationTakesANodeOutOfASecuredRegion)
{
    TEST_RUN fit;
    fit.add_lut("key");
    fit.add_region("vault", "X4_Y2_X5_Y4");
    // The security level reverses the usual outcome: for an ordinary region an equally specific
    // location outside it would win with a warning, while here the load fails.
    fit.set_region("vault", ACF_XR_SECURITY_LEVEL, acf_enum_type_to_string(ACF_VALUE_SECURITY_LEVEL_1));
    fit.add_member("vault", "key");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "key");
    EXPECT_FALSE(fit.load());
    EXPECT_THAT(fit.errors(), ElementsAre(171165));
}

TEST(UserLocations, ACopyFromAnEarlierCompileFollowsItsOriginal)
{
    TEST_RUN fit;
    fit.device.set_traits({});
    fit.add_register("state");
    CDB_ATOM_NODE* copy = fit.add_register("state_copy");
    // Only "state" has an assignment. The copy is linked to it through this map, and through that
    // link it receives the rectangle.
    fit.compile.netlist()->add_new_atom_to_created_from_map("state_copy", "state");
    fit.compile.assign(ACF_LOCATION, "REGION_X1_Y1_X2_Y3", "state");
    ASSERT_TRUE(fit.load());
    EXPECT_EQ(fit.loaded(copy).get_locked_constraint(), AREA(1, 1, 2, 3));
}

TEST(IgnoredAssignments, ListsWhatReachedNoNodeOrWasNeverRead)
{
    TEST_RUN fit;
    fit.add_lut("sum");
    fit.add_pad("pin");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "sum");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y4", "gone");
    // The mark left by synthesis must not count as a use by the fitter, so this assignment is
    // listed beside the one whose target does not exist.
    fit.compile.assign(ACF_FAST_INPUT_REGISTER, "ON", "pin")->set_flag(HDB_ASSIGNMENT::VISITED); // by synthesis
    ASSERT_TRUE(fit.run());
    const TEXT_ROWS rows = fit.panel(k_ignored);
    // The location on "sum" was applied and is left out. In a row, index 3 holds the target and
    // index 5 the origin of the assignment.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[0], ElementsAre("Location", "", "", "gone", "LAB_X2_Y4", "Settings file assignment"));
    EXPECT_EQ(rows[1][3], "pin");
    EXPECT_EQ(fit.messages.count(171167), 1);
}

TEST(IgnoredAssignments, TheDebugSwitchTracesWhatIsListedAndWhatIsLeftOut)
{
    const SCOPED_SWITCH debug("fitcc_ignored_assignments_report_debug");
    TEST_RUN fit;
    fit.add_lut("sum");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y3", "sum");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y4", "gone");
    // Capturing has to start before the run, which is when the report writes its trace.
    CAPTURED_DEBUG lines;
    ASSERT_TRUE(fit.run());
    EXPECT_TRUE(lines.has("FITCC_IGNORED_ASSIGNMENTS_REPORT Unvisited set LOCATION of LAB_X2_Y4 from [] to [gone]"));
    EXPECT_TRUE(lines.has("FITCC_IGNORED_ASSIGNMENTS_REPORT Visited set LOCATION of LAB_X2_Y3 from [] to [sum]"));
    // An assignment must be traced under one heading, not both.
    EXPECT_FALSE(lines.has("Visited set LOCATION of LAB_X2_Y4"));
}

TEST(IgnoredAssignments, AFailedFitBlamesOnlyWhatReachedNoNodeOrWasRejected)
{
    TEST_RUN fit;
    fit.add_pad("pin");
    fit.add_pad("rejected");
    fit.compile.assign(ACF_FAST_INPUT_REGISTER, "ON", "pin");
    fit.compile.assign(ACF_FAST_INPUT_REGISTER, "ON", "gone");
    const HDB_ASSIGNMENT* rejected = fit.compile.assign(ACF_FAST_INPUT_REGISTER, "ON", "rejected");
    // The rejection is made from inside the run because live_env() needs an environment that is
    // alive. It is added twice to show that it is listed once, and returning false makes the fit
    // fail at this step.
    fit.family.on_preparation = [&] {
        for (int times = 0; times < 2; ++times)
            fit.live_env()->get_design()->get_ignored_assignments_report()->add_ignored_assignment(rejected, nullptr,
                                                                                                   nullptr);
        return false;
    };
    EXPECT_FALSE(fit.run());
    // The assignment to "pin" was not read either, but its target exists and the fit ended early,
    // so it is not blamed.
    EXPECT_THAT(column_of(find_panel(fit.compile.report_folder(), k_ignored), RDB_IGNORED_ASSIGNMENTS_IGNORED_TO),
                ElementsAre("rejected", "gone"));
}

TEST(IgnoredAssignments, AnAttributeOnAnotherNameOfALiveSignalIsNoLoss)
{
    TEST_RUN fit;
    fit.add_register("state");
    // The alternate name ties "alias" to the live register, while "lost" is known as a name but
    // belongs to no atom. Of the three targets, only "lost" may be listed.
    fit.compile.name("alias")->set_alternate_name(fit.compile.name("state"));
    fit.compile.name("lost");
    // The flag changes the origin shown in the report from the settings file to the compiler or
    // the source text, which the last check reads.
    for (const char* target : {"state", "alias", "lost"})
        fit.compile.assign(ACF_RAM_REGISTER_PACKING_EFFORT, "LOW", target)->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    // The engine's first answer is a failure. The result of the run is not checked, as the
    // interest is in the panel that it leaves behind.
    fit.answers = {VPR_FAILURE};
    fit.run();
    const TEXT_ROWS rows = fit.panel(k_ignored);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], "lost");
    EXPECT_EQ(rows[0][5], "Compiler or HDL assignment");
}

} // namespace
