/*
 * Follows the routing backwards from an atom's input, one node at a time, each step going from an
 * input to its source output and then to the node that owns it. The name search repeats that step
 * and compares names until one matches or the routing ends.
 */
#include "comp/asmjw/asmjw_re_path.h"

#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"

ASMJW_BLC_NAME asmjw_blc_name(const CDB_RE_NODE* node)
{
    ASMJW_BLC_NAME blc;
    DEV_ELEMENT_ENUM block{};
    std::string direction;
    // Callers should judge failure by the empty name, because nothing resets the index here.
    if (!asmcc_get_blc_re_string_name(node, block, direction, blc.name, blc.index))
        blc.name.clear();
    return blc;
}

namespace {

const CDB_RE_NODE* node_driving(const CDB_RE_OBJECT* re_iterm)
{
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* fanin_re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(fanin_re_oterm != NULL);
    const CDB_RE_NODE* re_node = fanin_re_oterm->get_my_node();
    INTERNAL_ASSERT(re_node != NULL);
    return re_node;
}

} // namespace

const CDB_RE_NODE* asmjw_fanin_node(const CDB_ATOM_ITERM* atom_iterm)
{
    INTERNAL_ASSERT(atom_iterm != NULL);
    return node_driving(atom_iterm->get_equivalent_re_iterm());
}

const CDB_RE_NODE* asmjw_upstream_node(const CDB_RE_NODE* node)
{
    return node_driving(node->get_single_iterm());
}

const CDB_RE_NODE* asmjw_find_upstream(const CDB_RE_NODE* node, std::string_view name)
{
    // The end test comes before the name test, so a source or destination node is not returned
    // even if its name matches.
    for (; !node->is_src_or_dest(); node = asmjw_upstream_node(node))
        if (asmjw_blc_name(node).name == name)
            return node;
    return nullptr;
}

bool asmjw_is_driven(const CDB_ATOM_ITERM* iterm)
{
    return iterm && iterm->is_connected() && !iterm->is_vcc_or_gnd();
}
