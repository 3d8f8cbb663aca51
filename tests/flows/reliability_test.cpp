// What the tools do with damaged inputs, failing writes and sudden deaths.

#include "flows/damage.h"
#include "flows/demo_fixture.h"
#include "flows/mixed_memory.h"
#include "platform/base/environment.h"
#include "platform/base/text.h"

#include <random>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

struct INPUT {
    const char* file;
    const char* first_reader;
    const char* error_when_missing; // null: the tools do without the file
    bool at_the_edges = false;      // the demo with what real designs bring, see make_edge_design
};

// A file below "data/" is the suite's own.
constexpr INPUT k_inputs[] = {
    {"demo.zsf", "palvor_map", "demo.zsf"},
    {"demo.zsf", "palvor_fit", "demo.zsf"},
    {"demo.atoms.json", "palvor_map", "demo.atoms.json"},
    {"sine.mif", "palvor_map", "sine.mif"},
    {"palvor.ini", "palvor_fit"},
    {"data/devices/sorrel.json", "palvor_fit", "SR1K5Q64C6"},
    {"data/devices/sorrel.json", "palvor_asm", "SR1K5Q64C6"},
    {"data/devices/assembler/family14/blocks.json", "palvor_asm", "Can't assemble for part"},
    {"data/devices/assembler/family14/fabric.json", "palvor_asm", "BLOCK_LOGIC_CELL has no arch groups"},
    {"data/devices/assembler/family14/io.json", "palvor_asm", "has no arch groups"},
    {"data/devices/assembler/family14/memory.json", "palvor_asm", "BLOCK_MEAB has no arch groups"},
    {"data/devices/assembler/family14/dsp.json", "palvor_asm", "BLOCK_MAC has no arch groups"},
    {"db/demo.db_info", "palvor_fit"},
    {"db/demo.map.hdb", "palvor_fit", "(11720)"},
    {"db/demo.map.cdb", "palvor_fit", "(11720)"},
    {"db/demo.cmp.rdb", "palvor_fit"},
    {"db/demo.cmp.idb", "palvor_fit"},
    {"db/demo.cmp.logdb", "palvor_fit"},
    {"db/demo.cmp.hdb", "palvor_asm", "has not been fitted"},
    {"db/demo.cmp.cdb", "palvor_asm", "has not been fitted"},
    {"demo.atoms.json", "palvor_map", "demo.atoms.json", true},
    {"demo.zsf", "palvor_fit", "demo.zsf", true},
};

// No part, an LVDS input with the pad of its pair, a memory with a data bit tied to 0 and its write enable inverted,
// and one that writes bytes and reads bits, beside the demo's carry chain.
void make_edge_design()
{
    TEST_SAMPLE::edit("demo.zsf", "DEVICE = SR1K5Q64C6", "DEVICE = AUTO\nIO_STANDARD run = LVDS");
    TEST_SAMPLE::edit("demo.atoms.json", R"({"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run"})",
                      R"pair({"name": "run(n)", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "run(n)"}},
                       {"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run", "ibar": "run(n)"})pair");
    TEST_SAMPLE::edit("demo.atoms.json", R"("rom", "reg_read_address", "input_reg_bypass_ce")",
                      R"("single_port", "init_file", "reg_read_address", "reg_data_in", "reg_write_enable")");
    TEST_SAMPLE::edit(
        "demo.atoms.json", R"("portaaddr": "phase|q[0..9]")",
        R"("portaaddr": "phase|q[0..9]", "portadatain": ["volume[0..6]", 0], "portawe": "!monitor~input")");
    add_mixed_memory();
}

struct DamagedInput : testing::TestWithParam<INPUT>, PRIVATE_SUITE, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, DamagedInput, testing::ValuesIn(k_inputs));

TEST_P(DamagedInput, IsAcceptedOrRefusedWithAnErrorAndTheLastResultStays)
{
    const auto [name, first_reader, error_when_missing, at_the_edges] = GetParam();
    const std::string file = std::string_view(name).starts_with("data/") ? suite_path(name) : name;
    SCOPED_TRACE(file);
    if (at_the_edges)
        make_edge_design();
    write_text_file("palvor.ini", "# Developer switches\nzid_debug_ini=off\ndebug_messages=NONE\n");
    ASSERT_SUCCEEDS(compile());
    auto good = regular_files(".");
    good[file] = read_text_file(file);

    std::mt19937 random(1);
    for (const DAMAGE kind : list_damages()) {
        damage(file, kind, random);
        const PROGRAM_RESULT result = compile(first_reader);
        SCOPED_TRACE(fmt::format("damage {}:\n{}", static_cast<int>(kind), result.output));
        if (kind == MISSING && error_when_missing) {
            EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr(error_when_missing)));
        }
        if (result.status != 0) {
            EXPECT_EQ(result.status, EXIT_FAILURE);
            EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr("was unsuccessful")));
            EXPECT_TRUE(read_text_file("demo.sof") == good.at("./demo.sof"));
        }
        fs::remove_all(file);
        restore(good);
    }
}

// A data file of the suite with a fault in what later stages take for granted.
struct TOOL_DATA_FAULT {
    const char* file;
    const char* from;
    const char* to;
    const char* tool;
    int status;
    const char* output;
    const char* named_file = nullptr; // the file that the error names, when it is not the one changed
    const char* device = nullptr;     // what the settings name instead of the demo's part
};

constexpr TOOL_DATA_FAULT k_tool_data_faults[] = {
    {"data/devices/sorrel.json", R"("primitive": "mac_out")", R"("primitive": "mac_outs")", "palvor_fit", EXIT_FAILURE,
     "elements.mac_out.primitive: no atom type is called \"mac_outs\""},
    {"data/devices/sorrel.json", R"("has_unlisted_fanouts": true)", R"("has_unlisted_fanouts": false)", "palvor_fit",
     EXIT_FAILURE, "elements.block_input_line: a block's lines reach its sites without edges"},
    {"data/devices/sorrel.json",
     R"("io_data_line": {"user_name": "I/O data line", "loc_prefix": "IODATA", "routing_type": "io_datain", "delay": 60})",
     R"("io_data_line": {})", "palvor_fit", EXIT_FAILURE, "the routing element io_data_line has no \"routing_type\""},
    // A family need not have the clock-region checker.
    {"data/devices/sorrel.json", R"("has_clock_region_checker_enabled", )", "", "palvor_fit", EXIT_SUCCESS,
     "Fitter was successful"},
    {"data/devices/assembler/family14/dsp.json", R"("ASMDB_DIRT_CONST_NUM_MAC_ROWS": 1,)", "", "palvor_asm",
     EXIT_FAILURE, "Constant not found in cache : Dirt Type ASMDB_DIRT_CONST_NUM_MAC_ROWS"},
    {"data/devices/assembler/family14/dsp.json", R"("ASMDB_DIRT_MAC": {)", R"("ASMDB_DIRT_ENTRY": {)", "palvor_asm",
     EXIT_FAILURE, "constants of ASMDB_DIRT_ENTRY describe no kind of block"},
    {"data/devices/assembler/family14/dsp.json", R"("ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW": 18)",
     R"("ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW": -5)", "palvor_asm", EXIT_FAILURE,
     "constant ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW of ASMDB_DIRT_MAC is negative"},
    // A row holds the lines of a full-width operand.
    {"data/devices/assembler/family14/dsp.json", R"("ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW": 18)",
     R"("ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW": 2)", "palvor_asm", EXIT_FAILURE,
     "constant ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW of BLOCK_MAC is 2, but the blocks need at least 18"},
    // What the whole folder lacks is found in the file that lacks the other half.
    {"data/devices/assembler/family14/blocks.json", R"({"type": "BLOCK_MAC", "element": "DEV_ELEMENT_MAC"},)", "",
     "palvor_asm", EXIT_FAILURE, "belongs to a block that is not described", "dsp.json"},
    // The project's own family's description is the reason why its part is unknown.
    {"data/devices/sorrel.json", R"("core_millivolts")", R"("core_millivoltz")", "palvor_fit", EXIT_FAILURE,
     R"(unknown part "SR1K5Q64C6": device description)"},
    // So it is why no part of the family is installed, when the settings leave the choice of part to the Fitter.
    {"data/devices/sorrel.json", R"("core_millivolts")", R"("core_millivoltz")", "palvor_fit", EXIT_FAILURE,
     R"(No devices of family Sorrel are installed: device description)", nullptr, "AUTO"},
    // Another family's description spoils nothing for this project, and the count says what was posted: a warning for
    // Halvern V and one for each of the two families whose descriptions are derived from it.
    {"data/devices/halvern_v.json", R"("core_millivolts")", R"("core_millivoltz")", "palvor_fit", EXIT_SUCCESS,
     "Fitter was successful. 0 errors, 3 warnings"},
};

struct DamagedToolData : testing::TestWithParam<TOOL_DATA_FAULT>, PRIVATE_SUITE, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, DamagedToolData, testing::ValuesIn(k_tool_data_faults));

TEST_P(DamagedToolData, IsAnErrorThatNamesTheFileAndTheKey)
{
    const TOOL_DATA_FAULT& fault = GetParam();
    ASSERT_SUCCEEDS(compile());
    const std::string file = suite_path(fault.file);
    std::string text = read_text_file(file);
    ASSERT_NE(text.find(fault.from), std::string::npos) << fault.from;
    write_text_file(file, text.replace(text.find(fault.from), strlen(fault.from), fault.to));
    if (fault.device)
        TEST_SAMPLE::edit("demo.zsf", "DEVICE = SR1K5Q64C6", std::string("DEVICE = ") + fault.device);

    const PROGRAM_RESULT result = run_tool(fault.tool);
    EXPECT_EQ(result.status, fault.status) << result.output;
    EXPECT_THAT(result.output, HasSubstr(fault.output));
    if (fault.status != EXIT_SUCCESS) {
        EXPECT_THAT(result.output, HasSubstr(fault.named_file ? std::string(fault.named_file)
                                                              : fs::path(fault.file).filename().string()));
    }
}

// The databases, and what they make: the files that the assembler writes from them.
std::map<std::string, std::string> databases()
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("db"))
        files[entry.path().string()] = entry.is_regular_file() ? read_text_file(entry.path()) : "";
    return files;
}

// A run that fails in one way. An output that is blocked has a folder where the file must go, which fails its write
// as a full disk would.
struct FAILING_RUN {
    const char* tool;
    const char* option;
    const char* settings;
    const char* blocked_output;
};

constexpr FAILING_RUN k_failing_runs[] = {
    {"palvor_fit", "--seed=abc"},
    {"palvor_fit", nullptr, "DEVICE = HV2KQ100C2"},
    {"palvor_fit", nullptr, "[partition counter]\nPARTITION_INSTANCE counter:low"},
    // The fitter itself fails: the output needs a bank voltage other than that of the clock's pin beside it.
    {"palvor_fit", nullptr, "LOCATION dac[0] = PIN_12"},
    {"palvor_fit", nullptr, nullptr, "demo.pin"},
    {"palvor_fit", nullptr, nullptr, "demo.fit.rpt"},
    {"palvor_fit", nullptr, nullptr, "demo.fit.eqn"},
    {"palvor_map", nullptr, nullptr, "demo.map.rpt"},
    {"palvor_asm", nullptr, nullptr, "demo.sof"},
};

struct FailedRun : testing::TestWithParam<FAILING_RUN>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, FailedRun, testing::ValuesIn(k_failing_runs));

TEST_P(FailedRun, LeavesTheLastGoodCompileForTheAssembler)
{
    const auto [tool, option, settings, blocked_output] = GetParam();
    ASSERT_SUCCEEDS(compile());
    const std::map<std::string, std::string> good_databases = databases();
    const std::string good_image = read_text_file("demo.sof");
    const std::string good_settings = read_text_file("demo.zsf");
    // What the fit writes beside its databases, of the compile that the databases hold.
    std::map<std::string, std::string> good_files;
    for (const char* file : {"demo.pin", "demo.fit.eqn"})
        if (!blocked_output || file != std::string_view(blocked_output))
            good_files[file] = read_text_file(file);
    if (settings)
        add_settings(settings);
    if (blocked_output) {
        fs::remove(blocked_output);
        fs::create_directory(blocked_output);
    }

    const PROGRAM_RESULT result =
        run_tool(tool, option ? std::vector<std::string>{option} : std::vector<std::string>{});
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr("was unsuccessful")));
    // The output that cannot be written is the one error, posted and counted once.
    if (blocked_output) {
        EXPECT_THAT(result.output, HasSubstr("unsuccessful. 1 error,"));
    }
    // A failed synthesis leaves the record that keeps the fit from its predecessor.
    std::map<std::string, std::string> left = databases();
    EXPECT_EQ(left.erase("db/demo.map.failed"), std::string_view(tool) == "palvor_map");
    EXPECT_EQ(left, good_databases) << result.output;
    for (const auto& [file, text] : good_files)
        EXPECT_TRUE(read_text_file(file) == text) << file;

    write_text_file("demo.zsf", good_settings);
    if (blocked_output)
        fs::remove(blocked_output);
    fs::remove("demo.sof");
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    EXPECT_TRUE(read_text_file("demo.sof") == good_image);
}

struct KilledFit : testing::Test, DEMO {};

// The fit of a moved pin dies as it writes its report, after the pin-out and equation files and before its databases
// are kept: the files beside the databases stay those of the compile that they hold, until a fit keeps its own.
TEST_F(KilledFit, LeavesThePinOutFileOfTheLastGoodCompile)
{
    ASSERT_SUCCEEDS(compile());
    std::map<std::string, std::string> good_files;
    for (const char* file : {"demo.pin", "demo.fit.eqn", "demo.sof"})
        good_files[file] = read_text_file(file);
    // Room for each file but the report, in the shell's blocks of 512 bytes.
    constexpr std::size_t k_block = 512;
    const std::size_t limit = std::max(good_files["demo.pin"].size(), good_files["demo.fit.eqn"].size()) / k_block + 2;
    ASSERT_LT(limit * k_block, read_text_file("demo.fit.rpt").size());
    edit("demo.zsf", "LOCATION clk = PIN_11", "LOCATION clk = PIN_11\nLOCATION monitor = PIN_3");

    const PROGRAM_RESULT killed = run_program(
        {"sh", "-c", fmt::format("ulimit -c 0; ulimit -f {}; exec \"$0\" demo", limit), program_path("palvor_fit")});
    EXPECT_NE(killed.status, 0) << killed.output;
    fs::remove("demo.sof");
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    for (const auto& [file, text] : good_files)
        EXPECT_TRUE(read_text_file(file) == text) << file;

    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    EXPECT_THAT(read_text_file("demo.pin"), HasSubstr("monitor                      : 3 "));
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// The fit of a moved pin is held once its report is written, as it reads the ids of its atoms on its way to keeping its
// databases: a pipe in the place of their file, with a writer that never writes, keeps it waiting there until it is
// killed. The report stays that of the compile that the databases hold, so that it never tells of a fit that the
// assembler does not find.
TEST_F(KilledFit, AfterItsReportLeavesTheReportOfTheLastGoodCompile)
{
    ASSERT_SUCCEEDS(compile());
    std::map<std::string, std::string> good_files;
    for (const char* file : {"demo.fit.rpt", "demo.pin", "demo.fit.eqn", "demo.sof"})
        good_files[file] = read_text_file(file);
    const std::string atom_ids = read_text_file("db/demo.atom_ids");
    edit("demo.zsf", "LOCATION clk = PIN_11", "LOCATION clk = PIN_11\nLOCATION monitor = PIN_3");
    fs::remove("db/demo.atom_ids");
    ASSERT_EQ(mkfifo("db/demo.atom_ids", S_IRUSR | S_IWUSR), 0);

    // The fit has the pipe open once it is in the reading of it.
    constexpr const char* k_kill_as_it_reads = R"(exec 3<>db/demo.atom_ids
"$0" demo 3>&- & fit=$!
while kill -0 $fit && ! ls -l /proc/$fit/fd | grep -q demo.atom_ids; do sleep 0.01; done
kill -KILL $fit; wait $fit)";
    const PROGRAM_RESULT killed = run_program({"sh", "-c", k_kill_as_it_reads, program_path("palvor_fit")});
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.output;
    fs::remove("demo.sof");
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    for (const auto& [file, text] : good_files)
        EXPECT_TRUE(read_text_file(file) == text) << file;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();

    fs::remove("db/demo.atom_ids");
    write_text_file("db/demo.atom_ids", atom_ids);
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    EXPECT_THAT(read_text_file("demo.pin"), HasSubstr("monitor                      : 3 "));
    EXPECT_FALSE(read_text_file("demo.fit.rpt") == good_files["demo.fit.rpt"]);
}

// The flow in steps, driven by the sample's script.
struct FailedTclFit : testing::TestWithParam<const char*>, TEST_SAMPLE {
    FailedTclFit() : TEST_SAMPLE("demo48") { fs::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl"); }

    PROGRAM_RESULT fit() const { return run_program({program_path("palvor_sh"), "-t", "fit.tcl"}); }
};

// The blocked output, or else settings that lack the family.
INSTANTIATE_TEST_SUITE_P(Each, FailedTclFit, testing::Values("", "demo48.pin", "demo48.fit.eqn"));

TEST_P(FailedTclFit, LeavesTheLastGoodCompileForTheAssembler)
{
    const std::string failure = GetParam();
    synthesize();
    ASSERT_SUCCEEDS(fit());
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    const std::map<std::string, std::string> good_databases = databases();
    const std::string good_image = read_text_file("demo48.sof");
    const std::string good_settings = read_text_file("demo48.zsf");
    if (failure.empty()) {
        edit("demo48.zsf", "FAMILY = Halvern V", "");
    } else {
        fs::remove(failure);
        fs::create_directory(failure);
    }

    const PROGRAM_RESULT result = fit();
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, HasSubstr(failure.empty() ? "demo48.zsf: the settings of revision demo48 name no device "
                                                           "family (FAMILY)"
                                                         : "Can't write file"));
    EXPECT_EQ(databases(), good_databases) << result.output;

    write_text_file("demo48.zsf", good_settings);
    if (!failure.empty())
        fs::remove(failure);
    fs::remove("demo48.sof");
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    EXPECT_TRUE(read_text_file("demo48.sof") == good_image);
}

// An output that the user names, by an option of the fitter or a switch.
struct NAMED_OUTPUT {
    const char* option;
    const char* switches;
};

PROGRAM_RESULT fit_with(const DEMO& demo, const NAMED_OUTPUT& output)
{
    write_text_file("palvor.ini", output.switches ? output.switches : "");
    return demo.run_tool("palvor_fit",
                         output.option ? std::vector<std::string>{output.option} : std::vector<std::string>{});
}

struct NamedOutput : testing::Test, DEMO {};

TEST_F(NamedOutput, ThatIsAnInputOrADatabaseOfTheProjectIsRefused)
{
    ASSERT_SUCCEEDS(compile());
    const NAMED_OUTPUT outputs[] = {{"--write_zsf=demo.atoms.json"},
                                    {"--write_zsf=db/demo.map.cdb"},
                                    {"--write_zsf=./demo.zsf"},
                                    {nullptr, "profile_file=demo.zsf\n"}};
    const std::map<std::string, std::string> good_databases = databases();
    const std::string netlist = read_text_file("demo.atoms.json");
    const std::string settings = read_text_file("demo.zsf");
    for (const NAMED_OUTPUT& output : outputs) {
        const PROGRAM_RESULT result = fit_with(*this, output);
        EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        EXPECT_THAT(result.output, HasSubstr("which is an input or a database of the project"));
        EXPECT_EQ(databases(), good_databases);
        EXPECT_TRUE(read_text_file("demo.atoms.json") == netlist && read_text_file("demo.zsf") == settings);
    }
}

TEST_F(NamedOutput, ThatIsALinkOrADeviceIsWrittenThroughAndStays)
{
    ASSERT_SUCCEEDS(compile("palvor_map"));
    fs::create_symlink("settings.out", "settings.link");
    fs::create_symlink("profile.out", "profile.link");
    ASSERT_SUCCEEDS(fit_with(*this, {"--write_zsf=settings.link", "profile_file=profile.link\n"}));
    EXPECT_TRUE(fs::is_symlink("settings.link") && fs::is_symlink("profile.link"));
    EXPECT_THAT(read_text_file("settings.out"), HasSubstr("FAMILY = Sorrel"));
    EXPECT_THAT(read_text_file("profile.out"), HasSubstr("ZFIT"));

    ASSERT_SUCCEEDS(fit_with(*this, {"--write_zsf=/dev/null", "profile_file=/dev/null\n"}));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A file nested deeper than its readers allow, which they refuse before any walk of it.
struct DEEP_INPUT {
    const char* file;
    const char* reader;
};

constexpr DEEP_INPUT k_deep_inputs[] = {
    {"demo.atoms.json", "palvor_map"},
    {"data/devices/sorrel.json", "palvor_fit"},
    {"data/devices/assembler/family14/io.json", "palvor_asm"},
};

struct DeepNesting : testing::TestWithParam<DEEP_INPUT>, PRIVATE_SUITE, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, DeepNesting, testing::ValuesIn(k_deep_inputs));

TEST_P(DeepNesting, IsAnErrorThatNamesTheFile)
{
    const auto [name, reader] = GetParam();
    const std::string file = std::string_view(name).starts_with("data/") ? suite_path(name) : name;
    ASSERT_SUCCEEDS(compile());
    std::string text = read_text_file(file);
    const std::string deep = std::string(GEN_JSON_MAX_NESTING, '[') + std::string(GEN_JSON_MAX_NESTING, ']');
    write_text_file(file, text.insert(text.find('{') + 1, "\n\"deep\": " + deep + ","));

    const PROGRAM_RESULT result = run_tool(reader);
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr(name), HasSubstr("lists and objects nest deeper than 64 levels")));
}

// A database file of another project, put in the place of one of this project's.
struct FOREIGN_DATABASE {
    const char* other_file;
    const char* file;
    const char* reader;
    const char* error;
};

constexpr FOREIGN_DATABASE k_foreign_databases[] = {
    {"demo48.map.hdb", "demo.map.hdb", "palvor_fit", "belongs to revision demo48, not to demo"},
    {"demo48.map.cdb", "demo.map.cdb", "palvor_fit", "was not saved with"},
    {"demo48.map.cdb", "demo.cmp.cdb", "palvor_asm", "was not saved with"},
};

struct ForeignDatabase : testing::TestWithParam<FOREIGN_DATABASE>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, ForeignDatabase, testing::ValuesIn(k_foreign_databases));

TEST_P(ForeignDatabase, IsRefusedWithAnErrorThatNamesIt)
{
    const auto [other_file, file, reader, error] = GetParam();
    ASSERT_SUCCEEDS(compile());
    fs::create_directory("other");
    for (const char* input : {"demo48.zsf", "demo48.atoms.json"})
        fs::copy_file(source_path(std::string("samples/demo48/") + input), std::string("other/") + input);
    ASSERT_SUCCEEDS(run_program({program_path("palvor_map"), "other/demo48"}));
    const std::string good_image = read_text_file("demo.sof");
    fs::copy_file("other/db/" + std::string(other_file), "db/" + std::string(file),
                  fs::copy_options::overwrite_existing);

    const PROGRAM_RESULT result = run_tool(reader);
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr(std::string("db/") + file), HasSubstr(error)));
    EXPECT_TRUE(read_text_file("demo.sof") == good_image);
}

// Both files of one stage of this project, copied over those of another stage.
struct SWAPPED_STAGE {
    const char* from;
    const char* to;
    const char* reader;
    const char* error;
    std::vector<std::string> options = {};
};

const SWAPPED_STAGE k_swapped_stages[] = {
    {"map", "cmp", "palvor_asm", "db/demo.cmp.hdb\" holds no fit"},
    {"cmp", "map", "palvor_fit", "db/demo.map.hdb\" holds a fit, not a synthesis"},
    {"map", "cmp", "palvor_bsg", "db/demo.cmp.hdb\" holds no fit", {"--json", "demo.blocks.json"}},
    {"map", "cmp", "palvor_fit", "db/demo.cmp.hdb\" holds no fit", {"--eco"}},
    {"map", "cmp", "palvor_fit", "db/demo.cmp.hdb\" holds no fit", {"--io_smart_recompile"}},
};

struct SwappedStage : testing::TestWithParam<SWAPPED_STAGE>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, SwappedStage, testing::ValuesIn(k_swapped_stages));

TEST_P(SwappedStage, IsRefusedWithAnErrorThatNamesTheFile)
{
    const auto& [from, to, reader, error, options] = GetParam();
    ASSERT_SUCCEEDS(compile());
    const std::string good_image = read_text_file("demo.sof");
    for (const char* extension : {".cdb", ".hdb"})
        fs::copy_file(fmt::format("db/demo.{}{}", from, extension), fmt::format("db/demo.{}{}", to, extension),
                      fs::copy_options::overwrite_existing);

    const PROGRAM_RESULT result = run_tool(reader, options);
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr(error), HasSubstr("another stage")));
    EXPECT_TRUE(read_text_file("demo.sof") == good_image);
}

// A developer's switch that names nothing is the user's error.
struct DeveloperSwitch : testing::Test, DEMO {};

TEST_F(DeveloperSwitch, ThatCannotBeFollowedIsAnError)
{
    ASSERT_SUCCEEDS(compile("palvor_map"));
    const PROGRAM_RESULT result = fit_with(*this, {nullptr, "sutil_set_device=NOPART"});
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Cannot recognize device NOPART"));
}

// The late steps of physical synthesis run after routing and leave the fitted design, and so the image, as it was.
TEST_F(DeveloperSwitch, ForPhysicalSynthesisRunsItsLateStepsAndKeepsTheImage)
{
    ASSERT_SUCCEEDS(compile());
    const std::string good_image = read_text_file("demo.sof");
    for (const char* line : {"very_late_fsyn=on", "fsyn_annotate_delays=on"}) {
        const PROGRAM_RESULT result = fit_with(*this, {nullptr, line});
        EXPECT_EQ(result.status, EXIT_SUCCESS) << line << "\n" << result.output;
        fs::remove("demo.sof");
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
        EXPECT_TRUE(read_text_file("demo.sof") == good_image) << line;
    }
}

struct Interruption : testing::TestWithParam<const char*>, DEMO {
    void SetUp() override
    {
        ASSERT_SUCCEEDS(compile());
        good_image = read_text_file("demo.sof");
    }

    // A write beyond that many blocks of 512 bytes fails, and ends the tool with a signal unless that is ignored.
    PROGRAM_RESULT run_with_file_limit(int blocks, bool ignore_signal) const
    {
        const std::string script =
            fmt::format("{} ulimit -c 0; ulimit -f {}; exec \"$0\" demo", ignore_signal ? "trap '' XFSZ;" : "", blocks);
        return run_program({"sh", "-c", script, program_path(GetParam())});
    }

    void expect_that_the_next_run_succeeds() const
    {
        ASSERT_SUCCEEDS(compile(GetParam()));
        EXPECT_TRUE(read_text_file("demo.sof") == good_image);
    }

    // Each lets more of the files through, and none the largest.
    static constexpr int k_file_limits[] = {0, 24, 60};
    std::string good_image;
};

INSTANTIATE_TEST_SUITE_P(Tools, Interruption, testing::Values("palvor_fit", "palvor_asm"));

TEST_P(Interruption, AFailedWriteIsReportedAndLeavesTheProjectUsable)
{
    for (const int blocks : k_file_limits) {
        const PROGRAM_RESULT result = run_with_file_limit(blocks, true);
        EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        EXPECT_THAT(result.output, HasSubstr("File too large"));
        expect_that_the_next_run_succeeds();
    }
}

TEST_P(Interruption, ADeathInTheMiddleOfAWriteLeavesTheProjectUsable)
{
    for (const int blocks : k_file_limits) {
        EXPECT_EQ(run_with_file_limit(blocks, false).status, -SIGXFSZ);
        expect_that_the_next_run_succeeds();
    }
}

} // namespace
