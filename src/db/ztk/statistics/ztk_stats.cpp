/*
 * Counts the nodes and connections of a compiled design for each placement region and each
 * partition. The constructor finds the chip entry and the netlist; get_stats checks the device,
 * loads the partitions and the floorplan, and then runs a separate ZTK_GSTATS for each kind of
 * group. The loading has to come first because the groupers are built from m_bpm and m_dfp_res.
 * The figures go into records keyed by group name: nodes first, then connections into the same
 * records. Regions and partitions share the templates that do this and differ in the record type
 * and its initializer.
 */
#include "db/ztk/statistics/ztk_stats.h"

#include "db/ztk/statistics/ztk_gstats_family_specific.h"
#include "db/ztk/statistics/ztk_gstats_groupers.h"
#include "db/ztk/statistics/ztk_region_area.h"
#include "db/ztk/ztk_partitions.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/tsu_chip.h"

namespace {

struct EDGE_STATISTIC {
    e_ZTK_GSTATS_INT_DATA_ENUM source;
    const char* text;
};

// The position in this table is also the index into m_connection_stats and the enum value that
// ztk_dp_connection_stat_to_string looks up, so the order must match the enum: index 1 is
// "Registered Input Connections". A missing entry would still compile and leave a null text.
constexpr EDGE_STATISTIC k_connection_stats[ZTK_STATS_NUM_CONNECTION_STATS] = {
    {ZTK_STAT_INPUT_CONNECTIONS, "Input Connections"},
    {ZTK_STAT_REGISTERED_INPUT_CONNECTIONS, "Registered Input Connections"},
    {ZTK_STAT_OUTPUT_CONNECTIONS, "Output Connections"},
    {ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS, "Registered Output Connections"},
};

// Ordered by the same rule, for m_congestion_stats and the congestion enum.
constexpr EDGE_STATISTIC k_congestion_stats[ZTK_STATS_NUM_CONGESTION_STATS] = {
    {ZTK_STAT_CONNECTIONS, "Total Connections"},
    {ZTK_STAT_REGISTERED_CONNECTIONS, "Registered Connections"},
};

std::string text_of(std::span<const EDGE_STATISTIC> statistics, int index)
{
    INTERNAL_ASSERT_TEXT(index >= 0 && index < std::ssize(statistics), "Unsupported ENUM Value");
    return statistics[index].text;
}

/// The statistics that add up to the count of a cell element.
using COMPOSITE_CELLS = std::vector<std::pair<DEV_ELEMENT_ENUM, e_ZTK_GSTATS_INT_DATA_ENUM>>;

// An element may be listed more than once, and a statistic may feed two elements. With logic
// elements, 10 combinational only, 5 with both and 3 register only give 10 + 5 = 15 for
// DEV_ELEMENT_LCELL_COMB and 3 + 5 = 8 for DEV_ELEMENT_LCELL_FF.
COMPOSITE_CELLS get_composite_cells(DEV_FAMILY_ENUM family)
{
    switch (ztk_get_logic_counting(family)) {
    case ZTK_LOGIC_COUNTING::ALMS:
    case ZTK_LOGIC_COUNTING::EXTENDED_ALMS:
        // No sums for this family; its record gets only the elements that get_node_stats finds
        // through the enum mapping.
        if (family == DEV_FAMILY_BRINDLE_LITE)
            return {};
        return {{DEV_ELEMENT_LCELL_COMB, ZTK_STAT_LOGIC_CELLS},
                {DEV_ELEMENT_LCELL_COMB, ZTK_STAT_UNAVAILABLE},
                {DEV_ELEMENT_LCELL_FF, ZTK_STAT_LAB_REGISTERS}};
    case ZTK_LOGIC_COUNTING::LOGIC_ELEMENTS:
        return {{DEV_ELEMENT_LCELL_COMB, ZTK_STAT_PAIRS_COMB_ONLY},
                {DEV_ELEMENT_LCELL_COMB, ZTK_STAT_PAIRS_COMB_AND_REGISTER},
                {DEV_ELEMENT_LCELL_FF, ZTK_STAT_PAIRS_REGISTER_ONLY},
                {DEV_ELEMENT_LCELL_FF, ZTK_STAT_PAIRS_COMB_AND_REGISTER}};
    case ZTK_LOGIC_COUNTING::ASIC_CELLS: return {{DEV_ELEMENT_CLE, ZTK_STAT_CLES}};
    default: return {};
    }
}

// Adds to the node counts instead of setting them, because several statistics can belong to one
// element. The composite elements enter the element set even when their count is zero; the mapped
// ones only when it is positive.
void get_node_stats(const ZTK_GSTATS& gs, int group, const COMPOSITE_CELLS& composites,
                    ZTK_STATS_DP_REGION_STATS& record, ZTK_ELEMENT_SET& elements)
{
    const auto add = [&](DEV_ELEMENT_ENUM element, e_ZTK_GSTATS_INT_DATA_ENUM statistic) {
        record.m_node_counts[element] += gs.get_int_data(statistic, group);
        elements.insert(element);
    };
    for (const auto& [element, statistic] : composites)
        add(element, statistic);
    record.m_num_virtual_pins = gs.get_int_data(ZTK_STAT_VIRTUAL_PINS, group);
    // ZTK_STAT_NONE ends the range of real statistics. Those that stand for no device element map
    // to DEV_ELEMENT_INVALID and are passed over.
    for (int id = 0; id < ZTK_STAT_NONE; ++id) {
        const auto statistic = static_cast<e_ZTK_GSTATS_INT_DATA_ENUM>(id);
        const DEV_ELEMENT_ENUM element = ZTK_GSTATS::get_int_enum_mapping_dev_element(statistic);
        if (element != DEV_ELEMENT_INVALID && gs.get_int_data(statistic, group) > 0)
            add(element, statistic);
    }
}

// Sets its values, where get_node_stats adds. The two arrays are filled in table order, so each
// needs room for its whole table. The matrix is read with this group as the source, and the group
// itself is among the targets.
void get_edge_stats(const ZTK_GSTATS& gs, int group, ZTK_STATS_DP_REGION_STATS& record)
{
    const auto read = [&](const EDGE_STATISTIC& statistic) { return gs.get_int_data(statistic.source, group); };
    std::ranges::transform(k_connection_stats, record.m_connection_stats.begin(), read);
    std::ranges::transform(k_congestion_stats, record.m_congestion_stats.begin(), read);
    const ZTK_GSTATS_GROUP_INTERFACE& grouper = *gs.get_grouper();
    for (int other = 0; other < grouper.get_num_groups(); ++other)
        record.m_connections_to[grouper.get_group_name(other).value_or("")] =
            gs.get_intergroup_matrix_data(group, other);
}

// The record of a group, made when the group has none.
template <class RECORD>
RECORD& record_of(ZTK_STATS_BY_GROUP<RECORD>& result, const std::string& name,
                  e_ZTK_STATS_RETURN_CODE (*initialize)(RECORD*))
{
    // Only a new record is initialized. count_edges runs after count_nodes and finds the records
    // already there, so initializing again would wipe the node counts.
    const auto [entry, is_new] = result.m_region_stats.try_emplace(name);
    if (is_new)
        initialize(&entry->second);
    return entry->second;
}

// A group without a name gets the empty string, the same fallback as the keys of m_connections_to,
// so such a key also finds the record of the target group.
std::string name_of_group(const ZTK_GSTATS& gs, int group)
{
    return gs.get_grouper()->get_group_name(group).value_or("");
}

// The composites depend on the family alone and are worked out once for all groups. The element
// set is shared by the groups and ends as the union of their elements.
template <class RECORD>
void count_nodes(ZTK_STATS_BY_GROUP<RECORD>& result, const ZTK_GSTATS& gs, DEV_FAMILY_ENUM family,
                 e_ZTK_STATS_RETURN_CODE (*initialize)(RECORD*))
{
    INTERNAL_ASSERT_TEXT(gs.get_grouper(), "gs_group");
    const COMPOSITE_CELLS composites = get_composite_cells(family);
    for (int group = 0; group < gs.get_grouper()->get_num_groups(); ++group)
        get_node_stats(gs, group, composites, record_of(result, name_of_group(gs, group), initialize),
                       result.m_elements);
}

template <class RECORD>
void count_edges(ZTK_STATS_BY_GROUP<RECORD>& result, const ZTK_GSTATS& gs,
                 e_ZTK_STATS_RETURN_CODE (*initialize)(RECORD*))
{
    INTERNAL_ASSERT_TEXT(gs.get_grouper(), "gs_group");
    for (int group = 0; group < gs.get_grouper()->get_num_groups(); ++group)
        get_edge_stats(gs, group, record_of(result, name_of_group(gs, group), initialize));
}

} // namespace

// A null at one step leaves the later pointers null, and the debug line names the first step that
// failed. A null action point is left without a message; get_stats then answers
// ZTK_STATS_NO_NETLIST. The switch for region shapes is read once here, so a later change does not
// reach this object.
ZTK_STATS::ZTK_STATS(HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
    : m_cap_inst(cap_inst), m_new_non_rect_support(ztk_supports_non_rectangular_regions())
{
    if (!cap_inst)
        return;
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    m_chip_db_entry = entries ? entries->get_chip_db_entry(0) : nullptr;
    m_atom_netlist = m_chip_db_entry ? m_chip_db_entry->get_atom_netlist() : nullptr;
    if (!entries)
        DEBUG_PRINTF("ZTK_STATS couldn't get the DB entries!");
    else if (!m_chip_db_entry)
        DEBUG_PRINTF("ZTK_STATS couldn't get the chip entry!");
    else if (!m_atom_netlist)
        DEBUG_PRINTF("ZTK_STATS could not get the netlist!");
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_stats(e_ZTK_STATS_WHICH_STATS which, ZTK_STATS_ALL_STATS* statistics)
{
    INTERNAL_ASSERT_TEXT(statistics, "statistics != 0LL");
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_STATS::get_stats");
    const bool for_regions = which == ZTK_STATS_TS || which == ZTK_STATS_TS_AND_DP;
    const bool for_partitions = which == ZTK_STATS_DP || which == ZTK_STATS_TS_AND_DP;
    // Comes before the checks so that an early return does not leave the figures of a previous run
    // behind.
    statistics->start_run();
    // A netlist is only ever taken from a chip entry, so past this point m_chip_db_entry is not
    // null either.
    if (!m_atom_netlist)
        return ZTK_STATS_NO_NETLIST; // which is also the answer without a chip entry

    TSU_CHIP* chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(chip);
    const DEV_PART_ENUM part = chip->get_part_enum();
    // The order matters: load_device asserts a valid part, and it may change the current device,
    // so it is reached only when both parts agree and are valid.
    if (part != m_chip_db_entry->get_part_enum() || part == DEV_PART_INVALID ||
        !statistics->load_device(chip->get_family_enum(), part))
        return ZTK_STATS_DEVICE_MISMATCH;

    // Both loads are done before any counting. If the partitions cannot be loaded, a caller that
    // asked for both kinds gets no region counts either.
    if (for_partitions) {
        if (const e_ZTK_STATS_RETURN_CODE code = load_bpm(); code != ZTK_STATS_SUCCESS)
            return code;
        statistics->m_dp_stats.emplace();
    }
    if (for_regions) {
        if (const e_ZTK_STATS_RETURN_CODE code = load_dfp_results(); code != ZTK_STATS_SUCCESS)
            return code;
        statistics->m_ts_stats.emplace();
    }

    // The partitions' success does not hide that the regions could not be counted: a caller that asked for both
    // would take the regions' empty records for counts.
    const e_ZTK_STATS_RETURN_CODE code = for_regions ? get_region_stats(*statistics, *chip) : ZTK_STATS_SUCCESS;
    if (for_partitions) {
        // The counting functions reach the grouper through gs, so it has to live until they are
        // done.
        const ZTK_GSTATS_BY_PARTITION grouper(m_bpm.get());
        ZTK_GSTATS gs(m_atom_netlist);
        if (gs.collect_stats(&grouper, true, false)) {
            get_dp_node_stats(statistics, &gs, chip->get_family_enum());
            // The connections are counted whatever the regions returned; the condition only
            // decides whose code is passed on. A missing chip map thus still gives
            // ZTK_STATS_NO_CHIP_MAP with the partition records filled.
            if (const e_ZTK_STATS_RETURN_CODE partition_code = get_dp_edge_stats(statistics, &gs);
                code == ZTK_STATS_SUCCESS)
                return partition_code;
        }
    }
    return code;
}

// Needs load_dfp_results and the emplaced m_ts_stats from get_stats. The resources come first
// since they need the chip map but no grouped statistics.
e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_region_stats(ZTK_STATS_ALL_STATS& statistics, TSU_CHIP& chip) const
{
    const TSU_CHIP_MAP* chip_map = find_chip_map(chip);
    if (!chip_map)
        return ZTK_STATS_NO_CHIP_MAP;
    get_ts_resource_stats(statistics, *chip_map);
    const ZTK_GSTATS_BY_TLR grouper(m_dfp_res, chip_map);
    ZTK_GSTATS gs(m_atom_netlist);
    if (!gs.collect_stats(&grouper, true, false))
        return ZTK_STATS_SUCCESS;
    get_ts_node_stats(&statistics, &gs, chip.get_family_enum());
    return get_ts_edge_stats(&statistics, &gs);
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_ts_node_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs,
                                                     DEV_FAMILY_ENUM family)
{
    INTERNAL_ASSERT_TEXT(gs, "gs");
    INTERNAL_ASSERT_TEXT(statistics, "statistics");
    INTERNAL_ASSERT_TEXT(statistics->m_ts_stats, "statistics->m_ts_stats != 0LL");
    count_nodes(*statistics->m_ts_stats, *gs, family, init_ts_reg_stats);
    return ZTK_STATS_SUCCESS;
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_dp_node_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs,
                                                     DEV_FAMILY_ENUM family)
{
    INTERNAL_ASSERT_TEXT(gs, "gs");
    INTERNAL_ASSERT_TEXT(statistics, "statistics");
    INTERNAL_ASSERT_TEXT(statistics->m_dp_stats, "statistics->m_dp_stats != 0LL");
    count_nodes(*statistics->m_dp_stats, *gs, family, init_dp_reg_stats);
    return ZTK_STATS_SUCCESS;
}

// Does no checks of m_ts_stats itself; it relies on get_ts_node_stats, which asserts it, having
// run just before. The same holds for the partitions' pair.
e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_ts_edge_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs)
{
    count_edges(*statistics->m_ts_stats, *gs, init_ts_reg_stats);
    return ZTK_STATS_SUCCESS;
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_dp_edge_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs)
{
    count_edges(*statistics->m_dp_stats, *gs, init_dp_reg_stats);
    return ZTK_STATS_SUCCESS;
}

// Overwrites the whole record, so it is meant for new ones only; record_of calls it through a
// function pointer.
e_ZTK_STATS_RETURN_CODE ZTK_STATS::init_ts_reg_stats(ZTK_STATS_TS_REGION_STATS* ts_reg_stats)
{
    INTERNAL_ASSERT_TEXT(ts_reg_stats, "ts_reg_stats != 0LL");
    *ts_reg_stats = {};
    return ZTK_STATS_SUCCESS;
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::init_dp_reg_stats(ZTK_STATS_DP_REGION_STATS* dp_reg_stats)
{
    INTERNAL_ASSERT_TEXT(dp_reg_stats, "dp_reg_stats != 0LL");
    *dp_reg_stats = {};
    return ZTK_STATS_SUCCESS;
}

// The manager is kept in a member because the grouper receives a plain pointer to it and
// output_stats reads it after the run. A manager with no partitions gives the same code as none at
// all, but without the debug line.
e_ZTK_STATS_RETURN_CODE ZTK_STATS::load_bpm()
{
    m_bpm = ztk_load_boundary_port_manager(m_cap_inst, m_atom_netlist);
    if (!m_bpm)
        DEBUG_PRINTF("ZTK_STATS::load_bpm() could not find the BPM!");
    return m_bpm && m_bpm->get_num_partitions() > 0 ? ZTK_STATS_SUCCESS : ZTK_STATS_NO_PARTITIONS;
}

e_ZTK_STATS_RETURN_CODE ZTK_STATS::load_dfp_results()
{
    INTERNAL_ASSERT_TEXT(m_chip_db_entry, "m_chip_db_entry != 0LL");
    // m_cap_inst can be used without a test: the chip entry asserted above is only found through a
    // non-null action point.
    if (!m_cap_inst->test_compile_status(HDB_STATUS_FITTED))
        return ZTK_STATS_NO_FLOORPLAN_RESULTS;
    m_dfp_res = m_chip_db_entry->get_dfp_result();
    // One unplaced region is enough to refuse the results for all of them.
    if (m_dfp_res && m_dfp_res->are_all_regions_placed())
        return ZTK_STATS_SUCCESS;
    DEBUG_PRINTF(m_dfp_res ? "ZTK_STATS::load_dfp_results() not all DFP regions placed!"
                           : "ZTK_STATS::load_dfp_results() couldn't load the DFP results!");
    return ZTK_STATS_NO_FLOORPLAN_RESULTS;
}

std::string ZTK_STATS::ztk_dp_connection_stat_to_string(e_ZTK_STATS_DP_CONNECTION_STATS statistic)
{
    return text_of(k_connection_stats, statistic);
}

std::string ZTK_STATS::ztk_dp_congestion_stat_to_string(e_ZTK_STATS_DP_CONGESTION_STATS statistic)
{
    return text_of(k_congestion_stats, statistic);
}

// Needs a run for both kinds on this same object, since m_bpm is loaded by get_stats. The sample
// is the partition at index 1, so with a single partition only the totals are printed.
void ZTK_STATS::output_stats(const ZTK_STATS_ALL_STATS* statistics) const
{
    constexpr int k_sample_partition = 1;
    INTERNAL_ASSERT(statistics->m_ts_stats && statistics->m_dp_stats && m_bpm);
    const auto& partitions = statistics->m_dp_stats->m_region_stats;
    DEBUG_PRINTF("Had %d TSs and %d DPs", static_cast<int>(statistics->m_ts_stats->m_region_stats.size()),
                 static_cast<int>(partitions.size()));
    if (m_bpm->get_num_partitions() <= k_sample_partition)
        return;
    const std::string& name = m_bpm->get_partition_name(k_sample_partition);
    DEBUG_PRINTF("Information for partition %s", name.c_str());
    // Both lookups are tested first because at() throws for a missing key; a partition without
    // logic elements prints no number.
    if (partitions.contains(name) && partitions.at(name).m_node_counts.contains(DEV_ELEMENT_LE))
        DEBUG_PRINTF("Number of LEs = %d", partitions.at(name).m_node_counts.at(DEV_ELEMENT_LE));
}
