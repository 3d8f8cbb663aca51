// The region and partition summaries of the fitter report.
#pragma once

#include <memory>

class CMP_FACADE;
class RDB_TABLE_OBJECT;
class ZTK_GSTATS;
class ZTK_RPT_UTILITY_IMPL;
enum DEV_FAMILY_ENUM : int;

class ZTK_RPT_UTILITY {
public:
    explicit ZTK_RPT_UTILITY(CMP_FACADE* facade);
    ~ZTK_RPT_UTILITY();

    /// Both are null when there is nothing to show. With `alm`, logic is stated in ALMs.
    std::unique_ptr<RDB_TABLE_OBJECT> collect_tessel_region_summary_table(bool alm) const;
    std::unique_ptr<RDB_TABLE_OBJECT> collect_partition_summary_table(bool alm) const;

    /// One row for each statistic and one column for each group. The grouper of the statistics must still live.
    /// `intergroup` adds the connection rows and the group-by-group matrix; `estimate` labels the counts as estimates;
    /// with `uncapped` a count may exceed what is available; `packing_difficulty` adds a row that says how hard the
    /// logic was to pack; `alm_list` states logic in ALMs, where the family has them; `region_labels` says that the
    /// groups are regions. True once it returns.
    static bool populate_rpt_table(DEV_FAMILY_ENUM family, RDB_TABLE_OBJECT* table_object, const ZTK_GSTATS* gs,
                                   bool intergroup, bool estimate, bool uncapped, bool packing_difficulty,
                                   bool alm_list, bool region_labels);

private:
    std::unique_ptr<ZTK_RPT_UTILITY_IMPL> m_impl;
};
