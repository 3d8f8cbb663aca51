// Rapid recompile of the sample in partitions: a small change is merged into the previous fit.
#include "flows/damage.h"
#include "flows/demo_fixture.h"
#include "platform/base/file_system.h"
#include "support/flows/test_flow.h"

#include <limits>
#include <regex>
#include <sstream>

namespace {

// The sample with rapid recompile on, fitted once.
struct RAPID_RECOMPILE_SAMPLE : TEST_SAMPLE {
    RAPID_RECOMPILE_SAMPLE() : TEST_SAMPLE("partitions")
    {
        add_settings("RAPID_RECOMPILE = ON");
        synthesize();
        fit();
    }
    void fit() const
    {
        const PROGRAM_RESULT result = run_tool("palvor_fit");
        ASSERT_EQ(result.status, 0) << result.output;
    }
    // Where the last fit put each atom, by name.
    std::map<std::string, std::pair<int, std::uint32_t>> places() const
    {
        std::map<std::string, std::pair<int, std::uint32_t>> places;
        const std::unique_ptr<CMP_FACADE> facade = load();
        for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
            places[atom->get_string_hpath()] = {atom->get_location_element(), atom->get_location_index()};
        return places;
    }
    std::uint64_t sum_lutmask_of(const std::string& name) const
    {
        const std::unique_ptr<CMP_FACADE> facade = load();
        for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
            if (atom->get_string_hpath() == name)
                return atom->get_or(CGA_LUTMASK_SUM, CDB_LUTMASK()).get_value();
        return 0;
    }
};

using PLACES = std::map<std::string, std::pair<int, std::uint32_t>>;

// The atoms of both fits that stand elsewhere in the second.
std::vector<std::string> moved_atoms(const PLACES& first, const PLACES& second)
{
    std::vector<std::string> moved;
    for (const auto& [name, place] : first)
        if (const auto again = second.find(name); again != second.end() && again->second != place)
            moved.push_back(name);
    return moved;
}

TEST(RapidRecompile, AnUnchangedDesignKeepsEveryPlace)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    const auto first = sample.places();
    sample.synthesize();
    sample.fit();
    EXPECT_EQ(moved_atoms(first, sample.places()), std::vector<std::string>());
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, testing::HasSubstr("Rapid Recompile Summary"));
    EXPECT_THAT(report, testing::HasSubstr("Engaged"));
}

// A shell that opens the project and changes a partition has compiled nothing itself: its statistics, node and timing
// queries read the last compile that the revision stored, whose connections a rapid recompile keeps with their slack.
constexpr const char* k_stored_compile_queries = R"(package require ::palvor::zic_toolkit
package require ::palvor::ztk_timing
package require ::palvor::incremental_compilation
project_open [lindex $argv 0]
set_partition -partition checker -netlist_type POST_FIT
get_partition_stat -reg shifter
get_partition_stat -reg counter
set node {counter:count|q[0]}
ztk_get_node_id $node
ztk_get_slack $node
ztk_get_slack_ratio $node
get_tessel_stat -width counter_area
set id [lindex $argv 1]
puts [list [get_partition_of_node -node_id $id] [get_tessel_of_node -node_id $id]]
)";

TEST(RapidRecompile, AShellQueriesTheStoredCompileForStatisticsNodesAndTiming)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    const std::string node_id = std::to_string(
        sample.load()->get_chip_entry()->get_atom_netlist()->build_atom_name_map().at("counter:count|q[0]")->get_id());
    write_text_file("queries.tcl", k_stored_compile_queries);
    const PROGRAM_RESULT queries = run_program({program_path("palvor_sh"), "-t", "queries.tcl", "partitions", node_id});
    ASSERT_EQ(queries.status, 0) << queries.output;
    std::istringstream lines(queries.output);
    std::string shifter_registers, counter_registers, printed_id, slack, slack_ratio, region_width, partition, region;
    lines >> shifter_registers >> counter_registers >> printed_id >> slack >> slack_ratio >> region_width >>
        partition >> region;
    EXPECT_EQ(shifter_registers, "64");
    EXPECT_EQ(counter_registers, "16");
    EXPECT_EQ(printed_id, node_id);
    // An atom without records has no slack, and the ratio 2.
    EXPECT_NE(slack, std::to_string(std::numeric_limits<std::int32_t>::max()));
    EXPECT_LT(std::stod(slack_ratio), 2.0);
    EXPECT_EQ(region_width, "2");
    EXPECT_EQ(partition, "counter");
    EXPECT_EQ(region, "counter_area");
}

// A shell that has compiled nothing writes the fingerprints of the stored compile: a placement digest of each partition
// and a routing digest of each pair. A rapid recompile of the unchanged design keeps every placement, and the routing
// of the counter, which keeps its routing too; the shifter's wires to the others are routed afresh.
TEST(RapidRecompile, AShellFingerprintsTheStoredCompileWhichAnUnchangedRecompileKeeps)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    write_text_file("cookies.tcl", "package require ::palvor::incremental_compilation\nproject_open partitions\n"
                                   "generate_cookies -file [lindex $argv 0]\n");
    const auto kept_fingerprints = [](const char* file) {
        const PROGRAM_RESULT shell = run_program({program_path("palvor_sh"), "-t", "cookies.tcl", file});
        EXPECT_EQ(shell.status, 0) << shell.output;
        std::vector<std::string> kept;
        std::istringstream lines(read_text_file(file));
        const std::regex fingerprint("(PLACEMENT \\w+|ROUTING \\w+ \\w+) [0-9a-f]{32}");
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(std::regex_match(line, fingerprint)) << line;
            if (line.starts_with("PLACEMENT") || line.starts_with("ROUTING counter counter"))
                kept.push_back(line);
        }
        return kept;
    };
    const std::vector<std::string> first = kept_fingerprints("first.txt");
    EXPECT_EQ(first.size(), 4U + 1U);

    sample.synthesize();
    sample.fit();
    EXPECT_EQ(kept_fingerprints("second.txt"), first);
}

// The fitter reads the settings file itself, so rapid recompile turned on after synthesis holds from the next fit on.
TEST(RapidRecompile, TurnedOnAfterSynthesisHoldsFromTheNextFit)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    ASSERT_SUCCEEDS(sample.run_tool("palvor_fit"));
    EXPECT_THAT(read_text_file("partitions.fit.rpt"), testing::Not(testing::HasSubstr("Rapid Recompile Summary")));
    sample.add_settings("RAPID_RECOMPILE = ON");
    for (int fit = 0; fit < 2; ++fit)
        ASSERT_SUCCEEDS(sample.run_tool("palvor_fit"));
    EXPECT_THAT(read_text_file("partitions.fit.rpt"),
                testing::HasSubstr("| checker   | Engaged | 100.00% (32 / 32) |"));
}

TEST(RapidRecompile, AChangedLutIsMergedIntoThePreviousFit)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    const auto first = sample.places();
    const std::string changed = "parity:checker|half[0][0]";
    TEST_SAMPLE::change_partitions_sample_lut();
    sample.synthesize();
    sample.fit();

    // The changed cell is the new one, placed from the hint of the one that it replaces; nothing else moves.
    EXPECT_EQ(sample.sum_lutmask_of(changed), 0x9999U);
    std::vector<std::string> moved = moved_atoms(first, sample.places());
    std::erase(moved, changed);
    EXPECT_EQ(moved, std::vector<std::string>());
    EXPECT_THAT(read_text_file("partitions.fit.rpt"),
                testing::HasSubstr("| checker   | Engaged | 96.88% (31 / 32)  |"));
}

// The synthesis that the last fit was made from, of the partition that the change is merged into, is read only by
// the merge: one that is there but cannot be read stops the fit, rather than leaving the partition to be fitted anew
// as if it had never been fitted.
TEST(RapidRecompile, AnUnreadableSynthesisOfTheLastFitIsAnErrorThatNamesIt)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    TEST_SAMPLE::change_partitions_sample_lut();
    sample.synthesize();
    const std::map<std::string, std::string> good = regular_files(".");
    std::mt19937 random(1);
    for (const char* file : {"db/compiled_partitions/partitions.checker.rr_previous.cdb",
                             "db/compiled_partitions/partitions.checker.rr_previous.hdb"})
        for (const DAMAGE kind : {TRUNCATED, BYTES_CHANGED, UNREADABLE}) {
            SCOPED_TRACE(fmt::format("{}, damage {}", file, static_cast<int>(kind)));
            damage(file, kind, random);
            const PROGRAM_RESULT result = sample.run_tool("palvor_fit");
            EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
            EXPECT_THAT(result.output,
                        testing::AllOf(testing::HasSubstr("Error: "), testing::HasSubstr(fmt::format("{}\"", file))));
            restore(good);
        }
}

TEST(RapidRecompile, AThirdCompileMergesIntoTheFitThatTheSecondMerged)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    const auto set_mask = [](const char* from, const char* to) {
        TEST_SAMPLE::edit("partitions.atoms.json",
                          std::string(R"("name": "parity:checker|half[0][0]", "type": "lcell_comb", )") +
                              R"("parameters": {"sum_lutmask": ")" + from + "\"}",
                          std::string(R"("name": "parity:checker|half[0][0]", "type": "lcell_comb", )") +
                              R"("parameters": {"sum_lutmask": ")" + to + "\"}");
    };
    const std::string changed = "parity:checker|half[0][0]";
    set_mask("0x6666", "0x9999");
    sample.synthesize();
    sample.fit();
    // The second fit was merged from the change; the third compares with it and merges the change back.
    const auto second = sample.places();
    set_mask("0x9999", "0x6666");
    sample.synthesize();
    sample.fit();
    EXPECT_EQ(sample.sum_lutmask_of(changed), 0x6666U);
    std::vector<std::string> moved = moved_atoms(second, sample.places());
    std::erase(moved, changed);
    EXPECT_EQ(moved, std::vector<std::string>());
    EXPECT_THAT(read_text_file("partitions.fit.rpt"),
                testing::HasSubstr("| checker   | Engaged | 96.88% (31 / 32)  |"));
}

TEST(RapidRecompile, EachFitOfOneProcessReportsItsOwnPartitions)
{
    const RAPID_RECOMPILE_SAMPLE sample;
    sample.synthesize();
    write_text_file("fit.tcl", "package require ::palvor::legacy_fitter; project_open [lindex $argv 0]\n"
                               "run_legacy_fitter_flow\nrun_legacy_fitter_flow");
    const PROGRAM_RESULT result = run_program({program_path("palvor_sh"), "-t", "fit.tcl", sample.name()});
    ASSERT_EQ(result.status, 0) << result.output;
    // The report of the second fit has a table of its own, which the first fit's report did not take along.
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, testing::HasSubstr("Rapid Recompile Summary"));
    EXPECT_THAT(report, testing::HasSubstr("| checker   | Engaged |"));
}

} // namespace
