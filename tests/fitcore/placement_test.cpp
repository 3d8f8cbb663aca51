/*
 * Checks how location constraints and atom sites are kept, changed, undone and written back during
 * placement. The director tests register three recording managers and compare their call logs,
 * which shows both the result and the order of removals and placements. The working placement
 * tests move atoms between sites and ask from both sides, which atom a site holds and which site
 * an atom has. Constraints live in the director or working placement until they are applied to the
 * design, so several tests read both places. The last tests cover memory locks, register packing
 * hints, post-fit directives and control inputs.
 */
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/netlist_edits/fitcc_post_fit_directives.h"
#include "fitter/fitcc/placement/fitcc_expand_ec_loc_constraints_op.h"
#include "fitter/fitcc/placement/fitcc_flow_orders.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/placement/fitcc_register_packing_hints.h"
#include "fitter/fitcc/placement/fitcc_working_placement.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "support/fitter/test_fitter.h"

#include <array>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;

constexpr FMAIN_CONSTRAINT_SOURCE k_source = CONSTRAINT_SOURCE_CARRY_CHAIN;
// Four numbers give two corners, x and y of each. The narrow area lies inside the wide one, so
// adding it after the wide one is a valid tightening. The last area starts at x = 8, beyond the
// wide one's x = 5, so the two contradict each other.
const FMAIN_LOCATION_CONSTRAINT k_wide(AREA(1, 1, 5, 5), k_source);
const FMAIN_LOCATION_CONSTRAINT k_narrow(AREA(2, 2, 2, 2), k_source);
const FMAIN_LOCATION_CONSTRAINT k_elsewhere(AREA(8, 1, 9, 2), k_source);

// Keeps the area of each atom that it has placed, and refuses one area if it is given a reason.
struct TEST_MANAGER : FITCC_PLACEMENT_MANAGER {
    // Refuses the narrow area alone, even when a refusal is set. The wide area is still accepted
    // then, which lets the director put the old constraint back after a failure. The reason may be
    // null and is written just on a refusal.
    bool may_add_location_constraint(int, const FMAIN_LOCATION_CONSTRAINT* constraint, FITCC_FAIL_REASON_ENUM* reason,
                                     FITCC_MSGR*) override
    {
        const bool refuses = refusal != FITCC_FAIL_NONE && constraint->get_locked_constraint() == AREA(2, 2, 2, 2);
        if (refuses && reason)
            *reason = refusal;
        return !refuses;
    }
    bool place_atom(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint, FITCC_FAIL_REASON_ENUM* reason,
                    FITCC_MSGR* msgr) override
    {
        // Logged before the check, so a refused attempt shows up in the log as well.
        calls.push_back(fmt::format("+{}", atom_id));
        if (!may_add_location_constraint(atom_id, constraint, reason, msgr))
            return false;
        // Overwrites the atom's former area. An atom placed without a constraint still gets an
        // entry, so areas.at() finds it and has_constraint() tells the difference.
        areas[atom_id] = constraint->get_locked_constraint();
        return true;
    }
    void remove_atom_placement(int atom_id, int) override
    {
        calls.push_back(fmt::format("-{}", atom_id));
        areas.erase(atom_id);
    }
    bool is_netlist_legal(FITCC_FAIL_REASON_ENUM*, FITCC_MSGR*) override { return true; }
    void indicate_atom_was_deleted_from_netlist(int atom_id) override { areas.erase(atom_id); }
    bool indicate_atom_was_added_to_netlist(int, FITCC_FAIL_REASON_ENUM*, FITCC_MSGR*) override { return true; }

    // FITCC_FAIL_NONE means that this manager accepts every area.
    FITCC_FAIL_REASON_ENUM refusal = FITCC_FAIL_NONE;
    std::map<int, AREA> areas;
    std::vector<std::string> calls;
};

struct Placement : testing::Test {
    Placement()
    {
        // The three tables exist by now, as members are initialised before this body, so the
        // fitter starts with them in the netlist.
        fit.start();
        FITCC_PLACEMENT_DIRECTOR::create_director(fit.env());
        director = FITCC_PLACEMENT_DIRECTOR::get_director();
        for (TEST_MANAGER& manager : managers)
            director->add_placement_manager(&manager);
    }
    // The director holds pointers to the managers, which are members of this fixture, so it has to
    // go before they do.
    ~Placement() override { FITCC_PLACEMENT_DIRECTOR::destroy_director(); }

    TEST_FITTER fit;
    // The tests rely on the ids rising in the order a, b, c: an expected call order depends on it,
    // and c + 1 serves as an id beyond the last atom.
    const int a = fit.add_lut("a")->get_id();
    const int b = fit.add_lut("b")->get_id();
    const int c = fit.add_lut("c")->get_id();
    TEST_MANAGER managers[3];
    FITCC_PLACEMENT_DIRECTOR* director;
};

TEST_F(Placement, ARefusalByOneManagerRestoresAllOfThem)
{
    managers[1].refusal = FITCC_FAIL_BANK_FULL;
    FITCC_FAIL_REASON_ENUM reason = FITCC_FAIL_NONE;
    ASSERT_TRUE(director->add_location_constraint(a, &k_wide, k_source, &reason, nullptr));
    // Drops the call for the wide area, so that the log below holds just what the refused change
    // caused.
    managers[2].calls.clear();

    EXPECT_FALSE(director->may_add_location_constraint(a, &k_narrow, k_source, nullptr, nullptr));
    EXPECT_FALSE(director->add_location_constraint(a, &k_narrow, k_source, &reason, nullptr));
    EXPECT_STREQ(fitcc_get_fail_reason_string(reason), "I/O bank is full");
    for (const TEST_MANAGER& manager : managers)
        EXPECT_EQ(manager.areas.at(a), AREA(1, 1, 5, 5));
    // Manager 2 saw one removal and one placement, and its area is the wide one. So the narrow
    // area never reached it after manager 1 refused, and the single placement was the restoring
    // one.
    EXPECT_THAT(managers[2].calls, ElementsAre(fmt::format("-{}", a), fmt::format("+{}", a)));
    EXPECT_EQ(*director->get_location_constraint(a), k_wide);
}

TEST_F(Placement, AContradictionIsExplainedWithoutAskingTheManagers)
{
    ASSERT_TRUE(director->add_location_constraint(a, &k_wide, k_source, nullptr, nullptr));
    FITCC_FAIL_REASON_ENUM reason = FITCC_FAIL_UNKNOWN;
    FITCC_MSGR msgr(fit.env());
    EXPECT_FALSE(director->add_location_constraint(a, &k_elsewhere, k_source, &reason, &msgr));
    msgr.post();
    EXPECT_TRUE(fit.messages.has(171082));
    EXPECT_EQ(reason, FITCC_FAIL_UNKNOWN);
    // The one call is the placement of the wide area. The contradicting area was turned down
    // before this manager was touched, and the explanation reaches the user as a message once the
    // messenger posts it.
    EXPECT_EQ(managers[0].calls.size(), 1u);
}

TEST_F(Placement, RestoringASnapshotMovesExactlyTheChangedAtomsAndOnlyApplyingReachesTheDesign)
{
    // b gets its constraint before the snapshot, c and a after it. Restoring therefore has to undo
    // c and a and leave b alone.
    director->add_location_constraint(b, &k_wide, k_source, nullptr, nullptr);
    const int snapshot = director->save_snapshot_onto_stack();
    director->add_location_constraint(c, &k_wide, k_source, nullptr, nullptr);
    director->add_location_constraint(a, &k_narrow, k_source, nullptr, nullptr);
    managers[0].calls.clear();

    director->restore_snapshot_from_stack(snapshot);
    director->restore_atom_constraint_from_snapshot(snapshot, b);
    // Removals come first for all changed atoms and placements follow, each in order of id,
    // although c was constrained before a. b appears in neither group: its constraint already
    // equals the snapshot's, also when it is restored by itself.
    EXPECT_EQ(fmt::format("{}", fmt::join(managers[0].calls, " ")), fmt::format("-{0} -{1} +{0} +{1}", a, c));
    EXPECT_FALSE(managers[0].areas.at(a).has_constraint());

    // The constraint of b is known to the director alone until it is applied, and a, whose
    // constraint was undone, stays free in the design afterwards.
    EXPECT_FALSE(fit.design()->get_atom_location_constraint(b).has_constraint());
    director->apply_current_constraints_to_atoms_permanently();
    EXPECT_EQ(fit.design()->get_atom_location_constraint(b).get_locked_constraint(), AREA(1, 1, 5, 5));
    EXPECT_FALSE(fit.design()->get_atom_location_constraint(a).has_constraint());
}

TEST_F(Placement, TheStackForgetsWhatLiesAboveAndTheBucketForgetsNothing)
{
    FITCC_REGION_WORKING_PLACEMENT placement(fit.env());
    const int bottom = placement.save_snapshot_onto_stack();
    // Added between the two stack snapshots, so the bottom one knows a as free, while the top one
    // and the one in the bucket hold the wide area.
    placement.add_location_constraint(a, &k_wide, k_source, nullptr);
    const int top = placement.save_snapshot_onto_stack();
    const int kept = placement.save_snapshot_in_bucket();
    placement.dump("two deep");
    // Three snapshots were saved but the dump counts two: the one in the bucket is not on the
    // stack.
    EXPECT_THAT(
        read_text_file("top.working_placement"),
        testing::AllOf(HasSubstr("# Dump number 0\n#  - Dump name: two deep\n"),
                       HasSubstr(fmt::format("Snapshots: 2\n//\n  Snapshot {}:\n  {{\n    Atom {} (a):", top, a))));

    std::vector<int> changed;
    // Going back to the bottom snapshot discards those above it, which is why popping the top one
    // then fails. The list receives the atoms whose constraint changed, here just a.
    placement.restore_snapshot_from_stack(bottom, &changed);
    EXPECT_THAT(changed, ElementsAre(a));
    EXPECT_INTERNAL_ERROR(placement.pop_snapshot_from_stack(top), "FITCC", "Can't find snapshot in stack");

    // The bucket's snapshot survived the restore from the stack and brings the wide area back. The
    // call also empties the stack, so even the bottom snapshot is gone afterwards.
    placement.remove_snapshot_stack_and_restore_snapshot_from_bucket(kept, nullptr);
    EXPECT_EQ(*placement.get_location_constraint(a), k_wide);
    EXPECT_INTERNAL_ERROR(placement.restore_atom_constraint_from_snapshot(bottom, a), "FITCC",
                          "snapshot stack is empty");
    EXPECT_INTERNAL_ERROR(placement.get_location_constraint(c + 1), "FITCC", "Specified ID is beyond max design id.");
}

// A recompile numbers its atoms above the ids of the fits before it. The snapshots keep the states of those atoms, and
// an id below them, which no atom has, holds no constraint.
TEST(PlacementSnapshots, AtomsNumberedAboveAnEarlierFitKeepTheirConstraintsAndTheIdsBelowHoldNone)
{
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> earlier;
    for (const char* name : {"earlier0", "earlier1", "earlier2"})
        earlier.push_back(fit.add_lut(name));
    const int a = fit.add_lut("a")->get_id();
    const int b = fit.add_lut("b")->get_id();
    // The earlier tables leave after a and b have received their ids, so a and b lie above ids
    // that belong to no atom.
    for (CDB_ATOM_NODE* atom : earlier)
        fit.compile.netlist()->take_node(atom);
    fit.start();
    FITCC_REGION_WORKING_PLACEMENT placement(fit.env());
    ASSERT_TRUE(placement.add_location_constraint(b, &k_wide, k_source, nullptr));
    // Saved when b is constrained and a is not. Restoring it must keep b's area and drop the one
    // that a gets next, which fails if the states are indexed by atom count instead of by id.
    const int kept = placement.save_snapshot_in_bucket();
    ASSERT_TRUE(placement.add_location_constraint(a, &k_narrow, k_source, nullptr));
    // An id below the first atom is answered with an empty constraint, while one above the last
    // atom, b + 1, is an internal error.
    EXPECT_FALSE(placement.get_location_constraint(0)->has_constraint());

    placement.remove_snapshot_stack_and_restore_snapshot_from_bucket(kept, nullptr);
    EXPECT_EQ(*placement.get_location_constraint(b), k_wide);
    EXPECT_FALSE(placement.get_location_constraint(a)->has_constraint());
    EXPECT_INTERNAL_ERROR(placement.get_location_constraint(b + 1), "FITCC", "Specified ID is beyond max design id.");
}

TEST_F(Placement, AManagerRegisteredTwiceLeavesAtOnceAndANewDirectorStartsFromTheAtoms)
{
    // The fixture has registered this manager already, so it is now known twice. One removal must
    // be enough to stop all calls to it.
    director->add_placement_manager(&managers[0]);
    director->remove_placement_manager(&managers[0]);
    ASSERT_TRUE(director->add_location_constraint(a, &k_wide, k_source, nullptr, nullptr));
    EXPECT_TRUE(managers[0].calls.empty());
    EXPECT_THAT(managers[1].calls, ElementsAre(fmt::format("+{}", a)));

    // There can be one director at a time: creating another while one lives is an internal error,
    // so it has to be destroyed first.
    EXPECT_INTERNAL_ERROR(FITCC_PLACEMENT_DIRECTOR::create_director(fit.env()), "FITCC",
                          "FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director == 0");
    // Without this step the constraint would be lost with the old director, since the new one
    // takes its start from the constraints on the atoms.
    director->apply_current_constraints_to_atoms_permanently();
    FITCC_PLACEMENT_DIRECTOR::destroy_director();
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::get_director(), nullptr);
    FITCC_PLACEMENT_DIRECTOR::create_director(fit.env());
    EXPECT_EQ(*FITCC_PLACEMENT_DIRECTOR::get_director()->get_location_constraint(a), k_wide);
}

TEST_F(Placement, AnAtomThatLeavesASiteDoesNotTakeItsSuccessorAlong)
{
    // Three numbers give one exact site: x, y and sub-location. The working placement picks up
    // this lock when it is constructed.
    fit.lock(fit.design()->get_cdb_atom_node(a), AREA(2, 2, 0));
    FITCC_WORKING_PLACEMENT placement(fit.env(), k_source);
    EXPECT_TRUE(placement.is_location_constrained(2, 2, 0));

    // b takes the site that a is locked to, a leaves, c takes the site, and then b moves to (4, 1,
    // 2). Neither a nor b may clear the site on leaving, because it has a new holder by then.
    // Otherwise asking for (2, 2, 0) would give NO_ATOM instead of c.
    placement.place_atom_at_loc(2, 2, 0, b);
    placement.remove_atom_from_loc(a);
    placement.place_atom_at_loc(2, 2, 0, c);
    placement.place_atom_at_loc(4, 1, 2, b);
    EXPECT_EQ(placement.get_atom_at_loc(2, 2, 0), c);
    EXPECT_EQ(placement.get_atom_at_loc(4, 1, 2), b);
    placement.remove_atom_from_loc(4, 1, 2);
    // The first entry is the site just emptied. The others use a high sub-location, a high y and
    // negative numbers: such a query answers NO_ATOM and is no error.
    for (const auto& [x, y, sub_location] : {std::tuple{4, 1, 2}, {4, 1, 9}, {-1, 2, 0}, {2, 99, 0}, {2, 2, -1}})
        EXPECT_EQ(placement.get_atom_at_loc(x, y, sub_location), FITCC_WORKING_PLACEMENT::NO_ATOM) << x << y;
    // b has to be placed again, since constraints are applied to placed atoms and the removal
    // above left it without a site.
    placement.place_atom_at_loc(4, 1, 2, b);
    EXPECT_INTERNAL_ERROR(placement.place_atom_at_loc(2, 2, 2, c + 1), "FITCC", "get_max_atom_id()");

    placement.apply_constraints_to_placed_atoms(k_source);
    EXPECT_EQ(fit.design()->get_atom_location_constraint(b).get_locked_constraint(), AREA(4, 1, 2));
}

// The table of sites grows as an atom passes over every site of its type; each site answers for its own atom only.
TEST_F(Placement, EverySiteKeepsItsOwnAtomWhileTheTableGrows)
{
    const FITCC_DEVICE* device = fit.fitcc_device();
    const CDB_WYSIWYG_TYPE type = fit.design()->get_cdb_atom_node(a)->get_wysiwyg_type();
    std::vector<std::array<int, 3>> sites;
    // Collects the sites in a fixed order of x, y and sub-location, keeping those that can take a
    // table. The test later relies on this order to know where each atom ends.
    for (int x = 0; x < device->get_nx(); ++x)
        for (int y = 0; y < device->get_ny(); ++y)
            for (int z = 0; z < device->get_num_sub_locations(x, y); ++z)
                if (device->can_atom_type_be_placed_at_location(type, x, y, z))
                    sites.push_back({x, y, z});
    // A small device would not make the table grow, so the test insists on more than a hundred
    // sites.
    ASSERT_GT(sites.size(), 100u);

    FITCC_WORKING_PLACEMENT placement(fit.env(), k_source);
    placement.place_atom_at_loc(sites[0][0], sites[0][1], sites[0][2], b);
    placement.place_atom_at_loc(sites[1][0], sites[1][1], sites[1][2], c);
    // Each placement moves a on and must free its previous site. With 101 sites, b stays at index
    // 0, c at 1, a ends at 100, and those from 2 to 99 are empty again.
    for (std::size_t site = 2; site < sites.size(); ++site)
        placement.place_atom_at_loc(sites[site][0], sites[site][1], sites[site][2], a);

    for (std::size_t site = 0; site < sites.size(); ++site) {
        const int expected = site == 0                  ? b
                             : site == 1                ? c
                             : site + 1 == sites.size() ? a
                                                        : FITCC_WORKING_PLACEMENT::NO_ATOM;
        EXPECT_EQ(placement.get_atom_at_loc(sites[site][0], sites[site][1], sites[site][2]), expected) << site;
    }
    std::array<int, 3> at{};
    placement.get_loc_of_atom(a, &at[0], &at[1], &at[2]);
    EXPECT_EQ(at, sites.back());
}

// The fitter's placement is read back from the site of each atom; an atom whose site cannot take its type is refused.
TEST_F(Placement, TheFittersPlacementIsReadBackFromEachAtomsSite)
{
    // Two atoms share the block at (2, 2) on different sub-locations, so the read-back has to tell
    // sites apart and not just blocks.
    const std::array<std::pair<int, std::array<int, 3>>, 3> placed = {{{a, {2, 2, 0}}, {b, {2, 2, 2}}, {c, {4, 1, 2}}}};
    for (const auto& [atom, site] : placed)
        fit.fitcc_device()->place_atom_at_sub_location(site[0], site[1], site[2], atom);
    FITCC_WORKING_PLACEMENT placement(fit.env(), k_source);
    placement.load_post_fitter_placement();
    for (const auto& [atom, site] : placed) {
        std::array<int, 3> at{};
        placement.get_loc_of_atom(atom, &at[0], &at[1], &at[2]);
        EXPECT_EQ(at, site) << atom;
        EXPECT_EQ(placement.get_atom_at_loc(site[0], site[1], site[2]), atom);
    }

    const unsigned memory_site = fit.fitcc_device()->get_gid_for_atom(nullptr, 3, 3, 0);
    // Moves c to a site of the memory block, which cannot hold a table. Loading has to stop there
    // and not accept the atom.
    fit.design()->get_cdb_atom_node(c)->set_location(DEV_ELEMENT_INVALID, memory_site);
    FITCC_WORKING_PLACEMENT refusing(fit.env(), k_source);
    EXPECT_INTERNAL_ERROR(refusing.load_post_fitter_placement(), "FITCC", "incompatible location");
}

// The fitted placement found at once is the one that a placement made from the locks finds when it is loaded. Here a
// lock that an atom of a composite block shares with a later atom of a site of its own, which takes the site from it
// and leaves it free, so that the block's first atom takes it, and the locked one the next free site.
TEST(WorkingPlacement, TheFittedPlacementFoundAtOnceIsTheOneLoadedOverTheLocks)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* first = fit.add_lut("first");
    const CDB_ATOM_NODE* locked = fit.add_lut("locked");
    const CDB_ATOM_NODE* leaving = fit.add_lut("leaving");
    const CDB_ATOM_NODE* reg = fit.add_register("reg");
    fit.start();
    fit.device.element(DEV_ELEMENT_LAB).set_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
    // The sub-location -1 asks for the block as a whole. Atoms given this location have no site of
    // their own, so the loading has to choose one for them.
    const DEV_GLOBAL_ID lab = fit.fitcc_device()->get_place_info()->get_global_id(DEV_ELEMENT_LAB, 2, 2, -1);
    for (const CDB_ATOM_NODE* atom : {first, locked})
        fit.design()->get_cdb_atom_node(atom->get_id())->set_location(DEV_ELEMENT_LAB, lab);
    // These two have exact sites. The register occupies sub-location 1 of the same block, which is
    // why it is skipped when free sites are handed out.
    fit.fitcc_device()->place_atom_at_sub_location(4, 1, 2, leaving->get_id());
    fit.fitcc_device()->place_atom_at_sub_location(2, 2, 1, reg->get_id());
    // Both atoms are locked to one site, and the later one takes it from the earlier one before
    // anything is loaded.
    for (const CDB_ATOM_NODE* atom : {locked, leaving})
        fit.lock(atom, AREA(2, 2, 0), k_source);

    FITCC_WORKING_PLACEMENT loaded(fit.env(), k_source);
    // Loading moves the leaving atom to (4, 1, 2), which frees sub-location 0 of the block. The
    // first atom takes 0, sub-location 1 belongs to the register, and the locked atom gets 2.
    loaded.load_post_fitter_placement();
    const FITCC_WORKING_PLACEMENT at_once = FITCC_WORKING_PLACEMENT::of_post_fitter_placement(fit.env(), k_source);
    EXPECT_EQ(loaded.get_atom_at_loc(2, 2, 0), first->get_id());
    EXPECT_EQ(loaded.get_atom_at_loc(2, 2, 2), locked->get_id());
    for (const CDB_ATOM_NODE* atom : {first, locked, leaving, reg}) {
        std::array<int, 3> expected{};
        std::array<int, 3> found{};
        loaded.get_loc_of_atom(atom->get_id(), &expected[0], &expected[1], &expected[2]);
        at_once.get_loc_of_atom(atom->get_id(), &found[0], &found[1], &found[2]);
        EXPECT_EQ(found, expected) << atom->get_id();
        EXPECT_EQ(at_once.get_atom_at_loc(found[0], found[1], found[2]), atom->get_id());
        // The locks influence which sites are found, yet the placement built at once carries none
        // of them as constraints.
        EXPECT_FALSE(at_once.is_atom_constrained(atom->get_id()));
    }
}

TEST(MemoryExpansion, LocksEachPlacedMemoryToItsBlock)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* ram = fit.add_atom("ram", "table");
    CDB_ATOM_NODE* lut = fit.add_lut("sum");
    FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP expansion(fit.start());
    // The memory has no site yet, and its lock is derived from the placed location, so running
    // this before placement is an internal error.
    EXPECT_INTERNAL_ERROR(expansion.work(), "FITCC", "The post-placement location must be specified exactly");

    fit.fitcc_device()->place_atom_at_sub_location(3, 3, 0, ram->get_id());
    EXPECT_TRUE(expansion.work());
    // The memory sits at (3, 3), but its block is two rows high, so the lock covers y = 3 to 4.
    // The table has no site either and causes no error, as the expansion passes over it.
    EXPECT_EQ(fit.constraint_of(ram).get_locked_constraint(), AREA(3, 3, 3, 4));
    EXPECT_FALSE(fit.constraint_of(lut).has_constraint());
}

TEST(PackingHints, AreDirectedAndLimited)
{
    TEST_FITTER fit;
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR hints;
    // A hint runs from its first atom to its second. Atom 1 has partners 7 and 8, while asking for
    // the pair (7, 1) is an error. The last argument tells whether the hint is hard.
    hints.add_hint(1, 7, true);
    hints.add_hint(1, 8, false);
    int count = 0;
    int partners[3] = {};
    hints.get_register_packing_partners_for_atom(1, &count, partners);
    EXPECT_THAT(std::span(partners, count), ElementsAre(7, 8));
    EXPECT_FALSE(hints.hint_for_atom_pair_is_hard(1, 8));
    EXPECT_INTERNAL_ERROR(hints.hint_for_atom_pair_is_hard(7, 1), "FITCC", "No valid register Packing hint");

    // Two partners were within the limit. After the pair with 9 is added twice, asking for the
    // partners of atom 1 fails.
    hints.add_hint(1, 9, true);
    hints.add_hint(1, 9, true);
    EXPECT_INTERNAL_ERROR(hints.get_register_packing_partners_for_atom(1, &count, partners), "FITCC",
                          "num_rp_partners <=");
}

TEST(PackingHints, TheSneakPathLeadsToTheRegisterOfThePairedPin)
{
    TEST_FITTER fit;
    const std::vector<TEST_IO>& ios = fit.device.ios();
    // Makes the second pin the partner of the first, which holds the buffer.
    fit.device.pad(ios[0]).set_int_data(DEV_PAD_INT_PARTNER_PAD_ID, ios[1].pad_id);
    CDB_ATOM_NODE* reg = fit.add_register("state");
    CDB_ATOM_NODE* buffer = fit.add_atom("io_ibuf", "buffer");
    fit.compile.assign(ACF_RAM_REGISTER_PACKING_EFFORT, "LOW", "state");
    const auto lock_to = [&](const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID gid) {
        const DDKN_PLACE_BLOCK* block = fit.device.place().get_place_block(gid);
        fit.lock(atom, AREA(block->get_x(), block->get_y(), block->get_sub_location()));
    };
    // The buffer stays at pin 0 while the register tries three pins. Pin 0 is the buffer's own and
    // pin 2 is unrelated, so just pin 1, the partner, counts as the sneak path.
    for (const int io : {0, 1, 2}) {
        fit.start();
        FITCC_REGISTER_PACKING_HINTS_FOR_VPR hints;
        hints.add_hint(reg->get_id(), buffer->get_id(), true);
        lock_to(buffer, ios[0].input_buffer);
        lock_to(reg, ios[io].input_register);
        EXPECT_EQ(hints.packing_uses_differential_sneak_path(reg->get_id(), buffer->get_id()), io == 1);
    }
}

TEST(PostFitDirectives, AreKeptByKindUntilCleared)
{
    using CACHE = FITCC_POST_FIT_DIRECTIVES_CACHE;
    TEST_FITTER fit;
    CDB_ATOM_OTERM* output = fit.add_lut("sum")->get_preferred_oterm();
    CDB_RE_NETLIST* routing = fit.compile.chip()->get_re_netlist();
    CDB_RE_NODE* first = routing->add_element(CDB_RE_DKN_LAB_LINE_ENUM, 1, nullptr);
    CDB_RE_NODE* second = routing->add_element(CDB_RE_DKN_LAB_LINE_ENUM, 2, first->get_single_oterm());

    CACHE* cache = fit.start()->get_post_fit_directives_cache();
    // One of the routing nodes passed is null, and the stored list leaves it out, keeping second
    // and first in the order given.
    cache->insert_directive(std::make_unique<FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE>(output, DB_DATA_A, nullptr,
                                                                                       second, nullptr, first, 0));
    // The cache owns the directive, so this reference is used before its kind is cleared. Casting
    // to another kind gives null.
    FITCC_POST_FIT_DIRECTIVE& stored = *cache->get_directive_list(CACHE::LCELL_INSERTION).at(0);
    EXPECT_THAT(stored.cast_to_lcell_insertion_directive()->m_re_nodes, ElementsAre(second, first));
    EXPECT_EQ(stored.cast_to_logic_duplication_directive(), nullptr);
    // Clearing a different kind must leave the stored directive in place, so the cache still
    // reports unprocessed work.
    cache->clear_directives(CACHE::WIRE_LUT);
    EXPECT_TRUE(cache->has_unprocessed_directives());
    cache->clear_directives(CACHE::LCELL_INSERTION);
    EXPECT_FALSE(cache->has_unprocessed_directives());

    // The buffer is made for the node first. The node second is driven by it and is accepted as a
    // fanout, but first itself is refused.
    FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE buffer(3, 4, output, first);
    buffer.add_buffered_fanout(second);
    EXPECT_INTERNAL_ERROR(buffer.add_buffered_fanout(first), "FITCC", "== m_first_re");
}

TEST(FlowOrders, TheControlInputsAreClocksClearsAndEnables)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* reg = fit.add_register("state");
    // Tells inputs apart by their port on the same register: the clock enable counts as control,
    // the data input does not.
    EXPECT_TRUE(fitcc_is_control_input(reg->create_input_term(DB_CLOCK_ENABLE)));
    EXPECT_FALSE(fitcc_is_control_input(reg->create_input_term(DB_DATA_IN)));
}

} // namespace
