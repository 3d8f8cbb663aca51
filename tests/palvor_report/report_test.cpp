/*
 * Builds reports of tables, charts, memories, links and embedded files, and checks both their text
 * form and their stored form. Reports are held by RDB_REPORT's static functions under a pair of
 * names such as "top" and "cmp", and are written to db/top.cmp.rdb. A test that wants the file
 * itself read must call free_all_reports first, which ends the life of the report pointers it got
 * before; get_report then loads the file. Paths are relative, so a TEMP_FOLDER comes before any
 * file is written. Damage tests write the segment by hand, field by field, to get contents that
 * must be refused with a null report and a message.
 */
#include "platform/persist/pdb_segment.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_text_report.h"
#include "support/base/address_space.h"
#include "support/base/test_support.h"
#include "support/report/report_support.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Rows are appended in the order given, so the first one becomes the header that the text output
// rules off and that sorting leaves in place. The caller owns the table until it hands it to a
// folder.
std::unique_ptr<RDB_TABLE_OBJECT> make_table(const std::string& name, const TEXT_ROWS& rows)
{
    auto table = rdb_create_table(name);
    for (const TEXT_ROW& row : rows)
        table->add_string_row(row);
    return table;
}

// A report with one object of every class; its current folder is "Fitter".
RDB_REPORT* add_sample_report()
{
    // The report takes ownership and hands back a plain pointer, which is valid until the reports
    // are freed.
    RDB_REPORT* report = RDB_REPORT::add_report(std::make_unique<RDB_REPORT>("Main"), "top", "cmp");
    RDB_FOLDER_OBJECT* main = report->get_main_folder();
    main->add_object_to_list(rdb_create_summary_object("Summary"))->set_value("Status", "Successful");
    // Put at the top of the list, so it is numbered 1 although "Summary" was added before it.
    main->add_object_to_list_top(std::make_unique<RDB_LEGAL_OBJECT>("Legal", "No warranty."));

    RDB_FOLDER_OBJECT* fitter = rdb_get_folder_by_name(main, "Fitter", true);
    report->set_current_folder(fitter);
    // "\260" is the degree sign as a single Latin-1 byte, while "é" is UTF-8 text; the expected
    // output shows both as proper characters. An octal escape ends after three digits, so the C
    // that follows stays a letter, which a hexadecimal escape would swallow. The last row has one
    // cell less than the header, to show that short rows are padded.
    auto* table =
        fitter->add_object_to_list(make_table("Conditions", {{"Setting", "Value"}, {"Hot", "85 \260C"}, {"é"}}));
    table->set_footer("At the junction.");
    table->set_creator_module("FIT");
    // The last cell of that row is the value "85 °C". It is the cell that is looked up again as
    // row 1, cell 1 after the report was read back.
    table->find_row("Hot")->back().set_foreground(RDB_COLOR_RED);

    auto* chart = fitter->add_object_to_list(std::make_unique<RDB_CHART_TABLE_OBJECT>("Fill"));
    chart->add_string_row({"Cells", "LABs"});
    chart->add_row("1", 0);
    chart->add_row("2", 3);
    auto* memory = fitter->add_object_to_list(std::make_unique<RDB_MEMORY_OBJECT>("rom", "rom", 2, 3, 1));
    // One bit is set, bit 0 of word 1, which prints as 001. Word 0 is never written and prints as
    // 000.
    memory->set_value_at(1, 0, CDB_CAM_DATA_ONE);
    main->add_object_to_list(std::make_unique<RDB_EMBEDDED_OBJECT>("Pins", RDB_EMBEDDED_PIN_FILE))
        ->set_info_str("top.pin");
    return report;
}

TEST(TextReport, NumbersAndAlignsEveryKindOfPanel)
{
    // The main folder gets no number of its own; numbering starts at its children and goes one
    // level deeper in "Fitter". Folder headings are underlined with = and panel headings with -.
    // Columns are aligned by characters and not by bytes, or the row with "é" would be one place
    // short. A chart gains a column without a heading for its bars, where 3 gives three marks and
    // 0 gives none.
    EXPECT_EQ(rdb_format_report("Report for top", *add_sample_report()->get_main_folder()), R"(Report for top

Table of Contents
=================
1. Legal
2. Summary
3. Fitter
  3.1. Conditions
  3.2. Fill
  3.3. rom
4. Pins

1. Legal
--------
No warranty.

2. Summary
----------
+--------+------------+
| Status | Successful |
+--------+------------+

3. Fitter
=========

3.1. Conditions
---------------
+---------+-------+
| Setting | Value |
+---------+-------+
| Hot     | 85 °C |
| é       |       |
+---------+-------+
At the junction.

3.2. Fill
---------
+-------+------+-----+
| Cells | LABs |     |
+-------+------+-----+
| 1     | 0    |     |
| 2     | 3    | ### |
+-------+------+-----+

3.3. rom
--------
2 words of 3 bits
+---------+-----+-----+
| Address | +0  | +1  |
+---------+-----+-----+
| 0       | 000 | 001 |
+---------+-----+-----+

4. Pins
-------
See the file top.pin
)");
}

TEST(TextReport, ScalesLongBarsButKeepsSmallOnesVisible)
{
    RDB_CHART_TABLE_OBJECT chart("Fill");
    chart.add_string_row({"x", "y"});
    chart.add_row("a", 1);
    // The largest value sets the scale with a bar of 50 marks. In proportion, the value 1 would
    // get 1 * 50 / 5000 = 0.01 of a mark, yet it must still show one. The blank after "#" in the
    // first check makes sure that it is one mark and no more.
    chart.add_row("b", 5000);
    const std::string text = rdb_format_panel(chart);
    EXPECT_THAT(text, HasSubstr("| 1    | # "));
    EXPECT_THAT(text, HasSubstr("| 5000 | " + std::string(50, '#') + " |"));
}

TEST(TextReport, AMemoryFillsItsLinesAndLeavesTheCellsPastItsLastWordEmpty)
{
    // Words of one bit are narrower than their column's heading, and 20 of them fill a line and a half.
    RDB_MEMORY_OBJECT memory("narrow", "narrow", 20, 1, 5);
    // A line holds 16 words, so 16 is the first cell of the second line and 19 = 16 + 3 is the
    // last word. The cells from +4 on that line lie past the end and must be blank, not 0.
    for (const unsigned address : {1u, 16u, 19u})
        memory.set_value_at(address, 0, CDB_CAM_DATA_ONE);
    EXPECT_EQ(rdb_format_panel(memory), R"(20 words of 1 bits
+---------+----+----+----+----+----+----+----+----+----+----+-----+-----+-----+-----+-----+-----+
| Address | +0 | +1 | +2 | +3 | +4 | +5 | +6 | +7 | +8 | +9 | +10 | +11 | +12 | +13 | +14 | +15 |
+---------+----+----+----+----+----+----+----+----+----+----+-----+-----+-----+-----+-----+-----+
| 0       | 0  | 1  | 0  | 0  | 0  | 0  | 0  | 0  | 0  | 0  | 0   | 0   | 0   | 0   | 0   | 0   |
| 16      | 1  | 0  | 0  | 1  |    |    |    |    |    |    |     |     |     |     |     |     |
+---------+----+----+----+----+----+----+----+----+----+----+-----+-----+-----+-----+-----+-----+
)");
    // Without words there are no word columns and no rows, and the table ends with the rule below
    // its heading.
    EXPECT_EQ(rdb_format_panel(RDB_MEMORY_OBJECT("empty", "empty", 0, 8, 1)),
              "0 words of 8 bits\n+---------+\n| Address |\n+---------+\n");
}

TEST(Report, IsReadBackUnchangedAfterItWasFreed)
{
    TEMP_FOLDER folder;
    // The text is taken now because freeing the reports destroys the sample that it is made from.
    const std::string text = rdb_format_report("", *add_sample_report()->get_main_folder());
    ASSERT_TRUE(RDB_REPORT::write_all_reports());
    // Kept to compare with a second write at the end: the report read back must give the same
    // bytes, which also covers what the text form does not show.
    const std::string bytes = read_text_file("db/top.cmp.rdb");
    RDB_REPORT::free_all_reports();

    const RDB_REPORT* report = RDB_REPORT::get_report("top", "cmp");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(rdb_format_report("", *report->get_main_folder()), text);
    // The lookup starts at the current folder, so it also proves that "Fitter" is still the
    // current one. With false, a missing table gives null in place of a new, empty one.
    RDB_TABLE_OBJECT* table = rdb_get_table_by_name(report->get_current_folder(), "Conditions", false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->get_creator_module(), "FIT");
    EXPECT_EQ(table->get_row(1)[1].get_foreground(), RDB_COLOR_RED);
    ASSERT_TRUE(RDB_REPORT::write_report("top", "cmp"));
    EXPECT_EQ(read_text_file("db/top.cmp.rdb"), bytes);

    // Both the held report and its file must go. If the file stayed, the next get_report would
    // load it again.
    RDB_REPORT::delete_report("top", "cmp");
    EXPECT_EQ(RDB_REPORT::get_report("top", "cmp"), nullptr);
}

// A memory keeps its words end to end, so most words of an odd width straddle two words of storage.
TEST(Report, AMemoryReadsBackEveryWordOfItsContent)
{
    TEMP_FOLDER folder;
    RDB_REPORT* report = RDB_REPORT::add_report(std::make_unique<RDB_REPORT>("Main"), "top", "cmp");
    auto* memory =
        report->get_main_folder()->add_object_to_list(std::make_unique<RDB_MEMORY_OBJECT>("rom", "rom", 16, 5, 4));
    // Each word holds its own address, so a word read from the wrong place shows at once. The 16
    // words of 5 bits take 80 bits, which is three storage words of 32 bits. Word 6, for example,
    // covers bits 30 to 34 and so lies in two of them.
    for (unsigned address = 0; address < 16; ++address)
        for (unsigned bit = 0; bit < 5; ++bit)
            memory->set_value_at(address, bit, (address >> bit) & 1 ? CDB_CAM_DATA_ONE : CDB_CAM_DATA_ZERO);
    ASSERT_TRUE(RDB_REPORT::write_all_reports());
    RDB_REPORT::free_all_reports();

    // The lookup is by name and gives the base class; the cast gives null if the object came back
    // as another class.
    const auto* read_back = dynamic_cast<const RDB_MEMORY_OBJECT*>(
        RDB_REPORT::get_report("top", "cmp")->get_main_folder()->find_object("rom"));
    ASSERT_NE(read_back, nullptr);
    std::vector<std::string> words;
    for (unsigned address = 0; address < 16; ++address)
        words.push_back(read_back->get_word_text(address));
    EXPECT_THAT(words, ElementsAre("00000", "00001", "00010", "00011", "00100", "00101", "00110", "00111", "01000",
                                   "01001", "01010", "01011", "01100", "01101", "01110", "01111"));
    // 7 is 00111 in binary, so bit 2 is set and bit 3 is clear.
    EXPECT_EQ(read_back->get_value_at(7, 2), CDB_CAM_DATA_ONE);
    EXPECT_EQ(read_back->get_value_at(7, 3), CDB_CAM_DATA_ZERO);
    RDB_REPORT::free_all_reports();
}

// A word's digits are its bits, highest first, whatever its width and wherever it starts in the storage.
TEST(Report, AMemoryWordIsWrittenHighestBitFirst)
{
    // Words of 8 and 32 bits never cross the border of a 32-bit storage word, those of 13 and 20
    // bits sometimes do, and one of 45 bits is longer than a storage word.
    for (const unsigned width : {1, 8, 13, 20, 32, 45}) {
        SCOPED_TRACE(width);
        RDB_MEMORY_OBJECT memory("ram", "ram", 7, width, 3);
        std::vector<std::string> expected;
        for (unsigned address = 0; address < 7; ++address) {
            std::string digits;
            // The test reads the bit before it is decremented, so the body sees width - 1 down to
            // 0. A plain bit >= 0 would hold forever for an unsigned number.
            for (unsigned bit = width; bit-- > 0;) {
                // Mixes address and bit so that neighbouring words differ: bit 0 is one in word 0
                // (0 % 5 = 0) and zero in word 1 (7 % 5 = 2).
                const bool one = (address * 7 + bit * 3) % 5 < 2;
                memory.set_value_at(address, bit, one ? CDB_CAM_DATA_ONE : CDB_CAM_DATA_ZERO);
                digits += one ? '1' : '0';
            }
            expected.push_back(digits);
        }
        // Reading starts after all the words are written, so a write that spills into a
        // neighbouring word is noticed.
        for (unsigned address = 0; address < 7; ++address)
            EXPECT_EQ(memory.get_word_text(address), expected[address]) << address;
    }
}

namespace {

// A file of a report whose one memory, of 16 words of 5 bits, holds `words` words of storage.
void write_report_with_memory(std::size_t words)
{
    enum : std::uint8_t { FOLDER = 0, MEMORY = 7 }; // the stored classes
    // The fields are stored by place and type, without names, so each argument needs exactly the
    // type that the reader expects. The 1 that ends the folder's fields is its count of objects,
    // and the memory follows as that object.
    pdb_write_segment("db/top.cmp.rdb", {"report", ".rdb", 1}, [&](PDB_SEGMENT_WRITER& out) {
        out(std::uint8_t{FOLDER}, std::string("Main"), std::string(), std::string(), std::uint32_t{1});
        out(std::uint8_t{MEMORY}, std::string("rom"), std::string(), std::string(), std::string("rom"), 16u, 5u, 4u);
        // 80 is 16 * 5, the size of the contents in bits. Three storage words are enough for it,
        // while one holds just 32 bits.
        out(std::uint64_t{80}, std::vector<std::uint32_t>(words, 0), std::vector<std::string>());
    });
}

} // namespace

TEST(Report, AMemoryWhoseStorageDoesNotMatchItsSizeIsDamage)
{
    TEMP_FOLDER folder;
    // Reading the matching size first shows that the file is right in every other respect, so the
    // refusal below can come from the storage size alone.
    write_report_with_memory(3);
    ASSERT_NE(RDB_REPORT::get_report("top", "cmp"), nullptr);
    // Without this, get_report would return the report it already holds and not look at the file
    // written next.
    RDB_REPORT::free_all_reports();

    CAPTURED_MESSAGES messages;
    write_report_with_memory(1);
    EXPECT_EQ(RDB_REPORT::get_report("top", "cmp"), nullptr);
    EXPECT_THAT(messages.text(), HasSubstr("a memory has the wrong size"));
}

// A row whose count of cells is as large as the rest of the file, whose first cell's text is longer than the file: the
// cells in memory would take many times the file's bytes, and the read refuses the file without reserving them.
TEST(Report, ARowOfMoreCellsThanTheFileHoldsIsDamageEvenWhereMemoryIsScarce)
{
    if (!k_address_space_can_be_limited)
        GTEST_SKIP() << "the sanitizer's allocator reserves more than the limit leaves";
    TEMP_FOLDER folder;
    // 32 MiB, which serves both as the count of cells and as the number of bytes that follow it.
    // The limit set below is four times that, 128 MiB, so reserving space for so many cells would
    // not fit.
    constexpr std::uint32_t k_rest_bytes = 32 << 20;
    enum : std::uint8_t { FOLDER = 0, TABLE = 3 }; // the stored classes
    pdb_write_segment("db/top.cmp.rdb", {"report", ".rdb", 1}, [&](PDB_SEGMENT_WRITER& out) {
        out(std::uint8_t{FOLDER}, std::string("Main"), std::string(), std::string(), std::uint32_t{1});
        out(std::uint8_t{TABLE}, std::string("T"), std::string(), std::string(), std::uint32_t{1}, k_rest_bytes);
        const std::string rest(k_rest_bytes, '\xff');
        out.saveBinary(rest.data(), rest.size());
    });
    // The statement runs in a child process, so the limit on memory does not reach the other
    // tests. The matcher looks at what the child writes to stderr, which is why the captured
    // messages are copied there before it exits.
    EXPECT_EXIT(
        {
            limit_address_space(4 * std::size_t{k_rest_bytes});
            const CAPTURED_MESSAGES messages;
            const bool refused = RDB_REPORT::get_report("top", "cmp") == nullptr;
            std::fputs(messages.text().c_str(), stderr);
            std::exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), HasSubstr("a count is larger than what is left of the contents"));
}

TEST(Report, ADamagedFileIsAnErrorThatNamesIt)
{
    TEMP_FOLDER folder;
    CAPTURED_MESSAGES messages;
    write_text_file("db/top.cmp.rdb", "not a report");
    EXPECT_EQ(RDB_REPORT::get_report("top", "cmp"), nullptr);
    EXPECT_THAT(messages.text(), HasSubstr("top.cmp.rdb"));
}

TEST(Report, PanelsFiledThroughALinkBelongToTheLinkedReport)
{
    TEMP_FOLDER folder;
    RDB_REPORT::add_report(std::make_unique<RDB_REPORT>("fit_report"), "top", "fit");
    RDB_REPORT* compiler = RDB_REPORT::add_report(std::make_unique<RDB_REPORT>("Main"), "top", "cmp");
    RDB_LINK_RPT_OBJECT* link = rdb_get_link_rpt_obj_by_name(compiler->get_main_folder(), "Fitter", true);
    link->set_rev_name_and_rpt_type("top", "fit");
    // The path goes through the link, so "Section" and "Inner" are made in the fitter's report,
    // although the compiler's report has the result as its current folder.
    compiler->set_current_folder(rdb_get_folder_by_name(link, "Section||Inner", true));
    rdb_get_table_by_name(compiler->get_current_folder(), "Pins", true);
    RDB_REPORT::write_all_reports("top");
    RDB_REPORT::free_all_reports();

    compiler = RDB_REPORT::get_report("top", "cmp");
    // The current folder lies in another report than the one asked for, so finding it again means
    // following the link into the "fit" report. There the same table is found by a path that does
    // not contain the link's name.
    EXPECT_THAT(names_in(compiler->get_current_folder()), ElementsAre("Pins"));
    EXPECT_NE(RDB_REPORT::get_report("top", "fit")->get_main_folder()->find_object_by_path("Section||Inner||Pins"),
              nullptr);

    // Removing the link cuts off the current folder that was reached through it, and the main
    // folder takes its place.
    compiler->get_main_folder()->remove_object_from_list("Fitter");
    EXPECT_EQ(compiler->get_current_folder(), compiler->get_main_folder());
}

TEST(Table, MergesWithoutTheSecondHeaderAndSortsStablyBelowTheFirst)
{
    RDB_FOLDER_OBJECT folder("Fitter");
    rdb_add_or_merge_table(&folder, make_table("T", {{"z", "n"}, {"b", "1"}, {"a", "2"}}));
    // The second table's equal header is dropped and its rows are appended, which gives b 1, a 2,
    // a 1 and an empty row below the header. Sorting by column 0 puts the empty row first, as if
    // its missing cell were empty text, and keeps a 2 before a 1 because their keys are equal.
    RDB_TABLE_OBJECT* table = rdb_add_or_merge_table(&folder, make_table("T", {{"z", "n"}, {"a", "1"}, {}}));
    table->sort_rows(0);
    EXPECT_THAT(names_in(&folder), ElementsAre("T"));
    EXPECT_EQ(rows_of(table), (TEXT_ROWS{{"z", "n"}, {}, {"a", "2"}, {"a", "1"}, {"b", "1"}}));
}

} // namespace
