// Which placement regions are reconfigurable, which partitions they hold, and which partitions the toolkit loads
// through the configuration port.
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"

bool FITCC_PR_UTILITY_IMPL::find_pr_regions()
{
    m_pr_region_ids.clear();
    m_pr_partition_ids.clear();
    m_pid_to_tsu_id.clear();
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (!region->get_is_pr_region())
            continue;
        if (m_debug)
            *m_debug_dump << "PR region " << region->get_name() << '\n';
        m_pr_region_ids.insert(region->get_id());
        add_pr_region_partitions(*region);
    }
    DEBUG_PRINTF("Partial reconfiguration found %d PR regions", static_cast<int>(m_pr_region_ids.size()));
    return !m_pr_region_ids.empty();
}

void FITCC_PR_UTILITY_IMPL::add_pr_region_partitions(const TSU_REGION& region)
{
    for (auto member = region.get_node_member_map_begin_iter(); member != region.get_node_member_map_end_iter();
         ++member) {
        const IDU_PARTITION* partition = m_partition_manager->get_partition_by_short_hpath(member->first);
        if (!partition)
            continue;
        const int pid = m_bp_manager->get_partition_id(partition->get_name());
        // A partition that the boundary-port manager does not know has no id to record: BPM_OPEN would count as a
        // PR partition and later be handed back to the manager as one.
        if (pid == BPM_OPEN)
            continue;
        if (m_debug)
            *m_debug_dump << " contains partition " << partition->get_name() << " id " << pid << '\n';
        m_pr_partition_ids.insert(pid);
        m_pid_to_tsu_id.try_emplace(pid, region.get_id());
    }
}

bool FITCC_PR_UTILITY_IMPL::find_cvp_partitions()
{
    m_cvp_partition_ids.clear();
    const ZTK_PR_UTILITY* toolkit = ZTK_PR_UTILITY::get_instance(false);
    for (const auto& [key, partition] : m_partition_manager->get_partition_map()) {
        if (!partition)
            continue;
        const int pid = m_bp_manager->get_partition_id(partition->get_name());
        if (pid != BPM_OPEN && toolkit->is_cvp_partition(pid))
            m_cvp_partition_ids.insert(pid);
    }
    DEBUG_PRINTF("Partial reconfiguration found %d CVP partitions", static_cast<int>(m_cvp_partition_ids.size()));
    return !m_cvp_partition_ids.empty();
}
