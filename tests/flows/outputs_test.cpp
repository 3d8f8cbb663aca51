// What the tools write: every output, also when the disk is full, and the names that they give it.

#include "flows/damage.h"
#include "flows/demo_fixture.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// A run of one tool, or of the flow in steps that a sample's script drives, on a compile of the sample.
struct RUN {
    const char* sample;
    const char* tool; // a script's name for the flow in steps
};

constexpr RUN k_runs[] = {
    {"demo", "palvor_map"}, {"demo", "palvor_fit"}, {"demo", "palvor_asm"}, {"demo48", "fit.tcl"}};

struct FullDisk : testing::TestWithParam<RUN>, TEST_SAMPLE {
    FullDisk() : TEST_SAMPLE(GetParam().sample)
    {
        if (is_script())
            fs::copy_file(source_path(fmt::format("samples/{}/{}", name(), GetParam().tool)), GetParam().tool);
    }

    bool is_script() const { return std::string_view(GetParam().tool).ends_with(".tcl"); }

    PROGRAM_RESULT run() const
    {
        return is_script() ? run_program({program_path("palvor_sh"), "-t", GetParam().tool})
                           : run_tool(GetParam().tool);
    }

    PROGRAM_RESULT compile() const
    {
        PROGRAM_RESULT result = run_tool("palvor_map");
        if (result.status == 0)
            result = is_script() ? run() : run_tool("palvor_fit");
        return result.status == 0 ? run_tool("palvor_asm") : result;
    }

    // The run on a good compile, and the files below the project's folder that it replaced or made.
    std::vector<std::string> list_outputs() const
    {
        const fs::file_time_type start = fs::file_time_type::clock::now();
        const PROGRAM_RESULT result = run();
        EXPECT_EQ(result.status, 0) << result.output;
        std::vector<std::string> written;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
            if (entry.is_regular_file() && entry.last_write_time() >= start)
                written.push_back(entry.path().lexically_relative(".").string());
        std::ranges::sort(written);
        return written;
    }

    // The databases but the one blocked, and the record that a failed synthesis leaves to keep the fit from its
    // predecessor.
    std::map<std::string, std::string> kept_databases(const std::string& blocked) const
    {
        std::map<std::string, std::string> files;
        for (const auto& [path, bytes] : snapshot()) {
            const std::string file = fs::path(path).lexically_relative(".").string();
            if (is_database(file) && file != blocked && file != "db/" + name() + ".map.failed")
                files[file] = bytes;
        }
        return files;
    }

    static bool is_database(const std::string& file) { return file.starts_with("db/"); }
};

INSTANTIATE_TEST_SUITE_P(Each, FullDisk, testing::ValuesIn(k_runs));

// A file of the project's folder becomes a link to a device that is always full, so that its write fails as a full
// disk would, after the file has been opened. A database is blocked by a folder in its place instead: the tools read
// their databases too, and a device that is always full reads without end.
void block(const std::string& file)
{
    fs::remove(file);
    if (FullDisk::is_database(file))
        fs::create_directory(file);
    else
        fs::create_symlink("/dev/full", file);
}

// Names what differs, rather than printing the bytes.
std::vector<std::string> list_changes(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [file, bytes] : before)
        if (!after.contains(file) || after.at(file) != bytes)
            changed.push_back(file);
    for (const auto& [file, bytes] : after)
        if (!before.contains(file))
            changed.push_back(file);
    return changed;
}

TEST_P(FullDisk, OnEachOutputFailsTheRunAndKeepsTheDatabases)
{
    ASSERT_SUCCEEDS(compile());
    const std::vector<std::string> outputs = list_outputs();
    ASSERT_FALSE(outputs.empty());
    const std::map<std::string, std::string> good = regular_files(".");

    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const std::map<std::string, std::string> good_databases = kept_databases(output);
        block(output);
        const PROGRAM_RESULT result = run();
        EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        EXPECT_THAT(result.output, HasSubstr("Error"));
        if (!is_database(output)) {
            EXPECT_THAT(result.output, AllOf(HasSubstr(output), HasSubstr("No space left on device")));
        }
        EXPECT_THAT(list_changes(good_databases, kept_databases(output)), testing::IsEmpty()) << result.output;
        restore(good);
    }
}

// A file that a developer's switch asks for is an output like any other, also one that grows over the run.
struct DEVELOPER_DUMP {
    const char* tool;
    const char* switch_name;
    const char* file;
    const char* text; // of the dump that is written
};

constexpr DEVELOPER_DUMP k_developer_dumps[] = {
    {"palvor_fit", "zfit_final_atom_dump", "demo.fad", "Atom "},
    {"palvor_fit", "fitcc_dump_user_location_constraints", "fitcc_user_location_constraints.echo",
     "User Constraints on Atoms"},
    {"palvor_asm", "asm_dump_ram_content", "asm_ram1.dmp", "Mode width = 9"},
    {"palvor_asm", "asm_dump_ram_model", "demo_meab_asm_model.txt", "RAM modeling"},
    {"palvor_asm", "asm_dump_ram_ms_mappings", "demo_ram_ms_dump.txt", "PORT_A : WRITE_PORT"},
};

struct DeveloperDump : testing::TestWithParam<DEVELOPER_DUMP>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, DeveloperDump, testing::ValuesIn(k_developer_dumps));

TEST_P(DeveloperDump, ThatCannotBeWrittenFailsTheRun)
{
    const auto [tool, switch_name, file, text] = GetParam();
    ASSERT_SUCCEEDS(compile("palvor_map"));
    if (std::string_view(tool) == "palvor_asm")
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    write_text_file("palvor.ini", fmt::format("{}=on\n", switch_name));
    ASSERT_SUCCEEDS(run_tool(tool));
    EXPECT_THAT(read_text_file(file), HasSubstr(text));

    fs::remove(file);
    fs::create_symlink("/dev/full", file);
    const PROGRAM_RESULT result = run_tool(tool);
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, HasSubstr(fmt::format("{}\": No space left on device", file)));
}

// A database of the assembler that a new fit makes stale must not pass for one made from that fit.
TEST(StaleDatabase, ThatCannotBeDeletedFailsTheFit)
{
    const DEMO demo;
    ASSERT_SUCCEEDS(demo.compile("palvor_map"));
    fs::create_directories("db/demo.asm.cdb/kept");
    const PROGRAM_RESULT result = demo.run_tool("palvor_fit");
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Can't delete file"));
    EXPECT_THAT(result.output, HasSubstr("db/demo.asm.cdb\": Is a directory"));
}

// A name with dots, such as a version, is the whole name in every file that is named after it.
TEST(ProjectName, KeepsItsDotsInTheFilesOfEveryTool)
{
    const TEMP_FOLDER folder;
    fs::create_directory("v1.2");
    fs::copy_file(source_path("samples/demo/sine.mif"), "v1.2/sine.mif");
    for (const char* extension : {".zsf", ".atoms.json"})
        fs::copy_file(source_path(std::string("samples/demo/demo") + extension), std::string("v1.2/v1.2") + extension);
    // The part selection's summary is named after the project, not the revision.
    write_text_file("v1.2/palvor.ini", "pks_dump_summary=on\n");

    for (const char* tool : k_tools)
        ASSERT_SUCCEEDS(run_program({program_path(tool), "v1.2"}));
    EXPECT_TRUE(fs::exists("v1.2/v1.2.sof"));
    EXPECT_THAT(read_text_file("v1.2/v1.2.pks_summary"), testing::StartsWith("v1.2, SR1K5Q64C6, "));
}

} // namespace
