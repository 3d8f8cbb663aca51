// The power setting of each tile of the core, on devices whose tiles can run fast or save power.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <vector>

enum CDB_PWR_TILE_SETTING_ENUM : int {
    CDB_PWR_TILE_SETTING_INVALID = -1,
    CDB_PWR_TILE_SETTING_HIGH_SPEED = 0,
    CDB_PWR_TILE_SETTING_LOW_POWER = 1,
};

/// The geometry of the tiles is the current device's. A tile index that does not exist is an internal error.
class CDB_PWR_TILE_SETTING_INFO {
public:
    static constexpr int k_no_tile = -1;

    struct COUNTS {
        int high_speed = 0;
        int low_power = 0;
        int total = 0;
        int used_high_speed = 0;
        int used_low_power = 0;
    };
    struct STATS {
        COUNTS tiles;
        COUNTS lab_tiles; ///< those with at least one LAB
    };

    bool does_tile_data_exist() const { return !m_tiles.empty(); }
    int get_num_pwr_setting_tiles() const { return static_cast<int>(m_tiles.size()); }
    /// Makes that many tiles, each high-speed, unused and unconstrained.
    void init_tiles(int count) { m_tiles.assign(count, {}); }
    /// Does so for the current device's tiles, unless there are tiles already.
    void init_data_if_needed();

    CDB_PWR_TILE_SETTING_ENUM get_pwr_setting_of_tile(int tile) const { return at(tile).setting; }
    void set_pwr_setting_of_tile(int tile, CDB_PWR_TILE_SETTING_ENUM setting) { at(tile).setting = setting; }
    bool tile_is_used(int tile) const { return at(tile).is_used; }
    void set_tile_is_used(int tile, bool used) { at(tile).is_used = used; }
    /// The setting was imposed on the fitter, not chosen by it.
    bool tile_is_constrained(int tile) const { return at(tile).is_constrained; }
    void set_tile_is_constrained(int tile, bool constrained) { at(tile).is_constrained = constrained; }

    /// k_no_tile for a global id that is illegal or lies in no tile.
    int get_tile_of(std::uint32_t global_id) const;
    /// The tile of a cell of the current device; k_no_tile for one in no tile.
    int get_tile_at(int x, int y) const;
    /// The setting at a place, and on request its tile: invalid and k_no_tile for a place in none.
    CDB_PWR_TILE_SETTING_ENUM get_pwr_setting(std::uint32_t global_id, int* tile = nullptr) const;
    CDB_PWR_TILE_SETTING_ENUM get_pwr_setting(const CDB_ATOM_NODE* atom, int* tile = nullptr) const;

    /// What the tile geometry says of a place.
    struct GID_PROPERTIES {
        bool has_pwr_setting = false; ///< the place lies in a tile, so a power setting applies to it
    };
    GID_PROPERTIES get_gid_properties(std::uint32_t global_id) const { return {get_tile_of(global_id) != k_no_tile}; }
    /// The input multiplexer of a block lies in the block's cell: the setting of the driving place's tile. The index
    /// names the multiplexer within its block, which has no tile of its own.
    CDB_PWR_TILE_SETTING_ENUM get_pwr_setting_of_implicit_leim(std::uint32_t global_id, int leim_index,
                                                               int* tile = nullptr) const
    {
        if (leim_index >= 0)
            return get_pwr_setting(global_id, tile);
        if (tile)
            *tile = k_no_tile;
        return CDB_PWR_TILE_SETTING_INVALID;
    }

    /// Marks exactly those tiles as used that hold an atom or a routing element of the chip.
    void compute_used_tiles(const CDB_CHIP_DB_ENTRY* chip);
    STATS compute_stats() const;

private:
    friend class CDB_ARCHIVER;

    struct TILE {
        CDB_PWR_TILE_SETTING_ENUM setting = CDB_PWR_TILE_SETTING_HIGH_SPEED;
        bool is_used = false;
        bool is_constrained = false;
    };

    TILE& at(int tile);
    const TILE& at(int tile) const;

    std::vector<TILE> m_tiles;
};
