// The value tables and arch-group types of the PLL mappers. Time keys are multiples of the delay steps; enumeration
// keys are the integer values of the atom parameters' enumerations.
#include "comp/asmdd/pll/asmdd_pll_mapper.h"

namespace {

using PAIRS = std::initializer_list<ASMDD_VALUE_PAIR>;

// Keys n times the step for n from 0: the fine delay in 50 ps steps and the coarse delay in 200 ps steps.
constexpr ASMDD_VALUE_PAIR k_fine_delays[] = {{"0 ps", 0, 0}, {"50 ps", 0, 1}, {"100 ps", 0, 2}, {"150 ps", 0, 3}};
// The setting is the key divided by 200 ps, so "600 ps" writes 3. The fine table ends at 150 ps,
// one fine step short of the first coarse step.
constexpr ASMDD_VALUE_PAIR k_coarse_delays[] = {{"0 ps", 0, 0},   {"200 ps", 0, 1}, {"400 ps", 0, 2},
                                                {"600 ps", 0, 3}, {"800 ps", 0, 4}, {"1000 ps", 0, 5}};
// Here the step is 1000 ps. The table is as long as the coarse one but not interchangeable with
// it: "1000 ps" writes 1 here and 5 there.
constexpr ASMDD_VALUE_PAIR k_reference_buffer_delays[] = {{"0 ps", 0, 0},    {"1000 ps", 0, 1}, {"2000 ps", 0, 2},
                                                          {"3000 ps", 0, 3}, {"4000 ps", 0, 4}, {"5000 ps", 0, 5}};

// The identity on 0 to n - 1.
constexpr ASMDD_VALUE_PAIR k_identity_2[] = {{{}, 0, 0}, {{}, 1, 1}};
// An identity table still fixes which keys exist: 2 writes 2, and 3 has no pair.
constexpr ASMDD_VALUE_PAIR k_identity_3[] = {{{}, 0, 0}, {{}, 1, 1}, {{}, 2, 2}};
// Shared by maps of the C counters and of the fractional PLL, so a pair added here widens all of
// them.
constexpr ASMDD_VALUE_PAIR k_identity_4[] = {{{}, 0, 0}, {{}, 1, 1}, {{}, 2, 2}, {{}, 3, 3}};
constexpr ASMDD_VALUE_PAIR k_identity_16[] = {
    {{}, 0, 0}, {{}, 1, 1}, {{}, 2, 2},   {{}, 3, 3},   {{}, 4, 4},   {{}, 5, 5},   {{}, 6, 6},   {{}, 7, 7},
    {{}, 8, 8}, {{}, 9, 9}, {{}, 10, 10}, {{}, 11, 11}, {{}, 12, 12}, {{}, 13, 13}, {{}, 14, 14}, {{}, 15, 15}};

// ---- C counters

constexpr ASMDD_VALUE_MAP_ROW k_ccnt_time_maps[] = {
    {"m_cga_time_c_cnt_fine_dly_to_bcm_value", "m_cga_time_c_cnt_fine_dly_to_bcm_value", k_fine_delays},
    {"m_cga_time_c_cnt_coarse_dly_to_bcm_value", "m_cga_time_c_cnt_coarse_dly_to_bcm_value", k_coarse_delays},
};
// Each row is type, parameter, map, and the map is a position in the array above. Type 3429 reads
// parameter 23 through the fine delays, so "100 ps" writes 2. Reordering the maps means
// renumbering these rows.
constexpr ASMDD_TYPE_ROW k_ccnt_time_types[] = {{3429, 23, 0}, {3430, 22, 1}};

// The order matters because the type rows refer to it. With these two exchanged, the values 2 and
// 3 of parameter 5021 would find no pair.
constexpr ASMDD_VALUE_MAP_ROW k_ccnt_enum_maps[] = {
    {"m_cdb_pll_c_cnt_fpll_src_enum_to_int", "CDB_PLL_C_CNT_FPLL_SRC_ENUM", k_identity_2},
    {"m_cdb_c_cnt_in_src_enum_to_int", "CDB_C_CNT_IN_SRC_ENUM", k_identity_4},
};
// The parameters run against the types: 3417 reads 5022, and 3426 reads 5021.
constexpr ASMDD_TYPE_ROW k_ccnt_enum_types[] = {{3417, 5022, 0}, {3426, 5021, 1}};

// ---- DLL output and DPA divider

// 0 to 17 map to themselves; 18 to 21 skip two settings, and 22 writes 28.
constexpr ASMDD_VALUE_PAIR k_dll_sources[] = {
    {{}, 0, 0},   {{}, 1, 1},   {{}, 2, 2},   {{}, 3, 3},   {{}, 4, 4},   {{}, 5, 5},   {{}, 6, 6},   {{}, 7, 7},
    {{}, 8, 8},   {{}, 9, 9},   {{}, 10, 10}, {{}, 11, 11}, {{}, 12, 12}, {{}, 13, 13}, {{}, 14, 14}, {{}, 15, 15},
    {{}, 16, 16}, {{}, 17, 17}, {{}, 18, 20}, {{}, 19, 21}, {{}, 20, 22}, {{}, 21, 23}, {{}, 22, 28}};
// The settings 18, 19 and 24 to 27 never come out of this map.
constexpr ASMDD_VALUE_MAP_ROW k_dllout_enum_maps[] = {
    {"m_cdb_pll_dll_src_enum_to_int", "CDB_PLL_DLL_SRC_ENUM", k_dll_sources},
};
// A value of 19 in parameter 181 is written as 21, and 17 stays 17.
constexpr ASMDD_TYPE_ROW k_dllout_enum_types[] = {{3410, 181, 0}};

// The setting is the divider less one: 4 writes 3. A divider of 3 has no pair, so the setting 2 is
// never written.
constexpr ASMDD_VALUE_PAIR k_vco_phase_dividers[] = {{{}, 1, 0}, {{}, 2, 1}, {{}, 4, 3}};
constexpr ASMDD_VALUE_MAP_ROW k_dpadiv_int_maps[] = {
    {"m_cga_int_pll_vcoph_div_to_bcm_value", "m_cga_int_pll_vcoph_div_to_bcm_value", k_vco_phase_dividers},
};
// With parameter 425 at 2, type 3438 gets the setting 1.
constexpr ASMDD_TYPE_ROW k_dpadiv_int_types[] = {{3438, 425, 0}};

// ---- Clock-input switchover

// The sources 0 to 7 swap their halves, 8 and 12 swap, and 9 to 11 stay.
constexpr ASMDD_VALUE_PAIR k_clock_input_sources[] = {{{}, 0, 4},   {{}, 1, 5},   {{}, 2, 6}, {{}, 3, 7},  {{}, 4, 0},
                                                      {{}, 5, 1},   {{}, 6, 2},   {{}, 7, 3}, {{}, 8, 12}, {{}, 9, 9},
                                                      {{}, 10, 10}, {{}, 11, 11}, {{}, 12, 8}};
// Both clock inputs use one table, so an edit to it moves the two together. The other two maps
// know only the keys 0 and 1.
constexpr ASMDD_VALUE_MAP_ROW k_clkin_sw_enum_maps[] = {
    {"m_cdb_pll_clkin_0_src_enum_to_int", "CDB_PLL_CLKIN_0_SRC_ENUM", k_clock_input_sources},
    {"m_cdb_pll_clkin_1_src_enum_to_int", "CDB_PLL_CLKIN_1_SRC_ENUM", k_clock_input_sources},
    {"m_cdb_pll_sw_refclk_src_enum_to_int", "CDB_PLL_SW_REFCLK_SRC_ENUM", k_identity_2},
    {"m_cdb_pll_clk_loss_edge_enum_to_int", "CDB_PLL_CLK_LOSS_EDGE_ENUM", k_identity_2},
};
// Types 3333 and 3334 translate alike, each through its own map: 8 writes 12 and 12 writes 8. For
// the last two rows the parameters descend, 180 before 179.
constexpr ASMDD_TYPE_ROW k_clkin_sw_enum_types[] = {{3333, 5023, 0}, {3334, 5024, 1}, {3339, 180, 2}, {3340, 179, 3}};

// Rows of two numbers keep the defaults of ASMDD_TYPE_ROW: map -1, which means none, then 0 for
// false and 1 for true.
constexpr ASMDD_TYPE_ROW k_clkin_sw_bool_types[] = {{3335, 497}, {3336, 510}, {3337, 516}};

// ---- Fractional PLL

// Parameter 496 writes 3 for true; 587 and 599 are written inverted.
constexpr ASMDD_TYPE_ROW k_fpll_bool_types[] = {{3341, 496, -1, 0, 3},
                                                {3342, 514},
                                                {3347, 506},
                                                {3348, 515},
                                                {3354, 512},
                                                {3355, 511},
                                                {3356, 507},
                                                {3366, 501},
                                                {3367, 508},
                                                {3368, 503},
                                                {3369, 498},
                                                {3370, 502},
                                                {3371, 513},
                                                {3372, 500},
                                                {3373, 504},
                                                {3376, 505},
                                                {3377, 592},
                                                {3380, 591},
                                                {3381, 590},
                                                {3383, 588},
                                                {3387, 587, -1, 1, 0},
                                                {3388, 595},
                                                {3389, 597},
                                                {3390, 596},
                                                {3394, 594},
                                                {3395, 589},
                                                {3401, 599, -1, 1, 0},
                                                {3403, 585},
                                                {3404, 593},
                                                {3405, 586},
                                                {3406, 598}};

// Three maps serve six types. Map 0 counts in steps of 1000 ps, map 1 in 50 ps and map 2 in 200
// ps.
constexpr ASMDD_VALUE_MAP_ROW k_fpll_time_maps[] = {
    {"m_cga_time_pll_ref_buf_dly_to_bcm_value", "m_cga_time_pll_ref_buf_dly_to_bcm_value", k_reference_buffer_delays},
    {"m_cga_time_pll_n_cnt_fine_dly_to_bcm_value", "m_cga_time_pll_n_cnt_fine_dly_to_bcm_value", k_fine_delays},
    {"m_cga_time_pll_n_cnt_coarse_dly_to_bcm_value", "m_cga_time_pll_n_cnt_coarse_dly_to_bcm_value", k_coarse_delays},
};
// Types share maps in pairs: 3345 with 3346, 3351 with 3362, and 3352 with 3363. The index decides
// the result: "1000 ps" writes 1 for parameter 20 but 5 for parameter 10, and has no pair for
// parameter 11.
constexpr ASMDD_TYPE_ROW k_fpll_time_types[] = {{3345, 20, 0}, {3346, 14, 0}, {3351, 11, 1},
                                                {3352, 10, 2}, {3362, 15, 1}, {3363, 12, 2}};

// The setting falls as the divider rises: 1 writes 1 and 2 writes 0. The VCO phase dividers above
// go the other way, with 1 writing 0.
constexpr ASMDD_VALUE_PAIR k_vco_dividers[] = {{{}, 1, 1}, {{}, 2, 0}};
// The setting is the key divided by 8, less one: 24 writes 2. There is no pair for 0.
constexpr ASMDD_VALUE_PAIR k_fractional_carry_outs[] = {{{}, 8, 0}, {{}, 16, 1}, {{}, 24, 2}, {{}, 32, 3}};
// 1200 has no setting.
constexpr ASMDD_VALUE_PAIR k_control_test_voltages[] = {{{}, 0, 0},   {{}, 450, 1},  {{}, 600, 2},  {{}, 750, 3},
                                                        {{}, 900, 4}, {{}, 1050, 5}, {{}, 1350, 6}, {{}, 1500, 7}};
// Larger keys have smaller settings. Down to 2000 the setting is 9 less the key divided by 2000,
// so 6000 writes 6. The last two keys halve instead, which is why 1000 and 500 need pairs of their
// own and no formula covers the whole table.
constexpr ASMDD_VALUE_PAIR k_bandwidth_controls[] = {{{}, 18000, 0}, {{}, 16000, 1}, {{}, 14000, 2}, {{}, 12000, 3},
                                                     {{}, 10000, 4}, {{}, 8000, 5},  {{}, 6000, 6},  {{}, 4000, 7},
                                                     {{}, 2000, 8},  {{}, 1000, 9},  {{}, 500, 10}};
// This is no identity: the second key is 2, and 1 has no pair.
constexpr ASMDD_VALUE_PAIR k_ripple_capacitor_controls[] = {{{}, 0, 0}, {{}, 2, 1}};
// Integer division of the key by 10 gives each setting, 5 writing 0 and 30 writing 3. Only the
// listed keys exist, though: 15 has no pair.
constexpr ASMDD_VALUE_PAIR k_charge_pump_currents[] = {{{}, 5, 0}, {{}, 10, 1}, {{}, 20, 2}, {{}, 30, 3}, {{}, 40, 4}};
// The keys are unevenly spaced, by 5 between 10 and 20 and by 10 elsewhere, so 15 writes 2 but 30
// writes 4. A key of 5 has no pair.
constexpr ASMDD_VALUE_PAIR k_regulator_boosts[] = {{{}, 0, 0},  {{}, 10, 1}, {{}, 15, 2}, {{}, 20, 3},
                                                   {{}, 30, 4}, {{}, 40, 5}, {{}, 50, 6}, {{}, 60, 7}};
// Keys may be negative, since they are signed numbers. The settings 5 to 7 belong to the negative
// keys, moving away from zero: -8 writes 5 and -19 writes 7. The two sides do not mirror each
// other: 8 writes 2, and -4 has no pair.
constexpr ASMDD_VALUE_PAIR k_vccd0g_outputs[] = {{{}, 0, 0},  {{}, 4, 1},  {{}, 8, 2},   {{}, 13, 3},
                                                 {{}, 16, 4}, {{}, -8, 5}, {{}, -14, 6}, {{}, -19, 7}};
// 15 with bit n cleared.
constexpr ASMDD_VALUE_PAIR k_vccm1g_taps[] = {{{}, 0, 14}, {{}, 1, 13}, {{}, 2, 11}, {{}, 3, 7}};

// Type rows refer to these maps by position, 0 to 10. A new map belongs at the end, because one
// put in the middle shifts the index of each map after it.
constexpr ASMDD_VALUE_MAP_ROW k_fpll_int_maps[] = {
    {"m_cga_int_pll_vco_div_to_bcm_value", "m_cga_int_pll_vco_div_to_bcm_value", k_vco_dividers},
    {"m_cga_int_pll_fractional_carry_out_to_bcm_value", "m_cga_int_pll_fractional_carry_out_to_bcm_value",
     k_fractional_carry_outs},
    {"m_cga_int_pll_vctrl_test_voltage_to_bcm_value", "m_cga_int_pll_vctrl_test_voltage_to_bcm_value",
     k_control_test_voltages},
    {"m_cga_int_pll_bwctrl_to_bcm_value", "m_cga_int_pll_bwctrl_to_bcm_value", k_bandwidth_controls},
    {"m_cga_int_pll_ripplecap_ctrl_to_bcm_value", "m_cga_int_pll_ripplecap_ctrl_to_bcm_value",
     k_ripple_capacitor_controls},
    {"m_cga_int_pll_cp_current_to_bcm_value", "m_cga_int_pll_cp_current_to_bcm_value", k_charge_pump_currents},
    {"m_cga_int_pll_reg_boost_to_bcm_value", "m_cga_int_pll_reg_boost_to_bcm_value", k_regulator_boosts},
    {"m_cga_int_pll_atb_to_bcm_value", "m_cga_int_pll_atb_to_bcm_value", k_identity_16},
    {"m_cga_int_vccd0g_output_to_bcm_value", "m_cga_int_vccd0g_output_to_bcm_value", k_vccd0g_outputs},
    {"m_cga_int_dsm_accumulator_reset_value_to_bcm_value", "m_cga_int_dsm_accumulator_reset_value_to_bcm_value",
     k_identity_2},
    {"m_cga_int_vccm1g_tap_to_bcm_value", "m_cga_int_vccm1g_tap_to_bcm_value", k_vccm1g_taps},
};
// Types 3397 and 3399 share map 8, so parameters 422 and 423 translate alike and the later rows no
// longer advance in step with the maps. The last row, with parameter 424 at 2, goes through map 10
// and writes 11, which is 15 less 4.
constexpr ASMDD_TYPE_ROW k_fpll_int_types[] = {{3365, 352, 0}, {3379, 418, 1}, {3382, 421, 2}, {3385, 416, 3},
                                               {3386, 420, 4}, {3391, 417, 5}, {3392, 419, 6}, {3393, 415, 7},
                                               {3397, 422, 8}, {3399, 423, 8}, {3400, 414, 9}, {3402, 424, 10}};

// The tables differ in length: the first multiplexer has the keys 0 to 3, the second only 0 and 1,
// and the last two maps stop at 2.
constexpr ASMDD_VALUE_MAP_ROW k_fpll_enum_maps[] = {
    {"m_cdb_pll_fbclk_mux_1_enum_to_int", "CDB_PLL_FBCLK_MUX_1_ENUM", k_identity_4},
    {"m_cdb_pll_fbclk_mux_2_enum_to_int", "CDB_PLL_FBCLK_MUX_2_ENUM", k_identity_2},
    {"m_cdb_pll_tclk_sel_enum_to_int", "CDB_PLL_TCLK_SEL_ENUM", k_identity_2},
    {"m_cdb_pll_m_cnt_in_src_enum_to_int", "CDB_PLL_M_CNT_IN_SRC_ENUM", k_identity_4},
    {"m_cdb_pll_dsm_out_sel_enum_to_int", "CDB_PLL_DSM_OUT_SEL_ENUM", k_identity_4},
    {"m_cdb_pll_dsm_dither_enum_to_int", "CDB_PLL_DSM_DITHER_ENUM", k_identity_4},
    {"m_cdb_vccd0g_atb_enum_to_int", "CDB_VCCD0G_ATB_ENUM", k_identity_3},
    {"m_cdb_vccd1g_atb_enum_to_int", "CDB_VCCD1G_ATB_ENUM", k_identity_3},
};
// Each type has its own map here, in the same order. The parameters come from two number ranges,
// 176 to 183 and 3520 to 3523.
constexpr ASMDD_TYPE_ROW k_fpll_enum_types[] = {{3343, 183, 0}, {3344, 176, 1},  {3353, 3521, 2}, {3357, 177, 3},
                                                {3364, 182, 4}, {3384, 3520, 5}, {3396, 3522, 6}, {3398, 3523, 7}};

// ---- External clock and LVDS clock

// The settings 0 to 19 once each, and 28.
constexpr ASMDD_VALUE_PAIR k_external_clock_sources[] = {
    {{}, 0, 0},   {{}, 1, 3},   {{}, 2, 6},   {{}, 3, 1},   {{}, 4, 4},   {{}, 5, 7},   {{}, 6, 5},
    {{}, 7, 8},   {{}, 8, 9},   {{}, 9, 16},  {{}, 10, 14}, {{}, 11, 17}, {{}, 12, 12}, {{}, 13, 15},
    {{}, 14, 10}, {{}, 15, 13}, {{}, 16, 18}, {{}, 17, 11}, {{}, 18, 19}, {{}, 19, 2},  {{}, 20, 28}};
// The table cannot be read backwards: key 2 writes 6, while key 6 writes 5.
constexpr ASMDD_VALUE_MAP_ROW k_extclk_enum_maps[] = {
    {"m_cdb_pll_extclk_cnt_src_enum_to_int", "CDB_PLL_EXTCLK_CNT_SRC_ENUM", k_external_clock_sources},
};
// A value of 9 in parameter 178 is written as 16, and 20 as 28.
constexpr ASMDD_TYPE_ROW k_extclk_enum_types[] = {{3407, 178, 0}};
// These booleans need a class of their own, because a mapper class has a single value kind and the
// other external clock type is an enumeration.
constexpr ASMDD_TYPE_ROW k_extclk_bool_types[] = {{3408, 499}, {3409, 509}};

// The delay tables are the ones that the C counters and the fractional PLL use, so a changed step
// reaches all three blocks.
constexpr ASMDD_VALUE_MAP_ROW k_lvds_time_maps[] = {
    {"m_cga_time_pll_lvdsclk_fine_dly_to_bcm_value", "m_cga_time_pll_lvdsclk_fine_dly_to_bcm_value", k_fine_delays},
    {"m_cga_time_pll_lvdsclk_coarse_dly_to_bcm_value", "m_cga_time_pll_lvdsclk_coarse_dly_to_bcm_value",
     k_coarse_delays},
};
// Fine and coarse alternate: parameters 16 and 17 use map 0, and 9 and 13 use map 1. "600 ps"
// writes 3 for parameter 9 and has no pair for parameter 16.
constexpr ASMDD_TYPE_ROW k_lvds_time_types[] = {{3411, 16, 0}, {3412, 9, 1}, {3413, 17, 0}, {3414, 13, 1}};
// The lower type reads the higher parameter.
constexpr ASMDD_TYPE_ROW k_lvds_bool_types[] = {{3415, 626}, {3416, 625}};

using KIND = ASMDD_VALUE_KIND;

// The kind must fit the tables beside it: TIME goes with text keys, INTEGER and ENUMERATION with
// number keys. BOOLEAN classes have an empty map list, and their type rows keep the map index -1.
// The spans only point at the arrays above, which therefore need static storage.
constexpr ASMDD_PLL_MAPPER_CLASS k_classes[] = {
    {"ASMDD_PL_CCNT_CGA_TIME_TO_BCM_REG", KIND::TIME, k_ccnt_time_maps, k_ccnt_time_types},
    {"ASMDD_PL_CCNT_CGA_ENUM_TO_BCM_REG", KIND::ENUMERATION, k_ccnt_enum_maps, k_ccnt_enum_types},
    {"ASMDD_PL_DLLOUT_CGA_ENUM_TO_BCM_REG", KIND::ENUMERATION, k_dllout_enum_maps, k_dllout_enum_types},
    {"ASMDD_PL_DPADIV_CGA_INT_TO_BCM_INT", KIND::INTEGER, k_dpadiv_int_maps, k_dpadiv_int_types},
    {"ASMDD_PL_CLKIN_SW_CGA_ENUM_TO_BCM_REG", KIND::ENUMERATION, k_clkin_sw_enum_maps, k_clkin_sw_enum_types},
    {"ASMDD_PL_CLKIN_SW_CGA_BOOL_TO_BCM_BIT", KIND::BOOLEAN, {}, k_clkin_sw_bool_types},
    {"ASMDD_PL_FPLL_CGA_BOOL_TO_BCM_BIT", KIND::BOOLEAN, {}, k_fpll_bool_types},
    {"ASMDD_PL_FPLL_CGA_TIME_TO_BCM_REG", KIND::TIME, k_fpll_time_maps, k_fpll_time_types},
    {"ASMDD_PL_FPLL_CGA_INT_TO_BCM_INT", KIND::INTEGER, k_fpll_int_maps, k_fpll_int_types},
    {"ASMDD_PL_FPLL_CGA_ENUM_TO_BCM_REG", KIND::ENUMERATION, k_fpll_enum_maps, k_fpll_enum_types},
    {"ASMDD_PL_EXTCLK_CGA_ENUM_TO_BCM_REG", KIND::ENUMERATION, k_extclk_enum_maps, k_extclk_enum_types},
    {"ASMDD_PL_EXTCLK_CGA_BOOL_TO_BCM_BIT", KIND::BOOLEAN, {}, k_extclk_bool_types},
    {"ASMDD_PL_LVDS_CGA_TIME_TO_BCM_REG", KIND::TIME, k_lvds_time_maps, k_lvds_time_types},
    {"ASMDD_PL_LVDS_CGA_BOOL_TO_BCM_BIT", KIND::BOOLEAN, {}, k_lvds_bool_types},
};

} // namespace

// The span views a constant array that lives as long as the program. Mappers depend on that, since
// each keeps a reference to its class row instead of a copy. The array is a compile-time constant,
// so calls during static initialization also see it filled.
std::span<const ASMDD_PLL_MAPPER_CLASS> asmdd_pll_mapper_classes()
{
    // The span takes its length from the array, so a new row needs no count changed here.
    return k_classes;
}
