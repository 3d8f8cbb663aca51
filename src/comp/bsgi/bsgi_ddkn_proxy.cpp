/*
 * Answers questions about the device's routing and placement for the rest of the importer. Both
 * views fetch their tables through the device proxy's die information, and an assertion fires if a
 * table is absent. The routing view first collects the neighbours of a routing element, then
 * narrows such a list to one graph by the type of each edge. The placement view indexes the
 * top-level place blocks by coordinate when it is constructed. Its later queries go through the
 * block-configuration model, so they need a live BSGI_DBCM_PROXY, while its construction does not.
 */
#include "comp/bsgi/bsgi_ddkn_proxy.h"

#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "comp/bsgi/bsgi_re_network_proxy.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"

namespace {

const DDKN_DIE_INFO* get_ddkn_die_info()
{
    const BSGI_DEV_PROXY* dev_proxy = BSGI_DEV_PROXY::get_instance();
    const DEV_DIE_INFO* die_info = dev_proxy->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "die_info");
    const DDKN_DIE_INFO* ddkn_die_info = die_info->get_ddkn_die_info();
    INTERNAL_ASSERT_TEXT(ddkn_die_info != nullptr, "ddkn_die_info");
    return ddkn_die_info;
}

// The fourth element is fixed at 0, so a key built while the map is filled equals a key built for
// a lookup whenever x, y and z agree.
BSGI_DDKN_PLACEMENT_PROXY::GEN_COORD coordinate(int x, int y, int z)
{
    return {x, y, z, 0};
}

// Valid while a BSGI_DBCM_PROXY exists, because the device is reached through that instance.
const DBCM_DEVICE& get_dbcm_device()
{
    return BSGI_DBCM_PROXY::get_instance()->get_chip()->get_device();
}

} // namespace

const DDKN_PLACE_INFO* bsgi_get_place_info()
{
    const DDKN_PLACE_INFO* place_info = get_ddkn_die_info()->get_place_info();
    INTERNAL_ASSERT_TEXT(place_info != nullptr, "place_info");
    return place_info;
}

const DDKN_ROUTE_INFO* bsgi_get_route_info()
{
    const DDKN_ROUTE_INFO* route_info = get_ddkn_die_info()->get_route_info();
    INTERNAL_ASSERT_TEXT(route_info != nullptr, "route_info");
    return route_info;
}

BSGI_DDKN_ROUTE_PROXY::BSGI_DDKN_ROUTE_PROXY()
{
    const GEN_PROFILER profile("BSGI", "BSGI_DDKN_ROUTE_PROXY()");
    // The pointer is taken once, whereas get_route_info() looks the information up on each call;
    // the route information must therefore outlive this proxy.
    m_fanin_map = get_route_info();
}

// Goes from the routing graph to the placement graph: the port's element type and index identify
// the type of its block, and the routing element's own coordinates then locate that block.
DEV_GLOBAL_ID BSGI_DDKN_ROUTE_PROXY::get_blc_port_block_gid(DEV_GLOBAL_ID re_gid) const
{
    const DDKN_ROUTE_INFO* route_info = get_route_info();
    INTERNAL_ASSERT_TEXT(route_info->is_top_level_blc_port(re_gid), "get_route_info()->is_top_level_blc_port(re_gid)");
    const DDKN_ROUTE_ELEMENT* re = route_info->get_route_element(re_gid);
    INTERNAL_ASSERT_TEXT(re != nullptr, "re != NULL");
    DEV_ELEMENT_ENUM block_element = DEV_ELEMENT_INVALID;
    BLC_PORT_TYPE port_type = BLC_PORT_TYPE_INVALID;
    std::string port_name;
    // The lookup also fills in the port type and name, but the block's element type is what the
    // placement query below needs.
    const bool success =
        route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), block_element, port_type, port_name);
    INTERNAL_ASSERT(success);
    return bsgi_get_place_info()->get_global_id(block_element, re->get_x(), re->get_y(), re->get_z());
}

void BSGI_DDKN_ROUTE_PROXY::get_fanouts(DEV_GLOBAL_ID re_gid, BSGI_GID_LIST& fanouts) const
{
    // Swapping with a temporary empties the caller's list and gives up its old storage too, so
    // nothing from an earlier query survives the early return.
    BSGI_GID_LIST().swap(fanouts);
    if (re_gid == DEV_ILLEGAL_GLOBAL_ID)
        return;
    const DDKN_ROUTE_INFO* route_info = get_route_info();
    // The graph of all edges numbers its nodes by their global ids.
    const int node_id = route_info->get_node_id(DDKN_GRAPH_TYPE::ALL, re_gid);
    // A negative node id means that the graph has no node for the element; it is turned into null
    // so that the assertion below covers this case as well as an absent element.
    const DDKN_ROUTE_ELEMENT* route_graph_node =
        node_id < 0 ? nullptr : route_info->get_route_element(static_cast<DEV_GLOBAL_ID>(node_id));
    INTERNAL_ASSERT_TEXT(route_graph_node != nullptr, "route_graph");
    for (const DEV_GLOBAL_ID destination : route_info->get_fanouts(static_cast<DEV_GLOBAL_ID>(node_id))) {
        // The neighbours come back as node ids of the graph, so each is translated to a global id
        // before it reaches the caller.
        const DEV_GLOBAL_ID gid =
            route_info->get_global_id_of_node(DDKN_GRAPH_TYPE::ALL, static_cast<int>(destination));
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        fanouts.push_back(gid);
    }
}

void BSGI_DDKN_ROUTE_PROXY::get_fanins(DEV_GLOBAL_ID re_gid, BSGI_GID_LIST& fanins) const
{
    BSGI_GID_LIST().swap(fanins);
    if (re_gid == DEV_ILLEGAL_GLOBAL_ID)
        return;
    // The fan-ins are asked for by global id directly, without the detour through node ids that
    // the fan-outs take.
    for (const DEV_GLOBAL_ID gid : m_fanin_map->get_fanins(re_gid)) {
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        fanins.push_back(gid);
    }
}

void BSGI_DDKN_ROUTE_PROXY::get_fanouts_in_graph(DEV_GLOBAL_ID re_gid, const BSGI_GID_LIST& fanouts,
                                                 DDKN_GRAPH_TYPE graph, BSGI_GID_LIST& result) const
{
    // The element is the source of each edge to a fan-out, so it comes first in the pair; for
    // fan-ins the order is reversed.
    keep_edges_in_graph(
        fanouts, [&](DEV_GLOBAL_ID fanout) { return std::pair(re_gid, fanout); }, graph, result);
}

void BSGI_DDKN_ROUTE_PROXY::get_fanins_in_graph(DEV_GLOBAL_ID re_gid, const BSGI_GID_LIST& fanins,
                                                DDKN_GRAPH_TYPE graph, BSGI_GID_LIST& result) const
{
    keep_edges_in_graph(
        fanins, [&](DEV_GLOBAL_ID fanin) { return std::pair(fanin, re_gid); }, graph, result);
}

void BSGI_DDKN_ROUTE_PROXY::keep_edges_in_graph(const BSGI_GID_LIST& neighbours,
                                                const std::function<EDGE(DEV_GLOBAL_ID)>& edge_to,
                                                DDKN_GRAPH_TYPE graph, BSGI_GID_LIST& result) const
{
    // The result is emptied before the neighbours are read, so the two must be different vectors;
    // passing one list for both would yield nothing.
    BSGI_GID_LIST().swap(result);
    const DDKN_ROUTE_INFO* route_info = get_route_info();
    for (const DEV_GLOBAL_ID neighbour : neighbours) {
        const auto [from, to] = edge_to(neighbour);
        // With neighbours 7, 8 and 9, of which the edges to 7 and 9 belong to the graph, the
        // result is 7, 9.
        if (route_info->get_edge_graph_type(from, to) == graph)
            result.push_back(neighbour);
    }
}

void BSGI_DDKN_ROUTE_PROXY::get_crf_driven_port_names(const std::string& instance_name,
                                                      std::vector<std::string>& names) const
{
    names.clear();
    BSGI_DEV_PROXY* dev_proxy = BSGI_DEV_PROXY::get_instance();
    // The port map is found by the block's global id, so the name is first resolved through the
    // placement proxy, which reads the block-configuration model.
    const BSGI_DBCM_RE_GID_PORT_MAP* port_map =
        dev_proxy->m_re_portmap_cache->get_port_map(dev_proxy->m_placement_proxy->get_block_gid(instance_name));
    BSGI_GID_LIST re_gids;
    port_map->get_re_gids(re_gids);
    BSGI_GID_LIST fanins;
    BSGI_GID_LIST crf_fanins;
    for (const DEV_GLOBAL_ID re_gid : re_gids) {
        get_fanins(re_gid, fanins);
        get_fanins_in_graph(re_gid, fanins, DDKN_GRAPH_TYPE::CRF, crf_fanins);
        // A port is listed once however many fabric edges drive it, since the test asks just
        // whether some fan-in remains after filtering.
        if (!crf_fanins.empty())
            names.push_back(port_map->get_port_name(re_gid));
    }
}

BSGI_DDKN_PLACEMENT_PROXY::BSGI_DDKN_PLACEMENT_PROXY()
{
    const DDKN_PLACE_INFO* place_info = bsgi_get_place_info();
    for (const DDKN_PLACE_BLOCK& block : place_info->get_block_list()) {
        // Nested blocks are left out; queries climb to the outermost block instead, and a child
        // could share its parent's coordinate and trip the assertion below.
        if (block.get_parent() != nullptr)
            continue;
        const GEN_COORD place_block_coordinate = coordinate(block.get_x(), block.get_y(), block.get_z());
        INTERNAL_ASSERT_TEXT(!m_coord_gid_map.contains(place_block_coordinate),
                             "m_coord_gid_map.find(place_block_coordinate) == m_coord_gid_map.end()");
        // The key uses the block's z, but the global id is looked up with its sub-location.
        const DEV_GLOBAL_ID gid =
            place_info->get_global_id(block.get_element_enum(), block.get_x(), block.get_y(), block.get_sub_location());
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        m_coord_gid_map.emplace(place_block_coordinate, gid);
    }
}

// Climbs to the outermost place block, asks the model which path is configured at that coordinate,
// and looks the path up among the top-level instances. The result points into the model's map, so
// the caller does not own it and must not keep it beyond the model's life.
const DBCM_INTENT_INSTANCE* BSGI_DDKN_PLACEMENT_PROXY::get_intent_instance(DEV_GLOBAL_ID block_gid) const
{
    const DDKN_PLACE_INFO* place_info = bsgi_get_place_info();
    INTERNAL_ASSERT_TEXT(block_gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const DDKN_PLACE_BLOCK* block = place_info->get_place_block(block_gid);
    INTERNAL_ASSERT_TEXT(block != nullptr, "place_block");
    while (block->get_parent() != nullptr)
        block = block->get_parent();
    const DBCM_DEVICE& device = get_dbcm_device();
    // A block that holds no configured block has no instance: its atoms then belong to no block of a flow.
    const BCM_HPATH* path = device.get_instance(block->get_x(), block->get_y(), block->get_z());
    if (path == nullptr)
        return nullptr;
    // A path may be known at the coordinate without being a top-level instance; that also counts
    // as no configured block.
    const auto found = device.get_top_level_instances().find(*path);
    return found == device.get_top_level_instances().end() ? nullptr : &found->second;
}

std::string BSGI_DDKN_PLACEMENT_PROXY::get_instance_name(DEV_GLOBAL_ID block_gid) const
{
    const DBCM_INTENT_INSTANCE* instance = get_intent_instance(block_gid);
    return instance ? instance->get_name() : std::string();
}

DEV_GLOBAL_ID BSGI_DDKN_PLACEMENT_PROXY::get_block_gid(const std::string& instance_name)
{
    const DBCM_DEVICE& device = get_dbcm_device();
    const BCM_HPATH* path = device.get_uid_mapping(BCM_SYMBOL::intern(instance_name));
    const std::optional<DBCM_DEVICE::LOCATION> location = path ? device.get_location(*path) : std::nullopt;
    // A name of no top-level block has no coordinate; it keeps the one that no place block has.
    constexpr int k_no_coordinate = -1;
    const auto [x, y, z] = location.value_or(DBCM_DEVICE::LOCATION{k_no_coordinate, k_no_coordinate, k_no_coordinate});
    // An existing entry is left as it is, and an unknown coordinate is inserted with 0, which is
    // why this method is not const. An unresolved name gives the key -1, -1, -1, 0: the first such
    // call stores 0 there and later ones find it.
    return m_coord_gid_map.try_emplace(coordinate(x, y, z), 0).first->second;
}
