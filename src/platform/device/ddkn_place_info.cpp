/*
 * Keeps a die's placement blocks in one list and finds them by global id or by grid cell.
 * add_block makes a block at once, while repeat_blocks files where copies of earlier blocks will
 * lie, and make builds a group of copies when a query first needs it. Queries by cell go through
 * visit_blocks_covering and an index that is rebuilt after more blocks were filed. Queries by id
 * rest on a table of list positions, with make_repeated for copies still to be made. Const queries
 * may therefore write to the list, the table and the index.
 */
#include "platform/device/ddkn_place_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

namespace {

// Takes null, so that an unknown block and a missing relative both come out as the illegal id.
DEV_GLOBAL_ID gid_of(const DDKN_PLACE_BLOCK* block)
{
    return block ? block->get_global_id() : DEV_ILLEGAL_GLOBAL_ID;
}

} // namespace

// The blocks lie in zeroed room, made in place and never destroyed.
static_assert(std::is_trivially_copyable_v<DDKN_PLACE_BLOCK> && std::is_trivially_destructible_v<DDKN_PLACE_BLOCK>);

const DDKN_PLACE_BLOCK* DDKN_PLACE_BLOCK::get_top_level_block() const
{
    const DDKN_PLACE_BLOCK* block = this;
    while (block->m_parent)
        block = block->m_parent;
    return block;
}

DEV_GLOBAL_ID DDKN_PLACE_BLOCK_HIERARCHY_INFO::get_parent(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = m_place_info.get_place_block(gid);
    return gid_of(block ? block->m_parent : nullptr);
}

// A block that is not contained gives the illegal id here, whereas get_top_level_block returns a
// block without a parent as itself.
DEV_GLOBAL_ID DDKN_PLACE_BLOCK_HIERARCHY_INFO::get_top_level_parent(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = m_place_info.get_place_block(gid);
    return gid_of(block && block->is_contained() ? block->get_top_level_block() : nullptr);
}

// Starts a walk that get_next_sibling continues until the illegal id. adopt links a new child
// after the last one, and make links copied children in ascending order of their ids.
DEV_GLOBAL_ID DDKN_PLACE_BLOCK_HIERARCHY_INFO::get_first_child(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = m_place_info.get_place_block(gid);
    return gid_of(block ? block->m_first_child : nullptr);
}

DEV_GLOBAL_ID DDKN_PLACE_BLOCK_HIERARCHY_INFO::get_next_sibling(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = m_place_info.get_place_block(gid);
    return gid_of(block ? block->m_next_sibling : nullptr);
}

// The two tables have a slot for each element value below DEV_ELEMENT_MAX, because they are
// indexed by element.
DDKN_PLACE_INFO::DDKN_PLACE_INFO(const DDKN_DIE_INFO& die, int nx, int ny)
    : m_die(die), m_nx(nx), m_ny(ny), m_type_of(DEV_ELEMENT_MAX), m_roles_of(DEV_ELEMENT_MAX)
{}

// The runs of blocks whose origin is the cell, merged in the order of the list with the larger blocks that reach it
// from another origin.
template <class VISIT>
bool DDKN_PLACE_INFO::visit_blocks_covering(int x, int y, VISIT visit) const
{
    // A visitor that returns true ends the walk, and that is the result; false asks for the next
    // block. Off the grid nothing is visited.
    if (!is_on_grid(x, y))
        return false;
    // Has to come before the spans are taken. Making copies during the walk fills room that is
    // already filed and adds no runs or larger blocks, so the index stays valid.
    index_blocks_by_cell();
    const std::size_t cell = cell_of(x, y);
    // Two neighbouring entries of m_large_first bound the cell's share of m_cell_large: 5 and 8
    // give the three entries at 5, 6 and 7.
    const std::span<const std::uint32_t> large =
        std::span(m_cell_large).subspan(m_large_first[cell], m_large_first[cell + 1] - m_large_first[cell]);
    std::size_t next_large = 0;
    // Visits the larger blocks that stand in the list before the position. next_large lives
    // outside the lambda and moves on from call to call, so each is visited once in a walk.
    const auto visit_large_before = [&](std::uint32_t position) {
        for (; next_large < large.size() && m_large_blocks[large[next_large]].position < position; ++next_large) {
            const LARGE_BLOCK& block = m_large_blocks[large[next_large]];
            // The room of a copy holds no block until make fills it, so its group is made before
            // the block is read.
            if (block.repeat != k_no_repeat)
                make(block.repeat);
            if (visit(std::as_const(m_blocks)[block.position]))
                return true;
        }
        return false;
    };
    for (std::uint32_t run = m_runs_first[cell]; run < m_runs_first[cell + 1]; ++run) {
        const ORIGIN_RUN& blocks = m_origin_runs[m_cell_runs[run]];
        if (blocks.repeat != k_no_repeat && !m_repeats[blocks.repeat].made)
            make(blocks.repeat);
        // side_by_side may stop short of blocks.end where the blocks cease to be adjacent in
        // memory; the outer loop then goes on from the position reached.
        for (std::uint32_t position = blocks.first; position < blocks.end;)
            for (const DDKN_PLACE_BLOCK& block : std::as_const(m_blocks).side_by_side(position, blocks.end)) {
                // Keeps list order across both sources. If the run holds positions 10 and 11, and
                // larger blocks at 4 and 20 reach the cell, the visits go 4, 10, 11, and the call
                // after the loops adds 20.
                if ((next_large < large.size() && visit_large_before(position)) || visit(block))
                    return true;
                ++position;
            }
    }
    // The highest value lets through all the larger blocks that remain, which are the whole answer
    // for a cell where no block has its origin.
    return visit_large_before(UINT32_MAX);
}

template <class TEST>
DEV_GLOBAL_ID DDKN_PLACE_INFO::first_covering(int x, int y, TEST test) const
{
    // The earliest match in the list wins; with no match, or off the grid, the illegal id stays.
    DEV_GLOBAL_ID found = DEV_ILLEGAL_GLOBAL_ID;
    visit_blocks_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        if (!test(block))
            return false;
        found = block.get_global_id();
        return true;
    });
    return found;
}

template <class TEST>
std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::all_covering(int x, int y, TEST test) const
{
    std::vector<DEV_GLOBAL_ID> gids;
    visit_blocks_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        if (test(block))
            gids.push_back(block.get_global_id());
        return false;
    });
    return gids;
}

bool DDKN_PLACE_INFO::is_data_loaded() const
{
    return m_die.is_data_loaded(DEV_DIE_INFO_TYPE_PLACE);
}

const DDKN_PLACE_BLOCK* DDKN_PLACE_INFO::get_place_block(DEV_GLOBAL_ID gid) const
{
    return block_of(gid);
}

namespace {

// Must be a power of two, as the rounding below works by masks. The value is 2,097,152 bytes.
constexpr std::uintptr_t k_huge_page_bytes = std::uintptr_t{2} << 20;

// The room of a list whose blocks are all to be made now, such as the copies of a large part's repeated blocks, 97 MB
// on SR720KB1152C6, may take huge pages where none of its pages is written yet. Its chunks are mapped on small pages,
// so that a few copies made here and there cost a page each, and writing all of them then took a fault, and freeing
// them at the end of the process a page, for every 4 kB. A chunk is smaller than a huge page, but the kernel maps one
// after another side by side: the huge pages that lie wholly in such a stretch of chunks are advised, as a hint alone.
void advise_huge_pages(const DDKN_PLACE_BLOCK_LIST& blocks)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> stretches; // the first byte and the end of each chunk
    for (std::size_t position = 0; position < blocks.size();) {
        const std::span<const DDKN_PLACE_BLOCK> chunk = blocks.side_by_side(position, blocks.size());
        const auto first = reinterpret_cast<std::uintptr_t>(chunk.data());
        stretches.emplace_back(first, first + chunk.size_bytes());
        position += chunk.size();
    }
    // The chunks were gathered in list order, which need not be the order of their addresses;
    // sorting puts neighbours in memory next to each other.
    std::ranges::sort(stretches);
    for (std::size_t from = 0; from < stretches.size();) {
        std::size_t to = from + 1;
        // A stretch goes on while a chunk begins at the very byte where the one before it ends.
        while (to < stretches.size() && stretches[to].first == stretches[to - 1].second)
            ++to;
        // The start is rounded up and the end down, so that memory beyond the stretch is not
        // advised. A stretch from 3 MB to 9 MB is advised from 4 MB to 8 MB; one from 3 MB to 5 MB
        // shrinks to nothing and is passed over.
        const std::uintptr_t start = (stretches[from].first + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
        const std::uintptr_t end = stretches[to - 1].second & ~(k_huge_page_bytes - 1);
        if (start < end)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        from = to;
    }
}

} // namespace

// Whoever gets the whole list may read any position in it, so all copies still outstanding are
// made first.
const DDKN_PLACE_BLOCK_LIST& DDKN_PLACE_INFO::get_block_list() const
{
    if (m_repeats_to_make == 0)
        return m_blocks;
    advise_huge_pages(m_blocks);
    // make lowers m_repeats_to_make and passes over groups already made, so the loop ends with the
    // last group outstanding and not with the last group of all.
    for (std::uint32_t repeat = 0; m_repeats_to_make > 0 && repeat < m_repeats.size(); ++repeat)
        make(repeat);
    return m_blocks;
}

const DDKN_BLK_SUBBLOCK_INFO* DDKN_PLACE_INFO::get_subblock_info(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = get_place_block(gid);
    return block ? block->m_role : nullptr;
}

int DDKN_PLACE_INFO::get_num_element(DEV_ELEMENT_ENUM element) const
{
    // An element with no described type counts 0 here, even if the die has elements of it.
    return get_block_type(element) ? m_die.get_num_elements(element) : 0;
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const
{
    // The die turns the index into an id; an element that is no placement block then gives the
    // illegal id.
    return gid_of(get_place_block(m_die.get_global_id(element, index)));
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const
{
    return first_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        // A negative sub-location matches any.
        return (sub_location < 0 || block.m_sub_location == sub_location) && block.get_element_enum() == element;
    });
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(int level, int x, int y, int sub_location) const
{
    return first_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        return block.m_level == level && block.m_sub_location == sub_location;
    });
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(int x, int y, int sub_location) const
{
    // A sub-location given here means one at level 0. Without one the first block that is not
    // contained is taken, whatever its level: a block with children stands above level 0.
    if (sub_location >= 0)
        return get_global_id(0, x, y, sub_location);
    return first_covering(x, y, [](const DDKN_PLACE_BLOCK& block) { return !block.is_contained(); });
}

int DDKN_PLACE_INFO::get_max_third_coordinate(int level, int x, int y) const
{
    // Stays -1 when no block of the level covers the cell. The result is a coordinate and not a
    // count: sub-locations 0, 1 and 3 give 3.
    int highest = -1;
    visit_blocks_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        if (block.m_level == level && block.m_sub_location > highest)
            highest = block.m_sub_location;
        return false;
    });
    return highest;
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_blocks_at_coordinate(int level, int x, int y) const
{
    return all_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) { return block.m_level == level; });
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_blocks_at_coordinate(DEV_ELEMENT_ENUM element, int x, int y) const
{
    return all_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) { return block.get_element_enum() == element; });
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_top_level_blocks_at_coordinate(int x, int y) const
{
    return all_covering(x, y, [](const DDKN_PLACE_BLOCK& block) { return !block.is_contained(); });
}

// Adds to what the vector already holds, in list order.
void DDKN_PLACE_INFO::append_blocks_covering(int x, int y, std::vector<const DDKN_PLACE_BLOCK*>& blocks) const
{
    visit_blocks_covering(x, y, [&](const DDKN_PLACE_BLOCK& block) {
        blocks.push_back(&block);
        return false;
    });
}

const DDKN_BLK_TYPE_INFO* DDKN_PLACE_INFO::get_block_type(DEV_ELEMENT_ENUM element) const
{
    const auto found = m_types.find(element);
    return found == m_types.end() ? nullptr : &found->second;
}

std::vector<const DDKN_BLK_TYPE_INFO*> DDKN_PLACE_INFO::get_blk_type_info_list() const
{
    std::vector<const DDKN_BLK_TYPE_INFO*> types;
    for (const auto& [element, type] : m_types)
        types.push_back(&type);
    return types;
}

std::span<const DDKN_SITE_REACH> DDKN_PLACE_INFO::get_reaches(DEV_GLOBAL_ID from) const
{
    const auto found = m_reaches.find(from);
    return found == m_reaches.end() ? std::span<const DDKN_SITE_REACH>() : found->second;
}

bool DDKN_PLACE_INFO::takes_fixed_input(DEV_GLOBAL_ID site, DB_INPUT_PORT_TYPE input) const
{
    // The router asks for every connection; most dies have no such sites.
    return !m_fixed_inputs.empty() && m_fixed_inputs.contains({site, input});
}

bool DDKN_PLACE_INFO::is_fixed_input(DEV_GLOBAL_ID site, DB_INPUT_PORT_TYPE input) const
{
    const auto found = m_fixed_inputs.find({site, input});
    // The pair's value decides: a listed pair whose value is false passes takes_fixed_input but
    // not this test.
    return found != m_fixed_inputs.end() && found->second;
}

DDKN_BLK_TYPE_INFO& DDKN_PLACE_INFO::describe_block_type(DEV_ELEMENT_ENUM element)
{
    // An element outside the table goes straight to the map. try_emplace leaves an existing type
    // as it is, so asking again returns the same object.
    if (element <= DEV_ELEMENT_INVALID || element >= DEV_ELEMENT_MAX)
        return m_types.try_emplace(element, element).first->second;
    // A reference to the slot, so that filling it spares the next call the map search. Blocks and
    // slots keep the type's address, so m_types must not move its values as it grows.
    DDKN_BLK_TYPE_INFO*& type = m_type_of[element];
    if (!type)
        type = &m_types.try_emplace(element, element).first->second;
    return *type;
}

void DDKN_PLACE_INFO::add_block(DEV_GLOBAL_ID gid, const DDKN_BLOCK_SPEC& spec)
{
    INTERNAL_ASSERT(is_on_grid(spec.x + spec.width - 1, spec.y + spec.height - 1));
    // The table holds the list position plus one, since 0, which resize fills in, means no block.
    // The first block in the list is thus stored as 1, and an id can be given once.
    INTERNAL_ASSERT(gid >= m_position_of_gid.size() || m_position_of_gid[gid] == 0);
    DDKN_BLK_TYPE_INFO& type = describe_block_type(spec.element);
    const std::size_t position = m_blocks.size();
    DDKN_PLACE_BLOCK& block = m_blocks.emplace_back();
    block.m_gid = gid;
    block.m_x = static_cast<std::int16_t>(spec.x);
    block.m_y = static_cast<std::int16_t>(spec.y);
    block.m_sub_location = static_cast<std::int16_t>(spec.sub_location);
    // A negative z in the spec means none was given, and the sub-location serves instead.
    block.m_z = static_cast<std::int16_t>(spec.z >= 0 ? spec.z : spec.sub_location);
    block.m_type = &type;
    block.m_form = &describe_form(type, spec);
    block.m_role = &find_role(spec.element, spec.name);
    note_block(position, k_no_repeat, spec.x, spec.y, spec.width, spec.height);

    if (gid >= m_position_of_gid.size())
        m_position_of_gid.resize(gid + 1);
    m_position_of_gid[gid] = static_cast<std::uint32_t>(position + 1);
    // The parent must have been added before. Adoption comes last because it passes the child's
    // role on to the parent's form and so needs m_role set.
    if (spec.parent != DEV_ILLEGAL_GLOBAL_ID) {
        DDKN_PLACE_BLOCK* parent = block_of(spec.parent);
        INTERNAL_ASSERT(parent != nullptr);
        adopt(*parent, block);
    }
}

// The copies keep the kinds, forms, roles and levels of their originals, which adopting them would give them again.
// They are filed by cell now and made when first asked about: a die repeats most of its blocks.
void DDKN_PLACE_INFO::repeat_blocks(DEV_GLOBAL_ID first, DEV_GLOBAL_ID to, int count, int dx, int dy, int times,
                                    int step)
{
    // Copies get ids above those of the originals, and groups must come in ascending order of
    // their ids, because make_repeated finds a group by binary search.
    INTERNAL_ASSERT(count > 0 && times > 0 && first + count <= to && (m_repeats.empty() || m_repeats.back().to < to));
    INTERNAL_ASSERT(to >= m_position_of_gid.size());
    const REPEATED_BLOCKS& blocks = describe_repeated(first, count);
    // step may be negative, so either the first or the last copy can lie lowest, and the test
    // takes both into account. With dy 10, step -2 and 4 times, the last copy is moved by 4.
    const int last_dy = dy + (times - 1) * step;
    INTERNAL_ASSERT(is_on_grid(blocks.low_x + dx, std::min(blocks.low_y + dy, blocks.low_y + last_dy)) &&
                    is_on_grid(blocks.high_x + dx, std::max(blocks.high_y + dy, blocks.high_y + last_dy)));
    // The copies lie one after the other in the list, as they would one call at a time.
    auto position = static_cast<std::uint32_t>(m_blocks.add_room(static_cast<std::size_t>(count) * times));
    // Ids and positions advance together: 3 blocks repeated twice to 100 take ids 100 to 102, then
    // 103 to 105.
    for (int time = 0; time < times; ++time, dy += step, to += count, position += count) {
        const auto repeat = static_cast<std::uint32_t>(m_repeats.size());
        for (const ORIGIN_RUN& run : blocks.runs) {
            // Moving one column changes the cell number by m_ny and moving one row by 1: with m_ny
            // 50, dx 2 and dy 3 add 103. The cast keeps the product signed, so that a negative dx
            // leads to a lower cell.
            const std::size_t cell = run.cell + static_cast<std::ptrdiff_t>(dx) * m_ny + dy;
            m_origin_runs.push_back({.cell = static_cast<std::uint32_t>(cell),
                                     .first = position + run.first,
                                     .end = position + run.end,
                                     .repeat = repeat});
        }
        // Taken by value, because the description keeps offsets within the group and serves the
        // next time and later calls too.
        for (LARGE_BLOCK large : blocks.large) {
            large.position += position;
            large.repeat = repeat;
            large.x = static_cast<std::int16_t>(large.x + dx);
            large.y = static_cast<std::int16_t>(large.y + dy);
            m_large_blocks.push_back(large);
        }
        m_repeats.push_back({.to = to,
                             .first = first,
                             .position = position,
                             .count = static_cast<std::uint32_t>(count),
                             .dx = static_cast<std::int16_t>(dx),
                             .dy = static_cast<std::int16_t>(dy)});
    }
    m_repeats_to_make += times;
}

// Once for each run of originals: a die repeats a few runs many times.
const DDKN_PLACE_INFO::REPEATED_BLOCKS& DDKN_PLACE_INFO::describe_repeated(DEV_GLOBAL_ID first, int count)
{
    const auto [found, is_new] = m_repeated.try_emplace({first, count});
    REPEATED_BLOCKS& blocks = found->second;
    if (!is_new)
        return blocks;
    // Starting beyond both ends lets the first original set all four bounds.
    blocks.low_x = blocks.low_y = std::numeric_limits<int>::max();
    blocks.high_x = blocks.high_y = std::numeric_limits<int>::min();
    for (int offset = 0; offset < count; ++offset) {
        const DDKN_PLACE_BLOCK* original = block_of(first + offset);
        INTERNAL_ASSERT(original != nullptr);
        // A parent has to lie in the same run, because make finds its copy by its offset from
        // first.
        INTERNAL_ASSERT(!original->m_parent ||
                        (original->m_parent->m_gid >= first && original->m_parent->m_gid < first + offset));
        const int width = original->get_width(), height = original->get_height();
        // Filed with the offset for a position and no group; repeat_blocks puts in the real values
        // for each time.
        file_block(blocks.runs, blocks.large, offset, k_no_repeat, original->m_x, original->m_y, width, height);
        blocks.low_x = std::min(blocks.low_x, static_cast<int>(original->m_x));
        blocks.low_y = std::min(blocks.low_y, static_cast<int>(original->m_y));
        blocks.high_x = std::max(blocks.high_x, original->m_x + width - 1);
        blocks.high_y = std::max(blocks.high_y, original->m_y + height - 1);
    }
    return blocks;
}

DDKN_PLACE_BLOCK* DDKN_PLACE_INFO::make_repeated(DEV_GLOBAL_ID gid) const
{
    // The copies come in ascending runs of global ids, so that one past the last copy, as every routing element is,
    // is no block to make: the routing's questions of whether an element is a block need no search.
    if (m_repeats.empty() || gid >= m_repeats.back().to + m_repeats.back().count)
        return nullptr;
    // Finds the first group that begins past the id, so the one before it is the sole candidate.
    // With groups of 50 at 100 and 200, id 120 belongs to the first, while 170 is 70 past its
    // start and belongs to none.
    const auto after = std::ranges::upper_bound(m_repeats, gid, {}, &REPEAT::to);
    if (after == m_repeats.begin())
        return nullptr;
    const REPEAT& repeat = *std::prev(after);
    // A group already made has its ids in m_position_of_gid, so there is nothing left to make for
    // it.
    if (repeat.made || gid - repeat.to >= repeat.count)
        return nullptr;
    make(static_cast<std::uint32_t>(std::prev(after) - m_repeats.begin()));
    return &m_blocks[m_position_of_gid[gid] - 1];
}

// As the originals are, moved; the parents lie among them.
void DDKN_PLACE_INFO::make(std::uint32_t number) const
{
    REPEAT& repeat = m_repeats[number];
    if (repeat.made)
        return;
    repeat.made = true;
    --m_repeats_to_make;
    std::vector<const DDKN_PLACE_BLOCK*> originals(repeat.count);
    for (std::uint32_t offset = 0; offset < repeat.count; ++offset)
        originals[offset] = block_of(repeat.first + offset);
    // Remembers the last child linked under each parent, null at first, so that appending the next
    // one needs no walk along the siblings.
    std::vector<DDKN_PLACE_BLOCK*> last_children(repeat.count); // by the original's offset
    for (std::uint32_t offset = 0; offset < repeat.count; ++offset) {
        const DDKN_PLACE_BLOCK* original = originals[offset];
        DDKN_PLACE_BLOCK& block = m_blocks.make(repeat.position + offset, *original);
        block.m_gid = repeat.to + offset;
        block.m_x = static_cast<std::int16_t>(original->m_x + repeat.dx);
        block.m_y = static_cast<std::int16_t>(original->m_y + repeat.dy);
        // The links came over from the original and lead to its relatives, so they are cleared and
        // built again among the copies. A parent has to stand before its children in the run, as
        // making it clears the m_first_child that a child sets.
        block.m_parent = block.m_first_child = block.m_next_sibling = nullptr;
        if (original->m_parent) {
            // The parent's offset among the originals is also its offset among the copies: in a
            // run from 100, parent 102 has offset 2.
            const DEV_GLOBAL_ID parent = original->m_parent->m_gid - repeat.first;
            DDKN_PLACE_BLOCK& copied_parent = m_blocks[repeat.position + parent];
            block.m_parent = &copied_parent;
            DDKN_PLACE_BLOCK*& last_child = last_children[parent];
            (last_child ? last_child->m_next_sibling : copied_parent.m_first_child) = &block;
            last_child = &block;
        }
    }
    const DEV_GLOBAL_ID end = repeat.to + repeat.count;
    // Groups may be made in any order. Ids passed over by the resize get 0 and so still count as
    // having no block.
    if (end > m_position_of_gid.size())
        m_position_of_gid.resize(end);
    for (std::uint32_t offset = 0; offset < repeat.count; ++offset)
        m_position_of_gid[repeat.to + offset] = repeat.position + offset + 1;
}

void DDKN_PLACE_INFO::note_block(std::size_t position, std::uint32_t repeat, int x, int y, int width, int height)
{
    file_block(m_origin_runs, m_large_blocks, position, repeat, x, y, width, height);
}

void DDKN_PLACE_INFO::file_block(std::vector<ORIGIN_RUN>& runs, std::vector<LARGE_BLOCK>& large, std::size_t position,
                                 std::uint32_t repeat, int x, int y, int width, int height) const
{
    const auto cell = static_cast<std::uint32_t>(cell_of(x, y));
    const auto at = static_cast<std::uint32_t>(position);
    // A block joins the last run if it shares its cell and group and follows it directly in the
    // list. Positions 7, 8 and 9 on one cell become a single run with first 7 and end 10.
    if (!runs.empty() && runs.back().cell == cell && runs.back().end == at && runs.back().repeat == repeat)
        ++runs.back().end;
    else
        runs.push_back({.cell = cell, .first = at, .end = at + 1, .repeat = repeat});
    // A block of one cell is found through its run alone. A larger one is filed in both lists, as
    // the run leads to its origin and not to the other cells it covers.
    if (width != 1 || height != 1)
        large.push_back({.position = at,
                         .repeat = repeat,
                         .x = static_cast<std::int16_t>(x),
                         .y = static_cast<std::int16_t>(y),
                         .width = static_cast<std::int16_t>(width),
                         .height = static_cast<std::int16_t>(height)});
}

std::size_t DDKN_PLACE_BLOCK_LIST::add_room(std::size_t count)
{
    const std::size_t position = m_size;
    m_size += count;
    // Adds chunks until they have room for m_size blocks. No block is copied as the list grows,
    // which the pointers between parents, children and siblings rely on.
    while (m_chunks.size() << k_chunk_bits < m_size)
        m_chunks.emplace_back(k_chunk_size * sizeof(DDKN_PLACE_BLOCK));
    return position;
}

DDKN_BLK_PHYSICAL_IMPLEMENTATION& DDKN_PLACE_INFO::describe_form(DDKN_BLK_TYPE_INFO& type, const DDKN_BLOCK_SPEC& spec)
{
    // A deque leaves its elements in place when one is added at the end, and blocks keep pointers
    // to their forms.
    std::deque<DDKN_BLK_PHYSICAL_IMPLEMENTATION>& forms = type.m_forms;
    for (DDKN_BLK_PHYSICAL_IMPLEMENTATION& form : forms)
        if (form.m_mode == spec.mode && form.m_width == spec.width && form.m_height == spec.height)
            return form;
    DDKN_BLK_PHYSICAL_IMPLEMENTATION& form = forms.emplace_back();
    form.m_mode = spec.mode;
    form.m_width = spec.width;
    form.m_height = spec.height;
    return form;
}

const DDKN_BLK_SUBBLOCK_INFO& DDKN_PLACE_INFO::find_role(DEV_ELEMENT_ENUM element, std::string_view name)
{
    std::vector<const DDKN_BLK_SUBBLOCK_INFO*>& roles = m_roles_of[element];
    // One object for each pair of element and name, so that roles can be compared by address, as
    // adopt does.
    for (const DDKN_BLK_SUBBLOCK_INFO* role : roles)
        if (role->get_name() == name)
            return *role;
    return *roles.emplace_back(&m_roles.emplace_back(element, std::string(name)));
}

void DDKN_PLACE_INFO::adopt(DDKN_PLACE_BLOCK& parent, DDKN_PLACE_BLOCK& child)
{
    child.m_parent = &parent;
    // The blocks that are not copies are few, and have few children each.
    DDKN_PLACE_BLOCK** end = &parent.m_first_child;
    while (*end)
        end = &(*end)->m_next_sibling;
    *end = &child;

    std::vector<const DDKN_BLK_SUBBLOCK_INFO*>& roles = parent.m_form->m_subblocks;
    // The form is shared by the blocks of its type with the same mode and size, so a role is
    // listed once however many of them adopt a child with it.
    if (std::ranges::find(roles, child.m_role) == roles.end())
        roles.push_back(child.m_role);

    // Carries the rule that a parent stands above its children up to the top. A first child at
    // level 0 lifts its parent to 1 and the grandparent to 2; a second one at level 0 changes
    // nothing.
    for (DDKN_PLACE_BLOCK* inner = &child; inner->m_parent; inner = inner->m_parent)
        if (inner->m_parent->m_level <= inner->m_level)
            inner->m_parent->m_level = static_cast<std::int16_t>(inner->m_level + 1);
}

void DDKN_PLACE_INFO::index_blocks_by_cell() const
{
    if (!are_cells_indexed())
        index_cells();
}

bool DDKN_PLACE_INFO::are_cells_indexed() const
{
    // The filed lists grow and do not shrink, so equal sizes mean that nothing was filed since.
    // The first test tells an index never built from one built over empty lists.
    return !m_runs_first.empty() && m_indexed_runs == m_origin_runs.size() && m_indexed_large == m_large_blocks.size();
}

// Deals the runs out by cell in their order, and the larger blocks to each cell that they cover beside their origin.
void DDKN_PLACE_INFO::index_cells() const
{
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    const auto deal = [cells](std::size_t count, auto for_each_cell, std::vector<std::uint32_t>& first,
                              std::vector<std::uint32_t>& dealt) {
        // Counts each cell's items one slot to the right, so that the running sum turns the counts
        // into starts. Counts of 2, 0 and 3 become 0, 2, 2, 5, where a cell's entry and the next
        // one bound its items.
        first.assign(cells + 1, 0);
        for (std::size_t item = 0; item < count; ++item)
            for_each_cell(item, [&](std::size_t cell) { ++first[cell + 1]; });
        std::partial_sum(first.begin(), first.end(), first.begin());
        // A write place for each cell that moves on with every item, kept apart because first must
        // go on holding the starts. Items are dealt in ascending order, which the merge in
        // visit_blocks_covering needs.
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        dealt.resize(first.back());
        for (std::size_t item = 0; item < count; ++item)
            for_each_cell(item, [&](std::size_t cell) { dealt[next[cell]++] = static_cast<std::uint32_t>(item); });
    };
    deal(
        m_origin_runs.size(), [this](std::size_t run, auto visit) { visit(m_origin_runs[run].cell); }, m_runs_first,
        m_cell_runs);
    deal(
        m_large_blocks.size(),
        [this](std::size_t item, auto visit) {
            // The origin is left out because the block's run already stands there, and the block
            // would be visited twice: one of 2 by 2 cells is dealt to the other three.
            const LARGE_BLOCK& block = m_large_blocks[item];
            for (int dx = 0; dx < block.width; ++dx)
                for (int dy = 0; dy < block.height; ++dy)
                    if (dx != 0 || dy != 0)
                        visit(cell_of(block.x + dx, block.y + dy));
        },
        m_large_first, m_cell_large);
    // Noted after both lists are dealt, so that are_cells_indexed compares against what the index
    // really covers.
    m_indexed_runs = m_origin_runs.size();
    m_indexed_large = m_large_blocks.size();
}
