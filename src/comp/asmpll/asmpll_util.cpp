/*
 * Implements the upward walk over the routing and the reading of connection names that the models
 * share.
 */
#include "comp/asmpll/asmpll_util.h"

#include "comp/h/asmcc_util_export.h"

namespace asmpll {

RE_WALKER::RE_WALKER(const CDB_ATOM_ITERM* iterm) : m_re_iterm(iterm->get_equivalent_re_iterm())
{
    INTERNAL_ASSERT_TEXT(m_re_iterm != nullptr, "re_iterm != NULL");
    m_node = m_re_iterm->get_my_node();
}

bool RE_WALKER::step_up()
{
    CDB_RE_OBJECT* source = m_re_iterm ? m_re_iterm->get_source() : nullptr;
    if (source == nullptr) {
        m_node = nullptr;
        return false;
    }
    m_node = source->get_my_node();
    // May be null at the top of the routing: the node stays valid and the next step returns false.
    m_re_iterm = m_node->get_single_iterm();
    return true;
}

void RE_WALKER::walk_to(CDB_RE_TYPE type, const char* guard)
{
    // The step is taken inside the check; a walker already at the type does not move.
    while (!at(type))
        INTERNAL_ASSERT_TEXT(step_up(), guard);
}

BLC_NAME read_blc_name(const CDB_RE_NODE* node)
{
    BLC_NAME blc;
    DEV_ELEMENT_ENUM block = DEV_ELEMENT_INVALID;
    std::string direction;
    blc.exists = asmcc_get_blc_re_string_name(node, block, direction, blc.name, blc.index);
    return blc;
}

} // namespace asmpll
