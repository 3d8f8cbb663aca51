// The data paths around the 28-nm PMA triplets: the hard interfaces to the core and the paths of the ATT channels.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Turns netlist atoms in and around the PMA triplets into multiplexer settings, with one
// process_atom override per setting group. An override tests the atom's kind and usually the
// group's arch type, block type or index, and returns without writing when they do not fit. Where
// a block index is worked out here, it mostly comes from the number and side in the triplet's
// name; the ATT settings mostly leave the block to write and write_at_each. The helpers reach the
// die, the atom's parameters and the current atom's index through the static members of ASM_MODEL,
// which must be set before atoms are processed.
const DEV_DIE_INFO& die_info()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

// The PMA triplet of the atom, which must have one.
uint32_t triplet_of(const CDB_ATOM_NODE* atom)
{
    const uint32_t container_gid = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    return container_gid;
}

// The triplet's name in the placement graph.
std::string subblock_name(uint32_t gid)
{
    const DDKN_DIE_INFO* ddkn_die_info = die_info().get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);
    const DDKN_BLK_SUBBLOCK_INFO* subblock = ddkn_die_info->get_place_info()->get_subblock_info(gid);
    // A triplet without a subblock entry gives an empty name, in which no side word is found. The
    // direct PMA select then stops on its assertion, while the fast clock just skips the atom.
    return subblock ? subblock->get_name() : std::string();
}

bool contains(const std::string& text, std::string_view word)
{
    return text.find(word) != std::string::npos;
}

bool reads_pma_direct(const CDB_ATOM_NODE* atom, std::string_view failure)
{
    constexpr CGA_BOOL_DATA_ENUM k_pma_direct = CGA_BOOL_PMA_DIRECT;
    bool value = false;
    // The read is itself the asserted condition, so value is filled only because the macro
    // evaluates its argument. A failed read is reported with the caller's text and not taken for
    // false.
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_bool_data(atom, k_pma_direct, &value), failure);
    return value;
}

} // namespace

// The PCI Express x4 mode of the one hard IP of its device.

ASMJW_HI_6_C_X4_MODE::ASMJW_HI_6_C_X4_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_PM_PMA3_GROUP(arch_group)
{
    constexpr int k_device_with_x4_mode = 159;
    const DEV_DEVICE_ENUM device = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_device_enum();
    // The base device is compared, so a variant that asmcc_get_base_device maps to 159 passes as
    // well.
    INTERNAL_ASSERT_TEXT(static_cast<int>(asmcc_get_base_device(device)) == k_device_with_x4_mode,
                         "unexpected device for ASMJW_HI_6_C_X4_MODE");
    m_device_flag = 1;
}

void ASMJW_HI_6_C_X4_MODE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The hard IP is recognised by its place: a top atom whose element name lacks korpe2_r37_c0
    // leaves the setting alone. The name lookup stands last, so it runs only once the atom and the
    // group fit.
    if (atom->is_hd_korpe2_hip_top() && m_device_flag && group_block_type() == 488 && arch_type() == 4546 &&
        contains(die_info().get_element_name(atom->get_location_index()), "korpe2_r37_c0"))
        mux_select_cga_enum(0, 1u, streams);
}

// The data-in selects.

struct ASMJW_HI_DATAIN_SEL::PATH {
    // Tried before is_atom, and only in groups whose index is not 0.
    bool (*is_att_atom)(const CDB_ATOM_NODE* atom);
    bool (*is_atom)(const CDB_ATOM_NODE* atom);
    DEV_ELEMENT_ENUM element; // counted for the left triplets' indexes
    // Written for both kinds of atom, so it depends on the path alone and not on the channel.
    uint32_t value;
};

// The receive path, which selects 1. Its lambdas capture nothing, as they must to convert to the
// plain function pointers of PATH.
const ASMJW_HI_DATAIN_SEL::PATH ASMJW_HI_DATAIN_SEL::PLD_DATAIN{
    [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_pma_rx_att(); },
    [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_pma_rx_deser(); }, static_cast<DEV_ELEMENT_ENUM>(1077), 1};
// The transmit path, the counterpart of PLD_DATAIN, which selects 0.
const ASMJW_HI_DATAIN_SEL::PATH ASMJW_HI_DATAIN_SEL::PMA_DATAIN{
    [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_pma_tx_att(); },
    [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_pma_tx_ser(); }, static_cast<DEV_ELEMENT_ENUM>(1079), 0};

// An ATT atom is written whatever its mode, while an ordinary serialiser or deserialiser is
// written only in PMA direct mode. Both take the block index from the number that ends the
// triplet's element name.
void ASMJW_HI_DATAIN_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (m_path.is_att_atom(atom) && group_index() != 0) {
        const std::string icd_name = die_info().get_element_name(triplet_of(atom));
        INTERNAL_ASSERT_TEXT(contains(icd_name, "pmaatt_r"), "strstr(icd_name.c_str(), \"pmaatt_r\")");
        mux_select_cga_enum(static_cast<uint32_t>(asm_get_index_from_string_at_end(icd_name)), m_path.value, streams);
        return;
    }
    if (!m_path.is_atom(atom))
        return;
    const int elements = die_info().get_num_elements(m_path.element);
    if (!reads_pma_direct(atom, "Failed to get bool data from atom"))
        return;
    const std::string icd_name = die_info().get_element_name(triplet_of(atom));
    const auto number = static_cast<uint32_t>(asm_get_index_from_string_at_end(icd_name));
    uint32_t block_index = 0;
    // The ATT name needs its own test, since "pmaatt_r" does not contain "pma_r". Right triplets
    // use their number as the block and left ones are numbered after half the elements: with 10
    // elements, number 2 on the left gives 10 / 2 + 2 + 1 = 8.
    if (contains(icd_name, "pma_r") || contains(icd_name, "pmaatt_r"))
        block_index = number;
    else if (contains(icd_name, "pma_l"))
        block_index = static_cast<uint32_t>(elements / 2) + number + 1;
    else
        // No side in the name leaves no block to write; writing at an index of all ones would corrupt the file.
        INTERNAL_ERROR("strstr(icd_name.c_str(), \"pma_r\") || strstr(icd_name.c_str(), \"pma_l\")");
    mux_select_cga_enum(block_index, m_path.value, streams);
}

// The direct PMA path of Obrel V's transceiver interface.

ASMJW_HSSIIF_PMA_DIRECT_SEL::ASMJW_HSSIIF_PMA_DIRECT_SEL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_GROUP(arch_group)
{
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV,
                         "unknown family for ASMJW_HSSIIF_PMA_DIRECT_SEL");
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_user_family == DEV_FAMILY_OBRELV, "Unsupported user family");
    m_family_flag = 1;
}

// Serialisers and deserialisers use different arch types, and the triplet's number k decides which
// deserialiser layout applies. The arch type and group index select the channel, the block index
// selects the triplet and its side, and the value tells whether the atom is in PMA direct mode.
void ASMJW_HSSIIF_PMA_DIRECT_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const bool is_serialiser = atom->is_hssi_pma_tx_ser();
    if (!is_serialiser && !atom->is_hssi_pma_rx_deser())
        return;
    const uint32_t triplet = triplet_of(atom);
    const auto channel = static_cast<int32_t>(model().get_hssi_channel_index(atom->get_location_index()));
    const std::string name = subblock_name(triplet);
    const int32_t k = asm_get_index_from_string_at_end(name);
    const DEV_ELEMENT_DESC* elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(elem_desc != NULL);
    const int32_t half = die_info().get_num_elements(elem_desc) / 2;
    const bool is_right = contains(name, "PMA_R");
    // Once this holds, a triplet that is not on the right must be on the left, which the choices
    // below rely on.
    INTERNAL_ASSERT_TEXT(is_right || contains(name, "PMA_L"), "unknown OVKW PMA triplet");

    const int32_t index = group_index();
    // Stays negative when this group does not serve the atom's channel, and nothing is written
    // then.
    int32_t block_index = -1;
    if (is_serialiser) {
        // One block per triplet, left side first: with half equal to 6, triplet 2 is block 2 on
        // the left and 2 + 6 = 8 on the right.
        if (arch_type() == 4469 && index == channel)
            block_index = is_right ? k + half : k;
    } else if (k >= 3) {
        // Triplets from 3 up have a block each, counted from the third: with half equal to 6,
        // triplet 4 is block 4 - 3 = 1 on the left and 6 + 4 - 6 = 4 on the right.
        if (arch_type() == 4467 && index == channel)
            block_index = is_right ? half + k - 6 : k - 3;
    } else if (arch_type() == 4468 && ((index == 0 && channel == 0 && k == 0) || (index == channel + 1 && k == 1) ||
                                       (index == channel + 4 && k == 2))) {
        // Triplets 0 to 2 share one block per side, so the group index has to tell their channels
        // apart. Triplet 0 has only channel 0, at index 0; channel 2 of triplet 1 is index 2 + 1 =
        // 3, and channel 0 of triplet 2 is index 0 + 4 = 4.
        block_index = is_right ? 1 : 0;
    }
    if (block_index < 0)
        return;
    // An atom outside PMA direct mode writes an explicit 0 here, unlike in the data-in selects,
    // which then write nothing.
    mux_select_cga_enum(static_cast<uint32_t>(block_index),
                        reads_pma_direct(atom, "Failed to get bool data from atom.") ? 1u : 0u, streams);
}

// The fast clock of the PMA interface.

void ASMJW_PMA_INT_FFCLK_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_hssi_pma_tx_cgb())
        return;
    const std::string name =
        subblock_name(asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET));
    const int32_t k = asm_get_index_from_string_at_end(name);
    const bool is_even = k % 2 == 0;
    const int block_type = static_cast<int>(m_asmdb_arch_group->get_block_type());
    // The block type follows the kind of triplet and the parity of its number: PMA triplet 3 is
    // served by type 318, PMAATT triplet 2 by type 330. The two words cannot both match through
    // one another, because "PMAATT_" does not contain "PMA_".
    const bool serves = contains(name, "PMA_")      ? block_type == (is_even ? 306 : 318)
                        : contains(name, "PMAATT_") ? block_type == (is_even ? 330 : 342)
                                                    : false;
    if (!serves)
        return;
    constexpr DB_INPUT_PORT_TYPE k_fast_clock = static_cast<DB_INPUT_PORT_TYPE>(6760);
    constexpr CDB_RE_TYPE k_fast_clock_re = static_cast<CDB_RE_TYPE>(639);
    constexpr int k_dpa_fast_clock = 7878;
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_fast_clock, 0);
    // The input must have a driver before its source is followed, and that source must be a DPA
    // output of a PLL.
    if (!asmjw_is_driven(input) || !input->get_source_node() || !input->get_source_node()->is_pll_dpa_output())
        return;
    const CDB_ATOM_OTERM* source = input->get_source();
    const CDB_RE_OBJECT* re_oterm = source->get_equivalent_re_oterm();
    // Only the first fanout of the routing terminal is looked at. It must be the fast-clock
    // routing type, and the source port must be the DPA fast clock, or the setting stays
    // unwritten.
    if (!re_oterm || re_oterm->fanouts().empty() ||
        re_oterm->fanouts().front()->get_my_node()->get_re_type() != k_fast_clock_re ||
        static_cast<int>(source->get_port_type()) != k_dpa_fast_clock)
        return;
    // The middle block of the atom's group of three.
    const int32_t middle = 3 * (ASM_MODEL::s_atom_asm_index / 3) + 1;
    // Atoms 6, 7 and 8 all give 3 * 2 + 1 = 7, so any of the three enables the same block.
    mux_select(static_cast<uint32_t>(middle), 1, streams);
}

// The ATT paths.

void ASMJW_PM_ATT_TX_PATH_ATT_TERM_NTRI::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (atom->is_hssi_pma_tx_att())
        write(1, streams);
}

void ASMJW_PM_RX_PATH_ATT_ENABLE_ATT_TXPATH::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    if (atom_matches())
        write(1, streams);
}

void ASMJW_PM_TX_PATH_ATT_ENABLE_ATT_TXPATH::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    if (atom_matches())
        write(1, streams);
}

void ASMJW_PM_TX_PATH_ATT_ENABLE_ICDR::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    // A matching atom writes 0 explicitly, where the two transmit-path enables above write 1 on
    // the same test.
    if (atom_matches())
        write(0, streams);
}

void ASMJW_PM_ATT_PMA3_PPM_LOCK_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The setting is decided in the group with index 1 alone; other groups leave it unwritten.
    if (!atom->is_hssi_pma_cdr_att() || group_index() != 1)
        return;
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(12157), &value),
        "Failed to get enum data from atom.");
    // Any parameter value other than 1 is written as 0.
    write(value.get_int_value() == 1 ? 1 : 0, streams);
}

void ASMJW_PM_ATT_CDR_DESER_ATT_VCOBYPASS::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The ATT channel's deserialiser is part of its clock-data-recovery atom; the netlist knows no atom of its own for
    // it.
    if (!atom->is_hssi_pma_cdr_att())
        return;
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(12159), &value),
        "Illegal output counter source state");
    // The parameter's integer goes out unchanged, so the numbering of the enumeration must agree
    // with that of the setting.
    write(static_cast<uint32_t>(value.get_int_value()), streams);
}

void ASMJW_PM_ATT_CDR_DESER_ATT_CLK_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr DB_INPUT_PORT_TYPE k_reference = DB_CDR_REF_CLOCK;
    constexpr CDB_RE_TYPE k_att_clock_re = static_cast<CDB_RE_TYPE>(725);
    if (!atom->is_hssi_pma_cdr_att() || !asmjw_is_driven(atom->get_input_term_by_type(k_reference, 0)))
        return;
    // The first source found in this order selects.
    static const std::string k_sources[] = {"IQCLK", "REFCLK", "PLDCLK"};
    // The position in k_sources is the value written: a path through REFCLK, with no IQCLK found,
    // writes 1. Reordering the names would therefore change both the priority and the encoding.
    for (uint32_t value = 0; value < std::size(k_sources); ++value)
        if (asmcc_check_for_specific_re_on_input_path(atom, k_reference, 0, k_att_clock_re, k_sources[value], 0, true,
                                                      nullptr)) {
            write(value, streams);
            return;
        }
    INTERNAL_ERROR("Unexpected reference clk source for the ATT");
}

namespace {

// The ATT channel's PMA elements, for the group's ATT block type; empty for another atom.
std::vector<int32_t> pma_interface_indexes(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                           ASMJW_HALVERNV_MODEL& model)
{
    // Block type 348 goes with receivers and 336 with transmitters. A receiver met by a
    // transmitter group, or the reverse, leaves the list empty.
    std::vector<int32_t> indexes;
    const bool is_receiver = static_cast<int>(block_type) == 348 && atom->is_hssi_pma_rx_att();
    const bool is_transmitter = static_cast<int>(block_type) == 336 && atom->is_hssi_pma_tx_att();
    if (is_receiver || is_transmitter)
        model.get_pma_interface_indexes(atom->get_location_index(), indexes, block_type);
    return indexes;
}

} // namespace

void ASMJW_PM_ATT_PMA3_LTR_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const bool is_att_pma = atom->is_hssi_pma_rx_att() || atom->is_hssi_pma_tx_att();
    // With an empty list there is no index to write at, so a group of the wrong direction needs no
    // test here.
    if (is_att_pma)
        write_at_each(pma_interface_indexes(atom, group_block_type(), halvernv_model()), 1, streams);
}

void ASMJW_PM_ATT_PMA3_RX_BBPD_CAL_EN::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // The calibration keeps the database's default; the indexes are asked for as the lock-to-reference select does.
    if (atom->is_hssi_pma_rx_att() || atom->is_hssi_pma_tx_att())
        pma_interface_indexes(atom, group_block_type(), halvernv_model());
}

void ASMJW_PM_CDR_ATT_EARLY_EIOS_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr DB_INPUT_PORT_TYPE k_idle_detect = static_cast<DB_INPUT_PORT_TYPE>(9067);
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_idle_detect, 0);
    // An input that is missing or unconnected leaves the setting unwritten, which differs from the
    // 0 written below for a connected input with no path from the core.
    if (!atom_matches() || group_index() != 0 || !input || !input->is_connected())
        return;
    std::vector<CDB_RE_NODE*> path;
    // Only the yes or no of the search is used; the path it takes as an argument is dropped.
    write(asmcc_find_core_res_to_input(atom, k_idle_detect, 0, path) ? 1 : 0, streams);
}
