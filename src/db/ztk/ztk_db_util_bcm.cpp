// The block configurations of one design partition.
#include "db/ztk/ztk_db_util.h"

#include "platform/assembler/block_map_netlist.h"
#include "platform/base/internal_error.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/toolbox/cut_util.h"

namespace {

// Answers whether an atom belongs to the wanted partition, by node for the atom lists and by id
// for the mapping data, which knows atoms by number. The manager is borrowed and must outlive the
// object.
struct PARTITION_MEMBERSHIP {
    const BPM_BOUNDARY_PORT_MANAGER* manager;
    int partition_id;

    bool contains(const CDB_ATOM_NODE* atom) const { return manager->get_node_partition(atom) == partition_id; }
    bool contains(int atom_id) const { return manager->get_node_partition(atom_id) == partition_id; }
};

void check_parallel_entries(const U2B_BCM_NETLIST* netlist)
{
    // The two lists are parallel: entry i of the one describes the same block as entry i of the
    // other. filter_bcm_netlist indexes both with one counter, so a shorter second list would be
    // read past its end.
    const std::size_t num_entries = netlist->get_atom_info().size();
    INTERNAL_ASSERT_TEXT(num_entries == netlist->get_bcm_info().size(), "num_entries == top_bcm_info->size()");
}

bool has_member(const U2B_ATOM_CONTENT& atoms, const PARTITION_MEMBERSHIP& partition)
{
    for (const CDB_ATOM_NODE* node : atoms.m_atoms) {
        INTERNAL_ASSERT(node);
        if (partition.contains(node))
            return true;
    }
    return false;
}

std::unique_ptr<U2B_ATOM_CONTENT> filter_atoms(const U2B_ATOM_CONTENT& atoms, const PARTITION_MEMBERSHIP& partition)
{
    // The atoms keep their order, and just the pointers are copied, so the new content refers to
    // the same nodes as the old one.
    auto child_ac = std::make_unique<U2B_ATOM_CONTENT>();
    for (CDB_ATOM_NODE* node : atoms.m_atoms) {
        // The search for a member stops at the first one; the atoms after it are checked here.
        INTERNAL_ASSERT(node);
        if (partition.contains(node))
            child_ac->m_atoms.push_back(node);
    }
    return child_ac;
}

// The BCM atoms implement the whole block, so all of them stay; the mappings are those of the partition's atoms.
std::unique_ptr<U2B_BCM_CONTENT> filter_bcm(const U2B_BCM_CONTENT& bc, const PARTITION_MEMBERSHIP& partition)
{
    auto child_bcm = std::make_unique<U2B_BCM_CONTENT>();
    for (CDB_ATOM_NODE* node : bc.m_bcms) {
        INTERNAL_ASSERT(node);
        child_bcm->m_bcms.push_back(node);
    }
    // Mapping data is optional; an entry without it gives a child entry without it.
    if (bc.m_mapping_data) {
        child_bcm->m_mapping_data =
            bc.m_mapping_data->filter_by_logical_atom([&](int atom_id) { return partition.contains(atom_id); });
    }
    return child_bcm;
}

} // namespace

std::unique_ptr<U2B_BCM_NETLIST> ZTK_DB_UTIL::filter_bcm_netlist(int partition_id, const U2B_BCM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist, "top_bcm_netlist");
    check_parallel_entries(netlist);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    INTERNAL_ASSERT(bp_manager);
    const PARTITION_MEMBERSHIP partition{bp_manager, partition_id};

    auto child_bcm_netlist = std::make_unique<U2B_BCM_NETLIST>();
    for (std::size_t i = 0; i < netlist->get_atom_info().size(); ++i) {
        const U2B_ATOM_CONTENT* ac = netlist->get_atom_info()[i].get();
        INTERNAL_ASSERT(ac);
        // Entries without a member are left out, so indices in the child differ from those in the
        // source. For partition 1, entries with atoms of partitions {1, 2}, {2} and {1} give two
        // entries, the first reduced to its atoms of partition 1.
        if (!has_member(*ac, partition))
            continue;
        const U2B_BCM_CONTENT* bc = netlist->get_bcm_info()[i].get();
        INTERNAL_ASSERT(bc);
        child_bcm_netlist->cache_logical_to_physical_translation(filter_atoms(*ac, partition),
                                                                 filter_bcm(*bc, partition));
    }
    return child_bcm_netlist;
}

// The netlist is taken by value, so it is destroyed when this returns, after the checks have run
// on it.
void ZTK_DB_UTIL::free_filtered_bcm_netlist(std::unique_ptr<U2B_BCM_NETLIST> netlist)
{
    // The atoms that the entries list stay the design's: the netlist holds them without owning them.
    INTERNAL_ASSERT_TEXT(netlist, "child_bcm_netlist");
    check_parallel_entries(netlist.get());
    for (const std::unique_ptr<U2B_BCM_CONTENT>& bc : netlist->get_bcm_info())
        INTERNAL_ASSERT(bc);
}
