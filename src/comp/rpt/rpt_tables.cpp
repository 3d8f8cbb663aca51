/*
 * Provides the common pieces from which report panels are made: rows, tables, number texts and
 * usage figures. Usage flows from a device element through a RPT_USAGE_ENTRY to a row, and both
 * the one-column and the split form take their texts from rpt_format_usage. Table functions treat
 * row 0 as the header, so it has to be added before sorting or transposing.
 */
#include "comp/rpt/rpt_tables.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/base/text.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

void RPT_TABLE_ROW_UTILITY::add_row_to_table(RDB_TABLE_OBJECT& table)
{
    // The exchange leaves m_row empty and ready for the next row. A second call without new cells
    // therefore adds nothing.
    if (!m_row.empty())
        table.add_row(std::exchange(m_row, {}));
}

RDB_ROW rpt_make_text_row(const std::vector<std::string>& texts)
{
    return rdb_create_row(texts);
}

RDB_ROW rpt_make_colored_text_row(const std::vector<std::string>& texts, const std::vector<RPT_COLORS>& colors)
{
    // The loop indexes colors by the row's columns, so there must be one for each text.
    INTERNAL_ASSERT_TEXT(texts.size() == colors.size(), "String vec & color vec size mismatch");
    RDB_ROW row = rdb_create_row(texts);
    for (std::size_t column = 0; column < row.size(); ++column) {
        row[column].set_foreground(colors[column].foreground);
        row[column].set_background(colors[column].background);
    }
    return row;
}

RDB_ROW rpt_make_label_value_row(std::string label, std::string value)
{
    return {std::move(label), std::move(value)};
}

RDB_ROW rpt_make_label_int_row(std::string label, int value)
{
    return {std::move(label), rpt_int_to_text(value)};
}

RDB_ROW rpt_make_blank_row()
{
    return {" ", " "};
}

RPT_TABLE RPT_COLLECTOR::new_table(std::string name, const std::vector<std::string>& header)
{
    RPT_TABLE table = rdb_create_table(std::move(name));
    // Without a header the table starts with no rows, and the first row added later takes the
    // place of row 0.
    if (!header.empty())
        table->add_string_row(header);
    return table;
}

void RPT_COLLECTOR::sort_table_by_column(RDB_TABLE_OBJECT& table, std::string_view header)
{
    INTERNAL_ASSERT_TEXT(table.get_number_of_rows() > 0, "row != NULL");
    const RDB_ROW& headers = table.get_row(0);
    // A header that is not found gives an index equal to headers.size(), which the next check
    // catches.
    const std::size_t column = std::ranges::find(headers, header, &RDB_TABLE_ELEMENT::get_string) - headers.begin();
    INTERNAL_ASSERT_TEXT(column < headers.size(), "Column to sort by not found");
    // Each row is checked before sorting starts, as the sort needs a cell in that column from all
    // of them.
    for (const RDB_ROW& row : table)
        INTERNAL_ASSERT_TEXT(column < row.size(),
                             "s_col_number >= 0 && s_col_number < row1->size() && s_col_number < row2->size()");
    table.sort_rows(column);
}

RPT_TABLE rpt_transpose_table(const RDB_TABLE_OBJECT& table)
{
    RPT_TABLE result = rdb_create_table(table.get_name());
    const std::size_t columns = table.get_number_of_rows() > 0 ? table.get_row(0).size() : 0;
    // Stops at the first empty header cell and drops the columns after it. Rows {"Name", "A", ""}
    // and {"x", "1", "2"} become {"Name", "x"} and {"A", "1"}.
    for (std::size_t column = 0; column < columns && !table.get_row(0)[column].get_string().empty(); ++column) {
        RDB_ROW row;
        // Short rows are padded with an empty cell, so later values stay in their own column.
        for (const RDB_ROW& source : table)
            row.push_back(column < source.size() ? source[column] : RDB_TABLE_ELEMENT(""));
        result->add_row(std::move(row));
    }
    return result;
}

std::string rpt_join_strings(std::span<const std::string> texts)
{
    return fmt::format("{}", fmt::join(texts, ", "));
}

std::string rpt_join_distinct_strings(std::vector<std::string> texts)
{
    // std::unique removes only neighbouring duplicates, hence the sort: {"b", "a", "b"} gives "a,
    // b". The texts are a copy, so the caller's order is kept.
    std::ranges::sort(texts);
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return rpt_join_strings(texts);
}

const char* rpt_yes_or_no(bool value)
{
    return value ? RDB_YES : RDB_NO;
}

std::string rpt_int_to_text(int value, int radix)
{
    constexpr std::size_t digits_per_group = 3;
    const std::string digits = gen_itoa(value, radix);
    const std::size_t sign = digits.starts_with('-') ? 1 : 0;
    // Appended a character at a time: GCC 12 takes the length of an insert into the middle for unbounded.
    std::string text = digits.substr(0, sign);
    for (std::size_t position = sign; position < digits.size(); ++position) {
        // A comma goes where the digits left are a multiple of three, but not before the first
        // digit: -1234567 gives "-1,234,567" and -123 stays "-123".
        if (position > sign && (digits.size() - position) % digits_per_group == 0)
            text += ',';
        text += digits[position];
    }
    return text;
}

RPT_USAGE_TEXTS rpt_format_usage(int used, int available)
{
    // Avoids dividing by zero. Use without anything available, such as 5 of 0, gives "5" and an
    // empty percentage.
    if (available == 0)
        return used == 0 ? RPT_USAGE_TEXTS{"0 / 0", "--"} : RPT_USAGE_TEXTS{rpt_int_to_text(used), ""};
    // Rounds to the nearest whole number, except that a small use does not show as zero: 1 of 300
    // gives "< 1 %", 2 of 3 gives "67 %". 999 of 1000 shows as "100 %".
    const double percent = static_cast<double>(used) / available * 100.0;
    return {rpt_int_to_text(used) + " / " + rpt_int_to_text(available),
            used != 0 && percent < 1.0 ? "< 1 %" : fmt::format("{} %", static_cast<std::int64_t>(percent + 0.5))};
}

std::string rpt_format_usage_with_percent(int used, int available)
{
    const RPT_USAGE_TEXTS texts = rpt_format_usage(used, available);
    // The empty percentage marks use with nothing available, so the brackets are left out; 0 of 0
    // still reads "0 / 0 ( -- )".
    return texts.percent.empty() ? texts.usage : fmt::format("{} ( {} )", texts.usage, texts.percent);
}

std::optional<RDB_ROW> RPT_COLLECTOR::make_usage_row(const std::string& label, int used, int available,
                                                     bool split_columns, bool show_when_zero)
{
    // Use without availability, such as 3 of 0, still gets a row.
    if (available <= 0 && used <= 0 && !show_when_zero)
        return std::nullopt;
    if (!split_columns)
        return rpt_make_label_value_row(label, rpt_format_usage_with_percent(used, available));
    const RPT_USAGE_TEXTS texts = rpt_format_usage(used, available);
    return RDB_ROW{label, texts.usage, texts.percent};
}

std::optional<RDB_ROW> RPT_COLLECTOR::make_usage_entry_row(const RPT_USAGE_ENTRY& entry)
{
    return make_usage_row(entry.label, entry.used, entry.available, entry.split_columns, false);
}

// Unless allow_over is set, the use is capped: 12 of 10 is stored as 10. The entry's split_columns
// is left as the caller set it.
int RPT_COLLECTOR::set_usage_entry(RPT_USAGE_ENTRY& entry, std::string label, int used, DEV_ELEMENT_ENUM element,
                                   bool allow_over)
{
    entry.label = std::move(label);
    entry.available = CUT_RPT_UTILITY::get_dev_elements_available(element);
    entry.used = allow_over ? used : std::min(used, entry.available);
    return entry.available;
}

void RPT_COLLECTOR::set_element_usage_entry(RPT_USAGE_ENTRY& entry, int used, DEV_ELEMENT_ENUM element)
{
    // Over-use is kept here, so 12 of 10 reads "12 / 10 ( 120 % )".
    set_usage_entry(entry, rpt_get_device_element_name(element) + "s", used, element, true);
}

void RPT_COLLECTOR::set_counted_element_usage_entry(RPT_USAGE_ENTRY& entry, DEV_ELEMENT_ENUM element) const
{
    set_element_usage_entry(entry, get_atom_counter().get_count_of(element), element);
}

std::string rpt_get_device_element_name(DEV_ELEMENT_ENUM element)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device)
        return {};
    // The user name is preferred and the MGI name is the fallback. An element unknown to the
    // device, or one with neither name, gets the placeholder.
    if (const DEV_ELEMENT_DESC* desc = device->get_basic_info()->get_element_by_enum(element))
        for (const auto name : {DEV_ELEMENT_DESC_STRING_USER_NAME, DEV_ELEMENT_DESC_STRING_MGI_NAME})
            if (desc->is_valid_string_enum(name))
                return desc->get_string_data(name);
    return "<name not available>";
}
