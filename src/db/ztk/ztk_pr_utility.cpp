/*
 * Builds one process-wide object that sorts the compiled design's partitions into PR and CVP sets
 * at construction, then answers questions about the revision from them. The sets change only with
 * get_instance(true), whereas get_input_persona_file() reads the settings on each call. The
 * queries that walk partitions or ports first test for a non-empty set, which also proves that
 * m_bp_manager is not null, since the sets are filled only when it exists.
 */
#include "db/ztk/ztk_pr_utility_impl.h"

#include "db/ztk/ztk_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_util.h"

namespace {

// Held as the implementation type because the interface's destructor is protected and not virtual,
// so a pointer to the interface could not delete the object.
std::unique_ptr<ZTK_PR_UTILITY_IMPL> s_instance;

} // namespace

ZTK_PR_UTILITY* ZTK_PR_UTILITY::get_instance(bool recreate)
{
    if (!s_instance || recreate) {
        // The old object goes before the new one is built, so two never exist together; the
        // assignment alone would free it only afterwards. Pointers handed out earlier dangle after
        // a recreate.
        s_instance.reset();
        s_instance = std::make_unique<ZTK_PR_UTILITY_IMPL>();
    }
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

ZTK_PR_UTILITY_IMPL::ZTK_PR_UTILITY_IMPL() : m_bp_manager(CUT_UTIL::get_boundary_port_manager())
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
    // Must follow the region loop: a partition counts as CVP only if it is not already in the PR
    // map.
    find_cvp_partitions(*partitions);
}

ZTK_PR_UTILITY_IMPL::~ZTK_PR_UTILITY_IMPL()
{
    free_reserved_rr_nodes();
}

void ZTK_PR_UTILITY_IMPL::free_reserved_rr_nodes()
{
    if (!m_reserved_rr_node_vec)
        return;
    // The vector holds plain pointers, so dropping it without this loop would leak the records.
    for (ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : *m_reserved_rr_node_vec)
        delete node;
    m_reserved_rr_node_vec.reset();
}

// Records at most one partition for the region: the first member that has both a partition and an
// id in the boundary-port manager. A member without the id may still have caused the message.
void ZTK_PR_UTILITY_IMPL::find_pr_partition(const TSU_REGION& region, const IDU_PARTITION_MANAGER& partitions)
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
            // If two regions hold the same partition, the name of the region visited first stays.
            m_pr_partition_map.try_emplace(pid, region.get_name());
            return;
        }
    }
}

void ZTK_PR_UTILITY_IMPL::find_cvp_partitions(const IDU_PARTITION_MANAGER& partitions)
{
    for (const auto& [id, partition] : partitions.get_partition_map()) {
        const int pid = m_bp_manager->get_partition_id(partition->get_name());
        if (partition->get_pr_allow_multiple_personas() && pid != BPM_OPEN && !is_pr_partition(pid)) {
            DEBUG_PRINTF("Found CVP partition %d (%s)", pid, partition->get_name().c_str());
            m_cvp_partition_map.insert(pid);
            // One such partition decides for the whole design: with CVP partitions 2 and 3 and a
            // persona for 2 alone, the flag is set and is_persona_revision() answers false.
            if (!get_input_persona_file(pid, nullptr))
                m_cvp_partition_compiled = true;
        }
    }
}

const IDU_PARTITION* ZTK_PR_UTILITY_IMPL::find_idu_partition(int pid) const
{
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "idu_mgr");
    const IDU_PARTITION* partition = partitions->get_partition_by_name(m_bp_manager->get_partition_name(pid));
    INTERNAL_ASSERT_TEXT(partition, "idu_partition");
    return partition;
}

bool ZTK_PR_UTILITY_IMPL::get_input_persona_file(int pid, std::string* file) const
{
    const std::string persona = find_idu_partition(pid)->get_pr_input_persona(true);
    if (file)
        *file = persona;
    return !persona.empty();
}

bool ZTK_PR_UTILITY_IMPL::is_static_imported() const
{
    return has_pr_or_cvp_partitions() && get_input_persona_file(BPM_TOP_PARTITION, nullptr);
}

bool ZTK_PR_UTILITY_IMPL::is_empty_partition(int pid) const
{
    return m_bp_manager->get_partition(pid).source == BPM_PARTITION_SOURCE_EMPTY;
}

bool ZTK_PR_UTILITY_IMPL::all_pr_partitions_from_personas() const
{
    // Without the first test, a design with no PR partitions could pass the loop and answer true.
    if (!has_pr_partitions() || !is_persona_revision())
        return false;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        if (is_pr_partition(pid) && (!get_input_persona_file(pid, nullptr) || is_empty_partition(pid))) {
            DEBUG_PRINTF("PR partition %d is being compiled", pid);
            return false;
        }
    }
    return true;
}

bool ZTK_PR_UTILITY_IMPL::is_aggregate_revision() const
{
    if (!has_pr_or_cvp_partitions())
        return false;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        bool is_compiled_here = false;
        // A plain partition needs no persona of its own but still must not be empty. With 2 as PR,
        // 3 plain, and personas for 0 and 2, the answer is true, and false once 3 is empty.
        if ((pid == BPM_TOP_PARTITION || is_pr_or_cvp_partition(pid)) && !get_input_persona_file(pid, nullptr)) {
            DEBUG_PRINTF("PR/CVP partition %d is being compiled", pid);
            is_compiled_here = true;
        }
        if (is_empty_partition(pid)) {
            DEBUG_PRINTF("partition %d is EMPTY", pid);
            is_compiled_here = true;
        }
        if (is_compiled_here)
            return false;
    }
    return true;
}

bool ZTK_PR_UTILITY_IMPL::is_oterm_connected_to_pr_partition(const CDB_ATOM_OTERM* output) const
{
    const int first = has_pr_or_cvp_partitions() ? m_bp_manager->get_oterm_boundary_port(output) : BPM_OPEN;
    if (first == BPM_OPEN)
        return false;
    // The ports of a net form a tree, but a visited set keeps the walk finite whatever the manager holds.
    std::set<int> visited;
    for (std::vector<int> stack = {first}; !stack.empty();) {
        const int id = stack.back();
        stack.pop_back();
        if (!visited.insert(id).second)
            continue;
        const BPM_PORT& port = m_bp_manager->get_port(id);
        // The starting port counts too. If port 5 is in static logic and fans out to 8 and 9, with
        // 9 in a PR partition, the stack goes from {5} to {8, 9}, 9 is popped first and the walk
        // ends without visiting 8.
        if (is_pr_or_cvp_partition(port.partition))
            return true;
        stack.insert(stack.end(), port.fanouts.begin(), port.fanouts.end());
    }
    return false;
}

bool ZTK_PR_UTILITY_IMPL::is_boundary_logic_inserted() const
{
    INTERNAL_ERROR("is_boundary_logic_inserted() should not be called anymore!");
}

void ZTK_PR_UTILITY_IMPL::set_is_boundary_logic_inserted(bool)
{
    INTERNAL_ERROR("set_is_boundary_logic_inserted() should not be called anymore!");
}
