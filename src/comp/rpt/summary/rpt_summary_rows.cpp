/*
 * Each call builds one row from a label and its figures and appends it to the table that the
 * object refers to, so rows stand in the order of the calls. The plural forms add one row per
 * element and put the prefix before each label, and an empty vector adds none.
 */
#include "comp/rpt/summary/rpt_summary_rows.h"

#include "comp/rpt/rpt_collector.h"

void RPT_SUMMARY_ROWS::usage(const std::string& label, int used, int available, bool show_when_zero) const
{
    // The result is empty for a row that is to be left out, so it is tested before it is moved
    // from.
    if (auto row = RPT_COLLECTOR::make_usage_row(label, used, available, m_split_columns, show_when_zero))
        m_table.add_row(std::move(*row));
}

void RPT_SUMMARY_ROWS::entry(const RPT_USAGE_ENTRY& entry) const
{
    if (auto row = RPT_COLLECTOR::make_usage_entry_row({entry.label, entry.used, entry.available, m_split_columns}))
        m_table.add_row(std::move(*row));
}

void RPT_SUMMARY_ROWS::text(std::string label, std::string value) const
{
    m_table.add_row(rpt_make_label_value_row(std::move(label), std::move(value)));
}

void RPT_SUMMARY_ROWS::number(std::string label, int value) const
{
    m_table.add_row(rpt_make_label_int_row(std::move(label), value));
}

void RPT_SUMMARY_ROWS::numbers(const std::string& prefix, const std::vector<RPT_COUNT>& rows) const
{
    for (const RPT_COUNT& row : rows)
        number(prefix + row.label, row.value);
}

void RPT_SUMMARY_ROWS::count(std::string label, int value) const
{
    text(std::move(label), std::to_string(value));
}

void RPT_SUMMARY_ROWS::counts(const std::string& prefix, const std::vector<RPT_COUNT>& rows) const
{
    for (const RPT_COUNT& row : rows)
        count(prefix + row.label, row.value);
}
