// The interface writers of fixed bits: bias, the inversion bits of the 28-nm interfaces, and the choice between core
// and PCS driving of the PMA inputs.
#include "comp/asmjw/asmjw_interface.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "comp/h/asmjw_28nm_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/toolbox/cut_voltage_util.h"

#include <algorithm>

// Bias.

namespace {

// A kind joins the atom test, the block type that must match it and the bias written for a used
// block, here 0.
const ASMJW_BIAS_CT_BASE::KIND k_cmu_bias{&CDB_ATOM_NODE::is_hssi_cmu, BLOCK_JW_CMU, 0};
const ASMJW_BIAS_CT_BASE::KIND k_hip_bias{&CDB_ATOM_NODE::is_hssi_pcie_hip, BLOCK_HSSI_PCIE_HIP, 0};
// The same atoms and blocks as k_hip_bias, but a used block gets 2 instead of 0. The pass over the
// unused blocks is shared by both kinds.
const ASMJW_BIAS_CT_BASE::KIND k_hip_mram_bias{&CDB_ATOM_NODE::is_hssi_pcie_hip, BLOCK_HSSI_PCIE_HIP, 2};

constexpr uint32_t k_unused_cmu_bias = 1;
constexpr uint32_t k_unused_hip_bias_low = 1, k_unused_hip_bias_vss = 2;

// Returns a reference to the model's own map from global id to mux index. Callers walk it to reach
// blocks that no atom occupies, so both the model and the map for this block type must exist.
const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP& gid_map_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP* gid_map = ASM_MODEL::s_jw_model->get_block_gid_map(block_type);
    INTERNAL_ASSERT(gid_map != NULL);
    return *gid_map;
}

// Whether the design asks for the high voltage option on the left and on the right side; neither when it says nothing.
std::pair<bool, bool> side_voltage_flags()
{
    constexpr size_t k_buckets = 61;
    std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM> options(k_buckets);
    // When the read answers false, both sides count as not high, whatever the map may hold by
    // then.
    if (!CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(ASM_MODEL::s_cmp, &options))
        return {false, false};
    // An option type missing from the map counts as not high, just like one with another voltage.
    const auto is_high = [&](DEV_VOLTAGE_OPTION_TYPE_ENUM type) {
        const auto found = options.find(type);
        return found != options.end() && found->second == DEV_VOLTAGE_OPTION_HIGH;
    };
    return {is_high(DEV_VOLTAGE_OPTION_TYPE_LEFT_TRANSCEIVERS), is_high(DEV_VOLTAGE_OPTION_TYPE_RIGHT_TRANSCEIVERS)};
}

} // namespace

ASMJW_BIAS_CT_BASE::ASMJW_BIAS_CT_BASE(const ASMDB_ARCH_GROUP_BASE* arch_group, const KIND& kind)
    : ASMJW_ARCH_GROUP(arch_group), m_kind(kind)
{}

// Writes the used bias while atoms are visited and remembers the place of each atom written. The
// derived end-of-phase methods depend on that record, so they must run after the last atom;
// otherwise a used block would be written again as unused.
void ASMJW_BIAS_CT_BASE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const auto [index, block_type] = resolved(atom);
    // The atom test and the block type must both agree. An atom rejected here is not recorded, so
    // the end of the phase still treats its place as unused.
    if (index == -1 || !(atom->*m_kind.is_of_kind)() || block_type != m_kind.block_type)
        return;
    m_used_gids.insert(atom->get_location_index());
    mux_select(static_cast<uint32_t>(index), m_kind.used_value, streams);
}

ASMJW_BIAS_CT::ASMJW_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_BIAS_CT_BASE(arch_group, k_cmu_bias) {}

// Covers what process_atom left out: a CMU in the map whose global id was not recorded gets 1,
// where a used one got 0.
void ASMJW_BIAS_CT::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    for (const auto& [gid, index] : gid_map_of(BLOCK_JW_CMU))
        if (!m_used_gids.contains(gid))
            mux_select(static_cast<uint32_t>(index), k_unused_cmu_bias, streams);
}

ASMJW_HIP_BIAS_CT::ASMJW_HIP_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_BIAS_CT_BASE(arch_group, k_hip_bias)
{}

// Lets a derived class bring its own kind, and with it another used value, while it keeps this
// class's handling of unused blocks.
ASMJW_HIP_BIAS_CT::ASMJW_HIP_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group, const KIND& kind)
    : ASMJW_BIAS_CT_BASE(arch_group, kind)
{}

ASMJW_HIP_MRAM_BIAS_CT::ASMJW_HIP_MRAM_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_HIP_BIAS_CT(arch_group, k_hip_mram_bias)
{}

// An unused hard IP on a side of the high voltage option gets the low bias; otherwise the VSS bias unless the side has
// a used hard IP.
void ASMJW_HIP_BIAS_CT::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const auto [left_high, right_high] = side_voltage_flags();
    const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP& gid_map = gid_map_of(BLOCK_HSSI_PCIE_HIP);
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_LOCATION_DESC* loc_desc = s_ddb_proxy->get_basic_info()->get_location_by_enum(DEV_LOCATION_X);
    INTERNAL_ASSERT(loc_desc != NULL);
    bool left_used = false, right_used = false;
    // Reduces the recorded places to one flag for each side. The loop below needs both flags
    // complete before it picks a bias for the first unused block.
    for (const uint32_t gid : m_used_gids)
        (is_left_side(gid) ? left_used : right_used) = true;
    // This setting outranks both the voltage option and the used flags: with it on, each unused
    // hard IP gets 2.
    const bool force_vss = cfg_is_on("asmjw_force_vss_bias_on_unused_hip");
    for (const auto& [gid, index] : gid_map) {
        if (m_used_gids.contains(gid))
            continue;
        const bool left = is_left_side(gid);
        // The low value stays when the side is not high but holds a used hard IP. For example,
        // with neither side high and a used block on the left alone, an unused block on the left
        // gets 1 and one on the right gets 2.
        uint32_t bias = k_unused_hip_bias_low;
        if (force_vss)
            bias = k_unused_hip_bias_vss;
        else if (left ? left_high : right_high)
            bias = k_unused_hip_bias_low;
        else if (!(left ? left_used : right_used))
            bias = k_unused_hip_bias_vss;
        mux_select(static_cast<uint32_t>(index), bias, streams);
    }
}

// The inversion bits of the 28-nm interfaces.

namespace {

using PORT_RANGE = ASMJW_INTERFACE_RPI::PORT_RANGE;
using PORT_INDEX = ASMJW_INTERFACE_RPI::PORT_INDEX;

// Turns a plain number into the block type at compile time, so that the constexpr tables can name
// blocks by number.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}

// A range gives its first and last arch group type and the port of the first type; later types
// take the ports that follow in order. An optional flag limits the range to PMA direct mode.
constexpr PORT_RANGE k_txelecidle_ports[] = {{3171, 3171, 6641}};
constexpr PORT_RANGE k_tx_pld_pcs_ports[] = {{3172, 3172, 6839}};
// For type 3240 the second range matches, and the port is 6844 + (3240 - 3238) = 6846.
constexpr PORT_RANGE k_o5_pld_pcs_ports[] = {
    {3237, 3237, 6839}, {3238, 3246, 6844}, {3247, 3264, 6816},
    {3265, 3276, 6634}, {3277, 3277, 6472}, {3278, 3283, 6647},
};
constexpr PORT_RANGE k_h5_pma_aux_ports[] = {{3195, 3195, 6680}, {3196, 3196, 6679}};
constexpr PORT_RANGE k_h5_pm_pma3_ports[] = {
    {3173, 3173, 5883},
    {3174, 3174, 5876},
    {3175, 3176, 9216},
};
// Type 3227 has no entry and would stop at the assertion in port_range. Type 3232 is the one entry
// in these tables limited to PMA direct mode.
constexpr PORT_RANGE k_o5_pm_pma3_ports[] = {
    {3221, 3221, 5877},       {3222, 3222, 1409}, {3223, 3223, 5883}, {3224, 3224, 5876}, {3225, 3225, 1149},
    {3226, 3226, 5881},       {3228, 3228, 5883}, {3229, 3229, 6745}, {3230, 3230, 6744}, {3231, 3231, 6727},
    {3232, 3232, 6310, true}, {3233, 3233, 205},  {3234, 3234, 6737}, {3235, 3235, 5955}, {3236, 3236, 6679},
};

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_h5_pma_aux_blocks[] = {block(442)};
// Block lists serve the classes that take the published index: an atom on a block outside its
// class's list gets no setting.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_h5_pm_pma3_blocks[] = {block(310), block(311), block(322), block(323),
                                                               block(334), block(335), block(346), block(347)};
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_o5_pm_pma3_blocks[] = {
    BLOCK_PM_PMA3_BOT_TX_CGB, block(307), block(308), BLOCK_PM_PMA3_BOT_RX_BUF, block(311), block(313),
    BLOCK_PM_PMA3_TOP_TX_CGB, block(319), block(320), BLOCK_PM_PMA3_TOP_RX_BUF, block(323), block(325)};

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pma_direct_remap_block = block(307);
constexpr int k_obrelv_base_device = 48;
constexpr uint32_t k_large_group = 6, k_small_group = 4;

} // namespace

// The leading false makes block_index resolve the atom itself, which is why the block list can
// stay empty. PORT_INDEX::OWN takes the arch group's index as the port index.
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::COMMON_PLD_PCS_TXELECIDLE{
    false,           {},   k_txelecidle_ports, "Unexpected archgroup in ASM_H5_HSSI_COMMON_PLD_PCS_TXELECIDLE_RPI",
    PORT_INDEX::OWN, false};
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::TX_PLD_PCS_INTERFACE{
    false,           {},   k_tx_pld_pcs_ports, "Unexpected archgroup in ASM_H5_HSSI_TX_PLD_PCS_INTERFACE_RPI",
    PORT_INDEX::OWN, false};
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::O5_PLD_PCS_INTERFACE{
    false, {}, k_o5_pld_pcs_ports, "Unexpected archgroup in ASM_O5_HSSI_PLD_PCS_INTERFACE_RPI", PORT_INDEX::OWN, false};
// PORT_INDEX::ZERO reads port index 0 whatever the arch group's index is.
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::H5_PMA_AUX{
    true, k_h5_pma_aux_blocks, k_h5_pma_aux_ports, "Unexpected archgroup in ASM_H5_HSSI_PMA_AUX_RPI", PORT_INDEX::ZERO,
    false};
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::H5_PM_PMA3{
    true,
    k_h5_pm_pma3_blocks,
    k_h5_pm_pma3_ports,
    "Unexpected archgroup in ASM_H5_HSSI_PM_PMA3_CDR_PLL_RSTN_RPI",
    PORT_INDEX::OWN_OR_ZERO,
    false};
// The last flag asks for a core-routed or constant input before a bit is written. The constructor
// recognises this class by its address, so passing a copy of it would leave the group size at 4.
const ASMJW_INTERFACE_RPI::CLASS ASMJW_INTERFACE_RPI::O5_PM_PMA3{
    true,
    k_o5_pm_pma3_blocks,
    k_o5_pm_pma3_ports,
    "Unexpected archgroup in ASM_O5_HSSI_PM_PMA3_CDR_PLL_RSTN_RPI",
    PORT_INDEX::OWN_OR_ZERO,
    true};

// The group size matters to remapped alone. It starts at 4 and becomes 6 just for O5_PM_PMA3 on
// devices of one base device; the other classes leave before the device is looked up.
ASMJW_INTERFACE_RPI::ASMJW_INTERFACE_RPI(const ASMDB_ARCH_GROUP_BASE* arch_group, const CLASS& rpi_class)
    : ASM_ARCH_GROUP(arch_group), m_class(rpi_class), m_group_size(k_small_group)
{
    if (&rpi_class != &O5_PM_PMA3)
        return;
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_DEVICE_ENUM device = s_ddb_proxy->get_basic_info()->get_device_enum();
    if (asmcc_get_base_device(device) == static_cast<DEV_DEVICE_ENUM>(k_obrelv_base_device))
        m_group_size = k_large_group;
}

// Finds the range that holds the arch group's type, with both bounds included. The first match
// wins, so ranges of one table must not overlap, and a type in none of them stops at the
// assertion.
const ASMJW_INTERFACE_RPI::PORT_RANGE& ASMJW_INTERFACE_RPI::port_range() const
{
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const auto range = std::ranges::find_if(m_class.ports, [&](const PORT_RANGE& candidate) {
        return candidate.first_type <= type && type <= candidate.last_type;
    });
    INTERNAL_ASSERT_TEXT(range != m_class.ports.end(), m_class.unknown_type_text);
    return *range;
}

// -1 for an atom that is none of this group's blocks.
int32_t ASMJW_INTERFACE_RPI::block_index(const CDB_ATOM_NODE* atom) const
{
    // Without a published index the group resolves the atom on its own, and the block type it gets
    // back is not needed here.
    if (!m_class.published_index) {
        int32_t index = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
        resolve_index(atom, &index, &block_type);
        return index;
    }
    // The published values are shared statics and the atom argument is not read on this path, so
    // they must already describe the atom being processed.
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = s_atom_block_type;
    if (s_atom_asm_index == -1 || block_type != m_asmdb_arch_group->get_block_type() ||
        std::ranges::find(m_class.block_types, block_type) == m_class.block_types.end())
        return -1;
    return s_atom_asm_index;
}

// In PMA direct mode the settings of a group skip the three channels in its middle: the channels below them move down
// by three, those above them by six.
int32_t ASMJW_INTERFACE_RPI::remapped(int32_t index) const
{
    constexpr int32_t k_channels_per_triplet = 3;
    // A group size of 4 puts the middle at 6, so 6 to 8 stay as they are, 5 becomes 2 and 9
    // becomes 3. A size of 6 puts it at 9, so 8 becomes 5 and 12 becomes 6. An index below 3 turns
    // negative and stops at the caller's assertion.
    const int32_t middle = static_cast<int32_t>(m_group_size / 2) * k_channels_per_triplet;
    if (index < middle)
        return index - k_channels_per_triplet;
    if (index > middle + 2)
        return index - 2 * k_channels_per_triplet;
    return index;
}

// Narrows step by step: the atom must lie on this group's block, the mode must fit, and the input
// must be connected. An atom that fails one of these tests leaves without a write.
void ASMJW_INTERFACE_RPI::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr auto k_pma_direct = CGA_BOOL_PMA_DIRECT;
    int32_t mux_index = block_index(atom);
    if (mux_index == -1)
        return;
    const PORT_RANGE& range = port_range();
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    // The mode is read just for flagged ranges, because a failed read stops the run instead of
    // counting as "not direct".
    if (range.pma_direct_only) {
        bool pma_direct = false;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_pma_direct, &pma_direct),
                             "Failed to get bool data from atom.");
        if (!pma_direct)
            return;
        // The shift applies to this one block type; other blocks keep their published index even
        // in PMA direct mode.
        if (m_asmdb_arch_group->get_block_type() == k_pma_direct_remap_block)
            mux_index = remapped(mux_index);
    }
    INTERNAL_ASSERT(mux_index >= 0);
    // The offset of the type within its range is also the offset of the port. Type 3176 in the
    // range 3175 to 3176 from port 9216 gives 9217.
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(range.first_port + static_cast<int>(type - range.first_type));
    const int arch_index = m_asmdb_arch_group->get_index();
    int port_index = 0;
    // For OWN_OR_ZERO an arch group without an index of its own (-1) falls back to port 0, which
    // also keeps -1 out of the cast to 16 bits.
    if (m_class.port_index == PORT_INDEX::OWN || (m_class.port_index == PORT_INDEX::OWN_OR_ZERO && arch_index != -1))
        port_index = arch_index;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, static_cast<uint16_t>(port_index));
    if (!cdb_is_connected(iterm))
        return;
    if (m_class.needs_core_routing) {
        // The routing list is merely an output the call needs; its contents are not used. An input
        // with no route from the core still gets its bit when it is tied to VCC or GND.
        std::vector<CDB_RE_NODE*> core_routing;
        if (!asmcc_find_core_res_to_input(atom, port, static_cast<uint16_t>(port_index), core_routing) &&
            !iterm->is_vcc_or_gnd())
            return;
    }
    mux_select(static_cast<uint32_t>(mux_index), asmjw_inversion_bit(atom, iterm, port), streams);
}

// Core or PCS driving.

void ASMJW_PMA_INT_CORE_PCS_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // Two independent parts follow, and one atom may pass through both. The first uses the
    // published index and looks at the routing; the second handles CDR ATT atoms in the groups of
    // block 347 with values fixed by type.
    static constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_blocks[] = {block(308), block(311), block(320), block(323),
                                                               block(332), block(335), block(344), block(347)};
    // The search below compares first_type alone, so each entry must cover a single type; a wider
    // range would match just its first one.
    static constexpr PORT_RANGE k_ports[] = {
        {3146, 3146, 5882}, {3148, 3148, 5877}, {3149, 3149, 1409},
        {3150, 3150, 5881}, {3151, 3151, 6744}, {3152, 3152, 6745},
    };
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_att_block = block(347);
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const ASMDB_ARCH_GROUP_BLOCK_TYPE own_block = m_asmdb_arch_group->get_block_type();
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = s_atom_block_type;
    if (s_atom_asm_index != -1 && block_type == own_block &&
        std::ranges::find(k_blocks, block_type) != std::end(k_blocks)) {
        const auto range =
            std::ranges::find_if(k_ports, [&](const PORT_RANGE& candidate) { return candidate.first_type == type; });
        INTERNAL_ASSERT_TEXT(range != std::end(k_ports), "Unexpected archgroup in ASMJW_PMA_INT_CORE_PCS_SEL");
        const auto port = static_cast<DB_INPUT_PORT_TYPE>(range->first_port);
        const int arch_index = m_asmdb_arch_group->get_index();
        const auto port_index = static_cast<uint16_t>(arch_index == -1 ? 0 : arch_index);
        if (cdb_is_connected(atom->get_input_term_by_type(port, port_index))) {
            std::vector<CDB_RE_NODE*> core_routing;
            // A route from the core selects 1. A connected input without one selects 0, while an
            // unconnected input gets no write at all.
            const bool from_core = asmcc_find_core_res_to_input(atom, port, port_index, core_routing);
            mux_select(static_cast<uint32_t>(s_atom_asm_index), from_core ? 1 : 0, streams);
        }
    }
    if (!atom->is_hssi_pma_cdr_att() || own_block != k_att_block)
        return;
    // Types 3148 and 3149 write 1, type 3146 writes 0, and the rest leave without a write. No
    // routing is examined here.
    constexpr uint32_t k_core_types[] = {3148, 3149}, k_pcs_type = 3146;
    uint32_t value = 0;
    if (std::ranges::find(k_core_types, type) != std::end(k_core_types))
        value = 1;
    else if (type != k_pcs_type)
        return;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    // One location can give several mux indexes; each of them gets the same value, and an empty
    // list writes nothing.
    std::vector<int32_t> indexes;
    s_jw_model->get_28nm_base_model()->get_halvernv_model()->get_pma_interface_indexes(atom->get_location_index(),
                                                                                       indexes, k_att_block);
    for (const int32_t index : indexes)
        mux_select(static_cast<uint32_t>(index), value, streams);
}
