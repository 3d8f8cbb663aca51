/*
 * Formats a single panel or a whole report as plain text. A report is walked once, which fills the
 * table of contents and the panels side by side, and the two are then joined under the title.
 * Tables and charts pass through a grid that measures its columns before it prints, while memories
 * are written straight into the output because their widths can be worked out beforehand. The grid
 * only views most cell texts, so a table must stay unchanged until its grid is printed.
 */
#include "platform/report/rdb_text_report.h"

#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <deque>
#include <fmt/format.h>
#include <iterator>
#include <span>
#include <string_view>

namespace {

// Serves both as the longest bar in characters and as the smallest full scale of a chart.
constexpr std::size_t k_longest_bar = 50;
constexpr std::size_t k_memory_line_width = 96;

bool is_continuation_byte(char c)
{
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool is_line_break_or_tab(char c)
{
    return c == '\n' || c == '\r' || c == '\t';
}

// Any byte beyond ASCII sends a cell through to_printable(), even valid UTF-8, which comes out of
// it unchanged.
bool is_printable_as_it_stands(std::string_view cell)
{
    return std::ranges::none_of(
        cell, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || is_line_break_or_tab(c); });
}

/// One line of UTF-8. Cells hold UTF-8 names, and Latin-1 signs such as the degree, which are converted.
std::string to_printable(std::string_view cell)
{
    std::string text;
    bool in_sequence = false;
    for (const char c : cell) {
        // A continuation byte with no sequence before it is taken as Latin-1. The characters 0x80
        // to 0xBF are 0xC2 and the same byte in UTF-8, so a degree sign 0xB0 becomes 0xC2 0xB0.
        // The flag stays false, so a second such byte is converted as well.
        if (is_continuation_byte(c) && !in_sequence) {
            text += {'\xC2', c};
            continue;
        }
        in_sequence = static_cast<unsigned char>(c) >= 0x80;
        text += is_line_break_or_tab(c) ? ' ' : c;
    }
    return text;
}

// Counts characters rather than bytes: "25°C" takes five bytes in UTF-8 but has width 4.
std::size_t width_of(std::string_view text)
{
    return text.size() - std::ranges::count_if(text, is_continuation_byte);
}

// Empty text adds nothing, so a panel without a footer leaves no blank line.
void append_with_final_newline(std::string& out, const std::string& text)
{
    out += text;
    if (!text.empty() && !text.ends_with('\n'))
        out += '\n';
}

void append_underlined(std::string& out, const std::string& heading, char line)
{
    const std::string text = to_printable(heading);
    out += text;
    out += '\n';
    out.append(width_of(text), line);
    out += '\n';
}

void append_rule(std::string& out, std::span<const std::size_t> widths)
{
    out += '+';
    for (const std::size_t width : widths) {
        // Two more than the width, for the blank on either side of a cell: widths 3 and 1 give
        // +-----+---+.
        out.append(width + 2, '-');
        out += '+';
    }
    out += '\n';
}

void append_cell(std::string& out, std::string_view cell, std::size_t column_width)
{
    out += "| ";
    out += cell;
    // The column must be at least as wide as the cell, or the unsigned difference wraps. The
    // closing bar of the line is left to the caller.
    out.append(column_width - width_of(cell) + 1, ' ');
}

/// The printable cells of a grid. Most cells print as they stand and are only looked at; converted cells, and those
/// that the grid makes itself, are kept here.
class TEXT_GRID {
public:
    using ROW = std::vector<std::string_view>;

    // The reference holds only until the next row is added, which can move the rows.
    ROW& add_row() { return m_rows.emplace_back(); }
    ROW& row(std::size_t index) { return m_rows[index]; }
    void add_cell(ROW& row, std::string_view cell)
    {
        row.push_back(is_printable_as_it_stands(cell) ? cell : keep(to_printable(cell)));
    }
    void add_made_cell(ROW& row, std::string cell) { row.push_back(keep(std::move(cell))); }

    void append_to(std::string& out, bool has_header) const;

private:
    // The views also survive a move of the grid, which hands over the deque's strings where they
    // are. A copied grid would still view the strings of the first.
    std::string_view keep(std::string text) { return m_kept.emplace_back(std::move(text)); }

    std::vector<ROW> m_rows;
    std::deque<std::string> m_kept; // a deque, so that the views stay valid
};

void TEXT_GRID::append_to(std::string& out, bool has_header) const
{
    std::vector<std::size_t> widths;
    for (const ROW& row : m_rows) {
        // Only ever grows, so the grid gets as many columns as its longest row; shorter rows are
        // filled up with blank cells below.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], width_of(row[column]));
    }
    // With no rows, or only empty ones, nothing is printed, not even a rule.
    if (widths.empty())
        return;

    append_rule(out, widths);
    for (const ROW& row : m_rows) {
        for (std::size_t column = 0; column < widths.size(); ++column)
            append_cell(out, column < row.size() ? row[column] : std::string_view(), widths[column]);
        out += "|\n";
        // A header with no rows below gets no rule of its own, as the closing rule follows at
        // once.
        if (has_header && &row == &m_rows.front() && m_rows.size() > 1)
            append_rule(out, widths);
    }
    append_rule(out, widths);
}

TEXT_GRID printable_grid(const RDB_TABLE_OBJECT& table)
{
    TEXT_GRID grid;
    for (const RDB_ROW& row : table) {
        TEXT_GRID::ROW& texts = grid.add_row();
        texts.reserve(row.size());
        for (const RDB_TABLE_ELEMENT& cell : row)
            grid.add_cell(texts, cell.get_string());
    }
    return grid;
}

// Gives zero for a row that is not a label and a number, such as the header, and for a negative
// number.
std::size_t bar_value(const RDB_ROW& row)
{
    const bool is_bar = row.size() == 2 && row[1].get_kind() == RDB_TABLE_ELEMENT::KIND::INT;
    return is_bar ? std::max(0, std::stoi(row[1].get_string())) : 0;
}

void append_chart(std::string& out, const RDB_TABLE_OBJECT& chart)
{
    // Starting at 50 lets small charts show one mark for each unit; only a value above 50 shrinks
    // the bars.
    std::size_t full_scale = k_longest_bar;
    for (const RDB_ROW& row : chart)
        full_scale = std::max(full_scale, bar_value(row));

    TEXT_GRID grid = printable_grid(chart);
    for (int row = 1; row < chart.get_number_of_rows(); ++row) {
        // Rounded up, so that a bar is empty only when its value is zero.
        const std::size_t length = (bar_value(chart.get_row(row)) * k_longest_bar + full_scale - 1) / full_scale;
        grid.add_made_cell(grid.row(row), std::string(length, '#'));
    }
    grid.append_to(out, true);
}

// The lines of the addresses and words, as append_cell() lays out each cell. Every line is as long as the others, and
// its digits and the address are written into room made for the whole line: a large design's memories have hundreds of
// thousands of words.
void append_memory_lines(std::string& out, const RDB_MEMORY_OBJECT& memory, std::span<const std::size_t> widths,
                         unsigned words_per_line)
{
    constexpr std::string_view k_cell_start = "| ", k_line_end = "|\n";
    const auto cell_length = [&](std::size_t width) { return k_cell_start.size() + width + 1; };
    // Widths of 7, 8 and 8 make a line of 2 + 10 + 11 + 11 = 34 characters, the line break
    // included.
    std::size_t line_length = k_line_end.size();
    for (const std::size_t width : widths)
        line_length += cell_length(width);
    const unsigned depth = memory.get_depth();
    out.reserve(out.size() + (depth + words_per_line - 1) / words_per_line * line_length);
    for (unsigned first = 0; first < depth; first += words_per_line) {
        const std::size_t start = out.size();
        // The blanks are the padding, so only bars, digits and the line end are written over them.
        // The pointer is taken after the resize, which may move the text.
        out.resize(start + line_length, ' ');
        char* cell = out.data() + start;
        const auto start_cell = [&](std::size_t width) {
            std::ranges::copy(k_cell_start, cell);
            char* text = cell + k_cell_start.size();
            cell += cell_length(width);
            return text;
        };
        char* address = start_cell(widths[0]);
        // The address ends up left-aligned and without a terminator. It fits because
        // append_memory() sized the first column for the last address.
        std::to_chars(address, address + widths[0], first);
        for (unsigned column = 0; column + 1 < widths.size(); ++column) {
            char* digits = start_cell(widths[column + 1]);
            // The last line can run out of words: with 10 words, four to a line, it shows words 8
            // and 9 and leaves two cells blank.
            if (first + column < depth)
                memory.write_word_text(first + column, digits);
        }
        std::ranges::copy(k_line_end, cell);
    }
}

// Laid out as a grid of the addresses and words, but written line by line as the words are read: every word is as
// wide as the memory, so the columns' widths are known before the first line, where a grid kept a cell for each word
// of every memory of the design.
void append_memory(std::string& out, const RDB_MEMORY_OBJECT& memory)
{
    const unsigned depth = memory.get_depth();
    // Each word takes its width plus the 3 characters append_cell() adds. A width of 16 gives 96 /
    // 19 = 5, rounded down to the power of two 4. The lower bound of 1 serves very wide words,
    // where a quotient of 0 would be divided by below.
    const unsigned words_per_line =
        std::bit_floor(std::max<unsigned>(1, k_memory_line_width / (memory.get_width() + 3)));
    // A memory with fewer words than fit on a line gets no empty columns.
    const unsigned columns = std::min(words_per_line, depth);
    const auto heading_of = [](unsigned column) { return fmt::format("+{}", column); };

    std::vector<std::size_t> widths = {std::string_view("Address").size()};
    // The largest address shown is that of the last line: 1000 words, eight to a line, give 999 /
    // 8 * 8 = 992. An empty memory is left out because depth - 1 would wrap.
    if (depth > 0)
        widths[0] = std::max(widths[0], std::to_string((depth - 1) / words_per_line * words_per_line).size());
    for (unsigned column = 0; column < columns; ++column)
        widths.push_back(std::max<std::size_t>(heading_of(column).size(), memory.get_width()));

    fmt::format_to(std::back_inserter(out), "{} words of {} bits\n", depth, memory.get_width());
    append_rule(out, widths);
    append_cell(out, "Address", widths[0]);
    for (unsigned column = 0; column < columns; ++column)
        append_cell(out, heading_of(column), widths[column + 1]);
    out += "|\n";
    if (depth > 0)
        append_rule(out, widths);
    append_memory_lines(out, memory, widths, words_per_line);
    append_rule(out, widths);
}

void append_body(std::string& out, const RDB_OBJECT& panel)
{
    switch (panel.get_type()) {
    // A folder has no body of its own; REPORT_TEXT::add() prints its objects.
    case RDB_OBJECT_TYPE_FOLDER: return;
    case RDB_OBJECT_TYPE_TEXT:
        return append_with_final_newline(out, static_cast<const RDB_LEGAL_OBJECT&>(panel).get_text());
    case RDB_OBJECT_TYPE_CHART: return append_chart(out, static_cast<const RDB_TABLE_OBJECT&>(panel));
    case RDB_OBJECT_TYPE_MEMORY: return append_memory(out, static_cast<const RDB_MEMORY_OBJECT&>(panel));
    case RDB_OBJECT_TYPE_EMBEDDED:
        fmt::format_to(std::back_inserter(out), "See the file {}\n",
                       static_cast<const RDB_EMBEDDED_OBJECT&>(panel).get_info_str());
        return;
    case RDB_OBJECT_TYPE_TABLE: break;
    }
    const auto& table = static_cast<const RDB_TABLE_OBJECT&>(panel);
    printable_grid(table).append_to(out, table.has_header());
}

void append_panel(std::string& out, const RDB_OBJECT& panel)
{
    append_body(out, panel);
    append_with_final_newline(out, panel.get_footer());
}

std::vector<const RDB_OBJECT*> objects_of(const RDB_FOLDER_OBJECT& folder)
{
    std::vector<const RDB_OBJECT*> objects;
    for (const auto& object : folder.get_object_list())
        objects.push_back(object.get());
    return objects;
}

// Both texts grow in the same walk, so the numbers in the table of contents match the headings of
// the panels.
struct REPORT_TEXT {
    std::string contents;
    std::string panels;

    void add(std::span<const RDB_OBJECT* const> objects, const std::string& number_prefix, std::size_t depth)
    {
        int position = 0;
        for (const RDB_OBJECT* object : objects) {
            // The prefix ends in a dot, so the third object of folder "2." becomes "2.3." and is
            // indented by two blanks in the contents.
            const std::string number = fmt::format("{}{}.", number_prefix, ++position);
            const std::string heading = number + ' ' + object->get_name();
            contents.append(2 * depth, ' ');
            contents += to_printable(heading);
            contents += '\n';
            const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(object);
            panels += '\n';
            append_underlined(panels, heading, folder ? '=' : '-');
            // Comes before the folder's objects, so a folder's footer stands under its heading and
            // not after its last panel.
            append_panel(panels, *object);
            if (folder)
                add(objects_of(*folder), number, depth + 1);
        }
    }
};

} // namespace

// Gives the panel without number or heading; for a folder only the footer remains.
std::string rdb_format_panel(const RDB_OBJECT& panel)
{
    std::string text;
    append_panel(text, panel);
    return text;
}

std::string rdb_format_report(const std::string& title, std::span<const RDB_OBJECT* const> objects)
{
    REPORT_TEXT text;
    text.add(objects, "", 0);
    std::string report;
    // The extra room covers the contents heading, its underline and the line breaks added here.
    report.reserve(title.size() + text.contents.size() + text.panels.size() + 64);
    append_with_final_newline(report, title);
    report += '\n';
    append_underlined(report, "Table of Contents", '=');
    report += text.contents;
    report += text.panels;
    return report;
}

// The folder itself gets neither heading nor number; its objects are numbered from "1.".
std::string rdb_format_report(const std::string& title, const RDB_FOLDER_OBJECT& folder)
{
    return rdb_format_report(title, objects_of(folder));
}
