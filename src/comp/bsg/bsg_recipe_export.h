#pragma once

// Recorded edits of a block netlist. Operations name netlist objects by pointer: whatever one names must still exist
// when it runs, also after the operations that run before it in the same commit.

#include "comp/bsg/bsg_end_point_export.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class BSG_RECIPE_VISITOR;

// Puts the new port on the source port's net in its place. Several sources on one net may share a new port.
class BSG_SIMPLE_PORT_MAP_OP {
public:
    BSG_SIMPLE_PORT_MAP_OP(BSG_PORT* src_port, BSG_PORT* new_port);

    BSG_PORT* get_src_port() const { return m_src_port; }
    BSG_PORT* get_new_port() const { return m_new_port; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_PORT* m_src_port;
    BSG_PORT* m_new_port;
};

// A port map for a source port that is alone on a net with a pin. Sources that reach the same pin, by either of its
// sides, may share a new port.
class BSG_PIN_PORT_MAP_OP {
public:
    BSG_PIN_PORT_MAP_OP(BSG_PORT* src_port, BSG_PORT* new_port);

    // The one pin on the port's net, or null. The port must have a net.
    static BSG_PIN* find_connected_pin(const BSG_PORT* port);

    BSG_PORT* get_src_port() const { return m_src_port; }
    BSG_PORT* get_new_port() const { return m_new_port; }
    BSG_PIN* get_pin() const { return m_pin; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_PORT* m_src_port;
    BSG_PORT* m_new_port;
    BSG_PIN* m_pin = nullptr;
};

// Makes the new port the source of one connection, splitting the net when the source port has other connections.
class BSG_EDGE_PORT_MAP_OP {
public:
    BSG_EDGE_PORT_MAP_OP(BSG_PORT* src_port, BSG_PORT* dst_port, BSG_PORT* new_port)
        : m_src_port(src_port), m_dst_port(dst_port), m_new_port(new_port)
    {}

    BSG_PORT* get_src_port() const { return m_src_port; }
    BSG_PORT* get_dst_port() const { return m_dst_port; }
    BSG_PORT* get_new_port() const { return m_new_port; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_PORT* m_src_port;
    BSG_PORT* m_dst_port;
    BSG_PORT* m_new_port;
};

// Takes a port or pin off its net, and deletes the net if that leaves it empty.
class BSG_DISCONNECT_END_POINT_OP {
public:
    explicit BSG_DISCONNECT_END_POINT_OP(BSG_END_POINT* end_point) : m_end_point(end_point) {}

    BSG_END_POINT* get_dst_port() const { return m_end_point; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_END_POINT* m_end_point;
};

// Deletes a node that the port maps and disconnects of the commit have left without connections.
class BSG_DELETE_NODE_OP {
public:
    explicit BSG_DELETE_NODE_OP(BSG_NODE* node) : m_node(node) {}

    BSG_NODE* get_node() const { return m_node; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_NODE* m_node;
};

// Ties an input or inout port to VCC or GND, unless it has a net by then.
class BSG_TIE_OFF_UNCONNECTED_PORT_OP {
public:
    BSG_TIE_OFF_UNCONNECTED_PORT_OP(BSG_PORT* port, BSG_PORT::CONNECTION_TYPE setting)
        : m_port(port), m_setting(setting)
    {}

    BSG_PORT* get_dst_port() const { return m_port; }
    BSG_PORT::CONNECTION_TYPE get_tie_off_setting() const { return m_setting; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_PORT* m_port;
    BSG_PORT::CONNECTION_TYPE m_setting;
};

// Inverts a port's signal or constant.
class BSG_INVERT_PORT_OP {
public:
    explicit BSG_INVERT_PORT_OP(BSG_PORT* port) : m_port(port) {}

    BSG_PORT* get_dst_port() const { return m_port; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_PORT* m_port;
};

class BSG_CHANGE_NODE_TYPE_OP {
public:
    BSG_CHANGE_NODE_TYPE_OP(BSG_NODE* node, std::string node_type) : m_node(node), m_node_type(std::move(node_type)) {}

    BSG_NODE* get_node() const { return m_node; }
    const std::string& get_node_type() const { return m_node_type; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    BSG_NODE* m_node;
    std::string m_node_type;
};

// Joins end points on the one net that some of them already have, or else on a new net "net_<number>".
class BSG_CREATE_NET_OP {
public:
    explicit BSG_CREATE_NET_OP(std::vector<BSG_END_POINT*> endpoints) : m_endpoints(std::move(endpoints)) {}

    const std::vector<BSG_END_POINT*>& get_endpoints() const { return m_endpoints; }
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    std::vector<BSG_END_POINT*> m_endpoints;
};

class BSG_RECIPE_VISITOR {
public:
    virtual ~BSG_RECIPE_VISITOR() = default;

    virtual void visit_create_net(const BSG_CREATE_NET_OP& op) = 0;
    virtual void visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op) = 0;
    virtual void visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op) = 0;
    virtual void visit_invert_port(const BSG_INVERT_PORT_OP& op) = 0;
    virtual void visit_delete_node(const BSG_DELETE_NODE_OP& op) = 0;
    virtual void visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op) = 0;
    virtual void visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op) = 0;
    virtual void visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op) = 0;
    virtual void visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op) = 0;
};

// One list of operations for each kind.
class BSG_RECIPE {
public:
    BSG_RECIPE() = default;
    BSG_RECIPE(const BSG_RECIPE&) = default;
    BSG_RECIPE& operator=(const BSG_RECIPE&) = default;
    virtual ~BSG_RECIPE() = default;

    // Takes any of the nine operation classes.
    template <class OP>
    void add_operation(const OP& op)
    {
        std::get<std::vector<OP>>(m_operations).push_back(op);
    }

    // Appends copies of the operations of another recipe.
    void add_recipe(const BSG_RECIPE& other);

    // Visits the operations in application order.
    void accept(BSG_RECIPE_VISITOR* visitor) const;

    // One line for each operation, in application order.
    std::string to_string() const;

private:
    template <class... OPS>
    using LISTS = std::tuple<std::vector<OPS>...>;

    LISTS<BSG_PIN_PORT_MAP_OP, BSG_SIMPLE_PORT_MAP_OP, BSG_EDGE_PORT_MAP_OP, BSG_DISCONNECT_END_POINT_OP,
          BSG_DELETE_NODE_OP, BSG_TIE_OFF_UNCONNECTED_PORT_OP, BSG_INVERT_PORT_OP, BSG_CHANGE_NODE_TYPE_OP,
          BSG_CREATE_NET_OP>
        m_operations;
};

// The recipes that wait for the next commit.
class BSG_RECIPE_VECTOR {
public:
    BSG_RECIPE_VECTOR() = default;
    BSG_RECIPE_VECTOR(const BSG_RECIPE_VECTOR&) = delete;
    BSG_RECIPE_VECTOR& operator=(const BSG_RECIPE_VECTOR&) = delete;
    virtual ~BSG_RECIPE_VECTOR() = default;

    // Returns the recipe, to which operations may still be added until the commit.
    BSG_RECIPE* add_recipe(std::unique_ptr<BSG_RECIPE> recipe);
    void clear() { m_recipes.clear(); }

    // Visits all recipes as if they were one: by kind first, and in recipe order within a kind.
    void accept(BSG_RECIPE_VISITOR* visitor) const;

private:
    std::vector<std::unique_ptr<BSG_RECIPE>> m_recipes;
};
