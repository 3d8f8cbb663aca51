// A die of a family's description: its columns and rows, clock regions, power tiles, wires, placed hard blocks with
// their edges, and the parts that package it.
#include "platform/device/description/dev_description_reader.h"

#include "platform/device/dev_capacity.h"
#include "platform/device/dev_part_manager.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev_description_reader {

namespace {

// Throws a FAULT at the first value that does not fit, so a caller never gets a half-read part.
// The die is handed on to the I/O count below, so it must already hold its grid and its placed
// blocks; read_die therefore reads the parts last.
DEV_PART_DESCRIPTION read_part(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die)
{
    // Also fails when the value is no object, so the lookups below can rely on having one.
    value.allow_only({"id", "name", "package", "pins", "ball_columns", "speed", "temperature", "traits"});
    // The part's id lies from 1 to just below DEV_PART_GENERIC, so a description can claim neither
    // 0 nor the generic part.
    DEV_PART_DESCRIPTION part{static_cast<DEV_PART_ENUM>(value["id"].number(1, DEV_PART_GENERIC - 1)),
                              {.name = value["name"].text(), .device = die.id},
                              {value["package"].text(), value["pins"].number(DEV_NUM_SIDES, k_max_pins)}};
    value["pins"].require(part.package.pin_count % DEV_NUM_SIDES == 0, "must be a multiple of 4");
    // Optional; without it the package keeps its default. The lower limit uses whole-number
    // division: 2500 / 400 gives 6, so 7 to 50 columns are accepted.
    if (value.has("ball_columns"))
        part.package.ball_columns = value["ball_columns"].number(k_max_pins / 400 + 1, k_max_ball_columns);

    DEV_PART_RECORD& record = part.record;
    record.package = part.package.kind;
    record.pin_count = part.package.pin_count;
    // Counted from the package, so it has to follow the reading of the pins and ball columns.
    record.io_count = dev_count_user_ios(family, die, part.package);
    record.speed = static_cast<DEV_SPEED_ENUM>(value["speed"].number(1, 99));
    if (value.has("temperature"))
        record.temperature_grade = value["temperature"].id<DEV_TEMPERATURE_ENUM>("DEV_TEMPERATURE_");
    record.core_millivolts = family.core_millivolts;
    record.traits = value.ids<DEV_PART_TRAIT_ENUM>("traits", "DEV_PART_TRAIT_");
    return part;
}

// Stores one letter per column and adds up the die's logic cells on the way. die.rows must be set
// before the call, as the count divides it by each block's height.
void read_columns(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    die.columns = value.text();
    value.require(!die.columns.empty() && die.columns.size() <= k_max_grid, "a die has from 1 to 500 columns");
    for (const char letter : die.columns) {
        if (letter == k_hard_block_column)
            continue;
        // Checked before the lookup, so that an unknown letter is told as a fault of the
        // description at this key.
        value.require(family.core_blocks.contains(letter),
                      [letter] { return fmt::format("there is no core block \"{}\"", letter); });
        const DEV_BLOCK_DESCRIPTION& block = family.core_blocks.at(letter);
        const auto lcells = std::ranges::count(block.sites, DEV_ELEMENT_LCELL_COMB, &DEV_SITE_DESCRIPTION::element);
        // The division drops the rows that no whole block fills: with 30 rows and a block 4 high,
        // 7 blocks count and 2 rows add nothing. A block with 16 such sites would then add 112 for
        // this column.
        die.record.lcell_count += static_cast<int>(lcells) * (die.rows / block.height);
    }
}

// The names that each kind of hard block offers to the ends of edges, found when first needed: its named wires can
// make them hundreds.
using EDGE_ENDS = std::map<const DEV_BLOCK_DESCRIPTION*, std::set<std::string>>;

// An edge ends in the placed block and starts there or in another that it names: "pll_r0/FFPLL_CLK".
void read_placed_edges(const VALUE& list, const DEV_DIE_DESCRIPTION& die, DEV_PLACED_BLOCK& placed,
                       EDGE_ENDS& ends_of_block)
{
    // The map is keyed by the block's description, so all placements of one kind on the die share
    // one set of names. The fault is told at the end that is wrong, not at the whole edge.
    const auto require_end = [&](const VALUE& end, const DEV_PLACED_BLOCK& block, std::string_view name) {
        auto ends = ends_of_block.find(block.block);
        if (ends == ends_of_block.end())
            ends = ends_of_block.emplace(block.block, edge_ends_of(*block.block)).first;
        end.require(ends->second.contains(std::string(name)), "names no site or named wire of the block");
    };
    for (const VALUE& value : list.items()) {
        const DEV_EXPLICIT_EDGE& edge = placed.edges.emplace_back(read_edge(value));
        require_end(value["to"], placed, edge.to);
        const int to_count = count_of_end(*placed.block, edge.to);
        // The first slash parts block from end: in "pll_r0/FFPLL_CLK" it is at 6, giving "pll_r0"
        // and "FFPLL_CLK". Without a slash the edge starts in the placed block itself. The stored
        // edge keeps the full text, prefix included.
        const std::size_t slash = edge.from.find('/');
        if (slash == std::string::npos) {
            require_end(value["from"], placed, edge.from);
            require_pairs(value, edge, count_of_end(*placed.block, edge.from), to_count);
            continue;
        }
        const std::string_view block_name = std::string_view(edge.from).substr(0, slash);
        const auto source = std::ranges::find(die.placed_blocks, block_name, &DEV_PLACED_BLOCK::name);
        // A block without a name is stored with an empty one, so "/FFPLL_CLK" would match the
        // first unnamed block if the empty name were not refused here.
        value["from"].require(!block_name.empty() && source != die.placed_blocks.end(),
                              [&] { return fmt::format("the die places no block \"{}\"", block_name); });
        const std::string_view from = std::string_view(edge.from).substr(slash + 1);
        require_end(value["from"], *source, from);
        // The start is counted in the source's kind of block, which may differ from the kind that
        // the edge ends in.
        require_pairs(value, edge, count_of_end(*source->block, from), to_count);
    }
}

// A hard block lies in a column without core blocks, inside the I/O ring, and covers no cell of another.
void read_placed_blocks(const VALUE& list, const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    // The cells taken so far, as x and y; a block takes one column and as many rows as its height.
    std::set<std::pair<int, int>> covered;
    const std::vector<VALUE> items = list.items();
    for (const VALUE& value : items) {
        value.allow_only({"block", "x", "y", "name", "role", "data", "edges"});
        const std::string kind = value["block"].text();
        value["block"].require(family.hard_blocks.contains(kind),
                               [&] { return fmt::format("there is no hard block \"{}\"", kind); });
        // This reference holds only until the next block is added, which may move the list, so it
        // is not kept beyond this round.
        DEV_PLACED_BLOCK& placed = die.placed_blocks.emplace_back(DEV_PLACED_BLOCK{
            &family.hard_blocks.at(kind), value["x"].number(1, die.get_nx() - 2), value["y"].number(1, die.rows)});
        // Coordinates count from 1 and the letters from 0: x = 3 looks at columns[2].
        value["x"].require(die.columns[placed.x - 1] == k_hard_block_column, "is no column of hard blocks");
        // The sum is one past the block's top row: with 20 rows, a block 4 high may start at y =
        // 17 and cover 17 to 20, as 21 <= 21.
        value["y"].require(placed.y + placed.block->height <= die.rows + 1, "the block reaches beyond the last row");
        for (int y = placed.y; y < placed.y + placed.block->height; ++y)
            value.require(covered.emplace(placed.x, y).second, "covers a cell of another hard block");
        placed.name = value.has("name") ? value["name"].text() : std::string();
        placed.role = value.has("role") ? value["role"].text() : std::string();
        read_gid_data(value, placed.data);
    }
    // Once all are placed, so that an edge may come from a block placed later.
    EDGE_ENDS ends_of_block;
    // Each item added exactly one block or threw, so item and block share an index. No block is
    // added any more, so references into the list stay valid while the edges are read.
    for (std::size_t placed = 0; placed < items.size(); ++placed)
        if (items[placed].has("edges"))
            read_placed_edges(items[placed]["edges"], die, die.placed_blocks[placed], ends_of_block);
}

// What the derived device's element descriptions will make of the die's blocks, for the catalogue to give without
// deriving it.
void count_capacity(const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    // Needs the placed blocks as well as the columns, so it runs after both are read. The logic
    // cells are not counted here; read_columns has already done so.
    const DEV_ELEMENT_COUNTS counts = dev_count_blocks(family, die);
    die.record.memory_bits = dev_count_memory_bits(family.basic_info, counts);
    die.record.dsp_element_count = dev_count_dsp_elements(family.basic_info, counts);
}

} // namespace

// The order of the steps matters: rows before columns, the grid before the ranges that are checked
// against it, placed blocks before the capacity, and parts at the end.
DEV_DIE_DESCRIPTION read_die(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family)
{
    value.allow_only(
        {"id", "name", "traits", "columns", "rows", "clock_regions", "power_tiles", "wires", "placed_blocks", "parts"});
    DEV_DIE_DESCRIPTION die;
    die.id = static_cast<DEV_DEVICE_ENUM>(value["id"].number(1, DEV_DEVICE_GENERIC - 1));
    // Replaces the whole record, so it must come before the traits are set and before read_columns
    // adds to the logic cell count.
    die.record = {.name = value["name"].text(), .family = family.family};
    die.record.traits = value.ids<DEV_DEVICE_TRAIT_ENUM>("traits", "DEV_DEVICE_TRAIT_");
    die.rows = value["rows"].number(1, k_max_grid);
    read_columns(value["columns"], family, die);

    const VALUE regions = value["clock_regions"];
    regions.allow_only({"columns", "rows"});
    die.clock_region_columns = regions["columns"].number(1, die.get_nx());
    die.clock_region_rows = regions["rows"].number(1, die.get_ny());
    // Optional, unlike the clock regions; a die without them keeps the default tile counts.
    if (value.has("power_tiles")) {
        const VALUE tiles = value["power_tiles"];
        tiles.allow_only({"columns", "rows"});
        die.power_tile_columns = tiles["columns"].number(1, die.get_nx());
        die.power_tile_rows = tiles["rows"].number(1, die.get_ny());
    }

    for (const VALUE& wire : value["wires"].items()) {
        wire.allow_only({"row_element", "column_element", "length", "count"});
        die.wires.push_back({read_element(wire["row_element"]), read_element(wire["column_element"]),
                             wire["length"].number(1, k_max_grid), wire["count"].number(1, k_max_per_cell)});
    }
    // A missing list already fails in the loop above; this catches one that is there but empty.
    value["wires"].require(!die.wires.empty(), "a die needs wires");
    if (value.has("placed_blocks"))
        read_placed_blocks(value["placed_blocks"], family, die);
    count_capacity(family, die);
    for (const VALUE& part : value["parts"].items())
        die.parts.push_back(read_part(part, family, die));
    return die;
}

} // namespace dev_description_reader
