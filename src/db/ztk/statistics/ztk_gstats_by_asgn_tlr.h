// Grouping by the Tessel region that the project's assignments make each atom a member of: it needs no placement.
#pragma once

#include "db/ztk/statistics/ztk_gstats.h"
#include "platform/ids/dev_element.h"

#include <map>
#include <memory>
#include <vector>

class TSU_MEMBER_RESOLUTION;
class TSU_REGION;

/// Groups follow the regions of the open project in the order of their ids; an atom of no region is in the group
/// of the root. Regions made after the grouper are not seen.
class ZTK_GSTATS_BY_ASGN_TLR : public ZTK_GSTATS_GROUP_INTERFACE {
public:
    ZTK_GSTATS_BY_ASGN_TLR();
    ~ZTK_GSTATS_BY_ASGN_TLR() override;
    ZTK_GSTATS_BY_ASGN_TLR(const ZTK_GSTATS_BY_ASGN_TLR&) = delete;
    ZTK_GSTATS_BY_ASGN_TLR& operator=(const ZTK_GSTATS_BY_ASGN_TLR&) = delete;

    int get_group_id(const CDB_ATOM_NODE* atom) const override;
    /// 0 for a negative id. The id must not exceed the largest that the grouper saw.
    int get_group_id(int region_id) const;
    int get_num_groups() const override { return m_num_regions; }
    /// Empty when the region of the group is gone.
    std::optional<std::string> get_group_name(int group) const override;

    /// The device element that a statistic counts, and in `multiplier` how many of the statistic's units make one.
    static DEV_ELEMENT_ENUM translate_gstat_to_dev_enum(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int* multiplier);
    /// Files the region's count of the statistic under its element, unscaled, unless it is 0 or the element is
    /// filed already.
    static void insert_usage_in_blk_used(e_ZTK_GSTATS_INT_DATA_ENUM statistic, const ZTK_GSTATS* gstats,
                                         const ZTK_GSTATS_BY_ASGN_TLR* grouper, const TSU_REGION* region,
                                         std::map<DEV_ELEMENT_ENUM, int>* blk_used);

private:
    std::unique_ptr<TSU_MEMBER_RESOLUTION> m_tsu_member_resolution;
    std::vector<int> m_xid_to_id_map; ///< the region id of each group
    std::vector<int> m_id_to_xid_map; ///< the group of each region id; 0 for ids without a region
    int m_num_regions = 0;
};
