// Which reconfigurable region sets the high-speed or low-power setting of each power tile.
#pragma once

#include <map>
#include <set>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_PWR_TILE_SETTING_INFO;
class MSF_SCRIBE_INTERFACE;

/// Collects during one fit the tiles that the static logic needs at high speed and the tiles that each reconfigurable
/// region would like to own, and hands each region its tiles at commit_data(). The static logic wins every conflict.
/// Regions are numbered as the masks number them: 0 is the static region, 1 and up are reconfigurable.
class ZTK_PR_HSLP_UTILITY {
public:
    using TILE_SET = std::set<unsigned>;

    static ZTK_PR_HSLP_UTILITY* get_instance();
    static void destroy();
    /// Hands every region from 0 to the highest that asked its tiles. Nothing happens without PR partitions.
    static void commit_data();

    ZTK_PR_HSLP_UTILITY(const ZTK_PR_HSLP_UTILITY&) = delete;
    ZTK_PR_HSLP_UTILITY& operator=(const ZTK_PR_HSLP_UTILITY&) = delete;

    /// The writer of the masks that receives the tiles; it must outlive commit_data().
    void set_scribe(MSF_SCRIBE_INTERFACE* scribe) { m_scribe = scribe; }
    /// A tile that static logic uses at high speed stays with the static logic.
    void note_tile_used_by_partition(int pid, int tile, int power_setting);
    /// The region wants the tile at the cell; a second region that wants it gives it to the static logic.
    void claim_tile_at_location(int x, int y, int region);
    /// The tiles that two regions wanted, and those that the imported static logic uses at low power.
    void get_tile_sets(const TILE_SET** contested_tiles, const TILE_SET** static_low_power_tiles) const;

private:
    ZTK_PR_HSLP_UTILITY();

    void take_static_tiles_from_partitions();
    void assign_tiles() const;
    std::vector<TILE_SET> distribute_preferences() const;

    TILE_SET m_contested_tiles;
    TILE_SET m_required_static_high_tiles;
    TILE_SET m_static_low_power_tiles;
    std::map<unsigned, int> m_tile_preferences; // by tile, the region that wants it; 0 after a conflict
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    const CDB_PWR_TILE_SETTING_INFO* m_tile_setting_info = nullptr;
    MSF_SCRIBE_INTERFACE* m_scribe = nullptr;
    bool m_has_pr_partitions = false;
    bool m_is_persona_revision = false;
    int m_num_partitions = -1;
    int m_highest_msf_id_found = -1;
};
