/*
 * Counts what regions of the open project use and offer, and remembers both until something makes
 * them stale. A utilization query goes through get_tsu_stats(), which fills the usage cache for
 * all regions from one collection over the netlist, but the availability cache for one region at a
 * time. Region edits arrive as notifications and drop entries according to a response table. A
 * project close, flow start or flow finish drops everything, the remembered merge state included.
 * Notifications never recount: the next query finds the gap and counts again.
 */
#include "db/ztk/regions/ztk_tlr_resource_estimates.h"

#include "db/ztk/statistics/ztk_gstats_by_asgn_tlr.h"
#include "db/ztk/statistics/ztk_stats.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/notify.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/dbmui_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_region.h"

#include <algorithm>

namespace {

/// The families whose regions have estimates.
constexpr DEV_FAMILY_ENUM k_supported_families[] = {
    DEV_FAMILY_WJW_LOGIC,     DEV_FAMILY_OBRELV,    DEV_FAMILY_HALVERNV_LITE, DEV_FAMILY_SORREL,
    DEV_FAMILY_SORREL_SECURE, DEV_FAMILY_PENDROWV,  DEV_FAMILY_GALTOR,        DEV_FAMILY_QUILLON,
    DEV_FAMILY_HALVERNV,      DEV_FAMILY_SORREL_II, DEV_FAMILY_WJW,           DEV_FAMILY_BORELL,
};

/// Atoms of these kinds are gone once the netlists of a compile are merged.
constexpr CDB_ATOM_TYPE k_unmerged_atom_types[] = {CDB_ATOM_BOX_ENUM, CDB_ATOM_BOUNDARY_PORT_ENUM};

/// The statistics that make up a region's usage: LABs, DSP elements, DSP blocks and the three kinds of memory.
constexpr e_ZTK_GSTATS_INT_DATA_ENUM k_usage_statistics[] = {
    ZTK_STAT_LABS,
    ZTK_STAT_DSP_ELEMENTS,
    ztk_stat_of_element(DEV_ELEMENT_MAC),
    ztk_stat_of_element(DEV_ELEMENT_SMALL_EAB),
    ztk_stat_of_element(DEV_ELEMENT_MEDIUM_EAB),
    ztk_stat_of_element(DEV_ELEMENT_LARGE_EAB),
};

/// Above this share of what a region offers, its members may not fit.
constexpr double k_may_not_fit_share = 0.7;

/// What a region edit drops from the caches.
enum class RESPONSE { DROP_ALL, DROP_REGION, DROP_REGION_USAGE, DROP_REGION_AVAIL, KEEP };

// Rows are searched by change_kind and not indexed by position, so their order is free. The kind
// is a plain int because the change's own kind is cast to int before the search.
struct TSU_RESPONSE_ROW {
    int change_kind;
    RESPONSE response;
};

// One row for each change kind of the region database.
constexpr TSU_RESPONSE_ROW s_ZTK_TSU_RESPONSES[] = {
    {0, RESPONSE::KEEP},
    {1, RESPONSE::DROP_ALL},
    {2, RESPONSE::DROP_ALL},
    {3, RESPONSE::KEEP},
    {4, RESPONSE::DROP_REGION_AVAIL},
    {5, RESPONSE::DROP_REGION_AVAIL},
    {6, RESPONSE::KEEP},
    {7, RESPONSE::DROP_ALL},
    {8, RESPONSE::KEEP},
    {9, RESPONSE::KEEP},
    {10, RESPONSE::KEEP},
    {11, RESPONSE::KEEP},
    {12, RESPONSE::DROP_ALL},
    {13, RESPONSE::DROP_ALL},
    {14, RESPONSE::DROP_ALL},
    {15, RESPONSE::KEEP},
    {16, RESPONSE::KEEP},
    {17, RESPONSE::KEEP},
    {18, RESPONSE::KEEP},
    {19, RESPONSE::DROP_REGION},
    {20, RESPONSE::DROP_REGION},
    {21, RESPONSE::KEEP},
    {22, RESPONSE::DROP_REGION_USAGE},
    {23, RESPONSE::DROP_REGION_USAGE},
    {24, RESPONSE::DROP_REGION_USAGE},
    {25, RESPONSE::KEEP},
    {26, RESPONSE::KEEP},
    {27, RESPONSE::KEEP},
};

/// The compile's databases for one question. In a user-interface process the action point is borrowed under the
/// client's name and given back at the end; elsewhere it is the one that the name manager holds.
class COMPILE_DB_ACCESS {
public:
    // In a user-interface process both managers are registered with the session before the action
    // point is requested. In either case m_entries stays null when there is no action point, and
    // get_chip() then returns null instead of failing.
    explicit COMPILE_DB_ACCESS(const char* client) : m_client(client)
    {
        if (gen_get_is_ui_process()) {
            m_session = DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key);
            m_session->register_hdb_cmp_manager(hdb_get_cmp_manager());
            m_session->register_hdb_ui_name_manager(hdb_get_ui_name_mgr());
            m_borrowed = m_session->get_hdb_cmp_action_pt_instance(m_client, 0, false, nullptr);
            m_entries = m_borrowed ? CDB_CMP_ENTRY::get_db_entries(m_borrowed) : nullptr;
        } else if (const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_main_cap_inst()) {
            m_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
        }
    }
    ~COMPILE_DB_ACCESS()
    {
        // m_session is set only in a user-interface process, so elsewhere nothing is given back.
        // The return uses the same client name as the request, which is why the name is kept as a
        // member.
        if (m_session)
            m_session->unget_hdb_cmp_action_pt_instance(m_borrowed, m_client);
    }
    // A copy would give the same borrowed action point back twice.
    COMPILE_DB_ACCESS(const COMPILE_DB_ACCESS&) = delete;
    COMPILE_DB_ACCESS& operator=(const COMPILE_DB_ACCESS&) = delete;

    /// Chip entry 0, or null.
    CDB_CHIP_DB_ENTRY* get_chip() const { return m_entries ? m_entries->get_chip_db_entry(0) : nullptr; }

private:
    std::string m_client;
    DBMUI_MANAGER* m_session = nullptr;
    const HDB_CMP_ACTION_PT_INSTANCE* m_borrowed = nullptr;
    CDB_DB_ENTRIES* m_entries = nullptr;
};

// Null when no device is current; callers test for that before they compare families or parts.
const DEV_BASIC_INFO* current_basic_info()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_basic_info() : nullptr;
}

// The counts and the change list must come from the same storage, because the region ids in the
// changes are the keys of the caches.
TSU_REGION_MANAGER* project_regions()
{
    return TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
}

unsigned message(const char* name)
{
    return ntf_get_registered_message(name);
}

} // namespace

// Passes region database notifications on to the cache owner. The lambdas hold a raw pointer to
// it, so this object must not outlive the owner.
class ZTK_TLR_RESOURCE_USAGE_NTF_HANDLER : public NTF_NOTIFY_TARGET {
public:
    explicit ZTK_TLR_RESOURCE_USAGE_NTF_HANDLER(ZTK_TLR_RESOURCE_USAGE* usage)
    {
        on(message(TSU_NOTIFY_REQUIRE_FULL_REFRESH),
           [usage](std::uint64_t, std::int64_t) { return usage->on_tsu_require_full_refresh(); });
        on(message(TSU_NOTIFY_CHANGE_LIST_UPDATED),
           [usage](std::uint64_t, std::int64_t) { return usage->on_tsu_change_list_updated(); });
    }
};

// Project close, flow start and flow finish share one reaction, since each can leave both the
// counts and the merge state out of date. It holds the same kind of raw pointer as the other
// handler.
class ZTK_TLR_RESOURCE_USAGE_NTFQ_HANDLER : public NTFQ_NOTIFY_TARGET {
public:
    explicit ZTK_TLR_RESOURCE_USAGE_NTFQ_HANDLER(ZTK_TLR_RESOURCE_USAGE* usage)
    {
        for (const char* name : {"NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE", "NTFQ_MSG_POST_NOTIFY_FLOW_START",
                                 "NTFQ_MSG_POST_NOTIFY_FLOW_FINISH"})
            on(message(name), [usage](std::uint64_t, std::int64_t) { return usage->on_reset_usage_and_merge_state(); });
    }
};

// The caches are declared before the handlers in the class, so they exist by the time a handler
// can call back. The constructor body creates the region handler last.
ZTK_TLR_RESOURCE_USAGE::ZTK_TLR_RESOURCE_USAGE()
    : m_ntf_handler(nullptr), m_ntfq_handler(std::make_unique<ZTK_TLR_RESOURCE_USAGE_NTFQ_HANDLER>(this))
{
    m_ntf_handler = std::make_unique<ZTK_TLR_RESOURCE_USAGE_NTF_HANDLER>(this);
}

// Handlers go first, so that no notification can reach caches that are being destroyed. The
// destructor has to be defined here, where both handler types are complete, because unique_ptr
// needs the full type to delete them.
ZTK_TLR_RESOURCE_USAGE::~ZTK_TLR_RESOURCE_USAGE()
{
    m_ntfq_handler.reset();
    m_ntf_handler.reset();
}

ZTK_TLR_RESOURCE_USAGE* ZTK_TLR_RESOURCE_USAGE::get_instance()
{
    static ZTK_TLR_RESOURCE_USAGE s_instance;
    return &s_instance;
}

bool ZTK_TLR_RESOURCE_USAGE::is_supported()
{
    // Named so that it lives to the end of the function: the chip is looked up through it, and its
    // destructor gives the action point back.
    const COMPILE_DB_ACCESS access("ZTK_TLR_RESOURCE_USAGE::is_supported");
    const DEV_BASIC_INFO* basic_info = current_basic_info();
    return access.get_chip() && basic_info &&
           std::ranges::find(k_supported_families, basic_info->get_family_enum()) != std::end(k_supported_families);
}

bool ZTK_TLR_RESOURCE_USAGE::is_netlist_merged()
{
    return get_instance()->netlist_merged();
}

// Scans the netlist only when the flag asks for it and otherwise repeats the last answer. Region
// edits do not set the flag, as they drop counts only; on_reset_usage_and_merge_state() does.
bool ZTK_TLR_RESOURCE_USAGE::netlist_merged()
{
    if (!m_need_to_calculate_is_netlist_merged)
        return !m_netlist_has_unmerged_atoms;
    // Cleared before the scan, so the answer is kept even when there is no netlist to look at.
    // That answer is true, and it stays true until the flag is set again.
    m_need_to_calculate_is_netlist_merged = false;
    m_netlist_has_unmerged_atoms = false;
    const COMPILE_DB_ACCESS access("ZTK_TLR_RESOURCE_USAGE::is_netlist_merged");
    const CDB_ATOM_NETLIST* netlist = access.get_chip() ? access.get_chip()->get_atom_netlist() : nullptr;
    if (netlist) {
        m_netlist_has_unmerged_atoms = std::ranges::any_of(netlist->nodes(), [](const CDB_ATOM_NODE* atom) {
            return std::ranges::find(k_unmerged_atom_types, atom->get_atom_type()) != std::end(k_unmerged_atom_types);
        });
    }
    return !m_netlist_has_unmerged_atoms;
}

// Both comparisons are strict. With 10 available, 6 used gives the default, 8 may fit because 8 is
// above 7, 10 still only may fit, and 11 does not fit. With none available, 0 used gives the
// default and 1 does not fit.
ZTK_TLR_UTIL_FITS ZTK_TLR_RESOURCE_USAGE::calculate_member_fits_region(int available, int used)
{
    if (used > available)
        return TLR_DOES_NOT_FIT_REGION;
    return static_cast<double>(used) > k_may_not_fit_share * available ? TLR_MAY_FIT_REGION : TLR_DEFAULT_FIT_REGION;
}

void ZTK_TLR_RESOURCE_USAGE::get_tsu_stats(int region_id, ZTK_ELEMENT_COUNT_MAP* usage,
                                           ZTK_ELEMENT_COUNT_MAP* availability)
{
    // A failed count is cached too, as an empty map, until a notification drops it.
    if (!m_usage_cache.contains(region_id)) {
        ZTK_ELEMENT_COUNT_MAP counted;
        calculate_usage(region_id, &counted);
        // After a successful count the region is already in the cache and this does nothing. It
        // matters when the count failed or met no such region: the empty map stored here keeps
        // at() below from throwing and stops each later query from repeating the attempt.
        m_usage_cache.try_emplace(region_id, std::move(counted));
    }
    *usage = m_usage_cache.at(region_id);
    if (!m_avail_cache.contains(region_id)) {
        ZTK_ELEMENT_COUNT_MAP counted;
        calculate_avail(region_id, &counted);
        m_avail_cache.try_emplace(region_id, std::move(counted));
    }
    *availability = m_avail_cache.at(region_id);
}

// Collecting statistics covers the whole netlist whichever region is asked for, so the results for
// the other regions are cached as well and their first query costs nothing more.
bool ZTK_TLR_RESOURCE_USAGE::calculate_usage(int region_id, ZTK_ELEMENT_COUNT_MAP* usage)
{
    const TSU_REGION_MANAGER* tsu_mgr = project_regions();
    INTERNAL_ASSERT_TEXT(tsu_mgr, "tsu_mgr != 0LL");
    const COMPILE_DB_ACCESS access("ZTK_TLR_RESOURCE_USAGE::calculate_usage");
    const CDB_CHIP_DB_ENTRY* chip = access.get_chip();
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    const DEV_BASIC_INFO* basic_info = current_basic_info();
    // The counts make sense only if the current device is the part that the chip was compiled for.
    // On a mismatch no region is cached here, and get_tsu_stats() stores an empty map for the
    // requested one alone.
    if (!netlist || !basic_info || basic_info->get_part_enum() != chip->get_part_enum())
        return false;

    ZTK_GSTATS statistics(netlist);
    const ZTK_GSTATS_BY_ASGN_TLR grouper;
    if (!statistics.collect_stats(&grouper, false, false))
        return false;
    bool found = false;
    for (const auto& [id, region] : tsu_mgr->get_region_map()) {
        INTERNAL_ASSERT_TEXT(region, "region != 0LL");
        ZTK_ELEMENT_COUNT_MAP blk_used;
        for (const e_ZTK_GSTATS_INT_DATA_ENUM statistic : k_usage_statistics)
            ZTK_GSTATS_BY_ASGN_TLR::insert_usage_in_blk_used(statistic, &statistics, &grouper, region.get(), &blk_used);
        // The copy for the caller must be taken before blk_used is moved into the cache below.
        if (id == region_id) {
            *usage = blk_used;
            found = true;
        }
        // try_emplace leaves an existing entry as it is, so a region whose usage was not dropped
        // keeps its earlier count even though it was counted again here.
        m_usage_cache.try_emplace(id, std::move(blk_used));
    }
    return found;
}

bool ZTK_TLR_RESOURCE_USAGE::calculate_avail(int region_id, ZTK_ELEMENT_COUNT_MAP* availability) const
{
    const TSU_REGION_MANAGER* mgr = project_regions();
    INTERNAL_ASSERT_TEXT(mgr, "mgr != 0LL");
    // The id must exist in the project, since a missing region is asserted. This is stricter than
    // calculate_usage(), which only reports that it did not find the region.
    const TSU_REGION* region = mgr->get_region_by_id(region_id);
    INTERNAL_ASSERT_TEXT(region, "region != 0LL");
    const std::vector<ZTK_STATS_REGION_INFO> region_info_vec = {{region->get_name()}};
    INTERNAL_ASSERT(region_info_vec.size() == 1);

    ZTK_STATS_ALL_STATS all_stats;
    if (ZTK_STATS::get_ts_resource_stats_non_dfp(&all_stats, region_info_vec) != ZTK_STATS_SUCCESS ||
        !all_stats.get_ts_stats())
        return false;
    const auto* stats_map = &all_stats.get_ts_stats()->m_region_stats;
    // One region name was requested, so exactly one entry is expected, under that same name. The
    // pointer reaches into all_stats, which therefore has to stay alive until the map has been
    // copied out.
    INTERNAL_ASSERT(stats_map->size() == 1);
    const auto stats_iter = stats_map->find(region->get_name());
    INTERNAL_ASSERT(stats_iter != stats_map->end());
    *availability = stats_iter->second.m_resource_avail;
    return false;
}

void ZTK_TLR_RESOURCE_USAGE::get_region_utilization_data(std::map<DEV_ELEMENT_ENUM, ZTK_TLR_UTIL_INFO>* data,
                                                         int region_id)
{
    ZTK_ELEMENT_COUNT_MAP usage, availability;
    get_instance()->get_tsu_stats(region_id, &usage, &availability);
    // The union of both maps: an element that is used but not offered must still show up, and so
    // must one that is offered but unused.
    ZTK_ELEMENT_SET elements;
    for (const auto* counts : {&usage, &availability})
        for (const auto& [element, count] : *counts)
            elements.insert(element);

    // Loads the device and its hierarchy of elements.
    ZTK_STATS_ALL_STATS all_stats;
    // On failure the caller's map is left as it was passed in.
    if (ZTK_STATS::get_ts_resource_stats_non_dfp(&all_stats, {}) != ZTK_STATS_SUCCESS)
        return;
    // An element missing from one map counts as zero there. With 3 used and no entry for
    // availability, the result is 3 of 0, which does not fit.
    const auto count_of = [](const ZTK_ELEMENT_COUNT_MAP& counts, DEV_ELEMENT_ENUM element) {
        const auto found = counts.find(element);
        return found == counts.end() ? 0 : found->second;
    };
    for (const DEV_ELEMENT_ENUM element : elements) {
        // Elements below another one are left out, so the list shows only the top of each
        // hierarchy.
        if (all_stats.is_child(element))
            continue;
        const int used = count_of(usage, element);
        const int available = count_of(availability, element);
        // An element that is already in the caller's map keeps its old entry, so refreshed numbers
        // need an empty map.
        data->try_emplace(element,
                          ZTK_TLR_UTIL_INFO{used, available, all_stats.translate_element_enum_to_ui_string(element),
                                            element, calculate_member_fits_region(available, used)});
    }
}

bool ZTK_TLR_RESOURCE_USAGE::on_tsu_require_full_refresh()
{
    invalidate_all_usage();
    invalidate_all_avail();
    return true;
}

// Walks the whole change list and applies one response for each change. Dropping a region that is
// not cached does nothing, so repeated changes to one region, or changes that follow a full drop,
// do no harm.
bool ZTK_TLR_RESOURCE_USAGE::on_tsu_change_list_updated()
{
    const TSU_REGION_MANAGER* mgr = project_regions();
    INTERNAL_ASSERT_TEXT(mgr, "mgr != NULL");
    for (auto change = mgr->get_change_list_begin_iter(); change != mgr->get_change_list_end_iter(); ++change) {
        const auto response =
            std::ranges::find(s_ZTK_TSU_RESPONSES, static_cast<int>(change->kind), &TSU_RESPONSE_ROW::change_kind);
        // A change kind without a row stops here, so a new kind in the region database needs a row
        // in the table, even if the response is KEEP.
        INTERNAL_ASSERT_TEXT(response != std::end(s_ZTK_TSU_RESPONSES), "response != s_ZTK_TSU_RESPONSES_END");
        switch (response->response) {
        case RESPONSE::DROP_ALL: invalidate_all_usage(), invalidate_all_avail(); break;
        case RESPONSE::DROP_REGION: invalidate_usage(change->region_id), invalidate_avail(change->region_id); break;
        case RESPONSE::DROP_REGION_USAGE: invalidate_usage(change->region_id); break;
        case RESPONSE::DROP_REGION_AVAIL: invalidate_avail(change->region_id); break;
        case RESPONSE::KEEP: break;
        }
    }
    return true;
}

bool ZTK_TLR_RESOURCE_USAGE::on_reset_usage_and_merge_state()
{
    invalidate_all_usage();
    invalidate_all_avail();
    // The one difference from a full refresh: the netlist itself may have changed, so the merge
    // state has to be found again too.
    m_need_to_calculate_is_netlist_merged = true;
    return true;
}
