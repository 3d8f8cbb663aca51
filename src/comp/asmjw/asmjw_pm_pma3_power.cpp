// The power, regulator and mode settings of the 28-nm PMA3 triplets.
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Sets the power, regulator, bias, mode and reference-clock buffer settings of the PMA3 triplets.
// Some settings are written directly from an atom in process_atom, others in process_end_of_phase
// from what the model or the class has gathered. The regulator classes share one loop over the
// triplets and differ in write_element_setting; the power-down class also marks used channels
// while atoms pass, so its end of phase must come after them. Blocks are found by mapping a
// triplet to its index and block type, and a triplet of another type is left to another group.
constexpr int k_powered_sub_blocks[] = {1, 2, 3, 4, 5, 7};
// The arch types that the power enable accepts; an atom that passes the tests in a group of
// another type stops on the assertion.
constexpr int k_power_enable_types[] = {2877, 2892, 2902, 2931, 2934, 3103, 3110};

} // namespace

// Power.

void ASMJW_PM_PMA3_POWER_ENABLE::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches() || !is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_powered_sub_blocks))
        return;
    // Checked only after the atom has matched, so a group of an unlisted type goes unnoticed until
    // an atom would write to it.
    INTERNAL_ASSERT(std::ranges::find(k_power_enable_types, arch_type()) != std::end(k_power_enable_types));
    write(1, streams);
}

void ASMJW_PM_PMA3_POWER_ENABLE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // The clock generators and receiver buffers of the channels whose reference clock is a receiver pin.
    const DEV_ELEMENT_ENUM element = arch_type() == 2877   ? DEV_ELEMENT_HSSI_PMA_TX_CGB
                                     : arch_type() == 2934 ? DEV_ELEMENT_HSSI_PMA_RX_BUF
                                                           : DEV_ELEMENT_INVALID;
    // Of the listed arch types only 2877 and 2934 have work left at the end of the phase; the
    // others were settled by their atoms.
    if (element == DEV_ELEMENT_INVALID)
        return;
    std::vector<int32_t> indexes;
    bool value = false;
    // The model fills both the indexes and the one value they share.
    model().collect_dev_element_enum_settings(element, m_asmdb_arch_group->get_type(), group_block_type(), indexes,
                                              value);
    write_at_each(indexes, value ? 1 : 0, streams);
}

void ASMJW_PM_PMA3_RX_REFCLK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    std::vector<int32_t> indexes;
    // Starts as all ones, which is no real setting, so the model must set the value whenever it
    // returns indexes.
    unsigned long value = static_cast<unsigned long>(-1);
    model().collect_pma_rx_buf_enum_settings(m_asmdb_arch_group->get_type(), group_block_type(), indexes, value);
    // One value goes to every collected index.
    write_at_each(indexes, static_cast<uint32_t>(value), streams);
}

// The voltage regulators, one setting per triplet.

void ASMJW_PM_PMA3_VREG_BASE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Walks all triplets, used or not, so regulators get their setting even where no atom is
    // placed. The derived class decides the value, or writes nothing.
    for (const uint32_t gid : asmjw_pma_triplets()) {
        const auto [index, type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, gid);
        if (type == group_block_type())
            write_element_setting(index, gid, streams);
    }
}

void ASMJW_PM_PMA3_VREG_SETTINGS::write_element_setting(int32_t block_index, uint32_t, ASMDB_SETTING_STREAMS& streams)
{
    constexpr ASMDB_DIRT_TYPE k_settings_table = ASMDB_DIRT_SETTING;
    constexpr int32_t k_settings = 8;
    // The value comes from the assembler database's own table for this arch group and block type,
    // not from the netlist. It depends on the group index alone, so each triplet of the block type
    // gets the same one.
    const ASMDB_DIRT* ag_d =
        asm_get_dirt_for_arch_group(ASM_MODEL::s_dirt, m_asmdb_arch_group->get_type(), -1, group_block_type());
    INTERNAL_ASSERT(ag_d != NULL);
    const ASMDB_DIRT* v_d = ag_d->get_element(k_settings_table);
    INTERNAL_ASSERT((v_d != NULL) && (v_d->is_integer_node()));
    const int32_t v = v_d->get_integer(static_cast<uint32_t>(group_index()));
    // Eight settings exist, so only 0 to 7 may reach the multiplexer; the check also keeps a
    // negative number from turning into a huge unsigned one.
    INTERNAL_ASSERT_TEXT((v >= 0) && (v < k_settings), "(v >= 0) && (v < 8)");
    mux_select(static_cast<uint32_t>(block_index), static_cast<uint32_t>(v), streams);
}

void ASMJW_PM_PMA3_VREG_ATBSEL::write_element_setting(int32_t block_index, uint32_t, ASMDB_SETTING_STREAMS& streams)
{
    // The same 0 goes to each triplet of the group's block type, whatever its use.
    mux_select(static_cast<uint32_t>(block_index), 0, streams);
}

ASMJW_PM_PMA3_VREG_PD::ASMJW_PM_PMA3_VREG_PD(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_VREG_BASE(arch_group)
{
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TRIPLET),
                         "pma3_elem_desc != NULL");
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV, "Unsupported base family");
    // Must be set before the loop, which uses it to size the flags of each triplet.
    m_channels = 3;
    // Entering every triplet up front lets the later lookups treat a missing one as an error. A
    // flag of 0 means that no transmitter atom was seen on that channel.
    for (const uint32_t gid : asmjw_pma_triplets())
        m_gid_to_vreg_buf_map[gid].assign(m_channels, 0);
}

void ASMJW_PM_PMA3_VREG_PD::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // Either a clock generator or a serialiser is enough to mark the channel as transmitting.
    if (!atom->is_hssi_pma_tx_cgb() && !atom->is_hssi_pma_tx_ser())
        return;
    const unsigned long channel = model().get_hssi_channel_index(atom->get_location_index());
    const uint32_t triplet = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    // An atom outside any triplet has no regulator here and is skipped.
    if (triplet == DEV_ILLEGAL_GLOBAL_ID)
        return;
    const auto gid_to_vreg_iter = m_gid_to_vreg_buf_map.find(triplet);
    INTERNAL_ASSERT(gid_to_vreg_iter != m_gid_to_vreg_buf_map.end());
    // A channel number from a name beyond the triplet's three would write outside its flags.
    INTERNAL_ASSERT_TEXT(channel < m_channels, "channel_index < 3");
    // Setting the flag again for a second atom of the same channel changes nothing, so the order
    // of atoms does not matter.
    gid_to_vreg_iter->second[channel] = 1;
}

void ASMJW_PM_PMA3_VREG_PD::write_element_setting(int32_t block_index, uint32_t triplet_gid,
                                                  ASMDB_SETTING_STREAMS& streams)
{
    // The regulators of the transmitters, one per channel, are powered only where a transmitter is used.
    constexpr int32_t k_transmitter_regulators[] = {3, 7, 11};
    const int32_t index = group_index();
    // Regulators other than the three listed are powered on every triplet, whether used or not.
    if (std::ranges::find(k_transmitter_regulators, index) == std::end(k_transmitter_regulators)) {
        mux_select(static_cast<uint32_t>(block_index), 1, streams);
        return;
    }
    // The remainder turns the regulator into its channel: 3 % 3 = 0, 7 % 3 = 1 and 11 % 3 = 2. It
    // works for these three numbers only because they leave different remainders.
    const uint32_t channel = static_cast<uint32_t>(index) % m_channels;
    const auto gid_to_vreg_iter = m_gid_to_vreg_buf_map.find(triplet_gid);
    INTERNAL_ASSERT(gid_to_vreg_iter != m_gid_to_vreg_buf_map.end());
    // A clock generator can be needed without a transmitter atom, when a receiver pin serves as
    // reference clock, so the model is asked as well. If neither holds, nothing is written for
    // this regulator.
    if (gid_to_vreg_iter->second[channel] || model().tx_cgb_used_in_rx_pin_as_refclk(triplet_gid, channel))
        mux_select(static_cast<uint32_t>(block_index), 1, streams);
}

// Configuration via protocol.

ASMJW_PM_PMA3_CVP_MODE::ASMJW_PM_PMA3_CVP_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_GROUP(arch_group)
{
    // The flag is also the index into k_hard_ip_parameters, so its values must follow the order of
    // that table.
    if (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV || ASM_MODEL::s_base_family == DEV_FAMILY_PENDROWV)
        m_family_flag = 0;
    else if (ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV)
        m_family_flag = 1;
    else
        INTERNAL_ERROR("Unsupported Family");
}

namespace {

struct HARD_IP_PARAMETERS {
    // Kept as an int because the entries name different parameters; reads_one casts it back to the
    // parameter type.
    int cvp_mode;
    std::string_view cvp_failure;
    int hard_reset_control;
};

// By the family flag: the PCI Express Gen2 hard IP's top, or the Gen3 hard IP.
constexpr HARD_IP_PARAMETERS k_hard_ip_parameters[] = {
    {CGA_ENUM_HD_KORPE2_HIP_TOP_CVP_ENABLE, "Illegal state - CVP_ENABLE", CGA_ENUM_HD_KORPE2_HIP_TOP_HRDRSTCTRL_EN},
    {CGA_ENUM_HD_KORPE3_HIP_GEN3_IN_CVP_MODE, "Illegal state - in_cvp_mode", CGA_ENUM_HD_KORPE3_HIP_HRDRSTCTRL_EN},
};

bool reads_one(const CDB_ATOM_NODE* atom, int parameter, std::string_view failure)
{
    ZTL_ENUM_BASE value;
    value.set_int_value(0);
    // As the read is the asserted condition, a parameter that cannot be read is reported and does
    // not pass for 0.
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), &value), failure);
    return value.get_int_value() == 1;
}

} // namespace

// Starts from an atom fed by the PCI Express hard IP and follows it to its PMA channel. The write
// happens only in the group whose index is that channel and whose block type is that of its
// triplet.
void ASMJW_PM_PMA3_CVP_MODE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (ASM_MODEL::s_atom_asm_index == -1 || !is_pma3_triplet_block(group_block_type()))
        return;
    const bool is_interface = atom->is_hssi_common_pld_pcs_interface();
    if (!is_interface && !atom->is_cdr_pll())
        return;
    // The two kinds of atom meet the hard IP at different ports: input 11 of the PCS interface, or
    // the dynamic mode input of the CDR PLL.
    const CDB_ATOM_ITERM* input = is_interface ? atom->get_input_term_by_type(DB_PLD_PCS_INTERFACE_INPUT_6623, 11)
                                               : atom->get_input_term_by_type(DB_DYNAMIC_MODE_IN, 0);
    const CDB_ATOM_NODE* hard_ip = input && input->is_connected() ? input->get_source_node() : nullptr;
    // The hard IP must be the kind that the family flag stands for, since the parameters read next
    // belong to that kind.
    if (!hard_ip || !(m_family_flag == 1 ? hard_ip->is_hssi_gen3_pcie_hip() : hard_ip->is_hd_korpe2_hip_top()))
        return;
    const HARD_IP_PARAMETERS& parameters = k_hard_ip_parameters[m_family_flag];
    const bool in_cvp_mode = reads_one(hard_ip, parameters.cvp_mode, parameters.cvp_failure);
    const bool hard_reset = reads_one(hard_ip, parameters.hard_reset_control, "Illegal state - hrdrstctrl_en");
    // Either condition is enough: a hard IP with hard reset control sets the mode even when it is
    // not in CvP mode.
    if (!in_cvp_mode && !hard_reset)
        return;

    uint32_t pma_channel_gid = DEV_ILLEGAL_GLOBAL_ID;
    if (is_interface) {
        const uint32_t atom_gid = atom->get_location_index();
        INTERNAL_ASSERT(atom_gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t pcs_channel_gid = asmjw_container_gid(atom_gid, DEV_ELEMENT_HSSI_PCS_CHANNEL);
        INTERNAL_ASSERT(pcs_channel_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The interface sits in a PCS channel, so the model has to translate it to the PMA
        // channel. The call inside the assertion is what fills pma_channel_gid.
        INTERNAL_ASSERT_TEXT(model().find_pma_channel_gid(pcs_channel_gid, &pma_channel_gid),
                             "asmjw_model->find_pma_channel_gid(pcs_channel_gid, &pma_channel_gid)");
    } else {
        // The CDR PLL takes its reference through a reference-clock select.
        const CDB_ATOM_ITERM* reference = atom->get_input_term_by_type(DB_CDR_REF_CLOCK, 0);
        const CDB_ATOM_OTERM* source = reference && reference->is_connected() ? reference->get_source() : nullptr;
        // A CDR PLL whose reference does not come through such a select is passed over without
        // error.
        if (!cdb_is_connected(source) || !source->get_my_node()->is_hssi_pma_cdr_refclk_select_mux())
            return;
        pma_channel_gid = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_CHANNEL);
    }
    const uint32_t pma_triplet_gid = asmjw_container_gid(pma_channel_gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(pma_triplet_gid != DEV_ILLEGAL_GLOBAL_ID);
    const auto channel_index = static_cast<int32_t>(model().get_hssi_channel_index(pma_channel_gid));
    INTERNAL_ASSERT(channel_index != -1);
    // The triplet's channels are spread over groups: an atom in channel 2 is written by the group
    // with index 2 and ignored by the rest.
    if (channel_index != group_index())
        return;
    const auto [block_index, block_type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, pma_triplet_gid);
    if (block_type != group_block_type())
        return;
    INTERNAL_ASSERT(block_index != -1);
    xcvrgen_debug_print("set cvp_mode: channel_index = %d block_type = %d block_index = %d", channel_index,
                        static_cast<int>(block_type), block_index);
    mux_select(static_cast<uint32_t>(block_index), 1, streams);
}

// The transmitters' local bias.

int ASMJW_PM_PMA3_RTX_LOCAL_IB_EN::query_end_of_phase()
{
    // A netlist that exists without a prewired periphery answers 0; with no netlist query object
    // at all, the decision falls to the configuration setting.
    if (ASM_MODEL::s_netlist_faq && !ASM_MODEL::s_netlist_faq->generate_netlist_with_prewired_periphery())
        return 0;
    // Being static, it is constructed on the first call that gets this far and then shared by all
    // groups of this class.
    static const CFG_READ_ONCE<bool> s_local_bias_off("rtx_local_ib_en_equals_0");
    return s_local_bias_off ? 0 : 1;
}

void ASMJW_PM_PMA3_RTX_LOCAL_IB_EN::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Writes 1 without testing anything again; the conditions are in query_end_of_phase alone.
    m_asmdb_arch_group->mux_select(1, streams);
}

// The reference-clock divider's coupling and division.

void ASMJW_PM_PMA3_CLKBUF::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (ASM_MODEL::s_atom_asm_index == -1 || !atom->is_hssi_refclk_divider())
        return;
    const uint32_t gid = atom->get_location_index();
    const uint32_t triplet = asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
    // Only a divider that lies in a triplet but in none of its channels is handled here.
    if (triplet == DEV_ILLEGAL_GLOBAL_ID ||
        asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_CHANNEL) != DEV_ILLEGAL_GLOBAL_ID)
        return;
    const auto [block_index, block_type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, triplet);
    if (block_type != group_block_type())
        return;

    const CGA_INTERFACE& cga = *ASM_MODEL::s_cga_interface;
    ZTL_ENUM_BASE coupling;
    coupling.set_int_value(2);
    // All three parameters are read and checked whichever setting this group writes, so an illegal
    // value is caught by any of the four arch types.
    INTERNAL_ASSERT_TEXT(cga.get_enum_data(atom, CGA_ENUM_REFCLK_COUPLING_TERMINATION, &coupling),
                         "Illegal state - coupling");
    uint32_t divide_by = 0;
    INTERNAL_ASSERT_TEXT(cga.get_uint_data(atom, CGA_UINT_DIVIDE_BY, &divide_by), "Illegal state - divide_by");
    bool flag = false;
    INTERNAL_ASSERT_TEXT(cga.get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(613), &flag),
                         "Illegal state - divide_by");

    // The three buffer options of each coupling.
    struct OPTIONS {
        uint32_t a, b, c;
    };
    // Indexed by the coupling minus 1, so the range check below has to come before the lookup.
    static constexpr OPTIONS k_couplings[] = {{1, 1, 1}, {1, 1, 0}, {1, 0, 1}}; // couplings 1, 2 and 3
    const int coupling_value = coupling.get_int_value();
    INTERNAL_ASSERT_TEXT(coupling_value >= 1 && coupling_value <= 3, "Illegal value for CGA_ENUM_REFCLK_COUPLING_OCT");
    OPTIONS options = k_couplings[coupling_value - 1];
    INTERNAL_ASSERT_TEXT(divide_by == 1 || divide_by == 2, "Illegal value for CGA_UNIT_DIVIDE_BY");
    // Division by 1 clears option a whatever the coupling: coupling 2 with a division by 1 gives a
    // = 0, b = 1 and c = 0, while a division by 2 keeps a = 1.
    if (divide_by == 1)
        options.a = 0;

    uint32_t value = 0;
    switch (arch_type()) {
    // The flag is written inverted. The next cases are not in the order of the options: 3187 takes
    // c and 3188 takes b.
    case 3185: value = flag ? 0 : 1; break;
    case 3186: value = options.a; break;
    case 3187: value = options.c; break;
    case 3188: value = options.b; break;
    default: INTERNAL_ERROR("Illegal value for arch_type");
    }
    mux_select(static_cast<uint32_t>(block_index), value, streams);
}
