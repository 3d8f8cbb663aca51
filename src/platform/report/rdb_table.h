#pragma once

#include "platform/report/rdb_object.h"

#include <memory>
#include <string_view>

class HDB_INSTANCE_NAME;

enum RDB_COLOR_NAME : std::uint8_t {
    RDB_COLOR_DEFAULT = 0,
    RDB_COLOR_RED = 1,
    RDB_COLOR_BLACK = 4,
    RDB_COLOR_WHITE = 5,
};

/// A cell of a table, held by value. Any text converts to a text cell, so a row reads
/// `{RDB_TABLE_INAME_ELEMENT(node), "Packed", RDB_TABLE_INT_ELEMENT(count)}`.
class RDB_TABLE_ELEMENT {
public:
    enum class KIND : std::uint8_t { STRING, INT, INAME };

    RDB_TABLE_ELEMENT(std::string text, KIND kind = KIND::STRING) : m_text(std::move(text)), m_kind(kind) {}
    RDB_TABLE_ELEMENT(const char* text) : m_text(text) {}
    RDB_TABLE_ELEMENT(std::string_view text) : m_text(text) {}

    KIND get_kind() const { return m_kind; }
    const std::string& get_string() const { return m_text; }
    /// Makes the cell a text cell; the colours stay.
    void set_string(std::string text);

    RDB_COLOR_NAME get_foreground() const { return m_foreground; }
    RDB_COLOR_NAME get_background() const { return m_background; }
    void set_foreground(RDB_COLOR_NAME color) { m_foreground = color; }
    void set_background(RDB_COLOR_NAME color) { m_background = color; }

    bool operator==(const RDB_TABLE_ELEMENT&) const = default;

private:
    std::string m_text;
    KIND m_kind = KIND::STRING;
    RDB_COLOR_NAME m_foreground = RDB_COLOR_DEFAULT;
    RDB_COLOR_NAME m_background = RDB_COLOR_DEFAULT;
};

// The three kinds of cell add constructors only, so they can be stored as their base.

struct RDB_TABLE_STRING_ELEMENT : RDB_TABLE_ELEMENT {
    explicit RDB_TABLE_STRING_ELEMENT(std::string text) : RDB_TABLE_ELEMENT(std::move(text)) {}
};

struct RDB_TABLE_INT_ELEMENT : RDB_TABLE_ELEMENT {
    explicit RDB_TABLE_INT_ELEMENT(int value) : RDB_TABLE_ELEMENT(std::to_string(value), KIND::INT) {}
};

/// Shows the name's short hierarchy path, or nothing for null. The path is copied: a report outlives the names.
struct RDB_TABLE_INAME_ELEMENT : RDB_TABLE_ELEMENT {
    explicit RDB_TABLE_INAME_ELEMENT(const HDB_INSTANCE_NAME* iname);
};

using RDB_ROW = std::vector<RDB_TABLE_ELEMENT>;

/// Rows of cells. The first row is the header; rows may differ in length and may be empty.
class RDB_TABLE_OBJECT : public RDB_OBJECT {
public:
    explicit RDB_TABLE_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_TABLE; }
    /// False for a summary, whose first row is data like the others.
    virtual bool has_header() const { return true; }

    void add_row(RDB_ROW row) { m_rows.push_back(std::move(row)); }
    void add_string_row(const std::vector<std::string>& texts);
    /// Removes the last row.
    void remove_row();
    /// Counts the header too.
    int get_number_of_rows() const { return static_cast<int>(m_rows.size()); }
    const RDB_ROW& get_row(int index) const;
    /// The first row whose first cell holds the text, or null. Valid until a row is added.
    RDB_ROW* find_row(std::string_view text);
    /// Sorts the rows below the header by the bytes of one column. Equal rows keep their order, and a row that is
    /// too short sorts as an empty text.
    void sort_rows(std::size_t column);

    auto begin() { return m_rows.begin(); }
    auto end() { return m_rows.end(); }
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }
    /// The first row below the header.
    std::vector<RDB_ROW>::iterator begin_data();

private:
    std::vector<RDB_ROW> m_rows;
};

/// Label and value pairs without a header, which each stage of a compilation brings up to date.
class RDB_SUMMARY_OBJECT final : public RDB_TABLE_OBJECT {
public:
    using RDB_TABLE_OBJECT::RDB_TABLE_OBJECT;

    bool has_header() const override { return false; }
    /// Replaces the value of the row with this label, or appends the row.
    void set_value(const std::string& label, const std::string& value);
};

/// A bar chart: a header row that names the two axes, then a label and a number for each bar.
class RDB_CHART_TABLE_OBJECT final : public RDB_TABLE_OBJECT {
public:
    using RDB_TABLE_OBJECT::RDB_TABLE_OBJECT;

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_CHART; }
    void add_row(std::string label, int value);
};

std::unique_ptr<RDB_TABLE_OBJECT> rdb_create_table(std::string name);
std::unique_ptr<RDB_SUMMARY_OBJECT> rdb_create_summary_object(std::string name);
RDB_ROW rdb_create_row(const std::vector<std::string>& texts);
