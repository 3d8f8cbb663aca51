/*
 * Translates between block ports, their names and their routing elements, and walks the routing
 * forests to find which ports are joined. Port maps are built per block from the configured
 * block's port list and reached through the cache that the device proxy holds; instance ports use
 * them to turn an element into instance, port and bit, and back. The network proxy holds the
 * lookups over three forests and the finished traces. The tracer looks up a port's place in a
 * forest, walks to other ends of the tree and repeats from there until no new port turns up.
 */
#include "comp/bsgi/bsgi_re_network_proxy.h"

#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsgi/bsgi_atom_importer.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// The port lists are walked one type at a time, because the routing element is asked for by type
// and name together.
constexpr IHC_PORT_TYPE k_port_types[] = {IHC_PORT_TYPE_INPUT, IHC_PORT_TYPE_OUTPUT, IHC_PORT_TYPE_BIDIR};

// The lookups hold the roots and the leaves of each tree: the ports that the trees join.
constexpr unsigned k_lookup_option = ZGL::FOREST_LOOKUP<ZGL::UID32>::ROOTS | ZGL::FOREST_LOOKUP<ZGL::UID32>::LEAVES;

BSGI_DEV_PROXY& dev_proxy()
{
    return *BSGI_DEV_PROXY::get_instance();
}

std::string bit_name(const std::string& port_name, int bus_index)
{
    return fmt::format("{}[{}]", port_name, bus_index);
}

// The port's routing element by its bit's name, and for bit 0 also by the plain name of a scalar port.
DEV_GLOBAL_ID find_bit(const BSGI_DBCM_RE_GID_PORT_MAP& port_map, const std::string& port_name, int bus_index)
{
    // The bit's own name has priority: for bit 0 of "rst" the map is asked for "rst[0]", then for
    // "rst". Bit 1 gets no second try, since a scalar port has bit 0 alone.
    const DEV_GLOBAL_ID re_gid = port_map.get_re_gid(bit_name(port_name, bus_index));
    if (re_gid == DEV_ILLEGAL_GLOBAL_ID && bus_index == 0)
        return port_map.get_re_gid(port_name);
    return re_gid;
}

CDB_CHIP_DB_ENTRY* get_chip()
{
    CDB_CHIP_DB_ENTRY* chip = BSGI_COMPILER_PROXY::get_instance()->get_chip_db_entry();
    INTERNAL_ASSERT(chip);
    return chip;
}

// The one holder of the proxy. A reset empties the pointer but leaves the holder in place, so
// get_instance can fill it again.
std::unique_ptr<BSGI_RE_NETWORK_PROXY>& network_proxy_slot()
{
    static std::unique_ptr<BSGI_RE_NETWORK_PROXY> s_proxy;
    return s_proxy;
}

} // namespace

BSGI_DBCM_RE_GID_PORT_MAP::BSGI_DBCM_RE_GID_PORT_MAP(DEV_GLOBAL_ID block_gid)
    : m_route_proxy(dev_proxy().m_route_proxy), m_block_gid(block_gid),
      m_instance_name(dev_proxy().m_placement_proxy->get_instance_name(block_gid))
{
    const DBCM_CHIP* chip = BSGI_DBCM_PROXY::get_instance()->get_chip();
    const DBCM_INSTANCE* instance = chip->get_instance(BCM_SYMBOL::intern(m_instance_name));
    // A block without a configured block lists no ports.
    if (instance == nullptr)
        return;
    const IHC_BLOCK& block = instance->get_intent().get_block();
    for (const IHC_PORT_TYPE type : k_port_types) {
        for (auto id = block.begin_port_id(type); id != block.end_port_id(type); ++id) {
            const IHC_PORT port = block.get_port_from_id(*id);
            const DEV_GLOBAL_ID re_gid = get_block_icd_port_gid(m_block_gid, port.get_name(), type);
            // The two maps hold different sets. A port without a routing element is listed by
            // name, with the illegal id, but gets no entry by element; so get_re_gids leaves it
            // out while get_port_names includes it.
            if (re_gid != DEV_ILLEGAL_GLOBAL_ID)
                m_gid_ihc_port_name_map[re_gid] = port.get_name();
            m_port_name_gid_map[port.get_name()] = re_gid;
        }
    }
}

DEV_GLOBAL_ID BSGI_DBCM_RE_GID_PORT_MAP::get_block_icd_port_gid(DEV_GLOBAL_ID block_gid, const std::string& port_name,
                                                                int port_type) const
{
    // The number passes from one enumeration to the other by a plain cast, so the lookup relies on
    // both giving a port type the same value.
    return m_route_proxy->get_route_info()->get_block_icd_port_gid(block_gid, static_cast<BLC_PORT_TYPE>(port_type),
                                                                   port_name);
}

const std::string& BSGI_DBCM_RE_GID_PORT_MAP::get_port_name(DEV_GLOBAL_ID re_gid) const
{
    const auto iter = m_gid_ihc_port_name_map.find(re_gid);
    INTERNAL_ASSERT(iter != m_gid_ihc_port_name_map.end());
    return iter->second;
}

DEV_GLOBAL_ID BSGI_DBCM_RE_GID_PORT_MAP::get_re_gid(const std::string& port_name) const
{
    const auto found = m_port_name_gid_map.find(port_name);
    return found == m_port_name_gid_map.end() ? DEV_ILLEGAL_GLOBAL_ID : found->second;
}

void BSGI_DBCM_RE_GID_PORT_MAP::get_re_gids(BSGI_GID_LIST& re_gids) const
{
    re_gids.clear();
    for (const auto& entry : m_gid_ihc_port_name_map)
        re_gids.push_back(entry.first);
}

void BSGI_DBCM_RE_GID_PORT_MAP::get_port_names(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& entry : m_port_name_gid_map)
        names.push_back(entry.first);
}

const BSGI_DBCM_RE_GID_PORT_MAP* BSGI_RE_PORTMAP_CACHE::get_port_map(DEV_GLOBAL_ID block_gid)
{
    // The subscript puts in an empty pointer for a block not met yet, which is then filled. The
    // port maps live on the heap behind their pointers, so those handed out earlier stay good as
    // blocks are added.
    std::unique_ptr<BSGI_DBCM_RE_GID_PORT_MAP>& port_map = m_block_gid_portmap_map[block_gid];
    if (port_map == nullptr)
        port_map = std::make_unique<BSGI_DBCM_RE_GID_PORT_MAP>(block_gid);
    return port_map.get();
}

const BSGI_DBCM_RE_GID_PORT_MAP* BSGI_RE_PORTMAP_CACHE::get_port_map(const std::string& instance_name)
{
    return get_port_map(dev_proxy().m_placement_proxy->get_block_gid(instance_name));
}

DEV_GLOBAL_ID BSGI_RE_PORTMAP_CACHE::get_re_gid(const BSG_PORT* port)
{
    // The node's name serves as the instance name here, so the two must agree.
    const BSGI_DBCM_RE_GID_PORT_MAP* port_map = get_port_map(port->get_node()->get_name());
    const DEV_GLOBAL_ID re_gid = find_bit(*port_map, port->get_name(), port->get_bus_index());
    INTERNAL_ASSERT_TEXT(re_gid != DEV_ILLEGAL_GLOBAL_ID, port->debug_str());
    return re_gid;
}

bool BSGI_RE_PORTMAP_CACHE::is_icd_port(DEV_GLOBAL_ID re_gid)
{
    INTERNAL_ASSERT(re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID block_gid = dev_proxy().m_route_proxy->get_blc_port_block_gid(re_gid);
    INTERNAL_ASSERT(block_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The first question about a port of some block builds the whole port map of that block.
    return get_port_map(block_gid)->has_re_gid(re_gid);
}

BSGI_ICD_BLOCK_INSTANCE::BSGI_ICD_BLOCK_INSTANCE(DEV_GLOBAL_ID gid)
{
    const BSGI_DDKN_ROUTE_PROXY* route_proxy = dev_proxy().m_route_proxy;
    // A top-level port's element is led back to its block; any other id is taken to be a block
    // already.
    const DEV_GLOBAL_ID block_gid =
        route_proxy->get_route_info()->is_top_level_blc_port(gid) ? route_proxy->get_blc_port_block_gid(gid) : gid;
    m_name = dev_proxy().m_placement_proxy->get_instance_name(block_gid);
}

BSGI_ICD_INSTANCE_PORT::BSGI_ICD_INSTANCE_PORT(DEV_GLOBAL_ID re_gid)
{
    init(re_gid);
}

BSGI_ICD_INSTANCE_PORT::BSGI_ICD_INSTANCE_PORT(const BSG_PORT* port)
{
    // Going through the element means that both constructors store the name parsed from the
    // block's port map, not the text of the given port.
    init(dev_proxy().m_re_portmap_cache->get_re_gid(port));
}

void BSGI_ICD_INSTANCE_PORT::init(DEV_GLOBAL_ID re_gid)
{
    INTERNAL_ASSERT(re_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The instance name has to come first, since the port map is fetched by it. An element that
    // this map does not list fails in get_port_name.
    m_instance_name = BSGI_ICD_BLOCK_INSTANCE(re_gid).get_name();
    const std::string& name = dev_proxy().m_re_portmap_cache->get_port_map(m_instance_name)->get_port_name(re_gid);
    const BSGI_PIN_NAME parsed = parse_pin_name(name);
    m_port_name = parsed.base_name;
    m_bus_index = parsed.bus_index;
}

BSG_PORT* BSGI_ICD_INSTANCE_PORT::lookup_bsg_port(const BSG_NETLIST* netlist) const
{
    const BSG_NODE* node = netlist->lookup_node(m_instance_name);
    return node ? node->lookup_port(m_port_name, m_bus_index) : nullptr;
}

std::string BSGI_ICD_INSTANCE_PORT::to_string() const
{
    return m_instance_name + ":" + bit_name(m_port_name, m_bus_index);
}

DEV_GLOBAL_ID BSGI_ICD_INSTANCE_PORT::get_re_gid() const
{
    // The map lists names as the block spells them, so the stored base name and bit are joined
    // again for the search.
    return find_bit(*dev_proxy().m_re_portmap_cache->get_port_map(m_instance_name), m_port_name, m_bus_index);
}

BSGI_RE_NETWORK_PROXY& BSGI_RE_NETWORK_PROXY::get_instance()
{
    // A reference returned from here ends with release_instance, so fetch the proxy again after a
    // release instead of storing it.
    std::unique_ptr<BSGI_RE_NETWORK_PROXY>& proxy = network_proxy_slot();
    if (proxy == nullptr)
        proxy = std::make_unique<BSGI_RE_NETWORK_PROXY>();
    return *proxy;
}

void BSGI_RE_NETWORK_PROXY::release_instance()
{
    network_proxy_slot().reset();
}

BSGI_RE_NETWORK_PROXY::BSGI_RE_NETWORK_PROXY()
{
    const GEN_PROFILER profile("BSGI", "BSGI_RE_NETWORK_PROXY()");
    // The lookups give positions in the forests of the chip that is current now, while
    // get_re_network asks for the chip at each call. The two fit together only while the chip
    // stays the same.
    CDB_CHIP_DB_ENTRY* chip = get_chip();
    m_crf_lookup = std::make_unique<LOOKUP>(*chip->get_crf_re_network(), k_lookup_option);
    m_fcd_lookup = std::make_unique<LOOKUP>(*chip->get_fcd_re_network(), k_lookup_option);
    m_blc_lookup = std::make_unique<LOOKUP>(*chip->get_blc_re_network(), k_lookup_option);
}

const ZGL::FOREST<ZGL::UID32>& BSGI_RE_NETWORK_PROXY::get_re_network(DDKN_GRAPH_TYPE graph)
{
    CDB_CHIP_DB_ENTRY* chip = get_chip();
    switch (graph) {
    case DDKN_GRAPH_TYPE::BLC: return *chip->get_blc_re_network();
    case DDKN_GRAPH_TYPE::CRF: return *chip->get_crf_re_network();
    case DDKN_GRAPH_TYPE::FCD: return *chip->get_fcd_re_network();
    default: INTERNAL_ERROR("unexpected DDKN_GRAPH_TYPE!");
    }
}

const BSGI_RE_NETWORK_PROXY::LOOKUP& BSGI_RE_NETWORK_PROXY::lookup(DDKN_GRAPH_TYPE graph) const
{
    switch (graph) {
    case DDKN_GRAPH_TYPE::BLC: return *m_blc_lookup;
    case DDKN_GRAPH_TYPE::CRF: return *m_crf_lookup;
    case DDKN_GRAPH_TYPE::FCD: return *m_fcd_lookup;
    default: INTERNAL_ERROR("unexpected DDKN_GRAPH_TYPE!");
    }
}

std::uint32_t BSGI_RE_NETWORK_PROXY::find_in_network(DDKN_GRAPH_TYPE graph, ZGL::UID32 node_id) const
{
    // The forest's own mark for a missing entry becomes the illegal id, so callers test one value
    // both for an element without a node and for one outside the network.
    const std::uint32_t index = lookup(graph).find(node_id);
    return index == ZGL::NO_INDEX ? DEV_ILLEGAL_GLOBAL_ID : index;
}

std::uint32_t BSGI_RE_NETWORK_PROXY::get_network_index(DDKN_GRAPH_TYPE graph, DEV_GLOBAL_ID re_gid) const
{
    const DDKN_ROUTE_INFO* route_info = dev_proxy().m_route_proxy->get_route_info();
    // The forests store node ids of the whole routing graph, so the element is first turned into
    // such an id. A negative id is caught before the cast, which would make a large, valid-looking
    // number of it.
    const int node_id = route_info->get_node_id(DDKN_GRAPH_TYPE::ALL, re_gid);
    return node_id < 0 ? DEV_ILLEGAL_GLOBAL_ID : find_in_network(graph, static_cast<ZGL::UID32>(node_id));
}

DEV_GLOBAL_ID BSGI_RE_NETWORK_PROXY::get_re_gid(DDKN_GRAPH_TYPE graph, std::uint32_t index)
{
    const DDKN_ROUTE_INFO* route_info = dev_proxy().m_route_proxy->get_route_info();
    // The way back needs no lookup, because the forest itself yields the node id at a position. It
    // therefore works for inner nodes as well as for roots and leaves.
    return route_info->get_global_id_of_node(DDKN_GRAPH_TYPE::ALL, static_cast<int>(get_re_network(graph).get(index)));
}

const BSGI_RE_NETWORK_PROXY::TRACE* BSGI_RE_NETWORK_PROXY::find_trace(DEV_GLOBAL_ID start) const
{
    // The result points into the map. Adding other starts does not move it, but release_instance
    // ends it.
    const auto found = m_traces.find(start);
    return found == m_traces.end() ? nullptr : &found->second;
}

BSGI_FCD_RE_NETWORK_TRACER::BSGI_FCD_RE_NETWORK_TRACER(const BSGI_ICD_INSTANCE_PORT& port)
{
    const DEV_GLOBAL_ID start = port.get_re_gid();
    BSGI_RE_NETWORK_PROXY& networks = BSGI_RE_NETWORK_PROXY::get_instance();
    // The kept sets are copied, so a change to this object's public sets leaves the kept trace as
    // it is.
    if (const BSGI_RE_NETWORK_PROXY::TRACE* trace = networks.find_trace(start)) {
        m_visited_gids = trace->visited_gids;
        m_crf_gids = trace->crf_gids;
        m_instance_names = trace->instance_names;
        return;
    }
    // The start is entered without its block-connection trees. It counts as visited from then on,
    // so meeting it again at the end of another tree does not add them later.
    m_pending.push_back({start, false});
    while (!m_pending.empty()) {
        // The entry is copied and removed before the visit, because trace_port pushes onto this
        // same vector.
        const PENDING_PORT next = m_pending.back();
        m_pending.pop_back();
        trace_port(next.re_gid, next.follow_blc);
    }
    networks.keep_trace(start, {m_visited_gids, m_crf_gids, m_instance_names});
}

void BSGI_FCD_RE_NETWORK_TRACER::trace_port(DEV_GLOBAL_ID re_gid, bool follow_blc)
{
    // A tree can end in an element that is no top-level block port; the trace stops there and
    // records nothing.
    if (!dev_proxy().m_route_proxy->get_route_info()->is_top_level_blc_port(re_gid))
        return;
    // The port is marked before its trees are walked. This ends rings of ports, and a port reached
    // in several ways is expanded once.
    if (!m_visited_gids.insert(re_gid).second)
        return;
    m_instance_names.insert(BSGI_ICD_BLOCK_INSTANCE(re_gid).get_name());
    if (follow_blc)
        trace_network(re_gid, DDKN_GRAPH_TYPE::BLC);
    trace_network(re_gid, DDKN_GRAPH_TYPE::FCD);
    // The routing fabric is noted but not walked: it is enough that the port is a root or a leaf
    // of one of its trees.
    if (BSGI_RE_NETWORK_PROXY::get_instance().get_network_index(DDKN_GRAPH_TYPE::CRF, re_gid) != DEV_ILLEGAL_GLOBAL_ID)
        m_crf_gids.insert(re_gid);
}

void BSGI_FCD_RE_NETWORK_TRACER::trace_network(DEV_GLOBAL_ID re_gid, DDKN_GRAPH_TYPE graph)
{
    const std::uint32_t index = BSGI_RE_NETWORK_PROXY::get_instance().get_network_index(graph, re_gid);
    if (index == DEV_ILLEGAL_GLOBAL_ID)
        return;
    const ZGL::FOREST<ZGL::UID32>& forest = BSGI_RE_NETWORK_PROXY::get_re_network(graph);
    // The lookup yields just roots and leaves, so one of the branches applies. A lone node is
    // both; it takes the first branch, where trace_down finds no children and adds nothing.
    if (forest.get_parent(index) == ZGL::NO_INDEX)
        trace_down(index, graph);
    else if (forest.get_first_child(index) == ZGL::NO_INDEX)
        trace_up(index, graph);
}

void BSGI_FCD_RE_NETWORK_TRACER::trace_down(std::uint32_t index, DDKN_GRAPH_TYPE graph)
{
    const ZGL::FOREST<ZGL::UID32>& forest = BSGI_RE_NETWORK_PROXY::get_re_network(graph);
    // Holds the nodes whose children are still to be read. Inner nodes are passed through without
    // becoming ports; childless ones are queued for a visit.
    std::vector<std::uint32_t> parents{index};
    while (!parents.empty()) {
        const std::uint32_t parent = parents.back();
        parents.pop_back();
        for (std::uint32_t child = forest.get_first_child(parent); child != ZGL::NO_INDEX;
             child = forest.get_next_sibling(child)) {
            if (forest.get_first_child(child) == ZGL::NO_INDEX)
                m_pending.push_back({BSGI_RE_NETWORK_PROXY::get_re_gid(graph, child), true});
            else
                parents.push_back(child);
        }
    }
}

void BSGI_FCD_RE_NETWORK_TRACER::trace_up(std::uint32_t index, DDKN_GRAPH_TYPE graph)
{
    const ZGL::FOREST<ZGL::UID32>& forest = BSGI_RE_NETWORK_PROXY::get_re_network(graph);
    // Only the root is queued, and the other leaves follow when it is visited. With root R over
    // leaves A and B, a walk from A queues R; visiting R queues A, which is dropped as visited,
    // and B. This needs R to be a top-level block port, since trace_port drops other elements.
    while (forest.get_parent(index) != ZGL::NO_INDEX)
        index = forest.get_parent(index);
    m_pending.push_back({BSGI_RE_NETWORK_PROXY::get_re_gid(graph, index), true});
}
