/*
 * Checks how a refit turns the placements, regions and power tiles of an earlier fit into
 * constraints, and how it settles and reports clashes among them or with user assignments. The
 * usual path places atoms, calls start_at() of THREE_PARTITIONS and then prepare(), which makes
 * the partition records before it processes the post-fit locations. Results are read from the
 * fitter's constraints, the messages and the report tables. The tile tests call constrain_tiles()
 * instead, and the table tests drive FITCC_ZIC_CONSTRAINTS and FITCC_ZIC_CONFLICT directly.
 */
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "db/ztk/ztk_fsda.h"
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_zic_conflict.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/report/rdb_texts.h"
#include "support/report/report_support.h"

using testing::ElementsAre;

namespace {

// The source is what tells a constraint made from the earlier fit apart from one that a user
// assignment gave the same atom.
constexpr FMAIN_CONSTRAINT_SOURCE k_previous_fit = CONSTRAINT_SOURCE_PREVIOUS_FIT;
constexpr const char* k_placement_conflicts = "Incremental Compilation Placement Conflicts";

// Partitions "core" and "side" beside the top partition, all three preserving placement of an earlier fit.
struct THREE_PARTITIONS : ZIC_FIXTURE {
    // The base class appends this text to the section of "core", so the new section header ends
    // that section and opens one for "side".
    THREE_PARTITIONS() : ZIC_FIXTURE("[partition side]\nPARTITION_INSTANCE side\n")
    {
        top_level = BPM_PRESERVE_PLACEMENT;
    }

    // start() knows "core" and the top partition only, so "side" is filled in afterwards. That is
    // early enough because the records are made later, in prepare(). The device is copied from
    // "core": a different one would make the earlier placement of "side" invalid.
    void start_at(BPM_PRESERVATION_LEVEL core_level, BPM_PRESERVATION_LEVEL side_level = BPM_PRESERVE_PLACEMENT)
    {
        start(BPM_PARTITION_SOURCE_POST_FIT, core_level);
        partitions->edit_partition(side()).source = BPM_PARTITION_SOURCE_POST_FIT;
        partitions->edit_partition(side()).level = side_level;
        partitions->edit_partition(side()).post_fit_device = partitions->get_partition(core()).post_fit_device;
    }
    int side() const { return partitions->get_partition_id("side"); }

    // Records, filters and constraints, as a refit prepares them.
    bool prepare()
    {
        // Kept in a member because record() reads from it after prepare() has returned; record()
        // must not be called before, while the pointer is still null.
        m_utility = std::make_unique<FITCC_ZIC_UTILITY>(fit.env());
        m_utility->process_partitions();
        // The locations depend on the records of the call above, which say what each partition
        // keeps. False means that the earlier placement could not be honoured and the fit must not
        // go on.
        return m_utility->process_postfit_locations(k_previous_fit);
    }
    const FITCC_ZIC_PARTITION_INFO& record(int partition) const { return m_utility->get_partition_info()[partition]; }
    bool keeps_previous_fit(const CDB_ATOM_NODE* atom) const
    {
        // Testing the source and not just the presence of a constraint matters where a user
        // location is locked on the atom: it has a constraint then, but not the earlier fit's.
        return fit.constraint_of(atom).get_source().is_source(k_previous_fit);
    }
    // What loading the location assignment to LAB_X<x>_Y<y> would give the atom.
    void lock_as_assigned(const CDB_ATOM_NODE* atom, int x, int y) const
    {
        fit.lock(atom, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, x, y, FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION));
    }
    // A register "core|q" at (2, 2) in the earlier fit, whose user location LAB_X4_Y4 is assigned to the target.
    CDB_ATOM_NODE* start_with_assigned_register(const std::string& target)
    {
        // The atom and the assignment have to exist before the fit starts, while the lock is put
        // on the started fit. The lock is the same whatever the target, so different results for
        // "core|q" and "core" come from what the assignment names: the node itself or the
        // partition above it.
        CDB_ATOM_NODE* reg = place(fit.add_register("core|q"), 2, 2);
        fit.compile.assign(ACF_LOCATION, "LAB_X4_Y4", target);
        start_at(BPM_PRESERVE_PLACEMENT);
        lock_as_assigned(reg, 4, 4);
        return reg;
    }
    // The same site as the atom's.
    CDB_ATOM_NODE* stack_on(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* holder) const
    {
        // Sets the location directly, since place() would hand out the next free site and the two
        // atoms would not clash.
        atom->set_location(holder->get_location_element(), holder->get_location_index());
        return atom;
    }

private:
    // As a member of the derived class it is destroyed before the base destructor stops the fit
    // and deletes the partition manager.
    std::unique_ptr<FITCC_ZIC_UTILITY> m_utility;
};

// Takes the direct sub-messages in their order and does not descend, so a nested block needs a
// second call on the sub-message.
std::vector<unsigned> sub_numbers(const MSG_POST* msg)
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& sub : msg->get_sub_messages())
        numbers.push_back(sub->get_id());
    return numbers;
}

} // namespace

TEST(PreviousPlacement, EachPlacedAtomIsConstrainedToItsSite)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* reg = zic.place(zic.fit.add_register("core|q"), 2, 2);
    // An atom without an earlier site must get no constraint, so that the fitter is free to place
    // it. It also makes the count in the debug text tell: 1 atom of 2.
    CDB_ATOM_NODE* unplaced = zic.fit.add_register("core|new");
    zic.start_at(BPM_PRESERVE_PLACEMENT);
    CAPTURED_DEBUG debug;
    EXPECT_TRUE(zic.prepare());

    const FMAIN_LOCATION_CONSTRAINT& constraint = zic.fit.constraint_of(reg);
    ASSERT_TRUE(constraint.has_locked_constraint());
    // The earlier fit gives an exact site, where a user's LAB assignment as in lock_as_assigned()
    // names no sub-location.
    EXPECT_TRUE(constraint.get_locked_constraint().is_specified_exactly());
    EXPECT_EQ(constraint.get_locked_constraint().get_x(), 2);
    EXPECT_EQ(constraint.get_locked_constraint().get_y(), 2);
    EXPECT_TRUE(zic.keeps_previous_fit(reg));
    EXPECT_FALSE(zic.fit.constraint_of(unplaced).has_constraint());
    EXPECT_TRUE(debug.has("found 1 atoms on the atom netlist that have previous placement information"));
}

// The table walks its atoms by id whatever the order in which they came, and an atom set again, or set after it was
// removed, has its last constraint and one entry.
TEST(PreviousPlacement, TheTableOfNewConstraintsGoesByIdAndKeepsTheLastOfEachAtom)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* first = zic.fit.add_register("core|a");
    CDB_ATOM_NODE* second = zic.fit.add_register("core|b");
    CDB_ATOM_NODE* third = zic.fit.add_register("core|c");
    // Uses one number for both coordinates, so that reading x back shows which of several calls to
    // set() an entry came from.
    const auto at = [](int x) {
        return FMAIN_LOCATION_CONSTRAINT(
            FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, x, x, FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION), k_previous_fit);
    };
    const auto walk = [](const FITCC_ZIC_CONSTRAINTS& table) {
        std::vector<std::pair<const CDB_ATOM_NODE*, int>> entries;
        for (const FITCC_ZIC_CONSTRAINTS::ENTRY& entry : table) {
            EXPECT_EQ(entry.atom_id, entry.atom->get_id());
            entries.emplace_back(entry.atom, entry.constraint.get_locked_constraint().get_x());
        }
        return entries;
    };
    using ENTRIES = std::vector<std::pair<const CDB_ATOM_NODE*, int>>;

    FITCC_ZIC_CONSTRAINTS table;
    // The third atom comes first and is set twice: its 3 is replaced by 4 without a second entry,
    // so four calls leave three entries. The walk then gives 1, 2, 4 in the order of the ids.
    table.set(third, at(3));
    table.set(first, at(1));
    table.set(third, at(4));
    table.set(second, at(2));
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(walk(table), (ENTRIES{{first, 1}, {second, 2}, {third, 4}}));

    table.remove(second);
    // Removing an atom that is no longer in the table does nothing.
    table.remove(second);
    EXPECT_FALSE(table.contains(second));
    EXPECT_EQ(table.find(second), nullptr);
    // The entry behind the removed one must still be found, with its own constraint.
    ASSERT_NE(table.find(third), nullptr);
    EXPECT_EQ(table.find(third)->get_locked_constraint().get_x(), 4);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(walk(table), (ENTRIES{{first, 1}, {third, 4}}));

    // Starts from the first and third atoms. Removing the third leaves one entry, setting the
    // third and second again makes three, and removing the first leaves two: 6 for the second atom
    // and 5 for the third.
    table.remove(third);
    table.set(third, at(5));
    table.set(second, at(6));
    table.remove(first);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(walk(table), (ENTRIES{{second, 6}, {third, 5}}));
}

TEST(PreviousPlacement, TwoPreservedAtomsOnOneSiteAreAnErrorThatKeepsBoth)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* holder = zic.place(zic.fit.add_register("core|q"), 2, 2);
    CDB_ATOM_NODE* claimant = zic.stack_on(zic.fit.add_register("side|q"), holder);
    zic.start_at(BPM_PRESERVE_PLACEMENT);
    // The report is created before prepare() finds the conflict, so that there is something for
    // the row to go into; the flush at the end closes it.
    ZTK_ZIC_RPT::create_zic_report(zic.fit.compile.facade());
    EXPECT_FALSE(zic.prepare());

    ASSERT_EQ(zic.fit.messages.count(171102), 1);
    const MSG_POST* error = zic.fit.messages.find_all(171102).front();
    // The messages nest in three levels: the error, a block for the contested site, and a line for
    // each of the two atoms, the later claimant first.
    ASSERT_THAT(sub_numbers(error), ElementsAre(171104));
    EXPECT_THAT(sub_numbers(error->get_sub_messages()[0].get()), ElementsAre(171105, 171105));
    EXPECT_EQ(error->get_sub_messages()[0]->get_sub_messages()[0]->get_text(), "Node \"side|q\" in partition \"side\"");
    // 171103 heads the same conflict when it is a mere warning; the two must not appear together.
    EXPECT_FALSE(zic.fit.messages.has(171103));
    // The fit stops before any earlier placement becomes a constraint.
    EXPECT_FALSE(zic.keeps_previous_fit(holder));
    EXPECT_FALSE(zic.keeps_previous_fit(claimant));

    // The partitions go by id, while the first node is the one that claimed the site last.
    const RDB_OBJECT* table = find_panel(zic.fit.compile.report_folder(), k_placement_conflicts);
    const TEXT_ROWS rows = rows_of(table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[0], ElementsAre("Location", "Partition 1", "Partition 2", "Node 1", "Node 2"));
    // The first cell, the location, is left out. Partition 1 does not belong to Node 1 here:
    // "core" stands beside "side|q".
    EXPECT_THAT(std::vector(rows[1].begin() + 1, rows[1].end()), ElementsAre("core", "side", "side|q", "core|q"));
    ZTK_ZIC_RPT::flush_zic_report();
}

// The atom whose partition keeps its routing keeps the site; where both or neither do, both lose it.
TEST(PreviousPlacement, AWarningConflictIsSettledByWhichPartitionsKeepRouting)
{
    // Turns the conflict from an error into a warning, so prepare() succeeds and has to choose who
    // keeps the site.
    SCOPED_SWITCH warn("zic_error_on_placement_conflict", "off");
    // An atom that loses without routing gets 171106, two that both keep routing get 171107, and a
    // winner gets 171108. In the third row the claimant alone keeps routing, so it wins with
    // 171108 and the holder gets 171106. Compatible routing counts as keeping routing in this
    // choice, as the second row shows: otherwise the holder would win there.
    const struct {
        BPM_PRESERVATION_LEVEL holder_level, claimant_level;
        bool holder_keeps, claimant_keeps;
        unsigned holder_message, claimant_message;
    } cases[] = {
        {BPM_PRESERVE_PLACEMENT, BPM_PRESERVE_PLACEMENT, false, false, 171106, 171106},
        {BPM_PRESERVE_ROUTING, BPM_PRESERVE_COMPATIBLE_ROUTING, false, false, 171107, 171107},
        {BPM_PRESERVE_PLACEMENT, BPM_PRESERVE_ROUTING, false, true, 171106, 171108},
        {BPM_PRESERVE_ROUTING_AND_TILES, BPM_PRESERVE_PLACEMENT, true, false, 171108, 171106},
    };
    for (const auto& c : cases) {
        THREE_PARTITIONS zic;
        CDB_ATOM_NODE* holder = zic.place(zic.fit.add_register("core|q"), 2, 2);
        CDB_ATOM_NODE* claimant = zic.stack_on(zic.fit.add_register("side|q"), holder);
        zic.start_at(c.holder_level, c.claimant_level);
        SCOPED_TRACE(testing::Message() << c.holder_level << " " << c.claimant_level);
        EXPECT_TRUE(zic.prepare());

        EXPECT_FALSE(zic.fit.messages.has(171102));
        ASSERT_EQ(zic.fit.messages.count(171103), 1);
        const MSG_POST* block = zic.fit.messages.find_all(171104).at(0);
        // The block lists the claimant before the holder, so the expected numbers are in the
        // reverse of the table's order.
        EXPECT_THAT(sub_numbers(block), ElementsAre(c.claimant_message, c.holder_message));
        EXPECT_EQ(zic.keeps_previous_fit(holder), c.holder_keeps);
        EXPECT_EQ(zic.keeps_previous_fit(claimant), c.claimant_keeps);
    }
}

// A claimant that wins the site from its holder holds it from then on, so that a third claimant that keeps its
// routing too cannot win it from the discarded holder a second time.
TEST(PreviousPlacement, ASiteWonFromItsHolderIsNeverKeptByTwo)
{
    SCOPED_SWITCH warn("zic_error_on_placement_conflict", "off");
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* holder = zic.place(zic.fit.add_register("q"), 2, 2);
    CDB_ATOM_NODE* winner = zic.stack_on(zic.fit.add_register("core|q"), holder);
    CDB_ATOM_NODE* third = zic.stack_on(zic.fit.add_register("side|q"), holder);
    // The top partition keeps placement alone, so "core|q" wins the site from "q". "side|q" then
    // meets "core|q" as the holder. Were the site still entered under "q", "side|q" would win it
    // as well and two atoms would be constrained to one place.
    zic.start_at(BPM_PRESERVE_ROUTING, BPM_PRESERVE_ROUTING);
    zic.prepare();

    EXPECT_FALSE(zic.keeps_previous_fit(holder));
    // States the rule itself, that two atoms may not both keep the site, and so does not depend on
    // which of them loses.
    EXPECT_FALSE(zic.keeps_previous_fit(winner) && zic.keeps_previous_fit(third));
    // The third claimant met the winner, both keeping routing: both lose the site.
    EXPECT_EQ(zic.fit.messages.count(171107), 2);
}

TEST(PreviousPlacement, AUserLocationOnTheAtomItselfFailsThePreparation)
{
    THREE_PARTITIONS zic;
    // The assignment names the node itself, which strict locations treat as a contradiction that
    // the user has to resolve. Neither side wins: prepare() fails and no constraint from the
    // earlier fit is made.
    CDB_ATOM_NODE* reg = zic.start_with_assigned_register("core|q");
    EXPECT_FALSE(zic.prepare());

    ASSERT_EQ(zic.fit.messages.count(171172), 1);
    ASSERT_EQ(zic.fit.messages.count(171173), 1);
    // Only the beginning is compared, because the text goes on with the site.
    EXPECT_THAT(zic.fit.messages.find_all(171173).front()->get_text(),
                testing::StartsWith("Node core|q from partition core cannot preserve previous placement at "));
    EXPECT_FALSE(zic.keeps_previous_fit(reg));
}

TEST(PreviousPlacement, AnInheritedUserLocationYieldsAndIsReportedAsAConflict)
{
    THREE_PARTITIONS zic;
    // The assignment names "core", and the register merely inherits it. A location for a whole
    // partition is weaker than the earlier site of one atom, so the atom keeps its site and the
    // fit goes on.
    CDB_ATOM_NODE* reg = zic.start_with_assigned_register("core");
    EXPECT_TRUE(zic.prepare());

    EXPECT_FALSE(zic.fit.messages.has(171172));
    ASSERT_EQ(zic.fit.messages.count(171094), 1);
    EXPECT_EQ(zic.fit.messages.count(171095), 1);
    EXPECT_TRUE(zic.keeps_previous_fit(reg));
    const RDB_OBJECT* table =
        find_panel(zic.fit.compile.report_folder(), std::string("Fitter ") + RDB_ZIC_CONFLICT_TABLE);
    const TEXT_ROWS rows = data_rows_of(table);
    ASSERT_EQ(rows.size(), 1u);
    // The first four cells describe the ignored setting and the last four the one that was kept,
    // both as name, setting, value and type. The user's location is therefore in cells 0 to 3 and
    // the earlier fit's in 4 to 7.
    EXPECT_EQ(rows[0][0], "core|q");
    EXPECT_EQ(rows[0][1], "Location");
    EXPECT_EQ(rows[0][3], "ZSF Assignment");
    EXPECT_EQ(rows[0][7], "Post-Fit Property");
}

TEST(PreviousPlacement, WithoutStrictLocationsTheUserWins)
{
    // The same assignment on the same node fails the preparation under strict locations. With them
    // off the earlier site gives way, messages 171092 and 171093 say so, and prepare() succeeds.
    SCOPED_SWITCH lenient("zid_strict_post_fit_locations", "off");
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* reg = zic.start_with_assigned_register("core|q");
    EXPECT_TRUE(zic.prepare());
    EXPECT_EQ(zic.fit.messages.count(171092), 1);
    EXPECT_EQ(zic.fit.messages.count(171093), 1);
    EXPECT_FALSE(zic.keeps_previous_fit(reg));
}

TEST(ConflictTable, RowsGoIntoTheReportAndTwoFlushesMerge)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* reg = zic.fit.add_register("core|q");
    // The value is above 2147483647, the largest signed 32-bit number. Written through a signed
    // int it would show as -1294967296, so the expected text proves that it stays unsigned.
    reg->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 3000000000u);
    zic.start_without_partitions();

    FITCC_ZIC_CONFLICT conflicts;
    // Flushing with no conflicts succeeds and makes no table, so a fit without conflicts gets no
    // empty panel.
    EXPECT_TRUE(conflicts.flush());
    EXPECT_EQ(find_panel(zic.fit.compile.report_folder(), std::string("Fitter ") + RDB_ZIC_CONFLICT_TABLE), nullptr);

    // Creates the conflict from the setting that is kept. The id returned is what add_conflict()
    // uses to attach the ignored settings to it.
    const int id = conflicts.create_new_conflict(reg, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0);
    EXPECT_EQ(id, 0);
    conflicts.add_conflict(id, "abc", "def", "ghi", ZSF_ASSIGNMENT, IGNORED);
    // A second ignored setting under the same id gives a second row that repeats the kept side.
    conflicts.add_conflict(id, reg, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0);
    EXPECT_TRUE(conflicts.flush());
    // The id is 0 again because the flush has emptied the object. An id from before a flush must
    // not be used after it.
    EXPECT_EQ(conflicts.create_new_conflict(reg, "Location", "X1", POST_FIT_PROPERTY), 0);
    conflicts.add_conflict(0, "zyx", "wvu", "tsr", HDL_ASSIGNMENT, IGNORED);
    EXPECT_TRUE(conflicts.flush());

    const RDB_OBJECT* table =
        find_panel(zic.fit.compile.report_folder(), std::string("Fitter ") + RDB_ZIC_CONFLICT_TABLE);
    const TEXT_ROWS rows = rows_of(table);
    // One header, two rows of the first flush and one of the second: the later flush adds to the
    // panel and does not repeat the header.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_THAT(rows[0], ElementsAre(RDB_ZIC_CONFLICT_BAD_NAME, RDB_ZIC_CONFLICT_BAD_SETTING,
                                     RDB_ZIC_CONFLICT_BAD_VALUE, RDB_ZIC_CONFLICT_BAD_TYPE, RDB_ZIC_CONFLICT_OK_NAME,
                                     RDB_ZIC_CONFLICT_OK_SETTING, RDB_ZIC_CONFLICT_OK_VALUE, RDB_ZIC_CONFLICT_OK_TYPE));
    EXPECT_THAT(rows[1], ElementsAre("abc", "def", "ghi", "ZSF Assignment", "core|q", "pad_to_core_delay_chain0",
                                     "3000000000", "Post-Fit Property"));
    EXPECT_THAT(rows[2], ElementsAre("core|q", "pad_to_core_delay_chain0", "3000000000", "Post-Fit Property", "core|q",
                                     "pad_to_core_delay_chain0", "3000000000", "Post-Fit Property"));
    EXPECT_THAT(rows[3],
                ElementsAre("zyx", "wvu", "tsr", "HDL Assignment", "core|q", "Location", "X1", "Post-Fit Property"));
}

TEST(ConflictTable, AConflictWithoutIgnoredSettingsIsAFault)
{
    ZIC_FIXTURE zic;
    CDB_ATOM_NODE* reg = zic.fit.add_register("core|q");
    zic.start_without_partitions();
    FITCC_ZIC_CONFLICT conflicts;
    // A conflict needs at least one ignored setting, because the rows are made from those. With no
    // add_conflict() after this call, flush() stops on its assertion.
    conflicts.create_new_conflict(reg, CGA_ENUM_IO_STANDARD);
    EXPECT_DEATH(conflicts.flush(), "n > 0");
}

namespace {

// The earlier fit put the region's origin at (x, y) and the atom in it.
void record_previous_region(const ZIC_FIXTURE& zic, const std::string& name, int x, int y, const CDB_ATOM_NODE* atom)
{
    // The same id goes into the region and into the atom's entry, which ties the two together in
    // the earlier floorplan. It is separate from the id that add_region() returns for the current
    // fit, so the name is what the two regions share.
    constexpr int k_result_id = 1;
    CDB_DFP_RESULT_XR region;
    region.id = k_result_id;
    region.name = name;
    region.origin = fmt::format("X{}_Y{}", x, y);
    // The size is fixed at 2 by 3, which is that of X4_Y2_X5_Y4 in the next test: columns 4 to 5
    // and rows 2 to 4.
    std::tie(region.origin_x, region.origin_y, region.width, region.height) = std::tuple(x, y, 2, 3);
    CDB_DFP_RESULT* floorplan = zic.fit.compile.chip()->get_dfp_result();
    floorplan->add_dfp_result_xr(region);
    floorplan->add_atom_tlr_id(atom->get_id(), k_result_id);
}

} // namespace

TEST(PreviousRegions, AnAtomOfALockedRegionThatMovedMovesWithItAndLosesItsRouting)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* reg = zic.place(zic.fit.add_register("core|q"), 2, 2);
    // The region lay at (2, 2) in the earlier fit and is now locked at (4, 2), with its size
    // unchanged.
    const int region = zic.fit.add_region("core_area", "X4_Y2_X5_Y4");
    zic.fit.add_member("core_area", "core");
    record_previous_region(zic, "core_area", 2, 2, reg);
    zic.start_at(BPM_PRESERVE_ROUTING);
    EXPECT_TRUE(zic.prepare());

    // The atom is tied to the region by its offset from the origin and not to its old site.
    // Earlier site (2, 2) less earlier origin (2, 2) gives offset (0, 0), which now means (4, 2).
    const FMAIN_FLOATING_CONSTRAINT& floating = zic.fit.constraint_of(reg).get_floating_constraint();
    EXPECT_EQ(floating.get_tessel_id(), region);
    EXPECT_EQ(floating.get_x_offset(), 0);
    EXPECT_EQ(floating.get_y_offset(), 0);
    // The earlier routes belong to the old position, so they are given up even though the level
    // asks to keep them, and the user is told which partition is affected.
    EXPECT_TRUE(zic.record(zic.core()).routing_invalid);
    EXPECT_FALSE(zic.record(zic.core()).regions_unchanged);
    ASSERT_EQ(zic.fit.messages.count(171119), 1);
    EXPECT_EQ(zic.fit.messages.text_of(171120), "Ignored routing constraints for partition \"core\"");
}

TEST(PreviousRegions, AFloatingRegionWithPreservedLogicReturnsToItsPreviousOrigin)
{
    THREE_PARTITIONS zic;
    CDB_ATOM_NODE* reg = zic.place(zic.fit.add_register("core|q"), 2, 2);
    // Marks the register as logic of the earlier fit, which is what gives the region a reason to
    // go back to where it was.
    reg->set_bit(CDB_ATOM_BITS_POST_FIT);
    const int region = zic.fit.add_region("core_area");
    zic.fit.add_member("core_area", "core");
    record_previous_region(zic, "core_area", 2, 2, reg);
    zic.start_at(BPM_PRESERVE_PLACEMENT);
    zic.fit.put_in_region(reg, region);
    EXPECT_TRUE(zic.prepare());

    const FMAIN_XACTO_REGION_LIST* regions = zic.fit.env()->get_xacto_region_list();
    // The region is pinned at its earlier origin and no longer floats. If it were free to move, it
    // could leave the register behind, which keeps its exact site.
    EXPECT_FALSE(regions->is_floating(region));
    EXPECT_EQ(regions->get_origin_x(region), 2);
    EXPECT_EQ(regions->get_origin_y(region), 2);
    EXPECT_TRUE(zic.keeps_previous_fit(reg));
}

TEST(PowerTiles, APartitionThatKeepsRoutingAndTilesConstrainsTheTilesThatItUsed)
{
    SCOPED_SWITCH imports("fitcc_zic_preserve_low_power_tiles_from_zxp", "off");
    THREE_PARTITIONS zic;
    zic.place(zic.fit.add_register("core|q"), 2, 2);
    zic.place(zic.fit.add_register("side|q"), 4, 2);
    CDB_PWR_TILE_SETTING_INFO* tiles = zic.fit.compile.chip()->get_pwr_tile_setting_info();
    tiles->init_tiles(4);
    // Tile 0 is low-power and in use beforehand, but no partition lists it. It shows that an
    // unlisted tile keeps its setting, gets no constraint and loses its used mark.
    tiles->set_pwr_setting_of_tile(0, CDB_PWR_TILE_SETTING_LOW_POWER);
    tiles->set_tile_is_used(0, true);
    zic.start_at(BPM_PRESERVE_ROUTING_AND_TILES, BPM_PRESERVE_ROUTING_AND_TILES);
    // In each pair the flag is true for high speed and false for low power, so "core" asks for
    // high speed on tile 1 and low power on tile 2.
    zic.partitions->edit_partition(zic.core()).tiles = {4, {{1, true}, {2, false}}};
    // An imported partition's low-power setting counts only on request.
    zic.partitions->edit_partition(zic.side()).tiles = {4, {{3, false}}};
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    utility.process_partitions();
    // Set on the record after process_partitions() has made it and before constrain_tiles() reads
    // it.
    utility.get_partition_info()[zic.side()].imported = true;
    CAPTURED_DEBUG debug;
    utility.constrain_tiles();

    const struct {
        CDB_PWR_TILE_SETTING_ENUM setting;
        bool constrained;
    } expected[] = {{CDB_PWR_TILE_SETTING_LOW_POWER, false},
                    {CDB_PWR_TILE_SETTING_HIGH_SPEED, true},
                    {CDB_PWR_TILE_SETTING_LOW_POWER, true},
                    {CDB_PWR_TILE_SETTING_HIGH_SPEED, false}};
    // Tiles 1 and 2 take the settings of "core" and are constrained. Tile 3 stays at high speed
    // and free, because "side" counts as imported and its low-power wish is switched off. The used
    // marks are cleared on all four.
    for (int tile = 0; tile < 4; ++tile) {
        EXPECT_EQ(tiles->get_pwr_setting_of_tile(tile), expected[tile].setting) << tile;
        EXPECT_EQ(tiles->tile_is_constrained(tile), expected[tile].constrained) << tile;
        EXPECT_FALSE(tiles->tile_is_used(tile));
    }
    // The tile of "side" is left out altogether: it is neither among the 2 found nor among those
    // ignored.
    EXPECT_TRUE(debug.has("Found 2 of 4 tiles with previous power settings, constrained 1 tiles to max power (0 due to "
                          "conflicts), 1 tiles to min power, and ignored 0 tiles"));
    EXPECT_EQ(utility.get_rcf_row_clock_capacity_reduction(1, 1), 0);
}

TEST(PowerTiles, AnEngineeringChangeKeepsEveryTileAsItIs)
{
    ZIC_FIXTURE zic;
    // The flag replaces the partition records here: constrain_tiles() runs without
    // process_partitions() and fixes both tiles at the setting they already have, tile 0 included,
    // which nobody has set.
    zic.fit.compile.facade()->set_fitter_eco(true);
    CDB_PWR_TILE_SETTING_INFO* tiles = zic.fit.compile.chip()->get_pwr_tile_setting_info();
    tiles->init_tiles(2);
    tiles->set_pwr_setting_of_tile(1, CDB_PWR_TILE_SETTING_LOW_POWER);
    zic.start_without_partitions();
    CAPTURED_DEBUG debug;
    FITCC_ZIC_UTILITY(zic.fit.env()).constrain_tiles();
    EXPECT_TRUE(tiles->tile_is_constrained(0) && tiles->tile_is_constrained(1));
    EXPECT_EQ(tiles->get_pwr_setting_of_tile(1), CDB_PWR_TILE_SETTING_LOW_POWER);
    EXPECT_TRUE(debug.has("Found 2 of 2 tiles"));
}

TEST(PreviousPlacement, AnEarlierPlacementOutsideASecuredRegionFailsThePreparation)
{
    // "core" belongs to a region that spans columns 8 to 9 and rows 4 to 6, while its register was
    // at (2, 2). A secured region may not be left, so the earlier site cannot be kept and the
    // preparation fails instead of quietly moving the atom.
    ZIC_FIXTURE zic(
        "[region safe]\nXR_RECTANGLE = X8_Y4_X9_Y6\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\nXR_MEMBER core\n");
    CDB_ATOM_NODE* reg = zic.place(zic.fit.add_register("core|q"), 2, 2);
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_PLACEMENT);
    // The region comes from the settings and not from add_region(), so its id is looked up by name
    // in the started fit.
    zic.fit.put_in_region(reg, zic.fit.env()->get_xacto_region_list()->get_xacto_region_id("safe"));
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    utility.process_partitions();
    EXPECT_FALSE(utility.process_postfit_locations(k_previous_fit));
    EXPECT_EQ(zic.fit.messages.text_of(171164),
              "Previous placement for node \"core|q\" conflicts with current secured region assignments.");
    // This utility is reached through its class and not through the fixture, so the fixture's
    // destructor does not release it.
    ZTK_FSDA_UTILITY::destroy();
}

// A structured-ASIC compile of the post-fit netlist makes no partition records, so no partition counts as imported.
TEST(PreviousRegions, ACompileWithoutPartitionRecordsStillKeepsItsRegions)
{
    THREE_PARTITIONS zic;
    // With this flag the partition step is not needed, so the test goes straight to
    // process_postfit_locations(). That call must cope without partition records while it looks at
    // the region's logic, and still return the region to its earlier origin.
    zic.fit.compile.facade()->set_castline_atm(true);
    CDB_ATOM_NODE* reg = zic.place(zic.fit.add_register("core|q"), 2, 2);
    reg->set_bit(CDB_ATOM_BITS_POST_FIT);
    const int region = zic.fit.add_region("core_area");
    record_previous_region(zic, "core_area", 2, 2, reg);
    zic.start_at(BPM_PRESERVE_PLACEMENT);
    zic.fit.put_in_region(reg, region);
    FITCC_ZIC_UTILITY utility(zic.fit.env());
    ASSERT_FALSE(utility.need_to_process_partitions());
    EXPECT_TRUE(utility.process_postfit_locations(k_previous_fit));
    EXPECT_EQ(zic.fit.env()->get_xacto_region_list()->get_origin_x(region), 2);
}

TEST(ConflictTable, TheSelfTestFillsAndFlushesATableOfThePins)
{
    ZIC_FIXTURE zic;
    zic.fit.compile.netlist()->create_node(CDB_ATOM_DKN_IO_ENUM, zic.fit.compile.name("data"));
    zic.start_without_partitions();
    // The switch has to be on before the next line, because constructing the conflict object is
    // what runs the self-test. The pin and the started fit have to exist by then too, since the
    // rows are made from the pins and go into the report.
    SCOPED_SWITCH self_test("fitcc_zic_conflict_test");
    const FITCC_ZIC_CONFLICT conflicts;
    const TEXT_ROWS rows = data_rows_of(find_panel(zic.fit.compile.report_folder(), "Fitter FITCC_ZIC_CONFLICT_TEST"));
    // The single pin "data" gives two rows, one for each ignored setting; cell 4 holds the name on
    // the kept side, which is the pin.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "abc");
    EXPECT_EQ(rows[1][3], "HDL Assignment");
    EXPECT_EQ(rows[1][4], "data");
}
