#include "db/ztk/ztk_reserved_rr_node.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"

ZTK_EMPTY_UTIL_RESERVED_RR_NODE::ZTK_EMPTY_UTIL_RESERVED_RR_NODE(DEV_ELEMENT_ENUM type, short x, short y, short sub_loc,
                                                                 short ptc, const std::string& net_name)
    : m_type(type), m_x(x), m_y(y), m_sub_loc(sub_loc), m_ptc(ptc)
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(cap_inst, "cap");
    const HDB_INSTANCE_NAME* root = cap_inst->get_rooted_at();
    INTERNAL_ASSERT_TEXT(root, "root_iname");
    const HDB_INSTANCE_NAME* net = root->find_in_descendants(net_name);
    INTERNAL_ASSERT_TEXT(net, "net_iname");
    m_net_name = net->get_id();
    INTERNAL_ASSERT_TEXT(m_net_name > 0, "m_net_name > 0");
}

void ZTK_EMPTY_UTIL_RESERVED_RR_NODE::get_data(DEV_ELEMENT_ENUM* type, short* x, short* y, short* sub_loc,
                                               short* ptc) const
{
    INTERNAL_ASSERT_TEXT(type, "dev_enum");
    INTERNAL_ASSERT_TEXT(x, "x");
    INTERNAL_ASSERT_TEXT(y, "y");
    INTERNAL_ASSERT_TEXT(sub_loc, "sub_loc");
    INTERNAL_ASSERT_TEXT(ptc, "ptc");
    *type = m_type;
    *x = m_x;
    *y = m_y;
    *sub_loc = m_sub_loc;
    *ptc = m_ptc;
}

std::string ZTK_EMPTY_UTIL_RESERVED_RR_NODE::get_net_name() const
{
    INTERNAL_ASSERT_TEXT(m_net_name > 0, "m_net_name > 0");
    const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(m_net_name);
    INTERNAL_ASSERT_TEXT(name, "iname");
    return name->get_short_hpath();
}
