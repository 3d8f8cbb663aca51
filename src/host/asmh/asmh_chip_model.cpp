#include "host/asmh/asmh_chip_model.h"

#include "comp/h/asmcc_arch_group_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <algorithm>
#include <numeric>
#include <ranges>

namespace {

// The blocks whose atoms are found by the kind of element that encloses them, and numbered as the die numbers it.
constexpr std::pair<DEV_ELEMENT_ENUM, ASMDB_ARCH_GROUP_BLOCK_TYPE> k_blocks_by_element[] = {
    {DEV_ELEMENT_DQS_LOGIC, BLOCK_DQS},
    {DEV_ELEMENT_LEVELING_DELAY_CHAIN, BLOCK_LEVELING_DELAY_CHAIN},
};

// Indexes that no block type of the assembler database stands for: the element's position among its kind. A PHY
// clock buffer stands on an element that receives the PHY clocks.
constexpr std::pair<DEV_ELEMENT_ENUM, int32_t*> k_published_element_indexes[] = {
    {DEV_ELEMENT_LVDS_TX, &ASM_MODEL::s_tx_index},
    {DEV_ELEMENT_PHYCLK_SINK, &ASM_MODEL::s_phyclk_index},
};

// The memory blocks, whose atoms may each fill one cell of the block.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_memory_blocks[] = {BLOCK_EAB, BLOCK_SEAB, BLOCK_MEAB, BLOCK_MRAM};

// The sub-locations of a logic element hold its basic logic elements one after the other, each a look-up table and
// then its registers.
struct BLE_INDEXES {
    int32_t* comb;
    int32_t* lutram;
    int32_t* ff;
    int32_t* ffs[2]; // where a basic logic element has two registers
};
constexpr BLE_INDEXES k_ble_indexes[] = {
    {&ASM_MODEL::s_ble0_comb_index,
     &ASM_MODEL::s_ble0_lutram_index,
     &ASM_MODEL::s_ble0_ff_index,
     {&ASM_MODEL::s_ble0_ff0_index, &ASM_MODEL::s_ble0_ff1_index}},
    {&ASM_MODEL::s_ble1_comb_index,
     &ASM_MODEL::s_ble1_lutram_index,
     &ASM_MODEL::s_ble1_ff_index,
     {&ASM_MODEL::s_ble1_ff0_index, &ASM_MODEL::s_ble1_ff1_index}},
};
constexpr int k_bles_per_le = std::size(k_ble_indexes);
// The logic array blocks, whose logic elements have the same sub-locations in a memory LAB as in any other. Each kind
// numbers its logic elements by its own blocks.
constexpr DEV_ELEMENT_ENUM k_logic_blocks[] = {DEV_ELEMENT_LAB, DEV_ELEMENT_MEMLAB};

// Besides those of asmcc_find_io_index.
constexpr std::pair<ASMDB_ARCH_GROUP_BLOCK_TYPE, int32_t*> k_published_indexes[] = {
    {BLOCK_LOGIC_CELL, &ASM_MODEL::s_le_index},
    {BLOCK_LAB, &ASM_MODEL::s_lab_index},
    {BLOCK_MEMLAB, &ASM_MODEL::s_lab_index},
    {BLOCK_JTAG_PAD, &ASM_MODEL::s_jtag_pad_index},
    // The I/O writers of the families with general-purpose I/Os read their index under both names.
    {BLOCK_GPIO, &ASM_MODEL::s_hsio_index},
    {BLOCK_DQS, &ASM_MODEL::s_dqs_index},
    {BLOCK_LEVELING_DELAY_CHAIN, &ASM_MODEL::s_leveling_index},
    {BLOCK_LVDS_RX, &ASM_MODEL::s_rx_index},
    // The deserializer writers of families 31 and 32 read a receiver's index as one of these channels.
    {BLOCK_RX_CHANNEL, &ASM_MODEL::s_rx_index},
    {BLOCK_EAB, &ASM_MODEL::s_eab_index},
    {BLOCK_SEAB, &ASM_MODEL::s_eab_index},
    {BLOCK_SEAB, &ASM_MODEL::s_eab_index_seab},
    {BLOCK_MEAB, &ASM_MODEL::s_eab_index},
    {BLOCK_MEAB, &ASM_MODEL::s_eab_index_meab},
    {BLOCK_MRAM, &ASM_MODEL::s_eab_index},
    {BLOCK_MRAM, &ASM_MODEL::s_eab_index_mram},
    {BLOCK_PLL, &ASM_MODEL::s_pll_index},
    {BLOCK_HSSI_PLL, &ASM_MODEL::s_hssi_pll_index},
    {BLOCK_JW_RX, &ASM_MODEL::s_jw_rx_index},
    {BLOCK_JW_TX, &ASM_MODEL::s_jw_tx_index},
    {BLOCK_JW_CMU, &ASM_MODEL::s_jw_cmu_index},
    {BLOCK_JW_CMU_PLL, &ASM_MODEL::s_jw_cmu_pll_index},
    {BLOCK_JW_CMU_CLK_DIV, &ASM_MODEL::s_jw_cmu_clk_div_index},
    {BLOCK_JW_CALIBRATION, &ASM_MODEL::s_jw_cal_index},
    {BLOCK_JW_REFCLK_DIV, &ASM_MODEL::s_jw_refclk_div_index},
};

// The lists of DQS groups and leveling blocks name each by one of its pads, which does not lie in it.
bool is_listed_by_pad(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return type >= BLOCK_DQS && type <= BLOCK_VIO_LEVELING;
}

const DEV_DIE_INFO& get_die()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

// The element itself, its I/O's pad, and the blocks around it from the inside out.
template <class VISIT>
void visit_enclosing_gids(uint32_t gid, VISIT visit)
{
    visit(gid);
    const DEV_PAD_INFO* pads = ASM_MODEL::s_ddb_proxy->get_pad_info();
    const DEV_PAD* pad = pads ? pads->get_pad_by_global_id(gid) : nullptr;
    const uint32_t pad_gid = pad ? pad->get_global_id() : gid;
    if (pad_gid != gid)
        visit(pad_gid);

    const DDKN_DIE_INFO* die = get_die().get_ddkn_die_info();
    if (!die)
        return;
    const DDKN_PLACE_BLOCK* block = die->get_place_info()->get_place_block(die->is_router_id(gid) ? pad_gid : gid);
    for (; block && block->is_contained(); block = block->get_parent())
        visit(block->get_parent()->get_global_id());
}

} // namespace

ASMH_CHIP_MODEL::ASMH_CHIP_MODEL()
{
    build_conversion_maps();
}

// The blocks of each list, then those found by the kind of element that encloses them; all in that order, or all from
// the last.
template <class VISIT>
void ASMH_CHIP_MODEL::visit_listed_blocks(std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> lists, bool from_last,
                                          VISIT visit) const
{
    const auto visit_lists = [&](auto&& types) {
        for (const ASMDB_ARCH_GROUP_BLOCK_TYPE type : types)
            for (const auto& [gid, index] : *get_gid_map(type))
                visit(gid, ASMH_BLOCK{type, static_cast<int32_t>(index)});
    };
    const auto visit_enclosed = [&](auto&& rows) {
        for (const auto& [element, type] : rows)
            for (const uint32_t gid : get_die().get_global_ids(element))
                visit(gid, ASMH_BLOCK{type, get_die().get_internal_index(gid)});
    };
    if (from_last) {
        visit_enclosed(std::views::reverse(k_blocks_by_element));
        visit_lists(std::views::reverse(lists));
    } else {
        visit_lists(lists);
        visit_enclosed(k_blocks_by_element);
    }
}

void ASMH_CHIP_MODEL::build_conversion_maps()
{
    for (const ASMDB_DIRT* list : s_dirt->get_element(ASMDB_DIRT_INDEX_CACHE)->get_children()) {
        const auto type = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(list->get_index());
        load_gid_map(type);
        if (!is_listed_by_pad(type))
            m_lists.push_back(type);
    }

    std::size_t blocks = 0;
    const auto take_gids = [&](std::size_t count, uint32_t last_gid) {
        blocks += count;
        m_elements = count == 0 ? m_elements : std::max(m_elements, last_gid + 1);
    };
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE type : m_lists)
        if (const GID_MAP& map = *get_gid_map(type); map.size() != 0)
            take_gids(map.size(), map.back().first);
    for (const auto& [element, type] : k_blocks_by_element)
        if (const std::vector<DEV_GLOBAL_ID>& gids = get_die().get_global_ids(element); !gids.empty())
            take_gids(gids.size(), std::ranges::max(gids));
    // Each atom asks about its element and the blocks around it: a design of more atoms than there are searches to
    // spend has the table at once.
    m_searches_left = blocks / k_blocks_for_each_search;
    const CDB_ATOM_NETLIST* netlist = s_chip ? s_chip->get_atom_netlist() : nullptr;
    if (netlist && static_cast<std::size_t>(netlist->size()) > m_searches_left)
        m_searches_left = 0;
    m_found_by_gid.resize(m_elements);

    for (const ASMDB_DIE::BLOCK_CONVERSION& conversion : s_die->get_block_conversions())
        import_mkasmdb_conversion_map(conversion.from, conversion.to, conversion.table_name);
}

// The blocks are counted element by element, then dealt out by element in the order of the lists: each element's count
// is summed up to where its blocks end, and the blocks are dealt out from the last, so that each element's place comes
// down to where its blocks begin, in the order of the lists. A list holds an element once, by ascending gid.
void ASMH_CHIP_MODEL::build_block_table() const
{
    m_first_block.assign(std::size_t{m_elements} + 1, 0);
    visit_listed_blocks(m_lists, false, [this](uint32_t gid, ASMH_BLOCK) { ++m_first_block[gid]; });
    std::partial_sum(m_first_block.begin(), m_first_block.end(), m_first_block.begin());
    m_blocks.resize(m_first_block.back());
    visit_listed_blocks(m_lists, true,
                        [this](uint32_t gid, ASMH_BLOCK block) { m_blocks[--m_first_block[gid]] = block; });
}

// In the order in which visit_listed_blocks visits them.
std::span<const ASMH_BLOCK> ASMH_CHIP_MODEL::search_blocks_at(uint32_t gid) const
{
    m_searched.clear();
    if (gid >= m_elements)
        return {};
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE type : m_lists)
        if (const std::optional<uint32_t> index = get_gid_map(type)->find(gid))
            m_searched.push_back({type, static_cast<int32_t>(*index)});
    for (const auto& [element, type] : k_blocks_by_element)
        if (get_die().get_element_enum(gid) == element)
            m_searched.push_back({type, get_die().get_internal_index(gid)});
    return m_searched;
}

std::span<const ASMH_BLOCK> ASMH_CHIP_MODEL::find_blocks(uint32_t gid) const
{
    constexpr int k_first_shift = 32;
    constexpr FOUND_BLOCKS k_count_mask = (FOUND_BLOCKS{1} << k_first_shift) - 1;
    FOUND_BLOCKS& found = find_answer(gid);
    if (found == k_not_yet) {
        const FOUND_BLOCKS first = m_found_blocks.size();
        visit_enclosing_gids(gid, [this](uint32_t enclosing) {
            const std::span<const ASMH_BLOCK> own = get_blocks_at(enclosing);
            m_found_blocks.insert(m_found_blocks.end(), own.begin(), own.end());
        });
        const FOUND_BLOCKS count = m_found_blocks.size() - first;
        INTERNAL_ASSERT(first <= k_count_mask && count < k_count_mask);
        found = first << k_first_shift | (count + 1);
    }
    return std::span(m_found_blocks).subspan(found >> k_first_shift, (found & k_count_mask) - 1);
}

ASMH_CHIP_MODEL::FOUND_BLOCKS& ASMH_CHIP_MODEL::find_answer(uint32_t gid) const
{
    return gid < m_found_by_gid.size() ? m_found_by_gid[gid] : m_found_beyond[gid];
}

std::span<const ASMH_BLOCK> ASMH_CHIP_MODEL::search_or_file_blocks_at(uint32_t gid) const
{
    if (m_searches_left > 0) {
        --m_searches_left;
        return search_blocks_at(gid);
    }
    build_block_table();
    return filed_blocks_at(gid);
}

void ASMH_CHIP_MODEL::get_index_and_type(DEV_ELEMENT_ENUM, uint32_t gid, int32_t* index,
                                         ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    const std::span<const ASMH_BLOCK> blocks = find_blocks(gid);
    *index = blocks.empty() ? -1 : blocks.front().index;
    *block_type = blocks.empty() ? BLOCK_NO_TYPE : blocks.front().type;
}

void ASMH_CHIP_MODEL::get_index_and_type(const CDB_ATOM_NODE* atom, int32_t* index,
                                         ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    get_index_and_type(atom->get_location_element(), atom->get_location_index(), index, block_type);
}

int32_t ASMH_CHIP_MODEL::get_index_for_gid_and_type(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const std::span<const ASMH_BLOCK> blocks = find_blocks(gid);
    const auto block = std::ranges::find(blocks, block_type, &ASMH_BLOCK::type);
    return block == blocks.end() ? -1 : block->index;
}

uint32_t ASMH_CHIP_MODEL::get_local_element_container_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const
{
    const DEV_DIE_INFO& die = get_die();
    uint32_t container = DEV_ILLEGAL_GLOBAL_ID;
    visit_enclosing_gids(gid, [&](uint32_t enclosing) {
        if (container == DEV_ILLEGAL_GLOBAL_ID && die.get_element_enum(enclosing) == element)
            container = enclosing;
    });
    if (container != DEV_ILLEGAL_GLOBAL_ID)
        return container;
    return die.is_router_id(gid) ? die.get_global_id(element, die.get_location(gid)) : DEV_ILLEGAL_GLOBAL_ID;
}

uint32_t ASMH_CHIP_MODEL::get_local_dqs_logic_container_gid(uint32_t gid) const
{
    return get_local_element_container_gid(gid, DEV_ELEMENT_DQS_LOGIC);
}

ASMCC_HV_FF_PLL_TYPE ASMH_CHIP_MODEL::get_ff_pll_type(uint32_t gid)
{
    const DEV_DIE_INFO& die = get_die();
    const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
    if (die.get_element_enum(gid) != DEV_ELEMENT_PLL_BLOCK || !graphs)
        return ASMCC_HV_NOT_FF_PLL;
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO& hierarchy = *graphs->get_place_info()->get_hierarchy_info();
    bool has_fractional_pll = false;
    for (uint32_t child = hierarchy.get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = hierarchy.get_next_sibling(child))
        has_fractional_pll |= die.get_element_enum(child) == DEV_ELEMENT_FRACTIONAL_PLL;
    if (!has_fractional_pll)
        return ASMCC_HV_NOT_FF_PLL;
    return die.get_int_data(gid, DEV_DIE_INFO_INT_PLL_POSITION) == ASMCC_HV_FF_PLL_SECOND ? ASMCC_HV_FF_PLL_SECOND
                                                                                          : ASMCC_HV_FF_PLL_FIRST;
}

ASMH_ATOM_PREPROCESSOR::ASMH_ATOM_PREPROCESSOR(const ASMH_CHIP_MODEL& chip_model)
    : ASM_ATOM_PREPROCESSOR(0), m_chip_model(chip_model), m_le_shape(read_le_shape()),
      m_publications(find_publications())
{}

ASMH_ATOM_PREPROCESSOR::PUBLICATION ASMH_ATOM_PREPROCESSOR::find_publication(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    PUBLICATION publication{.io_index = asmcc_find_io_index(type),
                            .is_memory = std::ranges::count(k_memory_blocks, type) > 0};
    std::size_t indexes = 0;
    for (const auto& [published_type, member] : k_published_indexes) {
        if (published_type != type)
            continue;
        INTERNAL_ASSERT(indexes < k_most_indexes_of_a_type);
        publication.indexes[indexes++] = member;
    }
    return publication;
}

std::vector<ASMH_ATOM_PREPROCESSOR::PUBLICATION> ASMH_ATOM_PREPROCESSOR::find_publications()
{
    const ID_ENTRIES types = id_list(ASMDB_ARCH_GROUP_BLOCK_TYPE{});
    std::vector<PUBLICATION> publications(types.empty() ? 0 : static_cast<std::size_t>(types.back().value) + 1);
    for (std::size_t type = 0; type < publications.size(); ++type)
        publications[type] = find_publication(static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type));
    return publications;
}

// A logic element has a look-up table for each basic logic element, and the registers of all.
ASMH_ATOM_PREPROCESSOR::LE_SHAPE ASMH_ATOM_PREPROCESSOR::read_le_shape()
{
    const DEV_BASIC_INFO& basic_info = *ASM_MODEL::s_ddb_proxy->get_basic_info();
    const int sub_locations_per_le = basic_info.get_int_data_or(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 0);
    const int bles = sub_locations_per_le - basic_info.get_int_data_or(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 0);
    if (bles < 1 || bles > k_bles_per_le || sub_locations_per_le % bles != 0)
        return {};
    return {sub_locations_per_le, bles, basic_info.get_int_data_or(DEV_BASIC_INFO_INT_ALES_PER_LAB, 0)};
}

void ASMH_ATOM_PREPROCESSOR::publish_atom_indices(CDB_ATOM_NODE* atom)
{
    publish_block_indices(atom);
    publish_ble_indices(atom);
}

void ASMH_ATOM_PREPROCESSOR::pre_process_blocks(const CDB_ATOM_NODE* atom)
{
    reset_static_indicies();
    publish_block_indices(atom);
}

// The atom's own block is the first of those that its place lies in, as the chip model's get_static_index_and_type
// publishes it; the blocks are looked up once for both.
void ASMH_ATOM_PREPROCESSOR::publish_block_indices(const CDB_ATOM_NODE* atom)
{
    const uint32_t gid = atom->get_location_index();
    const std::span<const ASMH_BLOCK> blocks = m_chip_model.find_blocks(gid);
    m_first_block = blocks.empty() ? ASMH_BLOCK{BLOCK_NO_TYPE, -1} : blocks.front();
    ASM_MODEL::s_atom_asm_index = ASM_MODEL::s_cl_index = m_first_block.index;
    ASM_MODEL::s_atom_block_type = ASM_MODEL::s_cl_block_type = m_first_block.type;
    m_own_blocks = m_chip_model.get_blocks_at(gid);
    // The answer of a search lasts until the next question, and the writers ask many before the next atom.
    if (!m_chip_model.has_block_table()) {
        m_searched_own_blocks.assign(m_own_blocks.begin(), m_own_blocks.end());
        m_own_blocks = m_searched_own_blocks;
    }
    for (const ASMH_BLOCK& block : blocks) {
        const PUBLICATION published = publication(block.type);
        if (published.io_index)
            *published.io_index = block.index;
        for (int32_t* member : published.indexes)
            if (member)
                *member = block.index;
        // An atom that fills a cell of a memory block, rather than the whole block, lies in an element of its own.
        if (published.is_memory && get_die().get_enclosing_block(gid) != DEV_ILLEGAL_GLOBAL_ID)
            ASM_MODEL::s_eab_cell_index = get_die().get_internal_index(gid);
    }
    const DEV_DIE_INFO& die = get_die();
    const DEV_ELEMENT_ENUM element = die.get_element_enum(gid);
    for (const auto& [published_element, member] : k_published_element_indexes)
        if (element == published_element)
            *member = die.get_internal_index(gid);
}

void ASMH_ATOM_PREPROCESSOR::publish_as(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto own = std::ranges::find(m_own_blocks, block_type, &ASMH_BLOCK::type);
    const ASMH_BLOCK& block = own == m_own_blocks.end() ? m_first_block : *own;
    ASM_MODEL::s_atom_asm_index = ASM_MODEL::s_cl_index = block.index;
    ASM_MODEL::s_atom_block_type = ASM_MODEL::s_cl_block_type = block.type;
}

std::optional<int32_t> ASMH_ATOM_PREPROCESSOR::find_first_le(uint32_t lab) const
{
    if (lab != m_last_first_le.lab) {
        const DEV_DIE_INFO& die = get_die();
        const bool is_logic = std::ranges::count(k_logic_blocks, die.get_element_enum(lab)) > 0;
        m_last_first_le = {.lab = lab,
                           .le = is_logic ? std::optional(die.get_internal_index(lab) * m_le_shape.les_per_lab)
                                          : std::nullopt};
    }
    return m_last_first_le.le;
}

void ASMH_ATOM_PREPROCESSOR::publish_ble_indices(const CDB_ATOM_NODE* atom) const
{
    const DEV_DIE_INFO& die = get_die();
    const uint32_t gid = atom->get_location_index();
    const std::optional<int32_t> first_le = find_first_le(die.get_enclosing_block(gid));
    const int sub_location = die.get_sub_location(gid);
    if (!first_le || sub_location < 0 || m_le_shape.bles == 0)
        return;
    const auto [sub_locations_per_le, bles, les_per_lab] = m_le_shape;
    const int32_t le = *first_le + sub_location / sub_locations_per_le;
    const int sub_locations_per_ble = sub_locations_per_le / bles;
    const BLE_INDEXES& ble = k_ble_indexes[sub_location % sub_locations_per_le / sub_locations_per_ble];
    const int slot = sub_location % sub_locations_per_ble; // 0 for the look-up table, then the registers
    if (slot == 0) {
        *(atom->is_lutram() ? ble.lutram : ble.comb) = le;
        return;
    }
    if (!atom->is_ff() && !atom->is_lcell_ff())
        return;
    *ble.ff = le;
    if (sub_locations_per_ble > 2 && slot <= static_cast<int>(std::size(ble.ffs)))
        *ble.ffs[slot - 1] = le;
}
