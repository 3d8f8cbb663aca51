/*
 * Translates the gids of device elements into block indices, converts indices between block types,
 * and records which ports are prewired. Gid maps must be added before they are queried, one for
 * each block type, and importing a conversion map walks the gid map of its source type. A gid map
 * either views a list that already ascends or owns sorted pairs, and both forms are searched by
 * bisection. Several methods here only raise an error, so the callers that build on them need a
 * model that overrides them.
 */
#include "comp/h/asmcc_chip_model_export.h"

#include "comp/asmcc/asmcc_block_info.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_gid_order.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>

// Leaves the entries strictly ascending by gid, which the bisection in find needs.
ASMCC_GID_MAP::ASMCC_GID_MAP(std::vector<ENTRY> entries) : m_entries(std::move(entries))
{
    // The lists mostly ascend already, each gid once.
    if (std::ranges::adjacent_find(m_entries, std::ranges::greater_equal(), &ENTRY::first) == m_entries.end())
        return;
    // The sort must be stable: the order among equal gids tells which entry was given last, and
    // the steps below depend on it.
    if (!std::ranges::is_sorted(m_entries, {}, &ENTRY::first))
        std::ranges::stable_sort(m_entries, {}, &ENTRY::first);
    // Of equal gids the last holds: reversed, unique keeps the first of each run.
    const auto is_repeat = [](const ENTRY& entry, const ENTRY& next) { return entry.first == next.first; };
    if (std::ranges::adjacent_find(m_entries, is_repeat) == m_entries.end())
        return;
    // Given {5,0}, {3,1}, {5,2}, sorting yields {3,1}, {5,0}, {5,2}. Reversed and made unique,
    // that is {5,2}, {3,1}, and the last reversal restores ascending order, with gid 5 at index 2.
    std::ranges::reverse(m_entries);
    m_entries.erase(std::ranges::unique(m_entries, is_repeat).begin(), m_entries.end());
    std::ranges::reverse(m_entries);
}

// The position of a gid in the list is its index.
ASMCC_GID_MAP::ASMCC_GID_MAP(std::span<const uint32_t> gids_by_index)
{
    if (asmdb_gids_ascend(gids_by_index)) {
        // Nothing is copied in this case, so the caller's list must outlive the map and stay
        // unchanged.
        m_in_place = gids_by_index;
        return;
    }
    // The list is out of order, so each gid is paired with its position before sorting would lose
    // it.
    std::vector<ENTRY> entries(gids_by_index.size());
    for (size_t index = 0; index < entries.size(); ++index)
        entries[index] = {gids_by_index[index], static_cast<uint32_t>(index)};
    *this = ASMCC_GID_MAP(std::move(entries));
}

std::optional<uint32_t> ASMCC_GID_MAP::find(uint32_t gid) const
{
    // An empty view falls through to the entries, which are then empty too, so the search finds
    // nothing.
    if (!m_in_place.empty()) {
        // The bisection gives the first gid that is not smaller, so it still has to be compared.
        // In 10, 20, 30 the gid 20 yields index 1, while 25 lands on 30 and yields nothing.
        const auto at = std::ranges::lower_bound(m_in_place, gid);
        if (at == m_in_place.end() || *at != gid)
            return std::nullopt;
        return static_cast<uint32_t>(at - m_in_place.begin());
    }
    const auto entry = std::ranges::lower_bound(m_entries, gid, {}, &ENTRY::first);
    return entry == m_entries.end() || entry->first != gid ? std::nullopt : std::optional(entry->second);
}

ASMCC_CHIP_MODEL::ASMCC_CHIP_MODEL() = default;
// Defined here because destroying the owned ASMCC_BLOCK_INFO objects needs their full type, which
// this file includes.
ASMCC_CHIP_MODEL::~ASMCC_CHIP_MODEL() = default;

// Fails for any argument. get_index_and_type_as calls it, so that method works only on a model
// with its own version.
void ASMCC_CHIP_MODEL::get_index_and_type(DEV_ELEMENT_ENUM, uint32_t, int32_t*, ASMDB_ARCH_GROUP_BLOCK_TYPE*) const
{
    INTERNAL_ERROR("Illegal function call");
}

// get_static_index_and_type depends on this overload in the same way.
void ASMCC_CHIP_MODEL::get_index_and_type(const CDB_ATOM_NODE*, int32_t*, ASMDB_ARCH_GROUP_BLOCK_TYPE*) const
{
    INTERNAL_ERROR("Illegal function call");
}

int32_t ASMCC_CHIP_MODEL::get_index_for_gid_and_type(uint32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE) const
{
    INTERNAL_ERROR("Illegal function call");
}

// Prefers the wanted type but does not promise it: when the gid has no index of that type, the
// first answer comes back. Callers must check the returned type.
std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE>
ASMCC_CHIP_MODEL::get_index_and_type_as(DEV_ELEMENT_ENUM element, uint32_t gid,
                                        ASMDB_ARCH_GROUP_BLOCK_TYPE wanted) const
{
    // These values stand for nothing found, and they remain if the call below leaves them
    // untouched.
    std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> found{-1, BLOCK_NO_TYPE};
    get_index_and_type(element, gid, &found.first, &found.second);
    if (found.second == wanted)
        return found;
    const int32_t index = get_index_for_gid_and_type(gid, wanted);
    return index == -1 ? found : std::pair{index, wanted};
}

uint32_t ASMCC_CHIP_MODEL::get_local_dqs_logic_container_gid(uint32_t) const
{
    INTERNAL_ERROR("Illegal function call");
}

uint32_t ASMCC_CHIP_MODEL::get_local_element_container_gid(uint32_t, DEV_ELEMENT_ENUM) const
{
    INTERNAL_ERROR("Illegal function call");
}

uint32_t ASMCC_CHIP_MODEL::get_local_dqs_pad_gid(uint32_t) const
{
    INTERNAL_ERROR("Illegal function call");
}

ASMCC_MODEL_H5* ASMCC_CHIP_MODEL::get_h5_model()
{
    INTERNAL_ERROR("Illegal function call");
}

ASMCC_MODEL_OBREL5* ASMCC_CHIP_MODEL::get_obrel5_model()
{
    INTERNAL_ERROR("Illegal function call");
}

ASMCC_HV_FF_PLL_TYPE ASMCC_CHIP_MODEL::get_ff_pll_type(uint32_t)
{
    INTERNAL_ERROR("Illegal function call");
}

void ASMCC_CHIP_MODEL::build_conversion_maps()
{
    INTERNAL_ERROR("Illegal function call");
}

// For gids that must be known: a missing map and a missing gid both fail, so the result is never a
// -1 to be checked.
int32_t ASMCC_CHIP_MODEL::get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const auto gid_map = m_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT_TEXT(gid_map != m_gidmap_block_cache.end(), "Failed to find the gid to asm index map");
    const std::optional<uint32_t> index = gid_map->second.find(gid);
    INTERNAL_ASSERT_TEXT(index.has_value(), "Failed to find the asm index for the given GID");
    return static_cast<int32_t>(*index);
}

// Leaves its answer in shared variables instead of returning it, so the next call overwrites what
// this one found.
void ASMCC_CHIP_MODEL::get_static_index_and_type(const CDB_ATOM_NODE* atom) const
{
    get_index_and_type(atom, &s_atom_asm_index, &s_atom_block_type);
    s_cl_index = s_atom_asm_index;
    s_cl_block_type = s_atom_block_type;
}

// The map stays owned by the model. A type whose map was not added fails here, so the pointer is
// never null.
const ASMCC_CHIP_MODEL::GID_MAP* ASMCC_CHIP_MODEL::get_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    INTERNAL_ASSERT(block_type != BLOCK_NO_TYPE);
    const auto cache_iter = m_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT(cache_iter != this->m_gidmap_block_cache.end());
    return &cache_iter->second;
}

// Counts the gids in the map. Repeats in a list that had to be sorted were merged and count once.
int32_t ASMCC_CHIP_MODEL::get_num_element(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    return static_cast<int32_t>(get_gid_map(block_type)->size());
}

int32_t ASMCC_CHIP_MODEL::convert_index(int32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE from,
                                        ASMDB_ARCH_GROUP_BLOCK_TYPE to) const
{
    // A map works in one direction only, so converting back needs a map of its own. A missing map
    // and a missing entry both give -1.
    const auto map = m_conversion_maps.find({from, to});
    if (map == m_conversion_maps.end())
        return -1;
    const auto entry = map->second.find(index);
    return entry == map->second.end() ? -1 : entry->second;
}

uint32_t ASMCC_CHIP_MODEL::get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM container, int levels) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DDKN_DIE_INFO* ddkn_die_info = s_ddb_proxy->get_die_info()->get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);
    const DDKN_PLACE_BLOCK* place_block = ddkn_die_info->get_place_info()->get_place_block(gid);
    INTERNAL_ASSERT(place_block != NULL);
    // The block must lie inside another, which also guarantees that the loop below takes at least
    // one step.
    INTERNAL_ASSERT(place_block->is_contained());

    // A negative number of levels means no limit, and 0 counts as 1. With 2, the parent and the
    // grandparent are compared, and nothing above them.
    int levels_left = levels < 0 ? std::numeric_limits<int>::max() : std::max(levels, 1);
    // is_contained is tested before each step up, so get_parent is not asked of the outermost
    // block.
    for (; levels_left > 0 && place_block->is_contained(); --levels_left) {
        place_block = place_block->get_parent();
        if (place_block->get_element_enum() == container)
            return place_block->get_global_id();
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

// A block type gets its map once, whether loaded or built. A second one is an error and not a
// replacement.
void ASMCC_CHIP_MODEL::add_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, GID_MAP map)
{
    const auto cache_iter = m_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT(cache_iter == this->m_gidmap_block_cache.end());
    m_gidmap_block_cache.emplace(block_type, std::move(map));
}

void ASMCC_CHIP_MODEL::load_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const ASMDB_DIRT* dirt = s_dirt;
    INTERNAL_ASSERT(dirt != NULL);
    const ASMDB_DIRT* index_cache = dirt->get_element(ASMDB_DIRT_INDEX_CACHE);
    INTERNAL_ASSERT(index_cache != NULL);
    // The child's position is the number of the block type.
    const ASMDB_DIRT* ddata = index_cache->get_child_by_index(block_type);
    INTERNAL_ASSERT(ddata != NULL);

    // A node of children or strings holds no gids: asking for the first of its positions reports that.
    const uint32_t length = ddata->get_length();
    const std::span<const int32_t> gids = ddata->get_integers();
    if (gids.size() != length)
        ddata->get_gid(static_cast<uint32_t>(gids.size()));
    // The list lasts as long as the die's assembler data, which the model serves.
    GID_MAP gid_map(std::span(reinterpret_cast<const uint32_t*>(gids.data()), gids.size()));
    // Comparing the sizes also catches repeated gids: the list 7, 4, 7 has length 3 but leaves 2
    // entries. The illegal id must not occur, since queries refuse it.
    INTERNAL_ASSERT(gid_map.size() == length && !gid_map.find(DEV_ILLEGAL_GLOBAL_ID));
    add_gid_map(block_type, std::move(gid_map));
}

void ASMCC_CHIP_MODEL::build_internal_index_based_gidmap(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                         DEV_ELEMENT_ENUM dev_element)
{
    INTERNAL_ASSERT(BLOCK_NO_TYPE != block_type);
    INTERNAL_ASSERT(DEV_ELEMENT_INVALID != dev_element);
    // The count comes from the proxy and the gids from the die info, so the list must hold at
    // least that many.
    const uint32_t num_blocks = s_ddb_proxy->get_num_elem(dev_element);
    const std::vector<DEV_GLOBAL_ID>& gids = s_ddb_proxy->get_die_info()->get_global_ids(dev_element);
    std::vector<GID_MAP::ENTRY> entries;
    entries.reserve(num_blocks);
    // The index is the gid's position in the device's list. The gids are copied, so this map does
    // not depend on that list afterwards.
    for (uint32_t index = 0; index < num_blocks; ++index)
        entries.emplace_back(gids[index], index);
    add_gid_map(block_type, GID_MAP(std::move(entries)));
}

void ASMCC_CHIP_MODEL::add_index_conversion_map(ASMDB_ARCH_GROUP_BLOCK_TYPE from_blk_type,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE to_blk_type, CONVERSION_MAP map)
{
    INTERNAL_ASSERT(from_blk_type != BLOCK_NO_TYPE);
    // try_emplace keeps a map that is already there for the pair and ignores the new one.
    m_conversion_maps.try_emplace({from_blk_type, to_blk_type}, std::move(map));
}

void ASMCC_CHIP_MODEL::import_mkasmdb_conversion_map(ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to,
                                                     std::string_view name)
{
    CONVERSION_MAP map;
    // The gid map of the source type must have been added before. Only its indices are used here.
    for (const auto& [gid, index] : *get_gid_map(from)) {
        const auto src_index = static_cast<int32_t>(index);
        INTERNAL_ASSERT(src_index >= 0);
        // A negative result means no counterpart. The index is left out, and convert_index later
        // answers -1 for it.
        if (const int32_t converted = s_die->convert_index(src_index, name); converted >= 0)
            map.emplace(src_index, converted);
    }
    add_index_conversion_map(from, to, std::move(map));
}

// Answers null for an element type with no recorded ports, and creates nothing.
const ASMCC_BLOCK_INFO* ASMCC_CHIP_MODEL::get_block_info(DEV_ELEMENT_ENUM blk_type) const
{
    INTERNAL_ASSERT(DEV_ELEMENT_INVALID != blk_type);
    const auto found = m_block_infos.find(blk_type);
    return found == m_block_infos.end() ? nullptr : found->second.get();
}

// Creates the missing entry, so the result is never null. Const callers such as is_prewired get
// the other overload and leave the map as it is.
ASMCC_BLOCK_INFO* ASMCC_CHIP_MODEL::get_block_info(DEV_ELEMENT_ENUM blk_type)
{
    INTERNAL_ASSERT(DEV_ELEMENT_INVALID != blk_type);
    std::unique_ptr<ASMCC_BLOCK_INFO>& block_info = m_block_infos[blk_type];
    if (block_info == nullptr)
        block_info = std::make_unique<ASMCC_BLOCK_INFO>();
    return block_info.get();
}

// Each end is recorded under its own element type. The pairing of the two ends is not kept.
void ASMCC_CHIP_MODEL::process_prewired_connection(DEV_ELEMENT_ENUM input_element, DB_INPUT_PORT_TYPE iport,
                                                   const std::string& input_name, uint16_t input_index,
                                                   DEV_ELEMENT_ENUM output_element, DB_OUTPUT_PORT_TYPE oport,
                                                   const std::string& output_name, uint16_t output_index)
{
    cache_prewired_port(input_element, iport, input_name, input_index);
    cache_prewired_port(output_element, oport, output_name, output_index);
}

void ASMCC_CHIP_MODEL::cache_prewired_port(DEV_ELEMENT_ENUM blk_type, DB_INPUT_PORT_TYPE iport, const std::string& name,
                                           uint16_t index)
{
    // The maximum marks the absence of a port type and must not be recorded.
    INTERNAL_ASSERT(DB_MAX_INPUT_PORT_TYPE != iport);
    get_block_info(blk_type)->set_prewired({iport, name, index});
}

void ASMCC_CHIP_MODEL::cache_prewired_port(DEV_ELEMENT_ENUM blk_type, DB_OUTPUT_PORT_TYPE oport,
                                           const std::string& name, uint16_t index)
{
    INTERNAL_ASSERT(DB_MAX_OUTPUT_PORT_TYPE != oport);
    get_block_info(blk_type)->set_prewired({oport, name, index});
}

bool ASMCC_CHIP_MODEL::is_prewired(DEV_ELEMENT_ENUM type, DB_INPUT_PORT_TYPE port, const std::string& name,
                                   uint16_t index) const
{
    INTERNAL_ASSERT(DB_MAX_INPUT_PORT_TYPE != port);
    INTERNAL_ASSERT(DEV_ELEMENT_INVALID != type);
    const ASMCC_BLOCK_INFO* block_info = get_block_info(type);
    // Type, name and index must all match what was recorded, and the name is compared with regard
    // to case.
    return block_info != nullptr && block_info->is_prewired({port, name, index});
}

bool ASMCC_CHIP_MODEL::is_prewired(DEV_ELEMENT_ENUM type, DB_OUTPUT_PORT_TYPE port, const std::string& name,
                                   uint16_t index) const
{
    INTERNAL_ASSERT(DB_MAX_OUTPUT_PORT_TYPE != port);
    INTERNAL_ASSERT(DEV_ELEMENT_INVALID != type);
    const ASMCC_BLOCK_INFO* block_info = get_block_info(type);
    // The direction is part of the key, so an input recorded with the same type number, name and
    // index does not count as this output.
    return block_info != nullptr && block_info->is_prewired({port, name, index});
}
