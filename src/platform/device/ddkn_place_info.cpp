#include "platform/device/ddkn_place_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>
#include <numeric>

namespace {

using BLOCKS = std::span<const DDKN_PLACE_BLOCK* const>;

DEV_GLOBAL_ID gid_of(const DDKN_PLACE_BLOCK* block)
{
    return block ? block->get_global_id() : DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID first_where(const BLOCKS& blocks, auto test)
{
    for (const DDKN_PLACE_BLOCK* block : blocks)
        if (test(*block))
            return block->get_global_id();
    return DEV_ILLEGAL_GLOBAL_ID;
}

std::vector<DEV_GLOBAL_ID> all_where(const BLOCKS& blocks, auto test)
{
    std::vector<DEV_GLOBAL_ID> gids;
    for (const DDKN_PLACE_BLOCK* block : blocks)
        if (test(*block))
            gids.push_back(block->get_global_id());
    return gids;
}

} // namespace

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

DEV_GLOBAL_ID DDKN_PLACE_BLOCK_HIERARCHY_INFO::get_top_level_parent(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = m_place_info.get_place_block(gid);
    return gid_of(block && block->is_contained() ? block->get_top_level_block() : nullptr);
}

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

DDKN_PLACE_INFO::DDKN_PLACE_INFO(const DDKN_DIE_INFO& die, int nx, int ny)
    : m_die(die), m_nx(nx), m_ny(ny), m_cell_first(static_cast<std::size_t>(nx) * ny + 1), m_type_of(DEV_ELEMENT_MAX),
      m_roles_of(DEV_ELEMENT_MAX)
{}

bool DDKN_PLACE_INFO::is_data_loaded() const
{
    return m_die.is_data_loaded(DEV_DIE_INFO_TYPE_PLACE);
}

const DDKN_PLACE_BLOCK* DDKN_PLACE_INFO::get_place_block(DEV_GLOBAL_ID gid) const
{
    return gid < m_block_of_gid.size() ? m_block_of_gid[gid] : nullptr;
}

const DDKN_BLK_SUBBLOCK_INFO* DDKN_PLACE_INFO::get_subblock_info(DEV_GLOBAL_ID gid) const
{
    const DDKN_PLACE_BLOCK* block = get_place_block(gid);
    return block ? block->m_role : nullptr;
}

int DDKN_PLACE_INFO::get_num_element(DEV_ELEMENT_ENUM element) const
{
    return get_block_type(element) ? m_die.get_num_elements(element) : 0;
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const
{
    return gid_of(get_place_block(m_die.get_global_id(element, index)));
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const
{
    return first_where(blocks_covering(x, y), [&](const DDKN_PLACE_BLOCK& block) {
        return (sub_location < 0 || block.m_sub_location == sub_location) && block.get_element_enum() == element;
    });
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(int level, int x, int y, int sub_location) const
{
    return first_where(blocks_covering(x, y), [&](const DDKN_PLACE_BLOCK& block) {
        return block.m_level == level && block.m_sub_location == sub_location;
    });
}

DEV_GLOBAL_ID DDKN_PLACE_INFO::get_global_id(int x, int y, int sub_location) const
{
    if (sub_location >= 0)
        return get_global_id(0, x, y, sub_location);
    return first_where(blocks_covering(x, y), [](const DDKN_PLACE_BLOCK& block) { return !block.is_contained(); });
}

int DDKN_PLACE_INFO::get_max_third_coordinate(int level, int x, int y) const
{
    int highest = -1;
    for (const DDKN_PLACE_BLOCK* block : blocks_covering(x, y))
        if (block->m_level == level && block->m_sub_location > highest)
            highest = block->m_sub_location;
    return highest;
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_blocks_at_coordinate(int level, int x, int y) const
{
    return all_where(blocks_covering(x, y), [&](const DDKN_PLACE_BLOCK& block) { return block.m_level == level; });
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_blocks_at_coordinate(DEV_ELEMENT_ENUM element, int x, int y) const
{
    return all_where(blocks_covering(x, y),
                     [&](const DDKN_PLACE_BLOCK& block) { return block.get_element_enum() == element; });
}

std::vector<DEV_GLOBAL_ID> DDKN_PLACE_INFO::get_top_level_blocks_at_coordinate(int x, int y) const
{
    return all_where(blocks_covering(x, y), [](const DDKN_PLACE_BLOCK& block) { return !block.is_contained(); });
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
    return found != m_fixed_inputs.end() && found->second;
}

DDKN_BLK_TYPE_INFO& DDKN_PLACE_INFO::describe_block_type(DEV_ELEMENT_ENUM element)
{
    if (element <= DEV_ELEMENT_INVALID || element >= DEV_ELEMENT_MAX)
        return m_types.try_emplace(element, element).first->second;
    DDKN_BLK_TYPE_INFO*& type = m_type_of[element];
    if (!type)
        type = &m_types.try_emplace(element, element).first->second;
    return *type;
}

void DDKN_PLACE_INFO::add_block(DEV_GLOBAL_ID gid, const DDKN_BLOCK_SPEC& spec)
{
    INTERNAL_ASSERT(is_on_grid(spec.x + spec.width - 1, spec.y + spec.height - 1));
    DDKN_BLK_TYPE_INFO& type = describe_block_type(spec.element);
    DDKN_PLACE_BLOCK& block = m_blocks.emplace_back();
    block.m_gid = gid;
    block.m_x = static_cast<std::int16_t>(spec.x);
    block.m_y = static_cast<std::int16_t>(spec.y);
    block.m_sub_location = static_cast<std::int16_t>(spec.sub_location);
    block.m_z = static_cast<std::int16_t>(spec.z >= 0 ? spec.z : spec.sub_location);
    block.m_type = &type;
    block.m_form = &describe_form(type, spec);
    block.m_role = &find_role(spec.element, spec.name);

    if (gid >= m_block_of_gid.size())
        m_block_of_gid.resize(gid + 1);
    m_block_of_gid[gid] = &block;
    if (spec.parent != DEV_ILLEGAL_GLOBAL_ID) {
        INTERNAL_ASSERT(get_place_block(spec.parent) != nullptr);
        adopt(*m_block_of_gid[spec.parent], block);
    }
}

// The copies keep the kinds, forms, roles and levels of their originals, which adopting them would give them again.
// A die repeats most of its blocks, so the originals and the copies are reached through the index by global id alone.
void DDKN_PLACE_INFO::repeat_blocks(DEV_GLOBAL_ID first, DEV_GLOBAL_ID to, int count, int dx, int dy)
{
    INTERNAL_ASSERT(count > 0 && first + count <= to);
    if (to + count > m_block_of_gid.size())
        m_block_of_gid.resize(to + count);
    DDKN_PLACE_BLOCK* const* const originals = m_block_of_gid.data() + first;
    DDKN_PLACE_BLOCK** const copies = m_block_of_gid.data() + to;
    m_last_copied_children.assign(count, nullptr);
    for (int offset = 0; offset < count; ++offset) {
        const DDKN_PLACE_BLOCK* original = originals[offset];
        INTERNAL_ASSERT(original != nullptr);
        DDKN_PLACE_BLOCK& block = m_blocks.emplace_back(*original);
        block.m_gid = to + offset;
        block.m_x = static_cast<std::int16_t>(original->m_x + dx);
        block.m_y = static_cast<std::int16_t>(original->m_y + dy);
        block.m_parent = block.m_first_child = block.m_next_sibling = nullptr;
        INTERNAL_ASSERT(is_on_grid(block.m_x + block.get_width() - 1, block.m_y + block.get_height() - 1));
        copies[offset] = &block;
        if (!original->m_parent)
            continue;
        const DEV_GLOBAL_ID parent = original->m_parent->m_gid;
        INTERNAL_ASSERT(parent >= first && parent < first + offset);
        DDKN_PLACE_BLOCK& copied_parent = *copies[parent - first];
        block.m_parent = &copied_parent;
        DDKN_PLACE_BLOCK*& last_child = m_last_copied_children[parent - first];
        (last_child ? last_child->m_next_sibling : copied_parent.m_first_child) = &block;
        last_child = &block;
    }
}

// A chunk never grows further, so its blocks stay where they are.
void DDKN_PLACE_BLOCK_LIST::add_chunk()
{
    m_chunks.emplace_back().reserve(k_chunk_size);
}

DDKN_BLK_PHYSICAL_IMPLEMENTATION& DDKN_PLACE_INFO::describe_form(DDKN_BLK_TYPE_INFO& type, const DDKN_BLOCK_SPEC& spec)
{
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
    if (std::ranges::find(roles, child.m_role) == roles.end())
        roles.push_back(child.m_role);

    for (DDKN_PLACE_BLOCK* inner = &child; inner->m_parent; inner = inner->m_parent)
        if (inner->m_parent->m_level <= inner->m_level)
            inner->m_parent->m_level = static_cast<std::int16_t>(inner->m_level + 1);
}

BLOCKS DDKN_PLACE_INFO::blocks_covering(int x, int y) const
{
    if (!is_on_grid(x, y))
        return {};
    if (m_indexed_blocks != m_blocks.size())
        index_cells();
    const std::size_t cell = static_cast<std::size_t>(x) * m_ny + y;
    return BLOCKS(m_cell_blocks).subspan(m_cell_first[cell], m_cell_first[cell + 1] - m_cell_first[cell]);
}

// Counts the blocks that cover each cell, then deals them out in their order. Nearly every block covers its origin
// alone, which is found without walking its width and height.
void DDKN_PLACE_INFO::index_cells() const
{
    const auto for_each_cell = [this](const DDKN_PLACE_BLOCK& block, auto visit) {
        const std::size_t origin = static_cast<std::size_t>(block.m_x) * m_ny + block.m_y;
        const int width = block.m_form->m_width, height = block.m_form->m_height;
        if (width == 1 && height == 1) [[likely]] {
            visit(origin);
            return;
        }
        for (int dx = 0; dx < width; ++dx)
            for (int dy = 0; dy < height; ++dy)
                visit(origin + static_cast<std::size_t>(dx) * m_ny + dy);
    };
    std::ranges::fill(m_cell_first, 0);
    for (const DDKN_PLACE_BLOCK& block : m_blocks)
        for_each_cell(block, [&](std::size_t cell) { ++m_cell_first[cell + 1]; });
    std::partial_sum(m_cell_first.begin(), m_cell_first.end(), m_cell_first.begin());
    std::vector<std::uint32_t> next(m_cell_first.begin(), m_cell_first.end() - 1);
    m_cell_blocks.resize(m_cell_first.back());
    for (const DDKN_PLACE_BLOCK& block : m_blocks)
        for_each_cell(block, [&](std::size_t cell) { m_cell_blocks[next[cell]++] = &block; });
    m_indexed_blocks = m_blocks.size();
}
