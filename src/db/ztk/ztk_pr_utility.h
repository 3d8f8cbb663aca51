// Which partitions of the current design are reconfigurable.
#pragma once

#include <map>
#include <set>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_OTERM;
class IDU_PARTITION_MANAGER;
class TSU_REGION;

/// A PR partition is a member of a reconfigurable region; a CVP partition allows several personas without being one.
/// Partition ids are those of the active boundary-port manager, which must outlive the utility's use.
class ZTK_PR_UTILITY {
public:
    /// The partitions and regions are read when the instance is made; `recreate` has them read again.
    static ZTK_PR_UTILITY* get_instance(bool recreate = false);
    static void destroy();

    bool is_pr_partition(int pid) const { return m_pr_partition_map.contains(pid); }
    bool is_cvp_partition(int pid) const { return m_cvp_partition_map.contains(pid); }
    bool is_pr_or_cvp_partition(int pid) const { return is_pr_partition(pid) || is_cvp_partition(pid); }
    bool has_pr_partitions() const { return !m_pr_partition_map.empty(); }
    bool has_cvp_partitions() const { return !m_cvp_partition_map.empty(); }
    bool has_pr_or_cvp_partitions() const { return has_pr_partitions() || has_cvp_partitions(); }

    /// Whether the output's net passes a port of a reconfigurable partition.
    bool is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const;
    /// Such a clock is kept even without fan-out, because another persona may use it.
    bool pr_keeps_clock_output(const CDB_ATOM_OTERM* output) const
    {
        return is_oterm_connected_to_pr_partition(output);
    }

private:
    ZTK_PR_UTILITY();

    void find_pr_partition(const TSU_REGION& region, const IDU_PARTITION_MANAGER& partitions);
    void find_cvp_partitions(const IDU_PARTITION_MANAGER& partitions);

    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    std::map<int, std::string> m_pr_partition_map; // to the name of the region
    std::set<int> m_cvp_partition_map;
};

/// ZTK_PR_UTILITY::destroy, for binding by name.
extern "C" void ztk_pr_util_destroy();
