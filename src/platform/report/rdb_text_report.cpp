#include "platform/report/rdb_text_report.h"

#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

#include <algorithm>
#include <bit>
#include <fmt/format.h>

namespace {

constexpr std::size_t k_longest_bar = 50;
constexpr std::size_t k_memory_line_width = 96;

using TEXT_ROWS = std::vector<std::vector<std::string>>;

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// One line of UTF-8. Cells hold UTF-8 names, and Latin-1 signs such as the degree, which are converted.
std::string to_printable(const std::string& cell)
{
    std::string text;
    bool in_sequence = false;
    for (const char c : cell) {
        if (is_continuation_byte(c) && !in_sequence) {
            text += {'\xC2', c};
            continue;
        }
        in_sequence = static_cast<unsigned char>(c) >= 0x80;
        text += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    return text;
}

std::size_t width_of(const std::string& text)
{
    return text.size() - std::ranges::count_if(text, is_continuation_byte);
}

std::string with_final_newline(const std::string& text)
{
    return text.empty() || text.ends_with('\n') ? text : text + '\n';
}

std::string underlined(const std::string& heading, char line)
{
    const std::string text = to_printable(heading);
    return fmt::format("{}\n{}\n", text, std::string(width_of(text), line));
}

std::string format_grid(const TEXT_ROWS& rows, bool has_header)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], width_of(row[column]));
    }
    if (widths.empty())
        return {};

    std::string rule = "+";
    for (const std::size_t width : widths)
        rule += std::string(width + 2, '-') + '+';
    rule += '\n';

    std::string text = rule;
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string cell = column < row.size() ? row[column] : std::string();
            text += "| " + cell + std::string(widths[column] - width_of(cell) + 1, ' ');
        }
        text += "|\n";
        if (has_header && &row == &rows.front() && rows.size() > 1)
            text += rule;
    }
    return text + rule;
}

TEXT_ROWS printable_rows(const RDB_TABLE_OBJECT& table)
{
    TEXT_ROWS rows;
    for (const RDB_ROW& row : table) {
        auto& texts = rows.emplace_back();
        for (const RDB_TABLE_ELEMENT& cell : row)
            texts.push_back(to_printable(cell.get_string()));
    }
    return rows;
}

std::size_t bar_value(const RDB_ROW& row)
{
    const bool is_bar = row.size() == 2 && row[1].get_kind() == RDB_TABLE_ELEMENT::KIND::INT;
    return is_bar ? std::max(0, std::stoi(row[1].get_string())) : 0;
}

std::string format_chart(const RDB_TABLE_OBJECT& chart)
{
    std::size_t full_scale = k_longest_bar;
    for (const RDB_ROW& row : chart)
        full_scale = std::max(full_scale, bar_value(row));

    TEXT_ROWS rows = printable_rows(chart);
    for (int row = 1; row < chart.get_number_of_rows(); ++row) {
        // Rounded up, so that a bar is empty only when its value is zero.
        const std::size_t length = (bar_value(chart.get_row(row)) * k_longest_bar + full_scale - 1) / full_scale;
        rows[row].emplace_back(length, '#');
    }
    return format_grid(rows, true);
}

std::string format_memory(const RDB_MEMORY_OBJECT& memory)
{
    const unsigned words_per_line =
        std::bit_floor(std::max<unsigned>(1, k_memory_line_width / (memory.get_width() + 3)));
    TEXT_ROWS rows = {{"Address"}};
    for (unsigned address = 0; address < memory.get_depth(); ++address) {
        if (address < words_per_line)
            rows.front().push_back(fmt::format("+{}", address));
        if (address % words_per_line == 0)
            rows.push_back({std::to_string(address)});
        rows.back().push_back(memory.get_word_text(address));
    }
    return fmt::format("{} words of {} bits\n", memory.get_depth(), memory.get_width()) + format_grid(rows, true);
}

std::string format_body(const RDB_OBJECT& panel)
{
    switch (panel.get_type()) {
    case RDB_OBJECT_TYPE_FOLDER: return {};
    case RDB_OBJECT_TYPE_TEXT: return with_final_newline(static_cast<const RDB_LEGAL_OBJECT&>(panel).get_text());
    case RDB_OBJECT_TYPE_CHART: return format_chart(static_cast<const RDB_TABLE_OBJECT&>(panel));
    case RDB_OBJECT_TYPE_MEMORY: return format_memory(static_cast<const RDB_MEMORY_OBJECT&>(panel));
    case RDB_OBJECT_TYPE_EMBEDDED:
        return fmt::format("See the file {}\n", static_cast<const RDB_EMBEDDED_OBJECT&>(panel).get_info_str());
    case RDB_OBJECT_TYPE_TABLE: break;
    }
    const auto& table = static_cast<const RDB_TABLE_OBJECT&>(panel);
    return format_grid(printable_rows(table), table.has_header());
}

std::vector<const RDB_OBJECT*> objects_of(const RDB_FOLDER_OBJECT& folder)
{
    std::vector<const RDB_OBJECT*> objects;
    for (const auto& object : folder.get_object_list())
        objects.push_back(object.get());
    return objects;
}

struct REPORT_TEXT {
    std::string contents;
    std::string panels;

    void add(std::span<const RDB_OBJECT* const> objects, const std::string& number_prefix, std::size_t depth)
    {
        int position = 0;
        for (const RDB_OBJECT* object : objects) {
            const std::string number = fmt::format("{}{}.", number_prefix, ++position);
            const std::string heading = number + ' ' + object->get_name();
            contents += std::string(2 * depth, ' ') + to_printable(heading) + '\n';
            const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(object);
            panels += '\n' + underlined(heading, folder ? '=' : '-') + rdb_format_panel(*object);
            if (folder)
                add(objects_of(*folder), number, depth + 1);
        }
    }
};

} // namespace

std::string rdb_format_panel(const RDB_OBJECT& panel)
{
    return format_body(panel) + with_final_newline(panel.get_footer());
}

std::string rdb_format_report(const std::string& title, std::span<const RDB_OBJECT* const> objects)
{
    REPORT_TEXT text;
    text.add(objects, "", 0);
    return with_final_newline(title) + '\n' + underlined("Table of Contents", '=') + text.contents + text.panels;
}

std::string rdb_format_report(const std::string& title, const RDB_FOLDER_OBJECT& folder)
{
    return rdb_format_report(title, objects_of(folder));
}
