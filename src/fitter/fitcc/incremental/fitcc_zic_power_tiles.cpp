// The power settings that preserved partitions bring from their earlier fit, merged into the chip's tiles.
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <optional>
#include <set>

namespace {

// The tiles that the earlier fit of a partition set, and those that it used.
struct PARTITION_TILES {
    // Held by reference, so the view must not outlive the partition whose tile data it reads.
    const BPM_TILE_DATA& data;

    // CDB_PWR_TILE_SETTING_INVALID where the partition set none.
    CDB_PWR_TILE_SETTING_ENUM setting_of(int tile) const
    {
        // The map has three outcomes for a tile: absent means no setting, true means high speed
        // and false means low power. Testing the value alone would confuse absent with low power.
        const auto found = data.locked_to_high_speed.find(tile);
        if (found == data.locked_to_high_speed.end())
            return CDB_PWR_TILE_SETTING_INVALID;
        return found->second ? CDB_PWR_TILE_SETTING_HIGH_SPEED : CDB_PWR_TILE_SETTING_LOW_POWER;
    }
    bool used(int tile) const { return data.locked_to_high_speed.contains(tile); }
};

// Netlist types whose tile settings count when they set a tile that kept routing passes.
bool sets_tiles_for_routing(BPM_PARTITION_SOURCE type)
{
    return type == BPM_PARTITION_SOURCE_POST_FIT || type == BPM_PARTITION_SOURCE_POST_FIT_STRICT;
}

// Netlist types whose tile count must agree with the device's.
bool carries_tiles(BPM_PARTITION_SOURCE type)
{
    return sets_tiles_for_routing(type) || type == BPM_PARTITION_SOURCE_HYBRID ||
           type == BPM_PARTITION_SOURCE_IMPORTED_POST_FIT;
}

// Applies settings and tallies them in one step, so the totals match the number of calls to set.
struct TILE_COUNTS {
    int high = 0;
    int low = 0;

    void set(CDB_PWR_TILE_SETTING_INFO* tiles, int tile, CDB_PWR_TILE_SETTING_ENUM setting)
    {
        tiles->set_pwr_setting_of_tile(tile, setting);
        // The conditional picks which counter to increment. Every setting other than high speed is
        // counted as low.
        ++(setting == CDB_PWR_TILE_SETTING_HIGH_SPEED ? high : low);
        tiles->set_tile_is_constrained(tile, true);
    }
};

// Collects the tiles crossed by the routing constraints. The wrapper pointer is dereferenced
// unchecked, so the caller must first make sure that it is not null.
std::set<int> tiles_of_kept_routing(const CDB_PWR_TILE_SETTING_INFO* tiles)
{
    std::set<int> routed;
    const RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : rcf->get_signal_constraints())
        for (const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : net->steps()) {
            // Destination and branch steps contribute no tile of their own.
            if (step.is_destination() || step.get_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_BRANCH))
                continue;
            for (const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice : step.choices()) {
                // Only a choice that names exactly one valid resource can be mapped to a tile; a
                // choice among several elements does not say which tile the route will use.
                if (choice.is_destination() || !choice.is_single_element() ||
                    choice.get_resource_id() == DEV_ILLEGAL_GLOBAL_ID)
                    continue;
                const int tile = tiles->get_tile_of(choice.get_resource_id());
                if (tile != CDB_PWR_TILE_SETTING_INFO::k_no_tile)
                    routed.insert(tile);
            }
        }
    return routed;
}

} // namespace

// Either freezes the chip's present settings or merges those of the partitions. If neither case
// applies, no tile is touched and the totals stay zero.
void FITCC_ZIC_UTILITY::constrain_tiles() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::merge_pwr_tile_setting_info");
    const bool low_from_imports = cfg_is_on("fitcc_zic_preserve_low_power_tiles_from_zxp");
    CDB_PWR_TILE_SETTING_INFO* tile_info = m_env->get_chip_db_entry()->get_pwr_tile_setting_info();
    TILE_COUNTS counts;
    int num_tiles = 0;

    if (m_facade->is_brackwen() || m_facade->is_incremental_tapwell() || m_facade->is_fitter_eco()) {
        // A compile that takes the whole earlier fit keeps every tile as it is.
        num_tiles = tile_info->get_num_pwr_setting_tiles();
        // Writing a tile's own setting back leaves its value alone; the call is made to mark the
        // tile as constrained and to count it.
        for (int tile = 0; tile < num_tiles; ++tile)
            counts.set(tile_info, tile, tile_info->get_pwr_setting_of_tile(tile));
    } else if (m_bp_manager && get_partition_info()) {
        num_tiles = merge_partition_tiles(tile_info, low_from_imports, &counts.high, &counts.low);
    }
    DEBUG_PRINTF("Found %d of %d tiles with previous power settings, constrained %d tiles to max power (%d due to "
                 "conflicts), %d tiles to min power, and ignored %d tiles",
                 counts.high + counts.low, num_tiles, counts.high, 0, counts.low, 0);
}

// Works in three passes: agree on the tile count, find the tiles under kept routing, then choose a
// setting for each tile. Returns the tile count and overwrites both output totals.
int FITCC_ZIC_UTILITY::merge_partition_tiles(CDB_PWR_TILE_SETTING_INFO* tile_info, bool low_from_imports, int* high,
                                             int* low) const
{
    const int num_partitions = m_bp_manager->get_num_partitions();
    const auto keeps_tiles = [this](int pid) {
        return m_partition_info.at(pid).preserve_tiles && !m_partition_info.at(pid).tiles_invalid;
    };

    int num_tiles = tile_info->get_num_pwr_setting_tiles();
    for (int pid = 0; pid < num_partitions; ++pid) {
        if (!carries_tiles(m_bp_manager->get_partition(pid).source) || !keeps_tiles(pid))
            continue;
        const int n = m_bp_manager->get_partition(pid).tiles.num_tiles;
        // The first positive count becomes the reference. With an empty chip table and partitions
        // of 0, 500 and 500 tiles, the result is 500; a further partition with 400 would fail the
        // assertion, while one with 0 passes.
        if (num_tiles < 1)
            num_tiles = n;
        else
            INTERNAL_ASSERT_TEXT(n <= 0 || n == num_tiles,
                                 "num_tiles == m_bp_manager->get_partition_num_pwr_setting_tiles(pid)");
    }
    // The table must be filled before the checks below, which expect it to have the agreed size
    // and a valid setting for each tile.
    if (num_tiles > 0)
        tile_info->init_data_if_needed();
    INTERNAL_ASSERT_TEXT(num_tiles == tile_info->get_num_pwr_setting_tiles(),
                         "num_tiles == tile_info->get_num_pwr_setting_tiles()");

    bool some_user_partition_keeps_tiles = false;
    for (int pid = 0; pid < num_partitions; ++pid)
        if (m_bp_manager->get_partition(pid).kind == BPM_PARTITION_KIND_USER && keeps_tiles(pid))
            some_user_partition_keeps_tiles = true;
    // The null test guards the helper's dereference. With an empty set, the weakest candidate
    // below, other, can never be applied.
    const std::set<int> routed = rcf_drl_get_rcf_wrapper_ptr() && some_user_partition_keeps_tiles
                                     ? tiles_of_kept_routing(tile_info)
                                     : std::set<int>();

    TILE_COUNTS counts;
    for (int tile = 0; tile < num_tiles; ++tile) {
        INTERNAL_ASSERT_TEXT(tile_info->get_pwr_setting_of_tile(tile) != CDB_PWR_TILE_SETTING_INVALID,
                             "orig_tile_setting != CDB_PWR_TILE_SETTING_INVALID");
        // Three candidates in falling priority: force_high and locked come from partitions that
        // keep both routing and tiles, while other needs only a post-fit source and takes effect
        // only under kept routing.
        bool force_high = false;
        std::optional<CDB_PWR_TILE_SETTING_ENUM> locked;
        std::optional<CDB_PWR_TILE_SETTING_ENUM> other;
        for (int pid = 0; pid < num_partitions; ++pid) {
            const FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(pid);
            const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
            const PARTITION_TILES tiles{partition.tiles};
            const CDB_PWR_TILE_SETTING_ENUM s = tiles.setting_of(tile);
            if (info.tiles_invalid || partition.tiles.num_tiles == 0 || s == CDB_PWR_TILE_SETTING_INVALID)
                continue;
            // An imported partition's low-power settings count only on request; its high-speed ones always.
            const bool counts_low = low_from_imports || !info.imported;
            // With the option off, an imported partition's low-power tile is skipped here but its
            // high-speed tile still counts. When partitions disagree, the setting with the smaller
            // enumerator value wins.
            if (sets_tiles_for_routing(partition.source) && (counts_low || s == CDB_PWR_TILE_SETTING_HIGH_SPEED))
                other = std::min(other.value_or(s), s);
            if (tiles.used(tile) && info.preserve_routing && !info.routing_invalid && info.preserve_tiles &&
                !info.tiles_invalid) {
                // One high-speed vote settles the tile, whatever the order of partitions: low
                // power from one and high speed from another gives high speed. So when locked is
                // finally used, it can only be low power.
                force_high = force_high || s == CDB_PWR_TILE_SETTING_HIGH_SPEED;
                if (counts_low)
                    locked = std::min(locked.value_or(s), s);
            }
        }
        if (force_high)
            counts.set(tile_info, tile, CDB_PWR_TILE_SETTING_HIGH_SPEED);
        else if (locked)
            counts.set(tile_info, tile, *locked);
        else if (other && routed.contains(tile))
            counts.set(tile_info, tile, *other);
        // Runs for every tile, including those left unconstrained, so no used mark survives the
        // merge.
        tile_info->set_tile_is_used(tile, false);
    }
    *high = counts.high;
    *low = counts.low;
    return num_tiles;
}

// Returns zero for a location with no recorded reduction.
int FITCC_ZIC_UTILITY::get_rcf_row_clock_capacity_reduction(int x, int y) const
{
    // Avoids building a key string when there is nothing to look up.
    if (m_rcf_cr_info.empty())
        return 0;
    // Keys are text built from the coordinates, so x = 3 and y = 7 looks up "X3Y7". Whatever fills
    // the map must use exactly this form, or the lookup silently yields zero.
    const auto found = m_rcf_cr_info.find(fmt::format("X{}Y{}", x, y));
    return found == m_rcf_cr_info.end() ? 0 : static_cast<int>(found->second);
}
