// What the preserved routing constraints fix.
#pragma once

#include "db/ztk/ztk_reserved_rr_node.h"

class RCF_INTERFACE_WRAPPER;

class ZTK_RCF_UTIL {
public:
    /// Makes a record of every routing element that a step of `rcf` pins down, and an edge for each hop between two of
    /// them on one net. Either list may be null; what is appended belongs to the caller.
    static void reserve_rcf_steps(const RCF_INTERFACE_WRAPPER* rcf, ZTK_RESERVED_RR_NODE_VEC* rr_nodes,
                                  ZTK_RESERVED_RR_EDGE_VEC* rr_edges);
};
