// The results of ZTK_STATS: a record for each placement region and for each design partition.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

class DEV_CL_INFO;
class DEV_DEVICE;

/// The connections that cross a group's boundary.
enum e_ZTK_STATS_CONNECTION_STATS : int {
    ZTK_STATS_INPUT_CONNECTIONS,
    ZTK_STATS_REGISTERED_INPUT_CONNECTIONS,
    ZTK_STATS_OUTPUT_CONNECTIONS,
    ZTK_STATS_REGISTERED_OUTPUT_CONNECTIONS,
    ZTK_STATS_NUM_CONNECTION_STATS
};

/// All the connections that touch a group.
enum e_ZTK_STATS_CONGESTION_STATS : int {
    ZTK_STATS_TOTAL_CONNECTIONS,
    ZTK_STATS_REGISTERED_CONNECTIONS,
    ZTK_STATS_NUM_CONGESTION_STATS
};

using e_ZTK_STATS_DP_CONNECTION_STATS = e_ZTK_STATS_CONNECTION_STATS;
using e_ZTK_STATS_TS_CONNECTION_STATS = e_ZTK_STATS_CONNECTION_STATS;
using e_ZTK_STATS_DP_CONGESTION_STATS = e_ZTK_STATS_CONGESTION_STATS;
using e_ZTK_STATS_TS_CONGESTION_STATS = e_ZTK_STATS_CONGESTION_STATS;

using ZTK_ELEMENT_COUNTS = std::map<DEV_ELEMENT_ENUM, int>;
using ZTK_ELEMENT_SET = std::set<DEV_ELEMENT_ENUM>;

/// Of a partition.
struct ZTK_STATS_DP_REGION_STATS {
    ZTK_ELEMENT_COUNTS m_node_counts;
    std::map<std::string, int> m_connections_to; ///< by the other group's name; the group itself is among them
    std::array<int, ZTK_STATS_NUM_CONNECTION_STATS> m_connection_stats = {};
    std::array<int, ZTK_STATS_NUM_CONGESTION_STATS> m_congestion_stats = {};
    int m_num_virtual_pins = 0;
};

/// Of a region, which also has an area.
struct ZTK_STATS_TS_REGION_STATS : ZTK_STATS_DP_REGION_STATS {
    ZTK_ELEMENT_COUNTS m_resource_avail;
    int m_num_memlabs = 0;
};

template <class RECORD>
struct ZTK_STATS_BY_GROUP {
    ZTK_ELEMENT_SET m_elements; ///< those that readers should list
    std::map<std::string, RECORD> m_region_stats;
};

using ZTK_STATS_TS_STATS = ZTK_STATS_BY_GROUP<ZTK_STATS_TS_REGION_STATS>;
using ZTK_STATS_DP_STATS = ZTK_STATS_BY_GROUP<ZTK_STATS_DP_REGION_STATS>;

class ZTK_STATS_ALL_STATS {
public:
    ZTK_STATS_ALL_STATS() { initialize_parent_child_hierarchy(); }

    /// Null unless the last run was for that kind of group.
    const ZTK_STATS_TS_STATS* get_ts_stats() const { return m_ts_stats ? &*m_ts_stats : nullptr; }
    const ZTK_STATS_DP_STATS* get_dp_stats() const { return m_dp_stats ? &*m_dp_stats : nullptr; }
    /// Also forgets the device and the hierarchy of elements.
    void clear();

    /// The elements that readers list below this one; null when there are none.
    const ZTK_ELEMENT_SET* get_children_for_dev_element(DEV_ELEMENT_ENUM element) const;
    bool is_child(DEV_ELEMENT_ENUM element) const;
    /// For the device of the last run, which must still be the current one.
    std::string translate_element_enum_to_ui_string(DEV_ELEMENT_ENUM element) const;
    /// The cell library, when that device is of the first structured-ASIC family; else null.
    const DEV_CL_INFO* get_cl_info() const { return m_cl_info; }

private:
    friend class ZTK_STATS;

    void start_run();
    void initialize_parent_child_hierarchy();
    bool load_device(DEV_FAMILY_ENUM family, DEV_PART_ENUM dev_part_enum);

    std::optional<ZTK_STATS_TS_STATS> m_ts_stats;
    std::optional<ZTK_STATS_DP_STATS> m_dp_stats;
    const DEV_DEVICE* m_device = nullptr;
    const DEV_CL_INFO* m_cl_info = nullptr;
    std::map<DEV_ELEMENT_ENUM, ZTK_ELEMENT_SET> m_hierarchy;
};
