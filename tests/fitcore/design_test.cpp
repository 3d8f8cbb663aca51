/*
 * Checks the fitter's record of a design: the atoms and their pin ids, the location constraints on
 * them, and the reports made from both. Tests build a netlist, start the fitter and then query or
 * constrain atoms through the design object, so what is added to the netlist first becomes known
 * to the design at the start. Atoms created later have to be inserted by hand. Many checks compare
 * areas written as two corners, or as one tile with a sublocation.
 */
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/project/idb_database.h"
#include "support/fitter/test_fitter.h"

#include <ranges>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;

TEST(Design, ReportsAtomsThatTheDeviceLacksOnceForEachType)
{
    TEST_FITTER fit;
    // Added in reverse order of name, so that the sorted list in the error cannot come from the
    // order of creation.
    for (const char* name : {"z", "wizard:w|b", "wizard:w|a"})
        fit.add_atom("pll", name);
    HDB_SOURCE_FILE* file = fit.compile.cap()->create_source_file("wizard.v");
    // The flag on its source file makes "wizard" a block function, which is why the two atoms
    // below it are listed under another message number than "z".
    file->set_flag(HDB_SOURCE_FILE::BLOCK_FUNCTION);
    fit.compile.cap()->create_source_component("wizard")->set_file(file);
    fit.start();

    ASSERT_EQ(fit.messages.count(171113), 1);
    const MSG_POST* error = fit.messages.find_all(171113).front();
    EXPECT_THAT(error->get_text(),
                HasSubstr("contains 3 blocks of type \"PLL\" but the selected device " + fit.device.part_name()));
    std::vector<std::string> items;
    // "Node name: wizard:w|a" is 21 characters long, so the cut keeps the whole name and drops
    // whatever follows it.
    for (const MSG_PTR& item : error->get_sub_messages())
        items.push_back(fmt::format("{} {}", item->get_id(), item->get_text().substr(0, 21)));
    EXPECT_THAT(items,
                ElementsAre("171158 Node name: wizard:w|a", "171158 Node name: wizard:w|b", "171159 Node name: z"));
}

TEST(Design, GivesEveryPinOfEveryPlaceableAtomAnIdOfItsOwn)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* lut = fit.add_lut("a");
    // Only the id is kept, because the atom is deleted before the start. This leaves a gap in the
    // ids between the first LUT and the atoms after it.
    const int hole = fit.add_lut("gone")->get_id();
    fit.add_atom("pll", "unplaceable");
    const CDB_ATOM_NODE* ram = fit.add_atom("ram", "m");
    CDB_ATOM_NODE::delete_node(fit.compile.netlist()->get_node_by_id(hole));
    const FITCC_DESIGN* design = fit.start()->get_design();

    // Drivers and receivers are numbered separately, both from 0. Within a direction the ids run
    // on through the atoms, then the ports of an atom, then the bits of a port; the deleted atom
    // and the unplaceable one use up none.
    for (const auto direction : {FITCC_DEVICE::DRIVER, FITCC_DEVICE::RECEIVER}) {
        int next_id = 0;
        for (const CDB_ATOM_NODE* atom : {lut, ram})
            for (const WYS_PORT& port : atom->get_type_info().ports)
                for (int bit = 0; bit < port.width && port.is_input() == (direction == FITCC_DEVICE::RECEIVER); ++bit)
                    ASSERT_EQ(design->get_unique_pin_id(atom->get_id(), direction, port.type, bit), next_id++);
        EXPECT_EQ(design->get_max_assigned_unique_pin_id(direction), next_id - 1);
    }
    // The id of a deleted atom is still within range: asking for the atom gives null, but asking
    // for its constraint is an internal error.
    EXPECT_EQ(design->get_cdb_atom_node(hole), nullptr);
    EXPECT_INTERNAL_ERROR(design->get_atom_location_constraint(hole), "FITCC",
                          "m_atom_information_vector[atom_id] != 0");
    // One id below the range and one just above it. Both calls refuse them, each with its own
    // condition text.
    for (const int outside : {-1, design->get_max_atom_id() + 1}) {
        EXPECT_INTERNAL_ERROR(design->get_cdb_atom_node(outside), "FITCC",
                              "atom_id >= 0 && atom_id < ((int)m_atom_information_vector.size())");
        EXPECT_INTERNAL_ERROR(design->get_atom_location_constraint(outside), "FITCC",
                              "atom_id >= 0 && atom_id < ((int)m_atom_information_vector.size()) && "
                              "(int)m_env->get_atom_netlist()->size() > 0");
    }
    // A LUT has no clock port, so the width is 0 and even bit 0 is out of range.
    EXPECT_INTERNAL_ERROR(design->get_unique_pin_id(lut->get_id(), DB_CLOCK, 0), "FITCC",
                          "bus_index < port_type_info.width");
}

// The records lie in blocks of a thousand and more: each atom finds its own on either side of a block's end, and what
// a caller holds of one stays where it was while atoms are inserted into new blocks.
TEST(Design, EachOfManyAtomsFindsItsOwnRecordWhileMoreAreInserted)
{
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> luts;
    for (int number = 0; number < 2100; ++number)
        luts.push_back(fit.add_lut(fmt::format("lut{}", number)));
    FITCC_DESIGN* design = fit.start()->get_design();
    // The columns repeat after 5 and the heights after 3, so an area comes back only after 15
    // numbers and locked neighbours, 7 apart, differ. Number 7, for example, gives column 1 + 2 =
    // 3 and rows 1 to 2 + 1 = 3.
    const auto area_of = [](int number) { return AREA(1 + number % 5, 1, 1 + number % 5, 2 + number % 3); };
    for (int number = 0; number < std::ssize(luts); number += 7)
        fit.lock(luts[number], area_of(number));
    // 1029 is 7 * 147, so this is one of the locked atoms. The pointer is kept across the
    // insertions below.
    const FMAIN_LOCATION_CONSTRAINT* held = &fit.constraint_of(luts[1029]);

    // More than a thousand copies, enough to make the records grow by at least one block while the
    // pointer is held.
    for (int number = 0; number < 1100; ++number) {
        CDB_ATOM_NODE* copy = luts[number]->clone(fit.compile.name(fmt::format("copy{}", number))).release();
        // An inserted copy starts without a constraint, even when the atom it was cloned from is
        // locked; the last loop relies on this.
        design->insert_atom(copy, false);
        luts.push_back(copy);
    }
    fit.lock(luts.back(), area_of(0));

    EXPECT_EQ(held, &fit.constraint_of(luts[1029]));
    for (int number = 0; number < std::ssize(luts); ++number) {
        ASSERT_EQ(design->get_cdb_atom_node(luts[number]->get_id()), luts[number]);
        // Among the first 2100 atoms every seventh is locked. Among the copies only the last one
        // is, with the area of number 0.
        const bool is_locked = number < 2100 ? number % 7 == 0 : number == std::ssize(luts) - 1;
        ASSERT_EQ(fit.constraint_of(luts[number]).get_locked_constraint(),
                  is_locked ? area_of(number < 2100 ? number : 0) : AREA())
            << number;
    }
}

// A netlist need not hold its atoms in the order of their ids, as a merged one may not: the lists of the atoms and of
// their ids follow the ids all the same.
TEST(Design, ListsTheAtomsAndTheirIdsInTheOrderOfTheIdsWhateverTheNetlistsOrder)
{
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> luts;
    for (const char* name : {"a", "b", "c"})
        luts.push_back(fit.add_lut(name));
    // Renumbering from the back gives "c" the lowest id and "a" the highest, while the netlist
    // keeps the order in which they were made.
    for (CDB_ATOM_NODE* lut : luts | std::views::reverse)
        lut->reset_id();
    const FITCC_DESIGN* design = fit.start()->get_design();

    EXPECT_THAT(design->get_atoms_in_id_order(), ElementsAre(luts[2], luts[1], luts[0]));
    EXPECT_THAT(design->get_atom_ids(), ElementsAre(luts[2]->get_id(), luts[1]->get_id(), luts[0]->get_id()));
}

TEST(Design, TheCookieSeesRenamingMovingAndRewiring)
{
    TEST_FITTER fit;
    // A design without atoms has the cookie 0.
    EXPECT_EQ(fit.start()->get_design()->get_cookie(), 0u);
    CDB_ATOM_NODE* a = fit.add_lut("a");
    CDB_ATOM_NODE* b = fit.add_lut("b");
    CDB_ATOM_NODE* r = fit.add_register("r");
    fit.connect(a, r, DB_CLOCK);
    const FITCC_DESIGN* design = fit.start()->get_design();

    // The cookie is read twice with nothing changed in between. Equal values fall together in the
    // set, so the expected size of 4 means one for the start and one for each of the three
    // changes; an unstable cookie would make it larger.
    std::set<std::uint64_t> cookies{design->get_cookie(), design->get_cookie()};
    a->set_instance_name(fit.compile.name("renamed"));
    cookies.insert(design->get_cookie());
    fit.fitcc_device()->place_atom_at_sub_location(2, 2, 1, r->get_id());
    cookies.insert(design->get_cookie());
    // The clock of the same register now comes from another LUT; no atom is added, renamed or
    // moved.
    fit.connect(b, r, DB_CLOCK);
    cookies.insert(design->get_cookie());
    EXPECT_EQ(cookies.size(), 4u);
}

TEST(Constraints, AnIncompatibleOneIsReportedAndLeftOutUnlessItIsEnforced)
{
    for (const bool enforce : {false, true}) {
        const SCOPED_SWITCH enforcing("fitcc_always_enforce_compatible_location_constraints", enforce ? "on" : "off");
        TEST_FITTER fit;
        const CDB_ATOM_NODE* atom = fit.add_lut("a");
        fit.start();
        fit.lock(atom, {1, 1, 2, 2});
        const FMAIN_LOCATION_CONSTRAINT elsewhere(AREA(4, 4, 4, 4), CONSTRAINT_SOURCE_CARRY_CHAIN);
        FITCC_FAILED_LOCATION_CONSTRAINT_REASON reason{};
        // This call only asks: it returns the reason but posts no message and leaves the
        // constraint alone.
        EXPECT_FALSE(fit.design()->may_add_atom_location_constraint(atom->get_id(), &elsewhere, elsewhere.get_source(),
                                                                    &reason));
        EXPECT_EQ(reason, FITCC_LOCATION_CONSTRAINT_CONFLICT);
        EXPECT_FALSE(fit.messages.has(171006));

        // The conflict is reported in both passes. Enforcement changes only which area remains:
        // the new X4_Y4 instead of the old rectangle.
        fit.lock(atom, {4, 4, 4, 4});
        EXPECT_EQ(fit.messages.text_of(171006),
                  "The Fitter cannot add location assignment X4_Y4 to node a with existing "
                  "location assignment REGION_X1_Y1_X2_Y2");
        EXPECT_EQ(fit.constraint_of(atom).get_locked_constraint(), enforce ? AREA(4, 4, 4, 4) : AREA(1, 1, 2, 2));
        // Applying directly skips the merge, so it demands an atom without a constraint and fails
        // here even when enforcement is on.
        EXPECT_INTERNAL_ERROR(fit.design()->apply_atom_location_constraint(atom->get_id(), &elsewhere), "FITCC",
                              "!old_constraint_exists");
    }
}

TEST(Constraints, InexactDspLocationsCoverWholeBlocksAndExactPinsFindTheirPad)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* multiplier = fit.add_atom("mac_mult", "m");
    const CDB_ATOM_NODE* pad = fit.add_pad("p");
    fit.start();
    // Rows 2 to 3 cut through a DSP block, so the lock widens to rows 1 to 4. The columns stay as
    // given.
    fit.lock(multiplier, {5, 2, 7, 3});
    EXPECT_EQ(fit.constraint_of(multiplier).get_locked_constraint(), AREA(5, 1, 7, 4));
    // Without an exact location there is no pad to find yet.
    EXPECT_EQ(fit.design()->get_pad_from_atom(pad), nullptr);
    fit.lock(pad, {0, 1, 0});
    EXPECT_EQ(fit.design()->get_pad_from_atom(pad), &fit.device.pad(fit.device.ios().front()));
}

TEST(Constraints, CopyingHonoursTypeExactnessAndRegion)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* exact = fit.add_lut("exact");
    const CDB_ATOM_NODE* member = fit.add_lut("member");
    const CDB_ATOM_NODE* to = fit.add_lut("to");
    const CDB_ATOM_NODE* ram = fit.add_atom("ram", "ram");
    const int region = fit.add_region("core", "X4_Y2_X5_Y4");
    FITCC_DESIGN* design = fit.start()->get_design();
    // This lock names a sublocation and is exact, while the one on "member" below names a whole
    // tile and can be shared by another atom.
    fit.lock(exact, {2, 2, 0});
    fit.put_in_region(member, region);
    fit.lock(member, {4, 2, 4, 2});

    // An exact location is not copied, whichever flags are given. The RAM is refused because its
    // type differs from that of the LUT.
    EXPECT_FALSE(design->copy_atom_location_constraints(exact, to, false, false));
    EXPECT_FALSE(design->copy_atom_location_constraints(exact, to, true, true));
    EXPECT_FALSE(design->copy_atom_location_constraints(member, ram, false, true));
    EXPECT_FALSE(design->copy_atom_location_constraints(member, ram, true, true));
    // A refused copy leaves the target untouched, so the copies below start from an atom without
    // constraints.
    EXPECT_FALSE(fit.constraint_of(to).has_constraint());

    // The third argument limits the copy to the region: "to" joins it but does not get the lock on
    // X4_Y2. The next copy, without the limit, brings the lock as well.
    EXPECT_TRUE(design->copy_atom_location_constraints(member, to, true, false));
    EXPECT_EQ(fit.region_of(to), region);
    EXPECT_FALSE(fit.constraint_of(to).has_locked_constraint());
    EXPECT_TRUE(design->copy_atom_location_constraints(member, to, false, false));
    EXPECT_EQ(fit.constraint_of(to), fit.constraint_of(member));
}

TEST(Constraints, APlacedAtomIsDescribedByItsPlacement)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* atom = fit.add_lut("a");
    const int region = fit.add_region("core", "X4_Y2_X5_Y4");
    fit.start();
    fit.put_in_region(atom, region);
    FMAIN_LOCATION_CONSTRAINT now;
    // Before placement the answer is simply the atom's constraint.
    fit.design()->get_pre_or_post_fit_location_constraint(atom->get_id(), &now);
    EXPECT_EQ(now, fit.constraint_of(atom));

    fit.fitcc_device()->place_atom_at_sub_location(4, 3, 2, atom->get_id());
    // After placement the exact site takes the place of the locked area and the source says so,
    // but the region is kept.
    fit.design()->get_pre_or_post_fit_location_constraint(atom->get_id(), &now);
    EXPECT_EQ(now, FMAIN_LOCATION_CONSTRAINT({4, 3, 2}, FMAIN_FLOATING_CONSTRAINT(region),
                                             CONSTRAINT_SOURCE_POST_FIT_PLACEMENT));
    fit.design()->dump_locations_annotated_on_atoms("placement.echo");
    EXPECT_THAT(read_text_file("placement.echo"), HasSubstr(": a\nPlacement: X = 4, Y = 3, SUBLOCATION = 2\n"));
}

TEST(Constraints, ARectangleHasOneAtomTypeOnlyWhenItsSitesAgree)
{
    TEST_FITTER fit;
    const FITCC_DESIGN* design = fit.start()->get_design();
    // Logic tiles hold two kinds of site and still count as "lcell_comb". Adding the RAM column
    // makes three kinds and no common type. Rows -4 to 40 run past the device, and only the part
    // on it counts. The last rectangle has its corners the wrong way round and so contains no
    // site.
    const struct {
        AREA area;
        const char* type;
        std::size_t num_kinds_of_site;
    } cases[] = {
        {{1, 1, 2, 2}, "lcell_comb", 2}, {{2, 2, 1}, "ff", 1},      {{3, -4, 3, 40}, "ram", 1},
        {{2, 1, 3, 1}, "none", 3},       {{5, 5, 4, 4}, "none", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(design->get_region_block_type(&c.area), WYS_INFO::get_wysiwyg_type_for_string(c.type));
        std::vector<FITCC_DEVICE::ATOM_TYPE_AND_MODE> types;
        // The result tells whether any site was found, so it is false only for the case with no
        // kinds.
        EXPECT_EQ(design->get_all_region_block_types(&c.area, &types), c.num_kinds_of_site != 0);
        EXPECT_EQ(types.size(), c.num_kinds_of_site);
    }
}

TEST(ConstraintReports, RegionsReachTheFloorplanTheFieldDatabaseAndTheDump)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* member = fit.add_lut("a");
    const CDB_ATOM_NODE* other = fit.add_lut("b");
    const int outer = fit.add_region("outer", "X4_Y2_X5_Y4");
    const int inner = fit.add_region("inner", "", "outer");
    const FITCC_DESIGN* design = fit.start()->get_design();
    fit.put_in_region(member, inner);

    design->report_tlr_constraints();
    const CDB_DFP_RESULT* floorplan = fit.compile.chip()->get_dfp_result();
    // Puts the fields of a region's result in one string: name, parent, origin, first column,
    // width and height.
    const auto describe = [&](int id) {
        const CDB_DFP_RESULT_XR* xr = floorplan->get_dfp_result_xr(id);
        return fmt::format("{} in '{}' {} {} {}x{}", xr->name, xr->parent, xr->origin, xr->origin_x, xr->width,
                           xr->height);
    };
    EXPECT_EQ(floorplan->get_results().size(), 2u);
    // Both edges count, so X4 to X5 is 2 wide and Y2 to Y4 is 3 high. A region that floats has no
    // origin or size to give and shows X0_Y0 and -1.
    EXPECT_EQ(describe(outer), "outer in '' X4_Y2 4 2x3");
    EXPECT_EQ(describe(inner), "inner in 'outer' X0_Y0 -1 -1x-1");
    EXPECT_EQ(floorplan->get_atom_tlr_id(member->get_id()), inner);

    design->write_user_location_constraints_to_db();
    const IDB_DATABASE* fields = IDB_DATABASE::get_instance();
    // "inner" has no rectangle of its own, so its member gets that of "outer", given as corner and
    // size. The source still names "inner", the region the atom was put in.
    EXPECT_EQ(fields->get_data<GEN_RECT>(member->get_instance_name_id(), IDB_CONSTRAINT_RECTANGLE),
              (GEN_RECT{4, 2, 2, 3}));
    EXPECT_EQ(fields->get_data<std::string>(member->get_instance_name_id(), IDB_CONSTRAINT_SOURCE), "inner");
    // An atom without a constraint gets no rectangle, but the single tile field still reads false.
    EXPECT_FALSE(fields->get_data<GEN_RECT>(other->get_instance_name_id(), IDB_CONSTRAINT_RECTANGLE));
    EXPECT_EQ(fields->get_data<bool>(other->get_instance_name_id(), IDB_CONSTRAINT_IS_SINGLE_TILE), false);

    design->dump_user_location_constraints("constraints.echo");
    // The same split in the dump: a floating region has no hard constraint, and its soft one is
    // the rectangle of its parent. An atom is listed as a member of its own region, by id and
    // name.
    EXPECT_THAT(
        read_text_file("constraints.echo"),
        testing::AllOf(
            HasSubstr("  Region #2: inner\nHard Constraint: any location\nSoft Constraint: REGION_X4_Y2_X5_Y4\n"),
            HasSubstr("Members:   <none>\n"), HasSubstr(fmt::format("Members:   {} (a)\n", member->get_id()))));
}

TEST(ConstraintReports, AVeryLongDebugTextIsCut)
{
    const SCOPED_SWITCH tracing("fitcc_atom_assign_debug");
    TEST_FITTER fit;
    const CDB_ATOM_NODE* atom = fit.add_lut("a");
    // The name alone is longer than the limit checked below, so any debug line that includes it
    // has to be cut.
    const int region = fit.add_region(std::string(20000, 'r'));
    fit.start();
    // Capturing begins after the start, so only lines posted while the atom joins the region are
    // measured.
    CAPTURED_DEBUG debug;
    fit.put_in_region(atom, region);
    // The prefix is not part of the limit: the longest line is the prefix plus 16383 characters.
    EXPECT_EQ(std::ranges::max(debug.lines(), {}, &std::string::size).size(),
              std::strlen("m_atom_assign_debug: ") + 16383);
}

} // namespace
