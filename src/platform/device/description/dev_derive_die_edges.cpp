// The edges of a derived die that come before those of the wires and output buffers: those that leave the sites,
// the blocks' own lines, the placed blocks' explicit edges and the clock network.

#include "platform/device/description/dev_die_builder.h"

namespace dev_die_builder {

// A site drives its output buffers and local lines, and the sites that its block links it to, all added to it at
// once; the negative pad of a pair serves the buffers of the positive one as well.
void DIE_BUILDER::connect_block_routing(int x, int y)
{
    const DEV_BLOCK_DESCRIPTION* block = block_at(x, y);
    if (!block)
        return;
    const CELL& here = cell(x, y);
    std::size_t output = 0;
    for (const GIDS& sites : here.sites) {
        if (m_site_fanouts.size() < sites.size())
            m_site_fanouts.resize(sites.size());
        for (std::size_t site = 0; site < sites.size(); ++site) {
            GIDS& fanouts = m_site_fanouts[site];
            fanouts.clear();
            for (int n = 0; n < block->sites[site].outputs; ++n, ++output) {
                fanouts.push_back(here.outputs[output]);
                if (block->has_local_lines)
                    fanouts.push_back(here.local_lines[output]);
            }
        }
        list_links(x, y, sites);
        connect_sites(sites);
    }
    connect_named_wires(x, y);
    if (block == &m_family.io_block) {
        const DEV_GLOBAL_ID negative_pad = here.sites[1].front();
        for (const DEV_GLOBAL_ID buffer : sites_of_kind(*block, here.sites[0], DEV_ELEMENT_IO_INPUT_BUFFER))
            connect(negative_pad, buffer);
        for (const DEV_GLOBAL_ID buffer : sites_of_kind(*block, here.sites[0], DEV_ELEMENT_IO_OUTPUT_BUFFER))
            connect(buffer, negative_pad);
    }
}

// The n-th site of a link's kind drives the n-th of the kind that it leads to, and each site of a chain the next, the
// last the first of the block below when that is one of the same kind: after the site's output buffers, in the lists
// of m_site_fanouts.
void DIE_BUILDER::list_links(int x, int y, const GIDS& sites)
{
    const DEV_BLOCK_DESCRIPTION& block = *block_at(x, y);
    for (const auto& [from, to] : block.links) {
        find_sites_of_kind(block, sites, from, m_link_sources);
        find_sites_of_kind(block, sites, to, m_link_destinations);
        for (std::size_t i = 0; i < std::min(m_link_sources.size(), m_link_destinations.size()); ++i)
            m_site_fanouts[m_link_sources[i]].push_back(sites[m_link_destinations[i]]);
    }

    const auto chained = std::ranges::find(block.sites, true, &DEV_SITE_DESCRIPTION::is_chained);
    if (chained == block.sites.end())
        return;
    find_sites_of_kind(block, sites, chained->element, m_link_sources);
    for (std::size_t i = 1; i < m_link_sources.size(); ++i)
        m_site_fanouts[m_link_sources[i - 1]].push_back(sites[m_link_sources[i]]);
    if (!m_link_sources.empty() && y > 0 && block_at(x, y - 1) == &block)
        m_site_fanouts[m_link_sources.back()].push_back(
            first_site_of_kind(block, cell(x, y - 1).sites.front(), chained->element));
}

// The fan-outs that m_site_fanouts holds of each of a block's sites, given to the graph together: one call for each
// site would cost the graph several times what its few edges do.
void DIE_BUILDER::connect_sites(const GIDS& sites)
{
    if (m_collecting) {
        for (std::size_t site = 0; site < sites.size(); ++site)
            connect(sites[site], m_site_fanouts[site]);
        return;
    }
    m_site_counts.clear();
    m_site_edges.clear();
    for (std::size_t site = 0; site < sites.size(); ++site) {
        const GIDS& fanouts = m_site_fanouts[site];
        m_site_counts.push_back(static_cast<std::uint32_t>(fanouts.size()));
        m_site_edges.insert(m_site_edges.end(), fanouts.begin(), fanouts.end());
    }
    m_graph.add_edges(sites, m_site_counts, m_site_edges);
}

// The input lines of the cell enter each chain, whose last element drives its site. The lines are dealt among the
// inputs of a select instead, each of which drives the site.
void DIE_BUILDER::connect_named_wires(int x, int y)
{
    const CELL& here = cell(x, y);
    const DEV_BLOCK_DESCRIPTION& block = *block_at(x, y);
    for (std::size_t kind = 0; kind < here.named_wires.size(); ++kind) {
        const DEV_NAMED_WIRES& wires = block.named_wires[kind];
        const GIDS& chain = here.named_wires[kind];
        if (wires.drives == DEV_ELEMENT_INVALID) {
            connect_fixed_lines(wires, chain, block, here.sites.front());
            continue;
        }
        const DEV_GLOBAL_ID site = first_site_of_kind(block, here.sites.front(), wires.drives);
        const DEALER& lines = cell(x, y).input_lines;
        if (wires.is_select) {
            for (std::size_t line = 0; line < lines.size(); ++line)
                connect(lines[line], chain[line % chain.size()]);
            for (const DEV_GLOBAL_ID input : chain)
                connect(input, site);
            continue;
        }
        for (std::size_t line = 0; line < lines.size(); ++line)
            connect(lines[line], chain.front());
        for (std::size_t i = 1; i < chain.size(); ++i)
            connect(chain[i - 1], chain[i]);
        connect(chain.back(), site);
    }
    for (const DEV_EXPLICIT_EDGE& edge : block.edges)
        connect_ends(cell_index(x, y), cell_index(x, y), edge, edge.from);
}

// The n-th site of the kind drives the n-th wire.
void DIE_BUILDER::connect_fixed_lines(const DEV_NAMED_WIRES& wires, const GIDS& chain,
                                      const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites)
{
    if (wires.driven_by == DEV_ELEMENT_INVALID)
        return;
    const GIDS drivers = sites_of_kind(block, sites, wires.driven_by);
    for (std::size_t n = 0; n < chain.size(); ++n)
        connect(drivers[n], chain[n], DDKN_GRAPH_TYPE::FCD);
}

// The elements of a cell's block that an edge names: a site's role or a wire's port, or each wire of a named chain.
GIDS DIE_BUILDER::edge_end(std::size_t index, const std::string& name) const
{
    const CELL& block = m_cells[index];
    if (const auto named = block.named.find(name); named != block.named.end())
        return {named->second};
    const std::vector<DEV_NAMED_WIRES>& chains = block_at(index)->named_wires;
    const auto wires = std::ranges::find(chains, name, &DEV_NAMED_WIRES::name);
    INTERNAL_ASSERT(wires != chains.end());
    return block.named_wires[wires - chains.begin()];
}

void DIE_BUILDER::connect_ends(std::size_t from_block, std::size_t to_block, const DEV_EXPLICIT_EDGE& edge,
                               const std::string& from)
{
    const GIDS sources = edge_end(from_block, from), destinations = edge_end(to_block, edge.to);
    if (edge.is_pairwise) {
        for (std::size_t n = 0; n < sources.size(); ++n)
            connect(sources[n], destinations[n], edge.graph);
        return;
    }
    for (const DEV_GLOBAL_ID source : sources)
        for (const DEV_GLOBAL_ID destination : destinations)
            connect(source, destination, edge.graph);
}

// The edges of placed blocks, some of which come from another placed block, which they name before a slash.
void DIE_BUILDER::connect_placed_blocks()
{
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks) {
        for (const DEV_EXPLICIT_EDGE& edge : placed.edges) {
            const std::size_t slash = edge.from.find('/');
            const DEV_PLACED_BLOCK* source = &placed;
            if (slash != std::string::npos)
                source = &*std::ranges::find(m_description.placed_blocks, std::string_view(edge.from).substr(0, slash),
                                             &DEV_PLACED_BLOCK::name);
            const std::string from = slash == std::string::npos ? edge.from : edge.from.substr(slash + 1);
            connect_ends(cell_index(source->x, source->y), cell_index(placed.x, placed.y), edge, from);
        }
    }
}

// A block's sites are those of its description in their order, so their kinds are read there: a copy of a repeated
// block that the die has not made yet stays unmade, as the fan-ins of a window ask for the sites of its cell alone.
void DIE_BUILDER::find_sites_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites, DEV_ELEMENT_ENUM element,
                                     std::vector<std::size_t>& found) const
{
    INTERNAL_ASSERT(sites.size() == block.sites.size());
    found.clear();
    for (std::size_t site = 0; site < sites.size(); ++site)
        if (block.sites[site].element == element)
            found.push_back(site);
}

DEV_GLOBAL_ID DIE_BUILDER::first_site_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites,
                                              DEV_ELEMENT_ENUM element) const
{
    INTERNAL_ASSERT(sites.size() == block.sites.size());
    const auto found = std::ranges::find(block.sites, element, &DEV_SITE_DESCRIPTION::element);
    INTERNAL_ASSERT(found != block.sites.end());
    return sites[found - block.sites.begin()];
}

GIDS DIE_BUILDER::sites_of_kind(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites, DEV_ELEMENT_ENUM element) const
{
    INTERNAL_ASSERT(sites.size() == block.sites.size());
    GIDS found;
    for (std::size_t site = 0; site < sites.size(); ++site)
        if (block.sites[site].element == element)
            found.push_back(sites[site]);
    return found;
}

// A clock buffer drives its global line, which reaches every region; a region's line reaches its cells.
void DIE_BUILDER::connect_clock_network()
{
    for (std::size_t number = 0; number < m_global_lines.size(); ++number)
        connect(m_line_drivers[number], m_global_lines[number]);
    for (const REGION_LINE& region_line : m_region_lines) {
        for (const DEV_GLOBAL_ID global_line : m_global_lines)
            connect(global_line, region_line.line);
        for (const DEV_GLOBAL_ID cell_line : region_line.cell_lines)
            connect(region_line.line, cell_line);
    }
}

// The tracks of each kind of wire follow one another, as add_wires adds them, each as long as the kind or the room
// ahead. Each track deals at every cell that it taps and, at its end, to the wires that go on ahead.
void DIE_BUILDER::connect_wires(int x, int y)
{
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const DEALER& wires = m_cells[cell_index(x, y)].wires[heading];
        if (wires.size() == 0)
            continue;
        const int room = room_ahead(x, y, heading);
        list_taps(x, y, heading, 1, std::min(room, m_reach));
        std::size_t track = 0;
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            const int length = std::min(kind.length, room);
            deal_tracks(wires[track], kind.count,
                        dev_die_builder::first_tap(&kind == &m_description.wires.front(), length), length);
            track += kind.count;
        }
        INTERNAL_ASSERT(track == wires.size());
    }
}

// The tracks of a kind deal from the same dealers in the same order, one track after the other, and each dealer deals
// each of them as many: so each dealer deals to all the tracks in turn, each into its own places, and a dealer's state
// is read and written once for all of them rather than once for each.
void DIE_BUILDER::deal_tracks(DEV_GLOBAL_ID first, std::size_t tracks, int first_step, int length)
{
    if (tracks == 0)
        return;
    DEALER& ahead = *m_taps[length].ahead;
    std::size_t each = ahead.count_dealt(k_wires_straight_on);
    for (int step = first_step; step <= length; ++step) {
        const TAP& tap = m_taps[step];
        each += tap.lines->count_dealt(k_lines_per_tap) + tap.left->count_dealt(k_wires_per_turn) +
                tap.right->count_dealt(k_wires_per_turn);
    }
    INTERNAL_ASSERT(tracks * each <= m_fanouts.size() - m_dealt);
    DEV_GLOBAL_ID* dealt = m_fanouts.data() + m_dealt;
    for (int step = first_step; step <= length; ++step) {
        const TAP& tap = m_taps[step];
        dealt = tap.lines->deal_to_each<k_lines_per_tap>(tracks, dealt, each);
        dealt = tap.left->deal_to_each<k_wires_per_turn>(tracks, dealt, each);
        dealt = tap.right->deal_to_each<k_wires_per_turn>(tracks, dealt, each);
    }
    ahead.deal_to_each<k_wires_straight_on>(tracks, dealt, each);
    m_dealt += tracks * each;
    add_fanouts_dealt(tracks, each, [first](std::size_t track) { return first + static_cast<DEV_GLOBAL_ID>(track); });
}

// The dealers of the cells that the wires of (x, y) tap in that heading, from `first_step` to `last_step` cells ahead.
void DIE_BUILDER::list_taps(int x, int y, int heading, int first_step, int last_step)
{
    const HEADING& ahead = k_headings[heading];
    for (int step = first_step; step <= last_step; ++step) {
        CELL& tap = cell(x + step * ahead.dx, y + step * ahead.dy);
        m_taps[step] = {.lines = &tap.input_lines,
                        .left = &tap.wires[turned_left(heading)],
                        .right = &tap.wires[turned_right(heading)],
                        .ahead = &tap.wires[heading]};
    }
}

// Each output buffer deals from the cell's wires of every heading, and from the input lines of the cells beside it.
void DIE_BUILDER::connect_outputs(int x, int y)
{
    CELL& here = cell(x, y);
    std::array<DEALER*, 2> links;
    for (const int side : {0, 1}) {
        const int neighbour = side == 0 ? x - 1 : x + 1;
        links[side] = is_on_grid(neighbour, y) ? &cell(neighbour, y).input_lines : &m_no_dealer;
    }
    std::size_t each = 0;
    for (const DEALER& heading : here.wires)
        each += heading.count_dealt(k_wires_per_output);
    for (const DEALER* lines : links)
        each += lines->count_dealt(k_direct_links);
    // As the tracks of a kind (deal_tracks), as many output buffers at a time as there is room for: at least one.
    const std::span<const DEV_GLOBAL_ID> outputs = here.outputs;
    for (std::size_t first = 0; first < outputs.size();) {
        const std::size_t room = each == 0 ? outputs.size() : (m_fanouts.size() - m_dealt) / each;
        const std::span<const DEV_GLOBAL_ID> run = outputs.subspan(first, std::min(outputs.size() - first, room));
        INTERNAL_ASSERT(!run.empty());
        DEV_GLOBAL_ID* dealt = m_fanouts.data() + m_dealt;
        for (DEALER& heading : here.wires)
            dealt = heading.deal_to_each<k_wires_per_output>(run.size(), dealt, each);
        for (DEALER* lines : links)
            dealt = lines->deal_to_each<k_direct_links>(run.size(), dealt, each);
        m_dealt += run.size() * each;
        add_fanouts_dealt(run.size(), each, [&](std::size_t source) { return run[source]; });
        first += run.size();
    }
}

// A wire deals at each cell that it taps, and at its end, where it goes straight on, and the tracks of a kind deal
// together; an output buffer deals to the wires of each heading and to the input lines of the cells beside it.
std::size_t DIE_BUILDER::count_most_dealt() const
{
    const std::size_t by_wire =
        static_cast<std::size_t>(m_reach) * (k_lines_per_tap + 2 * k_wires_per_turn) + k_wires_straight_on;
    const std::size_t most_tracks = std::ranges::max(m_description.wires, {}, &DEV_WIRE_DESCRIPTION::count).count;
    const std::size_t by_output = k_num_headings * k_wires_per_output + 2 * k_direct_links;
    return std::max(by_wire * std::max<std::size_t>(most_tracks, 1), by_output);
}

// While edges are collected, each element's fan-outs are collected as soon as they are dealt.
template <typename SOURCE>
void DIE_BUILDER::add_fanouts_dealt(std::size_t sources, std::size_t each, SOURCE source_of)
{
    if (m_collecting) {
        INTERNAL_ASSERT(m_held == 0);
        for (std::size_t source = 0; source < sources; ++source)
            for (const DEV_GLOBAL_ID to : std::span(m_fanouts).subspan(source * each, each))
                collect(source_of(source), to);
        m_dealt = 0;
        return;
    }
    if (m_passing_cell) {
        m_dealt = m_held;
        return;
    }
    for (std::size_t source = 0; source < sources; ++source) {
        m_held_sources.push_back(source_of(source));
        m_held_counts.push_back(static_cast<std::uint32_t>(each));
    }
    m_held = m_dealt;
    if (m_fanouts.size() - m_dealt < m_most_dealt)
        add_fanouts_held();
}

// Fan-outs that an element has already move along with the new ones.
void DIE_BUILDER::add_fanouts_held()
{
    if (!m_held_sources.empty() && m_visitor)
        m_visitor->visit(m_held_sources, m_held_counts, std::span(m_fanouts).first(m_held));
    else if (!m_held_sources.empty())
        m_graph.add_edges(m_held_sources, m_held_counts, std::span(m_fanouts).first(m_held));
    m_held_sources.clear();
    m_held_counts.clear();
    m_dealt = m_held = 0;
}

void DIE_BUILDER::connect(DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> to)
{
    if (m_collecting) {
        for (const DEV_GLOBAL_ID destination : to)
            collect(from, destination);
    } else {
        m_graph.add_edges(from, to);
    }
}

void DIE_BUILDER::connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph)
{
    if (m_collecting)
        collect(from, to);
    else
        m_graph.add_edge(from, to, graph);
}

// The edges that leave the sites, the blocks' own lines and the clock network.
void DIE_BUILDER::add_fixed_edges()
{
    if (m_fixed_edges_added)
        return;
    m_fixed_edges_added = true;
    for_each_cell(&DIE_BUILDER::connect_block_routing);
    connect_placed_blocks();
    connect_clock_network();
}

// Every element before the wires has its fan-outs once the fixed edges are there, but the output buffers, whose edges
// come with their cell's wires. The output buffers were added cell by cell, in the order of for_each_cell.
void DIE_BUILDER::mark_fixed_sources()
{
    DEV_GLOBAL_ID next = 0;
    for (std::size_t index = 0; index < m_cells.size(); ++index) {
        const GIDS& outputs = m_cells[index].outputs;
        if (outputs.empty())
            continue;
        m_graph.mark_fanouts_added_between(next, outputs);
        next = outputs.back() + 1;
    }
    m_graph.mark_fanouts_added(next, m_first_wire - next);
}

} // namespace dev_die_builder
