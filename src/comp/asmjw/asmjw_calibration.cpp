// The calibration buffers, the band-gap bypass and PLL voltage settings, and the CLXIV PLLs' feedback select.
#include "comp/asmjw/asmjw_calibration.h"

#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr auto block = asmjw_block;
constexpr auto input_port = asmjw_input_port;

constexpr auto k_rx_element = DEV_ELEMENT_HSSI_RX;
constexpr auto k_tx_element = DEV_ELEMENT_HSSI_TX_PMA;
constexpr auto k_cal_element = DEV_ELEMENT_CALIBRATION_BLOCK;
constexpr auto k_lc_block_element = DEV_ELEMENT_HSSI_LC_BLOCK;
constexpr auto k_pll_element = DEV_ELEMENT_HSSI_PLL;
constexpr auto k_feedback_element = DEV_ELEMENT_HSSI_FEEDBACK_MUX;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_calibration = BLOCK_JW_CALIBRATION;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_lc_pll = BLOCK_HSSI_LC_PLL;
constexpr int k_calibrated_tx_impl = 458, k_calibrated_rx_impl = 459;

// The text repeats the caller's own condition, so a failure names the element kind that the device
// lacks.
const DEV_ELEMENT_DESC* element_desc(DEV_ELEMENT_ENUM element, const char* text)
{
    const DEV_ELEMENT_DESC* desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT_TEXT(desc != NULL, text);
    return desc;
}

// The result of the read is not asserted: if the getter leaves the variable alone, -1 comes back,
// which equals neither 458 nor 459, and the callers then pass the block over.
int phys_impl_of(uint32_t gid)
{
    int phys_impl = -1;
    asmjw_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl);
    return phys_impl;
}

int x_of(uint32_t gid)
{
    return asmjw_die_info()->get_location(gid)[DEV_LOCATION_X];
}

// The quad that contains the block of the global id, found through the placement: the block must lie in a quad.
uint32_t containing_quad(uint32_t gid, int* quad_x = nullptr)
{
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DDKN_PLACE_INFO* place_info = die_info->get_ddkn_die_info()->get_place_info();
    const DDKN_PLACE_BLOCK* place_block = place_info->get_place_block(gid);
    INTERNAL_ASSERT(place_block != NULL);
    // The parent is read only after this test, because a block that is not contained has no quad
    // to give.
    INTERNAL_ASSERT(place_block->is_contained());
    const DDKN_PLACE_BLOCK* container_place_block = place_block->get_parent();
    INTERNAL_ASSERT(container_place_block != NULL);
    INTERNAL_ASSERT(container_place_block->get_element_enum() == DEV_ELEMENT_HSSI_QUAD);
    // The placement block carries coordinates but the callers need a global id of the device, so
    // the quad's x, y and z are turned back into an id through the die.
    DEV_LOCATION location;
    location[DEV_LOCATION_X] = container_place_block->get_x();
    location[DEV_LOCATION_Y] = container_place_block->get_y();
    location[DEV_LOCATION_Z] = container_place_block->get_z();
    const uint32_t container_gid = die_info->get_global_id(DEV_ELEMENT_HSSI_QUAD, location);
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The quad's column is handed out as well, because the calibration block number kept on a quad
    // counts within one column and cal_slot needs the x to complete it.
    if (quad_x != nullptr)
        *quad_x = container_place_block->get_x();
    return container_gid;
}

} // namespace

// The calibration buffers.

void ASMJW_CALIBRATION_BUFFERS::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Works from the die alone and not from atoms: each receiver element gets a setting, whether
    // the design uses it or not.
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DEV_ELEMENT_DESC* rx_elem_desc = element_desc(k_rx_element, "rx_elem_desc != NULL");
    const int receivers = die_info->get_num_elements(rx_elem_desc);
    const DEV_ELEMENT_DESC* cal_elem_desc = element_desc(k_cal_element, "cal_elem_desc != NULL");
    const int NUM_CALIBRATION_BLOCKS = die_info->get_num_elements(cal_elem_desc);
    // With exactly one calibration block there is a single reference height for all receivers; a
    // second block would make the comparison below ambiguous.
    INTERNAL_ASSERT(NUM_CALIBRATION_BLOCKS == 1);
    uint32_t gid = die_info->get_global_id(cal_elem_desc, 0);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const int reference_y = die_info->get_location(gid)[DEV_LOCATION_Y];
    for (int n = 0; n < receivers; ++n) {
        gid = die_info->get_global_id(rx_elem_desc, n);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        // The test is strict. With the calibration block at y 10, a receiver at y 11 gets 1, and
        // receivers at y 10 or y 9 get 0. The mux index is the receiver's position in the die's
        // enumeration, not an index from the model.
        mux_select(static_cast<uint32_t>(n), asmjw_flag(die_info->get_location(gid)[DEV_LOCATION_Y] > reference_y),
                   streams);
    }
}

// Here the setting is the number of the calibration block that the transmitter's quad names, where
// the other buffer class writes a flag for above or below. The mux index comes from the model,
// since the skipped transmitters would otherwise shift the count.
void ASMJW_CALIBRATION_BUFFERS_WJW::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DEV_ELEMENT_DESC* tx_elem_desc = element_desc(k_tx_element, "tx_elem_desc != NULL");
    const int transmitters = die_info->get_num_elements(tx_elem_desc);
    const DDKN_PLACE_INFO* place_info = die_info->get_ddkn_die_info()->get_place_info();
    for (int n = 0; n < transmitters; ++n) {
        const uint32_t gid = die_info->get_global_id(tx_elem_desc, n);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const DDKN_PLACE_BLOCK* place_block = place_info->get_place_block(gid);
        INTERNAL_ASSERT(place_block != NULL);
        INTERNAL_ASSERT(place_block->is_contained());
        // Containment is asserted before this skip, so a transmitter outside a container stops the
        // run even when its implementation is a different one.
        if (phys_impl_of(gid) != k_calibrated_tx_impl)
            continue;
        const long index = s_jw_model->get_index(gid, BLOCK_JW_TX_PMA);
        const uint32_t container_gid = containing_quad(gid);
        int result = -1;
        INTERNAL_ASSERT(die_info->get_int_data(container_gid, DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, &result));
        mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(result), streams);
    }
}

// Writes 1 for a calibration block that an atom occupies. Blocks without an atom never reach this
// method and get no write from it.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_USE_CALIBRATION_BANDGAP::value_of(const ATOM_AT& at) const
{
    if (at.block_type != k_calibration)
        return std::nullopt;
    return at.at_own_index(1);
}

// The band-gap bypass.

namespace {

// process_end_of_phase compares the group's type with these two numbers to choose between
// write_bypass and write_pll_settings.
constexpr uint32_t k_bypass_type = 2473, k_pll_voltage_type = 1620;
constexpr int32_t k_int_pll_setting = 319, k_int_pll_multiplier = 314;
constexpr auto k_time_pll_period = static_cast<CGA_TIME_DATA_ENUM>(1);
constexpr auto k_rate_unit = TIME_UNIT_MHZ;

int32_t device_id(uint32_t gid, const char* text)
{
    int dev_id = -1;
    INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_ID, &dev_id), text);
    return dev_id;
}

std::string transceiver_type(uint32_t gid)
{
    std::string lc_type;
    INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_string_data(gid, DEV_DIE_INFO_STRING_TRANSCEIVER_TYPE_ENUM, &lc_type),
                         "die_info->get_string_data(gid, DEV_DIE_INFO_STRING_TRANSCEIVER_TYPE_ENUM, &lc_type)");
    return lc_type;
}

// The result of the parse is unwrapped without a test, so pass only fixed texts that are known to
// parse, such as "6999 MHz".
BIG_TIME rate(std::string_view text)
{
    return BIG_TIME::parse(text).value();
}

// The transceiver PMA at a pad: the receiver that the pad drives, directly or through its input buffer, or the
// transmitter that drives the pad, directly or through its output buffer.
const CDB_ATOM_NODE* get_pma_from_transceiver_pad(const CDB_ATOM_NODE* pad)
{
    // An input pad is followed forward through its fanouts, an output pad backward through its
    // sources. The first PMA met is returned, and at most one buffer is crossed on the way.
    if (pad->is_input()) {
        for (const auto& oterm : pad->oterms())
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                const CDB_ATOM_NODE* node = fanout->get_my_node();
                if (node->is_hssi_rx_pma())
                    return node;
                if (node->is_io_ibuf())
                    for (const auto& buffer_oterm : node->oterms())
                        for (const CDB_ATOM_ITERM* buffer_fanout : buffer_oterm->fanouts())
                            if (buffer_fanout->get_my_node()->is_hssi_rx_pma())
                                return buffer_fanout->get_my_node();
            }
        return nullptr;
    }
    for (const auto& iterm : pad->iterms()) {
        const CDB_ATOM_NODE* node = iterm->get_source_node();
        // An input terminal may have no source; such a terminal is passed over and the search goes
        // on with the next one.
        if (node == nullptr)
            continue;
        if (node->is_hssi_tx_pma())
            return node;
        if (node->is_io_obuf())
            for (const auto& buffer_iterm : node->iterms())
                if (const CDB_ATOM_NODE* source = buffer_iterm->get_source_node();
                    source != nullptr && source->is_hssi_tx_pma())
                    return source;
    }
    return nullptr;
}

// Whether the channel of the PMA runs above the speed: its data rate, as the PLLs that clock it give it.
bool is_above_speed(const CDB_ATOM_NODE* pma, const BIG_TIME& speed)
{
    // A PMA without a data rate counts as not above the speed, and so does one that runs exactly
    // at it: 6999 MHz against a limit of 6999 MHz gives false.
    const std::optional<BIG_TIME> data_rate = pma->get(CGA_TIME_DATA_RATE);
    return data_rate && *data_rate > speed;
}

// A transmitter PMA clocked through a divider by a PLL in a container of the regular 10G type.
bool is_clocked_by_10g_pll(const CDB_ATOM_NODE* tx_pma)
{
    // Port numbers to try, first on the transmitter for the divider and then on each divider found
    // for the PLL. A port that is undriven, or driven by another kind of atom, is skipped.
    constexpr int k_divider_inputs[] = {688, 479, 690, 692, 685};
    constexpr int k_pll_inputs[] = {762, 763, 764, 668, 765, 766};
    bool found = false;
    for (const int divider_port : k_divider_inputs) {
        const CDB_ATOM_ITERM* iterm = tx_pma->get_input_term_by_type(input_port(divider_port));
        if (!asmjw_is_driven(iterm) || !iterm->get_source_node()->is_hssi_clock_divider())
            continue;
        const CDB_ATOM_NODE* divider = iterm->get_source_node();
        for (const int pll_port : k_pll_inputs) {
            const CDB_ATOM_ITERM* pll_iterm = divider->get_input_term_by_type(input_port(pll_port));
            if (!asmjw_is_driven(pll_iterm) || !pll_iterm->get_source_node()->is_hssi_pll())
                continue;
            // The scan does not end at the first match, so each PLL that it reaches must be
            // placed, even when an earlier one has already settled the answer.
            const uint32_t gid = pll_iterm->get_source_node()->get_location_index();
            if (gid == DEV_ILLEGAL_GLOBAL_ID)
                INTERNAL_ERROR("gid != DEV_ILLEGAL_GLOBAL_ID");
            const uint32_t container = ASM_MODEL::s_jw_model->get_container_device_gid(gid, k_lc_block_element);
            // A PLL that sits in no such container cannot count as 10G, and the test for the
            // illegal id must come first because the type is read from the container.
            if (container != DEV_ILLEGAL_GLOBAL_ID && transceiver_type(container) == "REGULAR_10G")
                found = true;
        }
    }
    return found;
}

} // namespace

// The collection runs only on the family-50 engineering samples that the model marks, unless a switch turns it off.
ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE(
    const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group)
{
    // Decides the mode of the whole object. An inactive group copies settings atom by atom in
    // process_atom; an active one collects state per slot and writes it in process_end_of_phase.
    switch (s_base_family) {
    case DEV_FAMILY_CLXIV:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_QUILLON: m_inactive = true; break;
    case DEV_FAMILY_WJW:
        if (cfg_is_on("hssi_skip_enable_bandgap_bypass")) {
            m_inactive = true;
        } else {
            INTERNAL_ASSERT(s_jw_model != nullptr);
            const ASMJW_WJW_MODEL* wjw_model = s_jw_model->get_wjw_model();
            // The group is active when either of the model's two checks holds: if the first is
            // true the second is not asked, and if both are false the group is inactive.
            m_inactive = wjw_model->check_to_include_kw_es_related_code_change()
                             ? false
                             : !wjw_model->check_to_include_jw_es_related_code_change();
        }
        break;
    default: INTERNAL_ERROR("unknown family for ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE");
    }
    // The slot vectors exist only in an active group, so code that indexes them must stay behind a
    // test of m_inactive.
    if (!m_inactive)
        build_slots();
}

// A slot is the element's device id within its kind, the second column's after the first column's.
size_t ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::cal_slot(int32_t dev_id, int x) const
{
    // With 4 slots, device id 1 in the first column gives slot 1, and the same id in the second
    // column gives 1 + 4 / 2 = 3. This needs the same number of blocks in both columns. Whatever x
    // differs from m_first_cal_x counts as the second column.
    const int64_t slot = dev_id + (static_cast<uint32_t>(x) != m_first_cal_x ? m_num_cal_slots / 2 : 0);
    INTERNAL_ASSERT_TEXT(slot >= 0 && static_cast<uint64_t>(slot) < m_num_cal_slots,
                         "calibration slot outside the calibration blocks");
    return static_cast<size_t>(slot);
}

// The column is judged against the x of the first calibration block, not of the first PLL, so PLLs
// of the first column must share that x. The half added is that of the PLL slots: with 8 slots, id
// 1 in the second column gives 1 + 4 = 5.
size_t ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::pll_slot(int32_t dev_id, int x) const
{
    const int64_t slot = dev_id + (static_cast<uint32_t>(x) != m_first_cal_x ? m_num_pll_slots / 2 : 0);
    INTERNAL_ASSERT_TEXT(slot >= 0 && static_cast<uint64_t>(slot) < m_num_pll_slots,
                         "PLL slot outside the transceiver PLL blocks");
    return static_cast<size_t>(slot);
}

// Runs once, from the constructor, and sizes the vectors that process_atom fills. Calibration
// blocks come before PLLs because both slot functions depend on m_first_cal_x, which the first
// loop sets.
void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::build_slots()
{
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DEV_ELEMENT_DESC* cal_desc = element_desc(k_cal_element, "elem_desc != NULL");
    m_num_cal_slots = static_cast<uint32_t>(die_info->get_num_elements(cal_desc));
    m_cal_block_gids.assign(m_num_cal_slots, DEV_ILLEGAL_GLOBAL_ID);
    m_cal_block_state.assign(m_num_cal_slots, NOTHING_SEEN);
    for (uint32_t n = 0; n < m_num_cal_slots; ++n) {
        const uint32_t gid = die_info->get_global_id(cal_desc, static_cast<int>(n));
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const int32_t dev_id = device_id(gid, "die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &dev_id)");
        // Must happen before the first call of cal_slot below, which compares each block's x with
        // it. The column of the first enumerated block thereby becomes the first column, wherever
        // it lies on the die.
        if (n == 0)
            m_first_cal_x = static_cast<uint32_t>(x_of(gid));
        m_cal_block_gids[cal_slot(dev_id, x_of(gid))] = gid;
    }
    const DEV_ELEMENT_DESC* container_desc = element_desc(k_lc_block_element, "elem_desc != NULL");
    m_num_pll_slots = static_cast<uint32_t>(die_info->get_num_elements(container_desc));
    m_pll_gids.assign(m_num_pll_slots, DEV_ILLEGAL_GLOBAL_ID);
    // The -1 marks a slot for which no PLL atom has been seen; write_pll_settings leaves such a
    // slot unwritten.
    m_pll_setting.assign(m_num_pll_slots, -1);
    m_pll_rate.assign(m_num_pll_slots, BIG_TIME());
    const DEV_ELEMENT_DESC* pll_desc = element_desc(k_pll_element, "elem_desc != NULL");
    const int plls = die_info->get_num_elements(pll_desc);
    for (int n = 0; n < plls; ++n) {
        const uint32_t gid = die_info->get_global_id(pll_desc, n);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t temp_gid = s_jw_model->get_container_device_gid(gid, k_lc_block_element);
        // PLL elements outside an LC block have no slot. The vectors are sized by the number of LC
        // blocks, not by the number of PLLs.
        if (temp_gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const int32_t dev_id = device_id(temp_gid, "die_info->get_int_data(temp_gid, DEV_DIE_INFO_INT_ID, &dev_id)");
        // The device id is the container's but the x is the PLL's own. process_atom forms its slot
        // from the same pair, which is what makes both arrive at the same entry.
        const size_t slot = pll_slot(dev_id, x_of(gid));
        m_pll_gids[slot] = gid;
        m_pll_setting[slot] = -1;
    }
}

// A pad above 6999 MHz marks the calibration block of its quad, unless a 10G PLL clocks its transmitter. A pad atom
// carries no data rate of its own here: the rate is a parameter of the PMA that the pad serves, so the speed test
// reads that PMA.
void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::note_fast_pad(const CDB_ATOM_NODE* pad)
{
    // A pad that leads to no transceiver PMA is an ordinary pad and marks nothing.
    const CDB_ATOM_NODE* pma = get_pma_from_transceiver_pad(pad);
    if (pma == nullptr)
        return;
    const bool fast = is_above_speed(pma, rate("6999 MHz"));
    // Only output pads are tested for the 10G PLL, as the search starts from a transmitter's
    // divider inputs. A fast receiver marks its block whatever clocks it.
    if (!pad->is_input() && is_clocked_by_10g_pll(pma))
        return;
    const uint32_t gid = pma->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DDKN_PLACE_BLOCK* place_block = asmjw_die_info()->get_ddkn_die_info()->get_place_info()->get_place_block(gid);
    INTERNAL_ASSERT(place_block != NULL);
    INTERNAL_ASSERT(place_block->is_contained());
    const int phys_impl = phys_impl_of(gid);
    if (phys_impl != k_calibrated_tx_impl && phys_impl != k_calibrated_rx_impl)
        return;
    int quad_x = 0;
    // The quad names its calibration block by a number within the column. Together with the quad's
    // x it gives the slot: with 4 slots, number 0 and a quad in the second column lead to slot 2.
    const uint32_t container_gid = containing_quad(gid, &quad_x);
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    int dev_id = -1;
    INTERNAL_ASSERT(die_info->get_int_data(container_gid, DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, &dev_id));
    // Overwrites whatever state the slot has, so a fast pad outranks the block's own atom. A slow
    // pad leaves the state as it is and does not clear a mark set by another pad.
    if (fast)
        m_cal_block_state[cal_slot(dev_id, quad_x)] = SERVES_FAST_PAD;
}

void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // Nothing is collected in this mode, so the settings are written at once: 0 for a calibration
    // block and the atom's own setting for an LC PLL.
    if (m_inactive) {
        const auto [index, block_type] = resolved(atom);
        if (index == -1)
            return;
        if (block_type == k_calibration)
            mux_select(static_cast<uint32_t>(index), 0, streams);
        else if (block_type == k_lc_pll)
            mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(asmjw_read_int(atom, k_int_pll_setting)),
                       streams);
        return;
    }
    // Comes before the index test because a pad is not a block of this group: classify has no case
    // for it, and the return below would drop it unseen.
    if (atom->is_io_pad())
        note_fast_pad(atom);
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    const uint32_t gid = atom->get_location_index();
    if (block_type == k_calibration) {
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const size_t slot =
            cal_slot(device_id(gid, "die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &dev_id)"), x_of(gid));
        // Only an untouched slot takes this state. A block already marked by a fast pad keeps that
        // mark, so the result is the same whether the pad or the calibration atom is processed
        // first.
        if (m_cal_block_state[slot] == NOTHING_SEEN)
            m_cal_block_state[slot] = OWN_ATOM_SEEN;
    } else if (block_type == k_lc_pll) {
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t container = s_jw_model->get_container_device_gid(gid, k_lc_block_element);
        INTERNAL_ASSERT_TEXT(container != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
        const size_t slot =
            pll_slot(device_id(container, "die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &dev_id)"), x_of(gid));
        // Stores the atom's own setting, which also takes the slot off -1. Writing waits until the
        // end of the phase, because a pad processed later can still mark the calibration block and
        // change the value.
        m_pll_setting[slot] = asmjw_read_int(atom, k_int_pll_setting);
        BIG_TIME period;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_time_data(atom, k_time_pll_period, &period),
                             k_asmjw_illegal_atom_state);
        const int multiplier = asmjw_read_int(atom, k_int_pll_multiplier);
        // Half the value read, times the multiplier, in the unit of the two limits that
        // write_pll_settings compares it with.
        BIG_TIME pll_rate = period / 2 * multiplier;
        pll_rate.set_time_unit(k_rate_unit);
        m_pll_rate[slot] = pll_rate;
    }
}

// Must run after the atoms of the phase have gone through process_atom, since the slot states are
// final only then. A group of any type other than the two below writes nothing here.
void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    if (m_inactive)
        return;
    switch (static_cast<uint32_t>(m_asmdb_arch_group->get_type())) {
    case k_bypass_type: write_bypass(streams); break;
    case k_pll_voltage_type: write_pll_settings(streams); break;
    }
}

// A calibration block whose own atom is used and that serves no fast pad keeps its band gap; the others bypass it.
void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::write_bypass(ASMDB_SETTING_STREAMS& streams) const
{
    // Goes over the blocks of the die, not over atoms, so a block that the design does not use
    // also gets its setting.
    for (uint32_t n = 0; n < m_num_cal_slots; ++n) {
        const int32_t state = m_cal_block_state[n];
        INTERNAL_ASSERT_TEXT(state == NOTHING_SEEN || state == SERVES_FAST_PAD || state == OWN_ATOM_SEEN,
                             "unknown bandgap state");
        const long index = s_jw_model->get_index(m_cal_block_gids[n], k_calibration);
        // NOTHING_SEEN and SERVES_FAST_PAD give 1, OWN_ATOM_SEEN gives 0.
        mux_select(static_cast<uint32_t>(index), asmjw_flag(state != OWN_ATOM_SEEN), streams);
    }
}

// A 6G PLL beside a calibration block that serves a fast pad is set by its rate: 3 up to 2700 MHz, 2 from 3000 MHz.
void ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE::write_pll_settings(ASMDB_SETTING_STREAMS& streams)
{
    // The value replaces the atom's setting only under both conditions below; otherwise the
    // setting collected in process_atom is written unchanged.
    constexpr int32_t k_slow_setting = 3, k_fast_setting = 2;
    const BIG_TIME slow_limit = rate("2700 MHz"), fast_limit = rate("3000 MHz");
    for (uint32_t n = 0; n < m_num_pll_slots; ++n) {
        // Looks up each slot, used or not, so every LC block must have received a PLL in
        // build_slots; the run stops otherwise.
        const uint32_t gid = s_jw_model->get_container_device_gid(m_pll_gids[n], k_lc_block_element);
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            INTERNAL_ERROR("gid != DEV_ILLEGAL_GLOBAL_ID");
        const std::string lc_type = transceiver_type(gid);
        const DEV_DIE_INFO* die_info = asmjw_die_info();
        int associated_cal_block = -1;
        INTERNAL_ASSERT(
            die_info->get_int_data(gid, DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, &associated_cal_block));
        // Turns the number within the column into a slot of m_cal_block_state. PLL slots in the
        // upper half belong to the second column, as pll_slot arranged them. With 8 PLL slots and
        // 4 calibration slots, PLL slot 5 and number 1 give 1 + 2 = 3.
        int64_t cal = associated_cal_block;
        if (n >= m_num_pll_slots / 2)
            cal += m_num_cal_slots / 2;
        INTERNAL_ASSERT_TEXT(cal >= 0 && static_cast<uint64_t>(cal) < m_num_cal_slots,
                             "calibration slot outside the calibration blocks");
        const long index = s_jw_model->get_index(m_pll_gids[n], k_lc_pll);
        if (m_pll_setting[n] == -1)
            continue;
        if (m_cal_block_state[static_cast<size_t>(cal)] == SERVES_FAST_PAD && lc_type == "REGULAR_6G") {
            // Both limits are inclusive: 2700 MHz gives 3 and 3000 MHz gives 2. A rate between
            // them, such as 2800 MHz, matches neither branch and keeps the atom's own setting.
            if (m_pll_rate[n] <= slow_limit)
                m_pll_setting[n] = k_slow_setting;
            else if (m_pll_rate[n] >= fast_limit)
                m_pll_setting[n] = k_fast_setting;
        }
        mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(m_pll_setting[n]), streams);
    }
}

// The CLXIV migration.

ASMJW_CLXIV_P5_MIGRATION::ASMJW_CLXIV_P5_MIGRATION(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group)
{
    // The other methods call the CLXIV model without testing the family again, so they rely on
    // this check.
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV, "unknown family for ASMJW_CLXIV_P5_MIGRATION");
}

void ASMJW_CLXIV_P5_MIGRATION::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr int32_t k_migrated_quad_type = 1;
    ASMJW_ATOM_INFO info;
    // Only a PLL fills info. For other atoms it stays as constructed, and the test below has to
    // turn them away in that state.
    if (atom->is_hssi_pll())
        s_jw_model->get_clxiv_model()->get_physical_hssi_information(atom->get_location_index(), info);
    if (info.quad_type != k_migrated_quad_type || info.phys_impl != DEV_PHYS_IMPL_HSSI_CENTRAL)
        return;
    const std::optional<uint32_t> value = feedback_value(atom);
    if (!value)
        return;
    // The index is worked out only once a value is known, so a PLL without the special feedback
    // route neither needs the feedback elements nor is recorded as using one.
    const int32_t index = feedback_index(info.is_right_half);
    INTERNAL_ASSERT(-1 != index);
    // Tells the model that this feedback mux is taken, for the same index that is written next.
    s_jw_model->get_clxiv_model()->add_fb_mux_to_used(index);
    mux_select(static_cast<uint32_t>(index), *value, streams);
}

// The channel of the atom that drives the feedback through one or two line nodes decides the path.
std::optional<uint32_t> ASMJW_CLXIV_P5_MIGRATION::feedback_value(const CDB_ATOM_NODE* pll_atom) const
{
    // Walks the routing backward from the PLL's feedback input to the atom that drives it,
    // counting the line nodes on the way. No value means that the PLL does not use this route and
    // its mux stays unwritten.
    constexpr auto k_feedback_input = DB_PFD_FB_CLOCK;
    constexpr auto k_feedback_node = static_cast<CDB_RE_TYPE>(554);
    constexpr auto k_line_node = CDB_RE_IQTXRX_LINE_ENUM;
    const CDB_ATOM_ITERM* iterm = pll_atom->get_input_term_by_type(k_feedback_input);
    if (!asmjw_is_driven(iterm))
        return std::nullopt;
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(NULL != re_iterm);
    const CDB_RE_NODE* re_node = re_iterm->get_source_node();
    INTERNAL_ASSERT(NULL != re_node);
    // The node right before the input must be of the feedback type. Any other type means an
    // ordinary feedback path, which is no error.
    if (re_node->get_re_type() != k_feedback_node)
        return std::nullopt;
    int num_hops = 0;
    while (true) {
        // Each node on the way must have a single input, so there is one way back and no branch to
        // choose. The walk ends at the node that is a source or destination.
        re_iterm = re_node->get_single_iterm();
        INTERNAL_ASSERT(NULL != re_iterm);
        re_node = re_iterm->get_source_node();
        INTERNAL_ASSERT(NULL != re_node);
        if (re_node->is_src_or_dest())
            break;
        if (re_node->get_re_type() == k_line_node)
            ++num_hops;
    }
    // The value is defined for one or two line nodes only. A route without any, or with three,
    // stops the run.
    INTERNAL_ASSERT((num_hops > 0) && (num_hops < 3));
    const CDB_ATOM_NODE* src_atom = re_node->get_atom();
    INTERNAL_ASSERT(NULL != src_atom);
    const uint32_t pll_gid = pll_atom->get_location_index(), src_gid = src_atom->get_location_index();
    INTERNAL_ASSERT(DEV_ILLEGAL_GLOBAL_ID != pll_gid);
    INTERNAL_ASSERT(DEV_ILLEGAL_GLOBAL_ID != src_gid);
    ASMJW_ATOM_INFO source;
    s_jw_model->get_clxiv_model()->get_physical_hssi_information(src_gid, source);
    // The plain channel takes precedence; the CMU channel stands in when the source has none. If
    // both are -1, the check below stops the run.
    const int channel = source.channel != -1 ? source.channel : source.cmu_channel;
    const bool lower_pair = channel == 0 || channel == 1;
    INTERNAL_ASSERT_TEXT(lower_pair || channel == 2 || channel == 3, "Found invalid combination");
    // One hop reaches the lower pair's path from channels 0 and 1; two hops reach it from channels 2 and 3.
    return asmjw_flag(num_hops == 1 ? !lower_pair : lower_pair);
}

// The feedback element of the PLL's half of the die, one of the die's two.
int32_t ASMJW_CLXIV_P5_MIGRATION::feedback_index(bool right_half) const
{
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_feedback_block = block(261);
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DEV_ELEMENT_DESC* fb_elem_desc = element_desc(k_feedback_element, "fb_elem_desc != NULL");
    const int NUM_FBS = die_info->get_num_elements(fb_elem_desc);
    INTERNAL_ASSERT(2 == NUM_FBS);
    const DEV_LOCATION_DESC* loc_desc = s_ddb_proxy->get_basic_info()->get_location_by_enum(DEV_LOCATION_X);
    INTERNAL_ASSERT(loc_desc != NULL);
    // Integer division, so on a die 101 wide the right half starts at x 50.
    const int half = loc_desc->get_int_data(DEV_LOCATION_DESC_INT_SIZE) / 2;
    uint32_t gid = die_info->get_global_id(fb_elem_desc, 0);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const int x = x_of(gid);
    const bool first_is_right = x >= half;
    // The first element serves the PLL if both lie in the same half; otherwise the second is
    // taken. For a half of 50, a first element at x 10 and a PLL on the right, the flags differ
    // and element 1 is used. The second element's own x is not read, so the two must lie in
    // different halves.
    if (right_half != first_is_right) {
        gid = die_info->get_global_id(fb_elem_desc, 1);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    }
    return static_cast<int32_t>(s_jw_model->get_base_shared_model()->get_index(gid, k_feedback_block));
}
