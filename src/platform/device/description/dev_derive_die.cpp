// Derives the blocks and the routing graph of a die. The blocks come at once; the routing elements only when a question
// first concerns them, and the edges that leave an element only when its fan-outs are first asked for, since several
// tools never walk the graph and others walk only where a design lies. The fan-ins of a routing element can be found
// before that from the few cells whose edges can reach it.
//
// A signal leaves a site through an output buffer, travels on one-way row and column wires, and enters a cell on one of
// its input lines, each of which reaches every site there. A global signal runs from a clock buffer over its global
// line to one of the lines of a clock region, and from there to the clock line of the same number in every cell. The
// buffers of the clock block drive global lines, and so do those of a hard block that says of which kind. Hard blocks
// also have lines of fixed connections, which no input line enters, such as the clock lines that run from the output
// counters of a PLL block to a PHY clock buffer.

#include "platform/device/description/dev_die_builder.h"

namespace dev_die_builder {

// Every kind that the steps of plan_elements may plan, in a block of the family or on the die.
std::vector<bool> DIE_BUILDER::find_routing_kinds() const
{
    std::vector<bool> kinds(DEV_ELEMENT_MAX);
    for (const DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_BLOCK_INPUT_LINE, DEV_ELEMENT_BLOCK_CONTROL_LINE, DEV_ELEMENT_LOCAL_LINE, DEV_ELEMENT_ROW_CLOCK})
        kinds[element] = true;
    const auto add_kinds_of = [&](const DEV_BLOCK_DESCRIPTION& block) {
        for (const DEV_ELEMENT_ENUM element : {block.output_element, block.clock_element, block.global_line})
            if (element != DEV_ELEMENT_INVALID)
                kinds[element] = true;
        for (const DEV_NAMED_WIRES& wires : block.named_wires)
            kinds[wires.element] = true;
    };
    for (const auto& [_, block] : m_family.core_blocks)
        add_kinds_of(block);
    for (const auto& [_, block] : m_family.hard_blocks)
        add_kinds_of(block);
    add_kinds_of(m_family.io_block);
    add_kinds_of(m_family.clock_block);
    for (const DEV_WIRE_DESCRIPTION& kind : m_description.wires)
        kinds[kind.row_element] = kinds[kind.column_element] = true;
    return kinds;
}

// The elements of a block: its own, its sites and theirs.
std::size_t count_elements(const DEV_BLOCK_DESCRIPTION& block)
{
    const auto count_sites = [](const auto& count_sites,
                                const std::vector<DEV_SITE_DESCRIPTION>& sites) -> std::size_t {
        std::size_t count = sites.size();
        for (const DEV_SITE_DESCRIPTION& site : sites)
            count += count_sites(count_sites, site.sites);
        return count;
    };
    return (block.element != DEV_ELEMENT_INVALID ? 1 : 0) + count_sites(count_sites, block.sites);
}

// The block of each cell and how many there are, before they are added, so that the die can make room at once for
// all its elements, the routing's too: the blocks are added as add_blocks does, the routing as count_route_elements
// counts it. The elements of the blocks.
std::size_t DIE_BUILDER::plan_cells()
{
    std::size_t elements = 0;
    std::map<const DEV_BLOCK_DESCRIPTION*, std::size_t> elements_of;       // a die has few kinds of block
    std::pair<const DEV_BLOCK_DESCRIPTION*, std::size_t> last{nullptr, 0}; // a column has blocks of one kind
    // Of so many blocks of the kind.
    const auto count = [&](const DEV_BLOCK_DESCRIPTION& block, std::size_t blocks) {
        if (last.first != &block) {
            const auto [counted, is_new] = elements_of.try_emplace(&block);
            if (is_new)
                counted->second = count_elements(block);
            last = {&block, counted->second};
        }
        elements += blocks * last.second;
    };
    const auto plan = [&](const DEV_BLOCK_DESCRIPTION& block, int x, int y) {
        plan_block(block, x, y);
        count(block, 1);
    };
    // A column of the core holds a block of its kind every so many rows, which are counted together.
    for (int x = 1; x < m_nx - 1; ++x) {
        const auto core = m_family.core_blocks.find(m_description.columns[x - 1]);
        if (core == m_family.core_blocks.end())
            continue;
        const DEV_BLOCK_DESCRIPTION& block = core->second;
        std::size_t rows = 0;
        for (int y = 1; y + block.height < m_ny; y += block.height, ++rows)
            plan_block(block, x, y);
        count(block, rows);
    }
    for (int side = 0; side < DEV_NUM_SIDES; ++side) {
        for (int pad = 0; pad < m_description.get_pad_count(side); ++pad) {
            const auto [x, y] = io_cell(side, pad);
            plan(m_family.io_block, x, y);
        }
    }
    plan(m_family.clock_block, 0, 0);
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks)
        plan(*placed.block, placed.x, placed.y);
    return elements;
}

void DIE_BUILDER::plan_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y)
{
    PLANNED_CELL& planned = m_planned_cells[cell_index(x, y)];
    planned.block = &block;
    ++planned.blocks;
    if (block.global_line != DEV_ELEMENT_INVALID)
        m_planned_line_drivers += block.sites.size();
}

// Whether a copy of the block is its original's elements moved: none of its sites carries data, fixed inputs or
// reaches, which the die keeps by global id.
bool is_copied_whole(const std::vector<DEV_SITE_DESCRIPTION>& sites)
{
    return std::ranges::all_of(sites, [](const DEV_SITE_DESCRIPTION& site) {
        return site.data.empty() && site.fixed_inputs.empty() && site.fixed_or_routed_inputs.empty() && !site.reaches &&
               is_copied_whole(site.sites);
    });
}

// The cell of a copy of the blocks of `model`, whose elements lie so many global ids further on. Of its names, only
// those of the sites move: the ports of its chains, from `first_routing` on, are routing elements that the model may
// have planned alone before the copy is made, and the copy names its own.
void copy_cell(const CELL& model, DEV_GLOBAL_ID shift, DEV_GLOBAL_ID first_routing, CELL& copy)
{
    INTERNAL_ASSERT(!model.sites.empty() && model.sites.size() == model.blocks.size());
    // Without a branch, so that the many sites of a copy move in few steps.
    const auto moved = [shift](DEV_GLOBAL_ID gid) { return gid + (gid == DEV_ILLEGAL_GLOBAL_ID ? 0 : shift); };
    copy.sites.reserve(model.sites.size());
    for (const GIDS& sites : model.sites)
        std::ranges::transform(sites, copy.sites.emplace_back(sites.size()).begin(), moved);
    copy.blocks.resize(model.blocks.size());
    std::ranges::transform(model.blocks, copy.blocks.begin(), moved);
    for (const auto& [name, gid] : model.named)
        if (gid < first_routing)
            copy.named.try_emplace(name, moved(gid));
}

// Each core block but the first of its kind is a copy of the first, which is quicker than adding it anew: the core is
// most of a die's blocks. Where the copy is its original's elements moved, the builder's cell is one too.
void DIE_BUILDER::add_core()
{
    struct FIRST_BLOCK {
        COPY_MODEL model;
        bool is_copied_whole;
    };
    std::map<const DEV_BLOCK_DESCRIPTION*, FIRST_BLOCK> first_of_kind;
    for (int x = 1; x < m_nx - 1; ++x) {
        const auto core = m_family.core_blocks.find(m_description.columns[x - 1]);
        if (core == m_family.core_blocks.end())
            continue; // a column of hard blocks
        const DEV_BLOCK_DESCRIPTION& block = core->second;
        for (int y = 1; y + block.height < m_ny; y += block.height) {
            const auto first = first_of_kind.find(&block);
            if (first == first_of_kind.end()) {
                const DEV_GLOBAL_ID gid = next_gid();
                add_block(block, x, y);
                first_of_kind.emplace(
                    &block, FIRST_BLOCK{{gid, static_cast<int>(next_gid() - gid), x, y}, is_copied_whole(block.sites)});
                continue;
            }
            const COPY_MODEL& model = first->second.model;
            const int dx = x - model.x;
            if (first->second.is_copied_whole) {
                // The rest of the column copies the model whole, row after row, so that its copies are made at once.
                const int rows = (m_ny - 1 - block.height - y) / block.height + 1;
                const DEV_GLOBAL_ID copies =
                    m_die.repeat_blocks(model.gid, model.count, dx, y - model.y, rows, block.height);
                note_copied_cells(model, cell_index(x, y), block.height, rows, copies);
                break;
            }
            const DEV_GLOBAL_ID copy = m_die.repeat_blocks(model.gid, model.count, dx, y - model.y);
            m_copied_gid = copy;
            add_block(block, x, y);
            INTERNAL_ASSERT(m_copied_gid == next_gid());
            m_copied_gid = DEV_ILLEGAL_GLOBAL_ID;
        }
    }
}

void DIE_BUILDER::note_copied_cells(const COPY_MODEL& model, std::size_t first_copy, std::ptrdiff_t cells_apart,
                                    int copies, DEV_GLOBAL_ID first_gid)
{
    if (m_is_copy_or_model.empty())
        m_is_copy_or_model.resize(m_cells.size());
    const std::size_t model_cell = cell_index(model.x, model.y);
    m_is_copy_or_model[model_cell] = true;
    for (int number = 0; number < copies; ++number) {
        const std::size_t copy = first_copy + number * cells_apart;
        const DEV_GLOBAL_ID shift = first_gid + static_cast<DEV_GLOBAL_ID>(number * model.count) - model.gid;
        m_copied_cells.push_back({model_cell, copy, shift});
        m_is_copy_or_model[copy] = true;
    }
}

void DIE_BUILDER::make_copied_cells()
{
    for (const COPIED_CELL& copied : m_copied_cells)
        if (!copied.is_made)
            copy_cell(m_cells[copied.model], copied.shift, first_routing(), m_cells.edit(copied.copy));
    m_copied_cells.clear();
    m_copied_cells.shrink_to_fit();
    m_is_copy_or_model.clear();
}

// The copies lie in the order of their cells, as add_core makes them.
void DIE_BUILDER::make_copied_cell(std::size_t index)
{
    const auto copied = std::ranges::lower_bound(m_copied_cells, index, {}, &COPIED_CELL::copy);
    if (copied == m_copied_cells.end() || copied->copy != index || copied->is_made)
        return;
    copy_cell(m_cells[copied->model], copied->shift, first_routing(), m_cells.edit(index));
    copied->is_made = true;
}

DEV_GLOBAL_ID DIE_BUILDER::new_block(const DDKN_BLOCK_SPEC& spec)
{
    return m_copied_gid != DEV_ILLEGAL_GLOBAL_ID ? m_copied_gid++ : m_die.add_block(spec);
}

void DIE_BUILDER::add_placed_blocks()
{
    for (const DEV_PLACED_BLOCK& placed : m_description.placed_blocks) {
        DEV_GLOBAL_ID gid = add_block(*placed.block, placed.x, placed.y, -1, placed.role);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) // a block of a single site, which stands alone
            gid = cell(placed.x, placed.y).sites.back().front();
        add_data(gid, placed.block->data);
        add_data(gid, placed.data);
        if (!placed.name.empty())
            m_die.set_element_name(gid, placed.name);
        add_global_line_drivers(*placed.block, placed.x, placed.y);
    }
    for (const auto& [name, block] : m_family.hard_blocks)
        if (block.quad_size > 0)
            m_die.add_quads(block.element, block.quad_size);
}

// The sites of the block that was last added at (x, y).
void DIE_BUILDER::add_global_line_drivers(const DEV_BLOCK_DESCRIPTION& block, int x, int y)
{
    if (block.global_line != DEV_ELEMENT_INVALID)
        m_global_line_drivers.push_back({block.global_line, x, y, cell(x, y).sites.back()});
}

void DIE_BUILDER::add_data(DEV_GLOBAL_ID gid, const DEV_DESCRIBED_DATA& data)
{
    if (data.empty()) // as for most sites
        return;
    for (const DEV_DESCRIBED_DATUM& datum : data) {
        DEV_GID_DATA& record = m_die.edit_data(gid);
        switch (datum.kind) {
        case DEV_DESCRIBED_DATUM::BOOL:
            record.set_bool_data(static_cast<DEV_DIE_INFO_BOOL_DATA_ENUM>(datum.id), datum.number != 0);
            break;
        case DEV_DESCRIBED_DATUM::INT:
            record.set_int_data(static_cast<DEV_DIE_INFO_INT_DATA_ENUM>(datum.id), datum.number);
            break;
        case DEV_DESCRIBED_DATUM::STRING:
            record.set_string_data(static_cast<DEV_DIE_INFO_STRING_DATA_ENUM>(datum.id), datum.text);
            break;
        }
    }
}

// The ring's first whole cell of pads is added block by block. Where a copy of it is its elements moved, every other
// whole cell copies it, as the core's blocks copy the first of their kind: a side that runs along a column in one
// call, one along a row a cell at a time. A cell's pads are numbered in it from 0 on, so that each copy's are the
// model's.
DEV_IO_RING DIE_BUILDER::add_io_ring()
{
    const DEV_BLOCK_DESCRIPTION& block = m_family.io_block;
    const bool copies_whole = is_copied_whole(block.sites);
    const std::size_t core_copies = m_copied_cells.size();
    std::optional<COPY_MODEL> model;
    GIDS model_blocks; // the ring's blocks of the model's pads
    DEV_IO_RING ring;
    for (int side = 0; side < DEV_NUM_SIDES; ++side) {
        GIDS& blocks = ring.blocks[side];
        const int pads = m_description.get_pad_count(side);
        for (int pad = 0; pad < pads;) {
            const int in_cell = std::min(DEV_IOS_PER_CELL, pads - pad);
            if (model && in_cell == DEV_IOS_PER_CELL) {
                const int cells = (pads - pad) / DEV_IOS_PER_CELL;
                copy_io_cells(*model, model_blocks, side, pad, cells, blocks);
                pad += cells * DEV_IOS_PER_CELL;
                continue;
            }
            const auto [x, y] = io_cell(side, pad);
            const DEV_GLOBAL_ID first = next_gid();
            for (int number = 0; number < in_cell; ++number, ++pad)
                blocks.push_back(add_block(block, x, y, pad % DEV_IOS_PER_CELL));
            if (ring.site_offsets.empty() && blocks.back() != DEV_ILLEGAL_GLOBAL_ID)
                for (const DEV_GLOBAL_ID site : cell(x, y).sites.back())
                    ring.site_offsets.push_back(site - blocks.back());
            if (copies_whole && in_cell == DEV_IOS_PER_CELL) {
                model = COPY_MODEL{first, static_cast<int>(next_gid() - first), x, y};
                model_blocks.assign(blocks.end() - in_cell, blocks.end());
            }
        }
    }
    // The copies are listed by ascending cell, which two of the sides walk against.
    constexpr auto by_cell = [](const COPIED_CELL& one, const COPIED_CELL& other) { return one.copy < other.copy; };
    const auto ring_copies = m_copied_cells.begin() + static_cast<std::ptrdiff_t>(core_copies);
    std::sort(ring_copies, m_copied_cells.end(), by_cell);
    std::inplace_merge(m_copied_cells.begin(), ring_copies, m_copied_cells.end(), by_cell);
    return ring;
}

void DIE_BUILDER::copy_io_cells(const COPY_MODEL& model, const GIDS& model_blocks, int side, int first_pad, int cells,
                                GIDS& blocks)
{
    const auto [x, y] = io_cell(side, first_pad);
    const auto [next_x, next_y] = io_cell(side, first_pad + DEV_IOS_PER_CELL);
    const int step_x = next_x - x, step_y = next_y - y;
    // The die repeats a run row after row in one call, and along a row once for each cell.
    const int calls = step_x == 0 ? 1 : cells, times = step_x == 0 ? cells : 1;
    for (int call = 0; call < calls; ++call) {
        const int copy_x = x + call * step_x, copy_y = y + call * step_y;
        const DEV_GLOBAL_ID copies =
            m_die.repeat_blocks(model.gid, model.count, copy_x - model.x, copy_y - model.y, times, step_y);
        note_copied_cells(model, cell_index(copy_x, copy_y), step_y, times, copies);
        for (int time = 0; time < times; ++time) {
            const DEV_GLOBAL_ID shift = copies + static_cast<DEV_GLOBAL_ID>(time * model.count) - model.gid;
            for (const DEV_GLOBAL_ID gid : model_blocks)
                blocks.push_back(gid == DEV_ILLEGAL_GLOBAL_ID ? gid : gid + shift);
        }
    }
}

// Each side's pads are numbered from one corner to the next, counter-clockwise, so many to a cell.
std::pair<int, int> DIE_BUILDER::io_cell(int side, int pad) const
{
    const struct {
        int x, y, dx, dy;
    } walks[DEV_NUM_SIDES] = {{0, m_ny - 2, 0, -1}, {1, 0, 1, 0}, {m_nx - 1, 1, 0, 1}, {m_nx - 2, m_ny - 1, -1, 0}};
    const auto [x, y, dx, dy] = walks[side];
    const int step = pad / DEV_IOS_PER_CELL;
    return {x + step * dx, y + step * dy};
}

// In a cell with several blocks, z is the block's number; elsewhere it is the site's number among its like. The role
// is the block's sub-block name, or that of its site when it has no element of its own.
DEV_GLOBAL_ID DIE_BUILDER::add_block(const DEV_BLOCK_DESCRIPTION& block, int x, int y, int number_in_cell,
                                     const std::string& role)
{
    // The copies come first in their cells, and from their model as it was.
    if (!m_is_copy_or_model.empty() && m_is_copy_or_model[cell_index(x, y)])
        make_copied_cells();
    const bool shares_cell = number_in_cell >= 0;
    int sub_location = shares_cell ? number_in_cell * static_cast<int>(block.sites.size()) : 0;
    DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
    if (block.element != DEV_ELEMENT_INVALID)
        parent = new_block({.element = block.element,
                            .x = x,
                            .y = y,
                            .sub_location = shares_cell ? sub_location : -1,
                            .height = block.height,
                            .z = std::max(number_in_cell, 0),
                            .name = role});

    GIDS& sites = cell(x, y).sites.emplace_back();
    sites.reserve(block.sites.size());
    m_site_numbers.clear();
    for (const DEV_SITE_DESCRIPTION& site : block.sites) {
        const int number_among_like = m_site_numbers.next(site.element);
        sites.push_back(new_block({.element = site.element,
                                   .x = x,
                                   .y = y + site.row,
                                   .sub_location = sub_location++,
                                   .parent = parent,
                                   .mode = site.mode,
                                   .height = parent == DEV_ILLEGAL_GLOBAL_ID ? block.height : 1,
                                   .z = shares_cell ? number_in_cell : number_among_like,
                                   .name = parent == DEV_ILLEGAL_GLOBAL_ID && site.name.empty() ? role : site.name}));
        add_data(sites.back(), site.data);
        for (const DB_INPUT_PORT_TYPE input : site.fixed_inputs)
            m_die.get_place_info()->add_fixed_input(sites.back(), input);
        for (const DB_INPUT_PORT_TYPE input : site.fixed_or_routed_inputs)
            m_die.get_place_info()->add_fixed_input(sites.back(), input, /*alone=*/false);
        if (!site.name.empty())
            cell(x, y).named.try_emplace(site.name, sites.back());
        add_nested_sites(site, x, y, sites.back(), sub_location);
    }
    add_reaches(block, sites);
    cell(x, y).blocks.push_back(parent != DEV_ILLEGAL_GLOBAL_ID ? parent
                                : sites.size() == 1             ? sites.front()
                                                                : DEV_ILLEGAL_GLOBAL_ID);
    return parent;
}

void DIE_BUILDER::add_reaches(const DEV_BLOCK_DESCRIPTION& block, const GIDS& sites)
{
    for (std::size_t from = 0; from < block.sites.size(); ++from) {
        const std::optional<DEV_SITE_REACH>& reach = block.sites[from].reaches;
        if (!reach)
            continue;
        int number_among_like = 0;
        for (std::size_t to = 0; to < block.sites.size(); ++to) {
            if (block.sites[to].element != reach->element)
                continue;
            if (number_among_like >= reach->first && number_among_like <= reach->last)
                m_die.get_place_info()->add_reach(sites[from], {.to = sites[to], .input = reach->input});
            ++number_among_like;
        }
    }
}

// Nested sites are numbered among their like in the whole block, so that each kind keeps one z for each place.
void DIE_BUILDER::add_nested_sites(const DEV_SITE_DESCRIPTION& site, int x, int y, DEV_GLOBAL_ID parent,
                                   int& sub_location)
{
    for (const DEV_SITE_DESCRIPTION& inner : site.sites) {
        const DEV_GLOBAL_ID gid = new_block({.element = inner.element,
                                             .x = x,
                                             .y = y + inner.row,
                                             .sub_location = sub_location++,
                                             .parent = parent,
                                             .mode = inner.mode,
                                             .z = m_site_numbers.next(inner.element),
                                             .name = inner.name});
        add_data(gid, inner.data);
        if (!inner.name.empty())
            cell(x, y).named.try_emplace(inner.name, gid);
        add_nested_sites(inner, x, y, gid, sub_location);
    }
}

} // namespace dev_die_builder

using dev_die_builder::DIE_BUILDER;

DEV_ELEMENT_COUNTS dev_count_blocks(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die)
{
    // As DIE_BUILDER::plan_cells places them: the core's blocks fill each column of theirs from the bottom up, and
    // each pad has an I/O block. A die has few kinds of block, each counted once with its copies.
    std::map<const DEV_BLOCK_DESCRIPTION*, int> copies;
    for (const char letter : die.columns)
        if (const auto core = family.core_blocks.find(letter); core != family.core_blocks.end())
            copies[&core->second] += die.rows / core->second.height;
    for (int side = 0; side < DEV_NUM_SIDES; ++side)
        copies[&family.io_block] += die.get_pad_count(side);
    ++copies[&family.clock_block];
    for (const DEV_PLACED_BLOCK& placed : die.placed_blocks)
        ++copies[placed.block];

    DEV_ELEMENT_COUNTS counts;
    const auto count_sites = [&](const auto& count_sites, const std::vector<DEV_SITE_DESCRIPTION>& sites,
                                 int count) -> void {
        for (const DEV_SITE_DESCRIPTION& site : sites) {
            counts[site.element] += count;
            count_sites(count_sites, site.sites, count);
        }
    };
    for (const auto& [block, count] : copies) {
        if (block->element != DEV_ELEMENT_INVALID)
            counts[block->element] += count;
        count_sites(count_sites, block->sites, count);
    }
    for (const auto& [alias, element] : family.counted_as)
        counts[alias] = counts[element];
    return counts;
}

DEV_IO_RING dev_derive_die(std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family, const DEV_DIE_DESCRIPTION& description,
                           DDKN_DIE_INFO& die)
{
    auto builder = std::make_unique<DIE_BUILDER>(std::move(family), description, die);
    const DEV_IO_RING ring = builder->add_blocks();
    die.get_route_info()->defer_routing(std::move(builder));
    return ring;
}
