// Steps through the routing netlist. A broken path is an internal error.
#pragma once

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <vector>

// The output that drives a routing element.
inline CDB_RE_OBJECT* asmcc_get_driving_oterm(const CDB_RE_NODE* re_node)
{
    const CDB_RE_OBJECT* re_iterm = re_node->get_single_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm;
}

inline CDB_RE_NODE* asmcc_step_up(const CDB_RE_NODE* re_node)
{
    return asmcc_get_driving_oterm(re_node)->get_my_node();
}

// The first node below the output that `is_wanted` accepts, or null. The search goes depth first in fan-out order, and
// offers the nodes of atoms without passing through them.
template <class PREDICATE>
CDB_RE_NODE* asmcc_search_fanout(const CDB_RE_OBJECT* re_oterm, PREDICATE is_wanted)
{
    std::vector<CDB_RE_OBJECT*> pending;
    const auto push_fanouts = [&](const CDB_RE_OBJECT* output) {
        INTERNAL_ASSERT_TEXT(output != nullptr, "re_oterm != NULL");
        pending.insert(pending.end(), output->fanouts().rbegin(), output->fanouts().rend());
    };
    for (push_fanouts(re_oterm); !pending.empty();) {
        CDB_RE_NODE* node = pending.back()->get_my_node();
        pending.pop_back();
        if (is_wanted(node))
            return node;
        if (!node->is_src_or_dest())
            push_fanouts(node->get_single_oterm());
    }
    return nullptr;
}
