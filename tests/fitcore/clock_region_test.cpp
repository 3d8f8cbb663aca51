/*
 * Checks the limit on how many different global signals a clock region may carry, and two ordered
 * containers of ids. The fixture builds registers on separate clocks and a device with two
 * regions, and the tests lock atoms into a region and compare the usage that the checker reports.
 * Netlist and device are completed first, then the fitter is started, atoms are locked, and the
 * checker is loaded. Usage counts signals and not atoms, so what matters in each test is which
 * atoms share a clock.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region.h"
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Indexes of the two regions. The left one spans x 0 to 5 and y 0 to 7, as the dump test shows, so
// a cell at x = 2 lies in it and one at x = 9 in the right one.
constexpr int k_left = 0;
constexpr int k_right = 1;
const FMAIN_LOCKED_CONSTRAINT k_left_lab(2, 2, 2, 2);
const FMAIN_LOCKED_CONSTRAINT k_right_lab(9, 2, 9, 2);
constexpr FMAIN_CONSTRAINT_SOURCE k_source = CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT;

// Stands in for the family's own rules: it accepts each input that the checker asks about, so
// usage depends on clocks and locations alone. A test fills reservations before the checker is
// loaded.
struct EVERY_INPUT_COUNTS : FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
    bool counts_for_clock_region(const CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE) const override { return true; }
    std::vector<RESERVATION> get_tentative_reservations() const override { return reservations; }

    std::vector<RESERVATION> reservations;
};

// Registers r0 to r2, each on a global clock of its own, and two regions for two signals each.
class ClockRegions : public testing::Test {
protected:
    // The family is a parameter so that a derived fixture can run the same design on another one.
    explicit ClockRegions(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL) : fit(TEST_FITTER::WITH_FABRIC, family)
    {
        fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_CLOCK_REGION_CHECKER_ENABLED});
        FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(&atom_util);
        // The loop variable is a std::string, not a literal's pointer, so that the + below joins
        // text. Register i hangs on clocks[i], and the tests rely on these matching indexes.
        for (const std::string number : {"0", "1", "2"}) {
            clocks.push_back(design.out(design.lut("clk" + number)));
            registers.push_back(add_register("r" + number, clocks.back()));
        }
    }
    // The utility is the process's; the next test registers its own.
    ~ClockRegions() override { FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(nullptr); }

    // The clock connection is marked as a global clock because the checker deals with globally
    // routed signals. Passing a clock that is already in use gives a second register on the same
    // signal.
    CDB_ATOM_NODE* add_register(const std::string& name, CDB_ATOM_OTERM* clock)
    {
        CDB_ATOM_NODE* atom = design.ff(name);
        design.connect(clock, atom, DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
        return atom;
    }

    // A PLL two cells wide, at x = 5 on the left, whose reference clock has a bit at each offset, fed by the clocks
    // in turn. Answers the PLL and the block, where the test locks it once the fit has started.
    std::pair<CDB_ATOM_NODE*, DEV_GLOBAL_ID> add_wide_pll(const std::vector<std::pair<int, int>>& offsets)
    {
        // The block covers x = 5 and x = 6, which puts it across the border of the regions: an
        // input at offset 0 lies on the left, one at offset 1 on the right. It has to be added
        // before the fitter starts.
        const DEV_GLOBAL_ID wide = fit.device.add_block(
            {.element = DEV_ELEMENT_FRACTIONAL_PLL, .x = 5, .y = 0, .sub_location = 0, .width = 2});
        fit.device.set_primitive(DEV_ELEMENT_FRACTIONAL_PLL, "obrelv_fractional_pll");
        fit.device.place()
            .describe_block_type(DEV_ELEMENT_FRACTIONAL_PLL)
            .add_port({.port_type_index = DB_REF_CLOCK_IN, .offsets = offsets});
        CDB_ATOM_NODE* pll = design.add(CDB_ATOM_OBRELV_FRACTIONAL_PLL_ENUM, "pll");
        // Bit i takes clocks[i], so there can be no more offsets than the three clocks of the
        // fixture.
        for (int bit = 0; bit < std::ssize(offsets); ++bit)
            design.connect(clocks[bit], pll, DB_REF_CLOCK_IN, bit)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
        return {pll, wide};
    }

    void lock_wide_pll(const std::pair<CDB_ATOM_NODE*, DEV_GLOBAL_ID>& pll)
    {
        // The position repeats the x, y and sub-location given to add_block(). The element is
        // looked up from the block's id, so this can run only once that block exists.
        fit.lock(pll.first, FMAIN_LOCKED_CONSTRAINT(fit.device.die().get_element_enum(pll.second), 5, 0, 0));
    }

    // Locks the first count registers, all into the left region, and returns the checker that the
    // environment owns. A count of 0 locks nothing and gives a checker without usage from these
    // registers. Tests that replace entries of registers must do so before the call.
    FITCC_CLOCK_REGION_CHECKER& start_with_registers_on_the_left(int count, FMAIN_CONSTRAINT_SOURCE source = k_source)
    {
        fit.start();
        for (int i = 0; i < count; ++i)
            fit.lock(registers[i], k_left_lab, source);
        // Loaded after the locks, so that the load finds the registers in their region.
        fit.env()->alloc_and_load_clock_region_checker();
        return *fit.env()->get_clock_region_checker();
    }

    // Members are destroyed in reverse order, so the utility outlives the fitter, and design,
    // which builds into the fitter's netlist, goes before it.
    EVERY_INPUT_COUNTS atom_util;
    TEST_FITTER fit;
    TEST_NETLIST design{fit.compile.cap()};
    std::vector<CDB_ATOM_OTERM*> clocks;
    std::vector<CDB_ATOM_NODE*> registers;
    const FMAIN_LOCATION_CONSTRAINT left{k_left_lab, k_source};
    const FMAIN_LOCATION_CONSTRAINT right{k_right_lab, k_source};
};

struct NewerClockRegions : ClockRegions {
    NewerClockRegions() : ClockRegions(DEV_FAMILY_HALVERNV) {}
};

} // namespace

TEST_F(ClockRegions, AnOverfilledRegionIsExplainedUntilTwoOfItsClocksAreAliased)
{
    FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(3);
    // Three registers bring clk0, clk1 and clk2 into a region that holds two. The explanation
    // names each signal, hence three messages 171057.
    EXPECT_FALSE(checker.are_all_regions_within_capacity(true));
    EXPECT_EQ(fit.messages.count(171050), 1);
    EXPECT_THAT(fit.messages.text_of(171051), HasSubstr("requires 3 globally routed signals but can contain only 2"));
    EXPECT_EQ(fit.messages.count(171057), 3);
    EXPECT_THAT(fit.messages.text_of(171059), HasSubstr("Signal \"clk0\" is globally routed to node \"r0\""));

    // From here clk2 counts as clk0, so the three registers need two signals and the region fits
    // again without any atom being moved.
    FITCC_CLOCK_REGION_CHECKER::set_oterm_alias(clocks[2], clocks[0]);
    EXPECT_EQ(checker.get_usage(k_left), 2);
    EXPECT_TRUE(checker.are_all_regions_within_capacity(true));
}

TEST_F(NewerClockRegions, AnOverfilledRegionIsOnlyAWarning)
{
    // The same three clocks as in the overfilled case above, but on this family the check passes
    // and another message takes the place of the error.
    EXPECT_TRUE(start_with_registers_on_the_left(3).are_all_regions_within_capacity(true));
    EXPECT_TRUE(fit.messages.has(171174));
    EXPECT_FALSE(fit.messages.has(171050));
}

TEST_F(ClockRegions, WhatAnIncrementalCompileLockedMayOverfillARegion)
{
    // The region still needs three signals for two places. The source of the locks is what differs
    // from the overfilled case and makes the check pass.
    EXPECT_TRUE(
        start_with_registers_on_the_left(3, CONSTRAINT_SOURCE_PREVIOUS_FIT).are_all_regions_within_capacity(true));
}

TEST_F(ClockRegions, AConstraintThatWouldOverfillIsRefusedAndChangesNothing)
{
    // This register shares clk0 with r0, so placing it on the left adds no signal to the two
    // already there.
    CDB_ATOM_NODE* second_on_clk0 = add_register("again", clocks[0]);
    FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(2);
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON reason{};

    // Asked through the design and not the checker, which shows that the checker's refusal and its
    // reason reach the design's callers. clk2 would be a third signal on the left.
    EXPECT_FALSE(fit.design()->may_add_atom_location_constraint(registers[2]->get_id(), &left, k_source, &reason));
    EXPECT_EQ(reason, FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW);
    EXPECT_TRUE(checker.may_add_atom_location_constraint(second_on_clk0, &left, &k_source, nullptr));
    // r0 is already locked on the left, so a location on the right contradicts it. The reason is a
    // conflict and not an overflow, as the right region is still empty.
    EXPECT_FALSE(checker.add_temporary_atom_location_constraint(registers[0], &right, &k_source, &reason));
    EXPECT_EQ(reason, FITCC_LOCATION_CONSTRAINT_CONFLICT);

    // The right region has room, so clk2 is counted there. The refused move to the left that
    // follows must leave both counts alone: 2 on the left, 1 on the right.
    EXPECT_TRUE(checker.add_temporary_atom_location_constraint(registers[2], &right, &k_source, &reason));
    EXPECT_FALSE(checker.add_temporary_atom_location_constraint(registers[2], &left, &k_source, &reason));
    EXPECT_EQ(checker.get_usage(k_left), 2);
    EXPECT_EQ(checker.get_usage(k_right), 1);
    checker.clear_usage_for_all_iterms_on_atom(registers[2]);
    EXPECT_EQ(checker.get_usage(k_right), 0);
}

TEST_F(ClockRegions, ARefusalIsExplainedOnceToEachCollectorAndNamesAConstant)
{
    CDB_ATOM_NODE* tied = design.ff("tied");
    design.tie(true, tied, DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
    const FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(2);
    // Drops what the start and the load posted, so that the list below holds just the refusals.
    fit.messages.clear();

    // Each collector hears of two refusals, yet the list has one pair of messages for each. The
    // second collector gets its own pair, so what the first one said does not silence it.
    for (int collectors = 0; collectors < 2; ++collectors) {
        FITCC_MSGR msgr(fit.env());
        EXPECT_FALSE(checker.may_add_atom_location_constraint(tied, &left, &k_source, &msgr));
        EXPECT_FALSE(checker.may_add_atom_location_constraint(registers[2], &left, &k_source, &msgr));
        msgr.post();
    }
    EXPECT_THAT(fit.messages.numbers(), ElementsAre(171053, 171054, 171053, 171054));
    EXPECT_THAT(fit.messages.text_of(171055), HasSubstr("signal \"VCC\""));
}

TEST_F(ClockRegions, MergedAtomsCountASharedClockOnce)
{
    const CDB_ATOM_NODE* second_on_clk1 = add_register("again", clocks[1]);
    start_with_registers_on_the_left(1);
    // Three atoms but two clocks, as r1 and the added register share clk1. Since r0 is locked on
    // the left, merging brings the others there, and 2 signals still fit.
    std::vector<int> atoms = {registers[0]->get_id(), registers[1]->get_id(), second_on_clk1->get_id()};
    EXPECT_TRUE(fit.design()->are_atoms_mergeable(3, &atoms, k_source));

    // r2 brings clk2 as a third signal. The count passed below grows to 4 along with the vector.
    atoms.push_back(registers[2]->get_id());
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON reason{};
    EXPECT_FALSE(fit.design()->are_atom_location_constraints_mergeable(4, &atoms, k_source, &reason, nullptr, nullptr));
    EXPECT_EQ(reason, FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW);
}

TEST_F(ClockRegions, AClockBufferSharesItsSourcesNetworkUnlessItIsGated)
{
    CDB_ATOM_NODE* gated = design.clock_buffer("gated", clocks[0]);
    // The clock enable makes the buffer's output a signal of its own, while the plain buffer's
    // output counts as clk0.
    design.connect(clocks[1], gated, DB_CLOCK_ENABLE);
    // The new registers take the places of r1 and r2 in the list, so the helper locks these
    // instead.
    registers[1] = add_register("buffered", design.out(design.clock_buffer("plain", clocks[0])));
    registers[2] = add_register("behind_gate", design.out(gated));

    FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(3);
    // r0 and the buffered register both count as clk0, and the gated output is the second signal.
    // Clearing the gated buffer's outputs leaves clk0 alone.
    EXPECT_EQ(checker.get_usage(k_left), 2);
    checker.clear_usage_for_all_oterms_on_atom(gated);
    EXPECT_EQ(checker.get_usage(k_left), 1);
}

TEST_F(ClockRegions, ReservationsCountWhileTheRegionIsNotOverfilledAndAreDumped)
{
    const SCOPED_SWITCH dumps("fitcc_clock_region_enable_dump");
    // Two tentative signals, clk2 and clk3, at a cell of the left region.
    for (const CDB_ATOM_NODE* atom : {registers[2], add_register("r3", design.out(design.lut("clk3")))})
        atom_util.reservations.push_back({{2, 2}, atom->get_input_term_by_type(DB_CLOCK)});

    // The registers use 2 of 2 places, so the first reservation still counts and makes 3. The
    // region is then overfilled, and the second one is left out.
    EXPECT_EQ(start_with_registers_on_the_left(2).get_usage(k_left), 3);
    // The one line is for region 0: its corners 0,0 and 5,7 and its usage of 3. The unused right
    // region has no line.
    EXPECT_EQ(read_text_file("zic_clk_region_checker_dump.1.out"),
              "Format: <clk_region_id>,<x_min>,<y_min>,<x_max>,<y_max>,<global_usage>\n0,0,0,5,7,3\n");
}

TEST_F(ClockRegions, AnInputOfALargeBlockCountsWhereItsPinIs)
{
    // The block starts at x = 5 on the left, but its input is at offset 1, so at x = 6 on the
    // right.
    const auto pll = add_wide_pll({{1, 0}});
    FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(0);
    // Locked after the checker was loaded, so the counts below also show that a later lock reaches
    // it.
    lock_wide_pll(pll);
    EXPECT_EQ(checker.get_usage(k_left), 0);
    EXPECT_EQ(checker.get_usage(k_right), 1);
}

// The whole design's load takes the atoms in the order of their ids: a clock that comes back after another, or that
// goes on into another region, is recorded in each region where it arrives, and leaves each when its fan-out goes.
TEST_F(ClockRegions, TheWholeDesignsLoadRecordsEveryClockInEveryRegionThatItReaches)
{
    CDB_ATOM_NODE* on_clk0_again = add_register("again", clocks[0]);
    CDB_ATOM_NODE* on_clk0_right = add_register("right", clocks[0]);
    // The helper would lock registers on the left alone, so this test starts, locks and loads by
    // itself, in the same order.
    fit.start();
    for (CDB_ATOM_NODE* atom : {registers[0], registers[1], on_clk0_again})
        fit.lock(atom, k_left_lab);
    fit.lock(on_clk0_right, k_right_lab);
    fit.env()->alloc_and_load_clock_region_checker();
    FITCC_CLOCK_REGION_CHECKER& checker = *fit.env()->get_clock_region_checker();
    // The left holds clk0 twice and clk1 once, which makes 2 signals; the right holds clk0.
    // Clearing the source of clk0 then takes one from each.
    EXPECT_EQ(checker.get_usage(k_left), 2);
    EXPECT_EQ(checker.get_usage(k_right), 1);

    checker.clear_usage_for_all_oterms_on_atom(clocks[0]->get_my_node());
    EXPECT_EQ(checker.get_usage(k_left), 1);
    EXPECT_EQ(checker.get_usage(k_right), 0);
}

// An atom whose inputs lie in two regions is recorded in both, and leaves both when its usage is cleared; recorded
// again, it counts in each as before.
TEST_F(ClockRegions, AnAtomRecordedInTwoRegionsLeavesBoth)
{
    // Bit 0 carries clk0 at x = 6 on the right, bit 1 carries clk1 at x = 5 on the left.
    const auto [pll, block] = add_wide_pll({{1, 0}, {0, 0}});
    FITCC_CLOCK_REGION_CHECKER& checker = start_with_registers_on_the_left(0);
    lock_wide_pll({pll, block});
    // Cleared first, so that the load does not meet the record already made by the lock.
    checker.clear_usage_for_all_iterms_on_atom(pll);
    checker.load_usage_for_all_iterms_on_atom(pll);
    ASSERT_EQ(checker.get_usage(k_left), 1);
    ASSERT_EQ(checker.get_usage(k_right), 1);

    checker.clear_usage_for_all_iterms_on_atom(pll);
    EXPECT_EQ(checker.get_usage(k_left), 0);
    EXPECT_EQ(checker.get_usage(k_right), 0);
    // The atom has no record left at this point. Clearing it once more must not disturb the counts
    // that the next load makes.
    checker.clear_usage_for_all_iterms_on_atom(pll);
    checker.load_usage_for_all_iterms_on_atom(pll);
    EXPECT_EQ(checker.get_usage(k_left), 1);
    EXPECT_EQ(checker.get_usage(k_right), 1);
}

// A net's receivers stay in order and once each, whether they were only appended or edited since.
TEST(Receivers, KeepTheirIdsInOrderOnceEach)
{
    struct CASE {
        std::vector<int> inserted;
        std::vector<int> erased;
        std::vector<int> expected;
    };
    // The inserts cover a repeat of the last id, a repeat of an earlier one and an id that arrives
    // out of order; the erasures include 7, which was not there, and a full clear-out.
    const CASE cases[] = {
        {{}, {}, {}},
        {{1, 4, 9}, {}, {1, 4, 9}},
        {{1, 4, 4, 9, 1}, {}, {1, 4, 9}},
        {{1, 4, 9, 6}, {}, {1, 4, 6, 9}},
        {{1, 4, 9}, {4, 7}, {1, 9}},
        {{1, 4, 9}, {1, 4, 9}, {}},
    };
    for (const CASE& c : cases) {
        FITCC_RECEIVERS receivers;
        for (const int id : c.inserted)
            receivers.insert(id);
        for (const int id : c.erased)
            receivers.erase(id);
        EXPECT_EQ(receivers.size(), c.expected.size()) << ::testing::PrintToString(c.inserted);
        EXPECT_EQ(std::vector<int>(receivers.ids().begin(), receivers.ids().end()), c.expected);
        // Once looked at, they take more ids in order too.
        receivers.insert(100);
        // Smaller than the 100 just inserted, so it must be sorted in before it. Both ids lie
        // above those of the cases, so the size grows by exactly 2.
        receivers.insert(50);
        EXPECT_EQ(receivers.size(), c.expected.size() + 2);
        EXPECT_EQ(*receivers.ids().rbegin(), 100);
    }
}

// The ids of an atom stay in order and once each, whether they lie in place or, past two, on the heap, and erasing
// them takes them back into place.
TEST(AtomIds, KeepTheirIdsInOrderOnceEach)
{
    struct CASE {
        std::vector<int> inserted;
        std::vector<int> erased;
        std::vector<int> expected;
    };
    // Up to two ids stay in place, so the last three cases go past that limit. In {4, 8, 1, 6}
    // less {8, 1, 4} one id is left, which takes the set back below it.
    const CASE cases[] = {
        {{}, {}, {}},
        {{5}, {}, {5}},
        {{5, 3, 5}, {}, {3, 5}},
        {{5, 3}, {3, 9}, {5}},
        {{4, 8, 1, 6, 1}, {}, {1, 4, 6, 8}},
        {{4, 8, 1, 6}, {8, 1, 4}, {6}},
        {{4, 8, 1}, {1, 4, 8}, {}},
    };
    for (const CASE& c : cases) {
        FITCC_ATOM_IDS ids;
        for (const int id : c.inserted)
            ids.insert(id);
        for (const int id : c.erased)
            ids.erase(id);
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), c.expected) << ::testing::PrintToString(c.inserted);
        EXPECT_EQ(ids.empty(), c.expected.empty());
        // insert() tells whether the id was new, so the same id gives true once and then false.
        EXPECT_TRUE(ids.insert(100));
        EXPECT_FALSE(ids.insert(100));
        EXPECT_EQ(*(ids.end() - 1), 100);
    }
}
