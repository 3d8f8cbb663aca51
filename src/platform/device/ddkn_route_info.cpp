#include "platform/device/ddkn_route_info.h"

#include "platform/base/fault_in_beside.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <tuple>
#include <utility>

namespace {

// Whether every element is below `end`, compared a group at a time, each place of the group into a flag of its own,
// which the compiler can do several at once: a derived die's cells add millions of edges many at once, whose
// destinations one comparison and branch each cost more than half of adding them.
bool are_all_below(std::span<const DEV_GLOBAL_ID> gids, std::size_t end)
{
    if (end > std::numeric_limits<DEV_GLOBAL_ID>::max())
        return true;
    const auto limit = static_cast<DEV_GLOBAL_ID>(end);
    constexpr std::size_t k_group = 8;
    std::array<std::uint32_t, k_group> beyond{};
    std::size_t first = 0;
    for (; first + k_group <= gids.size(); first += k_group)
        for (std::size_t place = 0; place < k_group; ++place)
            beyond[place] |= gids[first + place] >= limit;
    std::uint32_t any = 0;
    for (; first < gids.size(); ++first)
        any |= gids[first] >= limit;
    for (const std::uint32_t place : beyond)
        any |= place;
    return any == 0;
}

// The room of an edge store that needs `needed`: doubled when it is short, so that appending stays linear however often
// fan-outs move.
std::size_t grown_edge_room(std::size_t room, std::size_t needed)
{
    return room >= needed ? room : std::max(needed, room * 2);
}

// The kinds that a plan counts elements of, by element, and how many of each.
std::vector<DDKN_KIND_TO_COME> list_kinds(const std::vector<int>& of_kind)
{
    std::vector<DDKN_KIND_TO_COME> kinds;
    for (std::size_t element = 0; element < of_kind.size(); ++element)
        if (of_kind[element] > 0)
            kinds.push_back({.element = static_cast<DEV_ELEMENT_ENUM>(element),
                             .count = static_cast<std::size_t>(of_kind[element])});
    return kinds;
}

} // namespace

std::uint64_t DDKN_EDGE_VISITOR::which_need_edges_into(DEV_GLOBAL_ID first, std::size_t count) const
{
    INTERNAL_ASSERT(count <= k_elements_asked_at_once);
    std::uint64_t needed = 0;
    for (std::size_t element = 0; element < count; ++element)
        if (needs_edges_into(first + static_cast<DEV_GLOBAL_ID>(element), 1))
            needed |= std::uint64_t{1} << element;
    return needed;
}

void DDKN_EDGE_VISITOR::visit_fanins(DEV_GLOBAL_ID to, std::span<const DEV_GLOBAL_ID> sources)
{
    constexpr std::uint32_t k_one_edge = 1;
    for (const DEV_GLOBAL_ID source : sources)
        visit(std::span(&source, 1), std::span(&k_one_edge, 1), std::span(&to, 1));
}

void DDKN_EDGE_VISITOR::take_fanin_count(DEV_GLOBAL_ID to, const FANIN_COUNT& count)
{
    (void)count;
    INTERNAL_ERROR_FMT("An edge visitor that asks about no one source of element {} takes no count of its edges", to);
}

DDKN_ROUTE_ELEMENT::DDKN_ROUTE_ELEMENT(const DDKN_ROUTE_SPEC& spec)
    : m_element(static_cast<std::int16_t>(spec.element)), m_x(static_cast<std::int16_t>(spec.x)),
      m_y(static_cast<std::int16_t>(spec.y)), m_z(static_cast<std::int16_t>(spec.z)),
      m_index(static_cast<std::int16_t>(spec.index)), m_direction(static_cast<std::int16_t>(spec.direction)),
      m_length(static_cast<std::int16_t>(spec.length)), m_redundant_edges(0), m_first_edge(0), m_edge_count(0)
{}

// Made in the room at once: the vector's own fill with an allocator of its own makes them one call at a time.
void DDKN_ROUTE_INFO::add_nodes(const DDKN_ROUTE_SPEC& first, int count)
{
    const std::size_t start = m_nodes.size();
    m_nodes.resize(start + count);
    const DDKN_ROUTE_ELEMENT model(first);
    DDKN_ROUTE_ELEMENT* const nodes = m_nodes.data() + start;
    for (int i = 0; i < count; ++i) {
        nodes[i] = model;
        nodes[i].m_index = static_cast<std::int16_t>(first.index + i);
    }
}

void DDKN_ROUTE_INFO::add_node_rounds(std::span<const DDKN_ROUTE_SPEC> round, int rounds)
{
    const std::size_t kinds = round.size();
    const std::size_t start = m_nodes.size();
    m_nodes.resize(start + kinds * rounds);
    DDKN_ROUTE_ELEMENT* const nodes = m_nodes.data() + start;
    for (std::size_t kind = 0; kind < kinds; ++kind) {
        const DDKN_ROUTE_ELEMENT model(round[kind]);
        for (int number = 0; number < rounds; ++number) {
            DDKN_ROUTE_ELEMENT& node = nodes[number * kinds + kind];
            node = model;
            node.m_index = static_cast<std::int16_t>(round[kind].index + number);
        }
    }
}

// The room comes zeroed and is left so until the copies are made.
void DDKN_ROUTE_INFO::repeat_nodes(DEV_GLOBAL_ID first, std::size_t count, int dx, int dy, int times, int step)
{
    INTERNAL_ASSERT(first + count <= m_nodes.size() && times > 0);
    const std::size_t total = count * times;
    if (m_nodes.capacity() < m_nodes.size() + total)
        m_nodes.reserve(std::max(m_nodes.size() + total, 2 * m_nodes.capacity()));
    const auto to = static_cast<DEV_GLOBAL_ID>(m_nodes.size());
    m_nodes.resize(m_nodes.size() + total);
    for (int time = 0; time < times; ++time)
        m_node_repeats.push_back({.to = to + static_cast<DEV_GLOBAL_ID>(time * count),
                                  .first = first,
                                  .count = static_cast<std::uint32_t>(count),
                                  .dx = static_cast<std::int16_t>(dx),
                                  .dy = static_cast<std::int16_t>(dy + time * step)});
    m_node_repeats_to_make += times;
}

void DDKN_ROUTE_INFO::make_repeated_node(DEV_GLOBAL_ID gid) const
{
    const auto after = std::ranges::upper_bound(m_node_repeats, gid, {}, &NODE_REPEAT::to);
    INTERNAL_ASSERT(after != m_node_repeats.begin());
    NODE_REPEAT& repeat = *std::prev(after);
    INTERNAL_ASSERT(gid - repeat.to < repeat.count);
    make(repeat);
    if ((m_node_repeats.size() - m_node_repeats_to_make) * k_repeats_made_at_once >= m_node_repeats.size())
        make_repeated_nodes_now();
}

void DDKN_ROUTE_INFO::make_repeated_nodes_now() const
{
    for (NODE_REPEAT& repeat : m_node_repeats)
        make(repeat);
    m_node_repeats.clear();
    m_node_repeats.shrink_to_fit();
}

// As the originals are, moved; only the element's own fields, as its edges may have been added already.
void DDKN_ROUTE_INFO::make(NODE_REPEAT& repeat) const
{
    if (repeat.made)
        return;
    repeat.made = true;
    --m_node_repeats_to_make;
    for (std::uint32_t offset = 0; offset < repeat.count; ++offset) {
        const DDKN_ROUTE_ELEMENT& original = m_nodes[repeat.first + offset];
        INTERNAL_ASSERT(original.m_element != DEV_ELEMENT_INVALID);
        DDKN_ROUTE_ELEMENT& copy = m_nodes[repeat.to + offset];
        copy.m_element = original.m_element;
        copy.m_x = static_cast<std::int16_t>(original.m_x + repeat.dx);
        copy.m_y = static_cast<std::int16_t>(original.m_y + repeat.dy);
        copy.m_z = original.m_z;
        copy.m_index = original.m_index;
        copy.m_direction = original.m_direction;
        copy.m_length = original.m_length;
    }
}

int DDKN_ROUTE_INFO::get_first_purely_redundant_edge(DEV_GLOBAL_ID gid) const
{
    if (!get_route_element(gid))
        return 0;
    // The element is read again after its fan-outs: on a derived die, adding them may add the elements, which moves
    // the nodes.
    const auto fanouts = static_cast<int>(get_fanouts(gid).size());
    return fanouts - get_route_element(gid)->m_redundant_edges;
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_fanout_incl_purely_redundant_edges(DEV_GLOBAL_ID gid, int edge) const
{
    const std::span<const DEV_GLOBAL_ID> fanouts = get_fanouts(gid);
    return edge >= 0 && edge < std::ssize(fanouts) ? fanouts[edge] : DEV_ILLEGAL_GLOBAL_ID;
}

int DDKN_ROUTE_INFO::find_fanout_edge(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID destination) const
{
    const std::span<const DEV_GLOBAL_ID> fanouts = get_fanouts(gid);
    const auto found = std::ranges::find(fanouts, destination);
    return found == fanouts.end() ? -1 : static_cast<int>(found - fanouts.begin());
}

bool DDKN_ROUTE_INFO::has_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
{
    if (const std::optional<bool> held = find_held_edge(from, to))
        return *held;
    if (const std::optional<bool> dealt = m_deferred_routing->has_edge(from, to)) {
        if (*dealt) {
            note_found_driver(from, to);
            return true;
        }
        // Edges that were added to the element before its own, by a caller of add_edges.
        if (from >= m_nodes.size())
            return false;
        const DDKN_ROUTE_ELEMENT& node = m_nodes[from];
        const std::span<const DEV_GLOBAL_ID> added = std::span(m_edges).subspan(node.m_first_edge, node.m_edge_count);
        return std::ranges::find(added, to) != added.end();
    }
    return find_fanout_edge(from, to) >= 0;
}

// Whole fan-outs are only read, as get_fanouts adds none of them.
std::optional<bool> DDKN_ROUTE_INFO::find_held_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
{
    if (!m_deferred_routing || has_fanouts_added(from))
        return find_fanout_edge(from, to) >= 0;
    if (is_found_driver(from, to))
        return true;
    return std::nullopt;
}

void DDKN_ROUTE_INFO::note_found_driver(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
{
    if (m_found_drivers.empty())
        m_found_drivers = decltype(m_found_drivers)(count_elements());
    if (to < m_found_drivers.size())
        m_found_drivers[to] = from + 1;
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
    plan_deferred_elements();
    static const std::vector<DDKN_BLC_IDENTIFIER> s_none;
    const auto found = m_identifiers.find(gid);
    return found == m_identifiers.end() ? s_none : found->second;
}

void DDKN_ROUTE_INFO::add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph)
{
    add_edge(from, to);
    if (graph == DDKN_GRAPH_TYPE::ALL)
        return;
    m_edge_graphs[{from, to}] = graph;
    std::vector<DEV_GLOBAL_ID>& nodes = m_graph_nodes[static_cast<int>(graph)];
    for (const DEV_GLOBAL_ID gid : {from, to})
        if (const auto place = std::ranges::lower_bound(nodes, gid); place == nodes.end() || *place != gid)
            nodes.insert(place, gid);
}

// The edges of the other graphs that leave `from` are there once its fan-outs are.
DDKN_GRAPH_TYPE DDKN_ROUTE_INFO::get_edge_graph_type(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
{
    get_fanouts(from);
    const auto found = m_edge_graphs.find({from, to});
    return found == m_edge_graphs.end() ? DDKN_GRAPH_TYPE::ALL : found->second;
}

// The nodes of the graph of all edges are the elements; those of the others are known once their edges are.
int DDKN_ROUTE_INFO::get_node_id(DDKN_GRAPH_TYPE graph, DEV_GLOBAL_ID gid) const
{
    add_deferred_elements();
    if (graph == DDKN_GRAPH_TYPE::ALL)
        return gid < m_nodes.size() ? static_cast<int>(gid) : -1;
    add_deferred_graph_edges();
    const std::vector<DEV_GLOBAL_ID>& nodes = m_graph_nodes[static_cast<int>(graph)];
    const auto found = std::ranges::lower_bound(nodes, gid);
    return found != nodes.end() && *found == gid ? static_cast<int>(found - nodes.begin()) : -1;
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_global_id_of_node(DDKN_GRAPH_TYPE graph, int node_id) const
{
    add_deferred_elements();
    if (graph == DDKN_GRAPH_TYPE::ALL)
        return node_id >= 0 && static_cast<std::size_t>(node_id) < m_nodes.size() ? static_cast<DEV_GLOBAL_ID>(node_id)
                                                                                  : DEV_ILLEGAL_GLOBAL_ID;
    add_deferred_graph_edges();
    const std::vector<DEV_GLOBAL_ID>& nodes = m_graph_nodes[static_cast<int>(graph)];
    return node_id >= 0 && static_cast<std::size_t>(node_id) < nodes.size() ? nodes[node_id] : DEV_ILLEGAL_GLOBAL_ID;
}

// The derivation finds the fan-ins of a routing element before it plans the others.
std::span<const DEV_GLOBAL_ID> DDKN_ROUTE_INFO::get_fanins(DEV_GLOBAL_ID gid) const
{
    if (m_deferred_routing && gid < count_elements())
        if (const std::optional<std::span<const DEV_GLOBAL_ID>> found = m_deferred_routing->find_fanins(gid))
            return *found;
    add_deferred_edges();
    if (gid >= m_nodes.size())
        return {};
    if (m_first_fanin.size() != m_nodes.size() + 1)
        build_fanins();
    return std::span(m_fanins).subspan(m_first_fanin[gid], m_first_fanin[gid + 1] - m_first_fanin[gid]);
}

bool DDKN_ROUTE_INFO::finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const
{
    return m_deferred_routing && m_deferred_routing->finds_fanins(gids);
}

// Counting first, so that each node's fan-ins lie side by side. Each node's count becomes the end of its range, and the
// sources, dealt out from the last, move each end back to the range's start: they come in ascending order, with no
// cursors beside the index, which would be as large as it.
void DDKN_ROUTE_INFO::build_fanins() const
{
    m_first_fanin.assign(m_nodes.size() + 1, 0);
    for (DEV_GLOBAL_ID from = 0; from < m_nodes.size(); ++from)
        for (const DEV_GLOBAL_ID to : get_fanouts(from))
            ++m_first_fanin[to];
    std::inclusive_scan(m_first_fanin.begin(), m_first_fanin.end() - 1, m_first_fanin.begin());
    m_first_fanin.back() = m_nodes.empty() ? 0 : m_first_fanin[m_nodes.size() - 1];
    m_fanins.resize(m_first_fanin.back());
    for (std::size_t from = m_nodes.size(); from-- > 0;)
        for (const DEV_GLOBAL_ID to : get_fanouts(static_cast<DEV_GLOBAL_ID>(from)))
            m_fanins[--m_first_fanin[to]] = static_cast<DEV_GLOBAL_ID>(from);
}

void DDKN_ROUTE_INFO::add_edges(DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> to)
{
    add_deferred_edges();
    m_first_fanin.clear(); // the fan-in index is out of date
    forget_census();       // and so are the places of fan-ins
    INTERNAL_ASSERT(from < m_nodes.size());
    for (const DEV_GLOBAL_ID destination : to)
        INTERNAL_ASSERT(destination < m_nodes.size());
    DDKN_ROUTE_ELEMENT& source = m_nodes[from];
    make_room_after(source, to.size());
    m_edges.insert(m_edges.end() - source.m_redundant_edges, to.begin(), to.end());
    source.m_edge_count += static_cast<std::uint32_t>(to.size());
}

// The fan-outs of elements that have none yet follow those in the store, so that a run of such elements is copied at
// once; an element that has some adds them as add_edges does.
void DDKN_ROUTE_INFO::add_edges(std::span<const DEV_GLOBAL_ID> from, std::span<const std::uint32_t> counts,
                                std::span<const DEV_GLOBAL_ID> to)
{
    INTERNAL_ASSERT(from.size() == counts.size());
    add_deferred_edges();
    m_first_fanin.clear(); // the fan-in index is out of date
    forget_census();       // and so are the places of fan-ins
    const std::size_t nodes = m_nodes.size();
    INTERNAL_ASSERT(are_all_below(to, nodes));
    std::size_t stored = 0, next = 0; // in `to`: the end of what is in the store, and the next element's fan-outs
    // The store grows as it would with the fan-outs added one element at a time, so that it is left no larger.
    std::size_t room = m_edges.capacity();
    const auto store_run = [&] {
        m_edges.reserve(room);
        m_edges.insert(m_edges.end(), to.begin() + static_cast<std::ptrdiff_t>(stored),
                       to.begin() + static_cast<std::ptrdiff_t>(next));
        stored = next;
    };
    for (std::size_t element = 0; element < from.size(); ++element) {
        const std::uint32_t count = counts[element];
        INTERNAL_ASSERT(from[element] < nodes && count <= to.size() - next);
        DDKN_ROUTE_ELEMENT& source = m_nodes[from[element]];
        if (source.m_edge_count == 0) {
            const std::size_t first = m_edges.size() + (next - stored);
            INTERNAL_ASSERT(first + count < std::numeric_limits<std::uint32_t>::max());
            source.m_first_edge = static_cast<std::uint32_t>(first);
            source.m_edge_count = count;
            room = grown_edge_room(room, first + count);
        } else {
            store_run();
            add_edges(from[element], to.subspan(next, count));
            room = m_edges.capacity();
            stored += count;
        }
        next += count;
    }
    INTERNAL_ASSERT(next == to.size());
    store_run();
}

void DDKN_ROUTE_INFO::add_purely_redundant_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to)
{
    add_deferred_edges();
    m_first_fanin.clear();
    forget_census(); // and so are the places of fan-ins
    INTERNAL_ASSERT(from < m_nodes.size() && to < m_nodes.size());
    DDKN_ROUTE_ELEMENT& source = m_nodes[from];
    make_room_after(source, 1);
    m_edges.push_back(to);
    ++source.m_edge_count;
    ++source.m_redundant_edges;
}

void DDKN_ROUTE_INFO::add_blc_identifier(DEV_GLOBAL_ID gid, DDKN_BLC_IDENTIFIER identifier)
{
    plan_deferred_elements();
    if (identifier.block != DEV_ILLEGAL_GLOBAL_ID)
        m_port_elements.try_emplace({identifier.block, identifier.is_input, identifier.port}, gid);
    m_identifiers[gid].push_back(std::move(identifier));
}

bool DDKN_ROUTE_INFO::get_blc_identifiers(DEV_ELEMENT_ENUM element, int index, DEV_ELEMENT_ENUM& block_element,
                                          BLC_PORT_TYPE& port_type, std::string& port) const
{
    const DEV_GLOBAL_ID gid = get_global_id(element, index);
    const std::vector<DDKN_BLC_IDENTIFIER>& identifiers = get_blc_identifiers(gid);
    if (identifiers.empty())
        return false;
    block_element = identifiers.front().block_element;
    port_type = identifiers.front().is_input ? BLC_PORT_TYPE_INPUT : BLC_PORT_TYPE_OUTPUT;
    port = identifiers.front().port;
    return true;
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_blc_port_block_gid(DEV_GLOBAL_ID gid) const
{
    const std::vector<DDKN_BLC_IDENTIFIER>& identifiers = get_blc_identifiers(gid);
    return identifiers.empty() ? DEV_ILLEGAL_GLOBAL_ID : identifiers.front().block;
}

bool DDKN_ROUTE_INFO::is_top_level_blc_port(DEV_GLOBAL_ID gid) const
{
    const DEV_GLOBAL_ID block = get_blc_port_block_gid(gid);
    return block != DEV_ILLEGAL_GLOBAL_ID &&
           m_die.get_place_info()->get_hierarchy_info()->get_parent(block) == DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID DDKN_ROUTE_INFO::get_block_icd_port_gid(DEV_GLOBAL_ID block, BLC_PORT_TYPE type,
                                                      std::string_view port) const
{
    plan_deferred_elements();
    const auto found = m_port_elements.find(std::tuple(block, type == BLC_PORT_TYPE_INPUT, std::string(port)));
    return found == m_port_elements.end() ? DEV_ILLEGAL_GLOBAL_ID : found->second;
}

std::span<const DEV_GLOBAL_ID> DDKN_ROUTE_INFO::get_clock_input_selects(DEV_GLOBAL_ID site) const
{
    plan_deferred_elements();
    const auto found = m_clock_input_selects.find(site);
    return found == m_clock_input_selects.end() ? std::span<const DEV_GLOBAL_ID>() : found->second;
}

void DDKN_ROUTE_INFO::defer_routing(std::unique_ptr<DDKN_DEFERRED_ROUTING> routing)
{
    // Its fan-ins are then those of the routing alone.
    INTERNAL_ASSERT(!m_deferred_routing && m_edges.empty());
    m_deferred_routing = std::move(routing);
    m_graph_edges_added = false;
    m_elements_deferred = true;
    m_elements_planned = false;
    m_die.defer_kinds();
}

// The kinds of the elements are described as they are planned, so the description need not ask for them any more.
void DDKN_ROUTE_INFO::plan_deferred_elements_now() const
{
    // Set first, so that the questions that planning asks do not come back here.
    m_elements_planned = true;
    m_die.undefer_kinds();
    m_planned_of_kind.assign(DEV_ELEMENT_MAX, 0);
    m_deferred_routing->plan_elements(m_die);
    m_planned_pages.resize((m_planned_elements + k_planned_page_elements - 1) / k_planned_page_elements);
    m_run_added.assign(m_planned_run_count, false);
}

// The kinds are described once: the description asks the die no more.
void DDKN_ROUTE_INFO::describe_kinds_to_come() const
{
    m_die.undefer_kinds();
    m_die.describe_kinds_to_come(m_deferred_routing->count_kinds_to_come());
}

// Nothing where adding them would move the nodes to new room.
void DDKN_ROUTE_INFO::fault_in_deferred_elements() const
{
    if (!m_elements_deferred || m_faulting_in)
        return;
    const std::size_t to_come = count_elements() - m_nodes.size();
    if (m_nodes.capacity() - m_nodes.size() < to_come)
        return;
    m_faulting_in =
        MEM_FAULT_IN_BESIDE::start(std::as_writable_bytes(std::span(m_nodes.data() + m_nodes.size(), to_come)));
}

// Where no question has concerned one element before, the derivation adds them as it goes, which costs less than a
// plan that is added afterwards. Otherwise the runs are added in their order, as such a derivation would add them. The
// room that they take is faulted in beside them as they are added, if no caller had it faulted in before.
void DDKN_ROUTE_INFO::add_deferred_elements_now() const
{
    fault_in_deferred_elements();
    const std::unique_ptr<MEM_FAULT_IN_BESIDE> faulting_in = std::move(m_faulting_in); // ends once they are added
    if (!m_elements_planned) {
        // Cleared first, so that the questions that adding them asks do not come back here.
        m_elements_deferred = false;
        m_elements_planned = true;
        m_die.undefer_kinds();
        m_die.reserve_instances(m_deferred_routing->count_kinds_to_come());
        m_deferred_routing->plan_elements(m_die);
        return;
    }
    m_die.reserve_instances(list_kinds(m_planned_of_kind));
    m_elements_deferred = false;
    m_planned_elements = 0;
    m_planned_of_kind = {};
    const std::vector<std::vector<PLANNED_RUN>> blocks = std::move(m_planned_runs);
    const std::size_t count = std::exchange(m_planned_run_count, 0);
    m_run_added = {};
    m_die.begin_bulk();
    for (std::size_t number = 0; number < count; ++number) {
        const PLANNED_RUN& run = blocks[number / k_runs_per_block][number % k_runs_per_block];
        std::array<DDKN_ROUTE_SPEC, k_most_planned_kinds> round;
        std::ranges::transform(run.round, round.begin(), &DDKN_ROUTE_INFO::unpack);
        // With nothing deferred any more, the die adds what it is given to plan.
        [[maybe_unused]] const DEV_GLOBAL_ID first =
            m_die.plan_route_elements(std::span(round).first(run.kinds), run.rounds);
        INTERNAL_ASSERT(first == run.first);
    }
    m_die.end_bulk();
}

DDKN_ROUTE_SPEC DDKN_ROUTE_INFO::unpack(const PLANNED_SPEC& spec)
{
    return {.element = static_cast<DEV_ELEMENT_ENUM>(spec.element),
            .x = spec.x,
            .y = spec.y,
            .z = spec.z,
            .index = spec.index,
            .direction = static_cast<DEV_DIRECTION_ENUM>(spec.direction),
            .length = spec.length};
}

// The block whose first run comes last before the element, and the run there.
std::size_t DDKN_ROUTE_INFO::planned_run_of(DEV_GLOBAL_ID gid) const
{
    INTERNAL_ASSERT(m_planned_run_count > 0 && gid >= m_planned_runs.front()[0].first);
    const auto block_after = std::ranges::upper_bound(
        m_planned_runs, gid, {}, [](const std::vector<PLANNED_RUN>& block) { return block.front().first; });
    const auto block = static_cast<std::size_t>(block_after - m_planned_runs.begin()) - 1;
    const std::vector<PLANNED_RUN>& runs = m_planned_runs[block];
    const auto after = std::ranges::upper_bound(runs, gid, {}, &PLANNED_RUN::first);
    return block * k_runs_per_block + static_cast<std::size_t>(after - runs.begin()) - 1;
}

const DDKN_ROUTE_ELEMENT* DDKN_ROUTE_INFO::find_planned_element(DEV_GLOBAL_ID gid) const
{
    if (has_unplanned_elements())
        return find_unplanned_element(gid);
    plan_deferred_elements();
    if (gid >= count_elements())
        return nullptr;
    const DEV_GLOBAL_ID first_planned = m_planned_runs.front()[0].first;
    const std::size_t number = planned_run_of(gid);
    const PLANNED_RUN& run = planned_run(number);
    if (!m_run_added[number]) {
        std::size_t offset = run.first - first_planned;
        for (int round = 0; round < run.rounds; ++round) {
            for (std::size_t kind = 0; kind < run.kinds; ++kind) {
                DDKN_ROUTE_SPEC spec = unpack(run.round[kind]);
                spec.index += round;
                planned_slot(offset++) = DDKN_ROUTE_ELEMENT(spec);
            }
        }
        m_run_added[number] = true;
    }
    return &planned_slot(gid - first_planned);
}

// The run's elements lie in the pages that the plan will fill, which write them again as they are when it adds the run:
// the elements handed out stay as they were.
const DDKN_ROUTE_ELEMENT* DDKN_ROUTE_INFO::find_unplanned_element(DEV_GLOBAL_ID gid) const
{
    if (gid >= count_elements())
        return nullptr;
    const DEV_GLOBAL_ID first_planned = static_cast<DEV_GLOBAL_ID>(m_nodes.size());
    if (m_planned_pages.empty())
        m_planned_pages.resize((m_deferred_routing->count_elements_to_come() + k_planned_page_elements - 1) /
                               k_planned_page_elements);
    const std::size_t asked = gid - first_planned;
    PLANNED_PAGE& page = planned_page(asked);
    if (page.is_described(asked % k_planned_page_elements))
        return &page.elements[asked % k_planned_page_elements];
    const DDKN_ROUTE_RUN run = m_deferred_routing->describe_run(gid);
    INTERNAL_ASSERT(run.kinds > 0 && run.kinds <= run.round.size() && run.first >= first_planned && gid >= run.first &&
                    gid - run.first < run.kinds * run.rounds);
    std::size_t offset = run.first - first_planned;
    for (int round = 0; round < run.rounds; ++round) {
        for (std::size_t kind = 0; kind < run.kinds; ++kind) {
            DDKN_ROUTE_SPEC spec = run.round[kind];
            INTERNAL_ASSERT(spec.element != DEV_ELEMENT_INVALID);
            spec.index += round;
            planned_page(offset).describe(offset % k_planned_page_elements, DDKN_ROUTE_ELEMENT(unpack(pack(spec))));
            ++offset;
        }
    }
    return &page.elements[asked % k_planned_page_elements];
}

// Only the bits are cleared: an element is read once its run has been written.
DDKN_ROUTE_INFO::PLANNED_PAGE& DDKN_ROUTE_INFO::planned_page(std::size_t offset) const
{
    std::unique_ptr<PLANNED_PAGE>& page = m_planned_pages[offset / k_planned_page_elements];
    if (!page) [[unlikely]]
        page = std::make_unique_for_overwrite<PLANNED_PAGE>();
    return *page;
}

int DDKN_ROUTE_INFO::planned_internal_index(DEV_GLOBAL_ID gid) const
{
    plan_deferred_elements();
    const PLANNED_RUN& run = planned_run(planned_run_of(gid));
    const std::size_t offset = gid - run.first;
    return run.first_indexes[offset % run.kinds] + static_cast<int>(offset / run.kinds);
}

void DDKN_ROUTE_INFO::add_deferred_edges_now() const
{
    add_deferred_elements();
    // Taken first, so that the edges that it adds do not come back here.
    const std::unique_ptr<DDKN_DEFERRED_ROUTING> routing = std::move(m_deferred_routing);
    routing->add_edges(m_die);
    m_fanouts_added = {};
    m_found_drivers = {};
}

void DDKN_ROUTE_INFO::add_deferred_fanouts_now(DEV_GLOBAL_ID gid) const
{
    add_deferred_elements();
    if (gid >= m_nodes.size())
        return;
    // Taken while it adds, as above, and given back while it has edges still to add.
    std::unique_ptr<DDKN_DEFERRED_ROUTING> routing = std::move(m_deferred_routing);
    if (routing->add_fanouts(m_die, gid)) {
        m_fanouts_added = {};
        m_found_drivers = {};
    } else {
        m_deferred_routing = std::move(routing);
    }
}

void DDKN_ROUTE_INFO::add_deferred_graph_edges() const
{
    if (!m_deferred_routing || m_graph_edges_added)
        return;
    add_deferred_elements();
    // Taken while it adds, as above.
    std::unique_ptr<DDKN_DEFERRED_ROUTING> routing = std::move(m_deferred_routing);
    routing->add_graph_edges(m_die);
    m_deferred_routing = std::move(routing);
    m_graph_edges_added = true;
}

// The edges that the graph holds, and then those that the derivation deals without adding them. The edges of the other
// graphs are few, and are added first, so that it deals only those of its wires and output buffers.
void DDKN_ROUTE_INFO::visit_edges(DDKN_EDGE_VISITOR& visitor) const
{
    add_deferred_elements();
    add_deferred_graph_edges();
    visit_own_edges(visitor);
    if (m_deferred_routing)
        m_deferred_routing->visit_edges(visitor);
}

void DDKN_ROUTE_INFO::visit_own_edges(DDKN_EDGE_VISITOR& visitor) const
{
    for (DEV_GLOBAL_ID gid = 0; gid < m_nodes.size(); ++gid) {
        const DDKN_ROUTE_ELEMENT& node = m_nodes[gid];
        if (node.m_edge_count > 0)
            visitor.visit(std::span(&gid, 1), std::span(&node.m_edge_count, 1),
                          std::span(m_edges).subspan(node.m_first_edge, node.m_edge_count));
    }
}

void DDKN_ROUTE_INFO::visit_edges_into(DDKN_EDGE_VISITOR& visitor) const
{
    add_deferred_elements();
    add_deferred_graph_edges();
    visit_own_edges(visitor);
    if (m_deferred_routing)
        m_deferred_routing->visit_edges_into(visitor);
}

// The places of the sources of the edges asked about, by destination. The entries lie in the order of their
// destinations' global ids: a walk over the die's edges reaches destinations near one another in turn, so it finds them
// mostly in the cache, and it passes over the edges into elements not asked about after a look at a table of bits,
// which is a 32nd the size of the table by element that finds an entry. Only the destinations asked about have a place
// in that table, and only theirs are written: the rest of it is never read, so it is not filled. A destination has few
// sources asked about, most one: its first entry leads to the others. The census counts the edges that a walk hands
// it, by source or, from the derivation, by destination.
class DDKN_ROUTE_INFO::CENSUS final : public DDKN_EDGE_VISITOR {
public:
    CENSUS(std::span<const EDGE> edges, std::size_t nodes)
        : m_nodes(nodes), m_asked((nodes + k_bits - 1) / k_bits),
          m_first_entry(std::make_unique_for_overwrite<std::uint32_t[]>(nodes))
    {
        std::size_t destinations = 0;
        for (const EDGE& edge : edges) {
            if (edge.to >= nodes)
                continue;
            std::uint64_t& word = m_asked[edge.to / k_bits];
            const std::uint64_t bit = std::uint64_t{1} << edge.to % k_bits;
            destinations += (word & bit) == 0;
            word |= bit;
        }
        m_entries.reserve(edges.size()); // each destination's first, and one for each other source
        m_entries.resize(destinations);
        std::uint32_t entry = 0;
        for (std::size_t word = 0; word < m_asked.size(); ++word)
            for (std::uint64_t bits = m_asked[word]; bits != 0; bits &= bits - 1)
                m_first_entry[word * k_bits + static_cast<std::size_t>(std::countr_zero(bits))] = entry++;
        m_entry_of_taken.reserve(edges.size());
        for (std::size_t edge = 0; edge < edges.size(); ++edge) {
            fetch_entry_ahead(edges, edge);
            m_entry_of_taken.push_back(edges[edge].to < nodes ? add_source(edges[edge]) : k_no_entry);
        }
    }

    // The edges that lead from `source`. An element asked about has at least one entry. The derivation's walks count
    // side by side, each the edges into elements of its own, whose entries no other walk writes.
    void count(DEV_GLOBAL_ID source, std::span<const DEV_GLOBAL_ID> fanouts)
    {
        const std::uint64_t* const asked = m_asked.data();
        const std::uint32_t* const first_entry = m_first_entry.get();
        ENTRY* const entries = m_entries.data();
        for (const DEV_GLOBAL_ID to : fanouts) {
            if ((asked[to / k_bits] >> to % k_bits & 1) == 0)
                continue;
            std::uint32_t entry = first_entry[to];
            do {
                ENTRY& counted = entries[entry];
                if (source < counted.source)
                    ++counted.place.edges_below;
                else if (source == counted.source)
                    counted.place.is_edge = true;
                entry = counted.next;
            } while (entry != k_no_entry);
        }
    }

    void visit(std::span<const DEV_GLOBAL_ID> sources, std::span<const std::uint32_t> counts,
               std::span<const DEV_GLOBAL_ID> fanouts) override
    {
        for_each_source(sources, counts, fanouts, [this](DEV_GLOBAL_ID source, std::span<const DEV_GLOBAL_ID> targets) {
            count(source, targets);
        });
    }

    // The destination's entries are found once for all its edges.
    void visit_fanins(DEV_GLOBAL_ID to, std::span<const DEV_GLOBAL_ID> sources) override
    {
        if (!is_asked(to))
            return;
        for (std::uint32_t entry = m_first_entry[to]; entry != k_no_entry; entry = m_entries[entry].next) {
            ENTRY& counted = m_entries[entry];
            const DEV_GLOBAL_ID asked = counted.source;
            counted.place.edges_below += static_cast<std::uint32_t>(
                std::ranges::count_if(sources, [asked](DEV_GLOBAL_ID source) { return source < asked; }));
            if (std::ranges::find(sources, asked) != sources.end())
                counted.place.is_edge = true;
        }
    }

    // A destination with one entry, as nearly all have, is counted by the walk.
    std::optional<DEV_GLOBAL_ID> only_source_asked(DEV_GLOBAL_ID to) const override
    {
        if (!is_asked(to))
            return std::nullopt;
        const ENTRY& first = m_entries[m_first_entry[to]];
        return first.next == k_no_entry ? std::optional(first.source) : std::nullopt;
    }

    void take_fanin_count(DEV_GLOBAL_ID to, const FANIN_COUNT& count) override
    {
        FANIN_PLACE& place = m_entries[m_first_entry[to]].place;
        place.edges_below += count.below;
        place.is_edge = place.is_edge || count.found;
    }

    bool needs_edges_into(DEV_GLOBAL_ID first, std::size_t count) const override
    {
        return asks_about_any(first, count);
    }

    // The bits of the range, read from at most two words of the table.
    std::uint64_t which_need_edges_into(DEV_GLOBAL_ID first, std::size_t count) const override
    {
        static_assert(k_bits == k_elements_asked_at_once);
        INTERNAL_ASSERT(count <= k_elements_asked_at_once);
        if (first >= m_nodes || count == 0)
            return 0;
        count = std::min<std::size_t>(count, m_nodes - first);
        const std::size_t word = first / k_bits, shift = first % k_bits;
        std::uint64_t bits = m_asked[word] >> shift;
        if (shift != 0 && word + 1 < m_asked.size())
            bits |= m_asked[word + 1] << (k_bits - shift);
        return count == k_bits ? bits : bits & ((std::uint64_t{1} << count) - 1);
    }

    // Whether an element of the range is asked about: the edges into the others count for nothing.
    bool asks_about_any(DEV_GLOBAL_ID first, std::size_t count) const
    {
        if (count == 1) // as for each element of a dealer that has some asked about
            return is_asked(first);
        const std::size_t end = std::min<std::size_t>(std::size_t{first} + count, m_nodes);
        if (first >= end)
            return false;
        const std::size_t first_word = first / k_bits, last_word = (end - 1) / k_bits;
        const std::uint64_t from_first = ~std::uint64_t{0} << first % k_bits;
        const std::uint64_t up_to_last = ~std::uint64_t{0} >> (k_bits - 1 - (end - 1) % k_bits);
        if (first_word == last_word)
            return (m_asked[first_word] & from_first & up_to_last) != 0;
        if ((m_asked[first_word] & from_first) != 0 || (m_asked[last_word] & up_to_last) != 0)
            return true;
        return std::any_of(m_asked.begin() + static_cast<std::ptrdiff_t>(first_word) + 1,
                           m_asked.begin() + static_cast<std::ptrdiff_t>(last_word),
                           [](std::uint64_t word) { return word != 0; });
    }

    // The place of each edge, or false where it lacks one: an edge not asked about when it was taken. An edge into an
    // element that the graph lacked has none to hold, and an empty place.
    bool find_places(std::span<const EDGE> edges, std::vector<FANIN_PLACE>& places) const
    {
        places.clear();
        places.reserve(edges.size());
        for (const EDGE& edge : edges) {
            if (edge.to >= m_nodes) {
                places.emplace_back();
                continue;
            }
            const FANIN_PLACE* const place = find(edge);
            if (!place)
                return false;
            places.push_back(*place);
        }
        return true;
    }

    // The place of each edge that the census was taken for, in their order, from the entry that each was given then:
    // the edges of a routing lie all over the die, and finding each again reads the tables by element at random once
    // more. Its record of those entries goes; the census then answers by the edges alone.
    std::vector<FANIN_PLACE> take_places_of_edges_taken()
    {
        std::vector<FANIN_PLACE> places;
        places.reserve(m_entry_of_taken.size());
        for (const std::uint32_t entry : m_entry_of_taken)
            places.push_back(entry == k_no_entry ? FANIN_PLACE{} : m_entries[entry].place);
        m_entry_of_taken = {};
        return places;
    }

    // Null for an edge not asked about.
    const FANIN_PLACE* find(const EDGE& edge) const
    {
        if (!is_asked(edge.to))
            return nullptr;
        for (std::uint32_t entry = m_first_entry[edge.to]; entry != k_no_entry; entry = m_entries[entry].next)
            if (m_entries[entry].source == edge.from)
                return &m_entries[entry].place;
        return nullptr;
    }

private:
    static constexpr std::size_t k_bits = 64;
    static constexpr std::uint32_t k_no_entry = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t k_fetch_stride = 16; // about as many as the memory fetches at once

    struct ENTRY {
        DEV_GLOBAL_ID source = DEV_ILLEGAL_GLOBAL_ID;
        std::uint32_t next = k_no_entry;
        FANIN_PLACE place;
        bool is_asked = false; // whether the source is one asked about, rather than room for the first
    };

    bool is_asked(DEV_GLOBAL_ID gid) const { return gid < m_nodes && (m_asked[gid / k_bits] >> gid % k_bits & 1) != 0; }

    // The edges of a routing lead into elements all over the table by element, and their first entries lie all over
    // the entries: the place of an edge's first entry is asked of the memory two strides ahead of its edge, and the
    // entry, once its place has come, one stride ahead, so that the waits overlap.
    void fetch_entry_ahead(std::span<const EDGE> edges, std::size_t edge) const
    {
        if (edge + 2 * k_fetch_stride < edges.size())
            if (const DEV_GLOBAL_ID to = edges[edge + 2 * k_fetch_stride].to; to < m_nodes)
                __builtin_prefetch(&m_first_entry[to]);
        if (edge + k_fetch_stride < edges.size())
            if (const DEV_GLOBAL_ID to = edges[edge + k_fetch_stride].to; to < m_nodes)
                __builtin_prefetch(&m_entries[m_first_entry[to]], 1);
    }

    // The entry of the edge's source among those of its destination, added where it has none yet.
    std::uint32_t add_source(const EDGE& edge)
    {
        std::uint32_t at = m_first_entry[edge.to];
        ENTRY* entry = &m_entries[at];
        if (!entry->is_asked) {
            entry->source = edge.from;
            entry->is_asked = true;
            return at;
        }
        while (entry->source != edge.from && entry->next != k_no_entry) {
            at = entry->next;
            entry = &m_entries[at];
        }
        if (entry->source == edge.from)
            return at;
        const auto added = static_cast<std::uint32_t>(m_entries.size());
        entry->next = added;
        m_entries.push_back({.source = edge.from, .next = k_no_entry, .place = {}, .is_asked = true});
        return added;
    }

    std::size_t m_nodes;
    std::vector<std::uint64_t> m_asked;             // by global id, the destinations asked about
    std::unique_ptr<std::uint32_t[]> m_first_entry; // by global id, written for those asked about alone
    std::vector<ENTRY> m_entries;                   // the first of each destination in their order, then other sources'
    std::vector<std::uint32_t> m_entry_of_taken;    // by edge that the census was taken for, until its places are taken
};

DDKN_ROUTE_INFO::DDKN_ROUTE_INFO(DDKN_DIE_INFO& die) : m_die(die) {}

DDKN_ROUTE_INFO::~DDKN_ROUTE_INFO() = default;

void DDKN_ROUTE_INFO::forget_census() const
{
    if (m_census) [[unlikely]]
        m_census.reset();
}

void DDKN_ROUTE_INFO::prepare_fanin_places() const
{
    add_deferred_elements();
    make_repeated_nodes();
    add_deferred_graph_edges();
}

// The graph's own edges are added before the census is taken, as adding an edge forgets it.
std::vector<DDKN_ROUTE_INFO::FANIN_PLACE> DDKN_ROUTE_INFO::find_fanin_places(std::span<const EDGE> edges) const
{
    std::vector<FANIN_PLACE> places;
    if (m_census && m_census->find_places(edges, places))
        return places;
    add_deferred_elements();
    add_deferred_graph_edges();
    auto census = std::make_unique<CENSUS>(edges, m_nodes.size());
    // The derivation passes over the edges into elements not asked about, which are most of a die's; the census
    // counts the rest in any order.
    visit_edges_into(*census);
    places = census->take_places_of_edges_taken();
    m_census = std::move(census);
    return places;
}

void DDKN_ROUTE_INFO::mark_fanouts_added(DEV_GLOBAL_ID first, std::size_t count)
{
    INTERNAL_ASSERT(first + count <= m_nodes.size());
    if (m_fanouts_added.size() < m_nodes.size())
        m_fanouts_added.resize(m_nodes.size());
    std::fill_n(m_fanouts_added.begin() + first, count, true);
}

void DDKN_ROUTE_INFO::mark_fanouts_added(std::span<const DEV_GLOBAL_ID> gids)
{
    if (m_fanouts_added.size() < m_nodes.size())
        m_fanouts_added.resize(m_nodes.size());
    for (const DEV_GLOBAL_ID gid : gids) {
        INTERNAL_ASSERT(gid < m_nodes.size());
        m_fanouts_added[gid] = true;
    }
}

void DDKN_ROUTE_INFO::mark_fanouts_added_between(DEV_GLOBAL_ID first, std::span<const DEV_GLOBAL_ID> others)
{
    if (others.empty())
        return;
    INTERNAL_ASSERT(first <= others.front() && others.back() < m_nodes.size());
    if (m_fanouts_added.size() < m_nodes.size())
        m_fanouts_added.resize(m_nodes.size());
    DEV_GLOBAL_ID next = first;
    for (const DEV_GLOBAL_ID other : others) {
        INTERNAL_ASSERT(other >= next);
        for (; next < other; ++next)
            m_fanouts_added[next] = true;
        next = other + 1;
    }
}

void DDKN_ROUTE_INFO::make_room_after(DDKN_ROUTE_ELEMENT& source, std::size_t added)
{
    const std::size_t first = source.m_first_edge, count = source.m_edge_count;
    INTERNAL_ASSERT(m_edges.size() + count + added < std::numeric_limits<std::uint32_t>::max());
    if (count > 0 && first + count == m_edges.size())
        return;
    m_edges.reserve(grown_edge_room(m_edges.capacity(), m_edges.size() + count + added));
    source.m_first_edge = static_cast<std::uint32_t>(m_edges.size());
    for (std::size_t edge = first; edge < first + count; ++edge)
        m_edges.push_back(m_edges[edge]);
}
