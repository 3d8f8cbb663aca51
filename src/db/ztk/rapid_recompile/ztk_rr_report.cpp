#include "db/ztk/rapid_recompile/ztk_rr_report.h"

#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/project/idu_partition.h"
#include "platform/report/rdb_table.h"

#include <fmt/printf.h>

RDB_TABLE_OBJECT* ZTK_RR_REPORT::s_rr_rpt_table = nullptr;

namespace {

constexpr const char* k_not_available = "n/a";
// A share that is not whole must not print as 100.00, nor one that is not nothing as 0.00.
constexpr double k_largest_partial_percentage = 99.99;
constexpr float k_smallest_shown_percentage = 0.005f;
constexpr float k_smallest_partial_percentage = 0.01f;

float percentage_of(int count, int total)
{
    return static_cast<float>(count) * 100 / static_cast<float>(total);
}

std::string format_share(float percentage, int count, int total)
{
    return fmt::sprintf("%3.2f%% (%d / %d)", percentage, count, total);
}

// The share of a part in the whole, never shown as whole unless it is.
std::string format_part(int count, int total)
{
    float percentage = percentage_of(count, total);
    if (percentage > k_largest_partial_percentage && count != total)
        percentage = static_cast<float>(k_largest_partial_percentage);
    return format_share(percentage, count, total);
}

// The matched nodes that were not preserved, never shown as none unless there are none.
std::string format_delta(int matched, int preserved, int total)
{
    float percentage = percentage_of(matched - preserved, total);
    if (percentage < k_smallest_shown_percentage && preserved != matched)
        percentage = k_smallest_partial_percentage;
    return format_share(percentage, matched - preserved, total);
}

void print_figure(std::FILE* file, const char* what, const std::string& partition, const std::string& text)
{
    ztk_debug_print("RRR: %s %s %s", what, partition.c_str(), text.c_str());
    ztk_rr_file_print(file, "RRR: %s %s %s", what, partition.c_str(), text.c_str());
}

} // namespace

bool ZTK_RR_REPORT::set_table(RDB_TABLE_OBJECT* table_object)
{
    INTERNAL_ASSERT_TEXT(table_object != nullptr, "table_object");
    INTERNAL_ASSERT_TEXT(s_rr_rpt_table == nullptr, "s_rr_rpt_table == NULL");
    s_rr_rpt_table = table_object;
    s_rr_rpt_table->add_string_row(
        {"Partition", "Status", "Matched Nodes", "Preserved Nodes", "Preserved Reference Points"});
    return true;
}

// The table belongs to the report of one fit, and the next fit of the same process replaces that report: holding
// the table until the process ends would have that fit's rows written into a table that is gone.
void ZTK_RR_REPORT::release_table()
{
    s_rr_rpt_table = nullptr;
}

void ZTK_RR_REPORT::add_row(const ZTK_RR_UTILITY* utility, std::FILE* file)
{
    INTERNAL_ASSERT_TEXT(utility != nullptr, "p");
    if (!s_rr_rpt_table)
        return;
    const int nodes = utility->get_int_data(ZTK_RR_UTILITY::RR_NUM_NODES);
    const int preserved = utility->get_int_data(ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES);
    const int fibs = utility->get_int_data(ZTK_RR_UTILITY::RR_NUM_FIBS);
    const int valid_fibs = utility->get_int_data(ZTK_RR_UTILITY::RR_NUM_VALID_FIBS);
    const int matched = nodes - utility->get_int_data(ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES);
    const IDU_PARTITION* partition = utility->get_partition();
    INTERNAL_ASSERT_TEXT(partition != nullptr, "ip");
    const std::string& name = partition->get_name();

    std::vector<std::string> row{name, ZTK_RR_SETTINGS::get_instance().is_engaged(partition) ? "Engaged" : "Disengaged",
                                 k_not_available, k_not_available, k_not_available};
    if (nodes >= 1) {
        row[2] = format_part(matched, nodes);
        print_figure(file, "nodes matched", name, row[2]);
        row[3] = format_part(preserved, nodes);
        print_figure(file, "nodes preserved", name, row[3]);
        print_figure(file, "preservation delta", name, format_delta(matched, preserved, nodes));
    }
    if (fibs >= 1) {
        row[4] = format_part(valid_fibs, fibs);
        print_figure(file, "fibs preserved", name, row[4]);
    }
    s_rr_rpt_table->add_string_row(row);
}
