/*
 * Runs the map tool on small sample designs and judges it by what it leaves behind: exit status,
 * printed lines, report and database files. A TEST_SAMPLE supplies the design's files, and paths
 * are relative to the directory the tests run in. The usual path is to synthesize, then either
 * load a stage through a facade or compare two snapshots, which map each file's path to its text.
 * Order matters, as a new synthesis removes the database of an earlier fit.
 */
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/device/dstr_text.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "support/flows/test_flow.h"

#include <filesystem>

using testing::HasSubstr;

namespace {

constexpr const char* VALGRIND = "/usr/bin/valgrind";

} // namespace

TEST(Map, StoresTheNetlistAndDoesSoTheSameWayTwice)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const auto first = sample.snapshot();
    sample.synthesize();
    // The second run writes over the files of the first, so text that varied from run to run, in a
    // database or in the report, would show here.
    EXPECT_EQ(sample.snapshot(), first);

    const auto facade = sample.load(CMP_STAGE_SYNTHESIZED);
    ASSERT_NE(facade->get_chip_entry(), nullptr);
    EXPECT_EQ(dstr_get_user_string(facade->get_part()), "SR1K5Q64C6");
    EXPECT_TRUE(facade->get_chip_entry()->get_atom_netlist()->build_atom_name_map().contains("counter:phase|q[0]"));
    EXPECT_THAT(read_text_file("demo.map.rpt"), HasSubstr("Successful"));
}

TEST(Map, NumbersItsAtomsAboveThoseOfTheLastFitSoThatItsAtomsCanJoin)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    // The fit is taken into memory before the next synthesis, which deletes the fit's database.
    // The facade is not const because it has to be released before the atoms it shares with the
    // later netlist.
    std::unique_ptr<CMP_FACADE> fitted = sample.load(CMP_STAGE_FITTED);
    TEST_SAMPLE::edit("demo.atoms.json", "\"sum_lutmask\": \"0x5555\"", "\"sum_lutmask\": \"0x5556\"");
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> synthesized = sample.load(CMP_STAGE_SYNTHESIZED);

    // The earlier fit's atoms join the new netlist, with their names brought over.
    HDB_NAME_ID_MAP old_to_new;
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({synthesized->get_cap_instance()->get_rooted_at()},
                                                  fitted->get_cap_instance(), &old_to_new, "Top"));
    CDB_ATOM_NETLIST* earlier = fitted->get_chip_entry()->get_atom_netlist();
    CDB_ATOM_NETLIST* later = synthesized->get_chip_entry()->get_atom_netlist();
    const int later_size = later->size();
    std::map<std::string, int> earlier_ids;
    for (CDB_ATOM_NODE* atom : *earlier) {
        // The path is read while the atom still holds a name id of the fitted instance. Once the
        // id is replaced below, it has a meaning in the synthesized instance alone.
        const std::string path =
            fitted->get_cap_instance()->get_instance_name(atom->get_instance_name_id())->get_short_hpath();
        const HDB_NAME_ID* new_id = old_to_new.find(atom->get_instance_name_id());
        ASSERT_NE(new_id, nullptr) << path;
        atom->set_instance_name_id(*new_id);
        earlier_ids[path] = atom->get_id();
    }
    const int earlier_size = earlier->size();
    // A netlist refuses another whose ids clash with its own, so success shows that the second
    // synthesis numbered its atoms clear of the fitted ones. The sizes were read before, as the
    // call moves the atoms over.
    ASSERT_TRUE(later->assimilate(earlier));
    EXPECT_EQ(later->size(), later_size + earlier_size);
    for (const auto& [path, id] : earlier_ids) {
        const CDB_ATOM_NODE* atom = later->get_node_by_id(id);
        ASSERT_NE(atom, nullptr) << path;
        EXPECT_EQ(synthesized->get_cap_instance()->get_instance_name(atom->get_instance_name_id())->get_short_hpath(),
                  path);
    }
    fitted.reset(); // its routing goes before the atoms that it leads to

    // A damaged record of atom ids has to stop the tool; it must not quietly number from the start
    // again.
    write_text_file("db/demo.atom_ids", "damaged");
    EXPECT_NE(sample.run_tool("palvor_map").status, 0);
}

TEST(Map, ANewNetlistMakesTheFitStaleAndReplacesADamagedDatabase)
{
    const TEST_SAMPLE sample("demo48");
    // Leftovers of a fit, of an unfinished write and of a synthesis, none of them a readable
    // database.
    for (const char* file :
         {"db/demo48.cmp.cdb", "db/demo48.cmp.hdb.pending", "db/demo48.map.cdb", "db/demo48.db_info"})
        write_text_file(file, "old");
    sample.synthesize();
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/demo48.cmp.cdb"));
    EXPECT_TRUE(CMP_FACADE("demo48", "demo48").open_databases());
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/demo48.cmp.hdb"));
    EXPECT_NE(sample.load(CMP_STAGE_SYNTHESIZED)->get_chip_entry(), nullptr);
}

// The report tells of the failure, and a record keeps the fit from taking up the synthesis of before.
TEST(Map, BadInputGivesOneErrorThatSaysWhereAndChangesNoDatabase)
{
    const TEST_SAMPLE sample("demo48");
    sample.synthesize();
    const std::string atoms = "demo48.atoms.json";
    const std::string settings = "demo48.zsf";
    // Each case replaces one text in one input file. The error line must name that file and
    // contain `place`, which is a position or the name of the item at fault.
    const struct {
        std::string file, old_text, new_text, place;
    } cases[] = {
        {atoms, R"("name": "clk",)", R"("name": "clk")", "5"},
        {atoms, "clkctrl", "clockwork", "\"clock\""},
        {atoms, "inclk", "inklk", "\"clock\""},
        {atoms, "sum_lutmask", "some_mask", "next[0]"},
        {atoms, R"("outclk": "clock")", R"("outclk": "clk~input")", "clk~input"},
        {atoms, R"("name": "clock")", R"("name": "clk")", "\"clk\""},
        {atoms, "0x5555", "0x55555555555555555", "next[0]"},
        {settings, "IO_STANDARD", "IO_STANDART", "5"},
        {settings, "HV2KQ100C2", "HV9", "3"},
        {settings, "HV2KQ100C2", "SR1K5Q64C6", "SR1K5Q64C6"},
        {settings, "IO_STANDARD led = 1.8 V", "SEED = 99999999999", "5"},
    };
    for (const auto& c : cases) {
        const std::string sound = read_text_file(c.file);
        sample.edit(c.file, c.old_text, c.new_text);
        // Taken after the edit, so that the changed input is in both snapshots and cannot count as
        // a difference.
        auto before = sample.snapshot();
        const PROGRAM_RESULT result = sample.run_tool("palvor_map");
        EXPECT_EQ(result.status, 1) << c.new_text;
        EXPECT_THAT(gen_split(result.output, "\n"),
                    testing::ElementsAre(AllOf(testing::StartsWith("Error"), HasSubstr(c.file), HasSubstr(c.place)),
                                         HasSubstr("unsuccessful. 1 error,")));
        auto after = sample.snapshot();
        // Erasing returns how many entries went, so this both tests for the record and takes it
        // out of the comparison below. Bad atoms leave a record, as does the settings case that
        // names the other part; the remaining three settings cases leave none.
        const bool is_recorded = after.erase("./db/demo48.map.failed") == 1;
        if (is_recorded) {
            EXPECT_THAT(after.at("./demo48.map.rpt"), HasSubstr("| Failed"));
        }
        // The report may differ after a failure, so it is left out on both sides; the other files
        // must be equal.
        for (auto* files : {&before, &after})
            files->erase("./demo48.map.rpt");
        EXPECT_TRUE(after == before) << c.new_text;
        // A settings file that cannot be read stops the fit as well.
        EXPECT_EQ(is_recorded, c.file == atoms || c.place == "SR1K5Q64C6") << c.new_text;
        // Without this the next case would start with the record in its first snapshot and compare
        // unequal.
        FIO_FILE_SYSTEM::remove_if_exists("db/demo48.map.failed");
        write_text_file(c.file, sound);
    }
}

// A tool starts itself again to have its heap on huge pages; under valgrind that would leave the tool's process behind.
TEST(Map, RunsUnderValgrindWithoutASetting)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a program built with a sanitizer";
#endif
    if (!std::filesystem::exists(VALGRIND))
        GTEST_SKIP() << VALGRIND << " is not installed";
    const TEST_SAMPLE sample("demo");
    const PROGRAM_RESULT result = run_program({VALGRIND, "--tool=none", program_path("palvor_map"), "demo"});
    EXPECT_EQ(result.status, 0) << result.output;
    // The count of atoms shows that the output comes from a tool that ran under valgrind and read
    // its input.
    EXPECT_THAT(result.output, AllOf(HasSubstr("Read 80 atoms"), Not(HasSubstr("cannot run"))));
}
