// The transceivers of Halvern V: its networks and its model.
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Blocks whose atoms drive the XN and H clocks.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_xn_sources[] = {BLOCK_PM_PMA3_BOT_TX_CGB, BLOCK_PM_PMA3_TOP_TX_CGB,
                                                        static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(330),
                                                        static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(342)};
// Being in this list is not enough to set a source: process_atom of the H clock still asks the
// atom which kind of PLL it is, and that answer decides how its row is computed.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_h_sources[] = {BLOCK_PM_PMA3_BOT_LC_PLL,
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(311),
                                                       BLOCK_PM_PMA3_TOP_LC_PLL,
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(323),
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(334),
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(335),
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(346),
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(347)};

// The base devices that have ATT channels, and the ATT block types that ask for their PMA elements.
constexpr DEV_DEVICE_ENUM k_att_base_devices[] = {static_cast<DEV_DEVICE_ENUM>(412), static_cast<DEV_DEVICE_ENUM>(413)};
// The block types that callers pass to get_pma_interface_indexes are kept apart from the PMA block
// types below, which index the elements when the maps are built. For the transmitters the two
// differ: 336 is asked for, 331 is indexed.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_tx_att_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(336);
// Both receiver types are answered from one map, so a lookup does not depend on which of the two
// the caller names.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_rx_att_blocks[] = {static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(347),
                                                           static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(348)};
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_rx_att_pma_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(348);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_tx_att_pma_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(331);
// The PMA element of each ATT triplet element that the ATT channel does not use: the third from the bottom for the
// receivers, the bottom one for the transmitters.
constexpr unsigned short k_rx_skipped_channel = 2;
constexpr unsigned short k_tx_skipped_channel = 0;
// Converts a triplet's row to the row of its first channel, so that LC PLLs and CDR PLLs share one
// scale on the H clock.
constexpr int k_channels_per_triplet = 3;

// The fractional PLLs of both positions of a block serve the transceivers.
int keeps_fractional_pll(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*, uint32_t gid)
{
    // The PLL type belongs to the enclosing block, not to the PLL itself, so the block is looked
    // up first; a PLL outside any such block is not kept. The chip model comes from the static
    // pointer, which must be set before the layouts are built.
    const uint32_t block = asmjw_container_gid(gid, DEV_ELEMENT_PLL_BLOCK);
    if (block == DEV_ILLEGAL_GLOBAL_ID)
        return 0;
    const ASMCC_HV_FF_PLL_TYPE type = ASM_MODEL::s_chip_model->get_ff_pll_type(block);
    return type == ASMCC_HV_FF_PLL_FIRST || type == ASMCC_HV_FF_PLL_SECOND ? 1 : 0;
}

} // namespace

void ASMJW_HALVERNV_MODEL_XNCLK_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                                                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // The accepted block types go along with the atom, so the choice of sources is left to
    // route_atom, unlike on the H clock, where process_atom makes it before routing.
    route_atom(atom, chip_model, index, block_type, k_xn_sources);
}

void ASMJW_HALVERNV_MODEL_HCLK_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL*, long index,
                                                   ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    if (!is_accepted(index, block_type, k_h_sources))
        return;
    // A channel's CDR PLL or a triplet's LC PLL; any other atom has no place on the H clock and routes nothing.
    SOURCE source;
    // A CDR PLL is looked up among the PMA channels, whose rows already count channels, so its row
    // is taken unchanged.
    if (atom->is_cdr_pll()) {
        source.record = source_record(atom, m_pma);
        source.row = source.record->row;
    } else if (atom->is_lc_pll()) {
        source.record = source_record(atom, m_pma_triplet);
        // Triplet rows count triplets, so they are scaled to channels: the LC PLL of triplet row 2
        // gets row 3 * 2 = 6. The flag set next tells route_atom that the record is a triplet's,
        // not a channel's.
        source.row = k_channels_per_triplet * source.record->row;
        source.is_triplet = true;
    }
    route_atom(atom, source);
}

void ASMJW_HALVERNV_MODEL_FFPLL_CLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model,
                                                        const ASM_DDB_PROXY* ddb_proxy)
{
    // The predicate above decides which PLLs enter the layout; changing it changes the rows that
    // the network works with.
    lay_out(chip_model, ddb_proxy, keeps_fractional_pll, PLL_ROWS::SAME_OR_ONE_FEWER);
}

ASMJW_HALVERNV_MODEL::ASMJW_HALVERNV_MODEL()
{
    // The static database proxy must be in place before a model is constructed, since the next
    // statement dereferences it without a check.
    ASM_MODEL::register_jw_model(this);
    const DEV_DEVICE_ENUM base_device =
        asmcc_get_base_device(ASM_MODEL::s_ddb_proxy->get_basic_info()->get_device_enum());
    // The bundle is a temporary of this one statement, and the two process methods below build it
    // anew. Whatever must last from one atom to the next therefore has to live in the member
    // networks, not in the bundle. The same four networks are passed in the same order in all
    // three places.
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.init_layouts();
    lay_out_channels(m_pma_channel_rclayout, m_pcs_channel_rclayout);
    // On any other base device the constructor leaves both ATT maps empty, so a later
    // get_pma_interface_indexes for an ATT block type would fail its assertion. A new device with
    // ATT channels has to be added to the list.
    if (std::ranges::find(k_att_base_devices, base_device) == std::end(k_att_base_devices))
        return;
    // The receiver and CDR passes fill the same map. They can share it because the keys are the
    // global ids of the ATT elements, and both use the receiver PMA elements with the same skipped
    // channel.
    build_triplet_index_map_for_att(DEV_ELEMENT_HSSI_TRIPLET_RX_PMA, DEV_ELEMENT_HSSI_PMA_RX_ATT, k_rx_att_pma_block,
                                    m_rx_att_to_pma_map, k_rx_skipped_channel);
    build_triplet_index_map_for_att(DEV_ELEMENT_HSSI_TRIPLET_RX_PMA, DEV_ELEMENT_HSSI_PMA_CDR_ATT, k_rx_att_pma_block,
                                    m_rx_att_to_pma_map, k_rx_skipped_channel);
    build_triplet_index_map_for_att(DEV_ELEMENT_HSSI_TRIPLET_TX_PMA, DEV_ELEMENT_HSSI_PMA_TX_ATT, k_tx_att_pma_block,
                                    m_tx_att_to_pma_map, k_tx_skipped_channel);
}

void ASMJW_HALVERNV_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.process_atom(atom);
    process_refclk_dividers_driven_by_io(atom);
}

void ASMJW_HALVERNV_MODEL::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.process_end_of_phase();
}

// Maps each ATT element to the assembler indexes of the PMA elements in its triplet, less the
// skipped one. It works in two passes: group the PMA elements by triplet, then look up the triplet
// of each ATT element. The local names speak of receivers, but the transmitter call runs through
// the same code.
void ASMJW_HALVERNV_MODEL::build_triplet_index_map_for_att(DEV_ELEMENT_ENUM pma_element, DEV_ELEMENT_ENUM att_element,
                                                           ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ATT_MAP& att_map,
                                                           unsigned short skipped_channel)
{
    const DEV_BASIC_INFO& basic = *ASM_MODEL::s_ddb_proxy->get_basic_info();
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_ELEMENT_DESC* hssi_pma_rx_elem_desc = basic.get_element_by_enum(pma_element);
    INTERNAL_ASSERT(hssi_pma_rx_elem_desc != NULL);
    const DEV_ELEMENT_DESC* hssi_pma_rx_att_elem_desc = basic.get_element_by_enum(att_element);
    INTERNAL_ASSERT(hssi_pma_rx_att_elem_desc != NULL);

    // The PMA elements of each triplet, once: comparing every ATT element with every PMA element is quadratic.
    std::map<uint32_t, std::map<int, int32_t>> pma_by_triplet; // triplet, y, assembler index
    const int pma_count = die.get_num_elements(hssi_pma_rx_elem_desc);
    for (int i = 0; i < pma_count; ++i) {
        const uint32_t deser_gid = die.get_global_id(hssi_pma_rx_elem_desc, i);
        INTERNAL_ASSERT(deser_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The enclosing triplet is the join key: a PMA element and an ATT element belong together
        // when this id is equal for both.
        const uint32_t deser_container_gid = asmjw_container_gid(deser_gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
        INTERNAL_ASSERT(deser_container_gid != DEV_ILLEGAL_GLOBAL_ID);
        // A later element at the same height replaces the earlier.
        pma_by_triplet[deser_container_gid][die.get_location(deser_gid)[DEV_LOCATION_Y]] =
            ASM_MODEL::s_chip_model->get_index_for_gid_and_type(deser_gid, block_type);
    }

    const int att_count = die.get_num_elements(hssi_pma_rx_att_elem_desc);
    for (int i = 0; i < att_count; ++i) {
        const uint32_t rx_att_gid = die.get_global_id(hssi_pma_rx_att_elem_desc, i);
        INTERNAL_ASSERT(rx_att_gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t rx_att_container_gid = asmjw_container_gid(rx_att_gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
        INTERNAL_ASSERT(rx_att_container_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<int32_t> indexes;
        // An ATT element whose triplet holds no PMA element still gets an entry, with an empty
        // list, so that looking it up later succeeds and yields no indexes.
        const auto triplet = pma_by_triplet.find(rx_att_container_gid);
        if (triplet != pma_by_triplet.end()) {
            unsigned short channel = 0;
            // The inner map is ordered by y, so the counter numbers the elements by rising height.
            // With indexes 10, 11 and 12 in that order, skipping channel 2 keeps 10 and 11, and
            // skipping channel 0 keeps 11 and 12.
            for (const auto& [y, index] : triplet->second) {
                INTERNAL_ASSERT(channel < 3);
                if (channel != skipped_channel)
                    indexes.push_back(index);
                // The counter advances for the skipped element too; otherwise the later elements
                // would take its number.
                ++channel;
            }
        }
        att_map[rx_att_gid] = std::move(indexes);
    }
}

// Replaces the caller's list with the stored one instead of adding to it. The ATT element must
// have been mapped by the constructor, and the block type must be one of the ATT types; both are
// asserted or reported as internal errors.
void ASMJW_HALVERNV_MODEL::get_pma_interface_indexes(uint32_t att_gid, std::vector<int32_t>& indexes,
                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    if (block_type == k_tx_att_block) {
        const auto vec_iter = m_tx_att_to_pma_map.find(att_gid);
        INTERNAL_ASSERT(vec_iter != m_tx_att_to_pma_map.end());
        indexes = vec_iter->second;
    } else if (std::ranges::find(k_rx_att_blocks, block_type) != std::end(k_rx_att_blocks)) {
        const auto vec_iter = m_rx_att_to_pma_map.find(att_gid);
        INTERNAL_ASSERT(vec_iter != m_rx_att_to_pma_map.end());
        indexes = vec_iter->second;
    } else {
        INTERNAL_ERROR("Unsuported att triplet block index");
    }
}
