/*
 * Takes the incremental compilation report of the fitter through its life: create_zic_report()
 * makes the one current report, the setters and collect_placement_data() record figures, and
 * flush_zic_report() writes the tables and ends the report. Tests read the figures from the report
 * before the flush, or from the tables in its section folder after it. The report is reached
 * through static functions, so one left behind would still be there for the next test; the
 * destructor of ZIC_FIT flushes for that reason. In a rapid recompile the flush compares the
 * places at creation with the current ones, and the routing with saved constraints.
 */
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"
#include "db_ztk/fitted_design.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/persist/dbm_info.h"
#include "platform/report/rdb_texts.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cut_tv2_iwap_info.h"
#include "support/report/report_support.h"

using testing::ElementsAre;

namespace {

// The section and its tables are found by these exact names. A name that is not there gives null,
// which the tests also use to show that a table was left out.
constexpr const char* k_section = "Fitter Incremental Compilation Section";
constexpr const char* k_summary = "Incremental Compilation Preservation Summary";
constexpr const char* k_settings = "Incremental Compilation Partition Settings";
constexpr const char* k_netlist = "Incremental Compilation Netlist Preservation";
constexpr const char* k_placement = "Incremental Compilation Placement Preservation";
constexpr const char* k_routing = "Incremental Compilation Routing Preservation";
constexpr const char* k_regions = "Incremental Compilation Tessel Region Preservation";

// A design of the top partition and "core", a second partition "alu" of two instances; the report is made once the
// partitions are active, as the fitter makes it.
struct ZIC_FIT : FITTED_DESIGN {
    // The settings come before the first section heading, so they apply to the whole design. The
    // text for "core" is followed directly by the next heading and therefore has to end with a
    // line break of its own; the general settings get one added.
    explicit ZIC_FIT(const std::string& settings = "", const std::string& core_settings = "")
        : FITTED_DESIGN(settings + "\n[partition core]\nPARTITION_INSTANCE core\n" + core_settings +
                        "[partition alu]\nPARTITION_INSTANCE alu:add\nPARTITION_INSTANCE alu:mul\n")
    {
        // One connection runs from the top partition to "core" and two from "core" to "alu", one
        // for each instance. The routing tests expect these counts.
        top = atoms.lut("top_lut");
        core = atoms.lut("core|lut", {atoms.out(top)});
        add = atoms.ff("alu:add|reg", atoms.out(core));
        mul = atoms.ff("alu:mul|reg", atoms.out(core));
        activate_partitions();
    }
    // Runs before the base class is destroyed, so the design is still there for the report to
    // read. After a test that has already flushed, it does nothing.
    ~ZIC_FIT() { ZTK_ZIC_RPT::flush_zic_report(); }

    ZTK_ZIC_RPT_IMPL* create()
    {
        // The cast opens up the members of the implementation, such as get_summary(). The caller
        // does not own the report and may use the pointer only until the flush.
        return static_cast<ZTK_ZIC_RPT_IMPL*>(ZTK_ZIC_RPT::create_zic_report(compile.facade()));
    }
    // Passes false and gets null as long as nothing has created the section, so table() has to
    // check it first.
    RDB_FOLDER_OBJECT* section() const { return rdb_get_folder_by_name(compile.report_folder(), k_section, false); }
    const RDB_OBJECT* table(const char* name) const { return section() ? find_panel(section(), name) : nullptr; }
    int partition(const char* name) const { return partitions->get_partition_id(name); }
    // Routes the fit and saves its routing as the constraints that a rapid recompile keeps. The saved route of the net
    // from "top_lut" then takes a wire that the fit's does not: with `DETOUR`, to its one input by name; with
    // `DETOUR_TO_EVERY_INPUT`, to every input that no destination names.
    enum SAVED_ROUTE { AS_ROUTED, DETOUR, DETOUR_TO_EVERY_INPUT };
    // An assertion that fails in here leaves this function but not the test that called it, which
    // then goes on without saved constraints.
    void route_and_save(SAVED_ROUTE route = AS_ROUTED)
    {
        finish_fit();
        compile.chip()->set_netlist_good(true);
        RCF_INTERFACE_WRAPPER saved;
        ASSERT_TRUE(saved.collect(compile.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
        if (route != AS_ROUTED) {
            using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
            using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
            RCF_INTERFACE_SIGNAL_CONSTRAINT signal("top_lut");
            // The table in "core" has one input, fed by "top_lut", so the first terminal is the
            // end of the connection to be changed.
            const CDB_ATOM_ITERM* input = *core->iterms().begin();
            // The -1 makes this the first step of the route. The index that comes back is the
            // parent for what follows, which hangs the destination on the detour wire.
            const int wire = signal.add_step({CHOICE::element(DEV_ELEMENT_LOCAL_LINE, 1, 1, 0, 0)}, -1);
            if (route == DETOUR) {
                signal.add_destination(
                    CHOICE::destination("core|lut", rcf_port_name(input), input->get_literal_index()), wire);
            } else {
                STEP& every_input = signal.steps()[signal.add_step({}, wire)];
                // This step holds no choices; the two flags make it a destination that stands for
                // every input without naming one.
                every_input.set_bool_data(STEP::IS_DESTINATION, true);
                every_input.set_bool_data(STEP::ALL_DESTINATIONS, true);
            }
            saved.add_signal_constraint(std::move(signal));
        }
        // The constraints go into the database named after "top" and the map type, where a rapid
        // recompile looks for them. Without this file there is no routing to compare with.
        ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(gen_generate_pdb_filename("top", DBM_TYPE_MAP), &saved));
    }
    // Binds the factory by library and function name. The tests that call collect_placement_data()
    // create this manager first, some of them without using the pointer.
    AMM_ATOM_MOD_MANAGER* amm() const
    {
        return DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, compile.netlist(), partitions);
    }

    CDB_ATOM_NODE* top = nullptr;
    CDB_ATOM_NODE* core = nullptr;
    CDB_ATOM_NODE* add = nullptr;
    CDB_ATOM_NODE* mul = nullptr;
};

} // namespace

TEST(ZicReport, ExistsFromCreationToFlush)
{
    ZIC_FIT fit;
    EXPECT_EQ(ZTK_ZIC_RPT::get_zic_report(), nullptr);
    ZTK_ZIC_RPT::flush_zic_report(); // nothing to flush
    ZTK_ZIC_RPT* report = fit.create();
    EXPECT_EQ(ZTK_ZIC_RPT::get_zic_report(), report);
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_EQ(ZTK_ZIC_RPT::get_zic_report(), nullptr);
}

TEST(ZicReport, WithoutPartitionsTheFlushWritesNothingAndRecordsAreIgnored)
{
    FITTED_DESIGN design;
    ZTK_ZIC_RPT_IMPL* report = static_cast<ZTK_ZIC_RPT_IMPL*>(ZTK_ZIC_RPT::create_zic_report(design.compile.facade()));
    report->set_preserved_stats(1, 1, 2);
    report->set_preserved_placement_stats(1, 1, 2, {}, {}, {});
    report->set_preserved_tile_stats(3);
    // The achieved routing does not depend on partitions.
    report->set_constrained_route_stats(5, 9);
    const ZTK_ZIC_RPT_SUMMARY& s = report->get_summary();
    // The netlist, placement and tile figures stay 0 without partitions, and the routing total of
    // 9 is taken over.
    EXPECT_EQ(std::tuple(s.netlist_total, s.placement_total, s.tiles_locked_to_high_speed, s.routing_total),
              std::tuple(0, 0, 0, 9));
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_EQ(ZTK_ZIC_RPT::get_zic_report(), nullptr);
    EXPECT_EQ(rdb_get_folder_by_name(design.compile.report_folder(), k_section, false), nullptr);
}

TEST(ZicReport, WritesSixTablesAboveTheConflictTablesOfTheFit)
{
    ZIC_FIT fit("INCREMENTAL_REUSE = ON");
    fit.amm();
    ZTK_ZIC_RPT* report = fit.create();
    auto* section = report->get_section_folder(true)->dynamic_cast_to_RDB_FOLDER_OBJECT();
    // This table enters the section before the report writes anything, and the flush must still
    // put its own six tables above it.
    section->add_object_to_list(rdb_create_table("Incremental Compilation Routing Conflicts"));
    report->collect_placement_data();
    report->add_tessel_region("r", {fit.partition("core")}, 1, 1, 2, 2);
    report->set_netlist_data({{"|", 4, 4}});
    // A matrix has one row for each partition and in it one entry for each partition up to itself,
    // so a pair is stored once: 1 + 2 + 3 = 6 entries for "Top", "core" and "alu". With a 1 in
    // each, they add up to the totals of 6 passed below.
    const ZTK_ZIC_RPT_PARTITION_MATRIX ones = {{1}, {1, 1}, {1, 1, 1}};
    report->set_partition_constrained_route_stats(6, 6, ones, ones);
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_THAT(names_in(fit.section()), ElementsAre(k_summary, k_settings, k_netlist, k_placement, k_routing,
                                                     k_regions, "Incremental Compilation Routing Conflicts"));
}

TEST(ZicReport, ATableOfAnExistingNameIsMergedIntoIt)
{
    ZIC_FIT fit;
    ZTK_ZIC_RPT_IMPL* report = fit.create();
    for (const char* region : {"first", "second"}) {
        auto table = rdb_create_table(k_regions);
        // The second table brings the same header, which must not show up again among the data
        // rows when the two are merged.
        table->add_row({"header"});
        table->add_row({region});
        report->add_table_to_section(std::move(table), true);
    }
    EXPECT_THAT(names_in(fit.section()), ElementsAre(k_regions));
    EXPECT_THAT(data_rows_of(fit.table(k_regions)), ElementsAre(TEXT_ROW{"first"}, TEXT_ROW{"second"}));
}

TEST(ZicReport, CappedPercentagesReachOneHundredOnlyWhenEverythingIsKept)
{
    // 99999 of 100000 is 99.999 %, which would print as 100.00, so it is held at 99.99. A whole of
    // 0 or less gives 0 instead of a division, and 5 of 4 stays 125, since the cap only keeps an
    // incomplete share from looking complete.
    const struct {
        int part, whole;
        double percentage;
    } cases[] = {{99999, 100000, 99.99}, {100000, 100000, 100}, {95, 100, 95}, {0, 0, 0}, {3, -1, 0}, {5, 4, 125}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZTK_ZIC_RPT_IMPL::get_capped_percentage(c.part, c.whole), c.percentage)
            << c.part << " of " << c.whole;
}

TEST(ZicReport, TheSummaryCapsPlacementButNotTheNetlist)
{
    ZIC_FIT fit("INCREMENTAL_REUSE = ON");
    ZTK_ZIC_RPT* report = fit.create();
    // The arguments are what was requested, what was achieved and the total. Netlist and placement
    // get the same numbers, so the rows below differ by the cap alone.
    report->set_preserved_stats(100000, 99999, 100000);
    report->set_preserved_placement_stats(100000, 99999, 100000, {}, {}, {});
    report->set_partition_constrained_route_stats(0, 0, {{0}, {0, 0}, {0, 0, 0}}, {{0}, {0, 0}, {0, 0, 0}});
    ZTK_ZIC_RPT::flush_zic_report();
    // Sorrel has neither routing constraints nor power tiles, so the placement rows end the table.
    EXPECT_THAT(rows_of(fit.table(k_summary)), ElementsAre(TEXT_ROW{"Type", "Value"}, TEXT_ROW{"Netlist"},
                                                           TEXT_ROW{"    -- Requested", "100000 / 100000 ( 100.00 % )"},
                                                           TEXT_ROW{"    -- Achieved", "99999 / 100000 ( 100.00 % )"},
                                                           TEXT_ROW{}, TEXT_ROW{"Placement (by node)"},
                                                           TEXT_ROW{"    -- Requested", "100000 / 100000 ( 100.00 % )"},
                                                           TEXT_ROW{"    -- Achieved", "99999 / 100000 ( 99.99 % )"}));
    const CUT_TV2_IWAP_INFO* info = CUT_TV2_IWAP_INFO::get_instance();
    EXPECT_EQ(info->reuse_mode, 1);
    // The shared information record gets the plain percentage for both, without the cap or the
    // rounding of the table.
    EXPECT_FLOAT_EQ(info->netlist_achieved, 99.999f);
    EXPECT_FLOAT_EQ(info->placement_achieved, 99.999f);
}

TEST(ZicReport, WithRoutingAndTilesTheSummaryReadsInFull)
{
    ZIC_FIT fit("INCREMENTAL_REUSE = ON");
    fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS, DEV_FAMILY_TRAIT_HAS_POWER_TILES});
    fit.amm();
    // Of four tiles, the first and the last are locked to high speed; the second is high-speed by the fitter's choice.
    CDB_PWR_TILE_SETTING_INFO* tiles = fit.compile.chip()->get_pwr_tile_setting_info();
    // The tiles count from 0. Tiles 0, 2 and 3 are constrained, but 2 is set to low power, which
    // leaves 2 tiles locked to high speed.
    tiles->init_tiles(4);
    tiles->set_tile_is_constrained(0, true);
    tiles->set_tile_is_constrained(2, true);
    tiles->set_pwr_setting_of_tile(2, CDB_PWR_TILE_SETTING_LOW_POWER);
    tiles->set_tile_is_constrained(3, true);
    ZTK_ZIC_RPT* report = fit.create();
    report->set_preserved_tile_stats(7); // the count of the tiles replaces it
    report->collect_placement_data();
    // A count set after the collection is added to it: 2 tiles found and 1 more make the 3 in the
    // last row. The 7 set before the collection is lost.
    report->set_preserved_tile_stats(1);
    report->set_preserved_stats(3, 2, 4);
    const ZTK_ZIC_RPT_PARTITION_MATRIX none = {{0}, {0, 0}, {0, 0, 0}};
    report->set_partition_constrained_route_stats(10, 20, none, none);
    // The second call reports 12 nets kept of 21. The table shows no more than the 10 that were
    // requested, and takes the new total in place of 20: 10 / 21 is 47.62 %.
    report->set_constrained_route_stats(12, 21);
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_THAT(
        rows_of(fit.table(k_summary)),
        ElementsAre(TEXT_ROW{"Type", "Value"}, TEXT_ROW{"Netlist"}, TEXT_ROW{"    -- Requested", "3 / 4 ( 75.00 % )"},
                    TEXT_ROW{"    -- Achieved", "2 / 4 ( 50.00 % )"}, TEXT_ROW{}, TEXT_ROW{"Placement (by node)"},
                    TEXT_ROW{"    -- Requested", "0 / 4 ( 0.00 % )"}, TEXT_ROW{"    -- Achieved", "0 / 4 ( 0.00 % )"},
                    TEXT_ROW{}, TEXT_ROW{"Routing (by net)"}, TEXT_ROW{"    -- Requested", "10 / 21 ( 47.62 % )"},
                    TEXT_ROW{"    -- Achieved", "10 / 21 ( 47.62 % )"}, TEXT_ROW{},
                    TEXT_ROW{"Number of Tiles locked to High-Speed", "3"}));
    EXPECT_FLOAT_EQ(CUT_TV2_IWAP_INFO::get_instance()->routing_achieved, 47.619048f);
}

TEST(ZicReport, WithoutReuseTheSummaryHasOnlyPlacementAndNoNetlistTable)
{
    ZIC_FIT fit;
    ZTK_ZIC_RPT* report = fit.create();
    // The data is recorded, but without reuse the flush writes neither the netlist table nor the
    // netlist rows of the summary.
    report->set_netlist_data({{"|", 4, 3}});
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_THAT(rows_of(fit.table(k_summary)), ElementsAre(TEXT_ROW{"Type", "Value"}, TEXT_ROW{"Placement (by node)"},
                                                           TEXT_ROW{"    -- Requested", "0 / 0 ( 0.00 % )"},
                                                           TEXT_ROW{"    -- Achieved", "0 / 0 ( 0.00 % )"}));
    EXPECT_EQ(fit.table(k_netlist), nullptr);
    EXPECT_EQ(fit.table(k_placement), nullptr) << "placement data was never collected";
    EXPECT_EQ(fit.table(k_routing), nullptr);
    EXPECT_EQ(fit.table(k_regions), nullptr);
}

TEST(ZicReport, TheNetlistTableIsUncapped)
{
    ZIC_FIT fit("INCREMENTAL_REUSE = ON");
    ZTK_ZIC_RPT* report = fit.create();
    // The same share that the placement rows hold at 99.99 % is rounded here, so 99999 of 100000
    // reads 100.00 %.
    report->set_netlist_data({{"|", 4, 3}, {"|core", 100000, 99999}});
    // The netlist data can be set once for each report; even an empty second list is an internal
    // error.
    EXPECT_INTERNAL_ERROR(report->set_netlist_data({}), "ZTK", "m_netlist_data == 0LL");
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_THAT(rows_of(fit.table(k_netlist)),
                ElementsAre(TEXT_ROW{"Compilation Hierarchy", "# Nodes", "# Nodes Preserved", "% Preserved"},
                            TEXT_ROW{"|", "4", "3", "75.00 %"}, TEXT_ROW{"|core", "100000", "99999", "100.00 %"}));
}

TEST(ZicReport, PlacementCountsTheStatusOfEachAtomAndTheGroundCells)
{
    ZIC_FIT fit;
    AMM_ATOM_MOD_MANAGER* amm = fit.amm();
    // With a placement level and a post-fit netlist, "core" asks for its atoms to be kept. The top
    // partition asks for nothing, yet its atom is kept, which is how more can be achieved (2) than
    // requested (1).
    fit.partitions->edit_partition(fit.partition("core")).level = BPM_PRESERVE_COMPATIBLE_PLACEMENT;
    fit.partitions->edit_partition(fit.partition("core")).source = BPM_PARTITION_SOURCE_POST_FIT;
    // Kept without being asked; a ground cell of a partition that asked; one of a reused partition, not counted.
    amm->set_preserve_level(fit.top->get_id(), AMM_PRESERVE_ROUTING);
    fit.core->set_flags(CDB_NODE_FLAG_MARKED);
    fit.mul->set_flags(CDB_NODE_FLAG_MARKED);
    fit.partitions->set_partition_reuse(fit.partition("alu"), true);
    ZTK_ZIC_RPT_IMPL* report = fit.create();
    report->collect_placement_data();
    fit.top->clear_flags(CDB_NODE_FLAG_MARKED);
    report->collect_placement_data(); // once for each report
    // The lists hold one number for each partition. The 2 adds nodes to "core" in the table, 1 + 2
    // = 3, while the three zeros in front leave the summary as it was collected.
    report->set_preserved_placement_stats(0, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 2, 0});

    const ZTK_ZIC_RPT_SUMMARY& s = report->get_summary();
    EXPECT_EQ(std::tuple(s.placement_requested, s.placement_achieved, s.placement_total), std::tuple(1, 2, 2));
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_THAT(rows_of(fit.table(k_placement)), ElementsAre(TEXT_ROW{"Partition Name", "# Nodes", "# Preserved Nodes",
                                                                      "Preservation Level Used", "Netlist Type Used"},
                                                             TEXT_ROW{"Top", "1", "1", "N/A", "Source"},
                                                             TEXT_ROW{"core", "3", "1", "Placement", "Post-fit"},
                                                             TEXT_ROW{"alu", "0", "0", "N/A", "Source"}));
}

TEST(ZicReport, RoutingRecordsFollowTheFitterBeforeAndAfterRouting)
{
    ZIC_FIT fit;
    ZTK_ZIC_RPT_IMPL* report = fit.create();
    const ZTK_ZIC_RPT_PARTITION_MATRIX none = {{0}, {0, 0}, {0, 0, 0}};
    // A pair of -1 stands for the call after routing. With no records from before there is nothing
    // to update, so none are made, and the call still returns true.
    EXPECT_TRUE(report->set_partition_constrained_route_stats(-1, -1, none, none));
    EXPECT_TRUE(report->get_routing_data().empty());

    // A record is made for each pair that has connections: 4 within the top partition, 3 between
    // "core" and the top one and 1 within "core". The row of zeros for "alu" gives none.
    const ZTK_ZIC_RPT_PARTITION_MATRIX requested = {{0}, {2, 1}, {0, 0, 0}};
    const ZTK_ZIC_RPT_PARTITION_MATRIX total = {{4}, {3, 1}, {0, 0, 0}};
    report->set_partition_constrained_route_stats(3, 8, requested, total);
    const auto records = [&] {
        std::vector<std::tuple<int, int, int, int, int>> rows;
        for (const ZTK_ZIC_RPT_ROUTING_DATUM& d : report->get_routing_data())
            rows.emplace_back(d.partition_1, d.partition_2, d.total, d.requested, d.preserved);
        return rows;
    };
    EXPECT_THAT(records(),
                ElementsAre(std::tuple(0, 0, 4, 0, 0), std::tuple(1, 0, 3, 2, 0), std::tuple(1, 1, 1, 1, 0)));
    // A second call in which nothing was asked to keep its routing leaves the records alone.
    report->set_partition_constrained_route_stats(0, 8, none, total);
    EXPECT_EQ(records().size(), 3u);
    // The summary does follow the second call, although the records kept their requested numbers.
    EXPECT_EQ(report->get_summary().routing_requested, 0);

    // After routing: the pair whose total changed keeps no more than was requested.
    const ZTK_ZIC_RPT_PARTITION_MATRIX preserved = {{1}, {5, 1}, {0, 0, 0}};
    const ZTK_ZIC_RPT_PARTITION_MATRIX rerouted = {{4}, {4, 1}, {0, 0, 0}};
    report->set_partition_constrained_route_stats(-1, -1, preserved, rerouted);
    EXPECT_THAT(records(),
                ElementsAre(std::tuple(0, 0, 4, 0, 1), std::tuple(1, 0, 3, 2, 2), std::tuple(1, 1, 1, 1, 1)));

    // The total stays at the 8 given before routing and does not become 99.
    report->set_constrained_route_stats(0, 99);
    EXPECT_EQ(std::tuple(report->get_summary().routing_achieved, report->get_summary().routing_total),
              std::tuple(0, 8));
}

TEST(ZicReport, TheRoutingTableShowsAPairInBothOrders)
{
    ZIC_FIT fit;
    ZTK_ZIC_RPT* report = fit.create();
    // The pair of "core" and the top partition appears once in each order, with the same numbers.
    // A pair within one partition reads the same both ways and gets one row, and the top partition
    // has no inner connections and so no row.
    report->set_partition_constrained_route_stats(3, 5, {{0}, {2, 1}, {0, 0, 0}}, {{0}, {4, 1}, {0, 0, 0}});
    ZTK_ZIC_RPT::flush_zic_report();
    const RDB_OBJECT* table = fit.table(k_routing);
    EXPECT_THAT(rows_of(table),
                ElementsAre(TEXT_ROW{"Partition 1", "Partition 2", "# Connections", "# Requested", "# Preserved"},
                            TEXT_ROW{"core", "Top", "4", "2", "0"}, TEXT_ROW{"Top", "core", "4", "2", "0"},
                            TEXT_ROW{"core", "core", "1", "1", "0"}));
    EXPECT_EQ(table->get_footer(),
              "Note: The table contains rows with duplicate information to facilitate sorting by Partition.");
    EXPECT_EQ(names_in(fit.section()).front(), k_summary);
}

TEST(ZicReport, TheRegionTableSetsTheRequestedShapeBesideThePlacedOne)
{
    // One region is fixed in place, one may move, and one is sized by the fitter. A fourth,
    // "gone", is reported below but has no settings, so its requested columns read N/A.
    ZIC_FIT fit("[region fixed]\nXR_ORIGIN = X1_Y1\nXR_WIDTH = 2\nXR_HEIGHT = 3\n"
                "[region floating]\nXR_ORIGIN = X3_Y1\nXR_WIDTH = 2\nXR_HEIGHT = 2\nXR_STATE = FLOATING\n"
                "[region sized]\nXR_ORIGIN = X2_Y2\nXR_WIDTH = 1\nXR_HEIGHT = 1\nXR_AUTOSIZE = ON\n");
    ZTK_ZIC_RPT* report = fit.create();
    report->add_tessel_region("fixed", {fit.partition("core"), fit.partition("alu")}, 1, 1, 2, 3);
    // The numbers are the placed origin, width and height. A negative column is enough to show the
    // origin as "Floating", whatever the row is, while a negative height is printed as it stands.
    report->add_tessel_region("floating", {}, -1, 7, 2, -5);
    // A width of -1 turns both sizes into "Auto", although a height of 4 is given. The requested
    // origin reads "Floating" too, because a region that sizes itself has no fixed corner.
    report->add_tessel_region("sized", {fit.partition("core")}, 2, 2, -1, 4);
    report->add_tessel_region("gone", {}, 1, 2, 3, 4);
    ZTK_ZIC_RPT::flush_zic_report();
    const RDB_OBJECT* table = fit.table(k_regions);
    EXPECT_THAT(data_rows_of(table),
                ElementsAre(TEXT_ROW{"fixed", "core, alu", "X1_Y1", "2", "3", "X1_Y1", "2", "3"},
                            TEXT_ROW{"floating", "", "Floating", "2", "2", "Floating", "2", "-5"},
                            TEXT_ROW{"sized", "core", "Floating", "Auto", "Auto", "X2_Y2", "Auto", "Auto"},
                            TEXT_ROW{"gone", "", "N/A", "N/A", "N/A", "X1_Y2", "3", "4"}));
    EXPECT_EQ(table->get_footer(), "Note: The effective origin and size are the region properties taking into "
                                   "account any post-fit logic assigned to the Tessel region.");
}

TEST(ZicReport, PartitionSettingsShowTheUsedAndTheRequestedSettings)
{
    ZIC_FIT fit("");
    // A hybrid source is shown as "Post-fit", and the level that includes the tiles as "Placement
    // and routing": the table has fewer words than the partition manager has codes.
    fit.partitions->edit_partition(fit.partition("core")).source = BPM_PARTITION_SOURCE_HYBRID;
    fit.partitions->edit_partition(fit.partition("core")).level = BPM_PRESERVE_ROUTING_AND_TILES;
    fit.partitions->edit_partition(fit.partition("alu")).kind = BPM_PARTITION_KIND_HARD_BLOCK;
    // After the renaming the settings hold no partition of this name, so its requested columns
    // read N/A. "core" is found there without a netlist type and reads "Unspecified".
    fit.partitions->edit_partition(fit.partition("alu")).name = "unknown";
    fit.create();
    ZTK_ZIC_RPT::flush_zic_report();
    const RDB_OBJECT* table = fit.table(k_settings);
    EXPECT_THAT(rows_of(table).front(),
                ElementsAre("Partition Name", "Partition Type", "Netlist Type Used", "Preservation Level Used",
                            "Netlist Type Requested", "Preservation Level Requested", "Contents"));
    EXPECT_THAT(
        data_rows_of(table),
        ElementsAre(TEXT_ROW{"Top", "User-created", "Source", "N/A", "Unspecified", "N/A", "|"},
                    TEXT_ROW{"core", "User-created", "Post-fit", "Placement and routing", "Unspecified", "N/A", "core"},
                    TEXT_ROW{"unknown", "Auto-generated", "Source", "Netlist only", "N/A", "N/A", "alu:add, alu:mul"}));
}

TEST(ZicReport, EffectiveSettingsTranslateTheCodesOfThePartitionManager)
{
    ZIC_FIT fit;
    const int alu_id = fit.partition("alu");
    BPM_PARTITION& alu = fit.partitions->edit_partition(alu_id);
    // With a name that the stored settings do not know, the result comes from the codes of the
    // partition manager alone.
    alu.name = "not in the store";
    // The inline and imported sources have no counterpart among the netlist types and become
    // invalid, but their levels are still translated. Both routing levels end up as the same one.
    const struct {
        BPM_PARTITION_SOURCE source;
        BPM_PRESERVATION_LEVEL level;
        e_IDU_NETLIST_TYPE netlist_type;
        e_IDU_PRESERVATION_LEVEL preservation_level;
    } cases[] = {
        {BPM_PARTITION_SOURCE_UNSPECIFIED, BPM_PRESERVE_NETLIST, IDU_NETLIST_TYPE_UNSPECIFIED, IDU_PRESERVE_NETLIST},
        {BPM_PARTITION_SOURCE_EMPTY, BPM_PRESERVE_COMPATIBLE_PLACEMENT, IDU_NETLIST_TYPE_EMPTY, IDU_PRESERVE_PLACEMENT},
        {BPM_PARTITION_SOURCE_INLINE, BPM_PRESERVE_ROUTING_AND_TILES, IDU_NETLIST_TYPE_INVALID, IDU_PRESERVE_ROUTING},
        {BPM_PARTITION_SOURCE_IMPORTED, BPM_PRESERVE_COMPATIBLE_ROUTING, IDU_NETLIST_TYPE_INVALID,
         IDU_PRESERVE_ROUTING},
    };
    for (const auto& c : cases) {
        alu.source = c.source;
        alu.level = c.level;
        const ZTK_ZIC_PARTITION_SETTINGS used =
            ZTK_ZIC_RPT_IMPL::get_effective_partition_settings(fit.partitions, alu_id);
        EXPECT_EQ(std::pair(used.netlist_type, used.preservation_level),
                  std::pair(c.netlist_type, c.preservation_level))
            << c.source;
    }
    // A level outside the translated ones must stop with an internal error and not pass as some
    // other level.
    alu.level = BPM_PRESERVATION_LEVEL(6);
    EXPECT_INTERNAL_ERROR(ZTK_ZIC_RPT_IMPL::get_effective_partition_settings(fit.partitions, alu_id), "ZTK",
                          "Unhandled preservation level!");
    EXPECT_INTERNAL_ERROR(ZTK_ZIC_RPT_IMPL::get_partition_type_text(11), "ZTK", "Unhandled partition type!");
}

TEST(ZicReport, AStoredSynthesisNetlistIsReportedAsSuch)
{
    // The store asks for synthesis, where no level applies; the compile took the source files.
    ZIC_FIT fit("", "PARTITION_NETLIST = POST_SYNTHESIS\n");
    // This level must not come through: for a post-synthesis netlist the result carries the
    // invalid level.
    fit.partitions->edit_partition(fit.partition("core")).level = BPM_PRESERVE_PLACEMENT;
    const ZTK_ZIC_PARTITION_SETTINGS used =
        ZTK_ZIC_RPT_IMPL::get_effective_partition_settings(fit.partitions, fit.partition("core"));
    EXPECT_EQ(std::pair(used.netlist_type, used.preservation_level),
              std::pair(IDU_NETLIST_TYPE_POST_SYNTHESIS, IDU_PRESERVE_INVALID));
}

TEST(ZicReport, TheMergerTableListsEachPartitionOnceWithoutAReport)
{
    ZIC_FIT fit;
    // An imported partition is left out of the table, so "alu" has no row below. The function is
    // static and works although no report was created.
    fit.partitions->edit_partition(fit.partition("alu")).source = BPM_PARTITION_SOURCE_IMPORTED;
    auto table = rdb_create_table("Merger");
    ZTK_ZIC_RPT::populate_merger_netlist_type_settings_report(table.get());
    EXPECT_THAT(rows_of(table.get()),
                ElementsAre(TEXT_ROW{RDB_PARTITION_NAME, "Partition Type", RDB_PARTITION_SOURCE_USED,
                                     RDB_PARTITION_SOURCE_REQ, RDB_PARTITION_CONTENTS},
                            TEXT_ROW{"Top", "User-created", "Source", "Unspecified", "|"},
                            TEXT_ROW{"core", "User-created", "Source", "Unspecified", "core"}));
}

TEST(ZicReport, TheMergerTableStaysEmptyWithoutPartitions)
{
    FITTED_DESIGN unpartitioned;
    auto table = rdb_create_table("Merger");
    ZTK_ZIC_RPT::populate_merger_netlist_type_settings_report(table.get());
    // Not even a header row is written.
    EXPECT_EQ(table->get_number_of_rows(), 0);
    EXPECT_INTERNAL_ERROR(ZTK_ZIC_RPT::populate_merger_netlist_type_settings_report(nullptr), "ZTK", "table_object");
}

TEST(ZicReport, ARapidRecompileCountsAnAtomThatStayedInItsLabAsKept)
{
    ZIC_FIT fit("RAPID_RECOMPILE = ON");
    fit.place(fit.core, 1, 1);
    CDB_ATOM_NODE* moved = fit.place(fit.atoms.lut("core|moved"), 2, 1);
    // Reuse is set before the report is created, and creation is the moment at which the places to
    // compare with are taken. The atoms moved after that count as the result of the new fit.
    fit.partitions->set_partition_reuse(fit.partition("core"), true);
    fit.create();
    fit.place(fit.core, 1, 1); // the next place in the same LAB
    fit.place(moved, 4, 3);
    // This atom had no place when the report was created, so it raises the total and not the
    // number requested.
    fit.place(fit.atoms.lut("core|new"), 3, 3);

    CAPTURED_DEBUG debug;
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_TRUE(debug.has("sub location for node = core|lut  of type"));
    EXPECT_TRUE(debug.has("placement for node = core|moved  of type"));
    // The missing constraints are noted in the debug output, and the summary then ends with its
    // placement rows.
    EXPECT_TRUE(debug.has("Bad: no RCF to use for RR RCF preservation metric!")) << "nothing was saved to compare with";
    // Every atom counts in the total; only those of the reused partition that had a place are asked to keep it.
    EXPECT_THAT(rows_of(fit.table(k_summary)), ElementsAre(TEXT_ROW{"Type", "Value"}, TEXT_ROW{"Placement (by node)"},
                                                           TEXT_ROW{"    -- Requested", "2 / 6 ( 33.33 % )"},
                                                           TEXT_ROW{"    -- Achieved", "1 / 6 ( 16.67 % )"}));
}

// The atoms are compared with their places of before by name, also where the netlist now lists them in another order.
TEST(ZicReport, ARapidRecompileFindsTheEarlierPlaceOfAnAtomThatTheNetlistListsElsewhere)
{
    ZIC_FIT fit("RAPID_RECOMPILE = ON");
    fit.place(fit.core, 1, 1);
    CDB_ATOM_NODE* relisted = fit.place(fit.atoms.lut("core|relisted"), 2, 1);
    CDB_ATOM_NODE* moved = fit.place(fit.atoms.lut("core|moved"), 3, 1);
    fit.partitions->set_partition_reuse(fit.partition("core"), true);
    fit.create();
    // Taking the node out and adding it again moves it to the end of the netlist. A comparison by
    // position would now check "core|relisted" against the old place of "core|moved" and report a
    // move that never happened.
    fit.compile.netlist()->add_node(fit.compile.netlist()->take_node(relisted)); // now after "core|moved"
    fit.place(moved, 4, 3);

    CAPTURED_DEBUG debug;
    ZTK_ZIC_RPT::flush_zic_report();
    EXPECT_TRUE(debug.has("placement for node = core|moved  of type"));
    EXPECT_FALSE(debug.has("node = core|relisted"));
    // Three atoms of "core" had a place and are asked to keep it, and two did, out of the four of
    // ZIC_FIT and the two added here.
    EXPECT_THAT(rows_of(fit.table(k_summary)), ElementsAre(TEXT_ROW{"Type", "Value"}, TEXT_ROW{"Placement (by node)"},
                                                           TEXT_ROW{"    -- Requested", "3 / 6 ( 50.00 % )"},
                                                           TEXT_ROW{"    -- Achieved", "2 / 6 ( 33.33 % )"}));
}

TEST(ZicReport, ARapidRecompileComparesTheRoutingOfEachConnection)
{
    ZIC_FIT fit("RAPID_RECOMPILE = ON");
    // The trait brings the routing rows into the summary. The routing table itself does not depend
    // on it, as the next test shows.
    fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    fit.route_and_save(ZIC_FIT::DETOUR);
    // A connection that the saved routing does not know.
    fit.atoms.route(fit.atoms.ff("alu:add|late", fit.atoms.out(fit.top))->get_input_term_by_type(DB_DATA_IN));

    fit.create();
    ZTK_ZIC_RPT::flush_zic_report();
    // The detour makes the connection from the top partition to "core" differ from its saved
    // route: 1 requested, 0 kept. The two from "core" to "alu" run as saved. Together this gives
    // the 3 requested and 2 kept of 4 in the summary.
    EXPECT_THAT(data_rows_of(fit.table(k_routing)),
                ElementsAre(TEXT_ROW{"Top", "core", "1", "1", "0"}, TEXT_ROW{"core", "Top", "1", "1", "0"},
                            TEXT_ROW{"Top", "alu", "1", "0", "0"}, TEXT_ROW{"alu", "Top", "1", "0", "0"},
                            TEXT_ROW{"core", "alu", "2", "2", "2"}, TEXT_ROW{"alu", "core", "2", "2", "2"}));
    const TEXT_ROWS summary = rows_of(fit.table(k_summary));
    EXPECT_THAT(std::vector(summary.end() - 3, summary.end()),
                ElementsAre(TEXT_ROW{"Routing (by connection)"}, TEXT_ROW{"    -- Requested", "3 / 4 ( 75.00 % )"},
                            TEXT_ROW{"    -- Achieved", "2 / 4 ( 50.00 % )"}));
}

TEST(ZicReport, RoutingThatIsNotPreservedKeepsNoConnection)
{
    ZIC_FIT fit("RAPID_RECOMPILE = ON");
    fit.route_and_save();
    // The routing still equals the saved one, so without this call every requested connection
    // would count as kept. The requested numbers stay as they are.
    fit.create()->set_routing_not_preserved();
    ZTK_ZIC_RPT::flush_zic_report();
    // Two pairs of partitions have connections, and each is listed in both orders, which makes
    // four rows.
    EXPECT_THAT(column_of(fit.table(k_routing), "# Preserved"), ElementsAre("0", "0", "0", "0"));
    EXPECT_THAT(column_of(fit.table(k_routing), "# Requested"), ElementsAre("1", "1", "2", "2"));
}

TEST(ZicReport, ASavedRouteToEveryInputNamesNoSingleOne)
{
    ZIC_FIT fit("RAPID_RECOMPILE = ON");
    fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    // Where a detour to a named input still counts as requested and lost, this one leaves the
    // connection out of the requested number as well.
    fit.route_and_save(ZIC_FIT::DETOUR_TO_EVERY_INPUT);
    fit.create();
    ZTK_ZIC_RPT::flush_zic_report();
    // The net from "top_lut" keeps no route that names its input, so that connection kept nothing; the others did.
    EXPECT_THAT(data_rows_of(fit.table(k_routing)),
                ElementsAre(TEXT_ROW{"Top", "core", "1", "0", "0"}, TEXT_ROW{"core", "Top", "1", "0", "0"},
                            TEXT_ROW{"core", "alu", "2", "2", "2"}, TEXT_ROW{"alu", "core", "2", "2", "2"}));
}
