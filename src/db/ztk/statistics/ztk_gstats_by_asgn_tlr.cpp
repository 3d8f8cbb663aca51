/*
 * Groups atoms by the region that the project's assignments give their instance name, and ties
 * statistics to device elements. The constructor fills two tables from the project's regions, one
 * from region id to dense group number and one back, and the later lookups rely on them. An atom
 * goes from name to matching member to region id to group, falling back to the root. The static
 * functions stand apart from that state: one translates a statistic, the other uses the
 * translation and a given grouper to file a region's count.
 */
#include "db/ztk/statistics/ztk_gstats_by_asgn_tlr.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_util.h"

namespace {

/// The regions of the open project.
TSU_REGION_MANAGER* project_regions()
{
    return TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
}

/// A logic element is a tenth of a LAB.
constexpr int k_les_per_lab = 10;

const DEV_BASIC_INFO& current_basic_info()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    INTERNAL_ASSERT(basic_info);
    return *basic_info;
}

} // namespace

ZTK_GSTATS_BY_ASGN_TLR::ZTK_GSTATS_BY_ASGN_TLR()
{
    const TSU_REGION_MANAGER* tsu_mgr = project_regions();
    INTERNAL_ASSERT_TEXT(tsu_mgr, "tsu_mgr != 0LL");
    m_tsu_member_resolution = std::make_unique<TSU_MEMBER_RESOLUTION>(*tsu_mgr);

    // Ids may have gaps but groups may not, so a first walk finds both table sizes. With the ids
    // 0, 3 and 7, the id table gets 8 slots, ids 3 and 7 become groups 1 and 2, and id 5 stays at
    // 0.
    int largest_id = 0;
    for (const auto& [id, region] : tsu_mgr->get_region_map()) {
        ++m_num_regions;
        largest_id = std::max(largest_id, id);
    }
    m_xid_to_id_map.assign(m_num_regions + 1, 0);
    m_id_to_xid_map.assign(largest_id + 1, 0);
    int region_num = 0;
    for (const auto& [id, region] : tsu_mgr->get_region_map()) {
        m_id_to_xid_map[id] = region_num;
        m_xid_to_id_map[region_num] = id;
        ++region_num;
    }
    INTERNAL_ASSERT(region_num == m_num_regions);
}

ZTK_GSTATS_BY_ASGN_TLR::~ZTK_GSTATS_BY_ASGN_TLR() = default;

int ZTK_GSTATS_BY_ASGN_TLR::get_group_id(const CDB_ATOM_NODE* atom) const
{
    // The root stands unless the atom has a name, the name matches a member, and the member's
    // region exists and is named.
    int region_id = TSU_ROOT_ID;
    const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(atom->get_instance_name_id());
    // Asked with the atom's own kind, so that a membership that leaves that kind out does not take the atom.
    const auto match =
        name ? m_tsu_member_resolution->resolve_to_member_of(name, CUT_UTIL::get_resource_type(atom)) : std::nullopt;
    if (match && match->member) {
        const TSU_REGION_MANAGER* mgr = project_regions();
        INTERNAL_ASSERT(mgr);
        const TSU_REGION* owner = mgr->get_region_by_id(match->member->region_id);
        if (owner && !owner->get_name().empty()) {
            // Looked up again by name, so regions that share a name count as the one that this
            // lookup returns.
            const TSU_REGION* r = mgr->get_region_by_name(owner->get_name());
            INTERNAL_ASSERT(r);
            region_id = r->get_id();
        }
    }
    return m_id_to_xid_map[region_id];
}

int ZTK_GSTATS_BY_ASGN_TLR::get_group_id(int region_id) const
{
    return region_id < 0 ? 0 : m_id_to_xid_map[region_id];
}

std::optional<std::string> ZTK_GSTATS_BY_ASGN_TLR::get_group_name(int group) const
{
    const TSU_REGION_MANAGER* mgr = project_regions();
    const TSU_REGION* region = mgr ? mgr->get_region_by_id(m_xid_to_id_map.at(group)) : nullptr;
    // The optional always holds a string: for a vanished region it is an empty one, not nullopt.
    return region ? region->get_name() : std::string();
}

DEV_ELEMENT_ENUM ZTK_GSTATS_BY_ASGN_TLR::translate_gstat_to_dev_enum(e_ZTK_GSTATS_INT_DATA_ENUM statistic,
                                                                     int* multiplier)
{
    *multiplier = 1;
    constexpr e_ZTK_GSTATS_INT_DATA_ENUM k_les = ztk_stat_of_element(DEV_ELEMENT_LE);
    // Settled before the range test, so that logic elements come out as LABs with a multiplier of
    // 10.
    if (statistic == k_les) {
        *multiplier = k_les_per_lab;
        return DEV_ELEMENT_LAB;
    }
    // The element statistics are taken to follow the order of the element enum, so subtracting the
    // first one gives the element.
    if (statistic >= ZTK_STAT_DEV_ELEMENTS && statistic <= ZTK_STAT_LAST_DEV_ELEMENT)
        return DEV_ELEMENT_ENUM(statistic - ZTK_STAT_DEV_ELEMENTS);
    switch (statistic) {
    case ZTK_STAT_LOGIC_CELLS:
    case ZTK_STAT_COMB_ALUTS:
    case ZTK_STAT_LUTREG_ALUTS:
    case ZTK_STAT_LOGIC_UTILIZATION:
    case ZTK_STAT_LAB_REGISTERS: {
        // The product is formed before it is halved: 10 ALEs of 4 sub-locations give 20.
        const DEV_BASIC_INFO& info = current_basic_info();
        *multiplier = info.get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB) *
                      info.get_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE) / 2;
        return DEV_ELEMENT_LAB;
    }
    case ZTK_STAT_MEMORY_ALUTS:
    case ZTK_STAT_ALMS:
        *multiplier = current_basic_info().get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
        return DEV_ELEMENT_LAB;
    case ZTK_STAT_LABS: return DEV_ELEMENT_LAB;
    case ZTK_STAT_CLES: return DEV_ELEMENT_CLE;
    case ZTK_STAT_DSP_ELEMENTS: return DEV_ELEMENT_MAC_MULT;
    case ZTK_STAT_MEMORY_BITS: return DEV_ELEMENT_ESB;
    default: return DEV_ELEMENT_INVALID;
    }
}

void ZTK_GSTATS_BY_ASGN_TLR::insert_usage_in_blk_used(e_ZTK_GSTATS_INT_DATA_ENUM statistic, const ZTK_GSTATS* gstats,
                                                      const ZTK_GSTATS_BY_ASGN_TLR* grouper, const TSU_REGION* region,
                                                      std::map<DEV_ELEMENT_ENUM, int>* blk_used)
{
    INTERNAL_ASSERT_TEXT(gstats, "statistics");
    INTERNAL_ASSERT_TEXT(grouper, "p");
    INTERNAL_ASSERT(region);
    INTERNAL_ASSERT(blk_used);
    int multiplier = 1; // not applied
    const DEV_ELEMENT_ENUM element = translate_gstat_to_dev_enum(statistic, &multiplier);
    const int group = grouper->get_group_id(region->get_id());
    // The group number comes from the grouper, so the statistics must have been gathered with the
    // same grouping.
    const int count = gstats->get_int_data(statistic, group);
    // Several statistics translate to LAB, and the first one filed with a count above 0 stays, so
    // the order of calls matters.
    if (count > 0)
        blk_used->try_emplace(element, count);
}
