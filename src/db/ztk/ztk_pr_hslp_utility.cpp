/*
 * Settles which mask region owns each power tile and passes the result to the mask writer. One
 * process-wide instance gathers claims during the fit: static high-speed use goes into one set,
 * the wishes of regions into a map by tile. Nothing is decided between static use and a wish until
 * commit_data(), so the two kinds of claim may arrive in any order. In a persona revision the
 * static claims are instead read from the partitions when the instance is built. The scribe has to
 * be set before the commit whenever a region has asked for a tile.
 */
#include "db/ztk/ztk_pr_hslp_utility.h"

#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_util.h"

#include <map>
#include <vector>

namespace {

class ZTK_PR_HSLP_UTILITY_IMPL final : public ZTK_PR_HSLP_UTILITY {
public:
    ZTK_PR_HSLP_UTILITY_IMPL();

    void set_scribe(MSF_SCRIBE_INTERFACE* scribe) override { m_scribe = scribe; }
    void note_tile_used_by_partition(int pid, int tile, int power_setting) override;
    void prefer_tile_for_region(int x, int y, int region) override;
    void get_tile_sets(const TILE_SET** contested_tiles, const TILE_SET** static_low_power_tiles) const override;

    void assign_tiles() const;

private:
    void take_static_tiles_from_partitions();
    std::vector<TILE_SET> distribute_preferences() const;

    TILE_SET m_contested_tiles;
    // Becomes the set of region 0 at the commit, contested tiles included.
    TILE_SET m_required_static_high_tiles;
    TILE_SET m_static_low_power_tiles;
    std::map<unsigned, int> m_tile_preferences; // by tile, the region that wants it; 0 after a conflict
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    const CDB_PWR_TILE_SETTING_INFO* m_tile_setting_info = nullptr;
    MSF_SCRIBE_INTERFACE* m_scribe = nullptr;
    bool m_has_pr_partitions = false;
    bool m_is_persona_revision = false;
    int m_num_partitions = -1;
    // Stays -1 until a region asks for a real tile; otherwise it fixes how many regions are handed
    // a set.
    int m_highest_msf_id_found = -1;
};

std::unique_ptr<ZTK_PR_HSLP_UTILITY_IMPL> s_instance;

constexpr int k_static_region = 0;
/// Tile indices below this one are no power tile.
constexpr int k_first_power_tile = 1;

/// A fit that makes no masks, or runs every tile at high speed, has no region that asks for tiles.
bool tiles_need_no_regions()
{
    return cfg_is_on("fitcc_pr_disable_bitmask_creation") ||
           cfg_is_on("cdb_force_all_high_speed_low_power_tiles_to_high_speed") ||
           cfg_is_on("vpr_force_used_high_speed_low_power_tiles_to_high_speed");
}

ZTK_PR_UTILITY* get_pr_utility()
{
    ZTK_PR_UTILITY* utility = ZTK_PR_UTILITY::get_instance(false);
    INTERNAL_ASSERT_TEXT(utility, "ztk_pr_util");
    return utility;
}

} // namespace

ZTK_PR_HSLP_UTILITY* ZTK_PR_HSLP_UTILITY::get_instance()
{
    // The constructor asserts that the ZTK_PR_UTILITY instance exists, so that one has to be
    // created before the first call here.
    if (!s_instance)
        s_instance.reset(new ZTK_PR_HSLP_UTILITY_IMPL);
    return s_instance.get();
}

void ZTK_PR_HSLP_UTILITY::destroy()
{
    s_instance.reset();
}

void ZTK_PR_HSLP_UTILITY::commit_data()
{
    // The commit does not create the instance: without an earlier get_instance(), or after
    // destroy(), it is an internal error.
    INTERNAL_ASSERT_TEXT(s_instance, "l_singleton_pr_hslp_util");
    s_instance->assign_tiles();
}

ZTK_PR_HSLP_UTILITY_IMPL::ZTK_PR_HSLP_UTILITY_IMPL()
{
    const ZTK_PR_UTILITY* pr_utility = get_pr_utility();
    m_has_pr_partitions = pr_utility->has_pr_partitions();
    // Without PR partitions the manager and the tile settings stay null. The other methods
    // therefore test or assert m_has_pr_partitions before they use them.
    if (!m_has_pr_partitions)
        return;
    m_is_persona_revision = pr_utility->is_persona_revision();
    m_bp_manager = CUT_UTIL::get_boundary_port_manager();
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    m_num_partitions = m_bp_manager->get_num_partitions();

    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(cap_inst, "name_mgr");
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT_TEXT(entries, "db_entries");
    const CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(chip, "chip_entry");
    m_tile_setting_info = chip->get_pwr_tile_setting_info();
    INTERNAL_ASSERT_TEXT(m_tile_setting_info, "m_tile_setting_info != NULL");
    // On a chip without power-tile settings no fit records tiles, so the persona's static logic brings none: there
    // is nothing to take, where a missing record on a chip with tiles is a fault.
    if (m_is_persona_revision && m_tile_setting_info->does_tile_data_exist())
        take_static_tiles_from_partitions();
}

void ZTK_PR_HSLP_UTILITY_IMPL::take_static_tiles_from_partitions()
{
    // The static logic of a persona revision is not fitted again: its tiles are those of the persona's fit.
    const ZTK_PR_UTILITY* pr_utility = get_pr_utility();
    // The top partition's tile count bounds the tile indices of every partition: with 100 tiles, 0
    // to 99 are taken and 100 is skipped.
    const int num_tiles = m_bp_manager->get_partition(BPM_TOP_PARTITION).tiles.num_tiles;
    INTERNAL_ASSERT_TEXT(num_tiles > 0, "int_num_tiles > 0");
    for (int pid = 0; pid < m_num_partitions; ++pid) {
        const BPM_TILE_DATA& tiles = m_bp_manager->get_partition(pid).tiles;
        if (pr_utility->is_pr_partition(pid) || tiles.num_tiles == 0)
            continue;
        for (const auto& [tile, is_high_speed] : tiles.locked_to_high_speed) {
            if (tile < 0 || tile >= num_tiles)
                continue;
            (is_high_speed ? m_required_static_high_tiles : m_static_low_power_tiles).insert(tile);
        }
    }
}

void ZTK_PR_HSLP_UTILITY_IMPL::note_tile_used_by_partition(int pid, int tile, int power_setting)
{
    // In a persona revision the constructor has already filled the static sets, so notes from the
    // fit add nothing.
    if (!m_has_pr_partitions || m_is_persona_revision)
        return;
    const ZTK_PR_UTILITY* pr_utility = get_pr_utility();
    INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
    INTERNAL_ASSERT_TEXT(tile >= 0, "itile >= 0");
    // Only high-speed use by static logic is a claim. A low-power use, or a use by a PR partition,
    // leaves no record, so a region can still get the tile.
    if (!pr_utility->is_pr_partition(pid) && power_setting == CDB_PWR_TILE_SETTING_HIGH_SPEED)
        m_required_static_high_tiles.insert(tile);
}

void ZTK_PR_HSLP_UTILITY_IMPL::prefer_tile_for_region(int x, int y, int region)
{
    INTERNAL_ASSERT_TEXT(m_has_pr_partitions, "m_has_pr_partitions");
    const int tile = m_tile_setting_info->get_tile_at(x, y);
    // Such a cell leaves no trace, not even in the highest region number. If every request ends
    // here, the commit sees no asking region.
    if (tile < k_first_power_tile)
        return;
    INTERNAL_ASSERT_TEXT(region < m_num_partitions, "id < m_num_partitions");
    // Static logic at low power does not hold a tile against a region, so the tile leaves that set
    // as soon as a region wants it.
    m_static_low_power_tiles.erase(tile);
    // The first region is kept, and the same region may ask again without effect. If regions 1 and
    // then 2 ask for tile 40, the entry goes from 1 to 0, and a third region finds 0 and runs
    // through the same branch with the same result.
    const auto [preference, is_new] = m_tile_preferences.try_emplace(tile, region);
    if (!is_new && preference->second != region) {
        DEBUG_PRINTF("HSLP_UTIL - tile %d at (%d, %d) was preferred by %d now %d wants it", tile, x, y,
                     preference->second, region);
        preference->second = k_static_region;
        // distribute_preferences() asserts that each tile with preference 0 is in this set, so the
        // two have to change together.
        m_required_static_high_tiles.insert(tile);
        m_contested_tiles.insert(tile);
    }
    // A region whose tile was contested counts too, so it is still handed a set, perhaps an empty
    // one.
    m_highest_msf_id_found = std::max(m_highest_msf_id_found, region);
}

void ZTK_PR_HSLP_UTILITY_IMPL::get_tile_sets(const TILE_SET** contested_tiles,
                                             const TILE_SET** static_low_power_tiles) const
{
    *contested_tiles = &m_contested_tiles;
    *static_low_power_tiles = &m_static_low_power_tiles;
}

std::vector<ZTK_PR_HSLP_UTILITY::TILE_SET> ZTK_PR_HSLP_UTILITY_IMPL::distribute_preferences() const
{
    // The index is the region number, so the size is one more than the highest region: 3 gives
    // four sets, 0 to 3.
    std::vector<TILE_SET> tiles_for_regions(m_highest_msf_id_found + 1);
    tiles_for_regions[k_static_region] = m_required_static_high_tiles;
    int num_to_regions = 0, num_blocked_by_static = 0, num_overlaps = 0;
    for (const auto& [tile, region_id] : m_tile_preferences) {
        INTERNAL_ASSERT_TEXT(region_id < static_cast<int>(tiles_for_regions.size()),
                             "region_id < static_cast<int>(tiles_for_regions.size())");
        if (region_id != k_static_region) {
            // Checked here and not when the region asks, because static use may be noted later.
            // With static tiles 5 and 7 and the preferences 5 to 1, 6 to 1 and 7 to 0, region 0
            // gets 5 and 7, and region 1 gets only 6.
            if (m_required_static_high_tiles.contains(tile)) {
                ++num_blocked_by_static;
            } else {
                tiles_for_regions[region_id].insert(tile);
                ++num_to_regions;
            }
        } else {
            INTERNAL_ASSERT_TEXT(m_required_static_high_tiles.contains(tile),
                                 "m_required_static_high_tiles.find(tile_id) != m_required_static_high_tiles.end()");
            ++num_overlaps;
        }
    }
    DEBUG_PRINTF("ZTK_PR_HSLP_UTILITY_IMPL %d tiles were assigned to PR partitions", num_to_regions);
    DEBUG_PRINTF("ZTK_PR_HSLP_UTILITY_IMPL %d tiles were required by static partitions so couldn't be assigned to PR",
                 num_blocked_by_static);
    DEBUG_PRINTF("ZTK_PR_HSLP_UTILITY_IMPL %d tiles were assigned to static due to PR region overlaps", num_overlaps);
    return tiles_for_regions;
}

void ZTK_PR_HSLP_UTILITY_IMPL::assign_tiles() const
{
    if (!m_has_pr_partitions)
        return;
    // No request at all is accepted only when one of the switches explains it; otherwise the fit
    // has lost its requests and this is an internal error.
    if (m_highest_msf_id_found == -1) {
        if (!tiles_need_no_regions())
            INTERNAL_ERROR("cfg_is_on(\"fitcc_pr_disable_bitmask_creation\") || "
                           "cfg_is_on(\"cdb_force_all_high_speed_low_power_tiles_to_high_speed\") || "
                           "cfg_is_on(\"vpr_force_used_high_speed_low_power_tiles_to_high_speed\")");
        return;
    }
    DEBUG_PRINTF("ZTK_PR_HSLP_UTILITY_IMPL - static required %d tiles",
                 static_cast<int>(m_required_static_high_tiles.size()));
    INTERNAL_ASSERT_TEXT(m_highest_msf_id_found > 0, "m_highest_msf_id_found > 0");
    const std::vector<TILE_SET> tiles_for_regions = distribute_preferences();
    INTERNAL_ASSERT_TEXT(m_scribe, "m_scribe");
    for (int region = 0; region < static_cast<int>(tiles_for_regions.size()); ++region) {
        const TILE_SET& tiles = tiles_for_regions[region];
        // Regions without tiles are passed an empty set, so the scribe hears of each number from 0
        // to the highest.
        m_scribe->set_region_power_tiles(std::set<int>(tiles.begin(), tiles.end()), region);
        DEBUG_PRINTF("ZTK_PR_HSLP_UTILITY_IMPL - MSF partition %d ended up owning %d tiles", region,
                     static_cast<int>(tiles.size()));
    }
}
