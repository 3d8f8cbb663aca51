// The tables of the incremental-compilation section, and the merger's table of netlist types.
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_region.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_tv2_iwap_info.h"
#include "platform/toolbox/cut_util.h"

#include <fmt/ranges.h>

namespace {

// Turns the counts and settings gathered during a compile into the report tables of the section.
// The collect methods read the report's members and the partition and region managers, and change
// none of the counts. Most leave without a table when their data was never set, while the settings
// table and the summary need no such data. Small helpers turn settings and counts into cell texts,
// so that "used" and "requested" values read alike in different tables. A finished table is handed
// over to add_table_to_section, and the merger's table is filled in place for its caller.
constexpr const char* k_not_applicable = "N/A";
// The leading spaces are part of the cell text: they indent the two count rows under the heading
// row that comes before them in the summary.
constexpr const char* k_requested_label = "    -- Requested";
constexpr const char* k_achieved_label = "    -- Achieved";

/// The partitions of this source are left out of the partition tables.
bool is_listed(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, int partition)
{
    return bp_manager->get_partition(partition).source != BPM_PARTITION_SOURCE_IMPORTED;
}

// The percentage comes from the caller, since the summary caps some of its figures and not others.
// With 3, 4 and 75.0 the text is "3 / 4 ( 75.00 % )".
std::string count_text(int part, int whole, double percentage)
{
    return stl_sprintf("%d / %d ( %3.2f %% )", part, whole, percentage);
}

/// Uncapped, so that a part just below the whole rounds to 100.00.
double plain_percentage(int part, int whole)
{
    // An empty design or a kind with nothing to count has a whole of 0, which must show as 0.00
    // rather than divide by zero.
    if (whole == 0)
        return 0;
    // Multiplying by 100.0 before dividing keeps the arithmetic in double: 99999 of 100000 gives
    // 99.999, which two decimals print as 100.00. The counts must not be negative, since the casts
    // would turn -1 into 4294967295.
    return static_cast<std::uint32_t>(part) * 100.0 / static_cast<std::uint32_t>(whole);
}

// The figure for CUT_TV2_IWAP_INFO, which takes a float and no text. Like plain_percentage it has
// no cap, and a total of 0 gives 0.
float achieved_percentage(int achieved, int total)
{
    return total == 0 ? 0.0f : static_cast<float>(achieved * 100.0 / total);
}

/// One root instance shows as that instance; several as their short paths. A partition whose settings name an instance
/// that the design lacks has no root, which synthesis has warned of: it shows as not applicable, where an internal
/// error would end the fit over the user's settings.
RDB_TABLE_ELEMENT make_contents_cell(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, int partition)
{
    const std::vector<std::uint32_t>& roots = bp_manager->get_partition(partition).root_name_ids;
    if (roots.empty())
        return RDB_TABLE_STRING_ELEMENT(k_not_applicable);
    // Only an empty list of roots is tolerated. An id that is in the list must be known to the
    // name manager, or the assertion fails.
    const auto name_of = [](std::uint32_t id) {
        const HDB_INSTANCE_NAME* iname = HDB_NAME_MGR::get_iname(id);
        INTERNAL_ASSERT(iname);
        return iname;
    };
    // A lone root goes in as an instance-name element rather than as text, so the cell holds the
    // instance itself; several roots can only share a cell as one joined string.
    if (roots.size() == 1)
        return RDB_TABLE_INAME_ELEMENT(name_of(roots.front()));
    std::vector<std::string> paths;
    for (const std::uint32_t id : roots)
        paths.push_back(name_of(id)->get_short_hpath());
    return RDB_TABLE_STRING_ELEMENT(fmt::format("{}", fmt::join(paths, ", ")));
}

// The stored project settings and the boundary-port manager are matched by partition name, not by
// number. The result may be null, and the callers then show the requested settings as not
// applicable.
const IDU_PARTITION* stored_partition(const IDU_PARTITION_MANAGER* idu, const BPM_BOUNDARY_PORT_MANAGER* bp_manager,
                                      int partition)
{
    return idu->get_partition_by_name(bp_manager->get_partition_name(partition));
}

std::string requested_netlist_type_text(const IDU_PARTITION* stored)
{
    return stored ? IDU_PARTITION::get_netlist_type_ui_str(stored->get_netlist_type()) : k_not_applicable;
}

// Not applicable covers two cases: no stored partition, and a netlist type that takes no
// preservation level. The null test must stay first, because the second test reads the stored
// partition.
std::string requested_preservation_level_text(const IDU_PARTITION* stored)
{
    if (!stored || !IDU_PARTITION::get_supports_preservation_level(stored->get_netlist_type()))
        return k_not_applicable;
    return IDU_PARTITION::get_preservation_level_ui_str(stored->get_preservation_level());
}

// The header goes in as the first row, so callers add only data rows, with cells in the header's
// order. The title also matters beyond display: add_table_to_section merges tables of the same
// name.
std::unique_ptr<RDB_TABLE_OBJECT> create_table(const char* title, RDB_ROW header)
{
    std::unique_ptr<RDB_TABLE_OBJECT> table_object = rdb_create_table(title);
    INTERNAL_ASSERT(table_object);
    table_object->add_row(std::move(header));
    return table_object;
}

// The order of the tests decides the text. An automatically sized region counts as floating even
// before its own floating flag matters, and coordinates are read only from a fixed, rectangular
// region, for example "X3_Y7".
std::string requested_origin_text(const TSU_REGION* region)
{
    if (!region)
        return k_not_applicable;
    if (region->is_auto_size() || region->is_floating())
        return "Floating";
    if (!region->is_rectangular())
        return "Non-Rectangular";
    return stl_sprintf("X%d_Y%d", region->get_x(TSU_ORIGIN_ABSOLUTE), region->get_y(TSU_ORIGIN_ABSOLUTE));
}

// The member pointer selects width or height, so both columns follow the same rules. Floating is
// not tested here, unlike for the origin: a floating region of fixed size still shows its size.
std::string requested_extent_text(const TSU_REGION* region, int (TSU_REGION::*extent)() const)
{
    if (!region)
        return k_not_applicable;
    if (region->is_auto_size())
        return "Auto";
    if (!region->is_rectangular())
        return "Non-Rectangular";
    return std::to_string((region->*extent)());
}

// Both effective sizes follow the width: a fitter that sized the region gives both.
RDB_ROW make_region_row(const ZTK_ZIC_RPT_TLR_DATUM& datum, const BPM_BOUNDARY_PORT_MANAGER* bp_manager,
                        const TSU_REGION* region)
{
    std::vector<std::string> partition_names;
    for (const int partition : datum.partitions)
        partition_names.push_back(bp_manager->get_partition_name(partition));
    // A negative width stands for automatic size. The height is not looked at for this, so a width
    // of -1 shows "Auto" in both columns whatever the height holds.
    const bool is_auto_size = datum.width < 0;
    // The cells follow the header in collect_tessel_region_preservation_table: three requested
    // values from the stored region, then three effective ones from the fit. Only origin_x decides
    // whether the effective origin is floating, so both coordinates must be set together.
    return {datum.name,
            fmt::format("{}", fmt::join(partition_names, ", ")),
            requested_origin_text(region),
            requested_extent_text(region, &TSU_REGION::get_x_extent),
            requested_extent_text(region, &TSU_REGION::get_y_extent),
            datum.origin_x < 0 ? "Floating" : stl_sprintf("X%d_Y%d", datum.origin_x, datum.origin_y),
            is_auto_size ? "Auto" : std::to_string(datum.width),
            is_auto_size ? "Auto" : std::to_string(datum.height)};
}

// The partitions are passed apart from the counts so that the caller can write one record under
// either order; the counts are the same both ways.
RDB_ROW make_routing_preservation_row(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, int partition_1, int partition_2,
                                      const ZTK_ZIC_RPT_ROUTING_DATUM& counts)
{
    return {bp_manager->get_partition_name(partition_1), bp_manager->get_partition_name(partition_2),
            std::to_string(counts.total), std::to_string(counts.requested), std::to_string(counts.preserved)};
}

} // namespace

void ZTK_ZIC_RPT_IMPL::collect_tessel_region_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    // The region manager is required even when there turns out to be nothing to write, since its
    // assertion comes before the test of the data.
    const TSU_REGION_MANAGER* tsu = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu);
    // Null means that no region data was kept, and the table is left out. A list that exists but
    // is empty would still give a table with header and footer.
    if (!m_tlr_data)
        return;
    auto table_object = create_table("Incremental Compilation Tessel Region Preservation",
                                     {"Region Name", "Partitions", "Requested Origin", "Requested Width",
                                      "Requested Height", "Effective Origin", "Effective Width", "Effective Height"});
    // The datum holds only what the fit did, so what the user asked for is looked up by region
    // name. A region that is not found gives "N/A" in the three requested columns.
    for (const ZTK_ZIC_RPT_TLR_DATUM& datum : *m_tlr_data)
        table_object->add_row(make_region_row(datum, bp_manager, tsu->get_region_by_name(datum.name)));
    table_object->set_footer("Note: The effective origin and size are the region properties taking into account any "
                             "post-fit logic assigned to the Tessel region.");
    // The move gives up the table, so rows and footer must all be in place before this call.
    add_table_to_section(std::move(table_object), true);
}

void ZTK_ZIC_RPT_IMPL::collect_routing_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    if (m_routing_data.empty())
        return;
    auto table_object = create_table("Incremental Compilation Routing Preservation",
                                     {"Partition 1", "Partition 2", "# Connections", "# Requested", "# Preserved"});
    // A pair of partitions shows in both orders, so that sorting by either column finds it.
    for (const ZTK_ZIC_RPT_ROUTING_DATUM& datum : m_routing_data) {
        table_object->add_row(make_routing_preservation_row(bp_manager, datum.partition_1, datum.partition_2, datum));
        // Connections inside one partition get a single row, since swapping the names would repeat
        // it exactly. A record for partitions 0 and 1 gives two rows, one for 2 and 2 gives one.
        if (datum.partition_1 != datum.partition_2)
            table_object->add_row(
                make_routing_preservation_row(bp_manager, datum.partition_2, datum.partition_1, datum));
    }
    table_object->set_footer("Note: The table contains rows with duplicate information to facilitate sorting by "
                             "Partition.");
    add_table_to_section(std::move(table_object), true);
}

void ZTK_ZIC_RPT_IMPL::collect_placement_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    if (!m_placement_data)
        return;
    auto table_object = create_table(
        "Incremental Compilation Placement Preservation",
        {"Partition Name", "# Nodes", "# Preserved Nodes", "Preservation Level Used", "Netlist Type Used"});
    for (int p = 0; p < bp_manager->get_num_partitions(); ++p) {
        if (!is_listed(bp_manager, p))
            continue;
        // The data is indexed by partition number, and partitions that are not listed keep their
        // place in it, so p must not be replaced by a count of rows. The vector needs an entry for
        // each listed partition, as at() throws beyond its end.
        const ZTK_ZIC_RPT_PLACEMENT_DATUM& datum = m_placement_data->at(p);
        const ZTK_ZIC_PARTITION_SETTINGS used = get_effective_partition_settings(bp_manager, p);
        table_object->add_row({bp_manager->get_partition_name(p), std::to_string(datum.total),
                               std::to_string(datum.preserved), get_preservation_level_text(used.preservation_level),
                               IDU_PARTITION::get_netlist_type_ui_str(used.netlist_type)});
    }
    add_table_to_section(std::move(table_object), true);
}

void ZTK_ZIC_RPT_IMPL::collect_netlist_preservation_table()
{
    if (!m_netlist_data)
        return;
    const IDU_PARTITION_MANAGER* partition_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(partition_manager);
    const IDU_PROJECT_INFO* project_info = partition_manager->get_project_info();
    INTERNAL_ASSERT(project_info);
    // Netlist preservation has a meaning only with incremental reuse in effect, so data that was
    // set is still not shown when the mode is below IDU_REUSE_MODE_ON.
    if (project_info->get_effective_incremental_reuse_mode() < IDU_REUSE_MODE_ON)
        return;
    std::unique_ptr<RDB_TABLE_OBJECT> table_object = rdb_create_table("Incremental Compilation Netlist Preservation");
    INTERNAL_ASSERT_TEXT(table_object, "table_object != 0LL");
    table_object->add_row({"Compilation Hierarchy", "# Nodes", "# Nodes Preserved", "% Preserved"});
    for (const ZTK_ZIC_RPT_NETLIST_DATUM& datum : *m_netlist_data) {
        INTERNAL_ASSERT(datum.num_nodes >= 0);
        // The fitter gives no instance without atoms; such a one would show 0.00 %.
        const double percentage = datum.num_nodes == 0 ? 0 : datum.num_preserved * 100.0 / datum.num_nodes;
        // The percentage is of the instance's own nodes, not of the whole design: 45 preserved of
        // 60 shows "75.00 %".
        table_object->add_row({RDB_TABLE_STRING_ELEMENT(datum.hierarchy_path), RDB_TABLE_INT_ELEMENT(datum.num_nodes),
                               RDB_TABLE_INT_ELEMENT(datum.num_preserved), stl_sprintf("%3.2f %%", percentage)});
    }
    add_table_to_section(std::move(table_object), true);
}

// Sets what each partition really used beside what the project asked for. Used values come from
// get_effective_partition_settings, requested ones from the stored partition, and the two may
// differ.
void ZTK_ZIC_RPT_IMPL::collect_partition_settings_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    const IDU_PARTITION_MANAGER* idu = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu);
    auto table_object =
        create_table("Incremental Compilation Partition Settings",
                     {"Partition Name", "Partition Type", "Netlist Type Used", "Preservation Level Used",
                      "Netlist Type Requested", "Preservation Level Requested", "Contents"});
    for (int p = 0; p < bp_manager->get_num_partitions(); ++p) {
        if (!is_listed(bp_manager, p))
            continue;
        const BPM_PARTITION& partition = bp_manager->get_partition(p);
        const ZTK_ZIC_PARTITION_SETTINGS used = get_effective_partition_settings(bp_manager, p);
        // May be null for a partition that the project settings do not name; both requested
        // columns then show "N/A" while the used ones are still filled.
        const IDU_PARTITION* stored = stored_partition(idu, bp_manager, p);
        table_object->add_row({partition.name, get_partition_type_text(partition.kind),
                               IDU_PARTITION::get_netlist_type_ui_str(used.netlist_type),
                               get_preservation_level_text(used.preservation_level),
                               requested_netlist_type_text(stored), requested_preservation_level_text(stored),
                               make_contents_cell(bp_manager, p)});
    }
    add_table_to_section(std::move(table_object), true);
}

void ZTK_ZIC_RPT_IMPL::collect_preservation_summary_table()
{
    const IDU_PARTITION_MANAGER* idu = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu);
    const IDU_PROJECT_INFO* idu_project = idu->get_project_info();
    INTERNAL_ASSERT(idu_project);
    // The mode governs both the netlist rows and what is stored in the CUT_TV2_IWAP_INFO instance;
    // the placement rows appear whatever it is.
    const int reuse_mode = idu_project->get_effective_incremental_reuse_mode();
    const ZTK_ZIC_RPT_SUMMARY& s = m_summary_data;
    CUT_TV2_IWAP_INFO* info = CUT_TV2_IWAP_INFO::get_instance();
    auto table_object = create_table("Incremental Compilation Preservation Summary", {"Type", "Value"});
    // Both rows are measured against the total, so achieved is not a share of requested: 80
    // requested and 60 achieved of 100 show 80.00 % and 60.00 %. The percentage function is a
    // parameter because netlist figures are uncapped and the others are capped.
    const auto add_counts = [&](int requested, int achieved, int total, double (*percentage)(int, int)) {
        table_object->add_row({k_requested_label, count_text(requested, total, percentage(requested, total))});
        table_object->add_row({k_achieved_label, count_text(achieved, total, percentage(achieved, total))});
    };

    // A rapid recompile gets no netlist rows, and this method then leaves reuse_mode and
    // netlist_achieved in the info as they were.
    if (reuse_mode > 0 && !m_is_rapid_recompile) {
        table_object->add_row({"Netlist"});
        add_counts(s.netlist_requested, s.netlist_achieved, s.netlist_total, plain_percentage);
        table_object->add_row({});
        info->reuse_mode = static_cast<std::int16_t>(reuse_mode);
        info->netlist_achieved = achieved_percentage(s.netlist_achieved, s.netlist_total);
    }

    table_object->add_row({"Placement (by node)"});
    add_counts(s.placement_requested, s.placement_achieved, s.placement_total, get_capped_percentage);
    // The table shows the capped figure, but the info receives the uncapped one; routing below
    // stores the capped figure in both places.
    if (reuse_mode > 0)
        info->placement_achieved = achieved_percentage(s.placement_achieved, s.placement_total);

    if (idu_project->get_support_level_for_feature(IDU_FEATURE_ROUTING_PRESERVATION) != IDU_UNSUPPORTED) {
        table_object->add_row({});
        // The unit depends on who counted last: update_rapid_recompile_routing_preservation sets
        // the flag once it resets the routing counters to count connections. If it returns early,
        // the flag stays as it was and so do those counters.
        table_object->add_row({m_routing_by_connection ? "Routing (by connection)" : "Routing (by net)"});
        add_counts(s.routing_requested, s.routing_achieved, s.routing_total, get_capped_percentage);
        if (reuse_mode > 0)
            info->routing_achieved = static_cast<float>(get_capped_percentage(s.routing_achieved, s.routing_total));
    }

    if (idu_project->get_support_level_for_feature(IDU_FEATURE_TILE_PRESERVATION) != IDU_UNSUPPORTED) {
        table_object->add_row({});
        table_object->add_row({"Number of Tiles locked to High-Speed", std::to_string(s.tiles_locked_to_high_speed)});
    }
    add_table_to_section(std::move(table_object), true);
}

// Adds rows to a table that the caller owns, and needs no report object: everything is read from
// the managers. Its used, requested and contents cells come from the same helpers as the partition
// settings table, so a change to those helpers shows in both.
void ZTK_ZIC_RPT::populate_merger_netlist_type_settings_report(RDB_TABLE_OBJECT* table_object)
{
    INTERNAL_ASSERT(table_object);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    // Without partitions the caller's table stays untouched, without even a header row.
    if (!bp_manager || bp_manager->get_num_partitions() == 0)
        return;
    table_object->add_row(rdb_create_row({RDB_PARTITION_NAME, "Partition Type", RDB_PARTITION_SOURCE_USED,
                                          RDB_PARTITION_SOURCE_REQ, RDB_PARTITION_CONTENTS}));
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu_mgr);
    for (int p = 0; p < bp_manager->get_num_partitions(); ++p) {
        if (!is_listed(bp_manager, p))
            continue;
        const BPM_PARTITION& partition = bp_manager->get_partition(p);
        const ZTK_ZIC_PARTITION_SETTINGS used = ZTK_ZIC_RPT_IMPL::get_effective_partition_settings(bp_manager, p);
        // These five cells must keep the order of the header row above. Preservation levels have
        // no column here, so only the netlist type of the effective settings is used.
        table_object->add_row({partition.name, ZTK_ZIC_RPT_IMPL::get_partition_type_text(partition.kind),
                               IDU_PARTITION::get_netlist_type_ui_str(used.netlist_type),
                               requested_netlist_type_text(stored_partition(idu_mgr, bp_manager, p)),
                               make_contents_cell(bp_manager, p)});
    }
}
