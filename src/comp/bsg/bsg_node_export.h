#pragma once

#include "comp/bsg/bsg_end_point_export.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace bsg_json {
struct NODE_FIELDS;
}

// An instance of a device block. The netlist creates, renames and deletes nodes; a node owns its ports.
class BSG_NODE final : public BSG_COMMON_JSON {
public:
    // Names and values in insertion order; a name may repeat.
    using PARAMETERS = std::vector<std::pair<std::string, std::string>>;

    BSG_NODE(const BSG_NODE&) = delete;
    BSG_NODE& operator=(const BSG_NODE&) = delete;

    BSG_NETLIST* get_netlist() const { return m_netlist; }
    const std::string& get_name() const { return m_name; }
    const std::string& get_node_type() const { return m_type; }
    void set_node_type(const std::string& type) { m_type = type; }
    BSG_PROPERTY_SET* get_properties() { return &m_properties; }
    const BSG_PROPERTY_SET* get_properties() const { return &m_properties; }

    PARAMETERS& get_parameters() { return m_parameters; }
    const PARAMETERS& get_parameters() const { return m_parameters; }
    void add_param(const std::string& name, const std::string& value) { m_parameters.emplace_back(name, value); }

    // In insertion order.
    const std::vector<BSG_PORT*>& get_ports() const { return m_ports; }
    // Appends a port that was constructed for this node, and returns it.
    BSG_PORT* add_port(std::unique_ptr<BSG_PORT> port);
    // Disconnects and destroys one of this node's ports.
    void delete_port(BSG_PORT* port);

    // The first port of that name and bus index, or null.
    BSG_PORT* lookup_port(std::string_view name, int bus_index) const;
    // As lookup_port, for "name[index]" or "name" (index 0).
    BSG_PORT* lookup_full_port_string(std::string_view full_port_string) const;

    // The lowest bus index among the ports of that name; 0 when there are none.
    int get_min_bus_offset(std::string_view name) const;
    // The number of ports that have a net.
    int get_num_connected_ports() const;
    // Despite the name: whether any bit of that bus is something other than NO_CONNECT.
    bool port_has_unnconnected_bus(std::string_view name) const;

    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

private:
    friend class BSG_NETLIST;
    friend class BSG_PORT;

    // Name, bus index and serial: a bus is one run of the index, and of two equal labels the earlier port is first.
    using PORT_KEY = std::tuple<std::string_view, int, unsigned>;

    struct PORT_ORDER {
        using is_transparent = void;
        static PORT_KEY key(const BSG_PORT& port) { return {port.get_name(), port.get_bus_index(), port.m_serial}; }
        static PORT_KEY key(const std::unique_ptr<BSG_PORT>& port) { return key(*port); }
        static const PORT_KEY& key(const PORT_KEY& key) { return key; }
        bool operator()(const auto& a, const auto& b) const { return key(a) < key(b); }
    };

    // Owns the ports, in that order. A node has a few ports, nearly always added in order, so a sorted list takes a
    // fraction of the memory of a tree of them.
    class PORT_INDEX {
    public:
        using const_iterator = std::vector<std::unique_ptr<BSG_PORT>>::const_iterator;

        const_iterator end() const { return m_ports.end(); }
        const_iterator lower_bound(const PORT_KEY& key) const
        {
            return std::lower_bound(m_ports.begin(), m_ports.end(), key, PORT_ORDER{});
        }
        void insert(std::unique_ptr<BSG_PORT> port);
        std::unique_ptr<BSG_PORT> extract(const BSG_PORT& port);
        void reserve(std::size_t count) { m_ports.reserve(count); }

    private:
        std::vector<std::unique_ptr<BSG_PORT>> m_ports;
    };

    BSG_NODE(BSG_NETLIST* netlist, std::string name) : m_name(std::move(name)), m_netlist(netlist) {}

    PORT_INDEX::const_iterator lowest_bit(std::string_view name) const;
    std::unique_ptr<BSG_PORT> extract_port(const BSG_PORT* port);
    void delete_all_ports();
    // `is_indexed` tells whether the node is in its netlist's index already.
    void load_json_fields(const bsg_json::NODE_FIELDS& fields, bool is_indexed);

    std::string m_name;
    std::string m_type;
    BSG_PROPERTY_SET m_properties;
    PARAMETERS m_parameters;
    PORT_INDEX m_port_index;
    std::vector<BSG_PORT*> m_ports;
    BSG_NETLIST* const m_netlist;
};
