#include "platform/device/ddkn_route_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>
#include <limits>

DDKN_ROUTE_ELEMENT::DDKN_ROUTE_ELEMENT(const DDKN_ROUTE_SPEC& spec, const DDKN_ROUTE_INFO& graph)
    : m_element(static_cast<std::int16_t>(spec.element)), m_x(static_cast<std::int16_t>(spec.x)),
      m_y(static_cast<std::int16_t>(spec.y)), m_z(static_cast<std::int16_t>(spec.z)),
      m_index(static_cast<std::int16_t>(spec.index)), m_direction(static_cast<std::int16_t>(spec.direction)),
      m_length(static_cast<std::int16_t>(spec.length)), m_graph(&graph)
{}

int DDKN_ROUTE_ELEMENT::get_first_purely_redundant_edge() const
{
    return static_cast<int>(get_fanouts().size()) - m_redundant_edges;
}

DEV_GLOBAL_ID DDKN_ROUTE_ELEMENT::get_fanout_incl_purely_redundant_edges(int edge) const
{
    const std::span<const DEV_GLOBAL_ID> fanouts = get_fanouts();
    return edge >= 0 && edge < std::ssize(fanouts) ? fanouts[edge] : DEV_ILLEGAL_GLOBAL_ID;
}

int DDKN_ROUTE_ELEMENT::find_fanout_edge(DEV_GLOBAL_ID destination) const
{
    const std::span<const DEV_GLOBAL_ID> fanouts = get_fanouts();
    const auto found = std::ranges::find(fanouts, destination);
    return found == fanouts.end() ? -1 : static_cast<int>(found - fanouts.begin());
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

void DDKN_ROUTE_INFO::add_edges(DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> to)
{
    add_deferred_edges();
    INTERNAL_ASSERT(from < m_nodes.size());
    for (const DEV_GLOBAL_ID destination : to)
        INTERNAL_ASSERT(destination < m_nodes.size());
    DDKN_ROUTE_ELEMENT& source = m_nodes[from];
    make_room_after(source, to.size());
    m_edges.insert(m_edges.end() - source.m_redundant_edges, to.begin(), to.end());
    source.m_edge_count += static_cast<std::uint32_t>(to.size());
}

void DDKN_ROUTE_INFO::add_purely_redundant_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to)
{
    add_deferred_edges();
    INTERNAL_ASSERT(from < m_nodes.size() && to < m_nodes.size());
    DDKN_ROUTE_ELEMENT& source = m_nodes[from];
    make_room_after(source, 1);
    m_edges.push_back(to);
    ++source.m_edge_count;
    ++source.m_redundant_edges;
}

void DDKN_ROUTE_INFO::add_blc_identifier(DEV_GLOBAL_ID gid, DDKN_BLC_IDENTIFIER identifier)
{
    m_identifiers[gid].push_back(std::move(identifier));
}

void DDKN_ROUTE_INFO::defer_edges(std::unique_ptr<DDKN_DEFERRED_EDGES> edges)
{
    add_deferred_edges();
    m_deferred_edges = std::move(edges);
}

void DDKN_ROUTE_INFO::add_deferred_edges_now()
{
    // Taken first, so that the edges that it adds do not come back here.
    const std::unique_ptr<DDKN_DEFERRED_EDGES> edges = std::move(m_deferred_edges);
    edges->add_edges(*this);
}

void DDKN_ROUTE_INFO::make_room_after(DDKN_ROUTE_ELEMENT& source, std::size_t added)
{
    const std::size_t first = source.m_first_edge, count = source.m_edge_count;
    INTERNAL_ASSERT(m_edges.size() + count + added < std::numeric_limits<std::uint32_t>::max());
    if (count > 0 && first + count == m_edges.size())
        return;
    // Doubling keeps appending linear however often fan-outs move.
    if (m_edges.capacity() < m_edges.size() + count + added)
        m_edges.reserve(std::max(m_edges.size() + count + added, m_edges.capacity() * 2));
    source.m_first_edge = static_cast<std::uint32_t>(m_edges.size());
    for (std::size_t edge = first; edge < first + count; ++edge)
        m_edges.push_back(m_edges[edge]);
}
