/*
 * Keeps a node's ports in two lists at once and turns the node into JSON and back. One list holds
 * plain pointers in insertion order; the other owns the ports, sorted by name, bus index and
 * serial, so that lookups are binary searches. The serial from add_port sorts the first list and
 * breaks ties in the second, and adding or deleting a port must update both. Loading fills a field
 * structure first and then rebuilds the ports through add_port.
 */
#include "comp/bsg/bsg_node_export.h"

#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"
#include "comp/bsg/bsg_netlist_export.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

BSG_PORT* BSG_NODE::add_port(std::unique_ptr<BSG_PORT> port)
{
    INTERNAL_ASSERT(port && port->get_node() == this);
    // Serials start at 1, so 0 marks a port that was not added. The last serial plus one keeps
    // m_ports sorted after deletions: with 1, 2, 3 and the second deleted, the next port gets 4.
    // It must be set before the index insert, whose key contains it.
    port->m_serial = m_ports.empty() ? 1 : m_ports.back()->m_serial + 1;
    m_ports.push_back(port.get());
    m_port_index.insert(std::move(port));
    return m_ports.back();
}

void BSG_NODE::delete_port(BSG_PORT* port)
{
    const bool port_found = port && port->get_node() == this && port->m_serial != 0;
    INTERNAL_ASSERT(port_found);
    if (port->get_net())
        port->disconnect_net();
    // m_ports is sorted by serial, so a binary search finds the entry. The port itself dies below,
    // when the result of extract_port is dropped.
    m_ports.erase(std::ranges::lower_bound(m_ports, port->m_serial, {}, &BSG_PORT::m_serial));
    extract_port(port);
}

void BSG_NODE::delete_all_ports()
{
    while (!m_ports.empty())
        delete_port(m_ports.back());
}

void BSG_NODE::PORT_INDEX::insert(std::unique_ptr<BSG_PORT> port)
{
    // The key holds a view of the port's name. It stays valid during the insert because only the
    // pointer moves, not the port.
    const PORT_KEY key = PORT_ORDER::key(*port);
    const bool is_last = m_ports.empty() || PORT_ORDER::key(m_ports.back()) < key;
    m_ports.insert(is_last ? m_ports.end() : std::upper_bound(m_ports.begin(), m_ports.end(), key, PORT_ORDER{}),
                   std::move(port));
}

std::unique_ptr<BSG_PORT> BSG_NODE::PORT_INDEX::extract(const BSG_PORT& port)
{
    // The search uses the port's present name and bus index, so these must not change while it is
    // in the index. The offset turns the const_iterator into one that can be moved from.
    const auto entry = m_ports.begin() + (lower_bound(PORT_ORDER::key(port)) - m_ports.begin());
    INTERNAL_ASSERT(entry != m_ports.end() && entry->get() == &port);
    std::unique_ptr<BSG_PORT> extracted = std::move(*entry);
    m_ports.erase(entry);
    return extracted;
}

// Touches the index alone: m_ports keeps its pointer, so a caller that lets the port die must
// remove it there too.
std::unique_ptr<BSG_PORT> BSG_NODE::extract_port(const BSG_PORT* port)
{
    return m_port_index.extract(*port);
}

BSG_PORT* BSG_NODE::lookup_port(std::string_view name, int bus_index) const
{
    // Serial 0 sorts before that of any added port, so the search stops at the earliest port with
    // this label.
    const auto first = m_port_index.lower_bound(PORT_KEY{name, bus_index, 0});
    if (first == m_port_index.end() || (*first)->get_name() != name || (*first)->get_bus_index() != bus_index)
        return nullptr;
    return first->get();
}

BSG_PORT* BSG_NODE::lookup_full_port_string(std::string_view full_port_string) const
{
    const size_t bracket = full_port_string.find('[');
    if (bracket == std::string_view::npos)
        return lookup_port(full_port_string, 0);

    INTERNAL_ASSERT_TEXT(full_port_string.find(']') == full_port_string.size() - 1,
                         "bracket_end_pos == tmp.size() - 1");
    // For "data[3]" the copy is "3]"; atoi stops at the bracket and gives 3. The copy supplies the
    // terminating null that a string_view need not have.
    const std::string index(full_port_string.substr(bracket + 1));
    return lookup_port(full_port_string.substr(0, bracket), std::atoi(index.c_str()));
}

// May return the end or a port of a later name, so callers compare the name. Starting at the
// smallest int takes in negative bus indexes.
BSG_NODE::PORT_INDEX::const_iterator BSG_NODE::lowest_bit(std::string_view name) const
{
    return m_port_index.lower_bound(PORT_KEY{name, std::numeric_limits<int>::min(), 0});
}

int BSG_NODE::get_min_bus_offset(std::string_view name) const
{
    const auto bit = lowest_bit(name);
    return bit != m_port_index.end() && (*bit)->get_name() == name ? (*bit)->get_bus_index() : 0;
}

int BSG_NODE::get_num_connected_ports() const
{
    return static_cast<int>(std::ranges::count_if(m_ports, [](const BSG_PORT* port) { return port->get_net(); }));
}

bool BSG_NODE::port_has_unnconnected_bus(std::string_view name) const
{
    for (auto bit = lowest_bit(name); bit != m_port_index.end() && (*bit)->get_name() == name; ++bit) {
        if ((*bit)->get_connection_type() != BSG_PORT::NO_CONNECT)
            return true;
    }
    return false;
}

// The JSON form; the member names and their order are a file format.
using namespace bsg_json;

namespace {

// A repeated name stays at its first place and takes its last value.
BSG_JSON parameter_object(const BSG_NODE::PARAMETERS& parameters)
{
    std::unordered_map<std::string_view, const std::string*> unwritten;
    for (const auto& [name, value] : parameters)
        unwritten[name] = &value;

    BSG_JSON object = new_object(unwritten.size());
    for (const auto& [name, value] : parameters) {
        // Extracting yields a name only once: a=1, b=2, a=3 writes a with 3, then b with 2, and
        // finds nothing at the second a.
        if (const auto last = unwritten.extract(name))
            append_member(object, name, *last.mapped());
    }
    return object;
}

// A parameter's value must be a string: anything else is the JSON library's own `type_error`, as reading the element
// as a string gives.
const std::string& parameter_text(const VALUE& value)
{
    if (value.kind != BSG_JSON::value_t::string)
        BSG_JSON(value.kind).get<std::string>();
    return value.text;
}

} // namespace

void BSG_NODE::dump_json_obj(BSG_JSON& json_element) const
{
    if (!json_element.is_object())
        json_element = new_object();
    m_properties.dump_json_obj(json_element);
    json_element["m_type"] = m_type;
    json_element["m_name"] = m_name;
    if (!m_parameters.empty())
        json_element["m_parameters"] = parameter_object(m_parameters);
    dump_array(json_element, "m_ports", m_ports);
}

void BSG_NODE::load_json_obj(const BSG_JSON& json_element)
{
    NODE_FIELDS fields;
    read_fields(json_element, fields);
    // If the netlist finds this very node under its current name, the node is indexed and has to
    // be renamed through the netlist.
    load_json_fields(fields, m_netlist->lookup_node(m_name) == this);
}

void BSG_NODE::load_json_fields(const NODE_FIELDS& fields, bool is_indexed)
{
    load_properties(fields.properties, m_properties);

    INTERNAL_ASSERT_TEXT(fields.type.is_present(), "!(json_element[\"m_type\"] == json::Null())");
    m_type = fields.type.as_string();

    INTERNAL_ASSERT_TEXT(fields.name.is_present(), "!(json_element[\"m_name\"] == json::Null())");
    INTERNAL_ASSERT(m_name == "");
    // A node from create_node("") is in the index already; one that the netlist is reading is not yet.
    if (is_indexed)
        m_netlist->rename_node(m_name, fields.name.as_string());
    else
        m_name = fields.name.as_string();

    m_parameters.clear();
    m_parameters.reserve(fields.parameters.size());
    for (const auto& [key, value] : fields.parameters)
        m_parameters.emplace_back(key, parameter_text(value));

    delete_all_ports();
    m_ports.reserve(fields.ports.size());
    m_port_index.reserve(fields.ports.size());
    for (const END_POINT_FIELDS& port_fields : fields.ports) {
        auto port = std::make_unique<BSG_PORT>(this);
        // The port's fields are loaded before add_port, which sorts the port by name and bus
        // index.
        port->load_json_fields(port_fields);
        add_port(std::move(port));
    }
}
