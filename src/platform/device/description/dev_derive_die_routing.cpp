// The routing elements of a derived die: the lines and wires of each cell, the global lines, the clock regions and
// their lines, and the power tiles.

#include "platform/device/description/dev_die_builder.h"

namespace dev_die_builder {

// What the steps below will add, so that the die can make room for them at once; of the cells as plan_cells found them.
// A die has few kinds of block, whose lines and outputs are counted once for each, and the wires that leave a cell
// depend only on the room ahead of it, which along a row depends on its column alone and along a column on its row:
// the largest die has 50,000 cells, whose sites and headings were each walked.
std::size_t DIE_BUILDER::count_route_elements()
{
    struct BLOCK_ROUTING {
        std::size_t lines = 0;   // of the cell whose blocks are of its kind
        std::size_t outputs = 0; // of each block, with their local lines
    };
    const auto count_block_routing = [](const DEV_BLOCK_DESCRIPTION& block) {
        BLOCK_ROUTING counts{.lines = static_cast<std::size_t>(block.input_lines + block.control_lines)};
        for (const DEV_SITE_DESCRIPTION& site : block.sites)
            counts.outputs += site.outputs * (block.has_local_lines ? 2 : 1);
        for (const DEV_NAMED_WIRES& wires : block.named_wires)
            counts.lines += wires.count;
        return counts;
    };
    std::size_t lines = 0, clocked_cells = 0;
    const DEV_BLOCK_DESCRIPTION* counted = nullptr; // the cells of a column mostly hold blocks of one kind
    BLOCK_ROUTING routing;
    for (const CELL& here : m_cells) {
        if (!here.block)
            continue;
        if (here.block != counted) {
            counted = here.block;
            routing = count_block_routing(*counted);
        }
        lines += routing.lines + here.planned_blocks * routing.outputs;
        clocked_cells += here.block->clock_element != DEV_ELEMENT_INVALID;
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

void DIE_BUILDER::add_block_routing(int x, int y)
{
    CELL& here = cell(x, y);
    if (!here.block)
        return;
    if (const int lines = here.block->input_lines; lines > 0)
        here.input_lines.add(m_die.plan_route_elements({DEV_ELEMENT_BLOCK_INPUT_LINE, x, y, -1, 0}, lines), lines);
    if (const int lines = here.block->control_lines; lines > 0)
        m_die.plan_route_elements({DEV_ELEMENT_BLOCK_CONTROL_LINE, x, y, -1, 0}, lines);
    // Most cells have so many outputs that their lists would grow several times.
    std::size_t outputs = 0;
    for (const GIDS& sites : here.sites)
        for (std::size_t site = 0; site < sites.size(); ++site)
            outputs += here.block->sites[site].outputs;
    here.outputs.reserve(outputs);
    if (here.block->has_local_lines)
        here.local_lines.reserve(outputs);
    for (int block = 0; block < std::ssize(here.sites); ++block)
        add_outputs(x, y, here.sites[block], here.sites.size() > 1 ? block : -1);
    add_named_wires(x, y);
}

// The wires of one kind are numbered on over the chains of the cell.
void DIE_BUILDER::add_named_wires(int x, int y)
{
    CELL& here = cell(x, y);
    std::map<DEV_ELEMENT_ENUM, int> numbers;
    for (const DEV_NAMED_WIRES& wires : here.block->named_wires) {
        GIDS& chain = here.named_wires.emplace_back();
        int& number = numbers[wires.element];
        for (int index = 0; index < wires.count; ++index) {
            const DEV_GLOBAL_ID gid = m_die.plan_route_elements({wires.element, x, y, -1, number++}, 1);
            const std::string port = fmt::format("{}[{}]", wires.name, index);
            m_die.set_element_name(gid, fmt::format("{}_X{}_Y{}", port, x, y));
            // The wires are ports of the block, which can then be asked for them by name.
            m_graph.add_blc_identifier(gid, {.block_element = here.block->element,
                                             .block_name = wires.name,
                                             .port = port,
                                             .block = here.blocks.back()});
            here.named.try_emplace(port, gid);
            chain.push_back(gid);
            if (wires.is_select)
                m_graph.add_clock_input_select(sites_of_kind(here.sites.front(), wires.drives).front(), gid);
        }
    }
}

// The output buffers of the sites are numbered in turn, each followed by its local line where the block has them.
void DIE_BUILDER::add_outputs(int x, int y, const GIDS& sites, int z)
{
    CELL& here = cell(x, y);
    int outputs = 0;
    for (std::size_t site = 0; site < sites.size(); ++site)
        outputs += here.block->sites[site].outputs;
    if (outputs == 0)
        return;
    const DDKN_ROUTE_SPEC round[] = {{here.block->output_element, x, y, z, 0}, {DEV_ELEMENT_LOCAL_LINE, x, y, z, 0}};
    const std::size_t kinds = here.block->has_local_lines ? 2 : 1;
    const DEV_GLOBAL_ID first = m_die.plan_route_elements(std::span(round, kinds), outputs);
    for (int output = 0; output < outputs; ++output) {
        const DEV_GLOBAL_ID buffer = first + static_cast<DEV_GLOBAL_ID>(output * kinds);
        here.outputs.push_back(buffer);
        if (kinds == 2)
            here.local_lines.push_back(buffer + 1);
    }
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

void DIE_BUILDER::add_clock_network()
{
    for (const auto& [element, x, y, sites] : m_global_line_drivers)
        for ([[maybe_unused]] const DEV_GLOBAL_ID buffer : sites)
            m_global_lines.push_back(
                m_die.plan_route_elements({element, x, y, -1, static_cast<int>(m_global_lines.size())}, 1));
    for (std::size_t region = 0; region < m_clock_regions.size(); ++region)
        add_clock_region(static_cast<int>(region));
}

void DIE_BUILDER::add_clock_region(int region)
{
    const GEN_RECT bounds = m_clock_regions[region];
    for (int number = 0; number < m_family.clock_capacity; ++number) {
        REGION_LINE& region_line = m_region_lines.emplace_back(m_die.plan_route_elements(
            {DEV_ELEMENT_ROW_CLOCK, bounds.x, bounds.y, -1, number, DEV_DIRECTION_RIGHT, bounds.width}, 1));
        for (int x = bounds.x; x <= bounds.xmax(); ++x) {
            for (int y = bounds.y; y <= bounds.ymax(); ++y) {
                const DEV_BLOCK_DESCRIPTION* block = cell(x, y).block;
                if (block && block->clock_element != DEV_ELEMENT_INVALID)
                    region_line.cell_lines.push_back(
                        m_die.plan_route_elements({block->clock_element, x, y, -1, number}, 1));
            }
        }
    }
}

// A wire covers the cells after the one that drives it, and its origin is the lowest of them.
void DIE_BUILDER::add_wires(int x, int y)
{
    for (int heading = 0; heading < k_num_headings; ++heading) {
        const auto [direction, dx, dy] = k_headings[heading];
        const int room = room_ahead(x, y, heading);
        if (room == 0)
            continue;
        for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires) {
            const int length = std::min(kind.length, room);
            const DEV_ELEMENT_ENUM element = dx != 0 ? kind.row_element : kind.column_element;
            const int origin_x = std::min(x + dx, x + dx * length), origin_y = std::min(y + dy, y + dy * length);
            int& index = m_wires_with_origin.at(element, origin_x * m_ny + origin_y);
            if (kind.count == 0)
                continue;
            cell(x, y).wires[heading].add(
                m_die.plan_route_elements({element, origin_x, origin_y, -1, index, direction, length}, kind.count),
                kind.count);
            index += kind.count;
        }
    }
}

} // namespace dev_die_builder
