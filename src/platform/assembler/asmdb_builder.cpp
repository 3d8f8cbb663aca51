/*
 * Collects the description of a die and turns it into an ASMDB_DIE. The add methods reject what is
 * wrong in one item and put tables, constants and DIRT data straight into the die, while blocks
 * and arch groups wait in ordered maps. build() then checks the references between them, lays the
 * frames out one after another and lists the gids. The current origin is stored with blocks,
 * groups and block conversions, so that these late checks can still name the file. build() gives
 * the die away, so nothing may be added after it.
 */
#include "platform/assembler/asmdb_builder.h"

#include "platform/assembler/asmdb_gid_order.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace {

// How many offsets the addresses of an area can name.
uint64_t get_area_capacity(PGMIO_AREA area)
{
    return area == PGMIO_AREA::CRAM ? DB_NON_CRAM_ADDRESS_BASE
                                    : pgmio_get_area_address(area) - DB_NON_CRAM_ADDRESS_BASE;
}

uint32_t count_blocks(const ASMDB_BLOCK_DESC& block)
{
    // An explicit count wins over the gids, even a count of 0, as the test is whether it is set.
    return block.count.value_or(static_cast<uint32_t>(block.gids.size()));
}

// The origin, when the group's file is known, goes first.
[[noreturn]] void reject(const ASMDB_ARCH_GROUP_DESC& group, std::string_view reason, std::string_view origin = {})
{
    throw ASMDB_DESCRIPTION_ERROR(fmt::format("{}{}arch group {} {}", origin, origin.empty() ? "" : ": ",
                                              ASMDB_ARCH_GROUP_BASE(group, {}).get_debug_name(), reason));
}

[[noreturn]] void reject(std::string_view origin, std::string_view reason)
{
    throw ASMDB_DESCRIPTION_ERROR(fmt::format("{}{}{}", origin, origin.empty() ? "" : ": ", reason));
}

template <class KEY>
std::string_view origin_of(const std::map<KEY, std::string>& origins, const KEY& key)
{
    const auto found = origins.find(key);
    // The view points into the map's own string and lasts as long as that entry. For an unknown
    // key it is empty, and reject then leaves the prefix out.
    return found == origins.end() ? std::string_view() : std::string_view(found->second);
}

void check_settings_fit(const ASMDB_ARCH_GROUP_DESC& group)
{
    // With a width of 3, pattern 7 needs 3 bits and fits, 8 needs 4 and does not, and 0 needs
    // none.
    const auto fits = [&](uint32_t pattern) { return static_cast<uint32_t>(std::bit_width(pattern)) <= group.width; };
    for (const auto& [setting, pattern] : group.patterns)
        if (!fits(pattern))
            reject(group, fmt::format("is too narrow for the pattern of setting {}", setting));

    // With patterns, a setting must be one of their keys, and its own value may be wider than the
    // group. Without them it is written as it stands and must fit.
    const auto check = [&](uint32_t setting) {
        if (setting != ASMDB_NO_SETTING && !(group.patterns.empty() ? fits(setting) : group.patterns.contains(setting)))
            reject(group, fmt::format("cannot hold setting {}", setting));
    };
    check(group.default_setting);
    for (const auto& [value, setting] : group.enum_values)
        check(setting);
    for (const auto& [text, setting] : group.enum_texts)
        check(setting);
}

ASMDB_DIRT make_arch_group_entry(const ASMDB_ARCH_GROUP_DESC& group, ASMDB_DIRT data)
{
    ASMDB_DIRT entry(ASMDB_DIRT_ENTRY);
    entry.add_child({ASMDB_DIRT_ARCH_GROUP_TYPE, std::vector{asmdb_get_debug_string(group.type)}});
    entry.add_child({ASMDB_DIRT_ARCH_GROUP_BLOCK_TYPE, std::vector{asmdb_get_debug_string(group.block_type)}});
    if (group.index != -1)
        entry.add_child({ASMDB_DIRT_ARCH_GROUP_INDEX, std::vector{group.index}});
    entry.add_child(std::move(data));
    return entry;
}

// A list that ascends lists none twice; another is sorted first. The die's list of a kind is not asked: it holds each
// element once, and the index cache asks again whether it ascends.
bool lists_a_gid_twice(const std::vector<uint32_t>& gids)
{
    if (asmdb_gids_ascend(gids))
        return false;
    // Sorted in a copy, since a gid's position in the list is its block index.
    std::vector<uint32_t> sorted = gids;
    std::ranges::sort(sorted);
    return std::ranges::adjacent_find(sorted) != sorted.end();
}

} // namespace

ASMDB_BUILDER::ASMDB_BUILDER() : m_die(new ASMDB_DIE)
{
    // Made up front, so that both lists exist even on a die that puts nothing into them.
    get_dirt().add_child(ASMDB_DIRT(ASMDB_DIRT_INDEX_CACHE));
    get_dirt().add_child(ASMDB_DIRT(ASMDB_DIRT_ARCH_GROUPS));
}

void ASMDB_BUILDER::add_block(ASMDB_BLOCK_DESC block)
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE type = block.type;
    if (!block.gids_of_a_kind && lists_a_gid_twice(block.gids))
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("block {} lists a gid twice", asmdb_get_debug_string(type)));
    if (!m_blocks.emplace(type, std::move(block)).second)
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("block {} is described twice", asmdb_get_debug_string(type)));
    m_block_origins[type] = m_origin;
}

void ASMDB_BUILDER::add_arch_group(ASMDB_ARCH_GROUP_DESC group, std::optional<ASMDB_DIRT> data)
{
    const ASMDB_DIE::GROUP_KEY key{group.type, group.block_type, group.index};
    if (m_groups.contains(key))
        reject(group, "is described twice");
    if (group.width == 0 || group.instances_per_block == 0)
        reject(group, "has no bits");
    check_settings_fit(group);
    // Comes after the checks, so that a rejected group leaves nothing in the DIRT tree, and before
    // the move below, as the entry is made from the group. The entries follow the order of the
    // calls, unlike the addresses.
    if (data)
        get_dirt().get_or_add_element(ASMDB_DIRT_ARCH_GROUPS).add_child(make_arch_group_entry(group, std::move(*data)));
    m_groups.emplace(key, std::move(group));
    m_group_origins[key] = m_origin;
}

void ASMDB_BUILDER::add_conversion(const std::string& name, std::vector<int32_t> table)
{
    if (!m_die->m_conversions.emplace(name, std::move(table)).second)
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("conversion \"{}\" is described twice", name));
}

void ASMDB_BUILDER::add_block_conversion(ASMDB_DIE::BLOCK_CONVERSION conversion)
{
    // Both lists grow together: check_groups_have_blocks finds a conversion's origin at the
    // conversion's own position.
    m_die->m_block_conversions.push_back(std::move(conversion));
    m_conversion_origins.push_back(m_origin);
}

void ASMDB_BUILDER::add_constant(ASMDB_DIRT_TYPE block_dirt, ASMDB_DIRT_TYPE constant, int32_t value)
{
    ASMDB_DIRT& constants = get_dirt().get_or_add_element(block_dirt).get_or_add_element(ASMDB_DIRT_CONSTANTS);
    if (constants.get_element(constant) != nullptr)
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("constant {} of {} is given twice", asmdb_get_debug_string(constant),
                                                  asmdb_get_debug_string(block_dirt)));
    constants.add_child({constant, std::vector{value}});
    // When several files give constants for one kind of block, the first stays as the origin.
    m_die->m_constants_origins.try_emplace(block_dirt, m_origin);
}

std::unique_ptr<ASMDB_DIE> ASMDB_BUILDER::build() &&
{
    check_groups_have_blocks();
    // The map yields the types in ascending order, which fixes the order of the frames. The info
    // is copied into the die after the areas are done, because laying out CRAM fills in its frame.
    for (auto& [type, block] : m_blocks) {
        for (const PGMIO_AREA area : PGMIO_AREAS)
            lay_out_block(block, area);
        block.info.in_subspace = block.in_subspace;
        m_die->m_block_infos.emplace(type, block.info);
    }
    add_index_cache();
    return std::move(m_die);
}

void ASMDB_BUILDER::check_blocks_have_groups() const
{
    for (const auto& [type, block] : m_blocks)
        if (!block.is_listed_only &&
            std::ranges::none_of(m_groups, [&](const auto& entry) { return entry.second.block_type == type; }))
            reject(origin_of(m_block_origins, type),
                   fmt::format("block {} has no arch groups", asmdb_get_debug_string(type)));
}

void ASMDB_BUILDER::check_groups_have_blocks() const
{
    for (const auto& [key, group] : m_groups) {
        const auto block = m_blocks.find(group.block_type);
        if (block == m_blocks.end())
            reject(group, "belongs to a block that is not described", origin_of(m_group_origins, key));
        if (block->second.in_subspace && group.area != PGMIO_AREA::CFF)
            reject(group, "lies in a subspace, which has only a CFF area", origin_of(m_group_origins, key));
    }
    for (size_t position = 0; position < m_die->m_block_conversions.size(); ++position) {
        const ASMDB_DIE::BLOCK_CONVERSION& conversion = m_die->m_block_conversions[position];
        // The order matters: at() would throw its own exception for a type that is not described.
        if (!has_block(conversion.from) || m_blocks.at(conversion.from).count)
            reject(m_conversion_origins[position],
                   fmt::format("conversion \"{}\" starts from a block without gids", conversion.table_name));
    }
}

// Packs the groups of one block type and area into a frame, and repeats the frame for the blocks.
// Say the first group has width 4 and 2 instances per block, the second width 3 and 1 instance:
// their offsets are 0 and 8, and the stride is 11. With 10 blocks the area grows by 110, and the
// second group's bits in block 2 start at first_frame + 2 * 11 + 8 = first_frame + 30.
void ASMDB_BUILDER::lay_out_block(ASMDB_BLOCK_DESC& block, PGMIO_AREA area)
{
    uint32_t& area_size = m_die->m_bit_sizes[static_cast<size_t>(area)];
    const uint32_t num_blocks = count_blocks(block);
    const uint32_t first_frame = block.in_subspace ? 0 : area_size;

    // The offsets are gathered first, since a layout needs the stride, which is known once the
    // last group is counted.
    std::vector<std::pair<const ASMDB_ARCH_GROUP_DESC*, uint32_t>> offsets;
    uint64_t frame_bits = 0;
    for (const auto& [key, group] : m_groups) {
        if (group.block_type != block.type || group.area != area)
            continue;
        offsets.emplace_back(&group, static_cast<uint32_t>(frame_bits));
        frame_bits += uint64_t{group.width} * group.instances_per_block;
        // Asked after each group, so that the 64-bit sum is checked before it is narrowed to an
        // offset or the stride. Earlier block types passed the same test, which keeps first_frame
        // within the capacity. A type without blocks counts as one here, to avoid dividing by 0.
        if (frame_bits > (get_area_capacity(area) - first_frame) / std::max(num_blocks, 1U))
            reject(group, "does not fit the address space", origin_of(m_group_origins, key));
    }

    const auto stride = static_cast<uint32_t>(frame_bits);
    for (const auto& [group, offset] : offsets) {
        // Groups are remembered by position rather than by pointer, as the vector may move its
        // elements while it grows.
        const size_t position = m_die->m_arch_groups.size();
        m_die->m_arch_groups.emplace_back(*group, ASMDB_ARCH_GROUP_LAYOUT{first_frame, stride, offset, num_blocks});
        m_die->m_group_positions[{group->type, group->block_type, group->index}] = position;
        // Subspace groups stay off this list of full-chip defaults; get_local_block_default_bits
        // serves them.
        if (!block.in_subspace && group->default_setting != ASMDB_NO_SETTING)
            m_die->m_defaulted_groups.push_back(position);
    }
    if (!block.in_subspace)
        area_size += stride * num_blocks;
    if (area == PGMIO_AREA::CRAM) {
        block.info.first_frame = first_frame;
        block.info.frame_bits = stride;
    }
}

// The cache holds each gid as the integer of the same bits, which the signed type may read in place of the unsigned,
// so that the list is copied as bytes: the lists of the largest die hold hundreds of thousands of gids, which a
// conversion one by one took five instructions each to copy.
void ASMDB_BUILDER::add_index_cache()
{
    ASMDB_DIRT& index_cache = get_dirt().get_or_add_element(ASMDB_DIRT_INDEX_CACHE);
    for (const auto& [type, block] : m_blocks) {
        if (block.count)
            continue;
        const auto* const first = reinterpret_cast<const int32_t*>(block.gids.data());
        // The block type becomes the entry's index, so get_child_by_index finds it even where
        // counted types leave gaps.
        index_cache.add_child({ASMDB_DIRT_ENTRY, std::vector<int32_t>(first, first + block.gids.size())}, type);
    }
}
