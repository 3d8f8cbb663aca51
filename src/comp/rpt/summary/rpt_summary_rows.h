// The kinds of row that the sections of the resource usage summary are written in.
#pragma once

#include "comp/rpt/rpt_tables.h"

inline const std::string RPT_SUB = "    -- ";
inline const std::string RPT_SUB_SUB = "        -- ";

struct RPT_COUNT {
    std::string label;
    int value;
};

class RPT_SUMMARY_ROWS {
public:
    explicit RPT_SUMMARY_ROWS(RDB_TABLE_OBJECT& table, bool split_columns = false)
        : m_table(table), m_split_columns(split_columns)
    {}

    // The same table, with the percentages of usage rows in a cell of their own or not.
    RPT_SUMMARY_ROWS with_split(bool split_columns) const { return RPT_SUMMARY_ROWS(m_table, split_columns); }

    // Left out when nothing is used and nothing available, unless `show_when_zero`.
    void usage(const std::string& label, int used, int available, bool show_when_zero = false) const;
    void entry(const RPT_USAGE_ENTRY& entry) const;

    void text(std::string label, std::string value = {}) const;
    // Numbers have digit groups, and counts have none.
    void number(std::string label, int value) const;
    void numbers(const std::string& prefix, const std::vector<RPT_COUNT>& rows) const;
    void count(std::string label, int value) const;
    void counts(const std::string& prefix, const std::vector<RPT_COUNT>& rows) const;

    void empty_row() const { text({}); }
    void blank_row() const { m_table.add_row(rpt_make_blank_row()); }
    void set_footer(std::string footer) const { m_table.set_footer(std::move(footer)); }

private:
    RDB_TABLE_OBJECT& m_table;
    bool m_split_columns;
};
