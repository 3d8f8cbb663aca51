/*
 * Implements the editing, lookup and sorting of table rows, along with the cells and factories
 * that need more than a line in the header. Lookup and sorting both go by cell text, and whether
 * the first row takes part in sorting depends on has_header().
 */
#include "platform/report/rdb_table.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>

namespace {

// A missing cell reads as empty text. The view points into the row, so it must not outlive it.
std::string_view text_at(const RDB_ROW& row, std::size_t column)
{
    return column < row.size() ? std::string_view(row[column].get_string()) : std::string_view();
}

} // namespace

void RDB_TABLE_ELEMENT::set_string(std::string text)
{
    m_text = std::move(text);
    m_kind = KIND::STRING;
}

RDB_TABLE_INAME_ELEMENT::RDB_TABLE_INAME_ELEMENT(const HDB_INSTANCE_NAME* iname)
    : RDB_TABLE_ELEMENT(iname ? iname->get_short_hpath() : std::string(), KIND::INAME)
{}

void RDB_TABLE_OBJECT::add_string_row(const std::vector<std::string>& texts)
{
    add_row(rdb_create_row(texts));
}

void RDB_TABLE_OBJECT::remove_row()
{
    INTERNAL_ASSERT(!m_rows.empty());
    m_rows.pop_back();
}

const RDB_ROW& RDB_TABLE_OBJECT::get_row(int index) const
{
    INTERNAL_ASSERT(index >= 0 && index < get_number_of_rows());
    return m_rows[index];
}

RDB_ROW* RDB_TABLE_OBJECT::find_row(std::string_view text)
{
    // Empty rows are skipped, as they have no first cell to compare. The header takes part in the
    // search.
    const auto found =
        std::ranges::find_if(m_rows, [&](const RDB_ROW& row) { return !row.empty() && row[0].get_string() == text; });
    return found == m_rows.end() ? nullptr : &*found;
}

std::vector<RDB_ROW>::iterator RDB_TABLE_OBJECT::begin_data()
{
    // An empty table has no header to step over, and begin() + 1 would pass the end.
    return has_header() && !m_rows.empty() ? begin() + 1 : begin();
}

void RDB_TABLE_OBJECT::sort_rows(std::size_t column)
{
    // Numbers are compared as text too, so "10" comes before "9".
    std::stable_sort(begin_data(), end(),
                     [column](const RDB_ROW& a, const RDB_ROW& b) { return text_at(a, column) < text_at(b, column); });
}

void RDB_SUMMARY_OBJECT::set_value(const std::string& label, const std::string& value)
{
    // The whole row is replaced, so colours set on its old cells are lost.
    if (RDB_ROW* row = find_row(label))
        *row = {label, value};
    else
        add_row({label, value});
}

void RDB_CHART_TABLE_OBJECT::add_row(std::string label, int value)
{
    // The base is named because this class's own add_row() hides the overload for a whole row.
    RDB_TABLE_OBJECT::add_row({std::move(label), RDB_TABLE_INT_ELEMENT(value)});
}

std::unique_ptr<RDB_TABLE_OBJECT> rdb_create_table(std::string name)
{
    return std::make_unique<RDB_TABLE_OBJECT>(std::move(name));
}

std::unique_ptr<RDB_SUMMARY_OBJECT> rdb_create_summary_object(std::string name)
{
    return std::make_unique<RDB_SUMMARY_OBJECT>(std::move(name));
}

RDB_ROW rdb_create_row(const std::vector<std::string>& texts)
{
    return RDB_ROW(texts.begin(), texts.end());
}
