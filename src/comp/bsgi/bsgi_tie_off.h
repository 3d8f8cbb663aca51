// The last edits before the block netlist is written: fixed values for the open control and test inputs of configured
// hard blocks, the removal of buffers and unused ground cells, and the names of the pins.
#pragma once

#include "comp/bsg/bsg_end_point_export.h"

#include <span>
#include <string>

class BSG_NETLIST;
class BSG_NODE;
class BSG_RECIPE;

// A port name, its value, and whether the port may share the net of that value with others.
struct BSGI_TIE_OFF {
    const char* port;
    BSG_PORT::CONNECTION_TYPE setting;
    bool may_share_net;
};

class BSGI_TIE_OFF_MANAGER {
public:
    virtual ~BSGI_TIE_OFF_MANAGER() = default;

    // By the node's type; the routed inputs wait in the recipe.
    void tie_off_node(BSG_NODE* node, BSG_RECIPE* recipe) const;
    // The ports of the table that have no net get their values at once.
    void apply_tie_off_table(BSG_NODE* node, const BSGI_TIE_OFF* table, std::size_t entry_count) const;
    // The inputs that the routing fabric drives are tied high, unless a net reaches them when the recipe is applied.
    void tie_off_routed_inputs(BSG_NODE* node, BSG_RECIPE* recipe) const;
};

class BSGI_NETLIST_SIMPLIFIER {
public:
    BSGI_NETLIST_SIMPLIFIER(BSG_NETLIST* netlist, bool report_unconnected_inputs, bool remove_tied_off_io_buffers)
        : m_netlist(netlist), m_report_unconnected_inputs(report_unconnected_inputs),
          m_remove_tied_off_io_buffers(remove_tied_off_io_buffers)
    {}
    virtual ~BSGI_NETLIST_SIMPLIFIER() = default;

    // Visits each node of the netlist once.
    void simplify() const;

private:
    void report_unconnected_inputs(const BSG_NODE* node) const;
    static bool is_created_gnd_node(const BSG_NODE* node);
    void bypass_node(BSG_NODE* node, const char* input_name, const char* output_name) const;

    BSG_NETLIST* m_netlist;
    bool m_report_unconnected_inputs;
    bool m_remove_tied_off_io_buffers;
};
