/*
 * Hands out names from the list of created nets while replaying, then probes the netlist with a
 * rising counter; the destructor deletes the nets still listed, newest first, so the netlist must
 * outlive the object.
 */
#include "comp/bsg/bsg_anonymous_net_name.h"

#include "comp/bsg/bsg_netlist_export.h"

BSG_ANONYMOUS_NET_NAME::~BSG_ANONYMOUS_NET_NAME()
{
    for (auto name = m_created_names.rbegin(); name != m_created_names.rend(); ++name)
        m_netlist->delete_net(*name);
}

std::string BSG_ANONYMOUS_NET_NAME::next_name()
{
    if (m_next_created < m_created_names.size())
        return m_created_names[m_next_created++];
    std::string name;
    do {
        name = m_prefix + std::to_string(m_counter++);
    } while (m_netlist->lookup_net(name));
    m_netlist->create_net(name);
    m_created_names.push_back(name);
    m_next_created = m_created_names.size();
    return name;
}
