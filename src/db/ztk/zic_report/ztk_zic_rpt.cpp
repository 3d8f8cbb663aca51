/*
 * Owns the single incremental-compilation report and writes its tables into a folder of the
 * compile's report. Creation stores the object in a static slot, publishes a raw pointer to it and
 * caches the atoms' locations; recorders then reach it through that pointer until a flush or a
 * discard ends it. Flushing brings the counters up to date, then writes the tables in a fixed
 * order. The settings and text helpers turn the boundary-port manager's codes into the partition
 * store's terms, which the counters use as well, so a change in a translation table also changes
 * what is counted as requested.
 */
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"

#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/toolbox/cut_util.h"

namespace {

constexpr const char* k_section_name = "Incremental Compilation Section";

/// The partition store's netlist type for each source code of the boundary-port manager.
constexpr e_IDU_NETLIST_TYPE k_netlist_types[] = {
    IDU_NETLIST_TYPE_UNSPECIFIED,    // BPM_PARTITION_SOURCE_UNSPECIFIED
    IDU_NETLIST_TYPE_SOURCE,         // BPM_PARTITION_SOURCE_DESIGN_FILES
    IDU_NETLIST_TYPE_POST_SYNTHESIS, // BPM_PARTITION_SOURCE_POST_SYNTHESIS
    IDU_NETLIST_TYPE_POST_FIT,       // BPM_PARTITION_SOURCE_POST_FIT
    IDU_NETLIST_TYPE_EMPTY,          // BPM_PARTITION_SOURCE_EMPTY
    IDU_NETLIST_TYPE_POST_FIT,       // BPM_PARTITION_SOURCE_HYBRID
    IDU_NETLIST_TYPE_POST_FIT,       // BPM_PARTITION_SOURCE_POST_FIT_STRICT
    IDU_NETLIST_TYPE_INVALID,        // BPM_PARTITION_SOURCE_INLINE
    IDU_NETLIST_TYPE_POST_FIT,       // BPM_PARTITION_SOURCE_IMPORTED_POST_FIT
    IDU_NETLIST_TYPE_INVALID,        // BPM_PARTITION_SOURCE_IMPORTED
};

/// The partition store's preservation level for each level code of the boundary-port manager.
constexpr e_IDU_PRESERVATION_LEVEL k_preservation_levels[] = {
    IDU_PRESERVE_NETLIST,   // BPM_PRESERVE_NETLIST
    IDU_PRESERVE_PLACEMENT, // BPM_PRESERVE_PLACEMENT
    IDU_PRESERVE_ROUTING,   // BPM_PRESERVE_ROUTING
    IDU_PRESERVE_PLACEMENT, // BPM_PRESERVE_COMPATIBLE_PLACEMENT
    IDU_PRESERVE_ROUTING,   // BPM_PRESERVE_COMPATIBLE_ROUTING
    IDU_PRESERVE_ROUTING,   // BPM_PRESERVE_ROUTING_AND_TILES
};

// The position in the table is the code, so a new row must stand at the place of its enumerator.
// The length is deduced from the table, so adding a row widens the accepted range by itself. A
// negative code or one past the end raises an internal error with the caller's text.
template <class VALUE, std::size_t N>
VALUE translate(const VALUE (&table)[N], int code, const char* unhandled)
{
    if (code < 0 || static_cast<std::size_t>(code) >= N)
        INTERNAL_ERROR(unhandled);
    return table[code];
}

// Several sources share one result, so the translation cannot be reversed. Inline and imported
// sources are known codes that give the invalid type, not an internal error.
e_IDU_NETLIST_TYPE to_idu_netlist_type(BPM_PARTITION_SOURCE source)
{
    return translate(k_netlist_types, source, "Unhandled netlist type!");
}

// The compatible levels fold into the plain ones and the level with tiles folds into routing, so
// code that tests for routing covers those too.
e_IDU_PRESERVATION_LEVEL to_idu_preservation_level(BPM_PRESERVATION_LEVEL level)
{
    return translate(k_preservation_levels, level, "Unhandled preservation level!");
}

/// The report, while one exists.
std::unique_ptr<ZTK_ZIC_RPT_IMPL>& report_slot()
{
    // Being local to the function, the slot is built at its first use and does not depend on the
    // order in which static objects are initialised.
    static std::unique_ptr<ZTK_ZIC_RPT_IMPL> s_report;
    return s_report;
}

} // namespace

// Points to the object that report_slot() owns. The two must change together, or this pointer
// would dangle.
ZTK_ZIC_RPT_IMPL* ZTK_ZIC_RPT::m_impl = nullptr;

ZTK_ZIC_RPT* ZTK_ZIC_RPT::create_zic_report(CMP_FACADE* facade)
{
    // The new report is fully constructed before the assignment destroys the old one, and the
    // pointer is renewed straight after.
    report_slot() = std::make_unique<ZTK_ZIC_RPT_IMPL>(facade);
    m_impl = report_slot().get();
    // Must happen at creation: the locations that the atoms have now are the ones later looked up
    // as the previous ones.
    m_impl->cache_previous_locations();
    return m_impl;
}

ZTK_ZIC_RPT* ZTK_ZIC_RPT::get_zic_report()
{
    return m_impl;
}

void ZTK_ZIC_RPT::flush_zic_report()
{
    if (!m_impl)
        return;
    m_impl->flush();
    // Runs even when flush() wrote nothing for want of a boundary-port manager, so the report ends
    // either way.
    discard_zic_report();
}

void ZTK_ZIC_RPT::discard_zic_report()
{
    // The pointer is cleared before the object is destroyed, so get_zic_report() cannot hand out a
    // report that is being torn down.
    m_impl = nullptr;
    report_slot().reset();
}

// The rapid-recompile mode is read once, so the caching of locations and the later flush cannot
// disagree about it.
ZTK_ZIC_RPT_IMPL::ZTK_ZIC_RPT_IMPL(CMP_FACADE* facade)
    : m_facade(facade), m_is_rapid_recompile(ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled())
{
    INTERNAL_ASSERT(m_facade);
}

ZTK_ZIC_RPT_IMPL::~ZTK_ZIC_RPT_IMPL() = default;

bool ZTK_ZIC_RPT_IMPL::add_tessel_region(const std::string& name, const std::vector<int>& partitions, int origin_x,
                                         int origin_y, int width, int height)
{
    // The list is made with the first region, so a null pointer means that none was recorded.
    // Calls append without looking for an equal name.
    if (!m_tlr_data)
        m_tlr_data = std::make_unique<std::vector<ZTK_ZIC_RPT_TLR_DATUM>>();
    m_tlr_data->push_back({name, partitions, origin_x, origin_y, width, height});
    return true;
}

bool ZTK_ZIC_RPT_IMPL::set_netlist_data(const std::vector<ZTK_ZIC_RPT_NETLIST_DATUM>& data)
{
    INTERNAL_ASSERT_TEXT(!m_netlist_data, "m_netlist_data == 0LL");
    // Keeps a copy, so the caller's vector may change or go away afterwards.
    m_netlist_data = std::make_unique<std::vector<ZTK_ZIC_RPT_NETLIST_DATUM>>(data);
    return true;
}

RDB_OBJECT* ZTK_ZIC_RPT_IMPL::get_section_folder(bool create)
{
    RDB_REPORT* rdb_report = m_facade->get_report(create);
    INTERNAL_ASSERT(rdb_report);
    RDB_FOLDER_OBJECT* results_folder = rdb_report->get_current_folder();
    INTERNAL_ASSERT(results_folder);
    // The section's name starts with that of the current folder: under "Fitter" it is "Fitter
    // Incremental Compilation Section". The report and its current folder must exist even when
    // nothing is to be created.
    return rdb_get_folder_by_name(results_folder, results_folder->get_name() + " " + k_section_name, create);
}

void ZTK_ZIC_RPT_IMPL::add_table_to_section(std::unique_ptr<RDB_TABLE_OBJECT> table, bool at_top)
{
    RDB_OBJECT* section = get_section_folder(true);
    RDB_FOLDER_OBJECT* target_folder = section ? section->dynamic_cast_to_RDB_FOLDER_OBJECT() : nullptr;
    INTERNAL_ASSERT(target_folder);
    // When the table is already in the folder, the new one is merged into it, `at_top` has no
    // effect, and the new table is destroyed on return. Otherwise the folder takes over the
    // ownership.
    if (rdb_object_exists_in_folder(target_folder, table.get()))
        rdb_merge_tables(target_folder, table.get());
    else if (at_top)
        target_folder->add_object_to_list_top(std::move(table));
    else
        target_folder->add_object_to_list(std::move(table));
}

void ZTK_ZIC_RPT_IMPL::flush()
{
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    if (!bp_manager)
        return;
    // The placement count leaves reused partitions out, so these updates come before any table is
    // collected.
    if (m_is_rapid_recompile) {
        update_rapid_recompile_placement_preservation(bp_manager);
        update_rapid_recompile_routing_preservation(bp_manager);
    }
    // Each table goes to the top of the folder, so the summary, written last, heads it.
    collect_tessel_region_preservation_table(bp_manager);
    collect_routing_preservation_table(bp_manager);
    collect_placement_preservation_table(bp_manager);
    collect_netlist_preservation_table();
    collect_partition_settings_table(bp_manager);
    collect_preservation_summary_table();
}

// Starts from what the boundary-port manager holds and corrects it by the compiled partition
// store. A partition that the store does not know by name keeps the translated values.
ZTK_ZIC_PARTITION_SETTINGS
ZTK_ZIC_RPT_IMPL::get_effective_partition_settings(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, int partition)
{
    INTERNAL_ASSERT(bp_manager);
    const BPM_PARTITION& bpm_partition = bp_manager->get_partition(partition);
    ZTK_ZIC_PARTITION_SETTINGS settings = {to_idu_netlist_type(bpm_partition.source),
                                           to_idu_preservation_level(bpm_partition.level)};
    const IDU_PARTITION_MANAGER* idu = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu);
    if (const IDU_PARTITION* stored = idu->get_partition_by_name(bpm_partition.name)) {
        // A synthesis netlist that the compile took as its source is still the synthesis netlist.
        if (stored->get_netlist_type() == IDU_NETLIST_TYPE_POST_SYNTHESIS &&
            settings.netlist_type == IDU_NETLIST_TYPE_SOURCE)
            settings.netlist_type = IDU_NETLIST_TYPE_POST_SYNTHESIS;
        // Tests the netlist type after the correction above, so the order matters. The invalid
        // level is shown as "N/A" and counts as no request to keep placement.
        if (!IDU_PARTITION::get_supports_preservation_level(settings.netlist_type))
            settings.preservation_level = IDU_PRESERVE_INVALID;
    }
    return settings;
}

std::string ZTK_ZIC_RPT_IMPL::get_partition_type_text(int partition_type)
{
    // Kinds 0, 7 and 9 are made by the user, the others by the compiler.
    constexpr bool k_is_user_created[] = {true, false, false, false, false, false, false, true, false, true, false};
    // The table covers kinds 0 to 10; kind 11 would raise the internal error.
    return translate(k_is_user_created, partition_type, "Unhandled partition type!") ? "User-created"
                                                                                     : "Auto-generated";
}

std::string ZTK_ZIC_RPT_IMPL::get_preservation_level_text(e_IDU_PRESERVATION_LEVEL level)
{
    return level == IDU_PRESERVE_INVALID ? "N/A" : IDU_PARTITION::get_preservation_level_ui_str(level);
}

// Shows 100 only when nothing was lost: 99999 of 100000 is 99.999, which would round to 100.00 at
// two decimals, and is held at 99.99. A whole of 0 gives 0 instead of a division by zero.
// Multiplying by 100.0 first keeps the arithmetic out of int, where a large part could overflow.
double ZTK_ZIC_RPT_IMPL::get_capped_percentage(int part, int whole)
{
    constexpr double k_highest_partial = 99.99;
    if (whole < 1)
        return 0;
    const double percentage = part * 100.0 / whole;
    return percentage > k_highest_partial && part < whole ? k_highest_partial : percentage;
}
