/*
 * Runs the fitter's Tcl commands on a small synthesised design while Tcl stubs stand in for the
 * back ends and note every call that reaches them. The fixture synthesises the design, installs
 * the stubs and offers helpers; a test then runs commands and compares the noted calls, the state
 * queries, the error texts or the files on disk. The commands depend on each other: a netlist is
 * created, the periphery placed, the core placed and routed, and the netlist committed or deleted.
 * Which steps have been attempted outlives the netlist, so deleting and recreating it does not
 * allow a second fit. Two tests do without the fixture and check the assertions around
 * registration and the environment's lifetime.
 */
#include "comp/fit2/fit2_env.h"
#include "comp/fit2/fit2_tcl.h"
#include "comp/fit2/fit2_timing_expert_impl.h"
#include "platform/base/file_system.h"
#include "platform/base/regtest_values.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/project/pjc_project.h"
#include "support/flows/test_flow.h"
#include "support/netlist/test_netlist.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Stands for both back ends: each command notes its call, and those that place the periphery place the pins.
constexpr const char* k_recording_back_ends = R"(
    set calls {}
    set failing {}
    foreach package {fitter_fhv fitter_fkrl edge_fitter} {
        package forget $package
        package ifneeded $package 1.0 "lappend ::calls $package; package provide $package 1.0"
    }
    proc unknown {args} {
        lappend ::calls [join $args]
        if {[lindex $args 0] eq $::failing} {error "back end failed"}
        if {[lindex $args 0] in {fhv_run_fitter_preparation place_periphery load_periph_placer}} place_pins
    })";

// Bound to the Tcl command of the same name, which the recording "unknown" handler calls after a
// placing step. It gives pins and I/O buffers location 0 in the current netlist; without it the
// periphery would count as unplaced and fit_place_periphery would fail.
int place_pins(ClientData, Tcl_Interp*, int, Tcl_Obj* const[])
{
    for (CDB_ATOM_NODE* atom : CDB_ATOM_NODE::get_netlist()->nodes())
        if (atom->is_pin() || atom->is_io_buf())
            TEST_NETLIST::place(atom, 0);
    return TCL_OK;
}

// Public inheritance from TEST_FLOW puts run, run_failing, edit, open and the message capture
// directly at the tests' disposal.
struct TclFitter : testing::Test, TEST_FLOW {
    TclFitter() : TEST_FLOW("demo48", "::palvor::fitter")
    {
        // Synthesis comes first because create_fitter_netlist starts from the databases it stores.
        synthesize();
        run("package require ::palvor::fitter_internal");
        // This replaces the package scripts and Tcl's "unknown" procedure, so it has to happen
        // before a command loads a back end. From here a command that the interpreter does not
        // know is recorded as its words joined by spaces.
        run(k_recording_back_ends);
        Tcl_CreateObjCommand(tcl.get(), "place_pins", place_pins, nullptr, nullptr);
    }

    // Many tests delete the netlist themselves, in which case this second deletion fails; catch
    // swallows that. The body runs before the TEST_FLOW base is destroyed, so the interpreter is
    // still there to use.
    ~TclFitter() override { run("catch delete_fitter_netlist"); }

    // Joins the noted calls with "; " and empties the list, so the next call returns only what
    // happened since. Two noted calls "a" and "b c" come back as "a; b c".
    std::string take_calls() const { return run("set taken [join $calls {; }]; set calls {}; set taken"); }
    std::string status() const
    {
        // The four digits stand, in this order, for: netlist exists, interactive mode, periphery
        // completed, core completed. "1 1 0 0" is thus a netlist in interactive mode with neither
        // step done.
        return run("list [fitter_netlist_exists] [fit_place_periphery_in_interactive_mode] "
                   "[fit_place_periphery_completed_successfully] [fit_core_place_and_route_completed_successfully]");
    }

    // The back end goes by the family that the part has when it is needed.
    static void move_part_to(DEV_FAMILY_ENUM family)
    {
        const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string("HV2KQ100C2");
        // Changes the device entry in the process-wide catalogue rather than the project, so the
        // netlist that already exists is seen as belonging to another family. Each test begins
        // with a forgotten catalogue, which keeps the edit from reaching the next one.
        DEV_CATALOG::get().edit_device(DEV_PART_MANAGER().get_device_of(part)).family = family;
    }
};

// One family with the commands to run in turn, each paired with the calls it alone must cause.
// Loading therefore shows up only with the first command.
struct ORDER {
    DEV_FAMILY_ENUM family;
    std::vector<std::pair<std::string, std::string>> commands_and_calls;
};

// A package notes its own name when it is loaded, which is why the package names come before the
// initialising call. The trailing "; " lets the placement call be appended directly.
const std::string k_load_fhv = "fitter_fhv; edge_fitter; fhv_initialize_fitter; ";
const std::string k_load_krl = "fitter_fkrl; edge_fitter; fkrl_initialize_fitter; fkrl_process_design_without_device; "
                               "fkrl_do_pre_periphery_placement_that_should_be_moved_into_fpp; ";
// Starts with the separator because it is always appended to a placement call.
const std::string k_finish_krl =
    "; fkrl_do_post_periphery_placement_that_should_be_moved_into_fpp; fkrl_run_u2b2_prefit";

// The position matters: the test parameter is an index into this table, and the entries below 2
// are those that expect the fhv back end. In the interactive pairs the pins are placed by the
// first command, and since commit_periph_placement is not among the placing calls of the recorder,
// the last entry relies on them still being placed.
const ORDER k_orders[] = {
    {DEV_FAMILY_HALVERNV, {{"fit_place_periphery", k_load_fhv + "fhv_run_fitter_preparation"}}},
    {DEV_FAMILY_OBRELV,
     {{"fit_place_periphery -m interactive", k_load_fhv + "fhv_run_fitter_preparation -mode interactive"},
      {"fit_place_periphery -mode commit_placement", "fhv_run_fitter_preparation -mode commit_placement"}}},
    {DEV_FAMILY_BRINDLE, {{"fit_place_periphery", k_load_krl + "place_periphery" + k_finish_krl}}},
    {DEV_FAMILY_BRINDLE_LITE,
     {{"fit_place_periphery -mode interactive", k_load_krl + "load_periph_placer"},
      {"fit_place_periphery -mode commit_placement", "commit_periph_placement" + k_finish_krl}}},
};

// The parameter is an index into k_orders.
struct BackEndOrder : TclFitter, testing::WithParamInterface<int> {};

} // namespace

TEST_P(BackEndOrder, HoldsForEachBackEndAndMode)
{
    const ORDER& order = k_orders[GetParam()];
    run("create_fitter_netlist");
    // The netlist is created under the part's own family and the family changed only afterwards,
    // so creation is the same for all entries and the choice of the back end is shown to be made
    // later.
    move_part_to(order.family);
    for (const auto& [command, calls] : order.commands_and_calls) {
        run(command);
        EXPECT_EQ(take_calls(), calls);
        // An interactive command leaves the periphery open; a plain one or a commit completes it
        // and leaves the interactive mode.
        EXPECT_EQ(status(), command.ends_with("interactive") ? "1 1 0 0" : "1 0 1 0");
    }
    // Entries with two commands are the interactive ones, and message 12293 has to appear for
    // those and stay away for the others.
    EXPECT_EQ(messages.has(12293), order.commands_and_calls.size() == 2);

    // The calls are not taken here but together with the shutdown below, so the comparison also
    // covers their order across the deletion.
    run("fit_create_timing_netlist; fit_delete_timing_netlist; fit_core_place_and_route");
    EXPECT_EQ(status(), "1 0 1 1");
    run("delete_fitter_netlist");
    EXPECT_EQ(status(), "0 0 0 0");
    // Indices 0 and 1 give the prefix fhv, 2 and 3 give fkrl. The last call comes from
    // delete_fitter_netlist, which shuts the loaded back end down.
    EXPECT_EQ(take_calls(), fmt::format("{0}_create_timing_netlist; {0}_delete_tdb_netlist; {0}_place_core_and_route; "
                                        "{0}_shutdown_fitter",
                                        GetParam() < 2 ? "fhv" : "fkrl"));
}

// The range covers 0 to 3, the four entries of k_orders; a further entry is not tested until the
// upper bound grows with it.
INSTANTIATE_TEST_SUITE_P(, BackEndOrder, testing::Range(0, 4));

TEST_F(TclFitter, TimingOptionsResolveByPrefixAndAreForwardedInAFixedOrder)
{
    run("create_fitter_netlist; fit_place_periphery");
    // Drops the calls of loading and placement so that only the timing call is compared.
    take_calls();
    // The options are given in a different order from the one expected below, and each name is cut
    // to a prefix that fits one option of this command: "-force_td" and "-force_ti" differ only in
    // their last letter.
    run("fit_create_timing_netlist -m fast -i signoff -r can_ignore_changes -force_td -force_ti -force_p -s");
    EXPECT_EQ(take_calls(), "fhv_create_timing_netlist -skip_delay_annotation -force_most_map_routing "
                            "-force_timing_netlist_creation -force_tdb_netlist_builds_from_scratch "
                            "-request_type can_ignore_changes -invoke_mode signoff -mode fast");
    // "force_t" begins two options, so it selects neither.
    EXPECT_THAT(run_failing("fit_create_timing_netlist -force_t"), StartsWith("ERROR: Unknown option"));
    // The braces make "fast; exit" one word. It matches no permitted value and is refused before a
    // back end command is put together from it.
    EXPECT_THAT(run_failing("fit_create_timing_netlist -mode {fast; exit}"), StartsWith("ERROR: Illegal value"));
    EXPECT_EQ(take_calls(), "");
}

TEST_F(TclFitter, CommandsOutOfOrderAreRefused)
{
    // Nothing has been created yet, so this and the commands in the loop must point to
    // create_fitter_netlist.
    EXPECT_EQ(run_failing("delete_fitter_netlist"),
              "ERROR: The fitter netlist does not exists. Run \"create_fitter_netlist\" to create the fitter netlist.");
    for (const char* command : {"commit_fitter_netlist", "fit_place_periphery", "fit_core_place_and_route",
                                "fit_create_timing_netlist", "fit_process_regtest_mode"})
        EXPECT_THAT(run_failing(command), HasSubstr("Run \"create_fitter_netlist\""));

    run("create_fitter_netlist");
    EXPECT_EQ(run_failing("create_fitter_netlist"),
              "ERROR: Fitter netlist already exists. Delete the fitter netlist before running this command.");
    EXPECT_THAT(run_failing("fit_core_place_and_route"), HasSubstr("Run \"fit_place_periphery\""));
    run("fit_place_periphery -mode interactive");
    EXPECT_EQ(run_failing("fit_place_periphery -mode interactive"),
              "ERROR: The fitter is already in interactive mode of the periphery placer.");
    run("fit_place_periphery -mode commit_placement; fit_core_place_and_route");
    EXPECT_THAT(run_failing("fit_place_periphery -mode commit_placement"), HasSubstr("not in interactive mode"));

    // The {} is filled with the name of the step. As the text is a run-time string, fmt needs
    // fmt::runtime to accept it as a format.
    const std::string attempted = "ERROR: The fitter has previously attempted to run the {} but this version of Palvor "
                                  "does not support running the operation mode than once in the same TCL shell.";
    EXPECT_EQ(run_failing("fit_core_place_and_route"), fmt::format(fmt::runtime(attempted), "core place and route"));
    // A new netlist does not reset the attempts: they are kept for the process, and the periphery
    // step is still refused.
    run("delete_fitter_netlist; create_fitter_netlist");
    EXPECT_EQ(run_failing("fit_place_periphery"), fmt::format(fmt::runtime(attempted), "periphery fitter"));

    run("delete_fitter_netlist");
    // The project is closed only after the netlist is gone, so the refusal below is about the
    // missing project and not about an existing netlist.
    PJC_PROJECT::close();
    EXPECT_EQ(run_failing("create_fitter_netlist"),
              "ERROR: Open project does not exist. Open an existing project or create a new project.");
}

TEST_F(TclFitter, APeripheryThatStaysUnplacedIsAFailure)
{
    // A Tcl proc replaces the C++ command of the same name, so the back end's call succeeds but no
    // pin receives a location.
    run("create_fitter_netlist; proc place_pins {} {}");
    EXPECT_EQ(run_failing("fit_place_periphery"), "ERROR: The periphery cell \"clk\" is not placed.");
    // The netlist survives the failure, while the periphery step is not counted as completed.
    EXPECT_EQ(status(), "1 0 0 0");
}

TEST_F(TclFitter, ABackEndThatFailsToLoadKeepsItsMessageAndIsShutDown)
{
    // The recorder notes a call before it compares the first word with "failing", so the failing
    // call itself is in the list checked at the end.
    run("create_fitter_netlist; set failing fhv_initialize_fitter");
    // The back end's own text arrives unchanged, without the "ERROR: " that the fitter's messages
    // carry.
    EXPECT_EQ(run_failing("fit_place_periphery"), "back end failed");
    // A failed attempt counts as an attempt, so the second one is refused and adds no calls.
    EXPECT_THAT(run_failing("fit_place_periphery"), HasSubstr("previously attempted"));
    run("delete_fitter_netlist");
    EXPECT_EQ(take_calls(), k_load_fhv + "fhv_shutdown_fitter");
}

TEST_F(TclFitter, AFailedCreationLeavesNoEnvironment)
{
    // Creates with the given options, which must fail, then shows through the refused deletion
    // that no half-built environment stayed behind. The returned numbers are the errors collected
    // since the last take.
    const auto errors_of = [&](const std::string& options) {
        EXPECT_EQ(run_failing("create_fitter_netlist " + options), "ERROR: Unable to create the fitter netlist.");
        EXPECT_THAT(run_failing("delete_fitter_netlist"), HasSubstr("does not exists"));
        return take_errors();
    };
    DEV_CATALOG& catalog = DEV_CATALOG::get();
    EXPECT_THAT(errors_of("-part aUto"), ElementsAre(11785));
    // The braces keep Tcl from running exit; the brackets arrive as plain text and are refused as
    // a part name.
    EXPECT_THAT(errors_of("-part {[exit]}"), ElementsAre(11778));
    EXPECT_THAT(errors_of("-part SR1K5Q64C6"), ElementsAre(11782));
    // Catalogue edits add up within this test, so this one uses a part that the later steps do not
    // need.
    catalog.edit_part(dstr_get_dev_part_enum_by_string("HV8KQ144C2")).make_device = nullptr;
    EXPECT_THAT(errors_of("-part HV8KQ144C2"), ElementsAre(11789));
    catalog.edit_family(DEV_FAMILY_HALVERNV).traits.erase(DEV_FAMILY_TRAIT_HAS_TCL_FITTER);
    EXPECT_THAT(errors_of(""), ElementsAre(11788));

    // With the switch on, the family whose trait was erased above is accepted again, with messages
    // instead of an error.
    const SCOPED_SWITCH any_family("fit2_all_family_tcl_fitter_support");
    run("create_fitter_netlist; delete_fitter_netlist");
    EXPECT_TRUE(messages.has(11775) && messages.has(11786));
    FIO_FILE_SYSTEM::remove("db/demo48.map.hdb");
    EXPECT_THAT(errors_of(""), ElementsAre(11777));
}

TEST(FitterPackages, RegisterTheirCommandsOnlyInAnInterpreter)
{
    // A death test runs its statement in a child process, so neither failed registration affects
    // this one.
    EXPECT_DEATH(fit2_fitter_register_tcl(), "A Tcl interpreter must exist before registering ::palvor::fitter!");
    EXPECT_DEATH(fit2_fitter_internal_register_tcl(),
                 "A Tcl interpreter must exist before registering ::palvor::fitter_internal!");
}

TEST(Fit2Environment, HoldsItsExpertsFromTheirCreationToTheirDestruction)
{
    EXPECT_DEATH(fit2_env_create_database_expert(), "FIT2_ENV::exists\\(\\)");
    EXPECT_DEATH(fit2_env_get_timing_expert(), "FIT2_ENV::exists\\(\\)");
    // The order below is the one the assertions enforce: environment, revision name, experts, and
    // on the way back the experts before the environment.
    FIT2_ENV& env = *FIT2_ENV::create();
    EXPECT_EQ(fit2_env_get_facade(), nullptr);
    EXPECT_DEATH(fit2_env_get_database_expert(), "db_expert != NULL");
    EXPECT_DEATH(fit2_env_get_timing_expert(), "timing_expert != NULL");
    // The timing expert is made for a revision, so an empty revision name stops its creation.
    EXPECT_DEATH(fit2_env_create_timing_expert(), "::gen_strlen\\(rev_name.c_str\\(\\)\\) != 0");

    env.set_rev_name("revision");
    fit2_env_create_database_expert();
    fit2_env_create_timing_expert();
    EXPECT_FALSE(fit2_env_get_database_expert().get_chip_entry() || fit2_env_get_database_expert().facade_created());
    EXPECT_DEATH(fit2_env_create_database_expert(), "get_database_expert\\(\\) == NULL");
    EXPECT_DEATH(fit2_env_create_timing_expert(), "get_timing_expert\\(\\) == NULL");
    EXPECT_DEATH(env.set_timing_expert(fit2_create_timing_expert("other")), "m_timing_expert == NULL");
    EXPECT_DEATH(fit2_env_get_timing_expert().set_facade(nullptr), "facade != NULL");
    // The environment refuses to go while it still holds an expert.
    EXPECT_DEATH(FIT2_ENV::destroy(), "get_database_expert\\(\\) == NULL");

    fit2_env_destroy_database_expert();
    fit2_env_destroy_timing_expert();
    EXPECT_EQ(env.get_database_expert(), nullptr);
    EXPECT_EQ(env.get_timing_expert(), nullptr);
    FIT2_ENV::destroy();
    EXPECT_FALSE(FIT2_ENV::exists());
}

TEST_F(TclFitter, TheSettingsAreReadUnlessThatIsSwitchedOff)
{
    // The fixture has already synthesised for HV2KQ100C2, so the settings and the stored synthesis
    // now disagree about the part. With reading on, which is also the default, the settings win;
    // with it off, the synthesised part stays.
    edit("demo48.zsf", "HV2KQ100C2", "HV8KQ144C2");
    open();
    for (const auto& [options, part] :
         {std::pair("", "HV8KQ144C2"), {"-r on", "HV8KQ144C2"}, {"-r OFF", "HV2KQ100C2"}}) {
        run(std::string("create_fitter_netlist ") + options);
        EXPECT_EQ(dstr_get_user_string(ZCU_FRAMEWORK::get_zcu_instance()->get_facade()->get_part()), part);
        run("delete_fitter_netlist");
    }
}

TEST_F(TclFitter, ACommitWithoutAFitRecordsTheFailureOnceItCanBeWritten)
{
    write_text_file("db/demo48.asm.cdb", "");
    run("create_fitter_netlist -part HV8KQ144C2");
    // Writing a file below this path turns the pending database's name into a folder, so the
    // database cannot be written and the commit fails.
    write_text_file("db/demo48.cmp.cdb.pending/obstacle", "");
    EXPECT_EQ(run_failing("commit_fitter_netlist -w OFF"), "ERROR: Unable to commit the fitter netlist.");
    // A failed commit must leave the earlier databases and settings untouched.
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/demo48.asm.cdb"));
    EXPECT_THAT(read_text_file("demo48.zsf"), HasSubstr("HV2KQ100C2"));

    std::filesystem::remove_all("db/demo48.cmp.cdb.pending");
    // Without "-w OFF" the settings are written too, so the part chosen at creation reaches the
    // settings file.
    run("commit_fitter_netlist");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/demo48.asm.cdb"));
    EXPECT_THAT(read_text_file("demo48.zsf"), HasSubstr("HV8KQ144C2"));
    EXPECT_THAT(read_text_file("demo48.fit.rpt"), HasSubstr("Failed"));
    EXPECT_TRUE(load()->get_cap_instance()->test_compile_status(HDB_STATUS_FIT_FAILED));
    // What the session wrote of a failed fit goes when it ends, and the databases are as before.
    run("delete_fitter_netlist");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/demo48.asm.cdb"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/demo48.cmp.cdb"));
    EXPECT_THAT(read_text_file("demo48.fit.rpt"), HasSubstr("Failed"));
}

TEST_F(TclFitter, AFailedReleaseCanBeRepeated)
{
    struct STUBBORN_FRAMEWORK : ZCU_FRAMEWORK {
        using ZCU_FRAMEWORK::ZCU_FRAMEWORK;
        // std::exchange returns the old value of tried: false on the first release, true from then
        // on. The base class really releases before that, so only the reported result is a
        // failure.
        bool release_databases() override { return ZCU_FRAMEWORK::release_databases() && std::exchange(tried, true); }
        bool tried = false;
    } framework(FSTR_EXE_FITTER);

    run("create_fitter_netlist");
    EXPECT_EQ(run_failing("delete_fitter_netlist"), "ERROR: Unable to delete the fitter netlist.");
    // After the failed deletion the netlist is gone for commands that need it, yet creation is
    // still blocked until the deletion has been repeated.
    EXPECT_THAT(run_failing("commit_fitter_netlist"), HasSubstr("does not exist"));
    EXPECT_THAT(run_failing("create_fitter_netlist"), HasSubstr("already exists"));
    run("delete_fitter_netlist; create_fitter_netlist; delete_fitter_netlist");
}

TEST_F(TclFitter, TheSupportQueryPrefersThePartThenTheCompileThenTheFamily)
{
    // The project was synthesised for HV2KQ100C2, so "-family Sorrel -read on" answers 1 from the
    // compile. Adding a Sorrel part instead gives 0 even with reading on, because the part is
    // asked first.
    const std::pair<std::string, std::string> cases[] = {
        {"", "0"},
        {"-family {Halvern V}", "1"},
        {"-family Sorrel", "0"},
        {"-family Sorrel -part HV2KQ100C2", "1"},
        {"-family Sorrel -read on", "1"},
        {"-family Sorrel -read off", "0"},
        {"-part SR1K5Q64C6 -read on", "0"},
    };
    for (const auto& [options, answer] : cases)
        EXPECT_EQ(run("fit_supports_tcl_fitter_flow " + options), answer) << options;
    // An unknown option makes the command fail, but its result is still the answer "0" rather than
    // an error text.
    EXPECT_EQ(run_failing("fit_supports_tcl_fitter_flow -nonsense"), "0");

    // The optional trait alone does not turn the answer to 1; it takes the switch as well.
    DEV_CATALOG::get().edit_family(DEV_FAMILY_SORREL).traits.insert(DEV_FAMILY_TRAIT_HAS_OPTIONAL_TCL_FITTER);
    EXPECT_EQ(run("fit_supports_tcl_fitter_flow -f Sorrel"), "0");
    const SCOPED_SWITCH force("zfit2_force_tcl_fitter_flow");
    EXPECT_EQ(run("fit_supports_tcl_fitter_flow -f Sorrel"), "1");
}

TEST_F(TclFitter, OptionsAndValuesAreResolvedPerCommand)
{
    run("create_fitter_netlist -r on");
    EXPECT_EQ(run("fitter_netlist_exists"), "1");
    // Asking for help answers "0" even though the netlist exists.
    EXPECT_EQ(run("fitter_netlist_exists -help"), "0");
    EXPECT_EQ(run_failing("fitter_netlist_exists -nonsense"), "0");
    EXPECT_THAT(run_failing("create_fitter_netlist -mode interactive"), StartsWith("ERROR: Unknown option: -mode"));
    // Option names may be shortened but values may not: "inter" is refused although it begins a
    // permitted value.
    EXPECT_THAT(run_failing("fit_place_periphery -mode inter"), StartsWith("ERROR: Illegal value"));
    EXPECT_THAT(run_failing("fit_create_timing_netlist -force"), StartsWith("ERROR: Unknown option: -force"));
    EXPECT_EQ(take_calls(), "");
}

TEST_F(TclFitter, SynthesisMustHaveRunInTheProjectsIncrementalModeAndFamily)
{
    const auto errors_of_creation = [&] {
        EXPECT_EQ(run_failing("create_fitter_netlist"), "ERROR: Unable to create the fitter netlist.");
        return take_errors();
    };
    // Keeps the settings without partitions, to return to them after the steps that add one.
    const std::string flat = read_text_file("demo48.zsf");
    // Changes the family in the settings without a new synthesis, so the stored databases belong
    // to another family.
    edit("demo48.zsf", "HV2KQ100C2", "SR1K5Q64C6");
    open();
    EXPECT_THAT(errors_of_creation(), ElementsAre(11783));

    write_text_file("demo48.zsf", flat);
    // The settings now ask for a partition while the stored synthesis is still the flat one;
    // further down the two are the other way round.
    add_settings("[partition counter]\nPARTITION_INSTANCE counter:count");
    open();
    EXPECT_THAT(errors_of_creation(), ElementsAre(11781));
    synthesize();
    // The boundary file is saved before its removal and put back afterwards, so that the next case
    // fails for its own reason only.
    const std::string boundaries = read_text_file("db/demo48.map.bpm");
    FIO_FILE_SYSTEM::remove("db/demo48.map.bpm");
    EXPECT_THAT(errors_of_creation(), ElementsAre(11780));

    write_text_file("db/demo48.map.bpm", boundaries);
    write_text_file("demo48.zsf", flat);
    open();
    EXPECT_THAT(errors_of_creation(), ElementsAre(11779));
    // Synthesis has left the partitions as black boxes.
    for (const char* file : {"db/demo48.map.cdb", "db/demo48.map.hdb"})
        FIO_FILE_SYSTEM::remove(file);
    write_text_file("db/demo48.map_bb.hdb", "");
    EXPECT_THAT(errors_of_creation(), ElementsAre(11776));

    // What is stored is the synthesis of before the input whose synthesis failed.
    FIO_FILE_SYSTEM::remove("db/demo48.map_bb.hdb");
    synthesize();
    // Dropping the comma makes the input invalid JSON, so the synthesis fails after an earlier one
    // has succeeded.
    edit("demo48.atoms.json", R"("name": "clk",)", R"("name": "clk")");
    EXPECT_EQ(run_tool("palvor_map").status, EXIT_FAILURE);
    EXPECT_THAT(errors_of_creation(), ElementsAre(11777));
}

TEST_F(TclFitter, APartitionedNetlistKeepsItsBoundariesButIsSplitOnlyAfterAFit)
{
    add_settings("[partition counter]\nPARTITION_INSTANCE counter:count");
    open();
    synthesize();
    // Commits without a fit: the boundary file is written all the same, and the compile is marked
    // as failed.
    run("create_fitter_netlist; commit_fitter_netlist");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/demo48.cmp.bpm"));
    EXPECT_FALSE(messages.has(11793));
    EXPECT_TRUE(load()->get_cap_instance()->test_compile_status(HDB_STATUS_FIT_FAILED));
    run("delete_fitter_netlist");
}

TEST_F(TclFitter, TheRegressionTestCommandRecordsOnlyInThatMode)
{
    constexpr const char* key = "CMP_TEST_NOTPUSH_FITTER";
    tst_request_value(TST_GENERAL_SECTION, key);
    // The value is requested but the mode is off, so the command succeeds and records nothing.
    run("create_fitter_netlist; fit_process_regtest_mode");
    EXPECT_THAT(tst_get_recorded_values(TST_GENERAL_SECTION, key), ElementsAre());

    const SCOPED_SWITCH regtest("regtest_mode");
    run("fit_process_regtest_mode");
    const std::vector<std::string> rows = tst_get_recorded_values(TST_GENERAL_SECTION, key);
    // An assertion that ends the test, because rows[1] is read below.
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], "Atom\t\tClear\t\tPreset\t\tAload\t\tClk_Enable");
    EXPECT_THAT(rows[1], StartsWith("counter:count|q[0]\t\t"));
}
