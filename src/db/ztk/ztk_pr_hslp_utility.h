// Which reconfigurable region sets the high-speed or low-power setting of each power tile.
#pragma once

#include <set>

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

    /// The writer of the masks that receives the tiles; it must outlive commit_data().
    virtual void set_scribe(MSF_SCRIBE_INTERFACE* scribe) = 0;
    /// A tile that static logic uses at high speed stays with the static logic.
    virtual void note_tile_used_by_partition(int pid, int tile, int power_setting) = 0;
    /// The region wants the tile at the cell; a second region that wants it gives it to the static logic.
    virtual void prefer_tile_for_region(int x, int y, int region) = 0;
    /// The tiles that two regions wanted, and those that the imported static logic uses at low power.
    virtual void get_tile_sets(const TILE_SET** contested_tiles, const TILE_SET** static_low_power_tiles) const = 0;

protected:
    ZTK_PR_HSLP_UTILITY() = default;
    ZTK_PR_HSLP_UTILITY(const ZTK_PR_HSLP_UTILITY&) = delete;
    ZTK_PR_HSLP_UTILITY& operator=(const ZTK_PR_HSLP_UTILITY&) = delete;
    /// The instance is deleted as what it is, by destroy().
    ~ZTK_PR_HSLP_UTILITY() = default;
};
