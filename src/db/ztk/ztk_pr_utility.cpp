#include "db/ztk/ztk_pr_utility.h"

#include "db/ztk/ztk_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_util.h"

namespace {

std::unique_ptr<ZTK_PR_UTILITY> s_instance;

} // namespace

ZTK_PR_UTILITY* ZTK_PR_UTILITY::get_instance(bool recreate)
{
    if (!s_instance || recreate)
        s_instance.reset(new ZTK_PR_UTILITY);
    return s_instance.get();
}

void ZTK_PR_UTILITY::destroy()
{
    // Whether there is an instance, and not its address, so that logs can be compared.
    DEBUG_PRINTF("ZTK_PR_UTILITY::destroy: %x", s_instance ? 1 : 0);
    s_instance.reset();
}

void ztk_pr_util_destroy()
{
    ZTK_PR_UTILITY::destroy();
}

ZTK_PR_UTILITY::ZTK_PR_UTILITY() : m_bp_manager(CUT_UTIL::get_boundary_port_manager())
{
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (!m_bp_manager || m_bp_manager->get_num_partitions() < 1 || !partitions)
        return;
    if (const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)) {
        for (const auto& [id, region] : regions->get_region_map()) {
            if (region->get_is_pr_region())
                find_pr_partition(*region, *partitions);
        }
    }
    find_cvp_partitions(*partitions);
}

void ZTK_PR_UTILITY::find_pr_partition(const TSU_REGION& region, const IDU_PARTITION_MANAGER& partitions)
{
    for (const auto& [target, member] : region.get_node_member_map()) {
        const IDU_PARTITION* partition = partitions.get_partition_by_short_hpath(target);
        if (!partition)
            continue;
        const std::string& name = partition->get_name();
        if (!partition->get_pr_allow_multiple_personas()) {
            DEBUG_PRINTF("Forcing PR setting on partition %s with PR TLR", name.c_str());
            ztk_post_msg(WZTK_PR_TLR_NO_PARTITION(name, region.get_name()));
        }
        if (const int pid = m_bp_manager->get_partition_id(name); pid != BPM_OPEN) {
            DEBUG_PRINTF("Found PR partition %d (%s) in TLR %d (%s)", pid, name.c_str(), region.get_id(),
                         region.get_name().c_str());
            m_pr_partition_map.try_emplace(pid, region.get_name());
            return;
        }
    }
}

void ZTK_PR_UTILITY::find_cvp_partitions(const IDU_PARTITION_MANAGER& partitions)
{
    for (const auto& [id, partition] : partitions.get_partition_map()) {
        const int pid = m_bp_manager->get_partition_id(partition->get_name());
        if (partition->get_pr_allow_multiple_personas() && pid != BPM_OPEN && !is_pr_partition(pid)) {
            DEBUG_PRINTF("Found CVP partition %d (%s)", pid, partition->get_name().c_str());
            m_cvp_partition_map.insert(pid);
        }
    }
}

bool ZTK_PR_UTILITY::is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const
{
    const int first = has_pr_or_cvp_partitions() ? m_bp_manager->get_oterm_boundary_port(output) : BPM_OPEN;
    if (first == BPM_OPEN)
        return false;
    for (std::vector<int> stack = {first}; !stack.empty();) {
        const BPM_PORT& port = m_bp_manager->get_port(stack.back());
        stack.pop_back();
        if (is_pr_or_cvp_partition(port.partition))
            return true;
        stack.insert(stack.end(), port.fanouts.begin(), port.fanouts.end());
    }
    return false;
}
