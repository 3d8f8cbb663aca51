/*
 * Widens a rectangle of grid cells until it covers every block of one element kind that shares a
 * cell with it. The constructor paints the blocks on a grid, compresses its rows and columns into
 * two line maps, and works out for each block how far a walk may jump past it; it then checks all
 * of this against the blocks. Later queries only read that data: they clip the rectangle to the
 * grid and walk its four edges, jumping over gaps and over blocks that cannot widen it further. If
 * every block is a single cell, no maps are kept.
 */
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dstr_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr const char* k_class_name = "FITCC_EXPAND_TO_BLOCK_UTIL_BODY";

// Rows and columns are handled alike: a row is a line along X, and a column a line along Y.
enum AXIS { X, Y };
// The enumerators double as indices into POINT, k_check_texts, k_max_block_delta and the pair of
// line maps, so X must stay 0 and Y must stay 1.
constexpr AXIS k_axes[] = {X, Y};
using POINT = std::array<int, 2>;

AXIS across(AXIS axis)
{
    return axis == X ? Y : X;
}

// The texts of the checks that differ only in their axis.
struct AXIS_CHECK_TEXTS {
    const char* step_is_positive;
    const char* skip_stays_on_grid;
    const char* cell_lies_in_block;
    const char* interesting_stays_on_grid;
    const char* keeps_initial_min;
    const char* keeps_initial_max;
    const char* gap_fits_block_delta;
};
// Indexed by AXIS: the X texts must come first and the Y texts second.
constexpr AXIS_CHECK_TEXTS k_check_texts[] = {
    {"dx > 0", "ix + dx <= m_nx", "xmin <= int(ix) && int(ix) <= xmax",
     "m_block_info[ielem].interesting.dx + xmax <= int(m_nx)", "xmin <= initial_xmin", "initial_xmax <= xmax",
     "!seen_skip || min_skip <= MAX_BLOCK_DX"},
    {"dy > 0", "iy + dy <= m_ny", "ymin <= int(iy) && int(iy) <= ymax",
     "m_block_info[ielem].interesting.dy + ymax <= int(m_ny)", "ymin <= initial_ymin", "initial_ymax <= ymax",
     "!seen_skip || min_skip <= MAX_BLOCK_DY"},
};

// How far past a block's far edge its interesting extent reaches at most, along each axis.
constexpr int MAX_BLOCK_DX = 65535;
constexpr int MAX_BLOCK_DY = 65535;
// Caps the jump stored with a block. A jump cut short by the cap still lands on a valid position,
// from where the walk simply goes on.
constexpr int k_max_block_delta[] = {MAX_BLOCK_DX, MAX_BLOCK_DY};

// Both corners are inclusive, so a single cell has min equal to max, and the width along an axis
// is max - min + 1.
struct BOX {
    POINT min;
    POINT max;

    // That a block which shares cells with this one has the same rectangle.
    void check_same_as(const BOX& other) const
    {
        INTERNAL_ASSERT_TEXT(other.min[X] == min[X], "other_xmin == xmin");
        INTERNAL_ASSERT_TEXT(other.min[Y] == min[Y], "other_ymin == ymin");
        INTERNAL_ASSERT_TEXT(other.max[X] == max[X], "other_xmax == xmax");
        INTERNAL_ASSERT_TEXT(other.max[Y] == max[Y], "other_ymax == ymax");
    }

    bool operator==(const BOX&) const = default;
    // Compares the extent along one axis only. Two blocks side by side in the same rows span the
    // same along Y whatever their X.
    bool spans_same(const BOX& other, AXIS axis) const
    {
        return min[axis] == other.min[axis] && max[axis] == other.max[axis];
    }
};

struct BLOCK_INFO {
    BOX box;
    // Along each axis, the distance from the block's far edge to the first line that could widen an area more than
    // this block does; 0 until it is known.
    POINT interesting{};
};

// Marks a cell without a block. Block numbers start at 0, so it cannot be mistaken for one.
constexpr int NO_BLOCK = -1;
// Run numbers on a line have to fit the 15 bits of LOC_INFO::value, whose largest value is 32767.
// A line crosses no more blocks than there are, so bounding the blocks bounds the run numbers as
// well.
constexpr int MAX_NUM_BLOCKS = 32767;
// Distances across a gap share those 15 bits, hence the same limit; find_runs asserts it for each
// run.
constexpr int MAX_LOC_DELTA = 32767;

// One cell of a line: in a gap, the distance to the first cell after the gap; else the number of its block run.
struct LOC_INFO {
    std::uint16_t value : 15;
    // Tells which meaning value has. It must be looked at first, since a distance and a run number
    // look the same.
    std::uint16_t is_skip : 1;
};

// The lengths of a line's runs: gap, block, gap ... block, gap. Gaps may be empty.
using FINGERPRINT = std::vector<int>;
using BLOCK_IDS = std::vector<std::uint16_t>;

// The fingerprint starts with an empty gap, so a line that begins with a block needs no special
// case. The cells -1 -1 5 5 5 -1 give the fingerprint {2, 3, 1} and the ids {5}; the cells 7 7 9
// give {0, 2, 0, 1, 0} and {7, 9}.
struct LINE_RUNS {
    FINGERPRINT fingerprint{0};
    BLOCK_IDS block_ids;
};

// A line crosses each of `num_blocks` blocks at most once.
LINE_RUNS find_runs(const std::vector<int>& cells, int num_blocks)
{
    const std::size_t max_fingerprint_size = 2 * static_cast<std::size_t>(num_blocks) + 1;
    LINE_RUNS runs;
    for (auto start = cells.begin(); start != cells.end();) {
        // Each run is as long as possible, so two gaps never follow each other, while neighbouring
        // blocks stay apart because their numbers differ.
        const auto end = std::find_if(start, cells.end(), [&](int cell) { return cell != *start; });
        const int size_of_block_or_gap = static_cast<int>(end - start);
        INTERNAL_ASSERT(size_of_block_or_gap <= MAX_LOC_DELTA);
        if (*start == NO_BLOCK) {
            // The last entry is always the gap that is still open, either the initial one or the
            // one added after the latest block.
            runs.fingerprint.back() = size_of_block_or_gap;
        } else {
            // Every block brings its length and a new empty gap after it. This keeps the size odd
            // and the gaps at even indices, which make_loc_info depends on.
            runs.fingerprint.insert(runs.fingerprint.end(), {size_of_block_or_gap, 0});
            runs.block_ids.push_back(static_cast<std::uint16_t>(*start));
            const std::size_t next_index = runs.fingerprint.size() - 1;
            INTERNAL_ASSERT_TEXT(next_index < max_fingerprint_size, "next_index < MAX_FINGERPRINT_SIZE");
        }
        start = end;
    }
    INTERNAL_ASSERT_TEXT(runs.fingerprint.size() == 2 * runs.block_ids.size() + 1,
                         "next_index == (2*index_vector.size() + 1)");
    return runs;
}

// The runs alternate between gaps and blocks, and start and end with a gap.
std::vector<LOC_INFO> make_loc_info(const FINGERPRINT& fingerprint, std::size_t line_length)
{
    // The fingerprint {2, 3, 1} expands to the distances 2 and 1, then three cells of block run 0,
    // then the distance 1.
    std::vector<LOC_INFO> cells;
    for (std::size_t run = 0; run < fingerprint.size(); ++run) {
        const bool is_gap = run % 2 == 0;
        // Counting down gives each gap cell its distance to the end of the gap. For blocks, run /
        // 2 numbers them from 0: run 1 is block 0, run 3 is block 1. An empty gap adds no cells.
        for (std::size_t left = fingerprint[run]; left > 0; --left)
            cells.push_back({static_cast<std::uint16_t>(is_gap ? left : run / 2), is_gap});
    }
    INTERNAL_ASSERT_TEXT(fingerprint.size() % 2 == 1, "current_state==IN_BLOCK");
    INTERNAL_ASSERT_TEXT(cells.size() == line_length,
                         "(is_row && total_gap_or_block_count==m_nx) || total_gap_or_block_count==m_ny");
    return cells;
}

// The lines of one direction. Those with equal runs share their cells, and neighbours that cross the same blocks share
// their list of blocks.
class LINE_MAP {
public:
    // Lines have to be appended in order from 0, because a line's number is its index in m_lines.
    void append_line(const std::vector<int>& cells, int num_blocks)
    {
        LINE_RUNS runs = find_runs(cells, num_blocks);
        // The cells name runs and not blocks, so lines that cross different blocks at the same
        // positions can share them. The fingerprint may have been moved into the map here, which
        // is why the expansion below reads it from the entry.
        const auto [entry, is_new] = m_loc_store.try_emplace(std::move(runs.fingerprint));
        if (is_new)
            entry->second = make_loc_info(entry->first, cells.size());
        // Only the list of the previous line is compared. That catches the common case of a block
        // several lines thick without a search through all the lists.
        if (m_block_id_store.empty() || m_block_id_store.back() != runs.block_ids)
            m_block_id_store.push_back(std::move(runs.block_ids));
        // The pointers outlive later appends: a map does not relocate its elements, and when the
        // outer vector grows, the inner vectors are moved and keep their buffers. Storing the
        // cells in a container that relocates them would leave these pointers dangling.
        m_lines.push_back({entry->second.data(), m_block_id_store.back().data()});
    }

    // Goes from the cell to its run number, and from there to the block number through the line's
    // own list. Where blocks lie on top of each other, the lowest number among them is returned.
    int block_at(int line, int position) const
    {
        const LINE_INFO& info = m_lines[line];
        return info.loc_ptr[position].is_skip ? NO_BLOCK : info.block_ids[info.loc_ptr[position].value];
    }
    // Meaningful only for a cell in a gap. Inside a block the same bits hold the run number.
    int skip_at(int line, int position) const { return m_lines[line].loc_ptr[position].value; }
    bool is_skip(int line, int position) const { return m_lines[line].loc_ptr[position].is_skip; }

    std::size_t num_distinct_lines() const { return m_loc_store.size(); }
    // Counts line records, one pointer per distinct line and the block lists. The figure serves
    // the statistics only and leaves out the containers' own bookkeeping.
    std::size_t overhead_size() const
    {
        std::size_t size = m_lines.size() * sizeof(LINE_INFO) + m_loc_store.size() * sizeof(LOC_INFO*);
        for (const BLOCK_IDS& ids : m_block_id_store)
            size += ids.size() * sizeof(BLOCK_IDS::value_type);
        return size;
    }

private:
    // Neither pointer owns anything: both refer to storage in the two members below. A copied
    // LINE_MAP would therefore still point into the original.
    struct LINE_INFO {
        const LOC_INFO* loc_ptr;
        const std::uint16_t* block_ids;
    };

    std::vector<LINE_INFO> m_lines;
    std::map<FINGERPRINT, std::vector<LOC_INFO>> m_loc_store;
    std::vector<BLOCK_IDS> m_block_id_store;
};

} // namespace

class FITCC_EXPAND_TO_BLOCK_UTIL_BODY {
public:
    FITCC_EXPAND_TO_BLOCK_UTIL_BODY(const FITCC_ENV* env, DEV_ELEMENT_ENUM element);
    bool expand(const FMAIN_LOCKED_CONSTRAINT* constraint, FMAIN_LOCKED_CONSTRAINT* returned_constraint) const;

private:
    // Also true when the device has no block of this kind. The maps are then empty as well, so
    // code that reads them must ask this first.
    bool all_blocks_are_1x1() const { return m_block_info.empty(); }
    void build_block_maps();
    void compress_lines(AXIS axis, const std::vector<int>& grid);
    void compute_interesting_extents();
    int find_end_of_dull_stretch(const BOX& box, AXIS axis) const;
    void print_statistics() const;
    void check_internal_data() const;
    void check_block_cell(const BLOCK_INFO& block, int x, int y) const;
    void check_cell(int x, int y) const;
    void dump_block_maps() const;
    void widen_along_line(AXIS axis, int line, const BOX& initial, BOX* widened) const;
    BOX widen(const BOX& initial) const;

    std::string m_element_name;
    POINT m_size;
    std::vector<BLOCK_INFO> m_block_info; // empty when no block is larger than a cell
    std::array<LINE_MAP, 2> m_lines;      // by the axis along which they run
};

FITCC_EXPAND_TO_BLOCK_UTIL_BODY::FITCC_EXPAND_TO_BLOCK_UTIL_BODY(const FITCC_ENV* env, DEV_ELEMENT_ENUM element)
    : m_element_name(dstr_get_debug_string(element)), m_size{env->get_device()->get_nx(), env->get_device()->get_ny()}
{
    static const CFG_READ_ONCE<bool> s_dump("fitcc_expand_to_block_util_debug");
    DEBUG_PRINTF("%s: initializing for %s", k_class_name, m_element_name.c_str());

    const DDKN_PLACE_INFO* place_info = env->get_device()->get_place_info();
    const int num_blocks = place_info->get_num_element(element);
    // Keeps the block numbers within what the 16-bit id lists and the 15-bit run numbers can hold.
    INTERNAL_ASSERT_TEXT(num_blocks >= 0 && num_blocks <= MAX_NUM_BLOCKS, "Pick a bigger type");
    for (int index = 0; index < num_blocks; ++index) {
        const DDKN_PLACE_BLOCK* block = place_info->get_place_block(place_info->get_global_id(element, index));
        INTERNAL_ASSERT(block != 0);
        const POINT origin{block->get_x(), block->get_y()};
        // The far corner is inclusive: a block at x = 4 with width 3 ends at 4 + 3 - 1 = 6.
        m_block_info.push_back({{origin, {origin[X] + block->get_width() - 1, origin[Y] + block->get_height() - 1}}});
    }

    // Single-cell blocks cannot widen anything, so their list is dropped. An empty list meets the
    // condition too and takes the same path.
    if (std::ranges::all_of(m_block_info, [](const BLOCK_INFO& block) { return block.box.min == block.box.max; })) {
        m_block_info = {};
        DEBUG_PRINTF("%s: all blocks are 1x1", k_class_name);
    } else {
        // The order matters, because the extents are found by sweeping the finished line maps.
        build_block_maps();
        compute_interesting_extents();
        print_statistics();
    }
    // The dump comes before the checks, so its file is already written when one of them fails.
    if (s_dump)
        dump_block_maps();
    DEBUG_PRINTF("%s: Checking internal data for %s", k_class_name, m_element_name.c_str());
    check_internal_data();
    DEBUG_PRINTF("%s: Done initialization for %s", k_class_name, m_element_name.c_str());
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::build_block_maps()
{
    // Full-size working grid with one block number per cell, stored column by column. It is needed
    // only until both line maps are made from it.
    std::vector<int> grid(static_cast<std::size_t>(m_size[X]) * m_size[Y], NO_BLOCK);
    for (int index = 0; index < std::ssize(m_block_info); ++index) {
        const BOX& box = m_block_info[index].box;
        for (int x = box.min[X]; x <= box.max[X]; ++x) {
            for (int y = box.min[Y]; y <= box.max[Y]; ++y) {
                int& cell = grid.at(x * m_size[Y] + y);
                // The first block to claim a cell keeps it. If blocks 3 and 8 have the same
                // rectangle, its cells hold 3, and 8 is merely compared with it; a partial overlap
                // fails the assertions.
                if (cell == NO_BLOCK)
                    cell = index;
                // Blocks may share cells only by lying exactly on top of each other.
                const BOX& old = m_block_info[cell].box;
                INTERNAL_ASSERT_TEXT(box.min[X] == old.min[X], "xmin == old_xmin");
                INTERNAL_ASSERT_TEXT(box.min[Y] == old.min[Y], "ymin == old_ymin");
                INTERNAL_ASSERT_TEXT(box.max[X] == old.max[X], "xmax == old_xmax");
                INTERNAL_ASSERT_TEXT(box.max[Y] == old.max[Y], "ymax == old_ymax");
            }
        }
    }
    for (const AXIS axis : k_axes)
        compress_lines(axis, grid);
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::compress_lines(AXIS axis, const std::vector<int>& grid)
{
    std::vector<int> cells(m_size[axis]);
    POINT at;
    // The outer loop picks the line and the inner one runs along it. For axis X, at[Y] is the row
    // and cells receives its m_size[X] entries, so the rows reach append_line in ascending order.
    for (at[across(axis)] = 0; at[across(axis)] < m_size[across(axis)]; ++at[across(axis)]) {
        for (at[axis] = 0; at[axis] < m_size[axis]; ++at[axis])
            cells[at[axis]] = grid[at[X] * m_size[Y] + at[Y]];
        m_lines[axis].append_line(cells, static_cast<int>(m_block_info.size()));
    }
}

// Going down from the last block lets each one reuse the result of its neighbour to the right or above.
void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::compute_interesting_extents()
{
    // The extent comes out as at least 1, since the sweep starts one cell past the block's far
    // edge. The order of the blocks affects the speed and not correctness: a neighbour whose
    // extent is still 0 is crossed cell by cell.
    for (auto block = m_block_info.rbegin(); block != m_block_info.rend(); ++block)
        for (const AXIS axis : k_axes)
            block->interesting[axis] =
                std::min(find_end_of_dull_stretch(block->box, axis) - block->box.max[axis], k_max_block_delta[axis]);
}

// Sweeps the box's cross-section along the axis, past gaps and past blocks with the very same cross-section.
int FITCC_EXPAND_TO_BLOCK_UTIL_BODY::find_end_of_dull_stretch(const BOX& box, AXIS axis) const
{
    const LINE_MAP& lines = m_lines[axis];
    const AXIS side = across(axis);
    int position = box.max[axis] + 1;
    while (position < m_size[axis]) {
        // The box's first line sets what the other lines must show at this position: all in a gap,
        // or all in the same block.
        const int first = lines.block_at(box.min[side], position);
        int step = first == NO_BLOCK ? MAX_LOC_DELTA : 1;
        for (int line = box.min[side]; line <= box.max[side]; ++line) {
            // A mix of gap and block, or of two blocks, ends the stretch, because something here
            // may reach beyond the box's own span.
            if (lines.block_at(line, position) != first)
                return position;
            // The shortest gap among the lines limits the step, so no line's next block is jumped
            // over.
            if (first == NO_BLOCK)
                step = std::min(step, lines.skip_at(line, position));
        }
        INTERNAL_ASSERT_TEXT(first != NO_BLOCK || step <= k_max_block_delta[axis],
                             k_check_texts[axis].gap_fits_block_delta);
        if (first != NO_BLOCK) {
            const BLOCK_INFO& next = m_block_info[first];
            // Every line of the box has met this one block, so it spans at least as much as the
            // box does. A mismatch means that it reaches further and would widen an area more.
            if (!next.box.spans_same(box, side))
                return position;
            // The neighbour has the same cross-section, so whatever is dull for it is dull for
            // this box too, and its finished result can be taken over.
            if (next.interesting[axis] != 0)
                return next.box.max[axis] + next.interesting[axis];
        }
        position += step;
    }
    // Nothing further along the axis is of interest. The result is one past the last cell, which
    // ends any walk that jumps there.
    return m_size[axis];
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::print_statistics() const
{
    const int cell_size = sizeof(LOC_INFO);
    const int rows = static_cast<int>(m_lines[X].num_distinct_lines());
    const int columns = static_cast<int>(m_lines[Y].num_distinct_lines());
    const int uncompressed = m_size[X] * (m_size[Y] * cell_size + static_cast<int>(sizeof(LOC_INFO*)));
    // Each distinct row costs m_size[X] cells and each distinct column m_size[Y]. With a 100 by 50
    // grid, 4 distinct rows and 3 distinct columns, that is 100 * 4 + 50 * 3 = 550 cells instead
    // of 5000.
    const int compressed = cell_size * (m_size[X] * rows + m_size[Y] * columns);
    const int overhead = static_cast<int>(m_lines[X].overhead_size() + m_lines[Y].overhead_size());
    DEBUG_PRINTF("%s: Total uncompressed size was %d bytes.", k_class_name, uncompressed);
    DEBUG_PRINTF("%s: There were %d rows and %d columns in the compressed grid.", k_class_name, rows, columns);
    DEBUG_PRINTF("%s: Compressed grid size was %d bytes, and overhead size was %d bytes.", k_class_name, compressed,
                 overhead);
    DEBUG_PRINTF("%s: Compression ratio was %f:1.", k_class_name,
                 static_cast<double>(uncompressed) / (overhead + compressed));
}

// Checks in both directions: first that every block is found in the maps at each of its cells,
// then that each cell of the maps leads to a block around it or to a valid gap. It visits the
// whole grid, but only once per object.
void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::check_internal_data() const
{
    if (all_blocks_are_1x1())
        return;
    for (const BLOCK_INFO& block : m_block_info) {
        for (const AXIS axis : k_axes) {
            INTERNAL_ASSERT_TEXT(block.interesting[axis] > 0, k_check_texts[axis].step_is_positive);
            // Equality is allowed: an extent that ends at m_size[axis] means that no further block
            // is of interest.
            INTERNAL_ASSERT_TEXT(block.box.max[axis] + block.interesting[axis] <= m_size[axis],
                                 k_check_texts[axis].interesting_stays_on_grid);
        }
        for (int x = block.box.min[X]; x <= block.box.max[X]; ++x)
            for (int y = block.box.min[Y]; y <= block.box.max[Y]; ++y)
                check_block_cell(block, x, y);
    }
    for (int x = 0; x < m_size[X]; ++x)
        for (int y = 0; y < m_size[Y]; ++y)
            check_cell(x, y);
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::check_block_cell(const BLOCK_INFO& block, int x, int y) const
{
    // Row maps take (y, x) and column maps (x, y): the line comes first, then the position on it.
    // A gap must be ruled out before the block number is used as an index below.
    INTERNAL_ASSERT_TEXT(!m_lines[X].is_skip(y, x) && !m_lines[Y].is_skip(x, y),
                         "! is_skip( m_row_info[iy].loc_ptr[ix] ) && ! is_skip( m_col_info[ix].loc_ptr[iy] )");
    const int block_id = m_lines[X].block_at(y, x);
    INTERNAL_ASSERT_TEXT(block_id == m_lines[Y].block_at(x, y),
                         "m_row_info[iy].block_ids[m_row_info[iy].loc_ptr[ix].block_lookup] == "
                         "m_col_info[ix].block_ids[m_col_info[ix].loc_ptr[iy].block_lookup]");
    INTERNAL_ASSERT_TEXT(block_id < std::ssize(m_block_info), "block_ids[rc] < m_num_blocks");
    // Rectangles are compared and not numbers, because a block that lies on top of another is
    // found under the other's number.
    block.box.check_same_as(m_block_info[block_id].box);
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::check_cell(int x, int y) const
{
    const POINT cell{x, y};
    const int block_id = m_lines[X].block_at(y, x);
    if (block_id == NO_BLOCK) {
        for (const AXIS axis : k_axes) {
            // The line is chosen by the coordinate across the axis, and the position on it by the
            // one along the axis.
            const int skip = m_lines[axis].skip_at(cell[across(axis)], cell[axis]);
            INTERNAL_ASSERT_TEXT(skip > 0, k_check_texts[axis].step_is_positive);
            // A trailing gap ends exactly at m_size[axis]: on a line of 20 cells, position 17 may
            // hold a distance of 3 but not 4.
            INTERNAL_ASSERT_TEXT(cell[axis] + skip <= m_size[axis], k_check_texts[axis].skip_stays_on_grid);
        }
        return;
    }
    INTERNAL_ASSERT_TEXT(block_id < std::ssize(m_block_info), "block_id < m_num_blocks");
    const BOX& box = m_block_info[block_id].box;
    for (const AXIS axis : k_axes)
        INTERNAL_ASSERT_TEXT(box.min[axis] <= cell[axis] && cell[axis] <= box.max[axis],
                             k_check_texts[axis].cell_lies_in_block);
}

void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::dump_block_maps() const
{
    std::ostringstream out;
    const auto write = [&] {
        gen_write_developer_file("fitcc_expand_to_block_util_" + m_element_name + ".echo", out.str());
    };
    out << fmt::format("nx={}, ny={}\n", m_size[X], m_size[Y]);
    out << fmt::format("{} {} blocks\n", m_block_info.size(), m_element_name);
    int index = 0;
    for (const auto& [box, interesting] : m_block_info)
        out << stl_sprintf("Block %3d (%3d,%3d,%3d,%3d)   dx=%4d(->%4d)   dy=%4d(->%4d)\n", index++, box.min[X],
                           box.min[Y], box.max[X], box.max[Y], interesting[X], box.max[X] + interesting[X],
                           interesting[Y], box.max[Y] + interesting[Y]);
    if (all_blocks_are_1x1()) {
        out << "All blocks are 1x1, so nothing more to show\n";
        write();
        return;
    }

    out << stl_sprintf("   %4s  ", "");
    for (int x = 0; x < m_size[X]; ++x)
        out << stl_sprintf(" %8d", x);
    out << '\n' << stl_sprintf("   %4s +", "");
    for (int x = 0; x < m_size[X]; ++x)
        out << " ________";
    out << '\n';
    // The highest row is printed first, so that Y grows upwards in the text as X grows to the
    // right.
    for (int y = m_size[Y] - 1; y >= 0; --y) {
        out << stl_sprintf(" y=%4d |", y);
        for (int x = 0; x < m_size[X]; ++x) {
            const int block_id = m_lines[X].block_at(y, x);
            // A gap cell shows its distance upwards before the ^ and its distance to the right
            // before the >. A cell in a block shows stars and the block's number.
            out << (block_id == NO_BLOCK ? stl_sprintf(" %3d^%3d>", m_lines[Y].skip_at(x, y), m_lines[X].skip_at(y, x))
                                         : stl_sprintf(" ****%4d", block_id));
        }
        out << '\n';
    }
    write();
}

// The blocks that one edge of the area runs through widen it at right angles to that edge.
void FITCC_EXPAND_TO_BLOCK_UTIL_BODY::widen_along_line(AXIS axis, int line, const BOX& initial, BOX* widened) const
{
    const AXIS side = across(axis);
    // Starts at the edge's first cell even if that lies in the middle of a block; only the block's
    // far edge matters for going on.
    for (int position = initial.min[axis]; position <= initial.max[axis];) {
        const int block_id = m_lines[axis].block_at(line, position);
        int next = 0;
        if (block_id == NO_BLOCK) {
            next = position + m_lines[axis].skip_at(line, position);
        } else {
            const BLOCK_INFO& block = m_block_info[block_id];
            // Only the extent across the line is taken over. A block that also sticks out past the
            // end of this edge covers the corner cell, so the walk along the adjoining edge
            // accounts for that direction.
            widened->min[side] = std::min(widened->min[side], block.box.min[side]);
            widened->max[side] = std::max(widened->max[side], block.box.max[side]);
            // Jumps past everything known to have the same span or to be empty. Blocks skipped in
            // this way could not have changed min or max any further.
            next = block.box.max[axis] + block.interesting[axis];
        }
        // Without progress the loop would not end, so a zero step is caught here.
        INTERNAL_ASSERT_TEXT(next > position, k_check_texts[axis].step_is_positive);
        position = next;
    }
}

BOX FITCC_EXPAND_TO_BLOCK_UTIL_BODY::widen(const BOX& initial) const
{
    BOX widened = initial;
    if (!all_blocks_are_1x1()) {
        // Walking the four edges is enough, since a block that meets the rectangle but none of its
        // edges lies wholly inside. For (2,2)-(5,5) and a block at (4,4)-(6,7), the top edge
        // raises ymax to 7 and the right edge raises xmax to 6. Every walk uses the initial
        // rectangle, so blocks met only by the widened part are not followed.
        for (const AXIS axis : k_axes) {
            widen_along_line(axis, initial.min[across(axis)], initial, &widened);
            widen_along_line(axis, initial.max[across(axis)], initial, &widened);
        }
    }
    for (const AXIS axis : k_axes) {
        INTERNAL_ASSERT_TEXT(widened.min[axis] <= initial.min[axis], k_check_texts[axis].keeps_initial_min);
        INTERNAL_ASSERT_TEXT(initial.max[axis] <= widened.max[axis], k_check_texts[axis].keeps_initial_max);
    }
    return widened;
}

// Returns true if the constraint was widened or was an exact location. Both pointers may refer to
// the same object.
bool FITCC_EXPAND_TO_BLOCK_UTIL_BODY::expand(const FMAIN_LOCKED_CONSTRAINT* constraint,
                                             FMAIN_LOCKED_CONSTRAINT* returned_constraint) const
{
    INTERNAL_ASSERT(constraint);
    INTERNAL_ASSERT(returned_constraint);
    static const CFG_READ_ONCE<bool> s_trace("fitcc_expand_to_block_util_heroic_debug");

    // The copy keeps the original bounds available for the trace after the result has been written
    // through an aliased pointer.
    const FMAIN_LOCKED_CONSTRAINT input = *constraint;
    const BOX grid{{0, 0}, {m_size[X] - 1, m_size[Y] - 1}};
    const BOX initial{{std::max(input.get_xmin(), 0), std::max(input.get_ymin(), 0)},
                      {std::min(input.get_xmax(), grid.max[X]), std::min(input.get_ymax(), grid.max[Y])}};
    // A rectangle that is empty or wholly off the grid has no cells to widen, so it is passed on
    // with its bounds as they were.
    if (initial.min[X] > initial.max[X] || initial.min[Y] > initial.max[Y]) {
        *returned_constraint = input;
        return false;
    }

    const BOX widened = widen(initial);
    // An exact location counts as changed even if no block widens it, because the result is a
    // rectangle. The comparison is with the clipped rectangle, so clipping alone is not a change.
    const bool changed = input.is_specified_exactly() || widened != initial;
    const char* exactness = input.is_specified_exactly() ? "exact" : "inexact";
    // When nothing changed and input and output are the same object, it is left alone, including
    // any bounds beyond the grid. A separate output object instead receives the clipped rectangle
    // below, still with false as the return value.
    if (!changed && constraint == returned_constraint) {
        if (s_trace)
            DEBUG_PRINTF("expand_to_block %s preserved %s(%d,%d,%d,%d)", m_element_name.c_str(), exactness,
                         input.get_xmin(), input.get_ymin(), input.get_xmax(), input.get_ymax());
        return false;
    }

    // A result that covers the whole grid is given as a default-constructed constraint and not as
    // a rectangle with explicit bounds.
    const FMAIN_LOCKED_CONSTRAINT output =
        widened == grid ? FMAIN_LOCKED_CONSTRAINT()
                        : FMAIN_LOCKED_CONSTRAINT(widened.min[X], widened.min[Y], widened.max[X], widened.max[Y]);
    if (s_trace)
        DEBUG_PRINTF("expand_to_block %s %s %s(%d,%d,%d,%d) -> (%d,%d,%d,%d)", m_element_name.c_str(),
                     changed ? "changed" : "preserved", exactness, input.get_xmin(), input.get_ymin(), input.get_xmax(),
                     input.get_ymax(), output.get_xmin(), output.get_ymin(), output.get_xmax(), output.get_ymax());
    *returned_constraint = output;
    return changed;
}

// All the maps are built and checked here, so construction costs time in proportion to the grid,
// and one object is best kept for many queries about the same element.
FITCC_EXPAND_TO_BLOCK_UTIL::FITCC_EXPAND_TO_BLOCK_UTIL(const FITCC_ENV* env, DEV_ELEMENT_ENUM element)
    : m_body(std::make_unique<FITCC_EXPAND_TO_BLOCK_UTIL_BODY>(env, element))
{}

// Defined here because deleting the body through unique_ptr needs its complete type, which exists
// only in this file.
FITCC_EXPAND_TO_BLOCK_UTIL::~FITCC_EXPAND_TO_BLOCK_UTIL() = default;

bool FITCC_EXPAND_TO_BLOCK_UTIL::expand(const FMAIN_LOCKED_CONSTRAINT* constraint,
                                        FMAIN_LOCKED_CONSTRAINT* returned_constraint) const
{
    return m_body->expand(constraint, returned_constraint);
}
