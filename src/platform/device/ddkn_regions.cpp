/*
 * Looks up a die's clock regions by kind and its power tiles by cell, from lists filled through
 * the add methods.
 */
#include "platform/device/ddkn_regions.h"

const std::vector<DDKN_CLOCK_REGION>& DDKN_CLOCK_REGION_INFO::get_clock_region_list(REGION_TYPES kind) const
{
    static const std::vector<DDKN_CLOCK_REGION> s_none;
    const auto found = m_regions.find(kind);
    return found == m_regions.end() ? s_none : found->second;
}

void DDKN_CLOCK_REGION_INFO::add_clock_region(REGION_TYPES kind, GEN_RECT bounds, int capacity)
{
    m_regions[kind].emplace_back(bounds, capacity);
}

int DDKN_BACK_BIAS_REGION_INFO::get_tile_id(int x, int y) const
{
    // Tiles are tried in ascending number, so a cell in two overlapping tiles gets the lower one.
    for (int tile = 0; tile < get_num_tiles(); ++tile)
        if (m_tiles[tile].contains(x, y))
            return tile;
    return -1;
}
