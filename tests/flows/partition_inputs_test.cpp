// What the tools do with damaged inputs of the flows in partitions: the routing constraints, an exported partition,
// the partitions' databases and their settings; archives that reach outside their folder, names that look like Tcl,
// and an export that dies.
#include "flows/damage.h"
#include "flows/partitions_fixture.h"
#include "platform/base/file_system.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <csignal>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

constexpr const char* k_routing_constraints = "locked.rcf";

// The projects, with a fit of the sample that keeps its routing as a constraints file of its own, or two with rapid
// recompile on, the second of which merged the unchanged design into the first.
struct PARTITIONS_PROJECT : PARTITIONS_PROJECTS {
    void compile_rapidly() const
    {
        add_settings("RAPID_RECOMPILE = ON");
        synthesize();
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    }
    void compile_with_routing_constraints() const
    {
        synthesize();
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        const std::unique_ptr<RCF_INTERFACE_WRAPPER> routing(RCF_DB_MANAGER::load_pdb("db/partitions.cmp"));
        ASSERT_TRUE(routing && routing->write_text(k_routing_constraints, false, nullptr, nullptr, false));
        add_settings(fmt::format("ROUTING_CONSTRAINTS = NORMAL\nROUTING_CONSTRAINTS_FILE = {}", k_routing_constraints));
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    }
};

// A file and the run that reads it first: a fit of the project, or an import into the other project.
struct PARTITION_INPUT {
    std::string file;
    bool is_imported = false;
    bool is_rapid = false; // a file of rapid recompile, which the next fit compares the design with
};

std::string partition_database(const char* partition, const char* stage, const char* extension)
{
    return fmt::format("db/compiled_partitions/partitions.{}.{}.{}", partition, stage, extension);
}

std::vector<PARTITION_INPUT> list_partition_inputs()
{
    std::vector<PARTITION_INPUT> inputs = {{k_routing_constraints}, {"counter.zxp", true}, {"partitions.zsf"}};
    const char* stage_files[][2] = {{"map", "bpm"},   {"map", "cdb"},   {"map", "dfp"},  {"map", "hdb"},
                                    {"map", "rcfdb"}, {"cmp", "bpm"},   {"cmp", "cdb"},  {"cmp", "dfp"},
                                    {"cmp", "hdb"},   {"cmp", "logdb"}, {"cmp", "rcfdb"}};
    for (const char* partition : {"Top", "counter", "shifter", "checker"})
        for (const auto& [stage, extension] : stage_files)
            inputs.push_back({partition_database(partition, stage, extension)});
    // The synthesis that the last fit was made from, of a partition that keeps its fit and of one that is fitted anew,
    // and what the last merge made of the latter.
    const char* rapid_files[][3] = {
        {"counter", "rr_previous", "cdb"},   {"counter", "rr_previous", "dfp"},   {"counter", "rr_previous", "hdb"},
        {"counter", "rr_previous", "rcfdb"}, {"checker", "rr_previous", "cdb"},   {"checker", "rr_previous", "dfp"},
        {"checker", "rr_previous", "hdb"},   {"checker", "rr_previous", "rcfdb"}, {"checker", "rr_current", "cdb"},
        {"checker", "rr_current", "hdb"},    {"checker", "rr_current", "rcfdb"}};
    for (const auto& [partition, stage, extension] : rapid_files)
        inputs.push_back({partition_database(partition, stage, extension), false, true});
    return inputs;
}

std::string name_of(const testing::TestParamInfo<PARTITION_INPUT>& info)
{
    std::string name = fs::path(info.param.file).filename().string();
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

struct DamagedPartitionInput : testing::TestWithParam<PARTITION_INPUT>, PARTITIONS_PROJECT {};

INSTANTIATE_TEST_SUITE_P(Each, DamagedPartitionInput, testing::ValuesIn(list_partition_inputs()), name_of);

TEST_P(DamagedPartitionInput, IsAcceptedOrRefusedWithAnErrorThatNamesItAndTheLastResultStays)
{
    const auto& [file, is_imported, is_rapid] = GetParam();
    SCOPED_TRACE(file);
    if (is_rapid)
        compile_rapidly();
    else
        compile_with_routing_constraints();
    ASSERT_SUCCEEDS(export_partition("counter", "counter.zxp"));
    ASSERT_SUCCEEDS(run_in_importer("palvor_map"));
    ASSERT_TRUE(fs::exists(file));
    const std::map<std::string, std::string> good = regular_files(".");
    const std::string good_image = read_text_file("partitions.sof");

    std::mt19937 random(1);
    for (const DAMAGE kind : list_damages()) {
        damage(file, kind, random);
        const std::map<std::string, std::string> importer_before = regular_files("other/db");
        const PROGRAM_RESULT result =
            is_imported ? import_partition("counter", "../counter.zxp") : run_tool("palvor_fit");
        SCOPED_TRACE(fmt::format("damage {}:\n{}", static_cast<int>(kind), result.output));
        if (kind == MISSING && (is_imported || file == k_routing_constraints)) {
            EXPECT_NE(result.status, 0);
        }
        if (result.status != 0) {
            EXPECT_EQ(result.status, EXIT_FAILURE);
            EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr(fs::path(file).filename().string())));
        }
        // The last good compile stays: the other project's databases, or what the assembler reads of this one's.
        if (is_imported && result.status != 0) {
            EXPECT_TRUE(regular_files("other/db") == importer_before);
        } else if (result.status != 0) {
            EXPECT_THAT(result.output, HasSubstr("was unsuccessful"));
            fs::remove_all(file);
            write_text_file(file, good.at("./" + file));
            fs::remove("partitions.sof");
            ASSERT_SUCCEEDS(run_tool("palvor_asm"));
            EXPECT_TRUE(read_text_file("partitions.sof") == good_image);
        }
        restore(good);
    }
}

// A partition or region setting that is wrong: synthesis or the fit refuses it with an error that names it, or the
// compile goes on with a warning; neither ends in an internal error.
struct SETTINGS_FAULT {
    const char* from;
    const char* to;
    int status;
    const char* output;
};

constexpr SETTINGS_FAULT k_settings_faults[] = {
    {"XR_WIDTH = 2", "XR_WIDTH = 0", EXIT_FAILURE, "partitions.zsf:28: XR_WIDTH must be between 1 and 10000, not 0"},
    {"XR_ORIGIN = X2_Y2", "XR_ORIGIN = X99_Y99", EXIT_FAILURE,
     "Error: Tessel region \"counter_area\" does not fit on the device"},
    {"PARTITION_NETLIST = POST_FIT", "PARTITION_NETLIST = LATER", EXIT_FAILURE,
     "PARTITION_NETLIST takes one of SOURCE, POST_SYNTHESIS, POST_FIT, EMPTY, not \"LATER\""},
    {"PARTITION_INSTANCE parity:checker", "PARTITION_INSTANCE counter:count", EXIT_FAILURE,
     "\"counter:count\" belongs to partition \"counter\" already"},
    {"PARTITION_INSTANCE counter:count", "PARTITION_INSTANCE counter:nothing", EXIT_SUCCESS,
     "Warning: The design has no instance \"counter:nothing\" for partition \"counter\""},
    {"XR_MEMBER counter:count", "XR_MEMBER nowhere:none", EXIT_SUCCESS, "Fitter was successful"},
};

struct PartitionSettingsFault : testing::TestWithParam<SETTINGS_FAULT>, TEST_SAMPLE {
    PartitionSettingsFault() : TEST_SAMPLE("partitions") {}
};

INSTANTIATE_TEST_SUITE_P(Each, PartitionSettingsFault, testing::ValuesIn(k_settings_faults));

TEST_P(PartitionSettingsFault, IsAnErrorThatNamesItOrAWarning)
{
    const auto [from, to, status, output] = GetParam();
    synthesize();
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    const std::string good_image = read_text_file("partitions.sof");
    const std::string good_settings = read_text_file("partitions.zsf");
    edit("partitions.zsf", from, to);

    PROGRAM_RESULT result = run_tool("palvor_map");
    const bool synthesis_failed = result.status != 0;
    if (!synthesis_failed) {
        const std::string synthesis = result.output;
        result = run_tool("palvor_fit");
        result.output = synthesis + result.output;
    }
    EXPECT_EQ(result.status, status) << result.output;
    EXPECT_THAT(result.output, HasSubstr(output));
    // A synthesis that failed leaves the last fit, which the assembler still reads; one that succeeded replaced it.
    if (synthesis_failed) {
        write_text_file("partitions.zsf", good_settings);
        fs::remove("partitions.sof");
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
        EXPECT_TRUE(read_text_file("partitions.sof") == good_image);
    }
}

// An archive whose member would land outside the folder that it is unpacked into.
struct ESCAPING_MEMBER {
    const char* name;
    bool is_absolute;
};

struct EscapingArchive : testing::TestWithParam<ESCAPING_MEMBER>, PARTITIONS_PROJECT {};

INSTANTIATE_TEST_SUITE_P(Each, EscapingArchive,
                         testing::Values(ESCAPING_MEMBER{"parent"}, ESCAPING_MEMBER{"absolute", true}),
                         [](const testing::TestParamInfo<ESCAPING_MEMBER>& info) { return info.param.name; });

TEST_P(EscapingArchive, IsRefusedAndWritesNothing)
{
    ASSERT_SUCCEEDS(run_in_importer("palvor_map"));
    const std::string victim = fs::absolute("victim.atm").string();
    write_text_file(victim, "mine");
    write_text_file("evil/partitions.cmp.atm", "theirs");
    // The member is named "../partitions.cmp.atm", or by the victim's absolute path.
    const std::vector<std::string> tar =
        GetParam().is_absolute ? std::vector<std::string>{"tar",
                                                          "-czPf",
                                                          "evil.zxp",
                                                          "--transform",
                                                          "s|.*|" + victim + "|",
                                                          "evil/partitions.cmp.atm"}
                               : std::vector<std::string>{"tar",  "-czf",        "evil.zxp", "-C",
                                                          "evil", "--transform", "s,^,../,", "partitions.cmp.atm"};
    ASSERT_SUCCEEDS(run_program(tar));
    std::map<std::string, std::string> importer_before = regular_files(k_importer);

    const PROGRAM_RESULT result = import_partition("counter", "../evil.zxp");
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr("evil.zxp")));
    EXPECT_EQ(read_text_file(victim), "mine");
    std::map<std::string, std::string> importer_after = regular_files(k_importer);
    EXPECT_EQ(importer_after.erase("other/partitions.zsf"), 1) << "the import file is recorded before the import";
    importer_before.erase("other/partitions.zsf");
    EXPECT_TRUE(importer_after == importer_before);
}

// Names that mean something to Tcl, to a shell or to a file system.
constexpr const char* k_odd_partition = R"(odd [part] {x} $y "q")";
constexpr const char* k_odd_region = R"(box [1] {a b} $z "r")";

constexpr const char* k_odd_names_script = R"(package require ::palvor::incremental_compilation
project_open [lindex $argv 0]
set partition [lindex $argv 1]
set region [lindex $argv 2]
delete_partition -partition checker
create_partition -partition $partition -contents parity:checker
set_partition -partition $partition -netlist_type POST_FIT -preservation_level PLACEMENT
set_tessel -region $region -origin X8_Y2 -width 3 -height 3
set_tessel_contents -region $region -to parity:checker
puts [list partitions [get_partition]]
puts [list regions [get_tessel]]
)";

struct OddNames : testing::Test, PARTITIONS_PROJECT {};

TEST_F(OddNames, PassThroughTclTheSettingsTheDatabasesAndTheReportAsData)
{
    write_text_file("odd.tcl", k_odd_names_script);
    const PROGRAM_RESULT edited =
        run_program({program_path("palvor_sh"), "-t", "odd.tcl", "partitions", k_odd_partition, k_odd_region});
    ASSERT_EQ(edited.status, 0) << edited.output;
    EXPECT_THAT(edited.output, HasSubstr(R"(partitions {Top counter shifter {odd [part] {x} $y "q"}})"));
    EXPECT_THAT(edited.output, HasSubstr(R"({box [1] {a b} $z "r"})"));

    synthesize();
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, AllOf(HasSubstr(k_odd_partition), HasSubstr(k_odd_region)));
    EXPECT_TRUE(fs::exists("db/compiled_partitions/partitions.odd%20%5Bpart%5D%20%7Bx%7D%20%24y%20%22q%22.cmp.cdb"));

    // The partition travels under its name.
    ASSERT_SUCCEEDS(export_partition(k_odd_partition, "odd.zxp"));
    ASSERT_SUCCEEDS(
        run_program({program_path("palvor_sh"), "-t", "odd.tcl", "other/partitions", k_odd_partition, k_odd_region}));
    ASSERT_SUCCEEDS(run_in_importer("palvor_map"));
    const PROGRAM_RESULT imported = import_partition(k_odd_partition, "../odd.zxp");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_THAT(imported.output, HasSubstr(fmt::format("Partition \"{}\" was imported", k_odd_partition)));
    const PROGRAM_RESULT other_fit = run_in_importer("palvor_fit");
    ASSERT_EQ(other_fit.status, 0) << other_fit.output;
    EXPECT_THAT(other_fit.output, HasSubstr("1 imported partitions"));
}

// An export that is killed as it writes, by the limit on the size of a file, at several points.
struct KilledExport : testing::Test, PARTITIONS_PROJECT {
    static constexpr int k_file_limits[] = {0, 2, 6};
};

TEST_F(KilledExport, LeavesAProjectOnWhichTheNextRunSucceedsWithTheSameResults)
{
    // The second fit keeps what the first placed, and the fits after it give the same results again.
    synthesize();
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(export_partition("counter", "good.zxp"));
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    const std::string good_image = read_text_file("partitions.sof");
    for (const int blocks : k_file_limits) {
        SCOPED_TRACE(blocks);
        const std::string script =
            fmt::format("ulimit -c 0; ulimit -f {}; exec \"$0\" -t export.tcl partitions counter counter.zxp", blocks);
        EXPECT_EQ(run_program({"sh", "-c", script, program_path("palvor_sh")}).status, -SIGXFSZ);
        ASSERT_SUCCEEDS(export_partition("counter", "counter.zxp"));
        EXPECT_TRUE(read_text_file("counter.zxp") == read_text_file("good.zxp"));
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        fs::remove("partitions.sof");
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
        EXPECT_TRUE(read_text_file("partitions.sof") == good_image);
    }
}

} // namespace
