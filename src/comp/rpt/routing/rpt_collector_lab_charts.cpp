// The charts of how full the LABs of a grid are.
#include "comp/rpt/routing/rpt_lab_charts.h"
#include "comp/rpt/routing/rpt_lab_signals.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/report/rdb_texts.h"

namespace {

// Brackets the work on a chart with debug lines.
class CHART_TRACE {
public:
    explicit CHART_TRACE(const char* chart) : m_chart(chart) { rpt_debug_message("Starting %s chart", m_chart); }
    ~CHART_TRACE() { rpt_debug_message("Done %s chart", m_chart); }

private:
    const char* m_chart;
};

// One bar for each count from `first` to `last`, as long as the number of LABs that have it.
RPT_CHART make_count_chart(std::string title, const char* x_name, const std::vector<int>& count_of_lab, int first,
                           int last)
{
    std::map<int, int> labs_with;
    for (const int count : count_of_lab)
        ++labs_with[count];
    const int labs = static_cast<int>(count_of_lab.size());
    const int sum = std::accumulate(count_of_lab.begin(), count_of_lab.end(), 0);
    RPT_CHART chart = RPT_COLLECTOR::new_chart(std::move(title), rpt_make_lab_chart_x_header(x_name, sum, labs),
                                               rpt_make_lab_chart_y_header(labs));
    for (int count = first; count <= last; ++count)
        chart->add_row(std::to_string(count), labs_with[count]);
    return chart;
}

int count_logic_elements(const RPT_COLLECTOR& collector, std::size_t lab)
{
    if (!collector.get_device_info().has_split_logic_elements())
        return static_cast<int>(collector.get_lab_vector()[lab].size());
    const DEV_DEVICE* device = collector.get_device();
    const int positions_per_element = device->get_basic_info()->get_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE);
    INTERNAL_ASSERT(positions_per_element > 0);
    // From the highest position down, so the atoms of one element stand together.
    int elements = 0;
    std::optional<int> previous;
    for (const int position : collector.get_lab_positions(lab))
        if (const int element = position / positions_per_element; element != previous) {
            ++elements;
            previous = element;
        }
    return elements;
}

RPT_CHART make_signals_sourced_chart(RPT_COLLECTOR& collector, bool only_leaving, const char* title, const char* x_name,
                                     const char* debug_name)
{
    if (collector.build_lab_vector() < 1)
        return nullptr;
    const CHART_TRACE trace(debug_name);
    const std::vector<int>& counts = collector.get_lab_output_signal_counts(only_leaving);
    const int most = std::ranges::max(counts);
    return most > 0 ? make_count_chart(title, x_name, counts, 0, most) : nullptr;
}

} // namespace

std::string rpt_make_lab_chart_x_header(const char* name, int sum, int labs)
{
    return fmt::format("{}  (Average = {:.2f})", name, static_cast<double>(sum) / labs);
}

std::string rpt_make_lab_chart_y_header(int total)
{
    return fmt::format("{}  (Total = {})", RDB_LAB_CHART_Y_NAME, total);
}

const std::vector<int>& RPT_COLLECTOR::get_lab_output_signal_counts(bool only_leaving)
{
    const RPT_LAB_SIGNALS& signals = get_lab_signals();
    return only_leaving ? signals.leaving_outputs : signals.outputs;
}

RPT_CHART RPT_COLLECTOR::collect_le_per_lab_chart()
{
    const int max_le_per_lab = build_lab_vector();
    if (max_le_per_lab < 1)
        return nullptr;
    rpt_debug_message("Starting LE per LAB chart: max_le_per_lab = %d.", max_le_per_lab);

    std::vector<int> counts;
    int atoms = 0;
    for (std::size_t lab = 0; lab < m_lab_vector.size(); ++lab) {
        const int n_le_per_lab = count_logic_elements(*this, lab);
        INTERNAL_ASSERT(n_le_per_lab >= 0);
        INTERNAL_ASSERT(n_le_per_lab <= max_le_per_lab);
        counts.push_back(n_le_per_lab);
        atoms += static_cast<int>(m_lab_vector[lab].size());
    }
    rpt_debug_message("Confirmation Sum (LE in LAB) = %d, must be equal to the total LEs.", atoms);

    const bool has_alms = m_device_info->is_lowbeck() || m_device_info->is_borell();
    RPT_CHART chart =
        make_count_chart(fmt::format("{} {}", RDB_LAB_CHART_NAME, RDB_LCELL_COUNT),
                         has_alms ? RDB_LAB_CHART_X_NAME_LOWBECK : RDB_LAB_CHART_X_NAME, counts, 1, max_le_per_lab);
    rpt_debug_message("Done LE per LAB chart");
    return chart;
}

RPT_CHART RPT_COLLECTOR::collect_lab_signals_sourced_chart()
{
    return make_signals_sourced_chart(*this, false, RDB_LAB_SIGNALS_SOURCED_CHART_NAME, RDB_NUM_SIGNALS_SOURCED,
                                      "Signals Sourced per LAB");
}

RPT_CHART RPT_COLLECTOR::collect_lab_signals_sourced_out_chart()
{
    return make_signals_sourced_chart(*this, true, RDB_LAB_SIGNALS_SOURCED_OUT_CHART_NAME, RDB_NUM_SIGNALS_SOURCED_OUT,
                                      "Signals Sourced out LAB");
}

RPT_CHART RPT_COLLECTOR::collect_lab_wide_signals_chart()
{
    if (build_lab_vector() < 1)
        return nullptr;
    const CHART_TRACE trace("LAB-wide Signals");

    // A large design has many LABs of a few usages each, so the LABs are counted by usage and number of signals, and
    // each label such as "2 Clocks" is made once at the end. The usages are fixed texts.
    std::map<std::pair<std::string_view, int>, int> labs_by_usage_and_count;
    std::vector<std::pair<std::string_view, int>> signals_by_usage; // of one LAB
    int most_signals = 0;
    int sum = 0;
    // The LABs' inputs lie all over a large design, so each is asked of the memory some inputs ahead of the look-up of
    // its usage, across the ends of the LABs.
    constexpr std::size_t k_inputs_ahead = 16;
    const std::span<const CDB_ATOM_ITERM* const> inputs = get_all_lab_input_signals();
    std::size_t place = 0;
    for (std::size_t lab = 0; lab < m_lab_vector.size(); ++lab) {
        signals_by_usage.clear();
        for (const std::size_t end = place + get_lab_input_signals(lab).size(); place < end; ++place) {
            if (place + k_inputs_ahead < inputs.size()) {
                // A terminal may straddle two lines of the cache.
                const CDB_ATOM_ITERM* ahead = inputs[place + k_inputs_ahead];
                __builtin_prefetch(ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead + 1) - 1);
            }
            if (const std::string_view usage = get_iterm_usage_text(inputs[place]); usage != RDB_NONE) {
                const auto found = std::ranges::find(signals_by_usage, usage, &std::pair<std::string_view, int>::first);
                ++(found == signals_by_usage.end() ? signals_by_usage.emplace_back(usage, 0) : *found).second;
            }
        }

        int signals = 0;
        for (const auto& [usage, count] : signals_by_usage) {
            ++labs_by_usage_and_count[{usage, count}];
            signals += count;
            ++sum;
        }
        most_signals = std::max(most_signals, signals);
    }
    std::map<std::string, int> labs_with; // by the label
    for (const auto& [usage_and_count, labs] : labs_by_usage_and_count) {
        const auto& [usage, count] = usage_and_count;
        labs_with[fmt::format("{} {}{}", count, usage, count > 1 ? "s" : "")] += labs;
    }
    if (labs_with.empty())
        return nullptr;
    rpt_debug_message("lab_signals = %d, max_n_sources = %d.", static_cast<int>(labs_with.size()), most_signals);

    const int labs = static_cast<int>(m_lab_vector.size());
    RPT_CHART chart = new_chart(RDB_LAB_WIDE_SIGNALS_CHART_NAME,
                                rpt_make_lab_chart_x_header(RDB_LAB_WIDE_SIGNALS_CHART_NAME, sum, labs),
                                rpt_make_lab_chart_y_header(labs));
    for (const auto& [label, count] : labs_with)
        chart->add_row(label, count);
    return chart;
}

RPT_CHART RPT_COLLECTOR::collect_lab_distinct_inputs_chart()
{
    if (build_lab_vector() < 1)
        return nullptr;
    const CHART_TRACE trace("Distinct Inputs per LAB");
    std::vector<int> counts;
    for (std::size_t lab = 0; lab < m_lab_vector.size(); ++lab)
        counts.push_back(static_cast<int>(get_lab_input_signals(lab).size()));
    const int most = std::ranges::max(counts);
    if (most == 0)
        return nullptr;

    RPT_CHART chart = make_count_chart(RDB_LAB_DISTINCT_INPUTS_CHART_NAME, RDB_NUM_DISTINCT_INPUTS, counts, 0, most);
    // LABs without an input from outside are in the total, but have no bar.
    chart->find_row("0")->back() = RDB_TABLE_INT_ELEMENT(0);
    return chart;
}
