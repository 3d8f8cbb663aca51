/*
 * Collects whole numbers and turns them into a bar chart with bins of equal width. The values are
 * kept until make_chart, because the width of the bins depends on the largest of them. It then
 * sizes the bins, counts the values into them and writes one row for each bin.
 */
#include "comp/rpt/rpt_histogram.h"

#include "comp/rpt/rpt_collector.h"

RPT_CHART RPT_COLLECTOR::new_chart(std::string name, const std::string& label_header, const std::string& value_header)
{
    auto chart = std::make_unique<RDB_CHART_TABLE_OBJECT>(std::move(name));
    chart->add_string_row({label_header, value_header});
    return chart;
}

RPT_HISTOGRAM::RPT_HISTOGRAM(std::string chart_name, std::string range_header, std::string count_header, int bin_count)
    : m_chart_name(std::move(chart_name)), m_range_header(std::move(range_header)),
      m_count_header(std::move(count_header)), m_n_bin(bin_count)
{
    INTERNAL_ASSERT(m_n_bin > 0);
}

void RPT_HISTOGRAM::add_value(int value)
{
    INTERNAL_ASSERT(value >= 0);
    m_values.push_back(value);
}

RPT_CHART RPT_HISTOGRAM::make_chart()
{
    // The maximum of an empty range is undefined, so emptiness is tested first.
    const int largest_value = m_values.empty() ? 0 : std::ranges::max(m_values);
    if (largest_value == 0)
        return nullptr;
    compute_bins(largest_value);
    for (const int value : m_values) {
        const int bin_no = value / m_bin_width;
        INTERNAL_ASSERT(bin_no < m_n_bin);
        ++m_bin_counts[bin_no];
    }
    return build_chart();
}

void RPT_HISTOGRAM::compute_bins(int largest_value)
{
    // More bins than there are distinct whole numbers from 0 to the largest value would leave some
    // without a number.
    m_n_bin = std::min(m_n_bin, largest_value + 1);
    m_bin_width = largest_value / m_n_bin + 1;
    // Narrow the bins until they reach no more than about a tenth beyond the largest value.
    while (m_bin_width * m_n_bin * 9 / 10 > largest_value) {
        --m_bin_width;
        // Recounting after each narrowing keeps the largest value in the last bin. For a largest
        // value of 25 and 10 bins, the width starts at 3, and 30 * 9 / 10 = 27 exceeds 25. Width 2
        // gives 13 bins, and 26 * 9 / 10 = 23 ends the loop.
        m_n_bin = largest_value / m_bin_width + 1;
    }
    m_bin_counts.assign(m_n_bin, 0);
}

RPT_CHART RPT_HISTOGRAM::build_chart() const
{
    RPT_CHART chart = RPT_COLLECTOR::new_chart(m_chart_name, m_range_header, m_count_header);
    for (int bin = 0; bin < m_n_bin; ++bin) {
        const int first = bin * m_bin_width;
        // A bin of one value is labelled with that number; with width 2, bin 3 reads "6 - 7".
        chart->add_row(m_bin_width == 1 ? std::to_string(first)
                                        : fmt::format("{} - {}", first, first + m_bin_width - 1),
                       m_bin_counts[bin]);
    }
    return chart;
}
