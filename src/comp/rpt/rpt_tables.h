// Rows, whole-table operations, and the way numbers and usages are written.
#pragma once

#include "platform/ids/dev_element.h"
#include "platform/report/rdb_table.h"

#include <optional>
#include <span>

using RPT_TABLE = std::unique_ptr<RDB_TABLE_OBJECT>;
using RPT_CHART = std::unique_ptr<RDB_CHART_TABLE_OBJECT>;

struct RPT_COLORS {
    RDB_COLOR_NAME foreground;
    RDB_COLOR_NAME background;
};

// Collects the cells of one row after another.
class RPT_TABLE_ROW_UTILITY {
public:
    void add_element(RDB_TABLE_ELEMENT element) { m_row.push_back(std::move(element)); }
    void add_elements(const RDB_ROW& elements) { m_row.insert(m_row.end(), elements.begin(), elements.end()); }
    void add_text(std::string text) { add_element(std::move(text)); }
    void add_texts(const std::vector<std::string>& texts) { add_elements(rdb_create_row(texts)); }
    void add_int(int value) { add_element(RDB_TABLE_INT_ELEMENT(value)); }
    void add_iname(const HDB_INSTANCE_NAME* iname) { add_element(RDB_TABLE_INAME_ELEMENT(iname)); }

    // Starts a new row. Without a cell, the table stays as it is.
    void add_row_to_table(RDB_TABLE_OBJECT& table);
    void delete_row() { m_row.clear(); }

private:
    RDB_ROW m_row;
};

RDB_ROW rpt_make_text_row(const std::vector<std::string>& texts);
RDB_ROW rpt_make_colored_text_row(const std::vector<std::string>& texts, const std::vector<RPT_COLORS>& colors);
RDB_ROW rpt_make_label_value_row(std::string label, std::string value);
RDB_ROW rpt_make_label_int_row(std::string label, int value);
RDB_ROW rpt_make_blank_row();

// Each column becomes a row, up to the first column without a header. Missing cells become empty ones.
RPT_TABLE rpt_transpose_table(const RDB_TABLE_OBJECT& table);

// "a, b, c"
std::string rpt_join_strings(std::span<const std::string> texts);
// The same after sorting, with each text once.
std::string rpt_join_distinct_strings(std::vector<std::string> texts);
const char* rpt_yes_or_no(bool value);

// "-1,234,567"
std::string rpt_int_to_text(int value, int radix = 10);

struct RPT_USAGE_TEXTS {
    std::string usage;   // "12 / 50"
    std::string percent; // "24 %"; empty when something is used of which nothing is available
};
RPT_USAGE_TEXTS rpt_format_usage(int used, int available);
// "12 / 50 ( 24 % )"
std::string rpt_format_usage_with_percent(int used, int available);

struct RPT_USAGE_ENTRY {
    std::string label;
    int used = 0;
    int available = 0;
    bool split_columns = false; // the percentage has a cell of its own
};

// The display name of an element of the current device.
std::string rpt_get_device_element_name(DEV_ELEMENT_ENUM element);
