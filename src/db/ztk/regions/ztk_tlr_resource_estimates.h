// For interactive region editing: how many device elements of each kind the members of a region of the open project
// use, how many the region offers, and whether they fit. Both are cached for each region until an edit, a project
// close or a flow drops them.
#pragma once

#include "platform/ids/dev_element.h"

#include <map>
#include <memory>
#include <string>

class ZTK_TLR_RESOURCE_USAGE_NTF_HANDLER;
class ZTK_TLR_RESOURCE_USAGE_NTFQ_HANDLER;

enum ZTK_TLR_UTIL_FITS : int {
    TLR_DEFAULT_FIT_REGION = 0,  ///< fits
    TLR_MAY_FIT_REGION = 1,      ///< fits, but uses more than 70 per cent
    TLR_DOES_NOT_FIT_REGION = 2, ///< uses more than there is
};

struct ZTK_TLR_UTIL_INFO {
    int used = 0;
    int available = 0;
    std::string name;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    ZTK_TLR_UTIL_FITS fits = TLR_DEFAULT_FIT_REGION;
};

using ZTK_ELEMENT_COUNT_MAP = std::map<DEV_ELEMENT_ENUM, int>;

class ZTK_TLR_RESOURCE_USAGE {
public:
    static ZTK_TLR_RESOURCE_USAGE* get_instance();
    ZTK_TLR_RESOURCE_USAGE(const ZTK_TLR_RESOURCE_USAGE&) = delete;
    ZTK_TLR_RESOURCE_USAGE& operator=(const ZTK_TLR_RESOURCE_USAGE&) = delete;

    /// Whether the compile exists and its device's family has estimates.
    static bool is_supported();
    /// Whether the compile's netlist has no atoms of the kinds that a merge removes; true without a compile. The
    /// answer is kept until reset_need_to_calculate_is_netlist_merged().
    static bool is_netlist_merged();
    bool netlist_merged();
    void reset_need_to_calculate_is_netlist_merged() { m_need_to_calculate_is_netlist_merged = true; }

    /// Fills both maps, from the caches or by counting.
    void get_tsu_stats(int region_id, ZTK_ELEMENT_COUNT_MAP* usage, ZTK_ELEMENT_COUNT_MAP* availability);
    void invalidate_usage(int region_id) { m_usage_cache.erase(region_id); }
    void invalidate_avail(int region_id) { m_avail_cache.erase(region_id); }
    void invalidate_all_usage() { m_usage_cache.clear(); }
    void invalidate_all_avail() { m_avail_cache.clear(); }

    static ZTK_TLR_UTIL_FITS calculate_member_fits_region(int available, int used);
    /// One entry for each element that the region uses or offers, except those listed below another element.
    static void get_region_utilization_data(std::map<DEV_ELEMENT_ENUM, ZTK_TLR_UTIL_INFO>* data, int region_id);

    // What the handlers do.
    bool on_tsu_require_full_refresh();
    bool on_tsu_change_list_updated();
    bool on_reset_usage_and_merge_state();

private:
    ZTK_TLR_RESOURCE_USAGE();
    ~ZTK_TLR_RESOURCE_USAGE();

    /// Counts every region at once. False when the compile cannot be counted, or has no such region.
    bool calculate_usage(int region_id, ZTK_ELEMENT_COUNT_MAP* usage);
    /// The answer is in the map; the result is always false.
    bool calculate_avail(int region_id, ZTK_ELEMENT_COUNT_MAP* availability) const;

    std::map<int, ZTK_ELEMENT_COUNT_MAP> m_usage_cache;
    std::map<int, ZTK_ELEMENT_COUNT_MAP> m_avail_cache;
    std::unique_ptr<ZTK_TLR_RESOURCE_USAGE_NTF_HANDLER> m_ntf_handler;
    std::unique_ptr<ZTK_TLR_RESOURCE_USAGE_NTFQ_HANDLER> m_ntfq_handler;
    bool m_netlist_has_unmerged_atoms = false;
    bool m_need_to_calculate_is_netlist_merged = true;
};
