/*
 * Compares the text and numbers produced by the report tables, histogram, device settings and
 * pointer set with literal results, mostly by running a list of cases through one call. Table
 * tests build their input from rows of text, with the column headings in the first row, and read
 * the result back as rows or columns. Misuse, such as an unknown column, must end in an internal
 * error with a fixed message.
 */
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_histogram.h"
#include "comp/rpt/rpt_pointer_set.h"
#include "support/base/test_support.h"
#include "support/report/report_support.h"

#include <climits>

namespace {

RPT_TABLE make_table(const TEXT_ROWS& rows)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table("T");
    for (const TEXT_ROW& row : rows)
        table->add_row(rpt_make_text_row(row));
    return table;
}

TEST(UsageText, GroupsDigitsAndNeverShowsAUsedResourceAsZero)
{
    // Percentages round to the nearest whole: 199 of 200 is 99.5 and shows 100, 301 of 200 is
    // 150.5 and shows 151. A use of 0.5 % shows as < 1. With nothing available there is no ratio,
    // so a non-zero use stands alone and 0 of 0 shows dashes.
    const struct {
        int used, available;
        const char* text;
    } cases[] = {{0, 200, "0 / 200 ( 0 % )"},
                 {1, 200, "1 / 200 ( < 1 % )"},
                 {199, 200, "199 / 200 ( 100 % )"},
                 {301, 200, "301 / 200 ( 151 % )"},
                 {12345, 1000000, "12,345 / 1,000,000 ( 1 % )"},
                 {-123456, 0, "-123,456"},
                 {0, 0, "0 / 0 ( -- )"}};
    for (const auto& c : cases)
        EXPECT_EQ(rpt_format_usage_with_percent(c.used, c.available), c.text);

    EXPECT_FALSE(RPT_COLLECTOR::make_usage_row("x", 0, 0, false, false));
    EXPECT_EQ(RPT_COLLECTOR::make_usage_row("x", 5, 0, true, false), rpt_make_text_row({"x", "5", ""}));
}

// A comma before every third digit from the right, never next to the sign.
TEST(UsageText, GroupsTheDigitsOfAnyNumber)
{
    // INT_MIN has no positive counterpart in int, so negating it before grouping would overflow.
    // In -100, counting the sign as a digit would put a comma right after it.
    const struct {
        int value, radix;
        const char* text;
    } cases[] = {{0, 10, "0"},
                 {999, 10, "999"},
                 {1000, 10, "1,000"},
                 {-100, 10, "-100"},
                 {-1000, 10, "-1,000"},
                 {123456, 10, "123,456"},
                 {INT_MAX, 10, "2,147,483,647"},
                 {INT_MIN, 10, "-2,147,483,648"},
                 {0x12345, 16, "12,345"}};
    for (const auto& c : cases)
        EXPECT_EQ(rpt_int_to_text(c.value, c.radix), c.text) << c.value;
}

TEST(Tables, SortsByTheTextOfANamedColumn)
{
    // As text, "100" sorts before "20" and "20" before "3", which gives d, c, b, a. Rows c and b
    // tie on "20" and keep the order they were added in.
    const RPT_TABLE table = make_table({{"id", "n"}, {"a", "3"}, {"c", "20"}, {"b", "20"}, {"d", "100"}});
    RPT_COLLECTOR::sort_table_by_column(*table, "n");
    EXPECT_EQ(column_of(table.get(), "id"), (TEXT_ROW{"d", "c", "b", "a"}));
    // Headings are matched by case, so "N" does not find "n".
    EXPECT_INTERNAL_ERROR(RPT_COLLECTOR::sort_table_by_column(*table, "N"), "RPT", "Column to sort by not found");
}

TEST(Tables, TransposingKeepsEmptyCellsColoursAndAnyNumberOfRows)
{
    const RPT_TABLE table = make_table({{"name", "mode", "", "lost"}, {"a", "", "x", "y"}, {"b"}});
    for (int row = 0; row < 50; ++row)
        table->add_row(rpt_make_colored_text_row(
            {"c", "fast"}, {{RDB_COLOR_BLACK, RDB_COLOR_WHITE}, {RDB_COLOR_RED, RDB_COLOR_WHITE}}));

    const RPT_TABLE result = rpt_transpose_table(*table);
    ASSERT_EQ(result->get_number_of_rows(), 2);
    // One heading, one cell each for a and b (b has no second cell and is padded), then 50 added
    // rows: 53 cells. The last two columns do not reach the result.
    TEXT_ROW modes = {"mode", "", ""};
    modes.resize(53, "fast");
    EXPECT_EQ(rows_of(result.get())[1], modes);
    EXPECT_EQ(result->get_row(1).back().get_foreground(), RDB_COLOR_RED);
    EXPECT_INTERNAL_ERROR(rpt_make_colored_text_row({"a"}, {}), "RPT", "String vec & color vec size mismatch");
}

TEST(Histogram, ChoosesBinsFromTheLargestValue)
{
    // Up to 10 each value has its own bar. 25 takes 13 bars of width 2 (0 - 1 to 24 - 25), and 100
    // takes 10 bars of width 11, the last reaching 109.
    const struct {
        int largest;
        std::size_t bars;
        TEXT_ROW last_bar;
    } cases[] = {{1, 2, {"1", "1"}},
                 {7, 8, {"7", "1"}},
                 {10, 11, {"10", "1"}},
                 {25, 13, {"24 - 25", "1"}},
                 {100, 10, {"99 - 109", "1"}}};
    for (const auto& c : cases) {
        RPT_HISTOGRAM histogram("H", "x", "y");
        histogram.add_value(0);
        histogram.add_value(c.largest);
        const TEXT_ROWS bars = data_rows_of(histogram.make_chart().get());
        // Stops the test on a wrong count, so back() is not called on an empty list.
        ASSERT_EQ(bars.size(), c.bars) << c.largest;
        EXPECT_EQ(bars.back(), c.last_bar);
    }

    RPT_HISTOGRAM zeros("H", "x", "y");
    zeros.add_value(0);
    EXPECT_EQ(zeros.make_chart(), nullptr);
}

TEST(DeviceInfo, FollowsTheInternalOrTheBaseFamily)
{
    // Cases 20/8 and 8/8 share a base family but differ in skew and pin-out bits, so those two
    // depend on the internal family.
    const struct {
        int internal, base;
        bool hram, pll_tau, skew;
        int rref_mode, pin_out_bits;
    } cases[] = {{0, 0, false, true, false, 3, 0x04},   {20, 8, true, true, false, 3, 0x04},
                 {8, 8, true, true, true, 3, 0xEE},     {42, 42, false, false, true, 0, 0xE9},
                 {46, 6, false, false, false, 3, 0x1C}, {32, 32, true, false, false, 2, 0xE9},
                 {51, 51, false, false, false, 3, 0x02}};
    for (const auto& c : cases) {
        RPT_DEVICE_INFO info;
        info.init_for_family(DEV_FAMILY_ENUM{c.internal}, DEV_FAMILY_ENUM{c.base});
        EXPECT_EQ(std::tuple(info.enable_display_hram_reporting(), info.enable_display_pll_tau_reporting(),
                             info.enable_display_package_skew_compensation_reporting(), info.rref_pin_mode(),
                             int{info.pin_out_option_bits()}),
                  std::tuple(c.hram, c.pll_tau, c.skew, c.rref_mode, c.pin_out_bits))
            << c.internal;
    }
}

// Refilled with fewer addresses than before, the set still holds only those of its last filling, though they share
// slots with stale ones.
TEST(PointerSet, HoldsTheAddressesOfItsLastFillingAlone)
{
    std::vector<int> objects(1000);
    RPT_POINTER_SET set;
    set.reset(objects.size());
    for (const int& object : objects)
        EXPECT_TRUE(set.insert(&object));
    for (const int& object : objects)
        EXPECT_FALSE(set.insert(&object));
    EXPECT_TRUE(set.contains(&objects.back()));

    set.reset(3);
    EXPECT_FALSE(set.contains(&objects[0]));
    // Address 5 goes in twice and counts once, so three distinct addresses match the size given to
    // reset().
    for (const int index : {5, 7, 5, 9})
        set.insert(&objects[static_cast<std::size_t>(index)]);
    int held = 0;
    for (const int& object : objects)
        held += set.contains(&object);
    EXPECT_EQ(held, 3);
}

} // namespace
