#pragma once

#include "comp/bsg/bsg_property_set_export.h"

#include <set>
#include <string>

class BSG_END_POINT;
class BSG_NETLIST;

// A named net. The netlist creates, renames and deletes nets; connections change through the end points.
class BSG_NET {
public:
    BSG_NET(const BSG_NET&) = delete;
    BSG_NET& operator=(const BSG_NET&) = delete;

    const std::string& get_name() const { return m_name; }
    BSG_PROPERTY_SET* get_properties() { return &m_properties; }
    const BSG_PROPERTY_SET* get_properties() const { return &m_properties; }

    // Includes the pins that hold this net by their bidirectional side. The order is that of addresses: nothing may
    // depend on it.
    const std::set<BSG_END_POINT*>& get_connections() const { return m_connection_set; }

    // Moves every end point of the named net onto this net and deletes the named net. Ports keep their connection
    // types and pins their sides. Merging a net into itself changes nothing.
    void merge(BSG_NETLIST* netlist, const std::string& from_name);

private:
    friend class BSG_END_POINT;
    friend class BSG_PIN;
    friend class BSG_NETLIST;

    explicit BSG_NET(std::string name) : m_name(std::move(name)) {}

    void add_connection(BSG_END_POINT* ep);
    void delete_connection(BSG_END_POINT* ep);
    void disconnect_all();

    std::string m_name;
    std::set<BSG_END_POINT*> m_connection_set;
    BSG_PROPERTY_SET m_properties;
};
