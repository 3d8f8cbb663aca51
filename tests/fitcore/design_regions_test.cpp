/*
 * Checks how atoms join, change and lose floorplan regions, and which area a membership holds them
 * to. The fixture adds a fixed set of regions and three atoms before the fitter starts; start_in()
 * then puts the atoms in regions, and a test unifies the group, locks atoms or asks for
 * constraints. Results are read back as region ids, locked areas and posted messages. The last
 * test stands outside the fixture because it needs a project without regions.
 */
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "support/fitter/test_fitter.h"

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;
// Stands for "in no region", both in what start_in() is given and in what region_of() returns.
constexpr int k_none = FMAIN_XACTO_OPEN;

// Region 3 is locked and holds the siblings 7, which is locked too, and 6, which floats.
class Regions : public testing::Test, protected TEST_FITTER {
protected:
    // Regions are numbered from 1 in the order they are added: soft 1, reserved 2, three 3, adrift
    // 4, disabled 5, six 6, seven 7. The tests use these numbers, so a region added in between
    // would shift them.
    Regions()
    {
        add_region("soft", "X9_Y1_X10_Y2");
        set_region("soft", ACF_XR_SOFT, "ON");
        add_region("reserved", "X9_Y5_X10_Y6");
        set_region("reserved", ACF_XR_RESERVED, "ON");
        add_region("three", "X1_Y1_X7_Y5");
        add_region("adrift");
        add_region("disabled", "X1_Y6_X2_Y6");
        set_region("disabled", ACF_XR_ENABLED, "OFF");
        add_region("six", "", "three");
        add_region("seven", "X4_Y2_X5_Y3", "three");
        // The two vectors run in parallel: ids[i] belongs to atoms[i], and "a" at index 0 is the
        // head when the group is treated as a chain.
        for (const char* name : {"a", "b", "c"}) {
            atoms.push_back(add_lut(name));
            ids.push_back(atoms.back()->get_id());
        }
    }

    // Starts afresh on each call, so a loop can use it for one case after another without
    // constraints left from the case before. The list may be shorter than the three atoms but not
    // longer. Messages from the setup are dropped, so that a test sees only what its own steps
    // post.
    void start_in(const std::vector<int>& region_ids)
    {
        start();
        for (std::size_t i = 0; i < region_ids.size(); ++i)
            if (region_ids[i] != k_none)
                put_in_region(atoms[i], region_ids[i]);
        messages.clear();
    }
    // True does not promise a common region: a group that gives up its regions for a location also
    // returns true.
    bool unify(FMAIN_CONSTRAINT_SOURCE kind)
    {
        return design()->set_atoms_to_common_tlr_id(ids, kind, IFITCC_FITCC_FSDA_REGION_INFO("extra"));
    }
    std::vector<int> regions() const { return {region_of(atoms[0]), region_of(atoms[1]), region_of(atoms[2])}; }

    std::vector<CDB_ATOM_NODE*> atoms;
    std::vector<int> ids;
};

TEST_F(Regions, AChainMovesToItsInnermostRegion)
{
    // Region 7 lies inside 3, so the two memberships agree on 7, and "c", which has none, joins
    // them.
    start_in({3, 7, k_none});
    EXPECT_TRUE(design()->must_i_call_set_atoms_to_common_tlr_id(ids, CONSTRAINT_SOURCE_CARRY_CHAIN));
    EXPECT_TRUE(unify(CONSTRAINT_SOURCE_CARRY_CHAIN));
    EXPECT_THAT(regions(), Each(7));
    // numbers() lists only the top messages, while has(), count() and text_of() also find the ones
    // nested below them.
    EXPECT_THAT(messages.numbers(), ElementsAre(171025));
    EXPECT_TRUE(messages.has(171126));
    EXPECT_EQ(messages.text_of(171031),
              "Changed Tessel region assignment of node \"a\" from Tessel region \"three\" to Tessel region \"seven\"");
    EXPECT_EQ(messages.text_of(171032), "Assigned node \"c\" to Tessel region \"seven\"");
    for (const CDB_ATOM_NODE* atom : atoms)
        EXPECT_EQ(constraint_of(atom).get_locked_constraint(), AREA(4, 2, 5, 3));
    // With the whole group in one region there is nothing left to unify, so the same question now
    // gets the opposite answer.
    EXPECT_FALSE(design()->must_i_call_set_atoms_to_common_tlr_id(ids, CONSTRAINT_SOURCE_CARRY_CHAIN));
}

TEST_F(Regions, SiblingsCannotAgreeExceptAtTheHeadOfAChain)
{
    // Regions 6 and 7 are siblings, so neither contains the other. A chain may still give up the
    // region of its head when the rest agree: {6, 7, 7} becomes {7, 7, 7} for a cascade chain but
    // stays as it is for a DSP slice. {3, 6, 7} fails even as a chain, because the atoms after the
    // head disagree among themselves.
    const struct {
        FMAIN_CONSTRAINT_SOURCE kind;
        std::vector<int> before, after;
        unsigned posted;
    } cases[] = {
        {CONSTRAINT_SOURCE_CARRY_CHAIN, {k_none, 6, 7}, {k_none, 6, 7}, 171028},
        {CONSTRAINT_SOURCE_CASCADE_CHAIN, {3, 6, 7}, {3, 6, 7}, 171029},
        {CONSTRAINT_SOURCE_DSP_BLOCK_SLICE, {6, 7, 7}, {6, 7, 7}, 171030},
        {CONSTRAINT_SOURCE_CASCADE_CHAIN, {6, 7, 7}, {7, 7, 7}, 171026},
        {CONSTRAINT_SOURCE_CARRY_CHAIN, {6, k_none, k_none}, {6, 6, 6}, 171025},
    };
    for (const auto& c : cases) {
        start_in(c.before);
        // No case succeeds without changing a region, so a difference between before and after
        // doubles as the expected result.
        EXPECT_EQ(unify(c.kind), c.before != c.after);
        EXPECT_EQ(regions(), c.after);
        EXPECT_THAT(messages.numbers(), ElementsAre(c.posted));
        EXPECT_EQ(messages.has(171034), c.before == c.after);
    }
}

TEST_F(Regions, ALocationCostsTheGroupItsRegions)
{
    // The user's location does so at once; another lock only when the move takes the atom away from it.
    for (const auto source : {CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT, CONSTRAINT_SOURCE_LOCAL_CLOCK}) {
        start_in({7, 7, k_none});
        // X8_Y6 lies outside region 7, which covers X4_Y2 to X5_Y3, so "c" cannot keep its
        // location and join the others.
        lock(atoms[2], {8, 6, 8, 6}, source);
        EXPECT_TRUE(unify(CONSTRAINT_SOURCE_DSP_BLOCK_SLICE));
        EXPECT_THAT(regions(), Each(k_none));
        EXPECT_FALSE(constraint_of(atoms[0]).has_locked_constraint());
        EXPECT_THAT(messages.numbers(), ElementsAre(171022));
        // One for "a" and one for "b"; "c" had no region to lose.
        EXPECT_EQ(messages.count(171033), 2);
        EXPECT_EQ(messages.text_of(171024), "Node \"c\" assigned to location X8_Y6");
    }
}

TEST_F(Regions, LostRegionsAreExplainedAndGatheredDuringPreparation)
{
    const AREA outside(8, 6, 8, 6);
    start_in({7, 7, 7});
    // The three locks differ in their source, and three lost regions yield only two top messages:
    // the source decides how a loss is told.
    lock(atoms[0], outside, CONSTRAINT_SOURCE_JTAG | CONSTRAINT_SOURCE_FAST_IO_REGISTER);
    lock(atoms[1], outside, CONSTRAINT_SOURCE_FAST_IO_REGISTER);
    lock(atoms[2], outside, CONSTRAINT_SOURCE_REGISTER_PACKING);
    EXPECT_THAT(regions(), Each(k_none));
    EXPECT_THAT(messages.numbers(), ElementsAre(171038, 171047));
    EXPECT_EQ(messages.text_of(171049), "Assigned node \"a\" to location X8_Y6");

    start_in({7, 7, 1});
    // From here on the losses caused by fast I/O registers are held back. Only the one for "c" is
    // posted at once.
    design()->enter_fitter_preparation_mode();
    lock(atoms[0], outside, CONSTRAINT_SOURCE_FAST_IO_REGISTER);
    lock(atoms[1], outside, CONSTRAINT_SOURCE_FAST_IO_REGISTER);
    lock(atoms[2], outside);
    EXPECT_THAT(messages.numbers(), ElementsAre(171048));
    // Stopping releases what was gathered: one top message, 171046, with a 171047 for each of the
    // two atoms.
    stop();
    EXPECT_THAT(messages.numbers(), ElementsAre(171048, 171046));
    EXPECT_EQ(messages.count(171047), 2);
}

TEST_F(Regions, MembersAreHeldByTheNearestLockedRegionOrByTheirOffset)
{
    start();
    // Region 4 floats with no locked region around it, so nothing holds its member. Region 6
    // floats too, and its member is held by the whole of region 3 whatever its offset. Region 7
    // starts at X4_Y2, so the offset (1, 0, 2) gives X5_Y2 at sublocation 2. In region 3 the
    // offset (2, 3) from X1_Y1 reaches X3_Y4, and the area covers rows 3 and 4 of that column.
    const struct {
        FMAIN_FLOATING_CONSTRAINT membership;
        AREA area;
    } cases[] = {
        {FMAIN_FLOATING_CONSTRAINT(4), {}},
        {FMAIN_FLOATING_CONSTRAINT(6, 1, 1, 0), {1, 1, 7, 5}},
        {FMAIN_FLOATING_CONSTRAINT(7, 1, 0, 2), {5, 2, 2}},
        {FMAIN_FLOATING_CONSTRAINT(3, 2, 3), {3, 3, 3, 4}},
    };
    for (const auto& c : cases) {
        const FMAIN_LOCATION_CONSTRAINT constraint(c.membership, CONSTRAINT_SOURCE_TESSEL_REGION);
        // Filled with an area that no case expects, so a call that leaves it untouched is noticed.
        AREA area(9, 9, 9, 9);
        design()->get_flr_propagate_util()->get_soft_locked_constraint(ids[0], &constraint, &area);
        EXPECT_EQ(area, c.area);
    }

    start_in({1, 7});
    // The lock that came from the soft region 1 goes, and the one from region 7 stays.
    design()->destroy_all_softlocked_constraints(false);
    EXPECT_FALSE(constraint_of(atoms[0]).has_locked_constraint());
    EXPECT_TRUE(constraint_of(atoms[1]).has_locked_constraint());
}

TEST_F(Regions, AReservedRegionRefusesOutsidersAndNamesItself)
{
    start_in({2});
    const FMAIN_LOCATION_CONSTRAINT inside(AREA(9, 5, 0), CONSTRAINT_SOURCE_CARRY_CHAIN);
    int blocking_id = k_none;
    // The same location is asked for twice: the member of region 2 may have it, the outsider may
    // not.
    EXPECT_TRUE(constraint_of(atoms[0]).check_constraint(inside, inside.get_source(), &blocking_id, atoms[0]));
    EXPECT_FALSE(constraint_of(atoms[1]).check_constraint(inside, inside.get_source(), &blocking_id, atoms[1]));
    EXPECT_EQ(blocking_id, 2);

    // A caller that merged without the atom, as a recompile does, still has the outsider refused when it adds.
    for (const int i : {0, 1}) {
        FMAIN_LOCATION_CONSTRAINT merged;
        // Without an atom the check cannot tell members from outsiders, so it passes for both. The
        // refusal is left to the add that follows.
        ASSERT_TRUE(constraint_of(atoms[i]).check_constraint(inside, inside.get_source(), nullptr, nullptr, &merged));
        design()->add_merged_atom_location_constraint(ids[i], &inside, inside.get_source(), merged);
    }
    EXPECT_EQ(constraint_of(atoms[0]).get_locked_constraint(), AREA(9, 5, 0));
    EXPECT_FALSE(constraint_of(atoms[1]).has_locked_constraint());
    EXPECT_THAT(messages.text_of(171006), HasSubstr("cannot add location assignment"));
}

TEST_F(Regions, TheMostSpecificAssignmentDecidesMembership)
{
    add_member("three", "core");
    add_member("seven", "core|alu|sum");
    add_member("seven", "core|clock");
    add_member("disabled", "a");
    // The metric is the number of name levels in the assignment that won: "core|alu|sum" matches
    // in full and gets 3, while "core|alu|carry" matches only "core" and gets 1. The clock control
    // atom stays out although its name is assigned to region 7, and an assignment to a disabled
    // region counts for nothing; both get -1.
    const struct {
        const CDB_ATOM_NODE* atom;
        int region_id, metric;
    } cases[] = {
        {add_lut("core|alu|sum"), 7, 3},
        {add_register("core|alu|carry"), 3, 1},
        {add_atom("clkctrl", "core|clock"), k_none, -1},
        {atoms[0], k_none, -1},
    };
    // Comes after the table because the table's initialisers still add atoms to the netlist.
    const FMAIN_XACTO_REGION_LIST* list = start()->get_xacto_region_list();
    EXPECT_FALSE(list->error_in_regions());
    EXPECT_FALSE(list->does_xr_exist(5));
    for (const auto& c : cases) {
        FMAIN_LOCATION_CONSTRAINT membership;
        int metric = 0;
        std::string location;
        // True also for an atom without a region; the id and the metric tell the two apart.
        EXPECT_TRUE(list->get_location_constraint(c.atom, &membership, &metric, &location));
        EXPECT_EQ(membership.get_floating_constraint().get_tessel_id(), c.region_id);
        EXPECT_EQ(metric, c.metric);
    }
}

TEST_F(Regions, ARegionOffTheDeviceOrOutsideItsParentIsAnError)
{
    // Each rectangle is partly in bounds: "astray" shares column 7 with its parent but reaches
    // column 8. Both errors come from a single start.
    add_region("far", "X10_Y1_X12_Y2");
    add_region("astray", "X7_Y1_X8_Y2", "three");
    EXPECT_TRUE(start()->get_xacto_region_list()->error_in_regions());
    EXPECT_THAT(messages.text(), HasSubstr("\"far\" does not fit on the device"));
    EXPECT_THAT(messages.text(), HasSubstr("\"astray\" does not fit inside its parent region \"three\""));
}

// Only a project with a region that is absolutely locked, which the device's own region is, gives soft locks.
TEST(RegionSoftLocks, AreLookedForOnlyWhereARegionIsLocked)
{
    TEST_FITTER plain;
    plain.add_lut("a");
    plain.start();
    EXPECT_FALSE(plain.design()->get_flr_propagate_util()->may_give_soft_locks());

    for (const char* rectangle : {"", "X4_Y2_X5_Y3"}) {
        TEST_FITTER fit;
        const CDB_ATOM_NODE* atom = fit.add_lut("a");
        const int region_id = fit.add_region("core", rectangle);
        fit.start();
        // Having added a region is enough for this answer; whether its member really gets a lock
        // is checked separately below.
        EXPECT_TRUE(fit.design()->get_flr_propagate_util()->may_give_soft_locks());
        fit.put_in_region(atom, region_id);
        EXPECT_EQ(fit.constraint_of(atom).get_locked_constraint(), *rectangle ? AREA(4, 2, 5, 3) : AREA());
    }
}

} // namespace
