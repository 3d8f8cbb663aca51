// Walks up the routing into an atom's input, as the 28-nm clock writers read it.
#pragma once

#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <string>

// The block-level-connection name and index of a routing node; an empty name for a node without one.
struct ASMJW_BLC_NAME {
    std::string name;
    uint32_t index = static_cast<uint32_t>(-1);
};
ASMJW_BLC_NAME asmjw_blc_name(const CDB_RE_NODE* node);

// The routing node that drives the atom's input; internal errors for a missing routing input, fan-in or node.
const CDB_RE_NODE* asmjw_fanin_node(const CDB_ATOM_ITERM* atom_iterm);
// The node that drives the routing node through its single input.
const CDB_RE_NODE* asmjw_upstream_node(const CDB_RE_NODE* node);
// The node, or the first one upstream of it, with that name; null when the walk reaches a source or destination.
const CDB_RE_NODE* asmjw_find_upstream(const CDB_RE_NODE* node, std::string_view name);
// The input exists, is connected and is not tied to a constant.
bool asmjw_is_driven(const CDB_ATOM_ITERM* iterm);
