/*
 * Writes settings of the hard IP and the PCS that need rules of their own. Each process_atom drops
 * atoms that it does not serve, reads a parameter through the CGA interface and selects a mux
 * setting at a block index. The enable mapper can also write for a CDR PLL driven by a hard IP,
 * with a fixed value and an index derived from the PLL's location. The PPM mapper pairs ATT places
 * with interface blocks at construction and looks the pairs up per atom. The shared s_atom_*
 * values must describe the atom before a call, and the base family must be set before
 * construction.
 */
#include "comp/asmdd/manu/asmdd_manu_mappers.h"

#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/base/ztl_enum.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>

namespace {

// ---- Block types, families and devices that the hand-written mappers compare

constexpr auto block_type(int32_t number)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(number);
}

// Group and atom carry different block types here: a group of block 398 takes atoms of blocks 399
// and 400, and a group of block 430 takes those of 431 and 432.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pcs10g_rx_group_block = block_type(398);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pcs10g_rx_atom_blocks[] = {block_type(399), block_type(400)};
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pcs10g_tx_group_block = block_type(430);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pcs10g_tx_atom_blocks[] = {block_type(431), block_type(432)};
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_hard_ip_atom_block = BLOCK_HSSI_GEN3_PCIE_HIP_ATOM;
// The common PCS-to-core interface, and its twin of the channels that a hard IP serves.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_interface_blocks[] = {BLOCK_HSSI_PLD_PCS_INTERFACE, block_type(460)};
// The blocks that the assembler database lists at the places of the CDR PLLs.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_com_pld_pcs_block = block_type(230);
// The interface block of an ATT channel.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_att_interface_block = block_type(386);

constexpr int32_t k_base_family_8 = 8;
constexpr int32_t k_base_family_17 = 17;
constexpr int32_t k_base_family_48 = 48;

int32_t base_family()
{
    return static_cast<int32_t>(ASM_MODEL::s_base_family);
}

// The devices of base family 48 whose channels have ATT.
constexpr int32_t k_att_devices[] = {410, 411, 412, 413, 415};

// ATT interfaces lie five rows above the CDR places of their channels, which lie only in these rows.
constexpr int k_att_interface_rows_above_cdr = 5;
// With the five rows added, the matching interfaces lie in rows 39, 63, 87 and 111. The pairing
// stops with an internal error on a CDR place in any other row.
constexpr int k_att_cdr_rows[] = {34, 58, 82, 106};

// The driver of this input tells whether a hard IP feeds the PLL.
constexpr DB_INPUT_PORT_TYPE k_cdr_pll_mode_input = DB_DYNAMIC_MODE_IN;

// ---- CVP

constexpr ASMDD_ENUM_PARAMETER k_cvp_mode = {CGA_ENUM_HD_KORPE3_HIP_GEN3_IN_CVP_MODE,
                                             "CDB_HD_KORPE3_HIP_GEN3_IN_CVP_MODE_ENUM"};

// ---- 10G PCS

struct PCS10G_ROW {
    int32_t type;
    // An id of CGA_ENUM_DATA_ENUM when is_enumeration is set, otherwise of CGA_BITVEC_DATA_ENUM.
    // The flag must match the id, since process_atom picks the cast and the read call by it.
    int32_t parameter;
    bool is_enumeration;
};

// The arch-group types of these settings and their four bit-vector parameters have no names; they stay numbers.
constexpr PCS10G_ROW k_pcs10g_rows[] = {
    {3729, 3584, false},
    {3730, 3585, false},
    {3731, 3586, false},
    {3732, 3587, false},
    {3733, CGA_ENUM_HD_PCS10G_SKIP_CTRL, true},
    {3734, CGA_ENUM_HD_PCS10G_TEST_BUS_MODE, true},
};

// The enumeration of the values: the test-bus mode has the lower id of the two, the skip control the higher.
constexpr int32_t k_test_bus_mode_parameter = CGA_ENUM_HD_PCS10G_TEST_BUS_MODE;

// Tells the two enumerations apart by the order of their ids. Any id above the test-bus mode
// yields the skip-control enumeration, so a further enumerated row in k_pcs10g_rows would need a
// branch of its own here.
std::string_view pcs10g_enumeration(int32_t parameter)
{
    if (parameter == k_test_bus_mode_parameter)
        return "CDB_HD_PCS10G_TEST_BUS_MODE_ENUM";
    if (parameter > k_test_bus_mode_parameter)
        return "CDB_HD_PCS10G_SKIP_CTRL_ENUM";
    INTERNAL_ERROR("Illegal CGA_ENUM_DATA_TYPE");
}

// ---- The enable settings of the PCS-to-core interface

constexpr std::string_view k_hip_enable = "CDB_HD_SMRT_COM_PCS_PLD_IF_HIP_ENABLE_ENUM";
constexpr std::string_view k_emsip_enable = "CDB_HD_SMRT_COM_PCS_PLD_IF_EMSIP_ENABLE_ENUM";
constexpr std::string_view k_reset_enable = "CDB_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFG_ENUM";
constexpr std::string_view k_user_reset_enable = "CDB_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFGUSR_ENUM";

using WAY = ASMDD_INTERFACE_WAY;
// In a second write the inner pair holds a value of the enumeration, not a parameter id: {1,
// k_hip_enable} writes the user text of value 1. The two "{}" of a debug line take the PLL's gid
// and then the index found.
constexpr ASMDD_ENABLE_CLASS k_enable_classes[] = {
    {"ASMDD_HALVERNV_HD_DPIP_EMSIP_ENABLE_MANU",
     "unknown family for HSSI EMSIP/HIP Enable",
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_HIP_ENABLE, k_hip_enable},
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_EMSIP_ENABLE, k_emsip_enable},
     {WAY::CHANNEL, {1, k_hip_enable}, "Set (HIP_ENABLE) based on corresponding Channel PLL ATOM GID ({}) -> {}"},
     {WAY::DIRT, {0, k_emsip_enable}}},
    {"ASMDD_HALVERNV_HD_DPIP_HRDRSTCTRL_EN_CFG_MANU",
     "unknown family for HSSI HRDRSTCTRL_EN_CFG_MANU",
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFG, k_reset_enable},
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFG, k_reset_enable},
     {},
     {WAY::DIRT, {1, k_reset_enable}}},
    {"ASMDD_HALVERNV_HD_DPIP_HRDRSTCTRL_EN_CFGUSR_MANU",
     "unknown family for HSSI HRDRSTCTRL_EN_CFGUSR_MANU",
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFGUSR, k_user_reset_enable},
     {CGA_ENUM_HD_SMRT_COM_PCS_PLD_IF_HRDRSTCTRL_EN_CFGUSR, k_user_reset_enable},
     {WAY::CHANNEL, {1, k_user_reset_enable}, "Set (HRDRSTCTRL_EN_CFGUSR) based on Channel PLL ATOM GID ({}) -> {}"},
     {WAY::DIRT, {1, k_user_reset_enable}}},
};

// ---- PPM selection

constexpr ASMDD_ENUM_PARAMETER k_ppm_selection = {CGA_ENUM_HD_SMRT_COM_PCS_PMA_IF_PPMSEL,
                                                  "CDB_HD_SMRT_COM_PCS_PMA_IF_PPMSEL_ENUM"};

// ---- Reading

// The user text of the atom's value of an enumerated parameter; `failure` when the atom lacks it.
std::string read_enum_text(const CDB_ATOM_NODE* atom, const ASMDD_ENUM_PARAMETER& parameter, std::string_view failure)
{
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter.parameter), &value),
        std::string(failure));
    // Converts the number to its text because mux_select_cga_enum chooses the setting by text.
    return astr_get_user_string(parameter.enumeration, value.get_int_value());
}

bool has_block_type(std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> types, ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return std::ranges::find(types, type) != types.end();
}

} // namespace

// ---- CVP

void ASMDD_HALVERNV_HD_DPIP_CVP_ENABLE_MANU::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_hard_ip_atom_block)
        return;
    ZTL_ENUM_BASE mode;
    INTERNAL_ASSERT_TEXT(
        s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(k_cvp_mode.parameter), &mode),
        "Failed to get enum data from atom.");
    const int value = mode.get_int_value();
    // The mode number itself becomes the mux selection, so anything but 0 and 1 is refused before
    // the cast to unsigned.
    INTERNAL_ASSERT_TEXT(value == 0 || value == 1, "Unexpected CVP_MODE ");
    mux_select(static_cast<uint32_t>(s_atom_asm_index), static_cast<uint32_t>(value), streams);
}

// ---- 10G PCS

bool ASMDD_HALVERNV_HD_DPIP_PCS10G_MANU::serves_current_atom() const
{
    // An index of -1 means that the atom has no block index to write at. Refusing it here lets
    // process_atom cast the index to unsigned.
    if (s_atom_asm_index == -1)
        return false;
    const ASMDB_ARCH_GROUP_BLOCK_TYPE group_block = m_asmdb_arch_group->get_block_type();
    // Receive and transmit are matched as pairs, so a group of block 398 refuses an atom of block
    // 431 although that block is listed for the other group.
    return (group_block == k_pcs10g_rx_group_block && has_block_type(k_pcs10g_rx_atom_blocks, s_atom_block_type)) ||
           (group_block == k_pcs10g_tx_group_block && has_block_type(k_pcs10g_tx_atom_blocks, s_atom_block_type));
}

void ASMDD_HALVERNV_HD_DPIP_PCS10G_MANU::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!serves_current_atom())
        return;
    // Looked up only for a served atom, so a group of an unlisted type causes no error until such
    // an atom arrives.
    const auto row = std::ranges::find(k_pcs10g_rows, m_asmdb_arch_group->get_type(), &PCS10G_ROW::type);
    if (row == std::end(k_pcs10g_rows))
        INTERNAL_ERROR("unknown arch_type for ASMDD_HD_PCS10G_MANU archgroup");
    const auto index = static_cast<uint32_t>(s_atom_asm_index);
    // Bit vectors are written bit for bit and need no enumeration. Type 3729, for example, ends
    // here, while 3734 goes on to be written as the text of its test-bus mode.
    if (!row->is_enumeration) {
        ZTL_BOOL_VECTOR bits;
        INTERNAL_ASSERT_TEXT(
            s_cga_interface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(row->parameter), &bits),
            "Failed to get bitvec data from pcs10g atom.");
        return vector_mux_select(index, bits, streams);
    }
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row->parameter), &value),
                         "Failed to get enum data from 10g pcs atom.");
    mux_select_cga_enum(index, astr_get_user_string(pcs10g_enumeration(row->parameter), value.get_int_value()),
                        streams);
}

// ---- The CDR PLLs that a hard IP drives

bool ASMDD_ENABLE_MAPPER::is_cdr_pll_fed_by_pcie_hip(const CDB_ATOM_NODE* atom)
{
    // Comes first, so that the mode input is looked up on CDR PLLs only.
    if (!atom->is_cdr_pll())
        return false;
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_cdr_pll_mode_input, 0);
    // A missing, open or constant input has no driving atom, which is an ordinary "no". Past this
    // point a missing source or driver is an internal error.
    if (!input || !input->is_connected() || input->is_vcc_or_gnd())
        return false;
    const CDB_ATOM_OTERM* oterm = input->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    const CDB_ATOM_NODE* drv_atom = oterm->get_my_node();
    INTERNAL_ASSERT(drv_atom != NULL);
    return drv_atom->is_hssi_gen3_pcie_hip() || drv_atom->is_hd_korpe2_hip_top();
}

// Returns the position of the PLL's gid in the list of blocks of type 230, which serves as the
// block index. If the list held gids 700, 710 and 720, a PLL at 710 would get index 1. A PLL that
// is not in the list stops the run, so no caller gets -1 for it.
int32_t ASMDD_ENABLE_MAPPER::find_com_pld_pcs_index(const CDB_ATOM_NODE* atom, const ASMDB_DIRT* dirt)
{
    INTERNAL_ASSERT(dirt != NULL);
    const ASMDB_DIRT* index_cache = dirt->get_element(ASMDB_DIRT_INDEX_CACHE);
    INTERNAL_ASSERT(index_cache != NULL);
    const ASMDB_DIRT* ddata = index_cache->get_child_by_index(k_com_pld_pcs_block);
    INTERNAL_ASSERT(ddata != NULL);
    const uint32_t cdr_pll_gid = atom->get_location_index();
    for (uint32_t index = 0; index < ddata->get_length(); ++index) {
        const uint32_t gid = ddata->get_gid(index);
        // Checked before the comparison, so that an entry without a valid place can never match a
        // PLL.
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        asmdd_debug_print("CDR_PLL_GID = %d  --> index = %d", gid, index);
        if (gid == cdr_pll_gid)
            return static_cast<int32_t>(index);
    }
    INTERNAL_ERROR("Cannot find COM_PLD_PCS block index from CDR_PLL atom");
}

// ---- The enable settings of the PCS-to-core interface

const ASMDD_ENABLE_CLASS* asmdd_find_enable_class(std::string_view name)
{
    // The name must match exactly. The result points into the static table, so it stays valid for
    // the whole run and must not be freed.
    const auto found = std::ranges::find(k_enable_classes, name, &ASMDD_ENABLE_CLASS::name);
    return found == std::end(k_enable_classes) ? nullptr : &*found;
}

// Fixes the family choice once; process_atom relies on it to pick both the parameter to read and
// the second write. Families 8 and 17 share one choice and 48 has the other, so any further family
// has to be refused here or it would be treated as 48. The mapper keeps a reference to
// enable_class, which must outlive it.
ASMDD_ENABLE_MAPPER::ASMDD_ENABLE_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group,
                                         const ASMDD_ENABLE_CLASS& enable_class)
    : ASMDD_ARCH_GROUP(arch_group), m_class(enable_class),
      m_is_base_family_8_or_17(base_family() == k_base_family_8 || base_family() == k_base_family_17)
{
    if (!m_is_base_family_8_or_17 && base_family() != k_base_family_48)
        INTERNAL_ERROR(std::string(m_class.unknown_family));
}

bool ASMDD_ENABLE_MAPPER::is_interface_group() const
{
    return has_block_type(k_interface_blocks, m_asmdb_arch_group->get_block_type());
}

// Makes two independent writes: one for an atom of the group's own interface block, with the value
// read from that atom, and one for a CDR PLL that a hard IP feeds. Both require the group to be of
// an interface block.
void ASMDD_ENABLE_MAPPER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The atom's block must equal the group's, not merely be one of the two interface blocks, so
    // that a group of block 460 ignores atoms of the common interface.
    const bool is_own_atom =
        is_interface_group() && s_atom_block_type == m_asmdb_arch_group->get_block_type() && s_atom_asm_index != -1;
    if (is_own_atom) {
        const ASMDD_ENUM_PARAMETER& own = m_is_base_family_8_or_17 ? m_class.own_on_8_or_17 : m_class.own_on_48;
        mux_select_cga_enum(static_cast<uint32_t>(s_atom_asm_index),
                            read_enum_text(atom, own, "Failed to get enum data from COM_PCS_PLD_IF atom."), streams);
    }
    const ASMDD_SECOND_WRITE& second = m_is_base_family_8_or_17 ? m_class.second_on_8_or_17 : m_class.second_on_48;
    // The cheap tests stand first; the connections of the atom are followed only when the class
    // has a second write for this family and the group can take it.
    if (second.way != WAY::NONE && is_interface_group() && is_cdr_pll_fed_by_pcie_hip(atom))
        write_second(atom, second, streams);
}

// Finds the block by one of two ways: CHANNEL derives the PCS index from the PLL's gid, while DIRT
// searches the assembler database for that gid.
void ASMDD_ENABLE_MAPPER::write_second(const CDB_ATOM_NODE* cdr_pll, const ASMDD_SECOND_WRITE& second,
                                       ASMDB_SETTING_STREAMS& streams)
{
    int32_t index = -1;
    if (second.way == WAY::CHANNEL) {
        const uint32_t gid = cdr_pll->get_location_index();
        index = static_cast<int32_t>(get_corresponding_pcs_index(gid));
        asmdd_debug_print("%s", fmt::format(fmt::runtime(second.debug_line), gid, index).c_str());
    } else {
        index = find_com_pld_pcs_index(cdr_pll, s_dirt);
    }
    // Without an index there is no block to write, and the cast below would turn -1 into a huge
    // index.
    if (index == -1)
        return;
    // Here the field named parameter is the enumeration value to write. It is fixed by the class
    // row; nothing is read from the PLL.
    mux_select_cga_enum(static_cast<uint32_t>(index),
                        astr_get_user_string(second.value.enumeration, second.value.parameter), streams);
}

// ---- PPM selection

ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU::ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMDD_ARCH_GROUP(arch_group)
{
    const auto device = static_cast<int32_t>(s_ddb_proxy->get_basic_info()->get_device_enum());
    // On family 48 the device list decides: 413 has ATT, while a device numbered 414 would not.
    // Family 8 passes without changing m_device_has_att, and any other family stops the run.
    if (base_family() == k_base_family_48)
        m_device_has_att = std::ranges::find(k_att_devices, device) != std::end(k_att_devices);
    else if (base_family() != k_base_family_8)
        INTERNAL_ERROR("Unexpected Device using ATT");
    // Done once here, so that process_atom needs only a map lookup for each ATT atom.
    if (m_device_has_att)
        pair_att_channels();
    // Set after the map is filled, so that the iterator starts out as "nothing found".
    m_gid_conversion_map_iter = m_gid_conversion_map.end();
}

// Each ATT interface serves the CDR place five rows below it in its column.
void ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU::pair_att_channels()
{
    const DEV_DIE_INFO& die_info = *s_ddb_proxy->get_die_info();
    for (const DEV_GLOBAL_ID interface_gid : die_info.get_global_ids(DEV_ELEMENT_HSSI_ATT_INTERFACE)) {
        const DEV_LOCATION interface_location = die_info.get_location(interface_gid);
        for (const DEV_GLOBAL_ID cdr_gid : die_info.get_global_ids(DEV_ELEMENT_HSSI_PMA_CDR_ATT)) {
            const DEV_LOCATION cdr_location = die_info.get_location(cdr_gid);
            // The column must be the same and the rows exactly five apart: an interface in row 39
            // takes the CDR place in row 34 of its column. The map goes from the CDR gid to the
            // block index of the interface, not to its gid, so the result can be used directly as
            // a mux index.
            if (interface_location[DEV_LOCATION_X] == cdr_location[DEV_LOCATION_X] &&
                interface_location[DEV_LOCATION_Y] == cdr_location[DEV_LOCATION_Y] + k_att_interface_rows_above_cdr)
                m_gid_conversion_map[cdr_gid] =
                    s_chip_model->get_index_for_gid_and_type(interface_gid, k_att_interface_block);
            // Tested for each CDR place visited, paired or not, because the fixed distance of five
            // rows is relied on only for the listed rows.
            INTERNAL_ASSERT_TEXT(std::ranges::find(k_att_cdr_rows, cdr_location[DEV_LOCATION_Y]) !=
                                     std::end(k_att_cdr_rows),
                                 "Error; ATT placement change detected. Need to update ASM hack!");
        }
    }
}

// Tries two ways in turn: the block that resolve_index finds for the atom, then the paired
// interface for an ATT CDR. The second is not an alternative to the first, so an atom that meets
// both conditions is written twice.
void ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    // Nothing is read from an atom without an index, since read_enum_text treats a missing value
    // as an internal error.
    if (index != -1)
        mux_select_cga_enum(static_cast<uint32_t>(index),
                            read_enum_text(atom, k_ppm_selection, "Failed to get enum data from atom."), streams);
    if (!atom->is_hssi_pma_cdr_att())
        return;
    // On a device without ATT no pairs were made, so an ATT atom there is an internal error.
    INTERNAL_ASSERT(m_device_has_att);
    const std::string text = read_enum_text(atom, k_ppm_selection, "Failed to get enum data from atom.");
    m_gid_conversion_map_iter = m_gid_conversion_map.find(atom->get_location_index());
    // An ATT place that found no interface at construction has no index to write at, so the run
    // stops before the iterator is dereferenced.
    INTERNAL_ASSERT(m_gid_conversion_map_iter != m_gid_conversion_map.end());
    mux_select_cga_enum(static_cast<uint32_t>(m_gid_conversion_map_iter->second), text, streams);
}
