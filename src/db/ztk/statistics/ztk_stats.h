// The statistics of a compile for each placement region and each design partition.
#pragma once

#include "db/ztk/statistics/ztk_stats_all_stats.h"
#include "platform/base/geometry.h"

#include <memory>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CDB_DFP_RESULT;
class HDB_CMP_ACTION_PT_INSTANCE;
class TSU_CHIP;
class TSU_CHIP_MAP;
class ZTK_GSTATS;
struct TSU_CHIP_RESOURCE;

enum e_ZTK_STATS_WHICH_STATS : int { ZTK_STATS_TS = 1, ZTK_STATS_DP = 2, ZTK_STATS_TS_AND_DP = 3 };

enum e_ZTK_STATS_RETURN_CODE : int {
    ZTK_STATS_SUCCESS = 0,
    ZTK_STATS_NO_PARTITIONS = 1,
    ZTK_STATS_NO_FLOORPLAN_RESULTS = 2, ///< the design is not fitted, or a region is not placed
    ZTK_STATS_NO_CHIP_MAP = 5,
    ZTK_STATS_DEVICE_MISMATCH = 6, ///< the regions' part is not the chip's, or cannot be loaded
    ZTK_STATS_NO_NETLIST = 7,
    ZTK_STATS_NO_CHIP_ENTRY = 8,
};

/// A region to count the resources of. Its area is taken from its assignments, not from here.
struct ZTK_STATS_REGION_INFO {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class ZTK_STATS {
public:
    /// The action point may be null.
    explicit ZTK_STATS(HDB_CMP_ACTION_PT_INSTANCE* cap_inst);

    /// Empties the record first. On failure it keeps what was counted until then.
    e_ZTK_STATS_RETURN_CODE get_stats(e_ZTK_STATS_WHICH_STATS which, ZTK_STATS_ALL_STATS* statistics);
    /// Only the resources that these regions of the open project offer; it needs no compile.
    static e_ZTK_STATS_RETURN_CODE get_ts_resource_stats_non_dfp(ZTK_STATS_ALL_STATS* statistics,
                                                                 const std::vector<ZTK_STATS_REGION_INFO>& regions);

    static std::string ztk_dp_connection_stat_to_string(e_ZTK_STATS_DP_CONNECTION_STATS statistic);
    static std::string ztk_dp_congestion_stat_to_string(e_ZTK_STATS_DP_CONGESTION_STATS statistic);
    static std::string ztk_ts_connection_stat_to_string(e_ZTK_STATS_TS_CONNECTION_STATS statistic)
    {
        return ztk_dp_connection_stat_to_string(statistic);
    }
    static std::string ztk_ts_congestion_stat_to_string(e_ZTK_STATS_TS_CONGESTION_STATS statistic)
    {
        return ztk_dp_congestion_stat_to_string(statistic);
    }

    /// A few debug lines about a run for both kinds of group.
    void output_stats(const ZTK_STATS_ALL_STATS* statistics) const;

private:
    e_ZTK_STATS_RETURN_CODE load_bpm();
    e_ZTK_STATS_RETURN_CODE load_dfp_results();
    e_ZTK_STATS_RETURN_CODE get_region_stats(ZTK_STATS_ALL_STATS& statistics, TSU_CHIP& chip) const;
    void get_ts_resource_stats(ZTK_STATS_ALL_STATS& statistics, const TSU_CHIP_MAP& chip_map) const;

    // What the grouped statistics counted, into the record of each group: its nodes, and then its connections.
    static e_ZTK_STATS_RETURN_CODE get_ts_node_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs,
                                                     DEV_FAMILY_ENUM family);
    static e_ZTK_STATS_RETURN_CODE get_dp_node_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs,
                                                     DEV_FAMILY_ENUM family);
    static e_ZTK_STATS_RETURN_CODE get_ts_edge_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs);
    static e_ZTK_STATS_RETURN_CODE get_dp_edge_stats(ZTK_STATS_ALL_STATS* statistics, const ZTK_GSTATS* gs);
    // A new record: no nodes, connections or virtual pins.
    static e_ZTK_STATS_RETURN_CODE init_ts_reg_stats(ZTK_STATS_TS_REGION_STATS* ts_reg_stats);
    static e_ZTK_STATS_RETURN_CODE init_dp_reg_stats(ZTK_STATS_DP_REGION_STATS* dp_reg_stats);

    static const TSU_CHIP_MAP* find_chip_map(TSU_CHIP& chip);
    static void count_region_resources(ZTK_STATS_ALL_STATS& statistics, const std::string& name,
                                       const TSU_CHIP_MAP& chip_map, const std::vector<GEN_RECT>& area);

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    const CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    const CDB_DFP_RESULT* m_dfp_res = nullptr;
    std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> m_bpm;
    bool m_new_non_rect_support;
};
