#include "comp/zfit/zfit_framework.h"
#include "platform/base/file_system.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dstr_text.h"
#include "support/flows/test_flow.h"
#include "support/netlist/test_netlist.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

struct LegacyRefusal : testing::Test, TEST_FLOW {
    LegacyRefusal() : TEST_FLOW("demo", "::palvor::legacy_fitter") {}

    // Options normally last for the process, so each run here starts by forgetting them.
    std::vector<unsigned> errors_of(const std::string& options)
    {
        *ZFIT_FRAMEWORK::instance() = {};
        run(options);
        run_failing("run_legacy_fitter_flow");
        return take_errors();
    }

    static std::set<DEV_FAMILY_TRAIT_ENUM>& traits()
    {
        return DEV_CATALOG::get().edit_family(DEV_FAMILY_SORREL).traits;
    }

    // Stores the synthesised design as if it had been fitted, after a change; in the synthesized stage, as it is.
    void store_fit(const std::function<void(TEST_NETLIST&)>& change, CMP_STAGE_ENUM stage = CMP_STAGE_FITTED)
    {
        const auto facade = load(CMP_STAGE_SYNTHESIZED);
        TEST_NETLIST design(facade->get_cap_instance());
        if (stage == CMP_STAGE_FITTED)
            design.cap()->set_compile_status(HDB_STATUS_FITTED);
        change(design);
        ASSERT_TRUE(facade->save_cap_instance(stage));
    }
};

} // namespace

TEST_F(LegacyRefusal, NamesTheStepThatHasToComeFirst)
{
    EXPECT_THAT(errors_of(""), ElementsAre(11720));
    write_text_file("db/demo.map_bb.hdb", "");
    write_text_file("db/demo.map_bb.cdb", "");
    EXPECT_THAT(errors_of(""), ElementsAre(11761));
    for (const char* file : {"castline_fpga_prototype", "castline_export_db/demo.map.atm", "demo.macr", "demo.gclk"})
        write_text_file(file, "");
    EXPECT_THAT(errors_of(""), ElementsAre(11721));

    FIO_FILE_SYSTEM::remove("demo.gclk");
    synthesize();
    EXPECT_THAT(errors_of("fit_process_eco_option"), ElementsAre(11724));
    store_fit([](TEST_NETLIST& design) { design.cap()->clear_compile_status(HDB_STATUS_FITTED); });
    // Error 0 names the database that holds no fit.
    EXPECT_THAT(errors_of("fit_process_check_netlist"), ElementsAre(0, 11724));
    EXPECT_THAT(errors_of("fit_process_io_smart_recompile; fit_process_read_assignment_option off"),
                ElementsAre(0, 11726, 11730));
    // A fit that failed is a fit: the refusal says only what to run first.
    store_fit([](TEST_NETLIST& design) {
        design.cap()->clear_compile_status(HDB_STATUS_FITTED);
        design.cap()->set_compile_status(HDB_STATUS_FIT_FAILED);
    });
    EXPECT_THAT(errors_of("fit_process_check_netlist"), ElementsAre(11724));
    EXPECT_THAT(errors_of("fit_process_io_smart_recompile; fit_process_read_assignment_option off"),
                ElementsAre(11726, 11730));
}

TEST_F(LegacyRefusal, ADamagedDatabaseIsNamedOnceAndNothingChanges)
{
    synthesize();
    write_text_file("db/demo.map.cdb", read_text_file("db/demo.map.cdb").substr(0, 100));
    const auto before = snapshot();
    run_failing("run_legacy_fitter_flow");
    EXPECT_THAT(messages.text(), HasSubstr("demo.map.cdb"));
    EXPECT_EQ(take_errors().size(), 1u);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(LegacyRefusal, ThePartMustExistBeUsableAndBeOfTheSynthesisedFamily)
{
    synthesize();
    EXPECT_THAT(errors_of("fit_process_device_option NO_PART"), ElementsAre(11731));
    EXPECT_THAT(errors_of("fit_process_device_option HV2KQ100C2"), ElementsAre(11723));
    DEV_CATALOG::get().edit_part(dstr_get_dev_part_enum_by_string("SR6KQ100C6")).traits = {DEV_PART_TRAIT_NOT_USABLE};
    EXPECT_THAT(errors_of("fit_process_device_option SR6KQ100C6"), ElementsAre(11731));

    write_text_file("demo.zsf", "FAMILY = Halvern V\nDEVICE = AUTO\n");
    open();
    EXPECT_THAT(errors_of(""), ElementsAre(11722));
}

TEST_F(LegacyRefusal, TheFamilyMustSupportTheKindOfRun)
{
    synthesize();
    const std::string estimate = "fit_process_early_timing_estimate_option {}; ";
    EXPECT_THAT(errors_of(estimate + "fit_process_check_ios_option"), ElementsAre(11759));
    EXPECT_THAT(errors_of(estimate + "fit_process_tdc_option off"), ElementsAre(11760));
    traits().clear();
    EXPECT_THAT(errors_of(estimate), ElementsAre(11758));
    EXPECT_THAT(errors_of("fit_process_check_ios_option"), ElementsAre(11748));
}

TEST_F(LegacyRefusal, ARefusedReuseOfAFitLeavesItStored)
{
    synthesize();
    const auto expect_refusal = [&](const std::string& options, unsigned number) {
        const auto before = snapshot();
        EXPECT_THAT(errors_of(options), ElementsAre(number)) << options;
        EXPECT_TRUE(snapshot() == before) << number;
    };
    store_fit([](TEST_NETLIST&) {});
    expect_refusal("fit_process_eco_option", 11751);
    expect_refusal("fit_process_brackwen_option", 11742);
    expect_refusal("fit_process_io_smart_recompile", 11726);
    traits().insert(DEV_FAMILY_TRAIT_HAS_RENAMED_ROUTING_PORTS);
    expect_refusal("fit_process_brackwen_option", 11741);

    traits().insert({DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT, DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT});
    expect_refusal("fit_process_brackwen_option", 11740);
    expect_refusal("fit_process_eco_option", 11750);
    expect_refusal("fit_process_check_netlist", 11745);
    expect_refusal("fit_process_incremental_tapwell_option", 11745);

    store_fit([](TEST_NETLIST& design) { design.route_all(); });
    expect_refusal("fit_process_io_smart_recompile", 11728);
    expect_refusal("fit_process_incremental_tapwell_option", 11746);
    store_fit([](TEST_NETLIST& design) {
        design.route_all();
        design.chip()->initialize_brackwen_info()->part = dstr_get_dev_part_enum_by_string("SR6KQ100C6");
    });
    expect_refusal("fit_process_incremental_tapwell_option", 11749);
}

// A synthesis copied over the fit is not the last fit that an incremental compile, an engineering change or an I/O
// smart recompile starts from; the refusal names the file, beside the step that the kind of run needs first.
TEST_F(LegacyRefusal, ASynthesisInPlaceOfTheFitIsNotReused)
{
    const struct {
        std::string options;
        std::vector<unsigned> errors;
    } runs[] = {
        {"fit_process_brackwen_option", {0}},
        {"fit_process_eco_option", {0, 11724}},
        {"fit_process_check_netlist", {0, 11724}},
        {"fit_process_io_smart_recompile", {0, 11726}},
    };
    synthesize();
    store_fit([](TEST_NETLIST& design) { design.cap()->clear_compile_status(HDB_STATUS_FITTED); });
    traits().insert({DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT, DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT});
    for (const auto& [options, errors] : runs) {
        const auto before = snapshot();
        *ZFIT_FRAMEWORK::instance() = {};
        run(options);
        run_failing("run_legacy_fitter_flow");
        EXPECT_THAT(messages.text(), HasSubstr("db/demo.cmp.hdb\" holds no fit")) << options;
        EXPECT_EQ(take_errors(), errors) << options;
        EXPECT_TRUE(snapshot() == before) << options;
    }
}

TEST_F(LegacyRefusal, AnEngineeringChangeKeepsThePartOfItsFitOutOfTheSettings)
{
    synthesize();
    store_fit([](TEST_NETLIST& design) {
        design.route_all();
        design.netlist()->set_bool_data(CDB_NETLIST_EDITED, true);
    });
    edit("demo.zsf", "SR1K5Q64C6", "AUTO");
    open();
    traits().insert(DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT);
    run("fit_process_eco_option; fit_process_auto_option; run_legacy_fitter_flow; run_legacy_fitter_flow");

    EXPECT_EQ(load()->get_chip_entry()->get_device_name(), "SR1K5Q64C6");
    EXPECT_FALSE(load()->get_chip_entry()->is_re_netlist_empty());
    EXPECT_THAT(read_text_file("demo.zsf"), HasSubstr("DEVICE = AUTO"));
}

TEST_F(LegacyRefusal, ACastlineCompileNeedsTheFilesOfItsPrototype)
{
    synthesize();
    store_fit([](TEST_NETLIST& design) { design.chip()->set_netlist_initialized_by_pks(); }, CMP_STAGE_SYNTHESIZED);
    DEV_CATALOG& catalog = DEV_CATALOG::get();
    catalog.edit_device(catalog.get_part(dstr_get_dev_part_enum_by_string("SR6KQ100C6")).device).family =
        DEV_FAMILY_CASTLINE;

    const std::string options = "fit_process_device_option SR6KQ100C6";
    EXPECT_THAT(errors_of(options), ElementsAre(11754, 11755, 11756));
    const SCOPED_SWITCH no_globals("halvern_castline_allow_no_globals_file");
    EXPECT_THAT(errors_of(options), ElementsAre(11754, 11756));
    write_text_file("demo.macr", "");
    EXPECT_THAT(errors_of(options), ElementsAre(11754, 11757));
}

TEST_F(LegacyRefusal, SynthesisMustHaveRunInTheProjectsIncrementalMode)
{
    const std::string flat = read_text_file("demo.zsf");
    synthesize();
    add_settings("[partition phase]\nPARTITION_INSTANCE counter:phase");
    open();
    EXPECT_THAT(errors_of(""), ElementsAre(11765));

    synthesize();
    const std::string boundaries = read_text_file("db/demo.map.bpm");
    FIO_FILE_SYSTEM::remove("db/demo.map.bpm");
    EXPECT_THAT(errors_of(""), ElementsAre(11767));

    write_text_file("db/demo.map.bpm", boundaries);
    write_text_file("demo.zsf", flat);
    open();
    EXPECT_THAT(errors_of(""), ElementsAre(11764));
}

TEST_F(LegacyRefusal, AnEngineeringChangeMayLeaveTheReportAlone)
{
    synthesize();
    store_fit([](TEST_NETLIST& design) {
        design.route_all();
        design.netlist()->set_bool_data(CDB_NETLIST_EDITED, true);
    });
    add_settings("ECO_REPORTS = OFF");
    open();
    traits().insert(DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT);
    FIO_FILE_SYSTEM::remove("demo.fit.rpt");
    // The fitter has no engineering changes to make, so the run ends with the device.
    run("fit_process_eco_option; fit_process_auto_option; run_legacy_fitter_flow");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("demo.fit.rpt"));
}
