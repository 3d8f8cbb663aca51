/*
 * Builds small designs on a test device and compares the figures that ZTK_GSTATS, the report
 * tables and ZTK_STATS derive from them. A grouper maps atoms to group numbers, collect_stats()
 * fills the figures of each group and the matrix between groups, and the getters read them back;
 * in the grouping by partition, group 0 is the top partition and group 1 is "core". The partition
 * grouper is made after activate_partitions(), because it reads the partitions of the design. The
 * table tests hand the collected statistics or the compile facade to ZTK_RPT_UTILITY and look up
 * rows by label.
 */
#include "db/ztk/statistics/ztk_gstats_groupers.h"
#include "db/ztk/statistics/ztk_stats.h"
#include "db/ztk/ztk_rpt_utility.h"
#include "db_ztk/fitted_design.h"
#include "platform/report/rdb_texts.h"
#include "support/report/report_support.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Pair;

namespace {

// Atoms named "cpu:core|..." and "core|..." both fall into this partition, so the tests can write
// the instance with or without its entity.
constexpr const char* k_two_partitions = "[partition core]\nPARTITION_INSTANCE cpu:core";

// A register in the top partition feeds a table in "core", which feeds a register there.
void build_crossing(FITTED_DESIGN& design)
{
    const TEST_NETLIST& atoms = design.atoms;
    CDB_ATOM_NODE* start = design.place(atoms.ff("start"), 1, 1);
    CDB_ATOM_NODE* logic = design.place(atoms.lut("cpu:core|logic", {atoms.out(start)}), 2, 1);
    // The register goes to the coordinates of the table that feeds it, so the two form one
    // combined pair in one LAB, while "start" stays a register without a table.
    design.place(atoms.ff("core|state", atoms.out(logic)), 2, 1);
    // Ends the fit but leaves the partitions inactive; a caller that groups by partition has to
    // activate them afterwards.
    design.finish_fit();
}

// Returns the cells after the label of the first row that matches. A row that has a label and no
// cells gives an empty list, while a missing row gives "<no row>", so a test can tell the two
// apart.
TEXT_ROW row_of(const RDB_OBJECT* table, const std::string& label)
{
    for (const TEXT_ROW& row : rows_of(table)) {
        // A blank row has no first cell to compare, so it has to be skipped before front() is
        // called.
        if (!row.empty() && row.front() == label)
            return {row.begin() + 1, row.end()};
    }
    return {"<no row>"};
}

// One group with a capacity of the test's choice.
struct FIXED_CAPACITY : ZTK_GSTATS_GROUP_ALPHA {
    // Gives the same answer for every group and statistic. The test changes the capacity after the
    // statistics were collected and the next table shows the new value, so the grouper has to stay
    // alive until the last table is filled.
    int get_availability(int, e_ZTK_GSTATS_INT_DATA_ENUM) const override { return capacity; }
    int capacity = 0;
};

} // namespace

TEST(GroupedStatistics, ACrossingConnectionCountsOnBothSides)
{
    FITTED_DESIGN design(k_two_partitions);
    build_crossing(design);
    design.activate_partitions();
    const ZTK_GSTATS_BY_PARTITION grouper(design.partitions);
    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, true, false));

    // The columns are the statistic, then its value for the top partition and for "core". The
    // connection from "start" to "logic" is an output of the one and an input of the other, and
    // counts as a connection in both; "core" adds its inner one from "logic" to "state", which
    // makes 2. The input of "core" starts at a register but ends at a table, so it is not a
    // registered input.
    const std::tuple<e_ZTK_GSTATS_INT_DATA_ENUM, int, int> expected[] = {
        {ZTK_STAT_OUTPUT_CONNECTIONS, 1, 0},
        {ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS, 1, 0},
        {ZTK_STAT_INPUT_CONNECTIONS, 0, 1},
        {ZTK_STAT_REGISTERED_INPUT_CONNECTIONS, 0, 0},
        {ZTK_STAT_CONNECTIONS, 1, 2},
        {ZTK_STAT_LOGIC_CELLS, 1, 1},
        {ZTK_STAT_PAIRS_REGISTER_ONLY, 1, 0},
        {ZTK_STAT_PAIRS_COMB_AND_REGISTER, 0, 1},
        {ZTK_STAT_LABS, 1, 1},
        {ztk_stat_of_element(DEV_ELEMENT_LCELL_FF), 0, 0},
    };
    for (const auto& [statistic, top, core] : expected)
        EXPECT_EQ(std::pair(stats.get_int_data(statistic, 0), stats.get_int_data(statistic, 1)), std::pair(top, core))
            << statistic;
    // The matrix holds a crossing in both directions. Its diagonal stays 0 although "core" has a
    // connection of its own, because connections within a group are not entered.
    EXPECT_EQ(stats.get_intergroup_matrix_data(0, 1), 1);
    EXPECT_EQ(stats.get_intergroup_matrix_data(1, 0), 1);
    EXPECT_EQ(stats.get_intergroup_matrix_data(1, 1), 0);
    // An object holds one collection at a time: a second one without free_stats() between them is
    // an internal error, which is why the statistics are freed before the next attempt.
    EXPECT_INTERNAL_ERROR(stats.collect_stats(&grouper, true, false), "ZTK", "m_stats == 0LL");

    stats.free_stats();
    // A netlist changed since the fit no longer matches its placement, so the collection is
    // refused with false and not with an internal error.
    design.compile.netlist()->set_bool_data(CDB_NETLIST_MODIFIED_SINCE_FIT, true);
    EXPECT_FALSE(stats.collect_stats(&grouper, true, false));
}

// A netlist large enough to have its connections counted beside the groups' own statistics counts each crossing as a
// small one does. The crossings share their places, which only the groups' statistics read.
TEST(GroupedStatistics, ManyCrossingConnectionsAreCountedBesideTheGroups)
{
    constexpr int k_crossings = 3000;
    FITTED_DESIGN design(k_two_partitions);
    const TEST_NETLIST& atoms = design.atoms;
    // Takes the first block at the coordinates each time, so thousands of atoms can sit on a few
    // places of the small test device.
    const auto put = [&](CDB_ATOM_NODE* atom, int x) {
        atoms.place(atom, design.device.place().get_blocks_at_coordinate(atom->get_default_dev_element(), x, 1).at(0));
        return atom;
    };
    for (int crossing = 0; crossing < k_crossings; ++crossing) {
        CDB_ATOM_NODE* start = put(atoms.ff(fmt::format("start{}", crossing)), 1);
        CDB_ATOM_NODE* logic = put(atoms.lut(fmt::format("cpu:core|logic{}", crossing), {atoms.out(start)}), 2);
        put(atoms.ff(fmt::format("core|state{}", crossing), atoms.out(logic)), 2);
    }
    design.finish_fit();
    design.activate_partitions();
    const ZTK_GSTATS_BY_PARTITION grouper(design.partitions);
    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, true, false));

    // LABs and cell pairs are left out here, because they depend on the places that the atoms
    // share. Each crossing gives "core" two connections, the one coming in and the one from table
    // to register, hence 2 * 3000 = 6000.
    const std::tuple<e_ZTK_GSTATS_INT_DATA_ENUM, int, int> expected[] = {
        {ZTK_STAT_OUTPUT_CONNECTIONS, k_crossings, 0},        {ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS, k_crossings, 0},
        {ZTK_STAT_INPUT_CONNECTIONS, 0, k_crossings},         {ZTK_STAT_REGISTERED_INPUT_CONNECTIONS, 0, 0},
        {ZTK_STAT_CONNECTIONS, k_crossings, 2 * k_crossings}, {ZTK_STAT_REGISTERED_CONNECTIONS, k_crossings, 0},
    };
    for (const auto& [statistic, top, core] : expected)
        EXPECT_EQ(std::pair(stats.get_int_data(statistic, 0), stats.get_int_data(statistic, 1)), std::pair(top, core))
            << statistic;
    EXPECT_EQ(stats.get_intergroup_matrix_data(0, 1), k_crossings);
    EXPECT_EQ(stats.get_intergroup_matrix_data(1, 0), k_crossings);
    EXPECT_EQ(stats.get_intergroup_matrix_data(1, 1), 0);
}

// An input without a source, before the one that crosses, leaves the crossing one's port found.
TEST(GroupedStatistics, AnOpenInputDoesNotHideTheCrossingOneAfterIt)
{
    FITTED_DESIGN design(k_two_partitions);
    const TEST_NETLIST& atoms = design.atoms;
    CDB_ATOM_NODE* start = design.place(atoms.ff("start"), 1, 1);
    // The null entry leaves the first input open and puts the crossing on the second. The open
    // input must not count either, so the expected number is 1 and not 2.
    design.place(atoms.lut("cpu:core|logic", {nullptr, atoms.out(start)}), 2, 1);
    design.finish_fit();
    design.activate_partitions();
    const ZTK_GSTATS_BY_PARTITION grouper(design.partitions);
    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, true, false));
    EXPECT_EQ(stats.get_int_data(ZTK_STAT_OUTPUT_CONNECTIONS, 0), 1);
    EXPECT_EQ(stats.get_int_data(ZTK_STAT_INPUT_CONNECTIONS, 1), 1);
    EXPECT_EQ(stats.get_intergroup_matrix_data(0, 1), 1);
    EXPECT_EQ(stats.get_intergroup_matrix_data(1, 1), 0);
}

// The grouping by partition, asked on the caller's thread alone.
struct PARTITIONS_ON_ONE_THREAD : ZTK_GSTATS_BY_PARTITION {
    using ZTK_GSTATS_BY_PARTITION::ZTK_GSTATS_BY_PARTITION;
    // Nothing but this answer differs from the base class, so a difference between the two sets of
    // figures can come only from the way the work is split.
    bool ready_for_threads(const CDB_ATOM_NETLIST&) const override { return false; }
};

// A netlist large enough for the connections and the ports to be counted on threads counts what one thread counts.
TEST(GroupedStatistics, ALargeNetlistCountsOnThreadsWhatOneThreadCounts)
{
    constexpr int k_crossings = 2800; // three atoms each, above the netlist size that the threads start at
    FITTED_DESIGN design(k_two_partitions);
    const TEST_NETLIST& atoms = design.atoms;
    // Placed together, which the counts of connections and ports do not look at.
    const auto place = [&](CDB_ATOM_NODE* atom) {
        TEST_NETLIST::place(
            atom, design.device.place().get_blocks_at_coordinate(atom->get_default_dev_element(), 1, 1).at(0));
        return atom;
    };
    for (int crossing = 0; crossing < k_crossings; ++crossing) {
        CDB_ATOM_NODE* start = place(atoms.ff(fmt::format("start{}", crossing)));
        CDB_ATOM_NODE* logic = place(atoms.lut(fmt::format("cpu:core|logic{}", crossing), {atoms.out(start)}));
        place(atoms.ff(fmt::format("core|state{}", crossing), atoms.out(logic)));
    }
    design.finish_fit();
    design.activate_partitions();
    design.partitions->update_ports();

    const ZTK_GSTATS_BY_PARTITION on_threads(design.partitions);
    ZTK_GSTATS beside(design.compile.netlist());
    // The survey of the ports is started before collect_stats(), and collect_partition_stats()
    // comes after both. The object called "alone" goes without a survey and must still arrive at
    // the same port counts.
    beside.survey_ports_beside(design.partitions);
    ASSERT_TRUE(beside.collect_stats(&on_threads, true, false));
    beside.collect_partition_stats(design.partitions);
    const PARTITIONS_ON_ONE_THREAD on_one_thread(design.partitions);
    ZTK_GSTATS alone(design.compile.netlist());
    ASSERT_TRUE(alone.collect_stats(&on_one_thread, true, false));
    alone.collect_partition_stats(design.partitions);

    // Fixed numbers come first, since comparing the two objects with each other would not notice a
    // mistake that both share.
    EXPECT_EQ(beside.get_int_data(ZTK_STAT_OUTPUT_CONNECTIONS, 0), k_crossings);
    EXPECT_EQ(beside.get_int_data(ZTK_STAT_INPUT_CONNECTIONS, 1), k_crossings);
    EXPECT_EQ(beside.get_int_data(ZTK_STAT_CONNECTIONS, 1), 2 * k_crossings);
    EXPECT_EQ(beside.get_int_data(ZTK_STAT_INPUT_PORTS, 1), k_crossings);
    EXPECT_EQ(beside.get_intergroup_matrix_data(0, 1), k_crossings);
    for (int group = 0; group < 2; ++group) {
        // ZTK_STAT_NONE serves as the end of the range, so a statistic added before it is compared
        // as well.
        for (int statistic = 0; statistic < ZTK_STAT_NONE; ++statistic) {
            const auto id = static_cast<e_ZTK_GSTATS_INT_DATA_ENUM>(statistic);
            EXPECT_EQ(beside.get_int_data(id, group), alone.get_int_data(id, group)) << group << " " << statistic;
        }
        for (int other = 0; other < 2; ++other)
            EXPECT_EQ(beside.get_intergroup_matrix_data(group, other), alone.get_intergroup_matrix_data(group, other));
    }
}

TEST(GroupedStatistics, EntitiesAreNumberedByTheirFirstAtom)
{
    FITTED_DESIGN design;
    design.atoms.lut("alu:b|x");
    design.atoms.lut("alu:a|x");
    // The memory is named without its entity and still joins "alu:b", which got number 0 because
    // its table came first. Its size is 2^4 words of 2 bits, the 32 memory bits expected below.
    const CDB_ATOM_NODE* last = design.atoms.ram("b|memory", 4, 2);
    const ZTK_GSTATS_BY_ENTITY grouper(design.compile.netlist());
    EXPECT_EQ(grouper.get_group_id(last), 0);
    EXPECT_EQ(grouper.get_group_name(1), "alu:a");
    EXPECT_EQ(grouper.get_group_name(2), std::nullopt);

    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, false, false));
    EXPECT_EQ(stats.get_int_data(ZTK_STAT_MEMORY_BITS, 0), 32);
    EXPECT_EQ(stats.get_int_data(ztk_stat_of_element(DEV_ELEMENT_MEDIUM_EAB), 0), 1); // estimated: nothing is placed
    EXPECT_EQ(stats.get_int_data(ZTK_STAT_MEMORY_BITS, 1), 0);
}

TEST(RowLists, TheDspLabelOfOneFamilyDoesNotReachAnother)
{
    TEST_DEVICE device(DEV_FAMILY_WJW);
    device.set_traits({DEV_FAMILY_TRAIT_HAS_18_BIT_DSP_ELEMENTS});
    const auto dsp_label = [](DEV_FAMILY_ENUM family, bool estimate) {
        const ZTK_GSTATS_LIST list = ZTK_GSTATS::get_enum_list_for_family(family, estimate, false);
        return std::ranges::find(list, ZTK_STAT_DSP_ELEMENTS, &s_ZTK_GSTATS_LIST_ITEM::id)->name;
    };
    // The calls follow each other on purpose of the check: the 18-bit label given first must not
    // stay behind in the list for an estimate or in that of another family.
    EXPECT_EQ(dsp_label(DEV_FAMILY_WJW, false), RDB_DSP_18_BIT_BLOCK_ELEMENTS);
    EXPECT_EQ(dsp_label(DEV_FAMILY_WJW, true), RDB_DSP_9_BIT_BLOCK_ELEMENTS);
    EXPECT_EQ(dsp_label(DEV_FAMILY_GALTOR, false), RDB_DSP_9_BIT_BLOCK_ELEMENTS);
}

TEST(StatisticsTable, CellsShowUseOverCapacity)
{
    FITTED_DESIGN design;
    for (const char* name : {"a", "b"}) {
        design.atoms.ff(name);
        design.atoms.clock_buffer(std::string(name) + "_clock", nullptr);
    }
    const std::string clocks = "Clocks";
    // Gives the element the name under which its row is found. The capacity in that row comes from
    // the grouper, not from the 4 passed here.
    design.device.element(design.atoms.find("a_clock")->get_default_dev_element(), 4, clocks);
    FIXED_CAPACITY grouper;
    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, false, false));

    // Without a capacity the cell shows the bare use. 2 of 3 is 66.67 %, which the statistic
    // rounds to 67 and the element cuts to 66; 2 of 201 is 0.995 %, shown as "< 1 %". With a
    // capacity of 1 the statistic is cut down to 1 unless the table is uncapped, while the element
    // shows 200 % either way.
    const struct {
        int capacity;
        bool uncapped;
        const char* statistic;
        const char* element;
    } cases[] = {
        {0, false, "2", "2"},
        {3, false, "2 / 3 ( 67 % )", "2 / 3 ( 66 % )"},
        {201, false, "2 / 201 ( < 1 % )", "2 / 201 ( < 1 % )"},
        {1, false, "1 / 1 ( 100 % )", "2 / 1 ( 200 % )"},
        {1, true, "2 / 1 ( 200 % )", "2 / 1 ( 200 % )"},
    };
    for (const auto& c : cases) {
        grouper.capacity = c.capacity;
        RDB_TABLE_OBJECT table("");
        ZTK_RPT_UTILITY::populate_rpt_table(DEV_FAMILY_SORREL, &table, &stats, false, false, c.uncapped, false, false,
                                            false);
        EXPECT_EQ(value_of(&table, RDB_TOTAL_REGISTERS), c.statistic);
        EXPECT_EQ(value_of(&table, clocks), c.element);
    }
}

TEST(StatisticsTable, ThePackingDifficultyIsAWordOrIsLeftOut)
{
    FITTED_DESIGN design("", DEV_FAMILY_HALVERNV);
    design.atoms.lut("a");
    const ZTK_GSTATS_GROUP_ALPHA grouper;
    ZTK_GSTATS stats(design.compile.netlist());
    ASSERT_TRUE(stats.collect_stats(&grouper, false, true));
    // Fills a new table for each call, so that rows of an earlier choice of flags cannot answer
    // for a later one.
    const auto cell = [&](const std::string& label, bool packing_difficulty, bool alm_list) {
        RDB_TABLE_OBJECT table("");
        EXPECT_TRUE(ZTK_RPT_UTILITY::populate_rpt_table(DEV_FAMILY_HALVERNV, &table, &stats, false, false, false,
                                                        packing_difficulty, alm_list, false));
        return value_of(&table, label);
    };
    EXPECT_EQ(cell(RDB_LU_PACKING_DIFFICULTY, true, true), RDB_LU_PACKING_DIFFICULTY_LOW);
    EXPECT_EQ(cell(RDB_LU_PACKING_DIFFICULTY, false, true), "<no row>");
    // Without the ALM list the same word stands under another label.
    EXPECT_EQ(cell("Difficulty Clustering Region", true, false), RDB_LU_PACKING_DIFFICULTY_LOW);
    EXPECT_EQ(cell(RDB_LU_ALM_NEEDED, false, true), "1");
    EXPECT_EQ(cell(RDB_TOTAL_IO_REGISTERS, false, true), "0");
}

TEST(PartitionSummary, ShowsFamilyRowsTheMatrixAndThePorts)
{
    FITTED_DESIGN design(k_two_partitions);
    const TEST_NETLIST& atoms = design.atoms;
    build_crossing(design);
    design.activate_partitions();
    // Added during the fit, after the ports were first derived.
    CDB_ATOM_NODE* zero = design.place(atoms.lut("core|zero", {}, 0), 3, 1);
    design.place(atoms.lut("sink", {atoms.out(zero), atoms.out(atoms.find("cpu:core|state"))}), 1, 2);
    design.finish_fit();

    const auto table = ZTK_RPT_UTILITY(design.compile.facade()).collect_partition_summary_table(false);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get_name(), std::string("Fitter ") + RDB_PARTITION_STATS);
    // Three connections cross: "start" to "logic", and "zero" and "state" to "sink". The first
    // needs an input port of "core" and the others two output ports, of which "state" is the
    // registered one. Each partition uses 2 cells, in "core" because "logic" and "state" share
    // one, and 2 / 52 is 3.8 %, shown as 4 %.
    const std::pair<std::string, TEXT_ROW> expected[] = {
        {"Statistic", {"Top", "core"}},
        {RDB_TOTAL_LCELLS, {"2 / 52 ( 4 % )", "2 / 52 ( 4 % )"}},
        {"    -- Top", {"0", "3"}},
        {"    -- core", {"3", "0"}},
        {"Partition Interface", {}},
        {"    -- Input Ports", {"0", "1"}},
        {"    -- Output Ports", {"0", "2"}},
        {"    -- Registered Output Ports", {"0", "1"}},
        {"    -- Output Ports driven by GND", {"0", "1"}},
        {"    -- Input Ports with no Source", {"0", "0"}},
        {"    -- Output Ports with no Fanout", {"0", "0"}},
    };
    for (const auto& [label, cells] : expected)
        EXPECT_EQ(row_of(table.get(), label), cells) << label;
}

TEST(Summaries, AreLeftOutWhenThereIsNothingToShow)
{
    FITTED_DESIGN design;
    build_crossing(design);
    design.activate_partitions();
    const ZTK_RPT_UTILITY utility(design.compile.facade());
    CAPTURED_DEBUG debug;
    EXPECT_FALSE(utility.collect_partition_summary_table(false));
    EXPECT_FALSE(utility.collect_tessel_region_summary_table(false));
    design.add_region(1, "r", 1, 1, 1, 1);
    // Now that a region exists, the cleared status is the reason that remains for leaving the
    // table out.
    design.compile.cap()->clear_compile_status(HDB_STATUS_FITTED);
    EXPECT_FALSE(utility.collect_tessel_region_summary_table(false));
    for (const char* reason : {"no partitions!", "no regions!", "fitter failed!"})
        EXPECT_TRUE(debug.has(reason)) << reason;
}

TEST(RegionSummary, SetsUseAgainstWhatTheRegionOffers)
{
    FITTED_DESIGN design;
    // The region starts at X1_Y1 and is 5 wide and 3 high. Four of its columns hold LABs, 4 * 3 =
    // 12, and the fifth holds the one memory block.
    design.add_region(2, "block", 1, 1, 5, 3);
    design.place(design.atoms.lut("inside"), 1, 1, 2);
    design.place(design.atoms.ram("memory", 4, 2), 5, 1, 2);
    // No region has the number 9, so this atom is counted under "Root_Region" and not under
    // "block", although it lies inside the rectangle of "block".
    design.place(design.atoms.lut("in_a_region_of_the_fitter"), 2, 2, 9);
    design.finish_fit();

    const auto table = ZTK_RPT_UTILITY(design.compile.facade()).collect_tessel_region_summary_table(false);
    ASSERT_TRUE(table);
    const std::string memory =
        design.device.element(DEV_ELEMENT_MEDIUM_EAB).get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    EXPECT_THAT(row_of(table.get(), "Statistic"), ElementsAre("Root_Region", "block"));
    EXPECT_THAT(row_of(table.get(), "Total LABs:  partially or completely used"),
                ElementsAre("1 / 13 ( 8 % )", "1 / 12 ( 8 % )"));
    EXPECT_THAT(row_of(table.get(), memory), ElementsAre("0 / 1 ( 0 % )", "1 / 1 ( 100 % )"));
    EXPECT_THAT(row_of(table.get(), "    -- Origin"), ElementsAre("--", "X1_Y1"));
    EXPECT_THAT(row_of(table.get(), "    -- Width"), ElementsAre("--", "5"));
}

TEST(CompileStatistics, FillARecordForEachRegionAndPartition)
{
    FITTED_DESIGN design(k_two_partitions);
    design.add_region(1, "block", 1, 1, 5, 3);
    design.add_region(2, "east", 6, 1, 2, 2);
    build_crossing(design);
    // build_crossing() places "start" without a region, so it is assigned to "block" here. It is
    // the one atom there, hence one register, one LAB and no tables in the node counts.
    design.floorplan().add_atom_tlr_id(design.atoms.find("start")->get_id(), 1);

    ZTK_STATS_ALL_STATS result;
    ZTK_STATS stats(design.compile.cap());
    // The second run fills the same result object and must give the same figures, which shows that
    // get_stats() replaces a record and does not add to it.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(stats.get_stats(ZTK_STATS_TS_AND_DP, &result), ZTK_STATS_SUCCESS);
        const ZTK_STATS_TS_REGION_STATS& block = result.get_ts_stats()->m_region_stats.at("block");
        EXPECT_THAT(block.m_resource_avail, ElementsAre(Pair(DEV_ELEMENT_LAB, 12), Pair(DEV_ELEMENT_MEDIUM_EAB, 1),
                                                        Pair(DEV_ELEMENT_LCELL_COMB, 48), Pair(DEV_ELEMENT_FF, 48)));
        EXPECT_THAT(block.m_node_counts, ElementsAre(Pair(DEV_ELEMENT_LAB, 1), Pair(DEV_ELEMENT_LCELL_COMB, 0),
                                                     Pair(DEV_ELEMENT_LCELL_FF, 1)));
        EXPECT_THAT(block.m_connection_stats, ElementsAre(0, 0, 1, 1));
        const ZTK_STATS_TS_REGION_STATS& east = result.get_ts_stats()->m_region_stats.at("east");
        EXPECT_EQ(east.m_num_memlabs, 1);
        EXPECT_THAT(east.m_resource_avail, Contains(Pair(DEV_ELEMENT_MAC_MULT, 2)));
        EXPECT_FALSE(result.get_ts_stats()->m_elements.contains(DEV_ELEMENT_MAC));
        // As in the matrix of the groups, the inner connection of "core" is not counted.
        EXPECT_THAT(result.get_dp_stats()->m_region_stats.at("core").m_connections_to,
                    ElementsAre(Pair("Top", 1), Pair("core", 0)));
    }
    // No boundary port manager may stay active once the statistics are done, or later code would
    // find one that belongs to this design.
    EXPECT_EQ(bpm_drl_get_active_boundary_port_manager(), nullptr);
}

TEST(CompileStatistics, SayWhatIsMissing)
{
    ZTK_STATS_ALL_STATS result;
    EXPECT_EQ(ZTK_STATS(nullptr).get_stats(ZTK_STATS_TS, &result), ZTK_STATS_NO_NETLIST);

    FITTED_DESIGN design(k_two_partitions);
    ZTK_STATS stats(design.compile.cap());
    build_crossing(design);
    // A region at -1, -1 without a size has no place on the chip, so the floorplan offers nothing
    // to count against.
    design.add_region(1, "unplaced", -1, -1, 0, 0);
    EXPECT_EQ(stats.get_stats(ZTK_STATS_TS_AND_DP, &result), ZTK_STATS_NO_FLOORPLAN_RESULTS);
    EXPECT_TRUE(result.get_dp_stats()->m_region_stats.empty());
    EXPECT_EQ(result.get_ts_stats(), nullptr);

    design.add_region(1, "placed", 1, 1, 1, 1);
    design.device.die().set_has_graphs(false);
    EXPECT_EQ(stats.get_stats(ZTK_STATS_TS_AND_DP, &result), ZTK_STATS_NO_CHIP_MAP);
    // The partition records are filled for both partitions although the call reports a failure, so
    // a filled result does not mean success.
    EXPECT_EQ(result.get_dp_stats()->m_region_stats.size(), 2u);

    // The part is checked even when partition statistics alone are asked for.
    design.compile.chip()->set_part_enum(DEV_PART_GENERIC);
    EXPECT_EQ(stats.get_stats(ZTK_STATS_DP, &result), ZTK_STATS_DEVICE_MISMATCH);
}

TEST(CompileStatistics, CountTheResourcesOfARegionThatWasNeverFitted)
{
    // X4_Y1 is a LAB and X5_Y1 the memory block; X5_Y2 adds no second block. The rectangle that
    // runs to column 99 leaves the device and adds nothing, or the LABs of row 3 would raise the
    // count above 1.
    FITTED_DESIGN design(
        "[region bent]\nXR_RECTANGLE = X4_Y1_X5_Y1\nXR_RECTANGLE = X5_Y2\nXR_RECTANGLE = X1_Y3_X99_Y3");
    ZTK_STATS_ALL_STATS result;
    // The region is named twice and still counted once.
    ASSERT_EQ(ZTK_STATS::get_ts_resource_stats_non_dfp(&result, {{"bent"}, {"bent"}}), ZTK_STATS_SUCCESS);
    const ZTK_ELEMENT_COUNTS& avail = result.get_ts_stats()->m_region_stats.at("bent").m_resource_avail;
    EXPECT_EQ(avail.at(DEV_ELEMENT_LAB), 1);
    EXPECT_EQ(avail.at(DEV_ELEMENT_MEDIUM_EAB), 1);
    EXPECT_TRUE(result.is_child(DEV_ELEMENT_LCELL_FF));
    EXPECT_EQ(result.translate_element_enum_to_ui_string(DEV_ELEMENT_INVALID), "Pre-placed nodes");
}
