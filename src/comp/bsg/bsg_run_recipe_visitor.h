#pragma once

#include "comp/bsg/bsg_anonymous_net_name.h"
#include "comp/bsg/bsg_recipe_export.h"

#include <string>
#include <unordered_map>

// Carries out the operations of one commit. Nothing is rolled back: an operation that cannot run is an internal error.
class BSG_RUN_RECIPE_VISITOR final : public BSG_RECIPE_VISITOR {
public:
    explicit BSG_RUN_RECIPE_VISITOR(BSG_NETLIST* netlist);
    ~BSG_RUN_RECIPE_VISITOR() override;

    void visit_create_net(const BSG_CREATE_NET_OP& op) override;
    void visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op) override;
    void visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op) override;
    void visit_invert_port(const BSG_INVERT_PORT_OP& op) override;
    void visit_delete_node(const BSG_DELETE_NODE_OP& op) override;
    void visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op) override;
    void visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op) override;
    void visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op) override;
    void visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op) override;

private:
    BSG_NET* split_net(BSG_NET* net);
    std::string free_split_name(const std::string& base);
    void delete_net(const BSG_NET* net);

    BSG_NETLIST* m_netlist;
    BSG_ANONYMOUS_NET_NAME m_namer;
    // For each base name, a number below which all its "_split_" names are taken.
    std::unordered_map<std::string, int> m_next_split;
};
