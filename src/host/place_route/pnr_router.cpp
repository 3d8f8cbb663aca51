// Decides how each connection travels, has the general ones searched, and writes all down as a routing netlist.
#include "host/place_route/pnr_router.h"

#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_ram_pins.h"
#include "host/place_route/pnr_search.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

struct CONNECTION {
    CDB_ATOM_ITERM* input;
    int target = PNR_NONE; // of the general route, which then leads up to `elements`
    GIDS elements = {};    // in order; connections of one net share those that they have in common
};

struct SIGNAL {
    CDB_ATOM_OTERM* output;
    std::vector<CONNECTION> connections = {};
    int net = PNR_NONE;
};

// The end of a route, and the delay up to there.
struct TAP {
    CDB_RE_OBJECT* source;
    int delay;
};

class ROUTER {
public:
    ROUTER(const DEV_DEVICE& device, CDB_RE_NETLIST& routing)
        : m_die(*device.get_die_info()->get_ddkn_die_info()), m_graph(*m_die.get_route_info()), m_routing(routing)
    {
        for (const DEV_GLOBAL_ID region_line : m_die.get_global_ids(DEV_ELEMENT_ROW_CLOCK))
            for (const DEV_GLOBAL_ID clock_line : m_die.get_fanouts(region_line))
                m_clock_lines[cell_of(clock_line)].emplace_back(region_line, clock_line);
    }

    std::string route(CDB_ATOM_NETLIST& netlist, const PNR_PROGRESS& report_progress);

private:
    using CELL = std::pair<int, int>;

    CELL cell_of(DEV_GLOBAL_ID gid) const
    {
        return {m_graph.get_route_element(gid)->get_x(), m_graph.get_route_element(gid)->get_y()};
    }
    std::string plan(SIGNAL& signal, int number_on_atom);
    GIDS find_clock_path(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID global_line, CELL cell);
    GIDS find_control_line(const CDB_ATOM_ITERM* input) const;
    GIDS choose_buffers(const CDB_ATOM_OTERM* output, GIDS buffers) const;
    std::string check_input_lines() const;
    std::string explain(const PNR_SEARCH_FAILURE& failure) const;
    void write(const SIGNAL& signal);
    TAP extend(TAP tap, DEV_GLOBAL_ID gid);

    const DDKN_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO& m_graph;
    CDB_RE_NETLIST& m_routing;
    std::vector<SIGNAL> m_signals;
    std::vector<PNR_NET> m_nets;
    std::map<CELL, std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>>> m_clock_lines; // with their region lines
    std::map<DEV_GLOBAL_ID, const CDB_ATOM_OTERM*> m_owner_of_region_line;
};

std::string cannot_connect(const CDB_ATOM_ITERM* input, std::string_view reason)
{
    return fmt::format("port {} of node \"{}\" can't be connected to port {} of node \"{}\": {}",
                       input->get_source()->get_wysiwyg_port_name(), pnr_name_of(input->get_source_node()),
                       input->get_wysiwyg_port_name(), pnr_name_of(input->get_my_node()), reason);
}

std::string ROUTER::route(CDB_ATOM_NETLIST& netlist, const PNR_PROGRESS& report_progress)
{
    m_routing.clear_all_data();
    m_routing.set_associated_atom_netlist(&netlist);
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        int number_on_atom = 0;
        for (CDB_ATOM_OTERM* output : atom->oterms()) {
            if (std::string failure = plan(m_signals.emplace_back(SIGNAL{output}), number_on_atom); !failure.empty())
                return failure;
            number_on_atom += output->has_fanout() && !pnr_is_dedicated(output->get_first_fanout());
        }
    }
    if (std::string failure = check_input_lines(); !failure.empty())
        return failure;
    if (const std::optional<PNR_SEARCH_FAILURE> failure = pnr_search_routes(m_die, m_nets, report_progress))
        return explain(*failure);

    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        const DEV_ELEMENT_DESC& site = *m_die.get_element_desc(atom->get_location_index());
        m_routing.get_or_create_atom_node(
            atom, static_cast<CDB_RE_TYPE>(site.get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_ATOM_ENUM)));
    }
    for (const SIGNAL& signal : m_signals)
        write(signal);
    return {};
}

std::string ROUTER::plan(SIGNAL& signal, int number_on_atom)
{
    const DEV_GLOBAL_ID site = signal.output->get_my_node()->get_location_index();
    GIDS buffers, local_lines, global_lines;
    for (const DEV_GLOBAL_ID gid : m_die.get_fanouts(site)) {
        const DEV_ELEMENT_ENUM element = m_die.get_element_enum(gid);
        if (m_die.is_router_id(gid))
            (element == DEV_ELEMENT_LOCAL_LINE     ? local_lines
             : element == DEV_ELEMENT_GLOBAL_CLOCK ? global_lines
                                                   : buffers)
                .push_back(gid);
    }

    PNR_NET net{choose_buffers(signal.output, std::move(buffers))};
    std::map<CELL, int> targets;
    for (CDB_ATOM_ITERM* input : signal.output->fanouts()) {
        CONNECTION& connection = signal.connections.emplace_back(CONNECTION{input});
        const DEV_GLOBAL_ID sink = input->get_my_node()->get_location_index();
        const CELL cell = cell_of(sink);
        if (pnr_is_dedicated(input)) {
            if (m_graph.get_route_element(site)->find_fanout_edge(sink) < 0)
                return cannot_connect(input,
                                      "it needs a dedicated wire, and the device has none between their locations");
        } else if (pnr_is_global(input) && !global_lines.empty()) {
            connection.elements = find_clock_path(signal.output, global_lines.front(), cell);
            if (connection.elements.empty())
                return cannot_connect(input, "its clock region has no line left for another global signal");
        } else if (cell == cell_of(site) && number_on_atom < std::ssize(local_lines)) {
            connection.elements = {local_lines[number_on_atom]};
        } else if (net.buffers.empty()) {
            return cannot_connect(input, "the block has no output for it");
        } else {
            const auto [target, is_new] = targets.try_emplace(cell, std::ssize(targets));
            if (is_new)
                net.targets.push_back({cell.first, cell.second});
            connection.target = target->second;
            connection.elements = find_control_line(input);
        }
    }
    if (!net.targets.empty()) {
        signal.net = static_cast<int>(m_nets.size());
        m_nets.push_back(std::move(net));
    }
    return {};
}

// A signal takes the first free line of a region, and keeps it for all the cells there.
GIDS ROUTER::find_clock_path(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID global_line, CELL cell)
{
    for (const auto& [region_line, clock_line] : m_clock_lines[cell])
        if (m_owner_of_region_line.try_emplace(region_line, output).first->second == output)
            return {global_line, region_line, clock_line};
    return {};
}

GIDS ROUTER::find_control_line(const CDB_ATOM_ITERM* input) const
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const int line = atom->is_ram() ? pnr_ram_control_line(input) : PNR_NONE;
    if (line == PNR_NONE)
        return {};
    const auto [x, y] = cell_of(atom->get_location_index());
    DEV_LOCATION location(x, y);
    location[DEV_LOCATION_INDEX] = line;
    const DEV_GLOBAL_ID gid = m_die.get_global_id(DEV_ELEMENT_BLOCK_CONTROL_LINE, location);
    return gid == DEV_ILLEGAL_GLOBAL_ID ? GIDS{} : GIDS{gid};
}

// The bits of a bus each have their own buffer.
GIDS ROUTER::choose_buffers(const CDB_ATOM_OTERM* output, GIDS buffers) const
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    const int count = static_cast<int>(buffers.size());
    if (!atom->is_ram() && !(atom->is_mac_out() && output->is_used_as(DB_DATA_OUT)))
        return buffers;
    const int line = atom->is_ram() ? pnr_ram_data_line(output, count) : output->get_literal_index();
    return line != PNR_NONE && line < count ? GIDS{buffers[line]} : GIDS{};
}

// The search would find this out too, but only after it has tried every wire many times.
std::string ROUTER::check_input_lines() const
{
    std::map<CELL, int> demand;
    for (const PNR_NET& net : m_nets)
        for (const PNR_NET::TARGET& target : net.targets)
            ++demand[{target.x, target.y}];
    for (const auto& [cell, signals] : demand) {
        DEV_LOCATION last_line(cell.first, cell.second);
        last_line[DEV_LOCATION_INDEX] = signals - 1;
        if (m_die.get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, last_line) == DEV_ILLEGAL_GLOBAL_ID)
            return fmt::format("the nodes at X{}_Y{} read {} signals, more than the block has input lines", cell.first,
                               cell.second, signals);
    }
    return {};
}

std::string ROUTER::explain(const PNR_SEARCH_FAILURE& failure) const
{
    const std::string name =
        pnr_name_of(std::ranges::find(m_signals, failure.net, &SIGNAL::net)->output->get_my_node());
    if (failure.contested == DEV_ILLEGAL_GLOBAL_ID)
        return fmt::format("no wires lead from node \"{}\" to all its destinations", name);
    return fmt::format("the routing is congested: {} wires are each needed by more than one signal, such as {} by the "
                       "output of node \"{}\"",
                       failure.contested_count, m_die.get_location_name(failure.contested), name);
}

void ROUTER::write(const SIGNAL& signal)
{
    const TAP root{m_routing.get_or_create_term(signal.output), 0};
    std::vector<TAP> hops;
    if (signal.net != PNR_NONE)
        for (const PNR_NET::HOP& hop : m_nets[signal.net].route)
            hops.push_back(extend(hop.driver == PNR_NONE ? root : hops[hop.driver], hop.gid));

    std::map<DEV_GLOBAL_ID, TAP> shared;
    for (const CONNECTION& connection : signal.connections) {
        TAP tap = connection.target == PNR_NONE ? root : hops[m_nets[signal.net].targets[connection.target].line];
        for (const DEV_GLOBAL_ID gid : connection.elements) {
            const auto known = shared.find(gid);
            tap = known != shared.end() ? known->second : shared[gid] = extend(tap, gid);
        }
        m_routing.connect(tap.source, connection.input);
        connection.input->set_delay(tap.delay);
    }
}

TAP ROUTER::extend(TAP tap, DEV_GLOBAL_ID gid)
{
    const DEV_ELEMENT_DESC& kind = *m_die.get_element_desc(gid);
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    CDB_RE_NODE* node = m_routing.add_element(
        static_cast<CDB_RE_TYPE>(kind.get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_WIRE_ENUM)), gid,
        tap.source);
    CDB_RE_LOCATION_DATA& location = node->get_location_data();
    location.x = element.get_x();
    location.y = element.get_y();
    location.index = element.get_index();
    return {node->get_single_oterm(), tap.delay + kind.get_int_data(DEV_ELEMENT_DESC_INT_DELAY)};
}

} // namespace

std::string pnr_route(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist, CDB_RE_NETLIST& routing,
                      const PNR_PROGRESS& report_progress)
{
    return ROUTER(device, routing).route(netlist, report_progress);
}
