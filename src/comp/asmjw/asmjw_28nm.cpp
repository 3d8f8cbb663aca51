/*
 * Finds which 28-nm transceiver elements must be switched on when a receiver pin serves as a
 * reference clock, and supplies the LC PLL workaround values. The constructor maps PMA channels to
 * their receiver buffers and clock generators; process_refclk_dividers_driven_by_io then records
 * the elements of channels whose divider is fed by an input buffer. The collect methods and the
 * queries on used elements read those records, so the dividers have to be processed first.
 * Separately, lay_out_channels pairs PCS with PMA channels through two grid layouts. Device data
 * comes from static pointers of ASM_MODEL, which must be set before a model is built.
 */
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <set>

namespace {

// A body that only a family's network or model has.
[[noreturn]] void illegal_function_call()
{
    INTERNAL_ERROR("Illegal function call");
}

// The part trait of the Halvern V parts whose LC PLLs need no analog-test-bus workaround.
constexpr DEV_PART_TRAIT_ENUM k_part_without_lc_pll_atb_workaround = DEV_PART_TRAIT_ENGINEERING_SAMPLE;
// The reference-clock input of a reference-clock divider.
constexpr DB_INPUT_PORT_TYPE k_refclk_divider_input = DB_REF_CLOCK_IN;
constexpr CGA_ENUM_DATA_ENUM k_coupling_oct = CGA_ENUM_REFCLK_COUPLING_TERMINATION;

} // namespace

// The layout of a kind of element.

int ASMJW_28NM_RCLAYOUT::layout(DEV_ELEMENT_ENUM element, const ASMCC_CHIP_MODEL* chip_model,
                                const ASM_DDB_PROXY* ddb_proxy, FILTER filter)
{
    const DEV_ELEMENT_DESC* element_desc = ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT(element_desc != NULL);
    // Set in this overload alone; laying out ready-made records leaves the element type as it was.
    m_element_type = element;
    const DEV_DIE_INFO& die = *ddb_proxy->get_die_info();
    RECORDS records;
    const int count = die.get_num_elements(element_desc);
    for (int i = 0; i < count; ++i) {
        // Row and column are not known yet: the overload for records works them out once all the
        // coordinates are in.
        RCLAYOUT_t rclayout{.gid = die.get_global_id(element_desc, i)};
        INTERNAL_ASSERT(rclayout.gid != DEV_ILLEGAL_GLOBAL_ID);
        // Without a filter every element is kept; with one, a result of 0 drops the element before
        // it can count towards the rows and columns.
        if (filter && filter(chip_model, ddb_proxy, rclayout.gid) == 0)
            continue;
        const DEV_LOCATION location = die.get_location(rclayout.gid);
        rclayout.x = static_cast<uint32_t>(location[DEV_LOCATION_X]);
        rclayout.y = static_cast<uint32_t>(location[DEV_LOCATION_Y]);
        records.push_back(rclayout);
    }
    return layout(records);
}

// Starts afresh on each call: the old records and index are replaced, not added to.
int ASMJW_28NM_RCLAYOUT::layout(const RECORDS& records)
{
    m_num_rows = 0;
    m_num_cols = 0;
    m_records = records;
    m_record_index.clear();

    // Sets drop repeated coordinates, so their sizes are the numbers of distinct columns and rows.
    std::set<uint32_t> xs, ys;
    for (const RCLAYOUT_t& record : m_records) {
        xs.insert(record.x);
        ys.insert(record.y);
    }
    // An empty list of records fails here too, since it has no x at all.
    INTERNAL_ASSERT((xs.size() == 1) || (xs.size() == 2));
    m_num_rows = static_cast<uint32_t>(ys.size());
    m_num_cols = static_cast<uint32_t>(xs.size());

    // By column, and within a column by row in the origin's order.
    if (m_origin_type == TOP_LEFT)
        std::ranges::stable_sort(m_records, std::ranges::greater(), &RCLAYOUT_t::y);
    else
        std::ranges::stable_sort(m_records, std::ranges::less(), &RCLAYOUT_t::y);
    // This sort must come second and be stable, so that records of equal x keep their order by y.
    // With TOP_LEFT, the (x, y) pairs (5,1), (9,4), (5,4), (9,1) end as (5,4), (5,1), (9,4),
    // (9,1).
    std::ranges::stable_sort(m_records, std::ranges::less(), &RCLAYOUT_t::x);

    // Places are counted off in sorted order, the column moving on after m_num_rows records. With
    // two rows, the four pairs above get (row, column) 0,0 then 1,0 then 0,1 then 1,1.
    uint32_t row = 0, col = 0;
    for (RCLAYOUT_t& record : m_records) {
        record.row = row;
        record.col = col;
        if (++row == m_num_rows) {
            ++col;
            row = 0;
        }
    }
    // The index holds positions in m_records, so it can be built only after the sorting; any later
    // reordering would make it stale.
    for (size_t position = 0; position < m_records.size(); ++position)
        m_record_index[m_records[position].gid] = position;
    return 1;
}

// The 28-nm base model.

ASMJW_28NM_BASE_MODEL::ASMJW_28NM_BASE_MODEL()
{
    // The gid lists passed here come back empty. They fill later, as reference-clock dividers are
    // processed.
    populate_hssi_element_gids(DEV_ELEMENT_HSSI_PMA_RX_BUF, m_rx_buf_channel_gid_map, m_used_rx_buf_gids);
    populate_hssi_element_gids(DEV_ELEMENT_HSSI_PMA_TX_CGB, m_tx_cgb_channel_gid_map, m_used_tx_cgb_gids);
}

// There is no family model to return from here. The helper is marked noreturn, which is why the
// body needs no return statement.
ASMJW_HALVERNV_MODEL* ASMJW_28NM_BASE_MODEL::get_halvernv_model()
{
    illegal_function_call();
}

ASMJW_OBRELV_MODEL* ASMJW_28NM_BASE_MODEL::get_obrelv_model()
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL::populate_hssi_element_gids(DEV_ELEMENT_ENUM element, GID_MAP& elem_channel_gid_map,
                                                       std::vector<uint32_t>& gids)
{
    elem_channel_gid_map.clear();
    // Swapping with a temporary gives up the old storage as well, where clear() would keep the
    // capacity.
    std::vector<uint32_t>().swap(gids);
    const DEV_ELEMENT_DESC* elem_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT(elem_desc != NULL);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const int count = die.get_num_elements(elem_desc);
    for (int i = 0; i < count; ++i) {
        const uint32_t elem_gid = die.get_global_id(elem_desc, i);
        INTERNAL_ASSERT(elem_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Disabled elements stay out of the map, so a channel whose element is disabled has no
        // entry and cannot be recorded later.
        if (!die.is_global_id_enabled(elem_gid))
            continue;
        const uint32_t elem_channel_gid = asmjw_container_gid(elem_gid, DEV_ELEMENT_HSSI_PMA_CHANNEL);
        if (elem_channel_gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        // A channel may hold one enabled element of this kind. A second would silently replace the
        // first in the map.
        INTERNAL_ASSERT_TEXT(elem_channel_gid_map.count(elem_channel_gid) == 0,
                             "elem_channel_gid_map.count( elem_channel_gid ) == 0");
        elem_channel_gid_map[elem_channel_gid] = elem_gid;
    }
    // This only makes room; the list itself stays empty.
    gids.reserve(static_cast<size_t>(count));
}

void ASMJW_28NM_BASE_MODEL::save_elem_gid_in_vec(const GID_MAP& elem_channel_gid_map, std::vector<uint32_t>& gids,
                                                 uint32_t channel_gid)
{
    // The channel must have an entry in the map, so callers check beforehand that the channel's
    // gid is legal. Repeats are not looked for: a gid is added once per call.
    INTERNAL_ASSERT(elem_channel_gid_map.count(channel_gid) == 1);
    gids.push_back(elem_channel_gid_map.at(channel_gid));
}

void ASMJW_28NM_BASE_MODEL::lay_out_channels(ASMJW_28NM_RCLAYOUT& pma_channels, ASMJW_28NM_RCLAYOUT& pcs_channels)
{
    pma_channels.layout(DEV_ELEMENT_HSSI_PMA_CHANNEL, ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    pcs_channels.layout(DEV_ELEMENT_HSSI_PCS_CHANNEL, ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    // The pairing below goes by position, so the two grids must agree in shape.
    INTERNAL_ASSERT_TEXT(pma_channels.get_num_rows() == pcs_channels.get_num_rows(),
                         "m_pma_channel_rclayout.get_num_rows() == m_pcs_channel_rclayout.get_num_rows()");
    INTERNAL_ASSERT_TEXT(pma_channels.get_num_cols() == pcs_channels.get_num_cols(),
                         "m_pma_channel_rclayout.get_num_cols() == m_pcs_channel_rclayout.get_num_cols()");
    // Equal counts of rows and columns still allow a column with fewer PMA channels; pairing the records by position
    // would then read past the PMA records.
    INTERNAL_ASSERT_TEXT(pma_channels.end() - pma_channels.begin() >= pcs_channels.end() - pcs_channels.begin(),
                         "m_pma_channel_rclayout has a record for every record of m_pcs_channel_rclayout");
    // Record n of one layout is matched with record n of the other. This relies on both being
    // sorted by column and then by row from the same origin; with different origins the rows would
    // be paired in reverse.
    auto pma = pma_channels.begin();
    for (const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& pcs : pcs_channels)
        m_pcs_to_pma_channel_gid_map[pcs.gid] = (pma++)->gid;
}

// Returns 0 and leaves the output untouched for a channel that lay_out_channels has not paired, so
// callers must test the result before using the gid.
int ASMJW_28NM_BASE_MODEL::find_pma_channel_gid(uint32_t pcs_channel_gid, uint32_t* pma_channel_gid) const
{
    const auto found = m_pcs_to_pma_channel_gid_map.find(pcs_channel_gid);
    if (found == m_pcs_to_pma_channel_gid_map.end())
        return 0;
    *pma_channel_gid = found->second;
    return 1;
}

unsigned long ASMJW_28NM_BASE_MODEL::get_hssi_channel_index(uint32_t gid) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_ELEMENT_DESC* desc = die.get_element_desc(gid);
    // Any element inside a PMA channel will do: its gid is first replaced by that of the channel
    // around it. A gid that is already a channel is used as it is.
    if (!desc || desc->get_element_enum() != DEV_ELEMENT_HSSI_PMA_CHANNEL) {
        gid = asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_CHANNEL);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    }
    const DDKN_DIE_INFO* ddkn_die_info = die.get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);
    const DDKN_BLK_SUBBLOCK_INFO* subblock = ddkn_die_info->get_place_info()->get_subblock_info(gid);
    // The index is read from the end of the subblock's name, so it depends on how the device data
    // names its channels.
    return static_cast<unsigned long>(asm_get_index_from_string_at_end(subblock ? subblock->get_name() : ""));
}

// Answers from the dividers processed so far; asked too early, it returns 0.
int ASMJW_28NM_BASE_MODEL::enable_pma_tx_cgb(uint32_t gid) const
{
    return std::ranges::find(m_used_tx_cgb_gids, gid) != m_used_tx_cgb_gids.end() ? 1 : 0;
}

int ASMJW_28NM_BASE_MODEL::tx_cgb_used_in_rx_pin_as_refclk(uint32_t triplet_gid, unsigned long channel_index) const
{
    // The channel index alone does not settle it: the generator must also lie in the given
    // triplet.
    for (const uint32_t gid : m_used_tx_cgb_gids)
        if (get_hssi_channel_index(gid) == channel_index &&
            asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET) == triplet_gid)
            return 1;
    return 0;
}

int ASMJW_28NM_BASE_MODEL::cmu_pll_and_rx_pin_as_refclk_in_same_channel(CDB_ATOM_NODE* atom) const
{
    // Other atoms, and PLLs that have no location yet, answer 0 instead of failing.
    if (!atom->is_att_cdr_pll() && !atom->is_cdr_pll())
        return 0;
    const uint32_t gid = atom->get_location_index();
    if (gid == DEV_ILLEGAL_GLOBAL_ID)
        return 0;
    const uint32_t channel_gid = asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_CHANNEL);
    const auto rx_buf = m_rx_buf_channel_gid_map.find(channel_gid);
    if (channel_gid == DEV_ILLEGAL_GLOBAL_ID || rx_buf == m_rx_buf_channel_gid_map.end())
        return 0;
    // The PLL shares its channel with a receiver pin used as reference clock exactly when that
    // channel's receiver buffer has been recorded.
    return std::ranges::find(m_used_rx_buf_gids, rx_buf->second) != m_used_rx_buf_gids.end() ? 1 : 0;
}

void ASMJW_28NM_BASE_MODEL::process_refclk_dividers_driven_by_io(CDB_ATOM_NODE* atom)
{
    if (!atom->is_hssi_refclk_divider())
        return;
    const uint32_t gid = atom->get_location_index();
    // An unplaced divider skips the container lookup and then leaves by the same test as one
    // outside any PMA channel.
    const uint32_t channel_gid =
        gid == DEV_ILLEGAL_GLOBAL_ID ? DEV_ILLEGAL_GLOBAL_ID : asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_CHANNEL);
    if (channel_gid == DEV_ILLEGAL_GLOBAL_ID)
        return;
    const CDB_ATOM_ITERM* refclk = atom->get_input_term_by_type(k_refclk_divider_input, 0);
    if (!refclk || !refclk->is_connected())
        return;
    const CDB_ATOM_OTERM* source = refclk->get_source();
    if (!source || !cdb_is_connected(source))
        return;
    const CDB_ATOM_NODE* source_atom = source->get_my_node();
    // A divider fed by anything but an I/O input buffer does not take its clock from a pin, so
    // nothing is recorded for it.
    if (!source_atom || !source_atom->is_io_ibuf())
        return;

    // Both elements of the channel are recorded together, and each must be in its map or the
    // assertion in save_elem_gid_in_vec fails.
    save_elem_gid_in_vec(m_rx_buf_channel_gid_map, m_used_rx_buf_gids, channel_gid);
    save_elem_gid_in_vec(m_tx_cgb_channel_gid_map, m_used_tx_cgb_gids, channel_gid);
    const auto rx_buf = m_rx_buf_channel_gid_map.find(channel_gid);
    // The first divider seen for a receiver buffer stays; try_emplace ignores a later one. The
    // coupling setting is read from this atom.
    if (rx_buf != m_rx_buf_channel_gid_map.end())
        m_pma_rx_buf_gid_refclk_divider_atom_map.try_emplace(rx_buf->second, atom);
}

int ASMJW_28NM_BASE_MODEL::is_part_of_lc_pll_atb_workaround(uint32_t gid) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    // Obrelv has to leave before the next check, which accepts Halvern V alone.
    if (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV)
        return 0;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV,
                         "Unsupported base family for LC PLL ATB workaround");
    const DEV_PART_ENUM part = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_part_enum();
    // Without a part manager the trait cannot be tested, and the part is treated as needing the
    // workaround.
    if (ASM_MODEL::s_dev_part_manager &&
        ASM_MODEL::s_dev_part_manager->test_part_trait_of(part, k_part_without_lc_pll_atb_workaround))
        return 0;
    if (get_hssi_channel_index(gid) != 2)
        return 0;
    const uint32_t triplet = asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT_TEXT(triplet != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const std::string name = ASM_MODEL::s_ddb_proxy->get_die_info()->get_element_name(triplet);
    // The rule is tied to names: the text may stand anywhere in the triplet's name, and together
    // with channel index 2 it picks out the affected places.
    return name.find("_l3") != std::string::npos || name.find("_r3") != std::string::npos ? 1 : 0;
}

int ASMJW_28NM_BASE_MODEL::set_lc_pll_atb_workaround_bit(ASMDB_ARCH_GROUP_TYPE arch_type,
                                                         ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                         std::vector<int32_t>& indexes, unsigned long& value) const
{
    struct WORKAROUND_VALUE {
        int arch_type;
        unsigned long value;
    };
    // Values by arch group number: 3076 gives 6 and 3093 gives 12. A new arch group for the
    // workaround needs a row here, or the lookup below fails.
    static constexpr WORKAROUND_VALUE k_values[] = {{3063, 0}, {3076, 6}, {3093, 12}, {3094, 1}};

    const DEV_ELEMENT_DESC* elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_LC_PLL);
    INTERNAL_ASSERT(elem_desc != NULL);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const int count = die.get_num_elements(elem_desc);
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t gid = die.get_global_id(elem_desc, i);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (ASM_MODEL::s_jw_model->get_28nm_base_model()->is_part_of_lc_pll_atb_workaround(gid) != 1)
            continue;
        const auto [index, type] = asmjw_index_and_type(DEV_ELEMENT_LC_PLL, gid, block_type);
        INTERNAL_ASSERT_TEXT(index != -1, "index != static_cast<SDWORD>(-1)");
        // The chip model may report another block type than the one asked for; such an element
        // belongs to a different block and is passed over.
        if (type != block_type)
            continue;
        // Indexes are added to what the caller already holds, whereas collect_recorded clears the
        // list first.
        indexes.push_back(index);
        result = 1;
        // The arch group is looked up only once a PLL has qualified, so on a device without one an
        // unlisted number goes unnoticed.
        const auto* row = std::ranges::find(k_values, static_cast<int>(arch_type), &WORKAROUND_VALUE::arch_type);
        INTERNAL_ASSERT_TEXT(row != std::end(k_values),
                             "unknown arch_type for ASMJW_PM_PMA3_CGA_ENUM_TO_ENUM archgroup");
        value = row->value;
    }
    // On 0 the value has not been written, so callers must test the result first.
    return result;
}

namespace {

// The recorded elements of one kind whose block is of the block type, each with the arch group's value.
template <class VALUE_OF>
void collect_recorded(const std::vector<uint32_t>& gids, DEV_ELEMENT_ENUM element,
                      ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::vector<int32_t>& indexes, VALUE_OF set_value)
{
    // Old indexes are dropped, so an empty result means that no recorded element matched.
    indexes.clear();
    for (const uint32_t gid : gids) {
        const auto [index, type] = asmjw_index_and_type(element, gid, block_type);
        if (type != block_type)
            continue;
        indexes.push_back(index);
        // Runs once per matching element. All of them share one value, so where the elements
        // differ the last one decides.
        set_value(gid);
    }
}

constexpr std::string_view k_unsupported_rx_buf_setting = "ERROR: arch_type not supported for pma_rx_buf settings.";

} // namespace

void ASMJW_28NM_BASE_MODEL::collect_pma_rx_buf_cga_enum_settings(ASMDB_ARCH_GROUP_TYPE arch_type,
                                                                 ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                                 std::vector<int32_t>& indexes,
                                                                 std::string& value) const
{
    struct RX_BUF_TEXT {
        int arch_type;
        std::string_view enumeration;
    };
    static constexpr RX_BUF_TEXT k_texts[] = {{2947, "CDB_PM_RX_SD_DIAGNOSTIC_LOOPBACK_ENUM"},
                                              {2951, "CDB_PM_RX_SD_CDRCLK_TO_CGB_ENUM"},
                                              {3060, "CDB_PM_CDR_DESER_REVERSE_LOOPBACK_ENUM"}};
    // Cleared up front, so the text stays empty when no element matches.
    value.clear();
    collect_recorded(m_used_rx_buf_gids, DEV_ELEMENT_HSSI_PMA_RX_BUF, block_type, indexes, [&](uint32_t) {
        const auto* row = std::ranges::find(k_texts, static_cast<int>(arch_type), &RX_BUF_TEXT::arch_type);
        INTERNAL_ASSERT_TEXT(row != std::end(k_texts), k_unsupported_rx_buf_setting);
        // The text is entry 0 of the enumeration. Arch group 2951, for example, takes entry 0 of
        // CDB_PM_RX_SD_CDRCLK_TO_CGB_ENUM, whichever buffer is being handled.
        value = astr_get_user_string(row->enumeration, 0);
    });
}

void ASMJW_28NM_BASE_MODEL::collect_pma_rx_buf_enum_settings(ASMDB_ARCH_GROUP_TYPE arch_type,
                                                             ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                             std::vector<int32_t>& indexes, unsigned long& value) const
{
    collect_recorded(m_used_rx_buf_gids, DEV_ELEMENT_HSSI_PMA_RX_BUF, block_type, indexes, [&](uint32_t rx_buf_gid) {
        switch (static_cast<int>(arch_type)) {
        // The one case that depends on the buffer: its value comes from the divider recorded with
        // it in process_refclk_dividers_driven_by_io.
        case 2940: {
            const auto divider = m_pma_rx_buf_gid_refclk_divider_atom_map.find(rx_buf_gid);
            INTERNAL_ASSERT_TEXT(divider != m_pma_rx_buf_gid_refclk_divider_atom_map.end(),
                                 "m_pma_rx_buf_gid_refclk_divider_atom_map.count( rx_buf_gid )");
            ZTL_ENUM_BASE coupling;
            // The call that fills coupling is part of the assertion's condition, so the value read
            // below depends on that condition being evaluated.
            INTERNAL_ASSERT_TEXT(divider->second &&
                                     cga_current_interface()->get_enum_data(divider->second, k_coupling_oct, &coupling),
                                 "ERROR: Unable to find CGA_ENUM_COUPLING_OCT value for pma_rx_buf settings.");
            value = static_cast<unsigned long>(coupling.get_int_value());
            break;
        }
        case 2954:
        case 2955: value = 1; break;
        default: INTERNAL_ERROR(k_unsupported_rx_buf_setting);
        }
    });
}

void ASMJW_28NM_BASE_MODEL::collect_dev_element_enum_settings(DEV_ELEMENT_ENUM element, ASMDB_ARCH_GROUP_TYPE arch_type,
                                                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                              std::vector<int32_t>& indexes, bool& value) const
{
    // Records exist for these two kinds only; any other element fails the assertion.
    const std::vector<uint32_t>* gids = element == DEV_ELEMENT_HSSI_PMA_TX_CGB   ? &m_used_tx_cgb_gids
                                        : element == DEV_ELEMENT_HSSI_PMA_RX_BUF ? &m_used_rx_buf_gids
                                                                                 : nullptr;
    INTERNAL_ASSERT_TEXT(gids != nullptr, k_unsupported_rx_buf_setting);
    collect_recorded(*gids, element, block_type, indexes, [&](uint32_t) {
        INTERNAL_ASSERT_TEXT(arch_type == ASMDB_AT_PM_TX_CGB_POWER_ENABLE ||
                                 arch_type == ASMDB_AT_PM_RX_SD_POWER_ENABLE,
                             k_unsupported_rx_buf_setting);
        // The flag is never set to false here, so the caller must clear it beforehand to recognise
        // an empty result.
        value = true;
    });
}

uint32_t asmjw_container_gid(uint32_t gid, DEV_ELEMENT_ENUM element)
{
    // Callers compare the result with DEV_ILLEGAL_GLOBAL_ID, which stands for an element with no
    // such container.
    return ASM_MODEL::s_chip_model->get_container_device_gid(gid, element, -1);
}

std::vector<uint32_t> asmjw_pma_triplets()
{
    const DEV_ELEMENT_DESC* pma3_elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(pma3_elem_desc != NULL);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    // Triplets come in the die's own order and include disabled ones, unlike
    // populate_hssi_element_gids, which checks for that.
    std::vector<uint32_t> gids;
    const int count = die.get_num_elements(pma3_elem_desc);
    for (int i = 0; i < count; ++i) {
        const uint32_t gid = die.get_global_id(pma3_elem_desc, i);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        gids.push_back(gid);
    }
    return gids;
}

std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> asmjw_index_and_type(DEV_ELEMENT_ENUM element, uint32_t gid,
                                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE wanted)
{
    // The type returned can differ from the wanted one, so callers compare the two before they use
    // the index.
    return ASM_MODEL::s_chip_model->get_index_and_type_as(element, gid, wanted);
}
