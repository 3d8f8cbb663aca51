#include "comp/bsg/bsg_netlist_export.h"

#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_verilog_gen.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsg/bsg_verilog_name_gen.h"
#include "platform/base/internal_error.h"
#include "platform/base/tracked_alloc.h"

#include <algorithm>

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

template <class T>
T* find_in_index(const std::unordered_map<std::string_view, std::unique_ptr<T>>& index, std::string_view name)
{
    const auto entry = index.find(name);
    return entry == index.end() ? nullptr : entry->second.get();
}

template <class T>
std::vector<T*> by_descending_name(const std::unordered_map<std::string_view, std::unique_ptr<T>>& index)
{
    // The names are copied side by side first, so that the comparisons of the sort stay within one block of memory
    // instead of visiting the objects, which lie all over the heap.
    size_t name_bytes = 0;
    for (const auto& entry : index)
        name_bytes += entry.first.size();
    std::string names;
    names.reserve(name_bytes); // the views below stay valid
    std::vector<std::pair<std::string_view, T*>> entries;
    entries.reserve(index.size());
    for (const auto& [name, object] : index) {
        const size_t start = names.size();
        names += name;
        entries.emplace_back(std::string_view(names).substr(start), object.get());
    }
    std::ranges::sort(entries, std::greater{}, [](const auto& entry) { return entry.first; });

    std::vector<T*> objects(entries.size());
    std::ranges::transform(entries, objects.begin(), [](const auto& entry) { return entry.second; });
    return objects;
}

} // namespace

template <class T>
T* BSG_NETLIST::add_to_index(NAME_INDEX<T>& index, std::unique_ptr<T> object)
{
    const std::string_view name = object->get_name();
    const auto [entry, added] = index.try_emplace(name, std::move(object));
    if (!added)
        INTERNAL_ERROR_FMT("The name \"{}\" is already in use", name);
    return entry->second.get();
}

template <class T>
void BSG_NETLIST::rename_in_index(NAME_INDEX<T>& index, T* object, std::string new_name)
{
    std::unique_ptr<T> owned = std::move(index.extract(object->get_name()).mapped());
    owned->m_name = std::move(new_name);
    add_to_index(index, std::move(owned));
}

BSG_NETLIST::BSG_NETLIST() : m_recipe_vector(std::make_unique<BSG_RECIPE_VECTOR>()) {}

BSG_NETLIST::~BSG_NETLIST() = default;

BSG_NODE* BSG_NETLIST::lookup_node(std::string_view name) const
{
    return find_in_index(m_str_node_map, name);
}

BSG_NODE* BSG_NETLIST::create_node(std::string_view name)
{
    if (BSG_NODE* node = lookup_node(name))
        return node;
    return add_to_index(m_str_node_map, std::unique_ptr<BSG_NODE>(new BSG_NODE(this, std::string(name))));
}

void BSG_NETLIST::add_node(std::unique_ptr<BSG_NODE> node)
{
    add_to_index(m_str_node_map, std::move(node));
}

void BSG_NETLIST::rename_node(std::string_view old_name, std::string new_name)
{
    BSG_NODE* node = lookup_node(old_name);
    INTERNAL_ASSERT_TEXT(node, "node != NULL");
    rename_in_index(m_str_node_map, node, std::move(new_name));
}

void BSG_NETLIST::delete_node(std::string_view name)
{
    const auto entry = m_str_node_map.find(name);
    INTERNAL_ASSERT_TEXT(entry != m_str_node_map.end(), "node != NULL");
    entry->second->delete_all_ports();
    m_str_node_map.extract(entry);
}

std::vector<BSG_NODE*> BSG_NETLIST::get_nodes() const
{
    return by_descending_name(m_str_node_map);
}

BSG_NET* BSG_NETLIST::lookup_net(std::string_view name) const
{
    return find_in_index(m_str_net_map, name);
}

BSG_NET* BSG_NETLIST::create_net(std::string_view name)
{
    if (BSG_NET* net = lookup_net(name))
        return net;
    return add_to_index(m_str_net_map, std::unique_ptr<BSG_NET>(new BSG_NET(std::string(name))));
}

void BSG_NETLIST::rename_net(std::string_view old_name, std::string new_name)
{
    BSG_NET* net = lookup_net(old_name);
    INTERNAL_ASSERT_TEXT(net, "net != NULL");
    rename_in_index(m_str_net_map, net, std::move(new_name));
}

void BSG_NETLIST::delete_net(std::string_view name)
{
    BSG_NET* net = lookup_net(name);
    INTERNAL_ASSERT(net);
    net->disconnect_all();
    m_str_net_map.extract(name);
}

std::vector<BSG_NET*> BSG_NETLIST::get_nets() const
{
    return by_descending_name(m_str_net_map);
}

BSG_PIN* BSG_NETLIST::add_pin(std::unique_ptr<BSG_PIN> pin)
{
    m_pins.push_back(pin.get());
    m_owned_pins.push_back(std::move(pin));
    return m_pins.back();
}

void BSG_NETLIST::delete_all_pins()
{
    for (BSG_PIN* pin : m_pins) {
        if (pin->get_net())
            pin->disconnect_net();
        if (pin->get_bidir_net())
            pin->disconnect_bidir_net();
    }
    m_pins.clear();
    m_owned_pins.clear();
}

int BSG_NETLIST::get_max_bus_index_for_pin(std::string_view name) const
{
    int highest = 0;
    for (const BSG_PIN* pin : m_pins) {
        if (pin->get_name() == name)
            highest = std::max(highest, pin->get_bus_index());
    }
    return highest;
}

void BSG_NETLIST::write_verilog(std::ostream& stream)
{
    BSG_CDB_ATOM_VERILOG_NAME_GEN name_gen;
    BSG_NETLIST_VERILOG_GEN(this, &name_gen, /*use_bidir_tie_off=*/true).stream_verilog(stream);
}

// The JSON form; the member names and their order are a file format.
using namespace bsg_json;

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
    load_json_header(json_element);
    INTERNAL_ASSERT(m_str_node_map.size() == 0);
    const BSG_JSON::array_t& node_elements = as_array(find_member(json_element, "m_nodes"));
    m_str_node_map.reserve(node_elements.size());
    m_str_net_map.reserve(node_elements.size()); // about one net for each node, at the least
    NODE_FIELDS fields;
    for (const BSG_JSON& node_element : node_elements) {
        read_fields(node_element, fields);
        load_json_node(fields);
    }
    load_json_pins(json_element);
}

void BSG_NETLIST::load_json_text(std::istream& text)
{
    INTERNAL_ASSERT(m_str_node_map.size() == 0);
    const std::function<void(const NODE_FIELDS&)> read_node = [this](const NODE_FIELDS& node) { load_json_node(node); };
    const BSG_JSON rest = parse_streaming(text, read_node);
    load_json_header(rest);
    load_json_pins(rest);
}

void BSG_NETLIST::load_json_header(const BSG_JSON& json_element)
{
    m_properties.load_json_obj(json_element);
    m_design_name = as_string(find_member(json_element, "m_design_name"));
}

void BSG_NETLIST::load_json_node(const NODE_FIELDS& fields)
{
    std::unique_ptr<BSG_NODE> node(new BSG_NODE(this, {}));
    node->load_json_fields(fields, /*is_indexed=*/false);
    add_node(std::move(node));
}

// After the nodes, so that a net meets its end points in the same order however the document is laid out.
void BSG_NETLIST::load_json_pins(const BSG_JSON& json_element)
{
    delete_all_pins();
    for (const BSG_JSON& pin_element : as_array(find_member(json_element, "m_pins")))
        add_pin(std::make_unique<BSG_PIN>(this))->load_json_obj(pin_element);
}
