// The routing elements of a derived die: the lines and wires of each cell, the global lines, the clock regions and
// their lines, and the power tiles.

#include "platform/device/description/dev_die_builder.h"

namespace dev_die_builder {

namespace {

// The routing of a cell whose blocks are all of one kind, as for_each_block_run plans it.
struct BLOCK_ROUTING {
    std::size_t lines = 0;   // of the cell, with the wires of the block's chains
    std::size_t outputs = 0; // of each block, with their local lines

    explicit BLOCK_ROUTING(const DEV_BLOCK_DESCRIPTION& block)
        : lines(static_cast<std::size_t>(block.input_lines + block.control_lines))
    {
        for (const DEV_SITE_DESCRIPTION& site : block.sites)
            outputs += site.outputs * (block.has_local_lines ? 2 : 1);
        for (const DEV_NAMED_WIRES& wires : block.named_wires)
            lines += wires.count;
    }
    std::size_t of_cell(std::size_t blocks) const { return lines + blocks * outputs; }
};

// The routing of the cells of one kind of block, kept for the next cell: the cells of a column mostly hold blocks of
// one kind.
class BLOCK_ROUTING_OF_KIND {
public:
    const BLOCK_ROUTING& of(const DEV_BLOCK_DESCRIPTION& block)
    {
        if (&block != m_counted) {
            m_counted = &block;
            m_routing = BLOCK_ROUTING(block);
        }
        return *m_routing;
    }

private:
    const DEV_BLOCK_DESCRIPTION* m_counted = nullptr;
    std::optional<BLOCK_ROUTING> m_routing;
};

} // namespace

// What the steps below will add, so that the die can make room for them at once; of the cells as plan_cells found them.
// A die has few kinds of block, whose lines and outputs are counted once for each, and the wires that leave a cell
// depend only on the room ahead of it, which along a row depends on its column alone and along a column on its row:
// the largest die has 50,000 cells, whose sites and headings were each walked.
std::size_t DIE_BUILDER::count_route_elements()
{
    std::size_t lines = 0, clocked_cells = 0;
    BLOCK_ROUTING_OF_KIND routing;
    for (const PLANNED_CELL& planned : m_planned_cells) {
        if (!planned.block)
            continue;
        lines += routing.of(*planned.block).of_cell(planned.blocks);
        clocked_cells += planned.block->clock_element != DEV_ELEMENT_INVALID;
    }

    std::size_t cells_with_room = 0; // counted once for each heading that has room ahead of the cell
    for (int heading = 0; heading < k_num_headings; ++heading) {
        if (k_headings[heading].dx != 0) {
            for (int x = 0; x < m_nx; ++x)
                cells_with_room += room_ahead(x, 0, heading) > 0 ? m_ny : 0;
        } else {
            for (int y = 0; y < m_ny; ++y)
                cells_with_room += room_ahead(0, y, heading) > 0 ? m_nx : 0;
        }
    }
    std::size_t wires_of_cell = 0;
    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires)
        wires_of_cell += kind.count;

    const std::size_t regions = m_description.clock_region_columns * m_description.clock_region_rows;
    std::size_t clock_lines = m_family.clock_capacity * (regions + clocked_cells);
    clock_lines += m_planned_line_drivers;
    return lines + clock_lines + cells_with_room * wires_of_cell;
}

// The output buffers of the sites of a block are numbered in turn, each followed by its local line where the block has
// them, and the wires of one kind are numbered on over the chains of the cell.
template <typename VISIT>
bool DIE_BUILDER::for_each_block_run(int x, int y, VISIT visit) const
{
    const PLANNED_CELL& planned = m_planned_cells[cell_index(x, y)];
    if (!planned.block)
        return false;
    const DEV_BLOCK_DESCRIPTION& block = *planned.block;
    const auto lines = [&](BLOCK_RUN::ROLE role, DEV_ELEMENT_ENUM element, int index, int count) {
        BLOCK_RUN lines{.role = role, .run = {.rounds = count, .kinds = 1}};
        lines.run.round[0] = {element, x, y, -1, index};
        return lines;
    };
    if (block.input_lines > 0 &&
        visit(lines(BLOCK_RUN::INPUT_LINES, DEV_ELEMENT_BLOCK_INPUT_LINE, 0, block.input_lines)))
        return true;
    if (block.control_lines > 0 &&
        visit(lines(BLOCK_RUN::CONTROL_LINES, DEV_ELEMENT_BLOCK_CONTROL_LINE, 0, block.control_lines)))
        return true;
    // Each block has a site of each of its description's, whether the cell's lists are made yet or not.
    const std::size_t blocks = planned.blocks;
    for (std::size_t number = 0; number < blocks; ++number) {
        int outputs = 0;
        for (const DEV_SITE_DESCRIPTION& site : block.sites)
            outputs += site.outputs;
        if (outputs == 0)
            continue;
        const int z = blocks > 1 ? static_cast<int>(number) : -1;
        const BLOCK_RUN buffers{
            .role = BLOCK_RUN::OUTPUTS,
            .run = {.rounds = outputs,
                    .round = {{{block.output_element, x, y, z, 0}, {DEV_ELEMENT_LOCAL_LINE, x, y, z, 0}}},
                    .kinds = block.has_local_lines ? 2u : 1u}};
        if (visit(buffers))
            return true;
    }
    std::vector<std::pair<DEV_ELEMENT_ENUM, int>> numbers; // of each kind of wire, which a block has few of
    for (std::size_t chain = 0; chain < block.named_wires.size(); ++chain) {
        const DEV_NAMED_WIRES& wires = block.named_wires[chain];
        auto number = std::ranges::find(numbers, wires.element, &std::pair<DEV_ELEMENT_ENUM, int>::first);
        if (number == numbers.end())
            number = numbers.emplace(numbers.end(), wires.element, 0);
        for (int port = 0; port < wires.count; ++port) {
            BLOCK_RUN wire = lines(BLOCK_RUN::CHAIN_WIRE, wires.element, number->second++, 1);
            wire.chain = chain;
            wire.port = port;
            if (visit(wire))
                return true;
        }
    }
    return false;
}

// The cell's lists are made anew, as a cell may have been planned alone before the whole routing was. `plan` numbers
// each run; the die's plan also names the wires of the chains and makes them ports of their block.
template <typename PLAN>
void DIE_BUILDER::fill_block_routing(int x, int y, PLAN plan, bool is_die_plan)
{
    const DEV_BLOCK_DESCRIPTION* block = block_at(x, y);
    if (!block)
        return;
    CELL& here = cell(x, y);
    here.input_lines = {};
    here.outputs.clear();
    here.local_lines.clear();
    here.named_wires.assign(block->named_wires.size(), {});
    // Most cells have so many outputs that their lists would grow several times.
    std::size_t outputs = 0;
    for (const GIDS& sites : here.sites)
        for (std::size_t site = 0; site < sites.size(); ++site)
            outputs += block->sites[site].outputs;
    here.outputs.reserve(outputs);
    if (block->has_local_lines)
        here.local_lines.reserve(outputs);
    for_each_block_run(x, y, [&](const BLOCK_RUN& block_run) {
        const DDKN_ROUTE_RUN& run = block_run.run;
        const DEV_GLOBAL_ID first = plan(run);
        switch (block_run.role) {
        case BLOCK_RUN::INPUT_LINES: here.input_lines.add(first, run.rounds); break;
        case BLOCK_RUN::CONTROL_LINES: break;
        case BLOCK_RUN::OUTPUTS:
            for (int output = 0; output < run.rounds; ++output) {
                const DEV_GLOBAL_ID buffer = first + static_cast<DEV_GLOBAL_ID>(output * run.kinds);
                here.outputs.push_back(buffer);
                if (run.kinds == 2)
                    here.local_lines.push_back(buffer + 1);
            }
            break;
        case BLOCK_RUN::CHAIN_WIRE: add_chain_wire(x, y, block_run, first, is_die_plan); break;
        }
        return false;
    });
}

void DIE_BUILDER::add_block_routing(int x, int y)
{
    fill_block_routing(
        x, y, [this](const DDKN_ROUTE_RUN& run) { return plan_in_die(run); }, true);
}

DEV_GLOBAL_ID DIE_BUILDER::plan_in_die(const DDKN_ROUTE_RUN& run)
{
    return m_die.plan_route_elements(std::span(run.round).first(run.kinds), run.rounds);
}

// The wires are ports of the block, which can then be asked for them by name.
void DIE_BUILDER::add_chain_wire(int x, int y, const BLOCK_RUN& block_run, DEV_GLOBAL_ID gid, bool is_die_plan)
{
    CELL& here = cell(x, y);
    const DEV_BLOCK_DESCRIPTION& block = *block_at(x, y);
    const DEV_NAMED_WIRES& wires = block.named_wires[block_run.chain];
    const std::string port = fmt::format("{}[{}]", wires.name, block_run.port);
    if (is_die_plan) {
        m_die.set_element_name(gid, fmt::format("{}_X{}_Y{}", port, x, y));
        m_graph.add_blc_identifier(
            gid, {.block_element = block.element, .block_name = wires.name, .port = port, .block = here.blocks.back()});
    }
    here.named.try_emplace(port, gid);
    here.named_wires[block_run.chain].push_back(gid);
    if (is_die_plan && wires.is_select)
        m_graph.add_clock_input_select(first_site_of_kind(block, here.sites.front(), wires.drives), gid);
}

// The global lines are numbered over the die, and each lies where the block of its buffer does.
void DIE_BUILDER::number_global_lines()
{
    for (const GLOBAL_LINE_DRIVERS& drivers : m_global_line_drivers) {
        for (const DEV_GLOBAL_ID buffer : drivers.sites) {
            const int number = static_cast<int>(m_line_drivers.size());
            m_die.edit_data(buffer).set_int_data(DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER, number);
            m_line_drivers.push_back(buffer);
        }
    }
}

// Equal rectangles that cover the whole grid, column by column from the bottom of each.
std::vector<GEN_RECT> DIE_BUILDER::split_grid(int columns, int rows) const
{
    std::vector<GEN_RECT> parts;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            parts.push_back(GEN_RECT::from_corners(column * m_nx / columns, row * m_ny / rows,
                                                   (column + 1) * m_nx / columns - 1, (row + 1) * m_ny / rows - 1));
    return parts;
}

void DIE_BUILDER::add_clock_regions()
{
    m_clock_regions = split_grid(m_description.clock_region_columns, m_description.clock_region_rows);
    for (const GEN_RECT& bounds : m_clock_regions)
        m_die.get_place_info()->get_clock_region_info()->add_clock_region(DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS,
                                                                          bounds, m_family.clock_capacity);
}

// The tiles are numbered in the order of split_grid.
void DIE_BUILDER::add_power_tiles()
{
    DDKN_BACK_BIAS_REGION_INFO* tiles = m_die.get_place_info()->get_back_bias_region_info();
    for (const GEN_RECT& bounds : split_grid(m_description.power_tile_columns, m_description.power_tile_rows))
        tiles->add_tile(bounds);
}

// The lists of a network planned alone stay where they are, as the fan-ins of its lines are views of them; the plan
// numbers the lines as they were numbered then, and gives the region lines the clock lines of their cells.
void DIE_BUILDER::add_clock_network()
{
    const auto plan = [this](const DDKN_ROUTE_SPEC& line) { return m_die.plan_route_elements(line, 1); };
    if (!m_clock_network_planned_alone) {
        fill_clock_network(plan, m_global_lines, m_region_lines);
        return;
    }
    GIDS global_lines;
    std::vector<REGION_LINE> region_lines;
    fill_clock_network(plan, global_lines, region_lines);
    INTERNAL_ASSERT(global_lines == m_global_lines && region_lines.size() == m_region_lines.size());
    for (std::size_t number = 0; number < region_lines.size(); ++number) {
        INTERNAL_ASSERT(region_lines[number].line == m_region_lines[number].line);
        m_region_lines[number].cell_lines = std::move(region_lines[number].cell_lines);
    }
}

// `plan` numbers each line.
template <typename PLAN>
void DIE_BUILDER::fill_clock_network(PLAN plan, GIDS& global_lines, std::vector<REGION_LINE>& region_lines)
{
    for (const auto& [element, x, y, sites] : m_global_line_drivers)
        for ([[maybe_unused]] const DEV_GLOBAL_ID buffer : sites)
            global_lines.push_back(plan({element, x, y, -1, static_cast<int>(global_lines.size())}));
    for (const GEN_RECT& bounds : m_clock_regions) {
        for (int number = 0; number < m_family.clock_capacity; ++number) {
            REGION_LINE& region_line = region_lines.emplace_back(
                plan({DEV_ELEMENT_ROW_CLOCK, bounds.x, bounds.y, -1, number, DEV_DIRECTION_RIGHT, bounds.width}));
            for (int x = bounds.x; x <= bounds.xmax(); ++x) {
                for (int y = bounds.y; y <= bounds.ymax(); ++y) {
                    const DEV_BLOCK_DESCRIPTION* block = block_at(x, y);
                    if (block && block->clock_element != DEV_ELEMENT_INVALID)
                        region_line.cell_lines.push_back(plan({block->clock_element, x, y, -1, number}));
                }
            }
        }
    }
}

// A wire covers the cells after the one that drives it, and its origin is the lowest of them.
DDKN_ROUTE_SPEC DIE_BUILDER::wire_spec(int x, int y, int heading, const DEV_WIRE_DESCRIPTION& kind) const
{
    const auto [direction, dx, dy] = k_headings[heading];
    const int length = std::min(kind.length, room_ahead(x, y, heading));
    return {.element = dx != 0 ? kind.row_element : kind.column_element,
            .x = std::min(x + dx, x + dx * length),
            .y = std::min(y + dy, y + dy * length),
            .index = 0,
            .direction = direction,
            .length = length};
}

// The cell's dealers are made anew, as a cell may have been described before the whole routing was planned.
void DIE_BUILDER::add_wires(int x, int y)
{
    CELL& here = cell(x, y);
    for (int heading = 0; heading < k_num_headings; ++heading) {
        here.wires[heading] = {};
        if (room_ahead(x, y, heading) == 0)
            continue;
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            DDKN_ROUTE_SPEC wires = wire_spec(x, y, heading, kind);
            int& index = m_wires_with_origin.at(wires.element, cell_index(wires.x, wires.y));
            if (kind.count == 0)
                continue;
            wires.index = index;
            here.wires[heading].add(m_die.plan_route_elements(wires, kind.count), kind.count);
            index += kind.count;
        }
    }
}

// A wire's origin lies one cell beyond the cell that drives it, or as far back as the wire is long: the cells that may
// drive wires of one origin lie in its row and its column, from the cell before it to the longest wire's length beyond.
int DIE_BUILDER::count_wires_before(const DDKN_ROUTE_SPEC& wire, int x, int y, int heading, std::size_t kind) const
{
    const std::vector<DEV_WIRE_DESCRIPTION>& kinds = m_description.wires;
    int count = 0;
    const auto count_from = [&](int from_x, int from_y) {
        if (from_x > x || (from_x == x && from_y > y))
            return;
        for (int other_heading = 0; other_heading < k_num_headings; ++other_heading) {
            // A wire along a row has its origin in the row of the cell that drives it, one along a column in its
            // column: most headings of the cells within reach lead elsewhere. The wire's own heading always leads to
            // its origin.
            const bool along_row = k_headings[other_heading].dx != 0;
            if ((along_row ? from_y != wire.y : from_x != wire.x) || room_ahead(from_x, from_y, other_heading) == 0)
                continue;
            for (std::size_t other_kind = 0; other_kind < kinds.size(); ++other_kind) {
                if (from_x == x && from_y == y && std::pair(other_heading, other_kind) >= std::pair(heading, kind))
                    return;
                const DEV_WIRE_DESCRIPTION& other_wires = kinds[other_kind];
                if ((along_row ? other_wires.row_element : other_wires.column_element) != wire.element)
                    continue;
                const DDKN_ROUTE_SPEC other = wire_spec(from_x, from_y, other_heading, other_wires);
                if (other.x == wire.x && other.y == wire.y)
                    count += other_wires.count;
            }
        }
    };
    for (int from_x = std::max(wire.x - 1, 0); from_x <= std::min(wire.x + m_reach, m_nx - 1); ++from_x)
        count_from(from_x, wire.y);
    for (int from_y = std::max(wire.y - 1, 0); from_y <= std::min(wire.y + m_reach, m_ny - 1); ++from_y)
        if (from_y != wire.y)
            count_from(wire.x, from_y);
    return count;
}

// Each cell's block routing, then the clock network, then each cell's wires, as plan_elements numbers them.
const DIE_BUILDER::ROUTING_LAYOUT& DIE_BUILDER::routing_layout() const
{
    if (m_routing_layout)
        return *m_routing_layout;
    auto layout = std::make_unique<ROUTING_LAYOUT>();
    DEV_GLOBAL_ID next = first_routing();
    // A cell's count is that of for_each_block_run, which walks its runs: the largest die has 50,000 cells.
    layout->first_block_routing.reserve(m_cells.size() + 1);
    BLOCK_ROUTING_OF_KIND routing;
    for (const PLANNED_CELL& planned : m_planned_cells) {
        layout->first_block_routing.push_back(next);
        if (planned.block)
            next += static_cast<DEV_GLOBAL_ID>(routing.of(*planned.block).of_cell(planned.blocks));
    }
    layout->first_block_routing.push_back(next);

    layout->first_clock_line = next;
    next += static_cast<DEV_GLOBAL_ID>(m_planned_line_drivers);
    for (const GEN_RECT& bounds : m_clock_regions) {
        int clocked = 0;
        for (int x = bounds.x; x <= bounds.xmax(); ++x)
            for (int y = bounds.y; y <= bounds.ymax(); ++y)
                clocked += block_at(x, y) && block_at(x, y)->clock_element != DEV_ELEMENT_INVALID;
        layout->clocked_cells.push_back(clocked);
        next += static_cast<DEV_GLOBAL_ID>(m_family.clock_capacity * (1 + clocked));
    }

    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires)
        layout->wires_of_cell += kind.count;
    const int wires_of_cell = layout->wires_of_cell;
    layout->first_wire.reserve(m_cells.size() + 1);
    for (int x = 0; x < m_nx; ++x) {
        // The headings with room ahead: along the row, those that the column leaves, and along the column, the two
        // but at its ends.
        const int along_row = (x > 0) + (x < m_nx - 1);
        for (int y = 0; y < m_ny; ++y) {
            layout->first_wire.push_back(next);
            next += static_cast<DEV_GLOBAL_ID>(wires_of_cell * (along_row + (y > 0) + (y < m_ny - 1)));
        }
    }
    layout->first_wire.push_back(next);
    INTERNAL_ASSERT(next == m_elements_to_come);
    m_routing_layout = std::move(layout);
    return *m_routing_layout;
}

// The cell whose routing holds the element is the last whose first element is not beyond it.
DDKN_ROUTE_RUN DIE_BUILDER::describe_run(DEV_GLOBAL_ID gid) const
{
    const ROUTING_LAYOUT& layout = routing_layout();
    INTERNAL_ASSERT(gid >= layout.first_block_routing.front() && gid < layout.first_wire.back());
    if (gid >= layout.first_wire.front())
        return describe_wire_run(gid);
    if (gid >= layout.first_clock_line)
        return describe_clock_run(gid);
    const std::size_t index = static_cast<std::size_t>(std::ranges::upper_bound(layout.first_block_routing, gid) -
                                                       layout.first_block_routing.begin()) -
                              1;
    DDKN_ROUTE_RUN found;
    DEV_GLOBAL_ID next = layout.first_block_routing[index];
    [[maybe_unused]] const bool is_found = for_each_block_run(
        static_cast<int>(index / m_ny), static_cast<int>(index % m_ny), [&](const BLOCK_RUN& block_run) {
            const auto size = static_cast<DEV_GLOBAL_ID>(block_run.run.kinds * block_run.run.rounds);
            if (gid - next >= size) {
                next += size;
                return false;
            }
            found = block_run.run;
            found.first = next;
            return true;
        });
    INTERNAL_ASSERT(is_found);
    return found;
}

// The global lines in the order of their drivers, then each clock region's lines, each followed by the clock lines of
// the region's cells that have them, as add_clock_network plans them.
DDKN_ROUTE_RUN DIE_BUILDER::describe_clock_run(DEV_GLOBAL_ID gid) const
{
    const ROUTING_LAYOUT& layout = routing_layout();
    const auto single = [](DEV_GLOBAL_ID first, const DDKN_ROUTE_SPEC& spec) {
        DDKN_ROUTE_RUN run{.first = first, .rounds = 1, .kinds = 1};
        run.round[0] = spec;
        return run;
    };
    DEV_GLOBAL_ID next = layout.first_clock_line;
    int number = 0;
    for (const auto& [element, x, y, sites] : m_global_line_drivers) {
        if (gid - next < sites.size())
            return single(gid, {element, x, y, -1, number + static_cast<int>(gid - next)});
        next += static_cast<DEV_GLOBAL_ID>(sites.size());
        number += static_cast<int>(sites.size());
    }
    for (std::size_t region = 0; region < m_clock_regions.size(); ++region) {
        const auto lines = static_cast<DEV_GLOBAL_ID>(1 + layout.clocked_cells[region]); // of one number
        if (gid - next >= m_family.clock_capacity * lines) {
            next += m_family.clock_capacity * lines;
            continue;
        }
        const GEN_RECT bounds = m_clock_regions[region];
        const auto line_number = static_cast<int>((gid - next) / lines);
        int cell_line = static_cast<int>((gid - next) % lines) - 1;
        if (cell_line < 0)
            return single(
                gid, {DEV_ELEMENT_ROW_CLOCK, bounds.x, bounds.y, -1, line_number, DEV_DIRECTION_RIGHT, bounds.width});
        for (int x = bounds.x; x <= bounds.xmax(); ++x) {
            for (int y = bounds.y; y <= bounds.ymax(); ++y) {
                const DEV_BLOCK_DESCRIPTION* block = block_at(x, y);
                if (block && block->clock_element != DEV_ELEMENT_INVALID && cell_line-- == 0)
                    return single(gid, {block->clock_element, x, y, -1, line_number});
            }
        }
    }
    INTERNAL_ERROR("a clock line lies in a region");
}

DDKN_ROUTE_RUN DIE_BUILDER::describe_wire_run(DEV_GLOBAL_ID gid) const
{
    const ROUTING_LAYOUT& layout = routing_layout();
    const std::size_t index =
        static_cast<std::size_t>(std::ranges::upper_bound(layout.first_wire, gid) - layout.first_wire.begin()) - 1;
    const int x = static_cast<int>(index / m_ny), y = static_cast<int>(index % m_ny);
    DEV_GLOBAL_ID next = layout.first_wire[index];
    for (int heading = 0; heading < k_num_headings; ++heading) {
        if (room_ahead(x, y, heading) == 0)
            continue;
        for (std::size_t kind = 0; kind < m_description.wires.size(); ++kind) {
            const int count = m_description.wires[kind].count;
            if (gid - next >= static_cast<DEV_GLOBAL_ID>(count)) {
                next += static_cast<DEV_GLOBAL_ID>(count);
                continue;
            }
            DDKN_ROUTE_RUN run{.first = next, .rounds = count, .kinds = 1};
            run.round[0] = wire_spec(x, y, heading, m_description.wires[kind]);
            run.round[0].index = count_wires_before(run.round[0], x, y, heading, kind);
            return run;
        }
    }
    INTERNAL_ERROR("a wire lies in the cell that drives it");
}

// In the order of plan_elements: each cell's block routing, the clock network, each cell's wires. A cell's block
// routing depends only on its kind of block and how many blocks it holds, so the cells are counted by those, in the
// order of the first cell of each, which is the order in which the plan comes to each kind: the largest die has 50,000
// cells and few such classes. The wires along a row have the same origins in every row, and those along a column in
// every column: the index of a wire counts on over those of its kind and origin, so the widest is found from one row
// and one column.
std::vector<DDKN_KIND_TO_COME> DIE_BUILDER::count_kinds_to_come() const
{
    std::vector<DDKN_KIND_TO_COME> kinds;
    std::vector<int> place_of_kind(DEV_ELEMENT_MAX, -1);
    const auto place_of = [&](DEV_ELEMENT_ENUM element) {
        int& place = place_of_kind[element];
        if (place < 0) {
            place = static_cast<int>(kinds.size());
            kinds.push_back({.element = element});
        }
        return static_cast<std::size_t>(place);
    };
    const auto count = [&](DEV_ELEMENT_ENUM element, std::size_t elements, int widest_index) {
        DDKN_KIND_TO_COME& kind = kinds[place_of(element)];
        kind.count += elements;
        kind.widest_index = std::max(kind.widest_index, widest_index);
    };

    struct CELL_CLASS {
        const DEV_BLOCK_DESCRIPTION* block;
        std::size_t blocks;
        std::size_t first_cell;
        std::size_t cells = 0;
    };
    std::vector<CELL_CLASS> classes; // in the order of their first cells
    std::size_t last = 0;            // the class of the cell before, as those of a column mostly share one
    for (std::size_t index = 0; index < m_cells.size(); ++index) {
        const PLANNED_CELL& here = m_planned_cells[index];
        if (!here.block)
            continue;
        const auto is_of = [&](const CELL_CLASS& one) { return one.block == here.block && one.blocks == here.blocks; };
        if (last == classes.size() || !is_of(classes[last])) {
            last = static_cast<std::size_t>(std::ranges::find_if(classes, is_of) - classes.begin());
            if (last == classes.size())
                classes.push_back({.block = here.block, .blocks = here.blocks, .first_cell = index});
        }
        ++classes[last].cells;
    }
    for (const CELL_CLASS& cells : classes) {
        for_each_block_run(static_cast<int>(cells.first_cell / m_ny), static_cast<int>(cells.first_cell % m_ny),
                           [&](const BLOCK_RUN& block_run) {
                               const DDKN_ROUTE_RUN& run = block_run.run;
                               for (std::size_t kind = 0; kind < run.kinds; ++kind)
                                   count(run.round[kind].element, static_cast<std::size_t>(run.rounds) * cells.cells,
                                         run.round[kind].index + run.rounds - 1);
                               return false;
                           });
    }

    int number = 0;
    for (const GLOBAL_LINE_DRIVERS& drivers : m_global_line_drivers)
        for ([[maybe_unused]] const DEV_GLOBAL_ID buffer : drivers.sites)
            count(drivers.element, 1, number++);
    const auto capacity = static_cast<std::size_t>(m_family.clock_capacity);
    for (const GEN_RECT& bounds : m_clock_regions) {
        if (capacity == 0)
            break;
        count(DEV_ELEMENT_ROW_CLOCK, capacity, m_family.clock_capacity - 1);
        // The kind of the last block read, as a column's cells mostly hold one.
        const DEV_BLOCK_DESCRIPTION* last = nullptr;
        std::optional<std::size_t> place;
        for (int x = bounds.x; x <= bounds.xmax(); ++x) {
            for (int y = bounds.y; y <= bounds.ymax(); ++y) {
                const DEV_BLOCK_DESCRIPTION* block = block_at(x, y);
                if (block != last) {
                    last = block;
                    place = block && block->clock_element != DEV_ELEMENT_INVALID
                                ? std::optional(place_of(block->clock_element))
                                : std::nullopt;
                    if (place)
                        kinds[*place].widest_index = std::max(kinds[*place].widest_index, m_family.clock_capacity - 1);
                }
                if (place)
                    kinds[*place].count += capacity;
            }
        }
    }

    // The first wires of each kind leave the cells of the first row and the first column, which the plan comes to in
    // this order.
    std::vector<DEV_ELEMENT_ENUM> elements;
    std::vector<std::vector<std::size_t>> with_origin_in_row, with_origin_in_column; // by element, then column or row
    for (int x = 0; x < m_nx; ++x) {
        for (int y = 0; y < (x == 0 ? m_ny : std::min(m_ny, 1)); ++y) {
            for (int heading = 0; heading < k_num_headings; ++heading) {
                const bool along_row = k_headings[heading].dx != 0;
                if (room_ahead(x, y, heading) == 0 || (along_row ? y > 0 : x > 0))
                    continue;
                for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
                    if (kind.count == 0)
                        continue;
                    const DDKN_ROUTE_SPEC wires = wire_spec(x, y, heading, kind);
                    auto found = std::ranges::find(elements, wires.element);
                    if (found == elements.end()) {
                        found = elements.insert(elements.end(), wires.element);
                        with_origin_in_row.emplace_back(m_nx);
                        with_origin_in_column.emplace_back(m_ny);
                    }
                    const auto element = static_cast<std::size_t>(found - elements.begin());
                    if (along_row)
                        with_origin_in_row[element][wires.x] += kind.count;
                    else
                        with_origin_in_column[element][wires.y] += kind.count;
                }
            }
        }
    }
    for (std::size_t element = 0; element < elements.size(); ++element) {
        const std::vector<std::size_t>& row = with_origin_in_row[element];
        const std::vector<std::size_t>& column = with_origin_in_column[element];
        const std::size_t widest = std::ranges::max(row) + std::ranges::max(column);
        count(elements[element],
              std::reduce(row.begin(), row.end()) * m_ny + std::reduce(column.begin(), column.end()) * m_nx,
              static_cast<int>(widest) - 1);
    }
    return kinds;
}

// As plan_elements gives the cell its dealers, output buffers and chains, numbered as in the layout, without planning
// its elements in the die, which describes them when asked.
void DIE_BUILDER::plan_cell_alone(std::size_t index)
{
    plan_wires_alone(index);
    if (m_cell_planned_alone[index] == PLANNED_ALONE::WHOLE)
        return;
    m_cell_planned_alone[index] = PLANNED_ALONE::WHOLE;
    make_copied_cell(index);
    const ROUTING_LAYOUT& layout = routing_layout();
    DEV_GLOBAL_ID next = layout.first_block_routing[index];
    fill_block_routing(
        static_cast<int>(index / m_ny), static_cast<int>(index % m_ny),
        [&next](const DDKN_ROUTE_RUN& run) {
            const DEV_GLOBAL_ID first = next;
            next += static_cast<DEV_GLOBAL_ID>(run.kinds * run.rounds);
            return first;
        },
        false);
    INTERNAL_ASSERT(next == layout.first_block_routing[index + 1]);
}

// The wires of each heading, as add_wires gives them to the cell, numbered as in the layout.
void DIE_BUILDER::plan_wires_alone(std::size_t index)
{
    if (m_cell_planned_alone.empty())
        m_cell_planned_alone.resize(m_cells.size(), PLANNED_ALONE::NOTHING);
    if (m_cell_planned_alone[index] != PLANNED_ALONE::NOTHING)
        return;
    m_cell_planned_alone[index] = PLANNED_ALONE::WIRES;
    const ROUTING_LAYOUT& layout = routing_layout();
    const int x = static_cast<int>(index / m_ny), y = static_cast<int>(index % m_ny);
    // The kinds of a heading follow one another, so its dealer takes them as one run.
    DEV_GLOBAL_ID next = layout.first_wire[index];
    CELL& here = m_cells.edit(index);
    for (int heading = 0; heading < k_num_headings; ++heading) {
        DEALER& wires = here.wires[heading];
        wires = {};
        if (room_ahead(x, y, heading) == 0 || layout.wires_of_cell == 0)
            continue;
        wires.add(next, layout.wires_of_cell);
        next += static_cast<DEV_GLOBAL_ID>(layout.wires_of_cell);
    }
    INTERNAL_ASSERT(next == layout.first_wire[index + 1]);
}

// The global lines and the region lines, numbered as fill_clock_network numbers them, without the clock lines of the
// cells, which the fan-ins of a cell's line need not list: every line after a region's line, up to the next, is the
// clock line of one of the region's cells, and the layout counts them.
void DIE_BUILDER::plan_clock_network_alone()
{
    if (m_clock_network_planned_alone)
        return;
    m_clock_network_planned_alone = true;
    const ROUTING_LAYOUT& layout = routing_layout();
    DEV_GLOBAL_ID next = layout.first_clock_line;
    for (const GLOBAL_LINE_DRIVERS& drivers : m_global_line_drivers)
        for ([[maybe_unused]] const DEV_GLOBAL_ID buffer : drivers.sites)
            m_global_lines.push_back(next++);
    m_region_lines.reserve(m_clock_regions.size() * m_family.clock_capacity);
    for (std::size_t region = 0; region < m_clock_regions.size(); ++region) {
        for (int number = 0; number < m_family.clock_capacity; ++number) {
            m_region_lines.push_back({.line = next});
            next += static_cast<DEV_GLOBAL_ID>(1 + layout.clocked_cells[region]);
        }
    }
    INTERNAL_ASSERT(next == layout.first_wire.front());
}

} // namespace dev_die_builder
