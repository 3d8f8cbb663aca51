#include "platform/device/ddkn_route_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>

DDKN_ROUTE_ELEMENT::DDKN_ROUTE_ELEMENT(const DDKN_ROUTE_SPEC& spec)
    : m_element(static_cast<std::int16_t>(spec.element)), m_x(static_cast<std::int16_t>(spec.x)),
      m_y(static_cast<std::int16_t>(spec.y)), m_z(static_cast<std::int16_t>(spec.z)),
      m_index(static_cast<std::int16_t>(spec.index)), m_direction(static_cast<std::int16_t>(spec.direction)),
      m_length(static_cast<std::int16_t>(spec.length))
{}

DEV_GLOBAL_ID DDKN_ROUTE_ELEMENT::get_fanout_incl_purely_redundant_edges(int edge) const
{
    return edge >= 0 && edge < std::ssize(m_fanouts) ? m_fanouts[edge] : DEV_ILLEGAL_GLOBAL_ID;
}

int DDKN_ROUTE_ELEMENT::find_fanout_edge(DEV_GLOBAL_ID destination) const
{
    const auto found = std::ranges::find(m_fanouts, destination);
    return found == m_fanouts.end() ? -1 : static_cast<int>(found - m_fanouts.begin());
}

bool DDKN_ROUTE_INFO::is_data_loaded() const
{
    return m_die.is_data_loaded(DEV_DIE_INFO_TYPE_ROUTE);
}

bool DDKN_ROUTE_INFO::load_data()
{
    return m_die.load_data(DEV_DIE_INFO_TYPE_ROUTE);
}

void DDKN_ROUTE_INFO::destroy_data()
{
    m_die.destroy_data(DEV_DIE_INFO_TYPE_ROUTE);
}

int DDKN_ROUTE_INFO::get_num_element(DEV_ELEMENT_ENUM element) const
{
    return m_die.get_num_elements(element);
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const
{
    return m_die.get_global_id(element, index);
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_global_id(std::string_view name) const
{
    return m_die.find_element(name);
}

const std::vector<DDKN_BLC_IDENTIFIER>& DDKN_ROUTE_INFO::get_blc_identifiers(DEV_GLOBAL_ID gid) const
{
    static const std::vector<DDKN_BLC_IDENTIFIER> s_none;
    const auto found = m_identifiers.find(gid);
    return found == m_identifiers.end() ? s_none : found->second;
}

void DDKN_ROUTE_INFO::add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to)
{
    INTERNAL_ASSERT(from < m_nodes.size() && to < m_nodes.size());
    DDKN_ROUTE_ELEMENT& source = m_nodes[from];
    if (source.m_redundant_edges == 0)
        source.m_fanouts.push_back(to);
    else
        source.m_fanouts.insert(source.m_fanouts.end() - source.m_redundant_edges, to);
}

void DDKN_ROUTE_INFO::add_purely_redundant_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to)
{
    INTERNAL_ASSERT(from < m_nodes.size() && to < m_nodes.size());
    m_nodes[from].m_fanouts.push_back(to);
    ++m_nodes[from].m_redundant_edges;
}

void DDKN_ROUTE_INFO::add_blc_identifier(DEV_GLOBAL_ID gid, DDKN_BLC_IDENTIFIER identifier)
{
    m_identifiers[gid].push_back(std::move(identifier));
}
