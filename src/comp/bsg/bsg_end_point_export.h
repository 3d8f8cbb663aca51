#pragma once

#include "comp/bsg/bsg_property_set_export.h"

#include <string>
#include <string_view>

class BSG_NET;
class BSG_NETLIST;
class BSG_NODE;
class BSG_PIN;
class BSG_PORT;

namespace bsg_json {
struct END_POINT_FIELDS;
}

// What a net connects: one bit of a node's port or of a top-level pin. The bits of a bus share a name.
class BSG_END_POINT : public BSG_COMMON_JSON {
public:
    enum DIRECTION : int { INPUT = 0, OUTPUT = 1, INOUT = 2 };

    static const char* direction_to_str(DIRECTION direction);
    static DIRECTION str_to_direction(std::string_view text);

    BSG_END_POINT(const BSG_END_POINT&) = delete;
    BSG_END_POINT& operator=(const BSG_END_POINT&) = delete;
    virtual ~BSG_END_POINT() = default;

    DIRECTION get_direction() const { return m_direction; }
    void set_direction(DIRECTION direction) { m_direction = direction; }
    const std::string& get_name() const { return m_name; }
    void set_name(std::string name) { relabel(std::move(name), m_bus_index); }
    int get_bus_index() const { return m_bus_index; }
    void set_bus_index(int bus_index) { relabel(m_name, bus_index); }
    BSG_PROPERTY_SET* get_properties() { return &m_properties; }
    const BSG_PROPERTY_SET* get_properties() const { return &m_properties; }

    // Null when unconnected.
    BSG_NET* get_net() const { return m_net; }
    // Joins `net`, which must not hold this end point yet, and leaves the previous net if there is one.
    virtual void set_net(BSG_NET* net);
    // Joins the net of that name, creating it when the netlist has none.
    void connect_net(const std::string& net_name);
    // The end point must have a net. The net stays in the netlist, even when it is left empty.
    virtual void disconnect_net();

    virtual BSG_NETLIST* get_netlist() const = 0;
    virtual BSG_PORT* cast_to_port() { return nullptr; }
    virtual BSG_PIN* cast_to_pin() { return nullptr; }
    // One line for messages: "u1:d[3]" or "PIN:led[5]".
    virtual std::string debug_str() const = 0;

    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

protected:
    BSG_END_POINT(std::string name, DIRECTION direction, int bus_index);

    // Back to an unnamed, unconnected input without properties. The bus index stays.
    virtual void init();
    // Every change of name or bus index goes through here.
    virtual void relabel(std::string name, int bus_index);
    void load_json_fields(const bsg_json::END_POINT_FIELDS& fields);

private:
    DIRECTION m_direction;
    int m_bus_index;
    std::string m_name;
    BSG_PROPERTY_SET m_properties;
    BSG_NET* m_net = nullptr;
};

// A port of a node. Its creator hands it to that node with BSG_NODE::add_port.
class BSG_PORT : public BSG_END_POINT {
public:
    enum CONNECTION_TYPE : int {
        SIGNAL = 0,
        INVERTED_SIGNAL = 1,
        NO_CONNECT = 2,
        VCC = 3,
        GND = 4,
        HI_Z = 5,
        UNKNOWN_X = 6,
    };

    static const char* connection_type_to_str(CONNECTION_TYPE type);
    static CONNECTION_TYPE str_to_connection_type(std::string_view text);

    explicit BSG_PORT(BSG_NODE* node);
    BSG_PORT(BSG_NODE* node, std::string name, DIRECTION direction, int bus_index, CONNECTION_TYPE connection_type);

    BSG_NODE* get_node() const { return m_node; }
    CONNECTION_TYPE get_connection_type() const { return m_connection_type; }
    // Any type goes with or without a net.
    void set_connection_type(CONNECTION_TYPE type) { m_connection_type = type; }

    // Also makes the port SIGNAL, unless it is INVERTED_SIGNAL.
    void set_net(BSG_NET* net) override;
    // Also makes the port NO_CONNECT.
    void disconnect_net() override;

    BSG_NETLIST* get_netlist() const override;
    BSG_PORT* cast_to_port() override { return this; }
    std::string debug_str() const override;

    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

protected:
    void init() override;
    void relabel(std::string name, int bus_index) override;

private:
    friend class BSG_NODE;

    void load_json_fields(const bsg_json::END_POINT_FIELDS& fields);

    CONNECTION_TYPE m_connection_type;
    unsigned m_serial = 0; // Rises with the position in the node's port list; 0 until the port is added.
    BSG_NODE* const m_node;
};

// A top-level pin. Its creator hands it to the netlist with BSG_NETLIST::add_pin.
//
// An INOUT pin has two sides: its net drives the pin, and the pin drives its bidirectional net. The two are never the
// same net.
class BSG_PIN : public BSG_END_POINT {
public:
    explicit BSG_PIN(BSG_NETLIST* netlist);
    BSG_PIN(BSG_NETLIST* netlist, std::string name, DIRECTION direction, int bus_index);

    BSG_NET* get_bidir_net() const { return m_bidir_net; }
    // As connect_net, for the bidirectional side.
    virtual void set_bidir_net(const std::string& net_name);
    virtual void disconnect_bidir_net();

    BSG_NETLIST* get_netlist() const override { return m_netlist; }
    BSG_PIN* cast_to_pin() override { return this; }
    std::string debug_str() const override;

protected:
    void init() override;

private:
    BSG_NETLIST* const m_netlist;
    BSG_NET* m_bidir_net = nullptr;
};
