#include "comp/bsg/bsg_netlist_verilog_gen.h"

#include "comp/bsg/bsg_bidir_tie_off_verilog.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_verilog.h"
#include "comp/bsg/bsg_verilog_name_gen.h"
#include "platform/base/internal_error.h"
#include "platform/base/version_info.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <span>
#include <unordered_map>

namespace {

// What stands for a net's name in the walk that only creates the auxiliary nets: it is not empty, as a name is not.
constexpr std::string_view k_unspelled_net = "net";

constexpr size_t k_no_position = size_t(-1);

} // namespace

// The ports of one node that share a name.
struct BSG_NETLIST_VERILOG_GEN::PORT_BUS {
    std::string_view name;
    int lowest;
    int highest;
    bool is_connected = false;              // Some bit is other than NO_CONNECT.
    std::span<const BSG_PORT* const> ports; // By bus index.
    size_t instance_port = k_no_position;   // Its position among the instance's ports, once it has one.

    size_t position(int64_t bus_index) const { return static_cast<size_t>(bus_index - lowest); }
};

// The buses of one node in name order. Their storage is kept from one node to the next.
class BSG_NETLIST_VERILOG_GEN::PORT_BUSES {
public:
    void group(const BSG_NODE* node);
    PORT_BUS& of(std::string_view name) { return *std::ranges::lower_bound(m_buses, name, {}, &PORT_BUS::name); }
    const std::vector<PORT_BUS>& buses() const { return m_buses; }

private:
    std::vector<const BSG_PORT*> m_ports; // By name and bus index.
    std::vector<PORT_BUS> m_buses;
};

void BSG_NETLIST_VERILOG_GEN::PORT_BUSES::group(const BSG_NODE* node)
{
    const auto label = [](const BSG_PORT* port) {
        return std::pair(std::string_view(port->get_name()), port->get_bus_index());
    };
    m_ports.assign(node->get_ports().begin(), node->get_ports().end());
    if (!std::ranges::is_sorted(m_ports, {}, label))
        std::ranges::sort(m_ports, {}, label);

    m_buses.clear();
    for (size_t first = 0; first < m_ports.size();) {
        const std::string_view name = m_ports[first]->get_name();
        size_t end = first;
        bool is_connected = false;
        for (; end < m_ports.size() && m_ports[end]->get_name() == name; ++end)
            is_connected |= m_ports[end]->get_connection_type() != BSG_PORT::NO_CONNECT;
        const std::span<const BSG_PORT* const> ports(m_ports.data() + first, end - first);
        m_buses.push_back({name, ports.front()->get_bus_index(), ports.back()->get_bus_index(), is_connected, ports});
        first = end;
    }
}

namespace {

// `target` is a module or an instance.
void comment_on_properties(auto& target, const std::string& owner_name, const BSG_PROPERTY_SET* properties)
{
    std::string text;
    properties->convert_to_string(text);
    if (text.empty())
        return;
    target.add_comment(owner_name + " properties");
    target.add_comment(text);
}

} // namespace

BSG_NETLIST_VERILOG_GEN::BSG_NETLIST_VERILOG_GEN(BSG_NETLIST* netlist, BSG_VERILOG_NAME_GEN* name_gen,
                                                 bool use_bidir_tie_off)
    : m_netlist(netlist), m_name_gen(name_gen), m_use_bidir_tie_off(use_bidir_tie_off),
      m_buses(std::make_unique<PORT_BUSES>())
{}

BSG_NETLIST_VERILOG_GEN::~BSG_NETLIST_VERILOG_GEN()
{
    INTERNAL_ASSERT_TEXT(!m_tie_off_manager, "m_tie_off_manager == NULL");
}

// The nodes are walked twice: the first walk creates the auxiliary nets, which the wires before the instances list, and
// the second writes each instance as it comes, meeting the same nets in the same order.
void BSG_NETLIST_VERILOG_GEN::stream_verilog(std::ostream& stream)
{
    // The netlist is restored however the writing ends, since the stream may throw.
    struct AUXILIARY_NETS {
        BSG_NETLIST_VERILOG_GEN& gen;
        ~AUXILIARY_NETS()
        {
            gen.m_dummy_wires.reset();
            gen.m_tie_off_manager.reset();
        }
    } const auxiliary_nets{*this};

    m_dummy_wires = std::make_unique<BSG_ANONYMOUS_NET_NAME>("dummy_wire_", m_netlist);
    if (m_use_bidir_tie_off)
        m_tie_off_manager = std::make_unique<BSG_BIDIR_TIE_OFF_MANAGER>(m_netlist, m_name_gen);
    else
        m_tie_off_manager = std::make_unique<BSG_NULL_BIDIR_TIE_OFF_MANAGER>();
    const std::vector<BSG_NODE*> nodes = m_netlist->get_nodes();
    const BSG_VERILOG_MODULE module = build_module(nodes);

    write_header(stream);
    module.stream_heading(stream);
    write_nets(stream);
    module.stream_assigns(stream);
    m_dummy_wires->replay_from(0);
    m_tie_off_manager->replay();
    m_is_writing = true;
    for (const BSG_NODE* node : nodes)
        build_instance(node).stream(stream);
    BSG_VERILOG_MODULE::stream_closing(stream);
}

BSG_VERILOG_MODULE BSG_NETLIST_VERILOG_GEN::build_module(const std::vector<BSG_NODE*>& nodes)
{
    BSG_VERILOG_MODULE module(m_netlist->get_design_name());
    comment_on_properties(module, m_netlist->get_design_name(), m_netlist->get_properties());

    choose_names(nodes);
    write_pins(module);
    for (const BSG_NODE* node : nodes)
        build_instance(node);
    m_tie_off_manager->write_tie_off_assigns(module);
    return module;
}

// Whoever is named first keeps its name in a clash, so the order of naming must not depend on the connections.
void BSG_NETLIST_VERILOG_GEN::choose_names(const std::vector<BSG_NODE*>& nodes)
{
    m_named_nets = m_netlist->get_nets();
    m_name_gen->reserve(nodes.size() + m_named_nets.size());
    for (const BSG_PIN* pin : m_netlist->get_pins())
        m_name_gen->get_pin_name(pin);
    for (const BSG_NODE* node : nodes)
        m_name_gen->get_node_name(node);
    for (const BSG_NET* net : m_named_nets)
        m_name_gen->get_net_name(net);
}

void BSG_NETLIST_VERILOG_GEN::write_header(std::ostream& stream) const
{
    stream << fmt::format("// Full Verilog netlist for design \"{}\"\n", m_netlist->get_design_name()) //
           << "//\n"
           << fmt::format("// Date Created   = \"{:%m/%d/%Y %H:%M:%S}\"\n", fmt::localtime(std::time(nullptr)))
           << fmt::format("// Program        = \"{}\"\n", ver_get_corvani_product_name())
           << fmt::format("// Full Version   = \"{}\"\n", ver_get_full_version())
           << fmt::format("// Version Number = \"{}\"\n", ver_get_version())
           << fmt::format("// Build Number   = \"{}\"\n", ver_get_build_number_string())
           << fmt::format("// Build Date     = \"{}\"\n", ver_get_build_date())
           << fmt::format("// Version Index  = {}\n", ver_get_current_version_index_number());
}

void BSG_NETLIST_VERILOG_GEN::write_pins(BSG_VERILOG_MODULE& module)
{
    struct PIN_BUS {
        int highest = 0;
        bool is_declared = false;
    };
    std::unordered_map<std::string, PIN_BUS> buses;
    for (const BSG_PIN* pin : m_netlist->get_pins()) {
        PIN_BUS& bus = buses[std::string(m_name_gen->get_pin_name(pin))];
        bus.highest = std::max(bus.highest, pin->get_bus_index());
    }

    for (const BSG_PIN* pin : m_netlist->get_pins()) {
        const std::string direction = BSG_END_POINT::direction_to_str(pin->get_direction());
        const std::string name(m_name_gen->get_pin_name(pin));
        PIN_BUS& bus = buses[name];
        const bool is_vector = bus.highest > 0;
        if (!std::exchange(bus.is_declared, true))
            module.add_port_declaration(is_vector ? fmt::format("{} [{}:0] ", direction, bus.highest) : direction,
                                        name);

        const std::string reference = is_vector ? fmt::format("{}[{}]", name, pin->get_bus_index()) : name;
        if (pin->get_net() && pin->get_direction() == BSG_END_POINT::INPUT)
            module.add_assign(m_name_gen->get_net_name(pin->get_net()), reference);
        else if (pin->get_net())
            module.add_assign(reference, m_name_gen->get_net_name(pin->get_net()));
        if (pin->get_bidir_net() && pin->get_direction() == BSG_END_POINT::INOUT)
            module.add_assign(m_name_gen->get_net_name(pin->get_bidir_net()), reference);
    }
}

BSG_VERILOG_MODULE_INSTANCE BSG_NETLIST_VERILOG_GEN::build_instance(const BSG_NODE* node)
{
    BSG_VERILOG_MODULE_INSTANCE instance;
    write_verilog_module_instance(node, instance);
    if (m_is_writing)
        comment_on_properties(instance, node->get_name(), node->get_properties());
    return instance;
}

// Every net has its name by now, the writer's own included. Since the names were chosen, the writer has only added
// nets, so that the same count means the same nets, and their snapshot need not be taken and sorted again.
void BSG_NETLIST_VERILOG_GEN::write_nets(std::ostream& stream)
{
    const bool has_new_nets = m_netlist->m_str_net_map.size() != m_named_nets.size();
    const std::vector<BSG_NET*> nets = has_new_nets ? m_netlist->get_nets() : std::move(m_named_nets);
    m_named_nets = {};
    for (const BSG_NET* net : nets)
        BSG_VERILOG_MODULE::stream_wire(stream, "wire", m_name_gen->get_net_name(net));
    if (!nets.empty())
        stream << '\n';
}

void BSG_NETLIST_VERILOG_GEN::write_verilog_module_instance(const BSG_NODE* node, BSG_VERILOG_MODULE_INSTANCE& instance)
{
    if (m_is_writing) {
        instance.set_name(std::string(m_name_gen->get_node_name(node)));
        instance.set_type(node->get_node_type());
        for (const auto& [name, value] : node->get_parameters())
            instance.add_defparam(name, value);
    }

    // A concatenation cannot skip a bit: the open bits of a partly connected bus get dummy wires, and so do the indices
    // that the node has no port for.
    m_buses->group(node);
    instance.reserve_ports(m_buses->buses().size());
    for (const BSG_PORT* port : node->get_ports()) {
        PORT_BUS& bus = m_buses->of(port->get_name());
        if (bus.instance_port == k_no_position)
            bus.instance_port = instance.add_port(bus.name, bus.is_connected ? bus.position(bus.highest) + 1 : 0);
        if (!bus.is_connected)
            continue;
        std::string text = get_verilog_connection_str(port);
        instance.connect_port(bus.instance_port, text.empty() ? next_dummy_wire() : std::move(text),
                              bus.position(port->get_bus_index()));
    }
    for (const PORT_BUS& bus : m_buses->buses()) {
        if (!bus.is_connected)
            continue;
        int index = bus.lowest;
        for (const BSG_PORT* port : bus.ports) {
            for (; index < port->get_bus_index(); ++index)
                instance.connect_port(bus.instance_port, next_dummy_wire(), bus.position(index));
            index = std::max(index, port->get_bus_index() + 1);
        }
    }
}

std::string BSG_NETLIST_VERILOG_GEN::get_verilog_connection_str(const BSG_PORT* port)
{
    INTERNAL_ASSERT(port);
    const std::string tie_off_net = m_tie_off_manager->get_tie_off_connection(port);
    return tie_off_net.empty() ? get_direct_connection_str(port) : tie_off_net;
}

std::string BSG_NETLIST_VERILOG_GEN::get_direct_connection_str(const BSG_PORT* port)
{
    const auto net_name = [&] {
        INTERNAL_ASSERT(port->get_net());
        return std::string(m_is_writing ? m_name_gen->get_net_name(port->get_net()) : k_unspelled_net);
    };
    switch (port->get_connection_type()) {
    case BSG_PORT::SIGNAL: return net_name();
    case BSG_PORT::INVERTED_SIGNAL: return "! " + net_name();
    case BSG_PORT::NO_CONNECT: return {};
    case BSG_PORT::VCC: return "1'b1";
    case BSG_PORT::GND: return "1'b0";
    case BSG_PORT::HI_Z: return "1'bz";
    case BSG_PORT::UNKNOWN_X: return "1'bx";
    }
    INTERNAL_ERROR("Unexpected connection type");
}

std::string BSG_NETLIST_VERILOG_GEN::next_dummy_wire()
{
    return std::string(m_name_gen->get_plain_net_name(m_netlist->lookup_net(m_dummy_wires->next_name())));
}
