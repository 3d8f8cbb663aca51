/*
 * Builds the region masks in a scribe and hands them to the chip entry. The constructor numbers
 * the critical regions and derives a table from partition to mask region; the later steps go from
 * an atom to its partition and through that table to the mask to mark. work() marks blocks and
 * then routing, attribute_power_tiles_for_all_regions() adds tiles, and commit_asd_masks() comes
 * last because it gives up the scribe. The steps share m_num_gids_set, which report_gids_set()
 * prints and clears after each.
 */
#include "fitter/fitcc/regions/fitcc_asd_bits_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/regions/fitcc_asd_utility.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"

FITCC_ASD_BITS_UTILITY* FITCC_ASD_BITS_UTILITY::s_asd_bits_util = nullptr;

namespace {

// Distinct from region 0: logic of the non-critical region is marked in a mask too, while logic
// with this value is left out of the masks.
constexpr int k_no_mask_region = -1;
constexpr int k_non_critical_region = 0;
constexpr std::uint32_t k_no_block = 0xFFFFFFFF;
constexpr int k_routing_kind = 0;

} // namespace

FITCC_ASD_BITS_UTILITY* FITCC_ASD_BITS_UTILITY::get_instance()
{
    if (!s_asd_bits_util)
        s_asd_bits_util = new FITCC_ASD_BITS_UTILITY(MSF_SCRIBE_MGR::create_msf_scribe());
    INTERNAL_ASSERT(s_asd_bits_util);
    return s_asd_bits_util;
}

// Needs an existing instance. Clearing the pointer lets the next get_instance() build a new one
// with a new scribe.
void FITCC_ASD_BITS_UTILITY::destroy()
{
    INTERNAL_ASSERT(s_asd_bits_util);
    delete s_asd_bits_util;
    s_asd_bits_util = nullptr;
}

// Asks for the utility without recreating it: the call can come from inside the utility's own
// create_asd_bitmasks(), and a recreation would delete the object that is running. The plain
// pointer is kept, so the utility must outlive this builder.
FITCC_ASD_BITS_UTILITY::FITCC_ASD_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe)
    : FITCC_BITS_UTILITY(scribe), m_asd_util(FITCC_ASD_UTILITY::get_instance(false))
{
    // The regions come first, since the partition table is looked up from m_asd_to_msf.
    register_asd_regions();
    build_partition_to_msf_table();
}

// The scribe of masks that were never committed goes with the builder.
FITCC_ASD_BITS_UTILITY::~FITCC_ASD_BITS_UTILITY()
{
    MSF_SCRIBE_MGR::destroy_msf_scribe(m_scribe);
}

// Mask numbers run from 1 without gaps, in ascending order of region number because the ids come
// from a sorted set: regions 3 and 7 become 1 and 2, and m_max_msf_id ends at 2.
// collect_power_tiles() sizes its table by that maximum, so a gap fails the assertion here.
void FITCC_ASD_BITS_UTILITY::register_asd_regions()
{
    m_asd_to_msf.clear();
    INTERNAL_ASSERT(m_scribe);
    m_max_msf_id = 0;
    const std::uint32_t num_regions = m_asd_util->get_num_asd_regions();
    m_scribe->set_num_regions(num_regions);
    m_asd_to_msf.emplace(k_non_critical_region, static_cast<int>(MSF_STATIC_REGION_ID));
    std::uint32_t registerd_regions = 0;
    std::uint32_t unregisterd_regions = 0;
    for (auto it = m_asd_util->asd_region_ids_begin(); it != m_asd_util->asd_region_ids_end(); ++it) {
        if (!m_asd_util->is_critical_asd_region(*it)) {
            ++unregisterd_regions;
            continue;
        }
        const int msf_id = static_cast<int>(m_scribe->register_region_id(*it));
        m_asd_to_msf.emplace(*it, msf_id);
        INTERNAL_ASSERT(msf_id == m_max_msf_id + 1);
        m_max_msf_id = msf_id;
        ++registerd_regions;
    }
    INTERNAL_ASSERT(registerd_regions + unregisterd_regions == num_regions);
}

// A partition starts without a mask region and gets one only if its region is in m_asd_to_msf.
// With regions 3 and 7 registered, a partition in region 7 gets 2, and one in region 0 gets the
// static region's number.
void FITCC_ASD_BITS_UTILITY::build_partition_to_msf_table()
{
    const int num_partitions = m_asd_util->get_num_partitions();
    m_pid_to_msf.assign(static_cast<std::size_t>(num_partitions), k_no_mask_region);
    for (int pid = 0; pid < num_partitions; ++pid) {
        const auto it = m_asd_to_msf.find(m_asd_util->get_asd_region_id_for_partition(pid));
        if (it != m_asd_to_msf.end())
            m_pid_to_msf[pid] = it->second;
    }
}

// The validity test rejects only two reserved values, so the id is also checked against the
// table's range before it is used as an index.
int FITCC_ASD_BITS_UTILITY::get_msf_id_for_node(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom, "node");
    const int pid = m_asd_util->get_partition_id_for_node(atom);
    // A partition that the table does not know has no mask region.
    if (!m_asd_util->is_valid_partition_id(pid) || pid < 0 || static_cast<std::size_t>(pid) >= m_pid_to_msf.size())
        return k_no_mask_region;
    return m_pid_to_msf[pid];
}

void FITCC_ASD_BITS_UTILITY::work()
{
    const GEN_PROFILER profile("FITCC", "FITCC_ASD_BITS_UTILITY::work");
    m_num_gids_set = 0;
    attribute_block_gids_to_asd_regions();
    report_gids_set("attribute_block_gids_to_asd_regions");
    attribute_routing_gids_to_asd_regions();
    report_gids_set("attribute_routing_gids_to_asd_regions");
    m_scribe->set_revision_flag(false);
}

void FITCC_ASD_BITS_UTILITY::attribute_block_gids_to_asd_regions()
{
    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist);
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        const std::uint32_t block = get_top_level_block_of_atom(atom);
        // The missing block is ruled out first, because is_owned_place_block() asserts that the id
        // names a place block.
        if (block == k_no_block || !is_owned_place_block(block))
            continue;
        const int msf_id = get_msf_id_for_node(atom);
        // Many atoms share one block. If ten atoms of one region lie in it, the first sets the bit
        // and the other nine stop here, so the count is of bits set and not of atoms. An atom of
        // another region still marks the same block in its own mask.
        if (msf_id == k_no_mask_region ||
            m_scribe->test_block_gid(block, static_cast<MSF_REGION_ID>(msf_id), MSF_BLOCK_REGION_OWNERSHIP))
            continue;
        m_scribe->set_block_gid(block, static_cast<MSF_REGION_ID>(msf_id), MSF_BLOCK_REGION_OWNERSHIP);
        ++m_num_gids_set;
    }
}

void FITCC_ASD_BITS_UTILITY::attribute_routing_gids_to_asd_regions()
{
    for_each_atom_routing_node([this](const CDB_RE_NODE& re_node, const CDB_ATOM_NODE* atom) {
        const int msf_id = get_msf_id_for_node(atom);
        if (msf_id == k_no_mask_region)
            return;
        for (const CDB_RE_OBJECT* output : re_node.oterms()) {
            // Starts from the driver's region, with a new set for each output, so that
            // destinations of one output do not reach the wires of another.
            std::set<int> all_regions{msf_id};
            attribute_net_routing_to_asd_regions(output, &all_regions);
        }
    });
}

// Walks depth first from an output to the atoms it feeds, collecting their regions in the shared
// set. A wire is marked only after the walk beyond it returns, so its regions include the driver's
// and those of the atoms it leads to. With a driver in region 1 and a wire leading to an atom in
// region 2, the set grows from {1} to {1, 2} and the wire is marked in both.
void FITCC_ASD_BITS_UTILITY::attribute_net_routing_to_asd_regions(const CDB_RE_OBJECT* output,
                                                                  std::set<int>* all_regions)
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    INTERNAL_ASSERT(all_regions);
    for (const CDB_RE_OBJECT* destination : output->fanouts()) {
        const CDB_RE_NODE* node = destination->get_my_node();
        if (node->is_src_or_dest()) {
            const CDB_ATOM_ITERM* dest_atom_iterm = destination->get_equivalent_atom_iterm();
            INTERNAL_ASSERT(dest_atom_iterm);
            const CDB_ATOM_NODE* dest_atom_node = dest_atom_iterm->get_my_node();
            INTERNAL_ASSERT(dest_atom_node);
            // May insert -1 for an atom without a mask region; set_gid_in_regions() passes over
            // it.
            all_regions->insert(get_msf_id_for_node(dest_atom_node));
            continue;
        }
        for (const CDB_RE_OBJECT* next : node->oterms())
            attribute_net_routing_to_asd_regions(next, all_regions);
        const std::uint32_t gid = node->get_global_id();
        if (is_region_routing_gid(gid))
            set_gid_in_regions(gid, all_regions);
    }
}

void FITCC_ASD_BITS_UTILITY::set_gid_in_regions(std::uint32_t gid, const std::set<int>* all_regions)
{
    INTERNAL_ASSERT(all_regions);
    for (const int region : *all_regions) {
        if (region == k_no_mask_region)
            continue;
        const auto msf_id = static_cast<MSF_REGION_ID>(region);
        // Nets can bring the same element here again, and the test keeps it from being counted
        // twice.
        if (m_scribe->test_routing_gid(gid, msf_id, k_routing_kind))
            continue;
        m_scribe->set_routing_gid(gid, msf_id, k_routing_kind);
        ++m_num_gids_set;
    }
}

void FITCC_ASD_BITS_UTILITY::attribute_power_tiles_for_all_regions()
{
    if (!is_power_tile_family())
        return;
    collect_power_tiles();
    report_gids_set("attribute_power_tiles_for_all_regions");
}

// Needs at least one critical region. Partitions that share a mask region add their tiles to one
// set, so a tile named by two of them is passed on once.
void FITCC_ASD_BITS_UTILITY::collect_power_tiles()
{
    INTERNAL_ASSERT_TEXT(m_max_msf_id != 0, "m_max_msf_id !=0");
    // One more than the maximum, because the mask number is the index and 0 is in use: a maximum
    // of 2 needs three sets.
    m_region_power_tiles.assign(static_cast<std::size_t>(m_max_msf_id) + 1, {});
    for (int pid = 0; pid < m_asd_util->get_num_partitions(); ++pid) {
        const int msf_id = m_pid_to_msf[pid];
        if (msf_id != k_no_mask_region)
            m_asd_util->add_partition_power_tiles(&m_region_power_tiles[msf_id], pid);
    }
    for (int region = 0; region <= m_max_msf_id; ++region) {
        const std::set<std::uint32_t>& tiles = m_region_power_tiles[region];
        m_scribe->set_region_power_tiles(std::set<int>(tiles.begin(), tiles.end()), static_cast<MSF_REGION_ID>(region));
        m_num_gids_set += static_cast<int>(tiles.size());
    }
}

// The masks must be written while the scribe still exists. This class keeps no pointer to them
// after passing them to the chip entry.
void FITCC_ASD_BITS_UTILITY::commit_asd_masks()
{
    INTERNAL_ASSERT(m_scribe);
    MSF_MASKS* masks = MSF_MASKS_MGR::create_msf_masks(m_asd_util->get_num_asd_regions());
    m_scribe->write_masks(masks);
    m_env->get_chip_db_entry()->set_asd_masks(masks);
    MSF_SCRIBE_MGR::destroy_msf_scribe(m_scribe);
    // Keeps the destructor from handing over the same scribe a second time.
    m_scribe = nullptr;
}
