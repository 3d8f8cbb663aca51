// Where the ports of hard blocks meet the routing: the port maps of block instances, instances and port bits by the
// names of the block-configuration model, and the trace of the trees of routing elements that join ports.
#pragma once

#include "comp/bsgi/bsgi_ddkn_proxy.h"
#include "platform/base/zgl_forest.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BSG_NETLIST;
class BSG_PORT;

// The ports of one block instance that the block lists, with their routing elements.
class BSGI_DBCM_RE_GID_PORT_MAP {
public:
    explicit BSGI_DBCM_RE_GID_PORT_MAP(DEV_GLOBAL_ID block_gid);
    virtual ~BSGI_DBCM_RE_GID_PORT_MAP() = default;

    // DEV_ILLEGAL_GLOBAL_ID when the port meets no routing; the type is an IHC_PORT_TYPE.
    DEV_GLOBAL_ID get_block_icd_port_gid(DEV_GLOBAL_ID block_gid, const std::string& port_name, int port_type) const;
    // An element that is no port of the block is an internal error.
    const std::string& get_port_name(DEV_GLOBAL_ID re_gid) const;
    // DEV_ILLEGAL_GLOBAL_ID for a name that is not listed or has no routing element.
    DEV_GLOBAL_ID get_re_gid(const std::string& port_name) const;
    bool has_re_gid(DEV_GLOBAL_ID re_gid) const { return m_gid_ihc_port_name_map.contains(re_gid); }
    // Ascending.
    void get_re_gids(BSGI_GID_LIST& re_gids) const;
    void get_port_names(std::vector<std::string>& names) const;
    const std::string& get_instance_name() const { return m_instance_name; }

private:
    const BSGI_DDKN_ROUTE_PROXY* m_route_proxy;
    DEV_GLOBAL_ID m_block_gid;
    std::string m_instance_name;
    std::map<DEV_GLOBAL_ID, std::string> m_gid_ihc_port_name_map;
    std::map<std::string, DEV_GLOBAL_ID> m_port_name_gid_map;
};

// The port maps of the blocks met so far, each built once per project.
class BSGI_RE_PORTMAP_CACHE {
public:
    BSGI_RE_PORTMAP_CACHE() = default;
    BSGI_RE_PORTMAP_CACHE(const BSGI_RE_PORTMAP_CACHE&) = delete;
    BSGI_RE_PORTMAP_CACHE& operator=(const BSGI_RE_PORTMAP_CACHE&) = delete;
    virtual ~BSGI_RE_PORTMAP_CACHE() = default;

    const BSGI_DBCM_RE_GID_PORT_MAP* get_port_map(DEV_GLOBAL_ID block_gid);
    const BSGI_DBCM_RE_GID_PORT_MAP* get_port_map(const std::string& instance_name);
    // The routing element of a port of a block node; one that the block's port map does not know is an internal error.
    DEV_GLOBAL_ID get_re_gid(const BSG_PORT* port);
    // The top-level block port is listed in its block's port map.
    bool is_icd_port(DEV_GLOBAL_ID re_gid);

private:
    std::map<DEV_GLOBAL_ID, std::unique_ptr<BSGI_DBCM_RE_GID_PORT_MAP>> m_block_gid_portmap_map;
};

// A block instance, by the name of its configured block.
class BSGI_ICD_BLOCK_INSTANCE {
public:
    // A top-level block port's routing element, or a block.
    explicit BSGI_ICD_BLOCK_INSTANCE(DEV_GLOBAL_ID gid);
    explicit BSGI_ICD_BLOCK_INSTANCE(std::string name) : m_name(std::move(name)) {}
    virtual ~BSGI_ICD_BLOCK_INSTANCE() = default;

    const std::string& get_name() const { return m_name; }

private:
    std::string m_name;
};

// One bit of a block instance's port.
class BSGI_ICD_INSTANCE_PORT {
public:
    explicit BSGI_ICD_INSTANCE_PORT(DEV_GLOBAL_ID re_gid);
    explicit BSGI_ICD_INSTANCE_PORT(const BSG_PORT* port);
    virtual ~BSGI_ICD_INSTANCE_PORT() = default;

    // Null when the netlist has no such node or port.
    BSG_PORT* lookup_bsg_port(const BSG_NETLIST* netlist) const;
    // "instance:port[bit]".
    std::string to_string() const;
    // DEV_ILLEGAL_GLOBAL_ID when the port map does not know the bit.
    DEV_GLOBAL_ID get_re_gid() const;

    const std::string& get_instance_name() const { return m_instance_name; }
    const std::string& get_port_name() const { return m_port_name; }
    int get_bus_index() const { return m_bus_index; }

private:
    void init(DEV_GLOBAL_ID re_gid);

    std::string m_instance_name;
    int m_bus_index = 0;
    std::string m_port_name;
};

// Where each routing element sits in the block-connection, routing-fabric and fixed-connection networks. The lookups
// are built at the first use in the process and dropped when the importer's project is unloaded.
class BSGI_RE_NETWORK_PROXY {
public:
    static BSGI_RE_NETWORK_PROXY& get_instance();
    // Drops the lookups, so that the next use builds them from the chip of that time.
    static void release_instance();

    BSGI_RE_NETWORK_PROXY();
    virtual ~BSGI_RE_NETWORK_PROXY() = default;

    // The graph type must be BLC, CRF or FCD.
    static const ZGL::FOREST<ZGL::UID32>& get_re_network(DDKN_GRAPH_TYPE graph);
    // DEV_ILLEGAL_GLOBAL_ID when the element is no root or leaf of the network.
    std::uint32_t get_network_index(DDKN_GRAPH_TYPE graph, DEV_GLOBAL_ID re_gid) const;
    static DEV_GLOBAL_ID get_re_gid(DDKN_GRAPH_TYPE graph, std::uint32_t index);
    // The same, by a node id of the whole routing graph.
    std::uint32_t find_in_network(DDKN_GRAPH_TYPE graph, ZGL::UID32 node_id) const;

    // What a trace from a port reached: the ports, those of them in the routing fabric, and their instances.
    struct TRACE {
        std::set<DEV_GLOBAL_ID> visited_gids;
        std::set<DEV_GLOBAL_ID> crf_gids;
        std::set<std::string> instance_names;
    };
    // The networks do not change while the lookups live, so each port is traced once. Null for a port not traced yet.
    const TRACE* find_trace(DEV_GLOBAL_ID start) const;
    void keep_trace(DEV_GLOBAL_ID start, TRACE trace) { m_traces.insert_or_assign(start, std::move(trace)); }

private:
    using LOOKUP = ZGL::FOREST_LOOKUP<ZGL::UID32>;
    const LOOKUP& lookup(DDKN_GRAPH_TYPE graph) const;

    std::unique_ptr<LOOKUP> m_crf_lookup;
    std::unique_ptr<LOOKUP> m_fcd_lookup;
    std::unique_ptr<LOOKUP> m_blc_lookup;
    std::map<DEV_GLOBAL_ID, TRACE> m_traces;
};

// The ports that one port reaches through fixed-connection trees, and from each port reached but the first, through
// block-connection trees; with the instances they belong to, and those of them that the routing fabric also reaches.
class BSGI_FCD_RE_NETWORK_TRACER {
public:
    explicit BSGI_FCD_RE_NETWORK_TRACER(const BSGI_ICD_INSTANCE_PORT& port);
    virtual ~BSGI_FCD_RE_NETWORK_TRACER() = default;

    std::set<DEV_GLOBAL_ID> m_visited_gids;
    std::set<DEV_GLOBAL_ID> m_crf_gids;
    std::set<std::string> m_instance_names;

private:
    // A port still to visit, and whether to follow its block-connection trees.
    struct PENDING_PORT {
        DEV_GLOBAL_ID re_gid;
        bool follow_blc;
    };

    // The trace walks with a stack of its own, so that long chains of ports need no deep recursion.
    void trace_port(DEV_GLOBAL_ID re_gid, bool follow_blc);
    void trace_network(DEV_GLOBAL_ID re_gid, DDKN_GRAPH_TYPE graph);
    void trace_down(std::uint32_t index, DDKN_GRAPH_TYPE graph);
    void trace_up(std::uint32_t index, DDKN_GRAPH_TYPE graph);

    std::vector<PENDING_PORT> m_pending;
};
