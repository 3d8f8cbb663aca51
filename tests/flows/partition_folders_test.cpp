// The databases of a design in partitions do not depend on the folder in which it was compiled.
#include "flows/demo_fixture.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"

#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr const char* k_other = "other";

// Compiles the copy of the sample's inputs in the folder, or in the current one.
void compile_in(const std::string& folder)
{
    const std::string project = folder.empty() ? "partitions" : folder + "/partitions";
    for (const char* tool : k_tools) {
        const PROGRAM_RESULT result = run_program({program_path(tool), project});
        ASSERT_EQ(result.status, 0) << tool << "\n" << result.output;
    }
}

void copy_inputs_to(const std::string& folder)
{
    fs::create_directory(folder);
    for (const char* input : {"partitions.zsf", "partitions.atoms.json"})
        fs::copy_file(input, folder + "/" + input);
}

// Every file below the folder, or the current one, by its path within it. The reports name the files they refer to by
// their full paths and say how and when they ran; the report's database holds the same.
std::map<std::string, std::string> files_of(const std::string& folder)
{
    std::map<std::string, std::string> files;
    const fs::path root = folder.empty() ? fs::current_path() : fs::current_path() / folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        if (!entry.is_regular_file() || name.starts_with(k_other) || name.ends_with(".rdb"))
            continue;
        std::string bytes = read_text_file(entry.path().string());
        if (name.ends_with(".rpt") || name.ends_with(".summary")) {
            const std::string prefix = root.string() + "/";
            for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at))
                bytes.erase(at, prefix.size());
            bytes = std::regex_replace(bytes, std::regex(R"(\d\d:\d\d:\d\d)"), "00:00:00");
            bytes = std::regex_replace(bytes, std::regex("Command: .*"), "Command:");
        }
        files.emplace(name, std::move(bytes));
    }
    return files;
}

} // namespace

TEST(PartitionsInTwoFolders, GiveTheSameFiles)
{
    const TEST_SAMPLE sample("partitions");
    copy_inputs_to(k_other);
    compile_in("");
    compile_in(k_other);

    const std::map<std::string, std::string> here = files_of("");
    const std::map<std::string, std::string> there = files_of(k_other);
    ASSERT_EQ(here.size(), there.size());
    for (const auto& [file, bytes] : here) {
        ASSERT_TRUE(there.contains(file)) << file;
        EXPECT_TRUE(bytes == there.at(file)) << file;
    }
}

// A project compiled in one folder and moved: its boundary ports name the databases of the folder it is in now.
TEST(PartitionsInAMovedProject, NameTheDatabasesWhereTheyAreNow)
{
    const TEST_SAMPLE sample("partitions");
    copy_inputs_to(k_other);
    compile_in(k_other);
    fs::remove_all("db");
    fs::copy(fs::path(k_other) / "db", "db", fs::copy_options::recursive);

    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_FITTED);
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(facade.get());
    manager->initialize();
    ASSERT_TRUE(manager->load_bp_info(facade->get_output_base_name(), DBM_TYPE_CMP));
    manager->apply_bp_info(facade->get_output_base_name(), DBM_TYPE_CMP);
    ASSERT_EQ(manager->get_num_partitions(), 4);
    for (int partition = 0; partition < manager->get_num_partitions(); ++partition) {
        const std::string& path = manager->get_partition(partition).db_path;
        EXPECT_EQ(path, manager->get_idu_partition(partition)->get_file_path(true));
        EXPECT_THAT(path, testing::StartsWith(fs::current_path().string() + "/db/"));
    }
    bpm_drl_boundary_port_manager_delete(manager);
}
