// Grouped statistics as a report table.
#include "db/ztk/statistics/ztk_gstats_table.h"

#include "db/ztk/statistics/ztk_gstats.h"
#include "db/ztk/ztk_rpt_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"

namespace {

struct ZTK_RPT_TABLE_OPTIONS {
    bool intergroup = false;
    bool estimate = false;
    bool uncapped = false;
    bool packing_difficulty = false;
    bool alm_list = false;
    bool region_labels = false;
};

// Level 0 leaves the label as it is, level 2 indents by eight spaces, and any other level by four.
std::string indent(const std::string& label, int level)
{
    if (level == 0)
        return label;
    return stl_sprintf(level == 2 ? "        -- %s" : "    -- %s", label.c_str());
}

enum class PERCENTAGE { ROUNDED, TRUNCATED };

// Without a positive availability there is nothing to divide by, so the cell is the bare count.
// The two roundings differ only in the last step: 2 of 3 gives (200 + 1) / 3 = 67 % ROUNDED and
// 200 / 3 = 66 % TRUNCATED.
std::string format_usage_cell(int used, int available, PERCENTAGE percentage)
{
    if (available < 1)
        return std::to_string(used);
    // A device-element count below 1 always shows its percentage; a statistic below 0 counts as less than 1 %.
    const bool is_counted = percentage == PERCENTAGE::TRUNCATED ? used >= 1 : used != 0;
    // Widened before the multiplication: 30,000,000 * 100 is 3,000,000,000, more than a 32-bit int
    // holds.
    const std::int64_t hundredfold = std::int64_t{used} * 100;
    // Tested before rounding, so 3 of 400 (0.75 %) reads < 1 % although it would round to 1 %. 1
    // of 100 is exactly 1 % and passes on.
    if (is_counted && hundredfold < available)
        return stl_sprintf("%d / %d ( < 1 %% )", used, available);
    const std::int64_t percent = (hundredfold + (percentage == PERCENTAGE::ROUNDED ? available / 2 : 0)) / available;
    return stl_sprintf("%d / %d ( %d %% )", used, available, static_cast<int>(percent));
}

// Takes the difficulty with or without the bias: a value at or above the bias has it subtracted
// first, so bias + LOW and plain LOW give the same word. A value that matches none of the three
// cases reads as high.
const char* get_packing_diffculty(int stored)
{
    switch (stored >= ZTK_PACKING_DIFFICULTY_BIAS ? stored - ZTK_PACKING_DIFFICULTY_BIAS : stored) {
    case CUT_RPT_WHITESPACE::LOW: return RDB_LU_PACKING_DIFFICULTY_LOW;
    case CUT_RPT_WHITESPACE::MEDIUM: return RDB_LU_PACKING_DIFFICULTY_MEDIUM;
    case CUT_RPT_WHITESPACE::NO_FIT: return RDB_LU_PACKING_DIFFICULTY_NO_FIT;
    default: return RDB_LU_PACKING_DIFFICULTY_HIGH;
    }
}

// Builds rows of a label and one cell for each group, in group order; heading and spacer rows have
// a single cell. It holds references, so the table and the statistics must outlive it. The
// constructor calls through the grouper, which must not be null.
class TABLE_FILLER {
public:
    TABLE_FILLER(RDB_TABLE_OBJECT& table, const ZTK_GSTATS& stats, const ZTK_RPT_TABLE_OPTIONS& options = {})
        : m_table(table), m_stats(stats), m_options(options), m_num_groups(stats.get_grouper()->get_num_groups())
    {}

    void fill(DEV_FAMILY_ENUM family)
    {
        add_row("Statistic", [&](int group) { return group_name(group); });
        // In a list of ALMs the difficulty comes from the family's own list through
        // add_family_rows, so this row is added only for the other tables.
        if (m_options.packing_difficulty && !m_options.alm_list) {
            add_difficulty_row("Difficulty Clustering Region");
            m_table.add_row({""});
        }
        for (const auto& item : ZTK_GSTATS::get_enum_list_for_family(family, m_options.estimate, m_options.alm_list))
            add_family_rows(item);
        if (m_options.intergroup) {
            add_count_rows(ZTK_GSTATS::get_enum_list_for_basic_intergroup_stats());
            add_matrix_rows();
        }
    }

    // Unlike add_family_rows it leaves no item out: a statistic that is zero in each group still
    // gets a row of zeros.
    void add_count_rows(const ZTK_GSTATS_LIST& items)
    {
        for (const s_ZTK_GSTATS_LIST_ITEM& item : items) {
            if (item.id == ZTK_STAT_NONE)
                m_table.add_row({indent(item.name, item.level)});
            else
                add_row(indent(item.name, item.level),
                        [&](int group) { return std::to_string(m_stats.get_int_data(item.id, group)); });
        }
    }

private:
    std::string group_name(int group) const { return m_stats.get_grouper()->get_group_name(group).value_or(""); }

    // Calls cell for each group before it returns and does not store it, which is why the callers'
    // lambdas may capture their locals by reference.
    void add_row(const std::string& label, const std::function<std::string(int group)>& cell)
    {
        RDB_ROW row = {label};
        for (int group = 0; group < m_num_groups; ++group)
            row.push_back(cell(group));
        m_table.add_row(std::move(row));
    }

    // Differs from is_positive for negative values: groups holding 0 and -1 count as used but not
    // as positive.
    bool is_used(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
    {
        for (int group = 0; group < m_num_groups; ++group) {
            if (m_stats.get_int_data(statistic, group) != 0)
                return true;
        }
        return false;
    }

    bool is_positive(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
    {
        for (int group = 0; group < m_num_groups; ++group) {
            if (m_stats.get_int_data(statistic, group) > 0)
                return true;
        }
        return false;
    }

    bool is_shown(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
    {
        switch (statistic) {
        // Only the lists of ALMs hold the difficulty. Without the difficulty words its row would show the stored value,
        // which carries a bias of 0x7FFF0000, as a count; the row is left out instead.
        case ZTK_STAT_PACKING_DIFFICULTY: return m_options.packing_difficulty;
        case ZTK_STAT_UNAVAILABLE_OTHER: return !m_options.alm_list && is_used(statistic);
        case ZTK_STAT_MEMORY_CELLS_16: return is_used(statistic);
        case ZTK_STAT_UNAVAILABLE_LOCATIONS:
        case ZTK_STAT_UNAVAILABLE_VIRTUAL_IOS:
        // In a list of ALMs these rows stay even at zero; elsewhere a row of zeros is dropped.
        case ZTK_STAT_IO_REGISTERS: return m_options.alm_list || is_used(statistic);
        default: return true;
        }
    }

    // ZTK_STAT_DEV_ELEMENTS is a single item that expands into a row for each used device element.
    void add_family_rows(const s_ZTK_GSTATS_LIST_ITEM& item)
    {
        if (!is_shown(item.id))
            return;
        switch (item.id) {
        case ZTK_STAT_DEV_ELEMENTS: add_device_element_rows(); break;
        case ZTK_STAT_PACKING_DIFFICULTY: add_difficulty_row(item.name); break;
        case ZTK_STAT_NONE: m_table.add_row({indent(item.name, item.level)}); break;
        default: add_usage_row(item);
        }
    }

    void add_usage_row(const s_ZTK_GSTATS_LIST_ITEM& item)
    {
        const bool is_relabelled = item.id == ZTK_STAT_ALM_UTILIZATION && m_options.region_labels;
        add_row(indent(is_relabelled ? RDB_LOGIC_UTILIZATION_ALM_TLR : item.name, item.level), [&](int group) {
            const int used = m_stats.get_int_data(item.id, group);
            const int available = m_stats.get_availability(item.id, group);
            // With the cap, 105 used of 100 becomes 100 / 100; uncapped it reads 105 %. An
            // availability below 1 is no cap, since it would replace the real count by zero or
            // less.
            const bool is_capped = !m_options.uncapped && available >= 1;
            return format_usage_cell(is_capped ? std::min(used, available) : used, available, PERCENTAGE::ROUNDED);
        });
    }

    void add_difficulty_row(const std::string& label)
    {
        add_row(label, [&](int group) {
            return get_packing_diffculty(m_stats.get_int_data(ZTK_STAT_PACKING_DIFFICULTY, group));
        });
    }

    // Counts are shown uncapped. Elements without a positive count are skipped before the name is
    // looked up, so the debug line reports only elements in use.
    void add_device_element_rows()
    {
        for (int element = 1; element <= ZTK_LAST_REPORTED_ELEMENT; ++element) {
            const e_ZTK_GSTATS_INT_DATA_ENUM statistic = ztk_stat_of_element(element);
            if (!is_positive(statistic))
                continue;
            const std::optional<std::string> name = m_stats.get_int_enum_mapping_string(statistic);
            if (!name) {
                DEBUG_PRINTF("DEV_ELEMENT %d used but has no name!", element);
                continue;
            }
            add_row(*name, [&](int group) {
                return format_usage_cell(m_stats.get_int_data(statistic, group),
                                         m_stats.get_availability(statistic, group), PERCENTAGE::TRUNCATED);
            });
        }
    }

    // A row for each source group and a column for each target. Both follow the group index, so
    // the columns match the header row of fill.
    void add_matrix_rows()
    {
        for (int from = 0; from < m_num_groups; ++from)
            add_row(indent(group_name(from), 1),
                    [&](int to) { return std::to_string(m_stats.get_intergroup_matrix_data(from, to)); });
    }

    RDB_TABLE_OBJECT& m_table;
    const ZTK_GSTATS& m_stats;
    ZTK_RPT_TABLE_OPTIONS m_options;
    int m_num_groups;
};

} // namespace

// The default options suffice because add_count_rows reads none of them. No header row is added.
void ztk_add_count_rows(RDB_TABLE_OBJECT& table, const ZTK_GSTATS& stats, const ZTK_GSTATS_LIST& items)
{
    TABLE_FILLER(table, stats).add_count_rows(items);
}

bool ZTK_RPT_UTILITY::populate_rpt_table(DEV_FAMILY_ENUM family, RDB_TABLE_OBJECT* table_object, const ZTK_GSTATS* gs,
                                         bool intergroup, bool estimate, bool uncapped, bool packing_difficulty,
                                         bool alm_list, bool region_labels)
{
    INTERNAL_ASSERT(table_object);
    INTERNAL_ASSERT(gs);
    // Has to come before the filler, whose constructor reads the group count through the grouper.
    INTERNAL_ASSERT_TEXT(gs->get_grouper(), "gs_group");
    TABLE_FILLER(*table_object, *gs,
                 {.intergroup = intergroup,
                  .estimate = estimate,
                  .uncapped = uncapped,
                  .packing_difficulty = packing_difficulty,
                  .alm_list = alm_list,
                  .region_labels = region_labels})
        .fill(family);
    return true;
}
