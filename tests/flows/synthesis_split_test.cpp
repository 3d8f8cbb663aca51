// A rapid recompile splits the new synthesis into the partitions' databases before it writes the hybrid netlists; its
// save keeps that split where a second would give the same bytes.
#include "flows/demo_fixture.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"

#include <regex>

namespace fs = std::filesystem;

namespace {

// The partitions' databases of their synthesis, with their contents.
std::map<std::string, std::string> synthesis_databases()
{
    // Keyed by file name without the folder, so that the contents of two calls can be compared
    // entry by entry.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator("db/compiled_partitions"))
        if (entry.path().filename().string().find(".map.") != std::string::npos)
            files.emplace(entry.path().filename().string(), read_text_file(entry.path().string()));
    return files;
}

std::size_t count_of(const std::string& text, const std::regex& pattern)
{
    // Counts the matches that don't overlap; a default-constructed iterator marks the end. The
    // iterators refer to the pattern, which therefore has to outlive the count.
    return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator());
}

} // namespace

TEST(RapidRecompileOfAChange, SplitsTheSynthesisOnceAsASecondSplitWould)
{
    const TEST_SAMPLE sample("partitions");
    sample.add_settings("RAPID_RECOMPILE = ON");
    // The first synthesis and fit use the atoms as the sample has them. The atoms are replaced
    // after that, so the second fit meets an earlier result and one changed synthesis.
    for (const char* tool : {"palvor_map", "palvor_fit"})
        ASSERT_EQ(sample.run_tool(tool).status, 0) << tool;
    write_text_file("partitions.atoms.json",
                    read_text_file(source_path("samples/partitions/change/partitions.atoms.json")));
    sample.synthesize();
    // Written just before the fit, whose output is searched for the splitter's messages, and
    // removed after the counts.
    write_text_file("palvor.ini", "debug_messages=ASPLIT\n");
    const PROGRAM_RESULT fit = sample.run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(read_text_file("partitions.fit.rpt"), testing::HasSubstr("| checker   | Engaged |"));
    // Exactly one line per partition: a save that split the synthesis again would print a second
    // one and the count would be 2.
    for (const char* partition : {"Top", "counter", "shifter", "checker"})
        EXPECT_EQ(count_of(fit.output, std::regex(fmt::format(R"(Splitting partition {} into \S+\.map\n)", partition))),
                  1)
            << partition;
    fs::remove("palvor.ini");

    // The synthesis split anew by the partitions as the fit left them.
    const std::map<std::string, std::string> kept = synthesis_databases();
    // The contents were read before the second split. Without this check an empty folder could
    // pass the comparison at the end.
    for (const char* partition : {"Top", "counter", "shifter", "checker"})
        ASSERT_TRUE(kept.contains(fmt::format("partitions.{}.map.cdb", partition))) << partition;
    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_FITTED);
    // The boundary ports are loaded and applied to the same facade that is split next, and the
    // manager is deleted after the split has returned.
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(facade.get());
    manager->initialize();
    ASSERT_TRUE(manager->load_bp_info(facade->get_output_base_name(), DBM_TYPE_CMP));
    manager->apply_bp_info(facade->get_output_base_name(), DBM_TYPE_CMP);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names;
    ASSERT_TRUE(asplit_store_synthesis(facade.get(), &names));
    bpm_drl_boundary_port_manager_delete(manager);
    ASSERT_NE(names, nullptr) << "the action point that the partitions' name trees were written from";
    EXPECT_EQ(CDB_CMP_ENTRY::get_chip_entry(names.get()), nullptr) << "without its netlist";
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> written =
        HDB_CMP_ACTION_PT_INSTANCE::read_pdb("db/compiled_partitions/partitions.counter.map.hdb");
    // Two counters still at 1 would also be equal, so the first check makes the comparison below
    // it mean something.
    EXPECT_GT(names->get_next_iname_id(), 1u);
    EXPECT_EQ(names->get_next_iname_id(), written->get_next_iname_id());
    const std::map<std::string, std::string> again = synthesis_databases();
    // Equal sizes rule out an additional file, and the loop finds a missing or altered one.
    ASSERT_EQ(again.size(), kept.size());
    for (const auto& [file, bytes] : kept)
        EXPECT_TRUE(again.contains(file) && again.at(file) == bytes) << file;
}
