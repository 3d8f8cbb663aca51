/*
 * Turns the device's fixed connections into net operations on the imported blocks, and prints
 * routing statistics for the ports of named blocks. Both start from a block's port map, which
 * links port names to routing elements, and ask the routing proxy for neighbours, filtered by
 * graph. The import then maps each routing element to a port of the netlist, so the blocks' nodes
 * and ports must exist before it runs. The dump writes to standard output and leaves the netlist
 * alone.
 */
#include "comp/bsgi/bsgi_fcd_importer.h"

#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "comp/bsgi/bsgi_re_network_proxy.h"
#include "comp/h/asmcc_names_export.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_route_info.h"

#include <iostream>

namespace {

const std::string& dump_prefix()
{
    static const std::string s_prefix = "DDKN_DUMP: ";
    return s_prefix;
}

// Every port of a dumped block is listed as an input, whatever its direction.
constexpr int k_dumped_port_type = 1;

// A count of the edges of one graph, and the words that name it.
struct EDGE_COUNT_LINE {
    bool fanouts;
    DDKN_GRAPH_TYPE graph;
    const char* label;
    bool lists_ports;
};

// The order of the rows is the order of the printed lines. The fixed-connection rows also name the
// ports at the other end; the remaining rows give a count alone.
constexpr EDGE_COUNT_LINE k_edge_count_lines[] = {
    {false, DDKN_GRAPH_TYPE::FCD, " num_fcd_fanin=", true},  {true, DDKN_GRAPH_TYPE::FCD, " num_fcd_fanout=", true},
    {true, DDKN_GRAPH_TYPE::BLC, " num_blc_fanout=", false}, {true, DDKN_GRAPH_TYPE::CRF, " num_crf_fanout=", false},
    {false, DDKN_GRAPH_TYPE::BLC, " num_blc_fanin=", false}, {false, DDKN_GRAPH_TYPE::CRF, " num_crf_fanin=", false},
};

void print_line(const std::string& text)
{
    std::cout << dump_prefix() << text << "\n";
}

} // namespace

BSG_END_POINT* BSGI_FCD_IMPORTER::get_end_point(DEV_GLOBAL_ID re_gid) const
{
    // Routing elements that the port map cache does not list as block ports are turned away before
    // a port object is built from them.
    if (!BSGI_DEV_PROXY::get_instance()->m_re_portmap_cache->is_icd_port(re_gid))
        return nullptr;
    return BSGI_ICD_INSTANCE_PORT(re_gid).lookup_bsg_port(m_netlist);
}

// Emits at most one net per driving port, with the driver as the first end point and the reached
// ports after it.
void BSGI_FCD_IMPORTER::import_block(BSG_RECIPE* recipe, std::string instance_name) const
{
    BSGI_DEV_PROXY* dev_proxy = BSGI_DEV_PROXY::get_instance();
    const BSGI_DDKN_ROUTE_PROXY* route_proxy = dev_proxy->m_route_proxy;
    const BSGI_DBCM_RE_GID_PORT_MAP* port_map = dev_proxy->m_re_portmap_cache->get_port_map(instance_name);
    BSGI_GID_LIST re_gids;
    port_map->get_re_gids(re_gids);
    BSGI_GID_LIST fanouts;
    BSGI_GID_LIST fcd_fanouts;
    for (const DEV_GLOBAL_ID re_gid : re_gids) {
        route_proxy->get_fanouts(re_gid, fanouts);
        route_proxy->get_fanouts_in_graph(re_gid, fanouts, DDKN_GRAPH_TYPE::FCD, fcd_fanouts);
        BSG_END_POINT* ep = get_end_point(re_gid);
        // This is checked before the fan-outs are, so each port in the map needs a netlist port
        // even if it drives no fixed connection.
        INTERNAL_ASSERT(ep);
        if (fcd_fanouts.empty())
            continue;
        std::vector<BSG_END_POINT*> end_points{ep};
        // Fan-outs without a netlist port, such as those of a block that was not imported, are
        // skipped rather than treated as errors.
        for (const DEV_GLOBAL_ID fanout : fcd_fanouts)
            if (BSG_END_POINT* reached = get_end_point(fanout))
                end_points.push_back(reached);
        // A net needs two ends. With three fixed fan-outs of which two resolve, the net joins
        // three end points; if none resolves, the driver stands alone and no operation is added.
        if (end_points.size() > 1)
            recipe->add_operation(BSG_CREATE_NET_OP(end_points));
    }
}

void BSGI_FCD_DEBUG_DUMP::dump_block(const std::string& instance_name) const
{
    const BSGI_DBCM_RE_GID_PORT_MAP* port_map =
        BSGI_DEV_PROXY::get_instance()->m_re_portmap_cache->get_port_map(instance_name);
    std::vector<std::string> names;
    port_map->get_port_names(names);
    for (const std::string& name : names)
        dump_port(port_map->get_re_gid(name), name, k_dumped_port_type);
}

void BSGI_FCD_DEBUG_DUMP::dump_port(DEV_GLOBAL_ID re_gid, const std::string& port_name, int port_type) const
{
    if (re_gid == DEV_ILLEGAL_GLOBAL_ID) {
        print_line("top level port not found " + port_name);
        return;
    }
    print_line(fmt::format("found {} {}", ASMCC_BLC_PORT_TYPE_NAMES.at(port_type), port_name));
    const BSGI_DDKN_ROUTE_PROXY* route_proxy = BSGI_DEV_PROXY::get_instance()->m_route_proxy;
    BSGI_GID_LIST fanouts;
    BSGI_GID_LIST fanins;
    route_proxy->get_fanouts(re_gid, fanouts);
    route_proxy->get_fanins(re_gid, fanins);
    // These totals cover the edges of all graphs; the lines that follow break them down.
    print_line(fmt::format("{} num_fanout={} num_fanin={}", port_name, fanouts.size(), fanins.size()));
    BSGI_GID_LIST in_graph;
    // The one buffer is reused for each row, as the filter empties it first. Rows with no edges
    // print nothing: a port with five fan-outs, two fixed and three in the fabric, gets lines for
    // 2 and 3 and none for the block graph.
    for (const EDGE_COUNT_LINE& line : k_edge_count_lines) {
        if (line.fanouts)
            route_proxy->get_fanouts_in_graph(re_gid, fanouts, line.graph, in_graph);
        else
            route_proxy->get_fanins_in_graph(re_gid, fanins, line.graph, in_graph);
        if (in_graph.empty())
            continue;
        std::string text = fmt::format("{}{}{}", port_name, line.label, in_graph.size());
        if (line.lists_ports)
            text += " (" + ports_to_string(in_graph) + ")";
        print_line(text);
    }
}

std::string BSGI_FCD_DEBUG_DUMP::ports_to_string(const BSGI_GID_LIST& re_gids)
{
    std::string text;
    for (const DEV_GLOBAL_ID re_gid : re_gids) {
        if (!text.empty())
            text += ' ';
        text += BSGI_ICD_INSTANCE_PORT(re_gid).to_string();
    }
    return text;
}

void bsgi_dump_ddkn_fcd_block_info(const std::vector<const char*>& instance_names)
{
    // The proxy is not named again below, but the model lookups behind the dump go through its
    // instance, so it must stay alive until the loop ends.
    const BSGI_DBCM_PROXY dbcm_proxy;
    const BSGI_FCD_DEBUG_DUMP dump;
    for (const char* name : instance_names)
        dump.dump_block(name);
    std::cout << std::flush;
}
