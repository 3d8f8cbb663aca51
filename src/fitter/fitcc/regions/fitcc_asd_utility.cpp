/*
 * Reads the compiled partitions once, at construction, into a map from partition to region and a
 * set of critical region numbers, and answers the queries of the mask builder from them. The
 * feature stays off unless the project, the family, the setting and the partitions all allow it.
 * create_asd_bitmasks() starts the builder on the routed design, and commit_asd_bitmasks() later
 * completes, hands over and destroys that same builder, so the two belong in this order.
 */
#include "fitter/fitcc/regions/fitcc_asd_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_asd_bits_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"

#include <memory>

namespace {

constexpr int k_non_critical_region = 0;
constexpr int k_no_region = -1;
constexpr int k_invalid_partition = -2; // besides BPM_OPEN

// Owns the instance; callers of get_instance() only borrow it, and their pointers end with a
// recreation or destroy().
std::unique_ptr<FITCC_ASD_UTILITY> s_instance;

} // namespace

FITCC_ASD_UTILITY* FITCC_ASD_UTILITY::get_instance(bool recreate)
{
    if (recreate)
        s_instance.reset();
    if (!s_instance)
        s_instance = std::make_unique<FITCC_ASD_UTILITY_IMPL>();
    return s_instance.get();
}

void FITCC_ASD_UTILITY::destroy()
{
    s_instance.reset();
}

// Each check runs only if the one before it passed, since it uses what that one established. An
// instance that stops early keeps an empty map and set, so it reports no partitions and no
// regions.
FITCC_ASD_UTILITY_IMPL::FITCC_ASD_UTILITY_IMPL()
{
    m_partition_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (!m_partition_manager)
        return;
    m_enabled = m_partition_manager->get_project_info()->get_support_level_for_feature(
                    IDU_FEATURE_ERROR_DETECTION_REGIONS) == IDU_SUPPORTED;
    if (m_enabled) {
        m_env = FITCC_ENV::get_env();
        INTERNAL_ASSERT(m_env);
        m_enabled = family_supports_asd();
    }
    if (m_enabled) {
        m_bp_manager = m_env->get_boundary_port_manager();
        m_enabled = m_bp_manager && compute_asd_regions();
    }
}

bool FITCC_ASD_UTILITY_IMPL::family_supports_asd() const
{
    INTERNAL_ASSERT(m_env);
    if (!DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(),
                                            DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION)) {
        DEBUG_PRINTF("FITCC_ASD_UTILITY - Family doesn't support sensitivity detection");
        return false;
    }
    // A function-local static, so recreated instances share this one setting object.
    static const CFG_READ_ONCE<bool> s_is_enabled("enable_adv_seu_detection");
    return s_is_enabled;
}

// Returns false, which turns the feature off, when no partition is in a critical region.
// Partitions in regions 0, 3, 7 and 3 give four map entries but only the set {3, 7}, so the region
// count is 2.
bool FITCC_ASD_UTILITY_IMPL::compute_asd_regions()
{
    m_asd_region_ids.clear();
    m_pid_to_asd_id.clear();
    for (const auto& [key, partition] : m_partition_manager->get_partition_map()) {
        if (!partition)
            continue;
        const int region = partition->get_asd_region_id();
        const int pid = m_bp_manager->get_partition_id(partition->get_name());
        DEBUG_PRINTF(" Partition %s id % d, assigned to ASD region %d", partition->get_name().c_str(), pid, region);
        // Region 0 stays out of the set but still gets its map entry below, which is how its
        // partitions find the non-critical mask.
        if (region != k_non_critical_region)
            m_asd_region_ids.insert(region);
        else
            WFITCC_FITCC_ASD_SKIP_PARTITION.post(partition->get_name());
        m_pid_to_asd_id.try_emplace(pid, region);
    }
    IFITCC_FITCC_ASD_REGIONS_FOUND.post(static_cast<int>(m_asd_region_ids.size()));
    const std::size_t num_partitions = static_cast<std::size_t>(m_bp_manager->get_num_partitions());
    // try_emplace keeps the first entry for an id, so two names that resolve to the same id leave
    // the map one short of the manager's count and fail here.
    INTERNAL_ASSERT(m_pid_to_asd_id.size() == num_partitions);
    return !m_asd_region_ids.empty();
}

// Needs no look at m_enabled: the set is filled only on the path that also enables the instance.
bool FITCC_ASD_UTILITY_IMPL::is_bitmask_creation_enabled() const
{
    return get_num_asd_regions() != 0 && !cfg_is_on("fitcc_asd_disable_bitmask_creation");
}

void FITCC_ASD_UTILITY_IMPL::create_asd_bitmasks()
{
    if (is_bitmask_creation_enabled())
        FITCC_ASD_BITS_UTILITY::get_instance()->work();
}

// If no builder is left from create_asd_bitmasks(), get_instance() makes one whose masks have no
// blocks or routing. The power tiles go in before the commit, which gives up the scribe they are
// written to.
void FITCC_ASD_UTILITY_IMPL::commit_asd_bitmasks()
{
    if (!is_bitmask_creation_enabled())
        return;
    FITCC_ASD_BITS_UTILITY* bits = FITCC_ASD_BITS_UTILITY::get_instance();
    bits->attribute_power_tiles_for_all_regions();
    bits->commit_asd_masks();
    FITCC_ASD_BITS_UTILITY::destroy();
}

int FITCC_ASD_UTILITY_IMPL::get_asd_region_id_for_partition(int pid) const
{
    const auto it = m_pid_to_asd_id.find(pid);
    return it == m_pid_to_asd_id.end() ? k_no_region : it->second;
}

// A partition may itself carry the number -1, so that is excluded along with region 0.
bool FITCC_ASD_UTILITY_IMPL::is_critical_asd_region(int region) const
{
    return region != k_no_region && region != k_non_critical_region;
}

// A disabled instance may have no manager to ask; its queries still answer, here with no partition.
int FITCC_ASD_UTILITY_IMPL::get_partition_id_for_node(const CDB_ATOM_NODE* atom) const
{
    return m_bp_manager ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
}

// Rules out the two reserved values only; it does not tell whether the id is in the map.
bool FITCC_ASD_UTILITY_IMPL::is_valid_partition_id(int pid) const
{
    return pid != BPM_OPEN && pid != k_invalid_partition;
}

// Adds to the caller's set without clearing it, so that several partitions can be gathered into
// one region. Only the tiles locked to high speed count: of six tiles with 2 and 5 locked, 2 and 5
// are inserted. The partition must have tiles, though none need be locked.
void FITCC_ASD_UTILITY_IMPL::add_partition_power_tiles(std::set<std::uint32_t>* tile_set, int pid) const
{
    // Without a manager, no partition has tiles.
    const int int_num_tiles = m_bp_manager ? m_bp_manager->get_partition(pid).tiles.num_tiles : 0;
    INTERNAL_ASSERT(int_num_tiles > 0);
    const BPM_TILE_DATA& tiles = m_bp_manager->get_partition(pid).tiles;
    INTERNAL_ASSERT(tile_set != 0);
    for (int tile = 0; tile < int_num_tiles; ++tile)
        if (tiles.locked_to_high_speed.contains(tile))
            tile_set->insert(static_cast<std::uint32_t>(tile));
}
