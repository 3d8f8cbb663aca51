#include "db/ztk/ztk_rpt_utility.h"

#include "db/ztk/statistics/ztk_gstats.h"
#include "db/ztk/statistics/ztk_gstats_family_specific.h"
#include "db/ztk/statistics/ztk_gstats_groupers.h"
#include "db/ztk/statistics/ztk_gstats_table.h"
#include "db/ztk/ztk_tlr_correctness_test.h"
#include "db/ztk/ztk_zic_correctness_test.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/regtest_values.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/tsu_chip.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_util.h"

namespace {

constexpr const char* k_no_value = "--";

bool is_fitted(const CMP_FACADE& facade)
{
    return facade.get_cap_instance()->test_compile_status(HDB_STATUS_FITTED);
}

/// A fit that failed can still be reported when its clusterer has said where the logic goes.
bool has_locations(const CMP_FACADE& facade, DEV_FAMILY_ENUM base_family)
{
    return is_fitted(facade) || (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations() &&
                                 ZTK_GSTATS_FAMILY_SPECIFIC::family_requires_placement(base_family));
}

std::unique_ptr<RDB_TABLE_OBJECT> make_summary(const CMP_FACADE& facade, std::string title, const ZTK_GSTATS& stats,
                                               bool alm, bool region_labels)
{
    std::unique_ptr<RDB_TABLE_OBJECT> table = rdb_create_table(std::move(title));
    constexpr bool k_intergroup = true, k_estimate = false, k_packing_difficulty = true;
    ZTK_RPT_UTILITY::populate_rpt_table(facade.get_family(), table.get(), &stats, k_intergroup, k_estimate,
                                        !is_fitted(facade), k_packing_difficulty, alm, region_labels);
    return table;
}

const TSU_CHIP_MAP* find_chip_map(DEV_FAMILY_ENUM base_family)
{
    if (!DEV_FAMILY_MANAGER().has_new_ddb_support(base_family))
        return nullptr;
    TSU_CHIP* tsu_chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu_chip);
    return tsu_chip->get_chip_map();
}

void add_region_placement_rows(RDB_TABLE_OBJECT& table, const CDB_DFP_RESULT& floorplan)
{
    RDB_ROW origins = {"    -- Origin", k_no_value};
    RDB_ROW widths = {"    -- Width", k_no_value};
    RDB_ROW heights = {"    -- Height", k_no_value};
    for (const CDB_DFP_RESULT_XR& region : floorplan.get_results()) {
        const bool has_origin = region.origin_x != -1 && region.origin_y != -1;
        origins.push_back(has_origin ? region.origin : k_no_value);
        widths.push_back(has_origin ? std::to_string(region.width) : k_no_value);
        heights.push_back(has_origin ? std::to_string(region.height) : k_no_value);
    }
    table.add_row({""});
    table.add_row({"Region Placement"});
    table.add_row(std::move(origins));
    table.add_row(std::move(widths));
    table.add_row(std::move(heights));
}

template <class TEST>
bool passes(const char* disabling_switch, const char* label)
{
    if (cfg_is_on(disabling_switch))
        return true;
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, label);
    return TEST().work();
}

void run_correctness_tests()
{
    const bool regions_pass = passes<ZTK_TLR_CORRECTNESS_TEST>("disable_tlr_correctness_test",
                                                               "ZTK_RPT_UTILITY_IMPL::ZTK_TLR_CORRECTNESS_TEST()");
    const bool partitions_pass = passes<ZTK_ZIC_CORRECTNESS_TEST>("disable_zic_correctness_test",
                                                                  "ZTK_RPT_UTILITY_IMPL::ZTK_ZIC_CORRECTNESS_TEST()");
    if ((regions_pass && partitions_pass) || cfg_is_on("tlr_correctness_ignore_failure"))
        return;
    if (cfg_is_on("tlr_correctness_die_on_failure") || !gen_debug_is_customer_build())
        INTERNAL_ERROR("Tessel Region Correctness Test FAILED!");
}

std::nullptr_t no_table(const char* reason)
{
    DEBUG_PRINTF("%s", reason);
    return nullptr;
}

} // namespace

class ZTK_RPT_UTILITY_IMPL {
public:
    explicit ZTK_RPT_UTILITY_IMPL(CMP_FACADE* facade) : m_facade(facade) { INTERNAL_ASSERT(m_facade); }

    std::unique_ptr<RDB_TABLE_OBJECT> collect_tessel_region_summary_table(bool alm) const;
    std::unique_ptr<RDB_TABLE_OBJECT> collect_partition_summary_table(bool alm) const;

private:
    CMP_FACADE* m_facade;
};

ZTK_RPT_UTILITY::ZTK_RPT_UTILITY(CMP_FACADE* facade) : m_impl(std::make_unique<ZTK_RPT_UTILITY_IMPL>(facade)) {}

ZTK_RPT_UTILITY::~ZTK_RPT_UTILITY()
{
    INTERNAL_ASSERT(m_impl);
}

std::unique_ptr<RDB_TABLE_OBJECT> ZTK_RPT_UTILITY::collect_tessel_region_summary_table(bool alm) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->collect_tessel_region_summary_table(alm);
}

std::unique_ptr<RDB_TABLE_OBJECT> ZTK_RPT_UTILITY::collect_partition_summary_table(bool alm) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->collect_partition_summary_table(alm);
}

std::unique_ptr<RDB_TABLE_OBJECT> ZTK_RPT_UTILITY_IMPL::collect_tessel_region_summary_table(bool alm) const
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_RPT_UTILITY_IMPL::collect_tessel_region_summary_table");
    const CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::get_chip_entry(m_facade->get_cap_instance());
    const CDB_DFP_RESULT* floorplan = chip ? chip->get_dfp_result() : nullptr;
    if (!floorplan)
        return no_table("TLR_USAGE_SUMMARY: no dfp!\n");
    if (floorplan->get_results().empty())
        return no_table("TLR_USAGE_SUMMARY: no regions!\n");
    const DEV_FAMILY_ENUM base_family = chip->get_base_family_enum();
    // The clusters of this one family say nothing about regions.
    if (!has_locations(*m_facade, base_family) || (base_family == DEV_FAMILY_BRINDLE_LITE && !is_fitted(*m_facade)))
        return no_table("TLR_USAGE_SUMMARY: fitter failed!\n");

    const ZTK_GSTATS_BY_TLR grouper(floorplan, find_chip_map(base_family));
    ZTK_GSTATS stats(chip->get_atom_netlist());
    std::unique_ptr<RDB_TABLE_OBJECT> table;
    if (stats.collect_stats(&grouper, true, alm)) {
        table = make_summary(*m_facade, RDB_TESSEL_REGION_SUMMARY, stats, alm, true);
        add_region_placement_rows(*table, *floorplan);
    }
    if (tst_is_regtest_mode() || cfg_is_on("zid_debug_ini"))
        run_correctness_tests();
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT> ZTK_RPT_UTILITY_IMPL::collect_partition_summary_table(bool alm) const
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_RPT_UTILITY_IMPL::collect_partition_summary_table");
    const CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::get_chip_entry(m_facade->get_cap_instance());
    if (!chip)
        return no_table("PARTITION_USAGE_SUMMARY: no chip!\n");
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    if (!bp_manager)
        return no_table("PARTITION_USAGE_SUMMARY: no bpm!\n");
    if (bp_manager->get_num_partitions() <= 1)
        return no_table("PARTITION_USAGE_SUMMARY: no partitions!\n");
    if (!has_locations(*m_facade, chip->get_base_family_enum()))
        return no_table("PARTITION_USAGE_SUMMARY: fitter failed!\n");

    bp_manager->update_ports(); // the fit has added and rewired atoms
    const ZTK_GSTATS_BY_PARTITION grouper(bp_manager);
    ZTK_GSTATS stats(chip->get_atom_netlist());
    stats.survey_ports_beside(bp_manager); // nothing below edits the ports or the netlist
    if (!stats.collect_stats(&grouper, true, alm))
        return nullptr;
    auto table = make_summary(*m_facade, stl_sprintf("Fitter%s%s", " ", RDB_PARTITION_STATS), stats, alm, false);
    table->add_row({""});
    ztk_add_count_rows(*table, stats, stats.collect_partition_stats(bp_manager));
    return table;
}
