#include "comp/bsg/bsg_net_export.h"

#include "comp/bsg/bsg_end_point_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "platform/base/internal_error.h"

void BSG_NET::merge(BSG_NETLIST* netlist, const std::string& from_name)
{
    BSG_NET* from = netlist->lookup_net(from_name);
    INTERNAL_ASSERT(from);
    if (from == this)
        return;

    while (!from->m_connection_set.empty()) {
        BSG_END_POINT* ep = *from->m_connection_set.begin();
        if (BSG_PORT* port = ep->cast_to_port()) {
            const BSG_PORT::CONNECTION_TYPE type = port->get_connection_type();
            port->set_net(this);
            port->set_connection_type(type);
        } else if (ep->get_net() == from) {
            ep->set_net(this);
        } else {
            ep->cast_to_pin()->set_bidir_net(m_name);
        }
    }
    netlist->delete_net(from_name);
}

void BSG_NET::add_connection(BSG_END_POINT* ep)
{
    const bool added = m_connection_set.insert(ep).second;
    INTERNAL_ASSERT_TEXT(added, "m_connection_set.find(ep) == m_connection_set.end()");
}

void BSG_NET::delete_connection(BSG_END_POINT* ep)
{
    const bool removed = m_connection_set.erase(ep) != 0;
    INTERNAL_ASSERT_TEXT(removed, "m_connection_set.find(ep) != m_connection_set.end()");
}

void BSG_NET::disconnect_all()
{
    while (!m_connection_set.empty()) {
        BSG_END_POINT* ep = *m_connection_set.begin();
        if (ep->get_net() == this)
            ep->disconnect_net();
        else
            ep->cast_to_pin()->disconnect_bidir_net();
    }
}
