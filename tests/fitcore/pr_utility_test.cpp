/*
 * Checks the queries and records of the partial reconfiguration utility on small projects built by
 * PR_TEST_PROJECT. The first tests cover discovery: which partitions, regions and atoms count as
 * reconfigurable or CVP, and which terminals may be modified. The later ones cover the tables that
 * callers fill, namely global signals, clock network regions, atom locations and polygons, with
 * their rules for repeated entries and their internal errors. Tests that look at echo files work
 * in a temporary folder, and the discovery echo is looked for only after the utility is destroyed.
 */
#include "fitcore/pr_test_project.h"
#include "platform/base/file_system.h"
#include "platform/ids/cdb_atom_type.h"
#include "platform/project/tsu_region.h"

#include <filesystem>

TEST(PrUtility, OutsideAReconfigurableProjectEveryAnswerIsNoAndNothingIsWritten)
{
    // Declared before the project and so destroyed after it: the utility, which the project's
    // destructor destroys, still finds the folder and the switch in place.
    TEMP_FOLDER folder;
    // The switch is on to show that it has no effect here: is_debug() must still answer false, and
    // no echo may appear.
    const SCOPED_SWITCH debug("fitcc_pr_debug");
    PR_TEST_PROJECT project(false);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    EXPECT_FALSE(utility->is_pr_compile());
    EXPECT_FALSE(utility->is_debug());
    EXPECT_FALSE(utility->is_static_region_compiled());
    EXPECT_FALSE(utility->has_pr_or_cvp_partitions());
    EXPECT_FALSE(utility->is_pr_atom(project.slot_atom) || utility->is_cvp_atom(project.flex_atom));
    EXPECT_EQ(utility->get_tsu_id_for_pid(project.pid("slot")), TSU_INVALID_ID);
    EXPECT_EQ(utility->get_pr_tsu_id_for_node(project.slot_atom), TSU_INVALID_ID);
    // The two modifiable answers run the other way from the rest: with nothing reconfigurable, no
    // output is restricted.
    EXPECT_TRUE(utility->is_modifiable_oterm(project.slot_atom->get_preferred_oterm()));
    EXPECT_TRUE(utility->get_boundary_port_drivers().empty());
    // The second call finds no instance and must do no harm. The echo is looked for only
    // afterwards, because destroying the utility is the last chance for it to be written.
    FITCC_PR_UTILITY::destroy();
    FITCC_PR_UTILITY::destroy();
    EXPECT_FALSE(std::filesystem::exists("pr_debug.echo"));
}

TEST(PrUtility, FindsTheReconfigurablePartitionsTheirRegionsAndTheCvpPartitions)
{
    TEMP_FOLDER folder;
    const SCOPED_SWITCH debug("fitcc_pr_debug");
    // "slot" is a member of region "r" and of "s" after it; "stray" is a member that no partition stands for.
    PR_TEST_PROJECT project(true);
    // Gives slot two regions, so that a lookup by partition has to choose. It must settle on r,
    // the lower id, while both regions still count in the set of region ids.
    const int second = project.add_pr_region("s", "X4_Y4_X5_Y5", "slot");
    project.fit.add_member("s", "stray");
    FITCC_PR_UTILITY_IMPL* utility = project.start();

    const int slot = project.pid("slot");
    const int flex = project.pid("flex");
    EXPECT_TRUE(utility->is_pr_compile());
    EXPECT_TRUE(utility->is_static_region_compiled());
    EXPECT_EQ(utility->get_pr_region_ids(), (std::set<int>{project.region, second}));
    EXPECT_EQ(utility->get_pr_partition_ids(), std::set<int>{slot});
    // flex is in no region. It counts as a CVP partition through its setting
    // PARTITION_ALLOW_MULTIPLE_PERSONAS alone.
    EXPECT_EQ(utility->get_cvp_partition_ids(), std::set<int>{flex});
    EXPECT_EQ(utility->get_tsu_id_for_pid(slot), project.region) << "the first region in id order";
    // Counts regions, not partitions: slot is the one reconfigurable partition, yet r and s make
    // two.
    EXPECT_EQ(utility->get_num_pr_regions(), 2);

    EXPECT_TRUE(utility->is_pr_atom(project.slot_atom));
    EXPECT_EQ(utility->get_pr_tsu_id_for_node(project.slot_atom), project.region);
    EXPECT_TRUE(utility->is_cvp_atom(project.flex_atom) && !utility->is_pr_atom(project.flex_atom));
    EXPECT_EQ(utility->get_pr_tsu_id_for_node(project.flex_atom), TSU_INVALID_ID);
    EXPECT_FALSE(utility->is_pr_or_cvp_atom(project.plain_atom));
    // An output in a CVP partition is closed to modification as well, although flex is not
    // reconfigurable.
    EXPECT_FALSE(utility->is_modifiable_oterm(project.flex_atom->get_preferred_oterm()));
    EXPECT_TRUE(utility->is_modifiable_oterm(project.plain_atom->get_preferred_oterm()));

    // Discovery again finds the same.
    EXPECT_TRUE(utility->find_pr_regions());
    EXPECT_TRUE(utility->find_cvp_partitions());
    EXPECT_EQ(utility->get_pr_partition_ids(), std::set<int>{slot});

    // The echo is read only once the utility is gone, so that its content is complete on disk.
    FITCC_PR_UTILITY::destroy();
    const std::string echo = read_text_file("pr_debug.echo");
    EXPECT_THAT(echo, testing::HasSubstr("PR region r\n contains partition slot id " + std::to_string(slot) + "\n"));
    EXPECT_THAT(echo, testing::HasSubstr("PR region s\n"));
}

TEST(PrUtility, APartitionThatTheBoundaryPortManagerDoesNotKnowIsNoReconfigurablePartition)
{
    PR_TEST_PROJECT project(true);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    // A partition assigned after the ports were derived has no id there.
    for (const ACF_ASSIGNMENT& assignment :
         parse_test_settings("[partition late]\nPARTITION_INSTANCE late\n").get_assignments())
        project.fit.compile.assign(assignment);
    project.add_pr_region("t", "X6_Y4_X7_Y5", "late");
    ASSERT_EQ(project.pid("late"), BPM_OPEN);
    // Makes the utility look at the regions again, now with t among them. Were BPM_OPEN to enter
    // the set of partitions, whatever has no partition id would pass for reconfigurable.
    utility->reset();
    EXPECT_FALSE(utility->is_pr_partition(BPM_OPEN));
    EXPECT_EQ(utility->get_pr_partition_ids(), std::set<int>{project.pid("slot")});
}

TEST(PrUtility, InputPortsThatCrossARegionBoundaryAreExcludedByPrimitiveType)
{
    PR_TEST_PROJECT project(true);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    // The answer depends on the primitive and the port together: DB_DATA_A is excluded on one LUT
    // type and not on the other, and the RAM type excludes DB_CLOCK2 but not DB_CLEAR0.
    const struct {
        CDB_ATOM_TYPE type;
        DB_INPUT_PORT_TYPE port;
        bool excluded;
    } cases[] = {
        {CDB_ATOM_HALVERNV_LCELL_COMB_ENUM, DB_DATA_A, true}, {CDB_ATOM_HALVERNV_FF_ENUM, DB_CLOCK, false},
        {CDB_ATOM_HALVERNV_FF_ENUM, DB_DATA_IN, true},        {CDB_ATOM_OBRELV_LUTRAM_ENUM, DB_CLOCK0, false},
        {CDB_ATOM_OBRELV_LUTRAM_ENUM, DB_DATA_IN, true},      {CDB_ATOM_HALVERNV_RAM_ENUM, DB_CLOCK2, true},
        {CDB_ATOM_HALVERNV_RAM_ENUM, DB_CLEAR0, false},       {CDB_ATOM_HALVERNV_RAM_ENUM, DB_PORT_A_DATA_IN, true},
        {CDB_ATOM_LCELL_COMB_ENUM, DB_DATA_A, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The name under "slot" puts the atom into the reconfigurable partition, which makes
        // "modifiable" the exact opposite of "excluded" below. The counter keeps the names
        // distinct.
        CDB_ATOM_NODE* atom = project.fit.compile.netlist()->create_node(
            c.type, project.fit.compile.name("slot|x" + std::to_string(n++)));
        const CDB_ATOM_ITERM* input = atom->create_input_term(c.port);
        EXPECT_EQ(utility->is_pr_excluded_iterm(input), c.excluded) << c.type << " " << c.port;
        EXPECT_EQ(utility->is_modifiable_iterm(input), !c.excluded) << "in a reconfigurable partition";
    }
    // No single threshold gives these answers: 294 is global while the larger 611 and 1017 are
    // not, and the neighbours 611 and 612 differ.
    for (const auto& [element, is_global] : {std::pair(611, false), std::pair(612, true), std::pair(1017, false),
                                             std::pair(294, true), std::pair(1024, true)})
        EXPECT_EQ(utility->is_global_wire_element(element), is_global) << element;
}

TEST(PrUtility, GlobalSignalsAreNumberedByTerminalAndRecordedByLocation)
{
    PR_TEST_PROJECT project(true);
    CDB_ATOM_NODE* ram =
        project.fit.compile.netlist()->create_node(CDB_ATOM_HALVERNV_RAM_ENUM, project.fit.compile.name("flex|ram"));
    const CDB_ATOM_OTERM* a = project.slot_atom->get_preferred_oterm();
    const CDB_ATOM_OTERM* b = ram->create_output_term(DB_PORT_A_DATA_OUT, 0);
    const CDB_ATOM_OTERM* b1 = ram->create_output_term(DB_PORT_A_DATA_OUT, 1);
    FITCC_PR_UTILITY_IMPL* utility = project.start();

    // Numbers are given at the first sight of a terminal: a gets 0, b gets 1, the repeated a keeps
    // 0, and b1 gets 2. Location (3,4) therefore holds {0,1} and (1,9) holds {2}.
    utility->add_global_oterm_at_location(3, 4, a);
    utility->add_global_oterm_at_location(3, 4, b);
    utility->add_global_oterm_at_location(3, 4, a);
    utility->add_global_oterm_at_location(1, 9, b1);
    EXPECT_EQ(*utility->get_global_signal_ids_at_location(3, 4), (std::set<int>{0, 1}));
    EXPECT_EQ(*utility->get_global_signal_ids_at_location(1, 9), std::set<int>{2}) << "another literal index";
    EXPECT_EQ(utility->get_global_signal_ids_at_location(9, 9), nullptr);
    // Iteration goes by coordinates, not by the order of insertion: (1,9) was added last but comes
    // before (3,4).
    EXPECT_EQ(utility->location_to_global_oterm_begin()->first, std::pair(1, 9));
    EXPECT_EQ(utility->get_global_oterm(2), b1);

    // Clears the locations only. The numbers must survive, since ids handed out earlier are still
    // resolved through get_global_oterm().
    utility->clear_location_to_global_oterm();
    EXPECT_FALSE(utility->has_location_to_global_oterm());
    utility->add_global_oterm_at_location(0, 0, b);
    EXPECT_EQ(*utility->get_global_signal_ids_at_location(0, 0), std::set<int>{1}) << "the numbering stays";
    // Three terminals were numbered, 0 to 2, so 3 is the first id out of range.
    EXPECT_INTERNAL_ERROR(utility->get_global_oterm(3), "FITCC",
                          "id < static_cast<int>(m_global_signal_id_to_oterm_map.size())");
    // With no location recorded, even asking for the end iterator is an error, so callers test
    // has_location_to_global_oterm() first.
    utility->clear_location_to_global_oterm();
    EXPECT_INTERNAL_ERROR(utility->location_to_global_oterm_end(), "FITCC", "has_location_to_global_oterm()");
}

TEST(PrUtility, ClockNetworkRecordsMergeAndAreDumpedInOrder)
{
    TEMP_FOLDER folder;
    PR_TEST_PROJECT project(true);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    CDB_ATOM_OTERM* clock = project.plain_atom->get_preferred_oterm();

    // An unknown id yields an empty record rather than an error, so callers can read the fields
    // without a test for null.
    const FITCC_PR_GLOBAL_GID_INFO& none = utility->get_region_for_gid(77);
    EXPECT_TRUE(!none.m_oterm && none.m_boxes.empty() && none.m_from_gid == 0xFFFFFFFF && !none.m_static_fanout);

    // Boxes are told apart by their lower corner. The second box shares (3,4) with the first and
    // is dropped, the third starts at (1,9) and is kept, and the null box adds nothing: four calls
    // leave two boxes.
    const FPP_BBOX first{3, 4, 5, 6};
    const FPP_BBOX same_corner{3, 4, 9, 9};
    const FPP_BBOX lower{1, 9, 2, 9};
    utility->add_region_for_gid(12, 7, clock, &first, true);
    utility->add_region_for_gid(12, 40, clock, &same_corner, false);
    utility->add_region_for_gid(12, 40, clock, &lower, false);
    utility->add_region_for_gid(12, 40, clock, nullptr, false);
    const FITCC_PR_GLOBAL_GID_INFO& info = utility->get_region_for_gid(12);
    EXPECT_EQ(info.m_from_gid, 40u);
    EXPECT_TRUE(info.m_static_fanout) << "a later call does not clear it";
    ASSERT_EQ(info.m_boxes.size(), 2u);
    // The set is ordered by corner, so (1,9) comes first and the last element is the box at (3,4).
    // Its x1 is 5 from the first call, not 9 from the second.
    EXPECT_EQ(info.m_boxes.rbegin()->x1, 5) << "the first box of a corner stays";

    utility->dump_region_for_gid("off.echo");
    EXPECT_FALSE(std::filesystem::exists("off.echo"));
    const SCOPED_SWITCH debug("fitcc_pr_debug");
    utility->dump_region_for_gid("gids.echo");
    EXPECT_EQ(read_text_file("gids.echo"), "GID-->GID 40-->12:\n\tstatic_fanout\n\t(1,9)-->(2,9)\n\t(3,4)-->(5,6)\n");

    // A record is bound to the terminal of its first call. Another terminal for id 12 is an error,
    // and so is a new id without a terminal.
    EXPECT_INTERNAL_ERROR(utility->add_region_for_gid(12, 1, project.slot_atom->get_preferred_oterm(), nullptr, false),
                          "FITCC", "oterm == info->m_oterm");
    EXPECT_INTERNAL_ERROR(utility->add_region_for_gid(13, 1, nullptr, nullptr, false), "FITCC",
                          "info->m_oterm != NULL");
}

TEST(PrUtility, AtomLocationsAndPolygonsKeepTheirFirstRecord)
{
    PR_TEST_PROJECT project(true);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    utility->set_atom_location(5, 1, 2, 3);
    // A repeated call for the same atom is ignored without an error, and the first location stays.
    utility->set_atom_location(5, 7, 7, 7);
    int x = 0, y = 0, sub_location = 0;
    utility->get_atom_location(5, x, y, sub_location);
    EXPECT_EQ(std::tuple(x, y, sub_location), std::tuple(1, 2, 3));
    EXPECT_INTERNAL_ERROR(utility->get_atom_location(6, x, y, sub_location), "FITCC",
                          "it != m_atom_id_to_loc_map.end()");
    EXPECT_INTERNAL_ERROR(utility->set_atom_location(-1, 0, 0, 0), "FITCC", "atom_id >= 0");

    const TSU_POLYGON polygon({TSU_RECT{{2, 2, 3, 3}}});
    utility->add_polygon_for_tsu_id(polygon, project.region);
    ASSERT_NE(utility->get_polygon_for_tsu_id(project.region), nullptr);
    EXPECT_EQ(utility->get_polygon_for_tsu_id(project.region)->get_rects().size(), 1u);
    EXPECT_EQ(utility->get_polygon_for_tsu_id(project.region + 1), nullptr);
    // Unlike a repeated atom location, a second polygon for the same region is an internal error.
    EXPECT_INTERNAL_ERROR(utility->add_polygon_for_tsu_id(polygon, project.region), "FITCC",
                          "get_polygon_for_tsu_id(tsu_id) == NULL");

    std::string name = "a|b:c|d";
    FITCC_PR_UTILITY_IMPL::replace_char_in_name(name, '|', '~');
    EXPECT_EQ(name, "a~b:c~d");
}
