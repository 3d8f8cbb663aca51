/*
 * Gathers sets of block and routing ids by region and answers whether an id is in them. The
 * scribe's calls have an order, held by assertions: the number of regions is set once, regions are
 * then registered, and only then can ids be filed under them. Writing replaces the whole contents
 * of a masks object, whose queries then read the copy. In the maps a missing key means the same as
 * an empty set.
 */
#include "platform/netlist/msf_mask_file.h"

#include "platform/base/internal_error.h"

bool MSF_MASKS_BASE::has_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind) const
{
    const auto found = m_data.block_gids.find({region, kind});
    return found != m_data.block_gids.end() && found->second.contains(gid);
}

bool MSF_MASKS_BASE::has_routing_gid(std::uint32_t gid, MSF_REGION_ID region) const
{
    const auto found = m_data.routing_gids.find(region);
    return found != m_data.routing_gids.end() && found->second.contains(gid);
}

MSF_REGION_ID MSF_MASKS_BASE::get_routing_region(std::uint32_t gid) const
{
    // The map runs by rising region id, so a gid held by regions 0 and 2 gives 0.
    for (const auto& [region, gids] : m_data.routing_gids)
        if (gids.contains(gid))
            return region;
    return MSF_ILLEGAL_REGION_ID;
}

void MSF_SCRIBE_INTERFACE::set_num_regions(std::uint32_t num_regions)
{
    INTERNAL_ASSERT(!m_num_regions_set);
    m_num_regions_set = true;
    m_data.num_regions = num_regions;
}

MSF_REGION_ID MSF_SCRIBE_INTERFACE::register_region_name(const std::string& name)
{
    // With two regions announced, the sizes 0 and 1 pass and a third registration fails. Equal
    // names are not refused; each gets an id of its own.
    INTERNAL_ASSERT(m_num_regions_set && m_data.region_names.size() < m_data.num_regions);
    m_data.region_names.push_back(name);
    // Taken after the insertion, so ids start at 1 and region r has its name at index r - 1.
    return static_cast<MSF_REGION_ID>(m_data.region_names.size());
}

MSF_REGION_ID MSF_SCRIBE_INTERFACE::register_region_id(int region_number)
{
    return register_region_name(std::to_string(region_number));
}

void MSF_SCRIBE_INTERFACE::check_region(MSF_REGION_ID region) const
{
    // Equality is allowed because ids start at 1. Region 0, the static one, passes even before any
    // registration, while MSF_ILLEGAL_REGION_ID fails.
    INTERNAL_ASSERT(region <= m_data.region_names.size());
}

void MSF_SCRIBE_INTERFACE::set_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind)
{
    // The other kinds have one fixed region in their key, so each keeps a single set for the whole
    // die.
    if (kind == MSF_BLOCK_REGION_OWNERSHIP)
        check_region(region);
    else
        INTERNAL_ASSERT(region == MSF_ILLEGAL_REGION_ID);
    m_data.block_gids[{region, kind}].insert(gid);
}

bool MSF_SCRIBE_INTERFACE::test_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind) const
{
    const auto found = m_data.block_gids.find({region, kind});
    return found != m_data.block_gids.end() && found->second.contains(gid);
}

void MSF_SCRIBE_INTERFACE::set_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind)
{
    INTERNAL_ASSERT(kind == 0);
    check_region(region);
    m_data.routing_gids[region].insert(gid);
}

void MSF_SCRIBE_INTERFACE::clear_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind)
{
    INTERNAL_ASSERT(kind == 0);
    const auto found = m_data.routing_gids.find(region);
    if (found == m_data.routing_gids.end())
        return;
    found->second.erase(gid);
    // An emptied set is dropped so that the data compares equal to data in which the region never
    // had a gid.
    if (found->second.empty())
        m_data.routing_gids.erase(found);
}

bool MSF_SCRIBE_INTERFACE::test_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind) const
{
    INTERNAL_ASSERT(kind == 0);
    const auto found = m_data.routing_gids.find(region);
    return found != m_data.routing_gids.end() && found->second.contains(gid);
}

void MSF_SCRIBE_INTERFACE::add_global_routing_edge(std::uint32_t wire_gid, std::uint32_t driver_gid)
{
    m_data.global_routing_edges.emplace_back(wire_gid, driver_gid);
}

void MSF_SCRIBE_INTERFACE::set_region_power_tiles(const std::set<int>& tiles, MSF_REGION_ID region)
{
    check_region(region);
    // Adds to the tiles of earlier calls. An empty set still leaves an entry for the region.
    m_data.power_tiles[region].insert(tiles.begin(), tiles.end());
}

void MSF_SCRIBE_INTERFACE::write(MSF_MASKS_BASE* masks) const
{
    INTERNAL_ASSERT(masks != nullptr);
    INTERNAL_ASSERT(masks->get_num_regions() == m_data.num_regions);
    masks->m_data = m_data;
}
