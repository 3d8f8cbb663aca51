// The shared base of the transceiver models of the families 32, 42, 44 and 50: the gid maps, the index conversions,
// the index and container queries and the channel mode.
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmjw_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;

constexpr BLOCK block(int type)
{
    return static_cast<BLOCK>(type);
}

// The lowest and highest block types that any transceiver container table knows.
constexpr int k_first_hssi_block_type = 63;
constexpr int k_last_hssi_block_type = 290;

// The lists of the rows share no block type, so a type has at most one container and the order of
// the rows does not matter.
struct CONTAINER_ROW {
    std::span<const int> block_types;
    int container; // 0: the block type is its own container
};
// Zero can serve as the marker because it lies below the lowest transceiver type, 63, and so
// cannot be a real container here.
constexpr int k_own_container = 0;
constexpr std::array k_in_quad = {63, 64, 65, 66, 69, 73, 218, 219, 220, 221, 222, 223, 230, 234, 239, 240, 241};
constexpr std::array k_calibration = {72};
constexpr std::array k_pll_block = {79};
constexpr std::array k_in_hssi_container = {224, 225, 227, 235, 236, 237, 238, 242};
constexpr std::array k_hard_ip = {228};
constexpr std::array k_in_lc_block = {231, 232, 233, 243};
constexpr std::array k_own = {254, 255, 256, 257, 258, 259, 260, 261, 290};
// Each named container type also appears in its own list, so asking for the container of 66 gives
// 66. Building the conversion maps relies on that to recognise a block that needs no container
// map.
const std::array k_container_rows = {
    CONTAINER_ROW{k_in_quad, 66},          CONTAINER_ROW{k_calibration, 72},
    CONTAINER_ROW{k_pll_block, 79},        CONTAINER_ROW{k_in_hssi_container, 227},
    CONTAINER_ROW{k_hard_ip, 228},         CONTAINER_ROW{k_in_lc_block, 231},
    CONTAINER_ROW{k_own, k_own_container},
};

// The element that a container block type stands for on the die.
struct CONTAINER_ELEMENT {
    int container;
    DEV_ELEMENT_ENUM element;
};
// Containers 72, 79 and 228 need no row, because they hold no type but themselves and no container
// map is built for them. A new container with other member types needs a row here, or building its
// map ends in an internal error.
constexpr std::array k_container_elements = {
    CONTAINER_ELEMENT{66, DEV_ELEMENT_HSSI_QUAD},
    CONTAINER_ELEMENT{227, DEV_ELEMENT_HSSI_CONTAINER},
    CONTAINER_ELEMENT{231, DEV_ELEMENT_HSSI_LC_BLOCK},
};

// The block types whose blocks have a channel number in their quad, and those of them that always answer 0.
constexpr std::array k_channel_blocks = {69, 73, 218, 219, 220, 221, 222, 223, 230, 234, 239, 240, 241};
constexpr std::array k_channel_zero_blocks = {69, 241};

// A block paired with a block of another type at the same x and y, `z_offset` away, of the same channel.
struct PAIRED_ROW {
    // The offset is added to the source's z. The rows agree with each other: for a PLL 230 at z
    // 10, the blocks 220, 221, 218 and 219 sit at 12, 13, 14 and 15, and their offsets -2, -3, -4
    // and -5 all lead back to 10.
    int source;
    int paired;
    int z_offset;
    DEV_ELEMENT_ENUM paired_element;
};
// These rows apply when the conversion maps are built with CMU PLL maps. A model that loads one of
// the source types must then have loaded the matching PLL type, 230 or 234, as well.
constexpr std::array k_cmu_pll_rows = {
    PAIRED_ROW{218, 230, -4, DEV_ELEMENT_HSSI_PLL}, PAIRED_ROW{219, 230, -5, DEV_ELEMENT_HSSI_PLL},
    PAIRED_ROW{220, 230, -2, DEV_ELEMENT_HSSI_PLL}, PAIRED_ROW{221, 230, -3, DEV_ELEMENT_HSSI_PLL},
    PAIRED_ROW{222, 234, -2, DEV_ELEMENT_HSSI_PLL}, PAIRED_ROW{223, 234, -3, DEV_ELEMENT_HSSI_PLL},
    PAIRED_ROW{240, 234, -1, DEV_ELEMENT_HSSI_PLL},
};
// The receiver and transmitter of a channel are neighbours.
constexpr std::array k_neighbour_rows = {
    PAIRED_ROW{218, 219, +1, DEV_ELEMENT_HSSI_TX_PCS}, PAIRED_ROW{219, 218, -1, DEV_ELEMENT_HSSI_RX_PCS},
    PAIRED_ROW{220, 221, +1, DEV_ELEMENT_HSSI_TX_PMA}, PAIRED_ROW{221, 220, -1, DEV_ELEMENT_HSSI_RX_PMA},
    PAIRED_ROW{222, 223, +1, DEV_ELEMENT_HSSI_TX_PMA}, PAIRED_ROW{223, 222, -1, DEV_ELEMENT_HSSI_RX_PMA},
};

template <class LIST>
bool holds(const LIST& list, int value)
{
    return std::ranges::find(list, value) != list.end();
}

// The width of a channel's data path and the mode that it gives, single and double width.
struct CHANNEL_WIDTH_ROW {
    // Double width changes the mode for widths 16 and 20 alone; the other rows repeat the same
    // mode in both columns, so the flag has no effect there.
    uint32_t width;
    ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE single;
    ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE double_width;
};
constexpr std::array k_channel_widths = {
    CHANNEL_WIDTH_ROW{8, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8},
    CHANNEL_WIDTH_ROW{10, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10},
    CHANNEL_WIDTH_ROW{16, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE},
    CHANNEL_WIDTH_ROW{20, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE},
    CHANNEL_WIDTH_ROW{32, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_32, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_32},
    CHANNEL_WIDTH_ROW{40, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40, ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40},
};

const DEV_DIE_INFO* die_info_of_proxy()
{
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    return die_info;
}

const DDKN_PLACE_INFO* place_info_of(const DEV_DIE_INFO* die_info)
{
    const DDKN_DIE_INFO* ddkn_die_info = die_info->get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);
    const DDKN_PLACE_INFO* place_info = ddkn_die_info->get_place_info();
    INTERNAL_ASSERT(place_info != NULL);
    return place_info;
}

// The place block that directly contains the gid's place block.
const DDKN_PLACE_BLOCK* container_place_block_of(const DDKN_PLACE_INFO* place_info, uint32_t gid)
{
    const DDKN_PLACE_BLOCK* place_block = place_info->get_place_block(gid);
    INTERNAL_ASSERT(place_block != NULL);
    // The lookup goes up one level and no further, so a block without a direct parent is an
    // internal error and not an empty answer.
    INTERNAL_ASSERT(place_block->is_contained());
    const DDKN_PLACE_BLOCK* container_place_block = place_block->get_parent();
    INTERNAL_ASSERT(container_place_block != NULL);
    return container_place_block;
}

} // namespace

// Construction: the gid maps and conversion maps.

void ASMJW_MODEL_BASE_SHARED::load_gid_map(BLOCK block_type)
{
    // A block type is loaded once, and all types a model needs must be loaded before the
    // conversion maps are built, since those are made from the maps filled here.
    INTERNAL_ASSERT_TEXT(!m_gidmap_block_cache.contains(block_type), "cache_iter == this->m_gidmap_block_cache.end()");
    GID_TO_INDEX_MAP& gid_map = m_gidmap_block_cache[block_type];
    // This is the inverse of the gid map, kept so that going from an index to a gid takes one
    // array access. Both must be filled together and in the same order.
    std::vector<uint32_t>& gid_by_index = m_gid_by_index[block_type];
    const ASMDB_DIRT* dirt = s_dirt;
    INTERNAL_ASSERT(dirt != NULL);
    const ASMDB_DIRT* index_cache = dirt->get_element(ASMDB_DIRT_INDEX_CACHE);
    INTERNAL_ASSERT(index_cache != NULL);
    // The index cache is addressed by the number of the block type itself.
    const ASMDB_DIRT* ddata = index_cache->get_child_by_index(block_type);
    INTERNAL_ASSERT(ddata != NULL);
    const uint32_t length = ddata->get_length();
    gid_by_index.reserve(length);
    // The position in the list becomes the block's index. A list of gids 500 and 498 gives the map
    // 500 to 0 and 498 to 1, and the reverse list 500, 498. An empty list leaves the type loaded
    // but with no blocks.
    for (uint32_t position = 0; position < length; ++position) {
        const uint32_t gid = ddata->get_gid(position);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        gid_map[gid] = position;
        gid_by_index.push_back(gid);
    }
    // A gid that occurs twice overwrites its earlier position, which leaves the map smaller than
    // the list: three entries with two distinct gids give a size of 2 and fail here.
    INTERNAL_ASSERT_TEXT(gid_map.size() == length, "gid_map->size() == length");
}

// Being within the bounds is not enough: type 67 passes them, is in no list and ends in the
// internal error, as does a type outside them.
BLOCK ASMJW_MODEL_BASE_SHARED::get_container_block_type(BLOCK block_type)
{
    const int type = block_type;
    if (type >= k_first_hssi_block_type && type <= k_last_hssi_block_type)
        for (const CONTAINER_ROW& row : k_container_rows)
            if (holds(row.block_types, type))
                return row.container == k_own_container ? block_type : block(row.container);
    INTERNAL_ERROR("Unsupported hssi component type");
}

// Runs once, after the loading. For each loaded type it adds up to three kinds of map: to the
// container, to the channel number and to paired blocks. The container and paired types of a
// loaded type must be loaded too, because their gid maps supply the target indexes.
void ASMJW_MODEL_BASE_SHARED::build_conversion_maps(bool with_cmu_pll_maps)
{
    const std::span<const PAIRED_ROW> cmu_pll_rows =
        with_cmu_pll_maps ? std::span<const PAIRED_ROW>(k_cmu_pll_rows) : std::span<const PAIRED_ROW>();
    for (const auto& [block_type, gid_map] : m_gidmap_block_cache) {
        INTERNAL_ASSERT_TEXT(!m_index_conversion_master.contains(block_type),
                             "this->m_index_conversion_master[block_type] == NULL");
        // The entry is made even if no map follows. Type 66 gets an empty one, being its own
        // container, without a channel number and the source of no pair.
        CONVERSION_MAP_CACHE& cache = m_index_conversion_master[block_type];
        // No map leads from a container to itself, so with the maps built here a conversion from
        // 66 to 66 answers -1 and not the same index.
        if (get_container_block_type(block_type) != block_type)
            add_conversion_map_to_container(block_type, gid_map, cache);
        if (holds(k_channel_blocks, block_type))
            add_conversion_map_to_channel(block_type, gid_map, cache);
        // One source may have rows in both tables: 218 gets a map to PLL 230 and one to its
        // neighbour 219. Without the PLL maps the first span is empty and only the neighbours
        // remain.
        for (const std::span<const PAIRED_ROW> rows : {cmu_pll_rows, std::span<const PAIRED_ROW>(k_neighbour_rows)})
            for (const PAIRED_ROW& row : rows)
                if (row.source == block_type)
                    add_conversion_map_to_paired(block(row.paired), row.z_offset, row.paired_element, gid_map, cache);
    }
}

// The index of each block's container among the containers.
void ASMJW_MODEL_BASE_SHARED::add_conversion_map_to_container(BLOCK source, const GID_TO_INDEX_MAP& gid_map,
                                                              CONVERSION_MAP_CACHE& cache) const
{
    // The container type serves twice: as the key of the new map and to find the gid map that
    // turns container gids into indexes.
    const BLOCK container_block_type = get_container_block_type(source);
    const auto container_iter = m_gidmap_block_cache.find(container_block_type);
    INTERNAL_ASSERT(container_iter != this->m_gidmap_block_cache.end());
    const GID_TO_INDEX_MAP& container_gid_map = container_iter->second;
    const auto element_row =
        std::ranges::find(k_container_elements, static_cast<int>(container_block_type), &CONTAINER_ELEMENT::container);
    if (element_row == k_container_elements.end())
        INTERNAL_ERROR("Unsupported hssi component type");
    const DEV_ELEMENT_ENUM container_elem_enum = element_row->element;
    const DEV_ELEMENT_DESC* container_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(container_elem_enum);
    INTERNAL_ASSERT_TEXT(!cache.contains(container_block_type), "(*conv_map_cache)[container_block_type] == NULL");
    CONVERSION_MAP& conversion = cache[container_block_type];

    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    const DDKN_PLACE_INFO* place_info = place_info_of(die_info);
    DEV_LOCATION location;
    // Each block goes from its gid to the place block of its parent, from there to the parent's
    // location and gid, and then to the parent's index. Several blocks of one quad therefore map
    // to the same container index.
    for (const auto& [gid, index] : gid_map) {
        die_info->get_location(gid, &location);
        const DDKN_PLACE_BLOCK* container_place_block = container_place_block_of(place_info, gid);
        const DEV_ELEMENT_ENUM elem_enum = container_place_block->get_element_enum();
        // The gid lookup below uses the expected element's descriptor, so a parent of another kind
        // has to be caught before its coordinates are used.
        INTERNAL_ASSERT(elem_enum == container_elem_enum);
        location[DEV_LOCATION_X] = container_place_block->get_x();
        location[DEV_LOCATION_Y] = container_place_block->get_y();
        location[DEV_LOCATION_Z] = container_place_block->get_z();
        const uint32_t container_gid = die_info->get_global_id(container_desc, location);
        INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
        const auto container_gidmap_iter = container_gid_map.find(container_gid);
        // A container that exists on the die but is absent from the loaded container list has no
        // index to convert to, so it stops the build.
        INTERNAL_ASSERT_TEXT(container_gidmap_iter != container_gid_map.end(),
                             "container_gidmap_iter != container_gid_map->end()");
        conversion[static_cast<int32_t>(index)] = static_cast<int32_t>(container_gidmap_iter->second);
    }
}

// The channel number of each block within its quad, under BLOCK_DEFAULT.
void ASMJW_MODEL_BASE_SHARED::add_conversion_map_to_channel(BLOCK source, const GID_TO_INDEX_MAP& gid_map,
                                                            CONVERSION_MAP_CACHE& cache) const
{
    // This map's values are channel numbers and not block indexes. BLOCK_DEFAULT is the target
    // type to pass to convert_index to read them.
    INTERNAL_ASSERT_TEXT(!cache.contains(BLOCK_DEFAULT), "(*conv_map_cache)[BLOCK_DEFAULT] == NULL");
    CONVERSION_MAP& conversion = cache[BLOCK_DEFAULT];
    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    for (const auto& [gid, index] : gid_map) {
        // Types 69 and 241 keep this 0 and the die is not asked about them; for the other channel
        // types a channel number that cannot be read is an internal error.
        int channel_index = 0;
        if (!holds(k_channel_zero_blocks, source))
            INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index));
        conversion[static_cast<int32_t>(index)] = channel_index;
    }
}

// The index of the block of another type at the same x and y, `z_offset` away, that serves the same channel.
void ASMJW_MODEL_BASE_SHARED::add_conversion_map_to_paired(BLOCK paired_type, int z_offset,
                                                           DEV_ELEMENT_ENUM paired_element,
                                                           const GID_TO_INDEX_MAP& gid_map,
                                                           CONVERSION_MAP_CACHE& cache) const
{
    // Two rows with the same source and paired type would meet here, so a pair may be listed once.
    INTERNAL_ASSERT_TEXT(!cache.contains(paired_type), "(*conv_map_cache)[paired_type] == NULL");
    CONVERSION_MAP& conversion = cache[paired_type];
    const DEV_ELEMENT_DESC* paired_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(paired_element);
    INTERNAL_ASSERT(paired_desc != NULL);
    const auto paired_iter = m_gidmap_block_cache.find(paired_type);
    INTERNAL_ASSERT(paired_iter != this->m_gidmap_block_cache.end());
    const GID_TO_INDEX_MAP& paired_gid_map = paired_iter->second;

    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    DEV_LOCATION location;
    for (const auto& [gid, index] : gid_map) {
        die_info->get_location(gid, &location);
        // A receiver 218 at z 12 looks for its transmitter 219 at z 13 and, where PLL maps are
        // wanted, for PLL 230 at z 8; x and y stay as they are.
        location[DEV_LOCATION_Z] += z_offset;
        const uint32_t paired_gid = die_info->get_global_id(paired_desc, location);
        INTERNAL_ASSERT(paired_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Both numbers start at 0 and would compare equal if neither were read, so the check below
        // means something only after both reads succeed.
        int channel_index = 0, paired_channel_index = 0;
        INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index));
        INTERNAL_ASSERT(
            die_info->get_int_data(paired_gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &paired_channel_index));
        // The offset finds a block by position alone. Equal channel numbers confirm that it serves
        // the same channel, so a wrong offset in the table that lands on another channel shows up
        // here.
        INTERNAL_ASSERT(channel_index == paired_channel_index);
        const auto paired_gidmap_iter = paired_gid_map.find(paired_gid);
        INTERNAL_ASSERT_TEXT(paired_gidmap_iter != paired_gid_map.end(), "paired_gidmap_iter != paired_gid_map->end()");
        conversion[static_cast<int32_t>(index)] = static_cast<int32_t>(paired_gidmap_iter->second);
    }
}

// Queries.

long ASMJW_MODEL_BASE_SHARED::convert_index(long index, BLOCK from, BLOCK to) const
{
    // The answer is -1 in three cases: the source type was not loaded, it has no map to the target
    // type, or the map lacks the index. An index of -1 also gives -1, because the keys are
    // positions counted from 0. Callers have to test for it before using the result.
    const auto map_cache = m_index_conversion_master.find(from);
    if (map_cache == m_index_conversion_master.end())
        return -1;
    const auto map = map_cache->second.find(to);
    if (map == map_cache->second.end())
        return -1;
    const auto entry = map->second.find(static_cast<int32_t>(index));
    return entry == map->second.end() ? -1 : entry->second;
}

const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP* ASMJW_MODEL_BASE_SHARED::get_block_gid_map(BLOCK block_type) const
{
    // The type must have been loaded; find_gid_map is the variant that answers null instead. The
    // pointer leads into the model's own cache, so the caller does not own it.
    const auto cache_iter = m_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT(cache_iter != this->m_gidmap_block_cache.end());
    return &cache_iter->second;
}

// Each index of a gid map belongs to exactly one gid (the load checks it), so the reverse index answers what a scan
// of the map for the first gid with the index would.
uint32_t ASMJW_MODEL_BASE_SHARED::get_global_id(long index, BLOCK block_type) const
{
    const auto gids = m_gid_by_index.find(block_type);
    // The test for a negative index comes before the cast, which would turn -1 into a huge number.
    // With three blocks loaded, 0 to 2 give a gid, while -1 and 3 give the illegal id.
    if (gids == m_gid_by_index.end() || index < 0 || static_cast<size_t>(index) >= gids->second.size())
        return DEV_ILLEGAL_GLOBAL_ID;
    return gids->second[static_cast<size_t>(index)];
}

uint32_t ASMJW_MODEL_BASE_SHARED::get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    const DDKN_PLACE_BLOCK* container_place_block = container_place_block_of(place_info_of(die_info), gid);
    // A parent of another element kind is an ordinary negative answer here, unlike in the
    // container map, where it is an internal error. Parents further up are not tried.
    if (container_place_block->get_element_enum() != element)
        return DEV_ILLEGAL_GLOBAL_ID;
    DEV_LOCATION location;
    location[DEV_LOCATION_X] = container_place_block->get_x();
    location[DEV_LOCATION_Y] = container_place_block->get_y();
    location[DEV_LOCATION_Z] = container_place_block->get_z();
    return die_info->get_global_id(element, location);
}

// The mode comes from a width in the atom's settings: the data width for a PCS, the serialization
// factor for a transmitter PMA. A receiver PMA is refused.
void ASMJW_MODEL_BASE_SHARED::get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const
{
    const CGA_INTERFACE* cga = s_cga_interface;
    const bool is_pcs = atom->is_hssi_tx_pcs() || atom->is_hssi_rx_pcs();
    if (!is_pcs && !atom->is_hssi_tx_pma())
        INTERNAL_ERROR("Function requires either a TX/RX PCS or PMA atom");
    uint32_t width = 0;
    INTERNAL_ASSERT_TEXT(cga->get_uint_data(atom, is_pcs ? CGA_UINT_DATA_WIDTH : CGA_UINT_SERIALIZATION_FACTOR, &width),
                         "Illegal HSSI atom state");
    // A PMA keeps false, so it gets the single-width mode: a factor of 20 gives mode 20, while a
    // PCS of width 20 with the double flag set gives the double mode 20.
    bool double_width = false;
    if (is_pcs)
        INTERNAL_ASSERT_TEXT(cga->get_bool_data(atom, CGA_BOOL_USE_DOUBLE_DATA_MODE, &double_width),
                             "Illegal HSSI atom state");
    // The width must match a row exactly; 0 or 12, for instance, ends in the internal error and is
    // not rounded to a neighbour.
    const auto row = std::ranges::find(k_channel_widths, width, &CHANNEL_WIDTH_ROW::width);
    if (row == k_channel_widths.end())
        INTERNAL_ERROR("unsupported channel mode");
    mode = double_width ? row->double_width : row->single;
}

// What the family models share.

const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP* ASMJW_MODEL_BASE_SHARED::find_gid_map(BLOCK block_type) const
{
    const auto cache_iter = m_gidmap_block_cache.find(block_type);
    return cache_iter == m_gidmap_block_cache.end() ? nullptr : &cache_iter->second;
}

// The strict lookup: an illegal gid, a type that is not loaded and a gid missing from the map are
// all internal errors, so the result needs no test for -1. look_up_index is the lenient
// counterpart.
long ASMJW_MODEL_BASE_SHARED::index_in_gid_map(uint32_t gid, BLOCK block_type) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const GID_TO_INDEX_MAP* gid_map = find_gid_map(block_type);
    INTERNAL_ASSERT_TEXT(gid_map != nullptr, "cache_iter != this->m_gidmap_block_cache.end()");
    const auto gid_iter = gid_map->find(gid);
    INTERNAL_ASSERT(gid_iter != gid_map->end());
    return gid_iter->second;
}

// On entry the block type says which map to search. Success leaves it unchanged and sets the
// index; failure sets the index to -1 and the type to BLOCK_NO_TYPE, so a caller that needs the
// type afterwards must keep a copy.
void ASMJW_MODEL_BASE_SHARED::look_up_index(const CDB_ATOM_NODE* atom, long* index, BLOCK* block_type) const
{
    const GID_TO_INDEX_MAP* gid_map = find_gid_map(*block_type);
    // Without a map the iterator is only a placeholder. The null test has to stay first in the
    // condition below, so that this iterator is not compared.
    const auto gid_iter = gid_map ? gid_map->find(atom->get_location_index()) : GID_TO_INDEX_MAP::const_iterator();
    if (gid_map == nullptr || gid_iter == gid_map->end()) {
        *index = -1;
        *block_type = BLOCK_NO_TYPE;
        return;
    }
    *index = gid_iter->second;
}

// Files the CMU atom under its container type and container index, the same two keys by which
// get_corresponding_cmu_atom searches. Atoms must be recorded before that search, which treats a
// missing entry as an internal error.
void ASMJW_MODEL_BASE_SHARED::record_cmu_atom(CDB_ATOM_NODE* cmu_atom)
{
    long index = -1;
    BLOCK block_type = BLOCK_NO_TYPE;
    get_index_and_type(cmu_atom, &index, &block_type);
    const BLOCK container_type = get_container_block_type(block_type);
    CMU_MAP& cmu_map = m_cmu_atom_cache[container_type];
    const long container_index = convert_index(index, block_type, container_type);
    INTERNAL_ASSERT(container_index != -1);
    // The first atom recorded for a container stays; emplace ignores a later one with the same
    // index. A CMU whose quad has index 3 is stored under type 66 and key 3.
    cmu_map.emplace(static_cast<int32_t>(container_index), cmu_atom);
}

// Null means that no conversion maps were started for the type. The result points to the live
// cache and is not const, so changes made through it alter what convert_index answers.
ASMJW_MODEL_BASE_SHARED::CONVERSION_MAP_CACHE* ASMJW_MODEL_BASE_SHARED::find_conversion_cache(BLOCK from)
{
    const auto cache = m_index_conversion_master.find(from);
    return cache == m_index_conversion_master.end() ? nullptr : &cache->second;
}
