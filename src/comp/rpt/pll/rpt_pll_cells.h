// The texts of the cells of the PLL summary and PLL usage panels. Each getter reads one property of an integer PLL
// atom and returns the text of its cell; none keeps state or changes the atom.
#pragma once

#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_family.h"
#include "platform/toolbox/cut_pll_parameters.h"

#include <string>
#include <vector>

class CDB_ATOM_NODE;

// The summary, a PLL at a time.
std::string rpt_get_pll_type_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_scan_chain_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_mode_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_feedback_source_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_compensate_mode_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_switchover_type_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_switchover_lossclk_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_switchover_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_self_reset_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_gate_lock_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_primary_clock_text(const CDB_ATOM_NODE* atom);
// Of clock input 0 or 1.
std::string rpt_get_pll_input_frequency_text(const CDB_ATOM_NODE* atom, int index, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pll_pfd_frequency_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_frequency_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_post_scale_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_frequency_control_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_phase_shift_step_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_multiply_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_vco_divide_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_dpa_multiply_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_dpa_divide_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_dpa_divider_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_min_lock_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_max_lock_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_offset_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_m_vco_tap_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_m_initial_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_m_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_n_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_m_delay_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_n_delay_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_m2_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_n2_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_ss_counter_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_down_spread_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_spread_frequency_text(const CDB_ATOM_NODE* atom);
// As the setting of the device's table when the family shows loop settings as bits, else as a value with its unit.
std::string rpt_get_pll_charge_pump_current_text(const CDB_ATOM_NODE* atom, bool show_as_bits);
std::string rpt_get_pll_loop_filter_r_text(const CDB_ATOM_NODE* atom, bool show_as_bits);
std::string rpt_get_pll_loop_filter_c_text(const CDB_ATOM_NODE* atom, bool show_as_bits);
std::string rpt_get_pll_tau_zero_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_tau_pole_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_bandwidth_text(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pll_bandwidth_type_text(const CDB_ATOM_NODE* atom);
// Of DB_ENABLE_OUT0 or DB_ENABLE_OUT1.
std::string rpt_get_pll_enable_counter_text(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
std::string rpt_get_pll_real_time_reconfig_text(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pll_scan_chain_mif_file_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_preserve_counter_order_text(const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_inclk_source_text(const CDB_ATOM_NODE* atom, int index);
std::string rpt_get_pll_inclk_source_type_text(const CDB_ATOM_NODE* atom, int index);

// The usage, an output clock (its port type and index) at a time. The enables DB_ENABLE_OUT0 and DB_ENABLE_OUT1, with
// index 0, have the factors, frequency and phase of the first two clocks; DB_VCO_CLOCK_OUT runs at the VCO's factors.
std::string rpt_get_pll_clock_port_name_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_multiply_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_divide_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_frequency_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_phase_shift_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_phase_shift_step_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_delay_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_duty_cycle_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_even_counter_mode_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_even_counter_value_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
// The name of the counter of the output; shared by the summary's enable counters.
std::string rpt_get_pll_clock_counter_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_counter_delay_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_modulo_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_high_low_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_cascade_in_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_initial_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_clock_vco_tap_text(DB_OUTPUT_PORT_TYPE port, int index, const CDB_ATOM_NODE* atom);

// The usage, a counter at a time.
std::string rpt_get_pll_counter_type_text(CDB_PLL_COUNTER_TYPE_ENUM counter);
std::string rpt_get_pll_counter_name_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_delay_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_modulo_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_high_low_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_cascade_in_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_initial_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);
std::string rpt_get_pll_counter_vco_tap_text(CDB_PLL_COUNTER_TYPE_ENUM counter, const CDB_ATOM_NODE* atom);

// The enables, and in some families the VCO clocks, that the list of used outputs leaves out.
void rpt_add_pll_extra_output_clocks(std::vector<CUT_PLL_OUTPUT_CLOCK>& clocks, DEV_FAMILY_ENUM base_family);

// Switches of the process, read once.
bool rpt_pll_even_counter_mode_enabled();
bool rpt_pll_even_counter_value_enabled();
// The loop settings and the bandwidth are shown for the family.
bool rpt_pll_bandwidth_reporting_enabled(DEV_FAMILY_ENUM internal_family);
