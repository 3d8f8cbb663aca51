// Enumerated parameters that the assembler database takes by the text of their value.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// One row ties an arch-group type to the number under which the CGA interface is asked for the
// value, and to the enumeration that turns the integer read into text. With the row {2885, 4995,
// "CDB_PM_CGB_CGB_SYNC_ENUM"}, a group of type 2885 reads parameter 4995 from the atom and selects
// by the text which that enumeration gives for the result.
struct TEXT_PARAMETER {
    int arch_type;
    int parameter;
    // A view does not own its characters. The rows all point at string literals, which live as
    // long as the program; text built at run time would have to be kept alive elsewhere.
    std::string_view enumeration; // whose texts name the values
};

// By arch-group type. The PCI Express Gen3 x8 setting of the clock-generation block has a parameter of its own, 12352;
// 12353 is that of the PLL feedback beside it.
constexpr TEXT_PARAMETER k_text_parameters[] = {
    {2876, 12158, "CDB_PM_CDR_ATT_CDR_OR_EYE_MONITOR_SEL_ENUM"},
    {2878, 4998, "CDB_PM_CGB_TX_MUX_POWER_DOWN_ENUM"},
    {2885, 4995, "CDB_PM_CGB_CGB_SYNC_ENUM"},
    {2886, 4996, "CDB_PM_CGB_CLK_MUTE_ENUM"},
    {2887, 12352, "CDB_PM_CGB_PCIE_G3_X8_ENUM"},
    {2888, 12353, "CDB_PM_CGB_PLL_FEEDBACK_ENUM"},
    {2889, 4997, "CDB_PM_CGB_RESET_SCHEME_ENUM"},
    {2890, 5001, "CDB_PM_CGB_PCIE_RST_ENUM"},
    {2891, 5002, "CDB_PM_CGB_FREF_VCO_BYPASS_ENUM"},
    {2900, 5011, "CDB_PM_SER_DUTY_CYCLE_TUNE_ENUM"},
    {2909, 4983, "CDB_PM_TX_COMMON_MODE_DRIVER_SEL_ENUM"},
    {2910, 4984, "CDB_PM_TX_DRIVER_RESOLUTION_CTRL_ENUM"},
    {2914, 4982, "CDB_PM_TX_CML_EN_ENUM"},
    {2916, 4989, "CDB_PM_TX_SWING_BOOST_ENUM"},
    {2917, 4993, "CDB_PM_TX_VOD_BOOST_ENUM"},
    {2919, 4986, "CDB_PM_TX_LOCAL_IB_CTL_ENUM"},
    {2920, 4985, "CDB_PM_TX_FIR_COEFF_CTRL_SEL_ENUM"},
    {2923, 12349, "CDB_PM_TX_VCM_CTRL_SEL_ENUM"},
    {2924, 4992, "CDB_PM_TX_VCM_CURRENT_ADDL_ENUM"},
    {2926, 8368, "CDB_PM_TX_RX_DET_OUTPUT_SEL_ENUM"},
    {2937, 12205, "CDB_PM_RX_SD_BYPASS_EQZ_STAGES_234_ENUM"},
    {2939, 4979, "CDB_PM_RX_SD_VCM_SEL_ENUM"},
    {2942, 12199, "CDB_PM_RX_SD_EQ_BW_SEL_ENUM"},
    {2944, 12206, "CDB_PM_RX_SD_PMOS_GAIN_PEAK_ENUM"},
    {2945, 12203, "CDB_PM_RX_SD_VCCELA_SUPPLY_VOLTAGE_ENUM"},
    {2946, 12202, "CDB_PM_RX_SD_SERIAL_LOOPBACK_ENUM"},
    {2947, 4973, "CDB_PM_RX_SD_DIAGNOSTIC_LOOPBACK_ENUM"},
    {2948, 4974, "CDB_PM_RX_SD_RX_ACGAIN_A_ENUM"},
    {2949, 4975, "CDB_PM_RX_SD_RX_ACGAIN_V_ENUM"},
    {2950, 4976, "CDB_PM_RX_SD_RX_SEL_HALF_BW_ENUM"},
    {2951, 4972, "CDB_PM_RX_SD_CDRCLK_TO_CGB_ENUM"},
    {2956, 12201, "CDB_PM_RX_SD_RX_SEL_BIAS_SOURCE_ENUM"},
    {2961, 4978, "CDB_PM_RX_SD_VCM_CURRENT_ADD_ENUM"},
    {2966, 12211, "CDB_PM_ADCE_ADCE_RAMBIT_EN_ENUM"},
    {2967, 12212, "CDB_PM_ADCE_MODE_ADCE_ENUM"},
    {2968, 12213, "CDB_PM_ADCE_PCIE_ENUM"},
    {2969, 12214, "CDB_PM_ADCE_ADCE_RST_ENUM"},
    {2970, 12215, "CDB_PM_ADCE_DFE_IBIAS_ENUM"},
    {2971, 12216, "CDB_PM_ADCE_DFE_ADAPT_ENUM"},
    {2972, 12217, "CDB_PM_ADCE_ADAPT_SEQUENCE_ENUM"},
    {2973, 12218, "CDB_PM_ADCE_LFCLK_ENUM"},
    {2974, 12219, "CDB_PM_ADCE_HFCLK_ENUM"},
    {2975, 12220, "CDB_PM_ADCE_HSF_HX_ENUM"},
    {2976, 12221, "CDB_PM_ADCE_DC_BW_ENUM"},
    {2977, 12222, "CDB_PM_ADCE_LPF_BW_ENUM"},
    {2978, 12223, "CDB_PM_ADCE_LPF_GAIN_ENUM"},
    {2979, 12224, "CDB_PM_ADCE_HPF_BW_ENUM"},
    {2980, 12225, "CDB_PM_ADCE_RECT_ADJ_ENUM"},
    {2981, 12207, "CDB_PM_ADCE_HSF_HFBW_ENUM"},
    {2982, 12208, "CDB_PM_ADCE_RGEN_BW_ENUM"},
    {2983, 12226, "CDB_PM_ADCE_RGEN_MODE_ENUM"},
    {2984, 12227, "CDB_PM_ADCE_RGEN_VOD_MAX_ENUM"},
    {2985, 12228, "CDB_PM_ADCE_RGEN_VOD_INT_ENUM"},
    {2986, 12229, "CDB_PM_ADCE_RGEN_VOD_MIN_ENUM"},
    {2987, 12230, "CDB_PM_ADCE_MAX_EQA_ENUM"},
    {2988, 12231, "CDB_PM_ADCE_MAX_EQB_ENUM"},
    {2989, 12232, "CDB_PM_ADCE_MAX_EQC_ENUM"},
    {2990, 12233, "CDB_PM_ADCE_MAX_EQD_ENUM"},
    {2991, 12234, "CDB_PM_ADCE_MAX_EQV_ENUM"},
    {2992, 12235, "CDB_PM_ADCE_MIN_EQCTRL_ENUM"},
    {2993, 12236, "CDB_PM_ADCE_LOCK_LF_OVD_ENUM"},
    {2994, 12237, "CDB_PM_ADCE_LF_OFFSET_STEP_ENUM"},
    {2995, 12238, "CDB_PM_ADCE_HF_OFFSET_STEP_ENUM"},
    {2996, 12239, "CDB_PM_ADCE_LF_OFFSET_ENUM"},
    {2997, 12240, "CDB_PM_ADCE_HF_OFFSET_ENUM"},
    {2998, 12241, "CDB_PM_ADCE_MACRO_HFCLK_DIVIDE_ENUM"},
    {2999, 12242, "CDB_PM_ADCE_MACRO_LFCLK_DIVIDE_ENUM"},
    {3012, 12249, "CDB_PM_ADCE_ADCE_ATB_ENUM"},
    {3014, 12251, "CDB_PM_DFE_TOP_BIAS_RGEN_ENABLE_ENUM"},
    {3015, 12252, "CDB_PM_DFE_TOP_LEVEL_1T_ENUM"},
    {3016, 12253, "CDB_PM_DFE_TOP_LEVEL_2T_ENUM"},
    {3017, 12254, "CDB_PM_DFE_TOP_LEVEL_3T_ENUM"},
    {3018, 12255, "CDB_PM_DFE_TOP_LEVEL_4T_ENUM"},
    {3019, 12256, "CDB_PM_DFE_TOP_LEVEL_5T_ENUM"},
    {3021, 12258, "CDB_PM_DFE_TOP_VCO_PHASE_SEL_ENUM"},
    {3022, 12259, "CDB_PM_DFE_TOP_CLK_SOURCE_SEL_ENUM"},
    {3023, 12260, "CDB_PM_DFE_TOP_POLARITY_2T_ENUM"},
    {3024, 12261, "CDB_PM_DFE_TOP_POLARITY_3T_ENUM"},
    {3025, 12262, "CDB_PM_DFE_TOP_POLARITY_4T_ENUM"},
    {3026, 12263, "CDB_PM_DFE_TOP_POLARITY_5T_ENUM"},
    {3028, 12264, "CDB_PM_DFE_TOP_OFFSET_EV_LEVEL_ENUM"},
    {3029, 12265, "CDB_PM_DFE_TOP_OFFSET_OD_LEVEL_ENUM"},
    {3030, 12266, "CDB_PM_DFE_TOP_OFFSET_EVH_LEVEL_ENUM"},
    {3031, 12267, "CDB_PM_DFE_TOP_OFFSET_EVL_LEVEL_ENUM"},
    {3032, 12268, "CDB_PM_DFE_TOP_OFFSET_ODH_LEVEL_ENUM"},
    {3033, 12269, "CDB_PM_DFE_TOP_OFFSET_ODL_LEVEL_ENUM"},
    {3034, 12270, "CDB_PM_DFE_TOP_OFFSET_TESTMUX_ENUM"},
    {3035, 12271, "CDB_PM_DFE_TOP_ADAPT_EN_ENUM"},
    {3036, 12272, "CDB_PM_DFE_TOP_ADAPT_BYPASS_ENUM"},
    {3037, 12273, "CDB_PM_DFE_TOP_SPEED_MODE_ENUM"},
    {3038, 12274, "CDB_PM_DFE_TOP_VREF_ENUM"},
    {3039, 12275, "CDB_PM_DFE_TOP_ATB_ENUM"},
    {3040, 12276, "CDB_PM_DFE_TOP_PCNT1_BSEL_ENUM"},
    {3041, 12277, "CDB_PM_DFE_TOP_PCNT2_BSEL_ENUM"},
    {3042, 12278, "CDB_PM_DFE_TOP_PCNT3_BSEL_ENUM"},
    {3043, 12279, "CDB_PM_DFE_TOP_PCNT4_BSEL_ENUM"},
    {3044, 12280, "CDB_PM_DFE_TOP_PCNT5_BSEL_ENUM"},
    {3045, 12281, "CDB_PM_DFE_TOP_ADAPT_MODE_ENUM"},
    {3046, 12282, "CDB_PM_DFE_TOP_ADAPT_VCM_OP_EN_ENUM"},
    {3047, 12283, "CDB_PM_DFE_TOP_ADAPT_HOLD_EN_ENUM"},
    {3048, 12284, "CDB_PM_DFE_TOP_ADAPT_LIMIT_EN_ENUM"},
    {3050, 12286, "CDB_PM_ODI_EYE_VERT_THRESHOLD_ENUM"},
    {3051, 12287, "CDB_PM_ODI_EYE_V_VERT_THRESHOLD_SCALING_ENUM"},
    {3052, 12288, "CDB_PM_ODI_EYE_PHASE_STEPS_SEL_ODI_ENUM"},
    {3053, 12289, "CDB_PM_ODI_EYE_BIT_ERROR_CHECK_ENABLE_ENUM"},
    {3054, 12290, "CDB_PM_ODI_EYE_OUT_TO_NXT_CH_ENUM"},
    {3055, 12292, "CDB_PM_RX_PATH_RX_MANUAL_MODE_ENUM"},
    {3056, 12293, "CDB_PM_TSTMX_SELECT_TESTBUS_ENUM"},
    {3057, 12295, "CDB_PM_CDR_DESER_TO_JITTER_ENABLE_ENUM"},
    {3058, 12296, "CDB_PM_CDR_DESER_TO_SCALE_JITTER_ENUM"},
    {3060, 4980, "CDB_PM_CDR_DESER_REVERSE_LOOPBACK_ENUM"},
    {3089, 3515, "CDB_PCIE_FREQ_CONTROL_ENUM"},
    {3107, 4981, "CDB_PM_DESER_VCO_BYPASS_ENUM"},
    {3112, 12368, "CDB_REFCLK_SEL_ENUM"},
    {3114, 12365, "CDB_LCVCO_GEAR_SEL_ENUM"},
    {3115, 12366, "CDB_LCVCO_SEL_ENUM"},
    {3118, 12364, "CDB_LCPLL_HCLK_DRIVER_ENABLE_ENUM"},
    {3120, 12367, "CDB_LPF_RIPPLE_CAP_CTRL_ENUM"},
    {3122, 12358, "CDB_CP_CURRENT_TEST_ENUM"},
    {3125, 12360, "CDB_CP_RGLA_VOLT_INC_ENUM"},
    {3127, 12359, "CDB_CP_REPLICA_BIAS_CTRL_ENUM"},
    {3128, 12373, "CDB_VREG1_LCVCO_VOLT_INC_ENUM"},
    {3129, 12374, "CDB_VREG1_VCCEHLOW_ENUM"},
    {3130, 12375, "CDB_VREG2_LCPLL_VOLT_SEL_ENUM"},
    {3131, 12376, "CDB_VREG3_LCPLL_VOLT_SEL_ENUM"},
    {3132, 12362, "CDB_LCPLL_ATB_SELECT_ENUM"},
    {3133, 12363, "CDB_LCPLL_D2A_SEL_ENUM"},
    {3134, 12371, "CDB_PM_LC_CMU_VCO_OVER_RANGE_REF_ENUM"},
    {3135, 12372, "CDB_PM_LC_CMU_VCO_UNDER_RANGE_REF_ENUM"},
    {3160, 12350, "CDB_DISABLE_ENABLE_ENUM"},
    {4555, 12210, "CDB_PM_ODI_EYE_MONITOR_BW_SEL_ENUM"},
    {4559, 12297, "CDB_PM_OFFSETCAL_TOP_CAL_EYE_PDB_ENUM"},
    {4560, 12298, "CDB_PM_OFFSETCAL_TOP_CAL_DFE_PDB_ENUM"},
    {4561, 12299, "CDB_PM_OFFSETCAL_TOP_CAL_OFFSET_MODE_ENUM"},
    {4562, 12300, "CDB_PM_OFFSETCAL_TOP_CAL_SET_TIMER_ENUM"},
    {4563, 12301, "CDB_PM_OFFSETCAL_TOP_CAL_LIMIT_SA_CAP_ENUM"},
    {4564, 12302, "CDB_PM_OFFSETCAL_TOP_CAL_ONESHOT_ENUM"},
    {4565, 12303, "CDB_PM_OFFSETCAL_TOP_RX_DPRIO_SEL_ENUM"},
    {4566, 12304, "CDB_PM_OFFSETCAL_TOP_BBPD_DPRIO_SEL_ENUM"},
    {4567, 12305, "CDB_PM_OFFSETCAL_TOP_EYE_DPRIO_SEL_ENUM"},
    {4568, 12306, "CDB_PM_OFFSETCAL_TOP_DFE_DPRIO_SEL_ENUM"},
    {4569, 12308, "CDB_PM_OFFSETCAL_TOP_OFFSET_ATT_EN_ENUM"},
    {4570, 12309, "CDB_PM_OFFSETCAL_TOP_CAL_STATUS_SEL_ENUM"},
    {4571, 12310, "CDB_PM_OFFSETCAL_TOP_CAL_LIMIT_BBPD_SA_CAL_ENUM"},
    {4572, 12194, "CDB_PM_ODI_EYE_ATT_EYE_PDB_ATT_ENUM"},
    {4573, 12195, "CDB_PM_ODI_EYE_ATT_VERT_THRESHOLD_ATT_ENUM"},
    {4574, 12196, "CDB_PM_ODI_EYE_ATT_V_VERT_THRESHOLD_SCALING_ATT_ENUM"},
    {4575, 12197, "CDB_PM_ODI_EYE_ATT_PHASE_STEPS_SEL_ATT_ENUM"},
    {4576, 12198, "CDB_PM_ODI_EYE_ATT_BIT_ERROR_CHECK_ENABLE_ATT_ENUM"},
    {4577, 12317, "CDB_PM_RX_PATH_RX_MANUAL_MODE_TEST_ENUM"},
    {4578, 12307, "CDB_PM_OFFSETCAL_TOP_OFFSET_CAL_PD_TOP_ENUM"},
    {4579, 12160, "CDB_PM_CDR_DESER_ATT_SERIALIZER_CLK_INV_ENUM"},
};
// A row added or removed must change this count with it. The count says nothing about order, which
// is a rule of its own: rows stay ascending by arch_type, since process_atom finds them by binary
// search. A new type 2912 would go between 2910 and 2914, not at the end.
static_assert(std::size(k_text_parameters) == 152);

// The sub-blocks of the PMA3 triplets that take these settings, and three further blocks that do.
constexpr int k_sub_blocks[] = {1, 2, 3, 4, 5, 6, 7};
// These are compared with the block type itself, whereas the numbers in k_sub_blocks are handed to
// is_pma3_sub_block. A block type added to the wrong list would be tested in the wrong way.
constexpr int k_further_blocks[] = {357, 359, 361};
// The settings of the receiver buffers whose reference clock comes from a pin, written again at the end of a phase.
constexpr int k_rx_buffer_types[] = {2947, 2951, 3060};

} // namespace

// Turns one atom's parameter into a select in three steps: the arch-group type finds the table
// row, the row's parameter is read from the atom as an integer, and the row's enumeration turns
// the integer into text. The text is then either written at once or kept in m_rx_buffer_atoms
// until process_end_of_phase.
void ASMJW_PM_PMA3_CGA_ENUM_TO_NATIVE_CGA_BY_STR::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The block type and the assembler index used further down are static state of ASM_MODEL, not
    // properties asked of the atom. They must already describe this atom when the method is
    // called.
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = ASM_MODEL::s_atom_block_type;
    // Atoms of other groups or blocks leave before the table is consulted, so the assertion about
    // an unknown arch_type concerns only atoms that this group really has to set.
    if (!atom_matches() ||
        !(is_pma3_sub_block(block_type, k_sub_blocks) ||
          std::ranges::find(k_further_blocks, static_cast<int>(block_type)) != std::end(k_further_blocks)))
        return;
    // The search yields the first row whose type is not less than the one asked for, which need
    // not be equal. Type 2877 has no row and would land on 2878, hence the comparison that
    // follows.
    const auto* row = std::ranges::lower_bound(k_text_parameters, arch_type(), {}, &TEXT_PARAMETER::arch_type);
    // The test against the end comes first because a type above 4579 yields the end of the table,
    // which must not be dereferenced.
    INTERNAL_ASSERT_TEXT(row != std::end(k_text_parameters) && row->arch_type == arch_type(),
                         "unknown arch_type for ASMJW_PM_PMA3_CGA_ENUM_TO_NATIVE_CGA_BY_STR archgroup");
    ZTL_ENUM_BASE enum_base;
    // The read is itself the condition of the assertion. enum_base receives its value here, so the
    // call cannot be dropped as if it were a mere check.
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row->parameter), &enum_base),
        "Failed to get enum data from atom");
    // The integer is meaningful only together with the enumeration of the same row. Pairing it
    // with another row's enumeration would look up an unrelated text.
    std::string text = astr_get_user_string(row->enumeration, enum_base.get_int_value());
    // For types 2947, 2951 and 3060 under the end-of-phase rule, the model may supply a different
    // text for the same index later. The atom's own text is therefore held back with its index
    // instead of being written now. In the other cases nothing can override it and it goes
    // straight to the streams.
    if (std::ranges::find(k_rx_buffer_types, arch_type()) != std::end(k_rx_buffer_types) && end_of_phase_rule())
        m_rx_buffer_atoms.keep(static_cast<int32_t>(ASM_MODEL::s_atom_asm_index), std::move(text));
    else
        mux_select_cga_enum(static_cast<uint32_t>(ASM_MODEL::s_atom_asm_index), text, streams);
}

// Finishes the receiver-buffer types once the atoms have been seen. The model's settings go out
// first, then the texts kept by process_atom for the remaining indexes. If atoms were kept at 4
// and 9 and the model reports 9, then 9 gets the model's text and 4 its own.
void ASMJW_PM_PMA3_CGA_ENUM_TO_NATIVE_CGA_BY_STR::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // process_atom keeps nothing for other types, so they have no work left here.
    if (std::ranges::find(k_rx_buffer_types, arch_type()) == std::end(k_rx_buffer_types))
        return;
    std::vector<int32_t> indexes;
    std::string text;
    // Fills both results: the list of indexes and a single text that applies to all of them. The
    // arch-group type and block type tell the model which settings are wanted.
    model().collect_pma_rx_buf_cga_enum_settings(m_asmdb_arch_group->get_type(), group_block_type(), indexes, text);
    // With an empty list this loop writes nothing, and the kept atoms below all fall back on their
    // own text.
    for (const int32_t index : indexes)
        mux_select_cga_enum(static_cast<uint32_t>(index), text, streams);
    // The same list serves as the exclusion, so an index just written with the model's text does
    // not receive the atom's text as well. The list must stay unchanged between the loop and this
    // call.
    m_rx_buffer_atoms.write_except(indexes, [&](int32_t index, const std::string& own) {
        mux_select_cga_enum(static_cast<uint32_t>(index), own, streams);
    });
}
