/*
 * Connects the ports of nodes and the pins of a netlist to nets, and converts them to and from
 * JSON. An end point and its net know each other, so connecting and disconnecting change both
 * sides together. A port also keeps its connection type in step with its net and its label in step
 * with its node's index, while a pin can hold a second, bidirectional net. Loading first gathers
 * the fields, then resets the object and applies them.
 */
#include "comp/bsg/bsg_end_point_export.h"

#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "platform/base/internal_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace {

// Both tables are indexed by enumerator.
constexpr std::array k_direction_texts = {"input", "output", "inout"};
constexpr std::array k_connection_type_texts = {"signal", "inverted_signal", "no_connect", "vcc", "gnd",
                                                "hi_z",   "unknown_x"};

} // namespace

const char* BSG_END_POINT::direction_to_str(DIRECTION direction)
{
    INTERNAL_ASSERT_TEXT(direction >= INPUT && direction <= INOUT, "Unexpected direction");
    return k_direction_texts[direction];
}

BSG_END_POINT::DIRECTION BSG_END_POINT::str_to_direction(std::string_view text)
{
    // Comparing with a string_view compares the characters, not the pointers. The position found
    // is the enumerator, so "output" gives 1.
    const auto found = std::ranges::find(k_direction_texts, text);
    INTERNAL_ASSERT_TEXT(found != k_direction_texts.end(), "Unexpected direction string");
    return static_cast<DIRECTION>(found - k_direction_texts.begin());
}

BSG_END_POINT::BSG_END_POINT(std::string name, DIRECTION direction, int bus_index)
    : m_direction(direction), m_bus_index(bus_index), m_name(std::move(name))
{}

void BSG_END_POINT::set_net(BSG_NET* net)
{
    INTERNAL_ASSERT(net);
    net->add_connection(this);
    if (m_net)
        m_net->delete_connection(this);
    m_net = net;
}

void BSG_END_POINT::connect_net(const std::string& net_name)
{
    BSG_NETLIST* netlist = get_netlist();
    INTERNAL_ASSERT(netlist);
    set_net(netlist->create_net(net_name));
}

void BSG_END_POINT::disconnect_net()
{
    INTERNAL_ASSERT(m_net);
    m_net->delete_connection(this);
    m_net = nullptr;
}

// disconnect_net asserts that there is a net, hence the test. The bus index is not reset here,
// which load_json_fields makes use of.
void BSG_END_POINT::init()
{
    if (m_net)
        disconnect_net();
    m_direction = INPUT;
    set_name({});
    m_properties.clear();
}

void BSG_END_POINT::relabel(std::string name, int bus_index)
{
    m_name = std::move(name);
    m_bus_index = bus_index;
}

const char* BSG_PORT::connection_type_to_str(CONNECTION_TYPE type)
{
    INTERNAL_ASSERT_TEXT(type >= SIGNAL && type <= UNKNOWN_X, "Unexpected connection type");
    return k_connection_type_texts[type];
}

BSG_PORT::CONNECTION_TYPE BSG_PORT::str_to_connection_type(std::string_view text)
{
    const auto found = std::ranges::find(k_connection_type_texts, text);
    INTERNAL_ASSERT_TEXT(found != k_connection_type_texts.end(), "Unexpected connection type string");
    return static_cast<CONNECTION_TYPE>(found - k_connection_type_texts.begin());
}

BSG_PORT::BSG_PORT(BSG_NODE* node) : BSG_PORT(node, {}, INPUT, 0, NO_CONNECT) {}

BSG_PORT::BSG_PORT(BSG_NODE* node, std::string name, DIRECTION direction, int bus_index,
                   CONNECTION_TYPE connection_type)
    : BSG_END_POINT(std::move(name), direction, bus_index), m_connection_type(connection_type), m_node(node)
{}

void BSG_PORT::set_net(BSG_NET* net)
{
    BSG_END_POINT::set_net(net);
    // An inverted port stays inverted when it gets another net; any other type, such as NO_CONNECT
    // or VCC, becomes SIGNAL.
    if (m_connection_type != INVERTED_SIGNAL)
        m_connection_type = SIGNAL;
}

void BSG_PORT::disconnect_net()
{
    BSG_END_POINT::disconnect_net();
    // This drops an inversion as well, so a port connected again afterwards comes back as SIGNAL.
    m_connection_type = NO_CONNECT;
}

BSG_NETLIST* BSG_PORT::get_netlist() const
{
    INTERNAL_ASSERT(m_node);
    INTERNAL_ASSERT(m_node->get_netlist());
    return m_node->get_netlist();
}

std::string BSG_PORT::debug_str() const
{
    INTERNAL_ASSERT(m_node);
    // For example u1:a[0] for bus index 0 of port a on node u1.
    return fmt::format("{}:{}[{}]", m_node->get_name(), get_name(), get_bus_index());
}

void BSG_PORT::init()
{
    BSG_END_POINT::init();
    m_connection_type = NO_CONNECT;
}

void BSG_PORT::relabel(std::string name, int bus_index)
{
    // A port with serial 0 is relabelled without touching the node's index; any other must be in
    // it.
    if (m_serial == 0) {
        BSG_END_POINT::relabel(std::move(name), bus_index);
        return;
    }
    // The label is the port's key in its node's index.
    auto entry = m_node->extract_port(this);
    // The entry is out of the index while the key changes, because a change in place would leave
    // it filed under the old label. The same entry then goes back in.
    BSG_END_POINT::relabel(std::move(name), bus_index);
    m_node->m_port_index.insert(std::move(entry));
}

BSG_PIN::BSG_PIN(BSG_NETLIST* netlist) : BSG_PIN(netlist, {}, INPUT, 0) {}

BSG_PIN::BSG_PIN(BSG_NETLIST* netlist, std::string name, DIRECTION direction, int bus_index)
    : BSG_END_POINT(std::move(name), direction, bus_index), m_netlist(netlist)
{}

void BSG_PIN::set_bidir_net(const std::string& net_name)
{
    INTERNAL_ASSERT(m_netlist);
    BSG_NET* net = m_netlist->create_net(net_name);
    net->add_connection(this);
    if (m_bidir_net)
        m_bidir_net->delete_connection(this);
    m_bidir_net = net;
}

void BSG_PIN::disconnect_bidir_net()
{
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(m_bidir_net);
    m_bidir_net->delete_connection(this);
    m_bidir_net = nullptr;
}

std::string BSG_PIN::debug_str() const
{
    return fmt::format("PIN:{}[{}]", get_name(), get_bus_index());
}

void BSG_PIN::init()
{
    BSG_END_POINT::init();
    if (m_bidir_net)
        disconnect_bidir_net();
}

// The JSON form; the member names and their order are a file format.
using namespace bsg_json;

void BSG_END_POINT::dump_json_obj(BSG_JSON& json_element) const
{
    // Replaces whatever the element held, so a derived dump has to add its members after this
    // call, as the port's does.
    json_element = new_object();
    json_element["m_direction"] = direction_to_str(m_direction);
    json_element["m_name"] = m_name;
    json_element["m_bus_index"] = m_bus_index;
    if (m_net)
        json_element["m_net"] = m_net->get_name();
    m_properties.dump_json_obj(json_element);
}

void BSG_END_POINT::load_json_obj(const BSG_JSON& json_element)
{
    END_POINT_FIELDS fields;
    read_fields(json_element, fields);
    load_json_fields(fields);
}

void BSG_END_POINT::load_json_fields(const END_POINT_FIELDS& fields)
{
    // Has to come first, since it clears the properties, name, direction and net that the lines
    // below fill in.
    init();
    load_properties(fields.properties, m_properties);
    if (fields.direction.is_present())
        m_direction = str_to_direction(fields.direction.as_string());
    // A missing bus index keeps the present one.
    relabel(fields.name.as_string(), fields.bus_index.is_present() ? fields.bus_index.as_int() : m_bus_index);
    if (fields.net.is_present())
        connect_net(fields.net.as_string());
}

void BSG_PORT::dump_json_obj(BSG_JSON& json_element) const
{
    BSG_END_POINT::dump_json_obj(json_element);
    json_element["m_connection_type"] = connection_type_to_str(m_connection_type);
}

void BSG_PORT::load_json_obj(const BSG_JSON& json_element)
{
    END_POINT_FIELDS fields;
    read_fields(json_element, fields);
    load_json_fields(fields);
}

void BSG_PORT::load_json_fields(const END_POINT_FIELDS& fields)
{
    // The base would let go of an old net in init, but a port must come here unconnected.
    INTERNAL_ASSERT_TEXT(!get_net(), "get_net() == NULL");
    BSG_END_POINT::load_json_fields(fields);
    // Comes last so that the stored type has the final word over the type that connecting the net
    // leaves, for instance inverted_signal over SIGNAL. A missing type leaves what the steps
    // before have set.
    if (fields.connection_type.is_present())
        m_connection_type = str_to_connection_type(fields.connection_type.as_string());
}
