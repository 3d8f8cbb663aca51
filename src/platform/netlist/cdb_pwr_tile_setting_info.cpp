/*
 * Keeps a setting and two marks for each power tile, and answers questions about places on the die
 * by turning a global id into a cell, the cell into a tile index, and the index into an entry of
 * m_tiles. The tiles must be made before any place can be found in one. The usage counts in the
 * statistics come from the marks that compute_used_tiles leaves, so it has to run first once the
 * netlists have changed.
 */
#include "platform/netlist/cdb_pwr_tile_setting_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

const DDKN_DIE_INFO* get_current_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device && device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
}

void count_tile(CDB_PWR_TILE_SETTING_INFO::COUNTS& counts, CDB_PWR_TILE_SETTING_ENUM setting, bool is_used)
{
    // Every setting but low power counts as high-speed, the invalid one included, so high_speed
    // and low_power add up to total.
    const bool is_low_power = setting == CDB_PWR_TILE_SETTING_LOW_POWER;
    ++counts.total;
    ++(is_low_power ? counts.low_power : counts.high_speed);
    if (is_used)
        ++(is_low_power ? counts.used_low_power : counts.used_high_speed);
}

} // namespace

const CDB_PWR_TILE_SETTING_INFO::TILE& CDB_PWR_TILE_SETTING_INFO::at(int tile) const
{
    INTERNAL_ASSERT(tile >= 0 && tile < get_num_pwr_setting_tiles());
    return m_tiles[tile];
}

CDB_PWR_TILE_SETTING_INFO::TILE& CDB_PWR_TILE_SETTING_INFO::at(int tile)
{
    return const_cast<TILE&>(std::as_const(*this).at(tile));
}

void CDB_PWR_TILE_SETTING_INFO::init_data_if_needed()
{
    const DDKN_DIE_INFO* die = get_current_die();
    // Tiles that exist already stay as they are, since making them again would reset their
    // settings and constraints.
    if (die && m_tiles.empty())
        init_tiles(die->get_place_info()->get_back_bias_region_info()->get_num_tiles());
}

int CDB_PWR_TILE_SETTING_INFO::get_tile_of(std::uint32_t global_id) const
{
    const DDKN_DIE_INFO* die = get_current_die();
    if (!die || !die->is_valid_global_id(global_id))
        return k_no_tile;
    DEV_LOCATION place = die->get_location(global_id);
    return get_tile_at(place[DEV_LOCATION_X], place[DEV_LOCATION_Y]);
}

int CDB_PWR_TILE_SETTING_INFO::get_tile_at(int x, int y) const
{
    const DDKN_DIE_INFO* die = get_current_die();
    if (!die)
        return k_no_tile;
    const int tile = die->get_place_info()->get_back_bias_region_info()->get_tile_id(x, y);
    // A device tile beyond those kept counts as no tile: with 100 tiles kept, index 99 passes and
    // 100 becomes k_no_tile. An index of -1 passes the test too and is k_no_tile by value.
    return tile < get_num_pwr_setting_tiles() ? tile : k_no_tile;
}

CDB_PWR_TILE_SETTING_ENUM CDB_PWR_TILE_SETTING_INFO::get_pwr_setting(std::uint32_t global_id, int* tile) const
{
    const int found = get_tile_of(global_id);
    if (tile)
        *tile = found;
    // The test comes before the lookup because at() asserts on k_no_tile.
    return found == k_no_tile ? CDB_PWR_TILE_SETTING_INVALID : get_pwr_setting_of_tile(found);
}

CDB_PWR_TILE_SETTING_ENUM CDB_PWR_TILE_SETTING_INFO::get_pwr_setting(const CDB_ATOM_NODE* atom, int* tile) const
{
    return get_pwr_setting(atom->get_location_index(), tile);
}

void CDB_PWR_TILE_SETTING_INFO::compute_used_tiles(const CDB_CHIP_DB_ENTRY* chip)
{
    // Old marks go first, or a tile whose last atom has moved away would stay used.
    for (TILE& tile : m_tiles)
        tile.is_used = false;
    const auto mark = [this](std::uint32_t global_id) {
        if (const int tile = get_tile_of(global_id); tile != k_no_tile)
            set_tile_is_used(tile, true);
    };
    if (const CDB_ATOM_NETLIST* atoms = chip->get_atom_netlist())
        for (const CDB_ATOM_NODE* atom : *atoms)
            mark(atom->get_location_index());
    for (const CDB_RE_NODE* node : chip->get_re_netlist()->nodes())
        mark(node->get_global_id());
}

CDB_PWR_TILE_SETTING_INFO::STATS CDB_PWR_TILE_SETTING_INFO::compute_stats() const
{
    // A set counts a tile once however many LABs it holds; a k_no_tile in it matches no index
    // below.
    std::set<int> lab_tiles;
    if (const DDKN_DIE_INFO* die = get_current_die())
        for (const DEV_ELEMENT_ENUM element : {DEV_ELEMENT_LAB, DEV_ELEMENT_MEMLAB})
            for (const DEV_GLOBAL_ID lab : die->get_global_ids(element))
                lab_tiles.insert(get_tile_of(lab));

    STATS stats;
    for (int index = 0; index < get_num_pwr_setting_tiles(); ++index) {
        count_tile(stats.tiles, m_tiles[index].setting, m_tiles[index].is_used);
        if (lab_tiles.contains(index))
            count_tile(stats.lab_tiles, m_tiles[index].setting, m_tiles[index].is_used);
    }
    return stats;
}
