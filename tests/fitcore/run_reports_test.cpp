/*
 * Tests what a fit reports about itself: the table of netlist modifications, the keypoints
 * database and the advanced data. The table tests send their changes through log_changes and read
 * the columns back with logged, which asks the report for the table and needs no table object. The
 * keypoints test feeds changes in the same way but compares the text file after the fit has
 * stopped. The advanced data tests get a collector, set the phase before the figures they want
 * kept, and shut the collector down before they look at the panels or usage records.
 */
#include "fitter/fitcc/reports/fitcc_advanced_data_collector.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/regtest_values.h"
#include "platform/placement/ftab_usage_records.h"
#include "platform/report/rdb_texts.h"
#include "support/fitter/test_fitter.h"
#include "support/report/report_support.h"

using testing::ElementsAre;

namespace {

using ACTION = FITCC_RDB_TABLE_ACTION_ENUM;

// Runs the step with a table, whose end flushes it.
void log_changes(const TEST_FITTER& fit, const std::function<void(FITCC_RDB_TABLE&)>& step)
{
    FITCC_RDB_TABLE table(fit.env());
    table.set_fitcc_rdb_table_algorithm(FITCC_REGISTER_PACKING_TABLE);
    // The reason stays pushed while the step runs, so a change that brings FITCC_RDB_NO_REASON is
    // still filed under timing optimisation. Without it such a change ends in the internal error
    // that the sorting test provokes.
    table.push_reason(FITCC_RDB_TIMING_OPTIMIZATION);
    step(table);
    table.pop_reason();
}

// Gives an empty row when no table has been filed, so a case whose changes cancel out compares
// equal to {} and no null table is read.
TEXT_ROW logged(const char* column)
{
    const RDB_TABLE_OBJECT* table = FITCC_RDB_TABLE::get_rdb_table();
    return table ? column_of(table, column) : TEXT_ROW();
}

TEST(NetlistOptimisations, FoldsARowIntoTheLastOneOfItsNode)
{
    // Each case applies its actions in order to one atom. A node that is created and then deleted
    // leaves no row, and neither does a retimed one that ends up deleted. A plain modification
    // gives way to the deletion, while "Created" outlives a later modification. A packed register
    // is not folded, so its deletion makes a second row.
    const struct {
        std::vector<ACTION> actions;
        TEXT_ROW shown;
    } cases[] = {
        {{FITCC_RDB_CREATED, FITCC_RDB_DELETED}, {}},
        {{FITCC_RDB_RETIMED_REGISTER, FITCC_RDB_MODIFIED, FITCC_RDB_DELETED}, {}},
        {{FITCC_RDB_MODIFIED, FITCC_RDB_DELETED}, {"Deleted"}},
        {{FITCC_RDB_INVERTED, FITCC_RDB_MODIFIED}, {"Modified"}},
        {{FITCC_RDB_CREATED, FITCC_RDB_MODIFIED}, {"Created"}},
        {{FITCC_RDB_PACKED_REGISTER, FITCC_RDB_DELETED}, {"Packed register", "Deleted"}},
    };
    // A later flush appends to the table already filed, so a new fit per case keeps the rows of
    // one case out of the next.
    for (const auto& c : cases) {
        TEST_FITTER fit;
        CDB_ATOM_NODE* atom = fit.add_lut("sum");
        atom->destroy_term(atom->get_preferred_oterm()); // the atom's own name serves
        fit.start();
        log_changes(fit, [&](FITCC_RDB_TABLE& table) {
            for (const ACTION action : c.actions)
                table.place_this_atom_in_fitcc_rdb_table(atom, action);
        });
        EXPECT_EQ(logged(RDB_ACTION_COL), c.shown);
    }
}

TEST(NetlistOptimisations, SortsByNameKeepsMergedPllsInTheirOrderAndAppendsLaterFlushes)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* a = fit.add_lut("a");
    CDB_ATOM_NODE* m = fit.add_lut("m");
    CDB_ATOM_NODE* z = fit.add_lut("z");
    fit.start();
    log_changes(fit, [&](FITCC_RDB_TABLE& table) {
        table.add_netlist_modification({z->get_instance_name(), z->get_wysiwyg_type(), FITCC_RDB_MERGED_PLL,
                                        FITCC_PLL_MERGING_TABLE, FITCC_RDB_NO_REASON, z, m});
        // This change names output terms and leaves both nodes null, where the one for "z" names
        // nodes. That shows in the destination port column: "m|combout" stands in the row of the
        // indented "   a" and the row of "z" is blank.
        table.add_netlist_modification({a->get_instance_name(), a->get_wysiwyg_type(), FITCC_RDB_MERGED_PLL,
                                        FITCC_PLL_MERGING_TABLE, FITCC_RDB_NO_REASON, nullptr, nullptr,
                                        a->get_preferred_oterm(), m->get_preferred_oterm()});
        table.place_this_atom_in_fitcc_rdb_table(m, FITCC_RDB_DELETED);
        table.flush();
        table.place_this_atom_in_fitcc_rdb_table(m, FITCC_RDB_CREATED); // flushing ended the operation
    });
    log_changes(fit, [&](FITCC_RDB_TABLE& table) { table.place_this_atom_in_fitcc_rdb_table(a, FITCC_RDB_INVERTED); });

    // The last "a" comes from the second log_changes. It stays behind the rows of the earlier
    // flush, although by name it would sort before "z" and "m".
    EXPECT_THAT(logged(RDB_NODE_COL), ElementsAre("z", "m", "   a", "a"));
    EXPECT_THAT(logged(RDB_DEST_NODE_PORT_INST_NAME_COL), ElementsAre("", "", "m|combout", ""));
    EXPECT_THAT(logged(RDB_REASON_COL), testing::Each(RDB_TIMING_OPTIMIZATION_REASON));
    EXPECT_INTERNAL_ERROR(FITCC_RDB_TABLE(fit.env()).add_netlist_modification(
                              {a->get_instance_name(), a->get_wysiwyg_type(), FITCC_RDB_CREATED}),
                          "FITCC", "Someone forgot to set a reason");
}

TEST(NetlistOptimisations, TheRegressionExerciseFilesEveryPairOfActions)
{
    // The switch and the requested name have to be in place before the table is constructed. The
    // test places no change itself and counts the rows while the table is still alive, so they are
    // filed by the time the constructor returns.
    SCOPED_SWITCH regtest("regtest_mode");
    tst_request_value(TST_GENERAL_SECTION, "FITCC_RDB_TABLE_TEST_NAME", "sum");
    TEST_FITTER fit;
    fit.add_lut("sum");
    FITCC_RDB_TABLE table(fit.start());
    EXPECT_EQ(logged(RDB_NODE_COL).size(), 19u + 16u); // of 24 rows for each second action
}

TEST(Keypoints, ContinueTheMergedDatabaseInTheOrderOfTheChanges)
{
    TEST_FITTER fit;
    fit.compile.assign(ACF_KEYPOINTS_DATABASE, "ON");
    // The merged database exists before the fit starts; its header and its output line must come
    // back unchanged at the head of the new file.
    write_text_file("db/top.cmp_merge.kpt", "palvor keypoints 1\noutput\tq\tq\n");
    CDB_ATOM_NODE* reg = fit.add_register("state");
    CDB_ATOM_NODE* lut = fit.add_lut("sum");
    // "lost" is a name without an atom. The register flag on the name is what marks it as a
    // register when its deletion is filed.
    fit.compile.name("lost")->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::REGISTER);
    fit.start();
    log_changes(fit, [&](FITCC_RDB_TABLE& table) {
        FITCC_RDB_NETLIST_MOD copy(reg->get_instance_name(), reg->get_wysiwyg_type(), FITCC_RDB_DUPLICATED);
        copy.set_output_port(DB_REG_OUT);
        copy.set_dest_node(fit.compile.name("copy"));
        table.add_netlist_modification(copy);
        table.place_this_atom_in_fitcc_rdb_table(lut, FITCC_RDB_INVERTED); // no register
        table.place_this_atom_in_fitcc_rdb_table(reg, FITCC_RDB_INVERTED);
        table.add_netlist_modification({fit.compile.name("lost"), reg->get_wysiwyg_type(), FITCC_RDB_DELETED});
    });
    fit.stop();
    // Two changes to "state" give two pairs of lines, and the register line is repeated before the
    // inversion. The inverted LUT leaves no line, and the eliminated register has no register line
    // ahead of it.
    EXPECT_EQ(read_text_file("db/top.cmp.kpt"), "palvor keypoints 1\noutput\tq\tq\n"
                                                "register\tstate\tstate\nreplicated_register\tstate\tcopy\n"
                                                "register\tstate\tstate\ninverted_register\tstate\n"
                                                "eliminated_register\tlost\n");
}

TEST(AdvancedData, FilesEachFigureUnderItsPhaseAndAttempt)
{
    TEST_FITTER fit;
    // Without a switch that asks for the data there is no collector, so a caller has to expect
    // null here.
    EXPECT_EQ(FITCC_ADVANCED_DATA_COLLECTOR::get_adc(fit.start()), nullptr);
    SCOPED_SWITCH report("fitcc_show_advanced_fitter_report");
    FITCC_ADVANCED_DATA_COLLECTOR* collector = FITCC_ADVANCED_DATA_COLLECTOR::get_adc(fit.env());
    collector->set_phase(FITCC_ADC_PHASE_PLACEMENT);
    // The point is filed before an attempt is set and so counts for attempt 1; its value 255 is
    // shown in hexadecimal as "ff".
    collector->add_autofit_point(2, 255);
    collector->set_fit_attempt(3);
    collector->set_phase(FITCC_ADC_PHASE_PLACEMENT);
    collector->add_data(FITCC_ADC_INPUTS_PER_LAB, 0.5f);
    // The percent sign belongs to the constraint's name and must reach the panel as it is, not be
    // read as a format.
    collector->add_lab_constraint("100%s", "3");
    EXPECT_INTERNAL_ERROR(collector->add_data(FITCC_ADC_LAB_CONSTRAINT, 1), "FITCC", "general_data_type");
    FITCC_ADVANCED_DATA_COLLECTOR::shutdown();

    EXPECT_EQ(rows_of(find_panel(fit.compile.report_folder(), "Advanced Data - Placement")),
              (TEXT_ROWS{{"Name", "Value"},
                         {"Auto Fit Point 2 - Fit Attempt 1", "ff"},
                         {"Inputs per LAB - Fit Attempt 3", "0.500"},
                         {"LAB Constraint '100%s' - Fit Attempt 3", "3"}}));
    EXPECT_EQ(value_of(find_panel(fit.compile.report_folder(), "Advanced Data - General"), "Fit Attempts"), "3");
}

TEST(AdvancedData, UsageRecordsTakeOnlyTheFiguresOfTheirPhase)
{
    SCOPED_SWITCH usage("talvane_usage_data");
    TEST_FITTER fit;
    FITCC_ADVANCED_DATA_COLLECTOR* collector = FITCC_ADVANCED_DATA_COLLECTOR::get_adc(fit.start());
    // No phase has been set yet, so there is no record to take the time and the call is an
    // internal error.
    EXPECT_INTERNAL_ERROR(collector->add_data(FITCC_ADC_TIME, 12), "FITCC", "common != NULL");
    collector->set_phase(FITCC_ADC_PHASE_PLACEMENT);
    collector->add_data(FITCC_ADC_TIME, 12);
    // The record keeps a whole number: 7.9 is cut to 7, not rounded to 8.
    collector->add_data(FITCC_ADC_PEAK_REGIONAL_WIRE, 7.9f);
    collector->add_data(FITCC_ADC_EARLY_EXIT_COUNT, 4);
    FITCC_ADVANCED_DATA_COLLECTOR::shutdown();

    const FTAB_INTERNALS::ATTEMPT* attempt = FTAB_INTERNALS::get_instance()->get_current_attempt();
    EXPECT_EQ(std::get<int>(attempt->place.get_word(1)), 12);
    EXPECT_EQ(std::get<int>(attempt->place.get_word(5)), 7);
    // The early exit count of 4 was added during placement, but neither the placement nor the
    // routing record takes it, so both words stay 0.
    EXPECT_EQ(std::get<int>(attempt->place.get_word(12)) + std::get<int>(attempt->route.get_word(12)), 0);
}

} // namespace
