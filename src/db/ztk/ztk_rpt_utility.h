// The region and partition summaries of the fitter report.
#pragma once

#include <memory>

class CMP_FACADE;
class RDB_TABLE_OBJECT;
class ZTK_GSTATS;
enum DEV_FAMILY_ENUM : int;

struct ZTK_RPT_TABLE_OPTIONS {
    bool intergroup = false;         ///< add the connection rows and the group-by-group matrix
    bool estimate = false;           ///< label the counts as estimates
    bool uncapped = false;           ///< a count may exceed what is available
    bool packing_difficulty = false; ///< add a row that says how hard the logic was to pack
    bool alm_list = false;           ///< state logic in ALMs, where the family has them
    bool region_labels = false;      ///< the groups are regions
};

class ZTK_RPT_UTILITY {
public:
    explicit ZTK_RPT_UTILITY(CMP_FACADE* facade);

    /// Both are null when there is nothing to show. With `alm`, logic is stated in ALMs.
    std::unique_ptr<RDB_TABLE_OBJECT> collect_tessel_region_summary_table(bool alm) const;
    std::unique_ptr<RDB_TABLE_OBJECT> collect_partition_summary_table(bool alm) const;

    /// One row for each statistic and one column for each group. The grouper of the statistics must still live.
    static void populate_rpt_table(DEV_FAMILY_ENUM family, RDB_TABLE_OBJECT* table_object, const ZTK_GSTATS* gs,
                                   const ZTK_RPT_TABLE_OPTIONS& options);

private:
    CMP_FACADE* m_facade;
};
