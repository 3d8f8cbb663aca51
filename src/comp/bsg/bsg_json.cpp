// The JSON form of every class, in one place: the member names and their order are a file format.

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "platform/base/internal_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// The most members that the object of a netlist, node or end point has.
constexpr size_t k_max_members = 6;

// An ordered object deep-copies its members whenever it grows, so it gets its room up front.
BSG_JSON new_object(size_t capacity = k_max_members)
{
    BSG_JSON object = BSG_JSON::object();
    object.get_ref<BSG_JSON::object_t&>().reserve(capacity);
    return object;
}

// Adds a member whose key is known to be new, without the linear search of operator[].
void append_member(BSG_JSON& object, const std::string& key, BSG_JSON value)
{
    object.get_ref<BSG_JSON::object_t&>().emplace_back(key, std::move(value));
}

template <class T>
void dump_array(BSG_JSON& object, const char* key, const std::vector<T*>& items)
{
    if (items.empty())
        return;
    BSG_JSON::array_t array(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->dump_json_obj(array[i]);
    object[key] = std::move(array);
}

// A repeated name stays at its first place and takes its last value.
BSG_JSON parameter_object(const BSG_NODE::PARAMETERS& parameters)
{
    std::unordered_map<std::string_view, const std::string*> unwritten;
    for (const auto& [name, value] : parameters)
        unwritten[name] = &value;

    BSG_JSON object = new_object(unwritten.size());
    for (const auto& [name, value] : parameters) {
        if (const auto last = unwritten.extract(name))
            append_member(object, name, *last.mapped());
    }
    return object;
}

// Null for a member that is absent or null.
const BSG_JSON* find_member(const BSG_JSON& element, std::string_view key)
{
    const auto member = element.find(key);
    return member == element.end() || member->is_null() ? nullptr : &*member;
}

// The element's content; empty when there is no element or it is of another kind.
template <class T>
const T& content_as(const BSG_JSON* element)
{
    static const T empty;
    const T* content = element ? element->get_ptr<const T*>() : nullptr;
    return content ? *content : empty;
}

constexpr auto as_string = content_as<BSG_JSON::string_t>;
constexpr auto as_array = content_as<BSG_JSON::array_t>;
constexpr auto as_object = content_as<BSG_JSON::object_t>;

// Truncates toward zero and saturates; anything but a number is 0.
int as_int(const BSG_JSON& element)
{
    using LIMITS = std::numeric_limits<int>;
    const double value = element.is_number() ? element.get<double>() : 0.0;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, LIMITS::min(), LIMITS::max()));
}

// A property holds a number or a string; a value of any other kind is refused.
const char* unexpected_property_text(const BSG_JSON& element)
{
    switch (element.type()) {
    case BSG_JSON::value_t::boolean: return "Unexpected object - json::Boolean";
    case BSG_JSON::value_t::object: return "Unexpected object - json::Object";
    case BSG_JSON::value_t::array: return "Unexpected object - json::Array";
    default: return "Unexpected object - json::Null";
    }
}

} // namespace

void BSG_PROPERTY_SET::dump_json_obj(BSG_JSON& json_element) const
{
    if (m_int_map.empty() && m_string_map.empty())
        return;

    BSG_JSON properties = new_object(m_int_map.size() + m_string_map.size());
    for (const auto& [key, number] : m_int_map)
        append_member(properties, key, number);
    for (const auto& [key, text] : m_string_map)
        append_member(properties, key, text);
    if (!json_element.is_object())
        json_element = new_object();
    json_element["m_properties"] = std::move(properties);
}

void BSG_PROPERTY_SET::load_json_obj(const BSG_JSON& json_element)
{
    for (const auto& [key, value] : as_object(find_member(json_element, "m_properties"))) {
        if (value.is_number())
            set_int(key, as_int(value));
        else if (value.is_string())
            set_string(key, as_string(&value));
        else
            INTERNAL_ERROR(unexpected_property_text(value));
    }
}

void BSG_END_POINT::dump_json_obj(BSG_JSON& json_element) const
{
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
    init();
    m_properties.load_json_obj(json_element);
    if (const BSG_JSON* direction = find_member(json_element, "m_direction"))
        m_direction = str_to_direction(as_string(direction));
    set_name(as_string(find_member(json_element, "m_name")));
    if (const BSG_JSON* bus_index = find_member(json_element, "m_bus_index"))
        set_bus_index(as_int(*bus_index));
    if (const BSG_JSON* net = find_member(json_element, "m_net"))
        connect_net(as_string(net));
}

void BSG_PORT::dump_json_obj(BSG_JSON& json_element) const
{
    BSG_END_POINT::dump_json_obj(json_element);
    json_element["m_connection_type"] = connection_type_to_str(m_connection_type);
}

void BSG_PORT::load_json_obj(const BSG_JSON& json_element)
{
    INTERNAL_ASSERT_TEXT(!get_net(), "get_net() == NULL");
    BSG_END_POINT::load_json_obj(json_element);
    if (const BSG_JSON* type = find_member(json_element, "m_connection_type"))
        m_connection_type = str_to_connection_type(as_string(type));
}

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
    m_properties.load_json_obj(json_element);

    const BSG_JSON* type = find_member(json_element, "m_type");
    INTERNAL_ASSERT_TEXT(type, "!(json_element[\"m_type\"] == json::Null())");
    m_type = as_string(type);

    const BSG_JSON* name = find_member(json_element, "m_name");
    INTERNAL_ASSERT_TEXT(name, "!(json_element[\"m_name\"] == json::Null())");
    INTERNAL_ASSERT(m_name == "");
    // A node from create_node("") is in the index already; one that the netlist is reading is not yet.
    if (m_netlist->lookup_node(m_name) == this)
        m_netlist->rename_node(m_name, as_string(name));
    else
        m_name = as_string(name);

    m_parameters.clear();
    for (const auto& [key, value] : as_object(find_member(json_element, "m_parameters")))
        m_parameters.emplace_back(key, value.get<std::string>());

    delete_all_ports();
    for (const BSG_JSON& port_element : as_array(find_member(json_element, "m_ports"))) {
        auto port = std::make_unique<BSG_PORT>(this);
        port->load_json_obj(port_element);
        add_port(std::move(port));
    }
}

void BSG_NETLIST::dump_json_obj(BSG_JSON& json_element) const
{
    json_element = new_object();
    m_properties.dump_json_obj(json_element);
    json_element["m_design_name"] = m_design_name;
    dump_array(json_element, "m_nodes", get_nodes());
    dump_array(json_element, "m_pins", m_pins);
}

void BSG_NETLIST::load_json_obj(const BSG_JSON& json_element)
{
    m_properties.load_json_obj(json_element);
    m_design_name = as_string(find_member(json_element, "m_design_name"));

    INTERNAL_ASSERT(m_str_node_map.size() == 0);
    const BSG_JSON::array_t& node_elements = as_array(find_member(json_element, "m_nodes"));
    m_str_node_map.reserve(node_elements.size());
    m_str_net_map.reserve(node_elements.size()); // about one net for each node, at the least
    for (const BSG_JSON& node_element : node_elements) {
        std::unique_ptr<BSG_NODE> node(new BSG_NODE(this, {}));
        node->load_json_obj(node_element);
        add_node(std::move(node));
    }

    delete_all_pins();
    for (const BSG_JSON& pin_element : as_array(find_member(json_element, "m_pins")))
        add_pin(std::make_unique<BSG_PIN>(this))->load_json_obj(pin_element);
}
