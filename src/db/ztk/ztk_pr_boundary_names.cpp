/*
 * Finds the input-port names that more than one reconfigurable partition shares, and builds name
 * suffixes that keep the atoms of those ports apart. The constructor scans the ports once and
 * stores the shared name ids; suffix_of() looks a port up in them and goes to
 * partition_suffix_of() where the plain kind would be ambiguous.
 */
#include "db/ztk/ztk_pr_boundary_names.h"

#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"

#include <algorithm>
#include <map>

ZTK_PR_BOUNDARY_NAMES::ZTK_PR_BOUNDARY_NAMES(const BPM_BOUNDARY_PORT_MANAGER& ports,
                                             std::function<bool(int partition)> is_reconfigured)
    : m_ports(ports)
{
    std::map<std::uint32_t, int> partition_of_name;
    for (int port = 0; port < ports.get_num_boundary_ports(); ++port) {
        const int partition = ports.get_boundary_port_partition(port);
        if (ports.get_boundary_port_type(port) != BPM_BOUNDARY_PORT_TYPE_INPUT ||
            ports.is_boundary_port_excluded(port) || partition == BPM_OPEN || !is_reconfigured(partition))
            continue;
        // The first partition met with a name stays in the map. Ports of one partition may repeat
        // a name without making it shared: partitions 2, 2 give nothing, 2, 3 put the name into
        // the set.
        const auto [first, is_new] = partition_of_name.try_emplace(ports.get_boundary_port_iname_id(port), partition);
        if (!is_new && first->second != partition)
            m_shared_names.insert(first->first);
    }
}

std::string ZTK_PR_BOUNDARY_NAMES::suffix_of(int port, std::string_view kind) const
{
    return m_shared_names.contains(m_ports.get_boundary_port_iname_id(port)) ? partition_suffix_of(m_ports, port, kind)
                                                                             : std::string(kind);
}

std::string ZTK_PR_BOUNDARY_NAMES::partition_suffix_of(const BPM_BOUNDARY_PORT_MANAGER& ports, int port,
                                                       std::string_view kind)
{
    const int partition = ports.get_boundary_port_partition(port);
    const HDB_INSTANCE_NAME* instance = HDB_NAME_MGR::get_iname(ports.get_partition_iname_id(partition));
    // A partition without an instance of its own is named by its id.
    std::string path = instance ? instance->get_short_hpath() : std::to_string(partition);
    // An instance path "a|b:c" and the kind "PR_IPORT" give "a~b~c~PR_IPORT".
    std::ranges::replace(path, '|', '~');
    std::ranges::replace(path, ':', '~');
    return path + '~' + std::string(kind);
}
