/*
 * Checks the operations that turn one routing constraint set into another: filtering, merging,
 * demoting, pruning and the conflict search, and the placement records that a set carries along.
 * Many tests start from three_nets(), run one operation, and compare the result either as a SHAPE
 * of names and destinations or step by step with a net built afresh by fanout(). The SHAPE shows
 * which destinations survived and in what order, while the comparison of steps also sees wires,
 * branches and marks. The filters are TABLE_FILTERs, which look nets, destinations and wildcards
 * up under their new names, after any renaming.
 */
#include "platform/base/file_system.h"
#include "platform/persist/pdb_file.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "route_constraint_db/rcf_test_sets.h"
#include "support/base/test_support.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(RoutingConstraintSets, FilterMergeAndDemoteGiveTheExpectedSets)
{
    struct CASE {
        const char* what;
        // Must leave its result in the set that it is handed, since the loop below looks at
        // nothing else; a case that filters into a copy therefore has to bring the copy's nets
        // back.
        std::function<void(RCF_INTERFACE_WRAPPER&, TABLE_FILTER&)> run;
        SHAPE expected;
    };
    const std::vector<CASE> cases = {
        {"a filter keeps whole nets",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // An empty list accepts every destination, so "a" keeps x and y and "c" keeps y; "b"
             // is not in the table, so keep_net() turns it down.
             filter.nets = {{"a", {}}, {"c", {}}};
             set.apply_filter(nullptr, &filter);
         },
         {{"a", {"x", "y"}}, {"c", {"y"}}}},
        {"a filter keeps only the accepted destinations, and a net without one goes",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // "b" passes keep_net(), but it leads to x and z and not to w, so none of its
             // destinations is accepted and the net goes as a whole.
             filter.nets = {{"a", {"y"}}, {"b", {"w"}}};
             set.apply_filter(nullptr, &filter);
         },
         {{"a", {"y"}}}},
        {"names are rewritten in place",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // The table holds "a2" and not "a", because keep_net() renames before it looks the
             // net up. Destinations go through the same renames, which turns x into x2 and leaves
             // y alone.
             filter.nets = {{"a2", {}}};
             filter.renames = {{"a", "a2"}, {"x", "x2"}};
             set.apply_filter(nullptr, &filter);
         },
         {{"a2", {"x2", "y"}}}},
        {"a net renamed as one kept before it goes",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // The third net also passes keep_net(), since it is looked up as "a". It is dropped
             // for its name alone: the first net took that name earlier in the pass, and its x and
             // y are the ones expected.
             filter.nets = {{"a", {}}, {"b", {}}};
             filter.renames = {{"c", "a"}};
             set.apply_filter(nullptr, &filter);
         },
         {{"a", {"x", "y"}}, {"b", {"x", "z"}}}},
        {"a net renamed as one after it stays, and the later one goes",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // The first net takes the name "c" before the pass reaches the net that was called so
             // from the start, and the earlier one wins again. The kept "c" hence leads to x and
             // y, not just to y.
             filter.nets = {{"b", {}}, {"c", {}}};
             filter.renames = {{"a", "c"}};
             set.apply_filter(nullptr, &filter);
             // shape_of() gathers nets of one name under one key, so the count is asked of the set
             // itself to show that no second "c" is left in it.
             EXPECT_EQ(set.get_num_constraints(), 2U);
         },
         {{"b", {"x", "z"}}, {"c", {"x", "y"}}}},
        {"a wildcard connection is kept with a free last hop",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             filter.nets = {{"b", {}}};
             // Only z is listed, so accept_dst() sets the state for that one connection, and x on
             // the same net keeps its fixed last hop.
             filter.wildcards = {"z"};
             set.apply_filter(nullptr, &filter);
         },
         {{"b", {"x", "z~"}}}},
        {"one-hop destinations go when the filter says so",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             SIGNAL direct("d");
             // The step's id is handed straight on as the driver of the destination, so "d"
             // reaches x over a single wire. The routes of "a" pass two, the trunk and an input
             // line, and are no one-hops.
             direct.add_destination(CHOICE::destination("x", "DATAB", 0),
                                    direct.add_step({CHOICE::element(DEV_ELEMENT_LOCAL_LINE, 1, 4, -1, 0)}, -1));
             set.add_signal_constraint(direct);
             filter.nets = {{"a", {}}, {"d", {}}};
             // "d" is in the table and would pass otherwise; its only destination goes with this
             // switch, and the net goes with it.
             filter.one_hops = false;
             set.apply_filter(nullptr, &filter);
         },
         {{"a", {"x", "y"}}}},
        {"a net of many steps keeps only its accepted destinations",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             set.add_signal_constraint(fanout("m", 9, many_destinations()));
             // Of m0 to m39 these are the second and the last but one, so destinations fall away
             // before, between and after the kept ones, which stay in the order of the net.
             filter.nets = {{"m", {"m1", "m38"}}};
             set.apply_filter(nullptr, &filter);
         },
         {{"m", {"m1", "m38"}}}},
        {"a net of many steps that keeps every destination stays whole",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             set.add_signal_constraint(fanout("m", 9, many_destinations()));
             filter.nets = {{"m", {}}};
             set.apply_filter(nullptr, &filter);
             // The shape would not show a lost wire or a changed mark, so the steps are compared
             // with those of the same net built anew.
             EXPECT_EQ(set.get_signal_constraint("m")->steps(), fanout("m", 9, many_destinations()).steps());
         },
         {{"m", many_destinations()}}},
        {"copying through a filter leaves the source as it was",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             filter.nets = {{"c", {}}};
             RCF_INTERFACE_WRAPPER copy;
             // With a source as first argument the nets are read from it and the result lands in
             // the set that is called; the null pointer in the other cases means filtering in
             // place.
             copy.apply_filter(&set, &filter);
             EXPECT_EQ(set.get_num_constraints(), 3U);
             // Empties the source once it has been checked, so that the shape compared after the
             // case is that of the copy alone.
             set.clear();
             set.merge(&copy, nullptr);
         },
         {{"c", {"y"}}}},
        {"copying through a renaming filter takes the new names and leaves the source its own",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             filter.nets = {{"c2", {}}};
             filter.renames = {{"c", "c2"}, {"y", "y2"}};
             RCF_INTERFACE_WRAPPER copy;
             copy.apply_filter(&set, &filter);
             // The renames must reach only the copy: the source still has "c" and y, not "c2" and
             // y2.
             EXPECT_EQ(shape_of(set), (SHAPE{{"a", {"x", "y"}}, {"b", {"x", "z"}}, {"c", {"y"}}}));
             set.clear();
             set.merge(&copy, nullptr);
         },
         {{"c2", {"y2"}}}},
        {"merging keeps this set's constraint of a net that both have",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER&) {
             RCF_INTERFACE_WRAPPER other;
             // Has the name of a net in the set but another row and destination, so a merge that
             // let the other set win would show q under "a".
             other.add_signal_constraint(fanout("a", 5, {"q"}));
             other.add_signal_constraint(fanout("e", 6, {"q"}));
             set.merge(&other, nullptr);
         },
         {{"a", {"x", "y"}}, {"b", {"x", "z"}}, {"c", {"y"}}, {"e", {"q"}}}},
        {"demotion marks the accepted destinations' routes and keeps every net",
         [](RCF_INTERFACE_WRAPPER& set, TABLE_FILTER& filter) {
             // Only x is listed for "a", so y stays unmarked, while the empty list of "c" marks
             // all that it has. "b" is turned down by the filter, which for a demotion means left
             // alone and not dropped.
             filter.nets = {{"a", {"x"}}, {"c", {}}};
             set.demote(&filter);
         },
         {{"a", {"x!", "y"}}, {"b", {"x", "z"}}, {"c", {"y!"}}}},
    };
    for (const CASE& c : cases) {
        // Both are made anew for each case, as a case changes the set and fills the tables.
        RCF_INTERFACE_WRAPPER set = three_nets();
        TABLE_FILTER filter;
        c.run(set, filter);
        EXPECT_EQ(shape_of(set), c.expected) << c.what;
    }
}

// A filter may rename a name that it renamed before, to a part of it, as a translation followed by a cut below a root
// would.
TEST(RoutingConstraintSets, AFilterNameRenamedTwiceReadsAsTheLastNewName)
{
    const std::string handed = "top|a|b";
    RCF_FILTER_NAME name(handed);
    EXPECT_FALSE(name.is_renamed());
    name.rename("top|c|d");
    // The cut takes the five characters of "top|c" off the name as it reads now, "top|c|d", and
    // leaves "|d". Cutting the name first handed in would leave "|b".
    name.rename(name.get().substr(std::string_view("top|c").size()));
    EXPECT_TRUE(name.is_renamed());
    EXPECT_EQ(name.get(), "|d");
    // Renaming must not write through to the string that the name was handed.
    EXPECT_EQ(handed, "top|a|b");
    // Handing over the next name forgets the renaming, so one object can serve for name after
    // name.
    name.hand("next");
    EXPECT_FALSE(name.is_renamed());
    EXPECT_EQ(name.get(), "next");
}

// A merge that takes the nets of a set that is read no more gives what a merge that copies them gives, the nets and
// records that this set has already winning, and leaves the other set empty.
TEST(RoutingConstraintSets, AMergeThatTakesTheNetsGivesWhatACopyingMergeGives)
{
    RCF_INTERFACE_WRAPPER copying;
    copying.add_signal_constraint(fanout("a", 1, {"x"}));
    copying.add_placement_record({5, "u"});
    // Copied before either merge, so that both start from the same net and record.
    RCF_INTERFACE_WRAPPER taking(copying);
    RCF_INTERFACE_WRAPPER other = three_nets();
    other.add_placement_record({17, "u"});
    other.add_placement_record({18, "v"});

    // The copying merge has to come first, since the taking one empties the other set.
    copying.merge(&other, nullptr);
    taking.merge_taking(&other);
    EXPECT_EQ(taking, copying);
    EXPECT_EQ(shape_of(taking), (SHAPE{{"a", {"x"}}, {"b", {"x", "z"}}, {"c", {"y"}}}));
    // Both sets place "u", at 5 here and at 17 in the other; this set's 5 stays. "v" is recorded
    // only in the other set, so its 18 comes over.
    EXPECT_EQ(taking.get_recorded_location("u"), 5U);
    EXPECT_EQ(taking.get_recorded_location("v"), 18U);
    // The nets taken over must be in this set's index of names as well, not just in its list.
    EXPECT_NE(taking.get_signal_constraint("c"), nullptr);
    EXPECT_EQ(other.get_num_constraints(), 0U);
    EXPECT_TRUE(other.get_placement_records().empty());
}

// A net added under a name that the set has replaces the set's net, in the heap's room or in a loaded set's arena, and
// is found by the name after, a name longer than a text holds in place too.
TEST(RoutingConstraintSets, ANetAddedUnderAKnownNameReplacesItAndIsFoundByIt)
{
    const std::string name = "block:b5|unit:u121|lut30459";
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    RCF_INTERFACE_WRAPPER written = three_nets();
    written.add_signal_constraint(fanout(name, 4, {"x"}));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &written));
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);
    // The first set was built in memory and the second was read from the database, and each goes
    // through the same replacements.
    for (RCF_INTERFACE_WRAPPER* set : {&written, loaded.get()}) {
        set->add_signal_constraint(fanout(name, 5, {"y", "z"}));
        // Replaces a net that is itself a replacement, so the steps found below must be those of
        // row 6 and of neither earlier row.
        set->add_signal_constraint(fanout(name, 6, {"w"}));
        const RCF_INTERFACE_SIGNAL_CONSTRAINT* found = set->get_signal_constraint(name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->get_name(), name);
        EXPECT_EQ(found->steps(), fanout(name, 6, {"w"}).steps());
        // The three nets and the long-named one: replacing twice adds nothing to the count.
        EXPECT_EQ(set->get_num_constraints(), 4U);
    }
}

TEST(RoutingConstraintSets, FilteringDropsTheBranchesLeftWithoutDestination)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    TABLE_FILTER filter;
    filter.nets = {{"a", {"y"}}};
    set.apply_filter(nullptr, &filter);
    const SIGNAL& a = *set.get_signal_constraint("a");
    ASSERT_EQ(a.steps().size(), 3U); // trunk, its input line, the destination
    // fanout() numbers the input lines from 1 in the order of the destinations, so index 2 is the
    // line that led to y. Index 1 would mean that the line of x had been kept instead.
    EXPECT_EQ(a.steps()[1].get_first_choice()->get_value(CHOICE::INDEX), 2);
    // With x gone the line of y follows the trunk directly, so the path runs through the three
    // steps in order and needs no branch.
    EXPECT_EQ(a.get_path_to(2), (std::vector<int>{0, 1, 2}));

    // Both destinations on the one trunk keep the trunk once, and each its own input line.
    RCF_INTERFACE_WRAPPER both = three_nets();
    filter.nets = {{"a", {"x", "y"}}};
    both.apply_filter(nullptr, &filter);
    EXPECT_EQ(both.get_signal_constraint("a")->steps(), three_nets().get_signal_constraint("a")->steps());
}

// A pass that keeps every destination, and a pruning, leave a net as adding its steps in order makes it; a net read in
// another form (a wire that leads nowhere, a branch that takes up the route where it stands) comes out in that form.
TEST(RoutingConstraintSets, NetsThatKeepEveryDestinationComeOutAsAddingTheirStepsMakesThem)
{
    const CHOICE trunk = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, CHOICE::ANY, 0);
    const CHOICE spur = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 2, CHOICE::ANY, 0);
    const CHOICE x = CHOICE::destination("x", "DATAA", 0);
    SIGNAL added("a");
    // The plain form, trunk and then destination, that each of the nets below has to come out as.
    added.add_destination(x, added.add_step({trunk}, -1));

    SIGNAL dangling("a");
    const int first = dangling.add_step({trunk}, -1);
    dangling.add_destination(x, first);
    // Leaves the trunk a second time and ends without a destination, so it has to go, and any
    // branch made for it too.
    dangling.add_step({spur}, first);

    SIGNAL needless_branch("a");
    needless_branch.steps().emplace_back(0, RCF_CHOICE_LIST{trunk});
    needless_branch.steps()[0].set_bool_data(STEP::IS_BRANCH_POINT, true);
    // A branch has no wire of its own, hence the empty list; it only names the step at which the
    // route resumes. Here that is step 0, which stands right before it, so the branch changes
    // nothing about the route.
    STEP& branch = needless_branch.steps().emplace_back(1, RCF_CHOICE_LIST{});
    branch.set_bool_data(STEP::IS_BRANCH, true);
    branch.set_int_data(STEP::SOURCE_STEP_ID, 0);
    needless_branch.steps().emplace_back(2, RCF_CHOICE_LIST{x}).set_bool_data(STEP::IS_DESTINATION, true);

    const std::function<void(RCF_INTERFACE_WRAPPER&)> operations[] = {
        [](RCF_INTERFACE_WRAPPER& set) {
            TABLE_FILTER filter;
            filter.nets = {{"a", {}}};
            set.apply_filter(nullptr, &filter);
        },
        [](RCF_INTERFACE_WRAPPER& set) { set.remove_unused_branches(); },
    };
    // Three forms by two operations, each pair on a fresh set, and all six results are held
    // against the same plain steps.
    for (const SIGNAL* net : {&added, &dangling, &needless_branch})
        for (const auto& operation : operations) {
            RCF_INTERFACE_WRAPPER set;
            set.add_signal_constraint(*net);
            operation(set);
            ASSERT_EQ(set.get_num_constraints(), 1U);
            EXPECT_EQ(set.get_signal_constraint("a")->steps(), added.steps()) << net->steps().size() << " steps";
        }
}

// A route that goes on past a destination to another keeps both as they stand; a branch point that lacks its mark,
// or bears one where no branch leaves it, is made again as adding the steps marks it.
TEST(RoutingConstraintSets, APruningTellsTheMarksOfBranchPointsAndRoutesPastADestination)
{
    const CHOICE trunk = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, CHOICE::ANY, 0);
    const CHOICE on = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 2, CHOICE::ANY, 0);
    SIGNAL through("a");
    // Takes the id of the destination's step, not of the wire, so that the next wire is driven
    // from x and the route runs trunk, x, wire, y without a branch.
    const int first = through.add_destination(CHOICE::destination("x", "DATAA", 0), through.add_step({trunk}, -1));
    through.add_destination(CHOICE::destination("y", "DATAA", 0), through.add_step({on}, first));

    const SIGNAL branched = fanout("a", 1, {"x", "y"});
    SIGNAL unmarked = branched;
    // Step 0 is the trunk, which the route to y leaves by a branch, so the pruning must set this
    // mark again.
    unmarked.steps()[0].set_bool_data(STEP::IS_BRANCH_POINT, false);
    SIGNAL overmarked = branched;
    // Step 1 is the input line that leads only to x; no branch starts there, so this mark must be
    // cleared.
    overmarked.steps()[1].set_bool_data(STEP::IS_BRANCH_POINT, true);

    const struct {
        // The net as it is put into the set, and below it the net whose steps the pruning must
        // give; "through" stands for both, as it has to come out unchanged.
        const SIGNAL* net;
        const SIGNAL* pruned;
    } cases[] = {{&through, &through}, {&unmarked, &branched}, {&overmarked, &branched}};
    for (const auto& [net, pruned] : cases) {
        RCF_INTERFACE_WRAPPER set;
        set.add_signal_constraint(*net);
        set.remove_unused_branches();
        ASSERT_EQ(set.get_num_constraints(), 1U);
        EXPECT_EQ(set.get_signal_constraint("a")->steps(), pruned->steps()) << net->steps().size() << " steps";
    }
    // A set that let go of its index has it again after a pruning that changes no net.
    RCF_INTERFACE_WRAPPER set;
    set.add_signal_constraint(through);
    set.keep_nets_only();
    set.remove_unused_branches();
    EXPECT_NE(set.get_signal_constraint("a"), nullptr);
}

// The nets left without a destination are dropped wherever they lie among those kept, which keep their order and are
// found by name.
TEST(RoutingConstraintSets, APruningDropsTheNetsWithoutADestinationAndKeepsTheOrderOfTheRest)
{
    const CHOICE wire = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, CHOICE::ANY, 0);
    RCF_INTERFACE_WRAPPER set;
    // Puts nets without a destination at the front, side by side in the middle and at the end, so
    // that the kept ones have to close gaps of one and of two.
    for (const char* name : {"lost0", "a", "lost1", "lost2", "b", "c", "lost3"}) {
        if (std::string_view(name).starts_with("lost")) {
            SIGNAL stub(name);
            // A wire and nothing after it, which makes a net that a set accepts but a pruning
            // drops.
            stub.add_step({wire}, -1);
            set.add_signal_constraint(stub);
        } else {
            set.add_signal_constraint(fanout(name, 1, {std::string("to_") + name}));
        }
    }
    // Shows that the net can be found before the pruning, so that its absence further down is the
    // pruning's doing.
    ASSERT_NE(set.get_signal_constraint("lost1"), nullptr);
    set.remove_unused_branches();
    std::vector<std::string> kept;
    for (const SIGNAL* net : std::as_const(set).get_signal_constraints())
        kept.emplace_back(net->get_name());
    EXPECT_EQ(kept, (std::vector<std::string>{"a", "b", "c"}));
    // The kept nets have moved up in the list, so each name must lead to the net that bears it now
    // and not to the one at its old place.
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(std::as_const(set).get_signal_constraint(name)->get_name(), name);
    for (const char* name : {"lost0", "lost1", "lost2", "lost3"})
        EXPECT_EQ(std::as_const(set).get_signal_constraint(name), nullptr) << name;
}

// A net that a filter pass found as rebuilding makes it is known so only until its steps change: a pruning after a
// change made by adding a step, or through the steps themselves, makes it again.
TEST(RoutingConstraintSets, APruningAfterAFilterPassSeesTheStepsChangedSince)
{
    // The first change adds a wire from the trunk that leads nowhere; the second clears the
    // trunk's mark through steps(), without any call on the net that adds or removes a step.
    const std::function<void(SIGNAL&)> changes[] = {
        [](SIGNAL& net) { net.add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 7, CHOICE::ANY, 0)}, 0); },
        [](SIGNAL& net) { net.steps()[0].set_bool_data(STEP::IS_BRANCH_POINT, false); },
    };
    const SIGNAL whole = fanout("a", 1, {"x", "y"});
    for (const auto& change : changes) {
        RCF_INTERFACE_WRAPPER set = three_nets();
        TABLE_FILTER filter;
        filter.nets = {{"a", {}}};
        set.apply_filter(nullptr, &filter);
        // Refers to the net inside the set, so the change is made where the filter pass left the
        // net.
        SIGNAL& kept = *set.get_signal_constraint("a");
        change(kept);
        // Guards the test itself: if the change had no effect, the comparison after the pruning
        // would hold for no reason.
        ASSERT_NE(kept.steps(), whole.steps());
        set.remove_unused_branches();
        // Looks the net up again and does not use the reference taken before, as the pruning makes
        // the net anew.
        EXPECT_EQ(set.get_signal_constraint("a")->steps(), whole.steps());
    }
}

TEST(RoutingConstraintSets, DemotionMakesHardStepsSoft)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    // Makes every step of all three nets hard, so that the demoted net can be told from one that
    // the filter leaves out.
    for (SIGNAL* signal : set.get_signal_constraints())
        for (STEP& step : signal->steps())
            step.set_bool_data(STEP::IS_HARD, true);
    TABLE_FILTER filter;
    filter.nets = {{"c", {}}};
    set.demote(&filter);
    EXPECT_FALSE(set.get_signal_constraint("c")->steps()[0].is_hard());
    EXPECT_TRUE(set.get_signal_constraint("a")->steps()[0].is_hard());
}

class RECORDING_MESSENGER : public RCF_CONFLICT_MESSENGER {
public:
    // One entry for each report, holding the two nets and the resource, in the order in which the
    // search makes them.
    std::vector<std::vector<std::string>> conflicts;
    void report_conflict(const std::string& net1, const std::string& net2, const std::string& resource) override
    {
        conflicts.push_back({net1, net2, resource});
    }
};

TEST(RoutingConstraintSets, TheConflictSearchNamesBothNetsOncePerPair)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    // Lies on row 1 as "a" does, so its trunk and its input lines are wires that "a" uses too.
    // Several shared wires still make one conflict for the pair, reported with the trunk.
    set.add_signal_constraint(fanout("d", 1, {"w", "v"})); // the trunk and the first input line of "a"
    RECORDING_MESSENGER messenger;
    EXPECT_EQ(set.find_conflicts(&messenger), 1);
    EXPECT_EQ(messenger.conflicts, (std::vector<std::vector<std::string>>{{"a", "d", "ROW_WIRE_X1_Y1_I0"}}));

    RECORDING_MESSENGER none;
    // The nets lie on rows 1, 2 and 3 and share no wire. "a" and "b" both lead to x, and "a" and
    // "c" to y, which does not count as a conflict.
    EXPECT_EQ(three_nets().find_conflicts(&none), 0);
    EXPECT_TRUE(none.conflicts.empty());
}

TEST(RoutingConstraintSets, AResourceWithoutADieIsNamedByItsTypeAndTheCoordinatesThatItGives)
{
    // A coordinate left open is left out of the name, and a range whose ends are equal is written
    // as one number: from X1 Y2 to X30 Y2 gives X1..30_Y2. A destination reads as instance, port
    // and bit.
    const std::pair<CHOICE, std::string> cases[] = {
        {CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 12, CHOICE::ANY, 0), "ROW_WIRE_X1_Y12_I0"},
        {CHOICE::element(DEV_ELEMENT_ROW_WIRE, 0, 3, 2, 105), "ROW_WIRE_X0_Y3_S2_I105"},
        {CHOICE::box(DEV_ELEMENT_ROW_WIRE, 1, 2, 30, 2), "ROW_WIRE_X1..30_Y2"},
        {CHOICE::box(DEV_ELEMENT_ROW_WIRE, 4, 5, 6, 70, 1), "ROW_WIRE_X4..6_Y5..70_I1"},
        {CHOICE::destination("core|lut", "DATAB", 3), "core|lut.DATAB[3]"},
    };
    for (const auto& [choice, name] : cases)
        EXPECT_EQ(rcf_resource_name(choice, nullptr), name);
}

TEST(RoutingConstraintSets, AllDestinationStepsCanBeRemoved)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    SIGNAL global("g");
    const int line = global.add_step({CHOICE::element(DEV_ELEMENT_GLOBAL_CLOCK, 0, 0, -1, 0)}, -1);
    // A destination that names no input has no choices; the two marks set below make it stand for
    // all destinations.
    const int any = global.add_step({}, line);
    global.steps()[any].set_bool_data(STEP::IS_DESTINATION, true);
    global.steps()[any].set_bool_data(STEP::ALL_DESTINATIONS, true);
    set.add_signal_constraint(global);
    set.remove_all_destination_constraints();
    // That step was the only destination of "g", so the whole net goes, while the three nets with
    // named destinations stay.
    EXPECT_EQ(set.get_signal_constraint("g"), nullptr);
    EXPECT_EQ(set.get_num_constraints(), 3U);
}

TEST(RoutingConstraintSets, TheProcessSlotClearsWhenItsOccupantIsDeleted)
{
    RCF_INTERFACE_WRAPPER* made = rcf_drl_rcf_wrapper_factory();
    // Holds only if the slot is empty when the test starts, so a test that fills the slot has to
    // empty it again, as this one does at its end.
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr); // the factory leaves the slot alone
    rcf_drl_set_rcf_wrapper_ptr(made);
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), made);
    RCF_INTERFACE_WRAPPER* other = rcf_drl_rcf_wrapper_factory();
    // Deleting a set that is not in the slot must not clear it.
    rcf_drl_rcf_wrapper_delete(other);
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), made);
    rcf_drl_rcf_wrapper_delete(made);
    // The slot is cleared by the deletion itself, so nobody can fetch the pointer to the deleted
    // set from it.
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
}

TEST(RoutingConstraintSets, PlacementRecordsAnswerWhetherRoutingMatchesALocation)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    // No record bears the name "u|q"; the one for "u", the part before the bar, answers for it.
    // "a" is a net of the set but has no record, so it matches no location.
    EXPECT_TRUE(set.net_routing_matches_gid("u|q", 17));
    EXPECT_FALSE(set.net_routing_matches_gid("u|q", 18));
    EXPECT_FALSE(set.net_routing_matches_gid("a", 17));
    EXPECT_EQ(set.get_recorded_location("u"), 17U);
}

// Records added one by one, their names short enough to lie within the records, are found where the last record of
// each name put them, however often the records moved as they grew in number, and in a copy of the set.
TEST(RoutingConstraintSets, EveryPlacementRecordIsFoundAsTheRecordsGrow)
{
    constexpr int k_records = 300;
    const auto name = [](int record) { return "u" + std::to_string(record); };
    RCF_INTERFACE_WRAPPER set;
    for (int record = 0; record < k_records; ++record)
        set.add_placement_record({static_cast<DEV_GLOBAL_ID>(record), name(record)});
    // A second record for "u7" replaces the location 7 by 1000 and adds no entry, so the size
    // checked below stays 300.
    set.add_placement_record({1000, name(7)});
    const RCF_INTERFACE_WRAPPER copy(set);
    // The type is spelled out because one pointer is to a const set and the other is not, from
    // which a braced list cannot deduce one type.
    for (const RCF_INTERFACE_WRAPPER* each : std::initializer_list<const RCF_INTERFACE_WRAPPER*>{&set, &copy}) {
        ASSERT_EQ(each->get_placement_records().size(), static_cast<std::size_t>(k_records));
        for (int record = 0; record < k_records; ++record)
            EXPECT_EQ(each->get_recorded_location(name(record)),
                      record == 7 ? 1000U : static_cast<DEV_GLOBAL_ID>(record))
                << name(record);
        // One past the last name added, "u299", so the lookup has to report that there is no
        // record.
        EXPECT_EQ(each->get_recorded_location("u300"), DEV_ILLEGAL_GLOBAL_ID);
    }
}

// The passes in place keep the records and their index; a pass from another set takes that set's records.
TEST(RoutingConstraintSets, FilterPassesKeepThePlacementRecordsFound)
{
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    TABLE_FILTER filter;
    filter.nets = {{"a", {"y"}}, {"b", {}}};
    set.apply_filter(nullptr, &filter);
    set.finish_postfit_constraints();
    EXPECT_EQ(set.get_recorded_location("u"), 17U);
    EXPECT_EQ(set.get_signal_constraint("c"), nullptr);
    EXPECT_NE(set.get_signal_constraint("b"), nullptr);

    RCF_INTERFACE_WRAPPER other = three_nets();
    other.add_placement_record({23, "v"});
    // Unlike the pass in place above, this one replaces what the set had: the record of "u" is
    // lost and that of "v" takes its place.
    set.apply_filter(&other, &filter);
    EXPECT_EQ(set.get_recorded_location("u"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(set.get_recorded_location("v"), 23U);
}

} // namespace
