// The importer's views of the device's routing graph and placement graph. The device proxy owns both for the life of
// the project.
#pragma once

#include "platform/device/dev_types.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class DDKN_PLACE_INFO;
class DDKN_ROUTE_INFO;
enum class DDKN_GRAPH_TYPE : std::uint8_t;
struct DBCM_INTENT_INSTANCE;

using BSGI_GID_LIST = std::vector<DEV_GLOBAL_ID>;

// The die's place and route information, found anew on each call.
const DDKN_PLACE_INFO* bsgi_get_place_info();
const DDKN_ROUTE_INFO* bsgi_get_route_info();

class BSGI_DDKN_ROUTE_PROXY {
public:
    BSGI_DDKN_ROUTE_PROXY();
    virtual ~BSGI_DDKN_ROUTE_PROXY() = default;

    const DDKN_ROUTE_INFO* get_route_info() const { return bsgi_get_route_info(); }
    // The placement block of a top-level block port.
    DEV_GLOBAL_ID get_blc_port_block_gid(DEV_GLOBAL_ID re_gid) const;
    // Empty for DEV_ILLEGAL_GLOBAL_ID.
    void get_fanouts(DEV_GLOBAL_ID re_gid, BSGI_GID_LIST& fanouts) const;
    void get_fanins(DEV_GLOBAL_ID re_gid, BSGI_GID_LIST& fanins) const;
    // Those of the list whose edge with the element lies in the graph, in list order.
    void get_fanouts_in_graph(DEV_GLOBAL_ID re_gid, const BSGI_GID_LIST& fanouts, DDKN_GRAPH_TYPE graph,
                              BSGI_GID_LIST& result) const;
    void get_fanins_in_graph(DEV_GLOBAL_ID re_gid, const BSGI_GID_LIST& fanins, DDKN_GRAPH_TYPE graph,
                             BSGI_GID_LIST& result) const;
    // The ports of the block instance that the configurable routing fabric drives, spelt as the block lists them, in
    // ascending order of their routing elements.
    void get_crf_driven_port_names(const std::string& instance_name, std::vector<std::string>& names) const;

private:
    using EDGE = std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>; // from, to
    void keep_edges_in_graph(const BSGI_GID_LIST& neighbours, const std::function<EDGE(DEV_GLOBAL_ID)>& edge_to,
                             DDKN_GRAPH_TYPE graph, BSGI_GID_LIST& result) const;

    const DDKN_ROUTE_INFO* m_fanin_map; // the route information keeps the fan-ins
};

class BSGI_DDKN_PLACEMENT_PROXY {
public:
    using GEN_COORD = std::array<int, 4>; // x, y, z, 0

    BSGI_DDKN_PLACEMENT_PROXY();
    virtual ~BSGI_DDKN_PLACEMENT_PROXY() = default;

    // The configured block on the top-level block that holds the place block; null when there is none. These need the
    // block-configuration proxy.
    const DBCM_INTENT_INSTANCE* get_intent_instance(DEV_GLOBAL_ID block_gid) const;
    // Empty when no configured block lies there.
    std::string get_instance_name(DEV_GLOBAL_ID block_gid) const;
    // 0 for a name whose block lies on no top-level block; the coordinate then keeps 0.
    DEV_GLOBAL_ID get_block_gid(const std::string& instance_name);

private:
    std::map<GEN_COORD, DEV_GLOBAL_ID> m_coord_gid_map;
};
