#pragma once

#include "comp/rpt/rpt_tables.h"

// A bar chart of how often values occur, in bins of equal width that start at 0.
class RPT_HISTOGRAM {
public:
    static constexpr int k_usual_bin_count = 10;

    // The chart may get more bins than were asked for, so that few of them lie beyond the largest value.
    RPT_HISTOGRAM(std::string chart_name, std::string range_header, std::string count_header,
                  int bin_count = k_usual_bin_count);

    void add_value(int value);
    // Null unless some value is positive.
    RPT_CHART make_chart();

private:
    void compute_bins(int largest_value);
    RPT_CHART build_chart() const;

    std::string m_chart_name;
    std::string m_range_header;
    std::string m_count_header;
    std::vector<int> m_values;
    int m_n_bin;
    int m_bin_width = 0;
    std::vector<int> m_bin_counts;
};
