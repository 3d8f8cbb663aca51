#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/device/dstr_text.h"
#include "support/flows/test_flow.h"

using testing::HasSubstr;

TEST(Map, StoresTheNetlistAndDoesSoTheSameWayTwice)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const auto first = sample.snapshot();
    sample.synthesize();
    EXPECT_EQ(sample.snapshot(), first);

    const auto facade = sample.load(CMP_STAGE_SYNTHESIZED);
    ASSERT_NE(facade->get_chip_entry(), nullptr);
    EXPECT_EQ(dstr_get_user_string(facade->get_part()), "SR1K5Q64C6");
    EXPECT_TRUE(facade->get_chip_entry()->get_atom_netlist()->build_atom_name_map().contains("counter:phase|q[0]"));
    EXPECT_THAT(read_text_file("demo.map.rpt"), HasSubstr("Successful"));
}

TEST(Map, NumbersItsAtomsAboveThoseOfTheLastFit)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    const auto ids_of = [&sample](CMP_STAGE_ENUM stage) {
        std::vector<int> ids;
        const std::unique_ptr<CMP_FACADE> facade = sample.load(stage);
        for (const CDB_ATOM_NODE* atom : *facade->get_chip_entry()->get_atom_netlist())
            ids.push_back(atom->get_id());
        return ids;
    };
    const std::vector<int> fitted = ids_of(CMP_STAGE_FITTED);
    TEST_SAMPLE::edit("demo.atoms.json", "\"sum_lutmask\": \"0x5555\"", "\"sum_lutmask\": \"0x5556\"");
    sample.synthesize();
    const std::vector<int> synthesized = ids_of(CMP_STAGE_SYNTHESIZED);
    EXPECT_GT(std::ranges::min(synthesized), std::ranges::max(fitted));

    write_text_file("db/demo.atom_ids", "damaged");
    EXPECT_NE(sample.run_tool("palvor_map").status, 0);
}

TEST(Map, ANewNetlistMakesTheFitStaleAndReplacesADamagedDatabase)
{
    const TEST_SAMPLE sample("demo48");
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
        auto before = sample.snapshot();
        const PROGRAM_RESULT result = sample.run_tool("palvor_map");
        EXPECT_EQ(result.status, 1) << c.new_text;
        EXPECT_THAT(gen_split(result.output, "\n"),
                    testing::ElementsAre(AllOf(testing::StartsWith("Error"), HasSubstr(c.file), HasSubstr(c.place)),
                                         HasSubstr("unsuccessful. 1 error,")));
        auto after = sample.snapshot();
        const bool is_recorded = after.erase("./db/demo48.map.failed") == 1;
        if (is_recorded) {
            EXPECT_THAT(after.at("./demo48.map.rpt"), HasSubstr("| Failed"));
        }
        for (auto* files : {&before, &after})
            files->erase("./demo48.map.rpt");
        EXPECT_TRUE(after == before) << c.new_text;
        // A settings file that cannot be read stops the fit as well.
        EXPECT_EQ(is_recorded, c.file == atoms || c.place == "SR1K5Q64C6") << c.new_text;
        FIO_FILE_SYSTEM::remove_if_exists("db/demo48.map.failed");
        write_text_file(c.file, sound);
    }
}
