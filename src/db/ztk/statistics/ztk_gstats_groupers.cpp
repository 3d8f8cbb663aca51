/*
 * Answers which group an atom belongs to, by partition, by fitted region or by the instance that
 * holds it. The partition grouper keeps no index and passes its questions on to the boundary port
 * manager. The other two build their maps in the constructor, number groups densely from 0 and
 * afterwards only look atoms up. The region grouper also tells how much of a resource a region
 * offers, counting the chip map on the first request for a group and answering later ones from
 * that count.
 */
#include "db/ztk/statistics/ztk_gstats_groupers.h"

#include "db/ztk/statistics/ztk_region_area.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_chip.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

constexpr int k_root_group = 0;

HDB_NAME_ID get_instance_of(const CDB_ATOM_NODE& atom)
{
    const HDB_INSTANCE_NAME* iname = atom.get_instance_name();
    // An atom is grouped under its direct parent, so its name must have one.
    INTERNAL_ASSERT_TEXT(iname && iname->get_parent(), "iname");
    return iname->get_parent()->get_id();
}

} // namespace

ZTK_GSTATS_BY_PARTITION::ZTK_GSTATS_BY_PARTITION(const BPM_BOUNDARY_PORT_MANAGER* bp_manager) : m_bp_manager(bp_manager)
{
    INTERNAL_ASSERT(m_bp_manager);
}

int ZTK_GSTATS_BY_PARTITION::get_group_id(const CDB_ATOM_NODE* atom) const
{
    return m_bp_manager->get_node_partition(atom);
}

int ZTK_GSTATS_BY_PARTITION::get_num_groups() const
{
    return m_bp_manager->get_num_partitions();
}

std::optional<std::string> ZTK_GSTATS_BY_PARTITION::get_group_name(int group) const
{
    return m_bp_manager->get_partition_name(group);
}

bool ZTK_GSTATS_BY_PARTITION::is_inter_group_connection(const CDB_ATOM_ITERM* input) const
{
    return m_bp_manager->get_iterm_boundary_port(input) != BPM_OPEN;
}

void ZTK_GSTATS_BY_PARTITION::find_inter_group_inputs(const CDB_ATOM_NODE& atom, std::vector<bool>* answers) const
{
    // An empty list means that no input is on a boundary port; otherwise there is one answer per
    // input, in the order of iterms(). Unlike is_inter_group_connection, an input without a source
    // is answered with false.
    answers->clear();
    if (!m_bp_manager->has_iterm_boundary_ports(&atom))
        return;
    thread_local std::vector<int> ports; // of the atom that the thread asked about last, kept for its room
    m_bp_manager->get_iterm_boundary_ports(&atom, &ports);
    std::size_t place = 0;
    for (const CDB_ATOM_ITERM* input : atom.iterms()) {
        // Ports are matched to inputs by position, so the place moves on for unconnected inputs
        // too.
        const int port = ports[place++];
        answers->push_back(input->get_source() && port != BPM_OPEN);
    }
}

bool ZTK_GSTATS_BY_PARTITION::ready_for_threads(const CDB_ATOM_NETLIST& netlist) const
{
    // Asked only for its side effect, with the answer dropped: the index is built here, before
    // threads could each set off building it.
    if (const auto first = netlist.begin(); first != netlist.end())
        m_bp_manager->has_iterm_boundary_ports(*first);
    return true;
}

ZTK_GSTATS_BY_TLR::ZTK_GSTATS_BY_TLR(const CDB_DFP_RESULT* dfp, const TSU_CHIP_MAP* chip_map)
    : m_dfp(dfp), m_chip_map(chip_map), m_new_non_rectangular(ztk_supports_non_rectangular_regions())
{
    INTERNAL_ASSERT(m_dfp);
    int group = k_root_group;
    // Counting up before storing keeps 0 for the root, so the result at index i is group i + 1.
    // The name and area lookups undo this with group - 1.
    for (const CDB_DFP_RESULT_XR& region : m_dfp->get_results())
        m_xid_to_id_map[region.id] = ++group;
}

int ZTK_GSTATS_BY_TLR::get_group_id(const CDB_ATOM_NODE* atom) const
{
    // The regions that the fitter makes for itself have no record.
    const int region = m_dfp->get_atom_tlr_id(atom->get_id());
    // The root id is tested apart from the map, so atoms of the root stay in group 0 even if the
    // fit recorded the root among its results.
    const auto found = m_xid_to_id_map.find(region);
    return region < 0 || region == m_dfp->get_root_id() || found == m_xid_to_id_map.end() ? k_root_group
                                                                                          : found->second;
}

int ZTK_GSTATS_BY_TLR::get_num_groups() const
{
    return 1 + static_cast<int>(m_dfp->get_results().size());
}

std::optional<std::string> ZTK_GSTATS_BY_TLR::get_group_name(int group) const
{
    if (group != k_root_group)
        return m_dfp->get_results().at(group - 1).name;
    // The root has no result to take a name from; the compiled regions supply it, or the fixed
    // name if they are absent.
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    const TSU_REGION* root = regions ? regions->get_region_by_id(TSU_ROOT_ID) : nullptr;
    return root ? root->get_name() : TSU_ROOT_NAME;
}

int ZTK_GSTATS_BY_TLR::get_availability(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
{
    if (!m_new_non_rectangular)
        return get_availability_no_non_rectangular(group, statistic);
    return count_availability(group, statistic, REGION_SHAPE::BOXES);
}

// Each region is taken for its bounding rectangle, and the count is not capped at what the device has.
int ZTK_GSTATS_BY_TLR::get_availability_no_non_rectangular(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
{
    return count_availability(group, statistic, REGION_SHAPE::BOUNDING_RECTANGLE);
}

int ZTK_GSTATS_BY_TLR::count_availability(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic, REGION_SHAPE shape) const
{
    // The root is not counted on the map; the base class answers for it.
    if (group == k_root_group)
        return ZTK_GSTATS_GROUP_INTERFACE::get_availability(group, statistic);
    auto [element, multiplier] = get_capacity(statistic);
    if (element == DEV_ELEMENT_INVALID || !m_chip_map || group >= get_num_groups())
        return 0;

    // The map shows DSP blocks, not the elements inside them.
    if (element == DEV_ELEMENT_MAC_MULT) {
        element = DEV_ELEMENT_MAC;
        // When this count is not 0, the multiplier becomes the elements per block, so 3 blocks of
        // 2 elements offer 6. Otherwise the one from get_capacity stays.
        if (m_chip_map->get_block_count(TSU_DSP_COUNTS_IN_ELEMENTS) != 0)
            multiplier = m_chip_map->get_block_count(TSU_ELEMENTS_PER_DSP_BLOCK);
    }
    const int count = count_resources(group, element, shape);
    if (shape == REGION_SHAPE::BOUNDING_RECTANGLE)
        return multiplier * count;
    // Capped in elements before scaling: 12 counted, 10 on the device and a multiplier of 10 give
    // 100, not 120.
    return multiplier * std::min(count, CUT_RPT_UTILITY::get_dev_elements_available(element));
}

int ZTK_GSTATS_BY_TLR::count_resources(int group, DEV_ELEMENT_ENUM element, REGION_SHAPE shape) const
{
    // The key is the group alone, which works because m_new_non_rectangular, and with it the
    // shape, is fixed at construction.
    const auto [entry, is_new] = m_resources.try_emplace(group);
    std::map<DEV_ELEMENT_ENUM, int>& resources = entry->second;
    if (is_new) {
        const bool use_boxes = shape == REGION_SHAPE::BOXES;
        // One walk counts all elements of the region, so a later question about another element
        // needs no new walk. The flag adds 1 or 0.
        ztk_visit_resources(
            *m_chip_map, ztk_get_region_area(m_dfp->get_results().at(group - 1), use_boxes),
            [&](const TSU_CHIP_RESOURCE& resource, int, int, bool counts) { resources[resource.element] += counts; });
    }
    // An element that the walk did not meet is entered here with 0.
    return resources[element];
}

ZTK_GSTATS_BY_ENTITY::ZTK_GSTATS_BY_ENTITY(const CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT(netlist);
    for (const CDB_ATOM_NODE* atom : *netlist) {
        const HDB_NAME_ID instance = get_instance_of(*atom);
        // The next group number is the present size of the list, and a name is appended only if it
        // was new, which keeps map and list in step. Atoms in instances A, B, A give A group 0 and
        // B group 1.
        if (m_name_to_id_map.try_emplace(instance, static_cast<int>(m_id_to_name_map.size())).second)
            m_id_to_name_map.push_back(instance);
    }
    DEBUG_PRINTF("ZTK_GSTATS_BY_ENTITY: created %d groups", static_cast<int>(m_id_to_name_map.size()));
}

int ZTK_GSTATS_BY_ENTITY::get_group_id(const CDB_ATOM_NODE* n) const
{
    INTERNAL_ASSERT(n);
    // Only instances seen by the constructor are known, so an atom whose parent held none of the
    // netlist's atoms then fails the assert.
    const auto iter = m_name_to_id_map.find(get_instance_of(*n));
    INTERNAL_ASSERT_TEXT(iter != m_name_to_id_map.end(), "iter != m_end_name_to_id_map");
    return iter->second;
}

std::optional<std::string> ZTK_GSTATS_BY_ENTITY::get_group_name(int group) const
{
    // A group out of range gives nullopt here, where the region grouper's at() would throw.
    if (group < 0 || group >= get_num_groups())
        return std::nullopt;
    const HDB_INSTANCE_NAME* iname = HDB_NAME_MGR::get_iname(m_id_to_name_map[group]);
    INTERNAL_ASSERT(iname);
    return iname->get_short_hpath();
}
