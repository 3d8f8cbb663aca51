// Rectangles of a die: clock regions and power tiles.
#pragma once

#include "platform/base/geometry.h"

#include <map>
#include <utility>
#include <vector>

class DDKN_CLOCK_REGION {
public:
    DDKN_CLOCK_REGION(GEN_RECT bounds, int capacity) : m_bounds(bounds), m_capacity(capacity) {}

    std::pair<int, int> get_lower_left_corner() const { return {m_bounds.x, m_bounds.y}; }
    std::pair<int, int> get_upper_right_corner() const { return {m_bounds.xmax(), m_bounds.ymax()}; }
    bool contains(int x, int y) const { return m_bounds.contains(x, y); }
    // How many global signals can enter the region.
    int get_signal_capacity() const { return m_capacity; }

private:
    GEN_RECT m_bounds;
    int m_capacity;
};

class DDKN_CLOCK_REGION_INFO {
public:
    enum REGION_TYPES : int {
        LCLK_REGIONS = 1, // quadrants
        FCLK_REGIONS = 2, // octants
        LAB_CLOCK_REGIONS = 3,
        QUADRANT_REGIONS = 6, // stand in where a die has no LCLK_REGIONS
        PCLK_REGIONS = 8
    };

    // Empty when the die has no regions of the kind.
    const std::vector<DDKN_CLOCK_REGION>& get_clock_region_list(REGION_TYPES kind) const;
    void add_clock_region(REGION_TYPES kind, GEN_RECT bounds, int capacity);

private:
    std::map<REGION_TYPES, std::vector<DDKN_CLOCK_REGION>> m_regions;
};

// The tiles that are each set to high speed or low power, numbered from 0 in the order in which they were added.
class DDKN_BACK_BIAS_REGION_INFO {
public:
    bool data_exists() const { return !m_tiles.empty(); }
    int get_num_tiles() const { return static_cast<int>(m_tiles.size()); }
    // -1 for a cell in no tile.
    int get_tile_id(int x, int y) const;
    void add_tile(GEN_RECT bounds) { m_tiles.push_back(bounds); }

private:
    std::vector<GEN_RECT> m_tiles;
};
