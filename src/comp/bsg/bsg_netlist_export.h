#pragma once

#include "comp/bsg/bsg_property_set_export.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class BSG_NET;
class BSG_NODE;
class BSG_PIN;
class BSG_RECIPE_VECTOR;

namespace bsg_json {
struct NODE_FIELDS;
}

// A design at the level of device blocks. Owns its nodes, nets, top-level pins and pending edit recipes.
//
// Nodes and nets have separate, case-sensitive name spaces. Lookups answer null for an absent name and the create
// operations return the existing object of a taken one; renaming or deleting an absent name, and renaming onto a taken
// one, are internal errors.
class BSG_NETLIST final : public BSG_COMMON_JSON {
public:
    BSG_NETLIST();
    BSG_NETLIST(const BSG_NETLIST&) = delete;
    BSG_NETLIST& operator=(const BSG_NETLIST&) = delete;
    ~BSG_NETLIST();

    const std::string& get_design_name() const { return m_design_name; }
    void set_design_name(const std::string& name) { m_design_name = name; }
    BSG_PROPERTY_SET* get_properties() { return &m_properties; }
    const BSG_PROPERTY_SET* get_properties() const { return &m_properties; }

    BSG_NODE* lookup_node(std::string_view name) const;
    BSG_NODE* create_node(std::string_view name);
    void rename_node(std::string_view old_name, std::string new_name);
    // The node's nets stay, even when they are left empty.
    void delete_node(std::string_view name);
    // A snapshot, in descending order of name.
    std::vector<BSG_NODE*> get_nodes() const;

    BSG_NET* lookup_net(std::string_view name) const;
    BSG_NET* create_net(std::string_view name);
    void rename_net(std::string_view old_name, std::string new_name);
    // Disconnects whatever is on the net.
    void delete_net(std::string_view name);
    // A snapshot, in descending order of name.
    std::vector<BSG_NET*> get_nets() const;

    // Appends a pin that was constructed for this netlist, and returns it.
    BSG_PIN* add_pin(std::unique_ptr<BSG_PIN> pin);
    // In insertion order.
    const std::vector<BSG_PIN*>& get_pins() const { return m_pins; }
    // The highest bus index among the pins of that name, and at least 0.
    int get_max_bus_index_for_pin(std::string_view name) const;

    BSG_RECIPE_VECTOR* get_recipe_vector() const { return m_recipe_vector.get(); }
    // Applies all pending recipes together, kind of operation by kind, and deletes them.
    void commit_recipes_to_netlist();

    // Writes one flat structural module. Auxiliary nets come and go meanwhile; the netlist ends up unchanged.
    void write_verilog(std::ostream& stream);

    // Nets are in the JSON form only as names on end points; bidirectional sides and recipes are not in it.
    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;
    // Reads the JSON text of a netlist as it comes, node by node, with what `load_json_obj` would read of its tree.
    // A second list of nodes in the document adds its nodes to those of the first. On a parse error, which is the JSON
    // library's `parse_error`, the nodes before it stay.
    void load_json_text(std::istream& text);

private:
    friend class BSG_NETLIST_VERILOG_GEN; // which counts the nets

    // Each key views the name held by its object.
    template <class T>
    using NAME_INDEX = std::unordered_map<std::string_view, std::unique_ptr<T>>;

    template <class T>
    static T* add_to_index(NAME_INDEX<T>& index, std::unique_ptr<T> object);
    template <class T>
    static void rename_in_index(NAME_INDEX<T>& index, T* object, std::string new_name);

    void add_node(std::unique_ptr<BSG_NODE> node);
    void load_json_header(const BSG_JSON& json_element);
    void load_json_node(const bsg_json::NODE_FIELDS& fields);
    void load_json_pins(const BSG_JSON& json_element);
    void delete_all_pins();

    std::string m_design_name = "bsg_netlist";
    BSG_PROPERTY_SET m_properties;
    NAME_INDEX<BSG_NODE> m_str_node_map;
    NAME_INDEX<BSG_NET> m_str_net_map;
    std::vector<std::unique_ptr<BSG_PIN>> m_owned_pins;
    std::vector<BSG_PIN*> m_pins;
    std::unique_ptr<BSG_RECIPE_VECTOR> m_recipe_vector;
};
