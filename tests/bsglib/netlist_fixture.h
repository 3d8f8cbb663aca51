/*
 * Supplies a fresh netlist to each test, helpers that fill it by name, and a one-string picture of
 * its connections. Ports and pins are built unconnected and then joined with connect_net, so
 * connection types after port_on are the outcome of connecting. Tests compare nets() around an
 * operation to see what moved.
 */
#pragma once

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "support/base/test_support.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>

#define EXPECT_BSG_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "BSG", text)

// A netlist and short ways to fill and inspect it.
class NETLIST_FIXTURE : public testing::Test {
protected:
    using enum BSG_END_POINT::DIRECTION;
    using enum BSG_PORT::CONNECTION_TYPE;

    BSG_NODE* node(const std::string& name, const std::string& type)
    {
        BSG_NODE* created = netlist.create_node(name);
        created->set_node_type(type);
        return created;
    }

    // A port without a net. Its node is created when needed.
    BSG_PORT* port(const std::string& node_name, const std::string& name, BSG_PORT::CONNECTION_TYPE type = NO_CONNECT,
                   int bus_index = 0, BSG_END_POINT::DIRECTION direction = INPUT)
    {
        // For a name already taken, create_node gives back the existing node, so repeated calls
        // gather ports on one node. Nothing here prevents two ports with the same name and index.
        BSG_NODE* owner = netlist.create_node(node_name);
        return owner->add_port(std::make_unique<BSG_PORT>(owner, name, direction, bus_index, type));
    }

    BSG_PORT* port_on(const std::string& net, const std::string& node_name, const std::string& name, int bus_index = 0)
    {
        // The port starts as NO_CONNECT and becomes SIGNAL when the net is connected.
        BSG_PORT* created = port(node_name, name, NO_CONNECT, bus_index);
        created->connect_net(net);
        return created;
    }

    BSG_PIN* pin_on(const std::string& net, const std::string& name, BSG_END_POINT::DIRECTION direction,
                    int bus_index = 0)
    {
        BSG_PIN* created = netlist.add_pin(std::make_unique<BSG_PIN>(&netlist, name, direction, bus_index));
        created->connect_net(net);
        return created;
    }

    // Every net with its end points, both in ascending order: "a(u1:d[0] u2:q[0]) b()".
    std::string nets() const
    {
        std::vector<std::string> texts;
        for (const BSG_NET* net : netlist.get_nets()) {
            std::vector<std::string> end_points;
            for (const BSG_END_POINT* end_point : net->get_connections())
                end_points.push_back(end_point->debug_str());
            // Sorting goes by the printed text, so "PIN:" comes before node names in lower case.
            std::ranges::sort(end_points);
            texts.push_back(fmt::format("{}({})", net->get_name(), fmt::join(end_points, " ")));
        }
        // The nets arrive in descending order of name; walking the texts backwards makes the
        // result ascending.
        return fmt::format("{}", fmt::join(texts.rbegin(), texts.rend(), " "));
    }

    BSG_NETLIST netlist;
};
