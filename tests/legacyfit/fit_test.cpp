/*
 * Drives whole runs of the legacy fitter over the demo project and checks what they leave behind:
 * messages, compile status, placement, reports and the files in db. All tests but the I/O check
 * synthesize first. To change the project they edit demo.zsf and call open() before the next run,
 * and they inspect results by loading the stored compile again. Options live in the process-wide
 * ZFIT_FRAMEWORK, so a second run in a test inherits those of the first unless the framework is
 * reset in between.
 */
#include "comp/zfit/zfit_framework.h"
#include "platform/base/file_system.h"
#include "platform/device/dev_catalog.h"
#include "platform/report/rdb_report.h"
#include "support/flows/test_flow.h"

using testing::HasSubstr;

namespace {

struct LegacyFit : testing::Test, TEST_FLOW {
    LegacyFit() : TEST_FLOW("demo", "::palvor::legacy_fitter") {}

    // Maps the hierarchical path of each atom to its location, as stored for the given stage.
    // Comparing two such maps therefore finds atoms that were moved, added, lost or renamed.
    std::map<std::string, std::uint32_t> placement_of(CMP_STAGE_ENUM stage) const
    {
        std::map<std::string, std::uint32_t> locations;
        const auto facade = load(stage);
        for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
            locations[atom->get_string_hpath()] = atom->get_location_index();
        return locations;
    }

    // With none of the options of earlier runs.
    void run_once(const std::string& option)
    {
        *ZFIT_FRAMEWORK::instance() = {};
        // Clearing the messages lets later checks speak of this run alone. The option goes before
        // the flow command because the flow acts on the options set by then.
        messages.clear();
        run(option + "; run_legacy_fitter_flow");
    }

    // Reads the stored status afresh on each call. It needs a stored CAP instance, which a run
    // stopped before its post-fit operations does not leave at the default stage.
    bool has_status(HDB_COMPILE_STATUS_ENUM status) const
    {
        return load()->get_cap_instance()->test_compile_status(status);
    }

    // Takes the full contents of the files directly in db, so that comparing two results shows any
    // changed, added or deleted file. Subdirectories are skipped.
    static std::map<std::string, std::string> databases()
    {
        std::map<std::string, std::string> files;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("db"))
            if (entry.is_regular_file())
                files[entry.path().string()] = read_text_file(entry.path());
        return files;
    }
};

} // namespace

TEST_F(LegacyFit, FitsTheDemoAndDeletesWhatWasAssembledFromTheLastFit)
{
    synthesize();
    // Only the existence of these files matters, so they can be empty. A successful fit makes the
    // assembler's earlier results out of date and has to delete them.
    const char* const stale_files[] = {"db/demo.asm.hdb", "db/demo.asm.cdb", "db/demo.asm_labs.ddb"};
    for (const char* file : stale_files)
        write_text_file(file, "");
    run("run_legacy_fitter_flow");

    const auto facade = load();
    EXPECT_TRUE(facade->get_cap_instance()->test_compile_status(HDB_STATUS_FITTED));
    EXPECT_EQ(facade->get_cap_instance()->get_smart_action(), HDB_SMART_ACTION_ASSEMBLE);
    EXPECT_TRUE(facade->get_chip_entry()->get_fit_successful());
    for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
        EXPECT_TRUE(atom->is_placed() && atom->get_routing_element() &&
                    atom->get_instance_name()->check_flag(HDB_INSTANCE_NAME_FLAG::POST_FITTING))
            << atom->get_string_hpath();

    EXPECT_THAT(read_text_file("demo.fit.rpt"), AllOf(HasSubstr("Fitter Summary"), HasSubstr("Successful")));
    EXPECT_THAT(read_text_file("demo.pin"), HasSubstr("clk"));
    EXPECT_THAT(read_text_file("demo.fit.eqn"), HasSubstr("clk at PIN_11"));
    // The synthesis report must still be there, so the fitter has to add to the stored report and
    // not replace it.
    EXPECT_NE(facade->get_report()->get_main_folder()->find_object("Synthesis"), nullptr);
    for (const char* file : stale_files)
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists(file)) << file;
}

TEST_F(LegacyFit, AFailedFitLeavesItsReportBesideTheLastGoodFit)
{
    synthesize();
    run("run_legacy_fitter_flow");
    const std::map<std::string, std::string> good_databases = databases();
    const std::string settings = read_text_file("demo.zsf");
    // PIN_11 is where the first test finds clk, so dac[0] cannot be placed there as well and the
    // fit fails. The settings were saved beforehand so that the project can be repaired below.
    add_settings("LOCATION dac[0] = PIN_11");
    open();
    run_failing("fit_process_seed_option 5; run_legacy_fitter_flow");
    EXPECT_TRUE(messages.has(171000));
    EXPECT_THAT(read_text_file("demo.fit.rpt"), AllOf(HasSubstr("Failed"), HasSubstr("Can't fit design in device")));
    // A failed run must not write its options back to the settings file, so the seed of 5 may not
    // show up there.
    EXPECT_THAT(read_text_file("demo.zsf"), Not(HasSubstr("SEED")));
    EXPECT_EQ(databases(), good_databases);
    EXPECT_TRUE(has_status(HDB_STATUS_FITTED));

    write_text_file("demo.zsf", settings);
    open();
    run("run_legacy_fitter_flow");
    EXPECT_TRUE(has_status(HDB_STATUS_FITTED));
    // A later success has to clear the failure, not merely add the fitted status beside it.
    EXPECT_FALSE(has_status(HDB_STATUS_FIT_FAILED));
}

TEST_F(LegacyFit, CheckingTheIosNeedsNoSynthesisInAFolderOfAnyDepth)
{
    // Deeper than the longest path that some systems allow.
    const std::filesystem::path deep =
        std::filesystem::path(std::string(120, 'a')) / std::string(120, 'b') / std::string(120, 'c');
    // The path has 120 + 1 + 120 + 1 + 120 = 362 characters below the test's folder, while each
    // single name stays short enough for common file systems. The files are copied before the
    // current folder changes, since their names are relative to the old one.
    std::filesystem::create_directories(deep);
    for (const char* file : {"demo.zsf", "demo.atoms.json", "sine.mif"})
        std::filesystem::copy_file(file, deep / file);
    std::filesystem::current_path(deep);
    open();

    run("fit_process_check_ios_option; run_legacy_fitter_flow");
    EXPECT_THAT(messages.text_of(11747),
                HasSubstr("\"demo\" was not run before running I/O Assignment Analysis -- I/O"));
    const auto facade = load();
    EXPECT_TRUE(facade->get_chip_entry()->get_fit_ran_check_ios());
    EXPECT_NE(facade->get_report()->get_main_folder()->find_object("Flow Settings"), nullptr);
    EXPECT_THAT(read_text_file("demo.fit.rpt"), HasSubstr("I/O Assignment Analysis Summary"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("demo.fit.eqn"));
}

TEST_F(LegacyFit, ASlackComputationSucceedsWithoutFitting)
{
    synthesize();
    // Has to exist before the run, as it captures the debug output from its construction on.
    const CAPTURED_DEBUG debug;
    run("fit_process_compute_slack; run_legacy_fitter_flow");
    EXPECT_TRUE(debug.has("FIGURE_OF_MERIT = "));
    // The command succeeds although the stored status says that the fit failed: no fit was made,
    // so the compile must not pass for a fitted one.
    EXPECT_TRUE(has_status(HDB_STATUS_FIT_FAILED));
}

TEST_F(LegacyFit, ADatabaseThatCannotBeWrittenFailsTheRunAndSparesTheAssemblersFiles)
{
    synthesize();
    write_text_file("db/demo.asm.cdb", "");
    // Writing this file turns the name of the pending database into a folder, so the fitter cannot
    // create its own file there. The assembler's file must survive, because no new fit has
    // replaced the old one.
    write_text_file("db/demo.cmp.cdb.pending/obstacle", "");
    run_failing("fit_process_auto_option; run_legacy_fitter_flow");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/demo.asm.cdb"));
}

TEST_F(LegacyFit, APostOperationsRunFinishesTheFitThatStoppedBeforeThemOnItsOwnPart)
{
    synthesize();
    run_once("fit_process_write_fitter_post_operations_database_option");
    EXPECT_FALSE(messages.has(11218));
    // At this point the result exists only at the post-operations stage, and the default stage has
    // nothing to load yet.
    EXPECT_EQ(load()->get_cap_instance(), nullptr);
    const auto stopped = placement_of(CMP_STAGE_POST_OPERATIONS);
    EXPECT_FALSE(stopped.empty());

    // The part is changed between the two halves of the fit. The second half has to finish on the
    // part of the first, with the same placement, and must leave the new part in the settings
    // file.
    edit("demo.zsf", "SR1K5Q64C6", "SR6KQ100C6");
    open();
    run_once("fit_process_fitter_post_operations_only_option");
    EXPECT_TRUE(messages.has(11218));
    EXPECT_FALSE(messages.has(119006));
    EXPECT_TRUE(has_status(HDB_STATUS_FITTED));
    EXPECT_EQ(load()->get_chip_entry()->get_device_name(), "SR1K5Q64C6");
    EXPECT_EQ(placement_of(CMP_STAGE_FITTED), stopped);
    EXPECT_THAT(read_text_file("demo.zsf"), HasSubstr("DEVICE = SR6KQ100C6"));

    // Without the databases of the stopped fit there is nothing to finish, so the same option now
    // has to fail.
    for (const char* file : {"db/demo.post_ops.cdb", "db/demo.post_ops.hdb"})
        FIO_FILE_SYSTEM::remove(file);
    *ZFIT_FRAMEWORK::instance() = {};
    run_failing("fit_process_fitter_post_operations_only_option; run_legacy_fitter_flow");
    EXPECT_THAT(take_errors(), testing::ElementsAre(11720));
}

TEST_F(LegacyFit, PartitionsThatCannotBeKeptAreNamedAndTheRunGoesOnWithoutThem)
{
    synthesize();
    run("fit_process_write_fitter_post_operations_database_option; run_legacy_fitter_flow");
    // Kept from before the partition exists and written back further down, so that the last run
    // meets a stopped fit that knows nothing of partitions.
    const std::string stored[] = {read_text_file("db/demo.post_ops.cdb"), read_text_file("db/demo.post_ops.hdb")};
    add_settings("[partition phase]\nPARTITION_INSTANCE counter:phase");
    open();
    synthesize();

    *ZFIT_FRAMEWORK::instance() = {};
    run("fit_process_check_ios_option; run_legacy_fitter_flow");
    EXPECT_TRUE(messages.has(11763));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/demo.cmp.bpm"));

    // A fit that stopped before its post-fit operations, from before the project had partitions.
    write_text_file("db/demo.post_ops.cdb", stored[0]);
    write_text_file("db/demo.post_ops.hdb", stored[1]);
    *ZFIT_FRAMEWORK::instance() = {};
    run("fit_process_fitter_post_operations_only_option; run_legacy_fitter_flow");
    EXPECT_TRUE(messages.has(11768));
    EXPECT_TRUE(has_status(HDB_STATUS_FITTED));
}

TEST_F(LegacyFit, AnIoSmartRecompileKeepsThePartAndThePlacementOfTheLastFit)
{
    synthesize();
    run("run_legacy_fitter_flow");
    const auto fitted = placement_of(CMP_STAGE_FITTED);
    // Gives the family a trait that the recompile depends on. The change is made to the
    // process-wide catalogue, and the listener in fresh_framework.cpp drops it when the next test
    // starts.
    DEV_CATALOG::get().edit_family(DEV_FAMILY_SORREL).traits.insert(DEV_FAMILY_TRAIT_HAS_IO_SMART_RECOMPILE);
    edit("demo.zsf", "SR1K5Q64C6", "SR6KQ100C6");
    open();

    run_once("fit_process_io_smart_recompile");
    EXPECT_FALSE(messages.has(119006));
    EXPECT_TRUE(has_status(HDB_STATUS_FITTED));
    // The settings now ask for another part, but the recompile builds on the last fit and so has
    // to keep both its part and its placement.
    EXPECT_EQ(load()->get_chip_entry()->get_device_name(), "SR1K5Q64C6");
    EXPECT_EQ(placement_of(CMP_STAGE_FITTED), fitted);
}
